#include "platform/services/compute_pool.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace platform {

// Reaches TaskGroup's completion from the pool.
class ComputePoolAccess {
  public:
    static void Finished(TaskGroup& group, std::exception_ptr error) {
        group.Finished(std::move(error));
    }
    static void Queued(TaskGroup& group, int change) {
        group.queued_.fetch_add(change, std::memory_order_relaxed);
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
    return UsableCores();
}

struct Job {
    TaskGroup* group;
    std::function<void()> task;
    bool background = false;
};

// Whether the tasks this thread queues now are background tasks.
thread_local bool t_background = false;

// How long an idle thread looks for new work before it sleeps.
constexpr std::chrono::microseconds kSpin{200};

// One step of such a look: a pause at first, then a yield, so that a thread
// that has work on this core (when there are fewer cores than threads) runs.
inline void Pause(int step) {
    if (step >= 64) {
        std::this_thread::yield();
        return;
    }
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

class Pool {
  public:
    explicit Pool(int threads) : backgroundLimit_((threads - 1) / 2) {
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
    int IdleWorkers() const {
        return static_cast<int>(workers_.size()) - busy_.load(std::memory_order_relaxed);
    }

    int backgroundLimit() const { return backgroundLimit_; }

    void Push(Job job, bool first = false) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            std::deque<Job>& queue = job.background ? background_ : jobs_;
            const bool background = job.background;
            ComputePoolAccess::Queued(*job.group, 1);
            if (first)
                queue.push_front(std::move(job));
            else
                queue.push_back(std::move(job));
            queued_.fetch_add(1, std::memory_order_relaxed);
            if (sleeping_ == 0)
                return;  // every worker is busy or about to look again
            // Any worker can take a foreground job; a background one may be
            // left to a worker that is not kept off background jobs.
            if (!background) {
                wake_.notify_one();
                return;
            }
        }
        wake_.notify_all();
    }

    // Runs one queued job of `group` on the calling thread, from the queue of
    // the caller's kind (a background thread never runs a foreground job at
    // its low priority); false when none was queued.
    bool RunOne(const TaskGroup* group, bool background) {
        Job job;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            std::deque<Job>& queue = background ? background_ : jobs_;
            auto it = std::find_if(queue.begin(), queue.end(),
                                   [group](const Job& queued) { return queued.group == group; });
            if (it == queue.end())
                return false;
            job = std::move(*it);
            queue.erase(it);
            Taken(job);
        }
        Execute(job);
        return true;
    }

  private:
    // A background job runs as background work: the tasks it queues are too.
    static void Execute(Job& job) {
        const bool was = t_background;
        t_background = job.background;
        std::exception_ptr error;
        try {
            job.task();
        } catch (...) {
            error = std::current_exception();
        }
        t_background = was;
        job.task = nullptr;  // its captures go before the group hears it ended
        ComputePoolAccess::Finished(*job.group, std::move(error));
    }
    bool BackgroundAllowed() const {
        return !background_.empty() && backgroundRunning_ < backgroundLimit_;
    }
    // Counts `job` out of the queues; the caller holds the mutex.
    void Taken(const Job& job) {
        queued_.fetch_sub(1, std::memory_order_relaxed);
        ComputePoolAccess::Queued(*job.group, -1);
    }
    // Whether a worker may take a job now; the caller holds the mutex.
    bool Runnable() const { return stopping_ || !jobs_.empty() || BackgroundAllowed(); }
    // Looks for a while, without the lock, for a queued job: a frame's work
    // comes as bursts of tasks that queue more tasks, and a thread that goes
    // to sleep between two of them takes long to wake again (on a virtual
    // machine a sleeping core may take half a millisecond). The look is short,
    // so an idle process uses no processor time.
    bool SpinForJob() const {
        const auto until = std::chrono::steady_clock::now() + kSpin;
        for (int i = 0;; ++i) {
            if (queued_.load(std::memory_order_relaxed) > 0)
                return true;
            if ((i & 63) == 63 && std::chrono::steady_clock::now() >= until)
                return false;
            Pause(i);
        }
    }
    void Work() {
        for (;;) {
            Job job;
            SpinForJob();
            {
                std::unique_lock<std::mutex> lock(mutex_);
                if (!Runnable()) {
                    ++sleeping_;
                    wake_.wait(lock, [&] { return Runnable(); });
                    --sleeping_;
                }
                if (!jobs_.empty()) {
                    job = std::move(jobs_.front());
                    jobs_.pop_front();
                    Taken(job);
                } else if (BackgroundAllowed()) {
                    job = std::move(background_.front());
                    background_.pop_front();
                    Taken(job);
                    ++backgroundRunning_;
                } else {
                    return;  // stopping, and nothing is left to run
                }
            }
            const bool background = job.background;
            busy_.fetch_add(1, std::memory_order_relaxed);
            Execute(job);
            busy_.fetch_sub(1, std::memory_order_relaxed);
            if (background) {
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    --backgroundRunning_;
                }
                wake_.notify_all();
            }
        }
    }

    const int backgroundLimit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::deque<Job> background_;
    int backgroundRunning_ = 0;   // background jobs that workers run now
    int sleeping_ = 0;            // workers waiting on wake_
    std::atomic<int> queued_{0};  // jobs in both queues, read without the lock
    std::atomic<int> busy_{0};    // workers running a job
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

int UsableCores() {
#ifdef __linux__
    // The cores this thread may run on (taskset, a cgroup's cpuset): fewer
    // than the machine has when the process is pinned.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) >= 1)
        return CPU_COUNT(&allowed);
#endif
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

int ComputeThreads() {
    const int requested = RequestedThreads();
    return requested >= 1 ? requested : CoresOrEnvironment();
}

int FreeComputeThreads() {
    return 1 + std::max(GetPool().IdleWorkers(), 0);
}

int RequestedComputeThreads() {
    std::lock_guard<std::mutex> lock(PoolMutex());
    return RequestedThreads();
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

BackgroundCompute::BackgroundCompute() : outer_(!t_background) {
    t_background = true;
    // The lowest priority for this thread alone (Linux's nice is per thread);
    // failing to lower it changes nothing else.
    if (outer_)
        (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
}

BackgroundCompute::~BackgroundCompute() {
    if (outer_)
        t_background = false;
}

int BackgroundWorkers() {
    return GetPool().backgroundLimit();
}

void TaskGroup::Run(std::function<void()> task) {
    pending_.fetch_add(1);
    GetPool().Push(Job{this, std::move(task), t_background});
}

void TaskGroup::RunFirst(std::function<void()> task) {
    pending_.fetch_add(1);
    GetPool().Push(Job{this, std::move(task), t_background}, true);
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
    // A wait takes up only work of its own kind meanwhile.
    while (pending_.load() > 0) {
        if (pool.RunOne(this, t_background))
            continue;
        // Every queued task of this group that this thread may run is taken
        // (any left are of the other kind): look for a while for the end or
        // for tasks that running ones queue, then sleep until the end,
        // looking again now and then.
        const int seen = queued_.load(std::memory_order_relaxed);
        const auto until = std::chrono::steady_clock::now() + kSpin;
        bool queued = false;
        for (int i = 0; pending_.load() > 0; ++i) {
            if (queued_.load(std::memory_order_relaxed) > seen) {
                queued = true;
                break;
            }
            if ((i & 63) == 63 && std::chrono::steady_clock::now() >= until)
                break;
            Pause(i);
        }
        if (queued || pending_.load() == 0)
            continue;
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
