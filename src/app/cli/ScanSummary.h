#pragma once
// ScanSummary is what `umbrascan scan --summary` tells about one input once
// it is scanned: how many frames were scanned and how many showed a face, the
// stretches of time with faces (FaceStretches: gaps under a second merged),
// the most faces seen at once and where the marked copy went. Each input
// scanned owns one, so inputs scanned side by side never share one.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "detection/FaceStretches.h"

namespace cli {

class ScanSummary {
  public:
    // `timed` for a video or camera, whose frames have times; a picture's
    // summary has no time ranges.
    ScanSummary(std::string file, bool timed, double framesPerSecond);

    // Frames are fed in order, each with the number of faces drawn in it.
    void AddFrame(long frame, int faces);
    // The file the marked copy was written to; none when no file was written.
    void SetOutput(std::string output) { output_ = std::move(output); }

    long frames() const { return frames_; }
    long framesWithFaces() const { return framesWithFaces_; }
    int mostFaces() const { return mostFaces_; }

    // {"summary":{"file":..,"frames":..,"frames_with_faces":..,
    //  "faces_seen":[{"start":"HH:MM:SS.t","end":..,"start_seconds":..,
    //  "end_seconds":..,"most_faces":..}] (videos only),"most_faces":..,
    //  "output":.. or null}}
    nlohmann::ordered_json Record() const;
    // The same as lines of text, the file's name first, for a person.
    std::string Text() const;

  private:
    std::string file_;
    bool timed_;
    FaceStretchBuilder stretches_;
    long frames_ = 0;
    long framesWithFaces_ = 0;
    int mostFaces_ = 0;
    std::optional<std::string> output_;
};

class ScanProgress;

// Writes `summary` to standard output: its record with `json`, else its text
// (the progress line taken off the terminal first). Failures are logged.
void WriteSummary(const ScanSummary& summary, bool json, ScanProgress& progress);

}  // namespace cli
