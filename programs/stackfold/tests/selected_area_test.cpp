// The selected-area image of a reciprocal plane: its layout and scaling.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine_test_support.h"

namespace stackfold {
namespace {

std::vector<int> read_pixels(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int> p;
    for (std::size_t i = 0; i + 1 < b.size(); i += 2) p.push_back(b[i] * 256 + b[i + 1]);
    return p;
}

TEST(SelectedArea, MirrorSymmetricPlaneGivesTheUpperHalfTwice) {
    ASSERT_TRUE(test::load_model("mixed_layer_sadp.stkd"));
    ASSERT_TRUE(Engine_Model.l_mirror_symmetric);
    std::string name;
    bool ok = true;
    Make_Sadp_File("mixed_layer_sadp.stkd", name, "", true, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(name, "mixed_layer_sadp.sadp");
    const std::vector<int> p = read_pixels(name);
    ASSERT_EQ(p.size(), 256u * 256u);
    auto at = [&](int line, int pixel) { return p[std::size_t(line * 256 + pixel - 1)]; };
    // Line 127 holds l = 0, lines 128 .. 254 mirror lines 126 .. 0, line 255 is zero.
    for (int j = 1; j <= 127; ++j) {
        for (int px = 1; px <= 256; ++px) EXPECT_EQ(at(127 + j, px), at(127 - j, px));
    }
    for (int px = 1; px <= 256; ++px) EXPECT_EQ(at(255, px), 0);
    // Rows to the left and right of the c* axis (pixel 129) are mirror images; pixel 1 is never written.
    int lit = 0, brightest = 0;
    for (int line = 0; line < 255; ++line) {
        EXPECT_EQ(at(line, 1), 0);
        for (int g = 1; g <= 127; ++g) EXPECT_EQ(at(line, 129 + g), at(line, 129 - g));
        for (int px = 1; px <= 256; ++px) {
            lit += at(line, px) > 0 ? 1 : 0;
            brightest = std::max(brightest, at(line, px));
        }
    }
    EXPECT_GT(lit, 100);
    // Logarithmic scale: the strongest peak maps to the largest pixel value less one.
    EXPECT_EQ(brightest, 32766);
    // l_upper keeps its half-step reduction.
    EXPECT_NEAR(Engine_Model.l_upper, 3.0 - 3.0 / 256.0, 1e-12);
}

TEST(SelectedArea, IllegalUpperBoundIsRefused) {
    ASSERT_TRUE(test::load_model("mixed_layer_sadp.stkd"));
    double upper = 0.0;
    int row_max = 0;
    bool ok = true;
    GETSAD(AGLQ16, 1, upper, row_max, "x", ok);
    EXPECT_FALSE(ok);
    upper = 100.0;  // beyond 180 degrees: reduced
    ok = true;
    Engine_Model.loglin = 0;
    GETSAD(AGLQ16, 1, upper, row_max, "x", ok);
    EXPECT_TRUE(ok);
    const double reduced = 2.0 / (Engine_Model.lambda1 * std::sqrt(Engine_Model.c0)) - 1.0e-10;
    EXPECT_NEAR(upper, reduced - reduced / 256.0, 1e-9);
}

// Only a bound at the origin is illegal: a negative bound beyond 180 degrees is reduced to
// the positive limit like any other, and the pattern is computed.
TEST(SelectedArea, NegativeUpperBoundBeyondTheSphereIsReduced) {
    ASSERT_TRUE(test::load_model("mixed_layer_sadp.stkd"));
    Engine_Model.loglin = 0;
    double upper = -100.0;
    int row_max = -1;
    bool ok = true;
    GETSAD(AGLQ16, 1, upper, row_max, "x", ok);
    EXPECT_TRUE(ok);
    const double reduced = 2.0 / (Engine_Model.lambda1 * std::sqrt(Engine_Model.c0)) - 1.0e-10;
    EXPECT_NEAR(upper, reduced - reduced / 256.0, 1e-9);
    EXPECT_GE(row_max, 1);
}

}  // namespace
}  // namespace stackfold
