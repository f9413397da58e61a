/*
 * Tests the radial integrals of hydrogen-like and Slater orbitals by rebuilding the radial
 * functions in double precision and integrating them numerically against spherical Bessel
 * functions. Derivatives by the exponents are compared with central differences. Further tests
 * cover how results are laid out in strided or short spans, which orbitals stop the run, and how
 * four integrals combine into a magnetic form factor. Result element k belongs to order 2k in the
 * hydrogen and Slater functions, whereas the s-p cross function puts its one integral, of order 1,
 * in element 0.
 */
#include "structure_factors/radial_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <span>
#include <vector>

#include "runtime/system.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "structure_factors/species_table.h"

namespace korvane {
namespace {

// Bohr radius in angstrom, so r is in angstrom and Q in reciprocal angstrom throughout the tests.
constexpr double a0 = 0.52917725;

double factorial(int n) { return std::tgamma(n + 1.0); }

// Normalised hydrogen-like R_nl(Z, r) from the associated Laguerre polynomials of the
// standard library.
double R(int n, int l, double Z, double r) {
    // Dimensionless radius. For 1s it is 2 Z r / a0, and the norm below reduces to the familiar 2
    // (Z / a0)^(3/2).
    const double rho = 2.0 * Z * r / (n * a0);
    // Makes the integral of R^2 r^2 equal to 1, which is why order 0 must give 1 at Q = 0. The
    // factorials belong to the Laguerre convention of std::assoc_laguerre; another convention
    // would need another norm.
    const double norm = std::sqrt(std::pow(2.0 * Z / (n * a0), 3) * factorial(n - l - 1) / (2.0 * n * factorial(n + l)));
    return norm * std::exp(-rho / 2.0) * std::pow(rho, l) * std::assoc_laguerre(n - l - 1, 2 * l + 1, rho);
}

// Simpson integral of f(r) j_L(Q r) r^2 over [0, rmax].
template <class F>
double bessel_integral(F f, int L, double Q, double rmax) {
    // Simpson's rule needs an even number of intervals, so n must stay even if it is changed. The
    // weights then run 1, 4, 2, 4, ..., 4, 1.
    const int n = 20000;
    const double h = rmax / n;
    double s = 0.0;
    for (int i = 0; i <= n; ++i) {
        const double r = i * h;
        const double w = (i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0);
        s += w * f(r) * std::sph_bessel(L, Q * r) * r * r;
    }
    return s * h / 3.0;
}

TEST(Radial_Functions, HydrogenIntegralsAgreeWithQuadratureOfTheOrbitals) {
    const struct {
        int n, l;
        float Z;
    } orbitals[] = {{1, 0, 1.0f}, {2, 0, 3.1f}, {2, 1, 3.1f}, {3, 0, 5.2f}, {3, 1, 4.4f}, {3, 2, 7.5f}, {4, 2, 8.0f}, {4, 3, 9.0f}, {5, 3, 10.0f}};
    for (const auto& o : orbitals)
        for (float Q : {0.0f, 1.3f, 4.0f, 9.0f}) {
            // Filled with -1 so that elements the function leaves alone show up: those beyond the
            // requested orders must come back as 0.
            std::vector<float> jl(5, -1.0f), djl(5, -1.0f);
            Hydrogen_Orbital_Jl(o.n, o.l, 2 * o.l, o.Z, Q, jl, djl);
            // The density falls as exp(-2 Z r / (n a0)), so at this radius the exponent is -80 n
            // and the part cut off is negligible. Scaling by n^2 / Z keeps the range in proportion
            // to the size of the orbital.
            const double rmax = 40.0 * o.n * o.n * a0 / o.Z;
            for (int k = 0; k <= o.l; ++k) {
                const double want = bessel_integral([&](double r) { return R(o.n, o.l, o.Z, r) * R(o.n, o.l, o.Z, r); },
                                                    2 * k, Q, rmax);
                EXPECT_NEAR(jl[k], want, 2e-4) << o.n << o.l << " Q " << Q << " k " << k;
            }
            for (int k = o.l + 1; k < 5; ++k) EXPECT_EQ(jl[k], 0.0f) << "beyond lmax/2";
            if (Q == 0.0f) {
                EXPECT_NEAR(jl[0], 1.0, 2e-5) << o.n << o.l;
            }
        }
    // 1s: <j0> = 1 / (1 + (Q a0 / 2Z)^2)^2.
    std::vector<float> jl(1), djl(1);
    // With Z = 2 and Q = 3 the bracket is 1 + 0.397^2 = 1.158 and the wanted value about 0.746.
    Hydrogen_Orbital_Jl(1, 0, 0, 2.0f, 3.0f, jl, djl);
    EXPECT_NEAR(jl[0], 1.0 / std::pow(1.0 + std::pow(3.0 * a0 / 4.0, 2), 2), 1e-5);
}

TEST(Radial_Functions, DerivativesByTheExponentAgreeWithCentralDifferences) {
    const float Q = 2.7f, h = 1e-3f;
    for (const auto& [n, l, Z] : std::vector<std::tuple<int, int, float>>{{3, 2, 6.0f}, {4, 1, 5.0f}, {2, 0, 2.5f}}) {
        // d receives the derivatives of the shifted calls, which are not used; jl is likewise just
        // a companion to djl here.
        std::vector<float> jl(3), djl(3), p(3), m(3), d(3);
        Hydrogen_Orbital_Jl(n, l, 2 * l, Z, Q, jl, djl);
        Hydrogen_Orbital_Jl(n, l, 2 * l, Z + h, Q, p, d);
        Hydrogen_Orbital_Jl(n, l, 2 * l, Z - h, Q, m, d);
        for (int k = 0; k <= l; ++k) EXPECT_NEAR(djl[k], (p[k] - m[k]) / (2 * h), 2e-3) << n << l << k;
    }
    for (int n : {1, 2, 3}) {
        std::vector<float> jl(3), djl(3), p(3), m(3), d(3);
        Slater_Orbital_Jl(n, 4, 2.2f, Q, jl, djl);
        Slater_Orbital_Jl(n, 4, 2.2f + h, Q, p, d);
        Slater_Orbital_Jl(n, 4, 2.2f - h, Q, m, d);
        // Orders up to 2n + 1, where the closed-form integrals of r^(2n+2) hold.
        for (int k = 0; k < 3 && 2 * k <= 2 * n + 1; ++k) EXPECT_NEAR(djl[k], (p[k] - m[k]) / (2 * h), 2e-3) << n << k;
    }
    std::vector<float> j(2), dj(2), a(2), b(2), x(2);
    // The first exponent belongs to the p function and the second to the s function, as the
    // quadrature in the next test shows. dj[0] and dj[1] are the derivatives of the same integral
    // by these two, in that order.
    Hydrogen_SP_Cross_J1(3, 4.0f, 3.0f, Q, j, dj);
    Hydrogen_SP_Cross_J1(3, 4.0f + h, 3.0f, Q, a, x);
    Hydrogen_SP_Cross_J1(3, 4.0f - h, 3.0f, Q, b, x);
    EXPECT_NEAR(dj[0], (a[0] - b[0]) / (2 * h), 2e-3);
    Hydrogen_SP_Cross_J1(3, 4.0f, 3.0f + h, Q, a, x);
    Hydrogen_SP_Cross_J1(3, 4.0f, 3.0f - h, Q, b, x);
    EXPECT_NEAR(dj[1], (a[0] - b[0]) / (2 * h), 2e-3);
}

TEST(Radial_Functions, CrossDensityAndSlaterDensityAgreeWithQuadrature) {
    for (int n : {2, 3, 4})
        for (float Q : {0.5f, 3.0f, 7.0f}) {
            std::vector<float> j(2), dj(2);
            Hydrogen_SP_Cross_J1(n, 4.5f, 3.2f, Q, j, dj);
            // The range follows from 3.2, the smaller exponent, because the more slowly decaying
            // factor sets how far each orbital reaches.
            const double want = bessel_integral([&](double r) { return R(n, 0, 3.2, r) * R(n, 1, 4.5, r); }, 1, Q,
                                                40.0 * n * n * a0 / 3.2);
            EXPECT_NEAR(j[0], want, 2e-4) << n << " Q " << Q;
            EXPECT_EQ(j[1], 0.0f);
        }
    for (int n : {1, 2, 4})
        for (float Q : {0.0f, 2.0f, 6.0f}) {
            std::vector<float> jl(4, -1.0f), djl(4, -1.0f);
            Slater_Orbital_Jl(n, 5, 3.1f, Q, jl, djl);   // odd lmax: orders 0, 2, 4
            // Square of the norm of r^n exp(-3.1 r). The integral of r^(2n+2) exp(-6.2 r) is
            // (2n+2)! / 6.2^(2n+3), so this is its inverse; for n = 1 that is 6.2^5 / 4!.
            const double norm2 = std::pow(6.2, 2 * n + 3) / factorial(2 * n + 2);
            // The second condition drops orders above 2n + 1: for n = 1 just orders 0 and 2 are
            // compared, for n = 2 and 4 all three.
            for (int k = 0; k < 3 && 2 * k <= 2 * n + 1; ++k) {
                const double want = bessel_integral(
                    [&](double r) { return norm2 * std::pow(r, 2 * n) * std::exp(-6.2 * r); }, 2 * k, Q, 30.0);
                EXPECT_NEAR(jl[k], want, 2e-4) << n << " Q " << Q << " k " << k;
            }
            // An odd lmax of 5 rounds down to k = 0, 1, 2, so the fourth element must be cleared.
            EXPECT_EQ(jl[3], 0.0f);
        }
}

// Every other element: the second column of a row-major matrix of two columns. The
// results equal those of plain arrays, the elements beyond lmax/2 in the column are
// cleared and the other column is not touched.
TEST(Radial_Functions, OutputsFillAColumnOfAMatrix) {
    using Op = std::function<void(std::span<float>, std::span<float>, int)>;
    // Each count is one more than the number of orders requested, for example lmax 6 gives four
    // orders in five elements, so each case also exercises the clearing of the last element.
    const struct {
        const char* name;
        int count;  // elements of each result
        Op op;
    } cases[] = {
        {"hydrogen 4f", 5,
         [](std::span<float> a, std::span<float> b, int s) {
             Hydrogen_Orbital_Jl(4, 3, 6, 9.0f, 2.3f, a, b, s);
         }},
        {"hydrogen 3d", 5,
         [](std::span<float> a, std::span<float> b, int s) {
             Hydrogen_Orbital_Jl(3, 2, 4, 6.0f, 2.3f, a, b, s);
         }},
        {"cross 3sp", 2,
         [](std::span<float> a, std::span<float> b, int s) {
             Hydrogen_SP_Cross_J1(3, 4.0f, 3.0f, 2.3f, a, b, s);
         }},
        {"slater n=2", 4,
         [](std::span<float> a, std::span<float> b, int s) { Slater_Orbital_Jl(2, 4, 2.2f, 2.3f, a, b, s); }},
    };
    for (const auto& c : cases) {
        std::vector<float> jl(static_cast<std::size_t>(c.count), -1.0f), djl = jl;
        c.op(jl, djl, 1);
        // count rows of two columns; the column starts at element 1 and ends on the last row.
        std::vector<float> J(static_cast<std::size_t>(2 * c.count), 7.0f), dJ = J;
        // The span starts at element 1 and has 2 count - 1 elements, so a stride of 2 ends exactly
        // on its last one. For count = 2 the elements written are J[1] and J[3], and the 7.0 in
        // J[0] and J[2] must survive.
        c.op(std::span<float>(J).subspan(1), std::span<float>(dJ).subspan(1), 2);
        for (int k = 0; k < c.count; ++k) {
            EXPECT_EQ(J[static_cast<std::size_t>(2 * k + 1)], jl[static_cast<std::size_t>(k)])
                << c.name << " k " << k;
            EXPECT_EQ(dJ[static_cast<std::size_t>(2 * k + 1)], djl[static_cast<std::size_t>(k)])
                << c.name << " k " << k;
            EXPECT_EQ(J[static_cast<std::size_t>(2 * k)], 7.0f) << c.name << " other column, row " << k;
            EXPECT_EQ(dJ[static_cast<std::size_t>(2 * k)], 7.0f) << c.name << " other column, row " << k;
        }
        // Guards against a vacuous pass, in which both layouts agree because everything is zero.
        EXPECT_NE(jl[0], 0.0f) << c.name;
        EXPECT_EQ(jl.back(), 0.0f) << c.name << ": the last element lies beyond the orders asked";
    }
}

TEST(Radial_Functions, ArraysShorterThanTheOrdersAreFilledAsFarAsTheyReach) {
    // Four orders asked (lmax 6) into spans of two: the elements after them stay as they were.
    std::vector<float> J(3, 7.0f), dJ(3, 7.0f), full(4), dfull(4);
    // The bound must come from the length of the span and not from lmax. J[2] lies directly behind
    // it and keeps its 7.0 unless the function writes too far.
    Slater_Orbital_Jl(2, 6, 2.2f, 2.3f, std::span<float>(J).first(2), std::span<float>(dJ).first(2));
    Slater_Orbital_Jl(2, 6, 2.2f, 2.3f, full, dfull);
    EXPECT_EQ(J[0], full[0]);
    EXPECT_EQ(J[1], full[1]);
    EXPECT_EQ(J[2], 7.0f);
    EXPECT_EQ(dJ[2], 7.0f);
    Hydrogen_Orbital_Jl(4, 3, 6, 9.0f, 2.3f, std::span<float>(J).first(2), std::span<float>(dJ).first(2));
    EXPECT_EQ(J[2], 7.0f);
    EXPECT_EQ(dJ[2], 7.0f);
}

struct Stopped {};

TEST(Radial_Functions, InvalidOrbitalsStopTheRunWithTheirMessages) {
    const auto previous = rt::set_stop_handler([](int, std::string_view) { throw Stopped{}; });
    std::vector<float> jl(3, 5.0f), djl(3, 5.0f);
    // An orbital needs l < n, so n = 2 with l = 2 is refused. The following calls break one other
    // rule each: a zero exponent, an s-p pair for n = 1, which has no p function, and a negative
    // exponent.
    EXPECT_THROW(Hydrogen_Orbital_Jl(2, 2, 4, 3.0f, 1.0f, jl, djl), Stopped);
    EXPECT_EQ(jl, std::vector<float>(3, 0.0f));   // cleared before the message
    EXPECT_THROW(Hydrogen_Orbital_Jl(3, 1, 2, 0.0f, 1.0f, jl, djl), Stopped);
    EXPECT_THROW(Hydrogen_SP_Cross_J1(1, 3.0f, 3.0f, 1.0f, jl, djl), Stopped);
    EXPECT_THROW(Hydrogen_SP_Cross_J1(2, 3.0f, -1.0f, 1.0f, jl, djl), Stopped);
    // The handler is global, so later tests would inherit the throwing one if it were not put
    // back.
    rt::set_stop_handler(previous);
}

TEST(Radial_Functions, MpolFormFactorCombinesTheFourRadialIntegrals) {
    Reset_Species_Tables();
    Reset_Atom_Records();
    Reset_Parameter_Numbers();
    // The function takes numbers counted from 1: the call with 1, 2, 3 below refers to table 0,
    // species 1 and atom record 2.
    Chemical_Species& sp = Chemical_Species_Tables[0].Species[1];
    const float set[28] = {0.4220f, 17.684f, 0.5948f, 6.005f, 0.0043f, -0.609f, -0.0219f,   // j0
                           0.4026f, 12.304f, 1.9167f, 4.358f, 0.0091f, 0.0f, 0.0012f,      // j2
                           -0.1324f, 4.0f, 0.2f, 2.0f, 0.1f, 1.0f, 0.003f,                  // j4
                           0.05f, 3.0f, 0.1f, 1.5f, 0.0f, 0.0f, 0.0f};                       // j6
    std::copy(std::begin(set), std::end(set), sp.Form.begin());
    auto& v = Atom_Records[2].Atom_Parameter_Table;
    v[18] = 1.1f, v[19] = 0.4f, v[20] = -0.2f, v[21] = 0.3f;
    // A nonzero number marks a parameter as refined. Index 19 keeps the 0 of the reset, so its
    // derivative must be 0 even though its coefficient of 0.4 contributes to the value.
    Atom_Numbers[2][18] = 3;
    Atom_Numbers[2][20] = 4;
    const auto g = [&](int q, double s2) {
        const float* c = set + 7 * q;
        return c[0] * std::exp(-c[1] * s2) + c[2] * std::exp(-c[3] * s2) + c[4] * std::exp(-c[5] * s2) + c[6];
    };
    for (float s2 : {0.0f, 0.04f, 0.3f}) {
        float fr = -1, fi = -1;
        std::vector<float> dfr(64, 9.0f), dfi(64, 9.0f);
        Magnetic_Form_Factor_jl(1, 2, 3, s2, fr, fi, dfr, dfi);
        // The three higher integrals carry a factor s2 and j0 does not, so at s2 = 0 just the j0
        // term is left: 0.269542 * 1.1 * 0.9992, about 0.2963.
        const double j[4] = {g(0, s2), s2 * g(1, s2), s2 * g(2, s2), s2 * g(3, s2)};
        EXPECT_NEAR(fr, 0.269542 * (1.1 * j[0] + 0.4 * j[1] - 0.2 * j[2] + 0.3 * j[3]), 1e-6) << s2;
        EXPECT_EQ(fi, 0.0f);
        EXPECT_NEAR(dfr[18], 0.269542 * j[0], 1e-6);
        EXPECT_NEAR(dfr[20], 0.269542 * j[2], 1e-6);
        EXPECT_EQ(dfr[19], 0.0f);   // not refined
        // The arrays went in filled with 9, so this also shows that the whole imaginary array is
        // cleared.
        EXPECT_EQ(dfi, std::vector<float>(64, 0.0f));
    }
}

}  // namespace
}  // namespace korvane
