// The compute pool's task groups: a thread that waits for its group runs that
// group's queued tasks only, so a whole file's scan queued on the pool never
// runs inside the wait of a short task of another group.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/compute_pool.h"

namespace {

class ComputePool : public ::testing::Test {
  protected:
    void TearDown() override { platform::SetComputeThreads(0); }
};

}  // namespace

TEST_F(ComputePool, AWaitRunsOnlyItsOwnGroupsTasks) {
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

TEST_F(ComputePool, TasksThatStartTasksOfTheirOwnEndOnOneThread) {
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
