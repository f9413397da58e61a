#include "structure_factors/basis_kernel.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>

#include "structure_factors/magnetic_kernel_terms.h"

namespace korvane {
namespace {
constexpr float Two_Pi = 6.2831855f;
using Cf = std::complex<float>;
using CVec = std::array<Cf, 3>;
}  // namespace

void Magnetic_SF_Basis_Kernel(const Basis_Phase& phase, const odx::Vec3& H, float s2, int ivk, bool mirror,
                              Magnetic_SF_Result& out, std::span<float> deriv) {
    const float e = mirror ? -1.0f : 1.0f;
    const int ajbt = std::abs(phase.Jbt);
    int ic = phase.Centric;
    if ((ajbt == 10 || ajbt == 15) && phase.Centre_Time_Reversal == -1) ic = 1;
    const int n_op = std::min<int>(phase.Nsym, static_cast<int>(phase.Operators.size()));
    const auto equivalent = [&](int v) { return K_Vector_Equivalent(phase.K_Equivalent, v); };
    float w = 1.0f;
    if (phase.Nvk != 0 && (phase.Hel == 1 || !equivalent(ivk))) w = 0.5f;
    const float sigma = ivk <= phase.Nvk / 2 ? -1.0f : (equivalent(ivk) ? -1.0f : 1.0f);
    const int nb = std::clamp(phase.N_Bas, 0, Max_Basis_Coefficients);

    const Mat3f G = Unit_Direction_Metric(phase.Angles);
    const auto& a = phase.Lengths;

    thread_local std::vector<odx::Vec3> Qg;
    thread_local std::vector<float> tau;
    Rotate_Reflection(phase.Operators, n_op, H, Qg, tau);
    const bool der = phase.Derivatives && !deriv.empty();
    const float cst = Magnetic_Scattering_Constant(ajbt, ic);

    // Per atom: Z without p, and the per-coefficient and per-coordinate sums.
    struct Terms {
        bool used = false;
        float p = 0.0f, p_noocc = 0.0f;
        CVec Z{};
        std::array<CVec, 3> dZx{};
        std::array<CVec, Max_Basis_Coefficients> dZc{};
    };
    thread_local std::vector<Terms> terms;
    terms.assign(phase.Atoms.size(), Terms{});

    CVec F{};
    for (std::size_t i = 0; i < phase.Atoms.size(); ++i) {
        const Basis_Atom& at = phase.Atoms[i];
        if (at.N_t == 0 || at.N_t == 2) continue;
        if (at.Vek != 0) {
            const int ka = std::abs(at.Vek);
            const int kb = at.Vek > 0 ? at.Vek : (phase.Negative_Nvk ? ka + phase.Nvk / 2 : ka + 1);
            if (ivk != ka && ivk != kb) continue;
        }
        const int rep = at.Rep - 1;
        if (rep < 0 || rep >= static_cast<int>(phase.Basis_R.size())) continue;
        Terms& t = terms[i];
        t.used = true;
        for (int g = 0; g < n_op; ++g) {
            const odx::Vec3& q = Qg[g];
            const float ang = Two_Pi * (q[0] * at.x[0] + q[1] * at.x[1] + q[2] * at.x[2] + tau[g] + sigma * at.MagPh);
            const Cf ex(std::cos(ang), std::sin(ang));
            CVec m{};
            for (int b = 0; b < nb; ++b) {
                const Cf kappa = phase.Imaginary[b] == 1 ? Cf(0.0f, -sigma) : Cf(1.0f, 0.0f);
                const odx::Vec3& br = phase.Basis_R[rep][g][b];
                const odx::Vec3& bi = phase.Basis_I[rep][g][b];
                for (int u = 0; u < 3; ++u) {
                    const Cf unit = w * kappa * Cf(br[u], -e * sigma * bi[u]) * ex;
                    m[u] += at.C[b] * unit;
                    if (der) t.dZc[b][u] += unit;
                }
            }
            for (int u = 0; u < 3; ++u) {
                t.Z[u] += m[u];
                if (der)
                    for (int j = 0; j < 3; ++j) t.dZx[j][u] += Cf(0.0f, Two_Pi * q[j]) * m[u];
            }
        }
        const float tiso = std::exp(-at.Biso * s2);
        t.p_noocc = static_cast<float>(static_cast<double>(tiso) * cst * static_cast<double>(at.Form_Factor));
        t.p = static_cast<float>(static_cast<double>(tiso) * cst * at.Occ * static_cast<double>(at.Form_Factor));
        for (int u = 0; u < 3; ++u) F[u] += t.p * t.Z[u];
    }

    const odx::Vec3 Re{F[0].real(), F[1].real(), F[2].real()};
    const odx::Vec3 Im{F[0].imag(), F[1].imag(), F[2].imag()};
    const Perpendicular_Sums ps = Perpendicular_Terms(G, Re, Im, H, a, ic);
    const float q2 = 4.0f * s2;
    const float N2 = static_cast<float>(phase.Scale_Square);
    out.Value = N2 * (ps.m2 - (ps.pre * ps.pre + ps.pim * ps.pim) / q2);
    for (int u = 0; u < 3; ++u) out.Mhv[u] = phase.Scale_Factor * F[u];
    if (!der) return;

    odx::Vec3 dRe{}, dIm{};
    Perpendicular_Gradient(G, Re, Im, ps, H, a, q2, ic, dRe, dIm);
    for (std::size_t i = 0; i < phase.Atoms.size(); ++i) {
        const Terms& t = terms[i];
        if (!t.used) continue;
        const Basis_Atom& at = phase.Atoms[i];
        const auto add = [&](int slot, const CVec& dZ, float factor) {
            const int n = at.Number[slot - 1];
            if (n <= 0 || n > static_cast<int>(deriv.size())) return;
            float s = 0.0f;
            for (int u = 0; u < 3; ++u) s += dRe[u] * dZ[u].real() + dIm[u] * dZ[u].imag();
            deriv[n - 1] += at.Multiplier[slot - 1] * N2 * factor * s;
        };
        for (int j = 0; j < 3; ++j) add(j + 1, t.dZx[j], t.p);
        add(4, t.Z, -s2 * t.p);
        add(5, t.Z, t.p_noocc);
        for (int b = 0; b < nb; ++b) add(Basis_Coefficient_Slot(b + 1), t.dZc[b], t.p);
        CVec dph{};
        for (int u = 0; u < 3; ++u) dph[u] = Cf(0.0f, Two_Pi * sigma) * t.Z[u];
        add(12, dph, t.p);
    }
}

}  // namespace korvane
