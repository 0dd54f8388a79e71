#pragma once
// Where `umbrascan scan` writes its marked copies: the names they take and
// whether an existing file there may be replaced. Each output is written
// whole (platform/services/whole_file.h), so a failed run never leaves a half-written
// file behind as if it were good.
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/cli/ScanInputs.h"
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
    // With `noClobber`, an output under -o never replaces an existing file.
    OutputPlanner(std::optional<std::filesystem::path> output, size_t inputCount,
                  bool noClobber = false);

    // The target for `input` (a file path, or "camera:N" with `cameraIndex`).
    // Without -o: next to the input as NAME.umbrascan.EXT, numbered when taken.
    // Returns nullopt with `error` set when -o names a file of the wrong kind.
    std::optional<OutputTarget> Plan(const std::string& input, MediaKind kind, std::string& error);

    bool outputIsFolder() const { return outputIsFolder_; }

  private:
    std::filesystem::path NextFreeName(const std::filesystem::path& dir, const std::string& stem,
                                       const std::string& ext, bool allowExisting);

    std::optional<std::filesystem::path> output_;
    bool outputIsFolder_ = false;
    bool noClobber_ = false;
    std::set<std::filesystem::path> planned_;  // names given out in this run
};

// The subfolder below an -o folder that `input`'s output goes to: its path
// relative to the folder it was found in, led by that folder's own name when
// the run has several (`rootCount`); empty for a name given itself.
std::filesystem::path OutputSubfolder(const ListedInput& input, size_t rootCount);

// What an input will be scanned as, from its name and first bytes: a camera
// or a file no picture reader takes is a video.
MediaKind GuessKind(const std::string& input);

// The targets in the -o folder `folder` of every input that is a file or a
// camera (nullopt for the others, which fail when scanned), planned before
// anything is scanned: FOLDER/SUBFOLDER/NAME.umbrascan.EXT, replacing what is
// there unless `noClobber`. False with `error` naming both inputs when two of
// them would be written to one name. Makes no folder.
bool PlanOutputFolder(const std::filesystem::path& folder, bool noClobber,
                      const std::vector<ListedInput>& inputs,
                      std::vector<std::optional<OutputTarget>>& targets, std::string& error);

// False with `error` set when `target` may not replace what is there already.
bool MayWriteTarget(const OutputTarget& target, std::string& error);

// One JSON Lines record for one scanned frame.
nlohmann::ordered_json FrameRecord(const std::string& file, long frame, int width, int height,
                                   const std::string& detector,
                                   const std::vector<TrackedRect>& faces,
                                   const std::vector<std::vector<cv::Point2f>>& points);

}  // namespace cli
