#pragma once
// Chemical content of the cell (SFAC and UNIT, CONT, CHEM, ZUNIT) and what follows from
// it: element numbers, atomic densities, formula, molecular weight and crystal density.
#include <string>
#include <vector>

#include "tavrex/core/tavrex_chemistry_state.h"

namespace tavrex {

constexpr int max_species = 1000;
// The line read after SFAC in a keyword file (its UNIT line).
inline std::string sfac_unit_line;

// Start values; the species of an earlier content stay in the lists.
void reset_chemical_content();
bool content_given();

// The content keywords of a keyword line; false when the line holds none of them.
bool identify_content_keyword(const std::string& line);
// The species of a formula of count words into the chemical content, up to the end or a
// word it cannot read (whose message it writes). The formula gets its blanks inserted in
// place; count: its words in, after insertion out.
void DECODE_CHEM_STRING(std::string& formula, int& count);
// A digit, '.' or '-': a character a formula's numbers are made of.
bool numeric_character(char ch);
void INSERT_BLANK(std::string& formula, int& count);
void build_content_string();

void atomic_identification();
void atomic_density_calculation();
void molecular_weight();
void density_calculation();
// The chemistry steps that follow a content keyword, each under its condition.
void run_content_steps();
// Z that gives a density of about 1.5 g/cm3 for the known formula; the cell content follows.
void estimate_Z_unit();

}  // namespace tavrex
