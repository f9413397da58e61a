// Site-symmetry constraints of positions and anisotropic displacement parameters on
// sites of known symmetry.
#include "control_file/site_constraints.h"

#include <gtest/gtest.h>

#include "spacegroups/orbits.h"
#include "test_support/cells_and_groups.h"
#include "test_support/channel_capture.h"
#include "state/phase_records.h"

namespace korvane {
namespace {

// Checks how site symmetry turns the refinement codes of an atom into tied or fixed ones, for the
// three coordinates, for the six betas, and for betas made from an isotropic B. A code is ten
// times a parameter number plus a multiplier: 21 is number 2 times 1, 10.5 is number 1 times 0.5,
// -11 is number 1 times -1, and 0 is fixed. The functions change codes and betas in place, and
// lcode, the highest number given so far, grows when a code without a number receives one.
struct PositionCase {
    const char* group;
    odx::Vec3 x;
    std::array<float, 3> codes;
};

TEST(PositionConstraints, LocationOfTheSiteTiesOrFixesCoordinates) {
    const PositionCase cases[] = {
        {"P 1 21/c 1", {0.13f, 0.27f, 0.41f}, {11, 21, 31}},      // general position
        {"P m m m", {0.13f, 0.27f, 0.0f}, {11, 21, 0}},           // x,y,0
        {"P 4/m m m", {0.13f, 0.13f, 0.31f}, {11, 11, 31}},       // x,x,z
        {"P 4/m m m", {0.13f, -0.13f, 0.31f}, {11, -11, 31}},     // x,-x,z
        {"P 6/m m m", {0.13f, 0.26f, 0.31f}, {11, 12, 31}},       // x,2x,z
        {"P 6/m m m", {0.26f, 0.13f, 0.31f}, {11, 10.5f, 31}},    // 2x,x,z
        {"P m -3 m", {0.13f, 0.13f, 0.13f}, {11, 11, 11}},        // x,x,x
        {"P m -3 m", {0.0f, 0.27f, 0.27f}, {0, 21, 21}},          // 0,y,y
        {"P -1", {0.0f, 0.0f, 0.0f}, {0, 0, 0}},                  // inversion centre
        {"P -4", {0.0f, 0.0f, 0.0f}, {0, 0, 0}},                  // point of -4
        {"P -4", {0.0f, 0.0f, 0.31f}, {0, 0, 31}},                // on the axis only
        {"P m -3 m", {1.13f, -0.87f, 0.13f}, {11, 11, 11}},       // outside the cell
    };
    for (const PositionCase& c : cases) {
        const odx::Space_Group_Type g = odx_test::space_group(c.group);
        // Set anew for each case, because the call overwrites them. On x,2x,z the second code goes
        // from 21 to 12: it gives up number 2 and follows number 1 with multiplier 2.
        std::array<float, 3> codes{11, 21, 31};
        int lcode = 3;
        Get_atompos_ctr(c.x, g, lcode, codes);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(codes[i], c.codes[i]) << c.group << " (" << c.x[0] << "," << c.x[1] << "," << c.x[2]
                                                  << ") coordinate " << i;
        // Ties free some numbers, but lcode is not lowered for them; closing the gaps is not done
        // here.
        EXPECT_EQ(lcode, 3);
    }
}

TEST(PositionConstraints, BareMultiplierGetsANumberAndTiedCoordinateFollowsX) {
    const odx::Space_Group_Type g = odx_test::space_group("P m -3 m");
    // 1.0 is a multiplier with no number. With lcode at 5 it receives number 6, so the code
    // becomes 61, and y and z take it over although their own codes were 0.
    std::array<float, 3> codes{1.0f, 0.0f, 0.0f};
    int lcode = 5;
    Get_atompos_ctr({0.2f, 0.2f, 0.2f}, g, lcode, codes);
    EXPECT_EQ(lcode, 6);
    EXPECT_FLOAT_EQ(codes[0], 61.0f);
    EXPECT_FLOAT_EQ(codes[1], 61.0f);
    EXPECT_FLOAT_EQ(codes[2], 61.0f);
    // x not refined: the tied coordinates are fixed too.
    codes = {0.0f, 21.0f, 31.0f};
    Get_atompos_ctr({0.2f, 0.2f, 0.2f}, g, lcode, codes);
    EXPECT_FLOAT_EQ(codes[1], 0.0f);
    EXPECT_FLOAT_EQ(codes[2], 0.0f);
}

TEST(PositionConstraints, GivenStabilizerGivesTheSameResultAndListsTheAnalysis) {
    const odx::Space_Group_Type g = odx_test::space_group("P 6/m m m");
    const odx::Vec3 x{0.13f, 0.26f, 0.31f};
    Site_Stabilizer_Record st;
    // The stabilizer is worked out beforehand and handed in. The tie must come out as in the table
    // above, where the same position gives 12.
    odx::Site_Stabilizer(x, g, st.order, st.ptr, st.atr);
    std::array<float, 3> codes{11, 21, 31};
    int lcode = 3;
    const auto lines = odx_test::capture([&](int u) { Get_atompos_ctr(x, g, lcode, codes, &st, u); });
    EXPECT_FLOAT_EQ(codes[1], 12.0f);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1], " => Atom Position:   0.13000   0.26000   0.31000");
    // The letters repeat the ties of the codes: y is twice the parameter a of x, and z has its
    // own.
    EXPECT_EQ(lines.back(), "     Codes   string : (   a 2a  c )");
    int operators = 0;
    for (const std::string& l : lines) {
        if (l.rfind("     Operator ", 0) != 0) continue;
        ++operators;
        // Must stop the test, since the fixed columns read below need a line of this length.
        ASSERT_GT(l.size(), 97u) << l;
        EXPECT_NE(l[19], ' ') << l;                  // operator text from column 20
        EXPECT_NE(l[54], ' ') << l;                  // element symbol from column 55
        EXPECT_EQ(l.substr(89, 8), "  ssymb:") << l;
    }
    // The identity belongs to every stabilizer but ties nothing, so one line fewer than the order
    // is expected.
    EXPECT_EQ(operators, st.order - 1);
}

struct BetaCase {
    const char* group;
    odx::Vec3 x;
    // Equal letters share a parameter and 0 is fixed, in the order 11, 22, 33, 12, 13, 23. Factors
    // do not show: in "aaca00" the fourth code is 10.5, half of the first.
    const char* pattern;  // expected ties, as the resulting codes show them
    std::array<float, 6> codes;
};

TEST(BetaConstraints, SiteSymmetryTiesTheBetas) {
    const BetaCase cases[] = {
        {"P 4", {0.0f, 0.0f, 0.3f}, "aac000", {11, 11, 31, 0, 0, 0}},
        {"P 6", {0.0f, 0.0f, 0.3f}, "aaca00", {11, 11, 31, 10.5f, 0, 0}},
        {"P m -3 m", {0.0f, 0.0f, 0.0f}, "aaa000", {11, 11, 11, 0, 0, 0}},
        {"P 21 3", {0.2f, 0.2f, 0.2f}, "aaaddd", {11, 11, 11, 41, 41, 41}},
        {"P 1 2 1", {0.0f, 0.3f, 0.0f}, "abc0e0", {11, 21, 31, 0, 51, 0}},
        {"P 1 21/c 1", {0.13f, 0.27f, 0.41f}, "abcdef", {11, 21, 31, 41, 51, 61}},
    };
    for (const BetaCase& c : cases) {
        const odx::Space_Group_Type g = odx_test::space_group(c.group);
        // These values break the symmetry of the special sites on purpose, so that a correction
        // can be seen.
        std::array<float, 6> betas{0.01f, 0.02f, 0.03f, 0.004f, 0.001f, 0.002f};
        std::array<float, 6> codes{11, 21, 31, 41, 51, 61};
        int lcode = 6;
        get_atombet_ctr(c.x, betas, g, lcode, codes);
        for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(codes[i], c.codes[i]) << c.group << " " << c.pattern << " " << i;
        // For P 6 the values are followed as well: b22 goes from 0.02 to 0.01, b12 from 0.004 to
        // 0.005 and b13 to 0.
        if (std::string(c.pattern) == "aaca00") {
            EXPECT_FLOAT_EQ(betas[1], betas[0]);
            EXPECT_FLOAT_EQ(betas[3], betas[0] / 2.0f);
            EXPECT_FLOAT_EQ(betas[4], 0.0f);
        }
    }
}

TEST(BetaConstraints, UnrefinedBetasStayUntouchedAndTableMultiplierReplacesInput) {
    const odx::Space_Group_Type g = odx_test::space_group("P 4");
    std::array<float, 6> betas{0.01f, 0.02f, 0.03f, 0.004f, 0.001f, 0.002f};
    // With all six codes zero the values are left alone, so b22 keeps 0.02 although the fourfold
    // axis ties it to b11.
    std::array<float, 6> codes{};
    int lcode = 0;
    get_atombet_ctr({0.0f, 0.0f, 0.3f}, betas, g, lcode, codes);
    EXPECT_FLOAT_EQ(betas[1], 0.02f);  // not even symmetrised

    // -11.5 is number 1 with multiplier -1.5; the number is kept and the multiplier becomes 1,
    // giving 11. The bare 1.0 of b33 gets the next number, 2, hence 21.
    codes = {-11.5f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    lcode = 1;
    get_atombet_ctr({0.0f, 0.0f, 0.3f}, betas, g, lcode, codes);
    EXPECT_EQ(lcode, 2);
    EXPECT_FLOAT_EQ(codes[0], 11.0f);
    EXPECT_FLOAT_EQ(codes[1], 0.0f);   // tied to b11 but its own code was 0
    EXPECT_FLOAT_EQ(betas[1], 0.01f);  // takes b11's value all the same
    EXPECT_FLOAT_EQ(codes[2], 21.0f);
}

TEST(BetaConstraints, IsotropicBInTheCellOfThePhase) {
    Reset_Phase_Records();
    Phase_Records[0].Cell = odx_test::cell_of(4.0f, 5.0f, 10.0f, 90.0f, 90.0f, 90.0f);
    std::array<float, 6> betas{}, codes{};
    Biso_To_Betas(1, 0.8f, 41.0f, betas, codes);
    // Each diagonal beta is B/4 divided by the squared cell edge in this right-angled cell: 0.8 /
    // 4 = 0.2, and 0.2 / 16 = 0.0125 for the edge of 4.
    EXPECT_NEAR(betas[0], 0.2f / 16.0f, 1e-7f);
    EXPECT_NEAR(betas[1], 0.2f / 25.0f, 1e-7f);
    EXPECT_NEAR(betas[2], 0.2f / 100.0f, 1e-7f);
    EXPECT_NEAR(betas[3], 0.0f, 1e-9f);
    // Only b11 takes the given code; the others get a bare multiplier 1, which has no number yet.
    EXPECT_EQ(codes, (std::array<float, 6>{41, 1, 1, 1, 1, 1}));
    Biso_To_Betas(1, 0.8f, 0.0f, betas, codes);
    // Code 0 clears the codes left by the first call, but the betas are still computed.
    EXPECT_EQ(codes, (std::array<float, 6>{}));
    EXPECT_NEAR(betas[0], 0.2f / 16.0f, 1e-7f);
}

}  // namespace
}  // namespace korvane
