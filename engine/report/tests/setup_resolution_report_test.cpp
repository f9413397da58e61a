// Instrumental resolution report of a pattern.
#include "report/setup_resolution_report.h"

#include <gtest/gtest.h>

#include "setup_listing_capture.h"
#include "state/resolution_records.h"

namespace korvane {
namespace {

using setup_test::Listing;
using Lines = std::vector<std::string>;

void resolution_pattern(int res, int uni, int npr) {
    // Every record is cleared because the writer also changes them; values left from an earlier
    // test would otherwise show up in the expected zeros. Set special values after this call.
    for (auto& r : Resolution_Records) r = Resolution_Record{};
    // The trailing blanks here and in the file name are deliberate: the expected lines end without
    // them, so the writer has to trim both.
    Res_Title = "D2B resolution   ";
    Pattern_Record& p = Pattern_Records[0];
    p.Res = res;
    p.Uni = uni;
    p.Npr = npr;
    p.Resolution_File_Name = "d2b.irf  ";
}

TEST(SetupResolutionReport, ConstantWavelengthCoefficients) {
    Listing l;
    resolution_pattern(1, 0, 7);
    Resolution_Record& r = Resolution_Records[0];
    // Each coefficient holds two entries, and each entry index becomes one row of the table: 0.1,
    // 0.05 and 0.001 in the first, 0.2 and 0.06 in the second. Coefficients left unset print as 0.
    r.U_inst = {0.1f, 0.2f};
    r.W_inst = {0.05f, 0.06f};
    r.Z_inst = {0.001f, 0.0f};
    Write_Resolution_Report(1);
    EXPECT_EQ(l.lines(Out_Unit), (Lines{" => Instrumental Resolution read from file: d2b.irf",
                                        " => Title of data: D2B resolution",
                                        "",
                                        " => The resolution function is IRESOL:   1 for profile function #   7",
                                        "    Input resolution parameters:",
                                        "",
                                        "     U-inst     V-inst     W-inst     X-inst     Y-inst     Z-inst",
                                        "    0.10000    0.00000    0.05000    0.00000    0.00000    0.00100",
                                        "    0.20000    0.00000    0.06000    0.00000    0.00000    0.00000",
                                        ""}));
}

TEST(SetupResolutionReport, EtaHeaderListsFiveValues) {
    Listing l;
    // Resolution type -1 changes the columns: Eta-inst takes the fourth place and the rows hold
    // five values, not six. The block still has ten lines, so the indices below stay valid.
    resolution_pattern(-1, 0, 7);
    Write_Resolution_Report(1);
    const Lines out = l.lines(Out_Unit);
    ASSERT_EQ(out.size(), 10u);
    EXPECT_EQ(out[6], "   U-inst    V-inst     W-inst     Eta-inst    X-inst   ");
    EXPECT_EQ(out[7], "    0.00000    0.00000    0.00000    0.00000    0.00000");
}

TEST(SetupResolutionReport, TimeOfFlightWithTablesClearsTheCoefficients) {
    Listing l;
    resolution_pattern(5, 1, 9);
    Resolution_Record& r = Resolution_Records[0];
    r.Dtt1_i = 7500.0f;
    r.TwoThetaBank = 150.0f;
    r.Sig1_i = 20.0f;
    r.Alpha0_i = 0.5f;
    // With an alpha-beta table present, the reflections are interpolated from it, so the fixed
    // coefficients are set to 0 in the record itself. Alpha0_i goes from 0.5 to 0, whereas Sig1_i
    // keeps its 20 because the table covers just alpha and beta.
    r.Res_AlfBet_Table = true;
    r.Res_Npoints = 2;
    r.Res_X = {1.0f, 2.0f};
    r.Res_Alpha = {0.1f, 0.2f};
    r.Res_Beta = {0.01f, 0.02f};
    r.Res_Range_Given = true;
    r.Res_Tof_Min = 1000.0f;
    r.Res_Tof_Max = 20000.0f;
    Write_Resolution_Report(1);
    const Lines out = l.lines(Out_Unit);
    const Lines tail{"",
                     "      Variation of alpha and beta decay parameters with d-spacing:",
                     "          d-spacing          Alpha            Beta",
                     "            1.00000        0.100000        0.010000",
                     "            2.00000        0.200000        0.020000",
                     " ",
                     "  The instrumental coefficients: Alfa0_i, Beta0_i, Alfa1_i & Beta1_i have been put to zero! ",
                     "  The calculation of the instrumental Alpha and Beta are done by interpolating the above  values "
                     "for each reflection",
                     "",
                     "  => Time of flight limited to the range: [     1000.00 ,     20000.00] microseconds"};
    ASSERT_GE(out.size(), tail.size());
    // The table and the range line close the report, so they are compared from the end and do not
    // depend on how many lines the width blocks take.
    EXPECT_EQ(Lines(out.end() - static_cast<long>(tail.size()), out.end()), tail);
    EXPECT_EQ(out[6], "        Dtt1_i       Dtt2_i     TwoThetaBank      Zero_i");
    EXPECT_EQ(out[7], "    7500.00000       0.00000     150.00000       0.00000");
    EXPECT_EQ(r.Alpha0_i, 0.0f);
    EXPECT_EQ(r.Sig1_i, 20.0f);  // no sigma-gamma table: kept
}

TEST(SetupResolutionReport, TimeOfFlightTchStopsAfterTheWidths) {
    Listing l;
    resolution_pattern(5, 1, 7);
    // A nonzero decay value is set on purpose: if the decay block were written for profile 7, the
    // last line would not be the three zero widths.
    Resolution_Records[0].Alpha0_i = 0.5f;
    Write_Resolution_Report(1);
    const Lines out = l.lines(Out_Unit);
    ASSERT_EQ(out.size(), 14u);
    EXPECT_EQ(out.back(), "       0.00000       0.00000       0.00000");
}

TEST(SetupResolutionReport, IkedaCarpenterWithoutTablesListsKappaThenTheDecayValues) {
    Listing l;
    resolution_pattern(5, 1, 13);
    Resolution_Record& r = Resolution_Records[0];
    r.Alpha0_i = 0.5f;
    r.Beta1_i = 0.25f;
    Write_Resolution_Report(1);
    const Lines out = l.lines(Out_Unit);
    const Lines tail{"",
                     "      Alpha0_i       Beta0_i       Alpha1_i      Kappa_i",
                     "",
                     "      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i",
                     "       0.50000       0.00000       0.00000       0.25000",
                     ""};
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(Lines(out.end() - static_cast<long>(tail.size()), out.end()), tail);
    // Without a table the decay coefficients are still needed and must keep their values, in
    // contrast to the case with tables, where the same field is cleared.
    EXPECT_EQ(r.Alpha0_i, 0.5f);
}

TEST(SetupResolutionReport, TabulatedWidthsOfEnergyData) {
    Listing l;
    resolution_pattern(4, 2, 7);
    Resolution_Record& r = Resolution_Records[0];
    r.Zero_i = 0.1f;
    // A single point gives a single row, taken from index 0 of the three arrays: 20.0, 0.05 and
    // 0.02.
    r.Res_Npoints = 1;
    r.Res_X[0] = 20.0f;
    r.Res_Sig[0] = 0.05f;
    r.Res_Gam[0] = 0.02f;
    Write_Resolution_Report(1);
    const Lines out = l.lines(Out_Unit);
    const Lines expect{" => The resolution function is for Energy Dispersive mode",
                       " =>    Zero-inst:    0.10000 |",
                       " =>    StE1-inst:    0.00000  > En(k)= Zero-inst + StE1-inst * S + StE2-inst * S^2",
                       " =>    StE2-inst:    0.00000 |",
                       "",
                       "   2-Theta/Energy    Gaussian-HW   Lorentzian-HW",
                       "",
                       "     20.0000        0.050000       0.020000",
                       " "};
    // The first five lines are skipped and the rest is compared to the very end. The closing line
    // holds one blank and is not empty, so the two must not be interchanged.
    EXPECT_EQ(Lines(out.begin() + 5, out.end()), expect);
}

}  // namespace
}  // namespace korvane
