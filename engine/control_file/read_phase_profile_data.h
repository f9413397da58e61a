#pragma once
// Per-pattern lines of a phase (scale, widths, cell, orientation, shifts, size and
// strain, special reflections) and its propagation vectors and chiral fractions.
namespace korvane {

void Read_Phase_Profile_Data(int phase);

// Special-reflection lines of phase `phase` in pattern `pattern`.
void Read_Special_Reflections(int phase, int pattern);

}  // namespace korvane
