#pragma once
// Where `umbrascan scan` writes its marked copies: the names they take and
// whether an existing file there may be replaced. Each output is written
// whole (platform/whole_file.h), so a failed run never leaves a half-written
// file behind as if it were good.
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "detection/TrackedRect.h"

namespace cli {

enum class MediaKind { Picture, Video };

// ".png" for pictures, ".avi" for videos.
const char* OutputExtension(MediaKind kind);

// The file an output goes to, and whether an existing file there may be replaced.
struct OutputTarget {
    std::filesystem::path path;
    bool replace = false;
};

// Picks output names for one run. `output` is the -o argument, if any;
// `inputCount` tells whether it names a file (one input) or a folder.
class OutputPlanner {
  public:
    OutputPlanner(std::optional<std::filesystem::path> output, size_t inputCount);

    // The target for `input` (a file path, or "camera:N" with `cameraIndex`).
    // Without -o: next to the input as NAME.umbrascan.EXT, numbered when taken.
    // Returns nullopt with `error` set when -o names a file of the wrong kind.
    std::optional<OutputTarget> Plan(const std::string& input, MediaKind kind, std::string& error);

  private:
    std::filesystem::path NextFreeName(const std::filesystem::path& dir, const std::string& stem,
                                       const std::string& ext, bool allowExisting);

    std::optional<std::filesystem::path> output_;
    bool outputIsFolder_ = false;
    std::set<std::filesystem::path> planned_;  // names given out in this run
};

// One JSON Lines record for one scanned frame.
nlohmann::ordered_json FrameRecord(const std::string& file, long frame, int width, int height,
                                   const std::string& detector,
                                   const std::vector<TrackedRect>& faces,
                                   const std::vector<std::vector<cv::Point2f>>& points);

}  // namespace cli
