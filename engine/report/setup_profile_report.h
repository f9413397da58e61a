#pragma once
// Profile report of a phase in every pattern it contributes to: the cell volume, the
// constant-wavelength or time-of-flight block of profile parameters, the lines of the
// profile function and of the multi-axial orientation model, the codewords, the size
// and strain models, the hkl-dependent shift model and the cell constraints. Mends two
// values on the way: a refined first orientation parameter of exactly 1 becomes 0.999,
// negative X and Y of the TCH function become 0.001; and clamps limited mode amplitudes.
//
// Called by the set-up driver in the phase loop (step 8.3), after the cell content
// (setup_cell_content.h):
//   Write_Profile_Parameters(phase);
namespace korvane {

void Write_Profile_Parameters(int phase);

// The codewords of the phase's parameters in one pattern (nothing when it does not
// contribute); clamps the mode amplitudes of a limited mode phase.
void Write_Refinement_Codewords(int phase, int pattern);

// Size and strain model lines of the phase (written when its Str is at most 1).
void Write_Size_Strain_Lines(int phase, int pattern);

// Volume of a cell from its lengths and angles (degrees).
float Cell_Volume(float a, float b, float c, float alpha, float beta, float gamma);

}  // namespace korvane
