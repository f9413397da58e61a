#include "math/parallel_tasks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace odx {

namespace {

thread_local bool inside_task = false;

constexpr std::chrono::microseconds Watch_Time{50};
// Jobs that follow one another within Close_Gap (the blocks of a build fed in a loop):
// the workers watch for the next one for as long, on their cores.
constexpr std::chrono::microseconds Close_Gap{200};

// Workers sleep on the job generation between jobs (an atomic wait: a new job wakes
// them all at once, not one after another through a mutex); a job is a task counter
// that every participant draws from until it runs out. The caller returns as soon as every
// task has run: a worker that wakes late finds the counter spent and goes back to
// sleep, so no caller waits for a thread that has nothing to do.
struct Job {
    const std::function<void(int)>* body = nullptr;
    int tasks = 0;
    int helpers = 0;  // workers asked to join
    std::atomic<int> next{0}, done{0};
};

class Pool {
public:
    ~Pool() {
        stopping_.store(true, std::memory_order_release);
        generation_.fetch_add(1, std::memory_order_release);
        generation_.notify_all();
        for (auto& w : workers_) w.join();
    }

    void run(int tasks, int threads, const std::function<void(int)>& body) {
        std::lock_guard<std::mutex> serial(run_mutex_);  // one job at a time
        close_.store(std::chrono::steady_clock::now() - last_end_ < Close_Gap, std::memory_order_relaxed);
        grow(threads - 1);
        auto job = std::make_shared<Job>();
        job->body = &body;
        job->tasks = tasks;
        job->helpers = threads - 1;
        last_helpers_.store(threads - 1, std::memory_order_relaxed);
        job_.store(job, std::memory_order_release);
        generation_.fetch_add(1, std::memory_order_release);
        generation_.notify_all();
        work(*job);
        if (job->done.load(std::memory_order_acquire) != tasks) {
            std::unique_lock<std::mutex> lock(mutex_);
            finished_.wait(lock, [&] { return job->done.load(std::memory_order_acquire) == tasks; });
        }
        job_.store(nullptr, std::memory_order_release);
        last_end_ = std::chrono::steady_clock::now();
    }

private:
    void grow(int n) {
        while (int(workers_.size()) < n) {
            const int id = int(workers_.size());
            workers_.emplace_back([this, id] { loop(id); });
        }
    }

    void loop(int id) {
        unsigned seen = 0;
        for (;;) {
            // Jobs often follow one another closely: a worker that joined the last job
            // watches for the next one for a short while (yielding its core to whoever
            // wants it) before sleeping, so that it joins without a wake-up delay. The
            // watch is bounded in time, not in yields: on a busy machine every yield
            // can run another thread for a whole slice, and on a small run the
            // watchers would take the cores that the caller's serial work needs.
            // While jobs come close together, a yield would give the core away just
            // before the next job: the watch keeps the core, for Close_Gap at most.
            if (last_helpers_.load(std::memory_order_relaxed) > id) {
                const bool close = close_.load(std::memory_order_relaxed);
                const auto end = std::chrono::steady_clock::now() + (close ? Close_Gap : Watch_Time);
                while (generation_.load(std::memory_order_acquire) == seen && std::chrono::steady_clock::now() < end)
                    if (close) {
#if defined(__x86_64__) || defined(__i386__)
                        for (int i = 0; i < 16; ++i) __builtin_ia32_pause();
#endif
                    } else {
                        std::this_thread::yield();
                    }
            }
            unsigned now;
            while ((now = generation_.load(std::memory_order_acquire)) == seen)
                generation_.wait(seen, std::memory_order_acquire);
            seen = now;
            if (stopping_.load(std::memory_order_acquire)) return;
            const std::shared_ptr<Job> job = job_.load(std::memory_order_acquire);
            if (job && id < job->helpers) work(*job);
        }
    }

    void work(Job& job) {
        inside_task = true;
        for (;;) {
            const int t = job.next.fetch_add(1);
            if (t >= job.tasks) break;
            (*job.body)(t);
            if (job.done.fetch_add(1, std::memory_order_acq_rel) + 1 == job.tasks) {
                std::lock_guard<std::mutex> lock(mutex_);
                finished_.notify_all();
            }
        }
        inside_task = false;
    }

    std::vector<std::thread> workers_;
    std::mutex run_mutex_, mutex_;
    std::condition_variable finished_;
    std::atomic<std::shared_ptr<Job>> job_;
    std::atomic<unsigned> generation_{0};  // wraps; only its changes count
    std::atomic<bool> stopping_{false};
    std::atomic<int> last_helpers_{0};  // workers asked to join the latest job
    std::atomic<bool> close_{false};     // the latest job came within Close_Gap of the one before
    std::chrono::steady_clock::time_point last_end_{};  // end of the latest job (under run_mutex_)
};

Pool& pool() {
    static Pool p;
    return p;
}

}  // namespace

int Hardware_Threads() { return int(std::max(1u, std::thread::hardware_concurrency())); }

void Run_Tasks(int tasks, int threads, const std::function<void(int)>& body) {
    if (tasks <= 0) return;
    threads = std::min(threads, tasks);
    if (threads <= 1 || inside_task) {
        for (int t = 0; t < tasks; ++t) body(t);
        return;
    }
    pool().run(tasks, threads, body);
}

}  // namespace odx
