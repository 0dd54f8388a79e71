#include "tlx/FileBrowser/screens/VideoReportJob.h"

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

std::string& Scanner() {
    static std::string program;
    return program;
}

}  // namespace

VideoReportJob::VideoReportJob() = default;

VideoReportJob::~VideoReportJob() {
    if (child_ && child_->running())
        child_->Stop(5.0);
}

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
    argv.insert(argv.end(), {"scan", "--report", dir, "-q", "--", video});
    return argv;
}

bool VideoReportJob::Start(const std::string& video, std::string& error) {
    const std::string dir = ReportFolder(video);
    std::error_code ec;
    fs::create_directories(fs::path(dir).parent_path(), ec);
    std::string program = Scanner();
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
    page_ = (fs::path(dir) / "index.html").string();
    state_ = State::Running;
    platform::LogInfo("report: scanning " + video + " into " + dir);
    return true;
}

VideoReportJob::State VideoReportJob::Poll(std::string& error) {
    int exitCode = 0;
    if (state_ == State::Running && child_ && child_->Poll(exitCode)) {
        std::error_code ec;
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
