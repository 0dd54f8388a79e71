#pragma once
// The whole command line of `umbrascan`, read by one argument parser: the
// options every command accepts (folders, language, compute threads, models,
// -v / -q), the window options of a window run, and the commands scan, info
// and help, each with its own --help. A usage error is told in two lines,
// what is wrong and which help to read, with exit code 2.
#include <optional>
#include <string>
#include <vector>

#include "app/cli/InfoCommand.h"
#include "app/cli/ScanCommand.h"
#include "platform/runner/app_runner.h"

namespace cli {

struct CommandLine {
    enum class Command { Window, Scan, Info };
    Command command = Command::Window;
    platform::AppOptions window;  // Window: the window options, and mediaFile for FILE
    ScanRequest scan;
    InfoRequest info;
    bool verbose = false;
    bool quiet = false;
};

// Reads `args` (without the program's name) into `line` and applies the
// options every command accepts (folders, language, threads, models). Returns
// an exit code when the run ends here: 0 after a help or the version was
// printed, 2 after a usage error was printed; nullopt when `line` is to run.
std::optional<int> ReadCommandLine(const std::vector<std::string>& args, CommandLine& line);

const char* TopUsage();

}  // namespace cli
