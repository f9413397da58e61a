#pragma once
// The final archive CIF of a structure determination: the job CIF of the refinement
// joined with the experimental import.cif, a framed header, the aligned loops and the
// embedded SHELXL files.
#include <string>
#include <vector>

#include "tavrex/core/tavrex_cif_state.h"

namespace tavrex {

// CREATE_ARCHIVE with the names after it: the input list (extensions forced to .cif;
// job.cif and import.cif by default).
void set_archive_inputs(const std::vector<std::string>& names);
// Builds tavrex_archive.cif (tavrex_archive_hkl.cif with the hkl file) and stops.
[[noreturn]] void create_archive_CIF();

// The solvent-masking results file (platon.sqf, platon_sqr.sqf or name.sqz) into the
// CIF item record and the SQUEEZE section of the CIF output.
void READ_SQUEEZE_FILE(const std::string& name);
// Column numbers of the atom-site items of the CIF open on the unit.
void get_atom_site_columns(int unit);
// dd/mm/yy as "dd <French month> 20yy".
std::string date_in_words(const std::string& date);
// Dates written with month abbreviations: 12jan17 gives "12 janvier 2017".
std::string expand_month_in_date(const std::string& date);
std::string expand_month_name(const std::string& month);
std::string complete_year(const std::string& year);
// The value of the first usable "Sample ID" line of import.cif; blank when none.
std::string sample_ID_from_import_file();
// The framed date, experimenter, proposer and sample lines of import.cif; a later line
// replaces an earlier one, the first usable Sample ID line ends the reading.
void read_import_experiment_items(std::string& date, std::string& experimenter, std::string& proposer,
                                  std::string& sample_ID);
// The text after "data_" on the first line of the file that holds it; unchanged when none.
void sample_ID_from_data_line(const std::string& file_name, std::string& sample_ID);
// The current space group from the job CIF: its Hermann-Mauguin symbol, else its Hall
// symbol, else its operators; the job CIF is left open on the CIF input channel.
void get_archive_space_group(const std::string& job);

// The formula without elements of count 0 ("C10 H0 N2" gives "C10 N2").
std::string remove_null_formula_elements(const std::string& formula);

}  // namespace tavrex
