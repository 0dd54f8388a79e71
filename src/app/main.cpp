// umbrascan: the command-line entry point. The command line is read by
// cli::ReadCommandLine; this runs what it asks for: the window, scan or info.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core/utility.hpp>

#include "app/cli/CommandLine.h"
#include "app/scenes.h"
#include "detection/UB_FaceDetector.h"
#include "platform/engine/library_logs.h"
#include "platform/native/native_activity.h"
#include "platform/native/pending_file.h"
#include "platform/runner/app_runner.h"
#include "platform/services/compute_pool.h"
#include "platform/services/log.h"

namespace {

// Sets how much reaches the terminal: everything when verbose; errors alone
// when quiet; otherwise errors, and for the scanner and info, whose terminal
// is their interface, warnings too (a video that ended early, a damaged
// settings file).
void SetUpLogs(const cli::CommandLine& line) {
    const bool tool = line.command != cli::CommandLine::Command::Window;
    platform::SetTerminalLevel(line.verbose          ? platform::LogLevel::Info
                               : tool && !line.quiet ? platform::LogLevel::Warning
                                                     : platform::LogLevel::Error);
    platform::SetLibraryLogs(line.verbose, tool);
}

// The app's window; a model load the menu started ends before the process does.
int RunWindow(const platform::AppOptions& app) {
    const int code = platform::RunApp(app, app::RegisterScenes, app::kStartScene);
    UB_FaceDetector::WaitForPreload();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    cli::CommandLine line;
    if (std::optional<int> done = cli::ReadCommandLine({argv + 1, argv + argc}, line))
        return *done;
    SetUpLogs(line);
    // OpenCV's own parallel loops (the Haar search) use as many threads as the
    // compute pool, never more.
    cv::setNumThreads(platform::ComputeThreads());
    switch (line.command) {
        case cli::CommandLine::Command::Scan:
            return cli::RunScan(line.scan);
        case cli::CommandLine::Command::Info:
            return cli::RunInfo(line.info);
        case cli::CommandLine::Command::Window:
            break;
    }
    platform::AppOptions app = line.window;
    app.rememberWindow = true;
    if (!app.mediaFile.empty()) {
        std::string error;
        std::optional<std::string> file = platform::native::AcceptMediaFile(app.mediaFile, error);
        if (!file) {
            std::fprintf(stderr, "umbrascan: %s\n", error.c_str());
            return 2;
        }
        app.mediaFile = *file;
    }
    return RunWindow(app);
}
