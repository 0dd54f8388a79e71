// Both message boxes in a window (or headless), driven by --script; texts in
// the language of --language NAME or of the user's locale.
#include <cstdio>
#include <string>
#include <vector>

#include "app/cli/WindowOptions.h"
#include "e2e/scenes/MsgBoxScene.h"
#include "platform/runner/app_runner.h"
#include "platform/services/language.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "--language") {
        auto code = platform::LanguageCodeFromName(args[1]);
        if (!code) {
            std::fprintf(stderr, "umbrascan_msgbox_demo: unknown language %s\n", args[1].c_str());
            return 2;
        }
        platform::SetSystemLanguage(code);
        args.erase(args.begin(), args.begin() + 2);
    }
    platform::AppOptions options;
    std::string error;
    if (!cli::ParseWindowOptions(args, options, error) || !args.empty()) {
        std::fprintf(stderr, "umbrascan_msgbox_demo: %s\n",
                     error.empty() ? ("unknown argument " + args[0]).c_str() : error.c_str());
        return 2;
    }
    return platform::RunApp(options, demo::RegisterMsgBoxScene, "MsgBoxDemo");
}
