#pragma once
// Paragraphs of the structural report: the cell parameters of the crystal system, and the
// crystal study of a structure measured on the X2S benchtop diffractometer.
#include <string_view>

namespace tavrex {

// kind "HTML" or "LATEX"; the volume piece ends without ending its line.
void report_cell_parameters(std::string_view kind);
// device "X2S": the HTML form and then the LaTeX form, as the report flags ask.
void report_crystal_study(std::string_view device);

}  // namespace tavrex
