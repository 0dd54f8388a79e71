#pragma once
// WatchLog is the record of what the camera saw while keeping watch: one JSON
// line per sighting, in "watch/YYYY-MM-DD.jsonl" (the UTC date) of the app
// data folder. A line holds the UTC time the face appeared, the photo's file
// name (null when the rate limit skipped it or it could not be saved), the
// clip's file name (null without one), the faces in view with their tracker
// ids and boxes, the detector and its sensitivity:
//
//   {"time":"2026-12-25T03:42:53.125Z","photo":"Umbrascan_....png","clip":null,
//    "faces":[{"id":3,"x":10,"y":20,"width":80,"height":80}],"detector":"dlib",
//    "sensitivity":-0.4}
//
// Each line is appended whole, in one write to a file opened with O_APPEND;
// a write that does not go through whole is taken back, so the file holds
// whole lines only.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "detection/TrackedRect.h"

struct WatchRecord {
    std::chrono::system_clock::time_point time;
    std::string photo;  // a file name; empty: none
    std::string clip;   // a file name; empty: none
    std::vector<TrackedRect> faces;
    std::string detector;
    double sensitivity = 0;
};

namespace WatchLog {

// The record as one line, ending in "\n".
std::string Line(const WatchRecord& record);
// "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::string UtcText(std::chrono::system_clock::time_point time);
// The log file of `time`'s UTC date in the app data folder `dataDir`.
std::filesystem::path FileFor(const std::filesystem::path& dataDir,
                              std::chrono::system_clock::time_point time);
// Appends `line` to `file` (its folder made when missing); false with `error`
// set (the errno text), the file as it was.
bool Append(const std::filesystem::path& file, const std::string& line, std::string& error);

}  // namespace WatchLog
