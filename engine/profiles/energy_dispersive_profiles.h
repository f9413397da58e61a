#pragma once
// Energy-dispersive profiles (abscissae in keV): reflection set-up with its derivative
// entries and the intensity at a point with the derivatives by every refined
// parameter. The reflection energy is E0 = StE1/d plus the hkl shift; the peak sits at
// Zero + E0 + shift + StE2/d^2. Functions of their arguments.
#include <array>
#include <span>
#include <string>
#include <vector>

#include "profiles/microstructure_models.h"
#include "profiles/point_intensity.h"

namespace korvane {

// Phase-in-pattern values of the reflection set-up.
struct Ed_Inputs {
    int Npr = 5;
    const float* Par = nullptr;      // slot values, slot s at Par[s-1]
    const int* Par_Num = nullptr;    // parameter numbers of the slots (0 = not refined)
    float Zero = 0.0f, StE1 = 0.0f, StE2 = 0.0f;  // pattern global parameters 1..3
    std::array<int, 3> Glb_Num{};                 // their parameter numbers
    bool Shift_Model = false;        // ModS != 0
    int Shift_First_Slot = 64;       // Hkl_Shift_First_Slot(ModS)
    bool Size_Terms = false;         // Size-Model != 0 or Str 2, 3
};

// A prepared reflection.
struct Ed_Reflection {
    int Phase = 1;
    bool Valid = false;
    float Fwhm = 0.0f;      // REFS(j,1): TCH H for code 7, HG otherwise
    float Energy = 0.0f;    // REFS(j,2): E0 + hkl shift
    float D = 0.0f;         // REFS(j,4)
    float Position = 0.0f;  // Zero + Energy + StE2/d^2
    float Intensity_Factor = 1.0f;  // REFS(j,3)
    float HG = 0.0f, HL = 0.0f, Eta = 0.0f;
    bool HG_Clamped = false;  // FWHM^2 came out negative: HG is the floor value and constant
    float E0 = 0.0f;        // TANN: StE1/d
    float HSS = 0.0f;       // sqrt|strain term| (code 7)
    float Strain_Sign = 1.0f;  // sign of the strain term
    float FF = 0.0f, Corr = 1.0f;
};

// Propagation vector of a satellite: parameter numbers of its three components and the
// signs of their refinement codes.
struct Ed_Vector_Terms {
    std::array<int, 3> Num{};
    std::array<float, 3> Sign{1.0f, 1.0f, 1.0f};
};

// One reflection of (real) indices H: strain DST, size DSZ and shift SH with their
// derivative records (null when the model is not in use), the instrumental GGI and
// CCI, |F|^2 and the correction factor. The entries go to dersto[0..npar-1], cleared
// first; the caller adds the structure-factor entries times the correction.
// vector: the satellite's vector terms, or null. neg_G / neg_L are set (never reset)
// when a width had to be replaced by 1e-10.
void Calc_Reflection_Profiles_ED(const Ed_Inputs& in, const std::array<float, 3>& H, const Ed_Vector_Terms* vector,
                                 float DST, const Micro_Deriv* dst, float DSZ, const Micro_Deriv* dsz, float SH,
                                 const Micro_Deriv* dsh, float GGI, float CCI, float FF, float corr, int npar,
                                 std::span<float> dersto, Ed_Reflection& out, bool& neg_G, bool& neg_L);

// Role of every refined parameter for the point routine; glb_num: Zero, StE1, StE2;
// vector_num: the 3 Nvk component numbers of the phase's propagation vectors.
std::vector<Param_Role> Build_Parameter_Roles_ED(int npr, std::span<const int> par_num,
                                                 const std::array<int, 3>& glb_num, std::span<const int> vector_num,
                                                 bool size_terms, bool shift_model, int npar);

struct Ed_Phase_Inputs {
    int Npr = 5;
    const float* Par = nullptr;
    std::span<const Param_Role> Roles;
    // What the TCH derivative distribution reads for code 7: the slots' parameter
    // numbers, those of Zero, StE1 and StE2, the propagation-vector components (3 Nvk),
    // the hkl-shift model and the size-and-strain flag (Size-Model 0 and Str < 2).
    std::span<const int> Par_Num{};
    std::array<int, 3> Glb_Num{};
    std::span<const int> Vector_Num{};
    bool Shift_Model = false;
    bool No_Size = true;
};

// Profile functions of the energy-dispersive path: those whose peak is set by the
// position, the FWHM and (codes 5 and 7) the mixing alone. The others need inputs this
// path has not got (Pearson VII exponent, the numerical shape table, split or satellite
// shapes, axial pair, time-of-flight terms); Ed_Profile_Refusal names them for the run
// set-up.
inline bool Ed_Profile_Supported(int npr) {
    return npr == Npr_Gaussian || npr == Npr_Lorentzian || npr == Npr_Mod_Lorentzian || npr == Npr_Int_Lorentzian ||
           npr == Npr_Pseudo_Voigt || npr == Npr_TCH;
}

// The message that refuses profile code npr of phase k on an energy-dispersive pattern
// (empty for a code of this path).
std::string Ed_Profile_Refusal(int npr, int k);

// Profile sum at energy x over refl[first..last] (0-based; first < 0 for none);
// deriv (npar) cleared and filled when refined. dersto(j) gives reflection j's
// entries. *illegal is set when a phase's profile function is not supported.
template <class Dersto>
float Calc_Yi_Point_ED(float x, float wdt, bool refined, std::span<const Ed_Phase_Inputs> phases,
                       std::span<const Ed_Reflection> refl, int first, int last, Dersto&& dersto, int npar,
                       std::span<float> deriv, bool* illegal = nullptr);

// One reflection at x: term (Omega x intensity factor x scale) and role factors. A
// code 7 peak gets no role factors here (its derivatives go through
// Add_TCH_Derivatives_ED); state, when given, receives the profile state of the call.
bool Evaluate_Peak_ED(float x, float wdt, const Ed_Phase_Inputs& ph, const Ed_Reflection& r, bool want_roles,
                      Peak_At_Point& out, Profile_State* state = nullptr);

// Code 7: reflection r's share at the point, d its derivative entries, handed to the TCH
// derivative distribution (no special reflection, no asymmetry: Fa = Fb = 0, A = 1).
void Add_TCH_Derivatives_ED(const Ed_Phase_Inputs& ph, const Ed_Reflection& r, const Peak_At_Point& pk,
                            const Profile_State& st, const float* d, int npar, std::span<float> deriv);

template <class Dersto>
float Calc_Yi_Point_ED(float x, float wdt, bool refined, std::span<const Ed_Phase_Inputs> phases,
                       std::span<const Ed_Reflection> refl, int first, int last, Dersto&& dersto, int npar,
                       std::span<float> deriv, bool* illegal) {
    for (int p = 0; p < npar; ++p) deriv[p] = 0.0f;
    float sum = 0.0f;
    if (first < 0 || last < first) return sum;
    const bool derivs = refined && npar > 0;
    Peak_At_Point pk;
    Profile_State st;
    for (int j = first; j <= last; ++j) {
        const Ed_Reflection& r = refl[j];
        if (!r.Valid) continue;
        const Ed_Phase_Inputs& ph = phases[r.Phase - 1];
        if (!Ed_Profile_Supported(ph.Npr)) {
            if (illegal) *illegal = true;
            continue;
        }
        if (!Evaluate_Peak_ED(x, wdt, ph, r, derivs, pk, &st)) continue;
        sum += pk.value;
        if (!derivs) continue;
        const float* d = dersto(j);
        if (ph.Npr == Npr_TCH) {
            Add_TCH_Derivatives_ED(ph, r, pk, st, d, npar, deriv);
            continue;
        }
        const int n = npar < static_cast<int>(ph.Roles.size()) ? npar : static_cast<int>(ph.Roles.size());
        for (int p = 0; p < n; ++p) deriv[p] += d[p] * pk.term * pk.role_factor[static_cast<int>(ph.Roles[p])];
    }
    return sum;
}

}  // namespace korvane
