// The limit without faults: one layer type stacked by one vector with probability 1 is an
// ordinary crystal, and its intensities are the squared structure factors of that crystal
// as the library computes them.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <map>

#include "engine_test_support.h"
#include "spacegroups/set_spacegroup.h"
#include "structure_factors/radiation_setup.h"
#include "structure_factors/single_reflection_sf.h"

namespace stackfold {
namespace {

// The fixture's structure as a P 1 crystal of the library: a = 3, b = 4, c = 5, gamma 90.
struct Crystal {
    odx::Atom_List_Type atoms;
    odx::Space_Group_Type group;
    Crystal() {
        auto make = [](const char* s, odx::Vec3 x, float biso) {
            odx::Atom_Type a;
            a.Label = a.Chem_Symbol = a.Scatt_Symbol = s;
            a.Coords = x;
            a.Occ = 1.0f;
            a.Biso = biso;
            return a;
        };
        atoms.N_Atoms = 2;
        atoms.Atoms = {make("Si", {0.1f, 0.2f, 0.3f}, 0.5f), make("O", {0.6f, 0.7f, 0.1f}, 1.0f)};
        odx::Set_SpaceGroup("P 1", group);
        odx::Set_Species_Scattering_Factors(atoms, "XRA");
    }
    double f2(int h, int k, int l) const {
        const double s2 = 0.25 * (h * h / 9.0 + k * k / 16.0 + l * l / 25.0);
        float sf2 = 0.0f;
        std::complex<float> fc;
        odx::Single_Reflection_Structure_Factor('S', 'X', {h, k, l}, float(s2), atoms, group, sf2, {}, &fc);
        return double(std::norm(fc));
    }
};

TEST(CrystalLimit, RodIntegralOverOnePeriodIsTheSquaredStructureFactor) {
    ASSERT_TRUE(test::load_model("faultless.stkd"));
    const Crystal crystal;
    struct Case { int h, k, l; };
    for (const Case c : {Case{0, 0, 1}, Case{0, 0, 2}, Case{1, 0, 0}, Case{1, 1, 1}, Case{-1, 2, 1}, Case{2, -1, 3},
                         Case{0, 1, 2}}) {
        Prepare_Rod(c.h, c.k);
        Calc_HK_Pair_Factors(c.h, c.k);
        bool ok = true;
        const double lo = std::max(c.l - 0.5, c.h == 0 && c.k == 0 ? 0.05 : -1.0e9);
        // Around l = 0 the rod is integrated over the whole period; at the origin from 0.05.
        const double I = AGLQ16(c.h, c.k, lo, c.l + 0.5, ok);
        ASSERT_TRUE(ok);
        const double expected = crystal.f2(c.h, c.k, c.l);
        EXPECT_NEAR(I / expected, 1.0, 1.0e-3) << c.h << " " << c.k << " " << c.l << ": " << I << " " << expected;
    }
}

// Fraction of the line of a reflection at l0 that falls in [la, lb]: the stacking with
// transition factor r = 0.999 gives the periodic Poisson kernel in l.
double kernel_fraction(double l0, double la, double lb) {
    const double r = 0.999, q = (1.0 + r) / (1.0 - r);
    auto F = [&](double x) {
        // Antiderivative of the kernel, continuous across the half-integers.
        const double n = std::floor(x + 0.5);
        return n + std::atan(q * std::tan(M_PI * (x - n))) / M_PI;
    };
    return F(lb - l0) - F(la - l0);
}

TEST(CrystalLimit, PowderPatternHasTheCrystalsLinesAtTheirAngles) {
    ASSERT_TRUE(test::load_model("faultless.stkd"));
    const Engine_Model_Type& m = Engine_Model;
    ASSERT_TRUE(GETSPC(AGLQ16, "faultless.stkd"));
    const Crystal crystal;
    const double lambda = m.lambda1;
    const double step = 2.0 * m.d_theta * m.rad2deg;  // degrees of 2 theta
    const double t0 = m.th2_min * m.rad2deg;
    const int n = int((m.th2_max - m.th2_min) / (2.0 * m.d_theta) + 1.0);
    // Reflections of the full sphere, grouped by 2 theta.
    struct Line { double two_theta = 0.0; std::vector<std::array<int, 3>> hkl; };
    std::map<long, Line> lines;
    for (int h = -8; h <= 8; ++h) {
        for (int k = -10; k <= 10; ++k) {
            for (int l = -12; l <= 12; ++l) {
                const double q2 = h * h / 9.0 + k * k / 16.0 + l * l / 25.0;
                const double s = 0.5 * lambda * std::sqrt(q2);
                if (q2 == 0.0 || s >= 1.0) continue;
                const double tt = 2.0 * std::asin(s) * m.rad2deg;
                if (tt < 11.0 || tt > 59.0) continue;
                Line& line = lines[std::lround(tt * 1.0e4)];
                line.two_theta = tt;
                line.hkl.push_back({h, k, l});
            }
        }
    }
    ASSERT_GT(lines.size(), 10u);
    int checked = 0;
    for (const auto& [key, line] : lines) {
        // Window of +-0.15 degrees; lines within 1.6 degrees of another are not
        // compared (the tails of the neighbour would enter).
        const double lo = line.two_theta - 0.15, hi = line.two_theta + 0.15;
        bool isolated = true;
        for (const auto& [k2, other] : lines) {
            if (k2 != key && std::abs(other.two_theta - line.two_theta) < 1.6) isolated = false;
        }
        if (!isolated) continue;
        const int p_lo = int(std::floor((lo - t0) / step)), p_hi = int(std::ceil((hi - t0) / step));
        double area = 0.0, centroid = 0.0;
        for (int p = std::max(p_lo, 0); p <= std::min(p_hi, n - 1); ++p) {
            area += raw_spectrum[std::size_t(p)];
            centroid += raw_spectrum[std::size_t(p)] * (t0 + (p + 0.5) * step);
        }
        centroid /= area;
        // Expected: half of the crystal's line (the rods carry l >= 0, the Friedel half of
        // reciprocal space), with the powder Lorentz-polarisation factor, times the part
        // of the line's Poisson kernel that falls in the window.
        const double th = 0.5 * line.two_theta * m.deg2rad;
        const double lp = (1.0 + std::pow(std::cos(2.0 * th), 2)) / (std::sin(th) * std::sin(th) * std::cos(th));
        const double wa = (t0 + std::max(p_lo, 0) * step) * m.deg2rad / 2.0, wb = (t0 + (std::min(p_hi, n - 1) + 1) * step) * m.deg2rad / 2.0;
        double expected = 0.0;
        for (const auto& r : line.hkl) {
            const double hk2 = r[0] * r[0] / 9.0 + r[1] * r[1] / 16.0;
            auto l_at = [&](double t) { return 5.0 * std::sqrt(std::max(0.0, std::pow(2.0 * std::sin(t) / lambda, 2) - hk2)); };
            // A line with l = 0 is shared by the rods (h, k) and (-h, -k), each taking the
            // half above l = 0: together the whole line.
            const double frac = r[2] == 0 ? kernel_fraction(0.0, -l_at(wb), l_at(wb))
                                          : kernel_fraction(std::abs(r[2]), l_at(wa), l_at(wb));
            expected += 0.5 * crystal.f2(r[0], r[1], r[2]) * lp * frac;
        }
        EXPECT_NEAR(area / expected, 1.0, 1.0e-3) << "line at " << line.two_theta;
        EXPECT_NEAR(centroid, line.two_theta, 1.0e-3 * line.two_theta) << "line at " << line.two_theta;
        ++checked;
    }
    EXPECT_GE(checked, 5);
}

}  // namespace
}  // namespace stackfold
