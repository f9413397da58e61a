// Element table, species recognition, chemical content and absorption of the calculator.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>
#include <string>

#include "tavrex/chemistry/tavrex_absorption.h"
#include "tavrex/chemistry/tavrex_chemistry.h"
#include "tavrex/chemistry/tavrex_element_table.h"
#include "runtime/channels.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"

using namespace tavrex;

namespace {

// Exercises the calculator inside the test process by writing its global state directly and
// reading the results back from the same globals. Each test begins with the program defaults set
// and a log open, then usually refills the element table, loads a composition and, where needed, a
// cell and a beam. Identification has to come before the weight, density and absorption steps,
// because they look species up by the element numbers it stores. Since the element table, content,
// beam and crystal size are shared, helpers and tests overwrite what they depend on.
class CalculatorTables : public ::testing::Test {
protected:
    void SetUp() override {
        init_program_defaults();
        open_log(false);
    }
    // Closing the unit lets the next test's SetUp open the log again.
    void TearDown() override { rt::close(log_unit); }
};
// These empty classes only give each subject its own suite name for test filters; set-up and
// tear-down are inherited.
class ElementTable : public CalculatorTables {};
class SpeciesRecognition : public CalculatorTables {};
class ChemicalFormula : public CalculatorTables {};
class MolecularWeight : public CalculatorTables {};
class Absorption : public CalculatorTables {};

// Entries and flags are reset together before the fill, so a test does not depend on what an
// earlier one left. The absorption step also stores working values in this table.
void fresh_tables() {
    element_data_table = {};
    clear_element_table_flags();
    fill_element_tables();
}

TEST_F(ElementTable, LookupBySymbolIgnoresCaseAndTrailingBlanks) {
    fresh_tables();
    // An entry of 0 means not found. The lookup compares the whole symbol and strips no charge, so
    // "Fe2+" fails here although "Fe+3" is recognised by is_element_symbol. Lawrencium is
    // tabulated under its older symbol Lw, hence 103 for "Lw" and 0 for "Lr".
    struct Case { const char* query; int entry; };
    const Case cases[] = {{"fe", 26}, {"Fe", 26}, {"FE  ", 26}, {"Fe2+", 0}, {"Fe3", 0}, {"D", 201},
                          {"Lr", 0},  {"Lw", 103}, {"", 104},   {"H", 1},    {"XX", 0}};
    for (const auto& c : cases) EXPECT_EQ(element_number(c.query), c.entry) << c.query;
    // Deuterium sits at entry 201 but has atomic number 1, so an entry index must not be used as
    // Z.
    EXPECT_EQ(element(201).Z, 1);
    EXPECT_FLOAT_EQ(element(201).atomic_weight, 2.0158f);
    // Gases in g/L, solids in g/cm3, as tabulated.
    EXPECT_FLOAT_EQ(element(8).density, 1.429f);
    EXPECT_FLOAT_EQ(element(16).density, 2.07f);
    EXPECT_EQ(element(101).electron_config, "[Rn] 5f13 + 6d0 7s2");
    EXPECT_EQ(element(104).electron_config, "[Rn] 5f14 + 6d2 7s2");
    // The question mark belongs to the tabulated text and has to survive any reformatting.
    EXPECT_EQ(element(110).electron_config, "[Rn] 5f14 + 6d8 7s2 ?");
    EXPECT_EQ(element(105).electron_config, "[Rn] 5f14 + 6d3 7s2 ?");
}

TEST_F(ElementTable, PortionsFillIndependently) {
    element_data_table = {};
    clear_element_table_flags();
    EXPECT_EQ(element_number("FE"), 0);  // nothing filled yet
    init_element_symbols();
    EXPECT_EQ(element_number("FE"), 26);
    // Only the symbols are loaded at this point: a successful lookup does not prove that the
    // numeric data of the entry are there.
    EXPECT_EQ(element(26).Z, 0);
    EXPECT_EQ(element(26).atomic_weight, 0.0f);
    fresh_tables();
    EXPECT_EQ(element(26).Z, 26);
}

TEST_F(ElementTable, NeutronAndXrayPortions) {
    fresh_tables();
    EXPECT_FLOAT_EQ(element(64).sigma_abs, 49700.0f);
    EXPECT_EQ(element(64).sigma_inc, 0.0f);
    EXPECT_FLOAT_EQ(element(201).b_coh, 0.6671f);
    // Neutron data that are not tabulated read as 0, from entry 97 up to the one before deuterium.
    // The X-ray arrays checked below mark the same situation with -1, so the two kinds need
    // different tests for absence.
    for (int k = 97; k <= 200; ++k) {
        EXPECT_EQ(element(k).b_coh, 0.0f) << k;
        EXPECT_EQ(element(k).sigma_abs, 0.0f) << k;
    }
    EXPECT_FLOAT_EQ(element(1).mu_rho[2], 0.391f);
    EXPECT_FLOAT_EQ(element(1).sigma_tot[2], 0.655f);
    // Isotopes have the same electrons, so deuterium must carry exactly hydrogen's X-ray values.
    EXPECT_EQ(element(201).mu_rho, element(1).mu_rho);
    EXPECT_EQ(element(201).sigma_tot, element(1).sigma_tot);
    for (int k : {99, 150, 200}) {
        for (float v : element(k).mu_rho) EXPECT_EQ(v, -1.0f) << k;
        for (float v : element(k).sigma_tot) EXPECT_EQ(v, -1.0f) << k;
    }
    // Names and point counts are indexed from 0 while resonance_b counts from 1, so index 7 here
    // and first argument 8 below are both Dy_164. The names are padded to twelve characters. In
    // resonance_b the second argument is the point and the third the column, 1 being the energy
    // and 4 the modulus.
    EXPECT_EQ(resonance_isotope_names[7], "Dy_164      ");
    EXPECT_EQ(resonance_point_counts[7], 11);
    // Dy_164 starts at 0.05 eV; Gd_157 has its largest modulus, 72.97 fm, at 0.036 eV; the
    // last value of the last table is Lu_176's modulus at 0.50 eV.
    EXPECT_FLOAT_EQ(resonance_b(8, 1, 1), 0.05f);
    EXPECT_FLOAT_EQ(resonance_b(8, 1, 2), 48.74f);
    EXPECT_FLOAT_EQ(resonance_b(7, 36, 1), 0.036f);
    EXPECT_FLOAT_EQ(resonance_b(7, 36, 4), 72.97f);
    EXPECT_FLOAT_EQ(resonance_b_tables[resonance_value_count - 1], 8.91f);
}

TEST_F(SpeciesRecognition, SymbolsWithChargesAndAtomicNumbers) {
    fresh_tables();
    struct Case { const char* text; const char* part; bool found; };
    // The text is cut at a sign that follows the symbol: "Fe+3" gives "Fe", but "Fe3+" gives
    // "Fe3", which is no element. A leading sign cuts nothing, so "+2" stays whole. The part is
    // handed back even when the answer is false.
    const Case cases[] = {{"Fe+3", "Fe", true}, {"O-2", "O", true}, {"Fe3+", "Fe3", false},
                          {"+2", "+2", false},  {"C", "C", true},   {"Xx", "Xx", false}};
    for (const auto& c : cases) {
        std::string symbol;
        EXPECT_EQ(is_element_symbol(c.text, symbol), c.found) << c.text;
        EXPECT_EQ(symbol, c.part) << c.text;
    }
    std::string text = "26", symbol = "?";
    EXPECT_TRUE(symbol_from_atomic_number(text, symbol));
    EXPECT_EQ(text, "FE");
    // For an ordinary number only the text is replaced; symbol keeps its old value until
    // is_element_symbol is called on the new text. Entry 201 is different and sets both.
    EXPECT_EQ(symbol, "?");
    EXPECT_TRUE(is_element_symbol(text, symbol));
    text = "201";
    EXPECT_TRUE(symbol_from_atomic_number(text, symbol));
    EXPECT_EQ(text, "D");
    EXPECT_EQ(symbol, "D");
    for (const char* refused : {"99", "0", "Xx", "-5"}) {
        text = refused;
        EXPECT_FALSE(symbol_from_atomic_number(text, symbol)) << refused;
        // A refused number leaves the caller's text unchanged, so it can still be shown in a
        // message.
        EXPECT_EQ(text, refused);
    }
}

// The atomic number is read in free format; the refusal shows the text as it stands, less
// its trailing blanks; the element part of a species holds four characters.
TEST_F(SpeciesRecognition, AtomicNumberReadInFreeFormat) {
    fresh_tables();
    for (const char* number : {"26 x", "26,", " 26  "}) {
        std::string text = number, symbol = "?";
        EXPECT_TRUE(symbol_from_atomic_number(text, symbol)) << number;
        EXPECT_EQ(text, "FE") << number;
    }
    std::string text = "  99  ", symbol;
    EXPECT_FALSE(symbol_from_atomic_number(text, symbol));
    // The log is still open for writing, so its buffered lines must reach the disk before the file
    // is read back.
    rt::flush(log_unit);
    std::ifstream in("tavrex.log");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 1], "     !!!   99: incorrect atomic number !!");
    EXPECT_EQ(trim_right(lines[lines.size() - 2]), "");
    // The first four characters are "Fe" and two blanks, which trim to "Fe"; the x in fifth place
    // is never part of the symbol.
    EXPECT_TRUE(is_element_symbol("Fe  x", symbol));
    EXPECT_EQ(symbol, "Fe");
}

// Sets up a cubic cell as if it had been read from a keyword. The volume is stored by hand as a
// cubed, which holds only because all angles are 90.
void set_cell(float a) {
    cell_state.cell_parameters = {a, a, a, 90, 90, 90};
    cell_state.cell_volume = a * a * a;
    cell_state.keyword_CELL = true;
}

// The numbers given are atoms per cell, not per formula unit; molecular_weight later divides them
// by z. The species vectors run in parallel and must all have species_count elements. Element
// numbers start at 0, so atomic_identification has to follow before anything uses them.
void set_content(std::initializer_list<std::pair<const char*, float>> species, float z) {
    reset_chemical_content();
    auto& c = chemical_content;
    // Emptied first because push_back appends: leftover elements would shift the new species away
    // from their indices.
    c.species_symbol.clear();
    c.species_in_cell.clear();
    for (auto [s, n] : species) {
        c.species_symbol.push_back(s);
        c.species_in_cell.push_back(n);
    }
    c.species_count = static_cast<int>(species.size());
    c.species_in_formula.assign(c.species_count, 0.0f);
    c.species_element.assign(c.species_count, 0);
    c.species_atomic_density.assign(c.species_count, 0.0f);
    c.keyword_CONT = true;
    c.Z_unit = z;
    // The whole-number copy is separate from Z_unit and does not follow it, so both are set.
    c.Z_unit_int = static_cast<int>(z);
    c.keyword_ZUNIT = true;
}

TEST_F(SpeciesRecognition, UnknownSymbolStopsTheIdentification) {
    fresh_tables();
    set_content({{" fe", 2}, {"Xx", 1}, {"O", 3}}, 1);
    // Identification stops at the unknown symbol: it and the species after it keep the
    // numbers of the earlier content.
    chemical_content.species_element = {5, 5, 5};
    atomic_identification();
    // The leading blank is removed but the case is kept; the match with entry 26 ignores case.
    EXPECT_EQ(chemical_content.species_symbol[0].substr(0, 2), "fe");
    EXPECT_EQ(chemical_content.species_element, (std::vector<int>{26, 5, 5}));
}

TEST_F(ChemicalFormula, BlanksInsertedBetweenSpecies) {
    struct Case { const char* in; const char* out; int count; };
    // A blank goes in where a digit is followed by a letter, and the count is the number of
    // resulting pieces. "CH4" has no such place, so it stays a single piece.
    const Case cases[] = {{"C6H12O", "C6 H12 O", 3}, {"FE2O3", "FE2 O3", 2}, {"CH4", "CH4", 1}};
    for (const auto& c : cases) {
        std::string f = c.in;
        int n = 0;
        INSERT_BLANK(f, n);
        EXPECT_EQ(f, c.out);
        EXPECT_EQ(n, c.count);
    }
}

TEST_F(ChemicalFormula, DecodedPerFormulaUnitAndScaledByZ) {
    reset_chemical_content();
    chemical_content.Z_unit = 4.0f;
    chemical_content.Z_unit_int = 4;
    chemical_content.keyword_ZUNIT = true;
    std::string formula = "C6H12O";
    int count = 1;
    DECODE_CHEM_STRING(formula, count);
    EXPECT_EQ(formula, "C6 H12 O");  // the blanks go into the caller's text
    EXPECT_EQ(count, 3);
    const auto& c = chemical_content;
    ASSERT_EQ(c.species_count, 3);
    EXPECT_EQ(c.species_symbol[1], "H");
    EXPECT_FLOAT_EQ(c.species_in_formula[1], 12.0f);
    // Six carbons per formula unit times Z = 4 give 24 in the cell.
    EXPECT_FLOAT_EQ(c.species_in_cell[0], 24.0f);
    EXPECT_FLOAT_EQ(c.species_in_cell[2], 4.0f);
    EXPECT_EQ(c.content_text, " C    24.00 H    48.00 O     4.00");
    EXPECT_TRUE(c.keyword_CHEM);
    // A formula that begins with a number is refused; the flags stay.
    formula = "2C3H";
    count = 1;
    DECODE_CHEM_STRING(formula, count);
    // c refers to the global content, so these checks see the state after the refused call: flag
    // and text are those of the earlier formula.
    EXPECT_TRUE(c.keyword_CHEM);
    EXPECT_EQ(c.content_text, " C    24.00 H    48.00 O     4.00");
}

TEST_F(MolecularWeight, FormulaPiecesElectronsAndNonHydrogenCount) {
    fresh_tables();
    screen_output = false;
    // With Z = 2 the counts per formula unit are 2.005, 1.99, 0.5, 2 and 1.
    set_content({{"FE", 4.01f}, {"O", 3.98f}, {"N", 1.0f}, {"H", 4.0f}, {"D", 2.0f}}, 2.0f);
    atomic_identification();
    molecular_weight();
    const auto& c = chemical_content;
    // 2.005 -> Fe2; 1.99 -> " 1.99"; 0.5 -> " 0.50"; FE shown as Fe.
    EXPECT_EQ(c.molecular_formula, " Fe2 O 1.99 N 0.50 H2 D1");
    EXPECT_EQ(c.species_symbol[0], "Fe");
    // Electrons per species truncated: N 0.5 x 7 adds 3.
    EXPECT_EQ(c.electron_count, static_cast<int>(2.005f * 26) + static_cast<int>(1.99f * 8) + 3 + 2 + 1);
    // H excluded, D counted: 2 x (2.005, 1.99, 0.5, 1) truncated per species.
    EXPECT_EQ(c.non_H_count, 4 + 3 + 1 + 2);
    // A second call must start the count again at zero rather than add to the first result.
    molecular_weight();
    EXPECT_EQ(c.non_H_count, 10);
    set_content({{"C", 6}, {"H", 12}, {"O", 6}}, 1.0f);
    atomic_identification();
    molecular_weight();
    EXPECT_EQ(chemical_content.electron_count, 96);
    EXPECT_NEAR(chemical_content.formula_weight, 180.16f, 0.01f);
    set_cell(10.0f);
    density_calculation();
    // Density is weight times Z over 0.6022 times the volume in cubic angstrom: 180.1572 / (0.6022
    // x 1000), about 0.299. It needs both the cell and the weight from the call before.
    EXPECT_NEAR(chemical_content.crystal_density, 180.1572f / 602.2f, 1e-5f);
    screen_output = true;
}

// Every count below 10 gives a piece, negative ones too, unless its number does not fit
// the field (-2 in one digit, -10.50 in five); 1000 or more stays "?".
TEST_F(MolecularWeight, FormulaPiecesOfNegativeAndLargeCounts) {
    fresh_tables();
    screen_output = false;
    set_content({{"C", -0.5f}, {"N", -2.0f}, {"O", -9.5f}, {"P", -10.5f}, {"H", 1000.0f}, {"S", 999.5f}},
                1.0f);
    atomic_identification();
    molecular_weight();
    // A "?" replaces symbol and number together, here for N, P and H, so the remaining pieces keep
    // the order of the species.
    EXPECT_EQ(chemical_content.molecular_formula, " C-0.50 ? O-9.50 ? ? S 999.50");
    screen_output = true;
}

TEST_F(MolecularWeight, UnknownSymbolStopsIdentification) {
    fresh_tables();
    set_content({{"C", 6}, {"QQ", 1}, {"O", 6}}, 1.0f);
    // The numbers of an earlier content H, H, O stay for QQ and O, and the sums use them.
    chemical_content.species_element = {1, 1, 8};
    screen_output = false;
    atomic_identification();
    molecular_weight();
    screen_output = true;
    EXPECT_EQ(chemical_content.species_element, (std::vector<int>{6, 1, 8}));
    EXPECT_EQ(chemical_content.electron_count, 36 + 1 + 48);
    EXPECT_NEAR(chemical_content.formula_weight, 6 * 12.011 + 1.008 + 6 * 15.999, 0.02);
}

// Replaces the whole beam state, so no anode or neutron setting of an earlier call remains. The
// anode is matched by exact float equality: 1.5406f and 0.70932f select one, while 0.8f selects
// none.
void xray_beam(float wavelength, bool explicit_beam) {
    beam_state = beam_state_type{};
    beam_state.wavelength = wavelength;
    beam_state.keyword_WAVE = true;
    beam_state.keyword_BEAM = explicit_beam;
    // As the WAVE keyword does: the anode whose line the wavelength is gets selected.
    for (auto& a : beam_state.anode_table)
        if (a.K_alpha1 == wavelength) a.selected = beam_state.anode_selected = true;
}

TEST_F(Absorption, OneCopperAtomInOneHundredCubicAngstrom) {
    fresh_tables();
    screen_output = false;
    crystal_dimensions = crystal_dimensions_type{};
    // One atom in 100 cubic angstrom makes a cross section of 1 barn contribute 0.01 per cm, so
    // the expected 54.7 corresponds to 5470 barn for copper.
    set_cell(std::cbrt(100.0f));
    set_content({{"CU", 1}}, 1.0f);
    atomic_identification();
    atomic_density_calculation();
    xray_beam(1.5406f, false);
    absorption_calculation();
    EXPECT_NEAR(absorption_results.mu, 54.7f, 0.01f);
    // F(000) is the number of electrons in the cell, 29 for one copper atom.
    EXPECT_FLOAT_EQ(absorption_results.F_000, 29.0f);
    xray_beam(0.70932f, true);
    absorption_calculation();
    EXPECT_NEAR(absorption_results.mu, 51.8f, 0.01f);
    // An explicit X-ray beam at a wavelength of no anode takes the Mo data and keeps it.
    xray_beam(0.8f, true);
    absorption_calculation();
    EXPECT_NEAR(absorption_results.mu, 51.8f, 0.01f);
    EXPECT_TRUE(beam_state.anode_selected);
    EXPECT_TRUE(beam_state.anode_table[1].selected);  // the Mo record
    // Falling back on the Mo data selects that anode but must not overwrite the wavelength the
    // user gave.
    EXPECT_FLOAT_EQ(beam_state.wavelength, 0.8f);
    screen_output = true;
}

TEST_F(Absorption, NeutronCrossSectionsAtTheBeamVelocity) {
    fresh_tables();
    screen_output = false;
    set_cell(std::cbrt(100.0f));
    set_content({{"FE", 1}}, 1.0f);
    atomic_identification();
    atomic_density_calculation();
    beam_state = beam_state_type{};
    beam_state.keyword_BEAM = true;
    beam_state.neutrons = true;
    beam_state.X_rays = false;
    beam_state.wavelength = 1.976f;  // 2000 m/s
    // An impossible value, planted so that any write to F(000) during a neutron run would show.
    absorption_results.F_000 = -7.0f;
    absorption_calculation();
    const auto& fe = element(26);
    // Absorption grows as the velocity falls: the tabulated 2.56 refers to 2200 m/s, and 2200 /
    // 2000 gives the factor 1.1. The coherent part is 4 pi b squared and does not depend on
    // velocity.
    EXPECT_NEAR(fe.sigma_abs_work, 1.1f * 2.56f, 1e-4f);
    EXPECT_NEAR(fe.sigma_coh_work, 12.56636f * 0.945f * 0.945f, 1e-4f);
    // The three parts add up to about 11.22 + 0.4 + 2.82 = 14.44 barn, hence 0.144 per cm at 0.01
    // atom per cubic angstrom.
    EXPECT_NEAR(absorption_results.mu, 0.01f * (fe.sigma_coh_work + 0.4f + fe.sigma_abs_work), 1e-5f);
    EXPECT_FLOAT_EQ(absorption_results.F_000, -7.0f);  // neutrons never touch F(000)
    screen_output = true;
}

TEST_F(Absorption, TransmissionsFromTheCrystalSize) {
    screen_output = false;
    crystal_dimensions = crystal_dimensions_type{};
    crystal_dimensions.d = {0.2f, 0.1f, 0.3f};
    crystal_dimensions.keyword_SIZE = true;
    get_crystal_size_min_max();
    crystal_volume_calculation("no_out");
    EXPECT_FLOAT_EQ(crystal_dimensions.minimum, 0.1f);
    EXPECT_FLOAT_EQ(crystal_dimensions.medium, 0.2f);
    EXPECT_FLOAT_EQ(crystal_dimensions.maximum, 0.3f);
    EXPECT_NEAR(crystal_dimensions.crystal_volume, 0.006f, 1e-7f);
    // This is the radius of the sphere with the crystal's volume, the cube root of 3 x 0.006 / (4
    // pi).
    EXPECT_NEAR(crystal_dimensions.crystal_equivalent_radius, 0.112725f, 1e-6f);
    absorption_results.mu = 10.0f;
    write_mu("no");
    // The longest dimension gives the lowest transmission: exp(-10 x 0.3 x 0.1), where 0.1
    // converts mm to cm. The shortest one gives T_max.
    EXPECT_NEAR(absorption_results.T_min, std::exp(-0.3f), 1e-6f);
    EXPECT_NEAR(absorption_results.T_max, std::exp(-0.1f), 1e-6f);
    // With two equal largest sides the medium size must be that same value, not the smallest side.
    crystal_dimensions.d = {0.2f, 0.2f, 0.1f};
    get_crystal_size_min_max();
    EXPECT_FLOAT_EQ(crystal_dimensions.medium, 0.2f);
    EXPECT_FLOAT_EQ(crystal_dimensions.maximum, 0.2f);
    EXPECT_FLOAT_EQ(calcul_transmission(1.0f, 0.0f), 1.0f);
    screen_output = true;
}

}  // namespace

namespace {

TEST_F(MolecularWeight, FormulaUnitsEstimatedForADensityOfOnePointFive) {
    struct Case { float volume, weight, z; };
    // A density of 1.5 needs 1.5 x 0.6022 x 1000 / 300, about 3.01 formula units, in the first
    // case and about 1.51 in the second. The estimates are 4 and 2, so the figure is not rounded
    // to the nearest whole number.
    const Case cases[] = {{1000.0f, 300.0f, 4.0f}, {500.0f, 300.0f, 2.0f}};
    for (const auto& c : cases) {
        set_content({{"C", 0}, {"H", 0}, {"O", 0}}, 1.0f);
        // Formula counts and weight are given directly, since the estimate starts from them; the
        // zero cell counts set above are recomputed, hydrogen becoming 12 x 4 = 48 in the first
        // case.
        chemical_content.species_in_formula = {6, 12, 1};
        chemical_content.formula_weight = c.weight;
        cell_state.cell_volume = c.volume;
        estimate_Z_unit();
        EXPECT_FLOAT_EQ(chemical_content.Z_unit, c.z) << c.volume;
        EXPECT_EQ(chemical_content.Z_unit_int, 1);  // the integer copy stays
        EXPECT_FLOAT_EQ(chemical_content.species_in_cell[1], 12.0f * c.z);
    }
}

}  // namespace
