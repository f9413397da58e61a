#pragma once
// Peak shapes of the engine: the normalised profile of a reflection at a point with
// the logarithmic slope that the derivative code needs, the Pearson VII constants,
// the Thompson-Cox-Hastings widths and mixing, pseudo-Voigt helpers, Voigt breadths,
// the Berar-Baldinozzi asymmetry functions and the three-component pseudo-Voigt.
// Single precision throughout. Every routine is a function of its arguments: the
// caller owns the Profile_State it passes.
#include <array>
#include <vector>

namespace odx {
struct Axial_Cache_Type;
}

namespace korvane {

// Profile-function codes (Npr).
inline constexpr int Npr_Gaussian = 0;
inline constexpr int Npr_Lorentzian = 1;
inline constexpr int Npr_Mod_Lorentzian = 2;
inline constexpr int Npr_Int_Lorentzian = 3;
inline constexpr int Npr_Satellite_PV = 4;
inline constexpr int Npr_Pseudo_Voigt = 5;
inline constexpr int Npr_Pearson_VII = 6;
inline constexpr int Npr_TCH = 7;
inline constexpr int Npr_Numerical = 8;
inline constexpr int Npr_TOF_BtB = 9;
inline constexpr int Npr_TOF_BtB_Alt = 10;
inline constexpr int Npr_Split_PV = 11;
inline constexpr int Npr_Axial_PV = 12;
inline constexpr int Npr_TOF_Moderator = 13;

// Constants derived from m of a Pearson VII peak (the seven Pearson_VII_Constants).
struct Pearson_VII_Constants_Type {
    float Norm = 0.0f;      // normalisation of the unit-FWHM shape
    float Root = 0.0f;      // sqrt(2^(1/m) - 1)
    float Log_Term = 0.0f;
    float K_Slope = 0.0f;   // -m dK/dm
    float MK = 0.0f;        // m K
    float Dln_Norm = 0.0f;  // d ln Norm / dm
    float K = 0.0f;         // 4 (2^(1/m) - 1)
};

// Tabulated shape of a pattern: values P(z, pos) at reduced abscissae z = Delta/H.
struct Numerical_Profile_Type {
    int N_Z = 0;
    int N_Pos = 0;
    std::vector<float> Z;    // N_Z ascending
    std::vector<float> Pos;  // N_Pos ascending
    std::vector<float> P;    // column-major: P[(k-1) + (j-1)*N_Z]
};

// Inputs and secondary results of one profile evaluation. The shape of the peak (its
// mixing or exponent, right-hand mixing and Pearson VII constants) is kept here, in the
// caller's own record, and not in tables per phase and pattern: the points of a pattern
// are calculated on several threads at once, and a shared table written per reflection
// would let one thread's peak be evaluated with another thread's shape.
struct Profile_State {
    // Codes 7 and 12: the derivatives dPos .. dDL are formed only when asked for, from
    // the peak's axial-divergence set-up when one is given (made for this peak, else
    // the thread's last set-up is used).
    bool Want_Derivs = true;
    const odx::Axial_Cache_Type* Axial = nullptr;
    int Current_Phase = 1;
    bool Asym_On = false;
    bool Axial_Alt = false;
    float Delta = 0.0f;
    float Fwhm = 0.0f;
    float Fwhm_Right = 0.0f;
    float Log_Slope = 0.0f;  // -d ln(Omega)/dt, t = (Delta/Fwhm)^2
    float Weight_Low = 0.0f;
    float Weight_High = 0.0f;
    float Satellite_Shift = 0.0f;
    float SL_Eff = 0.0f;
    float DL_Eff = 0.0f;
    float X_Point = 0.0f;
    float Peak_Pos = 0.0f;
    float dPos = 0.0f, dFwhm = 0.0f, dEta = 0.0f, dSL = 0.0f, dDL = 0.0f;
    float Tof_P1 = 0.0f, Tof_P2 = 0.0f, Tof_P3 = 0.0f, Tof_P4 = 0.0f, Tof_P5 = 0.0f, Tof_P6 = 0.0f;
    // Shape parameters of the reflection being evaluated.
    float Shape_Value = 0.0f;        // eta (codes 4, 5, 7, 11, 12) or m (code 6)
    float Shape_Value_Right = 0.0f;  // right-hand eta of code 11
    Pearson_VII_Constants_Type PVII;
    float Bank_Angle_Term = 0.0f;    // 2 sin(theta) of the bank (code 13)
    const Numerical_Profile_Type* Numerical = nullptr;  // code 8
    bool Illegal_Code = false;       // set when the code is not a profile function
};

// Gamma(m)/Gamma(m - 1/2) and its slope at m = 0.60, 0.62, ..., 1.62.
extern const std::array<float, 52> Gamma_Ratio;
extern const std::array<float, 52> Gamma_Ratio_Slope;
// The two tables in one block: R(m) from element 0, dR/dm from element 56.
extern const std::array<float, 112> PVII_Gamma_Tables;

// The peak being evaluated, as the callers of Profile_Function_Value fill it.
using Current_Peak_Context = Profile_State;
using Pearson_VII_Constants = Pearson_VII_Constants_Type;

// Value of the profile of code npr at t = (Delta/Fwhm)^2; sets st.Log_Slope and, for
// codes 7 and 12, the five axial-divergence derivatives. An unknown code returns 0
// and sets st.Illegal_Code.
float Profile_Function_Value(Profile_State& st, int npr, float t, float pos);

// Fills st.PVII from m = st.Shape_Value; false (and nothing changed) when m < 0.6.
bool Pearson_VII_Value(Profile_State& st);
// The exponent m of the last Pearson VII peak refused (m < 0.6) in any thread, for the
// run's stop; NaN while none was since the last clear.
float Refused_Pearson_M();
void Clear_Refused_Pearson_M();

void Asymmetry_Functions(float z, float& Fa, float& Fb);
// Slopes dFa/dz and dFb/dz.
void Asymmetry_Slopes(float z, float& dFa, float& dFb);
// Both at once, from one exponential: the values of the two routines above.
void Asymmetry_Functions_Slopes(float z, float& Fa, float& Fb, float& dFa, float& dFb);

void TCH_PV_Parameters(float HG, float HL, float& H, float& eta);
void TCH_PV_Derivatives(float HG, float HL, float H, float& dH_dHG, float& dH_dHL, float& deta_dHG,
                        float& deta_dHL);
// Piecewise form: mode 0 gives H, q = HL/H and eta; mode 1 the H derivatives from H;
// mode 2 deta/dq from q. Null outputs are not formed.
void TCH_PV_Terms(int mode, float HG, float HL, float& H, float& q, float* eta = nullptr, float* dH_dHG = nullptr,
                  float* dH_dHL = nullptr, float* deta_dq = nullptr);

float PV_Normalised(float eta, float t);
float PV_Normalised_Slope(float eta, float t);
float PV_Normalised_Eta_Slope(float t);
float PV_Unnormalised(float eta, float t);
float PV_Unnormalised_Eta_Slope(float t);

void Voigt_Breadths_From_PV(float H, float eta, float& HG, float& HL);

// Derivatives of the unit-FWHM three-component sum of code 4: mode 1 d/deta, 2 d/dA,
// 3 d/dw, 4 d/dD. Other modes leave value unchanged.
void Satellite_PV_Derivative(const Profile_State& st, int mode, float& value);

}  // namespace korvane
