// Tasks of the worker pool run exactly once each, from any caller.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "math/parallel_tasks.h"

namespace odx {
namespace {

TEST(ParallelTasks, EveryTaskRunsOnceWhateverTheThreadCount) {
    for (int threads : {1, 2, 7, 64}) {
        for (int tasks : {0, 1, 5, 300}) {
            std::vector<std::atomic<int>> runs(std::size_t(std::max(tasks, 1)));
            Run_Tasks(tasks, threads, [&](int t) { ++runs[std::size_t(t)]; });
            for (int t = 0; t < tasks; ++t) EXPECT_EQ(runs[std::size_t(t)].load(), 1) << threads << " " << tasks << " " << t;
        }
    }
}

TEST(ParallelTasks, NestedAndConcurrentCallsComplete) {
    std::atomic<int> total{0};
    Run_Tasks(8, 4, [&](int) { Run_Tasks(10, 4, [&](int) { ++total; }); });
    EXPECT_EQ(total.load(), 80);
    std::atomic<int> other{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < 3; ++c) callers.emplace_back([&] { Run_Tasks(50, 3, [&](int) { ++other; }); });
    for (auto& t : callers) t.join();
    EXPECT_EQ(other.load(), 150);
}

// Jobs in quick succession, each with its own short-lived body and results: a worker
// that joins a job late must neither run a task twice nor reach a finished job's body.
TEST(ParallelTasks, ManyShortJobsInSuccessionEachRunEveryTaskOnce) {
    for (int job = 0; job < 3000; ++job) {
        const int threads = 2 + job % 14, tasks = 1 + job % 23;
        std::vector<int> runs(std::size_t(tasks), 0);
        Run_Tasks(tasks, threads, [&runs](int t) { ++runs[std::size_t(t)]; });
        for (int t = 0; t < tasks; ++t) ASSERT_EQ(runs[std::size_t(t)], 1) << job << " " << t;
    }
}

}  // namespace
}  // namespace odx
