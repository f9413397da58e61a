/*
 * Fills and searches the shared element table, whose entries are numbered from 1, with deuterium
 * kept apart at 201. Constant rows are copied into it on first use, and a ready flag for each
 * group of data keeps later calls from copying again. Symbols are held in capitals padded to four
 * characters, and the search depends on that form. The symbol table must therefore be filled
 * before a symbol or an atomic number is looked up. The resonance tables lie end to end in one
 * flat array, and filling and reading share the same offset rule.
 */
#include "tavrex/chemistry/tavrex_element_table.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_keywords.h"

#include "runtime/format.h"
#include "scattering/element_tables.h"
#include "text/string_utilities.h"
#include "tavrex/core/tavrex_messages.h"

namespace tavrex {

namespace {

// One constant row of the table. entry is the place in element_data_table, not always the atomic
// number: D stands at 201 but has Z = 1.
struct basic_row {
    int entry;
    const char* symbol;
    float weight, density, radius;
    const char* configuration;
};

// Weights (g/mol), densities (g/cm3, g/L for the gases), atomic radii (A) and
// ground-state configurations; zeros where none is tabulated.
constexpr basic_row basic_rows[] = {
    {1, "H", 1.0079f, 0.0899f, 0.78f, "1s1"},
    {2, "He", 4.0026f, 0.1787f, 1.28f, "1s2"},
    {3, "Li", 6.941f, 0.53f, 1.52f, "1s2 2s1"},
    {4, "Be", 9.01218f, 1.85f, 1.13f, "1s2 2s2"},
    {5, "B", 10.81f, 2.34f, 0.83f, "1s2 2s2 2p1"},
    {6, "C", 12.011f, 2.62f, 0.65f, "1s2 2s2 2p2"},
    {7, "N", 14.0067f, 1.251f, 0.71f, "1s2 2s2 2p3"},
    {8, "O", 15.9994f, 1.429f, 0.47f, "1s2 2s2 2p4"},
    {9, "F", 18.998404f, 1.696f, 0.71f, "1s2 2s2 2p5"},
    {10, "Ne", 20.179f, 0.901f, 0.36f, "1s2 2s2 2p6"},
    {11, "Na", 22.98977f, 0.97f, 1.54f, "[Ne] 3s1"},
    {12, "Mg", 24.305f, 1.74f, 1.6f, "[Ne] 3s2"},
    {13, "Al", 26.98154f, 2.7f, 1.43f, "[Ne] 3s2 3p1"},
    {14, "Si", 28.0855f, 2.33f, 1.17f, "[Ne] 3s2 3p2"},
    {15, "P", 30.97376f, 1.82f, 0.93f, "[Ne] 3s2 3p3"},
    {16, "S", 32.06f, 2.07f, 1.04f, "[Ne] 3s2 3p4"},
    {17, "Cl", 35.453f, 3.17f, 0.78f, "[Ne] 3s2 3p5"},
    {18, "Ar", 39.9484f, 1.784f, 1.74f, "[Ne] 3s2 3p6"},
    {19, "K", 39.0983f, 0.86f, 2.27f, "[Ar] 4s1"},
    {20, "Ca", 40.08f, 1.55f, 1.97f, "[Ar] 4s2"},
    {21, "Sc", 44.9559f, 3.0f, 1.61f, "[Ar] 3d1 4s2"},
    {22, "Ti", 47.905f, 4.5f, 1.44f, "[Ar] 3d2 4s2"},
    {23, "V", 50.9415f, 5.8f, 1.32f, "[Ar] 3d3 4s2"},
    {24, "Cr", 51.996f, 7.19f, 1.25f, "[Ar] 3d5 4s1"},
    {25, "Mn", 54.938f, 7.43f, 1.24f, "[Ar] 3d5 4s2"},
    {26, "Fe", 55.847f, 7.86f, 1.24f, "[Ar] 3d6 4s2"},
    {27, "Co", 58.9332f, 8.9f, 1.25f, "[Ar] 3d7 4s2"},
    {28, "Ni", 58.7f, 8.9f, 1.24f, "[Ar] 3d8 4s2"},
    {29, "Cu", 63.546f, 8.96f, 1.28f, "[Ar] 3d10 4s1"},
    {30, "Zn", 65.38f, 7.14f, 1.33f, "[Ar] 3d10 4s2"},
    {31, "Ga", 69.72f, 5.91f, 1.22f, "[Ar] 3d10 4s2 4p1"},
    {32, "Ge", 72.59f, 5.32f, 1.23f, "[Ar] 3d10 4s2 4p2"},
    {33, "As", 74.9216f, 5.72f, 1.21f, "[Ar] 3d10 4s2 4p3"},
    {34, "Se", 78.96f, 4.8f, 2.15f, "[Ar] 3d10 4s2 4p4"},
    {35, "Br", 79.904f, 3.12f, 0.96f, "[Ar] 3d10 4s2 4p5"},
    {36, "Kr", 83.8f, 3.74f, 0.88f, "[Ar] 3d10 4s2 4p6"},
    {37, "Rb", 85.4678f, 1.53f, 2.48f, "[Kr] 5s1"},
    {38, "Sr", 87.62f, 2.6f, 2.15f, "[Kr] 5s2"},
    {39, "Y", 88.9059f, 4.5f, 1.81f, "[Kr] 4d1 5s2"},
    {40, "Zr", 91.22f, 6.49f, 1.6f, "[Kr] 4d2 5s2"},
    {41, "Nb", 92.9064f, 8.55f, 1.43f, "[Kr] 4d4 5s1"},
    {42, "Mo", 95.94f, 10.2f, 1.36f, "[Kr] 4d5 5s1"},
    {43, "Tc", 98.0f, 11.5f, 1.36f, "[Kr] 4d5 5s2"},
    {44, "Ru", 101.07f, 12.2f, 1.34f, "[Kr] 4d7 5s1"},
    {45, "Rh", 102.9055f, 12.4f, 1.34f, "[Kr] 4d8 5s1"},
    {46, "Pd", 106.4f, 12.0f, 1.38f, "[Kr] 4d10"},
    {47, "Ag", 107.868f, 10.5f, 1.44f, "[Kr] 4d10 5s1"},
    {48, "Cd", 112.41f, 8.65f, 1.49f, "[Kr] 4d10 5s2"},
    {49, "In", 114.82f, 7.31f, 1.63f, "[Kr] 4d10 5s2 5p1"},
    {50, "Sn", 118.69f, 7.3f, 1.4f, "[Kr] 4d10 5s2 5p2"},
    {51, "Sb", 121.75f, 6.68f, 1.82f, "[Kr] 4d10 5s2 5p3"},
    {52, "Te", 127.6f, 6.24f, 1.43f, "[Kr] 4d10 5s2 5p4"},
    {53, "I", 126.9045f, 4.92f, 1.12f, "[Kr] 4d10 5s2 5p5"},
    {54, "Xe", 131.3f, 5.89f, 2.18f, "[Kr] 4d10 5s2 5p6"},
    {55, "Cs", 132.9024f, 1.87f, 2.65f, "[Xe] 6s1"},
    {56, "Ba", 137.33f, 3.5f, 2.17f, "[Xe] 6s2"},
    {57, "La", 138.9055f, 6.7f, 1.88f, "[Xe] 5d1 6s2"},
    {58, "Ce", 140.12f, 6.78f, 1.83f, "[Xe] 4f1 5d1 6s2"},
    {59, "Pr", 140.9077f, 6.77f, 1.83f, "[Xe] 4f3 5d0 6s2"},
    {60, "Nd", 144.24f, 7.0f, 1.82f, "[Xe] 4f4 5d0 6s2"},
    {61, "Pm", 145.0f, 6.475f, 1.81f, "[Xe] 4f5 5d0 6s2"},
    {62, "Sm", 150.4f, 7.54f, 1.8f, "[Xe] 4f6 5d0 6s2"},
    {63, "Eu", 151.96f, 5.26f, 2.04f, "[Xe] 4f7 5d0 6s2"},
    {64, "Gd", 157.25f, 7.89f, 1.8f, "[Xe] 4f7 5d1 6s2"},
    {65, "Tb", 158.9254f, 8.27f, 1.78f, "[Xe] 4f9 5d0 6s2"},
    {66, "Dy", 162.5f, 8.54f, 1.77f, "[Xe] 4f10 5d0 6s2"},
    {67, "Ho", 164.9304f, 8.8f, 1.77f, "[Xe] 4f11 5d0 6s2"},
    {68, "Er", 167.26f, 9.05f, 1.76f, "[Xe] 4f12 5d0 6s2"},
    {69, "Tm", 168.9342f, 9.33f, 1.75f, "[Xe] 4f13 5d0 6s2"},
    {70, "Yb", 173.04f, 6.98f, 1.94f, "[Xe] 4f14 5d0 6s2"},
    {71, "Lu", 174.967f, 9.84f, 1.73f, "[Xe] 4f14 5d1 6s2"},
    {72, "Hf", 178.49f, 13.1f, 1.56f, "[Xe] 4f14 5d2 6s2"},
    {73, "Ta", 180.9479f, 16.6f, 1.43f, "[Xe] 4f14 5d3 6s2"},
    {74, "W", 183.85f, 19.3f, 1.37f, "[Xe] 4f14 5d4 6s2"},
    {75, "Re", 186.207f, 21.0f, 1.38f, "[Xe] 4f14 5d5 6s2"},
    {76, "Os", 190.2f, 22.4f, 1.35f, "[Xe] 4f14 5d6 6s2"},
    {77, "Ir", 192.22f, 22.5f, 1.36f, "[Xe] 4f14 5d7 6s2"},
    {78, "Pt", 195.09f, 21.4f, 1.38f, "[Xe] 4f14 5d9 6s1"},
    {79, "Au", 196.9665f, 19.3f, 1.44f, "[Xe] 4f14 5d10 6s1"},
    {80, "Hg", 200.59f, 13.53f, 1.6f, "[Xe] 4f14 5d10 6s2"},
    {81, "Tl", 204.37f, 11.85f, 1.7f, "[Xe] 4f14 5d10 6s2 6p1"},
    {82, "Pb", 207.2f, 11.4f, 1.75f, "[Xe] 4f14 5d10 6s2 6p2"},
    {83, "Bi", 208.9804f, 9.8f, 1.55f, "[Xe] 4f14 5d10 6s2 6p3"},
    {84, "Po", 209.0f, 9.4f, 1.67f, "[Xe] 4f14 5d10 6s2 6p4"},
    {85, "At", 210.0f, 0.0f, 0.0f, "[Xe] 4f14 5d10 6s2 6p5"},
    {86, "Rn", 222.0f, 9.91f, 1.32f, "[Xe] 4f14 5d10 6s2 6p6"},
    {87, "Fr", 223.0f, 0.0f, 2.7f, "[Rn] 7s1"},
    {88, "Ra", 226.0f, 5.0f, 2.23f, "[Rn] 7s2"},
    {89, "Ac", 227.0278f, 10.07f, 1.88f, "[Rn] 6d2 7s1"},
    {90, "Th", 232.0381f, 11.7f, 1.8f, "[Rn] 5f0 6d2 7s2"},
    {91, "Pa", 231.0359f, 15.4f, 1.61f, "[Rn] 5f2 6d1 7s2"},
    {92, "U", 238.029f, 18.9f, 1.39f, "[Rn] 5f3 6d1 7s2"},
    {93, "Np", 237.0482f, 20.4f, 1.31f, "[Rn] 5f4 6d1 7s2"},
    {94, "Pu", 244.0f, 19.8f, 1.51f, "[Rn] 5f6 6d0 7s2"},
    {95, "Am", 243.0f, 13.6f, 1.84f, "[Rn] 5f7 6d0 7s2"},
    {96, "Cm", 247.0f, 13.511f, 0.0f, "[Rn] 5f7 6d1 7s2"},
    {97, "Bk", 247.0f, 0.0f, 0.0f, "[Rn] 5f8 6d1 7s2"},
    {98, "Cf", 251.0f, 0.0f, 0.0f, "[Rn] 5f10 6d0 7s2"},
    {99, "Es", 252.0f, 0.0f, 0.0f, "[Rn] 5f11 6d0 7s2"},
    {100, "Fm", 257.0f, 0.0f, 0.0f, "[Rn] 5f12 6d0 7s2"},
    {101, "Md", 258.0f, 0.0f, 0.0f, "[Rn] 5f13 + 6d0 7s2"},
    {102, "No", 259.0f, 0.0f, 0.0f, "[Rn] 5f14 + 6d0 7s2"},
    {103, "Lw", 260.0f, 0.0f, 0.0f, "[Rn] 5f14 + 6d1 7s2"},
    {201, "D", 2.0158f, 0.0f, 0.0f, "1s1"},
};

// Cuts or fills with blanks to exactly width characters, so that symbols can be compared as whole
// strings: "FE" becomes "FE" and two blanks.
std::string padded(std::string_view text, std::size_t width) {
    std::string t(text.substr(0, std::min(text.size(), width)));
    t.resize(width, ' ');
    return t;
}

}  // namespace

// Entries count from 1 while the array counts from 0. There is no range check: 0, the "not found"
// result of element_number, must be kept out by the caller. The reference is to the shared table,
// so writing through it changes the data for all users.
element_entry& element(int entry) { return element_data_table[entry - 1]; }

// All entries are blanked first, so those without a row hold four blanks. The rows have mixed case
// such as "Fe" and are stored as capitals, the form element_number compares with.
void init_element_symbols() {
    if (debug.debug_level_2) write_debug_trace(2, "init_element_symbols");
    for (auto& e : element_data_table) e.symbol = "    ";
    for (const auto& r : basic_rows) element(r.entry).symbol = padded(odx::Upper_Case(r.symbol), 4);
}

void init_element_data() {
    if (debug.debug_level_2) write_debug_trace(2, "init_element_data");
    // Entries 1 to 103 have their own number as Z, and those from 104 to 200 have 0. Entry 201 is
    // not touched here: its weight comes from its row and its Z from the separate line below.
    for (int k = 1; k <= 200; ++k) {
        element(k).atomic_weight = 0.0f;
        element(k).Z = k <= 103 ? k : 0;
    }
    // The clearing must come before the rows are copied, or it would wipe them out again.
    for (auto& e : element_data_table) {
        e.electron_config.clear();
        e.density = 0.0f;
        e.atomic_radius = 0.0f;
    }
    for (const auto& r : basic_rows) {
        auto& e = element(r.entry);
        e.atomic_weight = r.weight;
        e.density = r.density;
        e.atomic_radius = r.radius;
        e.electron_config = r.configuration;
    }
    // The loop over the rows sets no Z, and deuterium's entry number is not its atomic number, so
    // Z = 1 is set by hand.
    element(deuterium_entry).Z = 1;
    // 104 to 110: configurations only, the 6d shell filling up.
    for (int k = 104; k <= 110; ++k)
        element(k).electron_config =
            "[Rn] 5f14 + 6d" + std::to_string(k - 102) + " 7s2" + (k >= 105 ? " ?" : "");
}

// All values are set to zero first, so an entry without a row reads as 0, the same as a tabulated
// zero.
void fill_neutron_scattering_data() {
    if (debug.debug_level_2) write_debug_trace(2, "fill_neutron_scattering_data");
    for (auto& e : element_data_table) e.b_coh = e.sigma_inc = e.sigma_abs = 0.0f;
    for (const auto& r : odx::Neutron_Element_Rows) {
        auto& e = element(r.Z);
        e.b_coh = r.b_coh;
        e.sigma_inc = r.sigma_inc;
        e.sigma_abs = r.sigma_abs;
    }
}

namespace {
// Gives the place in the flat array where table number (from 1) starts. Each table takes 4 columns
// of its own point count: were the first to have 10 points, the second would start at 40. A
// changed point count thus moves all later tables.
int resonance_offset(int number) {
    int offset = 0;
    for (int k = 1; k < number; ++k) offset += 4 * resonance_point_counts[k - 1];
    return offset;
}
}  // namespace

// Copies the 14 tables column by column, though the source holds them by rows: all points of
// column 0 come first, then those of column 1. resonance_b must follow the same order.
void fill_resonance_b_tables() {
    if (debug.debug_level_2) write_debug_trace(2, "fill_resonance_b_tables");
    for (int number = 1; number <= 14; ++number) {
        const auto& from = odx::Resonance_Tables[number - 1];
        const int n = resonance_point_counts[number - 1];
        const int offset = resonance_offset(number);
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < n; ++row) resonance_b_tables[offset + column * n + row] = from.rows[row][column];
    }
}

// All three arguments count from 1 and are not checked. In a first table of 10 points, row 3 of
// column 2 is at 0 + 1 * 10 + 3 - 1 = 12. The array must have been filled by
// fill_resonance_b_tables before.
float resonance_b(int number, int row, int column) {
    const int n = resonance_point_counts[number - 1];
    return resonance_b_tables[resonance_offset(number) + (column - 1) * n + row - 1];
}

void fill_xray_attenuation_table() {
    if (debug.debug_level_2) write_debug_trace(2, "fill_xray_attenuation_table");
    for (auto& e : element_data_table) {
        // An entry without a row keeps -1 throughout, which cannot be mistaken for a real
        // coefficient as a zero could.
        e.mu_rho.fill(-1.0f);
        e.sigma_tot.fill(-1.0f);
    }
    for (const auto& r : odx::Xray_Attenuation_Rows) {
        element(r.Z).mu_rho = r.mu_rho;
        element(r.Z).sigma_tot = r.sigma_tot;
    }
    // Deuterium absorbs as hydrogen does.
    element(deuterium_entry).mu_rho = element(1).mu_rho;
    // Both copies for deuterium have to follow the loop over the rows, since before it the entry
    // of H still holds -1.
    element(deuterium_entry).sigma_tot = element(1).sigma_tot;
}

// Fills only what its flag says is missing, so it can be called before each use at little cost.
// Each flag is set after its own fill.
void fill_element_symbols_and_data() {
    if (!element_symbols_ready) {
        init_element_symbols();
        element_symbols_ready = true;
    }
    if (!element_data_ready) {
        init_element_data();
        element_data_ready = true;
    }
}

// Adds the neutron and X-ray data to the symbols and basic data. One flag covers both the
// scattering lengths and the resonance tables, so they are filled together.
void fill_element_tables() {
    fill_element_symbols_and_data();
    if (!neutron_tables_filled) {
        fill_neutron_scattering_data();
        fill_resonance_b_tables();
        neutron_tables_filled = true;
    }
    if (!xray_table_filled) {
        fill_xray_attenuation_table();
        xray_table_filled = true;
    }
}

// Only the flags are cleared; the tables keep their values until the next fill call, which writes
// them anew from the constant rows.
void clear_element_table_flags() {
    element_symbols_ready = element_data_ready = neutron_tables_filled = xray_table_filled = false;
}

// Returns the entry of a symbol in any case of letters, or 0 when there is none: "fe" gives 26 and
// "D" gives 201. The symbols must have been filled before the call.
int element_number(std::string_view symbol) {
    std::string query = padded(odx::Upper_Case(trim_right(symbol)), 4);
    // padded has already cut the query to four characters, so a longer text must be refused here;
    // otherwise "FE  X" would be found as FE.
    if (trim_right(symbol).size() > 4) return 0;
    for (int k = 1; k <= element_entries; ++k)
        if (element(k).symbol == query) return k;
    return 0;
}

// Takes the part before a charge sign as the symbol: "Fe+3" gives Fe and "O-2" gives O. A plus
// sign is looked for before a minus sign, and a sign in the first place does not count. symbol is
// set even when the result is false.
bool is_element_symbol(const std::string& text, std::string& symbol) {
    auto plus = text.find('+');
    auto minus = text.find('-');
    if (plus != std::string::npos && plus >= 1)
        symbol = text.substr(0, plus);
    else if (minus != std::string::npos && minus >= 1)
        symbol = text.substr(0, minus);
    else
        symbol = text;
    if (symbol.size() > 4) symbol.resize(4);  // the symbol holds 4 characters
    symbol = trim_right(symbol);
    return element_number(symbol) != 0;
}

// Replaces a number in text by the symbol of that element, in capitals: 26 becomes "FE". The paths
// that return false assign neither text nor symbol.
bool symbol_from_atomic_number(std::string& text, std::string& symbol) {
    // Z read in free format: "26 x" and "26," give 26.
    int z = 0;
    // Z = 0 is no element; nor is a text that is no number, or a negative one.
    if (!rt::read_list_from(text, z).ok() || z <= 0) return false;
    // 201 must be tested before the upper limit, which would otherwise refuse deuterium.
    if (z == 201) {
        text = symbol = "D";
        return true;
    }
    // The limit is lower than the symbol table reaches: 99 to 103 have symbols but are refused
    // with the message.
    if (z > 98) {
        write_screen_and_log("");
        write_screen_and_log("   !!! " + trim_right(text) + ": incorrect atomic number !!");
        return false;
    }
    // The stored symbol is padded to four characters, so its blanks are removed here. The symbol
    // table must be filled by now.
    text = trim_right(element(z).symbol);
    return true;
}

}  // namespace tavrex
