// Blocks of reflections on the library's worker pool.
#include <algorithm>

#include "math/parallel_tasks.h"
#include "structure_factors/structure_factor_data.h"

namespace odx::sfac_detail {

void For_Row_Blocks(int rows, const std::function<void(int, int)>& body) {
    if (rows <= 0) return;
    int threads = Structure_Factor_Threads;
    if (threads <= 0) threads = Hardware_Threads();
    // a block worth a thread: at least 64 reflections
    threads = std::min(threads, std::max(1, rows / 64));
    if (threads <= 1) {
        body(0, rows);
        return;
    }
    const auto edge = [rows, threads](int t) {
        return static_cast<int>(static_cast<long long>(rows) * t / threads);
    };
    Run_Tasks(threads, threads, [&](int t) { body(edge(t), edge(t + 1)); });
}

}  // namespace odx::sfac_detail
