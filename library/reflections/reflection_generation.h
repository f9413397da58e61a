#pragma once
// Reflection lists to a sin(theta)/lambda limit: unique sets (one reflection
// of each class of equivalents, by the asymmetric units of the Laue classes)
// and every non-absent reflection of an index box.
#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "reflections/reflection_records.h"

namespace odx {

// Unique reflections between two sin(theta)/lambda limits (either order), in
// generation order; Friedel mates of accepted reflections are never listed.
void Unique_Reflections_In_Range(const Cell_Type& cell, const Space_Group_Type& spg, bool friedel, float limit1,
                                 float limit2, int& n, std::span<Reflection_Type> reflections);
// The same reflections, at most `capacity` of them, as a list of their own length.
void Unique_Reflections_In_Range_List(const Cell_Type& cell, const Space_Group_Type& spg, bool friedel, float limit1,
                                      float limit2, std::size_t capacity, std::vector<Reflection_Type>& reflections);

// Unique reflections sorted by sin(theta)/lambda (unless no_sort is true).
// A kind beginning with "r" or "R" gives the limits as d-spacings. Without
// Friedel's law both mates of a pair inside the scan are listed, unless the
// group itself makes them equivalent (a centre of symmetry, or a rotation
// taking h to -h).
void Unique_Reflections(const Cell_Type& cell, const Space_Group_Type& spg, bool friedel, float limit1, float limit2,
                        std::string_view kind, int& n, std::span<Reflection_Type> reflections,
                        std::optional<bool> no_sort = std::nullopt);
// The same into the caller's records, of which only Hkl, Mult and S are written.
void Unique_Reflections_Extended(const Cell_Type& cell, const Space_Group_Type& spg, bool friedel, float limit1,
                                 float limit2, std::string_view kind, int& n,
                                 std::span<Reflection_Data_Type> reflections,
                                 std::optional<bool> no_sort = std::nullopt);
// The same into a list rebuilt with exactly n records.
void Unique_Reflection_List(const Cell_Type& cell, const Space_Group_Type& spg, bool friedel, float limit1,
                            float limit2, std::string_view kind, int capacity, Reflection_List_Type& list,
                            std::optional<bool> no_sort = std::nullopt);

// Every non-absent reflection of the box with smin <= s <= smax (limits as
// given). order (o1, o2, o3): o3 is the outermost index, o1 the innermost
// (1 h, 2 k, 3 l; default 3, 2, 1). limits: hmin, kmin, lmin, hmax, kmax, lmax.
void Generate_Reflections_In_Box(const Cell_Type& cell, const Space_Group_Type& spg, float smin, float smax, int& n,
                                 std::span<Reflection_Type> reflections,
                                 std::optional<Vec3i> order = std::nullopt,
                                 std::optional<std::array<int, 6>> limits = std::nullopt);
void Generate_Reflection_List(const Cell_Type& cell, const Space_Group_Type& spg, float smin, float smax, int& n,
                              Reflection_List_Type& list, std::optional<Vec3i> order = std::nullopt,
                              std::optional<std::array<int, 6>> limits = std::nullopt);

// Upper index limits nint(2 a smax + 1), nint(2 b smax + 1), nint(2 c smax + 1).
Vec3i Reflection_Index_Limits(const Cell_Type& cell, float smax);

}  // namespace odx
