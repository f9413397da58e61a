/*
 * Checks real and cubic harmonics, Slater-type radial integrals and spherical Bessel functions
 * against reference tables, closed forms, symmetry and numerical integration. The tests that read
 * a table count the cases and compare with a fixed total, so an unreadable or shortened file fails
 * instead of passing with an empty loop. The selection of cubic pairs reports errors through
 * Harmonics_Error_Flag and Harmonics_Error_Message, which outlast the call; the checks on them
 * therefore depend on the order of the calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include "reflections/radial_integrals.h"
#include "reflections/spherical_harmonics.h"
#include "runtime/channels.h"

using namespace odx;

TEST(RealHarmonics, AgreeWithScipyIncludingCondonShortleyPhase) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/real_harmonics.txt");
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        int l = 0, m = 0, p = 0;
        float x = 0, y = 0, z = 0;
        double v = 0;
        s >> l >> m >> p >> x >> y >> z >> v;
        const float got = Real_Spherical_Harmonic(l, m, p, {x, y, z});
        // The bound grows with l because the recurrences get longer, and is scaled by
        // sqrt((2l+1)/(4 pi)), the largest modulus a harmonic of that order can reach. For l = 0
        // it is about 5.6e-6.
        const double tol = 2e-5 * (1.0 + l) * std::sqrt((2 * l + 1) / (4 * std::numbers::pi));
        EXPECT_NEAR(got, v, tol) << l << " " << m << " " << p << " at " << x << " " << y << " " << z;
        // The angle form at the same direction.
        const double r = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
        // The angle form takes degrees: theta from the z axis, phi from x towards y. Rounding the
        // angles to float adds error, hence four times the tolerance.
        const float theta = static_cast<float>(std::acos(z / r) * 180.0 / std::numbers::pi);
        const float phi = static_cast<float>(std::atan2(y, x) * 180.0 / std::numbers::pi);
        if (l > 0) {
            EXPECT_NEAR(Real_Spherical_Harmonic_Angles(l, m, p, theta, phi), v, 4 * tol) << l << " " << m;
        }
        ++checked;
    }
    // 441 = 21 * 21 is the number of real harmonics with l from 0 to 20.
    EXPECT_EQ(checked, 6 * 441);
}

TEST(RealHarmonics, SpecialDirections) {
    // For l = 0 the value is the constant 1/sqrt(4 pi), even for a null vector that has no
    // direction. The next line passes a vector of length 2 and expects sqrt(3/(4 pi)), so the
    // argument need not be normalised.
    EXPECT_FLOAT_EQ(Real_Spherical_Harmonic(0, 0, -1, {0.0f, 0.0f, 0.0f}), 0.28209478f);
    EXPECT_NEAR(Real_Spherical_Harmonic(1, 0, 1, {0.0f, 0.0f, 2.0f}), 0.48860252f, 1e-7f);
    // A vector of length 1.4e-4 is treated as null and gives exactly 0 for l >= 1. Were it
    // normalised, l = 1, m = 0 would give 0.4886 * 0.7071 = 0.345.
    for (int l = 1; l <= 6; ++l)
        for (int m = 0; m <= l; ++m) EXPECT_EQ(Real_Spherical_Harmonic(l, m, 1, {1e-4f, 0.0f, 1e-4f}), 0.0f);
    // On the z axis all harmonics with m >= 1 vanish. The p = -1 kind is exactly 0 there, while p
    // = +1 is allowed a rounding residue.
    for (int l = 1; l <= 6; ++l)
        for (int m = 1; m <= l; ++m) {
            EXPECT_NEAR(Real_Spherical_Harmonic(l, m, 1, {0.0f, 0.0f, 1.0f}), 0.0f, 1e-6f);
            EXPECT_EQ(Real_Spherical_Harmonic(l, m, -1, {0.0f, 0.0f, 1.0f}), 0.0f);
        }
    EXPECT_EQ(Real_Spherical_Harmonic(2, 3, 1, {0.0f, 1.0f, 0.0f}), 0.0f);
    // Condon-Shortley phase: y(1,1,+) is negative along +x.
    EXPECT_NEAR(Real_Spherical_Harmonic(1, 1, 1, {1.0f, 0.0f, 0.0f}), -0.48860252f, 1e-6f);
    // Arguments outside the domain give 0 and no error: m above l, negative m, and x beyond 1.
    EXPECT_EQ(Associated_Legendre(2, 3, 0.5f), 0.0f);
    EXPECT_EQ(Associated_Legendre(2, -1, 0.5f), 0.0f);
    EXPECT_EQ(Associated_Legendre(2, 1, 1.5f), 0.0f);
    // P(2,1) = -3 x sqrt(1 - x^2), about -1.299 at x = 0.5; the minus sign is the Condon-Shortley
    // phase.
    EXPECT_NEAR(Associated_Legendre(2, 1, 0.5f), -3.0f * 0.5f * std::sqrt(0.75f), 1e-6f);
}

TEST(RealHarmonics, DensityNormalisation) {
    // For l = 0 the product is 1/(4 pi), so the density itself integrates to 1. The three calls
    // below return 0: l = 11, m above l, and p = -1 with m = 0.
    EXPECT_FLOAT_EQ(Normalised_Real_Harmonic(0, 0, 1, {0.3f, 0.1f, 0.2f}), 0.28209481f * 0.28209478f);
    EXPECT_EQ(Normalised_Real_Harmonic(11, 0, 1, {0.3f, 0.1f, 0.2f}), 0.0f);
    EXPECT_EQ(Normalised_Real_Harmonic(2, 3, 1, {0.3f, 0.1f, 0.2f}), 0.0f);
    EXPECT_EQ(Normalised_Real_Harmonic(0, 0, -1, {0.3f, 0.1f, 0.2f}), 0.0f);
    // |d| integrates to 2 over the sphere for l >= 1.
    for (auto [l, m, p] : {std::array{2, 1, 1}, std::array{3, 2, -1}, std::array{4, 0, 1}, std::array{6, 5, -1}}) {
        double sum = 0;
        const int nt = 200, np = 400;
        for (int i = 0; i < nt; ++i) {
            // Midpoints of a 200 by 400 grid in theta and phi, so no sample falls on a pole.
            const double t = (i + 0.5) * std::numbers::pi / nt;
            for (int j = 0; j < np; ++j) {
                const double f = (j + 0.5) * 2 * std::numbers::pi / np;
                const Vec3 d{float(std::sin(t) * std::cos(f)), float(std::sin(t) * std::sin(f)), float(std::cos(t))};
                // The modulus is needed because the lobes of opposite sign cancel for l >= 1. The
                // sine is the area element of the sphere; the constant steps are multiplied in
                // after the loop.
                sum += std::fabs(Normalised_Real_Harmonic(l, m, p, d)) * std::sin(t);
            }
        }
        sum *= (std::numbers::pi / nt) * (2 * std::numbers::pi / np);
        EXPECT_NEAR(sum, 2.0, 2e-3) << l << m << p;
    }
}

TEST(CubicHarmonics, InvariantUnderCubicSymmetry) {
    const Vec3 d{0.31f, -0.52f, 0.79f};
    for (int l : {0, 4, 6, 8, 10, 12, 14, 16, 18, 20}) {
        const float v = Cubic_Harmonic(l, 1, d);
        // Four-fold axis along z: (x, y, z) -> (-y, x, z); three-fold along [111]: (x, y, z) -> (z, x, y).
        EXPECT_NEAR(Cubic_Harmonic(l, 1, {-d[1], d[0], d[2]}), v, 2e-5f) << l;
        EXPECT_NEAR(Cubic_Harmonic(l, 1, {d[2], d[0], d[1]}), v, 2e-5f) << l;
        EXPECT_NEAR(Cubic_Harmonic(l, 1, {-d[0], -d[1], -d[2]}), v, 2e-5f) << l;
    }
    // Odd harmonics change sign under inversion, so only the cyclic permutation of the axes is
    // asked of them.
    for (int l : {3, 7, 9})
        EXPECT_NEAR(Cubic_Harmonic(l, 1, {d[2], d[0], d[1]}), Cubic_Harmonic(l, 1, d), 2e-5f) << l;
    const float a = Cubic_Harmonic(4, 1, {1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(Cubic_Harmonic(4, 1, {0.0f, 1.0f, 0.0f}), a, 1e-6f);
    EXPECT_NEAR(Cubic_Harmonic(4, 2, {0.0f, 0.0f, 1.0f}), a, 1e-6f);
    // No cubic invariant exists for l = 2, and l = 22 gives 0 as well.
    EXPECT_EQ(Cubic_Harmonic(2, 1, d), 0.0f);
    EXPECT_EQ(Cubic_Harmonic(22, 1, d), 0.0f);
    // Angle form equals the direction form.
    const float theta = std::acos(0.79f / std::sqrt(0.31f * 0.31f + 0.52f * 0.52f + 0.79f * 0.79f)) * 180.0f / 3.14159265f;
    const float phi = std::atan2(-0.52f, 0.31f) * 180.0f / 3.14159265f;
    for (int l : {0, 3, 4, 6, 7, 8, 9, 10})
        for (int j : {1, 2}) EXPECT_NEAR(Cubic_Harmonic_Angles(l, j, theta, phi), Cubic_Harmonic(l, j, d), 3e-5f);
    // The angle form returns 0 at l = 12, an order the direction form is called with above.
    EXPECT_EQ(Cubic_Harmonic_Angles(12, 1, theta, phi), 0.0f);
}

TEST(CubicHarmonics, AllowedPairsPerPointGroup) {
    std::array<std::array<int, 2>, 11> lj{};
    // A refused symbol must leave the count alone, which -1 makes visible.
    int n = -1;
    pikout_lj_cubic("m-3m", lj, n);
    EXPECT_TRUE(Harmonics_Error_Flag);
    EXPECT_EQ(Harmonics_Error_Message, " Wrong cubic point group passed to subroutine: pikout_lj_cubic");
    EXPECT_EQ(n, -1);
    // The trailing blank is accepted, and a successful call clears the flag left by the refused
    // one.
    pikout_lj_cubic("m3m ", lj, n, 0);
    EXPECT_FALSE(Harmonics_Error_Flag);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(lj[4], (std::array<int, 2>{10, 1}));
    pikout_lj_cubic("23", lj, n);
    // Point group 23 fills all 11 slots, so a shorter array would not hold its pairs.
    EXPECT_EQ(n, 11);
    EXPECT_EQ(lj[8], (std::array<int, 2>{9, 2}));
    Reset_Harmonics_Error();
    EXPECT_FALSE(Harmonics_Error_Flag);
    EXPECT_TRUE(Harmonics_Error_Message.empty());

    const std::string path = "pikout_lj_cubic_listing.txt";
    // The channel is opened before the call and closed before the file is read, so that the
    // complete listing is on disk.
    ASSERT_TRUE(rt::open_write(41, path).ok());
    pikout_lj_cubic("432", lj, n, 41);
    rt::close(41);
    std::ifstream in(path);
    std::string a, b, c;
    std::getline(in, a);
    std::getline(in, b);
    std::getline(in, c);
    EXPECT_EQ(a, " => Allowed cubic harmonics for point group < O, 432 >");
    EXPECT_EQ(b, " => Six coefficients");
    EXPECT_EQ(c, "  (  0  1)  (  4  1)  (  6  1)  (  8  1)  (  9  2)  ( 10  1)");
    std::remove(path.c_str());
}

TEST(RadialIntegrals, ClosedFormsAndQuadrature) {
    // The integrand is r^(n+2) exp(-zeta r) j_l(q r). For n = -1, l = 0 this is 1/(zeta^2 + q^2) =
    // 1/2.74, and for n = 0, q = 0 it is 2/zeta^3 = 0.25.
    EXPECT_NEAR(Slater_Bessel_Integral(-1, 0, 1.5f, 0.7f), 1.0f / (2.25f + 0.49f), 1e-6f);
    EXPECT_NEAR(Slater_Bessel_Integral(0, 0, 2.0f, 0.0f), 2.0f / 8.0f, 1e-7f);
    EXPECT_FLOAT_EQ(Slater_Bessel_Integral(1, 1, 1.0f, 1.0f), 1.0f);
    // Combinations outside the supported range give exactly 0: l above n here, then n = -2 and l =
    // -1.
    EXPECT_EQ(Slater_Bessel_Integral(0, 2, 1.0f, 1.0f), 0.0f);
    EXPECT_EQ(Slater_Bessel_Integral(-2, 0, 1.0f, 1.0f), 0.0f);
    EXPECT_EQ(Slater_Bessel_Integral(2, -1, 1.0f, 1.0f), 0.0f);
    std::ifstream in(std::string(TEST_DATA_DIR) + "/slater_integrals.txt");
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        int n = 0, l = 0;
        float z = 0, q = 0;
        double v = 0;
        s >> n >> l >> z >> q >> v;
        EXPECT_NEAR(Slater_Bessel_Integral(n, l, z, q), v, 2e-5 * std::fabs(v) + 1e-9) << n << " " << l;
        ++checked;
    }
    EXPECT_EQ(checked, 8);
}

TEST(SphericalBessel, AgreesWithScipy) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/spherical_bessel.txt");
    std::string line;
    // Drops the single header line, after which the stream is read as numbers: n and x, then n + 1
    // rows of order, value and derivative.
    std::getline(in, line);
    int cases = 0;
    int n = 0;
    double x = 0;
    while (in >> n >> x) {
        std::vector<double> sj, dj;
        int nm = -1;
        Spherical_Bessel_Functions(n, x, nm, sj, dj);
        EXPECT_EQ(nm, n);
        for (int k = 0; k <= n; ++k) {
            int kk = 0;
            double a = 0, b = 0;
            in >> kk >> a >> b;
            // The relative part follows the values as they fall off with the order; the small
            // absolute part takes over near zero.
            EXPECT_NEAR(sj[k], a, 1e-12 * std::fabs(a) + 1e-15) << n << " " << x << " k=" << k;
            EXPECT_NEAR(dj[k], b, 1e-11 * std::fabs(b) + 1e-15) << n << " " << x << " k=" << k;
        }
        ++cases;
    }
    EXPECT_EQ(cases, 6);
}

TEST(SphericalBessel, SmallArgumentsAndStartOrders) {
    std::vector<double> sj, dj;
    int nm = 0;
    Spherical_Bessel_Functions(3, 0.0, nm, sj, dj);
    EXPECT_EQ(nm, 3);
    EXPECT_EQ(sj, (std::vector<double>{1.0, 0.0, 0.0, 0.0}));
    // At x = 0 only j1 has a slope, 1/3, since j1 starts as x/3.
    EXPECT_EQ(dj, (std::vector<double>{0.0, 1.0 / 3.0, 0.0, 0.0}));
    Spherical_Bessel_Functions(5, 1.0, nm, sj, dj);
    EXPECT_NEAR(sj[0], 0.8414710, 1e-7);
    EXPECT_NEAR(sj[1], 0.3011687, 1e-7);
    EXPECT_DOUBLE_EQ(dj[0], -sj[1]);
    EXPECT_EQ(Bessel_Start_Order(0.1, 200), 72);
    EXPECT_EQ(Bessel_Start_Order(1.0, 200), 105);
    Spherical_Bessel_Functions(100, 0.1, nm, sj, dj);
    // Of the 100 orders asked for, 72 are delivered, the start order found above for x = 0.1.
    // Entries beyond nm must not be relied on, so the loop stops there.
    EXPECT_EQ(nm, 72);
    double dfact = 1.0, xp = 1.0;
    for (int k = 0; k <= nm; ++k) {
        dfact *= (2 * k + 1);
        const double lead = xp / dfact;
        // The leading term is x^k/(2k+1)!!, for example 0.1/3 at k = 1. The next term of the
        // series lowers it by the fraction x^2/(4k+6), which is the tolerance used.
        EXPECT_NEAR(sj[k] / lead, 1.0, 0.01 / (4 * k + 6) + 1e-9) << k;
        xp *= 0.1;
    }
    Spherical_Bessel_Functions(-1, 1.0, nm, sj, dj);
    EXPECT_EQ(nm, -1);
}
