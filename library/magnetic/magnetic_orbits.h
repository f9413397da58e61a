#pragma once
// Orbits of points and moments in a magnetic space group, site stabilizers and
// the symmetry constraints of a moment turned into refinement codes.
#include <optional>
#include <vector>

#include "magnetic/magnetic_space_group_record.h"

namespace odx {

// The orbit of x: x as given, then each new image under operators 2..Multip,
// reduced into the cell; images differing by an integral vector are one.
// `operator_index` (1-based) names the operator that produced each point.
void Magnetic_Orbit_Of_Point(const Vec3& x, const Magnetic_Space_Group_Type& group, int& count,
                             std::vector<Vec3>& positions, std::vector<int>* operator_index = nullptr);
// The same with the image moments Moment_Rotation x moment.
void Magnetic_Orbit(const Vec3& x, const Vec3& moment, const Magnetic_Space_Group_Type& group, int& count,
                    std::vector<Vec3>& positions, std::vector<Vec3>& moments,
                    std::vector<int>* operator_index = nullptr);
// Operators (1-based, identity first) fixing x up to a lattice translation with
// components -1, 0 or 1, and those translations.
void Magnetic_Site_Stabilizer(const Vec3& x, const Magnetic_Space_Group_Type& group, int& order,
                              std::vector<int>& operator_index, std::vector<Vec3>& translations);

// Symmetry constraints of the moment of an atom at x: codes c = s (10 p + |f|).
// A caller's stabilizer is used when order, operator_index and translations
// are all given. With `unit` the analysis is listed.
void Moment_Site_Constraints(const Vec3& x, Vec3& moment, const Magnetic_Space_Group_Type& group,
                             int& parameter_count, Vec3& codes, const int* order = nullptr,
                             const std::vector<int>* operator_index = nullptr,
                             const std::vector<Vec3>* translations = nullptr, std::optional<int> unit = std::nullopt);

}  // namespace odx
