#pragma once
// Keywords of the CIF side: CIF output (ACTA, CIF, CREATE_CIF and their _OFF forms),
// READ_CIF, the cell files for other programs and the geometry tables of a read CIF.
#include <string>

namespace tavrex {

// Identification of one keyword; false when the keyword is none of these.
bool identify_cif_tool(const std::string& keyword, int argument_count);
// Runs an identified keyword; false when the keyword is none of these.
bool run_cif_tool(const std::string& keyword);

// The CIF sections that the space-group information writes while CIF output is on: the
// cell box and group, the cell with its deviations, the measurement range and the atoms.
void write_space_group_info_CIF();
// A new tavrex.cif holds none of the blocks written once per file yet.
void new_CIF_output_file();

}  // namespace tavrex
