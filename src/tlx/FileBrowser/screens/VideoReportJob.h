#pragma once
// VideoReportJob makes the face report of one video for the file browser: it
// runs the app's own scanner as a child process, `umbrascan scan --report
// DIR -q -- VIDEO` with the app's folders and model choices passed on, into
// a folder of the cache ($XDG_CACHE_HOME/umbrascan/reports/, one folder per
// video path, the 20 newest kept), and is polled once per frame, so that the
// screen never waits for the scan. The finished page is handed to the desktop's opener.
//
// Desktop version: the scanner is this executable (/proc/self/exe). Missing:
// the phone's own scan service; the child's messages go to the app's
// standard error, not into the job.
#include <memory>
#include <string>
#include <vector>

namespace platform::native {
class ChildProcess;
}

namespace tlx::FileBrowser {

class VideoReportJob {
  public:
    enum class State { Running, Done, Failed };

    VideoReportJob();
    // Ends a running scan (its report is not written).
    ~VideoReportJob();
    VideoReportJob(const VideoReportJob&) = delete;
    VideoReportJob& operator=(const VideoReportJob&) = delete;

    // Starts the scan of `video`. False, with `error` set, when the scanner
    // cannot be started.
    bool Start(const std::string& video, std::string& error);
    // Running until the scan ends; then Done (page() is written) or Failed
    // with `error` set. Never blocks.
    State Poll(std::string& error);

    // The report's page (index.html in the report folder).
    const std::string& page() const { return page_; }

    // The command line of the scan of `video` into `dir` by `program`: the
    // app's folders and its run's --models, --predictor and --threads passed
    // on, so that the report finds the faces and points the app shows.
    static std::vector<std::string> ScannerArguments(const std::string& program,
                                                     const std::string& dir,
                                                     const std::string& video);
    // Removes the report folders in `reports` beyond the `keep` most recently
    // written, never `current`; only folders named as ReportFolder names them
    // are touched. Returns how many were removed.
    static int PruneReportFolders(const std::string& reports, size_t keep,
                                  const std::string& current);
    static constexpr size_t kKeptReports = 20;
    // The report folder of `video` in the cache.
    static std::string ReportFolder(const std::string& video);
    // The scanner to run instead of this executable (tests); "" restores it.
    static void SetScannerForTests(const std::string& program);

  private:
    std::unique_ptr<platform::native::ChildProcess> child_;
    std::string page_;
    State state_ = State::Failed;
    std::string error_;
};

}  // namespace tlx::FileBrowser
