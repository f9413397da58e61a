// The profile file of a small pattern, compared whole in both layouts, with the scale
// and decimals chosen from the largest intensity and the reflection positions with
// their shifts.
#include "report/profile_file.h"

#include <gtest/gtest.h>

#include "final_run_fixture.h"
#include "runtime/format.h"

namespace korvane {
namespace {

using final_test::Final_Run;

const std::string Title_Line =
    "Test garnet    CELL:    5.40000   5.40000   5.40000   90.0000   90.0000   90.0000   SPGR: F d -3 m      "
    "         TEMP:    295.00";
// The 5 is the number of points and 0.05000 the global zero, which the reflection rows already
// contain: a stored 11.4 is listed as 11.4500. The last column is the Uni code.
const std::string Pattern_Line = "  1      5     1.54056     1.54439     0.05000     0.00000     0.00000    0";

// Background already in YC, as the report leaves it.
void add_background() {
    // Adds to the global array in place, so it may run once per Final_Run; a second call would
    // count the background twice.
    for (int i = 0; i < 5; ++i) YC(i, 0) += BK(i, 0);
}

// nref and nk go to the writer as given and do not change NREFL or Nvk, so a test that alters
// those picks its own arguments. The 90 is the largest intensity, from which scale and decimals
// follow.
std::vector<std::string> write_file(int nref, int nk = 0) {
    rt::open_write(Profile_File_Unit, "t.prf");
    Write_Profile_File(1, nref, nk, 10.0f, 90.0f);
    rt::close(Profile_File_Unit);
    return odx_test::file_lines("t.prf");
}

TEST(ProfileFile, LayoutAListsPointsThenReflections) {
    Final_Run run;
    add_background();
    // The third line counts 2 reflections, no propagation vector and 1 excluded region, whose
    // bounds follow. The difference is lowered by a quarter of the largest intensity, 90 / 4 =
    // 22.5: at 11.0 it is 70 - 68 - 22.5 = -20.5. Points 10.0 and 10.5 lie in the excluded region,
    // so their difference counts as zero and -22.5 remains.
    const std::vector<std::string> expected = {
        Title_Line,
        Pattern_Line,
        "     2     0     1",
        "      10.00000      10.50000",
        " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK",
        "     10.0000\t 50.0000\t 48.0000\t-22.5000\t  7.5000",
        "     10.5000\t 60.0000\t 62.0000\t-22.5000\t  7.5000",
        "     11.0000\t 70.0000\t 68.0000\t-20.5000\t  7.5000",
        "     11.5000\t 80.0000\t 78.0000\t-20.5000\t  7.5000",
        "     12.0000\t 90.0000\t 89.0000\t-21.5000\t  7.5000",
        "     10.6500\t        \t        \t        \t        \t       0\t(  1  1  1)\t  0  0",
        "     11.4500\t        \t        \t        \t        \t       0\t(  2  0  0)\t  0  0",
    };
    EXPECT_EQ(write_file(2), expected);
}

TEST(ProfileFile, LayoutBPutsReflectionsBesideTheFirstPoints) {
    Final_Run run;
    add_background();
    Pattern_Records[0].Prf = -3;
    // Reflection n shares the line of point n, and lines after the last reflection end with the
    // background. The counts take five columns here, against six in layout A.
    const std::vector<std::string> expected = {
        Title_Line,
        Pattern_Line,
        "    2    0    1",
        "      10.00000      10.50000",
        " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tBragg\tPosr\t(hkl)\tK",
        "     10.0000\t 50.0000\t 48.0000\t-22.5000\t  7.5000\t     10.6500\t       0\t(  1  1  1)\t  0  0",
        "     10.5000\t 60.0000\t 62.0000\t-22.5000\t  7.5000\t     11.4500\t       0\t(  2  0  0)\t  0  0",
        "     11.0000\t 70.0000\t 68.0000\t-20.5000\t  7.5000",
        "     11.5000\t 80.0000\t 78.0000\t-20.5000\t  7.5000",
        "     12.0000\t 90.0000\t 89.0000\t-21.5000\t  7.5000",
    };
    EXPECT_EQ(write_file(2), expected);
    EXPECT_EQ(Pattern_Records[0].Prf, -3);
}

TEST(ProfileFile, LayoutBWithoutReflectionsHasOnlyPointLines) {
    Final_Run run;
    add_background();
    Pattern_Records[0].Prf = -3;
    const auto lines = write_file(0);
    // Five heading lines and five points; without reflections no row may carry the extra columns.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[9], "     12.0000\t 90.0000\t 89.0000\t-21.5000\t  7.5000");
    EXPECT_EQ(lines[5], "     10.0000\t 50.0000\t 48.0000\t-22.5000\t  7.5000");
}

TEST(ProfileFile, MoreReflectionsThanPointsInAnySlotForcesLayoutA) {
    Final_Run run;
    add_background();
    Pattern_Records[0].Prf = -3;
    NREFL[5][0] = 4;  // a slot beyond the run's phases still counts: 6 > 5 points
    const auto lines = write_file(2);
    // The switch to layout A is stored in the pattern record, so it outlasts the call. The file
    // still lists just the 2 reflections passed in, hence 5 + 5 + 2 = 12 lines.
    EXPECT_EQ(Pattern_Records[0].Prf, 3);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[2], "     2     0     1");
    EXPECT_EQ(lines[4], " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK");
    EXPECT_EQ(lines[11], "     11.4500\t        \t        \t        \t        \t       0\t(  2  0  0)\t  0  0");
}

TEST(ProfileFile, ScaleMarkerStepAndDecimalsFollowTheLargestIntensity) {
    struct Case {
        float ymax;
        float fac, v;
        int T, d;
    };
    // In these rows the factor is a power of ten that keeps the scaled maximum below a million:
    // 2.5e6 becomes 2.5e5. The marker step is a sixteenth of that maximum cut to an integer, so
    // 999 / 16 = 62.4 gives 62. The pairs 99.9 and 100, 999 and 1000 sit on either side of a
    // change in decimals.
    const Case cases[] = {
        {99.9f, 1.0f, 99.9f, 6, 4},       {100.0f, 1.0f, 100.0f, 6, 3},  {999.0f, 1.0f, 999.0f, 62, 3},
        {1000.0f, 1.0f, 1000.0f, 62, 2},  {99999.0f, 1.0f, 99999.0f, 6249, 1},
        {2.5e6f, 0.1f, 2.5e5f, 15625, 0}, {5.0e9f, 1.0e-4f, 5.0e5f, 31250, 0},
    };
    for (const Case& c : cases) {
        const Profile_Intensity_Scale s = Profile_Scale(c.ymax);
        EXPECT_NEAR(s.fac, c.fac, c.fac * 1e-5f) << c.ymax;
        EXPECT_NEAR(s.v, c.v, c.v * 1e-5f) << c.ymax;
        EXPECT_EQ(s.T, c.T) << c.ymax;
        EXPECT_EQ(s.d, c.d) << c.ymax;
    }
}

TEST(ProfileFile, LargeIntensitiesAreScaledButAbscissaeAndPositionsAreNot) {
    Final_Run run;
    for (int i = 0; i < 5; ++i) {
        Y(i, 0) *= 1.0e5f;
        // YC takes the background before BK is multiplied on the next line; the other order would
        // scale the background twice.
        YC(i, 0) = (YC(i, 0) + BK(i, 0)) * 1.0e5f;
        BK(i, 0) *= 1.0e5f;
    }
    // write_file is not used here because it fixes the largest intensity at 90.
    rt::open_write(Profile_File_Unit, "t.prf");
    Write_Profile_File(1, 2, 0, 1.0e6f, 9.0e6f);
    rt::close(Profile_File_Unit);
    const auto lines = odx_test::file_lines("t.prf");
    ASSERT_EQ(lines.size(), 12u);
    // fac 0.1: v = 9e5, T = 56250, no decimals; 80e5 - 78e5 = 2e5 -> 2e4 - 2.25e5.
    EXPECT_EQ(lines[8], "     11.5000\t 800000.\t 780000.\t-205000.\t  75000.");
    EXPECT_EQ(lines[10], "     10.6500\t        \t        \t        \t        \t       0\t(  1  1  1)\t  0  0");
}

TEST(ProfileFile, PhasesAndVectorsOfTheCodeGoIntoMarkersAndTypeColumns) {
    Final_Run run;
    add_background();
    Run_Flags.Nph = 10;
    for (int ph = 2; ph <= 10; ++ph) Phase_Records[ph - 1].Nvk = 0;
    Phase_Records[1].Nvk = 1;
    Phase_Records[1].Propagation_Vectors = {{{0.5f, 0.0f, 0.25f}, {}}};
    NREFL[0][0] = 1;
    NREFL[9][0] = 1;
    Final_Run::reflection(2, -3, 2, 1, 10, 11.4f, 2.7f, 2, 1);  // phase 10: negative packed code
    const auto lines = write_file(2, 1);
    // The twelve lines of the one-phase file grow by a second line of counts and a line for the
    // propagation vector.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[2], "     1     0     0     0     0     0     0     0     0     1     0     0     0     0     0     0");
    EXPECT_EQ(lines[3], "     0     1     0     0     1");
    EXPECT_EQ(lines[4], "   0.50000   0.00000   0.25000");
    // The marker drops by one step for each phase after the first. The step is 90 / 16 cut to 5,
    // so phase 10 gets -9 * 5 = -45 where phase 1 gets 0. The closing 2 and 1 are the last two
    // arguments given to reflection.
    EXPECT_EQ(lines[13], "     11.4500\t        \t        \t        \t        \t     -45\t( -3  2  1)\t  2  1");
}

TEST(ProfileFile, TitleBeginningWithCommLosesTheKeyword) {
    Final_Run run;
    add_background();
    Run_Flags.Title = "COMM Garnet at 295 K";
    const auto lines = write_file(2);
    ASSERT_FALSE(lines.empty());
    // The blank after the keyword stays, so the title starts one column in.
    EXPECT_EQ(lines[0].substr(0, 26), " Garnet at 295 K    CELL: ");
}

TEST(ProfileFile, TwoThetaShiftsUseTheDisplacementFlag) {
    struct Case {
        bool displacement;
        std::string posr;
    };
    // SyCos 0.1 at 2theta 60: 0.1 cos 30 without the flag, 0.1 cos 60 with it; plus
    // the phase zero 0.01 and the global zero 0.05.
    for (const Case& c : {Case{false, "     60.1466"}, Case{true, "     60.1100"}}) {
        Final_Run run;
        add_background();
        Pattern_Records[0].Global_Parameters[1] = 0.1f;
        Pattern_Records[0].Job_Ilo = c.displacement;
        Phase_Pattern_Parameters[0][0].Value[94] = 0.01f;
        NREFL[0][0] = 1;
        Final_Run::reflection(1, 1, 1, 1, 1, 60.0f, 1.54f);
        const auto lines = write_file(1);
        ASSERT_EQ(lines.size(), 11u);
        // Without the flag 60 + 0.0866 + 0.01 + 0.05 = 60.1466, with it 60 + 0.05 + 0.01 + 0.05 =
        // 60.1100. Five heading lines and five points put the reflection at index 10.
        EXPECT_EQ(lines[10].substr(0, 12), c.posr);
    }
}

TEST(ProfileFile, TimeOfFlightAndEnergyPositions) {
    struct Case {
        int uni, npr, prf;
        std::string xlabel, posr;
    };
    // r 5000, d 2, Zero 0.25 + resolution zero 2, Dtt2 3: TOF r + 2.25 + 12; energy A
    // r + 3/4, B r + 0.25 + 3/4; code 10 as stored.
    const Case cases[] = {
        {1, 0, 3, " T.O.F.", "   5014.2500"},
        {1, 10, 3, " T.O.F.", "   5000.0000"},
        {2, 0, 3, " Energy", "   5000.7500"},
        {2, 0, -3, " Energy", "   5001.0000"},
    };
    for (const Case& c : cases) {
        Final_Run run;
        add_background();
        Pattern_Records[0].Uni = c.uni;
        Pattern_Records[0].Npr = c.npr;
        Pattern_Records[0].Prf = c.prf;
        Pattern_Records[0].Global_Parameters[0] = 0.25f;
        Pattern_Records[0].Global_Parameters[2] = 3.0f;
        Resolution_Records[0].Zero_i = 2.0f;
        NREFL[0][0] = 1;
        Final_Run::reflection(1, 1, 1, 1, 1, 5000.0f, 2.0f);
        const auto lines = write_file(1);
        ASSERT_GE(lines.size(), 6u);
        EXPECT_EQ(lines[1].substr(lines[1].size() - 5), "    " + std::to_string(c.uni)) << c.uni;
        EXPECT_EQ(lines[4].substr(0, 7), c.xlabel);
        const std::string& refl = c.prf == 3 ? lines.back() : lines[5];
        // In layout B the position follows the 12-column abscissa, four 8-column values and five
        // tabs: 12 + 4 * 8 + 5 = 49. In layout A it opens the last line.
        const std::size_t at = c.prf == 3 ? 0 : 49;
        EXPECT_EQ(refl.substr(at, 12), c.posr) << c.uni << " " << c.npr << " " << c.prf;
    }
}

}  // namespace
}  // namespace korvane
