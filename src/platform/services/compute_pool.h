#pragma once
// The process's one pool of compute workers: threads that run the pieces of
// heavy per-frame work (the face finder's pyramid levels and filters), sized
// to the cores, or to `--threads N` / $UMBRASCAN_THREADS. Capture, decoding
// and the main thread are not compute workers; a thread that waits for its
// tasks runs queued tasks meanwhile, so a pool of N threads computes on N
// threads at most (N - 1 workers plus the one that waits), and tasks may
// start tasks of their own without a deadlock.
//
// A TaskGroup collects tasks and waits for all of them; the results a caller
// assembles after Wait() do not depend on which thread ran which task.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace platform {

// Threads that compute at once, the waiting caller included: at least 1.
int ComputeThreads();
// Sets the size before the pool is first used (later calls resize it);
// 0 goes back to $UMBRASCAN_THREADS, else the number of cores.
void SetComputeThreads(int threads);

class TaskGroup {
  public:
    TaskGroup() = default;
    // Waits for the tasks still running.
    ~TaskGroup();
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;

    // Queues `task` (it may call Run on this group again). With a pool of one
    // thread, the task runs in Wait().
    void Run(std::function<void()> task);
    // Runs queued tasks until every task of this group has ended. An exception
    // thrown by a task is rethrown here (the first one; the others still run).
    void Wait();

  private:
    friend class ComputePoolAccess;
    void Finished(std::exception_ptr error);

    std::atomic<int> pending_{0};
    std::mutex mutex_;
    std::condition_variable done_;
    std::exception_ptr error_;
};

}  // namespace platform
