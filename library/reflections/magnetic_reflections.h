#pragma once
// Reflections of magnetic space groups: the list of a magnetically ordered
// phase with each reflection marked nuclear, magnetic or both, the magnetic
// absence test by Shubnikov type, and the group's nuclear absence,
// equivalence and multiplicity.
#include <vector>

#include "spacegroups/magnetic_space_group_record.h"
#include "reflections/reflection_records.h"

namespace odx {

// True when h carries no magnetic intensity.
bool Is_Absent_Magnetic_Reflection(const Vec3i& h, const Magnetic_Space_Group_Type& mg);

// A magnetic absence test: the engine's build above, or the build the control-file
// editor and the other programs link (editor_build::Is_Absent_Magnetic_Reflection).
using Magnetic_Absence_Test = bool (*)(const Vec3i& h, const Magnetic_Space_Group_Type& mg);

// Reflections up to smax, ordered by s; Contribution 0 nuclear only,
// 1 magnetic only, 2 both. The array is replaced. absent is the magnetic absence
// test of the program: the engine's build unless one is given.
void Generate_Magnetic_Reflections(const Cell_Type& cell, const Magnetic_Space_Group_Type& mg, float smax, int& n,
                                   std::vector<Reflection_Type>& reflections,
                                   Magnetic_Absence_Test absent = Is_Absent_Magnetic_Reflection);
// Nuclear systematic absence over all operators of the group.
bool Is_Absent_Reflection_Magnetic_Group(const Vec3i& h, const Magnetic_Space_Group_Type& mg);
// Equivalence under the reduced set, Friedel mates included.
bool Are_Equivalent_Magnetic_Reflections(const Vec3i& h1, const Vec3i& h2, const Magnetic_Space_Group_Type& mg);
// Twice the number of distinct images of h counted modulo sign.
int Magnetic_Reflection_Multiplicity(const Vec3i& h, const Magnetic_Space_Group_Type& mg);

}  // namespace odx
