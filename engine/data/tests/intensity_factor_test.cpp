/*
 * Checks Intensity_Factor for a reflection at theta = 30 degrees against values that can be worked
 * out by hand. The first test runs a table of cases, where each one adjusts a fresh pattern record
 * and correction record and states the whole factor expected. Most expectations are Lorentz30
 * times one more term, so a failure points to that term. The other tests build the absorption of
 * stacked layers from its exponentials and walk a four-point correction table through and beyond
 * its ends. Records are local to each case, so the order of cases does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "data/intensity_factor.h"

using namespace korvane;

namespace {

// theta = 30 degrees: sin^2 = 0.25, cos^2(2theta) = 0.25, 1/(2 sin^2 cos) = 2.3094011.
constexpr float Lorentz30 = 2.3094011f;

// The set function changes only what its case is about. The default u of 0.25 suits the angular
// cases; the energy-dispersive and time-of-flight cases pass a spacing of 2 instead, giving 2^2 =
// 4 and 2^4 * 1.2 / 2 = 9.6.
struct Case {
    const char* name;
    std::function<void(Pattern_Record&, Intensity_Correction_Record&)> set;
    float expected;
    float u = 0.25f;
    std::vector<float> rmua{};
};

}  // namespace

TEST(Intensity_Factor, Geometries_Polarisation_Absorption_And_Correction) {
    const float s = 0.5f, c = std::sqrt(3.0f) / 2.0f, x = 60.0f;
    // Polarisation terms use cos^2(2theta) = 0.25: a monochromator gives 1 + 0.8 * 0.25 = 1.2, and
    // the synchrotron case 0.1 + 0.9 * 0.25 = 0.325. Flat-sample transmission multiplies by
    // exp(-0.5/c)/c = 0.6482, and the low-angle case by sin(30)/sin(40) = 0.7779 because 30 lies
    // below 80/2.
    const std::vector<Case> cases = {
        {"neutrons, Bragg-Brentano, no absorption", [](Pattern_Record& p, auto&) { p.Job = 1; }, Lorentz30},
        {"mu below 1e-6 gives no absorption", [](Pattern_Record& p, auto&) { p.Job = 1; p.muR = 5e-7f; }, Lorentz30},
        {"X-rays with monochromator", [](Pattern_Record& p, auto&) { p.Job = 0; p.Cthm = 0.8f; },
         Lorentz30 * 1.2f},
        {"profile already corrected", [](Pattern_Record& p, auto&) { p.Job = 0; p.Ilo = -1; }, 1.0f},
        {"data format 4 polarisation", [](Pattern_Record& p, auto&) { p.Job = 0; p.Ins = 4; p.Rpolarz = 0.5f; },
         Lorentz30 * 0.625f},
        {"synchrotron Debye-Scherrer", [](Pattern_Record& p, auto&) { p.Job = 0; p.Ilo = 3; p.Rpolarz = 0.9f; },
         Lorentz30 * 0.325f},
        {"flat-sample transmission", [](Pattern_Record& p, auto&) { p.Job = 1; p.Ilo = 2; p.muR = 0.5f; },
         1.4970238f},
        {"cylinder absorption type 2", [](Pattern_Record& p, auto&) { p.Job = 1; p.muR = 1.0f; p.Iabscor = 2; },
         0.5062818f},
        {"second wavelength uses 2nd-muR",
         [](Pattern_Record& p, auto&) { p.Job = 1; p.muR = 1.0f; p.Second_muR = 0.0f; }, Lorentz30},
        {"low-angle factor below Sent0/2",
         [](Pattern_Record& p, auto&) { p.Job = 0; p.Cthm = 0.8f; p.Sent0 = 80.0f; }, 2.1556742f},
        {"layered sample, one thin layer", [](Pattern_Record& p, auto&) { p.Job = 0; p.Ilo = 5; p.muR = 3.0f; },
         Lorentz30, 0.25f, {1e-6f}},
        {"correction table", [](Pattern_Record& p, Intensity_Correction_Record& t) {
             // The abscissa 60 lies midway between 50 and 70, so the correction is 1.5.
             p.Job = 1; p.Cor = 1; t.N = 2; t.x[0] = 50; t.x[1] = 70; t.y[0] = 1; t.y[1] = 2; },
         Lorentz30 * 1.5f},
        {"correction polynomial", [](Pattern_Record& p, Intensity_Correction_Record& t) {
             // In polynomial form y holds the coefficients: 1 + 0.01 * 60 = 1.6. Cor is left
             // unset, so the flag alone must bring the correction in.
             p.Job = 1; t.Polynomial = true; t.N = 2; t.y[0] = 1; t.y[1] = 0.01f; },
         Lorentz30 * 1.6f},
        {"energy dispersive: d^2, never corrected", [](Pattern_Record& p, Intensity_Correction_Record& t) {
             // A table of constant 5 would turn the result into 20 if it were applied.
             p.Uni = 2; p.Cor = 1; t.N = 2; t.x[0] = 0; t.x[1] = 100; t.y[0] = 5; t.y[1] = 5; },
         4.0f, 2.0f},
        {"time of flight: d^4 sin(theta) of the bank",
         [](Pattern_Record& p, auto&) { p.Uni = 1; p.Global_Parameters[8] = 1.2f; }, 9.6f, 2.0f},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        Pattern_Record p;
        // This must precede the case's own settings: zero removes the monochromator term, and the
        // cases that need it put 0.8 back.
        p.Cthm = 0.0f;
        Intensity_Correction_Record t;
        cs.set(p, t);
        // The wavelength number is taken from the case name, so a name containing "second" is
        // evaluated for wavelength 2. Keep that in mind when naming a case.
        const int iw = std::string(cs.name).find("second") != std::string::npos ? 2 : 1;
        const float f = Intensity_Factor(p, t, cs.rmua, 1, cs.u, s, c, x, iw);
        EXPECT_NEAR(f, cs.expected, 1e-5f * std::fabs(cs.expected) + 1e-6f);
    }
}

// Phases as layers, phase 1 on top: phase 2 sees the attenuation of layer 1.
TEST(Intensity_Factor, Layered_Sample_Attenuates_Lower_Phases) {
    Pattern_Record p;
    p.Job = 0;
    p.Ilo = 5;
    p.Cthm = 0.0f;
    Intensity_Correction_Record t;
    const float s = 0.5f, c = std::sqrt(3.0f) / 2.0f;
    const std::vector<float> rmua{0.1f, 0.2f};
    // The exponent is twice the layer's value over sin(theta): 2 * 0.1 / 0.5 = 0.4 for layer 1 and
    // 2 * 0.2 / 0.5 = 0.8 for layer 2. Phase 2 also carries the factor exp(-0.4) of the layer
    // above it.
    const float top = Intensity_Factor(p, t, rmua, 1, 0.25f, s, c, 60.0f, 1);
    const float lower = Intensity_Factor(p, t, rmua, 2, 0.25f, s, c, 60.0f, 1);
    EXPECT_NEAR(top, Lorentz30 * 0.5f * (1 - std::exp(-0.4f)) / 0.1f, 1e-5f);
    EXPECT_NEAR(lower, Lorentz30 * std::exp(-0.4f) * 0.5f * (1 - std::exp(-0.8f)) / 0.2f, 1e-5f);
    p.Job = 1;  // neutrons: no layer absorption
    EXPECT_NEAR(Intensity_Factor(p, t, rmua, 2, 0.25f, s, c, 60.0f, 1), Lorentz30, 1e-5f);
}

// Cor = 1 with a table of four points: each abscissa takes the interval that holds it
// (x(j) < x <= x(j+1)); below the first point the first interval and above the last the
// last interval are extended.
TEST(Intensity_Factor, Correction_Table_Interpolates_In_The_Interval_Of_Each_Abscissa) {
    const float s = 0.5f, c = std::sqrt(3.0f) / 2.0f;
    struct Point {
        float x, expected;
    };
    // The slopes are 0.1, 0.2 and 0.4, so 5 gives 1 - 5 * 0.1 = 0.5 and 45 gives 8 + 5 * 0.4 = 10.
    // Unequal slopes make a wrongly chosen interval show.
    const Point points[] = {{5, 0.5f}, {10, 1}, {12.5f, 1.25f}, {20, 2},  {25, 3},
                            {30, 4},   {31, 4.4f}, {39, 7.6f},   {40, 8}, {45, 10}};
    for (const Point& pt : points) {
        Pattern_Record p;
        p.Job = 1;
        p.Cor = 1;
        p.Cthm = 0.0f;
        Intensity_Correction_Record t;
        t.N = 4;
        const float xs[] = {10, 20, 30, 40}, ys[] = {1, 2, 4, 8};
        for (int i = 0; i < 4; ++i) t.x[i] = xs[i], t.y[i] = ys[i];
        const float f = Intensity_Factor(p, t, {}, 1, 0.25f, s, c, pt.x, 1);
        EXPECT_NEAR(f, Lorentz30 * pt.expected, 1e-5f * Lorentz30 * pt.expected) << pt.x;
    }
}
