#pragma once
// The VESTA project file: imports the structure file written beside it (the CIF report,
// or the magnetic CIF of a phase) and a density grid, with the drawing boundary and
// bond-search rules of phase 1.

namespace korvane {

// phase >= 1: the file of that magnetic phase (code + phase + ".vesta", importing its
// ".mcif"); phase 0: the file of the run (code + ".vesta", importing the CIF report).
// m: the pattern being treated, whose density grid is imported in a run of several
// patterns (0: the last pattern).
void Write_VESTA_File(int phase, int m = 0);

}  // namespace korvane
