// Absorption keywords of the built calculator on real structures, against cctbx and the
// published values, and the refused lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tavrex_run.h"

using namespace tavrex_test;

namespace {

const std::string oracle = std::string(TEST_DATA_DIR) + "/oracle/";

// The number that follows `prefix` on the first line that starts with it.
double value_after(const std::vector<std::string>& log, const std::string& prefix, int from = 0) {
    int i = find_prefix(log, prefix, from);
    if (i < 0) return -1e9;
    return std::atof(log[i].substr(prefix.size()).c_str());
}

TEST(AbsorptionOfRealStructures, FzeroMuAndDensityAgreeWithCctbx) {
    auto rows = odx_test::table_rows(oracle + "absorption.txt", '|');
    // Three structures of CIF files and plutonium oxide, whose metal lies beyond uranium.
    ASSERT_EQ(rows.size(), 4u);
    for (const auto& row : rows) {
        const std::string& name = row[0];
        std::string keywords = "CELL " + row[1] + "\nWAVE X_" + row[4] + "\nZUNIT " + row[3] + "\nCONT " + row[2] +
                               "\nMU\n";
        auto r = run_keywords(keywords);
        int mu_call = find_line(r.log, "    >> Input command: MU");
        ASSERT_GE(mu_call, 0) << name;
        EXPECT_DOUBLE_EQ(value_after(r.log, "   >> F000 = ", mu_call), std::stod(row[5])) << name;
        // Attenuation tables of different compilations agree to a few percent.
        double mu_mm = value_after(r.log, "           ", find_prefix(r.log, "   > mu:", mu_call));
        EXPECT_NEAR(mu_mm, std::stod(row[6]), 0.03 * std::stod(row[6])) << name;
        if (row[8] != "?") {
            EXPECT_NEAR(mu_mm, std::stod(row[8]), 0.0015) << name;
        }
        EXPECT_NEAR(value_after(r.log, "    >> Density (g/cm3)                      = "), std::stod(row[7]), 0.002)
            << name;
    }
}

TEST(AbsorptionKeywords, MissingCellOrWavelengthAndUnknownSpecies) {
    auto r = run_keywords("MU\nCELL 10 10 10 90 90 90\nWAVE\nMU\nZUNIT 0\nCONT Qq 2 C 4\nSFAC C H\nNOT_UNIT 1 2\n");
    EXPECT_GE(find_line(r.log, " >> Error reading file at line: Zunit !"), 0);
    EXPECT_GE(find_line(r.log, " Cell parameters are mandatory for a absorption coefficient calculation. Please enter "
                               "CELL keyword to input cell parameters."),
              0);
    EXPECT_GE(find_prefix(r.log, " Wavelength value of incident beam is mandatory for a absorption coefficient "
                                 "calculation. Please enter WAVE keyword"),
              0);
    EXPECT_GE(find_line(r.log, "   !!! QQ: incorrect atomic symbol !!"), 0);
    // SFAC without its UNIT line ends the program after the message.
    EXPECT_GE(find_line(r.log, "  ! UNIT string is missing !"), 0);
    EXPECT_EQ(find_prefix(r.log, "    >> Input command: NOT_UNIT"), -1);
}

}  // namespace

namespace {

// The line after SFAC in a keyword file holds UNIT in its first four columns, as written.
TEST(AbsorptionKeywords, UnitLineAfterSfac) {
    const std::pair<const char*, bool> cases[] = {{"UNIT 24 36", true}, {"unit 24 36", false}, {" UNIT 24 36", false}};
    for (const auto& [unit, taken] : cases) {
        SCOPED_TRACE(unit);
        auto r = run_keywords(std::string("SFAC C H\n") + unit + "\nZUNIT 2\n");
        EXPECT_EQ(r.status == 0, taken);
        EXPECT_EQ(find_line(r.log, "  ! UNIT string is missing !") >= 0, !taken);
        EXPECT_EQ(find_line(r.log, "  > UNIT 24 36") >= 0, taken);
    }
}

TEST(AbsorptionKeywords, CifItemsOfTheRealStructure) {
    auto r = run_keywords("ACTA\nCELL 15.8489 5.5008 23.118 90 96.916 90\nWAVE X_MO\nZUNIT 8\nCHEM C10 H8 N2 S2\n"
                          "SIZE 0.45 0.21 0.09\nMU\n");
    auto cif = odx_test::file_lines("tavrex.cif");
    EXPECT_GE(find_line(cif, "_cell_formula_units_Z                     8.0"), 0);
    EXPECT_GE(find_line(cif, "_chemical_formula_sum                  'C10 H8 N2 S2'"), 0);
    EXPECT_GE(find_line(cif, "_chemical_formula_weight                  220.31"), 0);
    EXPECT_GE(find_prefix(cif, "_exptl_crystal_density_diffrn         1.463"), 0);
    EXPECT_GE(find_line(cif, "_exptl_crystal_F_000                             912.0"), 0);
    EXPECT_GE(find_line(cif, "_exptl_absorpt_coefficient_mu                           0.489"), 0);
    EXPECT_GE(find_line(cif, "_exptl_crystal_size_max                 0.450"), 0);
    EXPECT_GE(find_line(cif, "_exptl_crystal_size_min                 0.090"), 0);
    // exp(-0.4894 x 0.45) and exp(-0.4894 x 0.09).
    EXPECT_GE(find_line(cif, "_exptl_absorpt_correction_T_min                         0.802"), 0);
    EXPECT_GE(find_line(cif, "_exptl_absorpt_correction_T_max                         0.957"), 0);
    EXPECT_GE(find_line(r.log, "   Tmax and Tmin values correspond to EXPECTED values calculated from crystal size."), 0);
}

// SIZE sorts the dimensions once, before the volume: the CIF sizes are the sorted ones and
// the debug trace names the sorting once.
TEST(AbsorptionKeywords, SizeSortsOnceForTheCifSizes) {
    std::remove("tavrex_debug.txt");
    write_file("run.cfl", "ACTA\nSIZE 0.2 0.3 0.1\n");
    const std::string command = std::string("'") + TAVREX_BINARY + "' run.cfl DEBUG_2 < /dev/null > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto cif = odx_test::file_lines("tavrex.cif");
    EXPECT_GE(find_line(cif, "_exptl_crystal_size_max                 0.300"), 0);
    EXPECT_GE(find_line(cif, "_exptl_crystal_size_mid                 0.200"), 0);
    EXPECT_GE(find_line(cif, "_exptl_crystal_size_min                 0.100"), 0);
    auto trace = odx_test::file_lines("tavrex_debug.txt");
    EXPECT_GE(find_prefix(trace, " . debug_level 2 :  routine = CRYSTAL_VOLUME_CALCULATION"), 0);
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                            [](const std::string& l) { return l.find("GET_CRYSTAL_SIZE_MIN_MAX") != std::string::npos; }),
              1);
}

// The multi-scan correction block of the Bruker diffractometers of the settings goes with
// the expected transmissions into the CIF; other devices and no device write none.
TEST(AbsorptionKeywords, BrukerDevicesAddTheMultiScanBlock) {
    struct row {
        const char* device;
        bool block;
    };
    const row cases[] = {{"APEXII", true}, {"X2S", true}, {"D8V_CU", true}, {"D8V_MO", true},
                         {"KCCD", false},  {"SUPERNOVA", false}, {"", false}};
    for (const auto& c : cases) {
        std::remove("tavrex.cif");
        std::remove("tavrex.ini");
        if (*c.device) write_file("tavrex.ini", std::string("[DEVICE]\ndiffractometer = ") + c.device + "\n");
        run_keywords("ACTA\nCELL 15.8489 5.5008 23.118 90 96.916 90\nWAVE X_MO\nZUNIT 8\nCHEM C10 H8 N2 S2\n"
                     "SIZE 0.45 0.21 0.09\nMU\n");
        auto cif = odx_test::file_lines("tavrex.cif");
        const int type = find_line(cif, "_exptl_absorpt_correction_type                       multi-scan");
        EXPECT_EQ(type >= 0, c.block) << c.device;
        EXPECT_EQ(count_prefix(cif, "_exptl_absorpt_correction_type"), c.block ? 1 : 0) << c.device;
        if (!c.block) continue;
        EXPECT_EQ(cif[type + 1], "_exptl_absorpt_process_details") << c.device;
        EXPECT_EQ(cif[type + 3], "  [Sheldrick G.M. (2014). SADABS Bruker AXS Inc., Madison, Wisconsin, USA]");
        // Before the transmissions it explains.
        EXPECT_LT(type, find_prefix(cif, "_exptl_absorpt_correction_T_min")) << c.device;
    }
    std::remove("tavrex.ini");
}

}  // namespace

namespace {

// An X-ray beam at a wavelength of no anode: the warning and the Mo data (here at the content
// keyword, which computes mu); the Mo anode stays chosen, so MU gives the Mo report without it.
TEST(AbsorptionKeywords, ExplicitXraysAtAnUnknownWavelengthTakeMolybdenum) {
    auto r = run_keywords("CELL 4.6416 4.6416 4.6416 90 90 90\nBEAM X_RAYS\nWAVE 0.8\nCONT CU 1\nMU\n");
    int cont = find_line(r.log, "    >> Input command: CONT CU 1");
    int mu = find_line(r.log, "    >> Input command: MU");
    ASSERT_GE(cont, 0);
    ASSERT_GT(mu, cont);
    std::vector<std::string> one(r.log.begin() + cont, r.log.begin() + mu), two(r.log.begin() + mu, r.log.end());
    EXPECT_EQ(count_prefix(one, "        !! Xrays cross section are not tabulated for the current wavelength (   0.80000 A)"), 1);
    EXPECT_EQ(count_prefix(one, "      ----  Wavelength Ka_"), 1);
    EXPECT_GE(find_line(one, "      ----  Wavelength Ka_Mo =    0.70932 A"), 0);
    EXPECT_EQ(count_prefix(two, "        !! Xrays cross section"), 0);
    EXPECT_EQ(count_prefix(two, "      ----  Wavelength Ka_"), 1);
    EXPECT_GE(find_line(two, "      ----  Wavelength Ka_Mo =    0.70932 A"), 0);
    // 5180 barns for one copper atom in 100 A3.
    EXPECT_NEAR(value_after(two, "   > mu:   "), 51.8, 0.05);
}

}  // namespace

namespace {

// One copper atom in 100 A3 with Cu K-alpha: mu = 5.47 mm-1; the expected transmissions of a
// 0.1 x 0.2 x 0.3 mm crystal through its longest and shortest edges, and the asked ones.
TEST(AbsorptionKeywords, ExpectedTransmissionsAndTheTransmissionTable) {
    auto r = run_keywords("CELL 4.6416 4.6416 4.6416 90 90 90\nWAVE X_CU\nCONT CU 1\nSIZE 0.3 0.1 0.2\n"
                          "TRANSMISSION 0.0 0.05\nMU\n");
    int mu = find_line(r.log, "    >> Input command: MU");
    ASSERT_GE(mu, 0);
    std::vector<std::string> t(r.log.begin() + mu, r.log.end());
    EXPECT_GE(find_line(t, "    . Min of transmission (for x =   0.3000 mm) =     0.1938"), 0);
    EXPECT_GE(find_line(t, "    . Max of transmission (for x =   0.1000 mm) =     0.5787"), 0);
    int table = find_line(t, "      dimension (mm)             transmission coefficient");
    ASSERT_GE(table, 0);
    EXPECT_EQ(t[table + 1], "           0.0000                        1.0000");
    EXPECT_EQ(t[table + 2], "           0.0500                        0.7607");
    EXPECT_GE(find_line(t, "  Xrays total interaction cross sections values (in barns) are extracted from:"), 0);
}

}  // namespace
