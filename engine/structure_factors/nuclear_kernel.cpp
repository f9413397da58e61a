#include "structure_factors/nuclear_kernel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "spacegroups/reference_rotations.h"
#include "structure_factors/intensity_weights.h"
#include "structure_factors/object_form_factor.h"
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

struct Atom_Sums {
    float Cr = 0.0f, Sr = 0.0f;
    std::array<float, 9> dCr{}, dSr{};
    float fw = 0.0f, gw = 0.0f;     // weights
    float fo = 0.0f, go = 0.0f;     // weights without the occupancy
    float Tiso = 1.0f;
    std::array<float, 2> dffr{}, dffi{};   // object form factor by slots 19, 20
};

float scattering_factor(const Nuclear_Atom& at, bool electrons, float s2, float& g) {
    g = 0.0f;
    const Chemical_Species* sp = at.Species;
    if (sp == nullptr) return 1.0f;
    g = sp->Dfpp;
    if (at.Use_Table) {
        float v = 1.0f;
        Form_Factor_Table_Value(*sp, 2000.0f * std::sqrt(s2), v);
        return v + sp->Dfp;
    }
    float f = Xray_Gaussian_Sum(*sp, s2) + sp->Form[8] + sp->Dfp;
    if (electrons) f = 0.023934f * (sp->Form[10] - f) / s2;
    return f;
}

}  // namespace

void Nuclear_SF_Kernel(const Nuclear_Phase& phase, const odx::Vec3& hkl, float s2, float stored_a, float stored_b,
                       Nuclear_SF_Result& out, std::span<float> deriv, std::span<float> coordinate_derivatives) {
    const bool der = phase.Derivatives && !deriv.empty();
    const bool centric = phase.Centric == 1;
    const int nops = static_cast<int>(phase.Operators.size());
    const float h = hkl[0], k = hkl[1], l = hkl[2];

    thread_local std::vector<Atom_Sums> sums;
    sums.assign(phase.Atoms.size(), Atom_Sums{});
    thread_local std::vector<int> ops;

    float P = 0.0f, V = 0.0f, Tg = 0.0f, R = 0.0f;
    for (std::size_t j = 0; j < phase.Atoms.size(); ++j) {
        const Nuclear_Atom& at = phase.Atoms[j];
        Atom_Sums& a = sums[j];
        a.Tiso = at.Anisotropic ? 1.0f : std::exp(-s2 * at.Biso);
        float g = 0.0f;
        float f = scattering_factor(at, phase.Electrons, s2, g);
        if (at.Object != 0) {
            // (f + i g) (ffr + i ffi) with f = 1, g = 0 for an object atom.
            Object_Form_Result ob;
            Isotropic_Object_Form_Factor(at.Object, at.Object_Parameters[0], at.Object_Parameters[1],
                                         at.Object_Parameters[2], at.Object_Species, phase.Electrons, s2, ob);
            const float fr = f * ob.ffr - g * ob.ffi, fi = f * ob.ffi + g * ob.ffr;
            for (int q = 0; q < 2; ++q) {
                a.dffr[q] = f * ob.dffr[q] - g * ob.dffi[q];
                a.dffi[q] = f * ob.dffi[q] + g * ob.dffr[q];
            }
            f = fr;
            g = fi;
        }

        int first = at.In, last = at.Fin;
        if (first == 0 || last == 0) {
            first = 1;
            last = nops;
        }
        last = std::min(last, nops);
        ops.clear();
        if (last >= first) {
            ops.push_back(0);
            for (int o = first + 1; o <= last; ++o) ops.push_back(o - 1);
        }
        const auto& b = at.beta;
        for (const int o : ops) {
            const SF_Operator& op = phase.Operators[o];
            const float hr0 = h * op.R[0][0] + k * op.R[1][0] + l * op.R[2][0];
            const float hr1 = h * op.R[0][1] + k * op.R[1][1] + l * op.R[2][1];
            const float hr2 = h * op.R[0][2] + k * op.R[1][2] + l * op.R[2][2];
            float T = 1.0f;
            if (at.Anisotropic)
                T = std::exp(-(b[0] * hr0 * hr0 + b[1] * hr1 * hr1 + b[2] * hr2 * hr2 + 2.0f * b[3] * hr0 * hr1 +
                               2.0f * b[4] * hr0 * hr2 + 2.0f * b[5] * hr1 * hr2));
            const float phi = Two_Pi * (hr0 * at.x[0] + hr1 * at.x[1] + hr2 * at.x[2] + h * op.t[0] + k * op.t[1] +
                                        l * op.t[2]);
            const float c = T * std::cos(phi);
            const float s = T * std::sin(phi);
            a.Cr += c;
            if (centric) a.Sr += s;
            if (der) {
                const std::array<float, 9> dphi{Two_Pi * hr0, Two_Pi * hr1, Two_Pi * hr2};
                const std::array<float, 6> dlnT{-hr0 * hr0,        -hr1 * hr1,        -hr2 * hr2,
                                                -2.0f * hr0 * hr1, -2.0f * hr0 * hr2, -2.0f * hr1 * hr2};
                for (int q = 0; q < 3; ++q) {
                    a.dCr[q] -= s * dphi[q];
                    if (centric) a.dSr[q] += c * dphi[q];
                }
                if (at.Anisotropic)
                    for (int q = 0; q < 6; ++q) {
                        a.dCr[3 + q] += c * dlnT[q];
                        if (centric) a.dSr[3 + q] += s * dlnT[q];
                    }
            }
        }
        a.fo = f * a.Tiso;
        a.go = g * a.Tiso;
        a.fw = a.fo * at.Occ;
        a.gw = a.go * at.Occ;
        P += a.fw * a.Cr;
        V += a.fw * a.Sr;
        Tg += a.gw * a.Cr;
        R += a.gw * a.Sr;
    }

    float A = P - R;
    float B = Tg + V;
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
    // Friedel average; the cross terms vanish for point scatterers.
    float I = P * P + R * R + Tg * Tg + V * V;
    if (phase.Exact_Intensity) I = A * A + B * B;

    if (phase.Phase_Wanted) {
        const float m2 = A * A + B * B;
        float c = m2 >= 1.0e-5f ? B / std::sqrt(m2) : 0.0f;
        c = std::clamp(c, -1.0f, 1.0f);
        const float psi = m2 < 1.0e-6f ? 0.0f : std::asin(c);
        float ang = A >= 0.0f ? psi : 3.1415927f - psi;
        if (ang < 0.0f) ang += Two_Pi;
        out.Phase = ang;
    }
    const float scale2 = static_cast<float>(phase.Scale_Square);
    out.Value = I * scale2;
    if (!der) return;

    // dI = cC dCr + cS dSr for operator slots, cf dfw + cg dgw for the weight slots.
    for (std::size_t j = 0; j < phase.Atoms.size(); ++j) {
        const Nuclear_Atom& at = phase.Atoms[j];
        const Atom_Sums& a = sums[j];
        const auto [cC, cS, cf, cg] =
            Intensity_Weights_Of(phase.Exact_Intensity, A, B, P, Tg, V, R, a.fw, a.gw, a.Cr, a.Sr);
        const auto add = [&](int slot, float d) {
            const int n = at.Number[slot - 1];
            if (n <= 0 || n > static_cast<int>(deriv.size())) return;
            const float sgn = at.Multiplier[slot - 1] >= 0.0f ? 1.0f : -1.0f;
            deriv[n - 1] += sgn * scale2 * d;
        };
        for (int q = 0; q < 3; ++q) {
            const float d = cC * a.dCr[q] + cS * a.dSr[q];
            add(Operator_Slots[q], d);
            if (coordinate_derivatives.size() >= 3 * (j + 1)) coordinate_derivatives[3 * j + q] = scale2 * d;
        }
        if (!at.Anisotropic) add(4, -s2 * (cf * a.fw + cg * a.gw));
        add(5, cf * a.fo + cg * a.go);
        if (at.N_t > 1) {
            for (int q = 3; q < 9; ++q) add(Operator_Slots[q], cC * a.dCr[q] + cS * a.dSr[q]);
            const float occ_t = at.Occ * a.Tiso;
            for (int q = 0; q < 2; ++q)
                if (at.Object != 0) add(19 + q, occ_t * (cf * a.dffr[q] + cg * a.dffi[q]));
        }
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

void run_nuclear(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen, const odx::Vec3& hkl,
                 float s2, float& value, bool modes) {
    const Phase_Record& ph = Phase_Records[phase - 1];
    const Pattern_Record& pr = Pattern_Records[pattern - 1];
    const Phase_Pattern_Record& pp = ph.Pattern[pattern - 1];
    const Species_Table& table = Chemical_Species_Tables[pattern - 1];
    thread_local Nuclear_Phase np;
    np.Operators.resize(nsym);
    for (int g = 1; g <= nsym; ++g) np.Operators[g - 1] = Phase_Operator_Matrix(phase, g);
    np.Centric = cen;
    np.Electrons = std::abs(pp.Jtyp) == 4;
    np.Scale_Factor = ph.Symmetry_Factor;
    np.Scale_Square = ph.Symmetry_Factor_Squared;
    np.Derivatives = Run_Flags.Refined_Parameter_Count != 0 && std::abs(Run_Flags.Cry) < 2 &&
                     !Fixed_Structure[phase - 1];
    np.Stored_Values = pp.Irf == 3 || pp.Irf == -4;
    np.Exact_Intensity = false;   // set by the integrated-intensity callers through the kernel
    np.Phase_Wanted = pr.Fou != 0 || Run_Flags.Rpa == -1 || Run_Flags.Rpa == -4 || Run_Flags.Rpa == -5;
    np.Atoms.resize(nat);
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
        at.Anisotropic = ar.N_t == 2;
        at.In = ar.In;
        at.Fin = ar.Fin;
        const int sp = Atom_Species_Index[pattern - 1][kk - 1][0];
        at.Species = sp >= 1 ? &table.Species[sp - 1] : nullptr;
        at.Object = 0;
        at.Object_Species = nullptr;
        if (sp < 0 && ar.Typ != "SASH") {
            for (int w = 1; w <= 15; ++w)
                if (ar.Typ == Form_Factor_Keywords[w - 1]) at.Object = w;
            at.Object_Parameters = {v[18], v[19], v[20]};
            at.Object_Species = &table.Species[-sp - 1];
        }
        at.Use_Table = sp >= 1 && pr.Nsc < 0 && sp <= -pr.Nsc && table.Species[sp - 1].Table_Count > 0;
        at.Number = Atom_Numbers[kk - 1];
        at.Multiplier = ar.Atom_Code_Table;
    }
    const int r = reflection - 1, p = pattern - 1;
    const float sa = np.Stored_Values ? ASFA(r, p) : 0.0f;
    const float sb = np.Stored_Values ? BSFA(r, p) : 0.0f;
    Nuclear_SF_Result res;
    std::span<float> d(DERIV.data.data(), DERIV.data.size());
    thread_local std::vector<float> grad;
    grad.assign(modes && np.Derivatives ? 3 * nat : 0, 0.0f);
    Nuclear_SF_Kernel(np, hkl, s2, sa, sb, res, d, grad);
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
    value = res.Value;
}

}  // namespace

void Nuclear_SF_Deriv(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen,
                      const odx::Vec3& hkl, float s2, float& value) {
    run_nuclear(pattern, reflection, phase, nsym, nat, first, cen, hkl, s2, value, false);
}

void Nuclear_SF_Jbt6_Deriv(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen,
                           const odx::Vec3& hkl, float s2, float& value) {
    if (Mode_Positions_Done[phase - 1] == 0) {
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
    run_nuclear(pattern, reflection, phase, nsym, nat, first, cen, hkl, s2, value, true);
}

}  // namespace korvane
