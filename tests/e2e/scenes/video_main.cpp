// The video screen in a window (or headless), opened for FILE by a test scene
// that hands it over as the browser does, driven by --script:
//   umbrascan_video_demo FILE [window options]
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/cli/WindowOptions.h"
#include "e2e/scenes/VideoHandOverScene.h"
#include "platform/engine/engine.h"
#include "platform/runner/app_runner.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0].rfind("--", 0) == 0) {
        std::fprintf(stderr, "usage: umbrascan_video_demo FILE [window options]\n");
        return 2;
    }
    const std::string file = std::filesystem::absolute(args[0]).string();
    args.erase(args.begin());
    platform::AppOptions options;
    std::string error;
    if (!cli::ParseWindowOptions(args, options, error) || !args.empty()) {
        std::fprintf(stderr, "umbrascan_video_demo: %s\n",
                     error.empty() ? ("unknown argument " + args[0]).c_str() : error.c_str());
        return 2;
    }
    return platform::RunApp(
        options,
        [&file](platform::Engine& engine) { demo::RegisterVideoHandOverScene(engine, file); },
        demo::kVideoHandOverScene);
}
