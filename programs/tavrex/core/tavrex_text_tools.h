#pragma once
// Text surgery on fixed-length fields, small value tests and the file-existence check shared
// by the calculator's routines. Every string function returns a text of the length of its
// input (the field's declared length): what an insertion pushes beyond it is cut.
#include <string>

namespace tavrex {

// Every occurrence of `substring` taken out, the rest moved left and blank-filled; the search
// restarts from the left, so occurrences formed by the joining are removed too. A blank
// substring removes single blanks (the words are packed together).
std::string remove_substring(const std::string& input, const std::string& substring);
// The input, or an all-blank text when it holds `substring`.
std::string blank_if_contains(const std::string& input, const std::string& substring);
// Every occurrence of `search` (its trimmed length replaced) by `replacement` at its full
// length; through a marker character when the replacement shares a character with the
// search, so that what was inserted is not searched again.
std::string replace_string(const std::string& input, const std::string& search, const std::string& replacement);
// The same, the marker always the character of code 0.
std::string replace_string_tmp(const std::string& input, const std::string& search, const std::string& replacement);
// One pass only, whatever the replacement holds.
std::string replace_string_simple(const std::string& input, const std::string& search,
                                  const std::string& replacement);

// Letters and , ! ? # ; _ ( ) / \ are alpha; digits, "." and "-" numeric; anything else neither.
void test_alpha_numeric(char character, bool& alpha, bool& numeric);
// n a whole multiple of m (m not zero; 0 is a multiple of every m).
bool test_multiple(int n, int m);
// On/off values of the settings: yes is "1", "y" or "Y" first; no is "0" or "n" first.
bool is_yes_value(const std::string& text);
bool is_no_value(const std::string& text);
float sign_of(float x);
float sign_of_integer(int n);

// `exists` as the file system says for the trimmed name; with a mode beginning "out" a
// missing file is reported (between empty lines, unless the name holds ".gif").
void test_file_exist(const std::string& file_name, bool& exists, const std::string& mode);
// The log that cannot be opened: the message (on the screen, the log being closed), and the
// program ends.
[[noreturn]] void write_log_open_error();

}  // namespace tavrex
