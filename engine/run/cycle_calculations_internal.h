#pragma once
// Pieces of the cycle calculations shared by their source files: the micro-structure
// terms of a reflection (anisotropic strain, size and hkl shift with their derivative
// records) and the phase-contribution file.
#include <array>
#include <vector>

#include "profiles/microstructure_models.h"
#include "report/bragg_r_factors.h"

namespace korvane::cycle_detail {

// Strain, size and shift of one reflection; a record is in use only when its flag is
// set (the phase has that model), so that phases without models keep the plain path.
struct Reflection_Micro {
    float Strain = 0.0f, Size = 0.0f, Shift = 0.0f;
    bool Strain_On = false, Size_On = false, Shift_On = false;
    Micro_Deriv Strain_Deriv{}, Size_Deriv{}, Shift_Deriv{};
    int Shift_First_Slot = 64;

    const Micro_Deriv* strain_deriv() const { return Strain_On ? &Strain_Deriv : nullptr; }
    const Micro_Deriv* size_deriv() const { return Size_On ? &Size_Deriv : nullptr; }
    const Micro_Deriv* shift_deriv() const { return Shift_On ? &Shift_Deriv : nullptr; }
};

// The model records of every phase in pattern n (1-based), with the cell of the
// phase's current metric; made again whenever the refined values change.
void Refresh_Micro_Phases(int n);

// Micro-structure terms of reflection r (0-based) of pattern n for phase k and
// wavelength component iw: H the indices, Q = 1/d^2, t = tan(theta) for 2theta
// patterns and d otherwise.
void Reflection_Microstructure(int r, int n, int k, int iw, const std::array<float, 3>& H, float Q, float t,
                               Reflection_Micro& out);

// True when phase k carries a strain, size or shift model.
bool Phase_Has_Strain(int k);
bool Phase_Has_Size(int k);
bool Phase_Has_Shift(int k);

// Calculated intensity of reflection j (0-based) of pattern n at abscissa x from the
// reflection values of the last cycle: scale, intensity factor, profile, asymmetry,
// |F|^2 and corrections (f2, when not negative, in place of |F|^2). 0 for a
// reflection that was not prepared or does not reach x.
float Reflection_Value_At(int n, int j, float x, float f2 = -1.0f);
// The magnetic parts of the squared structure factors of pattern n's reflections, as the
// last cycle left them; null when the pattern has no calculation.
const std::vector<float>* Magnetic_Parts(int n);

// The Bragg R factors of every pattern for the cycle results (lines to the listing when
// list), with the profile values kept from the points when kept, every profile evaluated
// again otherwise: per pattern (element n-1) the results of its phases. A pattern of
// integrated intensities gets its line and the agreement factors of its phases of
// integrated intensities (cycle passed on to them).
std::vector<std::vector<Bragg_Phase_Result>> Cycle_Bragg_R_Factors(bool list, bool kept, int cycle = 0);

// Writes the contribution of phase k to pattern n, point by point, to the phase's .sub
// file (magnetic: with the magnetic part of |F|^2) and keeps it in VAR.
void Write_Phase_Contributions(int n, int k, bool magnetic);

}  // namespace korvane::cycle_detail
