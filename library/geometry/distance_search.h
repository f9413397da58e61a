#pragma once
// All interatomic distances up to a limit, as a listing: over a whole-cell atom set
// (lattice and centring translations only, neighbours recorded in the set) or over
// an asymmetric unit with the space-group operators (listing only).
#include "atoms/atom_records.h"
#include "cell/cell_type.h"
#include "spacegroups/space_group_record.h"

namespace odx {

// Fills the neighbours and the distinct distances of the set; lists them on unit when
// it is given and > 0. Clears the geometry error state; more neighbours of one atom
// than 3*NINT(0.74048*(dmax/1.1)^3), or than the set's rows, stop the search with
// "Too many connected atoms! in sub. P1_dist".
void P1_dist(float dmax, const Cell_Type& cell, const Space_Group_Type& spg, Cell_Atom_Table& set, int unit = 0);

// Lists every distance up to dmax from each atom of the list to the images of every
// atom under the group's operators, lattice and centring translations.
void Distance_Listing_With_Symmetry(int unit, float dmax, const Cell_Type& cell, const Space_Group_Type& spg,
                                    const Atom_List_Type& atoms);

}  // namespace odx
