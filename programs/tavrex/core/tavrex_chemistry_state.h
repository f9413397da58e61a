#pragma once
// The chemical content of the cell: species, their counts, the formula and what the
// content steps derive from it.
#include <string>
#include <vector>

namespace tavrex {

struct chemical_content_type {
    int species_count = 0;
    std::vector<std::string> species_symbol;  // 6 characters each
    std::vector<float> species_in_cell;
    std::vector<float> species_in_formula;
    std::vector<int> species_element;  // entry of element_data_table, 0 while unknown
    std::vector<float> species_atomic_density;  // atoms per cm3
    float Z_unit = 1.0f;  // formula units per cell, divisor of the cell content
    int Z_unit_int = 1;     // the same as a whole number: non-hydrogen count and density
    bool keyword_ZUNIT = false;
    bool keyword_SFAC_UNIT = false, keyword_CONT = false, keyword_CHEM = false;
    std::string content_text = "?";
    std::string molecular_formula = "?";
    float formula_weight = 0.0f;
    int electron_count = 0;
    int non_H_count = 0;
    float crystal_density = 0.0f;
    // The content was given per formula unit (CHEM): species_in_formula is already set.
    bool formula_given() const { return keyword_CHEM; }
};
inline chemical_content_type chemical_content;

// The species of a structure file and their numbers in the cell as the content given by SFAC/UNIT.
void take_species_content(const std::vector<std::string>& symbols, const std::vector<float>& numbers);

}  // namespace tavrex
