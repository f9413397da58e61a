#pragma once
// Structures of a phase described by symmetry-mode amplitudes: the structure of every
// single mode or irreducible representation (viewer files and listing tables), the
// final structure with the contribution of all modes and its standard deviations
// (listings and keyword file), and the final positions put into the atom table.
namespace korvane {

// Phase ph with nat atoms. Replaces the reference positions of its atoms by the final
// ones: call it once per phase and run.
void Write_Mode_Structures(int ph, int nat);

}  // namespace korvane
