// The scan's progress line: what it says, and how often it is drawn when
// inputs report from several threads at once.
#include "app/cli/ScanProgress.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// A pipe whose read end is drained into `text`.
struct Pipe {
    Pipe() { EXPECT_EQ(::pipe2(fds, O_NONBLOCK), 0); }
    ~Pipe() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    std::string Drain() {
        char buffer[4096];
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<size_t>(n));
        return text;
    }
    int fds[2] = {-1, -1};
    std::string text;
};

}  // namespace

TEST(ScanProgress, TellsFilesDoneRateAndTimeLeft) {
    Pipe pipe;
    cli::ScanProgress progress(4, true, pipe.fds[1]);
    const size_t a = progress.Begin();
    EXPECT_EQ(pipe.Drain().rfind("\r0/4 files, ", 0), 0u) << "the first state is drawn at once";
    progress.End(a);
    const size_t b = progress.Begin();
    progress.Update(b, 50, 100);
    const auto later = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const std::string line = progress.Line(later);
    // 1.5 of 4 inputs' work in about 30 s: about 50 s left.
    EXPECT_EQ(line.rfind("1/4 files, ", 0), 0u) << line;
    EXPECT_NE(line.find(" fps, 00:00:5"), std::string::npos) << line;
    EXPECT_EQ(line.substr(line.size() - 5), " left");
    progress.Finish();
    EXPECT_EQ(pipe.Drain().substr(pipe.text.size() - 4), "\r\033[K") << "the line is taken off";
}

TEST(ScanProgress, DrawnAtMostTenTimesASecondFromManyThreads) {
    Pipe pipe;
    constexpr int kThreads = 4;
    cli::ScanProgress progress(kThreads, true, pipe.fds[1]);
    std::atomic<bool> stop{false};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            const size_t slot = progress.Begin();
            for (long frame = 1; !stop; ++frame) progress.Update(slot, frame, 0);
            progress.End(slot);
        });
    }
    // Runs for at least a third of a second of the steady clock, however slow the machine.
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(350)) {
        pipe.Drain();
        std::this_thread::yield();
    }
    stop = true;
    for (std::thread& thread : threads) thread.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string text = pipe.Drain();
    const long draws = std::count(text.begin(), text.end(), '\r');
    EXPECT_GE(draws, 2);
    EXPECT_LE(draws, static_cast<long>(seconds * 10) + 1) << seconds << " s";
    // Whole lines only: every draw starts with "\r" and ends with the erase.
    EXPECT_EQ(static_cast<long>(std::count(text.begin(), text.end(), '\033')), draws);
}

TEST(ScanProgress, DisabledDrawsNothing) {
    Pipe pipe;
    cli::ScanProgress progress(2, false, pipe.fds[1]);
    progress.Update(progress.Begin(), 10, 20);
    progress.Finish();
    EXPECT_EQ(pipe.Drain(), "");
}
