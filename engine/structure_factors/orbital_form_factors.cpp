/*
 * Computes the complex form factor fr + i fi of non-spherical atoms for a scattering direction u
 * and a value s2, with derivatives by the atom's parameter slots. Multipole_Form_Factor chooses a
 * model from the record's Typ: one p, d or f orbital, an s-p hybrid, or a sum of populated
 * multipoles. Each model combines an angular part with radial integrals, and the orbital models
 * take Gaunt coefficients from tables that are built by quadrature on first use and then kept. The
 * orbital models also write their phases, folded, back into Atom_Records. The dispatcher finally
 * clears derivatives of unnumbered parameters in slots 19 to 32 and applies one common scale
 * factor.
 */
#include "structure_factors/orbital_form_factors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "math/integer_utilities.h"
#include "reflections/radial_integrals.h"
#include "reflections/spherical_harmonics.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/run_log.h"
#include "structure_factors/radial_functions.h"
#include "structure_factors/species_table.h"

namespace korvane {
namespace {

constexpr double Pi = 3.141592653589793;
constexpr float Deg = 0.017453292f;

// One real harmonic of order l and index m >= 0; p = 1 or -1 picks the partner of a +m/-m pair,
// and m = 0 occurs with p = 1 alone.
struct Harmonic {
    int l = 0, m = 0, p = 1;
};

// Gauss-Legendre nodes and weights on [-1, 1].
void gauss_legendre(int n, std::vector<double>& x, std::vector<double>& w) {
    x.assign(static_cast<std::size_t>(n), 0.0);
    w.assign(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        // Starting guess for Newton's method, close enough that each i converges to its own root,
        // in descending order: for n = 16 and i = 0 it is cos(0.1428) = 0.9898, next to the root
        // 0.9894.
        double z = std::cos(Pi * (i + 0.75) / (n + 0.5)), dp = 1.0;
        for (int it = 0; it < 100; ++it) {
            double p0 = 1.0, p1 = z;
            for (int k = 2; k <= n; ++k) {
                // Three-term recurrence of the Legendre polynomials; after the loop p1 holds
                // P_n(z) and p0 holds P_(n-1)(z), which the derivative below needs.
                const double p2 = ((2.0 * k - 1.0) * z * p1 - (k - 1.0) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            // P_n' from P_n and P_(n-1). The division holds because the roots lie strictly inside
            // (-1, 1).
            dp = n * (z * p1 - p0) / (z * z - 1.0);
            const double dz = p1 / dp;
            z -= dz;
            if (std::abs(dz) < 1e-15) break;
        }
        x[static_cast<std::size_t>(i)] = z;
        w[static_cast<std::size_t>(i)] = 2.0 / ((1.0 - z * z) * dp * dp);
    }
}

// Sphere quadrature exact for the products of three harmonics up to order 6.
struct Sphere_Grid {
    std::vector<odx::Vec3> dir;
    std::vector<double> weight;
    Sphere_Grid() {
        std::vector<double> x, w;
        // A 16-point rule integrates polynomials in cos(theta) up to degree 31, and 32 equal steps
        // in phi integrate angular frequencies up to 31. The largest product needed here, two f
        // harmonics with one of order 6, has degree 12.
        gauss_legendre(16, x, w);
        const int nphi = 32;
        for (std::size_t i = 0; i < x.size(); ++i)
            for (int j = 0; j < nphi; ++j) {
                const double st = std::sqrt(1.0 - x[i] * x[i]), ph = 2.0 * Pi * j / nphi;
                dir.push_back({static_cast<float>(st * std::cos(ph)), static_cast<float>(st * std::sin(ph)),
                               static_cast<float>(x[i])});
                // The Legendre weights sum to 2 and the phi steps to 2 pi, so the 512 weights add
                // up to 4 pi, the area of the unit sphere.
                weight.push_back(w[i] * 2.0 * Pi / nphi);
            }
    }
};

// The grid is built at the first call and shared by later ones.
const Sphere_Grid& grid() {
    static const Sphere_Grid g;
    return g;
}

// The orbital's components in parameter order: lm+ and lm- from m = l down, then l0+.
std::vector<Harmonic> components(int l) {
    // The position in this list fixes the parameter slots through amplitude_slot and phase_slot,
    // so the order must not change. For l = 1 it gives 11+, 11-, 10+; in general there are 2l + 1
    // entries.
    std::vector<Harmonic> c;
    for (int m = l; m >= 1; --m) {
        c.push_back({l, m, 1});
        c.push_back({l, m, -1});
    }
    c.push_back({l, 0, 1});
    return c;
}

// The harmonics LM of the even orders 2 .. 2l.
std::vector<Harmonic> density_harmonics(int l) {
    std::vector<Harmonic> h;
    // The product of two harmonics of the same l has even parity and no order above 2l, so the
    // other orders have zero coefficients. Order 0 is left out because orbital adds it as D0. The
    // list has 5 entries for l = 1, 14 for l = 2 and 27 for l = 3.
    for (int L = 2; L <= 2 * l; L += 2) {
        h.push_back({L, 0, 1});
        for (int M = 1; M <= L; ++M) {
            h.push_back({L, M, 1});
            h.push_back({L, M, -1});
        }
    }
    return h;
}

// Gaunt coefficients G[i][j][q] of components i, j and density harmonic q of order l.
struct Gaunt_Table {
    std::vector<Harmonic> comp, lm;
    std::vector<float> G;   // (i * nc + j) * nlm + q
    float at(std::size_t i, std::size_t j, std::size_t q) const { return G[(i * comp.size() + j) * lm.size() + q]; }
};

// Returns the table of order l, filling it at the first request. l must lie in 0..3, the size of
// the static arrays.
const Gaunt_Table& gaunt_table(int l) {
    static std::array<Gaunt_Table, 4> tables;
    static std::array<bool, 4> made{};
    Gaunt_Table& t = tables[static_cast<std::size_t>(l)];
    if (made[static_cast<std::size_t>(l)]) return t;
    t.comp = components(l);
    t.lm = density_harmonics(l);
    const std::size_t nc = t.comp.size(), nq = t.lm.size();
    t.G.assign(nc * nc * nq, 0.0f);
    for (std::size_t i = 0; i < nc; ++i)
        for (std::size_t j = 0; j < nc; ++j)
            for (std::size_t q = 0; q < nq; ++q) {
                const auto& a = t.comp[i];
                const auto& b = t.comp[j];
                const auto& c = t.lm[q];
                t.G[(i * nc + j) * nq + q] = static_cast<float>(Real_Gaunt(a.l, a.m, a.p, b.l, b.m, b.p, c.l, c.m, c.p));
            }
    // Set after the table is complete, since the early return above hands it out without another
    // check.
    made[static_cast<std::size_t>(l)] = true;
    return t;
}

float fact(int n) { return static_cast<float>(odx::Integer_Factorial(n)); }
long odx_factorial(int n) { return odx::Integer_Factorial(n); }
float Slater_Integral(int n, int l, float z, float Q) { return odx::Slater_Bessel_Integral(n, l, z, Q); }

// Slots count from 1, so array accesses subtract 1. Component 0 has an amplitude in slot 20 and no
// phase; later ones take pairs, 21 and 22 for c = 1, 23 and 24 for c = 2.
int amplitude_slot(int c) { return c == 0 ? 20 : 21 + 2 * (c - 1); }
int phase_slot(int c) { return 22 + 2 * (c - 1); }   // c >= 1
// First slot after the last amplitude and phase pair: for l = 1 the pairs end at 24 and Zeff is
// 25; for l = 2 it is 29, for l = 3 it is 33.
int zeff_slot(int l) { return 21 + 4 * l; }

// The library's error box (the run goes on), its error block echoed to unit 6.
void orbital_error(std::string_view text) { Show_Error_Message(text, 6); }

// Radial integrals <j_2k>, k = 0..l, and their derivatives by Zeff.
bool radial_integrals(int pattern, int atom, int l, float s2, float zeff, std::span<float> J, std::span<float> dJ) {
    const Atom_Record& ar = Atom_Records[static_cast<std::size_t>(atom - 1)];
    // An Spc outside the records gives n = 0 and so the tabulated branch.
    const int n = ar.Spc >= 1 && ar.Spc <= NATS ? Multipole_Records[static_cast<std::size_t>(ar.Spc - 1)].Radial_Exponents[1] : 0;
    const float Q = static_cast<float>(12.566370614359172 * std::sqrt(static_cast<double>(s2)));
    if (n > l) {
        Hydrogen_Orbital_Jl(n, l, 2 * l, zeff, Q, J, dJ);
    } else if (n < 0) {
        Slater_Orbital_Jl(-n, 2 * l, zeff, Q, J, dJ);
    } else {
        // Tabulated species are stored as negative entries: -3 selects species 3, while zero or a
        // positive entry fails the range test and ends in the error.
        const int sp = -Atom_Species_Index[static_cast<std::size_t>(pattern - 1)][static_cast<std::size_t>(atom - 1)][1];
        if (sp < 1 || sp > N_SPE) {
            orbital_error(" No tabulated radial integrals for the orbital of atom " + ar.Atom +
                          ": give a hydrogen-like or Slater radial model");
            return false;
        }
        Species_Jl_Values(pattern, sp, s2, J, dJ);
    }
    return true;
}

// Form factor of a single orbital whose components are mixed with amplitudes and phases. Its
// density holds even orders alone, so fi is 0 and dfi is not written on a normal return. dfr is
// written just in the slots this orbital uses, so the caller clears both arrays beforehand.
void orbital(int l, int pattern, int atom, float s2, const odx::Vec3& u, float& fr, float& fi, std::span<float> dfr,
             std::span<float> dfi) {
    const bool der = !dfr.empty() && !dfi.empty() && dfr.size() >= static_cast<std::size_t>(zeff_slot(l));
    // A reference into the record, not a copy: the folding below changes the stored phases.
    auto& v = Atom_Records[static_cast<std::size_t>(atom - 1)].Atom_Parameter_Table;
    const Gaunt_Table& t = gaunt_table(l);
    const std::size_t nc = t.comp.size(), nq = t.lm.size();
    // 1. Phases folded into (-360, 360) and stored back.
    std::vector<float> A(nc), phi(nc, 0.0f);
    for (std::size_t c = 0; c < nc; ++c) {
        A[c] = v[static_cast<std::size_t>(amplitude_slot(static_cast<int>(c)) - 1)];
        if (c == 0) continue;
        float& p = v[static_cast<std::size_t>(phase_slot(static_cast<int>(c)) - 1)];
        // fmod keeps the sign, so 725 becomes 5 and -370 becomes -10; the cosines and sines below
        // are unaffected.
        p = std::fmod(p, 360.0f);
        phi[c] = p * Deg;
    }
    fi = 0.0f;
    // 2, 3. Norm and normalised amplitudes.
    float N2 = 0.0f;
    for (float a : A) N2 += a * a;
    const float N = std::sqrt(N2);
    // The amplitudes are divided by N next, so a vanishing norm must stop here. The derivatives
    // are cleared too, to keep them consistent with the zero value.
    if (N <= 1.0e-5f) {
        orbital_error("Zero norm of an orbital, nothing is calculated");
        fr = 0.0f;
        std::fill(dfr.begin(), dfr.end(), 0.0f);
        std::fill(dfi.begin(), dfi.end(), 0.0f);
        return;
    }
    std::vector<float> a(nc);
    // Only the ratios of the amplitudes matter after this: 3, 4, 0 have N = 5 and become 0.6, 0.8,
    // 0.
    for (std::size_t c = 0; c < nc; ++c) a[c] = A[c] / N;
    // 4. Angular coefficients and their gradients by a_m and by the phases (per degree).
    std::vector<float> D(nq, 0.0f), dDa(nq * nc, 0.0f), dDp(nq * nc, 0.0f);
    // D[q] is the weight of density harmonic q: squares a_i^2 G_iiq plus interference 2 a_i a_j
    // cos(phi_i - phi_j) G_ijq for each pair.
    for (std::size_t q = 0; q < nq; ++q)
        for (std::size_t i = 0; i < nc; ++i) {
            D[q] += a[i] * a[i] * t.at(i, i, q);
            dDa[q * nc + i] += 2.0f * a[i] * t.at(i, i, q);
            for (std::size_t j = 0; j < nc; ++j) {
                if (j == i) continue;
                const float g = t.at(i, j, q);
                if (g == 0.0f) continue;
                const float cs = std::cos(phi[i] - phi[j]), sn = std::sin(phi[i] - phi[j]);
                // The value takes each pair once, with j > i, whereas the gradients below take
                // every j != i, because a pair contributes to the derivatives of both its members.
                if (j > i) D[q] += 2.0f * a[i] * a[j] * cs * g;
                dDa[q * nc + i] += 2.0f * a[j] * cs * g;
                // The cosine is even in the phase difference, so -sin(phi_i - phi_j) is right for
                // either member of the pair. Deg converts the slope from radians to degrees, the
                // unit of the stored phase.
                dDp[q * nc + i] += -Deg * 2.0f * a[i] * a[j] * sn * g;
            }
        }
    float suma2 = 0.0f;
    for (float x : a) suma2 += x * x;
    // The two constants multiply to 1/(4 pi), one from the order 0 Gaunt coefficient and one from
    // the harmonic itself. As suma2 is 1 after normalisation, the final factor 4 pi turns this
    // term into occ * J[0].
    const float D0 = suma2 * 0.28209478f * 0.2820948f;
    // 5. Radial integrals.
    std::array<float, 4> J{}, dJ{};
    const float zeff = v[static_cast<std::size_t>(zeff_slot(l) - 1)];
    if (!radial_integrals(pattern, atom, l, s2, zeff, std::span<float>(J.data(), static_cast<std::size_t>(l + 1)),
                          std::span<float>(dJ.data(), static_cast<std::size_t>(l + 1)))) {
        fr = 0.0f;
        std::fill(dfr.begin(), dfr.end(), 0.0f);
        std::fill(dfi.begin(), dfi.end(), 0.0f);
        return;
    }
    // 6-8. Harmonics of the direction, sums per order, the bracket with the signs of i^L.
    std::vector<float> y(nq);
    for (std::size_t q = 0; q < nq; ++q) y[q] = odx::Real_Spherical_Harmonic(t.lm[q].l, t.lm[q].m, t.lm[q].p, u);
    std::array<float, 4> S{};
    // Index L / 2 matches that of the radial integrals: L = 2, 4, 6 go to 1, 2, 3, and S[0] stays
    // unused because order 0 is in D0.
    for (std::size_t q = 0; q < nq; ++q) S[static_cast<std::size_t>(t.lm[q].l / 2)] += D[q] * y[q];
    // Real part of i^L for even L: +1 for 0 and 4, -1 for 2 and 6.
    const auto sign = [](int L) { return (L / 2) % 2 == 0 ? 1.0f : -1.0f; };
    float B = J[0] * D0;
    for (int L = 2; L <= 2 * l; L += 2) B += sign(L) * J[static_cast<std::size_t>(L / 2)] * S[static_cast<std::size_t>(L / 2)];
    const float occ = v[18];
    const double four_pi = 4.0 * Pi;
    fr = static_cast<float>(four_pi * occ * B);
    if (!der) return;
    // 9. Derivatives.
    dfr[18] = static_cast<float>(four_pi * B);
    // Gradients of the bracket by the normalised amplitudes and the phases. D0 is left out: its
    // gradient is proportional to a_m and the Jacobian below cancels it, as the normalised squares
    // sum to 1.
    std::vector<float> ga(nc, 0.0f), gp(nc, 0.0f);
    for (std::size_t q = 0; q < nq; ++q) {
        const float w = sign(t.lm[q].l) * J[static_cast<std::size_t>(t.lm[q].l / 2)] * y[q];
        for (std::size_t i = 0; i < nc; ++i) {
            ga[i] += w * dDa[q * nc + i];
            gp[i] += w * dDp[q * nc + i];
        }
    }
    // Zeff enters through the radial integrals alone, so B is repeated with dJ for J. With
    // tabulated integrals dJ is zero and so is this derivative.
    float dz = dJ[0] * D0;
    for (int L = 2; L <= 2 * l; L += 2) dz += sign(L) * dJ[static_cast<std::size_t>(L / 2)] * S[static_cast<std::size_t>(L / 2)];
    dfr[static_cast<std::size_t>(zeff_slot(l) - 1)] = static_cast<float>(four_pi * occ * dz);
    for (std::size_t k = 0; k < nc; ++k) {
        // Raw amplitude k through the Jacobian (delta_mk - a_m a_k) / N.
        float d = 0.0f;
        // Scaling all amplitudes together has no effect. With amplitudes 2, 0, 0, N is 2 and a is
        // 1, 0, 0: the derivative by the first is ga[0] * (1 - 1) / 2 = 0, by the second ga[1] /
        // 2.
        for (std::size_t m = 0; m < nc; ++m) d += ga[m] * ((m == k ? 1.0f : 0.0f) - a[m] * a[k]) / N;
        dfr[static_cast<std::size_t>(amplitude_slot(static_cast<int>(k)) - 1)] = static_cast<float>(four_pi * occ * d);
        if (k > 0) dfr[static_cast<std::size_t>(phase_slot(static_cast<int>(k)) - 1)] = static_cast<float>(four_pi * occ * gp[k]);
    }
}

}  // namespace

// Integral over the sphere of the product of three real harmonics, summed over the shared grid. It
// relies on the sum of the three orders staying within the degree the grid integrates exactly.
double Real_Gaunt(int l1, int m1, int p1, int l2, int m2, int p2, int L, int M, int P) {
    const Sphere_Grid& g = grid();
    double s = 0.0;
    for (std::size_t i = 0; i < g.dir.size(); ++i) {
        const auto& d = g.dir[i];
        s += g.weight[i] * static_cast<double>(odx::Real_Spherical_Harmonic(l1, m1, p1, d)) *
             odx::Real_Spherical_Harmonic(l2, m2, p2, d) * odx::Real_Spherical_Harmonic(L, M, P, d);
    }
    // Rounding, mostly from the single-precision directions, leaves small residues where the
    // integral vanishes by symmetry. Setting them to an exact 0 lets the callers skip those terms
    // with g == 0.
    return std::abs(s) < 1.0e-7 ? 0.0 : s;
}

// Each order has seven coefficients, three Gaussian pairs and a constant: k = 0 reads Form[0..6],
// k = 1 reads Form[7..13]. pattern and species count from 1 and must be valid here, since they
// index the tables directly.
void Species_Jl_Values(int pattern, int species, float s2, std::span<float> J, std::span<float> dJ) {
    const auto& c = Chemical_Species_Tables[static_cast<std::size_t>(pattern - 1)].Species[static_cast<std::size_t>(species - 1)].Form;
    for (std::size_t k = 0; k < J.size() && k < 4; ++k) {
        const std::size_t o = 7 * k;
        const float g = c[o] * std::exp(-c[o + 1] * s2) + c[o + 2] * std::exp(-c[o + 3] * s2) +
                        c[o + 4] * std::exp(-c[o + 5] * s2) + c[o + 6];
        // Orders above 0 carry a factor s2, so they vanish at s2 = 0, where just <j_0> remains.
        J[k] = k == 0 ? g : s2 * g;
    }
    // No exponent enters the tabulated values, so their derivatives by it are zero.
    std::fill(dJ.begin(), dJ.end(), 0.0f);
}

void P_Orbital_Form_Factor(int pattern, int atom, float s2, const odx::Vec3& u, float& fr, float& fi,
                           std::span<float> dfr, std::span<float> dfi) {
    // Slots 20 to 25: three amplitudes, two phases and Zeff.
    orbital(1, pattern, atom, s2, u, fr, fi, dfr, dfi);
}
void D_Orbital_Form_Factor(int pattern, int atom, float s2, const odx::Vec3& u, float& fr, float& fi,
                           std::span<float> dfr, std::span<float> dfi) {
    // Slots 20 to 29: five amplitudes, four phases and Zeff.
    orbital(2, pattern, atom, s2, u, fr, fi, dfr, dfi);
}
void F_Orbital_Form_Factor(int pattern, int atom, float s2, const odx::Vec3& u, float& fr, float& fi,
                           std::span<float> dfr, std::span<float> dfi) {
    // Slots 20 to 33: seven amplitudes, six phases and Zeff.
    orbital(3, pattern, atom, s2, u, fr, fi, dfr, dfi);
}

// Form factor of an s and a p orbital mixed coherently. The pure s and p densities are even and
// give fr; their product is odd and gives fi. Slots 20 to 26 hold amplitudes and phases, 27 the p
// exponent and 28 the s exponent. Derivatives are computed when both arrays reach slot 28.
void SP_Hybrid_Form_Factor(int atom, float s2, const odx::Vec3& u, float& fr, float& fi, std::span<float> dfr,
                           std::span<float> dfi) {
    const bool der = dfr.size() >= 28 && dfi.size() >= 28;
    const Atom_Record& ar = Atom_Records[static_cast<std::size_t>(atom - 1)];
    auto& v = Atom_Records[static_cast<std::size_t>(atom - 1)].Atom_Parameter_Table;
    for (int s : {22, 24, 26}) v[static_cast<std::size_t>(s - 1)] = std::fmod(v[static_cast<std::size_t>(s - 1)], 360.0f);
    // Amplitudes in the order 11+, 11-, 10+, 00+ with their phases (11+ has none).
    const std::array<int, 4> aslot{20, 21, 23, 25}, pslot{0, 22, 24, 26};
    std::array<float, 4> A{}, ph{};
    for (std::size_t i = 0; i < 4; ++i) {
        A[i] = v[static_cast<std::size_t>(aslot[i] - 1)];
        ph[i] = pslot[i] != 0 ? v[static_cast<std::size_t>(pslot[i] - 1)] * Deg : 0.0f;
    }
    fr = fi = 0.0f;
    float N2 = 0.0f;
    for (float x : A) N2 += x * x;
    const float N = std::sqrt(N2);
    if (N <= 1.0e-5f) {
        orbital_error("Zero norm of an orbital, nothing is calculated");
        std::fill(dfr.begin(), dfr.end(), 0.0f);
        std::fill(dfi.begin(), dfi.end(), 0.0f);
        return;
    }
    std::array<float, 4> a{};
    // One norm covers all four amplitudes, so the s and p shares add up to 1.
    for (std::size_t i = 0; i < 4; ++i) a[i] = A[i] / N;
    // p part: the l = 1 Gaunt coefficients of the single-orbital model; its component
    // order 11+, 11-, 10+ is that of a[0..2].
    const Gaunt_Table& t = gaunt_table(1);
    const std::size_t nq = t.lm.size();
    std::vector<float> D(nq, 0.0f), dDa(nq * 3, 0.0f), dDp(nq * 3, 0.0f);
    for (std::size_t q = 0; q < nq; ++q)
        for (std::size_t i = 0; i < 3; ++i) {
            D[q] += a[i] * a[i] * t.at(i, i, q);
            dDa[q * 3 + i] += 2.0f * a[i] * t.at(i, i, q);
            for (std::size_t j = 0; j < 3; ++j) {
                if (j == i) continue;
                const float g = t.at(i, j, q);
                if (g == 0.0f) continue;
                if (j > i) D[q] += 2.0f * a[i] * a[j] * std::cos(ph[i] - ph[j]) * g;
                dDa[q * 3 + i] += 2.0f * a[j] * std::cos(ph[i] - ph[j]) * g;
                dDp[q * 3 + i] += -Deg * 2.0f * a[i] * a[j] * std::sin(ph[i] - ph[j]) * g;
            }
        }
    constexpr float c00 = 0.28209478f * 0.2820948f;
    // Shares of the order 0 term, kept apart because s and p have different radial integrals. With
    // amplitudes 0, 0, 1, 1 each gets half of c00.
    const float Dp0 = (a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) * c00, Ds0 = a[3] * a[3] * c00;
    // Cross part: 2 G(00, 1M; 1M) a0 a_m cos(P_m - P0) for 11+, 11-, 10+.
    const std::array<Harmonic, 3> p1{Harmonic{1, 1, 1}, Harmonic{1, 1, -1}, Harmonic{1, 0, 1}};
    std::array<float, 3> C{}, y1{};
    for (std::size_t m = 0; m < 3; ++m) {
        // The constant is twice 0.28209478: the Gaunt coefficient of 00 with 1M, doubled because
        // the cross term occurs in both orders of the product.
        C[m] = 0.56418955f * a[3] * a[m] * std::cos(ph[m] - ph[3]);
        y1[m] = odx::Real_Spherical_Harmonic(p1[m].l, p1[m].m, p1[m].p, u);
    }
    // Radial integrals: model < 0 Slater-type, otherwise hydrogen-like.
    // Spc outside the form-factor records would read past the table.
    const auto& rec = Multipole_Records[static_cast<std::size_t>(std::clamp(ar.Spc, 1, NATS) - 1)].Radial_Exponents;
    // The signs of the first two entries are dropped; the model depends on the sign of the third
    // alone.
    const int np = std::abs(rec[0]), ns = std::abs(rec[1]);
    const bool slater = rec[2] < 0;
    const float zp = v[26], zs = v[27];
    const float Q = static_cast<float>(12.566370614359172 * std::sqrt(static_cast<double>(s2)));
    std::array<float, 2> jp{}, djp{}, j1{}, dj1{};
    std::array<float, 1> js{}, djs{};
    if (slater) {
        Slater_Orbital_Jl(np, 2, zp, Q, jp, djp);
        Slater_Orbital_Jl(ns, 0, zs, Q, js, djs);
        // Norm of r^n exp(-z r), from the integral of r^(2n+2) exp(-2 z r) = (2n+2)! /
        // (2z)^(2n+3).
        const float Ns = std::pow(2.0f * zs, static_cast<float>(ns) + 1.5f) / std::sqrt(fact(2 * ns + 2));
        const float Np = std::pow(2.0f * zp, static_cast<float>(np) + 1.5f) / std::sqrt(fact(2 * np + 2));
        // The product of the two radial functions is again of Slater form: the powers add and so
        // do the exponents.
        const float I0 = odx::Slater_Bessel_Integral(np + ns, 1, zp + zs, Q);
        // Differentiating exp(-z r) by z brings down -r, hence the same integral with one more
        // power of r.
        const float I1 = odx::Slater_Bessel_Integral(np + ns + 1, 1, zp + zs, Q);
        j1[0] = Ns * Np * I0;
        // Product rule: the norm gives (n + 1.5) / z times the value, the exponential gives -I1.
        // Near z = 0 the division is avoided and the derivative set to 0.
        dj1[0] = zp > 1.0e-4f ? (static_cast<float>(np) + 1.5f) / zp * j1[0] - Ns * Np * I1 : 0.0f;
        dj1[1] = zs > 1.0e-4f ? (static_cast<float>(ns) + 1.5f) / zs * j1[0] - Ns * Np * I1 : 0.0f;
    } else {
        Hydrogen_Orbital_Jl(np, 1, 2, zp, Q, jp, djp);
        Hydrogen_Orbital_Jl(ns, 0, 0, zs, Q, js, djs);
        Hydrogen_SP_Cross_J1(ns, zp, zs, Q, j1, dj1);
    }
    std::vector<float> y2(nq);
    float S2 = 0.0f, S1 = 0.0f;
    for (std::size_t q = 0; q < nq; ++q) {
        y2[q] = odx::Real_Spherical_Harmonic(t.lm[q].l, t.lm[q].m, t.lm[q].p, u);
        S2 += D[q] * y2[q];
    }
    for (std::size_t m = 0; m < 3; ++m) S1 += C[m] * y1[m];
    // i^2 = -1 makes the <j_2> term negative. The s density has no order 2 part, so it contributes
    // <j_0> alone.
    const float Br = jp[0] * Dp0 - jp[1] * S2 + js[0] * Ds0, Bi = j1[0] * S1;
    const double scale = 4.0 * Pi * static_cast<double>(v[18]);
    fr = static_cast<float>(scale * Br);
    fi = static_cast<float>(scale * Bi);
    if (!der) return;
    dfr[18] = static_cast<float>(4.0 * Pi * Br);
    dfi[18] = static_cast<float>(4.0 * Pi * Bi);
    // Brackets by the normalised amplitudes and by the phases (per degree).
    std::array<float, 4> gr{}, gi{}, pr{}, pi{};
    for (std::size_t i = 0; i < 3; ++i) {
        // Unlike in orbital, the order 0 terms must stay in the gradient: a change of the
        // amplitude ratio moves weight between jp[0] and js[0], which the Jacobian does not
        // cancel.
        gr[i] = jp[0] * 2.0f * a[i] * c00;
        for (std::size_t q = 0; q < nq; ++q) {
            gr[i] -= jp[1] * y2[q] * dDa[q * 3 + i];
            pr[i] -= jp[1] * y2[q] * dDp[q * 3 + i];
        }
    }
    gr[3] = js[0] * 2.0f * a[3] * c00;
    for (std::size_t m = 0; m < 3; ++m) {
        const float cs = std::cos(ph[m] - ph[3]), sn = std::sin(ph[m] - ph[3]);
        gi[m] += j1[0] * y1[m] * 0.56418955f * a[3] * cs;
        gi[3] += j1[0] * y1[m] * 0.56418955f * a[m] * cs;
        // The cross term depends on the difference P_m - P0, so the slopes by P_m and by P0 are
        // equal and opposite.
        pi[m] += -j1[0] * y1[m] * 0.56418955f * a[3] * a[m] * sn * Deg;
        pi[3] += j1[0] * y1[m] * 0.56418955f * a[3] * a[m] * sn * Deg;
    }
    for (std::size_t k = 0; k < 4; ++k) {
        float r = 0.0f, i = 0.0f;
        for (std::size_t m = 0; m < 4; ++m) {
            // The same Jacobian as in orbital, but over four amplitudes, so each raw one also
            // changes the share of the other orbital.
            const float J = ((m == k ? 1.0f : 0.0f) - a[m] * a[k]) / N;
            r += gr[m] * J;
            i += gi[m] * J;
        }
        dfr[static_cast<std::size_t>(aslot[k] - 1)] = static_cast<float>(scale * r);
        dfi[static_cast<std::size_t>(aslot[k] - 1)] = static_cast<float>(scale * i);
        if (pslot[k] == 0) continue;
        dfr[static_cast<std::size_t>(pslot[k] - 1)] = static_cast<float>(scale * pr[k]);
        dfi[static_cast<std::size_t>(pslot[k] - 1)] = static_cast<float>(scale * pi[k]);
    }
    // The p exponent acts on the p density and the cross term, the s exponent on the s density and
    // the cross term; each cross derivative has its own entry in dj1.
    dfr[26] = static_cast<float>(scale * (djp[0] * Dp0 - djp[1] * S2));
    dfi[26] = static_cast<float>(scale * dj1[0] * S1);
    dfr[27] = static_cast<float>(scale * djs[0] * Ds0);
    dfi[27] = static_cast<float>(scale * dj1[1] * S1);
}

// Sum of a core, a spherical valence term and multipoles of order 1 to 4, each with its own
// exponent. Populations enter linearly and without normalisation. Slot 19 is the core population
// here, not an overall factor as in the orbital models.
void Multipole_Expansion_Form_Factor(int atom, float s2, const odx::Vec3& u, float& fr, float& fi,
                                     std::span<float> dfr, std::span<float> dfi) {
    fr = fi = 0.0f;
    // The derivative arrays are bounded by their size: a shorter array than the 64 slots
    // would otherwise be written past its end.
    const auto clear = [](std::span<float> d) {
        // Slots 19 to 50, the range this model uses; entries outside it keep their values.
        for (std::size_t s = 18; s < 50 && s < d.size(); ++s) d[s] = 0.0f;
    };
    clear(dfr);
    clear(dfi);
    const Atom_Record& ar = Atom_Records[static_cast<std::size_t>(atom - 1)];
    const auto& v = ar.Atom_Parameter_Table;
    // Spc outside the form-factor records would read past the table: no radial powers then.
    const std::array<int, 6> powers = ar.Spc >= 1 && ar.Spc <= NATS
                                          ? Multipole_Records[static_cast<std::size_t>(ar.Spc - 1)].Radial_Exponents
                                          : std::array<int, 6>{};
    const float Q = static_cast<float>(12.566370614359172 * std::sqrt(static_cast<double>(s2)));
    const auto add = [](std::span<float> d, int slot, float x) {
        if (static_cast<std::size_t>(slot) <= d.size()) d[static_cast<std::size_t>(slot - 1)] += x;
    };
    // <j_l> of the normalised Slater function z^(n+3)/(n+2)! r^n exp(-z r), z per Angstrom,
    // and its derivative by the stored exponent (per Bohr).
    const auto radial = [&](int n, int l, float zed, float& j, float& dj) {
        const float z = zed / Bohr_Radius;
        // The factor makes <j_0> equal 1 at Q = 0, since the integral of r^(n+2) exp(-z r) is
        // (n+2)! / z^(n+3). A population then counts directly.
        const float c = std::pow(z, static_cast<float>(n + 3)) / static_cast<float>(odx_factorial(n + 2));
        j = c * Slater_Integral(n, l, z, Q);
        // Slope by z from the prefactor and from the exponential; the last division is the chain
        // rule for z = zed / Bohr_Radius.
        dj = (static_cast<float>(n + 3) / z * j - c * Slater_Integral(n + 1, l, z, Q)) / Bohr_Radius;
    };
    // Terms l = 4 .. 1: populations of m = -l..l in slots first..first+2l, exponent after them;
    // the factors i^l = 1, -i, -1, i put them into fr or fi with their signs.
    struct Term {
        int l, first, power;
        float sign;
        bool real;
    };
    const Term terms[] = {{4, 41, powers[5], 1.0f, true}, {3, 33, powers[4], -1.0f, false},
                          {2, 27, powers[3], -1.0f, true}, {1, 23, powers[2], 1.0f, false}};
    for (const Term& t : terms) {
        // The exponent follows the 2l + 1 populations: l = 4 has 41..49 and then 50, l = 1 has
        // 23..25 and then 26.
        const int zslot = t.first + 2 * t.l + 1;
        const float zed = v[static_cast<std::size_t>(zslot - 1)];
        // A term without a positive exponent is skipped, which avoids dividing by z = 0. Its
        // derivatives stay at the 0 set on entry.
        if (!(zed > 0.0f)) continue;
        float j = 0.0f, dj = 0.0f;
        radial(t.power, t.l, zed, j, dj);
        float S = 0.0f;
        std::span<float> d = t.real ? dfr : dfi;
        for (int m = -t.l; m <= t.l; ++m) {
            // m = -l falls on the first slot: for l = 1, m = -1, 0, 1 are 23, 24, 25.
            const int slot = t.first + t.l + m;
            const float y = odx::Normalised_Real_Harmonic(t.l, std::abs(m), m < 0 ? -1 : 1, u);
            S += v[static_cast<std::size_t>(slot - 1)] * y;
            add(d, slot, t.sign * y * j);
        }
        (t.real ? fr : fi) += t.sign * j * S;
        add(d, zslot, t.sign * S * dj);
    }
    // The l = 0 term (slots 21, 22) and the core (19, 20).
    const float y00 = odx::Normalised_Real_Harmonic(0, 0, 1, u);
    for (const auto& [pop, zslot, power] : {std::array<int, 3>{21, 22, powers[1]}, std::array<int, 3>{19, 20, powers[0]}}) {
        const float zed = v[static_cast<std::size_t>(zslot - 1)];
        if (!(zed > 0.0f)) continue;
        float j = 0.0f, dj = 0.0f;
        radial(power, 0, zed, j, dj);
        const float P = v[static_cast<std::size_t>(pop - 1)];
        fr += j * P * y00;
        add(dfr, pop, y00 * j);
        add(dfr, zslot, P * y00 * dj);
    }
    const double four_pi = 4.0 * Pi;
    fr = static_cast<float>(four_pi * fr);
    fi = static_cast<float>(four_pi * fi);
    // The derivatives were collected without 4 pi, like fr and fi, and must get the same factor
    // once.
    for (std::span<float> d : {dfr, dfi})
        for (std::size_t s = 18; s < 50 && s < d.size(); ++s) d[s] = static_cast<float>(four_pi * d[s]);
}

// Dispatcher for the models above. A Typ it does not list gets zero derivatives, while fr and fi
// keep the caller's values apart from the scaling at the end.
void Multipole_Form_Factor(int pattern, int atom, float s2, const odx::Vec3& u, float& fr, float& fi,
                           std::span<float> dfr, std::span<float> dfi) {
    std::fill(dfr.begin(), dfr.end(), 0.0f);
    std::fill(dfi.begin(), dfi.end(), 0.0f);
    const std::string& typ = Atom_Records[static_cast<std::size_t>(atom - 1)].Typ;
    const bool both = !dfr.empty() && !dfi.empty();
    // The models need both derivative arrays, so if either is empty they are given neither.
    const std::span<float> r = both ? dfr : std::span<float>(), i = both ? dfi : std::span<float>();
    int l = 0;
    if (typ == "DIPO") l = 1;
    else if (typ == "QUAD") l = 2;
    else if (typ == "HXAP") l = 3;
    if (l > 0 || typ == "MULT" || typ == "DISP") {
        if (l > 0) orbital(l, pattern, atom, s2, u, fr, fi, r, i);
        else if (typ == "DISP") SP_Hybrid_Form_Factor(atom, s2, u, fr, fi, r, i);
        else Multipole_Expansion_Form_Factor(atom, s2, u, fr, fi, r, i);
        const auto& numbers = Atom_Numbers[static_cast<std::size_t>(atom - 1)];
        for (std::size_t k = 18; k < 32; ++k) {
            // A parameter number of 0 means that the slot is not refined, so its derivative must
            // not reach the caller. k = 18..31 are slots 19 to 32.
            if (numbers[k] != 0) continue;
            if (k < dfr.size()) dfr[k] = 0.0f;
            if (k < dfi.size()) dfi[k] = 0.0f;
        }
    }
    fr *= 0.269542f;
    fi *= 0.269542f;
    // The derivatives take the same factor as fr and fi; otherwise they would no longer be slopes
    // of the returned values.
    for (float& x : dfr) x *= 0.269542f;
    for (float& x : dfi) x *= 0.269542f;
}

void Multipole_Form_Factor_Plain(int pattern, int atom, float s2, const odx::Vec3& u, float& fr, float& fi) {
    // Leaves the derivative arrays to their default arguments. The call can still fold the stored
    // phases of an orbital atom.
    Multipole_Form_Factor(pattern, atom, s2, u, fr, fi);
}

}  // namespace korvane
