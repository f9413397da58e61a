#pragma once
// Profile parameters of one reflection of a constant-wavelength pattern: Bragg
// position, Gaussian and Lorentzian widths, total width and mixing, and the
// reflection's derivative entries (each already multiplied by the corrected squared
// structure factor K). A function of its arguments only.
#include <array>
#include <span>

#include "profiles/microstructure_models.h"

namespace odx {
struct Axial_Cache_Type;
}

namespace korvane {

struct Peak_Memo;

// What the point routines read of a prepared reflection.
struct Reflection_Profile {
    int Phase = 1;             // index into the phase table passed to the point routine (1-based)
    bool Valid = false;        // false when the wavelength cannot reach the reflection
    bool Swept = false;        // made by a sweep's reflection routine (else never prepared)
    float Fwhm = 0.0f;         // REFS(j,1): TCH H for code 7, HG otherwise
    float Two_Theta = 0.0f;    // REFS(j,2): Bragg angle plus hkl shifts, degrees
    float D_Spacing = 0.0f;    // REFS(j,4)
    float Intensity_Factor = 1.0f;  // REFS(j,3)
    float HG = 0.0f;           // HALFG
    float HL = 0.0f;           // HALFL: Lorentzian FWHM (7) or right-hand FWHM (11)
    float Eta = 0.0f;          // GAM: TCH mixing
    float FF = 0.0f;           // |F|^2 before corrections
    float Corr = 1.0f;         // product of the intensity corrections
    float SL_I = 0.0f, DL_I = 0.0f;  // instrumental axial-divergence terms
    float Tan_Theta = 0.0f;    // TANN
    float Tan_2Theta = 0.0f;   // TANN2
    float HSS = 0.0f;          // sqrt|strain term|
    float Strain_Sign = 1.0f;  // sign of the strain term (HL follows sqrt|S|)
    bool Asym_Flag = false;    // AsyLim >= position
    // The Gaussian FWHM^2 came out negative and HG holds the floor value: HG no longer
    // moves with the terms of FWHM^2, whose derivatives are then zero.
    bool HG_Clamped = false;
    bool Split_Low_Angle = true;  // code 11: S_L widens the left side (else D_L the right)
    // Peak position with the zero and displacement terms, fixed by the fast and the
    // pseudo-Voigt reflection routines; the general pair forms it at the point.
    bool Position_Ready = false;
    float Position = 0.0f;
    // Code 7: the slopes of H and eta by HG and HL at this reflection's widths
    // (TCH_PV_Derivatives), fixed by the reflection routine; else formed at the point.
    bool TCH_Slopes_Ready = false;
    float dH_dHG = 0.0f, dH_dHL = 0.0f, dEta_dHG = 0.0f, dEta_dHL = 0.0f;
    // Codes 7 and 12: the axial-divergence set-up of this peak (Prepare_Axial_Set_Up),
    // read by every point it reaches; used only while it matches the peak.
    const odx::Axial_Cache_Type* Axial = nullptr;
    // Codes 7 and 12: the shape of this peak at the last calculation and the tag of the
    // profile values kept for it (Prepare_Peak_Memo); null for none.
    const Peak_Memo* Memo = nullptr;
};

// Phase-in-pattern values used by the set-up.
struct Reflection_Setup_Inputs {
    int Npr = 5;
    const float* Par = nullptr;      // slot values, slot s at Par[s-1]
    const int* Par_Num = nullptr;    // parameter numbers of the slots (0 = not refined)
    std::array<float, 9> Glb{};      // global parameters 1..9 of the pattern at [n-1]
    std::array<int, 9> Glb_Num{};
    float Lambda1 = 1.5406f, Lambda2 = 1.5444f;
    float AsyLim = 0.0f;
    bool Lam2_Widths = false;
    bool Cos2Theta_Shift = false;
    bool Ph_Shift = false;
    // Derivative records of the strain, size and shift models for this reflection
    // (null: the model is not in use). The size record enters only profile 7.
    const Micro_Deriv* Strain_Deriv = nullptr;
    const Micro_Deriv* Size_Deriv = nullptr;
    const Micro_Deriv* Shift_Deriv = nullptr;
    int Shift_First_Slot = 64;  // Hkl_Shift_First_Slot(ModS): 38 for the direction and phase models
    // Individual parameters of a special reflection: its first slot c (D-HG^2, D-HL, Shift,
    // Del_U, Del_Y in c..c+4), 0 for an ordinary reflection.
    int Special_Slot = 0;
    // The propagation vector added to the indices of the reflection: the parameter numbers
    // of its three components (null: none) and the signs of their refinement codes.
    const int* Vector_Num = nullptr;
    std::array<float, 3> Vector_Sign{1.0f, 1.0f, 1.0f};
};

// Adds to a reflection's derivative entries (parameter n at [n-1], np entries) by slot
// of the phase-and-pattern table or by global parameter of the pattern; a slot or global
// without a refined parameter adds nothing.
struct Reflection_Entries {
    const Reflection_Setup_Inputs& in;
    int np;
    std::span<float> d;
    void slot(int s, float v) const {
        const int n = in.Par_Num ? in.Par_Num[s - 1] : 0;
        if (n > 0 && n <= np) d[static_cast<std::size_t>(n - 1)] += v;
    }
    void global(int g, float v) const {
        const int n = in.Glb_Num[static_cast<std::size_t>(g - 1)];
        if (n > 0 && n <= np) d[static_cast<std::size_t>(n - 1)] += v;
    }
};

// One reflection: indices H (with any propagation vector added), wavelength component
// (1 or 2), the anisotropic strain term S and size term Ysize (0 without a model), the
// hkl shift sh (degrees), the instrumental widths GGI (added to HG^2) and CCI (added to
// HL), |F|^2 and the correction factor. The derivative entries go to dersto[0..npar-1]
// (parameter n at n-1), cleared first. neg_G / neg_L are set to -1 when a negative
// squared Gaussian width or a negative Lorentzian width had to be replaced by 1e-10.
void Calc_Reflection_Profiles(const Reflection_Setup_Inputs& in, const std::array<float, 3>& H, int wavelength,
                              float strain, float size, float hkl_shift, float GGI, float CCI, float FF,
                              float corr, int npar, std::span<float> dersto, Reflection_Profile& out, int& neg_G,
                              int& neg_L);

// What Calc_Reflection_Profiles without derivatives (npar 0) writes into out, taken from
// made, a profile it made for the same inputs with profile code npr, the |F|^2 and
// correction factor given (those it only stores): the fields it leaves alone stay.
void Copy_Reflection_Profile(const Reflection_Profile& made, int npr, float FF, float corr, Reflection_Profile& out);

}  // namespace korvane
