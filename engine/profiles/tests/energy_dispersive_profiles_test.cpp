/*
 * Compares the derivatives that the energy-dispersive point routine returns with central
 * differences of the intensity it computes, then pins positions, width floors, reflection-row
 * entries and the range cut-off by direct numbers. A model is carried through the whole chain on
 * each evaluation: parameter numbering, strain, size and shift terms, reflection set-up, parameter
 * roles, then the intensity at one energy. The reflection set-up has to come before the point
 * routine, which reads both the peak and the derivative row it filled. The difference checks
 * change one model value up and down and repeat that chain, so a wrong entry at any stage shows up
 * as a slope mismatch.
 */
#include "profiles/energy_dispersive_profiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "profiles/peak_shapes.h"
#include "profiles/profile_slots.h"

namespace korvane {
namespace {

// A refined parameter: a slot, a pattern global (1 Zero, 2 StE1, 3 StE2) or a
// propagation-vector component (1..3).
struct Param {
    const char* name;
    // Just one of the three is set in an entry, and 0 means not of that kind. Slots are one-based,
    // so slot k lives at par[k - 1].
    int slot = 0, glb = 0, vec = 0;
    float step = 0.0f;  // 0: relative step
};

// kvec is added to hkl only when satellite is true. With strain_model, size or mods left at zero,
// the matching term stays 0 and its derivatives are passed as null.
struct Model {
    int npr = Npr_Pseudo_Voigt;
    std::array<float, 97> par{};
    float zero = 0.01f, ste1 = 48.0f, ste2 = 0.02f;
    std::array<float, 3> hkl{2, 1, 1};
    std::array<float, 3> kvec{0, 0, 0};
    bool satellite = false;
    int strain_model = 0;  // quartic strain of a Laue class
    bool size = false;     // quadratic size (code 7)
    int mods = 0;          // generalised shift
};

Model base(int npr) {
    Model m;
    m.npr = npr;
    auto& p = m.par;
    p[slot::Scale - 1] = 3.0f;
    p[slot::U - 1] = 2e-5f;
    p[slot::V - 1] = 1e-4f;
    p[slot::W - 1] = 0.01f;
    p[slot::GauSiz - 1] = 0.002f;
    for (int k = 0; k < 3; ++k) p[slot::Cell_A - 1 + k] = 1.0f / 16.0f;
    // Index Cell_A + 4 is slot Cell_A + 5, the h k cross term. It makes Q of (2 1 1) equal 6/16 +
    // 0.004 x 2 = 0.383 rather than the cubic 0.375.
    p[slot::Cell_A + 4] = 0.004f;  // F term
    p[slot::Shape1 - 1] = 0.3f;
    p[slot::X - 1] = npr == Npr_TCH ? 0.002f : 0.004f;
    p[slot::Y - 1] = 0.03f;
    p[slot::LorStr - 1] = npr == Npr_TCH ? 0.3f : 0.0f;
    return m;
}

// Intensity at energy x with the derivatives for the parameters given.
float calculate(const Model& m, const std::vector<Param>& params, float x, std::vector<float>* deriv) {
    // The position in params fixes the numbering: entry i becomes parameter i + 1 and its
    // derivative comes back in d[i]. Number 0 means not refined.
    const int npar = static_cast<int>(params.size());
    std::array<int, 97> num{};
    std::array<int, 3> glb_num{};
    Ed_Vector_Terms vt;
    // vt.Num keeps a number for each of the three components, zeros included, while vec_num lists
    // only the refined ones for the role table.
    std::vector<int> vec_num;
    for (int i = 0; i < npar; ++i) {
        const Param& q = params[static_cast<std::size_t>(i)];
        if (q.slot) num[static_cast<std::size_t>(q.slot - 1)] = i + 1;
        if (q.glb) glb_num[static_cast<std::size_t>(q.glb - 1)] = i + 1;
        if (q.vec) {
            vt.Num[static_cast<std::size_t>(q.vec - 1)] = i + 1;
            vec_num.push_back(i + 1);
        }
    }
    Ed_Inputs in;
    in.Npr = m.npr;
    in.Par = m.par.data();
    in.Par_Num = num.data();
    in.Zero = m.zero;
    in.StE1 = m.ste1;
    in.StE2 = m.ste2;
    in.Glb_Num = glb_num;
    in.Shift_Model = m.mods != 0;
    in.Size_Terms = m.size;
    std::array<float, 3> H = m.hkl;
    if (m.satellite)
        for (int i = 0; i < 3; ++i) H[static_cast<std::size_t>(i)] += m.kvec[static_cast<std::size_t>(i)];
    const auto& p = m.par;
    const Micro_Pattern mp{2, 0.0f, 0.0f, m.ste1};
    // Q is 1/d^2, worked out from the model's present metric and index. A changed cell or vector
    // component therefore also reaches the strain, size and shift terms below.
    const float Q = p[5] * H[0] * H[0] + p[6] * H[1] * H[1] + p[7] * H[2] * H[2] + p[8] * H[1] * H[2] +
                    p[9] * H[0] * H[2] + p[10] * H[0] * H[1];
    Micro_Deriv sd{}, zd{}, hd{};
    float DST = 0.0f, DSZ = 0.0f, SH = 0.0f;
    if (m.strain_model) DST = Strain_Quartic({2, 0.0f, m.ste1, 0.0f}, m.strain_model, H, Q, &p[slot::Strain_First - 1], &sd);
    if (m.size) DSZ = Size_Broadening_Simple(mp, 0, true, H, Q, false, &p[slot::Size_First - 1], &zd);
    if (m.mods) SH = Hkl_Shift_Generalised(mp, m.mods, H, 1.0f / std::sqrt(Q), Q, &p[slot::Hkl_Shift_First - 1], &hd);
    std::vector<Ed_Reflection> refl(1);
    std::vector<float> dersto(static_cast<std::size_t>(npar > 0 ? npar : 1));
    bool ng = false, nl = false;
    // Fills refl[0] and the row dersto, both read by the point routine further down. The width
    // flags are not examined here.
    Calc_Reflection_Profiles_ED(in, H, m.satellite ? &vt : nullptr, DST, m.strain_model ? &sd : nullptr, DSZ,
                                m.size ? &zd : nullptr, SH, m.mods ? &hd : nullptr, 0.0f, 0.01f, 800.0f, 0.95f, npar,
                                dersto, refl[0], ng, nl);
    // Held at 2 in every evaluation, so a difference between two models never comes from this
    // factor.
    refl[0].Intensity_Factor = 2.0f;
    const auto roles = Build_Parameter_Roles_ED(m.npr, num, glb_num, vec_num, m.size, m.mods != 0, npar);
    Ed_Phase_Inputs ph;
    ph.Npr = m.npr;
    ph.Par = m.par.data();
    ph.Roles = roles;
    ph.Par_Num = num;
    ph.Glb_Num = glb_num;
    // Empty for a peak that is not a satellite, even though vt.Num itself has three entries.
    ph.Vector_Num = std::span<const int>(vt.Num.data(), m.satellite ? 3 : 0);
    ph.Shift_Model = m.mods != 0;
    ph.No_Size = !m.size;
    std::vector<float> d(static_cast<std::size_t>(npar > 0 ? npar : 1));
    const float y = Calc_Yi_Point_ED(x, 20.0f, true, std::span<const Ed_Phase_Inputs>(&ph, 1), refl, 0, 0,
                                     [&](int) { return static_cast<const float*>(dersto.data()); }, npar, d);
    if (deriv) *deriv = d;
    return y;
}

// Returns a reference so that one lookup serves both to read the value and to change it. The last
// return assumes vec is 1 to 3, so an entry must set one of its three kinds.
float& value_of(Model& m, const Param& q) {
    if (q.slot) return m.par[static_cast<std::size_t>(q.slot - 1)];
    if (q.glb == 1) return m.zero;
    if (q.glb == 2) return m.ste1;
    if (q.glb == 3) return m.ste2;
    return m.kvec[static_cast<std::size_t>(q.vec - 1)];
}

// Returns void because the ASSERT macro inside needs it; a failed ASSERT leaves this function
// only, and the calling test goes on with its next case.
void check(const std::string& name, const Model& m, const std::vector<Param>& params) {
    // Points around the peak position.
    std::array<float, 3> H = m.hkl;
    if (m.satellite)
        for (int i = 0; i < 3; ++i) H[static_cast<std::size_t>(i)] += m.kvec[static_cast<std::size_t>(i)];
    const auto& p = m.par;
    const float Q = p[5] * H[0] * H[0] + p[6] * H[1] * H[1] + p[7] * H[2] * H[2] + p[8] * H[1] * H[2] +
                    p[9] * H[0] * H[2] + p[10] * H[0] * H[1];
    // For the base model T = 0.01 + 48 x sqrt(0.383) + 0.02 x 0.383, about 29.72. The generalised
    // shift is not included, so with mods set the offsets count from the unshifted position.
    const float T = m.zero + m.ste1 * std::sqrt(Q) + m.ste2 * Q;
    // The base HG is about 0.18, so the points run from some 1.4 widths below to 0.8 above. None
    // sits at offset 0, where the slope of a symmetric peak against its position vanishes.
    for (float dx : {-0.25f, -0.08f, 0.03f, 0.15f}) {
        // x comes from the unchanged model and stays put while a and b move; if it followed the
        // peak, the position derivatives would cancel.
        const float x = T + dx;
        std::vector<float> d;
        const float y = calculate(m, params, x, &d);
        ASSERT_GT(y, 0.0f) << name;
        for (std::size_t i = 0; i < params.size(); ++i) {
            const Param& q = params[i];
            Model a = m, b = m;
            const float v = value_of(a, q);
            // Without a given step, h is 1% of the value but at least 1e-5: 0.03 for Scale = 3,
            // 1e-4 for W = 0.01.
            const float h = q.step > 0.0f ? q.step : 1e-2f * std::max(std::fabs(v), 1e-3f);
            value_of(a, q) = v + h;
            value_of(b, q) = v - h;
            const double num = (static_cast<double>(calculate(a, params, x, nullptr)) -
                                static_cast<double>(calculate(b, params, x, nullptr))) /
                               (2.0 * h);
            // The second term allows for single-precision noise where the slope is close to zero.
            // It scales with 1/|v|: y/1500 for Scale = 3, y/5 for W = 0.01.
            EXPECT_NEAR(d[i], num, 5e-3 * std::fabs(num) + 2e-3 * std::fabs(y) / std::max(std::fabs(v), 1e-2f))
                << name << " " << q.name << " dx " << dx;
        }
    }
}

// Widths that follow E0 have no entries for the parameters that move E0 (metric,
// StE1, vector components), as on the constant-wavelength path; those are checked on
// peaks whose widths do not vary with the energy.
Model fixed_widths(Model m) {
    // HG^2 is then W + GauSiz = 0.012 at any energy. The model is taken by value, so the caller's
    // copy keeps its own widths.
    m.par[slot::U - 1] = m.par[slot::V - 1] = 0.0f;
    m.par[slot::X - 1] = m.par[slot::LorStr - 1] = 0.0f;
    m.par[slot::Shape1 - 1] = 0.3f;
    return m;
}

TEST(EnergyDispersive, DerivativesAgreeWithCentralDifferences) {
    // U and V need steps of their own: the default floor of 1e-5 would be half of U = 2e-5 and a
    // tenth of V = 1e-4. The steps given are 1% and 2%.
    const std::vector<Param> widths = {{"Scale", slot::Scale},        {"U", slot::U, 0, 0, 2e-7f},
                                       {"V", slot::V, 0, 0, 2e-6f},   {"W", slot::W},
                                       {"GauSiz", slot::GauSiz},      {"Zero", 0, 1, 0, 5e-4f},
                                       {"StE2", 0, 3, 0, 2e-3f}};
    // Position steps must be small against the width of about 0.11. The default 1% of Cell_A would
    // move the peak by about 0.097, while 1e-5 moves it by about 0.0016.
    const std::vector<Param> positions = {{"Cell_A", slot::Cell_A, 0, 0, 1e-5f},
                                          {"Cell_F", slot::Cell_A + 5, 0, 0, 1e-5f},
                                          {"StE1", 0, 2, 0, 1e-3f},
                                          {"Zero", 0, 1, 0, 5e-4f}};
    struct Case {
        const char* name;
        int npr;
        // Shape parameters checked for this code on top of the common widths.
        std::vector<Param> extra;
    } cases[] = {
        {"gauss", Npr_Gaussian, {}},
        {"lorentz", Npr_Lorentzian, {}},
        {"lorentz_squared", Npr_Mod_Lorentzian, {}},
        {"lorentz_three_halves", Npr_Int_Lorentzian, {}},
        {"pv", Npr_Pseudo_Voigt, {{"Shape1", slot::Shape1}, {"X", slot::X}}},
        {"tch", Npr_TCH, {{"X", slot::X}, {"Y", slot::Y}, {"LorStr", slot::LorStr}}},
    };
    for (const auto& c : cases) {
        std::vector<Param> params = widths;
        params.insert(params.end(), c.extra.begin(), c.extra.end());
        check(c.name, base(c.npr), params);
        check(std::string(c.name) + "_positions", fixed_widths(base(c.npr)), positions);
    }
}

TEST(EnergyDispersive, StrainSizeShiftAndSatelliteDerivatives) {
    for (int npr : {Npr_Pseudo_Voigt, Npr_TCH}) {
        Model m = base(npr);
        m.strain_model = 3;
        m.mods = 103;
        for (int k = 0; k < 6; ++k) m.par[static_cast<std::size_t>(slot::Strain_First - 1 + k)] = 20.0f + 5.0f * k;
        for (int k = 0; k < 9; ++k) m.par[static_cast<std::size_t>(slot::Hkl_Shift_First - 1 + k)] = 0.3f * (k + 1);
        std::vector<Param> params = {{"S_400", slot::Strain_First},  {"S_022", slot::Strain_First + 5},
                                     {"D2_200", slot::Hkl_Shift_First, 0, 0, 0.05f},
                                     {"D4_004", slot::Hkl_Shift_First + 5, 0, 0, 0.05f}};
        // LorStr joins the list only here, as base leaves it at 0 for the other code. Size terms
        // are likewise set for code 7 alone.
        if (npr == Npr_TCH) {
            m.size = true;
            for (int k = 0; k < 6; ++k) m.par[static_cast<std::size_t>(slot::Size_First - 1 + k)] = 1.0f + 0.2f * k;
            params.push_back({"s1", slot::Size_First});
            params.push_back({"s6", slot::Size_First + 5});
            params.push_back({"LorStr", slot::LorStr});
        }
        check("micro_" + std::to_string(npr), m, params);
        if (npr == Npr_TCH) {
            // A compressive strain term: HL follows sqrt|DST|, so the strain and LorStr
            // slopes take the sign of DST.
            Model c = m;
            // The six strain coefficients become -4 to -9. The copy keeps the size and shift terms
            // of m, so the same parameter list applies.
            for (int k = 0; k < 6; ++k) c.par[static_cast<std::size_t>(slot::Strain_First - 1 + k)] *= -0.2f;
            c.par[slot::W - 1] = 0.2f;
            check("micro_compressive", c, params);
        }
        // A satellite: metric and vector components move the peak.
        Model s = fixed_widths(base(npr));
        // Built afresh from base, so no strain, size or shift is present. The index becomes (2.1,
        // 1, 1.3) and Q = 7.1/16 + 0.004 x 2.1 = 0.45215.
        s.satellite = true;
        s.kvec = {0.1f, 0.0f, 0.3f};
        check("satellite_" + std::to_string(npr), s,
              {{"Cell_A", slot::Cell_A, 0, 0, 1e-5f}, {"kx", 0, 0, 1, 2e-4f}, {"kz", 0, 0, 3, 2e-4f}});
    }
}

TEST(EnergyDispersive, PositionWidthsAndNegativeWidths) {
    Model m = base(Npr_Pseudo_Voigt);
    Ed_Inputs in;
    in.Npr = m.npr;
    in.Par = m.par.data();
    in.Zero = 0.05f;
    in.StE1 = 50.0f;
    in.StE2 = 0.1f;
    Ed_Reflection r;
    bool ng = false, nl = false;
    // (2 0 0) of a = 4: d = 2, E0 = 25, shift 0.3.
    Calc_Reflection_Profiles_ED(in, {2, 0, 0}, nullptr, 0, nullptr, 0, nullptr, 0.3f, nullptr, 0, 0, 10, 1, 0, {}, r,
                                ng, nl);
    EXPECT_FLOAT_EQ(r.E0, 25.0f);
    EXPECT_FLOAT_EQ(r.Energy, 25.3f);
    EXPECT_FLOAT_EQ(r.D, 2.0f);
    // Zero + shifted energy + StE2/d^2 = 0.05 + 25.3 + 0.025 = 25.375.
    EXPECT_FLOAT_EQ(r.Position, 0.05f + 25.3f + 0.1f / 4.0f);
    // The width polynomial takes E0 = 25, not the shifted 25.3: 0.012 + 0.0025 + 0.0125 = 0.027.
    // Using 25.3 would change HG by about 1e-3, far beyond the tolerance.
    const float hg2 = 0.01f + 0.002f + 1e-4f * 25 + 2e-5f * 625;
    EXPECT_NEAR(r.HG, std::sqrt(hg2), 1e-6f);
    EXPECT_FALSE(ng);
    // HG^2 becomes -1 + 0.017 = -0.983. The routine has to raise the Gaussian flag and leave the
    // small positive floor as the width. The change reaches it because in.Par points into m.par.
    m.par[slot::W - 1] = -1.0f;
    Calc_Reflection_Profiles_ED(in, {2, 0, 0}, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, 10, 1, 0, {}, r, ng,
                                nl);
    EXPECT_TRUE(ng);
    EXPECT_EQ(r.HG, 1.0e-10f);
    in.Npr = Npr_TCH;
    m.par[slot::W - 1] = 0.01f;
    m.par[slot::Y - 1] = -5.0f;
    // Cleared by hand so that the flag from the call before cannot be mistaken for this one; here
    // only the Lorentzian width may be reported.
    ng = false;
    Calc_Reflection_Profiles_ED(in, {2, 0, 0}, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, 10, 1, 0, {}, r, ng,
                                nl);
    EXPECT_FALSE(ng);
    EXPECT_TRUE(nl);
    EXPECT_EQ(r.HL, 1.0e-10f);
}

// The reflection row a later point reads: the strain entries of profile 7 hold
// 0.5 E0 Fc^2 dDST (the point routine takes the widths from there), those of the other
// profiles E0^2 Fc^2 dDST; Y has an entry only where it makes a width.
TEST(EnergyDispersive, ReflectionRowStrainAndShapeEntries) {
    struct Case {
        int npr;
        float strain_factor, y_entry;
    } cases[] = {{Npr_TCH, 0.5f * 25.0f, 1.0f}, {Npr_Pseudo_Voigt, 625.0f, 0.0f}, {Npr_Gaussian, 625.0f, 0.0f}};
    for (const auto& c : cases) {
        Model m = base(c.npr);
        std::array<int, 97> num{};
        num[slot::Strain_First - 1] = 1;
        num[slot::Y - 1] = 2;
        Ed_Inputs in;
        in.Npr = c.npr;
        in.Par = m.par.data();
        in.Par_Num = num.data();
        in.StE1 = 50.0f;
        Micro_Deriv dst{};
        // A made-up slope, independent of the 0.01 passed as the strain itself, so the expected
        // entry is a plain product: 8 x 12.5 x 0.7 = 70 for code 7 and 8 x 625 x 0.7 = 3500 for
        // the others.
        dst[0] = 0.7f;
        std::vector<float> row(2);
        Ed_Reflection r;
        bool ng = false, nl = false;
        // (2 0 0) of a = 4: E0 = 25; Fc^2 = 10 x 0.8.
        Calc_Reflection_Profiles_ED(in, {2, 0, 0}, nullptr, 0.01f, &dst, 0, nullptr, 0, nullptr, 0, 0, 10, 0.8f, 2, row,
                                    r, ng, nl);
        EXPECT_NEAR(row[0], 8.0f * c.strain_factor * 0.7f, 1e-3f) << c.npr;
        EXPECT_NEAR(row[1], 8.0f * c.y_entry, 1e-5f) << c.npr;
    }
}

TEST(EnergyDispersive, PeakRangeAndUnsupportedCodes) {
    const Model m = base(Npr_Gaussian);
    Ed_Inputs in;
    in.Npr = m.npr;
    in.Par = m.par.data();
    in.StE1 = 50.0f;
    std::vector<Ed_Reflection> refl(1);
    bool ng = false, nl = false;
    Calc_Reflection_Profiles_ED(in, {2, 0, 0}, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, 10, 1, 0, {},
                                refl[0], ng, nl);
    Ed_Phase_Inputs ph;
    ph.Npr = m.npr;
    ph.Par = m.par.data();
    const float H = refl[0].Fwhm, T = refl[0].Position;
    // Every call here has npar 0 and an empty derivative span, so there is no row to hand over.
    auto none = [](int) { return static_cast<const float*>(nullptr); };
    // A view of ph, not a copy: the later changes of ph.Npr are seen by the calls that follow,
    // while the peak keeps the width and position set up once above.
    const std::span<const Ed_Phase_Inputs> phs(&ph, 1);
    // Just inside Wdt widths the Lorentzian still counts; just beyond it does not.
    ph.Npr = Npr_Lorentzian;
    const float wdt = 2.0f;
    // Two widths out, a Lorentzian still has 1/(1 + 4 x 2^2) = 1/17 of its height, so the exact
    // zero on the next line can only come from the cut-off.
    EXPECT_GT(Calc_Yi_Point_ED(T + wdt * H * 0.999f, wdt, false, phs, refl, 0, 0, none, 0, {}), 0.0f);
    EXPECT_EQ(Calc_Yi_Point_ED(T + wdt * H * 1.001f, wdt, false, phs, refl, 0, 0, none, 0, {}), 0.0f);
    // A first index of -1 means that no reflection contributes. The point is the peak's own
    // centre, so distance cannot explain the zero.
    EXPECT_EQ(Calc_Yi_Point_ED(T, wdt, false, phs, refl, -1, 0, none, 0, {}), 0.0f);
    // This code has no energy-dispersive shape: the result is 0 and the optional flag tells it
    // apart from a point that is merely out of range.
    ph.Npr = Npr_Pearson_VII;
    bool illegal = false;
    EXPECT_EQ(Calc_Yi_Point_ED(T, wdt, false, phs, refl, 0, 0, none, 0, {}, &illegal), 0.0f);
    EXPECT_TRUE(illegal);
}

}  // namespace
}  // namespace korvane
