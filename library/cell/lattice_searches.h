#pragma once
// Searches of a lattice: short vectors in a plane, two-fold axes (Le Page), the
// primitive cell of a centred lattice, integer transformations onto given parameters,
// the crystal family of six parameters and the derivatives of Cr_Orth_cel.
// Matrices follow the rows convention: row i holds new basis vector i on the old basis.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "cell/cell_type.h"
#include "cell/niggli_reduction.h"

namespace odx {

struct Lattice_Plane_Record {
    int Plane_Number = 0;
    Vec3i Axis{};
    Vec3i In_Plane_1{};
    Vec3i In_Plane_2{};
};

inline constexpr int Max_Twofold_Axes = 12;

struct Twofold_Axes_Record {
    int N_Axes = 0;
    float Tolerance = 3.0f;  // degrees
    std::array<Vec3, Max_Twofold_Axes> Cartesian_Axes{};
    std::array<Vec3i, Max_Twofold_Axes> Direct_Rows{};
    std::array<Vec3i, Max_Twofold_Axes> Reciprocal_Rows{};
    std::array<int, Max_Twofold_Axes> Row_Products{};
    std::array<float, Max_Twofold_Axes> Deviations{};
    std::array<float, Max_Twofold_Axes> Axis_Lengths{};
    Vec3 Basis_A{}, Basis_B{}, Basis_C{};
};

// D(i, j, k) = d Cr_Orth_cel(i, j) / d p(k), p = a, b, c, alpha, beta, gamma (angles
// per radian); element (i, j, k) is d[i-1][j-1][k-1].
using Orthonormal_Derivatives = std::array<std::array<std::array<float, 6>, 3>, 3>;

// Two shortest non-parallel lattice vectors perpendicular to axis: direct vectors up to
// length limit (direct set), or reciprocal vectors down to d-spacing limit.
void Plane_Basis_From_HKL(float limit, const Vec3i& axis, const Cell_Type& cell, Lattice_Plane_Record& plane,
                          bool& ok, bool direct = false);

void Search_Twofold_Axes(const Cell_Type& cell, float tolerance, Twofold_Axes_Record& axes);

void Primitive_Cell_Of_Lattice(std::string_view lattice, const Cell_Type& cell, Cell_Type& primitive_cell, Mat3& m);

void Search_Matching_Cells(const Cell_Type& cell, const Cell_Params& target, Mat3& m, bool& ok, float tolerance = 0.3f);

void Crystal_Family_From_Cell(const Cell_Type& cell, std::string& family, std::string& symbol, std::string& system);

void Orthonormal_Matrix_Derivatives(const Cell_Type& cell, Orthonormal_Derivatives& d,
                                    std::optional<char> frame = std::nullopt);

}  // namespace odx
