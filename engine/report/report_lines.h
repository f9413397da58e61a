#pragma once
// Formatted records of the final report kept as lines, so that one block can go to
// several listings and be compared whole in tests.
#include <string>
#include <string_view>
#include <vector>

#include "runtime/format.h"

namespace korvane {

// The records of one formatted write ('/' and reversion start new ones).
template <class... A>
std::vector<std::string> Format_Lines(std::string_view fmt, const A&... a) {
    std::vector<std::string> records;
    const std::vector<rt::OutItem> items = rt::out_items(a...);
    rt::format_records(fmt, items, records);
    return records;
}

inline void Append_Lines(std::vector<std::string>& to, const std::vector<std::string>& lines) {
    to.insert(to.end(), lines.begin(), lines.end());
}

// Each line as one record of the unit (nothing when the unit is below 1).
inline void Write_Lines(int unit, const std::vector<std::string>& lines) {
    if (unit < 1) return;
    for (const std::string& l : lines) rt::write_record(unit, l);
}

// A text cut or filled with blanks to n characters (a fixed-width text field).
inline std::string Padded_Text(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

// A text without its trailing blanks.
inline std::string Trimmed_Text(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace korvane
