#pragma once
// Identification and execution of the structure keywords (cell, space group, atoms,
// wavelength) and of the symmetry, transformation, cell and pattern tools.
#include <string>
#include <string_view>

namespace tavrex {

// Structure-description keywords of a keyword line; false when the keyword is none of them.
bool identify_structure_description(const std::string& line);
// Tool keywords of identification_keywords; false when the keyword is none of them.
bool identify_structure_tool(const std::string& keyword, int argument_count);
// MAT and its synonyms, whose steps include those of the reflection file and the writers.
bool is_matrix_keyword(const std::string& keyword);
// Runs the tool of an identified keyword; false when the keyword is none of them.
bool run_structure_tool(const std::string& keyword);

// The SHELX input of a keyword file read whole (start menu), the first of its steps.
void run_structure_file_input();
// WRITE_CELL of a keyword file: the cell with its metrics or its volume.
void run_write_cell_step();

// The beam of a wavelength without BEAM: X-rays, the anode recognised from the wavelength.
void INCIDENT_BEAM();

// Whether the argument words of a structure-description line read in free format; when
// they do not, the error line is written.
bool cfl_arguments_read(const std::string& line);
// The keyword and argument texts of a structure-description line into cfl_keyword_input.
void fill_cfl_keyword_input(const std::string& line);
// Three components of the propagation vector off the front of `text` (fractions such as 1/3
// or -10/9 allowed); false when one does not read.
bool GET_QVEC_COORD(std::string& text);

}  // namespace tavrex
