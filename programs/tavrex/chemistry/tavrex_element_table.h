#pragma once
// The calculator's table of the chemical elements: symbols, weights, configurations,
// densities and radii, neutron data, X-ray attenuation for seven anodes and the
// working cross sections of the absorption calculation. Each portion is filled on
// first use under its own flag.
#include <array>
#include <string>
#include <string_view>

namespace tavrex {

struct element_entry {
    float atomic_weight = 0.0f;
    std::string symbol = std::string(4, '\0');  // upper case, 4 characters once filled
    int Z = 0;
    float b_coh = 0.0f;      // 1e-12 cm
    float sigma_inc = 0.0f;  // barns
    float sigma_abs = 0.0f;  // barns, 2200 m/s
    // The working cross sections and the X-ray fields keep the names of the element table's
    // own layout: sigma_coh_work, sigma_inc_work, sigma_abs_work are the neutron_sigma_coh,
    // _inc, _abs of the absorption calculation; mu_rho, sigma_tot, sigma_tot_work are the
    // xray_mu_rho, xray_sigma, xray_sigma_current of the X-ray attenuation table.
    float sigma_coh_work = 0.0f;
    float sigma_inc_work = 0.0f;
    float sigma_abs_work = 0.0f;
    std::array<float, 7> mu_rho{};     // cm2/g, Ag Mo Cu Ni Co Fe Cr; -1 not tabulated
    std::array<float, 7> sigma_tot{};  // barns per atom, same anodes
    float sigma_tot_work = 0.0f;
    std::string electron_config;
    float density = 0.0f;  // g/cm3; g/L for the gaseous elements
    float atomic_radius = 0.0f;
};

constexpr int element_entries = 201;
constexpr int deuterium_entry = 201;
// Entry k is element_data_table[k - 1].
inline std::array<element_entry, element_entries> element_data_table{};
inline bool element_symbols_ready = false;
inline bool element_data_ready = false;
inline bool neutron_tables_filled = false;
inline bool xray_table_filled = false;

void init_element_symbols();
void init_element_data();
void fill_neutron_scattering_data();
void fill_resonance_b_tables();
void fill_xray_attenuation_table();
// Symbols and basic data, each under its first-use flag.
void fill_element_symbols_and_data();
// Symbols and basic data, then the neutron and X-ray portions, each under its flag.
void fill_element_tables();
// The start-up values clear every once-flag; the next user refills.
void clear_element_table_flags();

element_entry& element(int entry);
// Entry number 1 to 201 of a symbol (case ignored, trailing blanks ignored), 0 when none.
int element_number(std::string_view symbol);

// Energy tables of the rare-earth nuclides, number 1 to 14. The directory (names blank-padded
// to 12 characters, row counts) is fixed; the fill writes the values, table after table and
// each column by column: n energies (eV), n b' (fm), n b'' (fm), n |b| (fm).
inline constexpr std::array<std::string_view, 14> resonance_isotope_names{
    "Sm_nat      ", "Sm_149      ", "Eu_nat      ", "Eu_151      ", "Gd_nat      ", "Gd_155      ", "Gd_157      ",
    "Dy_164      ", "Er_nat      ", "Er_167      ", "Yb_nat      ", "Yb_168      ", "Yb_174      ", "Lu_176      "};
inline constexpr std::array<int, 14> resonance_point_counts{50, 50, 60, 60, 66, 90, 100, 11, 60, 60, 40, 40, 11, 50};
constexpr int resonance_value_count = 2992;
inline std::array<float, resonance_value_count> resonance_b_tables{};
// Row 1..n, column 1..4 of nuclide 1..14.
float resonance_b(int number, int row, int column);

// Element part of a species text (before a "+" or "-" past its first character) and
// whether it names an entry of the table.
bool is_element_symbol(const std::string& text, std::string& symbol);
// A species text that holds an atomic number becomes the element symbol ("26" -> "FE",
// "201" -> "D"); numbers above 98 are refused with a message.
bool symbol_from_atomic_number(std::string& text, std::string& symbol);

}  // namespace tavrex
