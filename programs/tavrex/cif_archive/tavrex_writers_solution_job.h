#pragma once
// The SHELXL job file made from the result file of a structure solution (SHELXS, SHELXT
// or SIR), with the cell and its uncertainties of the experiment's struct.cif.
#include <string>

namespace tavrex {

void create_INS_file_from_solve();

// Folder of the calculator's run (its job name: get_job_from_folder of tavrex_cif_completion.h).
std::string get_current_folder();

}  // namespace tavrex
