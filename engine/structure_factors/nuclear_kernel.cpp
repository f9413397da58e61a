#include "structure_factors/nuclear_kernel.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "data/integrated_intensity_file.h"
#include "math/bits_memo.h"
#include "spacegroups/reference_rotations.h"
#include "structure_factors/object_form_factor.h"
#include "structure_factors/record_names.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"

namespace korvane {
namespace {

constexpr float Two_Pi = 6.2831855f;

// Slots with operator-dependent derivatives: x y z, then b11 b22 b33 b12 b13 b23.
constexpr std::array<int, 9> Operator_Slots{1, 2, 3, 13, 14, 15, 16, 17, 18};
constexpr int N_Form_Slots = 46;   // slots 19..64 of the form-factor routines

// Operator sums of an atom: T (ffr, ffi) cos(phi) and T (ffr, ffi) sin(phi).
struct Atom_Sums {
    float Cr = 0.0f, Ci = 0.0f, Sr = 0.0f, Si = 0.0f;
    float fw = 0.0f, gw = 0.0f;     // weights
    float fo = 0.0f, go = 0.0f;     // weights without the occupancy
    float Tiso = 1.0f;
    int Form = -1;                  // row of the form-factor slot sums, -1 none
};

// Derivatives of the four operator sums by the operator-dependent slots (with derivatives).
struct Atom_Derivatives {
    std::array<float, 9> dCr{}, dCi{}, dSr{}, dSi{};
};

// Derivatives of the four sums by slots 19..64.
struct Form_Sums {
    std::array<float, N_Form_Slots> dCr{}, dCi{}, dSr{}, dSi{};
};

// Adds d, times the scale squared, to the refined parameter of the atom's slot (none: no
// entry), with the sign of the slot's code.
void add_slot_derivative(const Nuclear_Atom& at, std::span<float> deriv, float scale2, int slot, float d) {
    const int n = at.Number[static_cast<std::size_t>(slot - 1)];
    if (n <= 0 || n > static_cast<int>(deriv.size())) return;
    const float sgn = at.Multiplier[static_cast<std::size_t>(slot - 1)] >= 0.0f ? 1.0f : -1.0f;
    deriv[static_cast<std::size_t>(n - 1)] += sgn * scale2 * d;
}

// The scattering factor of the atom's species, the Gaussian sum taken from the atom's
// memo m (when given) if made from the same bits.
float scattering_factor(const Nuclear_Atom& at, bool electrons, float s2, float& g, Nuclear_Sum_Memo::Atom* m) {
    g = 0.0f;
    const Chemical_Species* sp = at.Species;
    if (sp == nullptr) return 1.0f;
    g = sp->Dfpp;
    if (at.Use_Table) {
        float v = 1.0f;
        Form_Factor_Table_Value(*sp, 2000.0f * std::sqrt(s2), v);
        return v + sp->Dfp;
    }
    float gauss;
    if (m != nullptr) {
        // The key compared as its words are read (a key stored and read back at once
        // stalls on the store).
        std::uint32_t d = m->Gauss_Key[0] ^ std::bit_cast<std::uint32_t>(s2);
        for (int c = 0; c < 8; ++c) d |= m->Gauss_Key[static_cast<std::size_t>(1 + c)] ^ std::bit_cast<std::uint32_t>(sp->Form[c]);
        if (!m->Gauss_Valid || d != 0) {
            m->Gauss = Xray_Gaussian_Sum(*sp, s2);
            m->Gauss_Key[0] = std::bit_cast<std::uint32_t>(s2);
            for (int c = 0; c < 8; ++c) m->Gauss_Key[static_cast<std::size_t>(1 + c)] = std::bit_cast<std::uint32_t>(sp->Form[c]);
            m->Gauss_Valid = true;
        }
        gauss = m->Gauss;
    } else {
        gauss = Xray_Gaussian_Sum(*sp, s2);
    }
    float f = gauss + sp->Form[8] + sp->Dfp;
    if (electrons) f = 0.023934f * (sp->Form[10] - f) / s2;
    return f;
}

using Rotated = Nuclear_Rotated;

// Displacement factor, cosine and sine of the phase of a point atom for one operator.
struct Point_Term {
    float T, Cos, Sin;
};

// The terms of the nop operators of a point atom (the first, then first to first + nop - 2,
// 0-based), the sine only when with_sine: the phases and displacement factors first, then
// the cosines and sines in a loop of their own, with the expressions of one operator at a
// time.
void point_terms(const Rotated* rotated, const Nuclear_Atom& at, int first, int nop, bool with_sine,
                 std::vector<Point_Term>& terms) {
    terms.resize(static_cast<std::size_t>(nop));
    const auto& b = at.beta;
    if (!at.Anisotropic && nop > 0) {
        // T = 1: the phases alone, the operators after the first in one run.
        const float x0 = at.x[0], x1 = at.x[1], x2 = at.x[2];
        Point_Term* const t = terms.data();
        const auto phase = [&](const Rotated& rot) {
            return Two_Pi * (rot.hr0 * x0 + rot.hr1 * x1 + rot.hr2 * x2 + rot.ht0 + rot.ht1 + rot.ht2);
        };
        t[0].T = 1.0f;
        t[0].Sin = phase(rotated[0]);
        const Rotated* const run = rotated + first;
        for (int q = 1; q < nop; ++q) {
            t[q].T = 1.0f;
            t[q].Sin = phase(run[q - 1]);
        }
    }
    for (int q = 0; q < nop && at.Anisotropic; ++q) {
        const Rotated& rot = rotated[q == 0 ? 0 : first + q - 1];
        const float hr0 = rot.hr0, hr1 = rot.hr1, hr2 = rot.hr2;
        float T = 1.0f;
        if (at.Anisotropic)
            T = std::exp(-(b[0] * hr0 * hr0 + b[1] * hr1 * hr1 + b[2] * hr2 * hr2 + 2.0f * b[3] * hr0 * hr1 +
                           2.0f * b[4] * hr0 * hr2 + 2.0f * b[5] * hr1 * hr2));
        terms[static_cast<std::size_t>(q)].T = T;
        // The phase goes through Sin until its cosine and sine are taken.
        terms[static_cast<std::size_t>(q)].Sin =
            Two_Pi * (hr0 * at.x[0] + hr1 * at.x[1] + hr2 * at.x[2] + rot.ht0 + rot.ht1 + rot.ht2);
    }
    if (with_sine) {
        for (Point_Term& t : terms) {
            const float phi = t.Sin;
            t.Cos = std::cos(phi);
            t.Sin = std::sin(phi);
        }
    } else {
        for (Point_Term& t : terms) t.Cos = std::cos(t.Sin);
    }
}

}  // namespace

// Kept as one function: it is the hot loop of every cycle (atoms times operators, with the
// amplitude and derivative sums held across them), and its speed is what the structure-
// factor benchmark measures (bench/engine_structure_factor_bench.cpp, "nuclear": 2000
// reflections of 50 atoms in 7.7 ms without and 10.2 ms with derivatives). A split must
// keep those figures.
void Nuclear_SF_Kernel(const Nuclear_Phase& phase, const odx::Vec3& hkl, float s2, float stored_a, float stored_b,
                       Nuclear_SF_Result& out, std::span<float> deriv, std::span<float> coordinate_derivatives,
                       Nuclear_Sum_Memo* memo) {
    const bool der = phase.Derivatives && !deriv.empty();
    const bool centric = phase.Centric == 1;
    const int nops = static_cast<int>(phase.Operators.size());
    const float h = hkl[0], k = hkl[1], l = hkl[2];

    thread_local std::vector<Atom_Sums> sums;
    sums.assign(phase.Atoms.size(), Atom_Sums{});
    thread_local std::vector<Atom_Derivatives> atom_derivatives;
    if (der) atom_derivatives.assign(phase.Atoms.size(), Atom_Derivatives{});
    thread_local Atom_Derivatives unused;   // the row of an atom without derivatives, never written
    thread_local std::vector<Form_Sums> forms;
    forms.clear();
    thread_local std::vector<int> ops;
    thread_local std::vector<Point_Term> terms;
    struct Species_Factor {
        const Chemical_Species* Species;
        bool Use_Table;
        float f, g;
    };
    thread_local std::vector<Species_Factor> factors;
    factors.clear();
    // h R and the products of h with the translation of every operator, the same for
    // every atom: made when the first atom needs them, or taken from the memo that keeps
    // them.
    const Rotated* rotated = nullptr;
    thread_local std::vector<Rotated> made;
    const auto rotations = [&]() -> const Rotated* {
        if (rotated != nullptr) return rotated;
        std::vector<Rotated>* table = &made;
        if (memo != nullptr && memo->Keep_Operators) {
            if (memo->Operators.size() == static_cast<std::size_t>(nops)) return rotated = memo->Operators.data();
            table = &memo->Operators;
        }
        table->resize(static_cast<std::size_t>(nops));
        for (int o = 0; o < nops; ++o) {
            const SF_Operator& op = phase.Operators[static_cast<std::size_t>(o)];
            (*table)[static_cast<std::size_t>(o)] = {h * op.R[0][0] + k * op.R[1][0] + l * op.R[2][0],
                                                     h * op.R[0][1] + k * op.R[1][1] + l * op.R[2][1],
                                                     h * op.R[0][2] + k * op.R[1][2] + l * op.R[2][2],
                                                     h * op.t[0], k * op.t[1], l * op.t[2]};
        }
        return rotated = table->data();
    };

    float P = 0.0f, Q = 0.0f, V = 0.0f, W = 0.0f, Tg = 0.0f, U = 0.0f, R = 0.0f, S = 0.0f;
    // Without derivatives the sums after the leading atoms whose versions are those the
    // memo's sums were made with are taken from it: the same sums, added in the same order.
    const std::size_t atoms = phase.Atoms.size();
    const bool prefixed = memo != nullptr && phase.Atom_Versions != nullptr && !der && coordinate_derivatives.empty();
    std::size_t j0 = 0;
    if (prefixed) {
        const std::uint32_t s2_bits = std::bit_cast<std::uint32_t>(s2);
        if (memo->Prefix.size() != atoms || memo->Prefix_S2 != s2_bits || memo->Prefix_Electrons != phase.Electrons) {
            memo->Prefix.assign(atoms, {});
            memo->Prefix_Version.assign(atoms, 0);
            memo->Prefix_S2 = s2_bits;
            memo->Prefix_Electrons = phase.Electrons;
        }
        const std::uint64_t* const version = phase.Atom_Versions;
        while (j0 < atoms && version[j0] != 0 && memo->Prefix_Version[j0] == version[j0]) ++j0;
        if (j0 > 0) {
            const std::array<float, 8>& k = memo->Prefix[j0 - 1];
            P = k[0], Q = k[1], V = k[2], W = k[3], Tg = k[4], U = k[5], R = k[6], S = k[7];
        }
    }
    // Derivatives of the form factor by slots 19..64, cleared for each atom with one.
    std::array<float, N_Form_Slots> dfr, dfi;
    for (std::size_t j = j0; j < atoms; ++j) {
        const Nuclear_Atom& at = phase.Atoms[j];
        Atom_Sums& a = sums[j];
        Atom_Derivatives& ad = der ? atom_derivatives[j] : unused;
        Nuclear_Sum_Memo::Atom* m = memo && j < memo->Atoms.size() ? &memo->Atoms[j] : nullptr;
        if (m != nullptr) {
            const std::uint32_t k0 = std::bit_cast<std::uint32_t>(s2), k1 = std::bit_cast<std::uint32_t>(at.Biso);
            if (!m->Tiso_Valid || ((m->Tiso_Key[0] ^ k0) | (m->Tiso_Key[1] ^ k1)) != 0) {
                m->Tiso = std::exp(-s2 * at.Biso);
                m->Tiso_Key = {k0, k1};
                m->Tiso_Valid = true;
            }
            a.Tiso = m->Tiso;
        } else {
            a.Tiso = std::exp(-s2 * at.Biso);
        }
        // The scattering factor once per species (and kind of factor) of the reflection.
        float g = 0.0f, f = 0.0f;
        std::size_t sp = 0;
        while (sp < factors.size() && (factors[sp].Species != at.Species || factors[sp].Use_Table != at.Use_Table)) ++sp;
        if (sp < factors.size()) {
            f = factors[sp].f;
            g = factors[sp].g;
        } else {
            f = scattering_factor(at, phase.Electrons, s2, g, m);
            if (factors.size() < 16) factors.push_back({at.Species, at.Use_Table, f, g});
        }
        // Form factor of the atom: per atom for the isotropic objects, per operator
        // for oriented and SASH atoms; (1, 0) for a point.
        float ffr = 1.0f, ffi = 0.0f;
        const bool per_operator = (at.Oriented != nullptr || at.Sash != nullptr) && phase.Cell != nullptr;
        const bool has_form = per_operator || at.Object != 0;
        if (has_form) {
            dfr.fill(0.0f);
            dfi.fill(0.0f);
        }
        if (at.Object != 0 && !per_operator) {
            Object_Form_Result ob;
            Isotropic_Object_Form_Factor(at.Object, at.Object_Parameters[0], at.Object_Parameters[1],
                                         at.Object_Parameters[2], at.Object_Species, phase.Electrons, s2, ob);
            ffr = ob.ffr;
            ffi = ob.ffi;
            for (int q = 0; q < 2; ++q) {
                dfr[static_cast<std::size_t>(q)] = ob.dffr[static_cast<std::size_t>(q)];
                dfi[static_cast<std::size_t>(q)] = ob.dffi[static_cast<std::size_t>(q)];
            }
        }
        Form_Sums* fs = nullptr;
        if (der && has_form && at.N_t > 1) {
            a.Form = static_cast<int>(forms.size());
            forms.emplace_back();
            fs = &forms.back();
        }

        int first = at.In, last = at.Fin;
        if (first == 0 || last == 0) {
            first = 1;
            last = nops;
        }
        // The group's operators above Nsym are the images by the centre and the centring
        // translations, which the centric and centring factors already count: summing
        // them too would count those images twice (a wrong F), and they are not among
        // the operators passed (a read past them).
        last = std::min(last, nops);
        // The operators of the atom (0-based): the first, then first to last - 1.
        const int nop = last >= first ? last - first + 1 : 0;
        const auto& b = at.beta;
        // The operator sums of the derivatives only for an atom with a refined slot
        // among them (or when every atom's coordinate derivatives are asked for).
        bool der_atom = der && !coordinate_derivatives.empty();
        for (int q = 0; der && !der_atom && q < (at.N_t > 1 ? 64 : 3); ++q)
            der_atom = at.Number[static_cast<std::size_t>(q)] > 0 &&
                       (q < 3 || (q >= 12 && q < 18) || (q >= 18 && fs != nullptr));
        if (!has_form && !der_atom) {
            // A point scatterer without derivatives: its two sums alone, taken from the
            // memo when the atom is bitwise where it was.
            // The key's words (zeros where the atom is isotropic), compared as they are formed.
            const auto key_word = [&](int c) -> std::uint32_t {
                if (c < 3) return std::bit_cast<std::uint32_t>(at.x[static_cast<std::size_t>(c)]);
                if (c < 9) return at.Anisotropic ? std::bit_cast<std::uint32_t>(b[static_cast<std::size_t>(c - 3)]) : 0u;
                return static_cast<std::uint32_t>(first) << 16 | static_cast<std::uint32_t>(last) |
                       (at.Anisotropic ? 0x80000000u : 0u);
            };
            bool same_key = m && m->Valid;
            if (same_key) {
                std::uint32_t d = 0;
                for (int c = 0; c < 10; ++c) d |= m->Key[static_cast<std::size_t>(c)] ^ key_word(c);
                same_key = d == 0;
            }
            if (same_key) {
                a.Cr = m->Cr;
                a.Sr = m->Sr;
            } else {
                point_terms(rotations(), at, first, nop, centric, terms);
                float cr = 0.0f, sr = 0.0f;
                for (int q = 0; q < nop; ++q) {
                    const Point_Term& t = terms[static_cast<std::size_t>(q)];
                    cr += t.T * t.Cos;
                    if (centric) sr += t.T * t.Sin;
                }
                a.Cr = cr;
                a.Sr = sr;
                if (m) {
                    for (int c = 0; c < 10; ++c) m->Key[static_cast<std::size_t>(c)] = key_word(c);
                    m->Valid = true;
                    m->Cr = cr;
                    m->Sr = sr;
                }
            }
        } else if (!has_form) {
            // A point scatterer with derivatives: the phases and their cosines and sines
            // first, then the sums in operator order, kept in registers.
            point_terms(rotations(), at, first, nop, true, terms);
            float cr = 0.0f, sr = 0.0f;
            float dcr0 = 0.0f, dcr1 = 0.0f, dcr2 = 0.0f, dsr0 = 0.0f, dsr1 = 0.0f, dsr2 = 0.0f;
            for (int q = 0; q < nop; ++q) {
                const Point_Term& t = terms[static_cast<std::size_t>(q)];
                const Rotated& rot = rotated[static_cast<std::size_t>(q == 0 ? 0 : first + q - 1)];
                const float c = t.T * t.Cos;
                const float s = t.T * t.Sin;
                // 2 pi h R: the derivatives of the phase by the coordinates.
                const float dp0 = Two_Pi * rot.hr0, dp1 = Two_Pi * rot.hr1, dp2 = Two_Pi * rot.hr2;
                cr += c;
                dcr0 -= s * dp0;
                dcr1 -= s * dp1;
                dcr2 -= s * dp2;
                if (centric) {
                    sr += s;
                    dsr0 += c * dp0;
                    dsr1 += c * dp1;
                    dsr2 += c * dp2;
                }
            }
            a.Cr = cr;
            a.Sr = sr;
            ad.dCr[0] = dcr0, ad.dCr[1] = dcr1, ad.dCr[2] = dcr2;
            ad.dSr[0] = dsr0, ad.dSr[1] = dsr1, ad.dSr[2] = dsr2;
            if (at.Anisotropic) {
                std::array<float, 6> dc{}, ds{};
                for (int q = 0; q < nop; ++q) {
                    const Point_Term& t = terms[static_cast<std::size_t>(q)];
                    const Rotated& rot = rotated[static_cast<std::size_t>(q == 0 ? 0 : first + q - 1)];
                    const float hr0 = rot.hr0, hr1 = rot.hr1, hr2 = rot.hr2;
                    const std::array<float, 6> dlnT{-hr0 * hr0,        -hr1 * hr1,        -hr2 * hr2,
                                                    -2.0f * hr0 * hr1, -2.0f * hr0 * hr2, -2.0f * hr1 * hr2};
                    const float c = t.T * t.Cos;
                    const float s = t.T * t.Sin;
                    for (int u = 0; u < 6; ++u) {
                        dc[static_cast<std::size_t>(u)] += c * dlnT[static_cast<std::size_t>(u)];
                        if (centric) ds[static_cast<std::size_t>(u)] += s * dlnT[static_cast<std::size_t>(u)];
                    }
                }
                for (int u = 0; u < 6; ++u) {
                    ad.dCr[static_cast<std::size_t>(3 + u)] = dc[static_cast<std::size_t>(u)];
                    ad.dSr[static_cast<std::size_t>(3 + u)] = ds[static_cast<std::size_t>(u)];
                }
            }
        }
        ops.clear();
        if (has_form)
            for (int q = 0; q < nop; ++q) ops.push_back(q == 0 ? 0 : first + q - 1);
        for (const int o : ops) {
            const Rotated& rot = rotations()[static_cast<std::size_t>(o)];
            const float hr0 = rot.hr0, hr1 = rot.hr1, hr2 = rot.hr2;
            float T = 1.0f;
            if (at.Anisotropic)
                T = std::exp(-(b[0] * hr0 * hr0 + b[1] * hr1 * hr1 + b[2] * hr2 * hr2 + 2.0f * b[3] * hr0 * hr1 +
                               2.0f * b[4] * hr0 * hr2 + 2.0f * b[5] * hr1 * hr2));
            if (per_operator) {
                const odx::Vec3 hrot{hr0, hr1, hr2};
                if (at.Oriented != nullptr) {
                    std::array<float, 12> d{};
                    Oriented_Object_Form_Factor(*at.Oriented, *phase.Cell, s2, hrot, fs != nullptr, ffr, d);
                    ffi = 0.0f;
                    for (std::size_t i = 0; i < d.size(); ++i)
                        dfr[static_cast<std::size_t>(Oriented_Output_Slots[i] - 19)] = d[i];
                } else {
                    std::array<float, 14> dr{}, di{};
                    SASH_Form_Factor_Value(*at.Sash, *phase.Cell, s2, hrot, fs != nullptr, ffr, ffi, dr, di);
                    std::copy(dr.begin(), dr.end(), dfr.begin());
                    std::copy(di.begin(), di.end(), dfi.begin());
                }
            }
            const float phi =
                Two_Pi * (hr0 * at.x[0] + hr1 * at.x[1] + hr2 * at.x[2] + rot.ht0 + rot.ht1 + rot.ht2);
            const float c = T * std::cos(phi);
            const float s = T * std::sin(phi);
            a.Cr += ffr * c;
            a.Ci += ffi * c;
            if (centric) {
                a.Sr += ffr * s;
                a.Si += ffi * s;
            }
            if (!der_atom) continue;
            const std::array<float, 3> dphi{Two_Pi * hr0, Two_Pi * hr1, Two_Pi * hr2};
            for (int q = 0; q < 3; ++q) {
                const float dc = -s * dphi[static_cast<std::size_t>(q)], ds = c * dphi[static_cast<std::size_t>(q)];
                ad.dCr[q] += ffr * dc;
                ad.dCi[q] += ffi * dc;
                if (centric) {
                    ad.dSr[q] += ffr * ds;
                    ad.dSi[q] += ffi * ds;
                }
            }
            if (at.Anisotropic) {
                const std::array<float, 6> dlnT{-hr0 * hr0,        -hr1 * hr1,        -hr2 * hr2,
                                                -2.0f * hr0 * hr1, -2.0f * hr0 * hr2, -2.0f * hr1 * hr2};
                for (int q = 0; q < 6; ++q) {
                    const float dc = c * dlnT[static_cast<std::size_t>(q)], ds = s * dlnT[static_cast<std::size_t>(q)];
                    ad.dCr[3 + q] += ffr * dc;
                    ad.dCi[3 + q] += ffi * dc;
                    if (centric) {
                        ad.dSr[3 + q] += ffr * ds;
                        ad.dSi[3 + q] += ffi * ds;
                    }
                }
            }
            // A part of the form factor that vanishes passes no derivatives on.
            if (fs != nullptr && std::abs(ffr) > 1.0e-6f)
                for (int q = 0; q < N_Form_Slots; ++q) {
                    fs->dCr[q] += c * dfr[q];
                    if (centric) fs->dSr[q] += s * dfr[q];
                }
            if (fs != nullptr && std::abs(ffi) > 1.0e-6f)
                for (int q = 0; q < N_Form_Slots; ++q) {
                    fs->dCi[q] += c * dfi[q];
                    if (centric) fs->dSi[q] += s * dfi[q];
                }
        }
        a.fo = f * a.Tiso;
        a.go = g * a.Tiso;
        a.fw = a.fo * at.Occ;
        a.gw = a.go * at.Occ;
        P += a.fw * a.Cr;
        Q += a.fw * a.Si;
        V += a.fw * a.Sr;
        W += a.fw * a.Ci;
        Tg += a.gw * a.Cr;
        U += a.gw * a.Si;
        R += a.gw * a.Sr;
        S += a.gw * a.Ci;
        if (prefixed) {
            memo->Prefix[j] = {P, Q, V, W, Tg, U, R, S};
            memo->Prefix_Version[j] = phase.Atom_Versions[j];
        }
    }

    float A = P - Q - R - S;
    float B = Tg - U + V + W;
    if (phase.Stored_Values) {
        const float ds = stored_a / phase.Scale_Factor, dsb = stored_b / phase.Scale_Factor;
        A += ds;
        P += ds;
        B += dsb;
        Tg += dsb;
        out.A = stored_a;
        out.B = stored_b;
    } else {
        out.A = A * phase.Scale_Factor;
        out.B = B * phase.Scale_Factor;
    }
    // Average of |F(h)|^2 and |F(-h)|^2.
    float I = P * P + Q * Q + R * R + S * S + Tg * Tg + U * U + V * V + W * W +
              2.0f * (Q * R - P * S + Tg * W - U * V);
    if (phase.Exact_Intensity) I = A * A + B * B;

    if (phase.Phase_Wanted) {
        const float m2 = A * A + B * B;
        float c = m2 >= 1.0e-5f ? B / std::sqrt(m2) : 0.0f;
        c = std::clamp(c, -1.0f, 1.0f);  // rounding past 1 would give asin a NaN phase
        const float psi = m2 < 1.0e-6f ? 0.0f : std::asin(c);
        float ang = A >= 0.0f ? psi : 3.1415927f - psi;
        if (ang < 0.0f) ang += Two_Pi;
        out.Phase = ang;
    }
    const float scale2 = static_cast<float>(phase.Scale_Square);
    out.Value = I * scale2;
    if (!der) return;

    // Chain-rule weights of I on the eight sums. The Friedel average is differentiated
    // without its cross terms 2 (QR - PS + TgW - UV), which vanish for point atoms.
    float cP, cQ, cR, cS, cT, cU, cV, cW;
    if (phase.Exact_Intensity) {
        cP = 2.0f * A, cQ = -2.0f * A, cR = -2.0f * A, cS = -2.0f * A;
        cT = 2.0f * B, cU = -2.0f * B, cV = 2.0f * B, cW = 2.0f * B;
    } else {
        cP = 2.0f * P, cQ = 2.0f * Q, cR = 2.0f * R, cS = 2.0f * S;
        cT = 2.0f * Tg, cU = 2.0f * U, cV = 2.0f * V, cW = 2.0f * W;
    }
    for (std::size_t j = 0; j < phase.Atoms.size(); ++j) {
        const Nuclear_Atom& at = phase.Atoms[j];
        const Atom_Sums& a = sums[j];
        const Atom_Derivatives& ad = atom_derivatives[j];
        // Weights of the atom's four operator sums and of its two weights.
        const float kCr = cP * a.fw + cT * a.gw, kSi = cQ * a.fw + cU * a.gw;
        const float kSr = cV * a.fw + cR * a.gw, kCi = cW * a.fw + cS * a.gw;
        const float wf = cP * a.Cr + cQ * a.Si + cV * a.Sr + cW * a.Ci;
        const float wg = cT * a.Cr + cU * a.Si + cR * a.Sr + cS * a.Ci;
        const auto add = [&](int slot, float d) { add_slot_derivative(at, deriv, scale2, slot, d); };
        const auto op_d = [&](int q) { return kCr * ad.dCr[q] + kSi * ad.dSi[q] + kSr * ad.dSr[q] + kCi * ad.dCi[q]; };
        for (int q = 0; q < 3; ++q) {
            const float d = op_d(q);
            add(Operator_Slots[static_cast<std::size_t>(q)], d);
            if (coordinate_derivatives.size() >= 3 * (j + 1)) coordinate_derivatives[3 * j + q] = scale2 * d;
        }
        add(4, -s2 * (wf * a.fw + wg * a.gw));
        add(5, wf * a.fo + wg * a.go);
        if (at.N_t > 1) {
            for (int q = 3; q < 9; ++q) add(Operator_Slots[static_cast<std::size_t>(q)], op_d(q));
            if (a.Form >= 0) {
                const Form_Sums& fs = forms[static_cast<std::size_t>(a.Form)];
                for (int q = 0; q < N_Form_Slots; ++q)
                    add(19 + q, kCr * fs.dCr[q] + kSi * fs.dSi[q] + kSr * fs.dSr[q] + kCi * fs.dCi[q]);
            }
        }
    }
}

void Nuclear_SF_Fast_Kernel(const Nuclear_Phase& phase, const odx::Vec3& hkl, float s2, float stored_a, float stored_b,
                            Nuclear_SF_Result& out, std::span<float> deriv) {
    const bool der = phase.Derivatives && !deriv.empty() && !phase.Atoms.empty();
    const bool acentric = phase.Centric == 1;
    const float h = hkl[0], k = hkl[1], l = hkl[2];
    // Every operator of the phase for every atom. Per atom: the operator sums T cos and
    // T sin, their h'-weighted sums (positions) and h'_k h'_l-weighted sums (betas), and
    // the atom's factors.
    struct Fast_Atom {
        float C = 0.0f, S = 0.0f;
        std::array<float, 3> dC{}, dS{};
        std::array<float, 6> bC{}, bS{};
        float f = 0.0f, g = 0.0f, T = 1.0f;
    };
    thread_local std::vector<Fast_Atom> acc;
    acc.assign(phase.Atoms.size(), Fast_Atom{});
    float A1 = 0.0f, A2 = 0.0f, B1 = 0.0f, B2 = 0.0f;   // A', A'', B', B''
    for (std::size_t j = 0; j < phase.Atoms.size(); ++j) {
        const Nuclear_Atom& at = phase.Atoms[j];
        Fast_Atom& a = acc[j];
        a.T = std::exp(-at.Biso * s2);
        a.f = scattering_factor(at, phase.Electrons, s2, a.g, nullptr);
        const auto& b = at.beta;
        for (const SF_Operator& op : phase.Operators) {
            const float r0 = h * op.R[0][0] + k * op.R[1][0] + l * op.R[2][0];
            const float r1 = h * op.R[0][1] + k * op.R[1][1] + l * op.R[2][1];
            const float r2 = h * op.R[0][2] + k * op.R[1][2] + l * op.R[2][2];
            const float phi = Two_Pi * (r0 * at.x[0] + r1 * at.x[1] + r2 * at.x[2] + h * op.t[0] + k * op.t[1] + l * op.t[2]);
            const float Ta = at.Anisotropic ? std::exp(-(b[0] * r0 * r0 + b[1] * r1 * r1 + b[2] * r2 * r2 +
                                                         2.0f * b[3] * r0 * r1 + 2.0f * b[4] * r0 * r2 +
                                                         2.0f * b[5] * r1 * r2))
                                            : 1.0f;
            const float c = Ta * std::cos(phi), ts = der || acentric ? Ta * std::sin(phi) : 0.0f;
            const float sn = acentric ? ts : 0.0f;   // centric at the origin: no sine sums
            a.C += c;
            a.S += sn;
            if (!der) continue;
            const float hr[3] = {r0, r1, r2};
            const float hh[6] = {r0 * r0, r1 * r1, r2 * r2, 2.0f * r0 * r1, 2.0f * r0 * r2, 2.0f * r1 * r2};
            for (int q = 0; q < 3; ++q) {
                a.dC[q] += -Two_Pi * hr[q] * ts;   // d(T cos)/dx = -2 pi h' T sin
                a.dS[q] += Two_Pi * hr[q] * c;
            }
            for (int q = 0; q < 6; ++q) {
                a.bC[q] -= hh[q] * c;
                a.bS[q] -= hh[q] * sn;
            }
        }
        const float P = at.Occ * a.T;
        A1 += a.f * P * a.C;
        A2 += a.g * P * a.C;
        B1 += a.f * P * a.S;
        B2 += a.g * P * a.S;
    }
    const float m = phase.Scale_Factor;
    if (phase.Stored_Values) {
        A1 += stored_a / m;
        B1 += stored_b / m;
        out.A = stored_a;
        out.B = stored_b;
    } else {
        out.A = (A1 - B2) * m;
        out.B = (B1 + A2) * m;
    }
    // The Friedel average, or |F(h)|^2 itself with the cross term.
    const float cross = 2.0f * (B1 * A2 - A1 * B2);
    float I = A1 * A1 + A2 * A2 + B1 * B1 + B2 * B2;
    if (phase.Exact_Intensity) I += cross;
    if (phase.Phase_Wanted) {
        const float f2 = A1 * A1 + A2 * A2 + B1 * B1 + B2 * B2 + cross;
        float G = f2 < 1.0e-5f ? 0.0f : (B1 + A2) / std::sqrt(f2);
        G = std::clamp(G, -1.0f, 1.0f);  // rounding past 1 would give asin a NaN phase
        float phi = f2 >= 1.0e-7f ? std::asin(G) : 0.0f;
        if (A1 - B2 < 0.0f) phi = 3.1415927f - phi;
        if (phi < 0.0f) phi += Two_Pi;
        out.Phase = phi;
    }
    const float scale2 = static_cast<float>(phase.Scale_Square);
    out.Value = I * scale2;
    if (!der) return;
    // dI by A', A'', B', B''.
    float gA1 = 2.0f * A1, gA2 = 2.0f * A2, gB1 = 2.0f * B1, gB2 = 2.0f * B2;
    if (phase.Exact_Intensity) {
        gA1 -= 2.0f * B2;
        gA2 += 2.0f * B1;
        gB1 += 2.0f * A2;
        gB2 -= 2.0f * A1;
    }
    for (std::size_t j = 0; j < phase.Atoms.size(); ++j) {
        const Nuclear_Atom& at = phase.Atoms[j];
        const Fast_Atom& a = acc[j];
        const float P = at.Occ * a.T;
        const float kC = a.f * gA1 + a.g * gA2, kS = a.f * gB1 + a.g * gB2;   // dI by (P C) and (P S)
        const auto add = [&](int slot, float d) { add_slot_derivative(at, deriv, scale2, slot, d); };
        for (int q = 0; q < 3; ++q) add(Operator_Slots[static_cast<std::size_t>(q)], P * (kC * a.dC[q] + kS * a.dS[q]));
        const float w = kC * a.C + kS * a.S;
        add(4, -s2 * P * w);
        add(5, a.T * w);
        if (at.N_t >= 2)
            for (int q = 0; q < 6; ++q)
                add(Operator_Slots[static_cast<std::size_t>(3 + q)], P * (kC * a.bC[q] + kS * a.bS[q]));
    }
}

SF_Operator Phase_Operator_Matrix(int phase, int g) {
    const Phase_Operator& po = Phase_Records[phase - 1].Operator_Table[g - 1];
    SF_Operator op;
    op.t = po.Translation;
    const int idx = po.Rotation_Index;
    if (idx == 0) return op;
    const odx::Mat3i& m = odx::Reference_Rotation(std::abs(idx));
    const int sg = idx < 0 ? -1 : 1;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) op.R[r][c] = sg * m[r][c];
    return op;
}

namespace {

// Words of an atom's key (run_nuclear) and the last version given to any atom; words of
// the records a point atom is made from.
constexpr std::size_t Atom_Key_Words = 32;
constexpr std::size_t Raw_Atom_Words = 32;
std::atomic<std::uint64_t> Next_Atom_Version{0};
// The open Unchanged_Atoms_Pass (0: none) and the last number given to one.
std::atomic<std::uint64_t> Open_Atoms_Pass{0};
std::atomic<std::uint64_t> Last_Atoms_Pass{0};

// The atoms of np from the records (run_nuclear), with their versions.
void build_atoms(int pattern, int first, int nat, bool modes, Nuclear_Phase& np, std::vector<std::uint64_t>& versions,
                 std::vector<std::array<std::uint32_t, Atom_Key_Words>>& version_keys);
// The kernel on np for the reflection, its results stored as run_nuclear stores them;
// returns the value.
float run_kernel(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen, const odx::Vec3& hkl,
                 float s2, bool modes, std::span<float> d, Nuclear_Sum_Memo* memo, Nuclear_Phase& np,
                 std::uint32_t operator_print, bool fast);

void run_nuclear(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen, const odx::Vec3& hkl,
                 float s2, float& value, bool modes, std::span<float> d, Nuclear_Sum_Memo* memo = nullptr,
                 bool fast = false) {
    const Phase_Record& ph = Phase_Records[phase - 1];
    const Pattern_Record& pr = Pattern_Records[pattern - 1];
    const Phase_Pattern_Record& pp = ph.Pattern[pattern - 1];
    const Species_Table& table = Chemical_Species_Tables[pattern - 1];
    thread_local Nuclear_Phase np;
    // The open pass in which this thread's last call (one with a memo) found its records
    // and operators those of np, or made np from them: while it stays open and the call
    // is for the same phase, pattern and atoms (raw_head below), they are not compared.
    thread_local std::uint64_t checked_pass = 0;
    const std::uint64_t pass = memo != nullptr ? Open_Atoms_Pass.load(std::memory_order_relaxed) : 0;
    const bool in_pass = pass != 0 && checked_pass == pass;
    checked_pass = 0;
    // The operator matrices are made again only when the phase's table changed since the
    // last reflection of this thread.
    thread_local std::vector<Phase_Operator> made_from;
    // (The bits of the rotation numbers and translations, compared at once.)
    static_assert(sizeof(Phase_Operator) == 16 && std::is_trivially_copyable_v<Phase_Operator>);
    thread_local int made_phase = 0;
    const bool same_operators =
        static_cast<int>(made_from.size()) == nsym && static_cast<int>(np.Operators.size()) == nsym &&
        nsym <= static_cast<int>(ph.Operator_Table.size()) &&
        ((in_pass && made_phase == phase) || nsym <= 0 ||
         std::memcmp(ph.Operator_Table.data(), made_from.data(), sizeof(Phase_Operator) * static_cast<std::size_t>(nsym)) == 0);
    made_phase = phase;
    // A fingerprint of the operators, part of the memo's key.
    thread_local std::uint32_t operator_print = 0;
    if (!same_operators) {
        np.Operators.resize(nsym);
        made_from.resize(static_cast<std::size_t>(nsym));
        operator_print = 2166136261u;
        const auto mix = [](std::uint32_t v, std::uint32_t x) { return (v ^ x) * 16777619u; };
        for (int g = 1; g <= nsym; ++g) {
            const Phase_Operator& po = ph.Operator_Table[static_cast<std::size_t>(g - 1)];
            np.Operators[g - 1] = Phase_Operator_Matrix(phase, g);
            made_from[static_cast<std::size_t>(g - 1)] = po;
            operator_print = mix(operator_print, static_cast<std::uint32_t>(po.Rotation_Index));
            for (int c = 0; c < 3; ++c) operator_print = mix(operator_print, std::bit_cast<std::uint32_t>(po.Translation[c]));
        }
    }
    np.Centric = cen;
    np.Electrons = std::abs(pp.Jtyp) == 4;
    np.Scale_Factor = Phase_Scale_Factor(phase);
    np.Scale_Square = Phase_Scale_Square(phase);
    // The fast routine modes' kernel forms them whenever something is refined, the run is
    // no Monte Carlo search (|Cry| 2) and the phase has atoms.
    np.Derivatives = fast ? Run_Flags.Refined_Parameter_Count != 0 && std::abs(Run_Flags.Cry) != 2 && nat >= 1
                          : Run_Flags.Refined_Parameter_Count != 0 && std::abs(Run_Flags.Cry) < 2 &&
                                !Fixed_Structure[phase - 1];
    np.Stored_Values = pp.Irf == 3 || pp.Irf == -4;
    // Integrated intensities of a file (not flipping ratios) take |F(h)|^2 of the reflection
    // itself; powder and every other use take the Friedel average.
    np.Exact_Intensity = std::abs(pp.Irf) == 4 &&
                         std::abs(Intensity_Summaries[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)].Itype) < 2;
    // The fast kernel too: the CIF files of Rpa -1, -4 and -5 list every reflection's phase
    // (_refln_phase_calc), which would otherwise be written as 0 in the fast modes.
    np.Phase_Wanted = pr.Fou != 0 || Run_Flags.Rpa == -1 || Run_Flags.Rpa == -4 || Run_Flags.Rpa == -5;
    np.Cell = &ph.Cell;
    np.Atoms.resize(nat);
    // The atoms' versions (Nuclear_Phase::Atom_Versions): a new one whenever the inputs of
    // an atom's sums differ from those the thread's last reflection took.
    thread_local std::vector<std::uint64_t> versions;
    thread_local std::vector<std::array<std::uint32_t, Atom_Key_Words>> version_keys;
    versions.resize(static_cast<std::size_t>(nat), 0);
    version_keys.resize(static_cast<std::size_t>(nat));
    np.Atom_Versions = versions.data();
    // The records the thread's last reflection made the atoms from (point atoms without
    // modes; with derivatives their parameter numbers and codes as well): while they keep
    // their bits the atoms and versions stand.
    thread_local std::vector<std::array<std::uint32_t, Raw_Atom_Words>> raw;
    thread_local std::vector<std::array<std::uint32_t, 2 * N_Atom_Columns>> raw_codes;
    thread_local std::array<std::uint32_t, 7> raw_head{};
    const std::array<std::uint32_t, 7> head{1u, static_cast<std::uint32_t>(pattern), static_cast<std::uint32_t>(phase),
                                            static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(nat),
                                            static_cast<std::uint32_t>(pr.Nsc), np.Derivatives ? 1u : 0u};
    const bool plain_atoms = !modes;
    static_assert(sizeof(Atom_Numbers[0]) == N_Atom_Columns * sizeof(std::uint32_t) &&
                  sizeof(Atom_Records[0].Atom_Code_Table) == N_Atom_Columns * sizeof(std::uint32_t));
    const auto codes_of = [&](int j, std::array<std::uint32_t, 2 * N_Atom_Columns>& k) {
        const int kk = first + j;
        std::memcpy(k.data(), Atom_Numbers[kk - 1].data(), sizeof(Atom_Numbers[0]));
        std::memcpy(k.data() + N_Atom_Columns, Atom_Records[kk - 1].Atom_Code_Table.data(),
                    sizeof(Atom_Records[0].Atom_Code_Table));
    };
    const auto same_codes = [&](int j, const std::array<std::uint32_t, 2 * N_Atom_Columns>& k) {
        const int kk = first + j;
        return std::memcmp(k.data(), Atom_Numbers[kk - 1].data(), sizeof(Atom_Numbers[0])) == 0 &&
               std::memcmp(k.data() + N_Atom_Columns, Atom_Records[kk - 1].Atom_Code_Table.data(),
                           sizeof(Atom_Records[0].Atom_Code_Table)) == 0;
    };
    const auto raw_of = [&](int j, std::array<std::uint32_t, Raw_Atom_Words>& k) {
        const int kk = first + j;
        const Atom_Record& ar = Atom_Records[kk - 1];
        const auto& v = ar.Atom_Parameter_Table;
        const int sp = Atom_Species_Index[pattern - 1][kk - 1][0];
        for (int c = 0; c < 5; ++c) k[static_cast<std::size_t>(c)] = std::bit_cast<std::uint32_t>(v[static_cast<std::size_t>(c)]);
        for (int c = 0; c < 6; ++c) k[static_cast<std::size_t>(5 + c)] = std::bit_cast<std::uint32_t>(v[static_cast<std::size_t>(12 + c)]);
        k[11] = static_cast<std::uint32_t>(ar.N_t);
        k[12] = static_cast<std::uint32_t>(ar.In);
        k[13] = static_cast<std::uint32_t>(ar.Fin);
        k[14] = static_cast<std::uint32_t>(sp);
        if (sp >= 1) {
            const Chemical_Species& c = table.Species[static_cast<std::size_t>(sp - 1)];
            for (int q = 0; q <= 10; ++q) k[static_cast<std::size_t>(15 + q)] = std::bit_cast<std::uint32_t>(c.Form[static_cast<std::size_t>(q)]);
            k[26] = std::bit_cast<std::uint32_t>(c.Dfp);
            k[27] = std::bit_cast<std::uint32_t>(c.Dfpp);
            k[28] = static_cast<std::uint32_t>(c.Table_Count);
        }
        return sp >= 0;
    };
    // raw_of's words of atom j against k, read in place (no copy: the words are compared
    // as they are loaded).
    std::uint64_t species_seen = 0;  // species (1 to 64) whose words were found the same
    const auto same_raw = [&](int j, const std::array<std::uint32_t, Raw_Atom_Words>& k) {
        const int kk = first + j;
        const Atom_Record& ar = Atom_Records[kk - 1];
        const auto& v = ar.Atom_Parameter_Table;
        const int sp = Atom_Species_Index[pattern - 1][kk - 1][0];
        std::uint32_t d = 0;
        for (int c = 0; c < 5; ++c) d |= std::bit_cast<std::uint32_t>(v[static_cast<std::size_t>(c)]) ^ k[static_cast<std::size_t>(c)];
        for (int c = 0; c < 6; ++c)
            d |= std::bit_cast<std::uint32_t>(v[static_cast<std::size_t>(12 + c)]) ^ k[static_cast<std::size_t>(5 + c)];
        d |= (static_cast<std::uint32_t>(ar.N_t) ^ k[11]) | (static_cast<std::uint32_t>(ar.In) ^ k[12]) |
             (static_cast<std::uint32_t>(ar.Fin) ^ k[13]) | (static_cast<std::uint32_t>(sp) ^ k[14]);
        if (d != 0 || sp < 0) return false;
        // A species' words are those of every atom of it (made together): once found the
        // same, the same for the atoms after.
        const std::uint64_t bit = sp >= 1 && sp <= 64 ? std::uint64_t{1} << (sp - 1) : 0;
        if (sp >= 1 && (species_seen & bit) == 0) {
            const Chemical_Species& c = table.Species[static_cast<std::size_t>(sp - 1)];
            for (int q = 0; q <= 10; ++q)
                d |= std::bit_cast<std::uint32_t>(c.Form[static_cast<std::size_t>(q)]) ^ k[static_cast<std::size_t>(15 + q)];
            d |= (std::bit_cast<std::uint32_t>(c.Dfp) ^ k[26]) | (std::bit_cast<std::uint32_t>(c.Dfpp) ^ k[27]) |
                 (static_cast<std::uint32_t>(c.Table_Count) ^ k[28]);
            if (d == 0) species_seen |= bit;
        }
        return d == 0;
    };
    bool made = plain_atoms && raw_head == head && raw.size() == static_cast<std::size_t>(nat) &&
                (!np.Derivatives || raw_codes.size() == static_cast<std::size_t>(nat));
    for (int j = 1; made && !in_pass && j <= nat; ++j)
        made = same_raw(j, raw[static_cast<std::size_t>(j - 1)]) &&
               (!np.Derivatives || same_codes(j, raw_codes[static_cast<std::size_t>(j - 1)]));
    if (!made) {
        raw_head = {};
        raw.resize(static_cast<std::size_t>(nat));
        raw_codes.resize(np.Derivatives ? static_cast<std::size_t>(nat) : 0);
        bool all_plain = plain_atoms;
        for (int j = 1; j <= nat; ++j) {
            auto& k = raw[static_cast<std::size_t>(j - 1)];
            k = {};
            all_plain = raw_of(j, k) && all_plain;
            if (np.Derivatives) codes_of(j, raw_codes[static_cast<std::size_t>(j - 1)]);
        }
        if (all_plain) raw_head = head;
        build_atoms(pattern, first, nat, modes, np, versions, version_keys);
        made = all_plain;
    }
    if (made) checked_pass = pass;
    value = run_kernel(pattern, reflection, phase, nsym, nat, first, cen, hkl, s2, modes, d, memo, np, operator_print,
                       fast);
}

void build_atoms(int pattern, int first, int nat, bool modes, Nuclear_Phase& np, std::vector<std::uint64_t>& versions,
                 std::vector<std::array<std::uint32_t, Atom_Key_Words>>& version_keys) {
    const Pattern_Record& pr = Pattern_Records[pattern - 1];
    const Species_Table& table = Chemical_Species_Tables[pattern - 1];
    thread_local std::vector<SASH_Atom> sash;
    sash.resize(static_cast<std::size_t>(nat));
    static const SASH_Record no_sash{};
    for (int j = 1; j <= nat; ++j) {
        const int kk = first + j;
        const Atom_Record& ar = Atom_Records[kk - 1];
        Nuclear_Atom& at = np.Atoms[j - 1];
        const auto& v = ar.Atom_Parameter_Table;
        at.x = modes ? Mode_Positions[kk - 1] : odx::Vec3{v[0], v[1], v[2]};
        at.Biso = v[3];
        at.Occ = v[4];
        for (int q = 0; q < 6; ++q) at.beta[q] = v[12 + q];
        at.N_t = ar.N_t;
        // Atoms read with betas: N_t 2, 3 (magnetic) and 5 (form-factor lines).
        at.Anisotropic = ar.N_t == 2 || ar.N_t == 3 || ar.N_t == 5;
        at.In = ar.In;
        at.Fin = ar.Fin;
        const int sp = Atom_Species_Index[pattern - 1][kk - 1][0];
        at.Species = sp >= 1 ? &table.Species[sp - 1] : nullptr;
        at.Object = 0;
        at.Object_Species = nullptr;
        at.Oriented = nullptr;
        at.Sash = nullptr;
        if (sp < 0 && ar.Typ == "SASH") {
            SASH_Atom& sa = sash[static_cast<std::size_t>(j - 1)];
            sa = SASH_Atom{};
            sa.Record = ar.Spc >= 1 && ar.Spc <= NATS ? &SASH_Records[static_cast<std::size_t>(ar.Spc - 1)] : &no_sash;
            sa.Chemical = -sp <= N_SPE ? &table.Species[static_cast<std::size_t>(-sp - 1)] : nullptr;
            sa.Electrons = np.Electrons;
            sa.R = v[18];
            sa.N = v[19];
            for (int i = 0; i < Max_SASH_Terms; ++i) sa.C[static_cast<std::size_t>(i)] = v[static_cast<std::size_t>(20 + i)];
            at.Sash = &sa;
        } else if (sp < 0) {
            for (int w = 1; w <= 15; ++w)
                if (ar.Typ == Form_Factor_Keywords[w - 1]) at.Object = w;
            at.Object_Parameters = {v[18], v[19], v[20]};
            at.Object_Species = -sp <= N_SPE ? &table.Species[-sp - 1] : nullptr;
            const bool isotropic = at.Object == 1 || at.Object == 7 || at.Object == 8 || at.Object >= 9;
            if (!isotropic) at.Oriented = Cached_Oriented_Object(kk, at.Object);
        }
        at.Use_Table = sp >= 1 && pr.Nsc < 0 && sp <= -pr.Nsc && table.Species[sp - 1].Table_Count > 0;
        // The parameter numbers and codes are read only for derivatives.
        if (np.Derivatives) {
            at.Number = Atom_Numbers[kk - 1];
            at.Multiplier = ar.Atom_Code_Table;
        }
        std::uint64_t& version = versions[static_cast<std::size_t>(j - 1)];
        if (sp < 1 || at.Use_Table) {
            version = 0;  // objects and tabulated factors take no kept sums
            continue;
        }
        // Everything the atom's sums are made of but the reflection and s2.
        const Chemical_Species& species = table.Species[static_cast<std::size_t>(sp - 1)];
        std::array<std::uint32_t, Atom_Key_Words> key{};
        key[0] = static_cast<std::uint32_t>(pattern);
        key[1] = static_cast<std::uint32_t>(kk);
        key[2] = static_cast<std::uint32_t>(sp);
        key[3] = static_cast<std::uint32_t>(at.In);
        key[4] = static_cast<std::uint32_t>(at.Fin);
        key[5] = static_cast<std::uint32_t>(at.N_t);
        std::memcpy(&key[6], at.x.data(), 3 * sizeof(float));
        std::memcpy(&key[9], &at.Biso, sizeof(float));
        std::memcpy(&key[10], &at.Occ, sizeof(float));
        std::memcpy(&key[11], at.beta.data(), 6 * sizeof(float));
        std::memcpy(&key[17], species.Form.data(), 11 * sizeof(float));
        std::memcpy(&key[28], &species.Dfp, sizeof(float));
        std::memcpy(&key[29], &species.Dfpp, sizeof(float));
        auto& kept = version_keys[static_cast<std::size_t>(j - 1)];
        if (version == 0 || !odx::Same_Bits(kept, key)) {
            kept = key;
            version = Next_Atom_Version.fetch_add(1, std::memory_order_relaxed) + 1;
        }
    }
}

float run_kernel(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen, const odx::Vec3& hkl,
                 float s2, bool modes, std::span<float> d, Nuclear_Sum_Memo* memo, Nuclear_Phase& np,
                 std::uint32_t operator_print, bool fast) {
    const int r = reflection - 1, p = pattern - 1;
    const float sa = np.Stored_Values ? ASFA(r, p) : 0.0f;
    const float sb = np.Stored_Values ? BSFA(r, p) : 0.0f;
    Nuclear_SF_Result res;
    thread_local std::vector<float> grad;
    grad.assign(modes && np.Derivatives ? 3 * nat : 0, 0.0f);
    if (memo) {
        const std::array<std::uint32_t, 7> key{static_cast<std::uint32_t>(phase), static_cast<std::uint32_t>(nsym),
                                               static_cast<std::uint32_t>(cen), std::bit_cast<std::uint32_t>(hkl[0]),
                                               std::bit_cast<std::uint32_t>(hkl[1]), std::bit_cast<std::uint32_t>(hkl[2]),
                                               operator_print};
        if (!odx::Same_Bits(memo->Key, key) || memo->Atoms.size() != static_cast<std::size_t>(nat)) {
            memo->Key = key;
            memo->Atoms.assign(static_cast<std::size_t>(nat), Nuclear_Sum_Memo::Atom{});
            memo->Operators.clear();
            memo->Prefix.clear();
            memo->Prefix_Version.clear();
        }
    }
    if (fast)
        Nuclear_SF_Fast_Kernel(np, hkl, s2, sa, sb, res, d);
    else
        Nuclear_SF_Kernel(np, hkl, s2, sa, sb, res, d, grad, memo);
    // Coordinates without a number of their own pass their derivative to the amplitudes.
    if (!grad.empty()) {
        const auto& numbers = Phase_Pattern_Numbers[phase - 1][0];
        const auto& codes = Phase_Pattern_Parameters[phase - 1][0].Code;
        for (int j = 1; j <= nat; ++j) {
            const int kk = first + j;
            for (const Mode_Coefficient& mc : Mode_Coefficients[kk - 1]) {
                if (Atom_Numbers[kk - 1][mc.Coordinate] != 0) continue;
                const int slot = Last_Fixed_Slot + mc.Amplitude;
                const int n = numbers[slot - 1];
                if (n <= 0 || n > static_cast<int>(d.size())) continue;
                const float sgn = codes[slot - 1] < 0.0f ? -1.0f : 1.0f;
                d[n - 1] += mc.D * grad[3 * (j - 1) + mc.Coordinate] * sgn;
            }
        }
    }
    if (!np.Stored_Values) {
        ASFA(r, p) = res.A;
        BSFA(r, p) = res.B;
    }
    if (np.Phase_Wanted) FHASEN(r, p) = res.Phase;
    return res.Value;
}

}  // namespace

Unchanged_Atoms_Pass::Unchanged_Atoms_Pass() {
    Open_Atoms_Pass.store(Last_Atoms_Pass.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

Unchanged_Atoms_Pass::~Unchanged_Atoms_Pass() { Open_Atoms_Pass.store(0, std::memory_order_relaxed); }

void Nuclear_SF_Deriv(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen,
                      const odx::Vec3& hkl, float s2, float& value) {
    run_nuclear(pattern, reflection, phase, nsym, nat, first, cen, hkl, s2, value, false,
                std::span<float>(DERIV.data.data(), DERIV.data.size()));
}

void Nuclear_SF_Deriv(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen,
                      const odx::Vec3& hkl, float s2, float& value, std::span<float> deriv) {
    run_nuclear(pattern, reflection, phase, nsym, nat, first, cen, hkl, s2, value, false, deriv);
}

void Nuclear_SF_Deriv(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen,
                      const odx::Vec3& hkl, float s2, float& value, std::span<float> deriv, Nuclear_Sum_Memo* memo) {
    run_nuclear(pattern, reflection, phase, nsym, nat, first, cen, hkl, s2, value, false, deriv, memo);
}

void Nuclear_SF_Fast(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen,
                     const odx::Vec3& hkl, float s2, float& value, std::span<float> deriv) {
    run_nuclear(pattern, reflection, phase, nsym, nat, first, cen, hkl, s2, value, false, deriv, nullptr, true);
}

void Nuclear_SF_Fast(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen,
                     const odx::Vec3& hkl, float s2, float& value) {
    Nuclear_SF_Fast(pattern, reflection, phase, nsym, nat, first, cen, hkl, s2, value,
                    std::span<float>(DERIV.data.data(), DERIV.data.size()));
}

void Set_Up_Mode_Positions(int phase, int nat, int first) {
    const auto& slots = Phase_Pattern_Parameters[phase - 1][0];
    const auto& numbers = Phase_Pattern_Numbers[phase - 1][0];
    const std::vector<Mode_Vector> none;
    const auto& records = static_cast<std::size_t>(phase) <= Polarisation_Vectors.size()
                              ? Polarisation_Vectors[phase - 1] : none;
    for (int j = 1; j <= nat; ++j) {
        const int kk = first + j;
        const Atom_Record& ar = Atom_Records[kk - 1];
        const auto& v = ar.Atom_Parameter_Table;
        odx::Vec3 p{v[0], v[1], v[2]};
        auto& coeffs = Mode_Coefficients[kk - 1];
        coeffs.clear();
        for (const Mode_Vector& mv : records) {
            if (mv.Atm != ar.Atom) continue;
            const int slot = Last_Fixed_Slot + mv.Nm;
            if (mv.Nm < 1 || slot > N_Phase_Slots) continue;
            const float amp = slots.Value[slot - 1];
            for (int c = 0; c < 3; ++c) {
                p[c] += amp * mv.Coeff * mv.Components[c];
                if (numbers[slot - 1] == 0) continue;
                auto it = std::find_if(coeffs.begin(), coeffs.end(), [&](const Mode_Coefficient& e) {
                    return e.Amplitude == mv.Nm && e.Coordinate == c;
                });
                if (it == coeffs.end()) coeffs.push_back({mv.Nm, c, mv.Coeff * mv.Components[c]});
                else it->D += mv.Coeff * mv.Components[c];
            }
        }
        Mode_Positions[kk - 1] = p;
    }
    Mode_Positions_Done[phase - 1] = 1;
}

void Nuclear_SF_Jbt6_Deriv(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen,
                           const odx::Vec3& hkl, float s2, float& value) {
    if (Mode_Positions_Done[phase - 1] == 0) Set_Up_Mode_Positions(phase, nat, first);
    run_nuclear(pattern, reflection, phase, nsym, nat, first, cen, hkl, s2, value, true,
                std::span<float>(DERIV.data.data(), DERIV.data.size()));
}

}  // namespace korvane
