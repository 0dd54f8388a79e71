#pragma once
// The window options of the command line (--headless, --size WxH, --dpi N,
// --scene NAME, --script FILE, --frame-stats, --camera FILE, --video KIND,
// --browser NAME): declared on an argument parser, checked once parsed, and
// turned into the AppOptions the engine runs with.
#include <string>
#include <vector>

#include "platform/runner/app_runner.h"

namespace CLI {
class App;
}

namespace cli {

// The window options as given, before they are checked.
struct WindowOptionValues {
    bool headless = false;
    bool frameStats = false;
    std::string size, dpi, scene, script, camera, video, browser;
};

// True when the option `name` ("--size") was given on `parser`'s command line.
bool OptionGiven(const CLI::App& parser, const char* name);

// Declares the window options on `parser`, storing into `values`.
void AddWindowOptions(CLI::App& parser, WindowOptionValues& values);

// The first window option given on `parser`'s command line; empty when none was.
std::string GivenWindowOption(const CLI::App& parser);

// Checks the given values into `options`; false with `error` set for a bad
// value (a --camera FILE that does not exist, among others).
bool ApplyWindowOptions(const CLI::App& parser, const WindowOptionValues& values,
                        platform::AppOptions& options, std::string& error);

// For programs that take window options only: parses `args` into `options`,
// leaving in `args` what is not a window option. False with `error` set.
bool ParseWindowOptions(std::vector<std::string>& args, platform::AppOptions& options,
                        std::string& error);

// Says what a parse error of `parser` means, in the words of the command line
// ("--video needs a value", "unknown option --bogus").
std::string DescribeParseError(const CLI::App& parser, const std::exception& error);

}  // namespace cli
