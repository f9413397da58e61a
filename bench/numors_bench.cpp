// Raw-run reading and conversion on realistic sizes: a PWD run of 1600 cells, single
// frames out of a large SCD file, and four PWA scans merged into one pattern.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "numors/numors_to_pattern.h"
#include "numors/powder_numor_readers.h"
#include "numors/sxtal_numor_readers.h"
#include "runtime/format.h"

namespace {

using namespace odx;

// Writes the blocks of a raw-run file: a line of 80 equal letters, a line with the count, then the
// data. The stream is closed when the writer goes out of scope, which in the functions below
// happens on return, before the file is read.
struct Writer {
    std::ofstream out;
    explicit Writer(const std::string& path) : out(path) {}
    void marker(char k) { out << std::string(80, k) << '\n'; }
    void count(int n, int t = 0) { out << rt::format("(10I8)", std::vector<int>{n, t}) << '\n'; }
    void a(const std::string& text) {
        marker('A');
        count(static_cast<int>(text.size()));
        out << text << '\n';
    }
    void f(const std::vector<float>& v) {
        marker('F');
        count(static_cast<int>(v.size()));
        // Five values to a line; the min ends the last line at the end of the data. The 50 values
        // of a run header fill ten lines, the four of a frame a single line.
        for (std::size_t i = 0; i < v.size(); i += 5)
            out << rt::format("(5E16.8)", std::vector<float>(v.begin() + static_cast<long>(i),
                                                              v.begin() + static_cast<long>(std::min(v.size(), i + 5))))
                << '\n';
    }
    // per must equal the repeat count in fmt, as with 10 and (10I8), so that one slice fills one
    // line. The 31 header values give three full lines and one with a single value.
    void ints(char kind, const std::vector<int>& v, std::size_t per, const char* fmt) {
        marker(kind);
        count(static_cast<int>(v.size()));
        for (std::size_t i = 0; i < v.size(); i += per)
            out << rt::format(fmt, std::vector<int>(v.begin() + static_cast<long>(i),
                                                    v.begin() + static_cast<long>(std::min(v.size(), i + per))))
                << '\n';
    }
};

// A scratch folder of the benchmark's own, removed at exit.
struct Scratch {
    std::string dir;
    Scratch() {
        std::string t = (std::filesystem::temp_directory_path() / "numors_bench_XXXXXX").string();
        // mkdtemp replaces the six X in place, which is why it gets the writable buffer of t. If
        // it fails, dir stays empty and the destructor removes nothing.
        if (::mkdtemp(t.data())) dir = t;
    }
    ~Scratch() {
        std::error_code ec;
        // The overload with an error code reports failure without throwing, which matters inside a
        // destructor.
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

std::string scratch() {
    // Made on the first call and kept until exit, so all files of the run share one folder.
    static Scratch s;
    return s.dir;
}

std::string pwd_file() {
    const std::string path = scratch() + "/pwd";
    // The library may call a benchmark function several times while it looks for an iteration
    // count; the file is then written only once.
    if (std::filesystem::exists(path)) return path;
    Writer w(path);
    w.marker('R');
    w.count(123456);
    w.a("PWD jdoe      01-Jan-20 10:00:00");
    w.a("Title :run Local");
    w.marker('S');
    w.count(0);
    for (int k = 0; k < 6; ++k) w.f(std::vector<float>(60, 1.5f));
    std::vector<int> c(1600);
    // Counts cycle from 1000 to 1096, so they vary but stay within four digits.
    for (int i = 0; i < 1600; ++i) c[static_cast<std::size_t>(i)] = 1000 + i % 97;
    w.ints('J', c, 8, "(8I10)");
    return path;
}

std::string scd_file(int frames, int pixels) {
    const std::string path = scratch() + "/scd";
    // The name does not contain the sizes, so the sizes of the first call hold for the whole
    // process.
    if (std::filesystem::exists(path)) return path;
    Writer w(path);
    w.marker('R');
    w.count(4711);
    w.a("SCD jdoe      01-Jan-20 10:00:00");
    w.a("scan");
    std::vector<int> head(31, 0);
    head[4] = 1;
    // The header has to agree with what follows: frames is the number of S blocks written below
    // and pixels the length of their count blocks.
    head[6] = frames;
    head[23] = pixels;
    w.ints('I', head, 10, "(10I8)");
    w.f(std::vector<float>(50, 0.5f));
    std::vector<int> counts(static_cast<std::size_t>(pixels), 3);
    // Each frame is an S block with its number, four reals and the counts. With 4096 pixels the
    // counts take 410 lines, the last with six values.
    for (int fr = 1; fr <= frames; ++fr) {
        w.marker('S');
        w.count(fr);
        w.f({1000, 50, 7, 1000.0f * fr});
        w.ints('I', counts, 10, "(10I8)");
    }
    return path;
}

void BM_ReadPwdNumor(benchmark::State& state) {
    const std::string f = pwd_file();
    Powder_Numor_Type n;
    for (auto _ : state) {
        Read_Powder_Numor(f, "PWD", n);
        benchmark::DoNotOptimize(n.counts.data.data());
    }
}
BENCHMARK(BM_ReadPwdNumor);

// One frame of a 100-frame file of 64 x 64 pixels, the header known from the first call.
void BM_ReadScdFrame(benchmark::State& state) {
    const std::string f = scd_file(100, 4096);
    SXTAL_Numor_Type n;
    std::vector<int> sel = {1};
    int next = 1;
    for (auto _ : state) {
        sel[0] = next;
        // Steps through 1 to 100 and wraps: 100 % 100 + 1 = 1. The selection thus stays inside the
        // file for any number of iterations.
        next = next % 100 + 1;
        Read_SXTAL_Numor(f, "SCD", n, std::nullopt, &sel);
        benchmark::DoNotOptimize(n.counts.data.data());
    }
}
BENCHMARK(BM_ReadScdFrame);

// Builds four equal runs of 25 cells and 300 frames in memory, so no file reading enters the time.
// The angle in frame_values(2, fr) goes from 10 to 24.95 in steps of 0.05, and the runs overlap
// completely.
void BM_MergePwaRuns(benchmark::State& state) {
    std::vector<Powder_Numor_Type> runs(4);
    for (auto& r : runs) {
        Init_Powder_Numor(r, 4, 25, 300);
        r.instrument = "PWA";
        for (int fr = 0; fr < 300; ++fr) {
            r.frame_values(1, fr) = 1000;
            r.frame_values(2, fr) = 10.0f + 0.05f * static_cast<float>(fr);
            for (int k = 0; k < 25; ++k) r.counts(k, fr) = static_cast<float>(100 + (fr * 7 + k) % 13);
        }
    }
    // All four runs are switched on, so the merge has to combine 4 * 25 * 300 = 30000 counts.
    const std::vector<bool> active(4, true);
    Diffraction_Pattern p;
    for (auto _ : state) {
        Powder_Numors_To_Pattern(runs, 4, active, p);
        benchmark::DoNotOptimize(p.y.data());
    }
}
BENCHMARK(BM_MergePwaRuns);

}  // namespace
