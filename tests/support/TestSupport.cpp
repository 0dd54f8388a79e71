/*
 * Gives tests scoped control over process-wide state and two ways to drive the program.
 * Constructors and SetUp redirect PATH, the log sink or the app's folders for a while; the
 * matching destructors and TearDown end that, so two objects of one kind should not overlap.
 * RunScript steps the engine inside the test process. RunUmbrascan starts the binary through
 * RunProgram, which sends the child's output to files in a TempDir and reads them back once the
 * child is reaped.
 */
#include "support/TestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "detection/FaceLandmarkDetector.h"
#include "detection/UB_FaceDetector.h"
#include "platform/engine/automation.h"
#include "platform/engine/engine.h"
#include "platform/services/language.h"
#include "platform/services/models.h"
#include "platform/services/paths.h"
#include "platform/services/prefs.h"
#include "settings/UB_Options.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"

extern char** environ;

namespace testing_support {
namespace fs = std::filesystem;

fs::path TestData(const std::string& name) {
    return fs::path(UMBRASCAN_TEST_DATA) / name;
}

TempDir::TempDir() {
    std::random_device rd;
    // create_directories accepts a folder that exists already, so uniqueness rests on the name:
    // the process id separates test programs running at once, the random number separates several
    // folders in one process.
    path_ = fs::temp_directory_path() /
            ("umbrascan-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the whole test program.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// bin_ is built from temp_, so temp_ must stay declared before it in the class.
ShellOnlyPath::ShellOnlyPath() : bin_(temp_ / "bin") {
    const char* path = std::getenv("PATH");
    saved_ = path ? path : "";
    const fs::path shellTools = temp_ / "shell-tools";
    fs::create_directories(bin_);
    fs::create_directories(shellTools);
    for (const char* tool : {"sleep", "cat", "rm", "test"}) {
        // A tool may exist in both folders, and create_symlink throws when the link is already
        // there. The second check lets the /usr/bin copy win and skips the one in /bin.
        for (const char* dir : {"/usr/bin", "/bin"}) {
            const fs::path real = fs::path(dir) / tool;
            if (fs::exists(real) && !fs::exists(shellTools / tool))
                fs::create_symlink(real, shellTools / tool);
        }
    }
    ::setenv("PATH", (bin_.string() + ":" + shellTools.string()).c_str(), 1);
}

ShellOnlyPath::~ShellOnlyPath() {
    ::setenv("PATH", saved_.c_str(), 1);
}

LogCapture::LogCapture() {
    // The sink holds `this`, so the capture must not outlive its registration; the destructor
    // clears the sink before lines_ is destroyed. An earlier sink is not put back.
    platform::SetLogSink([this](platform::LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    platform::SetLogSink(nullptr);
}

int LogCapture::Count(platform::LogLevel level) const {
    int n = 0;
    for (const auto& line : lines_) n += line.level == level;
    return n;
}

bool LogCapture::Contains(const std::string& fragment) const {
    for (const auto& line : lines_) {
        if (line.text.find(fragment) != std::string::npos)
            return true;
    }
    return false;
}

std::string RunScript(const std::string& text, std::unique_ptr<platform::ScriptRunner>& runner,
                      int maxFrames) {
    std::string error;
    auto steps = platform::ParseScript(text, error);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // A parse error thus fails the test and is also returned, with `runner` left as it was.
    EXPECT_TRUE(steps) << error;
    if (!steps)
        return error;
    runner = std::make_unique<platform::ScriptRunner>(std::move(*steps));
    runner->Attach();
    platform::Engine& engine = platform::Engine::Get();
    // Using up maxFrames adds no message of its own; a caller that must tell this from a finished
    // script can ask runner->finished().
    for (int i = 0; i < maxFrames && !runner->finished() && !runner->failed(); ++i)
        engine.RunFrame();
    // This frame runs after a failure too. A script that finishes in its third frame gets four in
    // all, and the most a call can run is maxFrames + 1.
    engine.RunFrame();
    return runner->failure();
}

void AppStateTest::SetUp() {
    // The folders are switched before the resets, so that whatever is read or created afterwards
    // already sees the temporary ones. Each test has its own temp_, as gtest builds a new fixture
    // object per test.
    platform::SetDataDir(temp_ / "data");
    platform::SetConfigDir(temp_ / "config");
    platform::Prefs::ResetInstance();
    UB_Options::ResetToInitialValues();
    tlx::FileBrowser::TLX_FileBrowseOption::ResetToInitialValues();
    // Texts in English whatever the machine's locale says.
    platform::SetSystemLanguage(platform::kLanguageEnglish);
}

void AppStateTest::TearDown() {
    // A model load the main menu started ends before the test's folders go.
    UB_FaceDetector::WaitForPreload();
    // Empty values drop the overrides a test may have set itself; SetUp sets neither of these two
    // folders.
    platform::SetModelDir({});
    platform::SetAssetDir({});
    platform::SetSystemLanguage(std::nullopt);
    platform::Prefs::ResetInstance();
    UB_Options::ResetToInitialValues();
}

namespace {

// Waits for child `pid` to end, up to `limit`; false when it still runs then.
bool WaitForExit(pid_t pid, std::chrono::milliseconds limit) {
    // A pidfd becomes readable when its process ends, which gives a wait with a time limit. It
    // does not reap the child, so the caller's waitpid still gets the status.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0)
        return true;  // no pidfd: the caller's blocking wait is all there is
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool ended = false;
    for (;;) {
        // The time left is worked out anew on each pass, so a signal does not restart the limit:
        // with 500 ms and an interruption after 200, the next poll waits about 300. A limit of
        // zero returns false without polling, even for a child that has ended.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd entry{pidfd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready > 0) {
            ended = true;
            break;
        }
        // Only an interrupted poll is tried again. Another error returns false, and RunProgram
        // then kills the child as if the limit had passed.
        if (ready < 0 && errno != EINTR)
            break;
    }
    ::close(pidfd);
    return ended;
}

}  // namespace

CommandResult RunUmbrascan(const std::vector<std::string>& args,
                           std::optional<std::chrono::milliseconds> limit,
                           const std::optional<std::string>& input) {
    std::vector<std::string> argv{UMBRASCAN_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, limit, input);
}

CommandResult RunProgram(const std::vector<std::string>& argvStrings,
                         std::optional<std::chrono::milliseconds> limit,
                         const std::optional<std::string>& input) {
    // Files instead of pipes: a child with much output cannot block on a full pipe while this
    // process waits for it. The folder goes when the function returns, so the results are read
    // before that.
    TempDir capture;
    fs::path outPath = capture / "out", errPath = capture / "err", inPath = capture / "in";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Without `input` the child inherits the test program's own standard input.
    if (input) {
        WriteFile(inPath, *input);
        posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // posix_spawnp takes non-const char pointers, so they point into this copy, which must not
    // change until the call is done. A null pointer ends the list.
    std::vector<std::string> argvCopy = argvStrings;
    std::vector<char*> argv;
    for (auto& s : argvCopy) argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    CommandResult result;
    // The empty list is tested first, since argv[0] would be null then. On either failure exitCode
    // stays -1 and err holds the message.
    if (argvCopy.empty() ||
        posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        result.err = "cannot start " + (argvCopy.empty() ? std::string("nothing") : argvCopy[0]);
        return result;
    }
    posix_spawn_file_actions_destroy(&actions);
    // Without a limit this goes straight to the blocking waitpid. A killed child needs that call
    // as well, or it would stay a zombie.
    if (limit && !WaitForExit(pid, *limit)) {
        result.timedOut = true;
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A death by signal is reported as shells do it: SIGKILL (9) gives 137, while a plain exit
    // with 3 gives 3. A child that ends by itself just before the kill keeps its own code although
    // timedOut is set.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}

cv::Mat LoadRgba(const std::string& name) {
    cv::Mat bgr = cv::imread(TestData(name).string(), cv::IMREAD_COLOR);
    cv::Mat rgba;
    // imread returns an empty picture for a file it cannot read, and cvtColor would throw on that.
    // The caller gets an empty Mat instead.
    if (!bgr.empty())
        cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
    return rgba;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    // A file that cannot be opened adds nothing to the buffer, so it reads as "", just like an
    // empty one.
    buffer << in.rdbuf();
    return buffer.str();
}

void WriteFile(const fs::path& path, const std::string& data) {
    // The stream is flushed and closed on return, so RunProgram's child finds the whole input in
    // the file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

}  // namespace testing_support
