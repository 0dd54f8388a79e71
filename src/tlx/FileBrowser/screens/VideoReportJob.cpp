/*
 * Runs one scan as a child process and follows it through a small state machine. Start derives the
 * report folder from the video's path, thins out older report folders, builds the command line and
 * launches the child; from then on Poll turns the child's exit into Done or Failed. The state is
 * Failed with an empty error until a Start succeeds, so Poll says nothing useful before that. The
 * scanner override is shared by all jobs of the process.
 */
#include "tlx/FileBrowser/screens/VideoReportJob.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/native/child_process.h"
#include "platform/services/compute_pool.h"
#include "platform/services/log.h"
#include "platform/services/models.h"
#include "platform/services/paths.h"

namespace tlx::FileBrowser {
namespace fs = std::filesystem;
namespace {

// Empty means no override: Start then looks up the running executable. The value is read at each
// Start, so a change affects later scans only.
std::string& Scanner() {
    static std::string program;
    return program;
}

}  // namespace

VideoReportJob::VideoReportJob() = default;

// A job that never got as far as launching has no child, hence the null test.
VideoReportJob::~VideoReportJob() {
    if (child_ && child_->running())
        child_->Stop(5.0);
}

// The absolute path is hashed, so a video reached by a relative path and by its full path shares
// one folder; if it cannot be made absolute, the path as given is used. The zero-padded form
// matters to PruneReportFolders, which recognises exactly 16 lowercase hex digits: a hash of 0x2a
// gives "000000000000002a".
std::string VideoReportJob::ReportFolder(const std::string& video) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(video, ec);
    char name[32];
    std::snprintf(name, sizeof name, "%016zx",
                  std::hash<std::string>{}((ec ? fs::path(video) : absolute).string()));
    return (platform::CacheDir() / "reports" / name).string();
}

void VideoReportJob::SetScannerForTests(const std::string& program) {
    Scanner() = program;
}

// Choices that were not made are left out rather than passed empty, so the child falls back to its
// own defaults; a thread count below 1 counts as not made.
std::vector<std::string> VideoReportJob::ScannerArguments(const std::string& program,
                                                          const std::string& dir,
                                                          const std::string& video) {
    std::vector<std::string> argv{program, "--config-dir", platform::ConfigDir().string(),
                                  "--assets", platform::AssetDir().string()};
    if (platform::DataDirIsSet())
        argv.insert(argv.end(), {"--data-dir", platform::DataDir().string()});
    if (const std::filesystem::path models = platform::GivenModelDir(); !models.empty())
        argv.insert(argv.end(), {"--models", models.string()});
    if (const std::string predictor = platform::GivenPredictor(); !predictor.empty())
        argv.insert(argv.end(), {"--predictor", predictor});
    if (const int threads = platform::RequestedComputeThreads(); threads >= 1)
        argv.insert(argv.end(), {"--threads", std::to_string(threads)});
    // The "--" ends the options, so a video whose name starts with a dash is still taken as a
    // file.
    argv.insert(argv.end(), {"scan", "--report", dir, "-q", "--", video});
    return argv;
}

int VideoReportJob::PruneReportFolders(const std::string& reports, size_t keep,
                                       const std::string& current) {
    // A folder that cannot be opened yields an empty loop instead of an exception, and so a result
    // of 0.
    std::error_code ec;
    std::vector<std::pair<fs::file_time_type, fs::path>> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(reports, ec)) {
        const std::string name = entry.path().filename().string();
        const bool ours =
            name.size() == 16 && name.find_first_not_of("0123456789abcdef") == std::string::npos;
        std::error_code entryError;
        // The current report is left out of the list by name, so it is neither sorted nor at risk
        // of removal.
        if (!ours || name == fs::path(current).filename().string() ||
            !entry.is_directory(entryError))
            continue;
        // A folder whose time cannot be read stays out of the list and is therefore kept.
        const fs::file_time_type written = entry.last_write_time(entryError);
        if (!entryError)
            folders.emplace_back(written, entry.path());
    }
    // The current report counts as one of those kept.
    const size_t others = keep > 0 ? keep - 1 : 0;
    // With keep at 20, 19 others may stay: of 25 others, the entries at index 19 to 24 go, which
    // is 6. A keep of 0 or 1 leaves only the current report.
    if (folders.size() <= others)
        return 0;
    // Newest first, so everything from index `others` on is the oldest part.
    std::sort(folders.begin(), folders.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    int removed = 0;
    for (size_t i = others; i < folders.size(); ++i) {
        std::error_code removeError;
        fs::remove_all(folders[i].second, removeError);
        if (removeError)
            platform::LogWarning("report: cannot remove the old report " +
                                 folders[i].second.string() + ": " + removeError.message());
        else
            ++removed;
    }
    return removed;
}

bool VideoReportJob::Start(const std::string& video, std::string& error) {
    const std::string dir = ReportFolder(video);
    std::error_code ec;
    // Only the parent of the report folder is made here; the report folder itself is left to the
    // scan.
    fs::create_directories(fs::path(dir).parent_path(), ec);
    PruneReportFolders(fs::path(dir).parent_path().string(), kKeptReports, dir);
    std::string program = Scanner();
    // A failed read gives an empty path, which the next test turns into the error.
    if (program.empty())
        program = fs::read_symlink("/proc/self/exe", ec).string();
    if (program.empty()) {
        error = "the app's own program cannot be found";
        return false;
    }
    const std::vector<std::string> argv = ScannerArguments(program, dir, video);
    child_ = std::make_unique<platform::native::ChildProcess>();
    if (!child_->Start(argv, false, error))
        return false;
    // Page and state change only once the child has started, so a failed first Start leaves the
    // job at Failed.
    page_ = (fs::path(dir) / "index.html").string();
    state_ = State::Running;
    platform::LogInfo("report: scanning " + video + " into " + dir);
    return true;
}

VideoReportJob::State VideoReportJob::Poll(std::string& error) {
    int exitCode = 0;
    // The child is asked only while the state is Running; later calls repeat the stored outcome
    // and error.
    if (state_ == State::Running && child_ && child_->Poll(exitCode)) {
        std::error_code ec;
        // An exit status of 0 is not enough: without the page the scan counts as failed, and the
        // message then names status 0.
        if (exitCode == 0 && fs::is_regular_file(page_, ec)) {
            state_ = State::Done;
        } else {
            state_ = State::Failed;
            error_ = "the scan ended with exit status " + std::to_string(exitCode);
            platform::LogWarning("report: " + error_);
        }
    }
    if (state_ == State::Failed)
        error = error_;
    return state_;
}

}  // namespace tlx::FileBrowser
