// `umbrascan scan` under faults produced for real: a full or read-only disk
// (a small tmpfs) and signals while it writes. Whatever happens, an output is
// complete under its final name or not there, a good old file is kept and no
// temporary file stays.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/services/whole_file.h"
#include "support/TestSupport.h"
#include "support/TmpfsMount.h"

namespace {
namespace fs = std::filesystem;
using testing_support::CommandResult;
using testing_support::ReadFile;
using testing_support::RunUmbrascan;
using testing_support::TempDir;
using testing_support::TestData;
using testing_support::TmpfsMount;
using testing_support::WriteFile;

const std::string kPhoto = TestData("astronaut.png").string();
const std::string kClip = TestData("astronaut_320x240.avi").string();

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::vector<std::string> Temporaries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (platform::IsTemporaryName(entry.path().filename()))
            names.push_back(entry.path().filename());
    }
    return names;
}

class ScanFaults : public ::testing::Test {
  protected:
    CommandResult Scan(const std::vector<std::string>& args) {
        std::vector<std::string> all{"--data-dir", (temp_ / "data").string(), "--config-dir",
                                     (temp_ / "config").string(), "scan"};
        all.insert(all.end(), args.begin(), args.end());
        return RunUmbrascan(all);
    }
    TempDir temp_;
};

// A full disk: from the start, with less room than the writer reserves ahead,
// and with room for a few frames. The old video stays as it was.
TEST_F(ScanFaults, FullDiskKeepsTheOldVideoAndSaysSo) {
    for (long spare : {0L, 40L << 10, 96L << 10}) {
        SCOPED_TRACE(spare);
        TmpfsMount disk(1 << 20);
        SKIP_UNLESS_MOUNTED(disk);
        const fs::path video = disk / "v.avi";
        CommandResult good = Scan({kClip, "--frames", "30", "-o", video.string()});
        ASSERT_EQ(good.exitCode, 0) << good.err;
        const std::string before = ReadFile(video);
        disk.Fill(spare);

        CommandResult full = Scan({kClip, "--frames", "30", "-o", video.string()});
        EXPECT_EQ(full.exitCode, 1) << full.err;
        EXPECT_NE(Lower(full.err).find("no space left on device"), std::string::npos) << full.err;
        EXPECT_EQ(full.err.find(" -> "), std::string::npos) << full.err;
        EXPECT_EQ(full.err.find("truncated"), std::string::npos) << "the input is not to blame";
        EXPECT_TRUE(ReadFile(video) == before) << "the good video was replaced";
        EXPECT_EQ(Temporaries(disk.path()), std::vector<std::string>{});
    }
}

TEST_F(ScanFaults, FailedPictureWriteSaysWhy) {
    struct Case {
        bool readOnly;
        const char* reason;
    } cases[] = {{true, "Read-only file system"}, {false, "No space left on device"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        TmpfsMount disk(64 << 10);
        SKIP_UNLESS_MOUNTED(disk);
        if (c.readOnly)
            ASSERT_TRUE(disk.SetReadOnly(true));
        else
            disk.Fill();
        const fs::path picture = disk / "a.png";
        CommandResult r = Scan({kPhoto, "-o", picture.string()});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("cannot write " + picture.string() + ": " + c.reason),
                  std::string::npos)
            << r.err;
        EXPECT_FALSE(fs::exists(picture));
        EXPECT_EQ(Temporaries(disk.path()), std::vector<std::string>{});
    }
}

// Temporary files left by a killed scan go when the next scan starts; one
// still being written (its lock held) stays.
TEST_F(ScanFaults, StartingScanClearsOnlyUnlockedTemporaries) {
    const fs::path folder = temp_ / "out";
    fs::create_directories(folder);
    WriteFile(folder / ".v.avi.partial-otherhost-4242.AbCdEf.avi", "left by a killed scan");
    platform::WholeFile busy;
    ASSERT_TRUE(busy.Begin(folder / "w.avi", platform::Existing::Keep, ".avi"));

    CommandResult r = Scan({kPhoto, "-o", (folder / "a.png").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Temporaries(folder),
              std::vector<std::string>{busy.TemporaryPath().filename().string()});
    EXPECT_TRUE(fs::exists(folder / "a.png"));
}

// A scan whose standard output is a pipe of one page: the JSON records fill
// it, so the scan waits mid-video with its temporary file open until the
// test reads or closes the pipe.
class ScanProcess {
  public:
    ScanProcess(const std::vector<std::string>& args, const fs::path& errFile) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        ::fcntl(fds[0], F_SETPIPE_SZ, 4096);
        reader_ = fds[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        std::vector<std::string> strings{UMBRASCAN_BINARY};
        strings.insert(strings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& s : strings) argv.push_back(s.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
    }
    ~ScanProcess() {
        CloseOutput();
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ScanProcess(const ScanProcess&) = delete;
    ScanProcess& operator=(const ScanProcess&) = delete;

    bool started() const { return pid_ > 0; }
    void Signal(int signal) { ::kill(pid_, signal); }
    void CloseOutput() {
        if (reader_ >= 0)
            ::close(reader_);
        reader_ = -1;
    }
    // Reads standard output to its end.
    void Drain() {
        char buffer[4096];
        while (reader_ >= 0 && ::read(reader_, buffer, sizeof buffer) > 0) {
        }
    }
    // The wait status once the process ended.
    int Wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

  private:
    pid_t pid_ = -1;
    int reader_ = -1;
};

bool WaitForTemporary(const fs::path& folder, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!Temporaries(folder).empty())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST_F(ScanFaults, SignalsWhileWritingRemoveTheTemporaryAndEndTheScanByThatSignal) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        SCOPED_TRACE(strsignal(signal));
        const fs::path folder = temp_ / ("out-" + std::to_string(signal));
        fs::create_directories(folder);
        ScanProcess scan(
            {"--data-dir", (temp_ / "data").string(), "--config-dir", (temp_ / "config").string(),
             "scan", kClip, "--json", "-o", (folder / "v.avi").string()},
            temp_ / "err");
        ASSERT_TRUE(scan.started());
        ASSERT_TRUE(WaitForTemporary(folder, std::chrono::seconds(60))) << ReadFile(temp_ / "err");
        if (signal == SIGPIPE) {
            scan.CloseOutput();  // as `| head` does when it has read enough
        } else {
            scan.Signal(signal);
            scan.Drain();
        }
        int status = scan.Wait();
        EXPECT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), signal);
        }
        EXPECT_EQ(Temporaries(folder), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(folder / "v.avi"));
    }
}

}  // namespace
