#pragma once
// Site-symmetry constraints on a symmetric second-rank tensor attached to an atom (a
// local susceptibility, for instance): which of its six components are zero, equal,
// opposite or in the ratio one half, with the codes and multipliers that follow.
#include <array>
#include <optional>
#include <vector>

#include "geometry3d/vec3_types.h"
#include "spacegroups/space_group_record.h"

namespace odx {

// t: T11 T22 T33 T12 T13 T23 (in/out); np: parameters used so far (raised for new
// codes); codes and mult: refinement codes and multipliers (in/out). The site group
// is the caller's (order and operator numbers, identity first) when both are given.
void Tensor_Site_Constraints(const Vec3& x, std::array<float, 6>& t, const Space_Group_Type& spg, int& np,
                             std::array<int, 6>& codes, std::array<float, 6>& mult,
                             std::optional<int> order = std::nullopt, const std::vector<int>* ops = nullptr,
                             std::optional<int> unit = std::nullopt);

}  // namespace odx
