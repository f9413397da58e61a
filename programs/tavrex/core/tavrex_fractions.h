#pragma once
// The fraction tables of coordinates and of the propagation vector, and the readers that take
// one coordinate word, or the nine elements of a matrix, off the front of an argument text.
#include <string>
#include <vector>

#include "tavrex/core/tavrex_matrix_tools.h"

namespace tavrex {

struct fraction_entry {
    std::string positive;  // "1/2" ...
    std::string negative;  // "-1/2" ...
    float value = 0.0f;
};

// Eleven fractions of the atom coordinates: 1/2 1/3 2/3 1/4 3/4 1/6 5/6 1/8 3/8 5/8 7/8.
const std::vector<fraction_entry>& atom_fraction_table();
// Thirty-five fractions of the propagation vector and of the matrices, filled by set_fraction_tables.
inline std::vector<fraction_entry> qvec_fraction_table;
void set_fraction_tables();

// Takes the first blank-separated word off `text` (at most 32 characters) and reads it: a
// fraction of the table by its text, else a number or a fraction p/q. A leading "+" is dropped
// when `drop_plus`. False when the word is neither; the value is then 0.
bool read_fraction_word(std::string& text, const std::vector<fraction_entry>& table, bool drop_plus, float& value);

// Nine elements, row by row, off the front of `text`, with the fractions of qvec_fraction_table;
// false (and `m` unchanged) when an element does not read.
bool read_matrix_with_fractions(std::string& text, Real33& m);
// The nine elements of a matrix keyword from its argument text: with the fractions when the
// text holds a "/", else the first nine words as reals; false when an element does not read.
bool read_nine_matrix_elements(const std::string& argument_text, Real33& m);

// x, y, z and the optional B and occupancy of the last atom off the front of `text`.
bool GET_ATOM_COORD(std::string& text);

}  // namespace tavrex
