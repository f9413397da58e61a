/*
 * Splits a listing into fixed blocks of consecutive items, formats the blocks in parallel and
 * keeps the results by position, so the order in which threads finish cannot show in the output.
 */
#include "report/lines_in_order.h"

#include <algorithm>

#include "math/parallel_tasks.h"
#include "runtime/channels.h"
#include "state/engine_threads.h"

namespace korvane {

void Write_Lines_In_Order(int unit, int count, const std::function<void(int, std::vector<std::string>&)>& lines_of) {
    if (count <= 0) return;
    constexpr int per_task = 512;
    // Rounds up: 1100 items give 3 tasks, the last covering items 1025 to 1100.
    const int tasks = (count + per_task - 1) / per_task;
    const int threads = std::min(Engine_Threads(), tasks);
    // Up to 512 items, or with one thread, each item is written at once and a single buffer is
    // reused.
    if (threads <= 1) {
        std::vector<std::string> lines;
        for (int i = 1; i <= count; ++i) {
            lines.clear();
            lines_of(i, lines);
            for (const std::string& l : lines) rt::write_record(unit, l);
        }
        return;
    }
    // Sized beforehand, so each task fills only its own element and no lock is needed.
    std::vector<std::vector<std::string>> chunks(static_cast<std::size_t>(tasks));
    odx::Run_Tasks(tasks, threads, [&](int t) {
        std::vector<std::string>& lines = chunks[static_cast<std::size_t>(t)];
        const int end = std::min(count, (t + 1) * per_task);  // the last task is short; a full one would run past the lines
        for (int i = t * per_task + 1; i <= end; ++i) lines_of(i, lines);
    });
    for (const std::vector<std::string>& lines : chunks)
        for (const std::string& l : lines) rt::write_record(unit, l);
}

std::vector<std::vector<std::string>> Lines_Of_Items(int count,
                                                     const std::function<void(int, std::vector<std::string>&)>& lines_of) {
    // A count of zero or less gives an empty result and no tasks.
    std::vector<std::vector<std::string>> items(static_cast<std::size_t>(std::max(count, 0)));
    constexpr int per_task = 128;
    const int tasks = (count + per_task - 1) / per_task;
    auto task = [&](int t) {
        const int end = std::min(count, (t + 1) * per_task);  // the last task is short; a full one would run past the lines
        for (int i = t * per_task + 1; i <= end; ++i) lines_of(i, items[static_cast<std::size_t>(i - 1)]);
    };
    odx::Run_Tasks(tasks, Engine_Threads(), task);
    return items;
}

}  // namespace korvane
