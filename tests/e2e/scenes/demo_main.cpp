// The engine's demonstration app: the demo scene in a real window or
// headless, driven by --script like the app itself.
#include <cstdio>
#include <string>
#include <vector>

#include "app/cli/WindowOptions.h"
#include "e2e/scenes/DemoScene.h"
#include "platform/runner/app_runner.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    platform::AppOptions options;
    std::string error;
    if (!cli::ParseWindowOptions(args, options, error) || !args.empty()) {
        std::fprintf(stderr, "umbrascan_engine_demo: %s\n",
                     error.empty() ? ("unknown argument " + args[0]).c_str() : error.c_str());
        return 2;
    }
    return platform::RunApp(options, demo::RegisterDemoScene, "Demo");
}
