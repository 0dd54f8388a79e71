// The log: the session file in the state folder and its rotation, the
// terminal's level, the command line's --verbose for every command, and the
// libraries kept quiet without it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <opencv2/core/utils/logger.hpp>

#include "platform/engine/library_logs.h"
#include "platform/pictures/picture_file.h"
#include "platform/services/log.h"
#include "platform/services/paths.h"
#include "support/ScopedEnv.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using platform::LogLevel;
using testing_support::CommandResult;
using testing_support::ReadFile;
using testing_support::RunUmbrascan;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Standard error of this process, taken into a file while the object lives.
class StderrCapture {
  public:
    explicit StderrCapture(const fs::path& file) : file_(file) {
        saved_ = ::dup(STDERR_FILENO);
        WriteFile(file_, "");
        FILE* f = std::fopen(file_.c_str(), "w");
        ::dup2(::fileno(f), STDERR_FILENO);
        std::fclose(f);
    }
    ~StderrCapture() { Restore(); }
    std::string Take() {
        Restore();
        return ReadFile(file_);
    }

  private:
    void Restore() {
        if (saved_ < 0)
            return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    fs::path file_;
    int saved_ = -1;
};

// Puts the log back as a test found it: no file, errors on the terminal.
class LogTest : public ::testing::Test {
  protected:
    void TearDown() override {
        platform::CloseLogFile();
        platform::SetTerminalLevel(LogLevel::Error);
    }
    TempDir temp;
};

}  // namespace

TEST_F(LogTest, StateFolderFollowsXdgStateHome) {
    ScopedEnv env;
    env.Set("HOME", (temp / "home").string());
    const std::vector<std::pair<std::optional<std::string>, fs::path>> cases = {
        {(temp / "state").string(), temp / "state" / "umbrascan"},
        {std::nullopt, temp / "home" / ".local" / "state" / "umbrascan"},
        {std::string("relative/state"), temp / "home" / ".local" / "state" / "umbrascan"},
    };
    for (const auto& [value, folder] : cases) {
        env.Set("XDG_STATE_HOME", value);
        EXPECT_EQ(platform::StateDir(), folder) << value.value_or("(unset)");
    }
}

// Seven sessions leave the last five: each file holds its own session's
// lines, the newest in umbrascan.log, the oldest kept in umbrascan.log.4.
TEST_F(LogTest, EachSessionStartsAFileAndTheLastFiveAreKept) {
    std::string error;
    // Takes what earlier tests logged without a file.
    ASSERT_TRUE(platform::OpenLogFile(temp / "scratch", error)) << error;
    platform::CloseLogFile();
    const fs::path folder = temp / "state" / "umbrascan";
    for (int session = 1; session <= 7; ++session) {
        const std::string n = std::to_string(session);
        // Logged before the file opens: it still reaches this session's file.
        platform::LogInfo("starting session " + n);
        ASSERT_TRUE(platform::OpenLogFile(folder, error)) << error;
        EXPECT_EQ(platform::LogFilePath(), folder / "umbrascan.log");
        platform::LogWarning("session " + n);
        platform::CloseLogFile();
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"umbrascan.log", "umbrascan.log.1", "umbrascan.log.2",
                                        "umbrascan.log.3", "umbrascan.log.4"}));
    for (int age = 0; age < platform::kLogSessionsKept; ++age) {
        const std::string file =
            ReadFile(folder / ("umbrascan.log" + (age ? "." + std::to_string(age) : "")));
        const std::string n = std::to_string(7 - age);
        EXPECT_TRUE(Contains(file, " info: starting session " + n + "\n")) << age << ": " << file;
        EXPECT_TRUE(Contains(file, " warning: session " + n + "\n")) << age << ": " << file;
        EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 2) << file;
    }
}

// The terminal gets the lines at its level and above; the file gets all.
TEST_F(LogTest, TerminalShowsItsLevelAndAboveAndTheFileEverything) {
    std::string error;
    ASSERT_TRUE(platform::OpenLogFile(temp / "state", error)) << error;
    const std::vector<std::string> lines = {
        "umbrascan: info: routine\n", "umbrascan: warning: odd\n", "umbrascan: error: broken\n"};
    const std::vector<std::pair<LogLevel, size_t>> cases = {
        {LogLevel::Error, 2}, {LogLevel::Warning, 1}, {LogLevel::Info, 0}};
    for (const auto& [terminal, firstShown] : cases) {
        platform::SetTerminalLevel(terminal);
        StderrCapture capture(temp / "stderr");
        platform::LogInfo("routine");
        platform::LogWarning("odd");
        platform::LogError("broken");
        std::string expected;
        for (size_t i = firstShown; i < lines.size(); ++i) expected += lines[i];
        EXPECT_EQ(capture.Take(), expected);
    }
    const std::string file = ReadFile(temp / "state" / "umbrascan.log");
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 9) << file;
    for (const char* line : {" info: routine\n", " warning: odd\n", " error: broken\n"})
        EXPECT_TRUE(Contains(file, line)) << file;
}

// Every command takes -v / --verbose: without it a plain run says nothing on
// the terminal (the window) or only what needs the user (scan and info);
// with it the information lines come too. Only the window keeps a log file.
TEST_F(LogTest, EveryCommandTakesVerbose) {
    ScopedEnv env;
    env.Set("XDG_STATE_HOME", (temp / "state").string());
    WriteFile(temp / "quit.script", "wait 3\nquit\n");
    const std::string picture = std::string(UMBRASCAN_TEST_DATA) + "/coffee.png";
    const std::vector<std::string> folders = {"--data-dir", (temp / "data").string(),
                                              "--config-dir", (temp / "config").string()};
    struct Case {
        std::vector<std::string> args;
        bool verbose;
        bool keepsLog;
    };
    const std::vector<Case> cases = {
        {{"--headless", "--script", (temp / "quit.script").string()}, false, true},
        {{"-v", "--headless", "--script", (temp / "quit.script").string()}, true, true},
        {{"--headless", "--verbose", "--script", (temp / "quit.script").string()}, true, true},
        {{"info", picture}, false, false},
        {{"info", "-v", picture}, true, false},
        {{"scan", "--json", picture}, false, false},
        {{"scan", "--json", "--verbose", picture}, true, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = folders;
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args.front() + " " + c.args[1]);
        fs::remove_all(temp / "state");
        CommandResult r = RunUmbrascan(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(Contains(r.err, "umbrascan: info: "), c.verbose) << r.err;
        if (!c.verbose) {
            EXPECT_FALSE(Contains(r.err, "umbrascan: ")) << r.err;
        }
        const fs::path log = temp / "state" / "umbrascan" / "umbrascan.log";
        EXPECT_EQ(fs::exists(log), c.keepsLog);
        if (c.keepsLog) {
            EXPECT_TRUE(Contains(ReadFile(log), " info: isReciveActivity\n")) << ReadFile(log);
        }
    }
}

// A PNG with a colour profile that libpng calls incorrect reads as it does
// through cv::imread, pixel for pixel, without libpng's warning on the
// terminal; -v lets the warning through. Other pictures read as before.
TEST_F(LogTest, PictureReadsKeepLibpngQuietUnlessVerbose) {
    const std::string data = UMBRASCAN_TEST_DATA;
    for (const std::string name : {"srgb_profile.png", "coffee.png"}) {
        for (int flags : {int(cv::IMREAD_COLOR), cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION,
                          int(cv::IMREAD_UNCHANGED)}) {
            SCOPED_TRACE(name + " " + std::to_string(flags));
            StderrCapture imreadsOwn(temp / "imread-stderr");
            const cv::Mat expected = cv::imread(data + "/" + name, flags);
            imreadsOwn.Take();
            ASSERT_FALSE(expected.empty());
            StderrCapture capture(temp / "stderr");
            const cv::Mat read = platform::ReadPicture(data + "/" + name, flags);
            EXPECT_EQ(capture.Take(), "");
            ASSERT_EQ(read.size(), expected.size());
            ASSERT_EQ(read.type(), expected.type());
            EXPECT_EQ(cv::norm(read, expected, cv::NORM_INF), 0);
        }
    }
    for (bool verbose : {false, true}) {
        std::vector<std::string> args = {"--data-dir",
                                         (temp / "data").string(),
                                         "--config-dir",
                                         (temp / "config").string(),
                                         "scan",
                                         "--json",
                                         data + "/srgb_profile.png"};
        if (verbose)
            args.push_back("-v");
        CommandResult r = RunUmbrascan(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(Contains(r.err, "libpng warning"), verbose) << r.err;
        EXPECT_TRUE(Contains(r.out, "\"width\":16")) << r.out;
    }
}

// OpenCV's own log: errors only unless verbose; verbose with records on
// standard output, its warnings (its information lines would go there).
TEST_F(LogTest, OpenCvLogsAtErrorLevelUnlessVerbose) {
    namespace cvlog = cv::utils::logging;
    ScopedEnv env;
    env.Set("OPENCV_LOG_LEVEL", std::nullopt);
    env.Set("OPENCV_FFMPEG_LOGLEVEL", std::nullopt);
    struct Case {
        bool verbose, recordsOnStdout;
        cvlog::LogLevel opencv;
        bool ffmpegVariable;
    };
    for (const Case& c : {Case{false, false, cvlog::LOG_LEVEL_ERROR, false},
                          Case{false, true, cvlog::LOG_LEVEL_ERROR, false},
                          Case{true, true, cvlog::LOG_LEVEL_WARNING, false},
                          Case{true, false, cvlog::LOG_LEVEL_INFO, true}}) {
        platform::SetLibraryLogs(c.verbose, c.recordsOnStdout);
        EXPECT_EQ(cvlog::getLogLevel(), c.opencv) << c.verbose << c.recordsOnStdout;
        EXPECT_EQ(platform::LibraryWarningsShown(), c.verbose);
        EXPECT_EQ(std::getenv("OPENCV_FFMPEG_LOGLEVEL") != nullptr, c.ffmpegVariable);
    }
    platform::SetLibraryLogs(false, false);
}
