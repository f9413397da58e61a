#pragma once
// Files of a magnetic phase of a powder pattern at the end of a run: the magnetic
// structure factor and magnetic interaction vector of every reflection (".mstf", when
// the phase asks for it with SAVE_MAG_STRF, pattern 1 only) and the phase's reflection
// list in the pattern's ".hkl" output file, coincident reflections merged, with RF2.
namespace korvane {

// Rows 1 .. n_last of the pattern hold the reflections of phases 1 .. phase.
void Write_Magnetic_SF_File(int pattern, int n_last, int phase);

}  // namespace korvane
