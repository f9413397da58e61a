#pragma once
// Lattice vectors of one zone plane in a Cartesian frame of that plane, and the options
// built on them: the planes of a zone with their angles, and the edges of a face.
#include <optional>
#include <vector>

#include "cell/cell_type.h"
#include "math/vec3_types.h"

namespace tavrexcon {

struct Zone_Vector_List {
    int n_vectors = 0;
    std::vector<float> modulus;
    std::vector<odx::Vec3i> indices;
    std::vector<odx::Vec3> cartesian;
};

// Angle in degrees between two Cartesian vectors of the given lengths.
float Angle_From_Cartesian(const odx::Vec3& u, float lu, const odx::Vec3& v, float lv);
// Matrix taking lattice components of zone-plane vectors to an orthonormal frame with x
// along a1 and the plane as xy; direct metric when `direct`, reciprocal when the mode is
// absent.
void Zone_Plane_Frame(const odx::Vec3& a1, const odx::Vec3& a2, const odx::Cell_Type& cell, odx::Mat3& M, bool direct = false);
// Primitive vectors i1 a1 + i2 a2 up to the limit (angstrom for direct vectors; a
// d-spacing for reciprocal ones), each with its opposite, in loop order.
void Get_Zone_Vectors(const odx::Vec3i& a1, const odx::Vec3i& a2, float limit, const odx::Cell_Type& cell, Zone_Vector_List& list,
                      bool direct = false);

void Zone_Planes_Special_Angles();
void Index_Trapezoid_Edges();

}  // namespace tavrexcon
