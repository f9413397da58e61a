#pragma once
// Blank trims of the kit's texts (field contents, file names, filter patterns). Only the
// blank (code 32) counts. The kit sits below the library and so keeps its own pair; the
// library's fixed-text helpers (text/fixed_text.h) behave the same.
#include <cstddef>
#include <string>
#include <string_view>

namespace gui::ktext {

// The text without its leading blanks.
inline std::string_view skip_blanks(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

// The text without its trailing blanks: a fixed-length title as a window manager shows it.
inline std::string trim(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return std::string(s.substr(0, n));
}

// The text without its leading and trailing blanks.
inline std::string adjustl(std::string_view s) { return trim(skip_blanks(s)); }

}  // namespace gui::ktext
