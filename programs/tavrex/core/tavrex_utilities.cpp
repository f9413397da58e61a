#include "tavrex/core/tavrex_utilities.h"

#include <algorithm>
#include <cmath>

#include "runtime/format.h"
#include "tavrex/core/tavrex_messages.h"

namespace tavrex {

std::string remove_quotes_and_brackets(const std::string& input) {
    std::string s = input.substr(0, 32);
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '\'' || c == '"' || c == '(' || c == ')'; }),
            s.end());
    return ("(" + trim_right(s) + ")").substr(0, 32);
}

bool read_whole_real(std::string_view word, float& value) {
    float v = 0.0f;
    std::string w(word);
    if (w.empty()) return false;
    // A list-directed read stops at a slash or comma: a word must be one number whole.
    if (w.find_first_of("/,") != std::string::npos) return false;
    // NaN and the infinities are no values of a keyword.
    if (!rt::read_list_from(w, v).ok() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool read_whole_integer(std::string_view word, int& value) {
    int v = 0;
    const std::string w(word);
    if (w.empty() || w.find_first_of("./,") != std::string::npos) return false;
    if (!rt::read_list_from(w, v).ok()) return false;
    value = v;
    return true;
}

bool read_real_or_fraction(std::string_view word, float& value) {
    std::string w(word);
    auto slash = w.find('/');
    if (slash == std::string::npos) return read_whole_real(w, value);
    float num = 0.0f, den = 0.0f;
    // a zero denominator would store an infinite value
    if (!read_whole_real(w.substr(0, slash), num) || !read_whole_real(w.substr(slash + 1), den) || den == 0.0f) return false;
    value = num / den;
    return true;
}

}  // namespace tavrex
