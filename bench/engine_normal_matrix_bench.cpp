// Normal-matrix build of a refinement cycle: 20,000 points x 150 refined parameters,
// each point adding its weighted derivative vector to the upper triangle of RJAC.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include "peak_multiply_add.h"
#include "cycles/cycle_timing.h"
#include "cycles/normal_equations.h"
#include "cycles/normal_matrix_builder.h"
#include "math/parallel_tasks.h"
#include "state/engine_threads.h"

namespace {

// Multiply-adds of one build: the upper triangle and the vector for each point.
double build_multiply_adds(int points, int params) {
    return static_cast<double>(points) * (params * (params + 1) / 2.0 + params);
}

void BM_NormalMatrixBuild(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    const int params = static_cast<int>(state.range(1));
    const int ld = 500;  // leading dimension of RJAC in a standard run
    std::vector<float> rjac(static_cast<std::size_t>(ld) * ld), vx(ld);
    std::vector<float> deriv(static_cast<std::size_t>(points) * params), resid(points), weight(points);
    for (int i = 0; i < points; ++i) {
        resid[i] = std::sin(0.01f * i);
        weight[i] = 1.0f / (1.0f + 0.001f * i);
        for (int k = 0; k < params; ++k)
            deriv[static_cast<std::size_t>(i) * params + k] = std::cos(0.37f * k + 0.001f * i);
    }
    for (auto _ : state) {
        std::fill(rjac.begin(), rjac.end(), 0.0f);
        std::fill(vx.begin(), vx.end(), 0.0f);
        for (int i = 0; i < points; ++i)
            korvane::Accumulate_Normal_Point(
                std::span<const float>(deriv.data() + static_cast<std::size_t>(i) * params, params), resid[i],
                weight[i], rjac.data(), ld, vx.data());
        benchmark::DoNotOptimize(rjac.data());
        benchmark::ClobberMemory();
    }
    const double per_build = build_multiply_adds(points, params);
    state.counters["multiply_adds_per_s"] =
        benchmark::Counter(per_build, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_NormalMatrixBuild)->Args({20000, 150})->Unit(benchmark::kMillisecond);

// The same build with the points handed over in blocks of 64.
void BM_NormalMatrixBuildBlocked(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    const int params = static_cast<int>(state.range(1));
    const int ld = 500;
    std::vector<float> rjac(static_cast<std::size_t>(ld) * ld), vx(ld);
    std::vector<float> deriv(static_cast<std::size_t>(points) * params), resid(points), weight(points);
    for (int i = 0; i < points; ++i) {
        resid[i] = std::sin(0.01f * i);
        weight[i] = 1.0f / (1.0f + 0.001f * i);
        for (int k = 0; k < params; ++k)
            deriv[static_cast<std::size_t>(i) * params + k] = std::cos(0.37f * k + 0.001f * i);
    }
    for (auto _ : state) {
        std::fill(rjac.begin(), rjac.end(), 0.0f);
        std::fill(vx.begin(), vx.end(), 0.0f);
        for (int i = 0; i < points; i += 64) {
            const int count = points - i < 64 ? points - i : 64;
            korvane::Accumulate_Normal_Points(params, count, deriv.data() + static_cast<std::size_t>(i) * params,
                                              resid.data() + i, weight.data() + i, rjac.data(), ld, vx.data());
        }
        benchmark::DoNotOptimize(rjac.data());
        benchmark::ClobberMemory();
    }
    const double per_build = build_multiply_adds(points, params);
    state.counters["multiply_adds_per_s"] =
        benchmark::Counter(per_build, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_NormalMatrixBuildBlocked)->Args({20000, 150})->Unit(benchmark::kMillisecond);

// Derivatives of a made-up pattern: points x params, with residuals and weights.
struct Points {
    std::vector<float> deriv, resid, weight;
};
Points made_up_points(int points, int params) {
    Points p{std::vector<float>(static_cast<std::size_t>(points) * params), std::vector<float>(points), std::vector<float>(points)};
    for (int i = 0; i < points; ++i) {
        p.resid[i] = std::sin(0.01f * i);
        p.weight[i] = 1.0f / (1.0f + 0.001f * i);
        for (int k = 0; k < params; ++k) p.deriv[static_cast<std::size_t>(i) * params + k] = std::cos(0.37f * k + 0.001f * i);
    }
    return p;
}

void clear(std::vector<float>& rjac, std::vector<float>& vx) {
    std::fill(rjac.begin(), rjac.end(), 0.0f);
    std::fill(vx.begin(), vx.end(), 0.0f);
}

// One build of the points' matrix and vector (cleared before) through the builder on the
// given threads, the points handed over in stretches.
void build_in_stretches(const Points& p, int points, int params, int threads, int stretch, std::vector<float>& rjac,
                        std::vector<float>& vx, int ld) {
    korvane::Normal_Matrix_Builder b(params, rjac.data(), ld, vx.data(), threads);
    for (int i = 0; i < points; i += stretch)
        b.Add_Points(std::min(stretch, points - i), p.deriv.data() + static_cast<std::size_t>(i) * params, p.resid.data() + i,
                     p.weight.data() + i);
}

// The builder of the cycles fed point by point (each point copied into the builder);
// the argument is the thread count.
void BM_NormalMatrixBuilder(benchmark::State& state) {
    const int points = 20000, params = 150, ld = 500;
    const int threads = static_cast<int>(state.range(0));
    std::vector<float> rjac(static_cast<std::size_t>(ld) * ld), vx(ld);
    const Points p = made_up_points(points, params);
    for (auto _ : state) {
        std::fill(rjac.begin(), rjac.end(), 0.0f);
        std::fill(vx.begin(), vx.end(), 0.0f);
        {
            korvane::Normal_Matrix_Builder b(params, rjac.data(), ld, vx.data(), threads);
            for (int i = 0; i < points; ++i)
                b.Add_Point(std::span<const float>(p.deriv.data() + static_cast<std::size_t>(i) * params, params), p.resid[i],
                            p.weight[i]);
        }
        benchmark::DoNotOptimize(rjac.data());
        benchmark::ClobberMemory();
    }
    const double per_build = build_multiply_adds(points, params);
    state.counters["multiply_adds_per_s"] = benchmark::Counter(per_build, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_NormalMatrixBuilder)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();

// The builder fed as the point loop of a cycle feeds it: stretches of points whose
// derivative rows it reads where they lie. Arguments: points, parameters, threads,
// points of a stretch.
void BM_NormalMatrixStretches(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0)), params = static_cast<int>(state.range(1)), ld = 500;
    const int threads = static_cast<int>(state.range(2)), stretch = static_cast<int>(state.range(3));
    std::vector<float> rjac(static_cast<std::size_t>(ld) * ld), vx(ld);
    const Points p = made_up_points(points, params);
    for (auto _ : state) {
        clear(rjac, vx);
        build_in_stretches(p, points, params, threads, stretch, rjac, vx, ld);
        benchmark::DoNotOptimize(rjac.data());
        benchmark::ClobberMemory();
    }
    const double per_build = build_multiply_adds(points, params);
    state.counters["multiply_adds_per_s"] = benchmark::Counter(per_build, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_NormalMatrixStretches)
    ->Args({20000, 150, 1, 4096})->Args({20000, 150, 2, 4096})->Args({20000, 150, 4, 4096})->Args({20000, 150, 8, 4096})
    ->Args({20000, 150, 15, 4096})->Args({20000, 150, 1, 1024})->Args({20000, 150, 15, 1920})
    ->Args({60000, 167, 1, 4096})->Args({60000, 167, 15, 4096})
    ->Unit(benchmark::kMillisecond)->UseRealTime();


// The builder fed in stretches, as above, and the peak loop in turns within one run, so
// that both see the same machine: the best rate of each over the iterations, and the
// share of the peak. Arguments: points, parameters, threads, points of a stretch.
void BM_NormalMatrixShareOfPeak(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0)), params = static_cast<int>(state.range(1)), ld = 500;
    const int threads = static_cast<int>(state.range(2)), stretch = static_cast<int>(state.range(3));
    std::vector<float> rjac(static_cast<std::size_t>(ld) * ld), vx(ld);
    const Points p = made_up_points(points, params);
    const double per_build = build_multiply_adds(points, params);
    constexpr long steps = 200000;
    double best_build = 0.0, best_peak = 0.0;
    for (auto _ : state) {
        clear(rjac, vx);
        const double t0 = korvane::Timing_Clock();
        build_in_stretches(p, points, params, threads, stretch, rjac, vx, ld);
        const double t1 = korvane::Timing_Clock();
        benchmark::DoNotOptimize(bench_peak::peak_chains(steps, bench_peak::peak_factor));
        const double t2 = korvane::Timing_Clock();
        best_build = std::max(best_build, per_build / (t1 - t0));
        best_peak = std::max(best_peak, bench_peak::peak_multiply_adds(steps) / (t2 - t1));
        benchmark::DoNotOptimize(rjac.data());
        benchmark::ClobberMemory();
    }
    state.counters["best_multiply_adds_per_s"] = best_build;
    state.counters["best_peak_per_s"] = best_peak;
    state.counters["share_of_peak"] = best_build / best_peak;
}
BENCHMARK(BM_NormalMatrixShareOfPeak)
    ->Args({20000, 150, 1, 4096})->Args({20000, 150, 1, 1024})->Args({20000, 150, 15, 1920})->Args({60000, 279, 1, 4096})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeakMultiplyAdd(benchmark::State& state) {
    constexpr long steps = 100000;
    for (auto _ : state) benchmark::DoNotOptimize(bench_peak::peak_chains(steps, bench_peak::peak_factor));
    state.counters["multiply_adds_per_s"] = benchmark::Counter(bench_peak::peak_multiply_adds(steps), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PeakMultiplyAdd);

// The same peak loop on several threads at once (one call each, threads pinned to cores
// of their own and released together): what register-only work of this operation gains
// from more cores on this machine, the ceiling of any thread scaling of the build.
// Argument: threads.
void BM_PeakMultiplyAddThreads(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    constexpr long steps = 4000000;  // about 6 ms a thread
    for (auto _ : state) state.SetIterationTime(bench_peak::peak_threads_seconds(threads, steps));
    state.counters["multiply_adds_per_s"] =
        benchmark::Counter(threads * bench_peak::peak_multiply_adds(steps), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PeakMultiplyAddThreads)->Arg(1)->Arg(15)->UseManualTime();

// Reads count floats from p, eight lanes a load, four loads a step: a stream of reads
// with nothing else in the way.
__attribute__((target_clones("avx2", "default"), noinline)) float read_floats(const float* p, std::size_t count) {
    typedef float v8 __attribute__((vector_size(32)));
    v8 s[4] = {};
    for (std::size_t i = 0; i + 32 <= count; i += 32)
        for (int q = 0; q < 4; ++q) {
            v8 x;
            std::memcpy(&x, p + i + 8 * q, sizeof x);
            s[q] += x;
        }
    const v8 t = s[0] + s[1] + s[2] + s[3];
    return t[0] + t[7];
}

// The read bandwidth that the build's threads draw on: the derivative rows of 20,000
// points x 150 parameters (12 MB), written by the calling thread as the point loop
// leaves them, then read by pinned threads released together, each the whole array (as
// the shares of the matrix all read the rows of a block) or a part of its own. The
// rates count the bytes that reach the threads. Arguments: threads, 1 for the whole
// array a thread.
void BM_ReadBandwidthThreads(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const bool whole = state.range(1) != 0;
    std::vector<float> rows(std::size_t(20000) * 150, 1.0f);
    volatile float sink = 0.0f;
    double best = 1e30, written = 0.0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < rows.size(); i += 16) rows[i] = float(written);
        written += 1.0;
        const std::size_t part = rows.size() / std::size_t(threads) / 32 * 32;
        const double t = bench_peak::pinned_threads_seconds(threads, [&](int q) {
            sink = whole ? read_floats(rows.data(), rows.size()) : read_floats(rows.data() + std::size_t(q) * part, part);
        });
        state.SetIterationTime(t);
        best = std::min(best, t);
    }
    const double bytes = double(rows.size()) * sizeof(float) * (whole ? threads : 1);
    state.counters["best_GB_per_s"] = bytes / best * 1e-9;
    state.counters["best_GB_per_s_a_thread"] = bytes / best * 1e-9 / threads;
}
BENCHMARK(BM_ReadBandwidthThreads)->Args({1, 1})->Args({8, 1})->Args({15, 1})->Args({15, 0})->UseManualTime();

// How soon the pool's workers start on a job of 15 tasks that each wait until all have
// started (so that every worker takes one): the delay from the call to the start of
// the last task, after a pause in which the workers watch for work (0) or have gone to
// sleep (2000 microseconds). Argument: the pause in microseconds.
void BM_TaskPoolStart(benchmark::State& state) {
    const auto pause = std::chrono::microseconds(state.range(0));
    const int threads = 15;
    std::vector<double> last;
    for (auto _ : state) {
        std::this_thread::sleep_for(pause);
        std::atomic<int> started{0};
        std::atomic<double> latest{0.0};
        const double t0 = korvane::Timing_Clock();
        odx::Run_Tasks(threads, threads, [&](int) {
            const double t = korvane::Timing_Clock() - t0;
            double seen = latest.load();
            while (t > seen && !latest.compare_exchange_weak(seen, t)) {
            }
            started.fetch_add(1);
            // Hold the worker until all have started or 20 ms have passed.
            while (started.load() < threads && korvane::Timing_Clock() - t0 < 0.02) {
            }
        });
        last.push_back(latest.load());
    }
    std::sort(last.begin(), last.end());
    state.counters["last_start_us_median"] = 1e6 * last[last.size() / 2];
    state.counters["last_start_us_90"] = 1e6 * last[last.size() * 9 / 10];
}
BENCHMARK(BM_TaskPoolStart)->Arg(0)->Arg(2000)->Iterations(50)->UseRealTime();

// The split of the work that shares nothing: each of `threads` threads builds a matrix
// of its own from points of its own (points / threads of them, three times a call) on
// the one-thread path, with its builder made beforehand. How much more `threads` such
// builds at once do than one alone is what the cores give this build's own kernel when
// no data passes between them: the ceiling of any split of one matrix among threads.
class Private_Builds {
public:
    Private_Builds(int threads, int points, int params, int ld) : points_(std::max(points / threads, 1)), params_(params) {
        for (int t = 0; t < threads; ++t) {
            sets_.push_back(made_up_points(points_, params));
            matrices_.emplace_back(static_cast<std::size_t>(ld) * ld);
            vectors_.emplace_back(ld);
        }
        // Builders made and their storage taken before any timing.
        for (int t = 0; t < threads; ++t) {
            builders_.push_back(std::make_unique<korvane::Normal_Matrix_Builder>(params, matrices_[t].data(), ld, vectors_[t].data(), 1));
            add(t);
        }
    }
    // Multiply-adds a second of `on` of the builds at once, pinned and released together.
    double rate(int on) {
        const double seconds = bench_peak::pinned_threads_seconds(on, [&](int t) {
            for (int rep = 0; rep < Repeats; ++rep) add(t);
        });
        return on * Repeats * build_multiply_adds(points_, params_) / seconds;
    }

private:
    static constexpr int Repeats = 3;
    void add(int t) {
        const Points& p = sets_[t];
        builders_[t]->Add_Points(points_, p.deriv.data(), p.resid.data(), p.weight.data());
        builders_[t]->Flush();
    }
    int points_, params_;
    std::vector<Points> sets_;
    std::vector<std::vector<float>> matrices_, vectors_;
    std::vector<std::unique_ptr<korvane::Normal_Matrix_Builder>> builders_;
};

// Runs a task on each of the pool's `threads` threads (each waits until all have started,
// for 20 ms at most), so that they are awake and watching for work when it returns.
void wake_pool(int threads) {
    std::atomic<int> started{0};
    const double t0 = korvane::Timing_Clock();
    odx::Run_Tasks(threads, threads, [&](int) {
        started.fetch_add(1);
        while (started.load() < threads && korvane::Timing_Clock() - t0 < 0.02) {
        }
    });
}

// The build on one thread and on several (the blocks of 256 points side by side, the
// same sums on any thread count), the peak loop on one thread and on as many pinned
// threads, and the private builds above on one and on as many, in turns within
// one run, so that all see the same machine: the best rate of each over the
// iterations, the gain of the threads, the share of the peak, and the gain of the build
// against that of the private builds. Arguments: points, parameters, threads, points of
// a stretch, and 1 when the pool's threads are awake as the build begins (as the point
// loop of a cycle leaves them: every thread has just run a task) rather than asleep after
// the one-thread build; 2 when they are awake and, as the peak loop's and the private
// builds' threads are, each on a core of its own (the calling thread among them, so that
// the one-thread build runs on one of those cores too).
bool pin_pool(int threads, bool pin);
void BM_NormalMatrixThreadGain(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0)), params = static_cast<int>(state.range(1)), ld = 500;
    const int threads = static_cast<int>(state.range(2)), stretch = static_cast<int>(state.range(3));
    const bool awake = state.range(4) != 0, pinned = state.range(4) == 2;
    std::vector<float> rjac(static_cast<std::size_t>(ld) * ld), vx(ld);
    const Points p = made_up_points(points, params);
    const double per_build = build_multiply_adds(points, params);
    constexpr long steps = 200000;
    // Processor seconds of all threads of the process.
    auto processor = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
    };
    double work_one = 1e30, work_many = 1e30;
    auto build = [&](int on) {
        clear(rjac, vx);
        if (on > 1 && awake) wake_pool(on);
        const double c0 = processor();
        korvane::Normal_Build_Times.timing = on > 1;
        const double t0 = korvane::Timing_Clock();
        build_in_stretches(p, points, params, on, stretch, rjac, vx, ld);
        const double t1 = korvane::Timing_Clock();
        korvane::Normal_Build_Times.timing = false;
        double& work = on == 1 ? work_one : work_many;
        work = std::min(work, processor() - c0);
        benchmark::DoNotOptimize(rjac.data());
        benchmark::ClobberMemory();
        return per_build / (t1 - t0);
    };
    Private_Builds private_builds(threads, points, params, ld);
    korvane::Normal_Build_Times = {};
    if (pinned && !pin_pool(threads, true)) state.SkipWithError("the pool's threads did not all start");
    double one = 0.0, many = 0.0, peak_one = 0.0, peak_many = 0.0, private_one = 0.0, private_many = 0.0;
    for (auto _ : state) {
        one = std::max(one, build(1));
        many = std::max(many, build(threads));
        peak_one = std::max(peak_one, bench_peak::peak_multiply_adds(steps) / bench_peak::peak_threads_seconds(1, steps));
        peak_many = std::max(peak_many, threads * bench_peak::peak_multiply_adds(steps) / bench_peak::peak_threads_seconds(threads, steps));
        private_one = std::max(private_one, private_builds.rate(1));
        private_many = std::max(private_many, private_builds.rate(threads));
    }
    state.counters["build_1"] = one;
    state.counters["build_n"] = many;
    state.counters["gain"] = many / one;
    // The best times of one build, in milliseconds.
    state.counters["ms_1"] = 1e3 * per_build / one;
    state.counters["ms_n"] = 1e3 * per_build / many;
    state.counters["peak_gain"] = peak_many / peak_one;
    state.counters["share_of_peak_1"] = one / peak_one;
    state.counters["private_gain"] = private_many / private_one;
    state.counters["gain_over_private"] = (many / one) / (private_many / private_one);
    // Processor time of the threads' build over that of one thread (least of each).
    state.counters["work_ratio"] = work_many / work_one;
    // Where the threads' calls went, on average over all of the run's builds: the
    // threads that took part in a call (of `threads`) and their delay in joining it, and
    // the share of the threads' time (threads x the call) spent building blocks and
    // adding triangles; the rest is waiting, joining late or not at all.
    const korvane::Normal_Build_Timing& times = korvane::Normal_Build_Times;
    if (times.calls > 0 && times.call_seconds > 0.0) {
        const double capacity = double(threads) * times.call_seconds;
        state.counters["joined"] = double(times.joined) / double(times.calls);
        state.counters["join_us"] = 1e6 * times.join_seconds / double(std::max(times.joined, 1L));
        state.counters["call_us"] = 1e6 * times.call_seconds / double(times.calls);
        state.counters["building"] = times.build_seconds / capacity;
        state.counters["adding"] = times.add_seconds / capacity;
    }
    // The mean time of a block built whole on the calling thread and on the others,
    // against the one-thread build's time a block (its best build).
    for (int by = 0; by < 2; ++by)
        if (times.blocks[by] > 0)
            state.counters[by == 0 ? "block_us_caller" : "block_us_others"] = 1e6 * times.block_seconds[by] / double(times.blocks[by]);
    state.counters["block_us_1"] = 1e6 * per_build / one / ((points + 255) / 256);
    if (pinned) pin_pool(threads, false);
}
BENCHMARK(BM_NormalMatrixThreadGain)
    ->Args({20000, 150, 15, 4096, 0})->Args({20000, 150, 2, 4096, 0})->Args({20000, 150, 4, 4096, 0})->Args({20000, 150, 8, 4096, 0})
    ->Args({20000, 150, 15, 4096, 1})->Args({20000, 150, 4, 4096, 1})->Args({20000, 150, 8, 4096, 1})
    ->Args({20000, 150, 15, 4096, 2})->Args({20000, 150, 4, 4096, 2})->Unit(benchmark::kMillisecond)->UseRealTime();

// Reads, of each of `count` points of n floats from p, the runs of floats given (eight at
// a time, summed, nothing else), fetching the lines of the runs 64 points ahead as the
// build fetches them.
__attribute__((target_clones("avx2", "default"), noinline)) float read_runs(const float* p, int count, int n,
                                                                            const std::pair<int, int>* runs, int run_count) {
    typedef float v8 __attribute__((vector_size(32)));
    v8 s = {};
    float rest = 0.0f;
    constexpr int Ahead = 64;
    for (int i = 0; i < count; ++i) {
        const float* row = p + static_cast<std::size_t>(i) * n;
        for (int r = 0; r < run_count; ++r) {
            const int first = runs[r].first, end = first + runs[r].second;
            int k = first;
            for (; k + 8 <= end; k += 8) {
                v8 x;
                std::memcpy(&x, row + k, sizeof x);
                s += x;
            }
            for (; k < end; ++k) rest += row[k];
            if (i + Ahead < count) {
                const float* ahead = row + static_cast<std::size_t>(Ahead) * n;
                for (int g = first; g < end; g += 16) __builtin_prefetch(ahead + g, 0, 1);
                __builtin_prefetch(ahead + end - 1, 0, 1);
            }
        }
    }
    return s[0] + s[7] + rest;
}

// What the reads of the shares allow (the cut of the tiles that the build uses for
// blocks left over when there are fewer than threads): each of `threads` pinned
// threads, released together, reads of every point the runs of its row that the
// build's shares for that many threads read (share s on thread s modulo threads), and does nothing else; in
// turns with the one-thread build within one run. The build's multiply-adds over the
// time of these reads, against the one-thread build's rate, bound the gain of any build
// that reads the points where they lie with this cut of the matrix, whatever its
// arithmetic. Arguments: points, parameters, threads.
void BM_NormalMatrixShareReads(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0)), params = static_cast<int>(state.range(1)), ld = 500;
    const int threads = static_cast<int>(state.range(2));
    std::vector<float> rjac(static_cast<std::size_t>(ld) * ld), vx(ld);
    const Points p = made_up_points(points, params);
    const double per_build = build_multiply_adds(points, params);
    std::vector<std::vector<std::pair<int, int>>> runs(static_cast<std::size_t>(threads));
    {
        const korvane::Normal_Matrix_Builder cut(params, rjac.data(), ld, vx.data(), threads);
        const auto shares = cut.Share_Row_Runs();
        for (std::size_t s = 0; s < shares.size(); ++s)
            runs[s % threads].insert(runs[s % threads].end(), shares[s].begin(), shares[s].end());
    }
    double lines = 0.0;
    for (const auto& r : runs)
        for (const auto& [first, count] : r) lines += (count + 15) / 16 + 1;
    volatile float sink = 0.0f;
    double one = 0.0, reads = 0.0;
    for (auto _ : state) {
        clear(rjac, vx);
        const double t0 = korvane::Timing_Clock();
        build_in_stretches(p, points, params, 1, 4096, rjac, vx, ld);
        one = std::max(one, per_build / (korvane::Timing_Clock() - t0));
        const double t = bench_peak::pinned_threads_seconds(threads, [&](int q) {
            sink = read_runs(p.deriv.data(), points, params, runs[q].data(), static_cast<int>(runs[q].size()));
        });
        reads = std::max(reads, per_build / t);
    }
    state.counters["build_1"] = one;
    state.counters["reads_allow"] = reads;
    state.counters["gain_bound"] = reads / one;
    // Cache lines a point that the threads' runs span at most, all threads together.
    state.counters["lines_a_point"] = lines;
}
BENCHMARK(BM_NormalMatrixShareReads)->Args({20000, 150, 15})->Args({20000, 150, 8})->Unit(benchmark::kMillisecond)->UseRealTime();

// Puts each thread of the pool (15 tasks that wait until all have started, so that every
// thread takes one) on core t of its own, or, with pin false, back on every core.
// False when the threads did not all start within a second.
bool pin_pool(int threads, bool pin) {
    std::atomic<int> started{0};
    std::atomic<bool> all{true};
    const double t0 = korvane::Timing_Clock();
    odx::Run_Tasks(threads, threads, [&](int t) {
        cpu_set_t set;
        CPU_ZERO(&set);
        const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        for (int c = 0; c < cores; ++c)
            if (!pin || c == t % cores) CPU_SET(c, &set);
        pthread_setaffinity_np(pthread_self(), sizeof set, &set);
        started.fetch_add(1);
        while (started.load() < threads)
            if (korvane::Timing_Clock() - t0 > 1.0) {
                all = false;
                break;
            }
    });
    return all;
}

// The build on the pool's threads as they are and with each pinned to a core of its own,
// in turns within one run: the best rate of each and their ratio. Arguments: points,
// parameters, threads, points of a stretch.
void BM_NormalMatrixPinnedPool(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0)), params = static_cast<int>(state.range(1)), ld = 500;
    const int threads = static_cast<int>(state.range(2)), stretch = static_cast<int>(state.range(3));
    std::vector<float> rjac(static_cast<std::size_t>(ld) * ld), vx(ld);
    const Points p = made_up_points(points, params);
    const double per_build = build_multiply_adds(points, params);
    auto build = [&] {
        clear(rjac, vx);
        const double t0 = korvane::Timing_Clock();
        build_in_stretches(p, points, params, threads, stretch, rjac, vx, ld);
        const double t1 = korvane::Timing_Clock();
        benchmark::DoNotOptimize(rjac.data());
        benchmark::ClobberMemory();
        return per_build / (t1 - t0);
    };
    double free = 0.0, pinned = 0.0;
    bool placed = true;
    for (auto _ : state) {
        free = std::max(free, build());
        placed = pin_pool(threads, true) && placed;
        pinned = std::max(pinned, build());
        placed = pin_pool(threads, false) && placed;
    }
    if (!placed) state.SkipWithError("the pool's threads did not all start");
    state.counters["build_free"] = free;
    state.counters["build_pinned"] = pinned;
    state.counters["pinned_over_free"] = pinned / free;
}
BENCHMARK(BM_NormalMatrixPinnedPool)->Args({20000, 150, 15, 4096})->Unit(benchmark::kMillisecond)->UseRealTime();

// The build's work for a thread count (its blocks side by side, the left-over blocks
// cut into shares, the blocks' triangles added in parts), all taken in turn on one
// thread (the build runs inside a pool task), against the one-thread build, in turns
// within one run: the work that the threads' path adds, whatever the other threads of
// the machine do. threads / in_turn_over_one bounds the gain of the threads.
// Arguments: points, parameters, threads whose shares are cut, points of a stretch.
void BM_NormalMatrixSharesInTurn(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0)), params = static_cast<int>(state.range(1)), ld = 500;
    const int threads = static_cast<int>(state.range(2)), stretch = static_cast<int>(state.range(3));
    std::vector<float> rjac(static_cast<std::size_t>(ld) * ld), vx(ld);
    const Points p = made_up_points(points, params);
    auto build = [&](int on) {
        clear(rjac, vx);
        const double t0 = korvane::Timing_Clock();
        build_in_stretches(p, points, params, on, stretch, rjac, vx, ld);
        const double t1 = korvane::Timing_Clock();
        benchmark::DoNotOptimize(rjac.data());
        benchmark::ClobberMemory();
        return t1 - t0;
    };
    double one = 1e30, in_turn = 1e30;
    for (auto _ : state) {
        one = std::min(one, build(1));
        odx::Run_Tasks(2, 2, [&](int t) {
            if (t == 0) in_turn = std::min(in_turn, build(threads));
        });
    }
    state.counters["in_turn_over_one"] = in_turn / one;
    state.counters["gain_bound"] = threads * one / in_turn;
}
BENCHMARK(BM_NormalMatrixSharesInTurn)->Args({20000, 150, 15, 4096})->Args({20000, 150, 4, 4096})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

namespace {

// The blocks of one array of rows split among threads that share nothing else: each of
// `threads` pinned threads, released together, builds a matrix of its own on the
// one-thread path from its part of the same rows (whole blocks, a stretch of them a
// thread), against the one-thread build of all the rows, in turns within one run. Unlike
// the private builds, the threads read rows that the others (and the one-thread build)
// read too; unlike the threads' build, no block passes from one thread to another and
// nothing is added up across them. Arguments: points, parameters, threads.
void BM_NormalMatrixSplitRows(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0)), params = static_cast<int>(state.range(1)), ld = 500;
    const int threads = static_cast<int>(state.range(2));
    std::vector<float> rjac(static_cast<std::size_t>(ld) * ld), vx(ld);
    const Points p = made_up_points(points, params);
    const double per_build = build_multiply_adds(points, params);
    std::vector<std::vector<float>> matrices, vectors;
    std::vector<std::unique_ptr<korvane::Normal_Matrix_Builder>> builders;
    for (int t = 0; t < threads; ++t) {
        matrices.emplace_back(static_cast<std::size_t>(ld) * ld);
        vectors.emplace_back(ld);
    }
    for (int t = 0; t < threads; ++t)
        builders.push_back(std::make_unique<korvane::Normal_Matrix_Builder>(params, matrices[t].data(), ld, vectors[t].data(), 1));
    const int blocks = (points + 255) / 256;
    auto part = [&](int t) { return std::min(points, blocks * t / threads * 256); };
    double one = 0.0, split = 0.0;
    for (auto _ : state) {
        clear(rjac, vx);
        const double t0 = korvane::Timing_Clock();
        build_in_stretches(p, points, params, 1, 4096, rjac, vx, ld);
        one = std::max(one, per_build / (korvane::Timing_Clock() - t0));
        const double t = bench_peak::pinned_threads_seconds(threads, [&](int q) {
            for (int i = part(q), to = part(q + 1); i < to; i += 4096)
                builders[q]->Add_Points(std::min(4096, to - i), p.deriv.data() + static_cast<std::size_t>(i) * params,
                                        p.resid.data() + i, p.weight.data() + i);
            builders[q]->Flush();
        });
        split = std::max(split, per_build / t);
        benchmark::DoNotOptimize(rjac.data());
        benchmark::ClobberMemory();
    }
    state.counters["build_1"] = one;
    state.counters["split_n"] = split;
    state.counters["gain"] = split / one;
}
BENCHMARK(BM_NormalMatrixSplitRows)->Args({20000, 150, 4})->Args({20000, 150, 8})->Args({20000, 150, 15})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
