#pragma once
// Input files for other programs written from the current structure: the 3-D viewer
// file, the keyword structure file, the SHELX instruction file, the control file of the
// refinement engine and the TIDY input.
#include <string>
#include <string_view>

#include "tavrex/structure/tavrex_symmetry.h"

namespace tavrex {

// input_name: the structure file the data came from; source_tag: its kind ("CIF", "INS",
// "PCR" or its extension). They name the file written.
void create_kvs_file(std::string_view input_name, std::string_view source_tag);
void create_CFL_file(std::string_view input_name, std::string_view source_tag);
void create_INS_file(std::string_view input_name, std::string_view source_tag);
void create_PCR_file(std::string_view input_name, std::string_view source_tag);
void create_TIDY_file(std::string_view input_name, std::string_view source_tag);

// 1-based species number whose SFAC element or species symbol is the symbol; 0 for none.
int get_SFAC_number(std::string_view symbol);

}  // namespace tavrex
