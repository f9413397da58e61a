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
    // Four blocks per thread, drawn as the threads come free: a thread slowed by
    // other work on the machine leaves its later blocks to the others.
    const int blocks = std::min(4 * threads, std::max(1, rows / 64));
    const auto edge = [rows, blocks](int t) {
        return static_cast<int>(static_cast<long long>(rows) * t / blocks);
    };
    Run_Tasks(blocks, threads, [&](int t) { body(edge(t), edge(t + 1)); });
}

}  // namespace odx::sfac_detail
