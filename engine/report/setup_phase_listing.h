#pragma once
// First stretch of the per-phase set-up listing: the phase header, the phase's role in
// each pattern it contributes to, its counts, its symmetry (on .out and, with Sym = 1,
// on .sym), and the initial parameters of plain nuclear and magnetic atoms with the site
// blocks of the symmetry file. On the way every atom gets its covalent radius, its site
// multiplicity and its occupancy ratio Occ / (m / M) (state/setup_state.h).
//
// Called by the set-up driver in the phase loop (step 8.1), for each phase in order:
//   Write_Phase_Setup_Listing(phase);
// then the occupations and cell content (setup_cell_content.h).
namespace korvane {

void Write_Phase_Setup_Listing(int phase);

// The pieces, in the order the stretch writes them.
void Write_Phase_Header(int phase);
void Write_Phase_Symmetry_Listing(int phase);
// Covalent radii, multiplicities, occupancy ratios and the atom lines of the phase's
// kind, the symmetry modes of a mode phase and the multiple-cell transformation; false
// when the phase has no atom listing (profile matching).
bool Write_Initial_Atoms(int phase);

struct Atom_Record;
// The lines of a "SASH" atom's spherical-harmonics record (selected by its Spc): name and
// count, matrix to local Cartesian axes and the index sets.
void Write_SASH_Lines(const Atom_Record& a);

// The site block of atom n (1-based in the atom table) of the phase on the .sym unit.
void Write_Atom_Site_Block(int phase, int atom);

}  // namespace korvane
