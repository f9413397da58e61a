#pragma once
// The single-core peak of the normal-matrix build's operation: a single-precision
// multiply, then an add of its product, eight lanes a vector as the build's kernel runs on
// this machine (the same run-time choice of instruction set), in 7 independent chains held
// in registers (enough to fill the multiply and add pipelines, few enough that nothing
// spills), with no loads or stores. Its rate is the ceiling of the build on one core.
// Included by one file of each benchmark binary.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>
#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

namespace bench_peak {

constexpr int Peak_Chains = 7;

__attribute__((target_clones("avx2", "default"), noinline)) static float peak_chains(long steps, float m) {
    typedef float v8 __attribute__((vector_size(32)));
    v8 t[Peak_Chains], s[Peak_Chains];
    for (int i = 0; i < Peak_Chains; ++i) {
        t[i] = v8{} + 1e-3f * (i + 1);
        s[i] = v8{};
    }
    for (long step = 0; step < steps; ++step)
#pragma GCC unroll 7
        for (int i = 0; i < Peak_Chains; ++i) {
            t[i] = t[i] * m;
            s[i] = s[i] + t[i];
        }
    float sum = 0.0f;
    for (int i = 0; i < Peak_Chains; ++i)
        for (int l = 0; l < 8; ++l) sum += s[i][l];
    return sum;
}

inline volatile float peak_factor = 1.0f;  // unknown to the compiler: no product is folded

// Multiply-adds of one call of peak_chains(steps, ...).
constexpr double peak_multiply_adds(long steps) { return static_cast<double>(steps) * Peak_Chains * 8.0; }

inline volatile float peak_sink = 0.0f;

// Seconds of body(t) for t = 0 .. threads - 1 at once, one a thread, each thread on a
// core of its own (thread t on core t, the calling thread the first) and all released
// together: from the release to the last finish, thread starts left out.
template <class Body>
inline double pinned_threads_seconds(int threads, const Body& body) {
    using Clock = std::chrono::steady_clock;
    threads = std::max(threads, 1);
#if defined(__linux__)
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    auto pin = [cores](int t) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(t % cores, &set);
        pthread_setaffinity_np(pthread_self(), sizeof set, &set);
    };
    cpu_set_t before;
    const bool restore = pthread_getaffinity_np(pthread_self(), sizeof before, &before) == 0;
#else
    auto pin = [](int) {};
#endif
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<Clock::time_point> ends(static_cast<std::size_t>(threads));
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back([&, t] {
            pin(t);
            ready.fetch_add(1, std::memory_order_acq_rel);
            while (!go.load(std::memory_order_acquire)) {
            }
            body(t);
            ends[static_cast<std::size_t>(t)] = Clock::now();
        });
    pin(0);
    while (ready.load(std::memory_order_acquire) < threads - 1) {
    }
    const Clock::time_point start = Clock::now();
    go.store(true, std::memory_order_release);
    body(0);
    ends[0] = Clock::now();
    for (std::thread& t : pool) t.join();
#if defined(__linux__)
    if (restore) pthread_setaffinity_np(pthread_self(), sizeof before, &before);
#endif
    return std::chrono::duration<double>(*std::max_element(ends.begin(), ends.end()) - start).count();
}

// Seconds of `threads` calls of peak_chains(steps, ...) at once, pinned and released
// together as above.
inline double peak_threads_seconds(int threads, long steps) {
    return pinned_threads_seconds(threads, [steps](int) { peak_sink = peak_chains(steps, peak_factor); });
}

}  // namespace bench_peak
