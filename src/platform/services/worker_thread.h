#pragma once
// A WorkerThread is one thread of the platform that runs posted jobs one after
// another, in the order posted, off the main thread. A job must not touch
// system state; it hands what it made back through a slot of its caller's.
// Dropping the jobs not yet begun lets a caller that moved on skip stale work;
// the destructor waits for the job that runs, drops the rest and joins.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class WorkerThread {
  public:
    WorkerThread();
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    void Post(std::function<void()> job);
    // Forgets the jobs that have not begun.
    void DropPending();

  private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace platform
