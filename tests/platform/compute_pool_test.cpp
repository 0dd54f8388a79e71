// The compute pool's background tasks: they run, a wait for tasks in the
// foreground never takes one up meanwhile, and a pool of two threads gives
// them no worker.
#include "platform/compute_pool.h"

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
