// Whole control files read end to end: every kind of run the reader knows.
#include <gtest/gtest.h>

#include <algorithm>

#include "control_file/tests/control_file_fixture.h"
#include "state/phase_records.h"
#include "state/atom_records.h"
#include "state/dimensions.h"
#include "state/profile_intensity_data.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"

namespace korvane {
namespace {

using namespace korvane::testing;

TEST(ReadControlFile, ConstantWavelengthXrayPowder) {
    ASSERT_EQ(read_pcr_fixture("cw_xray.pcr"), 0) << messages();
    EXPECT_EQ(Run_Flags.Title, "Corundum, constant-wavelength X-rays");
    EXPECT_EQ(Run_Flags.NPATT, 1);
    EXPECT_EQ(Run_Flags.Nph, 1);
    EXPECT_EQ(Run_Flags.NCY, 10);
    EXPECT_EQ(Run_Flags.Refined_Parameter_Count, 9);
    const Pattern_Record& p = pattern(1);
    EXPECT_EQ(p.Job, 0);
    EXPECT_EQ(p.Npr, 7);
    EXPECT_EQ(p.Ins, 10);
    EXPECT_FLOAT_EQ(p.Lambda1, 1.54056f);
    EXPECT_FLOAT_EQ(p.Lambda2, 1.54439f);
    EXPECT_FLOAT_EQ(p.Ratio, 0.5f);
    EXPECT_FLOAT_EQ(p.Thmin, 10.0f);
    EXPECT_FLOAT_EQ(p.Step, 0.02f);
    EXPECT_FLOAT_EQ(p.Thmax, 120.0f);
    EXPECT_EQ(p.Nex, 1);
    EXPECT_FLOAT_EQ(p.Excluded_High[0], 10.0f);
    EXPECT_FLOAT_EQ(global_value(1, 1), -0.0121f);
    EXPECT_FLOAT_EQ(global_code(1, 1), 11.0f);
    EXPECT_FLOAT_EQ(global_value(1, 14), 105.23f);
    EXPECT_FLOAT_EQ(global_code(1, 15), 31.0f);
    EXPECT_EQ(Phase_Records[0].Nat, 2);
    EXPECT_EQ(Atom_Records[1].Atom, "O");
    EXPECT_FLOAT_EQ(Atom_Records[1].Atom_Parameter_Table[0], 0.30624f);
    EXPECT_EQ(Run_Flags.Plot_Pattern, 1);
    EXPECT_EQ(p.Ls2, 4);  // nothing plotted before: pattern 1 is shown
}

TEST(ReadControlFile, ConstantWavelengthNeutronPowder) {
    ASSERT_EQ(read_pcr_fixture("cw_neutron.pcr"), 0) << messages();
    const Pattern_Record& p = pattern(1);
    EXPECT_FLOAT_EQ(Run_Flags.Current_Global_Chi2, 2.315f);
    EXPECT_TRUE(Run_Flags.Aut);
    EXPECT_EQ(p.Job, 1);
    EXPECT_TRUE(p.Job_Ilo);
    EXPECT_EQ(Run_Flags.NCY, 1);            // 0 cycles read
    EXPECT_FLOAT_EQ(Run_Flags.Eps, 0.01f);  // below 0.001
    EXPECT_EQ(p.Iabscor, 4);                // negative muR
    EXPECT_FLOAT_EQ(p.muR, 0.5f);
    EXPECT_FLOAT_EQ(p.Wdt, 3.0f);
    EXPECT_FLOAT_EQ(p.Bkpos, 70.0f);  // half of the range 10..150
    EXPECT_EQ(p.Ls2, 4);
    EXPECT_EQ(p.Prf, 3);
    // Background points: "backgd" refines the free points outside the excluded region;
    // the point on the region's edge and the one already numbered keep their codes.
    ASSERT_EQ(p.Nba, 4);
    EXPECT_FLOAT_EQ(p.Background_Position[2], 80.0f);
    EXPECT_FLOAT_EQ(global_value(1, 14), 210.5f);
    EXPECT_FLOAT_EQ(global_code(1, 14), 1.0f);
    EXPECT_FLOAT_EQ(global_code(1, 15), 0.0f);
    EXPECT_FLOAT_EQ(global_code(1, 16), 41.0f);
    EXPECT_FLOAT_EQ(global_code(1, 17), 1.0f);
    EXPECT_TRUE(p.Background_Refined);
    // "zero" refines a code below 0.001; FIX "sycos" clears a numbered code.
    EXPECT_FLOAT_EQ(global_code(1, 1), 1.0f);
    EXPECT_FLOAT_EQ(global_code(1, 2), 0.0f);
    EXPECT_FLOAT_EQ(global_value(1, 2), 0.01f);
    // A neutron entry of type 0 keeps its species as written.
    EXPECT_EQ(p.Nsc_Abs, 1);
    EXPECT_EQ(p.Scattering_Factors[0].Species, "Ni2+");
    EXPECT_FLOAT_EQ(p.Scattering_Factors[0].Value1, 1.03f);
    EXPECT_EQ(Phase_Records[0].Pattern[0].Npr, 5);  // 0 on the phase line: the pattern's
}

TEST(ReadControlFile, TimeOfFlightPowder) {
    ASSERT_EQ(read_pcr_fixture("tof.pcr"), 0) << messages();
    const Pattern_Record& p = pattern(1);
    EXPECT_EQ(p.Uni, 1);
    EXPECT_FLOAT_EQ(p.Lambda1, 1.0f);
    EXPECT_FLOAT_EQ(p.Ratio, 1.0f);
    EXPECT_FLOAT_EQ(p.Wdt, 2.0f);  // not raised on a time-of-flight line
    EXPECT_EQ(p.Iabscor, 2);
    EXPECT_EQ(p.Prf, 3);
    EXPECT_EQ(p.Npr, 9);
    EXPECT_FLOAT_EQ(p.Thmin, 2000.0f);
    EXPECT_FLOAT_EQ(p.Thmax, 19000.0f);
    // The bank field holds 2theta = 150 degrees: 2 sin(75) is kept, not refined.
    EXPECT_FLOAT_EQ(p.Bank_Angle, 150.0f);
    EXPECT_NEAR(global_value(1, 9), 1.9318517f, 1e-6f);
    EXPECT_FLOAT_EQ(global_code(1, 9), 0.0f);
    EXPECT_FLOAT_EQ(p.Total_Dtt1, 7476.9f);
    EXPECT_FLOAT_EQ(p.Total_Dtt2, -2.5f);
    // Background kind -3: twelve coefficients.
    EXPECT_EQ(p.Background_Sign, -1);
    EXPECT_FLOAT_EQ(global_value(1, 14), 105.23f);
    EXPECT_FLOAT_EQ(global_value(1, 25), 6.0f);
    EXPECT_FLOAT_EQ(global_value(1, 26), 0.0f);
}

TEST(ReadControlFile, SeveralPatterns) {
    copy_to_cwd("xray_a.dat");
    copy_to_cwd("neut_b.dat");
    ASSERT_EQ(read_pcr_fixture("multi_pattern.pcr"), 0) << messages();
    EXPECT_FALSE(Run_Flags.No_NPATT_Line);
    ASSERT_EQ(Run_Flags.NPATT, 2);
    EXPECT_FLOAT_EQ(pattern(1).W_PAT, 0.75f);
    EXPECT_FLOAT_EQ(pattern(2).W_PAT, 0.25f);
    EXPECT_EQ(CODFIL[1], "xray_a");
    EXPECT_EQ(Data_Extension[0], ".dat");
    EXPECT_EQ(CODFIL[2], "neut_b");
    EXPECT_EQ(Data_Extension[1], ".dat");
    EXPECT_EQ(Run_Flags.NCY, 8);
    EXPECT_FLOAT_EQ(Run_Flags.R_at, 0.8f);
    // Pattern 1: negative ratio, second muR taken from muR; microabsorption block.
    EXPECT_EQ(pattern(1).Ratio_Sign, 1);
    EXPECT_FLOAT_EQ(pattern(1).Ratio, 0.5f);
    EXPECT_FLOAT_EQ(pattern(1).Second_muR, 0.5f);
    EXPECT_EQ(pattern(1).Iabscor, 2);
    EXPECT_FLOAT_EQ(global_value(1, 10), 0.5f);
    EXPECT_FLOAT_EQ(global_value(1, 12), 0.1f);
    // Pattern 2: weighting line, "ratio" in its VARY line, range, background kind -1.
    ASSERT_TRUE(WGHT.allocated);
    EXPECT_TRUE(WGHT[1].Refine);
    EXPECT_FLOAT_EQ(WGHT[1].Coefficient[0], 0.3f);
    EXPECT_FLOAT_EQ(WGHT[1].Coefficient[5], 0.5f);
    EXPECT_FLOAT_EQ(global_code(2, 13), 1.0f);
    EXPECT_FLOAT_EQ(pattern(2).Thmin, 5.0f);
    EXPECT_FLOAT_EQ(pattern(2).Thmax, 155.0f);
    EXPECT_FLOAT_EQ(pattern(2).Excluded_High[0], 5.0f);
    EXPECT_FLOAT_EQ(global_value(2, 14), 201.0f);
    EXPECT_FLOAT_EQ(global_value(2, 26), 1.0f);
    EXPECT_FLOAT_EQ(global_value(2, 32), 1.0f);  // 0 becomes 1
    EXPECT_FLOAT_EQ(global_value(2, 33), 0.5f);
    EXPECT_FLOAT_EQ(global_value(2, 35), 1.0f);
    EXPECT_FLOAT_EQ(global_code(2, 1), 41.0f);
    // The closing record plots pattern 2 over its own range.
    EXPECT_EQ(Run_Flags.Plot_Pattern, 2);
    EXPECT_FLOAT_EQ(pattern(2).Plot_Range_Min, 12.0f);
    EXPECT_FLOAT_EQ(pattern(2).Plot_Range_Max, 150.0f);
    EXPECT_FLOAT_EQ(pattern(1).Plot_Range_Min, 10.0f);  // its own range
    EXPECT_FLOAT_EQ(pattern(1).Plot_Range_Max, 140.0f);
    EXPECT_EQ(Phase_Records[0].Pattern[1].Contribution, 1);
    EXPECT_EQ(Phase_Records[0].Nat, 3);
}

TEST(ReadControlFile, ProfileMatching) {
    ASSERT_EQ(read_pcr_fixture("profile_matching.pcr"), 0) << messages();
    EXPECT_EQ(Phase_Records[0].Jbt, 2);
    EXPECT_EQ(Phase_Records[0].Nat, 0);
    EXPECT_TRUE(Run_Flags.Opt_Switch);
    EXPECT_EQ(Run_Flags.Ias, 1);
    EXPECT_EQ(Run_Flags.Dum, 1);
    // Kind -4 ended by a comment line after twelve coefficients.
    EXPECT_FLOAT_EQ(global_value(1, 25), 6.0f);
    // "back_3": free codes of the first three coefficients refined, a numbered one kept.
    EXPECT_FLOAT_EQ(global_code(1, 14), 21.0f);
    EXPECT_FLOAT_EQ(global_code(1, 15), 1.0f);
    EXPECT_FLOAT_EQ(global_code(1, 16), 1.0f);
    EXPECT_FLOAT_EQ(global_code(1, 17), 0.0f);
    EXPECT_EQ(pattern(1).Ls2, 4);  // no closing record
}

// "back_m" switches codes 14 .. 13+m, as far as the last parameter of the pattern.
TEST(ReadControlFile, BackgroundKeywordSwitchesItsCountOfCodes) {
    struct Case { const char* directive; int last_switched; };
    const std::string text = file_text(data_path("profile_matching.pcr"));
    for (const Case c : {Case{"VARY back_30", 43}, Case{"VARY back_287", 300}, Case{"VARY back_900", 300},
                         Case{"VARY back_0", 13}}) {
        SCOPED_TRACE(c.directive);
        std::string t = text;
        t.replace(t.find("VARY back_3"), 11, c.directive);
        ASSERT_EQ(read_pcr_text(t), 0) << messages();
        for (int k = 15; k <= c.last_switched; ++k) EXPECT_FLOAT_EQ(global_code(1, k), 1.0f) << k;
        if (c.last_switched < 300) {
            EXPECT_FLOAT_EQ(global_code(1, std::max(c.last_switched + 1, 15)), 0.0f);
        }
    }
}

TEST(ReadControlFile, IntegratedIntensities) {
    ASSERT_EQ(read_pcr_fixture("integrated.pcr"), 0) << messages();
    const Pattern_Record& p = pattern(1);
    EXPECT_EQ(Run_Flags.Cry, 1);
    EXPECT_TRUE(p.Integrated_Intensities);
    EXPECT_EQ(p.Npr, 0);  // cleared for non-powder jobs
    EXPECT_FLOAT_EQ(p.Lambda1_Weight, 1.0f);
    EXPECT_FLOAT_EQ(p.Ratio, 0.0f);
    EXPECT_EQ(Run_Flags.NCY, 6);
    EXPECT_EQ(Run_Flags.Refined_Parameter_Count, 3);  // |Job| = 4 keeps it
    EXPECT_EQ(Phase_Records[0].Pattern[0].Irf, 4);
}

TEST(ReadControlFile, ParameterLimitsAndLinearRestraints) {
    ASSERT_EQ(read_pcr_fixture("limits.pcr"), 0) << messages();
    EXPECT_EQ(Run_Flags.Nre, 2);
    EXPECT_EQ(ILI[0], 4);
    EXPECT_EQ(ILI[1], 5);
    EXPECT_FLOAT_EQ(VLIM1[3], 0.3f);
    EXPECT_FLOAT_EQ(VLIM2[3], 0.4f);
    EXPECT_FLOAT_EQ(DVX[0], 0.01f);
    EXPECT_FLOAT_EQ(DVX[1], 0.02f);  // given negative
    EXPECT_FLOAT_EQ(VX[0], 0.0f);
    EXPECT_FLOAT_EQ(VX[1], 1.0f);
    EXPECT_EQ(JPOUT[0], 1);
    EXPECT_EQ(NAMPAR[3], "Z_Al");
    EXPECT_EQ(NAMPAR[4], "X_O");
    EXPECT_EQ(NUMPAR[3], 1);
    EXPECT_EQ(NUMPAR[0], 0);
    ASSERT_EQ(Run_Flags.NLI, 2);
    const Linear_Restraint& r = Run_Flags.Linear_Restraints[0];
    EXPECT_EQ(r.Name, "Occ_sum");
    EXPECT_EQ(r.N_Terms, 2);
    EXPECT_FLOAT_EQ(r.Sigma, 0.01f);
    EXPECT_FLOAT_EQ(r.Coefficient[1], -1.0f);
    EXPECT_EQ(r.Parameter[1], 5);
    EXPECT_EQ(Run_Flags.Linear_Restraints[1].Parameter[0], 7);
}

TEST(ReadControlFile, SimulatedAnnealingWithProfileIntensityFile) {
    copy_to_cwd("corundum_profile.spr");
    ASSERT_EQ(read_pcr_fixture("annealing.pcr"), 0) << messages();
    const Run_Flags_Record& f = Run_Flags;
    EXPECT_EQ(f.Cry, 3);
    EXPECT_EQ(f.Refined_Parameter_Count, 2);  // the largest limited parameter
    EXPECT_FLOAT_EQ(f.T_ini, 8.0f);
    EXPECT_FLOAT_EQ(f.Accept, 0.5f);
    EXPECT_TRUE(f.Negative_Accept);
    for (int s : f.Seed_Random) EXPECT_EQ(s, 127);
    EXPECT_EQ(f.Nconfg, 30);
    EXPECT_EQ(pattern(1).Ppl, 0);
    EXPECT_EQ(pattern(1).Ioc, 1);
    EXPECT_EQ(pattern(1).Spr_File_Name, "corundum_profile");
    // The file: Num_Ref was 0 and takes Neff; the third point's reflections go beyond
    // it, so two points are kept while the mean variance counts all three.
    EXPECT_EQ(f.Num_Ref, 6);
    const Profile_Intensity_Record& d = Profile_Intensity_Data;
    EXPECT_EQ(d.Point_Count, 2);
    EXPECT_FLOAT_EQ(d.Sum_Yobs, 251.0f);
    EXPECT_FLOAT_EQ(d.Mean_Sigma2, (121.0f + 132.0f + 142.0f) / 3.0f);
    ASSERT_EQ(d.Points[1].Contribution_Count, 3);
    EXPECT_FLOAT_EQ(d.Points[1].Contributions[2], 0.5f);
    EXPECT_FLOAT_EQ(d.Points[1].x, 25.52f);
    EXPECT_EQ(d.Points[1].First_Reversed_Index, MaxREFLX - 4 + 1);
    EXPECT_EQ(d.Points[1].Second_Reversed_Index, MaxREFLX - 2 + 1);
}

TEST(ReadControlFile, PrintPcrWritesTheDebugListing) {
    std::string text = file_text(data_path("cw_xray.pcr"));
    text.replace(0, text.find('\n'), "Corundum print_pcr");
    ASSERT_EQ(read_pcr_text(text), 0) << messages();
    EXPECT_TRUE(Run_Flags.Print_Pcr);
    const std::vector<std::string> listing = file_lines("debug_PCR.lst");
    ASSERT_GE(listing.size(), 10u);
    EXPECT_EQ(listing[0], "Corundum print_pcr");
    EXPECT_EQ(listing.back().find("10.000     120.000       1") != std::string::npos, true);
}

// A read that fails leaves the listing open, written up to the failing line; the next
// read opens it again and closes it at its normal end.
TEST(ReadControlFile, AFailedReadLeavesTheDebugListingOpenAndWhole) {
    std::string text = file_text(data_path("cw_xray.pcr"));
    text.replace(0, text.find('\n'), "Corundum print_pcr");
    const std::string cycles = " 10  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000   120.0000   0.000   0.000";
    std::string bad = text;
    bad.replace(bad.find(cycles), cycles.size(), " 10  0.10  1.00  1.00  1.00  1.00     10.0000     ten");
    ASSERT_NE(read_pcr_text(bad), 0);
    EXPECT_TRUE(rt::is_open(Debug_Listing_Unit));
    std::vector<std::string> listing = file_lines("debug_PCR.lst");
    ASSERT_FALSE(listing.empty());
    EXPECT_EQ(listing[0], "Corundum print_pcr");
    EXPECT_NE(listing.back().find("10.0000     ten"), std::string::npos) << listing.back();  // the failing line
    ASSERT_EQ(read_pcr_text(text), 0) << messages();
    EXPECT_FALSE(rt::is_open(Debug_Listing_Unit));
    listing = file_lines("debug_PCR.lst");
    EXPECT_EQ(std::count(listing.begin(), listing.end(), "Corundum print_pcr"), 1);
    EXPECT_NE(listing.back().find("10.000     120.000       1"), std::string::npos);
}

TEST(ReadControlFile, DebugListingKeepsTheLinesBeforeAbsentVaryAndFixLines) {
    // The pattern has neither a VARY nor a FIX line: the control file is stepped back
    // over the next record twice, the listing (which never saw that record) is not.
    std::string text = file_text(data_path("cw_xray.pcr"));
    text.replace(0, text.find('\n'), "Corundum print_pcr");
    ASSERT_EQ(read_pcr_text(text), 0) << messages();
    const std::vector<std::string> listing = file_lines("debug_PCR.lst");
    // The instrument line and the data line after it both stand in the listing once.
    for (const std::string want : {"1.540560 1.544390", "10.0000   0.020000   120.0000"})
        EXPECT_EQ(std::count_if(listing.begin(), listing.end(),
                                [&](const std::string& l) { return l.find(want) != std::string::npos; }),
                  1)
            << want;
}

TEST(ReadControlFile, SecondReadingStartsFromTheResetState) {
    copy_to_cwd("xray_a.dat");
    copy_to_cwd("neut_b.dat");
    ASSERT_EQ(read_pcr_fixture("multi_pattern.pcr"), 0) << messages();
    ASSERT_EQ(read_pcr_fixture("cw_xray.pcr"), 0) << messages();
    EXPECT_EQ(Run_Flags.NPATT, 1);
    EXPECT_FLOAT_EQ(pattern(2).Lambda1, 0.0f);
    EXPECT_EQ(pattern(2).Job, 2);
    EXPECT_EQ(pattern(2).Nex, 0);
    EXPECT_FLOAT_EQ(global_value(2, 14), 0.0f);
    EXPECT_FALSE(pattern(2).Vary_Switch);
    EXPECT_EQ(Phase_Records[0].Nat, 2);
}

// A negative count of excluded regions reads no region and stays as the file gives it.
TEST(ReadControlFile, NegativeExcludedRegionCountIsKept) {
    copy_to_cwd("xray_a.dat");
    copy_to_cwd("neut_b.dat");
    std::vector<std::string> lines = file_lines(data_path("multi_pattern.pcr"));
    ASSERT_GE(lines.size(), 7u);
    ASSERT_EQ(lines[6].substr(0, 20), "   0   7   0   0   0");
    lines[6].replace(0, 20, "   0   7   0  -1   0");
    ASSERT_EQ(read_pcr_text(join_lines(lines, lines.size())), 0) << messages();
    EXPECT_EQ(pattern(1).Nex, -1);
    EXPECT_EQ(pattern(2).Nex, 1);
}

TEST(ReadControlFile, WindowsLineEnds) {
    std::string text;
    for (const std::string& line : file_lines(data_path("cw_xray.pcr"))) text += line + "\r\n";
    ASSERT_EQ(read_pcr_text(text), 0) << messages();
    EXPECT_EQ(Run_Flags.Title, "Corundum, constant-wavelength X-rays");
    EXPECT_FLOAT_EQ(pattern(1).Thmax, 120.0f);
    EXPECT_EQ(Atom_Records[1].Atom, "O");
}

// Without a closing record only pattern 1 takes its own range as plot range; the others
// keep their cleared range, which the run set-up widens to their data.
TEST(ReadControlFile, WithoutClosingRecordOnlyPatternOneTakesItsPlotRange) {
    copy_to_cwd("xray_a.dat");
    copy_to_cwd("neut_b.dat");
    std::string text = file_text(data_path("multi_pattern.pcr"));
    text.erase(text.find("!  2Th1/TOF1    2Th2/TOF2  Pattern to plot"));
    ASSERT_EQ(read_pcr_text(text), 0) << messages();
    EXPECT_EQ(Run_Flags.Plot_Pattern, 1);
    EXPECT_FLOAT_EQ(pattern(1).Plot_Range_Min, 10.0f);
    EXPECT_FLOAT_EQ(pattern(1).Plot_Range_Max, 140.0f);
    EXPECT_FLOAT_EQ(pattern(2).Thmin, 5.0f);
    EXPECT_FLOAT_EQ(pattern(2).Plot_Range_Min, 0.0f);
    EXPECT_FLOAT_EQ(pattern(2).Plot_Range_Max, 0.0f);
}

TEST(ReadControlFile, PlotRequestShowsPatternOneWhenNoPatternIsShown) {
    copy_to_cwd("xray_a.dat");
    copy_to_cwd("neut_b.dat");
    std::string text = file_text(data_path("multi_pattern.pcr"));
    const std::string shown = "   0   0   1   0   4   0   1  10   0   0   0";
    text.replace(text.find(shown), shown.size(), "   0   0   1   0   0   0   1  10   0   0   0");
    ASSERT_EQ(read_pcr_text(text, "case.pcr", 1), 0) << messages();
    EXPECT_EQ(pattern(1).Ls2, 4);
    ASSERT_EQ(read_pcr_text(text), 0) << messages();
    EXPECT_EQ(pattern(1).Ls2, 0);
    EXPECT_EQ(pattern(2).Ls2, 4);  // the pattern to plot is shown
    // With a pattern already shown the request changes nothing.
    ASSERT_EQ(read_pcr_file(data_path("multi_pattern.pcr"), "multi_pattern", 1), 0) << messages();
    EXPECT_EQ(pattern(1).Ls2, 0);
    // A pattern shown with the stop-file poll (-4) keeps it.
    text.replace(text.find("   0   0   1   0   0   0   1  10   0   0   0"), shown.size(), "   0   0   1   0  -4   0   1  10   0   0   0");
    ASSERT_EQ(read_pcr_text(text, "case.pcr", 1), 0) << messages();
    EXPECT_EQ(pattern(1).Ls2, -4);
    // Another pattern's -4 does not: pattern 1 is shown as well.
    std::string other = file_text(data_path("multi_pattern.pcr"));
    other.replace(other.find(shown), shown.size(), "   0   0   1   0  -4   0   1  10   0   0   0");
    ASSERT_EQ(read_pcr_text(other, "case.pcr", 1), 0) << messages();
    EXPECT_EQ(pattern(1).Ls2, 4);
    EXPECT_EQ(pattern(2).Ls2, -4);
}
}  // namespace
}  // namespace korvane
