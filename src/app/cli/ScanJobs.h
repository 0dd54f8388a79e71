#pragma once
// The scanner's jobs: the inputs of a run scanned side by side as tasks on
// the process's compute pool (platform/services/compute_pool.h), so that the threads
// that compute never outnumber the pool, whatever the jobs and the face
// finders inside them start. Each job takes the next input when its last one
// is done, so the inputs start in their order.
#include <cstddef>
#include <functional>

namespace cli {

// The jobs a run uses for `requested` jobs (0: as many as the pool has
// threads) and `inputs` inputs: at least 1, at most the pool's threads and
// the inputs.
int JobCount(int requested, size_t inputs);

// Runs work(0) ... work(count - 1) on `jobs` tasks of the compute pool, the
// calling thread being one of them, and returns when all have ended. An
// exception thrown by `work` ends that job and is rethrown here.
void RunJobs(size_t count, int jobs, const std::function<void(size_t)>& work);

}  // namespace cli
