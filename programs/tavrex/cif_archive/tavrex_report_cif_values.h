#pragma once
// Values of the archive CIF quoted by the structural report: single items kept as the
// file writes them (uncertainties in parentheses included), the symmetry-operator loop,
// the data-block name and two facts about the file.
#include <string>
#include <string_view>
#include <vector>

namespace tavrex {

// Texts that the CIF item record of the CIF side does not hold as texts; "?" while unknown.
struct report_CIF_texts_type {
    std::string space_group_name_HM = "?";
    std::string space_group_IT_number = "?";
    std::string cell_measurement_reflns_used = "?";
    std::string cell_measurement_theta_min = "?", cell_measurement_theta_max = "?";
    std::string exptl_crystal_size_max = "?", exptl_crystal_size_mid = "?", exptl_crystal_size_min = "?";
    std::string exptl_absorpt_correction_type = "?";
    std::string exptl_absorpt_correction_T_min = "?", exptl_absorpt_correction_T_max = "?";
};
inline report_CIF_texts_type report_CIF_texts;

constexpr int max_CIF_symmetry_operators = 192;

// The archive CIF of the report ("archive.cif" unless named) and what its reading found.
inline std::string archive_CIF_file;
inline std::string CIF_data_block;                  // after "data_", 32 characters
inline std::vector<std::string> CIF_symmetry_operators;  // numbered from 1 at [0]
inline bool CIF_from_WinGX = false;
inline bool SQUEEZE_applied = false;

// The text kept for a CIF item of the report (any of its names, in any case); null for an
// item the report does not keep or one that only marks the file (operator loop, SQUEEZE).
std::string* CIF_parameter(std::string_view item_name);

// Reads archive_CIF_file once from top to bottom; a missing file ends the program. False,
// after the message, when a line of the file could not be read (an input error of the run).
bool get_CIF_parameter();

}  // namespace tavrex
