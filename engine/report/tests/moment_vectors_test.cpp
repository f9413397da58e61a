// Moment components along the crystal axes and the small vector routines.
#include "report/moment_vectors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvane {
namespace {

// Compares component by component within 1e-5 and names the index that fails.
void expect_near(const Vector3& a, const Vector3& b) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-5f) << i;
}

TEST(MomentVectors, SphericalMomentOnOrthogonalAndHexagonalAxes) {
    struct Case {
        float M, phi, theta, gamma;
        Vector3 out;
    };
    const float s3 = std::sqrt(3.0f);
    // Angles are in degrees. In the hexagonal case the moment lies along Cartesian y: the second
    // component is 3 / sin 120 = 6 / s3, and the first, 3 / s3, makes up for the slant of the
    // second axis.
    const Case cases[] = {
        {2.0f, 30.0f, 60.0f, 90.0f, {2.0f * 0.8660254f * 0.8660254f, 2.0f * 0.8660254f * 0.5f, 1.0f}},
        {3.0f, 90.0f, 90.0f, 120.0f, {3.0f / s3, 6.0f / s3, 0.0f}},
        {5.0f, 47.0f, 0.0f, 120.0f, {0.0f, 0.0f, 5.0f}},  // along z whatever phi
    };
    for (const Case& c : cases) {
        Vector3 out{};
        Spherical_Moment_To_Crystal_Angles(c.M, c.phi, c.theta, c.gamma, out);
        expect_near(out, c.out);
    }
}

TEST(MomentVectors, CartesianMomentThroughAMatrixAndScaledByTheCellLengths) {
    // R by columns: (i, j) at (i-1) + 3 (j-1); here R(1,2) = 1, R(2,1) = 1, R(3,3) = 2.
    const Column_Matrix R{0, 1, 0, 1, 0, 0, 0, 0, 2};
    Vector3 out{};
    Spherical_Moment_To_Crystal(1.0f, 0.0f, 90.0f, R, {2.0f, 3.0f, 4.0f}, out);  // v = (1, 0, 0)
    // R v picks column 1, (0, 1, 0). The cell length belongs to the resulting component, so the
    // factor is 3, not the 2 of the input axis.
    expect_near(out, {0.0f, 3.0f, 0.0f});
}

TEST(MomentVectors, OperatorWithAndWithoutItsTranslation) {
    const Column_Matrix minus_identity{-1, 0, 0, 0, -1, 0, 0, 0, -1};
    Vector3 out{};
    Apply_Operator_Vector(minus_identity, {0.1f, 0.2f, 0.3f}, out, {0.5f, 0.5f, 0.0f}, 1);
    expect_near(out, {0.4f, 0.3f, -0.3f});
    // The final 0 leaves the translation out. out still holds the first result, so this also shows
    // that it is overwritten, not added to.
    Apply_Operator_Vector(minus_identity, {0.1f, 0.2f, 0.3f}, out, {0.5f, 0.5f, 0.0f}, 0);
    expect_near(out, {-0.1f, -0.2f, -0.3f});
}

TEST(MomentVectors, RelativePositionInTheColumnsOfTheMatrix) {
    const Column_Matrix M{1, 0, 0, 1, 1, 0, 0, 0, 1};  // column 2 = (1, 1, 0)
    Vector3 r{1.5f, 2.0f, 3.0f};
    Transform_Relative_Position(M, {0.5f, 1.0f, 1.0f}, r);
    // The difference (1, 1, 2) is multiplied with the columns of M: column 2 gives 1 + 1 = 2. The
    // ordinary product by rows would give (2, 1, 2). The result replaces r.
    expect_near(r, {1.0f, 2.0f, 2.0f});
    Vector3 same{0.5f, 1.0f, 1.0f};
    Transform_Relative_Position(M, {0.5f, 1.0f, 1.0f}, same);
    expect_near(same, {0.0f, 0.0f, 0.0f});
}

}  // namespace
}  // namespace korvane
