/*
 * Checks the form factors of orbital, multipole and s-p hybrid atoms against brute-force Fourier
 * integrals of the same densities. Each test writes its parameters into the global atom record and
 * number tables with one of the put functions, then calls the library on atom 1, which reads them
 * from there. The reference integrals use only the local model structures and work in angstroms,
 * with Q = 4 pi s and s2 = s^2. Derivatives are compared with central differences made by shifting
 * a table entry and putting it back. The tables are shared by all tests, so each case has to fill
 * them before its first call.
 */
#include "structure_factors/orbital_form_factors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <complex>
#include <vector>

#include "reflections/spherical_harmonics.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "structure_factors/radial_functions.h"
#include "structure_factors/species_table.h"

namespace korvane {
namespace {

// a0 is the Bohr radius in angstroms; it makes exponents given in atomic units match a Q in
// inverse angstroms.
constexpr double Pi = 3.141592653589793, a0 = 0.52917725;

// Real harmonic from the standard library's spherical Legendre functions.
double y(int l, int m, int p, double theta, double phi) {
    const double s = std::sph_legendre(l, m, theta);
    if (m == 0) return s;
    // sph_legendre is already normalised for the complex harmonic. The square of the cosine or
    // sine averages to 1/2 over phi, and the root of 2 restores the unit norm.
    return std::sqrt(2.0) * s * (p > 0 ? std::cos(m * phi) : std::sin(m * phi));
}

// Hydrogen-like radial function, normalised so that the integral of R^2 r^2 is 1. tgamma(n - l) is
// (n - l - 1)! and tgamma(n + l + 1) is (n + l)!, so n = 3, l = 1 gives 1! and 4!. It needs n > l.
double R(int n, int l, double Z, double r) {
    const double rho = 2.0 * Z * r / (n * a0);
    const double norm = std::sqrt(std::pow(2.0 * Z / (n * a0), 3) * std::tgamma(n - l) / (2.0 * n * std::tgamma(n + l + 1)));
    return norm * std::exp(-rho / 2.0) * std::pow(rho, l) * std::assoc_laguerre(n - l - 1, 2 * l + 1, rho);
}

// A has 2l + 1 entries and phi one fewer: a common phase drops out of the density, so the first
// component is taken as the one with phase zero.
struct Orbital {
    int l, n;
    float zeff, occ;
    std::vector<float> A, phi;   // amplitudes in parameter order, phases (degrees) of components 2..
};

// Components in parameter order: lm+, lm- from m = l down, then l0+.
std::vector<std::array<int, 2>> components(int l) {
    std::vector<std::array<int, 2>> c;
    // For l = 2 the order is 2+, 2-, 1+, 1-, 0+; the amplitudes in Orbital::A follow the same
    // sequence.
    for (int m = l; m >= 1; --m) {
        c.push_back({m, 1});
        c.push_back({m, -1});
    }
    c.push_back({0, 1});
    return c;
}

// Form factor by direct integration of the orbital density times exp(i Q.r).
std::complex<double> direct(const Orbital& o, double Q, const std::array<double, 3>& u) {
    const auto comp = components(o.l);
    // Only the ratios of the amplitudes matter. Dividing by the norm leaves occ as the integral of
    // the whole density.
    double norm = 0.0;
    for (float a : o.A) norm += a * a;
    norm = std::sqrt(norm);
    const int nr = 1500;
    // The range grows with the size of the orbital, n^2 a0 / Z. At rmax the density has fallen by
    // exp(-60 n), which is exp(-180) for n = 3, so the cut-off adds no visible error.
    const double rmax = 30.0 * o.n * o.n * a0 / o.zeff, h = rmax / nr;
    std::vector<double> rad(nr + 1);
    for (int i = 0; i <= nr; ++i) {
        // Simpson weights 1, 4, 2, ..., 4, 1, which require an even number of intervals. They are
        // stored in rad together with r^2, because they do not depend on the direction.
        const double r = i * h, w = (i == 0 || i == nr) ? 1.0 : (i % 2 ? 4.0 : 2.0);
        rad[i] = w * h / 3.0 * std::pow(R(o.n, o.l, o.zeff, r), 2) * r * r;
    }
    const double un = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    std::complex<double> F = 0.0;
    const int nt = 40, np = 80;
    for (int it = 0; it < nt; ++it) {
        // Midpoint rule in theta, with sin(theta) as the surface element.
        const double theta = Pi * (it + 0.5) / nt, wt = Pi / nt * std::sin(theta);
        for (int ip = 0; ip < np; ++ip) {
            const double phi = 2.0 * Pi * ip / np, w = wt * 2.0 * Pi / np;
            std::complex<double> psi = 0.0;
            for (std::size_t k = 0; k < comp.size(); ++k) {
                const double ph = k == 0 ? 0.0 : o.phi[k - 1] * Pi / 180.0;
                psi += o.A[k] / norm * std::exp(std::complex<double>(0, ph)) * y(o.l, comp[k][0], comp[k][1], theta, phi);
            }
            // Cosine of the angle between this direction and Q. Dividing by un lets callers pass a
            // vector of any length except zero.
            const double c = (std::sin(theta) * std::cos(phi) * u[0] + std::sin(theta) * std::sin(phi) * u[1] +
                              std::cos(theta) * u[2]) / un;
            std::complex<double> radial = 0.0;
            for (int i = 0; i <= nr; ++i) radial += rad[i] * std::exp(std::complex<double>(0, Q * i * h * c));
            // The density is |psi|^2, so the complex components must be summed first; adding their
            // squares would lose the interference that the phases control.
            F += w * std::norm(psi) * radial;
        }
    }
    return static_cast<double>(o.occ) * F;
}

// Every l other than 1 and 2 maps to HXAP, so only l = 3 should reach that branch.
const char* keyword(int l) { return l == 1 ? "DIPO" : l == 2 ? "QUAD" : "HXAP"; }

// Atom 1 with the orbital; slot numbers 1.. for every parameter of the model.
void put(const Orbital& o) {
    // The resets come first, so that no slots or numbers of a longer model survive from the case
    // before.
    Reset_Atom_Records();
    Reset_Parameter_Numbers();
    Reset_Species_Tables();
    Atom_Record& ar = Atom_Records[0];
    ar.Atom = "Cu1";
    ar.Typ = keyword(o.l);
    ar.Spc = 1;
    Multipole_Records[0].Radial_Exponents = {0, o.n, 0, 0, 0, 0};
    auto& v = ar.Atom_Parameter_Table;
    // Index 18 is slot 19. The occupancy and the first amplitude are followed by pairs of
    // amplitude and phase, then the effective charge at slot 21 + 4l. For l = 2 the pairs fill
    // slots 21 to 28 and the charge is slot 29.
    v[18] = o.occ;
    v[19] = o.A[0];
    for (std::size_t k = 1; k < o.A.size(); ++k) {
        v[20 + 2 * (k - 1)] = o.A[k];
        v[21 + 2 * (k - 1)] = o.phi[k - 1];
    }
    v[20 + 4 * o.l] = o.zeff;
    // Each slot gets its own number as parameter number, so dfr[s - 1] belongs to slot s in the
    // tests below.
    for (int s = 19; s <= 21 + 4 * o.l; ++s) Atom_Numbers[0][s - 1] = s;
}

const Orbital orbitals[] = {
    {1, 3, 4.2f, 0.8f, {1.0f, 0.5f, -0.7f}, {30.0f, 110.0f}},
    {2, 3, 7.5f, 1.1f, {0.9f, 0.3f, -0.4f, 0.2f, 0.6f}, {20.0f, 75.0f, -40.0f, 160.0f}},
    {3, 4, 9.0f, 0.7f, {0.2f, 0.5f, 0.7f, -0.3f, 0.4f, 0.1f, 0.8f}, {15.0f, 60.0f, -80.0f, 130.0f, 45.0f, -10.0f}},
};

// Each row is the integral of three real harmonics over the sphere. In the first, the (0,0)
// harmonic is the constant 0.2820948 and the other two have unit norm, so the constant itself
// remains. The last row is zero because orders 1 and 0 cannot combine to order 2.
TEST(Orbital_Form_Factors, GauntCoefficientsHaveTheirTabulatedValues) {
    const struct {
        int l1, m1, p1, l2, m2, p2, L, M, P;
        double g;
    } cases[] = {{1, 0, 1, 1, 0, 1, 0, 0, 1, 0.2820948},   {1, 0, 1, 1, 0, 1, 2, 0, 1, 0.2523133},
                 {1, 1, 1, 1, 1, 1, 2, 0, 1, -0.1261566},  {1, 1, 1, 1, 1, 1, 2, 2, 1, 0.2185097},
                 {1, 1, 1, 1, 1, -1, 2, 2, -1, 0.2185097}, {2, 0, 1, 2, 0, 1, 2, 0, 1, 0.1802238},
                 {2, 0, 1, 2, 0, 1, 4, 0, 1, 0.2417956},   {2, 2, 1, 2, 2, 1, 4, 4, 1, 0.2384136},
                 {3, 0, 1, 3, 0, 1, 2, 0, 1, 0.1682088},   {3, 0, 1, 3, 0, 1, 6, 0, 1, 0.2370879},
                 {3, 3, 1, 3, 3, 1, 6, 6, 1, 0.2548006},   {1, 1, 1, 1, 0, 1, 2, 2, 1, 0.0}};
    for (const auto& c : cases)
        EXPECT_NEAR(Real_Gaunt(c.l1, c.m1, c.p1, c.l2, c.m2, c.p2, c.L, c.M, c.P), c.g, 2e-6)
            << c.l1 << c.m1 << c.l2 << c.m2 << " " << c.L << c.M;
}

TEST(Orbital_Form_Factors, OrbitalDensitiesAgreeWithTheirDirectFourierTransform) {
    for (const Orbital& o : orbitals)
        for (const std::array<double, 3>& u : {std::array<double, 3>{1, 0, 0}, {0.3, -0.5, 0.8}})
            for (float s : {0.15f, 0.4f}) {
                // The direction (0.3, -0.5, 0.8) has length 0.99 rather than 1, so agreement also
                // requires the library to use the direction alone.
                put(o);
                float fr = 0, fi = 0;
                Multipole_Form_Factor_Plain(1, 1, s * s, {static_cast<float>(u[0]), static_cast<float>(u[1]), static_cast<float>(u[2])}, fr, fi);
                const std::complex<double> want = 0.269542 * direct(o, 4.0 * Pi * s, u);
                EXPECT_NEAR(fr, want.real(), 2e-4) << keyword(o.l) << " s " << s;
                // Both factors of the density have the same l and hence the same parity. The
                // library must return an exact zero, whereas the numerical sum only comes close to
                // it.
                EXPECT_EQ(fi, 0.0f);
                EXPECT_NEAR(want.imag(), 0.0, 1e-6);   // a centrosymmetric density
            }
}

TEST(Orbital_Form_Factors, SingleLobeOfAPOrbitalAndTheZeroScatteringVector) {
    // Only the 1+ component, directed along x, is present. Its amplitude of 2.5 is normalised
    // away.
    Orbital o{1, 2, 3.0f, 0.9f, {2.5f, 0.0f, 0.0f}, {0.0f, 0.0f}};
    put(o);
    const float s2 = 0.09f, Q = static_cast<float>(4.0 * Pi * 0.3);
    std::vector<float> J(2), dJ(2);
    Hydrogen_Orbital_Jl(2, 1, 2, 3.0f, Q, J, dJ);
    float fr, fi;
    P_Orbital_Form_Factor(1, 1, s2, {1, 0, 0}, fr, fi);
    // The density of one p lobe transforms to J0 - 2 P2(cos g) J2, where g is the angle between
    // lobe and Q. Along the lobe P2 = 1 gives J[0] - 2 J[1]; across it P2 = -1/2 gives J[0] +
    // J[1], as checked next. This function returns the value without the factor 0.269542.
    EXPECT_NEAR(fr, 0.9 * (J[0] - 2.0 * J[1]), 1e-5);
    for (const odx::Vec3& u : {odx::Vec3{0, 1, 0}, odx::Vec3{0, 0, 2}}) {
        P_Orbital_Form_Factor(1, 1, s2, u, fr, fi);
        EXPECT_NEAR(fr, 0.9 * (J[0] + J[1]), 1e-5);
    }
    for (const Orbital& x : orbitals) {
        put(x);
        float f0 = 0;
        // At s2 = 0 the transform is the integral of the density, so shape, phases and direction
        // drop out and only the occupancy is left.
        Multipole_Form_Factor_Plain(1, 1, 0.0f, {0.2f, 0.4f, 0.1f}, f0, fi);
        EXPECT_NEAR(f0, 0.269542 * x.occ, 1e-6) << keyword(x.l);
    }
}

TEST(Orbital_Form_Factors, DerivativesAgreeWithCentralDifferencesAndUnrefinedSlotsAreCleared) {
    for (const Orbital& o : orbitals) {
        put(o);
        const odx::Vec3 u{0.3f, -0.5f, 0.8f};
        const float s2 = 0.05f;
        // The fill value shows up in the comparisons if the call fails to write an entry.
        std::vector<float> dfr(64, 7.0f), dfi(64, 7.0f);
        float fr, fi;
        Multipole_Form_Factor(1, 1, s2, u, fr, fi, dfr, dfi);
        const int last = 21 + 4 * o.l;
        for (int s = 19; s <= last; ++s) {
            // The even slots from 22 up to the charge are phases in degrees. A step of 0.05
            // degrees is about 0.0009 radian, close to the 1e-3 used elsewhere; 1e-3 degrees would
            // be lost in float rounding.
            const float h = s == 19 ? 1e-3f : (s >= 22 && s < last && (s - 22) % 2 == 0) ? 0.05f : 1e-3f;
            auto& v = Atom_Records[0].Atom_Parameter_Table[static_cast<std::size_t>(s - 1)];
            const float x = v;
            float fp, fm, t;
            v = x + h;
            Multipole_Form_Factor_Plain(1, 1, s2, u, fp, t);
            v = x - h;
            Multipole_Form_Factor_Plain(1, 1, s2, u, fm, t);
            // Put back before the next slot, since v refers to the global table and a leftover
            // shift would spoil all later differences.
            v = x;
            EXPECT_NEAR(dfr[s - 1], (fp - fm) / (2 * h), 2e-3 * std::max(1.0f, std::abs(dfr[s - 1])) + 2e-5)
                << keyword(o.l) << " slot " << s;
        }
        EXPECT_EQ(dfi, std::vector<float>(64, 0.0f));
        // Index 21 is slot 22. dfr still holds the derivative from the first call, so the zero
        // expected below must be written by the second one.
        Atom_Numbers[0][21] = 0;   // the first phase no longer refined
        Multipole_Form_Factor(1, 1, s2, u, fr, fi, dfr, dfi);
        EXPECT_EQ(dfr[21], 0.0f);
        // Only one array given: no derivatives.
        std::vector<float> only(64, 3.0f);
        Multipole_Form_Factor(1, 1, s2, u, fr, fi, only, {});
        EXPECT_EQ(only, std::vector<float>(64, 0.0f));
    }
}

TEST(Orbital_Form_Factors, PhasesAreFoldedAndScalingAmplitudesChangesNothing) {
    Orbital o = orbitals[1];
    // Two full turns are removed and the sign is kept: 725 - 720 = 5 and -725 + 720 = -5, not 355.
    // The folded values are written back to the atom table, where the test reads them after the
    // call.
    o.phi[0] = 725.0f;
    o.phi[1] = -725.0f;
    put(o);
    float f1, fi;
    Multipole_Form_Factor_Plain(1, 1, 0.1f, {0.1f, 0.7f, -0.2f}, f1, fi);
    EXPECT_FLOAT_EQ(Atom_Records[0].Atom_Parameter_Table[21], 5.0f);
    EXPECT_FLOAT_EQ(Atom_Records[0].Atom_Parameter_Table[23], -5.0f);
    Orbital p = orbitals[1];
    p.phi[0] = 5.0f;
    p.phi[1] = -5.0f;
    // A common factor of 3 cancels in the norm, so p describes the same density as o with its
    // phases already folded.
    for (float& a : p.A) a *= 3.0f;
    put(p);
    float f2;
    Multipole_Form_Factor_Plain(1, 1, 0.1f, {0.1f, 0.7f, -0.2f}, f2, fi);
    EXPECT_NEAR(f1, f2, 1e-6);
}

TEST(Orbital_Form_Factors, ZeroNormAndUnknownKeywordsGiveDefinedResults) {
    Orbital o = orbitals[0];
    o.A = {0.0f, 0.0f, 0.0f};
    put(o);
    std::vector<float> dfr(64, 1.0f), dfi(64, 1.0f);
    // Non-zero starting values prove that the zeros checked below come from the call.
    float fr = 5, fi = 5;
    ::testing::internal::CaptureStdout();
    Multipole_Form_Factor(1, 1, 0.1f, {1, 0, 0}, fr, fi, dfr, dfi);
    const std::string screen = ::testing::internal::GetCapturedStdout();
    // The library's error message on unit 6 (its console body here), and the run goes on.
    EXPECT_NE(screen.find(" => Message Error: Zero norm of an orbital, nothing is calculated\n"), std::string::npos)
        << screen;
    EXPECT_EQ(fr, 0.0f);
    EXPECT_EQ(fi, 0.0f);
    EXPECT_EQ(dfr, std::vector<float>(64, 0.0f));
    // One derivative array alone: the model runs without derivatives, the array ends all zero.
    put(orbitals[0]);
    std::vector<float> only(64, 1.0f);
    fr = fi = 0.0f;
    Multipole_Form_Factor(1, 1, 0.1f, {1, 0, 0}, fr, fi, only, {});
    EXPECT_NE(fr, 0.0f);
    EXPECT_EQ(only, std::vector<float>(64, 0.0f));
    // No model answers to this keyword, so the outputs keep what the caller put in: zero stays
    // zero here.
    Atom_Records[0].Typ = "OCTU";
    fr = fi = 0.0f;
    Multipole_Form_Factor(1, 1, 0.1f, {1, 0, 0}, fr, fi, dfr, dfi);
    EXPECT_EQ(fr, 0.0f);
    // The plain variant also leaves the 2 in place but still applies its final factor, which gives
    // 2 * 0.269542.
    fr = 2.0f;
    Multipole_Form_Factor_Plain(1, 1, 0.1f, {1, 0, 0}, fr, fi);
    EXPECT_FLOAT_EQ(fr, 2.0f * 0.269542f);
}

// A MULT atom: core, l = 0 and l = 1..4 terms with their powers (ns1 ns2 n1..n4).
void put_multipoles(const std::array<float, 32>& slots, const std::array<int, 6>& powers) {
    Reset_Atom_Records();
    Reset_Parameter_Numbers();
    Atom_Records[0].Typ = "MULT";
    Atom_Records[0].Spc = 1;
    Multipole_Records[0].Radial_Exponents = powers;
    for (int k = 0; k < 32; ++k) {
        // The 32 values occupy slots 19 to 50, each numbered like its slot.
        Atom_Records[0].Atom_Parameter_Table[static_cast<std::size_t>(18 + k)] = slots[static_cast<std::size_t>(k)];
        Atom_Numbers[0][static_cast<std::size_t>(18 + k)] = 19 + k;
    }
}

// Direct Fourier transform of the expanded density: each term z^(n+3)/(n+2)! r^n exp(-zr)
// times its populations of the density harmonics.
std::complex<double> direct_multipoles(const std::array<float, 32>& p, const std::array<int, 6>& n, double Q,
                                       const std::array<double, 3>& u) {
    struct Term {
        int l, power;
        double z;
        std::vector<double> pop;   // m = -l..l
    };
    // The core and the l = 0 term are each a population followed by an exponent. Dividing by a0
    // converts the exponent to inverse angstroms.
    std::vector<Term> terms{{0, n[0], p[1] / a0, {p[0]}}, {0, n[1], p[3] / a0, {p[2]}}};
    // Each block for l holds 2l + 1 populations and then the exponent, so it takes 2l + 2 entries.
    // The blocks start at 4, 8, 14 and 22, and the last exponent is p[31]. The powers for l = 1..4
    // are n[2] to n[5].
    int first = 4;
    for (int l = 1; l <= 4; ++l) {
        Term t{l, n[static_cast<std::size_t>(l + 1)], p[static_cast<std::size_t>(first + 2 * l + 1)] / a0, {}};
        for (int m = -l; m <= l; ++m) t.pop.push_back(p[static_cast<std::size_t>(first + l + m)]);
        terms.push_back(t);
        first += 2 * l + 2;
    }
    const int nr = 1000;
    // With the smallest exponent used, 3.5 / a0 = 6.6 per angstrom, the density has fallen by
    // exp(-40) at 6 angstroms.
    const double rmax = 6.0, h = rmax / nr;
    const double un = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    std::complex<double> F = 0.0;
    const int nt = 24, np = 64;
    // Gauss-Legendre nodes in cos(theta): the harmonics integrate exactly.
    std::vector<double> gl_x(nt), gl_w(nt);
    for (int i = 0; i < nt; ++i) {
        // A start value close to the i-th root of the Legendre polynomial of degree nt, which
        // Newton steps then refine. After the recurrence p1 holds the polynomial of degree nt and
        // p0 the one below it; dp is the derivative formed from both.
        double z = std::cos(Pi * (i + 0.75) / (nt + 0.5)), dp = 1.0;
        for (int it = 0; it < 100; ++it) {
            double p0 = 1.0, p1 = z;
            for (int k = 2; k <= nt; ++k) {
                const double p2 = ((2.0 * k - 1.0) * z * p1 - (k - 1.0) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            dp = nt * (z * p1 - p0) / (z * z - 1.0);
            z -= p1 / dp;
        }
        gl_x[static_cast<std::size_t>(i)] = z;
        // Standard Gauss weight. It already covers the integration over cos(theta), so no
        // sin(theta) appears in the sum below.
        gl_w[static_cast<std::size_t>(i)] = 2.0 / ((1.0 - z * z) * dp * dp);
    }
    for (const Term& t : terms) {
        // Mirrors the rule checked at the end of the multipole test: a term without a positive
        // exponent contributes nothing.
        if (t.z <= 0) continue;
        std::vector<double> rad(nr + 1);
        for (int i = 0; i <= nr; ++i) {
            const double r = i * h, w = (i == 0 || i == nr) ? 1.0 : (i % 2 ? 4.0 : 2.0);
            // tgamma(power + 3) is (power + 2)!, which makes the integral of the radial part times
            // r^2 equal to 1. For power 0 the prefactor is z^3 / 2.
            rad[i] = w * h / 3.0 * std::pow(t.z, t.power + 3) / std::tgamma(t.power + 3) * std::pow(r, t.power) *
                     std::exp(-t.z * r) * r * r;
        }
        for (int it = 0; it < nt; ++it) {
            const double theta = std::acos(gl_x[static_cast<std::size_t>(it)]), wt = gl_w[static_cast<std::size_t>(it)];
            for (int ip = 0; ip < np; ++ip) {
                const double phi = 2.0 * Pi * ip / np, w = wt * 2.0 * Pi / np;
                const odx::Vec3 d{static_cast<float>(std::sin(theta) * std::cos(phi)),
                                  static_cast<float>(std::sin(theta) * std::sin(phi)), static_cast<float>(std::cos(theta))};
                double ang = 0.0;
                for (int m = -t.l; m <= t.l; ++m)
                    ang += t.pop[static_cast<std::size_t>(m + t.l)] * odx::Normalised_Real_Harmonic(t.l, std::abs(m), m < 0 ? -1 : 1, d);
                // Skips the costly radial sum, mainly for terms whose populations are all zero.
                if (ang == 0.0) continue;
                const double c = (d[0] * u[0] + d[1] * u[1] + d[2] * u[2]) / un;
                std::complex<double> radial = 0.0;
                for (int i = 0; i <= nr; ++i) radial += rad[i] * std::exp(std::complex<double>(0, Q * i * h * c));
                F += w * ang * radial;
            }
        }
    }
    return F;
}

TEST(Multipole_Expansion, FormFactorIsTheFourierTransformOfTheExpandedDensity) {
    std::array<float, 32> p{};
    // core, l=0; l=1 (3) + Zed; l=2 (5) + Zed; l=3 (7) + Zed; l=4 (9) + Zed
    const float vals[32] = {0.8f, 5.0f, 0.3f, 3.5f,                                 // 19-22
                            0.2f, -0.4f, 0.1f, 4.0f,                                // 23-26
                            0.3f, -0.2f, 0.5f, 0.1f, -0.3f, 4.5f,                   // 27-32
                            0.1f, 0.2f, -0.1f, 0.3f, 0.05f, -0.2f, 0.1f, 5.0f,      // 33-40
                            0.1f, -0.1f, 0.2f, 0.05f, 0.3f, -0.2f, 0.1f, 0.15f, -0.05f, 5.5f};   // 41-50
    std::copy(std::begin(vals), std::end(vals), p.begin());
    const std::array<int, 6> powers{0, 2, 2, 2, 3, 4};
    // At s = 0 the harmonics with l > 0 integrate to zero, so only the populations 0.8 and 0.3
    // count and the result is 0.269542 * 1.1. At s = 0.45 the odd l = 1 and l = 3 terms give an
    // imaginary part, which is why both parts are compared.
    put_multipoles(p, powers);
    for (const std::array<double, 3>& u : {std::array<double, 3>{0.3, -0.5, 0.8}, {1, 0, 0}})
        for (float s : {0.0f, 0.45f}) {
            float fr, fi;
            Multipole_Form_Factor_Plain(1, 1, s * s, {static_cast<float>(u[0]), static_cast<float>(u[1]), static_cast<float>(u[2])}, fr, fi);
            const std::complex<double> want = 0.269542 * direct_multipoles(p, powers, 4.0 * Pi * s, u);
            EXPECT_NEAR(fr, want.real(), 3e-4) << s;
            EXPECT_NEAR(fi, want.imag(), 3e-4) << s;
        }
    // Derivatives of both parts against central differences.
    const odx::Vec3 u{0.3f, -0.5f, 0.8f};
    std::vector<float> dfr(64), dfi(64);
    float fr, fi;
    Multipole_Form_Factor(1, 1, 0.04f, u, fr, fi, dfr, dfi);
    for (int s = 19; s <= 50; ++s) {
        auto& x = Atom_Records[0].Atom_Parameter_Table[static_cast<std::size_t>(s - 1)];
        const float x0 = x, h = 1e-3f;
        float rp, ip, rm, im;
        x = x0 + h;
        Multipole_Form_Factor_Plain(1, 1, 0.04f, u, rp, ip);
        x = x0 - h;
        Multipole_Form_Factor_Plain(1, 1, 0.04f, u, rm, im);
        // The table entry is global and must be restored before the next slot is shifted.
        x = x0;
        EXPECT_NEAR(dfr[s - 1], (rp - rm) / (2 * h), 2e-3) << "slot " << s;
        EXPECT_NEAR(dfi[s - 1], (ip - im) / (2 * h), 2e-3) << "slot " << s;
    }
    // A non-positive exponent removes its term: only the core is left.
    std::array<float, 32> core{};
    core[0] = 1.2f;
    core[1] = 4.0f;
    put_multipoles(core, powers);
    Multipole_Form_Factor_Plain(1, 1, 0.09f, u, fr, fi);
    const float Q = static_cast<float>(4.0 * Pi * 0.3);
    const double z = 4.0 / a0;
    // <j0> = z^4 / (z^2 + Q^2)^2 for n = 0; 4 pi times the density harmonic of order 0 is 1.
    EXPECT_NEAR(fr, 0.269542 * 1.2 * std::pow(z, 4) / std::pow(z * z + Q * Q, 2), 1e-5);
    EXPECT_EQ(fi, 0.0f);
}

// Hybrid s-p orbital: slots 19-28 and the record (np, ns, model).
struct Hybrid {
    std::array<float, 10> slots;   // Occ A11+ A11- P11- A10+ P10+ A00+ P00+ Zp Zs
    std::array<int, 3> record;
};

// Here n is the power of r itself, not one more than it: the integral of r^(2n + 2) exp(-2zr) is
// (2n + 2)! / (2z)^(2n + 3), and the root of its inverse is the prefactor.
double slater(int n, double z, double r) {
    return std::sqrt(std::pow(2.0 * z, 2 * n + 3) / std::tgamma(2 * n + 3)) * std::pow(r, n) * std::exp(-z * r);
}

// Direct Fourier transform of |R_p (sum c y1m) + R_s c00 y00|^2.
std::complex<double> direct_hybrid(const Hybrid& o, double Q, const std::array<double, 3>& u) {
    const auto& p = o.slots;
    // One norm covers the three p amplitudes and the s amplitude, so their ratios set the mixing
    // and slot 19 alone sets the total.
    const double N = std::sqrt(p[1] * p[1] + p[2] * p[2] + p[4] * p[4] + p[6] * p[6]);
    const auto c = [&](double A, double ph) { return A / N * std::exp(std::complex<double>(0, ph * Pi / 180.0)); };
    const std::complex<double> c1 = c(p[1], 0), c2 = c(p[2], p[3]), c3 = c(p[4], p[5]), c0 = c(p[6], p[7]);
    // A negative third record entry selects Slater functions, otherwise hydrogen-like ones are
    // used. The exponents enter slater directly in inverse angstroms, while R divides its charge
    // by a0.
    const bool sl = o.record[2] < 0;
    const int np = o.record[0], ns = o.record[1];
    const auto Rp = [&](double r) { return sl ? slater(np, p[8], r) : R(np, 1, p[8], r); };
    const auto Rs = [&](double r) { return sl ? slater(ns, p[9], r) : R(ns, 0, p[9], r); };
    const int nr = 1200, nt = 24, nph = 48;
    // The slowest decay in the cases below is 2.6 / a0 = 4.9 per angstrom, or exp(-59) at 12
    // angstroms.
    const double rmax = 12.0, h = rmax / nr;
    std::vector<double> gx(nt), gw(nt);
    for (int i = 0; i < nt; ++i) {
        double z = std::cos(Pi * (i + 0.75) / (nt + 0.5)), dp = 1.0;
        for (int it = 0; it < 100; ++it) {
            double p0 = 1.0, p1 = z;
            for (int k = 2; k <= nt; ++k) {
                const double p2 = ((2.0 * k - 1.0) * z * p1 - (k - 1.0) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            dp = nt * (z * p1 - p0) / (z * z - 1.0);
            z -= p1 / dp;
        }
        gx[static_cast<std::size_t>(i)] = z;
        gw[static_cast<std::size_t>(i)] = 2.0 / ((1.0 - z * z) * dp * dp);
    }
    // The p and s radial parts are kept apart because they differ; the density contains their
    // product, so it cannot be written as one radial table times an angular factor.
    std::vector<double> rp(nr + 1), rs(nr + 1), w(nr + 1);
    for (int i = 0; i <= nr; ++i) {
        const double r = i * h;
        rp[i] = Rp(r);
        rs[i] = Rs(r);
        w[i] = ((i == 0 || i == nr) ? 1.0 : (i % 2 ? 4.0 : 2.0)) * h / 3.0 * r * r;
    }
    const double un = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    std::complex<double> F = 0.0;
    for (int it = 0; it < nt; ++it) {
        const double theta = std::acos(gx[static_cast<std::size_t>(it)]);
        for (int ip = 0; ip < nph; ++ip) {
            const double phi = 2.0 * Pi * ip / nph, wa = gw[static_cast<std::size_t>(it)] * 2.0 * Pi / nph;
            const std::complex<double> ap = c1 * y(1, 1, 1, theta, phi) + c2 * y(1, 1, -1, theta, phi) + c3 * y(1, 0, 1, theta, phi);
            const std::complex<double> as = c0 * y(0, 0, 1, theta, phi);
            const double cg = (std::sin(theta) * std::cos(phi) * u[0] + std::sin(theta) * std::sin(phi) * u[1] +
                               std::cos(theta) * u[2]) / un;
            for (int i = 0; i <= nr; ++i) {
                // Sums the amplitudes before squaring. The s-p cross term is odd under inversion
                // and is the source of the imaginary part.
                const double rho = std::norm(rp[i] * ap + rs[i] * as);
                F += wa * w[i] * rho * std::exp(std::complex<double>(0, Q * i * h * cg));
            }
        }
    }
    return static_cast<double>(p[0]) * F;
}

void put_hybrid(const Hybrid& o) {
    Reset_Atom_Records();
    Reset_Parameter_Numbers();
    Atom_Records[0].Typ = "DISP";
    Atom_Records[0].Spc = 1;
    // The order is np, ns, model, and the three remaining entries are not needed by this atom
    // type.
    Multipole_Records[0].Radial_Exponents = {o.record[0], o.record[1], o.record[2], 0, 0, 0};
    for (int k = 0; k < 10; ++k) {
        Atom_Records[0].Atom_Parameter_Table[static_cast<std::size_t>(18 + k)] = o.slots[static_cast<std::size_t>(k)];
        Atom_Numbers[0][static_cast<std::size_t>(18 + k)] = 19 + k;
    }
}

TEST(SP_Hybrid, FormFactorIsTheFourierTransformOfTheHybridDensity) {
    const Hybrid cases[] = {{{0.9f, 0.6f, -0.3f, 40.0f, 0.5f, 120.0f, 0.7f, 30.0f, 3.2f, 2.6f}, {2, 2, 0}},
                            {{1.1f, 0.2f, 0.5f, -60.0f, 0.4f, 200.0f, 0.9f, 75.0f, 4.0f, 3.0f}, {2, 1, -1}}};
    for (const Hybrid& o : cases) {
        // The first case takes the hydrogen-like branch with np = ns = 2, the second the Slater
        // branch. At s = 0 s and p are orthogonal, so the result is 0.269542 times the occupancy,
        // 0.243 for the first case.
        put_hybrid(o);
        for (const std::array<double, 3>& u : {std::array<double, 3>{0.3, -0.5, 0.8}, {0, 1, 0}})
            for (float s : {0.0f, 0.25f}) {
                float fr, fi;
                Multipole_Form_Factor_Plain(1, 1, s * s, {static_cast<float>(u[0]), static_cast<float>(u[1]), static_cast<float>(u[2])}, fr, fi);
                const std::complex<double> want = 0.269542 * direct_hybrid(o, 4.0 * Pi * s, u);
                EXPECT_NEAR(fr, want.real(), 3e-4) << o.record[2] << " s " << s;
                EXPECT_NEAR(fi, want.imag(), 3e-4) << o.record[2] << " s " << s;
            }
        const odx::Vec3 u{0.3f, -0.5f, 0.8f};
        std::vector<float> dfr(64), dfi(64);
        float fr, fi;
        Multipole_Form_Factor(1, 1, 0.05f, u, fr, fi, dfr, dfi);
        for (int slot = 19; slot <= 28; ++slot) {
            auto& x = Atom_Records[0].Atom_Parameter_Table[static_cast<std::size_t>(slot - 1)];
            // Slots 22, 24 and 26 are phases in degrees and need the larger step for the
            // difference to rise above float rounding.
            const float x0 = x, h = (slot == 22 || slot == 24 || slot == 26) ? 0.05f : 1e-3f;
            float rp, ip, rm, im;
            x = x0 + h;
            Multipole_Form_Factor_Plain(1, 1, 0.05f, u, rp, ip);
            x = x0 - h;
            Multipole_Form_Factor_Plain(1, 1, 0.05f, u, rm, im);
            // Restored for the same reason as in the other derivative loops: the next slot must
            // start from the unshifted model.
            x = x0;
            EXPECT_NEAR(dfr[slot - 1], (rp - rm) / (2 * h), 2e-3) << o.record[2] << " slot " << slot;
            EXPECT_NEAR(dfi[slot - 1], (ip - im) / (2 * h), 2e-3) << o.record[2] << " slot " << slot;
        }
    }
}

}  // namespace
}  // namespace korvane
