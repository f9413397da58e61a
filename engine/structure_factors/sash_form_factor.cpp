/*
 * Computes the complex form factor of a SASH atom and its derivatives in two layers.
 * SASH_Form_Factor gathers radius, scale, coefficients, record and chemical species from the run
 * tables into a SASH_Atom, and SASH_Form_Factor_Value does the arithmetic on that struct.
 * Derivatives come back in 14-element arrays for slots 19 to 32, from which the outer function
 * copies the refined ones into the caller's 64-slot arrays. The Bessel work space is kept per
 * thread and refilled at each use.
 */
#include "structure_factors/sash_form_factor.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <vector>

#include "reflections/radial_integrals.h"
#include "reflections/reflection_records.h"
#include "reflections/spherical_harmonics.h"
#include "state/parameter_numbers.h"
#include "state/phase_records.h"
#include "state/run_flags.h"

namespace korvane {

void SASH_Form_Factor_Value(const SASH_Atom& at, const odx::Cell_Type& cell, float s2, const odx::Vec3& hrot,
                            bool der, float& ffr, float& ffi, std::array<float, 14>& dr, std::array<float, 14>& di) {
    ffr = 1.0f;
    ffi = 0.0f;
    dr.fill(0.0f);
    di.fill(0.0f);
    // Q = 4 pi sqrt(s2): s2 = 0.01 gives Q = 1.2566.
    const float Q = static_cast<float>(12.566370614359172 * static_cast<double>(std::sqrt(s2)));
    float f = 1.0f, g = 0.0f;
    if (at.Chemical != nullptr) {
        const Chemical_Species& sp = *at.Chemical;
        // When the Form values of a species are all zero, as in a cleared neutron entry, the sum
        // and Form[8] vanish and f is just Dfp, the Fermi length.
        f = Xray_Gaussian_Sum(sp, s2) + sp.Form[8] + sp.Dfp;
        if (at.Electrons) f = 0.023934f * (sp.Form[10] - f) / s2;
        g = sp.Dfpp;
    }
    constexpr float root_4pi = 3.544907701811032f;
    const float A = root_4pi * at.N * f, B = root_4pi * at.N * g;
    const double x = static_cast<double>(at.R) * Q;
    const SASH_Record& rec = *at.Record;
    // The record holds at most Max_SASH_Terms terms: a larger count would read past them.
    const int n = std::clamp(rec.Term_Count, 0, Max_SASH_Terms);
    const odx::Vec3 u = odx::Scattering_Direction_Cartesian(hrot, cell);
    odx::Vec3 v{};
    // Multiplies by the transpose of Orientation: component c of v is the projection of u on
    // column c.
    for (int c = 0; c < 3; ++c) v[c] = u[0] * rec.Orientation[0][c] + u[1] * rec.Orientation[1][c] + u[2] * rec.Orientation[2][c];
    const bool ylm = rec.Type_Word == "ylmp";
    int lmax = 0;
    for (int i = 0; i < n; ++i) lmax = std::max(lmax, rec.Term_Indexes[i][0]);
    thread_local std::vector<double> sj, dj;
    if (n > 0) {
        int nm = 0;
        sj.assign(static_cast<std::size_t>(lmax) + 1, 0.0);
        dj.assign(static_cast<std::size_t>(lmax) + 1, 0.0);
        odx::Spherical_Bessel_Functions(lmax, x, nm, sj, dj);
        // Orders above nm are cleared, so terms that use them add nothing to S or dS.
        for (int l = std::max(nm, -1) + 1; l <= lmax; ++l) sj[l] = dj[l] = 0.0;   // underflowed orders
    }
    static const std::complex<double> ipow[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    std::complex<double> S{}, dS{};
    std::array<std::complex<double>, Max_SASH_Terms> term{};
    for (int i = 0; i < n; ++i) {
        const auto& t = rec.Term_Indexes[i];
        // A negative order would index the Bessel table before its start.
        const int l = std::max(t[0], 0);
        const double y = ylm ? odx::Real_Spherical_Harmonic(t[0], t[1], t[2], v) : odx::Cubic_Harmonic(t[0], t[1], v);
        // i^l repeats with period 4, so l = 6 takes ipow[2] = -1; even orders feed the real part
        // of S and odd ones the imaginary part.
        term[i] = y * sj[l] * ipow[l % 4];
        S += static_cast<double>(at.C[i]) * term[i];
        // dj is the slope by x = R Q, so dS still lacks the factor Q that slot 19 multiplies in.
        dS += static_cast<double>(at.C[i]) * y * dj[l] * ipow[l % 4];
    }
    const std::complex<double> AB(A, B);
    const std::complex<double> F = AB * S;
    ffr = static_cast<float>(F.real());
    ffi = static_cast<float>(F.imag());
    if (!der) return;
    const auto put = [&](int slot, std::complex<double> d) {
        dr[static_cast<std::size_t>(slot - 19)] = static_cast<float>(d.real());
        di[static_cast<std::size_t>(slot - 19)] = static_cast<float>(d.imag());
    };
    put(19, AB * static_cast<double>(Q) * dS);
    // F is linear in N, so N is left out of the product rather than divided out of F, and the
    // slope also holds at N = 0.
    put(20, static_cast<double>(root_4pi) * std::complex<double>(f, g) * S);
    // Slot 32 lands in element 13, the last of dr and di, hence the bound on i.
    for (int i = 0; i < n && 21 + i <= 32; ++i) put(21 + i, AB * term[i]);
}

void SASH_Form_Factor(int pattern, int phase, int species, int atom, float s2, const odx::Vec3& hrot, float& ffr,
                      float& ffi, float* dffr, float* dffi) {
    if (dffr != nullptr) std::fill(dffr, dffr + 64, 0.0f);
    if (dffi != nullptr) std::fill(dffi, dffi + 64, 0.0f);
    const Atom_Record& ar = Atom_Records[static_cast<std::size_t>(atom - 1)];
    const auto& v = ar.Atom_Parameter_Table;
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    SASH_Atom at;
    // An atom without a SASH record (Spc outside the table) would read past the records:
    // it scatters nothing instead.
    static const SASH_Record none{};
    at.Record = ar.Spc >= 1 && ar.Spc <= NATS ? &SASH_Records[static_cast<std::size_t>(ar.Spc - 1)] : &none;
    // Without a chemical species of the pattern the table would be read out of range;
    // the expansion is then taken with f = 1, g = 0.
    if (species < 0 && -species <= N_SPE)
        at.Chemical = &Chemical_Species_Tables[static_cast<std::size_t>(pattern - 1)]
                           .Species[static_cast<std::size_t>(-species - 1)];
    at.Electrons = std::abs(ph.Pattern[static_cast<std::size_t>(pattern - 1)].Jtyp) == 4;
    at.R = v[18];
    at.N = v[19];
    // Slots count from 1, so C[0] is slot 21 at v[20].
    for (int i = 0; i < Max_SASH_Terms; ++i) at.C[static_cast<std::size_t>(i)] = v[static_cast<std::size_t>(20 + i)];
    const bool der = Run_Flags.Refined_Parameter_Count != 0 && std::abs(Run_Flags.Cry) < 2 &&
                     !Fixed_Structure[static_cast<std::size_t>(phase - 1)] && dffr != nullptr && dffi != nullptr;
    std::array<float, 14> dr{}, di{};
    SASH_Form_Factor_Value(at, ph.Cell, s2, hrot, der, ffr, ffi, dr, di);
    if (!der) return;
    const auto& numbers = Atom_Numbers[static_cast<std::size_t>(atom - 1)];
    for (int s = 19; s <= 32; ++s) {
        // A slot that is not refined keeps the zero written at the top.
        if (numbers[static_cast<std::size_t>(s - 1)] == 0) continue;
        dffr[s - 1] = dr[static_cast<std::size_t>(s - 19)];
        dffi[s - 1] = di[static_cast<std::size_t>(s - 19)];
    }
}

}  // namespace korvane
