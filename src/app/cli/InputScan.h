#pragma once
// One input's scan in a run of `umbrascan scan`: the state that one job owns
// for one input, in three steps. Open reads the input's first frame, decides
// its kind and, for a marked copy, begins the output file under its planned
// name; with --segments it cuts a video into segments at keyframes. Scan runs
// the frames through face finders of the input's own (one per segment, the
// segments side by side on the compute pool), handing each frame's record on
// in order and writing the marked frames. Commit joins the segments' videos,
// checks the output and gives it its final name.
//
// Run() does the three and, when one fails, puts the input's error record in
// its place among the records, after those of the frames already scanned.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "app/cli/FrameSource.h"
#include "app/cli/ScanCommand.h"
#include "app/cli/ScanOutput.h"
#include "app/cli/VideoSegments.h"
#include "detection/DetectorSettings.h"
#include "platform/services/whole_file.h"
#include "tlx/FileBrowser/model/TLX_FileProvenance.h"

namespace cli {

class OrderedRecords;
class ReportInput;
class ScanProgress;
class ProgressSlot;
class ScanSummary;
class ScanReport;
class ScanTargets;
class SegmentScan;

// What every input's scan of one run shares; read-only while inputs are
// scanned, apart from the locked targets and records.
struct ScanRun {
    const ScanRequest& request;
    ScanTargets& targets;
    OrderedRecords* records = nullptr;  // null without --json
    const std::atomic<bool>& interrupted;
    DetectorSettings pictureSettings;  // the detector's settings for pictures
    DetectorSettings videoSettings;    // and for videos and cameras
    bool writeFiles = false;
    int segments = 1;                  // --segments: the most a video is cut into
    ScanReport* report = nullptr;      // null without --report
    ScanProgress* progress = nullptr;  // the run's progress line
};

// What the segments of one input know of it.
struct InputInfo {
    size_t index = 0;  // among the run's inputs
    std::string path;
    std::string displayName;
    MediaKind kind = MediaKind::Picture;
    cv::Size size;
    double fps = 30;
    long limit = 0;                              // --frames, 0 for none
    const DetectorSettings* settings = nullptr;  // the run's, for its kind
    ReportInput* report = nullptr;               // its part of the report, fed in frame order
    std::string output;  // the marked copy's name while one is written, else empty
};

class InputScan {
  public:
    InputScan(const ScanRun& run, size_t index, std::string input, std::string displayName,
              std::optional<OutputTarget> fixedTarget);
    ~InputScan();

    // Open, Scan and Commit; true when the input was scanned (and its output written).
    bool Run();
    // Tells why the input is not scanned, in its place among the records; returns false.
    bool NotScanned(const std::string& why);

    bool Open();
    bool Scan();
    bool Commit();

  private:
    bool Fail(const std::string& message);
    // Ends the input's records (with its error record unless `ok`); returns `ok`.
    bool Finish(bool ok);
    bool BeginParts();
    void ScanSegment(size_t i, std::string& error);
    void ReportProgress(long frames);

    const ScanRun& run_;
    InputInfo info_;
    std::optional<OutputTarget> fixedTarget_;
    std::optional<OutputTarget> target_;
    FrameSource source_;
    cv::Mat first_;
    platform::WholeFile out_;
    std::vector<VideoSegment> segments_;  // one spanning the input unless it is cut
    std::vector<std::unique_ptr<platform::WholeFile>> parts_;  // a cut video's segment files
    std::vector<std::unique_ptr<SegmentScan>> scans_;
    size_t pieces_ = 1;  // the parts its records come in
    long expected_ = 0;  // frames the input should give (0: unknown)
    long scanned_ = 0;
    std::string error_;  // the first failure
    std::mutex progressMutex_;
    std::atomic<long> framesDone_{0};
    std::unique_ptr<ProgressSlot> progress_;
    std::unique_ptr<ScanSummary> summary_;  // with --summary
};

}  // namespace cli
