#pragma once
// Keywords of the CIF side: CIF output (ACTA, CIF, CREATE_CIF and their _OFF forms),
// READ_CIF, the cell files for other programs and the geometry tables of a read CIF.
#include <string>

namespace tavrex {

// Identification of one keyword; false when the keyword is none of these.
bool identify_cif_tool(const std::string& keyword, int argument_count);
// Runs an identified keyword; false when the keyword is none of these.
bool run_cif_tool(const std::string& keyword);

// A new tavrex.cif holds none of the blocks written once per file yet.
void new_CIF_output_file();
// CIF output for the rest of the run: tavrex.cif opened with its banner and data block name
// (a file already open is kept).
void open_CIF_result_file();

}  // namespace tavrex
