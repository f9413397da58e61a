/*
 * Writes out the product of three axis rotations element by element, so no matrix is multiplied at
 * run time.
 */
#include "geometry/axis_angle_rotation.h"

#include <cmath>

namespace odx {

void Rotation_Matrix_XYZ(const Vec3& angles, Mat3& matrix) {
    float c[3], s[3];
    for (int i = 0; i < 3; ++i) {
        // The factor is pi/180, applied in double before rounding to float.
        const float r = static_cast<float>(static_cast<double>(angles[i]) * 0.017453292519943295);
        c[i] = std::cos(r);
        s[i] = std::sin(r);
    }
    // Ry * Rz first, then Rx on the left
    matrix[0] = {c[1] * c[2], -c[1] * s[2], s[1]};
    // Angles (0, 0, 90) give the rows (0, -1, 0), (1, 0, 0), (0, 0, 1): x turns into y.
    matrix[1] = {c[0] * s[2] + s[0] * s[1] * c[2], c[0] * c[2] - s[0] * s[1] * s[2], -s[0] * c[1]};
    matrix[2] = {s[0] * s[2] - c[0] * s[1] * c[2], s[0] * c[2] + c[0] * s[1] * s[2], c[0] * c[1]};
}

}  // namespace odx
