// Formatted records through a unit: 10^6 values written with (1X,F12.4) and read back;
// the F, E and G editing of 10^6 values into texts.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "runtime/format.h"

namespace {

// Divisible by both 5 and 2, so the two text benchmarks, which step by five and by two, use up all
// values without a remainder.
constexpr int n_values = 1000000;
constexpr int unit = 30;

// The process id keeps two runs at the same time from writing one file. Within a process the four
// file benchmarks get the same path, which works because they run one after another and remove the
// file at their end.
std::string bench_file() {
    std::string name = "rt_format_io_bench_";
    name += std::to_string(::getpid());
    name += ".txt";
    return (std::filesystem::temp_directory_path() / name).string();
}

// A sine of amplitude 1000 on a ramp that climbs to 999.999, so signs and digit counts vary but
// are the same in every run. The lowest value is near i = 4712, about -1000 + 4.712 = -995.288,
// and the highest stays below 2000. Both still fit the eight columns of F8.3; a larger amplitude
// would overflow that field.
std::vector<double> values() {
    std::vector<double> v(n_values);
    for (int i = 0; i < n_values; ++i) v[i] = 1000.0 * std::sin(0.001 * i) + 1e-3 * i;
    return v;
}

// One write statement per value: 10^6 records.
void BM_WriteOneValuePerCall(benchmark::State& state) {
    const std::vector<double> v = values();
    const std::string path = bench_file();
    for (auto _ : state) {
        // The open and the close are timed together with the writes, so the cost per value
        // includes a small share of both.
        rt::open_write(unit, path);
        for (double x : v) rt::write(unit, "(1X,F12.4)", x);
        rt::close(unit);
    }
    state.SetItemsProcessed(state.iterations() * n_values);
    std::filesystem::remove(path);
}

void BM_ReadOneValuePerCall(benchmark::State& state) {
    const std::vector<double> v = values();
    const std::string path = bench_file();
    // The input file is written before the timed loop, so only the reading is measured.
    rt::open_write(unit, path);
    for (double x : v) rt::write(unit, "(1X,F12.4)", x);
    rt::close(unit);
    double sum = 0;
    for (auto _ : state) {
        // Reopening puts the unit back at the first record. The file holds exactly n_values
        // records, so a second pass without it would have nothing left to read.
        rt::open_read(unit, path);
        double x = 0;
        for (int i = 0; i < n_values; ++i) {
            rt::read(unit, "(1X,F12.4)", x);
            sum += x;
        }
        rt::close(unit);
    }
    // Using the sum after the loop gives the values read a visible purpose, so the compiler cannot
    // drop the work on them.
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * n_values);
    std::filesystem::remove(path);
}

// One write statement for the whole array: format reversion makes the records.
void BM_WriteArrayInOneCall(benchmark::State& state) {
    const std::vector<double> v = values();
    const std::string path = bench_file();
    for (auto _ : state) {
        rt::open_write(unit, path);
        rt::write(unit, "(1X,F12.4)", v);
        rt::close(unit);
    }
    state.SetItemsProcessed(state.iterations() * n_values);
    std::filesystem::remove(path);
}

void BM_ReadArrayInOneCall(benchmark::State& state) {
    const std::vector<double> v = values();
    const std::string path = bench_file();
    rt::open_write(unit, path);
    rt::write(unit, "(1X,F12.4)", v);
    rt::close(unit);
    // Allocated once at full length and reused, which keeps the allocation out of the timing.
    std::vector<double> w(n_values);
    for (auto _ : state) {
        rt::open_read(unit, path);
        rt::read(unit, "(1X,F12.4)", w);
        rt::close(unit);
    }
    benchmark::DoNotOptimize(w.data());
    state.SetItemsProcessed(state.iterations() * n_values);
    std::filesystem::remove(path);
}

// The profile-file point record of real*4 values, formatted into a text (no file): the
// F editing itself.
void BM_FormatPointRecord(benchmark::State& state) {
    const std::vector<double> v = values();
    std::vector<float> f(v.begin(), v.end());
    // An A without a width takes the length of its text, here one character, so a record has 12 +
    // 4 * (1 + 8) = 48 characters.
    const char tab[] = "\t";
    std::size_t chars = 0;
    for (auto _ : state) {
        // The test on i + 4 keeps the last access f[i + 4] inside the array: the last group starts
        // at 999995 and ends at 999999.
        for (int i = 0; i + 4 < n_values; i += 5) {
            std::string s = rt::format("(F12.4,4(A,F8.3))", f[i], tab, f[i + 1], tab, f[i + 2], tab, f[i + 3], tab,
                                       f[i + 4]);
            chars += s.size();
        }
    }
    benchmark::DoNotOptimize(chars);
    // Counts values, not records: 200000 records of five values in one pass.
    state.SetItemsProcessed(state.iterations() * (n_values / 5) * 5);
}

// E and G fields of doubles into a text.
void BM_FormatEAndG(benchmark::State& state) {
    const std::vector<double> v = values();
    std::size_t chars = 0;
    for (auto _ : state) {
        for (int i = 0; i + 1 < n_values; i += 2) chars += rt::format("(E14.6,G14.5)", v[i], v[i + 1]).size();
    }
    benchmark::DoNotOptimize(chars);
    state.SetItemsProcessed(state.iterations() * n_values);
}

// A fixed count of three passes replaces the library's own search for an iteration count, which
// keeps the run short for loops over 10^6 values.
BENCHMARK(BM_WriteOneValuePerCall)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadOneValuePerCall)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteArrayInOneCall)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadArrayInOneCall)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FormatPointRecord)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FormatEAndG)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
