#pragma once
// Calculated intensities of Laue patterns (data kind 10), Ical = scale Corr F^2 with
// Corr = Lp Flux Abs Eff Ext, their derivatives and the normal equations of the cycle.
// Harmonics measured on one spot are written as partner rows (negative Iobs) before the
// row that carries the spot's intensity; the group is compared as one observation.
#include <array>
#include <optional>
#include <vector>

#include "geometry3d/vec3_types.h"
#include "state/phase_records.h"

namespace korvane {

// dF^2/dp of generated reflection n (1-based) of the phase last calculated:
// [(n - 1) * npar + j - 1]; sized and zeroed for every Laue phase of every call.
inline std::vector<float> Laue_Ref_Deriv;

// F^2 of phase at real indices h (integer part hkl, propagation vector ivk); the
// structure factor and magnetic part are kept at row (1-based) of the pattern, the
// derivatives added to DERIV. The three optional integers after the phase are not
// used by the Laue calculations; the short form passes pattern, row and phase in
// their place, and both forms run the same body.
void Laue_SF_Hub(int pattern, int row, int phase, std::optional<int> opt_pattern, std::optional<int> opt_row,
                 std::optional<int> opt_phase, int nsym, int nat, int first_atom, int cen,
                 const std::array<int, 3>& hkl, const odx::Vec3& h, float s2, int ivk, float& out);
void Laue_SF_Hub(int pattern, int row, int phase, int nsym, int nat, int first_atom, int cen,
                 const std::array<int, 3>& hkl, const odx::Vec3& h, float s2, int ivk, float& out);

// F^2 once per generated reflection shared by its observations, with the incident
// spectrum, detector efficiency and Laue extinction.
void Calc_Laue_Intensities(int pattern, int npar);
// Twinned crystals (some phase of the run has domains): F^2 per row, domain fractions
// and the general extinction correction, no spectrum.
void Calc_Laue_Intensities_Domains(int pattern, int npar);
// Sum Iobs / sum Ical of the closing observations of every observed phase (0 when the
// calculated sum is not positive).
void Laue_Scale_Estimate(int pattern, std::array<float, NPHT>& ratios);

}  // namespace korvane
