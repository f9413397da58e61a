#include "math/parallel_tasks.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace odx {

namespace {

thread_local bool inside_task = false;

// Workers sleep on a condition variable between jobs; a job is a task counter that
// every participant draws from until it runs out.
class Pool {
public:
    ~Pool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            ++generation_;
        }
        wake_.notify_all();
        for (auto& w : workers_) w.join();
    }

    void run(int tasks, int threads, const std::function<void(int)>& body) {
        std::lock_guard<std::mutex> serial(run_mutex_);  // one job at a time
        grow(threads - 1);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            body_ = &body;
            tasks_ = tasks;
            next_.store(0);
            done_.store(0);
            active_ = threads - 1;
            active_limit_ = threads - 1;
            ++generation_;
        }
        wake_.notify_all();
        work();
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [&] { return done_.load() == tasks_ && active_ == 0; });
        body_ = nullptr;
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
            for (int spin = 0; spin < 20000 && generation_.load(std::memory_order_acquire) == seen; ++spin) std::this_thread::yield();
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return generation_.load() != seen; });
            seen = generation_.load();
            if (stopping_) return;
            if (id >= active_total()) continue;  // not asked for this job
            lock.unlock();
            work();
            lock.lock();
            if (--active_ == 0) finished_.notify_all();
        }
    }

    int active_total() const { return active_limit_; }

    void work() {
        inside_task = true;
        for (;;) {
            const int t = next_.fetch_add(1);
            if (t >= tasks_) break;
            (*body_)(t);
            if (done_.fetch_add(1) + 1 == tasks_) {
                std::lock_guard<std::mutex> lock(mutex_);
                finished_.notify_all();
            }
        }
        inside_task = false;
    }

    std::vector<std::thread> workers_;
    std::mutex run_mutex_, mutex_;
    std::condition_variable wake_, finished_;
    const std::function<void(int)>* body_ = nullptr;
    int tasks_ = 0;
    int active_ = 0;
    int active_limit_ = 0;
    std::atomic<long> generation_{0};
    bool stopping_ = false;
    std::atomic<int> next_{0}, done_{0};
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
