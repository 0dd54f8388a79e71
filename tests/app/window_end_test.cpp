// How the real window ends: when its X display goes away (exit code 1 at
// once, one line saying why) and when it is asked to by SIGTERM (the normal
// quit: a recording under way is closed whole, exit code 0). Each test runs
// its own Xvfb and the app on it, both ended in tear-down.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/videoio.hpp>

#include "support/TestSupport.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// A child process, killed and reaped when the object ends if still running.
class Child {
  public:
    // Starts `argv` with `env` added to this process's environment; its
    // standard error goes to `errFile`, standard output to `outFd` (or nowhere).
    Child(std::vector<std::string> argv, const std::vector<std::string>& env,
          const fs::path& errFile, int outFd = -1) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        if (outFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, outFd, 1);
        else
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> envStrings(env);
        for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
        std::vector<char*> args, envs;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        for (auto& e : envStrings) envs.push_back(e.data());
        envs.push_back(nullptr);
        if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envs.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // The exit status once the child has ended, waiting up to `limit`.
    std::optional<int> Wait(std::chrono::seconds limit) {
        if (status_)
            return status_;
        const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
        if (fd >= 0) {
            pollfd ended{fd, POLLIN, 0};
            ::poll(&ended, 1, static_cast<int>(std::chrono::milliseconds(limit).count()));
            ::close(fd);
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_)
            status_ = status;
        return status_;
    }

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Waits up to `limit` for `condition`, looking again every few milliseconds.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class WindowEnd : public testing_support::AppStateTest {
  protected:
    void SetUp() override {
        AppStateTest::SetUp();
        if (::access("/usr/bin/Xvfb", X_OK) != 0)
            GTEST_SKIP() << "no Xvfb";
        // Xvfb picks a free display and writes its number once it is ready.
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        xvfb_ = std::make_unique<Child>(
            std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                     "1280x1024x24", "-nolisten", "tcp"},
            std::vector<std::string>{}, work_ / "xvfb.err", -1);
        ::close(fds[1]);
        ASSERT_TRUE(xvfb_->started());
        std::string number;
        const auto end = Clock::now() + std::chrono::seconds(30);
        while (number.find('\n') == std::string::npos && Clock::now() < end) {
            pollfd ready{fds[0], POLLIN, 0};
            if (::poll(&ready, 1, 1000) <= 0)
                continue;
            char buffer[16];
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            number.append(buffer, static_cast<size_t>(n));
        }
        ::close(fds[0]);
        ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not start";
        display_ = ":" + number.substr(0, number.find('\n'));
        fs::create_directories(work_ / "runtime");
        fs::permissions(work_ / "runtime", fs::perms::owner_all);
    }
    void TearDown() override {
        app_.reset();
        xvfb_.reset();
        AppStateTest::TearDown();
    }

    // Starts the app on the test's display with `script` and `extra` arguments.
    void StartApp(const std::string& script, std::vector<std::string> extra = {},
                  std::vector<std::string> env = {}) {
        WriteFile(work_ / "run.script", script);
        std::vector<std::string> argv = {UMBRASCAN_BINARY,
                                         "--data-dir",
                                         (work_ / "data").string(),
                                         "--config-dir",
                                         (work_ / "config").string(),
                                         "--script",
                                         (work_ / "run.script").string(),
                                         "--size",
                                         "540x960"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        env.insert(env.end(),
                   {"DISPLAY=" + display_, "SDL_RENDER_DRIVER=software", "SDL_VIDEODRIVER=x11",
                    "XDG_RUNTIME_DIR=" + (work_ / "runtime").string()});
        app_ = std::make_unique<Child>(argv, env, work_ / "app.err");
        ASSERT_TRUE(app_->started());
    }
    // Waits until the app's script has taken its marker picture.
    void WaitUntilUp() {
        ASSERT_TRUE(
            WaitFor([&] { return fs::exists(work_ / "up.png"); }, std::chrono::seconds(120)))
            << ReadFile(work_ / "app.err");
    }
    std::string Marker() const { return "screenshot " + (work_ / "up.png").string() + "\n"; }
    std::string Err() const { return ReadFile(work_ / "app.err"); }

    TempDir work_;
    std::string display_;
    std::unique_ptr<Child> xvfb_;
    std::unique_ptr<Child> app_;
};

int Lines(const std::string& text, const std::string& fragment) {
    int count = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++count;
    return count;
}

}  // namespace

TEST_F(WindowEnd, ALostDisplayEndsTheAppAtOnceWithExitCodeOne) {
    StartApp("wait 10\n" + Marker() + "wait 100000000\n");
    WaitUntilUp();
    ::kill(xvfb_->pid(), SIGKILL);
    ASSERT_TRUE(xvfb_->Wait(std::chrono::seconds(30)));
    // A correctness bound far above the time the app needs, not a measure of speed.
    const auto status = app_->Wait(std::chrono::seconds(30));
    ASSERT_TRUE(status) << "the app did not end when its display went away";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_EQ(Lines(Err(), "the connection to the display was lost"), 1) << Err();
}

TEST_F(WindowEnd, SigtermEndsTheWindowCleanlyAndClosesTheRecordingWhole) {
    StartApp(
        "wait 10\nexpect-scene UB_WebCam\nclick Btn_MakeVideoFace\nwait 3\n"
        "expect-visible Btn_StopVideo\nwait-seconds 1\n" +
            Marker() + "wait 100000000\n",
        // -v: the terminal gets the info lines too ("recording saved").
        {"-v", "--camera", testing_support::TestData("astronaut_320x240.avi").string(), "--scene",
         "UB_WebCam"},
        // The app's own handling, not SDL's (which this turns off).
        {"SDL_NO_SIGNAL_HANDLERS=1"});
    WaitUntilUp();
    ::kill(app_->pid(), SIGTERM);
    const auto status = app_->Wait(std::chrono::seconds(30));
    ASSERT_TRUE(status) << "the app did not end on SIGTERM";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0) << Err();
    EXPECT_EQ(Lines(Err(), "recording saved"), 1) << Err();
    std::vector<fs::path> videos;
    for (const auto& entry : fs::recursive_directory_iterator(work_ / "data"))
        if (entry.path().extension() == ".avi")
            videos.push_back(entry.path());
    ASSERT_EQ(videos.size(), 1u);
    cv::VideoCapture capture(videos.front().string());
    ASSERT_TRUE(capture.isOpened());
    int frames = 0;
    for (cv::Mat frame; capture.read(frame);) ++frames;
    EXPECT_GT(frames, 0);
    EXPECT_EQ(frames, static_cast<int>(capture.get(cv::CAP_PROP_FRAME_COUNT)));
}
