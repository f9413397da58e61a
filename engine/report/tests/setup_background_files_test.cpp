// Background file, additional background profiles and the Fourier-filter size check.
#include "report/setup_background_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "data/observed_data.h"
#include "setup_listing_capture.h"
#include "state/dimensions.h"
#include "state/pattern_point_arrays.h"
#include "state/setup_state.h"

namespace korvane {
namespace {

using setup_test::Listing;
using Lines = std::vector<std::string>;

// Gives pattern 1 npts points and a one-column BK filled with -1, a value none of the test files
// contains, so a point that was not read can be recognised afterwards. Call it after constructing
// Listing, whose constructor resets Run_Flags and would wipe the NPATT set here.
void background_column(int npts, bool constant_step) {
    BK.release();
    BK.allocated = true;
    BK.rank = 2;
    BK.n1 = npts;
    BK.n2 = 1;
    BK.data.assign(static_cast<std::size_t>(npts), -1.0f);
    Observed_Patterns[0] = Observed_Pattern{};
    Observed_Patterns[0].NPTS = npts;
    Observed_Patterns[0].Constant_Step = constant_step ? 1 : 0;
    Run_Flags.NPATT = 1;
}

TEST(SetupBackgroundFiles, BackgroundFileOfAConstantStepPattern) {
    Listing l;
    background_column(5, true);
    CODFIL[0] = "run";
    CODFIL[1] = "bk";
    // The title is skipped, then the numbers run on across lines, parted by blanks or commas. The
    // file name comes from CODFIL[1], not from CODFIL[0].
    std::ofstream("bk.bac") << "title\n1 2 3\n4, 5\n";
    Read_Background_File(1);
    EXPECT_EQ(BK.data, (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f, 5.0f}));

    // Three values for five points stop the run; Listing's stop handler turns that stop into the
    // exception expected here.
    std::ofstream("bk.bac") << "title\n1 2 3\n";
    EXPECT_THROW(Read_Background_File(1), setup_test::Stopped);
}

TEST(SetupBackgroundFiles, VariableStepFileSkipsComments) {
    Listing l;
    background_column(4, false);
    CODFIL[1] = "var";
    // With a variable step a line holds position and intensity, and only the intensity reaches BK.
    // Three pairs for four points are accepted, unlike a short constant-step file.
    std::ofstream("var.bac") << "title\n10.0 100\n  ! a comment\n!another\n10.5 101\n11.2 102\n";
    Read_Background_File(1);
    // Points without a line keep their background.
    EXPECT_EQ(BK.data, (std::vector<float>{100.0f, 101.0f, 102.0f, -1.0f}));
}

TEST(SetupBackgroundFiles, AdditionalProfilesWithDefaultNames) {
    Listing l;
    background_column(3, true);
    Additional_Background_Profiles.clear();
    CODFIL[1] = "pat";
    Pattern_Record& p = Pattern_Records[0];
    p.MORE = 2;
    p.Additional_Background_Count = 2;
    // Leading blanks of the code are dropped, giving first.bac; profile 2 has no code and falls
    // back on CODFIL[1] plus its number, pat_2.bac.
    p.Additional_Background_Codes[0] = "  first";
    p.Global_Parameters[290] = 2.0f;
    p.Global_Parameters[291] = 0.5f;
    p.Global_Codes[291] = 31.0f;
    std::ofstream("first.bac") << "profile one\n1 1\n1\n";
    std::ofstream("pat_2.bac") << "profile two\n10 20 30\n";
    Read_Additional_Backgrounds(1);
    EXPECT_FLOAT_EQ(Additional_Background(1, 2, 3), 30.0f);
    EXPECT_EQ(l.lines(Out_Unit), (Lines{"", " => Additional background profiles read :  2",
                                        "    Coefficients of the linear combination and codes : ",
                                        "      2.0000      0.5000", "      0.0000     31.0000", "",
                                        "    Background profile #1 read from file: first.bac",
                                        "    Background profile #2 read from file: pat_2.bac", " "}));
    BK.data.assign(3, 1.0f);
    Add_Additional_Backgrounds(1);
    // 1 + 2 x 1 + 0.5 x (10, 20, 30).
    EXPECT_EQ(BK.data, (std::vector<float>{8.0f, 13.0f, 18.0f}));
    Additional_Background_Profiles.clear();
}

TEST(SetupBackgroundFiles, MissingOrShortProfilesStop) {
    Listing l;
    background_column(3, true);
    Additional_Background_Profiles.clear();
    CODFIL[1] = "none";
    Pattern_Records[0].MORE = 3;
    Pattern_Records[0].Additional_Background_Count = 1;
    EXPECT_THROW(Read_Additional_Backgrounds(1), setup_test::Stopped);
    // The file can now be opened, but two values do not fill three points.
    std::ofstream("none_1.bac") << "short\n1 2\n";
    EXPECT_THROW(Read_Additional_Backgrounds(1), setup_test::Stopped);
    Additional_Background_Profiles.clear();
}

TEST(SetupBackgroundFiles, FourierFilterSize) {
    Listing l;
    Observed_Patterns[0].NPTS = 3000;
    Pattern_Records[0].Fourier_Window = 100.0f;
    MaxPOINT = 70000;
    EXPECT_NO_THROW(Check_Fourier_Filter_Size(1));  // 6200 -> 8192
    // 8000 would hold 6200 points but not 8192, so the limit applies to the size rounded up to a
    // power of two.
    MaxPOINT = 8000;
    EXPECT_THROW(Check_Fourier_Filter_Size(1), setup_test::Stopped);
    MaxPOINT = Standard_MaxPOINT;
}

}  // namespace
}  // namespace korvane
