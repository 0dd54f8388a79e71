#pragma once
// Helpers shared by the tests: a temporary folder removed afterwards, a log
// capture, a fresh options record on an empty settings store, and running the
// umbrascan binary as a user would.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "platform/engine/automation.h"
#include "platform/services/log.h"

namespace platform {
class ScriptRunner;
}

namespace testing_support {

std::filesystem::path TestData(const std::string& name);

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// A PATH without any desktop tool while alive: a folder for stand-in tools
// first, then one holding links to the shell's own tools (sleep, cat, rm,
// test) and nothing else. The old PATH comes back at the end.
class ShellOnlyPath {
  public:
    ShellOnlyPath();
    ~ShellOnlyPath();
    ShellOnlyPath(const ShellOnlyPath&) = delete;
    ShellOnlyPath& operator=(const ShellOnlyPath&) = delete;
    // The folder for stand-ins, searched first.
    const std::filesystem::path& bin() const { return bin_; }

  private:
    TempDir temp_;
    std::filesystem::path bin_;
    std::string saved_;
};

// Collects log lines while alive.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    struct Line {
        platform::LogLevel level;
        std::string text;
    };
    const std::vector<Line>& lines() const { return lines_; }
    int Count(platform::LogLevel level) const;
    bool Contains(const std::string& fragment) const;

  private:
    std::vector<Line> lines_;
};

// Points the app's folders at a new temporary folder, empties the settings
// store and puts UB_Options back to its initial values.
class AppStateTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    TempDir temp_;
};

struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    bool timedOut = false;  // it was still running at the limit and was killed
};

// Runs the umbrascan binary with `args` (no shell involved). With a limit, a
// run still going after that long (by the steady clock) is killed and reaped
// before this returns. With `input`, that text is the run's standard input.
CommandResult RunUmbrascan(const std::vector<std::string>& args,
                           std::optional<std::chrono::milliseconds> limit = std::nullopt,
                           const std::optional<std::string>& input = std::nullopt);
// The same for any program: argv[0] is looked up on PATH.
CommandResult RunProgram(const std::vector<std::string>& argv,
                         std::optional<std::chrono::milliseconds> limit = std::nullopt,
                         const std::optional<std::string>& input = std::nullopt);

// Runs the steps of `text` against the live engine until they end or fail
// (`maxFrames` frames at most) plus one frame; returns the failure message, ""
// when the script passed. The runner is kept in `runner`, whose hooks stay on
// the engine until it is replaced or goes.
std::string RunScript(const std::string& text, std::unique_ptr<platform::ScriptRunner>& runner,
                      int maxFrames = 2000);

// The test portrait as an RGBA frame.
cv::Mat LoadRgba(const std::string& name);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& data);

}  // namespace testing_support
