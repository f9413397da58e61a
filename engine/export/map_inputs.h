#pragma once
// Input files that hand phase 1 of a refined run to structure-solution and map
// programs: the SHELX instruction file and the density-map program's template.

namespace korvane {

// Control-file code + ".ins" (unit 21): cell, lattice, symmetry, species and atoms of
// phase 1, with the wavelength of pattern p.
void Write_SHELX_Ins(int p);

// Control-file code (+ pattern suffix) + ".inp" (unit 21): the density-map synthesis of
// phase 1 from the map reflection file of pattern p.
void Write_Density_Map_Template(int p);

}  // namespace korvane

namespace korvane {

// Control-file code + phase + ".sch" (unit 18): the phase for the structure-drawing
// program, form 1 (Jvi = 1) or form 2 (Jvi = 2).
void Write_Sch_File(int phase);

}  // namespace korvane

namespace korvane {

// Control-file code + ".spf" (unit 31): charge-flipping input for phase 1 with the map
// reflection file of pattern p as its data.
void Write_Superflip_Input(int p);

// "edma.input" (unit 32): map analysis of the density the charge flipping writes.
void Write_EDMA_Input(int p);

}  // namespace korvane
