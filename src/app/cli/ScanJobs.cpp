/*
 * Sizes and runs a batch of jobs on the shared compute pool; the jobs draw input numbers from one
 * counter.
 */
#include "app/cli/ScanJobs.h"

#include <algorithm>
#include <atomic>

#include "platform/services/compute_pool.h"

namespace cli {

int JobCount(int requested, size_t inputs) {
    const int threads = platform::ComputeThreads();
    int jobs = requested > 0 ? std::min(requested, threads) : threads;
    if (inputs < static_cast<size_t>(jobs))
        jobs = static_cast<int>(inputs);
    return std::max(jobs, 1);
}

void RunJobs(size_t count, int jobs, const std::function<void(size_t)>& work) {
    std::atomic<size_t> next{0};
    platform::TaskGroup group;
    for (int j = 0; j < jobs; ++j) {
        group.Run([&] {
            // fetch_add gives an index to one job only; a job stops when it draws `count` or more.
            for (size_t i; (i = next.fetch_add(1)) < count;) work(i);
        });
    }
    group.Wait();
}

}  // namespace cli
