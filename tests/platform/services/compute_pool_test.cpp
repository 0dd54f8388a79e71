// The compute pool's background tasks: they run, a wait for tasks in the
// foreground never takes one up meanwhile, and a pool of two threads gives
// them no worker.
#include "platform/services/compute_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

using namespace std::chrono_literals;

TEST(ComputePool, AForegroundWaitNeverRunsABackgroundTask) {
    platform::SetComputeThreads(3);
    std::atomic<bool> release{false};
    std::mutex mutex;
    std::set<std::thread::id> backgroundThreads;
    std::atomic<int> backgroundDone{0};
    std::thread background([&] {
        platform::BackgroundCompute scope;
        platform::TaskGroup group;
        // More tasks than workers: some wait in the queue while the
        // foreground waits below.
        for (int i = 0; i < 8; ++i)
            group.Run([&] {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    backgroundThreads.insert(std::this_thread::get_id());
                }
                const auto limit = std::chrono::steady_clock::now() + 30s;
                while (!release.load() && std::chrono::steady_clock::now() < limit)
                    std::this_thread::yield();
                backgroundDone.fetch_add(1);
            });
        group.Wait();
    });
    // Once a background task runs, the queue holds the others.
    const auto limit = std::chrono::steady_clock::now() + 30s;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!backgroundThreads.empty())
                break;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), limit);
        std::this_thread::yield();
    }
    EXPECT_EQ(platform::BackgroundWorkers(), 1);
    std::atomic<int> foregroundRan{0};
    {
        platform::TaskGroup group;
        for (int i = 0; i < 4; ++i) group.Run([&] { foregroundRan.fetch_add(1); });
        group.Wait();
    }
    EXPECT_EQ(foregroundRan.load(), 4);
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(backgroundThreads.count(std::this_thread::get_id()), 0u);
    }
    release = true;
    background.join();
    EXPECT_EQ(backgroundDone.load(), 8);

    // With one worker, none is given to the background: the waiting
    // background thread runs its tasks itself.
    platform::SetComputeThreads(2);
    EXPECT_EQ(platform::BackgroundWorkers(), 0);
    std::atomic<int> ran{0};
    std::thread alone([&] {
        platform::BackgroundCompute scope;
        platform::TaskGroup group;
        for (int i = 0; i < 4; ++i) group.Run([&] { ran.fetch_add(1); });
        group.Wait();
    });
    alone.join();
    EXPECT_EQ(ran.load(), 4);
    platform::SetComputeThreads(0);
}

// Task groups: a thread that waits for its group runs that group's queued
// tasks only, so a whole file's scan queued on the pool never runs inside the
// wait of a short task of another group.
namespace {

class ComputePoolGroups : public ::testing::Test {
  protected:
    void TearDown() override { platform::SetComputeThreads(0); }
};

}  // namespace

TEST_F(ComputePoolGroups, AWaitRunsOnlyItsOwnGroupsTasks) {
    // One thread: no workers, every task runs inside a Wait().
    platform::SetComputeThreads(1);
    std::atomic<int> longRuns{0}, shortRuns{0};
    platform::TaskGroup longTasks;
    longTasks.Run([&] { ++longRuns; });
    {
        platform::TaskGroup shortTasks;
        shortTasks.Run([&] { ++shortRuns; });
        shortTasks.Wait();
    }
    EXPECT_EQ(shortRuns.load(), 1);
    EXPECT_EQ(longRuns.load(), 0) << "the other group's task ran inside this group's wait";
    longTasks.Wait();
    EXPECT_EQ(longRuns.load(), 1);
}

TEST_F(ComputePoolGroups, TasksThatStartTasksOfTheirOwnEndOnOneThread) {
    platform::SetComputeThreads(1);
    std::atomic<int> inner{0};
    platform::TaskGroup outer;
    for (int i = 0; i < 3; ++i) {
        outer.Run([&] {
            platform::TaskGroup nested;
            for (int j = 0; j < 4; ++j) nested.Run([&] { ++inner; });
            nested.Wait();
        });
    }
    outer.Wait();
    EXPECT_EQ(inner.load(), 12);
}

// FreeComputeThreads tells how many threads could take a task now: all of
// them while the pool is idle, fewer while workers run long tasks.
TEST(ComputePool, FreeThreadsCountTheWorkersNotRunningATask) {
    platform::SetComputeThreads(4);
    // Workers that ran a task earlier may still be counting it off.
    auto waitFor = [](int free) {
        const auto limit = std::chrono::steady_clock::now() + 30s;
        while (platform::FreeComputeThreads() != free && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        return platform::FreeComputeThreads();
    };
    EXPECT_EQ(waitFor(4), 4);
    std::atomic<int> started{0};
    std::atomic<bool> release{false};
    std::thread owner([&] {
        platform::TaskGroup group;
        for (int i = 0; i < 3; ++i)
            group.Run([&] {
                started.fetch_add(1);
                const auto limit = std::chrono::steady_clock::now() + 30s;
                while (!release.load() && std::chrono::steady_clock::now() < limit)
                    std::this_thread::yield();
            });
        group.Wait();
    });
    const auto limit = std::chrono::steady_clock::now() + 30s;
    while (started.load() < 3 && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    ASSERT_EQ(started.load(), 3);
    // The owner runs one of the three itself or waits: either way at most one
    // worker is left, so at most two threads are free.
    EXPECT_LE(platform::FreeComputeThreads(), 2);
    release = true;
    owner.join();
    EXPECT_EQ(waitFor(4), 4);
    platform::SetComputeThreads(0);
}
