#pragma once
// Small text utilities shared by the calculator's readers.
#include <string>
#include <string_view>

namespace tavrex {

// A format text as given by the user or the settings file: quotes and parentheses removed,
// the rest in one pair of parentheses, 32 characters at most ('(3I4,2F8.2)' gives (3I4,2F8.2)).
std::string remove_quotes_and_brackets(const std::string& input);

// A real read by list-directed rules from one word that must be one number whole (no
// slash, no comma); false, and the value unchanged, otherwise.
bool read_whole_real(std::string_view word, float& value);
// An integer read the same way from one word that must be one integer whole (no decimal
// point, slash or comma); false, and the value unchanged, otherwise.
bool read_whole_integer(std::string_view word, int& value);
// Reading helpers shared by the tools: a real or a fraction such as 1/2.
bool read_real_or_fraction(std::string_view word, float& value);

}  // namespace tavrex
