#pragma once
// Time-of-flight profiles: back-to-back exponentials convoluted with a pseudo-Voigt
// (profile 9), with the epithermal-thermal crossover (10) or the moderator term (13),
// and the plain pseudo-Voigt (7). Reflection set-up and intensity at a point with
// derivatives; functions of their arguments.
#include <array>
#include <span>
#include <vector>

#include "math/profiles/tof_peak_shapes.h"
#include "profiles/microstructure_models.h"

namespace korvane {

// Refinable quantities of a time-of-flight phase in a pattern.
enum class Tof_Par : int {
    Scale, Sig2, Sig1, Sig0, Z1, LorStr, Gam2, Gam1, Gam0, LStr,
    Alph0, Beta0, Alph1, Beta1,  // Beta1 is Kappa for profile 13
    Alph0t, Beta0t, Alph1t, Beta1t,
    Zero, Dtt1, Dtt2, Zerot, Dtt1t, Dtt2t, Xcross, Wcross,
    Cell_A, Cell_B, Cell_C, Cell_D, Cell_E, Cell_F,
    Count
};
inline constexpr int N_Tof_Par = static_cast<int>(Tof_Par::Count);

struct Tof_Inputs {
    int Npr = 9;
    std::array<float, N_Tof_Par> Value{};  // totals (control file plus resolution file)
    std::array<int, N_Tof_Par> Num{};      // parameter numbers, 0 = not refined
    float Bank_2Sin = 1.0f;                // 2 sin(theta) of the detector bank
    // Derivative records of the strain, size and shift models for the reflection being
    // prepared (null: the model is not in use), the first slot of the shift record, and
    // the parameter numbers of the phase's slots (slot s at [s-1]) that they go to.
    const Micro_Deriv* Strain_Deriv = nullptr;
    const Micro_Deriv* Size_Deriv = nullptr;
    const Micro_Deriv* Shift_Deriv = nullptr;
    int Shift_First_Slot = 64;
    const int* Slot_Num = nullptr;
    // Individual parameters of a special reflection (D-HG^2, D-HL, Shift, Del_U/sig1,
    // Del_Y/gam2 in slots c..c+4 of the phase's values), c = 0 for an ordinary one.
    int Special_Slot = 0;
    const float* Slot_Value = nullptr;
    // A satellite: the three parameter numbers of its propagation vector's components
    // (null for a main reflection) and the signs of their codes.
    const int* Vector_Num = nullptr;
    std::array<float, 3> Vector_Sign{1.0f, 1.0f, 1.0f};
};

struct Tof_Reflection {
    bool Valid = false;
    float T0 = 0.0f;      // position base (full position for profile 10)
    float Fwhm = 0.0f;    // total FWHM H
    float D = 0.0f;
    float Alpha = 0.0f, Beta = 0.0f;
    float Sigma2 = 0.0f;  // Gaussian variance
    float Sigma2_Calc = 0.0f, Gamma_Calc = 0.0f;  // the two widths before a negative one is replaced
    float Gamma = 0.0f;   // Lorentzian FWHM
    float Eta = 0.0f;
    float HSS = 0.0f;     // 2.35482 sqrt|S|
    float Strain_Sign = 1.0f;  // sign of S (the Lorentzian share follows sqrt|S|)
    float FF = 0.0f, Corr = 1.0f, Intensity_Factor = 1.0f;
    // Made with the widths by Calc_Reflection_Profiles_TOF for the points: the width
    // derivatives of the pseudo-Voigt mixing, the sigma factor of the Gaussian width
    // derivative and the shape terms of profiles 9 and 10.
    bool Point_Terms_Ready = false;
    float dH_dHG = 1.0f, dH_dg = 0.0f, de_dHG = 0.0f, de_dg = 0.0f;
    float Sigma_Root = 0.0f;  // sqrt(Sigma2)
    odx::tof_detail::Back_To_Back_Shape Shape;
    // Outside [Deriv_First, Deriv_End) the reflection's derivative row is 0 (set by
    // the caller that fills the row; by default the whole row).
    int Deriv_First = 0, Deriv_End = 1 << 30;
};

// One reflection of indices H: strain variance S, size term Ls, hkl shift Sh, instrumental GGI, CCI, ALFI, BETI, SL_I; |F|^2
// and corrections. dersto (npar) receives the derivative row. Negative widths set the
// flags and are replaced by 1e-10.
void Calc_Reflection_Profiles_TOF(const Tof_Inputs& in, const std::array<float, 3>& H, float S, float Ls,
                                  float Sh,
                                  float GGI, float CCI, float ALFI, float BETI, float SL_I, float FF, float corr,
                                  int npar, std::span<float> dersto, Tof_Reflection& out, bool& neg_G, bool& neg_L);

// Full peak position of a prepared reflection.
float Tof_Position(const Tof_Inputs& in, const Tof_Reflection& r);

// Profile sum at time x over refl[first..last] with derivatives (deriv cleared first).
// roles come from Build_Tof_Roles.
float Calc_Yi_Point_TOF(float x, const Tof_Inputs& in, std::span<const Tof_Reflection> refl, int first, int last,
                        const float* const* dersto, const std::vector<signed char>& roles, int npar,
                        std::span<float> deriv);

// One reflection j's share of the profile sum at time x, its derivatives added to
// deriv (npar entries; the same sums as adding Calc_Yi_Point_TOF of j alone). The
// profile function's value Omega goes to *profile_value when given.
float Add_Yi_Point_TOF(float x, const Tof_Inputs& in, const Tof_Reflection& r, const float* dersto,
                       const std::vector<signed char>& roles, int npar, std::span<float> deriv,
                       float* profile_value = nullptr);

// Derivatives of the TCH width H and mixing eta of a time-of-flight peak with Gaussian
// variance sigma2 (HG = sqrt(8 ln2 sigma2)) and Lorentzian FWHM gamma, H its width.
// Without a Lorentzian part (gamma <= 0.001) dH/dHG is 1 and the others are 0.
struct Tof_PV_Width_Slopes {
    float dH_dHG = 1.0f, dH_dGamma = 0.0f, dEta_dGamma = 0.0f, dEta_dSigma2 = 0.0f, dEta_dH = 0.0f;
};
Tof_PV_Width_Slopes TOF_PV_Width_Derivatives(float sigma2, float gamma, float H);

// Class of every refined parameter 1..npar for the point routine; the parameter
// numbers of the strain, size and hkl-shift coefficients of the phase.
// special_num: the five parameter numbers of each special reflection of the phase;
// vector_num: the parameter numbers of the components of its propagation vectors.
std::vector<signed char> Build_Tof_Roles(const Tof_Inputs& in, int npar, std::span<const int> strain_num,
                                         std::span<const int> size_num, std::span<const int> shift_num = {},
                                         std::span<const int> special_num = {},
                                         std::span<const int> vector_num = {});

}  // namespace korvane
