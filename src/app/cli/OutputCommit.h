#pragma once
// The last steps of a marked copy: a picture encoded as PNG with its
// provenance into the output file, and the output given its final name (the
// next free one when the planned name was taken meanwhile and no -o named
// it), with a video's provenance in a sidecar beside it.
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "app/cli/ScanOutput.h"
#include "detection/DetectorSettings.h"
#include "detection/TrackedRect.h"
#include "platform/services/whole_file.h"
#include "tlx/FileBrowser/model/TLX_FileProvenance.h"

namespace cli {

class ScanTargets;

// Encodes the marked picture `bgr` of `input` as PNG with its provenance
// (the run's `settings`, the `faces` found, the pixels' hash) into `out`. False with `error` set
// (when it was empty) when it cannot be encoded or written.
bool WritePicture(platform::WholeFile& out, const DetectorSettings& settings,
                  const std::string& input, const cv::Mat& bgr,
                  const std::vector<TrackedRect>& faces, std::string& error);

// Commits `out` after `check`. When the name was taken meanwhile and
// `replan` is set, the output goes to the next name `targets` gives for
// `input` (then `target` changes). False with `error` set; the temporary
// file is gone then.
bool CommitScanOutput(platform::WholeFile& out, OutputTarget& target, const std::string& input,
                      MediaKind kind, const platform::WholeFile::Check& check, ScanTargets& targets,
                      bool replan, std::string& error);

// Writes the provenance sidecar of a committed video; a failure is a warning
// (the video stays).
void WriteVideoProvenance(const std::string& video,
                          const tlx::FileBrowser::TLX_Provenance& provenance);

}  // namespace cli
