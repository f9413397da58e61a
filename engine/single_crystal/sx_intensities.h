#pragma once
// Calculated integrated intensities (or flipping ratios) of the single-crystal phases of
// a pattern, with their derivatives added to the normal equations of the cycle.
#include <array>
#include <functional>
#include <vector>

#include "geometry3d/vec3_types.h"
#include "structure_factors/magnetic_kernel.h"

namespace korvane {

// Slot of scale factor k (0..24; index 0 is slot 1, slot 35 is skipped).
inline constexpr std::array<int, 25> ScaleSlot = {1,  1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                                  26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
inline constexpr int Slot_Lambda_Half = 35;
inline constexpr int Slot_Chir_Frac = 39;

// First and last (1-based) rows of phase k in pattern n: phase 1 holds the highest rows.
struct SX_Rows {
    int first = 1, last = 0;
};
SX_Rows SX_Phase_Rows(int pattern, int phase);
inline SX_Rows SX_Reflection_Rows(int pattern, int phase) { return SX_Phase_Rows(pattern, phase); }
// Total number of reflections of all phases in the pattern.
int SX_Total_Reflections(int pattern);

// True when the list of phase in pattern holds flipping ratios (a phase of type 10 or
// -10 whose intensity file gives data type 2; in a simulation run the run's data type).
bool SX_Flipping_Ratios(int pattern, int phase);

// Magnetic atoms of phase (atoms of magnetic type 1 or 3).
int NMagAt(int phase);

// Squared structure factor of phase at the reflection of row (indices hkl, real vector h,
// s2); derivatives added to DERIV; the magnetic part to the tail of the BK column. Phase
// types without a kernel here leave out unchanged.
void SX_Phase_Intensity(int pattern, int row, int phase, int nsym, int nat, int first_atom, int cen,
                        const std::array<int, 3>& hkl, const odx::Vec3& h, float s2, float& out);

// A magnetic kernel of the hub: its intensity for one domain (rotation, translation and
// mode), or the partner of opposite chirality when chiral is set.
using SX_Magnetic_Kernel = std::function<void(const Magnetic_Domain& domain, bool chiral, float& value)>;
// The kernel's intensity summed over the phase's magnetic domains (with their chirality
// partners), or mixed with its partner by Chir_frac without domains; the translations
// of the domains go to the kernel only when shifts is set. With derivatives, those of
// every call count by its weight, and the populations and Chir_frac get theirs. In the
// first cycle, with Hkl 10, the reflection's line goes to the magnetic-domain file.
// With terms given, the domain intensities (then those of the partners) go there instead
// of to the magnetic-domain file.
struct SX_Domain_Terms {
    bool domains = false;  // the phase has a domain set
    std::vector<float> I, J;
};
float SX_Magnetic_Domain_Sum(const SX_Magnetic_Kernel& kernel, int pattern, int phase, const odx::Vec3& h,
                             bool shifts, bool derivatives, SX_Domain_Terms* terms = nullptr);

// Kernel of rigid-body phases (Jbt = 4), installed by the run: it lives in a folder
// above this one.
using SX_Phase_Kernel = void (*)(int pattern, int row, int phase, int nsym, int nat, int first_atom, int cen,
                                 const odx::Vec3& h, float s2, float& out);
inline SX_Phase_Kernel Rigid_Body_SX_Kernel = nullptr;
// Its twin without derivatives, for the simulation of single-crystal data.
inline SX_Phase_Kernel Rigid_Body_SX_Search_Kernel = nullptr;

void Calc_SX_Intensities(int pattern, int npar);
// Twinned crystals: ICOD is the domain of the reflection and its scale the phase's scale
// times that domain's fraction.
void Calc_SX_Intensities_Domains(int pattern, int npar);

}  // namespace korvane
