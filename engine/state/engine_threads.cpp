/*
 * Picks the thread count, a positive override going before the environment's setting, and reads a
 * steady clock for timings.
 */
#include "state/engine_threads.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "math/parallel_tasks.h"
#include "runtime/system.h"

namespace korvane {

namespace {

int override_threads = 0;

}  // namespace

int Engine_Threads() {
    if (override_threads > 0) return override_threads;
    // Evaluated once, at the first call without an override; later changes of the variable go
    // unseen.
    static const int from_environment = [] {
        const std::string v = rt::get_env("KORVANE_THREADS");
        char* end = nullptr;
        const long n = v.empty() ? 0 : std::strtol(v.c_str(), &end, 10);
        if (v.empty() || end == v.c_str() || n <= 0) return odx::Hardware_Threads();
        // 5000 gives 1024, bounded before the narrowing to int.
        return int(std::min<long>(n, 1024));
    }();
    return from_environment;
}

// A negative count is stored as 0 and so also lifts the override.
void Set_Engine_Threads(int threads) { override_threads = std::max(threads, 0); }

double Timing_Clock() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace korvane
