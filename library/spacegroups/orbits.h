#pragma once
// Points and orbits: multiplicities, orbits, site-symmetry groups, the split of
// an orbit by a subgroup and the translationengleiche subgroups of a group.
#include <vector>

#include "spacegroups/space_group_record.h"

namespace odx {

// Number of distinct images of x in the conventional cell: images under
// operators 2..Multip reduced into [0,1), kept once per class modulo the
// group's lattice (centring included), times the number of centring vectors.
int Site_Multiplicity(const Vec3& x, const Space_Group_Type& spg);

// Site_Multiplicity / Multip: 1 on a general position.
float Site_Occupancy_Ratio(const Vec3& x, const Space_Group_Type& spg);

// The orbit of x: x itself as passed, then each image under operators
// 2..Multip, reduced into [0,1), that differs from every kept position by
// more than an integer vector. Options: `ptr` receives the operator number
// (1-based) of each position; `centring_equal` also takes centring-related
// images as equal; `no_reduction` keeps images unreduced; `shift_centre`
// moves each image into (-1/2, 1/2].
void Orbit_Of_Point(const Vec3& x, const Space_Group_Type& spg, int& mult, std::vector<Vec3>& orb,
                    std::vector<int>* ptr = nullptr, bool centring_equal = false, bool no_reduction = false,
                    bool shift_centre = false);

// The operators that map x onto itself: `order` (identity included), their
// numbers (1-based, identity first) and the lattice translations (components
// -1, 0 or 1) that bring each image back onto x (summed deviation <= 4e-4).
// At most 48 entries.
void Site_Stabilizer(const Vec3& x, const Space_Group_Type& spg, int& order, std::vector<int>& ptr,
                     std::vector<Vec3>& atr);

// The orbit of x under the group (one image per class modulo the group's
// lattice, or modulo the primitive lattice when `primitive`), and for each
// position the number (1-based) of the orbit of the subgroup given by the
// operator numbers `sub_ptr` (a 0 ends the list) it belongs to.
void Orbit_Split_By_Subgroup(const Vec3& x, const Space_Group_Type& spg, const std::vector<int>& sub_ptr,
                             bool primitive, int& mult, std::vector<Vec3>& orb, std::vector<int>& orb_sub);

// The distinct translationengleiche subgroups of the group (the group itself
// excluded), each a complete record.
void Subgroups_From_Generators(const Space_Group_Type& spg, std::vector<Space_Group_Type>& sub, int& nsg);

}  // namespace odx
