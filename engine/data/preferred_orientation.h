#pragma once
// Correction factor of a reflection: preferred orientation (exponential, March-Dollase,
// multi-axial March-Dollase and its cone-averaged form), overall temperature factor,
// microabsorption and wavelength weight (constant wavelength), absorption and
// extinction (time of flight). Kernels of their arguments; the relative derivatives
// (d ln factor / d parameter) are returned for the caller's derivative vector.
#include <array>
#include <span>
#include <string>
#include <vector>

#include "geometry3d/vec3_types.h"
#include "spacegroups/space_group_record.h"

namespace korvane {

inline constexpr int Max_Orientation_Model_Axes = 5;

// Reciprocal metric of a phase: 1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk.
struct Metric_Record {
    float A = 0, B = 0, C = 0, D = 0, E = 0, F = 0;
};

struct Orientation_Axis {
    odx::Vec3 t{};        // preferred direction
    float Norm = 1.0f;    // t.G*.t
    float MD_r = 1.0f;    // March-Dollase parameter
    float Fraction = 0.0f;
};

struct Orientation_Model {
    int Nor = 0;
    float Pref1 = 0.0f, Pref2 = 0.0f;   // G1, G2 of models 0 and 1 (direction: axis 0)
    bool Pref_Refined = false;           // Pref1 or Pref2 refined
    int Naxes = 0;
    int N_Int_Steps = 1;
    std::array<Orientation_Axis, Max_Orientation_Model_Axes> Axes{};
    std::vector<odx::Mat3i> Rotations;   // the equivalents h.R used
};

enum class Orientation_Kind { Constant_Wavelength, Time_Of_Flight, Energy_Dispersive };

// The rotations of the first n operators: NumOps for an operator list given without
// the inversion keyword (constant wavelength), otherwise NumOps times the centring
// code, 2 NumOps when that product is 0; none for energy-dispersive patterns.
std::vector<odx::Mat3i> Orientation_Rotations(const odx::Space_Group_Type& g, bool explicit_without_inversion,
                                              Orientation_Kind kind);

// True when the model changes any intensity: a multi-axial model (not energy
// dispersive), or Pref1 or Pref2 refined or off zero. An inactive model gives P = 1.
bool Texture_Active(const Orientation_Model& m, Orientation_Kind kind);

struct Texture_Result {
    float P = 1.0f;
    float dP_Pref1 = 0, dP_Pref2 = 0;                        // d ln P
    std::array<float, Max_Orientation_Model_Axes> dP_MD{};    // d ln P / d MD-r(a)
    std::array<float, Max_Orientation_Model_Axes> dP_Frac{};  // d ln P / d Fraction(a)
};

// True when Texture_Factor reads the model's rotations (an axial model in use).
bool Texture_Uses_Rotations(const Orientation_Model& m, Orientation_Kind kind);

// Texture factor of h with 1/d^2 = q. x feeds the cone average of model 3. false with
// the stop text when the model is not available for the kind.
bool Texture_Factor(const Orientation_Model& m, Orientation_Kind kind, float q, const odx::Vec3& h,
                    const Metric_Record& g, float x, Texture_Result& r, std::string& stop_text);

// Microabsorption of a constant-wavelength reflection: SR = 1 - P0 - Cp q (1 - q),
// q = Tau / sqrt(x). d ln SR / d (P0, Cp, Tau) in dlog.
float Microabsorption_Factor(float p0, float cp, float tau, float x, std::array<float, 3>& dlog);

// Time-of-flight absorption of a reflection of wavelength lambda; c are the ten
// coefficients of the bank. dl1, dl2: d ln A / d TOF_Abs1, TOF_Abs2.
float TOF_Absorption_Factor(int type, float abs1, float abs2, float lambda, const std::array<float, 10>& c,
                            float& dl1, float& dl2);

// Time-of-flight extinction; E = 1 when extinc <= 0. dlog: d ln E / d Extinc.
float TOF_Extinction_Factor(float extinc, float ff, float lambda, float volume, float sin2b, float& dlog);

}  // namespace korvane

namespace odx {
struct Cell_Type;
}

namespace korvane {

// Reciprocal metric coefficients of a cell.
Metric_Record Metric_Of_Cell(const odx::Cell_Type& cell);

// The model of phase and pattern (1-based) from the run state; the rotations only
// when Texture_Factor reads them.
Orientation_Model Orientation_Model_Of(int pattern, int phase, Orientation_Kind kind);

// Correction factor of entry i (0-based) without derivatives: texture, overall
// temperature factor and, for constant wavelength, microabsorption and wavelength
// weight. Stores CORR(i) and multiplies intensity by it; false (and a stop) on an
// illegal model.
bool Correction_Factor(int pattern, int iw, int i, int phase, Orientation_Kind kind, float q, float s2,
                       const odx::Vec3& h, float x, float& intensity);
// Absorption times extinction of time-of-flight entry i (0-based; its d in REFS column
// 4, its FF) of phase in pattern, with d ln / d TOF_Abs1, TOF_Abs2, Extinc where asked.
float TOF_Absorption_Extinction(int pattern, int i, int phase, float* dabs1 = nullptr, float* dabs2 = nullptr,
                                float* dext = nullptr);

}  // namespace korvane

namespace korvane {

// The correction of entry i (0-based) of a constant-wavelength, time-of-flight or
// energy-dispersive pattern (1-based pattern and phase): stores CORR(i), multiplies
// the intensity and, with deriv != 0 and refined parameters, scales DERIV by the
// factor and adds the derivatives of the factor's own parameters.
void Preferred_Orientation(int pattern, int iw, int i, int phase, float q, float s2, const odx::Vec3& h,
                           const Metric_Record& g, float x, float& intensity, int deriv);
void Preferred_Orientation_TOF(int pattern, int i, int phase, float q, float s2, const odx::Vec3& h,
                               const Metric_Record& g, float& intensity, int deriv);
// The same with the derivatives in deriv (the refined parameters' entries) instead of DERIV.
void Preferred_Orientation_TOF(int pattern, int i, int phase, float q, float s2, const odx::Vec3& h,
                               const Metric_Record& g, float& intensity, int deriv, std::span<float> deriv_row);
void Preferred_Orientation_ED(int pattern, int i, int phase, float q, float s2, const odx::Vec3& h,
                              const Metric_Record& g, float& intensity, int deriv);

}  // namespace korvane
