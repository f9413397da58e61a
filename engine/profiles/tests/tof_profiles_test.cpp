// Time-of-flight set-up and point derivatives against central differences.
#include "profiles/tof_profiles.h"
#include "profiles/peak_shapes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace korvane {
namespace {

Tof_Inputs base_inputs(int npr) {
    Tof_Inputs in;
    in.Npr = npr;
    auto& v = in.Value;
    auto set = [&](Tof_Par p, float x) { v[static_cast<int>(p)] = x; };
    set(Tof_Par::Scale, 2.0f);
    set(Tof_Par::Sig2, 20.0f);
    set(Tof_Par::Sig1, 60.0f);
    set(Tof_Par::Sig0, 30.0f);
    set(Tof_Par::Gam0, 2.0f);
    set(Tof_Par::Gam1, 3.0f);
    set(Tof_Par::Gam2, 0.5f);
    set(Tof_Par::Alph0, 0.02f);
    set(Tof_Par::Alph1, 0.3f);
    set(Tof_Par::Beta0, 0.03f);
    set(Tof_Par::Beta1, npr == 13 ? 0.4f : 0.01f);
    set(Tof_Par::Zero, 5.0f);
    set(Tof_Par::Dtt1, 7000.0f);
    set(Tof_Par::Dtt2, -2.0f);
    for (int k = 0; k < 3; ++k) v[static_cast<int>(Tof_Par::Cell_A) + k] = 1.0f / 16.0f;
    in.Bank_2Sin = 1.8f;
    return in;
}

float calculate(const Tof_Inputs& in, float x, std::vector<float>* deriv, Tof_Reflection* out = nullptr,
                float S = 0.0f) {
    const int npar = N_Tof_Par;
    Tof_Inputs num = in;
    for (int p = 0; p < npar; ++p) num.Num[p] = p + 1;
    std::vector<Tof_Reflection> refl(1);
    std::vector<float> dersto(npar);
    bool g = false, l = false;
    Calc_Reflection_Profiles_TOF(num, {2, 1, 1}, S, 0, 0, 0, 0, 0, 0, 0, 500.0f, 0.9f, npar, dersto, refl[0], g, l);
    refl[0].Intensity_Factor = 1.5f;
    if (out) *out = refl[0];
    const auto roles = Build_Tof_Roles(num, npar, {}, {});
    const float* rows[1] = {dersto.data()};
    std::vector<float> d(npar);
    const float y = Calc_Yi_Point_TOF(x, num, refl, 0, 0, rows, roles, npar, d);
    if (deriv) *deriv = d;
    return y;
}

struct Tof_Case {
    std::string name;
    int npr;
    std::vector<Tof_Par> params;
};

TEST(TofProfiles, DerivativesAgreeWithCentralDifferences) {
    const std::vector<Tof_Case> cases = {
        {"back_to_back", 9,
         {Tof_Par::Scale, Tof_Par::Sig2, Tof_Par::Sig1, Tof_Par::Sig0, Tof_Par::Gam0, Tof_Par::Gam1, Tof_Par::Gam2,
          Tof_Par::Alph0, Tof_Par::Alph1, Tof_Par::Beta0, Tof_Par::Beta1, Tof_Par::Zero, Tof_Par::Dtt1, Tof_Par::Dtt2}},
        {"pseudo_voigt", 7, {Tof_Par::Scale, Tof_Par::Sig1, Tof_Par::Sig0, Tof_Par::Gam1, Tof_Par::Zero, Tof_Par::Dtt1}},
        {"moderator", 13,
         {Tof_Par::Sig1, Tof_Par::Gam0, Tof_Par::Alph0, Tof_Par::Alph1, Tof_Par::Beta0, Tof_Par::Beta1, Tof_Par::Zero}},
    };
    for (const auto& c : cases) {
        const Tof_Inputs in = base_inputs(c.npr);
        Tof_Reflection r;
        calculate(in, 0, nullptr, &r);
        const float T = Tof_Position(in, r);
        for (float z : {-2.5f, -0.8f, -0.2f, 0.3f, 1.0f, 3.0f}) {
            const float x = T + z * r.Fwhm;
            std::vector<float> d;
            const float y = calculate(in, x, &d);
            ASSERT_GT(y, 0.0f) << c.name;
            for (Tof_Par p : c.params) {
                const int ip = static_cast<int>(p);
                Tof_Inputs up = in, dn = in;
                const float v0 = in.Value[ip];
                // Position steps move the peak by about half a microsecond, well above the
                // resolution of a single-precision time near 10^4 microseconds.
                const float h = p == Tof_Par::Zero ? 0.5f
                                : p == Tof_Par::Dtt1 ? 0.3f
                                : p == Tof_Par::Dtt2 ? 0.2f
                                                     : std::max(std::fabs(v0) * 1e-3f, 1e-4f);
                up.Value[ip] = v0 + h;
                dn.Value[ip] = v0 - h;
                const double fd = (double(calculate(up, x, nullptr)) - calculate(dn, x, nullptr)) /
                                  (double(up.Value[ip]) - dn.Value[ip]);
                EXPECT_NEAR(d[ip], fd, 1e-2 * std::fabs(fd) + 3e-6 * y / h)
                    << c.name << " par " << ip << " z=" << z << " ratio " << d[ip] / fd;
            }
        }
    }
}

// A negative strain variance S: the Gaussian share (1 - xi)^2 S d^2 falls with xi while
// the Lorentzian share xi 2.35482 sqrt|S| d grows; the LorStr slope follows both.
TEST(TofProfiles, LorStrDerivativeOfANegativeStrainVariance) {
    for (float S : {-20.0f, 20.0f}) {
        Tof_Inputs in = base_inputs(9);
        const int ip = static_cast<int>(Tof_Par::LorStr);
        in.Value[ip] = 0.3f;
        Tof_Reflection r;
        calculate(in, 0, nullptr, &r, S);
        const float T = Tof_Position(in, r);
        for (float z : {-1.0f, 0.0f, 0.7f, 2.0f}) {
            const float x = T + z * r.Fwhm;
            std::vector<float> d;
            const float y = calculate(in, x, &d, nullptr, S);
            ASSERT_GT(y, 0.0f);
            Tof_Inputs up = in, dn = in;
            const float h = 1e-3f;
            up.Value[ip] += h;
            dn.Value[ip] -= h;
            const double fd = (double(calculate(up, x, nullptr, nullptr, S)) - calculate(dn, x, nullptr, nullptr, S)) /
                              (double(up.Value[ip]) - dn.Value[ip]);
            EXPECT_NEAR(d[ip], fd, 1e-2 * std::fabs(fd) + 3e-6 * y / h) << "S " << S << " z=" << z;
        }
    }
}

TEST(TofProfiles, CellCoefficientsMoveThePeak) {
    // Widths and exponentials that do not depend on d: only the position moves.
    Tof_Inputs in = base_inputs(9);
    auto set = [&](Tof_Par p, float x) { in.Value[static_cast<int>(p)] = x; };
    set(Tof_Par::Sig2, 0);
    set(Tof_Par::Sig1, 0);
    set(Tof_Par::Gam1, 0);
    set(Tof_Par::Gam2, 0);
    set(Tof_Par::Alph1, 0);
    set(Tof_Par::Beta1, 0);
    Tof_Reflection r;
    calculate(in, 0, nullptr, &r);
    const float T = Tof_Position(in, r);
    for (float z : {-1.5f, -0.3f, 0.4f, 2.0f}) {
        const float x = T + z * r.Fwhm;
        std::vector<float> d;
        const float y = calculate(in, x, &d);
        for (int k = 0; k < 3; ++k) {
            const int ip = static_cast<int>(Tof_Par::Cell_A) + k;
            Tof_Inputs up = in, dn = in;
            const float h = 2e-6f;
            up.Value[ip] += h;
            dn.Value[ip] -= h;
            const double fd = (double(calculate(up, x, nullptr)) - calculate(dn, x, nullptr)) /
                              (double(up.Value[ip]) - dn.Value[ip]);
            EXPECT_NEAR(d[ip], fd, 2e-2 * std::fabs(fd) + 3e-6 * y / h) << "cell " << k << " z=" << z;
        }
    }
}

// A satellite at (2, 1, 1) plus a vector: the components of the vector move the peak as
// the indices they add to. Each component's row against the central difference of the
// pattern with the component moved, for every shape (a non-cubic metric with cross
// terms, so that dQ/dk mixes the indices) and a negative code sign. Widths and
// exponentials that do not depend on d, as for the cell: only the position moves.
float satellite_at(const Tof_Inputs& in, const std::array<float, 3>& k, float x, std::vector<float>* deriv,
                   float sign = 1.0f) {
    const int npar = N_Tof_Par + 3;
    Tof_Inputs num = in;
    for (int p = 0; p < N_Tof_Par; ++p) num.Num[p] = p + 1;
    const std::array<int, 3> vector_num{N_Tof_Par + 1, N_Tof_Par + 2, N_Tof_Par + 3};
    num.Vector_Num = vector_num.data();
    num.Vector_Sign = {1.0f, sign, 1.0f};
    std::vector<Tof_Reflection> refl(1);
    std::vector<float> dersto(npar);
    bool g = false, l = false;
    Calc_Reflection_Profiles_TOF(num, {2 + k[0], 1 + k[1], 1 + k[2]}, 0, 0, 0, 0, 0, 0, 0, 0, 500.0f, 0.9f, npar,
                                 dersto, refl[0], g, l);
    refl[0].Intensity_Factor = 1.5f;
    const auto roles = Build_Tof_Roles(num, npar, {}, {}, {}, {}, vector_num);
    const float* rows[1] = {dersto.data()};
    std::vector<float> d(npar);
    const float y = Calc_Yi_Point_TOF(x, num, refl, 0, 0, rows, roles, npar, d);
    if (deriv) *deriv = d;
    return y;
}

TEST(TofProfiles, PropagationVectorComponentsMoveTheSatellite) {
    for (int npr : {9, 10, 13, 7}) {
        Tof_Inputs in = base_inputs(npr);
        auto set = [&](Tof_Par p, float x) { in.Value[static_cast<int>(p)] = x; };
        set(Tof_Par::Cell_B, 1.0f / 20.0f);
        set(Tof_Par::Cell_D, 0.004f);
        set(Tof_Par::Cell_E, -0.003f);
        set(Tof_Par::Cell_F, 0.002f);
        for (Tof_Par p : {Tof_Par::Sig2, Tof_Par::Sig1, Tof_Par::Gam1, Tof_Par::Gam2, Tof_Par::Alph1, Tof_Par::Beta1})
            set(p, 0.0f);
        if (npr == 10) {
            set(Tof_Par::Xcross, 2.0f);
            set(Tof_Par::Wcross, 3.0f);
            set(Tof_Par::Zerot, 12.0f);
            set(Tof_Par::Dtt1t, 7020.0f);
            set(Tof_Par::Dtt2t, 4.0f);
            set(Tof_Par::Alph0t, 0.02f);  // the rise and decay of both spectra
            set(Tof_Par::Beta0t, 0.03f);
        }
        const std::array<float, 3> k{0.5f, 0.25f, 0.125f};
        Tof_Reflection r;
        {
            Tof_Inputs num = in;
            bool g = false, l = false;
            Calc_Reflection_Profiles_TOF(num, {2.5f, 1.25f, 1.125f}, 0, 0, 0, 0, 0, 0, 0, 0, 500.0f, 0.9f, 0, {}, r,
                                         g, l);
        }
        const float T = Tof_Position(in, r);
        for (float sign : {1.0f, -1.0f})
            for (float z : {-1.5f, -0.4f, 0.3f, 1.2f}) {
                const float x = T + z * r.Fwhm;
                std::vector<float> d;
                const float y = satellite_at(in, k, x, &d, sign);
                ASSERT_GT(y, 0.0f) << npr;
                for (int c = 0; c < 3; ++c) {
                    const float h = 2e-4f;
                    std::array<float, 3> up = k, dn = k;
                    up[static_cast<std::size_t>(c)] += h;
                    dn[static_cast<std::size_t>(c)] -= h;
                    const double fd = (double(satellite_at(in, up, x, nullptr)) - satellite_at(in, dn, x, nullptr)) /
                                      (2.0 * h) * (c == 1 ? sign : 1.0f);
                    EXPECT_GT(std::fabs(fd), 1e-3 * y) << npr << " component " << c;
                    EXPECT_NEAR(d[static_cast<std::size_t>(N_Tof_Par + c)], fd, 2e-2 * std::fabs(fd) + 3e-6 * y / h)
                        << "profile " << npr << " component " << c << " z=" << z << " sign " << sign;
                }
            }
    }
}

TEST(TofProfiles, PositionsWidthsAndCrossover) {
    Tof_Inputs in = base_inputs(9);
    Tof_Reflection r;
    calculate(in, 0, nullptr, &r);
    const double d = 4.0 / std::sqrt(6.0);
    EXPECT_NEAR(r.D, d, 1e-5);
    EXPECT_NEAR(Tof_Position(in, r), 5.0 + 7000.0 * d - 2.0 * d * d, 2e-2);
    EXPECT_NEAR(r.Sigma2, 30 + (60 + 20 * d * d) * d * d, 1e-2);
    EXPECT_NEAR(r.Gamma, 2 + 0.5 * d * d + 3 * d, 1e-4);
    EXPECT_NEAR(r.Alpha, 0.02 + 0.3 / d, 1e-6);
    EXPECT_NEAR(r.Beta, 0.03 + 0.01 / (d * d * d * d), 1e-6);
    // A small Lorentzian width leaves a Gaussian peak.
    auto set = [&](Tof_Par p, float x) { in.Value[static_cast<int>(p)] = x; };
    set(Tof_Par::Gam0, 0);
    set(Tof_Par::Gam1, 0);
    set(Tof_Par::Gam2, 0);
    calculate(in, 0, nullptr, &r);
    EXPECT_EQ(r.Eta, 0.0f);
    EXPECT_NEAR(r.Fwhm, 2.35482 * std::sqrt(r.Sigma2), 1e-3);
    // Crossover: at 1/d = Xc the two spectra weigh one half each.
    Tof_Inputs cx = base_inputs(10);
    auto cset = [&](Tof_Par p, float x) { cx.Value[static_cast<int>(p)] = x; };
    cset(Tof_Par::Xcross, static_cast<float>(1.0 / d));
    cset(Tof_Par::Wcross, 5.0f);
    cset(Tof_Par::Zerot, 15.0f);
    cset(Tof_Par::Dtt1t, 7010.0f);
    cset(Tof_Par::Alph0t, 0.5f);
    cset(Tof_Par::Beta0t, 0.06f);
    calculate(cx, 0, nullptr, &r);
    const double Te = 5 + 7000 * d, Tt = 15 + 7010 * d;
    EXPECT_NEAR(Tof_Position(cx, r), 0.5 * (Te + Tt), 2e-2);
    EXPECT_NEAR(r.Alpha, 1.0 / (0.5 * (0.02 + 0.3 * d) + 0.5 * 0.5), 1e-4);
    // Negative widths are replaced and flagged.
    Tof_Inputs neg = base_inputs(9);
    neg.Value[static_cast<int>(Tof_Par::Sig0)] = -1e4f;
    neg.Value[static_cast<int>(Tof_Par::Gam0)] = -100.0f;
    bool g = false, l = false;
    Calc_Reflection_Profiles_TOF(neg, {2, 1, 1}, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, {}, r, g, l);
    EXPECT_TRUE(g);
    EXPECT_TRUE(l);
    EXPECT_EQ(r.Sigma2, 1.0e-10f);
    EXPECT_EQ(r.Gamma, 1.0e-10f);
}

// The hkl shift moves the peak of profiles 7, 9 and 13, whose derivative row carries
// U times the shift record; the crossover position of profile 10 holds no shift, and its
// row no entry for the shift coefficients.
TEST(TofProfiles, HklShiftEntriesOnlyWhereTheShiftMovesThePeak) {
    for (int npr : {7, 9, 13, 10}) {
        SCOPED_TRACE(npr);
        Tof_Inputs in = base_inputs(npr);
        std::vector<int> slots(90, 0);
        slots[64 - 1] = 1;  // the first shift coefficient is parameter 1
        Micro_Deriv hd{};
        hd[0] = 0.7f;
        in.Shift_Deriv = &hd;
        in.Shift_First_Slot = 64;
        in.Slot_Num = slots.data();
        std::vector<float> dersto(1);
        Tof_Reflection r0, r1;
        bool g = false, l = false;
        Calc_Reflection_Profiles_TOF(in, {2, 1, 1}, 0, 0, 0.0f, 0, 0, 0, 0, 0, 500.0f, 0.9f, 1, dersto, r0, g, l);
        const float entry = dersto[0];
        Calc_Reflection_Profiles_TOF(in, {2, 1, 1}, 0, 0, 3.0f, 0, 0, 0, 0, 0, 500.0f, 0.9f, 1, dersto, r1, g, l);
        if (npr == 10) {
            EXPECT_EQ(Tof_Position(in, r1), Tof_Position(in, r0));
            EXPECT_EQ(entry, 0.0f);
        } else {
            EXPECT_NEAR(Tof_Position(in, r1) - Tof_Position(in, r0), 3.0f, 2e-2);
            EXPECT_NEAR(entry, 500.0f * 0.9f * 0.7f, 1e-2);
        }
    }
}

// Reflections of one h^2+k^2+l^2 share position and shape in a cubic cell: a point
// evaluates the shape once for a run of them. Every reflection's share must still be
// the one it has alone, whatever came before it: the same shape at another time, a
// shape that differs in one width only, the same point without derivatives.
TEST(TofProfiles, ReflectionsSharingAShapeGiveTheirOwnShares) {
    const int npar = N_Tof_Par;
    Tof_Inputs in = base_inputs(9);
    for (int p = 0; p < npar; ++p) in.Num[p] = p + 1;
    struct Made {
        std::array<float, 3> h;
        float alfi, ggi, ff;
    };
    // 211, 121 and 112 share d; the third has its own rise, the fourth its own
    // Gaussian width, the fifth another d. The last has the first one's shape, so that a
    // second pass over the point starts where the first ended.
    const std::vector<Made> made = {{{2, 1, 1}, 0, 0, 500},    {{1, 2, 1}, 0, 0, 300}, {{2, 1, 1}, 0.01f, 0, 400},
                                    {{1, 2, 1}, 0, 5.0f, 250}, {{2, 2, 0}, 0, 0, 100}, {{1, 1, 2}, 0, 0, 200}};
    const int n = static_cast<int>(made.size());
    std::vector<Tof_Reflection> refl(made.size());
    std::vector<std::vector<float>> rows(made.size(), std::vector<float>(npar));
    std::vector<const float*> row_ptr;
    for (int j = 0; j < n; ++j) {
        bool g = false, l = false;
        const Made& m = made[static_cast<std::size_t>(j)];
        Calc_Reflection_Profiles_TOF(in, m.h, 0, 0, 0, m.ggi, 0, m.alfi, 0, 0, m.ff, 0.9f, npar,
                                     rows[static_cast<std::size_t>(j)], refl[static_cast<std::size_t>(j)], g, l);
        refl[static_cast<std::size_t>(j)].Intensity_Factor = 1.0f + 0.25f * static_cast<float>(j);
        row_ptr.push_back(rows[static_cast<std::size_t>(j)].data());
    }
    // The fixture holds what it means to: three of one shape, then one width changed.
    for (int j : {1, 5}) {
        ASSERT_EQ(refl[static_cast<std::size_t>(j)].Alpha, refl[0].Alpha);
        ASSERT_EQ(refl[static_cast<std::size_t>(j)].Fwhm, refl[0].Fwhm);
    }
    ASSERT_NE(refl[2].Alpha, refl[0].Alpha);
    ASSERT_EQ(refl[2].Fwhm, refl[0].Fwhm);
    ASSERT_NE(refl[3].Fwhm, refl[0].Fwhm);
    ASSERT_EQ(refl[3].Alpha, refl[0].Alpha);
    const auto roles = Build_Tof_Roles(in, npar, {}, {});
    const float T = Tof_Position(in, refl[0]);
    std::vector<float> scratch(npar);
    // Reflection j alone, after another reflection at a point far away.
    auto alone = [&](float x, int j, std::vector<float>& d) {
        Add_Yi_Point_TOF(x + 97.0f, in, refl[4], row_ptr[4], roles, npar, scratch);
        return Add_Yi_Point_TOF(x, in, refl[static_cast<std::size_t>(j)], row_ptr[static_cast<std::size_t>(j)], roles,
                                npar, d);
    };
    for (float z : {-3.0f, -0.4f, 0.0f, 0.7f, 2.5f}) {
        const float x = T + z * refl[0].Fwhm;
        // Without derivatives first: the derivative pass after it must not take them
        // from there.
        const float y0 = Calc_Yi_Point_TOF(x, in, refl, 0, n - 1, row_ptr.data(), roles, 0, {});
        std::vector<float> d(npar);
        const float y = Calc_Yi_Point_TOF(x, in, refl, 0, n - 1, row_ptr.data(), roles, npar, d);
        float y_ref = 0.0f;
        std::vector<float> d_ref(npar, 0.0f);
        for (int j = 0; j < n; ++j) y_ref += alone(x, j, d_ref);
        EXPECT_EQ(y, y_ref) << "z=" << z;
        EXPECT_EQ(y0, y_ref) << "z=" << z;
        for (int p = 0; p < npar; ++p) EXPECT_EQ(d[p], d_ref[p]) << "z=" << z << " par " << p;
    }
}

// The width slopes against central differences of the TCH width and mixing.
TEST(TofProfiles, WidthSlopesOfTheTchPseudoVoigt) {
    struct Case { float sigma2, gamma; };
    for (const Case c : {Case{30.0f, 4.0f}, Case{5.0f, 12.0f}, Case{100.0f, 0.5f}}) {
        SCOPED_TRACE(c.sigma2);
        auto width = [](float s2, float g, float& h, float& eta) { TCH_PV_Parameters(std::sqrt(5.5451775f * s2), g, h, eta); };
        float H = 0.0f, eta = 0.0f;
        width(c.sigma2, c.gamma, H, eta);
        const Tof_PV_Width_Slopes r = TOF_PV_Width_Derivatives(c.sigma2, c.gamma, H);
        const float hg = std::sqrt(5.5451775f * c.sigma2), dg = 1e-3f * hg, dl = 1e-3f * c.gamma;
        float hp, ep, hm, em;
        TCH_PV_Parameters(hg + dg, c.gamma, hp, ep);
        TCH_PV_Parameters(hg - dg, c.gamma, hm, em);
        EXPECT_NEAR(r.dH_dHG, (hp - hm) / (2 * dg), 2e-3f);
        const float ds2 = 1e-3f * c.sigma2;
        width(c.sigma2 + ds2, c.gamma, hp, ep);
        width(c.sigma2 - ds2, c.gamma, hm, em);
        EXPECT_NEAR(r.dEta_dSigma2, (ep - em) / (2 * ds2), 2e-3f * std::fabs(r.dEta_dSigma2) + 1e-5f);
        TCH_PV_Parameters(hg, c.gamma + dl, hp, ep);
        TCH_PV_Parameters(hg, c.gamma - dl, hm, em);
        EXPECT_NEAR(r.dH_dGamma, (hp - hm) / (2 * dl), 2e-3f);
        EXPECT_NEAR(r.dEta_dGamma, (ep - em) / (2 * dl), 2e-3f * std::fabs(r.dEta_dGamma) + 1e-5f);
    }
    // No Lorentzian part: the width is HG itself.
    const Tof_PV_Width_Slopes none = TOF_PV_Width_Derivatives(30.0f, 0.001f, 12.9f);
    EXPECT_EQ(none.dH_dHG, 1.0f);
    EXPECT_EQ(none.dH_dGamma, 0.0f);
    EXPECT_EQ(none.dEta_dGamma, 0.0f);
    EXPECT_EQ(none.dEta_dSigma2, 0.0f);
    EXPECT_EQ(none.dEta_dH, 0.0f);
}

}  // namespace
}  // namespace korvane
