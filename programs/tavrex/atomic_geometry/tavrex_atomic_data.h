#pragma once
// Atomic data listings of the calculator: free-ion magnetism of 3d and 4f ions (MAG).
#include <array>
#include <string>
#include <vector>

namespace tavrex {

struct mag_3d_ion_record {
    std::string ion, ec, level, g, p_calc_g, S, p_calc_S, p_exp;
};
struct mag_4f_ion_record {
    std::string ion, ec, level, L, S, J, g, p, gJ;
};
inline std::array<mag_3d_ion_record, 13> mag_3d_ion_table{};
inline std::array<mag_4f_ion_record, 13> mag_4f_ion_table{};
inline bool mag_ion_tables_ready = false;
void init_mag_3d_ions();
void init_mag_4f_ions();

// Ion of the MAG keyword, at most 4 characters ("Mn3+"); blank for every row.
inline std::string mag_ion;
void write_mag_ion_features();

// Elements and ions of the MENDEL keyword (up to 50, 4 characters each) and its PLOT flag.
struct mendel_symbols_type {
    std::vector<std::string> symbols;
    bool plot = false;
};
inline mendel_symbols_type mendel_symbols;
// Features of every element of mendel_symbols: the chemical table, the X-ray form factor
// and the anomalous-dispersion terms.
void write_atomic_features();
void write_atomic_features_from__ODX(const std::string& element);
void write_atomic_features_from_atome_module(const std::string& element);
void write_X_rays_scatt_factors(const std::string& element);
void write_X_rays_anomalous_factors(const std::string& element);
// "Cu+2" -> "Cu", "Fe3+" -> "Fe" (the digit 0 is kept); "FE3+" -> "Fe3+" for display.
std::string strip_charge(const std::string& text);
std::string capitalise_symbol(const std::string& text);

// Effective ionic radii (495 rows) filled on first use, and the ion of the SHANNON keyword
// (element, sign, charge: "MN+2"; a prefix selects every row that begins with it).
struct shannon_radius_record {
    std::string ion, ec, CN, SP;
    float CR = 0.0f, IR = 0.0f;
};
inline std::vector<shannon_radius_record> shannon_radii_table;
inline bool shannon_table_ready = false;
void init_shannon_table();
inline std::string shannon_ion;
void write_shannon_radii();

// Keywords of this family: identification stores the arguments, run does the work.
bool identify_atomic_data_tool(const std::string& keyword, int argument_count);
bool run_atomic_data_tool(const std::string& keyword);

}  // namespace tavrex
