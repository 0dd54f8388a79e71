#pragma once
// ScanReport collects what `umbrascan scan --report DIR` shows and writes
// the report folder: index.html (ReportPage.h) and its JPEG thumbnails in
// img/. Each input has its own part, fed by the scan of that input only, so
// inputs may be scanned one after another or side by side; the page lists
// them in the order they were given, whatever order they end in.
//
// The folder is written whole or not at all: it is built in a hidden folder
// beside DIR, every file flushed to the disk, and then takes DIR's place in
// one rename. DIR may be missing, an empty folder or an earlier report (which
// is replaced); any other DIR is refused before the scan starts, so that no
// file of the user's is ever removed. A failed write (a full disk, say)
// removes the hidden folder and leaves DIR as it was.
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "app/cli/ReportPage.h"
#include "app/cli/ScanCommand.h"
#include "detection/TrackedRect.h"

namespace cli {

// The part of the report for one input. AddFrame may be called from the
// thread that scans the input; the part locks itself.
class ReportInput {
  public:
    // At most this many contact-sheet frames are kept per video.
    static constexpr size_t kMaxSheetFrames = 400;

    // Records frame `index` with the tracked `faces` and the frame as marked
    // (8-bit RGBA or RGB). A video frame with a new tracker id or the first
    // frame of a stretch is kept as a contact-sheet thumbnail, and so is a
    // photo with faces.
    void AddFrame(long index, const std::vector<TrackedRect>& faces, const cv::Mat& markedRgba);
    // The input was scanned to its end (else it is listed as not scanned).
    void Done();

  private:
    friend class ScanReport;
    void Start(MediaKind kind, double fps);

    std::mutex mutex_;
    ReportEntry entry_;
    bool claimed_ = false;
    std::set<int> seenIds_;
    long lastFaceFrame_ = -1;
};

class ScanReport {
  public:
    // A report of `inputs` (in the order given) to be written to `dir`.
    ScanReport(std::filesystem::path dir, const std::vector<std::string>& inputs);

    // Whether DIR can take the report: missing (its parent a folder), an
    // empty folder or an earlier report. False with `error` set otherwise.
    bool CheckTarget(std::string& error) const;

    // The part of the first input named `input` not claimed yet, started as
    // `kind` at `fps` frames per second (a new part when the name is not in
    // the list). Thread-safe.
    ReportInput& Claim(const std::string& input, MediaKind kind, double fps);

    // Makes the thumbnails' names and the page and writes the folder. False,
    // with one error logged and DIR as it was, when it cannot be written.
    bool Write();

    // The page as it would be written now (tests).
    std::string Page();

    const std::filesystem::path& dir() const { return dir_; }

  private:
    std::vector<ReportEntry> Entries();

    std::filesystem::path dir_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<ReportInput>> parts_;
};

// The report that `request` asks for (null without --report) over `inputs`.
// Null too, with the reason logged, when its folder cannot take a report:
// the scan then ends before it starts.
std::unique_ptr<ScanReport> StartReport(const ScanRequest& request,
                                        const std::vector<std::string>& inputs);

// Writes `report` when the scan ran its course; an `interrupted` scan, whose
// later inputs were never scanned, writes none and says so. Unless `quiet`,
// names the written page on standard error. False when no report was written.
bool FinishReport(ScanReport& report, bool interrupted, bool quiet);

}  // namespace cli
