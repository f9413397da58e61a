/*
 * Checks the form factor of an atom whose scattering is spread over a shell of radius R with an
 * angular density expanded in harmonics. The first test uses single terms, where the result
 * reduces to scale times atomic factor times coefficient times a spherical Bessel function. The
 * second compares the derivatives of multi-term expansions with central differences of the value.
 * A SASH_Atom holds pointers to its record and species, so both have to outlive it.
 */
#include "structure_factors/sash_form_factor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvane {
namespace {

constexpr double Pi = 3.141592653589793;

// The constant and the four amplitudes add up to 5.9992, close to 6 at s2 = 0. Dfp is fixed, so
// species made with different Dfpp share the same real part.
Chemical_Species carbon_like(float dfpp) {
    Chemical_Species s;
    s.Form = {2.31f, 20.8439f, 1.02f, 10.2075f, 1.5886f, 0.5687f, 0.865f, 51.6512f, 0.2156f, 6.0f, 6.0f};
    s.Dfp = 0.017f;
    s.Dfpp = dfpp;
    return s;
}

// Real part of the atomic factor, with amplitudes at even and exponents at odd indices of Form and
// the constant at index 8. Dfpp is left out because it enters the imaginary part.
double fx(const Chemical_Species& s, double s2) {
    double f = s.Form[8] + s.Dfp;
    for (int i = 0; i < 4; ++i) f += s.Form[2 * i] * std::exp(-s.Form[2 * i + 1] * s2);
    return f;
}

odx::Cell_Type cubic() {
    odx::Cell_Type c;
    odx::Define_Cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, c);
    return c;
}

// The term count follows from the list, so an empty list gives a record without terms. The
// identity orientation makes the local axes coincide with the crystal's.
SASH_Record record(const char* type, std::initializer_list<std::array<int, 3>> terms) {
    SASH_Record r;
    r.Type_Word = type;
    r.Term_Count = static_cast<int>(terms.size());
    int i = 0;
    for (const auto& t : terms) r.Term_Indexes[static_cast<std::size_t>(i++)] = t;
    r.Orientation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    return r;
}

// h = (0,0,2) in a 5 A cubic cell: s = 0.2, Q = 0.8 pi, direction +z.
TEST(SASH_Form_Factor, ClosedFormsOfSingleTerms) {
    const odx::Cell_Type cell = cubic();
    const odx::Vec3 h{0, 0, 2};
    const float s2 = 0.04f;
    const double Q = 4.0 * Pi * 0.2;
    const Chemical_Species plain = carbon_like(0.0f), anomalous = carbon_like(0.009f);
    const double f = fx(plain, s2);
    const SASH_Record none = record("ylmp", {}), y00 = record("ylmp", {{0, 0, 1}}), y10 = record("ylmp", {{1, 0, 1}});
    // Together with h = (2,0,0) this puts the scattering vector on the local z again, so the
    // wanted value equals that of odd_l_is_imaginary.
    SASH_Record y10_x = y10;   // local z along the crystal's x
    y10_x.Orientation = {{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}};
    // The harmonics are scaled so that y00 is 1 and y10 is sqrt(3) cos(theta), with cos(theta) = 1
    // along z. A factor i^l makes l = 1 purely imaginary, and at R = 0 the Bessel function of
    // order 0 is 1, which leaves N times the atomic factor.
    const struct {
        const char* name;
        const SASH_Record* rec;
        const Chemical_Species* chem;
        odx::Vec3 h;
        float R, N, c;
        double ffr, ffi;
    } cases[] = {
        {"no_terms", &none, &plain, h, 1.2f, 2.0f, 1.0f, 0.0, 0.0},
        {"y00", &y00, &plain, h, 1.2f, 2.0f, 1.0f, 2.0 * f * std::sph_bessel(0, Q * 1.2), 0.0},
        {"y00_radius_0", &y00, &plain, h, 0.0f, 2.0f, 1.0f, 2.0 * f, 0.0},
        {"y00_anomalous", &y00, &anomalous, h, 0.0f, 2.0f, 1.0f, 2.0 * f, 2.0 * 0.009},
        {"odd_l_is_imaginary", &y10, &plain, h, 1.2f, 1.5f, 0.7f, 0.0,
         std::sqrt(3.0) * 1.5 * f * 0.7 * std::sph_bessel(1, Q * 1.2)},
        {"local_axes", &y10_x, &plain, {2, 0, 0}, 1.2f, 1.5f, 0.7f, 0.0,
         std::sqrt(3.0) * 1.5 * f * 0.7 * std::sph_bessel(1, Q * 1.2)},
    };
    for (const auto& c : cases) {
        SASH_Atom at;
        at.Record = c.rec;
        at.Chemical = c.chem;
        at.R = c.R;
        at.N = c.N;
        at.C[0] = c.c;
        float ffr, ffi;
        std::array<float, 14> dr{}, di{};
        SASH_Form_Factor_Value(at, cell, s2, c.h, false, ffr, ffi, dr, di);
        EXPECT_NEAR(ffr, c.ffr, 2e-6 * std::abs(f) * 4) << c.name;
        EXPECT_NEAR(ffi, c.ffi, 2e-6 * std::abs(f) * 4) << c.name;
    }
    // Electrons: the Mott-Bethe factor of the attached species.
    SASH_Atom at;
    at.Record = &y00;
    at.Chemical = &plain;
    at.Electrons = true;
    at.N = 1.0f;
    at.C[0] = 1.0f;
    float ffr, ffi;
    std::array<float, 14> dr{}, di{};
    SASH_Form_Factor_Value(at, cell, s2, h, false, ffr, ffi, dr, di);
    // The X-ray factor f is about 3.58 here, so the wanted value is 0.023934 * 2.42 / 0.04, about
    // 1.45.
    EXPECT_NEAR(ffr, 0.023934 * (6.0 - f) / s2, 1e-4);
}

TEST(SASH_Form_Factor, DerivativesAgreeWithCentralDifferences) {
    odx::Cell_Type cell;
    odx::Define_Cell({4.8f, 5.6f, 6.1f}, {90.0f, 98.0f, 90.0f}, cell);
    const Chemical_Species chem = carbon_like(0.3f);
    // The orders l = 0 to 3 cover both parities, so real and imaginary derivatives are both
    // exercised.
    const SASH_Record ylm = record("ylmp", {{0, 0, 1}, {1, 1, 1}, {2, 1, -1}, {3, 2, 1}});
    const SASH_Record klj = record("klj", {{0, 1, 0}, {4, 1, 0}, {6, 1, 0}});
    for (const SASH_Record* rec : {&ylm, &klj}) {
        SASH_Atom at;
        at.Record = rec;
        at.Chemical = &chem;
        at.R = 0.9f;
        at.N = 0.0f;   // the scale derivative stays defined at N = 0
        at.C = {1.0f, 0.4f, -0.3f, 0.25f};
        const odx::Vec3 h{1, -2, 3};
        const float s2 = 0.12f;
        float ffr, ffi;
        std::array<float, 14> dr{}, di{};
        SASH_Form_Factor_Value(at, cell, s2, h, true, ffr, ffi, dr, di);
        at.N = 1.3f;
        SASH_Form_Factor_Value(at, cell, s2, h, true, ffr, ffi, dr, di);
        // Makes sure the derivative by the scale is not negligible, since comparing zeros would
        // prove nothing.
        EXPECT_GT(std::abs(dr[1]) + std::abs(di[1]), 0.1f);
        // Works on a copy of the atom and shifts one parameter: slot 19 is the radius, 20 the
        // scale, and from 21 on the coefficients, so slot 23 is C[2].
        const auto value = [&](int slot, float delta, float& r, float& i) {
            SASH_Atom a = at;
            if (slot == 19) a.R += delta;
            else if (slot == 20) a.N += delta;
            else a.C[static_cast<std::size_t>(slot - 21)] += delta;
            std::array<float, 14> x{}, y{};
            SASH_Form_Factor_Value(a, cell, s2, h, false, r, i, x, y);
        };
        // The upper limit follows the number of terms: four terms end at slot 24 and three at slot
        // 23. Derivative arrays start at slot 19, hence the index slot - 19.
        for (int slot = 19; slot <= 20 + rec->Term_Count; ++slot) {
            const float d = 1e-3f;
            float rp, ip, rm, im;
            value(slot, d, rp, ip);
            value(slot, -d, rm, im);
            EXPECT_NEAR(dr[slot - 19], (rp - rm) / (2 * d), 3e-3 * std::max(1.0f, std::abs(dr[slot - 19])))
                << rec->Type_Word << " slot " << slot;
            EXPECT_NEAR(di[slot - 19], (ip - im) / (2 * d), 3e-3 * std::max(1.0f, std::abs(di[slot - 19])))
                << rec->Type_Word << " slot " << slot;
        }
    }
}

}  // namespace
}  // namespace korvane
