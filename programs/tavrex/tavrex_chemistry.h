#pragma once
// Chemical content of the cell (SFAC and UNIT, CONT, CHEM, ZUNIT) and what follows from
// it: element numbers, atomic densities, formula, molecular weight and crystal density.
#include <string>
#include <vector>

namespace tavrex {

constexpr int max_species = 1000;

struct chemical_content_type {
    int species_count = 0;
    std::vector<std::string> species_symbol;  // 6 characters each
    std::vector<float> species_in_cell;
    std::vector<float> species_in_formula;
    std::vector<int> species_element;  // entry of element_data_table, 0 while unknown
    std::vector<float> species_atomic_density;  // atoms per cm3
    float Z_unit = 1.0f;  // formula units per cell
    int Z_unit_int = 1;
    bool keyword_ZUNIT = false;
    bool keyword_SFAC_UNIT = false, keyword_CONT = false, keyword_CHEM = false;
    std::string content_text = "?";
    std::string molecular_formula = "?";
    float formula_weight = 0.0f;
    int electron_count = 0;
    int non_H_count = 0;
    float crystal_density = 0.0f;
};
inline chemical_content_type chemical_content;

// Start values; the species of an earlier content stay in the lists.
void reset_chemical_content();
bool content_given();

// The content keywords of a keyword line; false when the line holds none of them.
bool identify_content_keyword(const std::string& line);
void DECODE_CHEM_STRING(std::string formula, int count);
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
