#pragma once
// Z-matrix molecules of rigid-body phases (groups of option 4): each group is kept as
// a molecule of the library, converted Z-matrix -> Cartesian in its own frame ->
// fractional, and its atoms' positions, offsets and internal coordinates are written
// back into the atom table and the rigid-body arrays.
#include <array>
#include <optional>
#include <string>

#include "cell/cell_type.h"

#include "geometry3d/vec3_types.h"
#include "molecules/molecule_records.h"
#include "state/record_slots.h"

namespace korvane {

inline constexpr int Max_RB_Molecules = 90;

// A Z-matrix molecule of a rigid-body phase: name, atom count, Euler matrix and
// connectivity flags, coordinate and thermal types, centre, orientation (degrees), T,
// L, S, Euler matrix and the per-atom labels, species, coordinates, Biso, Occ and N1-N3.
using RB_Molecule_Type = odx::Molecule_Type;

// Molecule m (1-based over all phases, in the order of the option-4 groups) at [m-1].
inline Record_Slots<RB_Molecule_Type, Max_RB_Molecules> RB_Molecules{};

// Blank name and types, no flags, zero centre, orientation, tensors and matrix, then
// the atom arrays for n atoms.
void Init_Molecule(RB_Molecule_Type& mol, int n);
// Releases the atom arrays; for n >= 1 allocates them for n atoms (blank texts, zero
// numbers) and sets the atom count. n < 1 leaves the count as it was.
void Allocate_Molecule_Atoms(RB_Molecule_Type& mol, int n);

void Reset_Rigid_Molecules();

// Error state of the molecule operations: set by Cartesian_to_Zmatrix only, cleared by
// no operation here (a caller clears it first).
inline bool RB_Molecule_Error = false;
inline std::string RB_Molecule_Error_Message;  // 132 characters

// Z-matrix -> Cartesian coordinates in the molecule's frame (atom 1 at the origin, atom 2
// on x, atom 3 in the xy plane); coordinate type "C".
void Molecule_Zmatrix_To_Cartesian(odx::Molecule_Type& mol);

// Cartesian -> fractional: Orth_Cr (euler x) + centre for every atom; type "F".
void Molecule_Cartesian_To_Fractional(odx::Molecule_Type& mol, const odx::Cell_Type& cell);

// Bonds between dmin and dmax (A, ends included; two atoms both labelled "H" are never
// bonded) and, for every atom, its partners N1, N2, N3 among the earlier atoms.
void Connectivity(odx::Molecule_Type& mol, float dmin = 0.6f, float dmax = 3.0f);

// Cartesian -> Z-matrix over the molecule's connectivity (made first when it is not
// set), the frame re-based on the first three atoms; on a missing partner the error
// state is set and nothing is converted.
void Cartesian_to_Zmatrix(odx::Molecule_Type& mol, const odx::Cell_Type& cell, float dmin = 0.6f, float dmax = 3.0f);

// The listing of a molecule (unit 6 when none is given).
void Write_Molecule(const odx::Molecule_Type& mol, std::optional<int> unit = std::nullopt);

// Places the option-4 groups of phase; listings on unit 7 while the cycle is 1.
void Build_Zmatrix_Molecules(int phase);

// One atom from its distance d (A), bond angle a and torsion t (degrees) to the
// Cartesian points p1, p2, p3, and the inverse.
void Zmatrix_Atom_To_Cartesian(const odx::Vec3& zint, odx::Vec3& pos, const odx::Vec3& p1, const odx::Vec3& p2,
                               const odx::Vec3& p3);
void Cartesian_Atom_To_Zmatrix(odx::Vec3& zint, const odx::Vec3& pos, const odx::Vec3& p1, const odx::Vec3& p2,
                               const odx::Vec3& p3);

}  // namespace korvane
