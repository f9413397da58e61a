#pragma once
// Reciprocal-space asymmetric units of the Laue classes. Each test folds h
// into one half of reciprocal space (at the first non-zero index of a fixed
// order, a negative value negates the triple) and returns the folded triple
// when it lies in the class's region, 0 0 0 otherwise. Indices of the
// trigonal and hexagonal classes refer to hexagonal axes.
#include <optional>
#include <string_view>

#include "geometry3d/vec3_types.h"
#include "spacegroups/space_group_record.h"

namespace odx {

// h or -h when that triple lies in the asymmetric unit of the group's Laue
// class, 0 0 0 otherwise.
Vec3i Laue_Asu_Reflection(const Vec3i& h, const Space_Group_Type& spg);

// An equivalent of h inside the asymmetric unit.
Vec3i Asu_Equivalent_Reflection(const Vec3i& h, const Space_Group_Type& spg);

Vec3i Laue_Asu_Triclinic(const Vec3i& h);
// Unique axis "a", "b" or "c" (absent or blank: b); any other letter gives 0 0 0.
Vec3i Laue_Asu_Monoclinic(const Vec3i& h, std::optional<std::string_view> axis = std::nullopt);
Vec3i Laue_Asu_Orthorhombic(const Vec3i& h);
Vec3i Laue_Asu_Tetragonal(const Vec3i& h, std::string_view laue);  // "4/m", "4/mmm"
Vec3i Laue_Asu_Trigonal(const Vec3i& h, std::string_view laue);    // "-3", "-3m", "-31m"
Vec3i Laue_Asu_Hexagonal(const Vec3i& h, std::string_view laue);   // "6/m", "6/mmm"
Vec3i Laue_Asu_Cubic(const Vec3i& h, std::string_view laue);       // "m-3", "m-3m"

// Unique-axis letter of a monoclinic group from its setting-choice text: 'a',
// 'b' or 'c', or the character found when it is none of them (blank included).
char Monoclinic_Unique_Axis(const Space_Group_Type& spg);

// True for a rhombohedral group (146, 148, 155, 160, 161, 166, 167) described
// on rhombohedral axes.
bool Rhombohedral_Axes(const Space_Group_Type& spg);

}  // namespace odx
