#include "structure_factors/modulated_kernel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "data/integrated_intensity_file.h"
#include "math/comparisons.h"
#include "math/integer_utilities.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "structure_factors/intensity_weights.h"
#include "structure_factors/oriented_objects.h"
#include "structure_factors/record_names.h"

namespace korvane {
namespace {
constexpr float Two_Pi = 6.2831855f;
constexpr int N_Object_Slots = 46;   // slots 19..64

// The smallest denominator m (2..1000) of a fraction l/m (l = 1..500) within 0.001.
int denominator(float x) {
    const float ax = std::abs(x);
    for (int l = 1; l <= 500; ++l)
        for (int m = 2; m <= 1000; ++m)
            if (std::abs(static_cast<float>(l) / static_cast<float>(m) - ax) < 0.001f) return m;
    return 1;   // no fraction approaches it: counted as 1
}
// An atom's cosine and sine sums over the operators and cells, its weights, and their
// derivatives: slots 1-3, 7 per wave, the betas, then slots 19..64 of an object atom.
struct Modulated_Sums {
    float C = 0, S = 0, fo = 0, go = 0, w1 = 0, w2 = 0;
    std::vector<float> dC, dS;
};

// The derivatives of the value by the refined atom parameters, from the atoms' sums.
void add_modulated_derivatives(const Modulated_Phase& phase, const std::vector<Modulated_Sums>& sums, float A,
                               float B, float A1, float A2, float B1, float B2, float s2, std::span<float> deriv) {
    for (std::size_t j = 0; j < phase.Atoms.size(); ++j) {
        const Modulated_Atom& at = phase.Atoms[j];
        const Modulated_Sums& sm = sums[j];
        const int W = static_cast<int>(at.Terms.size());
        const auto [cC, cS, c1, c2] =
            Intensity_Weights_Of(phase.Exact_Intensity, A, B, A1, A2, B1, B2, sm.w1, sm.w2, sm.C, sm.S);
        const auto add = [&](int slot, float d) {
            const int n = at.Number[slot - 1];
            if (n <= 0 || n > static_cast<int>(deriv.size())) return;
            deriv[n - 1] += (at.Multiplier[slot - 1] < 0.0f ? -1.0f : 1.0f) * d;
        };
        for (int p = 0; p < 3; ++p) add(p + 1, cC * sm.dC[p] + cS * sm.dS[p]);
        for (int w = 0; w < W; ++w)
            for (int q = 0; q < 7; ++q) {
                const int p = 3 + 7 * w + q;
                add(7 * (w + 1) + 12 + q, cC * sm.dC[p] + cS * sm.dS[p]);
            }
        add(4, -s2 * (c1 * sm.w1 + c2 * sm.w2));
        add(5, c1 * sm.fo + c2 * sm.go);
        if (at.N_t == 2 || at.N_t == 3) {
            const int nb = 3 + 7 * W;
            for (int q = 0; q < 6; ++q) add(13 + q, cC * sm.dC[nb + q] + cS * sm.dS[nb + q]);
            // Slots 19..64 of an object atom, those of its waves excepted: through the real
            // part of its form factor alone. With g = ffi / ffr the imaginary part is ffi
            // times the sums and does not follow ffr; carrying it along through dffr / ffr
            // would give it a derivative it does not have (the f' of an ANOM atom would
            // move its f'' term as well).
            if (static_cast<int>(sm.dC.size()) >= nb + 6 + N_Object_Slots) {
                const auto [oC, oS, o1, o2] =
                    Intensity_Weights_Of(phase.Exact_Intensity, A, B, A1, A2, B1, B2, sm.w1, 0.0f, sm.C, sm.S);
                for (int q = 0; q < N_Object_Slots; ++q) {
                    const int slot = 19 + q;
                    if (slot < 19 + 7 * W) continue;
                    add(slot, oC * sm.dC[nb + 6 + q] + oS * sm.dS[nb + 6 + q]);
                }
            }
        }
    }
}

}  // namespace

std::array<int, 3> Supercell_Multiplicities(const std::vector<odx::Vec3>& k, const std::vector<int>& magnetic_mark,
                                            int nk) {
    std::array<int, 3> M{1, 1, 1};
    nk = std::min<int>(nk, static_cast<int>(k.size()));
    for (int j = 0; j < nk; ++j) {
        const bool mag = j < static_cast<int>(magnetic_mark.size()) && magnetic_mark[j] == 1;
        for (int i = 0; i < 3; ++i) {
            const int m = (mag || odx::Near_Integer(k[j][i])) ? 1 : denominator(k[j][i]);
            M[i] = odx::Least_Common_Multiple(m, M[i]);
        }
    }
    return M;
}

namespace {
// The propagation vectors of a phase and their magnetic marks.
void phase_vectors(int phase, std::vector<odx::Vec3>& k, std::vector<int>& mark) {
    const auto k0 = static_cast<std::size_t>(phase - 1);
    const Phase_Record& ph = Phase_Records[k0];
    const int nvk = std::clamp(std::min<int>(ph.Nvk, static_cast<int>(ph.Propagation_Vectors.size())), 0, Max_K_Flags);  // Nvk past the vectors or flags held would read past them
    k.resize(static_cast<std::size_t>(nvk));
    mark.resize(static_cast<std::size_t>(nvk));
    for (int v = 1; v <= nvk; ++v) {
        k[static_cast<std::size_t>(v - 1)] = ph.Propagation_Vectors[static_cast<std::size_t>(v - 1)].Value;
        // Only a vector that carries moments alone may stay out of the supercell: the
        // waves of a vector that also carries moments need their cells like any other.
        const auto u = static_cast<std::size_t>(v);
        mark[static_cast<std::size_t>(v - 1)] = Magnetic_K_Flags[k0][u] == 1 && Dependent_K_Flags[k0][u] == 0;
    }
}
}  // namespace

void Supercell_Multiplicities(int phase, int nk, std::array<int, 3>& M) {
    std::vector<odx::Vec3> k;
    std::vector<int> mark;
    phase_vectors(phase, k, mark);
    M = nk < 1 ? std::array<int, 3>{1, 1, 1} : Supercell_Multiplicities(k, mark, nk);
}

void Modulated_Displacement(odx::Vec3& u, int phase, int atom, int S, int L1, int L2, int L3) {
    u = {};
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const Atom_Record& ar = Atom_Records[static_cast<std::size_t>(atom - 1)];
    const auto& v = ar.Atom_Parameter_Table;
    const auto& cell = ph.Pattern[0].Phase_Pattern_Cell;
    const int waves = std::clamp(ar.Nki, 0, Max_Moment_Blocks);  // Nki past Max_Moment_Blocks would read past the moment blocks
    const int sets = std::clamp(ph.DepMat, 0, NMAGM);  // DepMat past NMAGM would read past the displacive matrices
    const int nvk = std::min<int>(ph.Nvk, static_cast<int>(ph.Propagation_Vectors.size()));
    if (S < 1 || S > N_EQ) return;
    const auto g = static_cast<std::size_t>(S - 1);
    for (int w = 1; w <= waves; ++w) {
        const int d = ar.Mag[static_cast<std::size_t>(w)], kv = ar.Vek[static_cast<std::size_t>(w)];
        if (d < 1 || d > sets || kv < 1 || kv > nvk) continue;   // no wave of the phase
        const auto dd = static_cast<std::size_t>(d - 1);
        const odx::Vec3& k = ph.Propagation_Vectors[static_cast<std::size_t>(kv - 1)].Value;
        const auto s0 = static_cast<std::size_t>(7 * w + 11);
        const float th = Two_Pi * (k[0] * static_cast<float>(L1) + k[1] * static_cast<float>(L2) +
                                   k[2] * static_cast<float>(L3) + v[s0 + 6] + ph.Displacement_Matrix_Phase[dd][g]);
        const float ct = std::cos(th), st = std::sin(th);
        const Mat3f D = Magnetic_Matrix(ph.Displacement_Matrix_Index[dd][g]);
        for (int r = 0; r < 3; ++r) {
            float x = 0.0f;
            for (int c = 0; c < 3; ++c)
                x += D[r][c] * (v[s0 + static_cast<std::size_t>(c)] * ct + v[s0 + 3 + static_cast<std::size_t>(c)] * st);
            u[r] += x / cell[static_cast<std::size_t>(r)];
        }
    }
}

void Nuclear_SF_Jbt15_Kernel(const Modulated_Phase& phase, const odx::Vec3& hkl, float s2, Nuclear_SF_Result& out,
                             std::span<float> deriv) {
    int nk = static_cast<int>(phase.K.size());
    if (phase.Negative_Nvk) nk /= 2;
    if (phase.K.empty()) nk = 1;
    const std::array<int, 3> M = nk < 1 ? std::array<int, 3>{1, 1, 1}
                                        : Supercell_Multiplicities(phase.K, phase.Magnetic_Mark, nk);
    const float N = static_cast<float>(M[0] * M[1] * M[2]);
    const bool der = phase.Derivatives && !deriv.empty();
    const bool cen2 = phase.Centric == 2;
    const float wgt = cen2 ? 1.0f / (2.0f * N) : 1.0f / N;
    const auto& a = phase.Lengths;
    const int nops = static_cast<int>(phase.Operators.size());

    float A1 = 0, B1 = 0, A2 = 0, B2 = 0;
    thread_local std::vector<Modulated_Sums> sums;
    sums.assign(phase.Atoms.size(), Modulated_Sums{});

    for (std::size_t j = 0; j < phase.Atoms.size(); ++j) {
        const Modulated_Atom& at = phase.Atoms[j];
        Modulated_Sums& sm = sums[j];
        const int W = static_cast<int>(at.Terms.size());
        // Object atoms with betas also take the derivatives by their slots 19..64.
        const bool object = at.Object_Atom != 0;
        const bool object_slots = der && object && (at.N_t == 2 || at.N_t == 3);
        const int nb = 3 + 7 * W;   // first entry of the betas
        const int np = nb + 6 + (object_slots ? N_Object_Slots : 0);
        if (der) {
            sm.dC.assign(np, 0.0f);
            sm.dS.assign(np, 0.0f);
        }
        const float tiso = std::exp(-s2 * at.Biso);
        float f = 1.0f, g = 0.0f;
        if (at.Species != nullptr) {
            g = at.Species->Dfpp;
            if (at.Use_Table) {
                float v = 1.0f;
                Form_Factor_Table_Value(*at.Species, 2000.0f * std::sqrt(s2), v);
                f = v + at.Species->Dfp;
            } else {
                f = Xray_Gaussian_Sum(*at.Species, s2) + at.Species->Form[8] + at.Species->Dfp;
                if (phase.Electrons) f = 0.023934f * (at.Species->Form[10] - f) / s2;
            }
        }
        std::vector<float> da(np), db(np);
        std::array<float, 64> dffr{};
        std::array<float, N_Object_Slots> dlnF{};
        for (int S = 0; S < nops; ++S) {
            const SF_Operator& op = phase.Operators[S];
            odx::Vec3 hr{};
            for (int c = 0; c < 3; ++c) hr[c] = hkl[0] * op.R[0][c] + hkl[1] * op.R[1][c] + hkl[2] * op.R[2][c];
            const float ht = hkl[0] * op.t[0] + hkl[1] * op.t[1] + hkl[2] * op.t[2];
            const float phi0 = Two_Pi * (hr[0] * at.x[0] + hr[1] * at.x[1] + hr[2] * at.x[2] + ht);
            const auto& b = at.beta;
            // The object's form factor of this operator multiplies its displacement factor.
            // Its imaginary part enters as the atom's constant ratio ffi / ffr (the same for
            // every operator of the isotropic objects, 0 for the oriented ones), so that the
            // atom scatters with ffr + i ffi as in the average-structure kernel. Taking ffi
            // itself as g would multiply it by ffr a second time (through T): an imaginary
            // part of the order of ffr ffi, a plainly wrong structure factor.
            float T0 = 1.0f;
            if (object) {
                float ffr = 1.0f, ffi = 0.0f;
                Object_Form_Factor(phase.Pattern, phase.Phase, at.Object_Species, at.Object_Atom, s2, hr, ffr, ffi,
                                   object_slots ? dffr.data() : nullptr, nullptr);
                T0 = ffr;
                g = std::abs(ffr) > 1.0e-6f ? ffi / ffr : 0.0f;
                for (int q = 0; object_slots && q < N_Object_Slots; ++q)
                    dlnF[static_cast<std::size_t>(q)] = std::abs(ffr) > 1.0e-6f ? dffr[static_cast<std::size_t>(18 + q)] / ffr : 0.0f;
            }
            const float T = T0 * std::exp(-(b[0] * hr[0] * hr[0] + b[1] * hr[1] * hr[1] + b[2] * hr[2] * hr[2] +
                                            2 * b[3] * hr[0] * hr[1] + 2 * b[4] * hr[0] * hr[2] + 2 * b[5] * hr[1] * hr[2]));
            const std::array<float, 6> dlnT{-hr[0] * hr[0],     -hr[1] * hr[1],     -hr[2] * hr[2],
                                            -2 * hr[0] * hr[1], -2 * hr[0] * hr[2], -2 * hr[1] * hr[2]};
            // G_w = h D_S,d of every term.
            std::vector<odx::Vec3> G(W);
            std::vector<float> shift(W);
            for (int w = 0; w < W; ++w) {
                const Modulation_Term& t = at.Terms[w];
                const int d = t.Dep - 1;
                G[w] = {};
                shift[w] = 0.0f;
                if (d < 0 || d >= static_cast<int>(phase.Displacement_Matrices.size())) continue;
                const Mat3f& D = phase.Displacement_Matrices[d][S];
                for (int c = 0; c < 3; ++c) G[w][c] = hkl[0] * D[0][c] + hkl[1] * D[1][c] + hkl[2] * D[2][c];
                shift[w] = phase.Displacement_Phases[d][S];
            }
            const auto wave = [&](const odx::Vec3& L, float sign, std::vector<float>& dd) {
                // Phase shift 2 pi h.u of the atom's waves at cell L, and its derivatives.
                float delta = 0.0f;
                for (int w = 0; w < W; ++w) {
                    const Modulation_Term& t = at.Terms[w];
                    const int v = t.Dvek - 1;
                    if (v < 0 || v >= static_cast<int>(phase.K.size())) continue;
                    const odx::Vec3& kv = phase.K[v];
                    const float th = Two_Pi * (kv[0] * L[0] + kv[1] * L[1] + kv[2] * L[2] + t.DPhas + shift[w]);
                    const float ct = std::cos(th), st = std::sin(th);
                    float dph = 0.0f;
                    for (int c = 0; c < 3; ++c) {
                        delta += Two_Pi * G[w][c] * (t.Re_U[c] * ct + t.Im_U[c] * st) / a[c];
                        if (der) {
                            dd[3 + 7 * w + c] = sign * Two_Pi * G[w][c] * ct / a[c];
                            dd[3 + 7 * w + 3 + c] = sign * Two_Pi * G[w][c] * st / a[c];
                            dph += Two_Pi * G[w][c] * (-t.Re_U[c] * st + t.Im_U[c] * ct) * Two_Pi / a[c];
                        }
                    }
                    if (der) dd[3 + 7 * w + 6] = sign * dph;
                }
                return sign * delta;
            };
            for (int L1 = 0; L1 < M[0]; ++L1)
                for (int L2 = 0; L2 < M[1]; ++L2)
                    for (int L3 = 0; L3 < M[2]; ++L3) {
                        const odx::Vec3 L{float(L1), float(L2), float(L3)};
                        const float hL = Two_Pi * (hkl[0] * L[0] + hkl[1] * L[1] + hkl[2] * L[2]);
                        const float alpha = phi0 + hL + wave(L, 1.0f, da);
                        float ca = std::cos(alpha), sa = std::sin(alpha);
                        float cb = 0.0f, sb = 0.0f;
                        if (cen2) {
                            const odx::Vec3 L2m{L[0] - 1, L[1] - 1, L[2] - 1};
                            const float beta = hL - phi0 + wave(L2m, -1.0f, db);
                            cb = std::cos(beta);
                            sb = std::sin(beta);
                        }
                        sm.C += T * (ca + cb) * wgt;
                        sm.S += T * (sa + sb) * wgt;
                        if (!der) continue;
                        for (int c = 0; c < 3; ++c) {
                            da[c] = Two_Pi * hr[c];
                            db[c] = -Two_Pi * hr[c];
                        }
                        const float tw = T * wgt;
                        for (int p = 0; p < 3 + 7 * W; ++p) {
                            sm.dC[p] += -tw * (sa * da[p] + (cen2 ? sb * db[p] : 0.0f));
                            sm.dS[p] += tw * (ca * da[p] + (cen2 ? cb * db[p] : 0.0f));
                        }
                        for (int q = 0; q < 6; ++q) {
                            sm.dC[nb + q] += tw * (ca + cb) * dlnT[q];
                            sm.dS[nb + q] += tw * (sa + sb) * dlnT[q];
                        }
                        for (int q = 0; object_slots && q < N_Object_Slots; ++q) {
                            sm.dC[nb + 6 + q] += tw * (ca + cb) * dlnF[static_cast<std::size_t>(q)];
                            sm.dS[nb + 6 + q] += tw * (sa + sb) * dlnF[static_cast<std::size_t>(q)];
                        }
                    }
        }
        sm.fo = f * tiso;
        sm.go = g * tiso;
        sm.w1 = sm.fo * at.Occ;
        sm.w2 = sm.go * at.Occ;
        A1 += sm.w1 * sm.C;
        B1 += sm.w1 * sm.S;
        A2 += sm.w2 * sm.C;
        B2 += sm.w2 * sm.S;
    }
    A1 += phase.Stored_A;
    B1 += phase.Stored_B;
    const float A = A1 - B2, B = B1 + A2;
    out.A = A;
    out.B = B;
    out.Value = phase.Exact_Intensity ? A * A + B * B : A1 * A1 + B1 * B1 + A2 * A2 + B2 * B2;
    const float m2 = A * A + B * B;
    float c = m2 >= 1.0e-5f ? std::clamp(B / std::sqrt(m2), -1.0f, 1.0f) : 0.0f;  // a zero modulus would divide by zero; rounding past 1 would give a NaN phase
    const float psi = m2 < 1.0e-6f ? 0.0f : std::asin(c);
    float ang = A >= 0.0f ? psi : 3.1415927f - psi;
    if (ang < 0.0f) ang += Two_Pi;
    out.Phase = ang;
    if (!der) return;
    add_modulated_derivatives(phase, sums, A, B, A1, A2, B1, B2, s2, deriv);
}

void Nuclear_SF_Jbt15_Deriv(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen,
                            const odx::Vec3& hkl, float s2, float& value) {
    const auto k0 = static_cast<std::size_t>(phase - 1), p0 = static_cast<std::size_t>(pattern - 1);
    const Phase_Record& ph = Phase_Records[k0];
    const Pattern_Record& pr = Pattern_Records[p0];
    const Phase_Pattern_Record& pp = ph.Pattern[p0];
    const Species_Table& table = Chemical_Species_Tables[p0];
    thread_local Modulated_Phase mp;
    mp.Pattern = pattern;
    mp.Phase = phase;
    const int nops = std::clamp(nsym, 0, N_EQ);  // nsym past N_EQ would read past the operators held
    mp.Operators.resize(static_cast<std::size_t>(nops));
    for (int g = 1; g <= nops; ++g) mp.Operators[static_cast<std::size_t>(g - 1)] = Phase_Operator_Matrix(phase, g);
    mp.Centric = cen;
    mp.Electrons = std::abs(pp.Jtyp) == 4;
    phase_vectors(phase, mp.K, mp.Magnetic_Mark);
    mp.Negative_Nvk = ph.Minus_K_Flag == "Y";
    const int sets = std::clamp(ph.DepMat, 0, NMAGM);  // DepMat past NMAGM would read past the displacive matrices
    mp.Displacement_Matrices.assign(static_cast<std::size_t>(sets), std::vector<Mat3f>(static_cast<std::size_t>(nops)));
    mp.Displacement_Phases.assign(static_cast<std::size_t>(sets), std::vector<float>(static_cast<std::size_t>(nops)));
    for (int d = 0; d < sets; ++d)
        for (int g = 0; g < nops; ++g) {
            const auto dd = static_cast<std::size_t>(d), gg = static_cast<std::size_t>(g);
            mp.Displacement_Matrices[dd][gg] = Magnetic_Matrix(Displacement_Matrix_Code(phase, d + 1, g + 1));
            mp.Displacement_Phases[dd][gg] = ph.Displacement_Matrix_Phase[dd][gg];
        }
    const auto& cell = pp.Phase_Pattern_Cell;
    mp.Lengths = {cell[0], cell[1], cell[2]};
    // Fixed_Structure is not consulted: a fixed phase has no parameter numbers.
    mp.Derivatives = Run_Flags.Refined_Parameter_Count != 0 && std::abs(Run_Flags.Cry) < 2;
    mp.Exact_Intensity = std::abs(pp.Irf) == 4 && std::abs(Intensity_Summaries[k0][p0].Itype) < 2;
    mp.Atoms.resize(static_cast<std::size_t>(std::max(nat, 0)));
    for (int j = 1; j <= nat; ++j) {
        const auto k = static_cast<std::size_t>(first + j - 1);
        Atom_Record& ar = Atom_Records[k];
        auto& v = ar.Atom_Parameter_Table;
        // Refined magnetic phases are kept to their fraction, as the magnetic kernel does.
        if (Atom_Numbers[k][11] != 0) v[11] -= std::trunc(v[11]);
        Modulated_Atom& a = mp.Atoms[static_cast<std::size_t>(j - 1)];
        a.x = {v[0], v[1], v[2]};
        a.Biso = v[3];
        a.Occ = v[4];
        for (int q = 0; q < 6; ++q) a.beta[static_cast<std::size_t>(q)] = v[static_cast<std::size_t>(12 + q)];
        a.N_t = ar.N_t;
        const int sp = Atom_Species_Index[p0][k][0];
        a.Species = sp >= 1 ? &table.Species[static_cast<std::size_t>(sp - 1)] : nullptr;
        a.Object_Atom = sp < 0 ? first + j : 0;
        a.Object_Species = sp < 0 ? sp : 0;
        a.Use_Table = sp >= 1 && pr.Nsc < 0 && sp <= -pr.Nsc && table.Species[static_cast<std::size_t>(sp - 1)].Table_Count > 0;
        const int waves = std::clamp(ar.Nki, 0, Max_Moment_Blocks);  // Nki past Max_Moment_Blocks would read past the moment blocks
        a.Terms.resize(static_cast<std::size_t>(waves));
        for (int w = 1; w <= waves; ++w) {
            Modulation_Term& t = a.Terms[static_cast<std::size_t>(w - 1)];
            const auto s0 = static_cast<std::size_t>(7 * w + 11);
            t.Re_U = {v[s0], v[s0 + 1], v[s0 + 2]};
            t.Im_U = {v[s0 + 3], v[s0 + 4], v[s0 + 5]};
            t.DPhas = v[s0 + 6];
            // A wave whose set or vector is not one of the phase's adds nothing.
            t.Dep = ar.Mag[static_cast<std::size_t>(w)];
            t.Dvek = ar.Vek[static_cast<std::size_t>(w)];
        }
        a.Number = Atom_Numbers[k];
        a.Multiplier = ar.Atom_Code_Table;
    }
    const int r = reflection - 1;
    const bool stored = (pp.Irf == 3 || pp.Irf == -4) && ASFA.allocated && r >= 0 && r < ASFA.n1;
    mp.Stored_A = stored ? ASFA(r, pattern - 1) : 0.0f;
    mp.Stored_B = stored ? BSFA(r, pattern - 1) : 0.0f;
    Nuclear_SF_Result res;
    Nuclear_SF_Jbt15_Kernel(mp, hkl, s2, res, std::span<float>(DERIV.data.data(), DERIV.data.size()));
    if (!stored && ASFA.allocated && r >= 0 && r < ASFA.n1) {  // a row past ASFA, or none allocated, would write past it
        ASFA(r, pattern - 1) = res.A;
        BSFA(r, pattern - 1) = res.B;
    }
    if (pr.Fou != 0 && FHASEN.allocated && r >= 0 && r < FHASEN.n1) FHASEN(r, pattern - 1) = res.Phase;  // a row past FHASEN, or none allocated, would write past it
    value = res.Value;
}

}  // namespace korvane
