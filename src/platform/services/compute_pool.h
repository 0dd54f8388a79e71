#pragma once
// The process's one pool of compute workers: threads that run the pieces of
// heavy per-frame work (the face finder's pyramid levels and filters), sized
// to the cores the process may run on, or to `--threads N` / $UMBRASCAN_THREADS. Capture, decoding
// and the main thread are not compute workers; a thread that waits for its
// tasks runs its group's queued tasks meanwhile, so a pool of N threads
// computes on N threads at most (N - 1 workers plus the one that waits), and
// tasks may start tasks of their own without a deadlock. A waiting thread
// never takes another group's task: a long task (a whole file's scan) never
// runs inside a short one's wait.
//
// A TaskGroup collects tasks and waits for all of them; the results a caller
// assembles after Wait() do not depend on which thread ran which task.
//
// Background tasks (those queued on a thread inside a BackgroundCompute, and
// the tasks they queue in turn) give way to all others: a worker takes one
// only when no other task is queued, at most BackgroundWorkers() workers run
// them at once (the waiting background thread runs the rest), and a waiting
// thread only runs tasks of its own kind meanwhile, so work in the background
// neither holds up a wait in the foreground nor runs a foreground task at its
// low priority.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace platform {

// The cores the calling thread may run on (its CPU affinity), else the
// machine's cores when the system does not say: at least 1.
int UsableCores();
// Threads that compute at once, the waiting caller included: at least 1.
int ComputeThreads();
// Sets the size before the pool is first used (later calls resize it);
// 0 goes back to $UMBRASCAN_THREADS, else UsableCores().
void SetComputeThreads(int threads);
// The threads that could compute a task queued now: the caller and the
// workers not running one (all of them when the pool is idle; 1 while every
// worker runs a long task, such as one video segment's scan). A hint for how
// finely to split work, which may change at any moment: at least 1.
int FreeComputeThreads();
// The size last given to SetComputeThreads (--threads), 0 when none was.
int RequestedComputeThreads();

// While one lives on a thread, the tasks that thread queues are background
// tasks, and the thread runs at the lowest scheduling priority (threads it
// starts inherit it); the priority stays lowered after it goes.
class BackgroundCompute {
  public:
    BackgroundCompute();
    ~BackgroundCompute();
    BackgroundCompute(const BackgroundCompute&) = delete;
    BackgroundCompute& operator=(const BackgroundCompute&) = delete;

  private:
    bool outer_;
};

// The most workers that run background tasks at once: half of the workers
// (none with fewer than two).
int BackgroundWorkers();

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
    // Queues `task` ahead of every task queued so far: for work that others
    // wait on (the next step of a chain), so that it is not held up behind
    // tasks that can run later.
    void RunFirst(std::function<void()> task);
    // Runs this group's queued tasks until every task of it has ended. An exception
    // thrown by a task is rethrown here (the first one; the others still run).
    void Wait();

  private:
    friend class ComputePoolAccess;
    void Finished(std::exception_ptr error);

    std::atomic<int> pending_{0};
    std::atomic<int> queued_{0};  // tasks of this group still in the pool's queues
    std::mutex mutex_;
    std::condition_variable done_;
    std::exception_ptr error_;
};

}  // namespace platform
