#pragma once
// Update of the 1800 slots of one phase in one pattern after a solution: the shifts
// with their physical guards (widths, scale, extinction, absorption, preferred
// orientation), the direct cell rebuilt from the refined reciprocal metric with its
// volume and the phase's cell record, and the multi-axial preferred orientation.
// Phase t, pattern p and slot s are 1-based; containers are 0-based.
#include <array>
#include <vector>

#include "geometry3d/vec3_types.h"
#include "state/phase_records.h"

namespace korvane {

// Sigma and shift of each slot in the current call (slot s at [s-1]; 0 for slots not
// refined). The cell slots 6..11 carry the shifts of a, b, c, alpha, beta, gamma.
inline std::array<float, N_Phase_Slots> SLOT_SIGMA{};
inline std::array<float, N_Phase_Slots> SLOT_SHIFT{};
// Standard deviations of a, b, c, alpha, beta, gamma from the last cell rebuilt.
inline std::array<float, 6> CELL_SIG{};
// Per phase and pattern ([t-1][p-1]): cell volume, its variance, variance of the scale.
inline std::array<std::array<std::array<float, 3>, Max_Phase_Patterns>, NPHT> CELL_VOLUME{};
// Matrices of the phase's cell, copied from its record after each rebuild.
inline std::array<std::array<odx::Mat3, 2>, NPHT> ORTH_CR_PH{};
inline std::array<odx::Mat3, NPHT> CR_ORTH_PH{};
// Listing copies of the multi-axial preferred orientation of the current call: r and
// fraction of axis k at [k-1], and their sigmas.
struct Orientation_Axis_Listing {
    float r = 0.0f, f = 0.0f, sr = 0.0f, sf = 0.0f;
};
inline std::array<Orientation_Axis_Listing, Max_Orientation_Axes> Orientation_Axis_Copies{};

// One phase in one pattern. n_jpout is the running count of parameters stopped at a
// limit; list_out writes the blocks of the output listing, list_sum those of the
// summary listing and archive (the guard warnings reach the output listing always);
// par_stored holds one flag per refined parameter (element n-1), set when VALX, SVALX
// and DVX of n have been stored in this cycle.
void Update_Phase_Profile_Parameters(int p, int t, int& n_jpout, bool list_out, bool list_sum,
                                     std::vector<char>& par_stored);

// The single steps, in the order of a call.
// Slot loop: every slot moved by R_pr m VX(n), with the width guards.
void Update_Profile_Slots(int p, int t, int& n_jpout, std::vector<char>& par_stored);
// Scale, extinction, absorption and preferred-orientation guards.
void Guard_Scale_And_Orientation(int p, int t);
// Direct cell from slots 6..11, its shifts, VALX and SVALX of the cell codes, the volume
// and the phase's cell record and matrices.
void Rebuild_Phase_Cell(int p, int t);
// Direct cell of phase t in pattern p from its metric coefficients (slots 6-11) and, in m,
// the covariances of the cell with the six standard deviations on the diagonal.
void Profile_Param_Sigmas(int p, std::array<std::array<float, 6>, 6>& m, std::array<float, 6>& cell, int t);
// Multi-axial preferred orientation (Nor 2 or 3): guards and the derived last fraction.
void Update_Orientation_Axes(int p, int t);

// Listings of the call, in their order: the pattern header; the profile,
// integrated-intensity and further-shape blocks of the output listing; the cell block
// of the summary with its archive records; the profile or integrated-intensity blocks
// of the summary with theirs; the multi-axial preferred-orientation table.
void List_Profile_Header(int p, int t, bool list_out, bool list_sum);
void List_Profile_Blocks_Out(int p, int t);
void List_Cell_Sum(int p, int t);
void List_Profile_Blocks_Sum(int p, int t);
void List_Orientation_Axes(int p, int t, bool list_out, bool list_sum);

// Phase-level quantities of the same call. Amplitudes of symmetry modes or TLS terms
// (pattern 1 only) with their bounds and listing; the propagation vectors, moved once
// per cycle in the call of the phase's first pattern; their listings; the
// phase-dependent shifts; the special reflections (output listing only).
void Update_Mode_Amplitudes(int p, int t, bool list_out, bool list_sum);
void Update_Propagation_Vectors(int p, int t, int& n_jpout, std::vector<char>& par_stored);
void List_Propagation_Vectors_Out(int p, int t);
void List_Propagation_Vectors_Sum(int p, int t);
void List_Phase_Shifts(int p, int t, bool list_out, bool list_sum);
void List_Special_Reflections(int p, int t);
// Anisotropic models: hkl-dependent shifts, additional strain, size models, S_hkl,
// generalized and spherical-harmonics strain, strain mixing and generalized size.
void List_Size_Strain(int p, int t, bool list_out, bool list_sum);

}  // namespace korvane
