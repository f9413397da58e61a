#pragma once
// Accented Latin-1 letters of the user's texts and their CIF sequences (\'e for e acute).
#include <array>
#include <string>

namespace tavrex {

struct accent_table_type {
    int count = 0;
    std::array<std::string, 14> letter{};    // one Latin-1 byte
    std::array<std::string, 14> sequence{};  // backslash, accent sign, letter
};
inline accent_table_type accent_table;

void set_accent_table();
// The accent table filled under the name the CIF preparation calls it by (it converts no text).
inline void convert_accents_to_HTML() { set_accent_table(); }

}  // namespace tavrex
