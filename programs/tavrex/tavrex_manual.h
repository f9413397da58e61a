#pragma once
// The keyword manual: one entry per keyword number of the keyword table (a blank line,
// the title, a blank line and the items), shown by HELP/MAN and the user's guide.
#include <array>
#include <string>
#include <vector>

namespace tavrex {

struct manual_entry {
    int number;  // keyword number, 1 to 159
    std::vector<std::string> lines;
};
namespace manual_text {
extern const std::array<manual_entry, 158> entries;
}  // namespace manual_text

struct keyword_manual_type {
    std::array<std::vector<std::string>, 159> lines;  // lines of the entry of keyword number k at [k - 1]
    std::array<int, 159> line_count{};
};
inline keyword_manual_type keyword_manual;

void set_keywords_manual();

}  // namespace tavrex
