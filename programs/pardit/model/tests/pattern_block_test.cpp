// The editor's reading of the pattern block: the groups of background coefficients that
// may be left out.
#include <gtest/gtest.h>

#include "pardit/model/pcr_data_model.h"
#include "pardit/model/pcr_files.h"
#include "pardit/model/tests/pcr_test_support.h"

namespace pardit::testing {
namespace {

using namespace korvane;

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

class PatternBlock : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test_folder();
        copy_folder_files(source_root / "engine" / "control_file" / "tests" / "data", dir_);
        in_ = std::make_unique<In_Folder>(dir_);
    }
    fs::path dir_;
    std::unique_ptr<In_Folder> in_;
};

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

}  // namespace
}  // namespace pardit::testing
