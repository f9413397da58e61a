// Instrumental values of a reflection from the resolution model, lists and tables.
#include <gtest/gtest.h>

#include <cmath>

#include "data/resolution_values.h"
#include "profiles/peak_shapes.h"
#include "state/pattern_records.h"
#include "state/reflection_list_arrays.h"
#include "state/resolution_records.h"

namespace korvane {
namespace {

// Checks how instrumental widths and asymmetry reach the per-reflection arrays, by parametric
// model, interpolated list or table, and how fields in a text are counted. Each fixture test fills
// the global pattern and resolution records, calls one routine for a 1-based reflection entry,
// then reads the arrays at that entry minus one. Because SetUp zeroes those arrays, a remaining
// zero shows that the routine wrote nothing there. The field-count tests use none of this state.
class ResolutionValues : public ::testing::Test {
protected:
    void SetUp() override {
        Pattern_Records = {};
        Resolution_Records = {};
        // The arrays are shaped by hand as four reflections by one pattern, so only entries 1 to 4
        // of pattern 1 may be used.
        for (auto* a : {&GGI, &CCI, &ALFI, &BETI, &SL_I, &DL_I}) {
            a->allocated = true;
            a->rank = 2;
            a->n1 = 4;
            a->n2 = 1;
            a->data.assign(4, 0.0f);
        }
    }
    Resolution_Record& res() { return Resolution_Records[0]; }
    // Every column gets its own multiple of the value, so a result taken from the wrong column
    // shows up: 0.3 gives a gamma of 0.6 and a shift of 1.5. Both lists need the same length, as
    // the point count comes from the positions alone.
    void list(std::initializer_list<float> x, std::initializer_list<float> v) {
        int i = 0;
        for (float e : x) res().Res_X[static_cast<std::size_t>(i++)] = e;
        res().Res_Npoints = i;
        i = 0;
        for (float e : v) {
            const std::size_t k = static_cast<std::size_t>(i++);
            res().Res_Sig[k] = e, res().Res_Gam[k] = 2 * e, res().Res_Alpha[k] = 3 * e, res().Res_Beta[k] = 4 * e;
            res().Res_Shift[k] = 5 * e, res().Res_SL[k] = 6 * e, res().Res_DL[k] = 7 * e;
        }
    }
};

TEST_F(ResolutionValues, CagliotiModelWithAsymmetry) {
    Pattern_Records[0].Res = 1;
    res().U_inst = {0.01f, 9.0f}, res().V_inst = {-0.02f, 9.0f}, res().W_inst = {0.03f, 9.0f};
    res().X_inst = {0.0f, 9.0f}, res().Y_inst = {0.05f, 9.0f}, res().Z_inst = {0.0f, 9.0f};
    res().Res_Asym_Given = true;
    res().Res_SL[0] = 0.021f, res().Res_DL[0] = 0.012f;
    // The routine takes the position as a full angle but the cosine of its half. At 90 degrees the
    // tangent is 1, so GGI is 0.01 - 0.02 + 0.03 = 0.02 and CCI is 0.05 / 0.70711.
    const float c = std::cos(45.0f * 3.14159265f / 180.0f);
    Resolution_From_Model(1, 1, 2, 90.0f, 1.0f, 1.0f, c);
    EXPECT_NEAR(GGI(1, 0), 0.02f, 1e-7);
    EXPECT_NEAR(CCI(1, 0), 0.070711f, 1e-6);
    EXPECT_FLOAT_EQ(SL_I(1, 0), 0.021f);
    EXPECT_FLOAT_EQ(DL_I(1, 0), 0.012f);
    Resolution_From_Model(1, 2, 3, 90.0f, 1.0f, 1.0f, c);  // second component
    // The second argument picks the coefficient set: the 9s in the second slots give 9 + 9 + 9.
    EXPECT_FLOAT_EQ(GGI(2, 0), 27.0f);
}

TEST_F(ResolutionValues, PolynomialModelsInThePosition) {
    res().U_inst[0] = 1, res().V_inst[0] = 2, res().W_inst[0] = 3, res().X_inst[0] = 4, res().Y_inst[0] = 5,
    res().Z_inst[0] = 6;
    // Model 2 weights U and V by a and b (10 + 40 + 3 = 53), while model 3 is a quadratic in s
    // (11). Both share the CCI quadratic, which gives 32.
    struct Case { int res; float ggi, cci; };
    // s = 2, a = 10, b = 20, c = 1.
    for (const Case k : {Case{2, 10 + 40 + 3, 2 * (8 + 5) + 6.0f}, Case{3, (2 + 2) * 2 + 3.0f, 2 * (8 + 5) + 6.0f}}) {
        Pattern_Records[0].Res = k.res;
        Resolution_From_Model(1, 1, 1, 2.0f, 10.0f, 20.0f, 1.0f);
        EXPECT_FLOAT_EQ(GGI(0, 0), k.ggi) << k.res;
        EXPECT_FLOAT_EQ(CCI(0, 0), k.cci) << k.res;
    }
}

TEST_F(ResolutionValues, PseudoVoigtModelGoesThroughTheBreadthConversion) {
    Pattern_Records[0].Res = -1;
    res().W_inst[0] = 0.04f, res().X_inst[0] = 0.25f, res().Y_inst[0] = 0.01f;
    // Static storage lets the lambda write these without a capture.
    static float seen_h, seen_eta;
    Resolution_From_Model(1, 1, 1, 5.0f, 1.0f, 1.0f, 1.0f, [](float h, float eta, float& hg, float& hl) {
        seen_h = h, seen_eta = eta;
        hg = 0.3f, hl = 0.1f;
    });
    // The conversion receives the square root of W as width and X + Y * 5 as mixing; the Gaussian
    // part it returns is stored squared, the Lorentzian part as it is.
    EXPECT_FLOAT_EQ(seen_h, 0.2f);
    EXPECT_FLOAT_EQ(seen_eta, 0.3f);
    EXPECT_FLOAT_EQ(GGI(0, 0), 0.09f);
    EXPECT_FLOAT_EQ(CCI(0, 0), 0.1f);
}

// As the reflection generators call it, without a conversion of their own: the profile
// code's split of the pseudo-Voigt.
TEST_F(ResolutionValues, PseudoVoigtModelWithoutAConversionUsesTheProfileCodes) {
    Pattern_Records[0].Res = -1;
    res().W_inst[0] = 0.04f, res().X_inst[0] = 0.25f, res().Y_inst[0] = 0.01f;
    Resolution_From_Model(1, 1, 1, 5.0f, 1.0f, 1.0f, 1.0f);
    float hg = 0.0f, hl = 0.0f;
    Voigt_Breadths_From_PV(0.2f, 0.3f, hg, hl);
    // Rules out a match between two zeros.
    EXPECT_GT(hg, 0.0f);
    EXPECT_FLOAT_EQ(GGI(0, 0), hg * hg);
    EXPECT_FLOAT_EQ(CCI(0, 0), hl);
}

TEST_F(ResolutionValues, ListsHoldTheirEndsAndInterpolateInside) {
    list({10, 50, 150}, {0.1f, 0.3f, 0.5f});
    struct Case { float s, sigma; };
    for (int model : {4, 8})
        for (const Case k : {Case{5, 0.1f}, Case{160, 0.5f}, Case{30, 0.2f}, Case{100, 0.4f}}) {
            // Clears the previous case's results as well as the records, so the list must be
            // filled again after it.
            SetUp();
            list({10, 50, 150}, {0.1f, 0.3f, 0.5f});
            Pattern_Records[0].Res = model;
            Resolution_From_Model(1, 1, 1, k.s, 0, 0, 1);
            // Sigma is interpolated first and squared afterwards: at 30, halfway from 10 to 50, it
            // is 0.2, giving 0.04 and not the 0.05 that averaging the squares would give.
            EXPECT_NEAR(GGI(0, 0), k.sigma * k.sigma, 1e-6) << model << " " << k.s;
            EXPECT_NEAR(CCI(0, 0), 2 * k.sigma, 1e-6);
            // A list of model 8 carries the asymmetry pair S_L, D_L, not the time-of-flight alpha, beta.
            EXPECT_NEAR(SL_I(0, 0), model == 8 ? 6 * k.sigma : 0.0f, 1e-6);
            EXPECT_NEAR(DL_I(0, 0), model == 8 ? 7 * k.sigma : 0.0f, 1e-6);
        }
}

TEST_F(ResolutionValues, ModelsWithoutValuesWriteNothing) {
    for (int model : {0, 5, 6, 7}) {
        Pattern_Records[0].Res = model;
        // A non-zero W would show in GGI if one of these models evaluated the width polynomial.
        res().W_inst[0] = 1.0f;
        Resolution_From_Model(1, 1, 1, 10, 1, 1, 1);
        EXPECT_FLOAT_EQ(GGI(0, 0), 0.0f) << model;
    }
    Pattern_Records[0].Res = 4;
    list({10}, {0.1f});  // one point: no list range
    Resolution_From_Model(1, 1, 1, 10, 1, 1, 1);
    EXPECT_FLOAT_EQ(GGI(0, 0), 0.0f);
}

TEST_F(ResolutionValues, TimeOfFlightTablesWriteOnlyWhatTheyHold) {
    list({0.5f, 1.0f, 2.0f}, {10, 20, 40});
    res().Res_AlfBet_Table = true;
    // At 1.5 the base value is 30, so alpha is 90 and beta 120; the widths stay zero because their
    // table flag is not set yet.
    Resolution_From_Table(1, 1, 1.5f);
    EXPECT_FLOAT_EQ(GGI(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(CCI(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(ALFI(0, 0), 90.0f);
    EXPECT_FLOAT_EQ(BETI(0, 0), 120.0f);
    res().Res_SigGam_Table = res().Res_Shift_Table = true;
    // Position 0.1 lies below the first point, 0.5, so the first row is held.
    Resolution_From_Table(1, 2, 0.1f);
    EXPECT_FLOAT_EQ(GGI(1, 0), 10.0f);  // sigma^2 as tabulated, not squared
    EXPECT_FLOAT_EQ(CCI(1, 0), 20.0f);
    // The shift column is delivered through SL_I: 5 * 10.
    EXPECT_FLOAT_EQ(SL_I(1, 0), 50.0f);
}

TEST(CountFields, RunsOfTheSeparator) {
    EXPECT_EQ(Count_Fields("a  b c", ' ', 6), 3);
    EXPECT_EQ(Count_Fields("      ", ' ', 6), 0);
    EXPECT_EQ(Count_Fields("a,,b", ',', 4), 2);
    // With a length of 1 the count is 0 even though the text holds a character.
    EXPECT_EQ(Count_Fields("x", ' ', 1), 0);
    // A text stored without its trailing blanks: the comma that ends it is followed by a blank.
    EXPECT_EQ(Count_Fields("a,", ',', 4), 2);
    EXPECT_EQ(Count_Fields("a,  ", ',', 4), 2);
}

TEST(CountFields, TheSeparatorIsABlankUnlessGiven) {
    EXPECT_EQ(Count_Fields("a  b c", 6), 3);
    // Without a separator argument the comma is ordinary text, leaving two fields.
    EXPECT_EQ(Count_Fields("a,b c", 5), 2);
    EXPECT_EQ(Count_Fields("      ", 6), 0);
    EXPECT_EQ(Count_Fields("a b", 1), 0);
}

}  // namespace
}  // namespace korvane
