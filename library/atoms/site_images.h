#pragma once
// Images of a site that count as one position. Published coordinates are rounded
// (1/3 written 0.3333, 5/6 written 0.8333), so the images of an atom on a special
// position differ by a few units of the last decimal instead of being equal. Images
// within Site_Image_Tolerance of each other in every fractional coordinate, modulo
// lattice translations, are one site: 0.01 is far above the rounding of three- or
// four-decimal files (at most about 1e-3 after an operator) and far below any real
// distance between two atoms (0.1 angstrom in a 10 angstrom cell).
#include <span>

#include "cell/cell_type.h"
#include "geometry3d/vec3_types.h"
#include "spacegroups/space_group_record.h"

namespace odx {

inline constexpr float Site_Image_Tolerance = 0.01f;

// Tolerance of the refinement listings (atom lines, cell content, rigid bodies): it covers
// three-decimal rounding, which puts the images of (x, 2x, z) up to 0.0015 apart (0.001
// leaves some inside and some outside and counts 10 images in a group of 12), and keeps
// apart the images of a site 0.004 off a mirror (0.008 apart), which 0.01 would fold into
// a special position with twice the occupation.
inline constexpr float Listing_Site_Tolerance = 0.002f;

// a and b differ by an integer vector within the tolerance (compared modulo 1, so
// that 0 and 0.99999 are one coordinate).
bool Same_Site(const Vec3& a, const Vec3& b, float tolerance = Site_Image_Tolerance);

// a and b differ by a vector of the given lattice (centring translations, (0,0,0)
// first; empty: integer translations only) within the tolerance.
bool Same_Site(const Vec3& a, const Vec3& b, std::span<const Vec3> lattice, float tolerance = Site_Image_Tolerance);

// Number of distinct images of x in the conventional cell, images closer than the
// tolerance counting once.
int Merged_Site_Multiplicity(const Vec3& x, const Space_Group_Type& spg, float tolerance = Site_Image_Tolerance);

// The structure readers (CIF, SHELX, keyword and control files) take images of an atom
// closer than Site_Merge_Distance angstrom as one site: the rounding of published
// coordinates (1/3 written 0.333, after an operator at most a few 1e-3 of the axis,
// 0.07 A in a 45 A cell) stays below it, and split sites of real structures (0.3 A and
// more apart) stay apart whatever the size of the cell, where a tolerance of 0.01 of the
// axes alone merges sites 0.45 A apart in a 45 A cell. The images must also lie within
// Site_Image_Tolerance of each other in every coordinate, so that in a cell under 10 A
// nothing merges that did not before (a site 0.02 of a 3 A axis, 0.06 A, from a special
// position stays a general one).
inline constexpr float Site_Merge_Distance = 0.1f;

// a and b differ by a vector of the lattice (centring translations, (0,0,0) first;
// empty: integer translations only) plus a vector shorter than distance angstrom in
// the metric of the cell and within Site_Image_Tolerance in every coordinate.
bool Same_Site(const Vec3& a, const Vec3& b, std::span<const Vec3> lattice, const Cell_Type& cell,
               float distance = Site_Merge_Distance);

// Number of distinct images of x in the conventional cell, images closer than distance
// angstrom counting once: the multiplicity that the structure readers give an atom.
int Merged_Site_Multiplicity(const Vec3& x, const Space_Group_Type& spg, const Cell_Type& cell,
                             float distance = Site_Merge_Distance);

}  // namespace odx
