/*
 * Checks the conversions between 2theta, time of flight, d, s and Q on three levels: single
 * values, whole patterns with their excluded regions and reflections, and the axis titles and menu
 * states of a space. The pattern tests build a small pattern with pattern_of, convert it in place
 * and compare it with the single-value functions, so they rely on the first two tests. Error_Box,
 * the titles and the menu table are globals: a fixture swaps in a recorder for the first, and the
 * others are read after a call of Set_XSpace.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zentrel/xspace.h"
#include "zentrel/zentrel_state.h"

namespace {

using namespace zentrel;

// Takes the bit pattern, not a decimal value: "3f800000" gives exactly 1.0f, so the text adds no
// rounding. std::stoul throws when it finds no hex digit, an empty string included.
float from_hex(const std::string& h) { return std::bit_cast<float>(static_cast<std::uint32_t>(std::stoul(h, nullptr, 16))); }

// Every conversion agrees bit for bit with the float32 model of the generator.
TEST(XSpaceConversions, AgreeBitForBitWithTheFloat32Model) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/xspace_conversions.txt");
    ASSERT_TRUE(in);
    std::string line;
    int cases = 0, wrong = 0;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string op, hv, h1, h2, hr;
        // Five columns are read whatever the operation: d_q uses v alone, yet its line still needs
        // hex text for p1 and p2, or from_hex throws.
        s >> op >> hv >> h1 >> h2 >> hr;
        const float v = from_hex(hv), p1 = from_hex(h1), p2 = from_hex(h2), expected = from_hex(hr);
        float got = 0.0f;
        if (op == "2theta_d") got = TwoTheta_To_D_Value(v, p1);
        else if (op == "d_2theta") got = D_To_TwoTheta_Value(v, p1);
        else if (op == "tof_d") got = TOF_To_D_Value(v, p1, p2);
        else if (op == "d_tof") got = D_To_TOF_Value(v, p1, p2);
        else if (op == "d_q") got = D_To_Q_Value(v);
        else if (op == "d_s") got = D_To_S_Value(v);
        else if (op == "s_q") got = S_To_Q_Value(v);
        else if (op == "q_s") got = Q_To_S_Value(v);
        else FAIL() << "unknown operation " << op;
        ++cases;
        // Stricter than ==: 0.0f and -0.0f count as different, and a NaN matches a NaN of the same
        // bits.
        if (std::bit_cast<std::uint32_t>(got) != std::bit_cast<std::uint32_t>(expected)) {
            if (++wrong <= 10) ADD_FAILURE() << line << " gives " << got << " expected " << expected;
        }
    }
    // Guards against a table that is cut short: with few lines read, wrong could be 0 and prove
    // little.
    EXPECT_GT(cases, 5000);
    EXPECT_EQ(wrong, 0);
}

TEST(XSpaceConversions, SingleValuesOfTheWorkedCases) {
    EXPECT_FLOAT_EQ(TwoTheta_To_D_Value(90.0f, 1.5406f), 1.089369f);
    EXPECT_FLOAT_EQ(D_To_TwoTheta_Value(TwoTheta_To_D_Value(90.0f, 1.5406f), 1.5406f), 90.0f);
    // The sine would be 1.5406 / (2 * 0.5) = 1.5406, above 1, so no angle exists and 180 is
    // expected.
    EXPECT_EQ(D_To_TwoTheta_Value(0.5f, 1.5406f), 180.0f);
    // Positive root of d*d + 100 d = 10000: (-100 + sqrt(10000 + 40000)) / 2 = 61.8034.
    EXPECT_NEAR(TOF_To_D_Value(10000.0f, 100.0f, 1.0f), 61.80339f, 2e-5f);
    // S = 4e-7 is below the threshold: dtt2 is ignored one way, not the other.
    EXPECT_FLOAT_EQ(D_To_TOF_Value(2.0f, 5000.0f, 10.0f), 10040.0f);
    // 5000 * 2 + 10 * 4 = 10040 on the way out, but 10040 / 5000 = 2.008 on the way back, so this
    // pair does not round-trip.
    EXPECT_FLOAT_EQ(TOF_To_D_Value(10040.0f, 5000.0f, 10.0f), 2.008f);
}

// ycalc is ten times y, so a test can see that the calculated curve was reordered together with y.
// npts is taken before x is moved, as a moved-from vector cannot be relied on for its size.
odx::Diffraction_Pattern pattern_of(std::vector<float> x, std::vector<float> y, bool calc) {
    odx::Diffraction_Pattern p;
    p.npts = int(x.size());
    p.x = std::move(x);
    p.y = std::move(y);
    if (calc) {
        p.has_ycalc = true;
        for (float v : p.y) p.ycalc.push_back(v * 10.0f);
    }
    return p;
}

// Records the texts sent to Error_Box, so a test can check both the number of reports and their
// wording.
struct Captured_Errors : ::testing::Test {
    std::vector<std::string> errors;
    void SetUp() override {
        Error_Box = [this](std::string_view s) { errors.emplace_back(s); };
    }
    // The callback holds a pointer to this fixture, which dies after the test; a later call
    // through it would use a dead object.
    void TearDown() override { Error_Box = nullptr; }
};

using XSpacePatterns = Captured_Errors;

TEST_F(XSpacePatterns, TwoThetaPointsAtOrBelowZeroTakeTheNextPointsD) {
    odx::Diffraction_Pattern p = pattern_of({0.0f, 10.0f, 20.0f}, {1, 2, 3}, true);
    p.wavelengths[0] = 1.0f;
    Prf_Profile pr;
    TwoTheta_To_D(p, pr);
    const float d10 = TwoTheta_To_D_Value(10.0f, 1.0f), d20 = TwoTheta_To_D_Value(20.0f, 1.0f);
    // Reversed so that x ascends: d(20), d(10), d(10).
    EXPECT_EQ(p.x, (std::vector<float>{d20, d10, d10}));
    EXPECT_EQ(p.y, (std::vector<float>{3, 2, 1}));
    EXPECT_EQ(p.ycalc, (std::vector<float>{30, 20, 10}));
    EXPECT_EQ(p.xmin, d20);
    EXPECT_EQ(p.xmax, d10);
    EXPECT_EQ(p.ymin, 1.0f);
    EXPECT_EQ(p.ymax, 3.0f);
}

TEST_F(XSpacePatterns, InvalidExcludedRegionIsReportedAndDeleted) {
    odx::Diffraction_Pattern p = pattern_of({5.0f, 15.0f}, {1, 2}, false);
    p.wavelengths[0] = 1.5406f;
    Prf_Profile pr;
    pr.file_name = "garnet.prf";
    pr.nexcl = 2;
    pr.excl_low[0] = 0.0f, pr.excl_high[0] = 5.0f;
    pr.excl_low[1] = 10.0f, pr.excl_high[1] = 20.0f;
    pr.nrefl = 1;
    pr.refl_pos = {30.0f};
    TwoTheta_To_D(p, pr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], std::string("The excluded region No.   1 of\rgarnet.prf contains an invalid value.\r") +
                             "This excluded region will be deleted");
    EXPECT_EQ(pr.nexcl, 1);
    // Region 2 moves into the first slot and its bounds change places: 10..20 degrees becomes
    // about 4.44..8.84 in d. The slot it left reads 0.
    EXPECT_EQ(pr.excl_low[0], TwoTheta_To_D_Value(20.0f, 1.5406f));
    EXPECT_EQ(pr.excl_high[0], TwoTheta_To_D_Value(10.0f, 1.5406f));
    EXPECT_EQ(pr.excl_low[1], 0.0f);
    EXPECT_EQ(pr.refl_pos[0], TwoTheta_To_D_Value(30.0f, 1.5406f));
    // The pattern without a calculated curve has x and y reversed only.
    EXPECT_TRUE(p.ycalc.empty());
    EXPECT_EQ(p.y, (std::vector<float>{2, 1}));
}

TEST_F(XSpacePatterns, TofRegionsAreCheckedAndKeepTheirOrder) {
    odx::Diffraction_Pattern p = pattern_of({10000.0f, 20000.0f}, {1, 2}, false);
    p.wavelengths[0] = 6000.0f;
    p.wavelengths[1] = 3.0f;
    Prf_Profile pr;
    pr.nexcl = 3;
    pr.excl_low = {1000.0f, -5.0f, 15000.0f};
    pr.excl_high = {2000.0f, 100.0f, 16000.0f};
    TOF_To_D(p, pr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].substr(0, 27), "The excluded region No.   2");
    ASSERT_EQ(pr.nexcl, 2);
    EXPECT_EQ(pr.excl_low[0], TOF_To_D_Value(1000.0f, 6000.0f, 3.0f));
    EXPECT_EQ(pr.excl_low[1], TOF_To_D_Value(15000.0f, 6000.0f, 3.0f));
    EXPECT_EQ(pr.excl_high[1], TOF_To_D_Value(16000.0f, 6000.0f, 3.0f));
    EXPECT_LT(p.x[0], p.x[1]);  // not reversed
}

TEST_F(XSpacePatterns, DerivedSpacesMapRegionsWithTheSwap) {
    odx::Diffraction_Pattern p = pattern_of({2.0f, 4.0f}, {5, 6}, false);
    Prf_Profile pr;
    pr.nexcl = 1;
    pr.excl_low[0] = 2.0f, pr.excl_high[0] = 4.0f;
    // Copies are taken first because D_To_S converts the pattern and the regions in place, and
    // D_To_Q has to start from the same d values.
    Prf_Profile q = pr;
    odx::Diffraction_Pattern pq = p;
    D_To_S(p, pr);
    // s = 1/d turns 2..4 into 0.5..0.25, so the bounds are swapped to keep low below high.
    EXPECT_EQ(pr.excl_low[0], 0.25f);
    EXPECT_EQ(pr.excl_high[0], 0.5f);
    EXPECT_EQ(p.x, (std::vector<float>{0.25f, 0.5f}));
    D_To_Q(pq, q);
    EXPECT_EQ(q.excl_low[0], 1.5707964f);
    EXPECT_EQ(q.excl_high[0], 3.1415927f);
    // s to Q keeps the order.
    S_To_Q(p, pr);
    EXPECT_LT(pr.excl_low[0], pr.excl_high[0]);
    EXPECT_EQ(p.x[0], S_To_Q_Value(0.25f));
    EXPECT_TRUE(errors.empty());
}

TEST(XSpaceChecks, NonPositiveFirstWavelengthIsRefused) {
    odx::Diffraction_Pattern p;
    // Unusual starting values show what a call writes: success sets the flag to 0 and leaves the
    // message alone.
    int flag = 5;
    std::string message = "kept";
    p.wavelengths[0] = 1.54f;
    Check_Pattern_Lambda(p, "a.dat", flag, message);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(message, "kept");
    p.wavelengths[0] = 0.0f;
    Check_Pattern_Lambda(p, "a.dat  ", flag, message);
    EXPECT_EQ(flag, -1);
    EXPECT_EQ(message, "lambda<=0 - Value incorrect for a.dat\rOperation cancelled.");
    Check_Pattern_DTT(p, "b.gsa", flag, message);
    EXPECT_EQ(message, "vtt1 <= 0 - Value incorrect for b.gsa\rOperation cancelled.");
}

// A true mode passes "PRF" as the second argument, and a null title is passed as no title, which
// is not the same as an empty one.
struct Set_Case {
    const char* variable;
    bool mode;
    const char* x_title;
    const char* y_title;
    const char* expected_x;
    const char* expected_y;
};

TEST(SetXSpace, TitlesByVariable) {
    const std::string mu(1, char(181)), ang(1, char(197));
    const Set_Case cases[] = {
        {"2theta", false, nullptr, nullptr, "2theta (deg)", "Intensity (arb. units)"},
        {"2theta    ", false, nullptr, nullptr, "2theta (deg)", "Intensity (arb. units)"},
        {"TOF", false, "my tof", "ignored", "my tof", "Intensity (arb. units)"},
        {"mono", false, nullptr, "given", "sin(theta)/lambda", "Fcalc. - Fobs."},
        {"Energy", false, nullptr, nullptr, "Energy", "F(Energy)."},
        {"Time", false, nullptr, nullptr, "Time", "F(time)"},
        {"Distance", true, nullptr, nullptr, "Distance(R) (Angstroms)", "G(R) x 1000"},
        {"Distance", false, nullptr, nullptr, "Distance(R) (Angstroms)", "G(R)"},
        {"Distance", true, nullptr, "mine", "Distance(R) (Angstroms)", "mine"},
    };
    for (const Set_Case& c : cases) {
        Set_XSpace(c.variable, c.mode ? std::optional<std::string_view>("PRF") : std::nullopt,
                   c.x_title ? std::optional<std::string_view>(c.x_title) : std::nullopt,
                   c.y_title ? std::optional<std::string_view>(c.y_title) : std::nullopt);
        EXPECT_EQ(X_Axis_Title, c.expected_x) << c.variable;
        EXPECT_EQ(Y_Axis_Title, c.expected_y) << c.variable;
    }
    Set_XSpace("d-space");
    EXPECT_EQ(X_Axis_Title, "d-spacing (" + ang + ")");
    Set_XSpace("TOF");
    EXPECT_EQ(X_Axis_Title, "TOF (" + mu + "sec)");
}

TEST(SetXSpace, MenuStatesFollowTheSpace) {
    Set_XSpace("2theta");
    EXPECT_TRUE(XSpace_Menu_Entry(Menu_2Theta).checked);
    EXPECT_FALSE(XSpace_Menu_Entry(Menu_Tof).checked);
    for (int id : {Menu_DSpace, Menu_QSpace, Menu_SSpace, Menu_Change_Lambda}) EXPECT_TRUE(XSpace_Menu_Entry(id).enabled) << id;
    EXPECT_FALSE(XSpace_Menu_Entry(Menu_Change_Dtt).enabled);
    // The title "t" is set here so that the unknown name further down has something recognisable
    // to keep.
    Set_XSpace("TOF", std::nullopt, "t");
    EXPECT_TRUE(XSpace_Menu_Entry(Menu_Tof).checked);
    EXPECT_TRUE(XSpace_Menu_Entry(Menu_Change_Dtt).enabled);
    EXPECT_FALSE(XSpace_Menu_Entry(Menu_Change_Lambda).enabled);
    // An unknown name: stored, nothing checked, d/Q/s and both changes off, titles kept.
    Set_XSpace("2Theta");
    EXPECT_EQ(Present_XSpace, "2Theta");
    EXPECT_EQ(X_Axis_Title, "t");
    for (const auto& m : XSpace_Menu) EXPECT_FALSE(m.checked) << m.id;
    for (int id : {Menu_DSpace, Menu_QSpace, Menu_SSpace, Menu_Change_Lambda, Menu_Change_Dtt})
        EXPECT_FALSE(XSpace_Menu_Entry(id).enabled) << id;
}

}  // namespace
