/*
 * Copies each manual entry into the slot numbered one lower, so entry 1 fills index 0.
 */
#include "tavrex/tavrex_manual.h"

namespace tavrex {

void set_keywords_manual() {
    for (const auto& e : manual_text::entries) {
        keyword_manual.lines[e.number - 1] = e.lines;
        keyword_manual.line_count[e.number - 1] = static_cast<int>(e.lines.size());
    }
}

}  // namespace tavrex
