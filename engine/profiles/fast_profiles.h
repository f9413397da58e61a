#pragma once
// The faster routine pairs of constant-wavelength patterns: the fast pair of the
// routine modes (profiles 5, 7 and 12 without micro-structure models, hkl shifts or
// phase-dependent shifts) and the pseudo-Voigt pair (profile 7 with axial divergence,
// strain, size and shift models, no phase-dependent shifts). Both fix the peak
// position once per reflection, so that the point routine forms no trigonometric
// terms. Functions of their arguments.
#include <span>

#include "profiles/point_intensity.h"
#include "profiles/reflection_profile_parameters.h"

namespace korvane {

// Fast pair. The reflection routine ignores the micro-structure records, the phase
// shifts and the individual parameters of `in`; pat gives the pattern's zero and
// displacement terms.
void Calc_Reflection_Profiles_Fast(const Reflection_Setup_Inputs& in, const Point_Pattern_Inputs& pat,
                                   const std::array<float, 3>& H, int wavelength, float GGI, float CCI, float FF,
                                   float corr, int npar, std::span<float> dersto, Reflection_Profile& out,
                                   int& neg_G, int& neg_L);

// Profile functions of the fast point routine.
inline bool Fast_Profile_Supported(int npr) { return npr == Npr_Pseudo_Voigt || npr == Npr_TCH || npr == Npr_Axial_PV; }

// Point routine of the fast pair: as Calc_Yi_Point; *illegal is set (and 0 returned)
// when a reflection that reaches the point has a profile function other than 5, 7 or
// 12. Reflections beyond Wdt widths are not looked at, whatever their profile.
template <class Dersto>
float Calc_Yi_Point_Fast(float x, const Point_Pattern_Inputs& pat, std::span<const Point_Phase_Inputs> phases,
                         std::span<const Reflection_Profile> refl, int first, int last, Dersto&& dersto, int npar,
                         std::span<float> deriv, bool* illegal = nullptr) {
    for (int j = first >= 0 ? first : last + 1; j <= last; ++j) {
        const Reflection_Profile& r = refl[j];
        if (!r.Valid || Fast_Profile_Supported(phases[r.Phase - 1].Npr)) continue;
        const float delta = x - r.Position, t = delta * delta / (r.Fwhm * r.Fwhm);
        if (t > pat.Wdt * pat.Wdt) continue;
        for (int p = 0; p < npar; ++p) deriv[p] = 0.0f;
        if (illegal) *illegal = true;
        return 0.0f;
    }
    return Calc_Yi_Point(x, pat, phases, refl, first, last, dersto, npar, deriv, illegal);
}

// Pseudo-Voigt pair: profile 7 whatever the phase's code; strain S, size and shift as
// for Calc_Reflection_Profiles. No derivatives of the phase-dependent shifts.
void Calc_Reflection_Profiles_PV(const Reflection_Setup_Inputs& in, const Point_Pattern_Inputs& pat,
                                 const std::array<float, 3>& H, int wavelength, float strain, float size,
                                 float hkl_shift, float GGI, float CCI, float FF, float corr, int npar,
                                 std::span<float> dersto, Reflection_Profile& out, int& neg_G, int& neg_L);

// Point routine of the pseudo-Voigt pair: the phases' inputs with code 7 (their roles
// built for code 7) and the pattern in pseudo-Voigt mode (a vanishing D_L switches the
// axial routine to its pair rule).
template <class Dersto>
float Calc_Yi_Point_PV(float x, const Point_Pattern_Inputs& pat, std::span<const Point_Phase_Inputs> phases,
                       std::span<const Reflection_Profile> refl, int first, int last, Dersto&& dersto, int npar,
                       std::span<float> deriv, bool* illegal = nullptr) {
    Point_Pattern_Inputs p = pat;
    p.Pseudo_Voigt_Mode = true;
    return Calc_Yi_Point(x, p, phases, refl, first, last, dersto, npar, deriv, illegal);
}

}  // namespace korvane
