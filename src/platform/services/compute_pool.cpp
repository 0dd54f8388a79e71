#include "platform/services/compute_pool.h"

#include <chrono>
#include <cstdlib>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

namespace platform {

// Reaches TaskGroup's completion from the pool.
class ComputePoolAccess {
  public:
    static void Finished(TaskGroup& group, std::exception_ptr error) {
        group.Finished(std::move(error));
    }
};

namespace {

int CoresOrEnvironment() {
    if (const char* env = std::getenv("UMBRASCAN_THREADS"); env && *env) {
        char* end = nullptr;
        const long n = std::strtol(env, &end, 10);
        if (end && *end == '\0' && n >= 1 && n <= 1024)
            return static_cast<int>(n);
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

struct Job {
    TaskGroup* group;
    std::function<void()> task;
};

class Pool {
  public:
    explicit Pool(int threads) {
        for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { Work(); });
    }
    ~Pool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& worker : workers_) worker.join();
    }
    bool HasWorkers() const { return !workers_.empty(); }

    void Push(Job job) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }
    // Runs one queued job on the calling thread; false when none was queued.
    bool RunOne() {
        Job job;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (jobs_.empty())
                return false;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        Execute(job);
        return true;
    }

  private:
    static void Execute(Job& job) {
        std::exception_ptr error;
        try {
            job.task();
        } catch (...) {
            error = std::current_exception();
        }
        job.task = nullptr;  // its captures go before the group hears it ended
        ComputePoolAccess::Finished(*job.group, std::move(error));
    }
    void Work() {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty())
                    return;  // stopping, and nothing is left to run
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            Execute(job);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

std::mutex& PoolMutex() {
    static std::mutex mutex;
    return mutex;
}
int& RequestedThreads() {
    static int threads = 0;
    return threads;
}
std::unique_ptr<Pool>& ThePool() {
    static std::unique_ptr<Pool> pool;
    return pool;
}

Pool& GetPool() {
    std::lock_guard<std::mutex> lock(PoolMutex());
    if (!ThePool())
        ThePool() = std::make_unique<Pool>(ComputeThreads());
    return *ThePool();
}

}  // namespace

int ComputeThreads() {
    const int requested = RequestedThreads();
    return requested >= 1 ? requested : CoresOrEnvironment();
}

void SetComputeThreads(int threads) {
    std::lock_guard<std::mutex> lock(PoolMutex());
    RequestedThreads() = threads < 0 ? 0 : threads;
    ThePool().reset();  // made again at the next use, at the new size
}

TaskGroup::~TaskGroup() {
    try {
        Wait();
    } catch (...) {
        // A task's exception was not collected; the tasks have ended all the same.
    }
}

void TaskGroup::Run(std::function<void()> task) {
    pending_.fetch_add(1);
    GetPool().Push(Job{this, std::move(task)});
}

void TaskGroup::Finished(std::exception_ptr error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (error && !error_)
        error_ = std::move(error);
    if (pending_.fetch_sub(1) == 1)
        done_.notify_all();
}

void TaskGroup::Wait() {
    Pool& pool = GetPool();
    while (pending_.load() > 0) {
        if (pool.RunOne())
            continue;
        // Every queued task is taken: wait for ours to end, looking again now
        // and then for tasks that running ones queued.
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait_for(lock, std::chrono::milliseconds(1), [&] { return pending_.load() == 0; });
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (error_) {
        std::exception_ptr error = std::move(error_);
        error_ = nullptr;
        std::rethrow_exception(error);
    }
}

}  // namespace platform
