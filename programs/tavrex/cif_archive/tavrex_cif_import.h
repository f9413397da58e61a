#pragma once
// Single items of the import CIF (import.cif) of a data collection, read by data name at
// the start of a line, for the reflection-file reader, which calls them in this order:
// wavelength, cell, UB matrix, (cell volume), crystal system, other items, H-M symbol,
// and the positioning on the first reflection line.
#include <array>
#include <string>

namespace tavrex {

constexpr int import_CIF_unit = 12;

// Reads on from where the file stands.
void GET_WAVELENGTH_FROM_CIF_FILE(int unit, float& wavelength);
// The six cell items with their deviations; also their texts in the CIF item record.
// A missing item or an unreadable file stops the program.
void GET_CELL_PARAMETERS_FROM_CIF_FILE(int unit, std::array<float, 6>& cell, std::array<float, 6>& sigma);
// 10.1234(5) gives 10.1234 and 0.0005; 120(3) gives 120 and 3; without "(" sigma is kept.
// False, value and sigma unchanged, when the text holds no number.
bool GET_CELL_PARAM(const std::string& text, float& value, float& sigma, const std::string& label);
// UB(1,1), UB(2,1), ... UB(3,3), stored by columns; with the last one the matrix becomes the
// calculator's orientation matrix and UB_given() is set.
void GET_UB_MATRIX_FROM_CIF_FILE(int unit, std::array<float, 9>& UB);
// TRIC, MONO, ORTHO, TETRA, TRIG, HEXA or CUB from _symmetry_cell_setting; unchanged otherwise.
void GET_CRYSTAL_SYSTEM_FROM_CIF_FILE(int unit, std::string& code);
void GET_CIF_PARAMETERS_FROM_CIF_FILE(int unit);
void GET_H_M_FROM_CIF_FILE(int unit, std::string& symbol);
// Leaves the file on the first reflection line; true when the reflections carry the
// Nonius direction cosines.
void READ_LINES_BEFORE_HKL(int unit, bool& has_direction_cosines);

}  // namespace tavrex
