#pragma once
// Images of a site that count as one position. Published coordinates are rounded
// (1/3 written 0.3333, 5/6 written 0.8333), so the images of an atom on a special
// position differ by a few units of the last decimal instead of being equal. Images
// within Site_Image_Tolerance of each other in every fractional coordinate, modulo
// lattice translations, are one site: 0.01 is far above the rounding of three- or
// four-decimal files (at most about 1e-3 after an operator) and far below any real
// distance between two atoms (0.1 angstrom in a 10 angstrom cell).
#include <span>

#include "geometry3d/vec3_types.h"
#include "spacegroups/space_group_record.h"

namespace odx {

inline constexpr float Site_Image_Tolerance = 0.01f;

// a and b differ by an integer vector within the tolerance (compared modulo 1, so
// that 0 and 0.99999 are one coordinate).
bool Same_Site(const Vec3& a, const Vec3& b, float tolerance = Site_Image_Tolerance);

// a and b differ by a vector of the given lattice (centring translations, (0,0,0)
// first; empty: integer translations only) within the tolerance.
bool Same_Site(const Vec3& a, const Vec3& b, std::span<const Vec3> lattice, float tolerance = Site_Image_Tolerance);

// Number of distinct images of x in the conventional cell, images closer than the
// tolerance counting once: the multiplicity that the structure readers give an atom.
int Merged_Site_Multiplicity(const Vec3& x, const Space_Group_Type& spg, float tolerance = Site_Image_Tolerance);

}  // namespace odx
