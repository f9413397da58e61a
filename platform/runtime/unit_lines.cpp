/*
 * Finds a unit's line number by counting the line ends from the start of its file up to the unit's
 * byte offset, one block at a time.
 */
#include "runtime/unit_lines.h"

#include <unistd.h>

#include <algorithm>
#include <array>

#include "runtime/unit_table.h"

namespace rt {

long long line_number(int unit) {
    IoResult r;
    const detail::Unit* u = detail::unit_for(unit, detail::Mode::none, r);
    if (u == nullptr || u->file == nullptr || u->preconnected || u->offset < 0) return -1;
    const int fd = ::fileno(u->file);
    std::array<char, 65536> buffer;
    long long lines = 0, at = 0;
    // Starting as a line end makes an offset of 0 give 0 lines.
    char last = '\n';
    while (at < u->offset) {
        const auto want = static_cast<std::size_t>(std::min<long long>(u->offset - at, buffer.size()));
        // pread leaves the descriptor's position alone, so counting does not disturb later reads.
        const ssize_t got = ::pread(fd, buffer.data(), want, static_cast<off_t>(at));
        if (got <= 0) return -1;
        lines += std::count(buffer.data(), buffer.data() + got, '\n');
        last = buffer[static_cast<std::size_t>(got - 1)];
        at += got;
    }
    // A last record without its line end is a line too.
    return last == '\n' ? lines : lines + 1;
}

}  // namespace rt
