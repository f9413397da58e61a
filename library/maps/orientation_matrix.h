#pragma once
// Orientation (UB) matrices: z1 = UB h in the phi-axis frame. Cells implied by a
// UB matrix, the Busing-Levy construction from two reflections, and UB matrices for
// two reflections or a reflection plane in the horizontal scattering plane.
#include <array>
#include <optional>
#include <string>

#include "cell/cell_type.h"
#include "cell/lattice_searches.h"
#include "geometry3d/vec3_types.h"

namespace odx {

// Angles (degrees) between the reciprocal axes (column) and the diffractometer axes
// X, Y, Z (row) of the last listing; an entry whose cosine came out above 1 keeps
// its previous value.
inline std::array<std::array<float, 3>, 3> UB_Axis_Angles{};

using Cell_Six = std::array<float, 6>;

// Direct cell (a, b, c, alpha, beta, gamma) and reciprocal cell of UB; the listing goes
// to unit when it is given.
void Cell_From_UB_Matrix(const Mat3& ub, std::optional<int> unit = std::nullopt, Cell_Six* dcell = nullptr,
                         Cell_Six* rcell = nullptr);

// U = Tphi Tc^T from the triads of (B h1, B h2) and (u1, u2); UB = U B, status 0.
// A failing triad gives a zero UB and status -1.
void UB_From_Triads(const Mat3& b, const Vec3& h1, const Vec3& h2, const Vec3& u1, const Vec3& u2, Mat3& ub,
                    int& status);

// Both reflections in the horizontal plane, the second measured at omega.
void UB_From_Two_Reflections(float lambda, const Cell_Type& cell, const Vec3& h1, const Vec3& h2, float omega, Mat3& ub,
                             bool& ok, std::string& message);

// The zone of plane.Axis in the horizontal plane; h (in the zone) measured at omega.
// The plane record receives the zone's in-plane vectors.
void UB_From_Reflection_Plane(float lambda, const Cell_Type& cell, Lattice_Plane_Record& plane, const Vec3& h,
                              float omega, Mat3& ub, bool& ok, std::string& message);

}  // namespace odx
