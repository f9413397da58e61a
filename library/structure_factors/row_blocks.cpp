// Blocks of reflections on several threads.
#include <algorithm>
#include <thread>
#include <vector>

#include "structure_factors/structure_factor_data.h"

namespace odx::sfac_detail {

void For_Row_Blocks(int rows, const std::function<void(int, int)>& body) {
    if (rows <= 0) return;
    int threads = Structure_Factor_Threads;
    if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // a block worth a thread: at least 64 reflections
    threads = std::min(threads, std::max(1, rows / 64));
    if (threads <= 1) {
        body(0, rows);
        return;
    }
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(threads - 1));
    const auto edge = [rows, threads](int t) {
        return static_cast<int>(static_cast<long long>(rows) * t / threads);
    };
    for (int t = 1; t < threads; ++t) pool.emplace_back(body, edge(t), edge(t + 1));
    body(0, edge(1));
    for (auto& th : pool) th.join();
}

}  // namespace odx::sfac_detail
