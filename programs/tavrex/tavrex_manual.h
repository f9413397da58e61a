#pragma once
// The keyword manual: one entry per keyword number of the keyword table, read by the
// keyword help (MAN, HELP) and the HTML guide.
#include <array>
#include <string>
#include <string_view>

#include "tavrex/tavrex_state.h"

namespace tavrex {

constexpr int manual_entry_lines = 100;

struct keyword_manual_type {
    // lines[k-1][j-1]: line j of the entry of keyword number k, without trailing blanks.
    std::array<std::array<std::string, manual_entry_lines>, keyword_count> lines{};
    std::array<int, keyword_count> line_count{};  // 0: no entry under that number
};
inline keyword_manual_type keyword_manual;

// Stores every entry; calling it again stores the same content.
void set_keywords_manual();
// Keyword number whose entry the help request of `name` writes; 0 for no keyword.
int help_keyword_number(std::string_view name);

}  // namespace tavrex
