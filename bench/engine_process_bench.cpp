// Whole processes side by side on the bundled garnet refinement (examples/korvcon):
// korvcon on one thread (KORVANE_THREADS=1) and on all (unset), and libObjCryst's
// refinement of the same pattern (objcryst_garnet_process, the model and refinement of
// BM_ObjCryst_Garnet_WholeRefinement). Each run starts the program with posix_spawn in
// a fresh temporary folder holding copies of the input files and waits for it to end;
// the time is the wall time from the start to the end of the process (the copies and
// the clean-up are outside it). Run with --benchmark_repetitions and read the medians.
// BM_Process_Garnet_Ratio runs korvcon and the peer in turns in one run and prints the
// ratio of their median times beside the Rwp each ended at.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/last_lines.h"


extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path Examples = fs::path(ODX_SOURCE_DIR) / "examples" / "korvcon";

// The environment of this process without KORVANE_THREADS, then `extra` if not empty.
std::vector<std::string> environment(const std::string& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "KORVANE_THREADS=", 16) != 0) env.emplace_back(*e);
    if (!extra.empty()) env.push_back(extra);
    return env;
}

// Runs program with args in dir (stdout and stderr to dir/screen.txt); the wall time in
// seconds, or a negative value when it could not start or ended with a failure (any end
// when `must_succeed` is false).
double run_process(const fs::path& dir, const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& env, bool must_succeed = true) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const std::string screen = (dir / "screen.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, screen.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string folder = dir.string();
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1.0;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const auto t1 = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || (must_succeed && WEXITSTATUS(status) != 0)) return -1.0;
    return std::chrono::duration<double>(t1 - t0).count();
}

// Copies of the garnet files in a fresh folder.
void garnet_copies(const fs::path& dir) {
    fs::create_directories(dir);
    for (const char* f : {"garnet.pcr", "garnet.raw"}) fs::copy_file(Examples / f, dir / f);
}

// The number after `key` on the first line of `file` that holds it, or -1.
double first_number_after(const fs::path& file, const std::string& key) {
    std::ifstream in(file);
    std::string line;
    double value = -1.0;
    while (std::getline(in, line)) {
        const auto at = line.find(key);
        if (at == std::string::npos) continue;
        std::istringstream rest(line.substr(at + key.size()));
        if (!(rest >> value)) value = -1.0;
        break;
    }
    return value;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// One program on copies of the garnet files, each run in a fresh folder.
void whole_process(benchmark::State& state, const std::string& program, const std::vector<std::string>& args,
                   const std::string& threads) {
    const std::vector<std::string> env = environment(threads);
    const fs::path base = fs::temp_directory_path() / ("korvane_process_bench_" + std::to_string(getpid()));
    int run = 0;
    for (auto _ : state) {
        const fs::path dir = base / std::to_string(run++);
        garnet_copies(dir);
        const double t = run_process(dir, program, args, env);
        if (t < 0) {
            state.SkipWithError(("the run failed: " + bench_support::last_lines(dir / "screen.txt")).c_str());
            return;
        }
        state.SetIterationTime(t);
        fs::remove_all(dir);
    }
    fs::remove_all(base);
}

void BM_Process_Korvcon_Garnet(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    whole_process(state, KORVCON_PATH, {"garnet", "garnet.raw", "g"},
                  threads > 0 ? "KORVANE_THREADS=" + std::to_string(threads) : "");
    state.counters["threads"] = threads > 0 ? threads : static_cast<double>(std::thread::hardware_concurrency());
}
BENCHMARK(BM_Process_Korvcon_Garnet)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The start-up and exit alone: korvcon on a control file that is not there stops at once
// after its banner, so the time is that of loading, relocating and initialising the
// program and of ending it.
void BM_Process_Korvcon_Start(benchmark::State& state) {
    const std::vector<std::string> env = environment("KORVANE_THREADS=1");
    const fs::path dir = fs::temp_directory_path() / ("korvane_process_start_" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (auto _ : state) {
        const double t = run_process(dir, KORVCON_PATH, {"not_there"}, env, false);
        if (t < 0) {
            state.SkipWithError("korvcon could not be started");
            break;
        }
        state.SetIterationTime(t);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_Process_Korvcon_Start)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

void BM_Process_ObjCryst_Garnet(benchmark::State& state) {
    whole_process(state, OBJCRYST_GARNET_PROCESS_PATH, {"garnet.raw"}, "");
}
BENCHMARK(BM_Process_ObjCryst_Garnet)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// korvcon (on one thread, or on all for argument 0) and the peer in turns, each run in
// a fresh folder; the time is korvcon's. Counters: both medians, their ratio, and the
// Rwp (%) each ended at (korvcon's over all points, not corrected for background, from
// its summary; the peer's Rw from its screen).
void BM_Process_Garnet_Ratio(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const std::vector<std::string> ours =
        environment(threads > 0 ? "KORVANE_THREADS=" + std::to_string(threads) : "");
    const std::vector<std::string> peer = environment("");
    const fs::path base = fs::temp_directory_path() / ("korvane_process_ratio_" + std::to_string(getpid()));
    std::vector<double> t_ours, t_peer;
    double rwp_ours = -1.0, rwp_peer = -1.0;
    int run = 0;
    for (auto _ : state) {
        const fs::path a = base / std::to_string(run++), b = base / std::to_string(run++);
        garnet_copies(a);
        garnet_copies(b);
        const double t = run_process(a, KORVCON_PATH, {"garnet", "garnet.raw", "g"}, ours);
        const double u = run_process(b, OBJCRYST_GARNET_PROCESS_PATH, {"garnet.raw"}, peer);
        if (t < 0 || u < 0) {
            state.SkipWithError(("a run failed, see the screen.txt files of " + base.string()).c_str());
            return;
        }
        rwp_ours = first_number_after(a / "garnet.sum", "Rwp:");
        rwp_peer = first_number_after(b / "screen.txt", "Rw ");
        t_ours.push_back(t);
        t_peer.push_back(u);
        state.SetIterationTime(t);
        fs::remove_all(a);
        fs::remove_all(b);
    }
    fs::remove_all(base);
    // The same work: the peer's fit within 0.2 % Rwp of korvcon's.
    if (rwp_ours < 0.0 || rwp_peer < 0.0 || std::abs(rwp_peer - rwp_ours) > 0.2)
        state.SkipWithError("the peer's Rwp is not within 0.2 % of korvcon's: not the same fit");
    const double mo = median(t_ours), mp = median(t_peer);
    state.counters["korvcon_ms"] = 1e3 * mo;
    state.counters["peer_ms"] = 1e3 * mp;
    state.counters["ratio"] = mp > 0.0 ? mo / mp : 0.0;
    state.counters["korvcon_Rwp"] = rwp_ours;
    state.counters["peer_Rwp"] = rwp_peer;
}
BENCHMARK(BM_Process_Garnet_Ratio)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(15);

}  // namespace
