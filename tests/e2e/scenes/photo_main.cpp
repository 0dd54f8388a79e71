// The photo viewer in a window (or headless), reached from a scene that
// hands it --picture FILE as the browser would; driven by --script.
// --data-dir and --config-dir as for umbrascan.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/cli/WindowOptions.h"
#include "e2e/scenes/PhotoHandOverScene.h"
#include "platform/runner/app_runner.h"
#include "platform/services/paths.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::filesystem::path picture;
    // --picture FILE, and the app's folders so that a run leaves the user's alone.
    while (args.size() >= 2 &&
           (args[0] == "--picture" || args[0] == "--data-dir" || args[0] == "--config-dir")) {
        if (args[0] == "--picture")
            picture = std::filesystem::absolute(args[1]);
        else if (args[0] == "--data-dir")
            platform::SetDataDir(args[1]);
        else
            platform::SetConfigDir(args[1]);
        args.erase(args.begin(), args.begin() + 2);
    }
    platform::AppOptions options;
    std::string error;
    if (picture.empty() || !cli::ParseWindowOptions(args, options, error) || !args.empty()) {
        std::fprintf(stderr,
                     "usage: umbrascan_photo_demo --picture FILE [--data-dir DIR] [--config-dir "
                     "DIR] [window options]: %s\n",
                     !error.empty() ? error.c_str()
                     : args.empty() ? "no picture"
                                    : ("unknown argument " + args[0]).c_str());
        return 2;
    }
    return platform::RunApp(
        options,
        [&](platform::Engine& engine) { demo::RegisterPhotoHandOverScene(engine, picture); },
        demo::kPhotoHandOverScene);
}
