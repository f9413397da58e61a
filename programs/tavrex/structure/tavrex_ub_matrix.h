#pragma once
// The orientation (UB) matrix given with UB_MATRIX or read from a diffractometer file,
// and its listing with the cell deduced from it.
#include <string>

namespace tavrex {

// Lists the matrix and the library's cell listing; the direct cell becomes the current cell.
void write_UB_matrix();

bool identify_ub_matrix_keyword(const std::string& keyword, int argument_count);
bool run_ub_matrix_keyword(const std::string& keyword);

}  // namespace tavrex
