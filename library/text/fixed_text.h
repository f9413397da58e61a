#pragma once
// Small helpers for texts handled as blank-padded fields: only the blank (code 32)
// counts as a blank, trailing blanks are not significant.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace odx::ftext {

// Position after the last non-blank character (0 for an all-blank text).
inline std::size_t len_trim(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return n;
}

inline std::string_view trim_right(std::string_view s) { return s.substr(0, len_trim(s)); }

// Drops the leading blanks (the field's padding moves to its end, where it is not kept).
inline std::string_view skip_blanks(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

// Left-adjusted text without trailing blanks.
inline std::string adjustl(std::string_view s) { return std::string(trim_right(skip_blanks(s))); }

inline bool is_blank(std::string_view s) { return len_trim(s) == 0; }

// Equality after padding the shorter text with blanks.
inline bool equal_padded(std::string_view a, std::string_view b) { return trim_right(a) == trim_right(b); }

// The text cut or padded to n characters, then stripped of trailing blanks.
inline std::string fit(std::string_view s, std::size_t n) {
    return std::string(trim_right(s.substr(0, n < s.size() ? n : s.size())));
}

// The text cut or blank-padded to exactly n characters: a fixed-width field as written.
inline std::string pad(std::string_view s, std::size_t n) {
    std::string t(s.substr(0, n < s.size() ? n : s.size()));
    t.resize(n, ' ');
    return t;
}

// The text without its trailing blanks, as a string of its own.
inline std::string trimmed(std::string_view s) { return std::string(trim_right(s)); }

// Texts of free-form files, where other characters pad as well (tabs, the carriage return
// of a line from another system): the characters of set cut from the end, from the start,
// or from both ends.
inline std::string_view strip_right(std::string_view s, std::string_view set) {
    return s.substr(0, s.find_last_not_of(set) + 1);  // npos + 1 is 0: all of s is cut
}
inline std::string_view strip_left(std::string_view s, std::string_view set) {
    const std::size_t b = s.find_first_not_of(set);
    return s.substr(b == std::string_view::npos ? s.size() : b);
}
inline std::string_view strip(std::string_view s, std::string_view set) {
    return strip_right(strip_left(s, set), set);
}

// Concatenation of texts (avoids chains of operator+ on temporaries).
inline std::string cat(std::initializer_list<std::string_view> parts) {
    std::size_t n = 0;
    for (auto p : parts) n += p.size();
    std::string s;
    s.reserve(n);
    for (auto p : parts) s.append(p);
    return s;
}

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace odx::ftext
