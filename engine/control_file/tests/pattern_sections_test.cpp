// The per-pattern sections of a control file, one rule at a time: each case edits a
// fixture in a few places and reads it whole.
#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "control_file/tests/control_file_fixture.h"
#include "state/dimensions.h"
#include "state/phase_records.h"
#include "state/profile_intensity_data.h"
#include "state/reflection_list_arrays.h"
#include "state/resolution_records.h"
#include "state/run_mode.h"

namespace korvane {
namespace {

using namespace korvane::testing;
using Edits = std::vector<std::pair<std::string, std::string>>;

// The fixture with each (from, to) applied once, in order.
std::string edited(const std::string& fixture, const Edits& edits) {
    std::string text = file_text(data_path(fixture));
    for (const auto& [from, to] : edits) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    return text;
}

void write_file(const std::string& name, const std::string& text) {
    std::ofstream out(name, std::ios::binary);
    out << text;
}

const std::string xray_flags = "   0   7   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0";
const std::string xray_instrument = " 1.540560 1.544390  0.50000   60.000  8.0000  0.9100  0.0000   40.00    0.0000  0.0000";
const std::string xray_zero = " -0.0121   11.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0";
const std::string xray_background = "     105.23     -12.1    3.2    0.0    0.0   0.0\n      21.00     31.00   0.00   0.00   0.00  0.00\n";

TEST(GlobalSection, AnNpattLineOfOnePatternSelectsTheMultiPatternForm) {
    const std::string text = edited(
        "cw_xray.pcr",
        {{"!Job Npr", "NPATT 1 1\nW_PAT 1.0\n!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n!Job Npr"},
         {xray_flags, "   0   7   0   1   0   0   0   0   0   0   0   0   0   0"},
         {"!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
          "   0   0   1   0   1   0   0   0   0   1  10   0   0   0   0   0   0",
          "   0   1   0   0   0   0\n   0   0   1   0   0   0   1  10   0   0   0\nxray_a.dat"},
         {" 10  0.10  1.00  1.00  1.00  1.00     10.0000", " 10  0.10  1.00  1.00  1.00  1.00\n     10.0000"},
         {"   2   0   0 0.0 0.0 1.0   0   0   0   0   0        611.8     0   7   0",
          "   2   0   0   0   0   0   0   611.8   0   0\n  1\n   0   7   0   0   0\n  0.0 0.0 1.0 1.0 0.0 0.0 0.0"}});
    // The data-file line goes after the flag lines, before the output flags.
    std::string t = text;
    const std::string name_line = "\nxray_a.dat";
    t.erase(t.find(name_line), name_line.size());
    t.insert(t.find("   0   1   0   0   0   0\n"), "xray_a.dat\n");
    copy_to_cwd("xray_a.dat");
    ASSERT_EQ(read_pcr_text(t), 0) << messages();
    EXPECT_FALSE(Run_Flags.No_NPATT_Line);
    EXPECT_EQ(Run_Flags.NPATT, 1);
    EXPECT_EQ(pattern(1).Nex, 1);
    EXPECT_EQ(CODFIL[1], "xray_a");
    EXPECT_FLOAT_EQ(pattern(1).Thmax, 120.0f);
    EXPECT_EQ(Phase_Records[0].Nat, 2);
}

struct Weight_Case {
    const char* npatt_line;
    const char* wpat_line;
    std::array<int, 2> flags;
    std::array<float, 2> weights;
};

void PrintTo(const Weight_Case& c, std::ostream* os) { *os << c.npatt_line << " / " << c.wpat_line; }

class PatternWeights : public ::testing::TestWithParam<Weight_Case> {};

TEST_P(PatternWeights, AreNormalisedOverTheRefinedPatterns) {
    copy_to_cwd("xray_a.dat");
    copy_to_cwd("neut_b.dat");
    const Weight_Case& c = GetParam();
    ASSERT_EQ(read_pcr_text(edited("multi_pattern.pcr", {{"NPATT   2     1   1", c.npatt_line}, {"W_PAT   3.0 1.0", c.wpat_line}})), 0)
        << messages();
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(pattern(i).Flag, c.flags[static_cast<std::size_t>(i - 1)]);
        EXPECT_FLOAT_EQ(pattern(i).W_PAT, c.weights[static_cast<std::size_t>(i - 1)]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PatternWeights,
    ::testing::Values(Weight_Case{"NPATT   2     1   0", "W_PAT   2.0 2.0", {1, 0}, {1.0f, 1.0f}},
                      Weight_Case{"NPATT   2     1   1", "W_PAT   2.0 2.0", {1, 1}, {0.5f, 0.5f}},
                      Weight_Case{"NPATT   2     x   y", "W_PAT   2.0 6.0", {1, 1}, {0.25f, 0.75f}},   // flags unreadable
                      Weight_Case{"NPATT   2     1   1", "W_PAT   two one", {1, 1}, {0.5f, 0.5f}},     // weights unreadable
                      Weight_Case{"NPATT   2     0   0", "W_PAT   2.0 6.0", {0, 0}, {2.0f, 6.0f}}));  // none refined

TEST(GlobalSection, WeightingLines) {
    // Unreadable values: the defaults of the file's form, not refined.
    ASSERT_EQ(read_pcr_text(edited("cw_xray.pcr", {{xray_flags, "   0   7   1   0   1   0   0   0   3   0   0   0   0   0   0   0   0   0   0\nwght  bad values"}})), 0)
        << messages();
    EXPECT_FLOAT_EQ(WGHT[0].Coefficient[0], 0.1f);
    EXPECT_FLOAT_EQ(WGHT[0].Coefficient[5], 0.33333334f);
    EXPECT_FALSE(WGHT[0].Refine);

    // Six values without the closing word are the pattern's values, not refined.
    ASSERT_EQ(read_pcr_text(edited("cw_xray.pcr", {{xray_flags, "   0   7   1   0   1   0   0   0   3   0   0   0   0   0   0   0   0   0   0\n"
                                                                "WGHT  0.0362  0.7686  0.0  0.0  0.0  0.33333"}})),
              0)
        << messages();
    EXPECT_FLOAT_EQ(WGHT[0].Coefficient[0], 0.0362f);
    EXPECT_FLOAT_EQ(WGHT[0].Coefficient[1], 0.7686f);
    EXPECT_FLOAT_EQ(WGHT[0].Coefficient[5], 0.33333f);
    EXPECT_FALSE(WGHT[0].Refine);
    // Fewer than six values: the defaults.
    ASSERT_EQ(read_pcr_text(edited("cw_xray.pcr", {{xray_flags, "   0   7   1   0   1   0   0   0   3   0   0   0   0   0   0   0   0   0   0\n"
                                                                "WGHT  0.0362  0.7686"}})),
              0)
        << messages();
    EXPECT_FLOAT_EQ(WGHT[0].Coefficient[0], 0.1f);
    EXPECT_FLOAT_EQ(WGHT[0].Coefficient[1], 0.0f);

    // Two patterns of Iwg 3 and their lines one after the other: the first pattern takes
    // both in turn, the second keeps its starting record.
    copy_to_cwd("xray_a.dat");
    copy_to_cwd("neut_b.dat");
    ASSERT_EQ(read_pcr_text(edited("multi_pattern.pcr",
                                   {{"   0   7   0   0   0   0   0   0   0", "   0   7   0   0   0   0   3   0   0"},
                                    {"WGHT 0.3 0.1 0.0 0.0 0.0 0.5 refine",
                                     "WGHT 0.3 0.1 0.0 0.0 0.0 0.5 refine\n! second\nWght 0.7 0.0 0.0 0.0 0.0 0.2 fixed"}})),
              0)
        << messages();
    EXPECT_FLOAT_EQ(WGHT[0].Coefficient[0], 0.7f);
    EXPECT_TRUE(WGHT[0].Refine);  // "fixed" leaves the switch
    EXPECT_FLOAT_EQ(WGHT[1].Coefficient[0], 0.2f);
    EXPECT_FALSE(WGHT[1].Refine);
}

TEST(GlobalSection, DataFileWithoutDotTakesIntWhenNoDatFileExists) {
    std::filesystem::remove("neut_b.dat");  // left by other tests of the same process
    copy_to_cwd("xray_a.dat");
    write_file("neut_b.int", "integrated intensities\n");
    ASSERT_EQ(read_pcr_fixture("multi_pattern.pcr"), 0) << messages();
    EXPECT_EQ(Data_Extension[1], ".int");
}

TEST(GlobalSection, SequentialModeOverridesTheOutputFlags) {
    copy_to_cwd("xray_a.dat");
    copy_to_cwd("neut_b.dat");
    write_file("multi_pattern.dat", "series\n");
    Sequential_Mode = 1;
    Multi_Pattern_Flag = false;
    const int status = read_pcr_file(data_path("multi_pattern.pcr"), "multi_pattern");
    Sequential_Mode = 0;
    ASSERT_EQ(status, 0) << messages();
    EXPECT_EQ(CODFIL[2], "multi_pattern");  // every pattern takes the data file of pattern 1
    EXPECT_EQ(Run_Flags.Rpa, -2);
    EXPECT_EQ(Run_Flags.Pcr, 1);
    EXPECT_EQ(Run_Flags.Sho, 1);
    EXPECT_EQ(pattern(2).Ioc, 1);
    EXPECT_EQ(pattern(1).Ins, 10);
    EXPECT_EQ(pattern(1).Prf, 1);
}

TEST(GlobalSection, SingleCrystalJobReadsItsUbMatrix) {
    // Cry = 4 clears the limit lines and the refined count; Job 0 becomes 2.
    std::string text = edited(
        "integrated.pcr",
        {{"   4   0   1   0   0   0   0   0   0   0   0   0   0   0   1", "   0   0   1   0   0   0   0   0   0   0   0   0   0   2   4"},
         {"   0   0   1   0   1   0   0   0   0   1   0   0", "   0   1   1   1   1   0   0   0   0   1   0   0"}});
    text += "! Lambda itypd ipow Polarp Polarm UB_mat\n  0.7107  1  0  0.0  0.0  1\n"
            "   0.1 0.0 0.0\n   0.0 0.2 0.0\n   0.0 0.0 0.3\n";
    ASSERT_EQ(read_pcr_text(text), 0) << messages();
    EXPECT_EQ(Run_Flags.Cry, 4);
    EXPECT_EQ(pattern(1).Job, 2);
    EXPECT_EQ(Run_Flags.Refined_Parameter_Count, 0);
    EXPECT_EQ(Run_Flags.Nre, 0);
    EXPECT_EQ(Run_Flags.Mat, 0);
    EXPECT_EQ(pattern(1).Ppl, 0);
    EXPECT_FLOAT_EQ(Phase_Records[0].Pattern[0].SX_Lambda, 0.7107f);
    EXPECT_EQ(Phase_Records[0].Pattern[0].itypd, 1);
    EXPECT_TRUE(Phase_Records[0].UB_Given);
    EXPECT_FLOAT_EQ(Phase_Records[0].UB_Matrix[1][1], 0.2f);
    EXPECT_FLOAT_EQ(Phase_Records[0].UB_Matrix[2][2], 0.3f);
}

TEST(InstrumentLine, AbsorptionAndWavelengthRules) {
    ASSERT_EQ(read_pcr_text(edited("cw_xray.pcr",
                                   {{"   0   7   1   0   1   0   0   0   0   0", "   0   7   1   0   1   0   0   0   0   2"},
                                    {xray_instrument, " 1.540560 1.544390 -0.50000   60.000  2.0000  0.9100  0.5000   40.00    0.0000  0.0000"},
                                    // a negative ratio brings the phase's second-wavelength widths
                                    {"     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n",
                                     "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
                                     "   0.01 -0.005 0.005\n   0 0 0\n"}})),
              0)
        << messages();
    EXPECT_EQ(pattern(1).Iabscor, 1);  // muR 0.5 with Ilo 2
    EXPECT_EQ(pattern(1).Ratio_Sign, 1);
    EXPECT_FLOAT_EQ(pattern(1).Ratio, 0.5f);
    EXPECT_FLOAT_EQ(pattern(1).Second_muR, 0.5f);
    EXPECT_FLOAT_EQ(pattern(1).Wdt, 3.0f);
    EXPECT_FLOAT_EQ(pattern(1).Lambda1_Weight, 1.0f);
}

TEST(InstrumentLine, VaryAndFixDirectives) {
    // A VARY line is known by "VARY" anywhere; words are substrings, case kept.
    ASSERT_EQ(read_pcr_text(edited("cw_xray.pcr", {{xray_instrument, xray_instrument + "\n! directives\nVARY dtt1t ratio Zt\n! and\nFIX zero"},
                                                   {xray_zero, "  0.0000   0.0004  0.0000    0.0  0.00000    0.0 0.000000    0.00   0"}})),
              0)
        << messages();
    EXPECT_TRUE(pattern(1).Vary_Switch);
    EXPECT_TRUE(pattern(1).Fix_Switch);
    EXPECT_EQ(pattern(1).Vary_Line, "VARY dtt1t ratio Zt");
    EXPECT_FLOAT_EQ(global_code(1, 2), 1.0f);  // "dtt1t" holds "dtt1"
    EXPECT_FLOAT_EQ(global_code(1, 1), 0.0f);  // FIX zero
    EXPECT_FLOAT_EQ(global_value(1, 13), 0.5f);
    EXPECT_FLOAT_EQ(global_code(1, 13), 1.0f);
    EXPECT_FLOAT_EQ(global_code(1, 4), 0.0f);  // no time-of-flight terms on this pattern
}

TEST(BackgroundPoints, SignedKindsChooseWhetherPointsAreRead) {
    // Kind -6: six points, no coefficients afterwards.
    std::string points;
    for (int k = 0; k < 6; ++k) points += "   " + std::to_string(20 + 15 * k) + ".0   100.0   0.0\n";
    ASSERT_EQ(read_pcr_text(edited("cw_xray.pcr", {{xray_flags, "   0   7   1  -6   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0"},
                                                   {"!      Excluded regions", points + "!      Excluded regions"},
                                                   {xray_background, ""}})),
              0)
        << messages();
    EXPECT_EQ(pattern(1).Nba, 6);
    EXPECT_EQ(pattern(1).Background_Sign, -1);
    EXPECT_FLOAT_EQ(pattern(1).Background_Position[5], 95.0f);
    // Kind -5 is a coefficient kind: no points, 12 to 24 coefficients.
    ASSERT_EQ(read_pcr_text(edited("cw_xray.pcr", {{xray_flags, "   0   7   1  -5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0"},
                                                   {xray_background, xray_background + xray_background + xray_background + "! end of the coefficients\n"}})),
              0)
        << messages();
    EXPECT_FLOAT_EQ(global_value(1, 26), 105.23f);
    EXPECT_FLOAT_EQ(global_value(1, 32), 0.0f);
    // Kind +1 (background from a file): four values, a zero scale becomes 1.
    ASSERT_EQ(read_pcr_text(edited("cw_xray.pcr", {{xray_flags, "   0   7   1   1   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0"},
                                                   {xray_background, "   0.0  0.5  0.0  0.0\n   0.0  0.0  0.0  0.0\n"}})),
              0)
        << messages();
    EXPECT_TRUE(pattern(1).Background_From_Table);
    EXPECT_FLOAT_EQ(global_value(1, 14), 1.0f);
    EXPECT_FLOAT_EQ(global_value(1, 15), 0.5f);
    // Kind -2 (Fourier filtering): one window value.
    ASSERT_EQ(read_pcr_text(edited("cw_xray.pcr", {{xray_flags, "   0   7   1  -2   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0"},
                                                   {xray_background, "   350.0\n"}})),
              0)
        << messages();
    EXPECT_FLOAT_EQ(pattern(1).Fourier_Window, 350.0f);
}

TEST(ScatteringFactors, TablesAndCoefficients) {
    // Table form (Nsc < 0): an X-ray entry of type 0 is lower-cased; 59 points need no
    // terminator, fewer end with x = -100.
    std::string full_table, short_table = "   0.0   6.0\n   0.5   3.0\n -100.0   0.0\n";
    for (int j = 0; j < 59; ++j) full_table += "  " + std::to_string(j * 0.02) + "  " + std::to_string(6.0 - 0.1 * j) + "\n";
    ASSERT_EQ(read_pcr_text(edited("cw_xray.pcr", {{xray_flags, "   0   7   1   0   1  -2   0   0   0   0   0   0   0   0   0   0   0   0   0"},
                                                   {"!\n    9    !Number", "CU    0.0  0.0  0\n" + full_table + "Fe3+  0.0  0.0  1\n" + short_table + "!\n    9    !Number"}})),
              0)
        << messages();
    const auto& sf = pattern(1).Scattering_Factors;
    EXPECT_EQ(sf[0].Species, "cu");
    EXPECT_EQ(sf[0].Table_Count, 59);
    EXPECT_NEAR(sf[0].Table[58][0], 1.16f, 1e-5f);
    EXPECT_EQ(sf[1].Species, "Fe3+");
    EXPECT_EQ(sf[1].Table_Count, 2);
    // Coefficient form: lines whose third value is 0 are pairs; the first other line
    // gives the nine coefficients.
    ASSERT_EQ(read_pcr_text(edited("cw_xray.pcr", {{xray_flags, "   0   7   1   0   1   1   0   0   0   0   0   0   0   0   0   0   0   0   0"},
                                                   {"!\n    9    !Number", "Mn4+  0.0  0.0  1\n  0.1 0.2 0.0 0 0 0 0 0 0\n  0.3 0.4 0.0 0 0 0 0 0 0\n"
                                                                         "  1.0 2.0 3.0 4.0 5.0 6.0 7.0 8.0 9.0\n!\n    9    !Number"}})),
              0)
        << messages();
    EXPECT_EQ(pattern(1).Scattering_Pair_Count, 2);
    EXPECT_FLOAT_EQ(pattern(1).Scattering_Pairs[1][1], 0.4f);
    EXPECT_FLOAT_EQ(pattern(1).Scattering_Factors[0].Coefficients[8], 9.0f);
    // Sixty pair lines are too many.
    std::string pairs;
    for (int j = 0; j < 60; ++j) pairs += "  0.1 0.2 0.0\n";
    EXPECT_EQ(read_pcr_text(edited("cw_xray.pcr", {{xray_flags, "   0   7   1   0   1   1   0   0   0   0   0   0   0   0   0   0   0   0   0"},
                                                   {"!\n    9    !Number", "Mn4+  0.0  0.0  1\n" + pairs + "!\n    9    !Number"}})),
              100);
    EXPECT_EQ(messages(), " Too many scattering factor entries\n");
}

TEST(PatternBlock, TimeOfFlightBankAndEnergyDispersiveTerms) {
    // 2 sin(theta) given: the bank angle follows from it.
    ASSERT_EQ(read_pcr_text(edited("tof.pcr", {{"150.0000  31.00", "  1.5000  31.00"}})), 0) << messages();
    EXPECT_NEAR(pattern(1).Bank_Angle, 97.180756f, 1e-4f);
    EXPECT_FLOAT_EQ(global_value(1, 9), 1.5f);
    // Energy scale without resolution file: Dtt1 from 2 sin(theta).
    ASSERT_EQ(read_pcr_text(edited("tof.pcr", {{"   0   0   0   0   0   1   0   0   0", "   0   0   0   0   0   2   0   0   0"},
                                               {"   -3.20   11.0  7476.90   21.0  -2.5000    0.0  150.0000  31.00   0",
                                                "    0.00    0.0     0.00    0.0   0.0000    0.0    0.2000   0.00   0"},
                                               // no second width line on an energy scale
                                               {"!   Gam-2     Gam-1      Gam-0     LStr       LSiz\n"
                                                "   0.000000   1.000000   0.000000   0.000000   0.000000\n"
                                                "      0.000      0.000      0.000      0.000      0.000\n",
                                                ""}})),
              0)
        << messages();
    EXPECT_NEAR(global_value(1, 2), 61.992095f, 1e-4f);
    EXPECT_FLOAT_EQ(pattern(1).Total_Dtt1, global_value(1, 2));
}

TEST(PatternBlock, ResolutionFileTermsJoinTheTimeOfFlightTerms) {
    write_file("bank5.irf", "Bank 5 resolution\nNPROF 9\nTOFRG 2500.0 4.0 18000.0\nZD2TOF -2.0 10.5 -0.3\nTWOTH 90.0\n");
    ASSERT_EQ(read_pcr_text(edited("tof.pcr", {{"  -1   9   1  -3   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0",
                                                "  -1   9   1  -3   0   0   0   0   0   0   0   5   0   0   0   1   0   0   0"},
                                               {"!\n!Ipr", "!  Resolution file for Pattern#  1\n bank5.irf\n!Ipr"},
                                               {"   5000.0   2.0   2", "   0.0   2.0   2"}})),
              0)
        << messages();
    const Pattern_Record& p = pattern(1);
    EXPECT_EQ(p.Resolution_File_Name, "bank5.irf");
    EXPECT_FLOAT_EQ(p.Total_Dtt1, 7476.9f + 10.5f);
    EXPECT_FLOAT_EQ(p.Total_Dtt2, -2.5f - 0.3f);
    EXPECT_FLOAT_EQ(p.Bank_Angle, 90.0f);
    EXPECT_NEAR(global_value(1, 9), 1.4142135f, 1e-6f);
    // Each range field is the larger of the control file's (2000 5 19000) and the file's.
    EXPECT_FLOAT_EQ(p.Thmin, 2500.0f);
    EXPECT_FLOAT_EQ(p.Step, 5.0f);
    EXPECT_FLOAT_EQ(p.Thmax, 19000.0f);
    EXPECT_FLOAT_EQ(p.Bkpos, 8250.0f);  // half the width of that range
}

// A resolution file without a bank line keeps the bank of the control file (150 degrees).
TEST(PatternBlock, AResolutionFileWithoutABankKeepsTheControlFilesBank) {
    write_file("nobank.irf", "No bank\nNPROF 9\nTOFRG 2500.0 4.0 18000.0\nZD2TOF -2.0 10.5 -0.3\n");
    ASSERT_EQ(read_pcr_text(edited("tof.pcr", {{"  -1   9   1  -3   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0",
                                                "  -1   9   1  -3   0   0   0   0   0   0   0   5   0   0   0   1   0   0   0"},
                                               {"!\n!Ipr", "!  Resolution file for Pattern#  1\n nobank.irf\n!Ipr"},
                                               {"   5000.0   2.0   2", "   0.0   2.0   2"}})),
              0)
        << messages();
    EXPECT_FLOAT_EQ(pattern(1).Total_Dtt1, 7476.9f + 10.5f);
    EXPECT_FLOAT_EQ(pattern(1).Bank_Angle, 150.0f);
    EXPECT_NEAR(global_value(1, 9), 1.9318517f, 1e-6f);  // 2 sin 75
}

// The resolution file is read before the instrument and range lines: the wavelengths and
// Cthm it gives stay, and of the range each field it gives is the larger of the two.
TEST(PatternBlock, ConstantWavelengthResolutionFileIsReadBeforeTheInstrumentLine) {
    write_file("cw.irf", "CW resolution\nWAVE 1.0 1.0 0.0\nCTHM 0.8\nTHRG 20.0 0.05 100.0\n"
                         "0.01 -0.01 0.02 0.0 0.0 0.0\n");
    ASSERT_EQ(read_pcr_text(edited("cw_xray.pcr",
                                   {{"   0   7   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0",
                                     "   0   7   1   0   1   0   0   0   0   0   0   1   0   0   0   0   0   0   0"},
                                    {"!\n!Ipr", "!  Resolution file for Pattern#  1\n cw.irf\n!Ipr"}})),
              0)
        << messages();
    const Pattern_Record& p = pattern(1);
    EXPECT_FLOAT_EQ(p.Lambda1, 1.0f);
    EXPECT_FLOAT_EQ(p.Lambda2, 1.0f);
    EXPECT_FLOAT_EQ(p.Cthm, 0.8f);
    EXPECT_FLOAT_EQ(p.Thmin, 20.0f);
    EXPECT_FLOAT_EQ(p.Step, 0.05f);
    EXPECT_FLOAT_EQ(p.Thmax, 120.0f);
    EXPECT_FLOAT_EQ(Resolution_Records[0].U_inst[1], 0.01f);
}

// A resolution file without a range leaves the range line's values as read, even those
// below the starting values of the fields (Step 0.02, Thmax 150).
TEST(PatternBlock, RangeTheResolutionFileDoesNotGiveIsTheRangeLines) {
    write_file("cw_norange.irf", "CW resolution, no range\nWAVE 1.0 1.0 0.0\n0.01 -0.01 0.02 0.0 0.0 0.0\n");
    ASSERT_EQ(read_pcr_text(edited("cw_xray.pcr",
                                   {{"   0   7   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0",
                                     "   0   7   1   0   1   0   0   0   0   0   0   1   0   0   0   0   0   0   0"},
                                    {"!\n!Ipr", "!  Resolution file for Pattern#  1\n cw_norange.irf\n!Ipr"},
                                    {"10.0000   0.020000   120.0000", " 0.5000   0.010000   120.0000"}})),
              0)
        << messages();
    const Pattern_Record& p = pattern(1);
    EXPECT_FALSE(Resolution_Records[0].Res_Range_Given);
    EXPECT_FLOAT_EQ(p.Lambda1, 1.0f);
    EXPECT_FLOAT_EQ(p.Thmin, 0.5f);
    EXPECT_FLOAT_EQ(p.Step, 0.01f);
    EXPECT_FLOAT_EQ(p.Thmax, 120.0f);
}

TEST(PatternBlock, TimeOfFlightProfileTenTerms) {
    ASSERT_EQ(read_pcr_text(edited("tof.pcr", {{"  -1   9   1  -3", "  -1  10   1  -3"},
                                               {"   5000.0   2.0   2", "   5000.0   2.0   2\nVARY Zt xcross"},
                                               {"  -2.5000    0.0  150.0000  31.00   0\n", "  -2.5000    0.0  150.0000  31.00   0\n"
                                                                                          "  1.0 2.0 3.0 0.3 0.05\n  0.0 0.0 0.0 0.0 61.0\n"}})),
              0)
        << messages();
    EXPECT_FLOAT_EQ(global_value(1, 5), 2.0f);
    EXPECT_FLOAT_EQ(global_code(1, 4), 1.0f);
    EXPECT_FLOAT_EQ(global_code(1, 7), 1.0f);
    EXPECT_FLOAT_EQ(global_code(1, 8), 61.0f);
    EXPECT_FLOAT_EQ(pattern(1).Total_Dtt1t, 2.0f);
}

TEST(PatternBlock, AdditionalBackgroundProfilesWithTheirFileCodes) {
    ASSERT_EQ(read_pcr_text(edited("cw_xray.pcr", {{xray_instrument, xray_instrument + "\nFIX add_back"},
                                                   {xray_zero, " -0.0121   11.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   2\n"
                                                               "   2  0.5 0.25\n  61.0 71.0\n"
                                                               "! Codes of files containing additional background profiles\n  amorph  glass"}})),
              0)
        << messages();
    EXPECT_EQ(pattern(1).Additional_Background_Count, 2);
    EXPECT_FLOAT_EQ(global_value(1, 292), 0.25f);
    EXPECT_FLOAT_EQ(global_code(1, 291), 0.0f);  // FIX add_back
    EXPECT_EQ(pattern(1).Additional_Background_Codes[1], "glass");
    // Without the "Codes" line the file codes stay blank and the next line is read again.
    ASSERT_EQ(read_pcr_text(edited("cw_xray.pcr", {{xray_zero, " -0.0121   11.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   2\n"
                                                               "   1  0.5\n  61.0"}})),
              0)
        << messages();
    EXPECT_EQ(pattern(1).Additional_Background_Codes[0], "");
    EXPECT_FLOAT_EQ(global_code(1, 291), 61.0f);
    EXPECT_FLOAT_EQ(global_value(1, 14), 105.23f);
}

// The record after the additional-background codes is listed once, whether it is the
// file-codes comment or a record of the next block read again.
TEST(PatternBlock, DebugListingHoldsTheRecordAfterTheAdditionalBackgroundCodesOnce) {
    struct Case {
        std::string after_codes;
        std::vector<std::string> once;
    };
    const std::vector<Case> cases = {
        {"! Codes of files containing additional background profiles\n  amorph\n",
         {"81.5", "! Codes of files containing additional background profiles", "amorph",
          "!   Background coefficients/codes"}},
        {"", {"81.5", "!   Background coefficients/codes", "105.23     -12.1"}},
    };
    for (const Case& c : cases) {
        std::string text = edited("cw_xray.pcr", {{xray_zero, " -0.0121   11.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   2\n"
                                                              "   1  0.5\n  81.5\n" + c.after_codes}});
        text.replace(0, text.find('\n'), "Corundum print_pcr");
        ASSERT_EQ(read_pcr_text(text), 0) << messages();
        EXPECT_FLOAT_EQ(global_value(1, 14), 105.23f);
        const std::vector<std::string> listing = file_lines("debug_PCR.lst");
        for (const std::string& want : c.once)
            EXPECT_EQ(std::count_if(listing.begin(), listing.end(),
                                    [&](const std::string& l) { return l.find(want) != std::string::npos; }),
                      1)
                << want << " / " << c.after_codes;
    }
}

TEST(SingleCrystalBlock, LaueFilesSpectrumAbsorptionAndEfficiency) {
    write_file("laue_1.int", "reflections\n");
    write_file("laue_2.int", "reflections\n");
    const std::string block =
        "!  SXtal_Sets Inc_Spect. Abs_Model Det_Eff  SinTheta/L(min) SinTheta/L(max) Delta(SinT/Lamb)\n"
        "   2   3   2   1   0.05   0.75   0.0\n"
        "laue_1.int\n  # a comment between the names\nlaue_2.int\n"
        "VARY eff_20 abs_3 flux_2 multiphase\nFIX abs_3\n"
        "! Wavelength  Flux  Code\n  0.8 100.0 0.0\n  1.2 150.0 0.0\n  2.5 120.0 0.0\n"
        "! absorption model 2\n  1 2 3 4 5 6\n  0 0 0 0 0 0\n"
        "! detector efficiency\n  0.9 1 1 1 1 1\n  1 1 1 1 1 1\n";
    std::string text = edited("integrated.pcr", {{"   4   0   1   0   0   0   0   0   0   0   0   0   0   0   1   0",
                                                  "   4   0   1   0   0   0   0   0   0   0   0   0   0   0   1  10"},
                                                 {"!\n!NCY", "!\n" + block + "!NCY"}});
    ASSERT_EQ(read_pcr_text(text), 0) << messages();
    const Pattern_Record& p = pattern(1);
    ASSERT_EQ(p.SX_File_Names.size(), 2u);
    EXPECT_EQ(p.SX_File_Names[1], "laue_2.int");
    EXPECT_FLOAT_EQ(p.Delta_SinT_Lamb, 0.01f);
    EXPECT_FLOAT_EQ(p.Thmin, 0.05f);  // the block's range, not the range line's
    EXPECT_FLOAT_EQ(p.Thmax, 0.75f);
    EXPECT_FLOAT_EQ(p.Lambda_min, 0.8f);
    EXPECT_FLOAT_EQ(p.Lambda_max, 2.5f);
    EXPECT_FLOAT_EQ(global_value(1, 42), 150.0f);
    EXPECT_FLOAT_EQ(global_value(1, 18), 6.0f);
    EXPECT_FLOAT_EQ(global_value(1, 1), 0.9f);
    EXPECT_TRUE(p.Multiphase);
    for (int k = 1; k <= 11; ++k) EXPECT_FLOAT_EQ(global_code(1, k), 1.0f) << k;  // eff_ at most 11
    EXPECT_FLOAT_EQ(global_code(1, 12), 0.0f);
    EXPECT_FLOAT_EQ(global_code(1, 41), 1.0f);
    EXPECT_FLOAT_EQ(global_code(1, 42), 1.0f);
    EXPECT_FLOAT_EQ(global_code(1, 43), 0.0f);
    // abs_3 refines 17-19 and 29-31, then FIX abs_3 fixes 19-28 and 31-40.
    EXPECT_FLOAT_EQ(global_code(1, 17), 1.0f);
    EXPECT_FLOAT_EQ(global_code(1, 18), 1.0f);
    EXPECT_FLOAT_EQ(global_code(1, 19), 0.0f);
    EXPECT_FLOAT_EQ(global_code(1, 30), 1.0f);
    EXPECT_FLOAT_EQ(global_code(1, 31), 0.0f);

    std::filesystem::remove("laue_2.int");
    EXPECT_EQ(read_pcr_text(text), 100);
    EXPECT_EQ(messages(), " The LAUE reflection file: laue_2.int does not exist! -> Pattern#  1\n");
}

// The integrated-intensity example with a single-crystal block of one Laue set, absorption
// model 1 and the given refinement-word lines.
std::string one_set_absorption_block(const std::string& lines) {
    const std::string block =
        "!  SXtal_Sets Inc_Spect. Abs_Model Det_Eff  SinTheta/L(min) SinTheta/L(max) Delta(SinT/Lamb)\n"
        "   1   0   1   0   0.05   0.75   0.01\nlaue_1.int\n" + lines +
        "! absorption model 1\n  1 2 3 4\n  1 1 1 1\n  0 0 0 0 0 0\n  0 0 0 0 0 0\n  0 0 0 0 0 0\n  0 0 0 0 0 0\n";
    return edited("integrated.pcr", {{"   4   0   1   0   0   0   0   0   0   0   0   0   0   0   1   0",
                                      "   4   0   1   0   0   0   0   0   0   0   0   0   0   0   1  10"},
                                     {"!\n!NCY", "!\n" + block + "!NCY"}});
}

// The absorption words over the two sets of 12 Chebychev coefficients (codes 17-28 and
// 29-40): the first n refined, coefficients n to 12 fixed; a number beyond 12 refines all
// twelve and fixes none, and codes outside the sets are never touched.
TEST(SingleCrystalBlock, AbsorptionWordsKeepToTheirTwoSets) {
    write_file("laue_1.int", "reflections\n");
    struct Case {
        const char* lines;
        std::vector<int> refined;  // the codes 13-45 that end as 1 (all others 0 or as read)
    };
    const std::vector<Case> cases = {
        {"VARY abs_3\n", {17, 18, 19, 29, 30, 31}},
        {"VARY abs_15\n", {17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40}},
        {"VARY abs_12\nFIX abs_13\n", {17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40}},
        {"VARY abs_12\nFIX abs_12\n", {17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39}},
        {"VARY abs_2\nFIX abs_0\n", {}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(read_pcr_text(one_set_absorption_block(c.lines)), 0) << c.lines << messages();
        for (int k = 13; k <= 16; ++k) EXPECT_FLOAT_EQ(global_code(1, k), 1.0f) << c.lines << k;  // A, B, C, D as read
        for (int k = 17; k <= 45; ++k) {
            const bool on = std::find(c.refined.begin(), c.refined.end(), k) != c.refined.end();
            EXPECT_FLOAT_EQ(global_code(1, k), on ? 1.0f : 0.0f) << c.lines << "code " << k;
        }
    }
}

// The flux words act on the spectrum codes 41-300 only: FIX flux_ n fixes fluxes n on, and
// a number below 1 fixes every flux but leaves the absorption coefficients (17-40) refined.
TEST(SingleCrystalBlock, FluxWordsKeepToTheSpectrum) {
    write_file("laue_1.int", "reflections\n");
    struct Case {
        const char* lines;
        int last_refined_flux;  // codes 41 to this one end as 1, the rest of 41-300 as 0
    };
    const std::vector<Case> cases = {
        {"VARY abs_12 flux_5\n", 45},
        {"VARY abs_12 flux_5\nFIX flux_3\n", 42},
        {"VARY abs_12 flux_5\nFIX flux_1\n", 40},
        {"VARY abs_12 flux_5\nFIX flux_0\n", 40},
        {"VARY abs_12 flux_5\nFIX flux_-6\n", 40},
        {"VARY abs_12 flux_300\nFIX flux_261\n", 300},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(read_pcr_text(one_set_absorption_block(c.lines)), 0) << c.lines << messages();
        for (int k = 13; k <= 40; ++k) EXPECT_FLOAT_EQ(global_code(1, k), 1.0f) << c.lines << "code " << k;
        for (int k = 41; k <= 300; ++k)
            EXPECT_FLOAT_EQ(global_code(1, k), k <= c.last_refined_flux ? 1.0f : 0.0f) << c.lines << "code " << k;
    }
}

// A blank line where a reflection-file name is expected is that name: no such file.
TEST(SingleCrystalBlock, ABlankNameLineIsAMissingFile) {
    write_file("laue_1.int", "reflections\n");
    const std::string block =
        "!  SXtal_Sets Inc_Spect. Abs_Model Det_Eff  SinTheta/L(min) SinTheta/L(max) Delta(SinT/Lamb)\n"
        "   1   0   0   0   0.05   0.75   0.01\n\nlaue_1.int\n";
    const std::string text = edited("integrated.pcr", {{"   4   0   1   0   0   0   0   0   0   0   0   0   0   0   1   0",
                                                        "   4   0   1   0   0   0   0   0   0   0   0   0   0   0   1  10"},
                                                       {"!\n!NCY", "!\n" + block + "!NCY"}});
    EXPECT_EQ(read_pcr_text(text), 100);
    EXPECT_EQ(messages(), " The LAUE reflection file:  does not exist! -> Pattern#  1\n");
}

TEST(ClosingSections, MonteCarloSearchLine) {
    std::string text = edited("annealing.pcr", {{"   0   0   0   0   2   3", "   0   0   0   0   2   2"}});
    const std::size_t at = text.find("!  T_ini");
    text.replace(at, text.find("!  2Th1") - at, "! Nconfg Nsolu Num_Ref Nscalef\n  5000 2 40 1\n");
    ASSERT_EQ(read_pcr_text(text), 0) << messages();
    EXPECT_EQ(Run_Flags.Nconfg, 5000);
    EXPECT_EQ(Run_Flags.Num_Ref, 40);
    EXPECT_EQ(Run_Flags.Refined_Parameter_Count, 2);
    EXPECT_EQ(Profile_Intensity_Data.Point_Count, 0);  // no profile file for this search
}

// Simulated annealing of a phase given by basis functions: the real/imaginary switch
// coefficients come from their line when the count is positive; a negative count takes the
// line and keeps nothing; a count above the twelve the table holds is refused. A linear
// restraint after them is read from its own lines.
TEST(ClosingSections, RealImagSwitchCoefficientsOfABasisFunctionPhase) {
    struct Case {
        const char* count;
        const char* coefficients;
        int status;
        std::vector<int> kept;  // the first entries of the table
    };
    const Case cases[] = {
        {"3", "   1   0   1", 0, {1, 0, 1, 0}},
        {"-3", "   1   0   1", 0, {0, 0, 0, 0}},
        {"13", "   1   0   1   1   1   1   1   1   1   1   1   1", 100, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Run_Flags.Real_Imag_Coefficients.fill(0);
        const std::string closing = std::string(
                                        "!  T_ini   Anneal   Accept   NumTemps NumThCyc InitConf  Seed\n"
                                        "   8.000   0.950    0.500       60      800       0     127\n"
                                        "!  NCyclM  Nsolu  Num_Ref Nscalef NAlgor\n     30      1       0       0      0\n"
                                        "!  ISwap  Var-Real/Imag\n     1     ") +
                                    c.count + "\n! Coefficients for Real/Imag switch\n" + c.coefficients +
                                    "\n!  Identifier, number of coeff., value, sigma\nMoment   2   1.0   0.01\n"
                                    "    1.0  4   -1.0  5\n";
        // The corundum annealing file with its phase made a magnetic one of basis functions.
        // No profile intensity file; one linear restraint.
        std::string text = edited("annealing.pcr", {{"  -2   0   1   0   1   0   0   0   0   1  10",
                                                     "   0   0   1   0   1   0   0   0   1   1  10"},
                                                    {"! Profile intensity file\ncorundum_profile\n", ""}});
        const std::string basis = file_text(data_path("phase_basis_functions.pcr"));
        const std::size_t from = basis.find("Ho basis functions"), to = basis.find("!-------> Profile");
        const std::size_t at = text.find("Al2O3"), until = text.find("!-------> Scale");
        text.replace(at, until - at,
                     std::regex_replace(basis.substr(from, to - from), std::regex("  -1   0  -2   0   0          0.0    -1   0   0"),
                                        "  -1   0  -2   0   0          0.0     0   7   0"));
        const std::size_t sa = text.find("!  T_ini");
        text.replace(sa, text.find("!  2Th1") - sa, closing);
        ASSERT_EQ(read_pcr_text(text), c.status) << messages();
        EXPECT_EQ(std::vector<int>(Run_Flags.Real_Imag_Coefficients.begin(), Run_Flags.Real_Imag_Coefficients.begin() + 4),
                  c.kept);
        if (c.status != 0) {
            EXPECT_EQ(messages(), " Var-Real/Imag:    13  Maximum: 12\n");
            continue;
        }
        EXPECT_EQ(Run_Flags.Var_Real_Imag, std::stoi(c.count));
        EXPECT_EQ(Run_Flags.ISwap, 1);
        EXPECT_EQ(Run_Flags.Linear_Restraints[0].Name, "Moment");
        EXPECT_EQ(Run_Flags.Linear_Restraints[0].N_Terms, 2);
        EXPECT_EQ(Run_Flags.Linear_Restraints[0].Parameter[1], 5);
    }
}

TEST(ClosingSections, LinearRestraintTermsLineHoldsUpToTenPairs) {
    // A restraint of no terms still has its terms line; pairs beyond the count are dropped.
    ASSERT_EQ(read_pcr_text(edited("limits.pcr", {{"Occ_sum   2", "Occ_sum   0"}, {"Cell      1", "Cell      1"},
                                                  {"    1.0  7\n", "    1.0  7   2.0  8\n"}})),
              0)
        << messages();
    EXPECT_EQ(Run_Flags.Linear_Restraints[0].N_Terms, 0);
    EXPECT_EQ(Run_Flags.Linear_Restraints[0].Parameter[0], 0);
    EXPECT_EQ(Run_Flags.Linear_Restraints[1].Parameter[0], 7);
    EXPECT_EQ(Run_Flags.Linear_Restraints[1].Parameter[1], 0);
}

// A negative count of limit lines reads none and a restraint of a negative number of
// terms takes none: the file reads on.
TEST(ClosingSections, NegativeCountsOfLimitLinesAndRestraintTermsReadNone) {
    ASSERT_EQ(read_pcr_text(edited("limits.pcr", {{"   0   2   0   0   0   0   0\n!\n!Ipr", "   0  -2   0   0   0   0   0\n!\n!Ipr"},
                                                  {"    4   0.3000   0.4000    0.01000   1  Z_Al\n"
                                                   "    5   0.2500   0.3500   -0.02000   0  X_O\n",
                                                   ""},
                                                  {"Occ_sum   2", "Occ_sum  -1"}})),
              0)
        << messages();
    EXPECT_EQ(Run_Flags.Nre, -2);
    EXPECT_EQ(Run_Flags.Linear_Restraints[0].Name, "Occ_sum");
    EXPECT_EQ(Run_Flags.Linear_Restraints[0].N_Terms, -1);
    EXPECT_EQ(Run_Flags.Linear_Restraints[0].Parameter[0], 0);
    EXPECT_EQ(Run_Flags.Linear_Restraints[1].Name, "Cell");
    EXPECT_EQ(Run_Flags.Linear_Restraints[1].Parameter[0], 7);
}

// The contributions of a point as the engine writes them: 24 blanks, then eight
// fields of 12 characters with 4 decimals a record.
std::string contribution_records(const std::vector<double>& v) {
    std::string out;
    for (std::size_t k = 0; k < v.size(); ++k) {
        if (k % 8 == 0) out += std::string(24, ' ');
        char field[32];
        std::snprintf(field, sizeof field, "%12.4f", v[k]);
        out += field;
        if (k % 8 == 7 || k + 1 == v.size()) out += "\n";
    }
    return out;
}

std::string spr_point(int n, int nref1, int nref2, const char* values, const std::vector<double>& c) {
    char head[64];
    std::snprintf(head, sizeof head, "%6d%6d%6d%6d", n, n, nref1, nref2);
    return head + std::string(values) + "\n" + contribution_records(c);
}

TEST(ProfileIntensityFile, ContributionsInBlocksOfEightFieldsOfTwelve) {
    std::vector<double> first;
    for (int k = 1; k <= 17; ++k) first.push_back(0.01 * k);
    // Values that fill their field touch their neighbours: 1234567.1234 2345678.1234.
    first[3] = 1234567.1234;
    first[4] = 2345678.1234;
    first[16] = 9999999.5;
    const std::string head = "! Npoi  Neff x-unit\n    2   30    2theta\n! header 1\n! header 2\n";
    const std::string spr =
        head + spr_point(1, 5, 21, "      10.000      11.000       9.000       1.000      20.000      19.900      20.100", first) +
        spr_point(2, 6, 6, "      12.000      13.000       9.000       1.000      20.100      20.000      20.200", {0.5});
    write_file("run1.dat", spr);
    std::string text = edited("annealing.pcr", {{"corundum_profile", "run1.dat"}});
    ASSERT_EQ(read_pcr_text(text), 0) << messages();
    const Profile_Intensity_Record& d = Profile_Intensity_Data;
    EXPECT_EQ(Run_Flags.Num_Ref, 30);
    ASSERT_EQ(d.Point_Count, 2);
    ASSERT_EQ(d.Points[0].Contribution_Count, 17);
    for (std::size_t k = 0; k < first.size(); ++k)
        EXPECT_FLOAT_EQ(d.Points[0].Contributions[k], static_cast<float>(first[k])) << "contribution " << k + 1;
    EXPECT_FLOAT_EQ(d.Points[1].Contributions[0], 0.5f);
    EXPECT_FLOAT_EQ(d.Sum_Yobs, 22.0f);
    EXPECT_FLOAT_EQ(d.Points[1].x, 20.1f);
    // The points live in their own list: a file of more points than a pattern holds is
    // read whole.
    const int max_point = MaxPOINT;
    MaxPOINT = 1;
    const int status = read_pcr_text(text);
    MaxPOINT = max_point;  // back before any assertion can leave the test
    ASSERT_EQ(status, 0) << messages();
    EXPECT_EQ(Profile_Intensity_Data.Point_Count, 2);
    EXPECT_FLOAT_EQ(Profile_Intensity_Data.Points[1].Contributions[0], 0.5f);
    // No points: the mean variance is 0.
    write_file("run1.dat", head.substr(0, 20) + "    0   30    2theta\n! header 1\n! header 2\n");
    ASSERT_EQ(read_pcr_text(text), 0) << messages();
    EXPECT_EQ(Profile_Intensity_Data.Point_Count, 0);
    EXPECT_FLOAT_EQ(Profile_Intensity_Data.Mean_Sigma2, 0.0f);
}

}  // namespace
}  // namespace korvane
