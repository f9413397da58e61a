// Resident memory of case (c) of the cycle benchmark (16 phases of 10 atoms, 60,000
// points: the largest pattern of the standard dimensions) through one least-squares
// cycle, against the sum of the engine's dynamic arrays at the standard dimensions.
//
// The run is made in a child process (korvcon's main routine in process, so that
// /proc/self/status gives its resident size before and after, VmRSS and VmHWM), and
// once more as the korvcon program itself (its peak from wait4). The arrays are
// allocated here at the standard dimensions for one pattern and listed with their
// extents and bytes at the stored widths; their sum is the engine's own count
// (Allocated_Memory_Bytes), checked against the listing. Beside them the fixed-size
// state arrays (phase, pattern and atom records and the tables sized by the fixed
// dimensions), which live in the program's static data: bytes as held in memory.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cycle_case_files.h"
#include "cycles/cycle_timing.h"
#include "state/atom_records.h"
#include "state/dimensions.h"
#include "state/distance_limits.h"
#include "state/engine_threads.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/profile_intensity_data.h"
#include "state/pattern_point_arrays.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "support/last_lines.h"

namespace {

namespace fs = std::filesystem;
using bench_cases::Case;

const Case Case_C{"casec", 16, 10, 3, 0, 60000, 0.0014f, 0.7};

// kB of a /proc/self/status field (VmRSS, VmHWM).
long status_kb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') return std::atol(line.c_str() + n + 1);
    return -1;
}

struct Array_Row {
    std::string name;
    std::string extents;
    long long bytes;  // elements times the stored width
    long long held;   // elements times the size of the element in memory
};

template <class T>
void row(std::vector<Array_Row>& rows, const char* name, const korvane::Dyn_Array<T>& a, int width) {
    std::string e = std::to_string(a.n1);
    if (a.rank >= 2) e += " x " + std::to_string(a.n2);
    if (a.rank == 3) e += " x " + std::to_string(a.n3);
    rows.push_back({name, e, korvane::Array_Bytes(a, width), static_cast<long long>(a.data.size() * sizeof(T))});
}

// The dynamic arrays at the standard dimensions for one pattern, in allocation order.
std::vector<Array_Row> standard_arrays(long long& engine_count) {
    using namespace korvane;
    MaxPOINT = Standard_MaxPOINT;
    MaxREFLX = Standard_MaxREFLX;
    MaxPARAM = Standard_MaxPARAM;
    MaxOVERL = Standard_MaxOVERL;
    const int npatt = Run_Flags.NPATT;
    Run_Flags.NPATT = 1;
    Deallocate_Refinement_Arrays();
    Allocate_Refinement_Arrays();
    engine_count = Allocated_Memory_Bytes;
    std::vector<Array_Row> r;
    row(r, "NAMPAR", NAMPAR, 20);
    row(r, "ILI", ILI, 4);
    row(r, "NUMPAR", NUMPAR, 4);
    row(r, "JPOUT", JPOUT, 4);
    row(r, "IANA", IANA, 4);
    row(r, "SHF", SHF, 4);
    row(r, "VLIM1", VLIM1, 4);
    row(r, "VLIM2", VLIM2, 4);
    row(r, "VL_Ch", VL_Ch, 4);
    row(r, "DERIV", DERIV, 4);
    row(r, "VX", VX, 4);
    row(r, "DVX", DVX, 4);
    row(r, "VALX", VALX, 4);
    row(r, "SVALX", SVALX, 4);
    row(r, "RJAC", RJAC, 4);
    row(r, "TANN", TANN, 4);
    row(r, "TANN2", TANN2, 4);
    row(r, "HSS", HSS, 4);
    row(r, "DERSTO", DERSTO, 4);
    row(r, "SOLUC", SOLUC, 4);
    row(r, "SPEC_REF", SPEC_REF, 4);
    row(r, "IREFS", IREFS, 4);
    row(r, "extraSXinfo", extraSXinfo, 60);
    row(r, "WGHT", WGHT, Weighting_Record_Bytes);
    row(r, "MLT", MLT, 4);
    row(r, "ICOD", ICOD, 4);
    row(r, "IHKL", IHKL, 4);
    row(r, "Code_ph", Code_ph, 1);
    row(r, "FF", FF, 4);
    row(r, "FHASEN", FHASEN, 4);
    row(r, "HALFL", HALFL, 4);
    row(r, "HALFG", HALFG, 4);
    row(r, "GAM", GAM, 4);
    row(r, "GGI", GGI, 4);
    row(r, "CCI", CCI, 4);
    row(r, "ALFI", ALFI, 4);
    row(r, "BETI", BETI, 4);
    row(r, "SL_I", SL_I, 4);
    row(r, "DL_I", DL_I, 4);
    row(r, "ASFA", ASFA, 4);
    row(r, "BSFA", BSFA, 4);
    row(r, "FOBS", FOBS, 4);
    row(r, "SIGM", SIGM, 4);
    row(r, "CORR", CORR, 4);
    row(r, "REFS", REFS, 4);
    row(r, "Mhv", Mhv, 8);
    row(r, "TXV", TXV, 4);
    row(r, "Y", Y, 4);
    row(r, "VAR", VAR, 4);
    row(r, "YC", YC, 4);
    row(r, "BK", BK, 4);
    row(r, "KR", KR, 4);
    row(r, "IWW", IWW, 4);
    Deallocate_Refinement_Arrays();
    Run_Flags.NPATT = npatt;
    return r;
}

// The fixed-size state arrays, bytes as held in memory (the inline part of records
// with texts or lists).
template <class A>
void fixed(std::vector<Array_Row>& rows, const char* name, const std::string& extents, const A& a) {
    rows.push_back({name, extents, static_cast<long long>(sizeof a), static_cast<long long>(sizeof a)});
}
// A table of record slots holds its records in pages of its own.
template <class T, std::size_t N>
void fixed(std::vector<Array_Row>& rows, const char* name, const std::string& extents,
           const korvane::Record_Slots<T, N>&) {
    const auto bytes = static_cast<long long>(sizeof(T) * N);
    rows.push_back({name, extents, bytes, bytes});
}
std::vector<Array_Row> fixed_arrays() {
    using namespace korvane;
    const auto x = [](auto... n) {
        std::string e;
        ((e += (e.empty() ? "" : " x ") + std::to_string(n)), ...);
        return e;
    };
    std::vector<Array_Row> r;
    fixed(r, "Phase_Records", x(NPHT), Phase_Records);
    fixed(r, "Phase_Pattern_Parameters", x(NPHT, Max_Phase_Patterns, 2, N_Phase_Slots), Phase_Pattern_Parameters);
    fixed(r, "Phase_Pattern_Numbers", x(NPHT, Max_Phase_Patterns, N_Phase_Slots), Phase_Pattern_Numbers);
    fixed(r, "Propagation_Vector_Numbers", x(NPHT, Max_Propagation_Vectors, 3), Propagation_Vector_Numbers);
    fixed(r, "Magnetic_Domain_Sets", x(Max_Domain_Sets), Magnetic_Domain_Sets);
    fixed(r, "Content_Table", x(1), Content_Table);
    fixed(r, "BASR", x(NIREPS, N_EQ, NBASIS, 3), BASR);
    fixed(r, "BASI", x(NIREPS, N_EQ, NBASIS, 3), BASI);
    fixed(r, "Phase_Dlim", x(NPHT, Max_Phase_Patterns), Phase_Dlim);
    fixed(r, "Pattern_Records", x(Max_Patterns), Pattern_Records);
    fixed(r, "Atom_Records", x(NATS), Atom_Records);
    fixed(r, "Atom_Numbers", x(NATS, N_Atom_Columns), Atom_Numbers);
    fixed(r, "SASH_Records", x(NATS), SASH_Records);
    fixed(r, "Multipole_Records", x(NATS), Multipole_Records);
    fixed(r, "Cell_Transformation", x(Atom_Phases), Cell_Transformation);
    fixed(r, "Magnetic_K_Flags", x(Atom_Phases, Max_K_Flags + 1), Magnetic_K_Flags);
    fixed(r, "Dependent_K_Flags", x(Atom_Phases, Max_K_Flags + 1), Dependent_K_Flags);
    fixed(r, "Profile_Intensity_Data", x(1), Profile_Intensity_Data);
    return r;
}

// Resident kB of the process by kind of mapping: the heap (with the large blocks that
// malloc maps apart), the program's static data (its writable image and the zeroed
// block after it), the program's code and constants, shared libraries, stacks.
struct Resident_Split {
    long heap_kb = 0, static_kb = 0, code_kb = 0, libraries_kb = 0, stacks_kb = 0;
};
Resident_Split resident_split() {
    Resident_Split r;
    std::ifstream in("/proc/self/smaps");
    const std::string exe = fs::canonical("/proc/self/exe").string();
    std::string line, kind;
    unsigned long exe_end = 0;
    while (std::getline(in, line)) {
        unsigned long a = 0, b = 0;
        char perms[8] = {};
        if (std::sscanf(line.c_str(), "%lx-%lx %7s", &a, &b, perms) == 3 && line.find("kB") == std::string::npos) {
            std::string path;
            const auto slash = line.find('/');
            const auto bracket = line.find('[');
            if (slash != std::string::npos) path = line.substr(slash);
            else if (bracket != std::string::npos) path = line.substr(bracket);
            const bool writable = perms[1] == 'w';
            if (path == exe) {
                kind = writable ? "static" : "code";
                exe_end = b;
            } else if (path.empty() && a == exe_end && exe_end != 0) {
                kind = "static";  // zeroed data after the program's image
            } else if (path == "[heap]" || path.empty()) {
                kind = "heap";
            } else if (path.rfind("[stack", 0) == 0) {
                kind = "stack";
            } else {
                kind = "library";
            }
            continue;
        }
        if (line.compare(0, 4, "Rss:") != 0) continue;
        const long kb = std::atol(line.c_str() + 4);
        if (kind == "heap") r.heap_kb += kb;
        else if (kind == "static") r.static_kb += kb;
        else if (kind == "code") r.code_kb += kb;
        else if (kind == "stack") r.stacks_kb += kb;
        else r.libraries_kb += kb;
    }
    return r;
}

struct Child_Figures {
    long rss_before_kb = -1, rss_after_kb = -1, hwm_before_kb = -1, hwm_after_kb = -1;
    Resident_Split before, after;
    int cycles = 0;
};

// One run of case (c) in a child process on the given threads.
Child_Figures run_in_child(const fs::path& dir, int threads) {
    int fd[2];
    Child_Figures f;
    if (pipe(fd) != 0) return f;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        Child_Figures c;
        c.rss_before_kb = status_kb("VmRSS");
        c.hwm_before_kb = status_kb("VmHWM");
        c.before = resident_split();
        korvane::Set_Engine_Threads(threads);
        korvane::Cycle_Times = korvane::Cycle_Timing{};
        bench_cases::run_case(dir, Case_C);
        c.cycles = korvane::Cycle_Times.cycles;
        c.rss_after_kb = status_kb("VmRSS");
        c.hwm_after_kb = status_kb("VmHWM");
        c.after = resident_split();
        const ssize_t w = write(fd[1], &c, sizeof c);
        _exit(w == static_cast<ssize_t>(sizeof c) ? 0 : 1);
    }
    close(fd[1]);
    if (pid > 0) {
        if (read(fd[0], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) f = Child_Figures{};
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(fd[0]);
    return f;
}

// Peak resident size (kB) of the korvcon program on case (c) on the given threads, -1
// when it is not built.
long korvcon_peak_kb(const fs::path& dir, int threads, int& exit_code) {
    const fs::path exe = fs::canonical("/proc/self/exe").parent_path().parent_path() / "engine" / "console" / "korvcon";
    if (!fs::exists(exe)) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        setenv("KORVANE_THREADS", std::to_string(threads).c_str(), 1);
        const std::string code = Case_C.code, data = code + ".dat";
        std::FILE* sink = std::freopen("screen_korvcon.txt", "w", stdout);
        (void)sink;
        execl(exe.c_str(), "korvcon", code.c_str(), data.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage use {};
    if (pid < 0 || wait4(pid, &status, 0, &use) != pid) return -1;
    exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return use.ru_maxrss;
}

void BM_Memory_CaseC_OneCycle(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const fs::path dir = fs::temp_directory_path() / ("korvane_memory_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const int params = bench_cases::write_case(dir, Case_C, 0, 0, true, 1);
    long long engine_count = 0;
    const std::vector<Array_Row> arrays = standard_arrays(engine_count);
    long long sum = 0, held = 0;
    for (const Array_Row& r : arrays) {
        sum += r.bytes;
        held += r.held;
    }
    const std::vector<Array_Row> state_arrays = fixed_arrays();
    long long fixed_sum = 0;
    for (const Array_Row& r : state_arrays) fixed_sum += r.bytes;
    Child_Figures f;
    long program_kb = -1;
    int program_exit = -1;
    for (auto _ : state) {
        f = run_in_child(dir, threads);
        program_kb = korvcon_peak_kb(dir, threads, program_exit);
    }
    if (f.cycles < 1) {
        state.SkipWithError(("no cycle ran: " + bench_support::last_lines(dir / "screen.txt")).c_str());
        return;
    }
    static bool listed = false;
    if (!listed) {
        listed = true;
        std::printf("Dynamic arrays at the standard dimensions (MaxPOINT %d, MaxREFLX %d, MaxPARAM %d, MaxOVERL %d, 1 pattern)\n",
                    korvane::Standard_MaxPOINT, korvane::Standard_MaxREFLX, korvane::Standard_MaxPARAM,
                    korvane::Standard_MaxOVERL);
        std::printf("  %-12s %-16s %12s %12s\n", "array", "extents", "bytes", "held");
        for (const Array_Row& r : arrays)
            std::printf("  %-12s %-16s %12lld %12lld\n", r.name.c_str(), r.extents.c_str(), r.bytes, r.held);
        std::printf("  %-12s %-16s %12lld %12lld   (engine's count %lld)\n", "sum", "", sum, held, engine_count);
        std::printf("Fixed-size state arrays (static data)\n");
        std::printf("  %-26s %-22s %12s\n", "array", "extents", "bytes");
        for (const Array_Row& r : state_arrays)
            std::printf("  %-26s %-22s %12lld\n", r.name.c_str(), r.extents.c_str(), r.bytes);
        std::printf("  %-26s %-22s %12lld\n", "sum", "", fixed_sum);
        std::printf("Dynamic and fixed arrays together: %lld bytes\n", sum + fixed_sum);
    }
    const double mb = 1.0 / 1024.0;
    state.counters["params"] = params;
    state.counters["arrays_MB"] = sum / (1024.0 * 1024.0);
    state.counters["arrays_held_MB"] = held / (1024.0 * 1024.0);
    state.counters["rss_start_MB"] = f.rss_before_kb * mb;
    state.counters["rss_end_MB"] = f.rss_after_kb * mb;
    state.counters["rss_peak_MB"] = f.hwm_after_kb * mb;
    state.counters["peak_over_arrays"] = f.hwm_after_kb * 1024.0 / static_cast<double>(sum);
    state.counters["state_arrays_MB"] = fixed_sum / (1024.0 * 1024.0);
    state.counters["all_arrays_MB"] = (sum + fixed_sum) / (1024.0 * 1024.0);
    state.counters["peak_over_all_arrays"] = f.hwm_after_kb * 1024.0 / static_cast<double>(sum + fixed_sum);
    state.counters["heap_end_MB"] = f.after.heap_kb * mb;
    state.counters["static_end_MB"] = f.after.static_kb * mb;
    state.counters["static_start_MB"] = f.before.static_kb * mb;
    state.counters["code_end_MB"] = f.after.code_kb * mb;
    state.counters["libraries_end_MB"] = f.after.libraries_kb * mb;
    state.counters["stacks_end_MB"] = f.after.stacks_kb * mb;
    state.counters["run_growth_over_arrays"] = (f.hwm_after_kb - f.rss_before_kb) * 1024.0 / static_cast<double>(sum);
    if (program_kb > 0) {
        state.counters["korvcon_peak_MB"] = program_kb * mb;
        state.counters["korvcon_over_arrays"] = program_kb * 1024.0 / static_cast<double>(sum);
        state.counters["korvcon_over_all_arrays"] = program_kb * 1024.0 / static_cast<double>(sum + fixed_sum);
        state.counters["korvcon_exit"] = program_exit;
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_Memory_CaseC_OneCycle)->Arg(1)->Arg(15)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
