// Blocks of reflections on the library's worker pool.
#include <algorithm>
#include <vector>

#include "math/parallel_tasks.h"
#include "structure_factors/structure_factor_data.h"

namespace odx::sfac_detail {

void For_Row_Blocks(int rows, const std::function<void(int, int)>& body) {
    if (rows <= 0) return;
    constexpr int least = 64;  // a block worth a thread
    int threads = Structure_Factor_Threads;
    if (threads <= 0) threads = Hardware_Threads();
    threads = std::min(threads, std::max(1, rows / least));
    if (threads <= 1) {
        body(0, rows);
        return;
    }
    // Blocks drawn as the threads come free, each a share 1/(2 threads) of the rows
    // still left (never fewer than `least`): the large ones first, and at the end
    // blocks small enough that a thread slowed by other work on the machine, or
    // drawing last, keeps the others waiting only briefly.
    std::vector<int> edge{0};
    for (int left = rows; left > 0;) {
        const int n = std::min(left, std::max(least, left / (2 * threads)));
        edge.push_back(edge.back() + n);
        left -= n;
    }
    const int blocks = static_cast<int>(edge.size()) - 1;
    Run_Tasks(blocks, threads, [&](int t) { body(edge[t], edge[t + 1]); });
}

}  // namespace odx::sfac_detail
