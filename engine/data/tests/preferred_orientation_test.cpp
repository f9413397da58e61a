/*
 * Checks the intensity corrections of a reflection (texture, microabsorption, absorption,
 * extinction) against closed forms, and their derivatives against central differences. The first
 * tests build an Orientation_Model by hand and call the factor functions directly. The later ones
 * go through the run state: they set MaxREFLX, allocate the reflection arrays, fill the first
 * pattern and phase records, call the routine with numbers counted from 1, and read CORR, DERIV
 * and the intensity back. Those arrays and records are global, so such a test releases and resets
 * what it used before it ends.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <functional>

#include "data/preferred_orientation.h"
#include "spacegroups/set_spacegroup.h"
#include "state/dimensions.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"

using namespace korvane;

namespace {

// Cubic metric, a = 4: 1/d^2 = (h^2 + k^2 + l^2)/16.
const Metric_Record Cubic4{1.0f / 16, 1.0f / 16, 1.0f / 16, 0, 0, 0};

// Has to agree with Cubic4, since both are handed to the same call: (1 1 2) gives 6/16 = 0.375.
float q_of(const odx::Vec3& h) { return (h[0] * h[0] + h[1] * h[1] + h[2] * h[2]) / 16.0f; }

// One axis along c, whose Norm is its squared length in the Cubic4 metric, 1/16. Rotations stays
// empty, so the factor is that of h alone, without an average over equivalents; tests that need
// more axes, cone steps or equivalents set them on the returned copy.
Orientation_Model model(int nor, float g1, float g2) {
    Orientation_Model m;
    m.Nor = nor;
    m.Pref1 = g1;
    m.Pref2 = g2;
    m.Axes[0].t = {0, 0, 1};
    m.Axes[0].Norm = 1.0f / 16;
    return m;
}

// A refused model only marks the test as failed here; the call still returns whatever P holds. The
// derivatives are reached through out.
float texture(const Orientation_Model& m, const odx::Vec3& h, Orientation_Kind kind = Orientation_Kind::Constant_Wavelength,
              Texture_Result* out = nullptr) {
    Texture_Result r;
    std::string stop;
    EXPECT_TRUE(Texture_Factor(m, kind, q_of(h), h, Cubic4, 0.5f, r, stop));
    if (out) *out = r;
    return r.P;
}

// Central difference of ln f.
float dlog(const std::function<float(float)>& f, float v, float e = 1e-3f) {
    // The derivatives under test are relative ones, (dP/dv)/P, hence the logarithm; f has to be
    // positive at both ends. The step must suit the size of v, because in single precision a step
    // too small for v is lost in rounding.
    return (std::log(f(v + e)) - std::log(f(v - e))) / (2 * e);
}

}  // namespace

TEST(Preferred_Orientation, Factors_Of_The_Models) {
    struct Case {
        const char* name;
        Orientation_Model m;
        odx::Vec3 h;
        float expected;
    };
    // For (0 0 1) the first axis is parallel and the second perpendicular: 0.3 * 0.8^-3 + 0.7 *
    // 1.2^1.5 = 0.586 + 0.920 = 1.506.
    Orientation_Model two_axes = model(2, 0, 0);
    two_axes.Naxes = 2;
    two_axes.Axes[0].MD_r = 0.8f;
    two_axes.Axes[0].Fraction = 0.3f;
    two_axes.Axes[1] = {{1, 0, 0}, 1.0f / 16, 1.2f, 0.9f};  // its fraction is 1 - 0.3 whatever the file holds
    // Naxes keeps its default; the weighted sum then has no terms and the factor is 0, not the 1
    // of an inactive model.
    Orientation_Model no_axes = model(2, 0, 0);
    // The exponential model is G2 + (1 - G2) exp(G1 a^2), with a the angle in radians between h
    // and the axis, so a^2 is about 2.467 at 90 degrees and 0 along the axis. March-Dollase is
    // (r^2 cos^2 a + sin^2 a / r)^(-3/2): for r = 0.8 this gives 1.953 along the axis, 0.716
    // across it, and 0.945^(-3/2) = 1.089 at 45 degrees.
    const std::vector<Case> cases = {
        {"inactive", model(0, 0, 0), {1, 2, 3}, 1.0f},
        {"exponential, perpendicular to the axis", model(0, -0.2f, 0), {1, 0, 0}, std::exp(-0.2f * 2.4674013f)},
        {"exponential, along the axis", model(0, -0.2f, 0), {0, 0, 2}, 1.0f},
        {"exponential with random fraction", model(0, -0.2f, 0.4f), {0, 1, 0},
         0.4f + 0.6f * std::exp(-0.2f * 2.4674013f)},
        {"March-Dollase along the axis", model(1, 0.8f, 0), {0, 0, 1}, std::pow(0.8f, -3.0f)},
        {"March-Dollase perpendicular", model(1, 0.8f, 0), {1, 0, 0}, std::pow(0.8f, 1.5f)},
        {"March-Dollase at 45 degrees", model(1, 0.8f, 0), {1, 0, 1},
         std::pow(0.64f * 0.5f + 0.5f / 0.8f, -1.5f)},
        {"two axes", two_axes, {0, 0, 1}, 0.3f * std::pow(0.8f, -3.0f) + 0.7f * std::pow(1.2f, 1.5f)},
        {"no axes", no_axes, {0, 0, 1}, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(texture(c.m, c.h), c.expected, 1e-5f);
    }
}

// Equivalents h.R of a cubic group average the cosines: (1 0 0) and (0 0 1) agree.
TEST(Preferred_Orientation, Equivalents_Average_Over_The_Operators) {
    odx::Space_Group_Type g;
    odx::Set_SpaceGroup("P m -3 m", g);
    auto m = model(1, 0.7f, 0);
    m.Rotations = Orientation_Rotations(g, false, Orientation_Kind::Constant_Wavelength);
    EXPECT_EQ(static_cast<int>(m.Rotations.size()), 2 * g.NumOps);
    // Without the average the two would differ widely, 0.7^1.5 = 0.586 against 0.7^-3 = 2.915.
    // With it both become (2.915 + 2 * 0.586)/3 = 1.362.
    const float p100 = texture(m, {1, 0, 0}), p001 = texture(m, {0, 0, 1});
    EXPECT_NEAR(p100, p001, 1e-6f);
    // one in three of the images lies along c
    EXPECT_NEAR(p001, (std::pow(0.7f, -3.0f) + 2 * std::pow(0.7f, 1.5f)) / 3, 1e-5f);
    // The flag halves the list for constant wavelength but leaves it whole for time of flight;
    // energy dispersion gets no equivalents at all.
    EXPECT_EQ(Orientation_Rotations(g, true, Orientation_Kind::Constant_Wavelength).size(),
              static_cast<std::size_t>(g.NumOps));
    EXPECT_EQ(Orientation_Rotations(g, true, Orientation_Kind::Time_Of_Flight).size(),
              static_cast<std::size_t>(2 * g.NumOps));
    EXPECT_TRUE(Orientation_Rotations(g, false, Orientation_Kind::Energy_Dispersive).empty());
}

// G1 = 1 makes each model active, so its code is judged. The same code can give different texts: 3
// has its own for time of flight, while energy dispersion tells 2 (not available) from 3
// (illegal). The texts are compared whole, blanks at either end included.
TEST(Preferred_Orientation, Illegal_Models_Stop_With_Their_Texts) {
    struct Case {
        int nor;
        Orientation_Kind kind;
        const char* text;
    };
    for (const Case& c : {Case{3, Orientation_Kind::Time_Of_Flight, " Illegal value of NORI for TOF "},
                          Case{2, Orientation_Kind::Energy_Dispersive, " P.Orient. Model not available "},
                          Case{3, Orientation_Kind::Energy_Dispersive, " Illegal value of NORI  "},
                          Case{4, Orientation_Kind::Constant_Wavelength, " Illegal value of NORI  "}}) {
        Texture_Result r;
        std::string stop;
        EXPECT_FALSE(Texture_Factor(model(c.nor, 1, 0), c.kind, 1, {1, 0, 0}, Cubic4, 0.5f, r, stop));
        EXPECT_EQ(stop, c.text);
    }
}

// The code is judged only when the model is computed: an inactive model is P = 1 for any
// code; a code that makes the model active (Nor above 1 outside energy dispersion) or an
// active parameter with an unsupported code stops.
TEST(Preferred_Orientation, Only_An_Active_Model_Is_Judged_By_Its_Code) {
    struct Case {
        int nor;
        float g1, g2;
        bool refined;
        Orientation_Kind kind;
        const char* text;  // "" when the factor is 1 without a stop
    };
    using K = Orientation_Kind;
    // Values as small as 5e-8 count as zero, so code -1 passes with them but stops with G1 = 0.3.
    // A refined parameter makes the model active even at G1 = G2 = 0. Outside energy dispersion,
    // codes 3 and 4 stop with both values at zero, as a code above 1 is enough by itself.
    for (const Case& c : {Case{2, 0, 0, false, K::Energy_Dispersive, ""},
                          Case{3, 0, 0, false, K::Energy_Dispersive, ""},
                          Case{7, 0, 0, false, K::Energy_Dispersive, ""},
                          Case{-1, 0, 0, false, K::Constant_Wavelength, ""},
                          Case{-1, 5e-8f, -5e-8f, false, K::Time_Of_Flight, ""},
                          Case{2, 0, 0, true, K::Energy_Dispersive, " P.Orient. Model not available "},
                          Case{3, 0, 0.2f, false, K::Energy_Dispersive, " Illegal value of NORI  "},
                          Case{-1, 0, 0, true, K::Constant_Wavelength, " Illegal value of NORI  "},
                          Case{-1, 0.3f, 0, false, K::Time_Of_Flight, " Illegal value of NORI  "},
                          Case{4, 0, 0, false, K::Constant_Wavelength, " Illegal value of NORI  "},
                          Case{3, 0, 0, false, K::Time_Of_Flight, " Illegal value of NORI for TOF "}}) {
        SCOPED_TRACE(testing::Message() << c.nor << " " << static_cast<int>(c.kind) << " " << c.text);
        Orientation_Model m = model(c.nor, c.g1, c.g2);
        m.Pref_Refined = c.refined;
        Texture_Result r;
        // A value no factor takes, so the check for 1 below proves that the call wrote P even for
        // an inactive model.
        r.P = -1;
        std::string stop;
        const bool ok = Texture_Factor(m, c.kind, 1, {1, 0, 0}, Cubic4, 0.5f, r, stop);
        // Success and an empty stop text have to go together: an accepted model may leave no
        // message behind.
        EXPECT_EQ(ok, *c.text == '\0');
        EXPECT_EQ(stop, c.text);
        if (ok) {
            EXPECT_EQ(r.P, 1.0f);
        }
    }
}

TEST(Preferred_Orientation, Derivatives_Match_Differences) {
    // This h is neither parallel nor perpendicular to the axes used (cos^2 is 4/6 to c and 1/6 to
    // a), so both terms of the March-Dollase expression take part in the derivatives.
    const odx::Vec3 h{1, 1, 2};
    for (int nor : {0, 1}) {
        SCOPED_TRACE(nor);
        Texture_Result r;
        texture(model(nor, 0.6f, 0.2f), h, Orientation_Kind::Constant_Wavelength, &r);
        EXPECT_NEAR(r.dP_Pref1, dlog([&](float v) { return texture(model(nor, v, 0.2f), h); }, 0.6f), 2e-3f);
        EXPECT_NEAR(r.dP_Pref2, dlog([&](float v) { return texture(model(nor, 0.6f, v), h); }, 0.2f), 2e-3f);
    }
    // The second axis is given fraction 0 but weighs 1 - f1. Moving f1 therefore shifts weight
    // from one axis to the other, and the derivative by the first fraction has to contain both
    // changes.
    auto three = [&](float r1, float f1) {
        Orientation_Model m = model(3, 0, 0);
        m.Naxes = 2;
        m.N_Int_Steps = 8;
        m.Axes[0].MD_r = r1;
        m.Axes[0].Fraction = f1;
        m.Axes[1] = {{1, 0, 0}, 1.0f / 16, 1.1f, 0.0f};
        return m;
    };
    Texture_Result r;
    texture(three(0.8f, 0.4f), h, Orientation_Kind::Constant_Wavelength, &r);
    EXPECT_NEAR(r.dP_MD[0], dlog([&](float v) { return texture(three(v, 0.4f), h); }, 0.8f), 2e-3f);
    EXPECT_NEAR(r.dP_Frac[0], dlog([&](float v) { return texture(three(0.8f, v), h); }, 0.4f), 2e-3f);
    EXPECT_FLOAT_EQ(r.dP_Frac[1], 0.0f);  // the last fraction is not free

    std::array<float, 3> d{};
    Microabsorption_Factor(0.1f, 0.3f, 0.2f, 0.5f, d);
    // A separate array for the difference calls; passing d would overwrite the derivatives being
    // checked.
    std::array<float, 3> t{};
    EXPECT_NEAR(d[0], dlog([&](float v) { return Microabsorption_Factor(v, 0.3f, 0.2f, 0.5f, t); }, 0.1f), 1e-3f);
    EXPECT_NEAR(d[1], dlog([&](float v) { return Microabsorption_Factor(0.1f, v, 0.2f, 0.5f, t); }, 0.3f), 1e-3f);
    EXPECT_NEAR(d[2], dlog([&](float v) { return Microabsorption_Factor(0.1f, 0.3f, v, 0.5f, t); }, 0.2f), 1e-3f);
}

TEST(Preferred_Orientation, Time_Of_Flight_Absorption_And_Extinction) {
    const std::array<float, 10> c{1.7f, -0.1f, 1.69f, 0.02f, -0.003f, 0.0002f, 0.01f, 0.3f, 1.2f, 0.0005f};
    float d1, d2, t1, t2;
    for (int type : {1, 2, 3, 4}) {
        for (float abs1 : {0.4f, 2.5f}) {  // type 4: both sides of y = 3 at lambda 1.5
            // The trace number joins type and truncated abs1: 40 is type 4 with 0.4, and 42 is
            // type 4 with 2.5.
            SCOPED_TRACE(type * 10 + static_cast<int>(abs1));
            TOF_Absorption_Factor(type, abs1, 0.1f, 1.5f, c, d1, d2);
            EXPECT_NEAR(d1, dlog([&](float v) { return TOF_Absorption_Factor(type, v, 0.1f, 1.5f, c, t1, t2); }, abs1),
                        2e-3f);
        }
    }
    float da, db;
    // An unknown type means no correction, not a stop.
    EXPECT_FLOAT_EQ(TOF_Absorption_Factor(7, 1, 1, 1, c, da, db), 1.0f);
    // Type 1: the series and the closed form meet at x = 0.001.
    EXPECT_NEAR(TOF_Absorption_Factor(1, 0, 0.001f, 1, c, da, db), TOF_Absorption_Factor(1, 0, 0.0010001f, 1, c, da, db),
                1e-5f);

    float de, tmp;
    // Zero and negative extinction parameters both switch the correction off.
    EXPECT_FLOAT_EQ(TOF_Extinction_Factor(0.0f, 100, 1, 100, 0.3f, de), 1.0f);
    EXPECT_FLOAT_EQ(TOF_Extinction_Factor(-1.0f, 100, 1, 100, 0.3f, de), 1.0f);
    for (float ext : {50.0f, 5000.0f}) {  // x below and above 1
        SCOPED_TRACE(ext);
        const float e = TOF_Extinction_Factor(ext, 100, 1.2f, 100, 0.3f, de);
        EXPECT_LT(e, 1.0f);
        // The step grows with ext, 0.05 at 50 and 5 at 5000. The default 1e-3 would be about two
        // float spacings at 5000 and the difference mere rounding noise. The tolerance is relative
        // for the same reason, with a small constant for derivatives near zero.
        EXPECT_NEAR(de, dlog([&](float v) { return TOF_Extinction_Factor(v, 100, 1.2f, 100, 0.3f, tmp); }, ext, ext * 1e-3f),
                    std::fabs(de) * 2e-2f + 1e-7f);
    }
    // x = 0.5, sin^2 = 0.3: E = E_L 0.7 + E_B 0.3
    const float x = 0.5f;
    // The series gives 1 - 0.25 + 0.0625 - 0.0130 = 0.7995, so the sum is 0.7995 * 0.7 +
    // 0.3/sqrt(1.5) = 0.5596 + 0.2449 = 0.8046.
    const float want = (1 - x / 2 + x * x / 4 - 5 * x * x * x / 48) * 0.7f + 0.3f / std::sqrt(1 + x);
    EXPECT_NEAR(TOF_Extinction_Factor(0.5f * 100 * 100 / (1.2f * 1.2f), 1, 1.2f, 100, 0.3f, de), want, 1e-5f);
}

// Over the run state: CORR stored, the intensity scaled, DERIV scaled and completed.
TEST(Preferred_Orientation, Derivative_Vector_Of_A_Constant_Wavelength_Entry) {
    // Has to be set before the allocations below, which take their size from it.
    MaxREFLX = 10;
    // An array left allocated by an earlier test is released first, so that the allocation starts
    // from a known state.
    Release_Array(CORR, 4);
    Release_Array(DERIV, 4);
    ASSERT_TRUE(Allocate_Array(CORR, 4, MaxREFLX, 1));
    ASSERT_TRUE(Allocate_Array(DERIV, 4, 3));
    Pattern_Records[0] = Pattern_Record{};
    Pattern_Records[0].Ratio = 0.5f;
    // Refinement numbers count from 1: the ratio is parameter 2 and its derivative lands in
    // DERIV[1]; Bov below is parameter 3, in DERIV[2].
    Pattern_Records[0].Global_Numbers[Global_Ratio - 1] = 2;
    Phase_Records[0] = Phase_Record{};
    Phase_Pattern_Parameters[0][0] = Phase_Pattern_Slots{};
    Phase_Pattern_Numbers[0][0] = {};
    Phase_Pattern_Parameters[0][0].Value[1] = 0.5f;  // Bov
    Phase_Pattern_Numbers[0][0][1] = 3;
    Run_Flags.Refined_Parameter_Count = 3;
    for (int iw : {1, 2}) {
        SCOPED_TRACE(iw);
        // The call scales DERIV and the intensity in place, so both need fresh values for each
        // wavelength.
        DERIV[0] = 1.0f;
        DERIV[1] = 2.0f;
        DERIV[2] = 0.0f;
        float intensity = 2.0f;
        Preferred_Orientation(1, iw, 4, 1, 0.4f, 0.1f, {1, 0, 0}, Cubic4, 0.3f, intensity, 1);
        const float w = iw == 2 ? 0.5f : 1.0f;
        // The temperature factor is exp(-2 * 0.5 * 0.1) = 0.9048; the second wavelength also takes
        // the ratio 0.5, giving 0.4524.
        const float f = std::exp(-0.1f) * w;
        // The reflection number is used as the row without a shift, while the pattern column
        // counts from 0.
        EXPECT_NEAR(CORR(4, 0), f, 1e-6f);
        EXPECT_NEAR(intensity, 2.0f * f, 1e-6f);
        EXPECT_NEAR(DERIV[0], f, 1e-6f);
        // The ratio multiplies the intensity of the second wavelength only, so only there does its
        // derivative gain intensity/ratio: 2 * 0.4524 + 0.9048/0.5 = 2.7145.
        EXPECT_NEAR(DERIV[1], 2.0f * f + (iw == 2 ? intensity / 0.5f : 0.0f), 1e-5f);
        // Bov enters as exp(-2 Bov s2), so its relative derivative is -2 * 0.1 = -0.2, applied to
        // the intensity already corrected.
        EXPECT_NEAR(DERIV[2], -0.2f * intensity, 1e-6f);
    }
    Run_Flags.Refined_Parameter_Count = 0;
    Phase_Pattern_Numbers[0][0] = {};
    Release_Array(CORR, 4);
    Release_Array(DERIV, 4);
    MaxREFLX = Standard_MaxREFLX;
}

// The model of the run state carries the equivalents only when it reads them: every
// factor and derivative of the models, active or not, and the correction of an entry,
// are bitwise those of the model with all the equivalents of the group.
TEST(Preferred_Orientation, Run_Model_Gives_The_Factors_Of_The_Full_Model) {
    Phase_Records[0] = Phase_Record{};
    // The group must be in the phase record before Orientation_Model_Of is called and before the
    // full list of rotations is built from it.
    odx::Set_SpaceGroup("I a -3 d", Phase_Records[0].Space_Group);
    auto& pp = Phase_Records[0].Pattern[0];
    pp.naxes = 2;
    pp.N_Int_steps = 3;
    // The fourth value is the squared length of the axis in the Cubic4 metric: 1/16 for (0 0 1),
    // 2/16 for (1 1 0).
    pp.Orientation_Axes[0] = {0.0f, 0.0f, 1.0f, 1.0f / 16};
    pp.Orientation_Axes[1] = {1.0f, 1.0f, 0.0f, 2.0f / 16};
    struct Case {
        const char* name;
        int nor;
        float pref1, pref2;
        bool refined;
    };
    const Case cases[] = {
        {"exponential off", 0, 0.0f, 0.0f, false},        {"exponential on", 0, -0.3f, 0.1f, false},
        {"March-Dollase off", 1, 0.0f, 0.0f, false},      {"March-Dollase on", 1, 0.8f, 0.0f, false},
        {"March-Dollase, G2 only", 1, 0.0f, 0.2f, false}, {"March-Dollase refined at 0", 1, 0.0f, 0.0f, true},
        {"March-Dollase below the floor", 1, 5e-8f, -5e-8f, false},
        {"two axes", 2, 0.0f, 0.0f, false},               {"two axes, cone", 3, 0.0f, 0.0f, false},
    };
    const odx::Vec3 hkls[] = {{1, 0, 0}, {2, 1, 1}, {3, 2, 1}, {4, 0, 0}, {5, 3, 2}};
    MaxREFLX = 10;
    Release_Array(CORR, 4);
    ASSERT_TRUE(Allocate_Array(CORR, 4, MaxREFLX, 1));
    for (const Case& c : cases)
        for (Orientation_Kind kind :
             {Orientation_Kind::Constant_Wavelength, Orientation_Kind::Time_Of_Flight, Orientation_Kind::Energy_Dispersive}) {
            if ((c.nor == 3 && kind != Orientation_Kind::Constant_Wavelength) ||
                (c.nor == 2 && kind == Orientation_Kind::Energy_Dispersive))
                continue;  // models refused for the kind
            SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(static_cast<int>(kind)));
            // Records are cleared for each combination, otherwise the refinement number set by one
            // case would make the next one active.
            Pattern_Records[0] = Pattern_Record{};
            Pattern_Records[0].Nor = c.nor;
            Phase_Pattern_Parameters[0][0] = Phase_Pattern_Slots{};
            Phase_Pattern_Numbers[0][0] = {};
            auto& v = Phase_Pattern_Parameters[0][0].Value;
            v[11] = c.pref1;
            v[12] = c.pref2;
            v[1] = 0.3f;                                             // Bov
            v[84] = 0.9f, v[85] = 0.4f, v[86] = 1.3f, v[87] = 0.0f;  // MD-r and fractions of the axes
            if (c.refined) Phase_Pattern_Numbers[0][0][11] = 1;
            const Orientation_Model run = Orientation_Model_Of(1, 1, kind);
            // The copy differs from run in its Rotations alone, so a difference in the results can
            // come only from the list of equivalents.
            Orientation_Model full = run;
            full.Rotations = Orientation_Rotations(Phase_Records[0].Space_Group, false, kind);
            for (const odx::Vec3& h : hkls) {
                Texture_Result a, b;
                std::string sa, sb;
                ASSERT_TRUE(Texture_Factor(run, kind, q_of(h), h, Cubic4, 0.7f, a, sa));
                ASSERT_TRUE(Texture_Factor(full, kind, q_of(h), h, Cubic4, 0.7f, b, sb));
                // Comparing bits is stricter than ==, as it tells 0 from -0, and it also lets two
                // identical NaNs agree.
                EXPECT_EQ(std::bit_cast<std::uint32_t>(a.P), std::bit_cast<std::uint32_t>(b.P));
                EXPECT_EQ(std::bit_cast<std::uint32_t>(a.dP_Pref1), std::bit_cast<std::uint32_t>(b.dP_Pref1));
                EXPECT_EQ(std::bit_cast<std::uint32_t>(a.dP_Pref2), std::bit_cast<std::uint32_t>(b.dP_Pref2));
                // Runs over the full capacity, so the slots beyond the two axes in use have to
                // agree too.
                for (int x = 0; x < Max_Orientation_Model_Axes; ++x) {
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.dP_MD[x]), std::bit_cast<std::uint32_t>(b.dP_MD[x]));
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.dP_Frac[x]), std::bit_cast<std::uint32_t>(b.dP_Frac[x]));
                }
                // The correction of an entry (no microabsorption, first wavelength):
                // the full model's factor times the overall temperature factor.
                if (kind == Orientation_Kind::Time_Of_Flight) continue;
                // (sin(theta)/lambda)^2 is 1/(4 d^2). For (2 1 1) it is 0.375/4 = 0.09375, and the
                // temperature factor is exp(-2 * 0.3 * 0.09375) = 0.945.
                const float s2 = q_of(h) / 4.0f;
                float intensity = 1.0f;
                if (kind == Orientation_Kind::Constant_Wavelength)
                    Preferred_Orientation(1, 1, 3, 1, q_of(h), s2, h, Cubic4, 0.7f, intensity, 0);
                else
                    Preferred_Orientation_ED(1, 3, 1, q_of(h), s2, h, Cubic4, intensity, 0);
                // The expected product is compared bit for bit, so regrouping its terms here or in
                // the routines can break the test by a rounding step.
                EXPECT_EQ(std::bit_cast<std::uint32_t>(CORR(3, 0)),
                          std::bit_cast<std::uint32_t>(b.P * std::exp(-2.0f * v[1] * s2)));
            }
        }
    Pattern_Records[0] = Pattern_Record{};
    Phase_Records[0] = Phase_Record{};
    Phase_Pattern_Parameters[0][0] = Phase_Pattern_Slots{};
    Phase_Pattern_Numbers[0][0] = {};
    Release_Array(CORR, 4);
    MaxREFLX = Standard_MaxREFLX;
}

// The correction of a time-of-flight entry as the list builders store it carries the
// absorption of the bank (and the extinction) as the cycles' routine does.
TEST(Preferred_Orientation, Time_Of_Flight_Entry_Correction_Includes_Absorption) {
    MaxREFLX = 10;
    for (auto* a : {&CORR, &REFS, &FF}) Release_Array(*a, 4);
    ASSERT_TRUE(Allocate_Array(CORR, 4, MaxREFLX, 1));
    ASSERT_TRUE(Allocate_Array(FF, 4, MaxREFLX, 1));
    ASSERT_TRUE(Allocate_Array(REFS, 4, MaxREFLX, Profile_Values_Per_Reflection, 1));
    Pattern_Records[0] = Pattern_Record{};
    Pattern_Records[0].Uni = 1;
    Pattern_Records[0].Iabscor = 3;
    Pattern_Records[0].Global_Parameters[Global_Lambda - 1] = 1.5f;  // 2 sin(theta) of the bank
    Phase_Records[0] = Phase_Record{};
    Phase_Pattern_Parameters[0][0] = Phase_Pattern_Slots{};
    Phase_Pattern_Numbers[0][0] = {};
    // Parameter slots are numbered from 1 in the name and stored from 0, so slot 41 is index 40.
    Phase_Pattern_Parameters[0][0].Value[41 - 1] = 0.2f;  // TOF_Abs1
    // d = 2 has to match the arguments below: 1/d^2 = 0.25 and a quarter of it, 0.0625.
    REFS(3, 3, 0) = 2.0f;                                  // d
    float via_builder = 1.0f, via_cycle = 1.0f;
    ASSERT_TRUE(Correction_Factor(1, 1, 3, 1, Orientation_Kind::Time_Of_Flight, 0.25f, 0.0625f, {1, 0, 0}, 2.0f,
                                  via_builder));
    // The wavelength at this d is 2 * 1.5 = 3, so the absorption is exp(-0.2 * 3) = 0.5488.
    // Texture and temperature factor stay at 1 with the cleared records.
    EXPECT_NEAR(via_builder, std::exp(-0.2f * 2.0f * 1.5f), 1e-6f);
    // The intensity goes in as 1 and is scaled in place, so it comes back as the correction
    // itself.
    Preferred_Orientation_TOF(1, 3, 1, 0.25f, 0.0625f, {1, 0, 0}, Cubic4, via_cycle, 0);
    EXPECT_FLOAT_EQ(via_builder, via_cycle);
    for (auto* a : {&CORR, &REFS, &FF}) Release_Array(*a, 4);
    Pattern_Records[0] = Pattern_Record{};
    Phase_Pattern_Parameters[0][0] = Phase_Pattern_Slots{};
    MaxREFLX = Standard_MaxREFLX;
}

// Model 3 without cone steps averages over one step, not over none: a finite factor,
// that of one step.
TEST(Preferred_Orientation, Cone_Average_Without_Steps_Takes_One) {
    Orientation_Model m = model(3, 0, 0);
    m.Naxes = 1;
    m.Axes[0].MD_r = 0.8f;
    const odx::Vec3 h{1, 1, 2};
    // The factor of exactly one step is the reference for the step counts below.
    m.N_Int_Steps = 1;
    const float one = texture(m, h);
    // Zero and a negative count are both raised to one step; dividing an empty sum by a count of
    // zero would give NaN.
    for (int n : {0, -3}) {
        m.N_Int_Steps = n;
        const float p = texture(m, h);
        EXPECT_TRUE(std::isfinite(p)) << n;
        EXPECT_FLOAT_EQ(p, one) << n;
    }
}
