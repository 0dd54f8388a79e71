// umbrascan: the command-line entry point. The options every command accepts
// (--data-dir, --config-dir, --assets, --verbose) are taken out first; the
// rest goes to the command.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core/utility.hpp>

#include "app/cli/InfoCommand.h"
#include "app/cli/ScanCommand.h"
#include "app/scenes.h"
#include "detection/UB_FaceDetector.h"
#include "platform/app_runner.h"
#include "platform/compute_pool.h"
#include "platform/language.h"
#include "platform/library_logs.h"
#include "platform/log.h"
#include "platform/models.h"
#include "platform/native/native_activity.h"
#include "platform/paths.h"

namespace {

const char* kUsage =
    "usage: umbrascan [-v] [--data-dir DIR] [--config-dir DIR] [--assets DIR]\n"
    "                 [COMMAND [ARGS] | FILE]\n"
    "\n"
    "Umbrascan scans pictures, videos and cameras for human and cat faces and marks them\n"
    "with 68 landmark points and a forehead arc. Without a command it opens the app's\n"
    "window at the main menu. With a FILE (a picture or a video) the window opens it in\n"
    "the photo viewer or the video screen; when the app's window is open already, FILE\n"
    "goes to that window, which comes to the front.\n"
    "\n"
    "commands:\n"
    "  scan INPUT...   scan pictures, videos or camera:N and write marked copies\n"
    "                  (umbrascan scan --help for its options)\n"
    "  info FILE...    print each file's name, folder, size and camera data\n"
    "                  (--json: one JSON object per file)\n"
    "\n"
    "window options (run the app's screens):\n"
    "  --headless        no window: a virtual screen and clock (tests, scripts)\n"
    "  --size WxH        window size in pixels (default: the size the window had\n"
    "                    when the last run ended, else 540x960)\n"
    "  --dpi N           screen density instead of the display's\n"
    "  --scene NAME      start at that screen instead of UB_MainMenu\n"
    "  --script FILE     run the steps of FILE against the live app\n"
    "  --frame-stats     print frame-time figures at exit\n"
    "  --camera FILE     play FILE (a picture, a video, or a device such as /dev/video2)\n"
    "                    as the camera (default: the first camera, else the demo clip)\n"
    "  --video KIND      the video screen: player (frame-stepped, seeks; the default)\n"
    "                    or capture (OpenCV decodes every file); overrides the setting\n"
    "                    \"video\" of settings.json for this run\n"
    "  --browser NAME    the file browser for this run: list (thumbnails in a scrolling\n"
    "                    list, the default) or imgui (the immediate-mode browser);\n"
    "                    without it the setting \"browser\" in settings.json decides\n"
    "\n"
    "  --data-dir DIR    app data folder (default ~/.local/share/umbrascan)\n"
    "  --config-dir DIR  settings folder (default ~/.config/umbrascan)\n"
    "  --assets DIR      asset folder (default: installed or source-tree assets)\n"
    "  --models DIR      read model files from DIR only\n"
    "  --threads N       compute threads for face finding (default: $UMBRASCAN_THREADS,\n"
    "                    else one per core)\n"
    "  --small-faces on|off  search dlib's and the cat finder's pictures once more\n"
    "                    enlarged 2x for faces down to 40 px (default: still pictures\n"
    "                    up to 2000 px only; the setting \"small_faces\" overrides)\n"
    "  --predictor NAME  the human faces' 68-point model: full (the default, the most\n"
    "                    accurate points) or compact (smaller, faster to fit); overrides\n"
    "                    the setting \"predictor\" of settings.json for this run\n"
    "  --language NAME   texts in that language (English, Russian, ...) instead of the\n"
    "                    one of the user's locale (LC_ALL, LC_MESSAGES, LANG)\n"
    "  -v, --verbose     every log line on standard error, and the libraries' own\n"
    "                    notes; without it the terminal gets errors only (the scanner:\n"
    "                    warnings and errors). A window session's whole log is kept in\n"
    "                    $XDG_STATE_HOME/umbrascan/umbrascan.log (default\n"
    "                    ~/.local/state/umbrascan), with the four sessions before it\n"
    "                    as umbrascan.log.1 to .4\n"
    "  --help, --version\n";

// Folders given on the command line are made absolute once, so paths built
// from them (file addresses, previews, listings) do not depend on the
// working folder.
std::string Absolute(const std::string& folder) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    return ec ? folder : absolute.lexically_normal().string();
}

// Takes -v / --verbose out of `args` (up to a "--"); true when it was there.
bool TakeVerbose(std::vector<std::string>& args) {
    bool verbose = false;
    std::vector<std::string> rest;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        optionsEnded = optionsEnded || arg == "--";
        if (!optionsEnded && (arg == "-v" || arg == "--verbose")) {
            verbose = true;
        } else {
            rest.push_back(arg);
        }
    }
    args = std::move(rest);
    return verbose;
}

// Sets how much reaches the terminal: everything when verbose; otherwise
// errors, and for the scanner and info, whose terminal is their interface,
// warnings too (a video that ended early, a damaged settings file).
void SetUpLogs(bool verbose, const std::vector<std::string>& args) {
    const bool tool = !args.empty() && (args.front() == "scan" || args.front() == "info");
    platform::SetTerminalLevel(verbose ? platform::LogLevel::Info
                               : tool  ? platform::LogLevel::Warning
                                       : platform::LogLevel::Error);
    platform::SetLibraryLogs(verbose, tool);
}

// Takes the folder options out of `args`; false with `error` set when one lacks its value.
bool TakeFolderOptions(std::vector<std::string>& args, std::string& error) {
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string name = arg, value;
        bool hasValue = false;
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        if (name != "--data-dir" && name != "--config-dir" && name != "--assets" &&
            name != "--models" && name != "--language" && name != "--predictor" &&
            name != "--threads" && name != "--small-faces") {
            rest.push_back(arg);
            continue;
        }
        if (!hasValue) {
            if (i + 1 >= args.size()) {
                error = name + (name == "--language"    ? " needs a language name"
                                : name == "--predictor" ? " needs full or compact"
                                : name == "--threads"   ? " needs a number of threads"
                                : name == "--small-faces" ? " needs on or off"
                                                        : " needs a folder");
                return false;
            }
            value = args[++i];
        }
        if (name == "--language") {
            std::optional<int> code = platform::LanguageCodeFromName(value);
            if (!code) {
                error = "unknown language '" + value + "' (a name such as English or Russian)";
                return false;
            }
            platform::SetSystemLanguage(code);
            continue;
        }
        if (name == "--small-faces") {
            if (value != "on" && value != "off") {
                error = "--small-faces needs on or off, not '" + value + "'";
                return false;
            }
            UB_FaceDetector::SetSmallFacesOption(value);
            continue;
        }
        if (name == "--threads") {
            char* end = nullptr;
            const long threads = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || threads < 1 || threads > 1024) {
                error = "--threads needs a number of threads from 1 to 1024, not '" + value + "'";
                return false;
            }
            platform::SetComputeThreads(static_cast<int>(threads));
            continue;
        }
        if (name == "--predictor") {
            if (!platform::IsPredictorName(value)) {
                error = "unknown predictor '" + value + "' (full or compact)";
                return false;
            }
            platform::SetPredictorOption(value);
            continue;
        }
        if (value.empty()) {
            error = name + " needs a folder";
            return false;
        }
        if (name == "--data-dir") {
            platform::SetDataDir(Absolute(value));
        } else if (name == "--config-dir") {
            platform::SetConfigDir(Absolute(value));
        } else if (name == "--models") {
            platform::SetModelDir(Absolute(value));
        } else {
            // An address ("file://...", "http://...") is kept as it is.
            platform::SetAssetDir(value.find("://") == std::string::npos ? Absolute(value) : value);
        }
    }
    args = std::move(rest);
    return true;
}

// The app's window; a model load the menu started ends before the process does.
int RunWindow(const platform::AppOptions& app) {
    const int code = platform::RunApp(app, app::RegisterScenes, app::kStartScene);
    UB_FaceDetector::WaitForPreload();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool verbose = TakeVerbose(args);
    std::string error;
    if (!TakeFolderOptions(args, error)) {
        std::fprintf(stderr, "umbrascan: %s\n\n%s", error.c_str(), kUsage);
        return 2;
    }
    SetUpLogs(verbose, args);
    // OpenCV's own parallel loops (the Haar search) use as many threads as the
    // compute pool, never more.
    cv::setNumThreads(platform::ComputeThreads());
    platform::AppOptions app;
    if (!platform::TakeAppOptions(args, app, error)) {
        std::fprintf(stderr, "umbrascan: %s\n\n%s", error.c_str(), kUsage);
        return 2;
    }
    app.rememberWindow = true;
    if (args.empty()) {
        return RunWindow(app);
    }
    const std::string command = args.front();
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "--version") {
        std::printf("umbrascan %s\n", UMBRASCAN_VERSION);
        return 0;
    }
    if (command == "scan") {
        return cli::ScanMain(std::vector<std::string>(args.begin() + 1, args.end()));
    }
    if (command == "info") {
        return cli::InfoMain(std::vector<std::string>(args.begin() + 1, args.end()));
    }
    if (args.size() == 1 && command.rfind('-', 0) != 0) {
        std::optional<std::string> file = platform::native::AcceptMediaFile(command, error);
        if (!file) {
            std::fprintf(stderr, "umbrascan: %s\n", error.c_str());
            return 2;
        }
        app.mediaFile = *file;
        return RunWindow(app);
    }
    std::fprintf(stderr, "umbrascan: unknown command '%s'\n\n%s", command.c_str(), kUsage);
    return 2;
}
