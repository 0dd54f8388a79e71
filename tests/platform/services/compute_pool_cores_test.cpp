// The compute pool's size on a thread pinned to some of the machine's cores:
// the cores it may run on, not the machine's, unless a size was asked for.
#include "platform/services/compute_pool.h"

#include <sched.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Runs `body` on a new thread allowed only the first `cores` of the cores
// this process may use; false when there are not that many.
template <typename Body>
bool OnPinnedThread(int cores, Body body) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &pinned);
            ++taken;
        }
    if (taken < cores)
        return false;
    bool pinnedOk = false;
    std::thread thread([&] {
        pinnedOk = sched_setaffinity(0, sizeof pinned, &pinned) == 0;
        if (pinnedOk)
            body();
    });
    thread.join();
    return pinnedOk;
}

// Unsets $UMBRASCAN_THREADS for the test's life and restores it after.
class NoThreadsVariable {
  public:
    NoThreadsVariable() {
        if (const char* value = std::getenv("UMBRASCAN_THREADS"))
            saved_ = value;
        unsetenv("UMBRASCAN_THREADS");
    }
    ~NoThreadsVariable() {
        if (saved_)
            setenv("UMBRASCAN_THREADS", saved_->c_str(), 1);
        platform::SetComputeThreads(0);
    }

  private:
    std::optional<std::string> saved_;
};

}  // namespace

TEST(ComputePoolCores, APinnedThreadCountsOnlyItsCores) {
    NoThreadsVariable noVariable;
    platform::SetComputeThreads(0);
    for (int cores : {1, 2}) {
        SCOPED_TRACE(cores);
        int usable = 0, threads = 0;
        if (!OnPinnedThread(cores, [&] {
                usable = platform::UsableCores();
                threads = platform::ComputeThreads();
            })) {
            if (cores == 1)
                FAIL() << "cannot pin a thread to one core";
            continue;  // a machine (or cpuset) with one core
        }
        EXPECT_EQ(usable, cores);
        EXPECT_EQ(threads, cores);
    }
}

TEST(ComputePoolCores, AnAskedSizeWinsOverThePinning) {
    NoThreadsVariable noVariable;
    int fromOption = 0, fromVariable = 0;
    ASSERT_TRUE(OnPinnedThread(1, [&] {
        platform::SetComputeThreads(3);
        fromOption = platform::ComputeThreads();
        platform::SetComputeThreads(0);
        setenv("UMBRASCAN_THREADS", "5", 1);
        fromVariable = platform::ComputeThreads();
    }));
    EXPECT_EQ(fromOption, 3);
    EXPECT_EQ(fromVariable, 5);
}
