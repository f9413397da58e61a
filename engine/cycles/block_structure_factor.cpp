#include "cycles/block_structure_factor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "cycles/cycle_state.h"
#include "data/integrated_intensity_file.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "structure_factors/object_form_factor.h"
#include "structure_factors/oriented_objects.h"
#include "structure_factors/species_table.h"
#include "text/fixed_text.h"

namespace korvane {

namespace {

constexpr float Two_Pi = 6.2831855f;

struct Block_Atom {
    float f = 1.0f, fpp = 0.0f, T = 1.0f, w = 0.0f;
    float A = 0.0f, B = 0.0f;
    std::array<float, 64> DA{}, DB{};
};

// Operators used by an atom: its own range first..last or 1..m.
std::vector<int> operator_list(const Atom_Record& at, int m) {
    std::vector<int> ops;
    const int first = at.In, last = at.Fin;
    if (first == 0 || last == 0) {
        for (int k = 1; k <= m; ++k) ops.push_back(k);
    } else if (first <= last) {
        if (first > 1) ops.push_back(1);
        for (int k = first; k <= last; ++k) ops.push_back(k);
    }
    return ops;
}

}  // namespace

void Nuclear_SF_Block_Deriv(int n, int q, int p, int m, int nb, int off, int acentric, const odx::Vec3& h, float s2,
                            float& result) {
    const Pattern_Record& pat = Pattern_Records[static_cast<std::size_t>(n - 1)];
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(p - 1)];
    const Phase_Pattern_Record& pp = ph.Pattern[static_cast<std::size_t>(n - 1)];
    const Species_Table& table = Chemical_Species_Tables[static_cast<std::size_t>(n - 1)];
    const auto& symop = ph.Space_Group.SymOp;
    const bool electrons = std::abs(pp.Jtyp) == 4;
    const bool sines = acentric == 1;
    // A block reaching past the atom table would read atoms that do not exist.
    nb = std::clamp(nb, 0, NATS - off);

    std::vector<Block_Atom> blk(static_cast<std::size_t>(std::max(nb, 0)));
    float A1 = 0.0f, A2 = 0.0f, B1 = 0.0f, B2 = 0.0f;  // A', A'', B', B''
    for (int j = 0; j < nb; ++j) {
        const int atom = off + j + 1;
        const Atom_Record& at = Atom_Records[static_cast<std::size_t>(atom - 1)];
        const auto& v = at.Atom_Parameter_Table;
        Block_Atom& b = blk[static_cast<std::size_t>(j)];
        b.T = std::exp(-v[3] * s2);
        int u = Atom_Species_Index[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(atom - 1)][0];
        float O = 1.0f;
        std::array<float, 64> dO{};
        // Species numbers beyond the pattern's table would read past it.
        if (u >= 1 && u <= N_SPE) {
            const Chemical_Species& sp = table.Species[static_cast<std::size_t>(u - 1)];
            if (pat.Nsc < 0 && -pat.Nsc >= u && sp.Table_Count > 0) {
                float tv = 1.0f;
                Form_Factor_Table_Value(sp, 2000.0f * std::sqrt(s2), tv);
                b.f = tv + sp.Dfp;
            } else {
                b.f = Xray_Gaussian_Sum(sp, s2) + sp.Form[8] + sp.Dfp;
                if (electrons) b.f = 0.023934f * (sp.Form[10] - b.f) / s2;
            }
            b.fpp = sp.Dfpp;
        }
        for (int k : operator_list(at, m)) {
            // An operator range beyond the group's operators would read past them.
            if (k < 1 || k > static_cast<int>(symop.size())) continue;
            const auto& R = symop[static_cast<std::size_t>(k - 1)].Rot;
            const auto& t = symop[static_cast<std::size_t>(k - 1)].Tr;
            odx::Vec3 hr{};
            for (int c = 0; c < 3; ++c)
                hr[c] = h[0] * static_cast<float>(R[0][c]) + h[1] * static_cast<float>(R[1][c]) +
                        h[2] * static_cast<float>(R[2][c]);
            const float phi = Two_Pi * (hr[0] * v[0] + hr[1] * v[1] + hr[2] * v[2] + h[0] * t[0] + h[1] * t[1] + h[2] * t[2]);
            const float Ta = std::exp(-(v[12] * hr[0] * hr[0] + v[13] * hr[1] * hr[1] + v[14] * hr[2] * hr[2] +
                                        2.0f * v[15] * hr[0] * hr[1] + 2.0f * v[16] * hr[0] * hr[2] +
                                        2.0f * v[17] * hr[1] * hr[2]));
            // A scattering object (isotropic or oriented): its form factor, f'' and the
            // derivatives by its parameters for the rotated indices of this operator.
            if (u < 0 && -u <= N_SPE) Object_Form_Factor(n, p, u, atom, s2, hr, O, b.fpp, dO.data(), nullptr);
            const float c = std::cos(phi) * Ta * O, s = std::sin(phi) * Ta * O;
            const std::array<float, 6> prod{hr[0] * hr[0], hr[1] * hr[1], hr[2] * hr[2],
                                            hr[0] * hr[1], hr[0] * hr[2], hr[1] * hr[2]};
            b.A += c;
            for (int i = 0; i < 3; ++i) b.DA[static_cast<std::size_t>(i)] += hr[i] * s;
            for (int i = 0; i < 6; ++i) b.DA[static_cast<std::size_t>(12 + i)] += c * prod[i];
            if (sines) {
                b.B += s;
                for (int i = 0; i < 3; ++i) b.DB[static_cast<std::size_t>(i)] += hr[i] * c;
                for (int i = 0; i < 6; ++i) b.DB[static_cast<std::size_t>(12 + i)] += s * prod[i];
            }
            if (u < 0 && std::fabs(O) > 1.0e-6f)
                for (int kk = 18; kk < 64; ++kk) {
                    b.DA[static_cast<std::size_t>(kk)] -= dO[static_cast<std::size_t>(kk)] * c / O;
                    if (sines) b.DB[static_cast<std::size_t>(kk)] -= dO[static_cast<std::size_t>(kk)] * s / O;
                }
        }
        b.w = v[4] * b.T;
        A1 += b.f * b.w * b.A;
        A2 += b.fpp * b.w * b.A;
        if (sines) {
            B1 += b.f * b.w * b.B;
            B2 += b.fpp * b.w * b.B;
        }
    }

    const std::size_t qi = static_cast<std::size_t>(q - 1), ni = static_cast<std::size_t>(n - 1);
    const bool stored = pp.Irf == 3;
    // A caller without the reflection arrays, or with a reflection beyond them, would
    // write unallocated memory.
    const bool arrays = ASFA.allocated && static_cast<int>(qi) < ASFA.n1 && static_cast<int>(ni) < ASFA.columns();
    if (stored) {
        if (arrays) {
            A1 += ASFA(static_cast<int>(qi), static_cast<int>(ni));
            B1 += BSFA(static_cast<int>(qi), static_cast<int>(ni));
        }
    } else if (arrays) {
        ASFA(static_cast<int>(qi), static_cast<int>(ni)) = A1 - B2;
        BSFA(static_cast<int>(qi), static_cast<int>(ni)) = A2 + B1;
    }

    const int rpa = Run_Flags.Rpa;
    // Likewise the phase angles: unallocated, or without this reflection, they would be
    // written out of bounds.
    if ((pat.Fou != 0 || rpa == -1 || rpa == -4 || rpa == -5) && FHASEN.allocated &&
        static_cast<int>(qi) < FHASEN.n1 && static_cast<int>(ni) < FHASEN.columns()) {
        const float r2 = A1 * A1 + B1 * B1;
        float sphi = r2 >= 1.0e-5f ? B1 / std::sqrt(r2) : 0.0f;  // a vanishing modulus would divide by zero and store a NaN phase
        sphi = std::clamp(sphi, -1.0f, 1.0f);  // rounding past 1 would give asin a NaN phase in FHASEN
        const float phi0 = r2 >= 1.0e-6f ? std::asin(sphi) : 0.0f;
        float phi = A1 >= 0.0f ? phi0 : 3.1415927f - phi0;
        if (phi < 0.0f) phi += Two_Pi;
        FHASEN(static_cast<int>(qi), static_cast<int>(ni)) = phi;
    }

    // Integrated intensities of a file (not flipping ratios) take |F(h)|^2 of the
    // reflection itself, by the data type of the phase's file in this pattern.
    const bool exact = std::abs(pp.Irf) == 4 &&
                       std::abs(Intensity_Summaries[static_cast<std::size_t>(p - 1)][ni].Itype) < 2;
    float I = A1 * A1 + A2 * A2 + B1 * B1 + B2 * B2;
    if (exact) I += 2.0f * (A2 * B1 - B2 * A1);
    result = I;

    // Likewise DERIV, and parameter numbers beyond it.
    if (NREFPAR == 0 || std::abs(Run_Flags.Cry) >= 2 || !DERIV.allocated) return;
    // dI by A', A'', B', B''.
    const float IA1 = 2.0f * A1 - (exact ? 2.0f * B2 : 0.0f);
    const float IA2 = 2.0f * A2 + (exact ? 2.0f * B1 : 0.0f);
    const float IB1 = 2.0f * B1 + (exact ? 2.0f * A2 : 0.0f);
    const float IB2 = 2.0f * B2 - (exact ? 2.0f * A1 : 0.0f);
    for (int j = 0; j < nb; ++j) {
        const int atom = off + j + 1;
        const Atom_Record& at = Atom_Records[static_cast<std::size_t>(atom - 1)];
        const Block_Atom& b = blk[static_cast<std::size_t>(j)];
        const float GA = IA1 * b.f + IA2 * b.fpp, GB = IB1 * b.f + IB2 * b.fpp;
        const auto& num = Atom_Numbers[static_cast<std::size_t>(atom - 1)];
        auto add = [&](int k, float d) {
            const int r = num[static_cast<std::size_t>(k - 1)];
            if (r <= 0 || static_cast<std::size_t>(r) > DERIV.size()) return;  // a code past DERIV would write past the derivative list
            const float eps = at.Atom_Code_Table[static_cast<std::size_t>(k - 1)] >= 0.0f ? 1.0f : -1.0f;
            DERIV[static_cast<std::size_t>(r - 1)] += d * eps;
        };
        for (int i = 0; i < 3; ++i)
            add(i + 1, b.w * (GA * (-Two_Pi * b.DA[static_cast<std::size_t>(i)]) +
                              GB * (Two_Pi * b.DB[static_cast<std::size_t>(i)])));
        const float dw_amp = GA * b.A + GB * b.B;
        add(4, dw_amp * (-s2 * b.w));
        add(5, dw_amp * b.T);  // d w / d occupancy = T, also at zero occupancy
        if (at.N_t <= 1) continue;
        for (int k = 13; k <= 18; ++k) {
            const float g = k >= 16 ? 2.0f : 1.0f;
            add(k, -g * b.w * (GA * b.DA[static_cast<std::size_t>(k - 1)] + GB * b.DB[static_cast<std::size_t>(k - 1)]));
        }
        for (int k = 19; k <= 64; ++k)
            add(k, -b.w * (GA * b.DA[static_cast<std::size_t>(k - 1)] + GB * b.DB[static_cast<std::size_t>(k - 1)]));
    }
}

}  // namespace korvane
