#pragma once
// The frame loop of one run of an input's frames (the whole input, or one
// segment of a cut video), with a face finder and tracker of its own: each
// frame is scanned, its record handed on in order, and its marked copy
// written (a picture as PNG bytes into the output file, a video's frames
// through OpenCV's Motion-JPEG writer into a file named by path).
#include <functional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "app/cli/InputScan.h"
#include "tlx/FileBrowser/model/TLX_FileProvenance.h"

namespace cli {

class SegmentScan {
  public:
    // Piece `piece` of `input`: the frames `range.first` to its end (a
    // count of 0 reads on to the end of the input or the --frames limit).
    SegmentScan(const ScanRun& run, const InputInfo& input, size_t piece, VideoSegment range);

    // Scans the frames of `source`, which gives the range's first frame next
    // (`first` holds it when it was read already); marked frames go to
    // `out` when it is given. `frameDone` is told after each frame. False with
    // error() set when a frame or the output cannot be written or the scan
    // was interrupted.
    bool Run(FrameSource& source, cv::Mat first, platform::WholeFile* out,
             const std::function<void()>& frameDone);

    long frames() const { return frames_; }
    // The ids its tracker gave out.
    int ids() const { return ids_; }
    // The faces its video showed, each once as first seen, for the provenance.
    const std::vector<tlx::FileBrowser::TLX_ProvenanceFace>& faces() const { return seen_.faces; }
    const std::string& error() const { return error_; }
    // The number of faces drawn in each of its frames, in order.
    const std::vector<int>& faceCounts() const { return faceCounts_; }

  private:
    bool Fail(const std::string& message);

    const ScanRun& run_;
    const InputInfo& input_;
    size_t piece_;
    VideoSegment range_;
    long frames_ = 0;
    int ids_ = 0;
    tlx::FileBrowser::TLX_Provenance seen_;  // its faces only
    std::string error_;
    std::vector<int> faceCounts_;
};

}  // namespace cli
