#pragma once
// The faster routine pairs of constant-wavelength patterns: the fast pair of the
// routine modes (profiles 5, 7 and 12 without micro-structure models, hkl shifts or
// phase-dependent shifts, with a derivative table and point chain of its own) and the
// pseudo-Voigt pair (profile 7 with axial divergence, strain, size and shift models, no
// phase-dependent shifts). Both fix the peak position once per reflection, so that the
// point routine forms no trigonometric terms. Functions of their arguments.
#include <span>
#include <vector>

#include "profiles/point_intensity.h"
#include "profiles/reflection_profile_parameters.h"

namespace korvane {

// Fast pair (calculation modes 1 and 5): profiles 5, 7 and 12 without micro-structure
// models, hkl shifts, individual parameters or phase-dependent shifts. The reflection
// routine fixes the Bragg position, the widths and the reflection's own derivative
// entries (each times K = |F|^2 x corrections); pat gives the pattern's zero and
// displacement terms of the peak position.
void Calc_Reflection_Profiles_Fast(const Reflection_Setup_Inputs& in, const Point_Pattern_Inputs& pat,
                                   const std::array<float, 3>& H, int wavelength, float GGI, float CCI, float FF,
                                   float corr, int npar, std::span<float> dersto, Reflection_Profile& out,
                                   int& neg_G, int& neg_L);

// Profile functions of the fast point routine.
inline bool Fast_Profile_Supported(int npr) { return npr == Npr_Pseudo_Voigt || npr == Npr_TCH || npr == Npr_Axial_PV; }

// What a refined parameter moves in a fast-pair peak: the point factor of its entry.
enum class Fast_Role : unsigned char {
    Unit,      // the entry is the intensity derivative (scale, atoms, the rest)
    Width,     // U, V, W, their second-wavelength forms, GauSiz
    Lorentz,   // profile 7: X, Y through HL
    Mixing,    // profiles 5 and 12: Shape1, X through eta
    Axial_SL, Axial_DL,
    Position,  // Zero, SyCos, SySin, Lambda
    Cell,      // A .. F
    Asy_Fa, Asy_Fb,
    Count
};
// Role of every parameter 1..npar (at [p-1]) of a phase with profile npr, from the
// parameter numbers of its slots and of the pattern's global parameters; asym_on false
// gives the table of peaks beyond AsyLim.
std::vector<Fast_Role> Build_Fast_Parameter_Roles(int npr, std::span<const int> par_num, std::span<const int> glb_num,
                                                  int npar, bool asym_on = true);

// The profile value of the current peak st (its width, mixing, axial pair and point
// filled in) at t = (Delta/H)^2 for the fast pair's three functions, with the slopes
// of Profile_Function_Value; any other code sets st.Illegal_Code and gives 0.
float Fast_Profile_Value(Profile_State& st, int npr, float t);

// One peak of the fast pair at x: its term (Omega x asymmetry x intensity factor x
// scale), value (term x |F|^2 x corrections), Omega and the factor of every role.
struct Fast_Peak {
    float term = 0.0f, value = 0.0f, omega = 0.0f;
    float factor[static_cast<int>(Fast_Role::Count)]{};
};
// False when r does not reach x (beyond Wdt widths); illegal is set when it does and
// its profile function is not one of the three.
bool Fast_Peak_At_Point(float x, const Point_Pattern_Inputs& pat, const Point_Phase_Inputs& ph,
                        const Reflection_Profile& r, bool want_factors, Fast_Peak& out, bool& illegal);

// Point routine of the fast pair: the profile sum at x over refl[first..last] and, when
// the pattern is refined, the derivatives: entry of parameter p times the peak's term
// times the factor of p's role (ph.Fast_Roles, or ph.Fast_Roles_Beyond for a peak beyond
// AsyLim where the phase has them). *illegal is set (and 0 returned, deriv
// cleared) when a reflection that reaches the point has a profile function other than
// 5, 7 or 12.
template <class Dersto>
float Calc_Yi_Point_Fast(float x, const Point_Pattern_Inputs& pat, std::span<const Point_Phase_Inputs> phases,
                         std::span<const Reflection_Profile> refl, int first, int last, Dersto&& dersto, int npar,
                         std::span<float> deriv, bool* illegal = nullptr) {
    for (int p = 0; p < npar; ++p) deriv[p] = 0.0f;
    float sum = 0.0f;
    if (first < 0) return sum;
    const bool want = pat.Refined && npar > 0;
    for (int j = first; j <= last; ++j) {
        const Reflection_Profile& r = refl[j];
        if (!r.Valid) continue;
        const Point_Phase_Inputs& ph = phases[r.Phase - 1];
        Fast_Peak pk;
        bool bad = false;
        if (!Fast_Peak_At_Point(x, pat, ph, r, want, pk, bad)) {
            if (!bad) continue;
            for (int p = 0; p < npar; ++p) deriv[p] = 0.0f;
            if (illegal) *illegal = true;
            return 0.0f;
        }
        if (pat.Profile_Values) pat.Profile_Values[j - first] = pk.omega;
        sum += pk.value;
        if (!want) continue;
        const float* d = dersto(j);
        const Fast_Role* role =
            ph.Fast_Roles_Beyond && !(r.Two_Theta <= pat.AsyLim) ? ph.Fast_Roles_Beyond : ph.Fast_Roles;
        for (int p = 0; p < npar; ++p)
            deriv[p] += d[p] * pk.term * (role ? pk.factor[static_cast<int>(role[p])] : 1.0f);
    }
    return sum;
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
