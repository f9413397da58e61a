#include "math/parallel_tasks.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace odx {

namespace {

thread_local bool inside_task = false;

// Workers sleep on a condition variable between jobs; a job is a task counter that
// every participant draws from until it runs out. The caller returns as soon as every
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
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            generation_.fetch_add(1);
        }
        wake_.notify_all();
        for (auto& w : workers_) w.join();
    }

    void run(int tasks, int threads, const std::function<void(int)>& body) {
        std::lock_guard<std::mutex> serial(run_mutex_);  // one job at a time
        grow(threads - 1);
        auto job = std::make_shared<Job>();
        job->body = &body;
        job->tasks = tasks;
        job->helpers = threads - 1;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = job;
            generation_.fetch_add(1, std::memory_order_release);
        }
        wake_.notify_all();
        work(*job);
        if (job->done.load(std::memory_order_acquire) != tasks) {
            std::unique_lock<std::mutex> lock(mutex_);
            finished_.wait(lock, [&] { return job->done.load(std::memory_order_acquire) == tasks; });
        }
        std::lock_guard<std::mutex> lock(mutex_);
        job_.reset();
    }

private:
    void grow(int n) {
        while (int(workers_.size()) < n) {
            const int id = int(workers_.size());
            workers_.emplace_back([this, id] { loop(id); });
        }
    }

    void loop(int id) {
        long seen = 0;
        for (;;) {
            // Jobs often follow one another closely: watch for the next one for a short
            // while before sleeping, so that a worker joins without a wake-up delay.
            for (int spin = 0; spin < 2000 && generation_.load(std::memory_order_acquire) == seen; ++spin) std::this_thread::yield();
            std::shared_ptr<Job> job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return generation_.load() != seen; });
                seen = generation_.load();
                if (stopping_) return;
                job = job_;
            }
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
    std::condition_variable wake_, finished_;
    std::shared_ptr<Job> job_;
    std::atomic<long> generation_{0};
    bool stopping_ = false;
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
