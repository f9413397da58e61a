#pragma once
// Inputs of the structure-solution programs SIR97, SHELXS/T and SUPERFLIP.
#include <string_view>

namespace tavrex {

// Whether the requirement named by the keyword (CELL, SPGR, FILE or CHEM) is met for
// the program; says what is missing when it is not.
void check_mandatory_keyword(std::string_view keyword, std::string_view program, bool& ok);

void create_SIR_file();
// The same file for the SIR and SIR97 keywords.
void create_SIR_file_for_keyword();
void create_SHELXS_file();
void create_SUPERFLIP_file();
// All three inputs; each program reports its own missing requirement.
void create_files_to_solve();

}  // namespace tavrex
