#pragma once
// Small text utilities shared by the calculator's readers.
#include <string>

namespace tavrex {

// A format text as given by the user or the settings file: quotes and parentheses removed,
// the rest in one pair of parentheses, 32 characters at most ('(3I4,2F8.2)' gives (3I4,2F8.2)).
std::string remove_quotes_and_brackets(const std::string& input);

}  // namespace tavrex
