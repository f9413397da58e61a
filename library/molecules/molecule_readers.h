#pragma once
// Readers of molecules written as MOLE or MOLEX blocks, and of the free atoms of a
// molecular crystal. Failures are reported only through the molecule error state.
//
//   MOLE[X]  n_atoms  name  C|F|S|Z            ! instruction line
//   Xc Yc Zc  Phi Theta Chi  E|P  TLS          ! MOLEX only: placement
//   codes of centre and angles (6 numbers)     ! MOLEX only
//   T (6) and its codes, L (6) and its codes, S (9, row by row) and its codes,
//                                              ! as the TLS word asks
//   label species [c1 c2 c3 [N1 [N2 [N3 [Biso [Occ]]]]]] [VARY]   ! n_atoms lines
//   codes of c1 c2 c3 [Biso Occ]               ! after an atom ending in VARY
#include <span>
#include <string>
#include <vector>

#include "atoms/atom_records.h"
#include "molecules/molecule_records.h"

namespace odx {

// Reads one block from lines[current_line-1 .. last_line-1] (line numbers from 1).
// On entry current_line is the first line to examine; on return it is the last line
// used (last_line + 1 after running past the end). The molecule grows as its atom lines
// are read: after a failure it holds the atoms begun, not the count of the header.
void Read_Molecule_Lines(std::span<const std::string> lines, int& current_line, int last_line,
                         Molecule_Type& molecule);

// Reads one block from the current position of an open text channel, leaving the file
// after the last record read. Torsion angles of a Z-matrix are folded into -180..180
// by one step of 360 each way.
void Read_Molecule_File(int unit, Molecule_Type& molecule);

// Reads the header "ATOM n" (after any other lines) and n free-atom lines
//   label species [x y z [Biso [Occ]]] [VARY ...]
// each one ending in VARY followed by a line of 3 or 5 refinement codes. n is set to the
// header's count as soon as the header is accepted and keeps it after a later failure;
// atoms grows as the atom lines are read, so after a failure only the records read are
// filled (atoms may then be shorter than n).
void Read_Free_Atoms(int unit, std::vector<Atom_Type>& atoms, int& n);

}  // namespace odx
