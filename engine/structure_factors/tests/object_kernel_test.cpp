// The nuclear kernel with atoms whose form factor depends on the operator (oriented
// objects, SASH expansions) beside anomalous point atoms.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "structure_factors/nuclear_kernel.h"

namespace korvane {
namespace {

constexpr double Two_Pi = 6.283185307179586;

// The phase and its atoms hold pointers to sibling members (cell, fe, sash, ell), and sash points
// on to rec and o. A copied Object_Phase would still refer to its source, so the tests build each
// instance in place.
struct Object_Phase {
    odx::Cell_Type cell;
    Chemical_Species fe, o;
    SASH_Record rec;
    SASH_Atom sash;
    Oriented_Object ell;
    std::array<float, 64> ell_slots{};
    Nuclear_Phase phase;

    Object_Phase() {
        odx::Define_Cell({5.2f, 6.1f, 7.3f}, {90.0f, 101.0f, 90.0f}, cell);
        fe.Form = {11.7695f, 4.7611f, 7.3573f, 0.3072f, 3.5222f, 15.3535f, 2.3045f, 76.8805f, 1.0369f, 26.0f, 26.0f};
        fe.Dfp = -1.13f;
        fe.Dfpp = 3.2f;
        o.Form = {3.0485f, 13.2771f, 2.2868f, 5.7011f, 1.5463f, 0.3239f, 0.867f, 32.9089f, 0.2508f, 8.0f, 8.0f};
        o.Dfp = 0.047f;
        o.Dfpp = 0.032f;
        rec.Type_Word = "ylmp";
        rec.Term_Count = 3;
        rec.Term_Indexes[0] = {0, 0, 1};
        rec.Term_Indexes[1] = {1, 1, 1};
        rec.Term_Indexes[2] = {2, 0, 1};
        rec.Orientation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        sash.Record = &rec;
        sash.Chemical = &o;
        sash.R = 0.6f;
        sash.N = 1.1f;
        sash.C = {1.0f, 0.3f, -0.2f};
        // Slot s sits at index s - 1, so ell_slots[18] is slot 19; slots not set here stay zero.
        // The array must be filled before Oriented_Object_Setup derives ell from it.
        ell_slots[18] = 1.4f, ell_slots[19] = 0.9f, ell_slots[21] = 1.3f;
        ell_slots[25] = 0.4f, ell_slots[26] = 0.8f, ell_slots[27] = 0.3f;
        ell_slots[28] = 0.05f, ell_slots[29] = -0.02f;
        Oriented_Object_Setup(3, ell_slots, ell);

        phase.Cell = &cell;
        phase.Centric = 1;
        SF_Operator id, two;
        for (int i = 0; i < 3; ++i) id.R[i][i] = 1;
        // Maps (x, y, z) to (-x, y + 1/2, -z), a screw axis along b that fits the monoclinic cell.
        // For h = (1, 2, -1) the turned index is (-1, 2, 1) and the translation adds h.t = 1, a
        // whole period; for (0, 3, 1) it adds 1.5 and so reverses the sign of the term.
        two.R = {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
        two.t = {0.0f, 0.5f, 0.0f};
        phase.Operators = {id, two};
        Nuclear_Atom a;   // anomalous point atom
        a.x = {0.12f, 0.31f, 0.27f};
        a.Biso = 0.4f;
        a.Occ = 1.0f;
        a.N_t = 2;
        a.Anisotropic = true;
        a.beta = {0.004f, 0.003f, 0.002f, 0.0005f, -0.0004f, 0.0003f};
        a.Species = &fe;
        // Atoms b and c have no Species, so the reference sums give them a unit scattering factor
        // and take their scattering from the object form factor; the oxygen data of c are reached
        // through sash.Chemical.
        Nuclear_Atom b;   // oriented object
        b.x = {0.41f, 0.07f, 0.66f};
        b.Biso = 0.7f;
        b.Occ = 0.8f;
        b.N_t = 3;
        b.Object = 3;
        b.Oriented = &ell;
        Nuclear_Atom c;   // SASH atom
        c.x = {0.73f, 0.58f, 0.14f};
        c.Biso = 0.5f;
        c.Occ = 0.9f;
        c.N_t = 3;
        c.Sash = &sash;
        phase.Atoms = {a, b, c};
        // Parameter numbers: positions, Biso, Occ, betas of atom 1, form-factor slots.
        int n = 0;
        for (auto& at : phase.Atoms) {
            // The three atoms get numbers 1-5, 6-10 and 11-15, and the betas of the first atom
            // follow as 16-21.
            for (int s : {1, 2, 3, 4, 5}) at.Number[s - 1] = ++n;
            at.Multiplier.fill(1.0f);
        }
        for (int s = 13; s <= 18; ++s) phase.Atoms[0].Number[s - 1] = ++n;
        // The four slots passed over are zero in ell_slots; without a number they are also skipped
        // by the derivative test.
        for (int s : Oriented_Output_Slots)
            if (s != 21 && s != 23 && s != 24 && s != 31) phase.Atoms[1].Number[s - 1] = ++n;
        for (int s = 19; s <= 23; ++s) phase.Atoms[2].Number[s - 1] = ++n;
        // Index 19 is slot 20, the N of the SASH atom. Its derivative is expected with the
        // opposite sign but not doubled.
        phase.Atoms[2].Multiplier[19] = -2.0f;   // only the sign of a multiplier counts
        phase.Derivatives = true;
    }
    // The atom points to ell, not to ell_slots, so a changed slot has no effect until this has
    // run.
    void rebuild() { Oriented_Object_Setup(3, ell_slots, ell); }
};

float s2_of(const odx::Cell_Type& cell, const odx::Vec3& h) {
    float q = 0.0f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) q += h[i] * cell.GR[i][j] * h[j];
    // The quarter turns the squared length of the reciprocal vector into (sin theta / lambda)^2,
    // the variable that the Gaussians and exp(-Biso s2) expect.
    return q / 4.0f;
}

// One operator's image of an atom: its temperature factor, object form factor and phase.
struct Image_Term {
    double T = 1.0;
    std::complex<double> ff{1.0, 0.0};
    double phi = 0.0;
};

Image_Term image_term(const Object_Phase& p, const Nuclear_Atom& at, const SF_Operator& op, const odx::Vec3& h, float s2) {
    Image_Term t;
    odx::Vec3 hr{};
    // Since h.(Rx + t) = (hR).x + h.t, the index is turned instead of the atom: the row vector h
    // multiplies R from the left. The betas and the oriented form factors then need no rotation of
    // their own, as they are evaluated at hr.
    for (int c = 0; c < 3; ++c) hr[c] = h[0] * op.R[0][c] + h[1] * op.R[1][c] + h[2] * op.R[2][c];
    const auto& b = at.beta;
    if (at.Anisotropic)
        t.T = std::exp(-(b[0] * hr[0] * hr[0] + b[1] * hr[1] * hr[1] + b[2] * hr[2] * hr[2] + 2 * b[3] * hr[0] * hr[1] +
                         2 * b[4] * hr[0] * hr[2] + 2 * b[5] * hr[1] * hr[2]));
    if (at.Oriented != nullptr) {
        float r = 0;
        std::array<float, 12> d{};
        Oriented_Object_Form_Factor(*at.Oriented, p.cell, s2, hr, false, r, d);
        t.ff = r;
    } else if (at.Sash != nullptr) {
        float r = 0, i = 0;
        std::array<float, 14> dr{}, di{};
        SASH_Form_Factor_Value(*at.Sash, p.cell, s2, hr, false, r, i, dr, di);
        t.ff = {r, i};
    }
    // The translation pairs with the original h, while the position pairs with the turned hr.
    t.phi = Two_Pi * (hr[0] * at.x[0] + hr[1] * at.x[1] + hr[2] * at.x[2] + h[0] * op.t[0] + h[1] * op.t[1] + h[2] * op.t[2]);
    return t;
}

// Direct sum of F(h) and of its companion with the same form factors and exp(-i phi).
void direct(const Object_Phase& p, const odx::Vec3& h, float s2, std::complex<double>& F, std::complex<double>& G) {
    F = G = 0.0;
    for (const Nuclear_Atom& at : p.phase.Atoms) {
        std::complex<double> f(1.0, 0.0);
        if (at.Species != nullptr) {
            // Form holds four amplitude and exponent pairs at 2i and 2i + 1, then the constant at
            // index 8. Dfp adds to the real part and Dfpp is the imaginary part.
            double x = at.Species->Form[8] + at.Species->Dfp;
            for (int i = 0; i < 4; ++i) x += at.Species->Form[2 * i] * std::exp(-at.Species->Form[2 * i + 1] * s2);
            f = {x, at.Species->Dfpp};
        }
        // Occupancy and the isotropic factor depend on s2 alone, which all operators share, so
        // they stay outside the operator loop.
        const double w = at.Occ * std::exp(-s2 * at.Biso);
        for (const SF_Operator& op : p.phase.Operators) {
            const auto [T, ff, phi] = image_term(p, at, op, h, s2);
            F += w * f * T * ff * std::exp(std::complex<double>(0, phi));
            G += w * f * T * ff * std::exp(std::complex<double>(0, -phi));
        }
    }
}

// The sum of squares of the eight amplitude sums P, Q, V, W, Tg, U, R, S: the Friedel
// average without its cross terms, whose derivative the averaged kernel returns.
double squares_of_sums(const Object_Phase& p, const odx::Vec3& h, float s2) {
    double P = 0, Q = 0, V = 0, W = 0, Tg = 0, U = 0, R = 0, S = 0;
    for (const Nuclear_Atom& at : p.phase.Atoms) {
        double f = 1.0, g = 0.0;
        if (at.Species != nullptr) {
            f = at.Species->Form[8] + at.Species->Dfp;
            for (int i = 0; i < 4; ++i) f += at.Species->Form[2 * i] * std::exp(-at.Species->Form[2 * i + 1] * s2);
            g = at.Species->Dfpp;
        }
        double Cr = 0, Ci = 0, Sr = 0, Si = 0;
        for (const SF_Operator& op : p.phase.Operators) {
            const auto [T, ff, phi] = image_term(p, at, op, h, s2);
            const double ffr = ff.real(), ffi = ff.imag();
            Cr += T * ffr * std::cos(phi), Ci += T * ffi * std::cos(phi);
            Sr += T * ffr * std::sin(phi), Si += T * ffi * std::sin(phi);
        }
        const double w = at.Occ * std::exp(-s2 * at.Biso);
        P += f * w * Cr, Q += f * w * Si, V += f * w * Sr, W += f * w * Ci;
        Tg += g * w * Cr, U += g * w * Si, R += g * w * Sr, S += g * w * Ci;
    }
    // With these sums F = (P - Q - R - S) + i(V + W + Tg - U), and turning the sign of phi gives G
    // = (P + Q + R - S) + i(W + Tg + U - V). Half of |F|^2 + |G|^2 is therefore (P - S)^2 + (Q +
    // R)^2 + (W + Tg)^2 + (V - U)^2. The squares returned here lack its cross terms -2PS + 2QR +
    // 2W Tg - 2UV.
    return P * P + Q * Q + R * R + S * S + Tg * Tg + U * U + V * V + W * W;
}

TEST(Object_Kernel, ValueIsTheDirectSumOverOperatorsWithTheirFormFactors) {
    Object_Phase p;
    p.phase.Derivatives = false;
    for (const odx::Vec3& h : {odx::Vec3{1, 0, 0}, odx::Vec3{1, 2, -1}, odx::Vec3{-2, 1, 3}, odx::Vec3{0, 3, 1}}) {
        const float s2 = s2_of(p.cell, h);
        std::complex<double> F, G;
        direct(p, h, s2, F, G);
        Nuclear_SF_Result r;
        p.phase.Exact_Intensity = true;
        Nuclear_SF_Kernel(p.phase, h, s2, 0, 0, r, {});
        EXPECT_NEAR(r.A, F.real(), 2e-5 * std::abs(F) + 1e-5) << h[0] << h[1] << h[2];
        EXPECT_NEAR(r.B, F.imag(), 2e-5 * std::abs(F) + 1e-5);
        EXPECT_NEAR(r.Value, std::norm(F), 5e-5 * std::norm(F) + 1e-5);
        // Without the exact form the value is the mean of |F|^2 and |G|^2, cross terms included,
        // although the derivatives leave them out.
        p.phase.Exact_Intensity = false;
        Nuclear_SF_Kernel(p.phase, h, s2, 0, 0, r, {});
        EXPECT_NEAR(r.Value, 0.5 * (std::norm(F) + std::norm(G)), 5e-5 * std::norm(F) + 1e-5);
    }
}

// The exact form is differentiated exactly; the Friedel average as its sum of squares,
// its cross terms (non-zero here: an anomalous atom beside a SASH atom) left out.
TEST(Object_Kernel, DerivativesOfBothIntensityFormsAgreeWithCentralDifferences) {
    const odx::Vec3 h{1, 2, -1};
    for (bool exact : {false, true}) {
        Object_Phase p;
        p.phase.Exact_Intensity = exact;
        const float s2 = s2_of(p.cell, h);
        std::vector<float> deriv(64, 0.0f);
        Nuclear_SF_Result r;
        Nuclear_SF_Kernel(p.phase, h, s2, 0, 0, r, deriv);
        // Each evaluation shifts one parameter of a fresh phase, so shifts never add up and p
        // keeps its values.
        const auto value_with = [&](int atom, int slot, float delta) {
            Object_Phase q;
            q.phase.Exact_Intensity = exact;
            q.phase.Derivatives = false;
            Nuclear_Atom& at = q.phase.Atoms[static_cast<std::size_t>(atom)];
            // Slots 6 to 12 must not get here, since beta[slot - 13] would have a negative index;
            // they carry no number, and the loop below skips them.
            if (slot <= 3) at.x[slot - 1] += delta;
            else if (slot == 4) at.Biso += delta;
            else if (slot == 5) at.Occ += delta;
            else if (slot <= 18) at.beta[slot - 13] += delta;
            else if (atom == 1) {
                q.ell_slots[slot - 1] += delta;
                q.rebuild();
            } else if (slot == 19) q.sash.R += delta;
            else if (slot == 20) q.sash.N += delta;
            else q.sash.C[slot - 21] += delta;
            // Differencing the kernel's Value here would bring in the cross terms, which its
            // averaged derivative does not contain.
            if (!exact) return squares_of_sums(q, h, s2);
            Nuclear_SF_Result out;
            Nuclear_SF_Kernel(q.phase, h, s2, 0, 0, out, {});
            return static_cast<double>(out.Value);
        };
        for (int atom = 0; atom < 3; ++atom)
            for (int slot = 1; slot <= 64; ++slot) {
                const int n = p.phase.Atoms[atom].Number[slot - 1];
                if (n == 0) continue;
                // The betas lie between 0.0003 and 0.004 in size, so a step of 1e-3 would exceed
                // several of them.
                const float d = slot >= 13 && slot <= 18 ? 1e-4f : 1e-3f;
                const double numeric = (value_with(atom, slot, d) - value_with(atom, slot, -d)) / (2.0 * d);
                const double sign = p.phase.Atoms[atom].Multiplier[slot - 1] < 0 ? -1.0 : 1.0;
                // The share of r.Value covers float rounding: about 6e-8 of the value divided by
                // 2d = 2e-4 is already 3e-4 of it, which would swamp a small derivative under a
                // purely relative bound.
                EXPECT_NEAR(deriv[n - 1], sign * numeric, 5e-3 * std::abs(numeric) + 2e-3 * r.Value)
                    << (exact ? "exact" : "averaged") << " atom " << atom << " slot " << slot;
            }
    }
}

}  // namespace
}  // namespace korvane
