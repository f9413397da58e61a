/*
 * Turns a user's format text into one bounded, parenthesised group.
 */
#include "tavrex/tavrex_utilities.h"

#include <algorithm>

#include "tavrex/tavrex_messages.h"

namespace tavrex {

std::string remove_quotes_and_brackets(const std::string& input) {
    // The cut comes before the erase, so removed characters count towards the 32.
    std::string s = input.substr(0, 32);
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '\'' || c == '"' || c == '(' || c == ')'; }),
            s.end());
    return ("(" + trim_right(adjust_left(s)) + ")").substr(0, 32);
}

}  // namespace tavrex
