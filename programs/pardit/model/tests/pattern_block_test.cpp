// The editor's reading of the pattern block: the groups of background coefficients that
// may be left out.
#include <gtest/gtest.h>

#include "pardit/model/pcr_data_model.h"
#include "pardit/model/pcr_files.h"
#include "pardit/model/tests/pcr_test_support.h"
#include "state/refinement_arrays.h"

#include <cmath>

namespace pardit::testing {
namespace {

using namespace korvane;

class PatternBlock : public Control_File_Fixture_Test {};

// Chebychev background (Nba -5): the third group left out, the fourth still looked for.
TEST_F(PatternBlock, ChebychevFourthGroupIsLookedForWithoutTheThird) {
    const std::string flags = "   0   7   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0";
    const std::string chebychev = "   0   7   1  -5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0";
    const std::string background =
        "     105.23     -12.1    3.2    0.0    0.0   0.0\n"
        "      21.00     31.00   0.00   0.00   0.00  0.00\n";
    struct Case {
        const char* groups;
        float first_of_fourth;
    };
    const Case cases[] = {
        // Third group absent: its comment line ends it, and the fourth follows.
        {"   1.0 2.0 3.0 4.0 5.0 6.0\n   0.0 0.0 0.0 0.0 0.0 0.0\n"
         "! no third group\n"
         "   7.5 0.0 0.0 0.0 0.0 0.0\n   0.0 0.0 0.0 0.0 0.0 0.0\n",
         7.5f},
        // Both left out: two comment lines.
        {"   1.0 2.0 3.0 4.0 5.0 6.0\n   0.0 0.0 0.0 0.0 0.0 0.0\n! none\n", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groups);
        std::string text = replaced(contents("cw_xray.pcr"), flags, chebychev);
        text = replaced(text, background, background + c.groups);
        put("chebychev.pcr", text);
        ASSERT_TRUE(Load_Control_File("chebychev")) << Error_Text();
        EXPECT_FLOAT_EQ(Glb_Values(20, 1), 1.0f);
        EXPECT_FLOAT_EQ(Glb_Values(26, 1), 0.0f);
        EXPECT_FLOAT_EQ(Glb_Values(32, 1), c.first_of_fourth);
        EXPECT_EQ(Run_Flags.Nph, 1);
        EXPECT_EQ(Phase_Records[0].Phase_Name.substr(0, 5), "Al2O3");
    }
}

// Widths are stored as read, however large: the file is to be mended in the editor.
TEST_F(PatternBlock, LargeWidthsAreTakenAsRead) {
    put("wide.pcr", replaced(contents("cw_xray.pcr"), "   0.010000  -0.005000   0.005000", "   0.010000  -0.005000 2000000.0"));
    ASSERT_TRUE(Load_Control_File("wide")) << Error_Text();
    EXPECT_FLOAT_EQ(Phase_Pattern_Parameters[0][0].Value[4], 2.0e6f);
}

// Limit steps of a simulated-annealing file: a negative step is kept as its magnitude
// with the marker, given back with its sign; a step of -0.0 is not negative.
TEST_F(PatternBlock, LimitStepsKeepTheirSign) {
    std::string text = replaced(contents("annealing.pcr"), "    0.01000   1  Z_Al", "   -0.00000   1  Z_Al");
    text = replaced(text, "   -0.02000   0  X_O", "   -0.50000   0  X_O");
    put("steps.pcr", text);
    ASSERT_TRUE(Load_Control_File("steps")) << Error_Text();
    EXPECT_EQ(Run_Flags.Refined_Parameter_Count, 2);  // the largest limited parameter
    EXPECT_EQ(NUMPAR[0], 1);
    EXPECT_EQ(NUMPAR[1], 1);
    EXPECT_FLOAT_EQ(DVX[1], 0.5f);
    EXPECT_FLOAT_EQ(VX[1], 1.0f);
    EXPECT_TRUE(std::signbit(DVX[0]));
    EXPECT_FLOAT_EQ(VX[0], 0.0f);
    ASSERT_TRUE(Write_Control_Data("steps_saved.pcr")) << Error_Text();
    const std::string saved = contents("steps_saved.pcr");
    EXPECT_NE(saved.find("   2      0.2500      0.3500     -0.5000   0  X_O"), std::string::npos) << saved;
}

}  // namespace
}  // namespace pardit::testing
