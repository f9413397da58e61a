#pragma once
// Three-dimensional vector and matrix operations and the state of the 3-D module:
// cross and triple products, determinants, 3x3 inverses, the matrix of a vector
// product, tensor products and the phase-rotation of a complex 3-vector.
#include <cmath>
#include <string>
#include <string_view>

#include "math/vec3_types.h"
#include "geometry3d/magnetic_symmetry_operator.h"

namespace odx {

// ---- Module state ----
inline bool Math3D_Error_Flag = false;
inline std::string Math3D_Error_Message;  // at most 150 characters, no trailing blanks
inline float Math3D_Epsilon = 1.0e-5f;

void Reset_Math3D_Error();
void Set_Epsilon_Math3D(float eps);
void Reset_Epsilon_Math3D();

namespace detail {
// Sets the 3-D module's error flag and message (cut to 150 characters).
void set_math3d_error(std::string_view message);
}  // namespace detail

// ---- Vector products u x v ----
template <class T>
std::array<T, 3> vector_product(const std::array<T, 3>& u, const std::array<T, 3>& v) {
    return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}
inline Vec3i Vector_Product_I(const Vec3i& u, const Vec3i& v) { return vector_product(u, v); }
inline Vec3 Vector_Product_R(const Vec3& u, const Vec3& v) { return vector_product(u, v); }
inline Vec3d Vector_Product_R_dp(const Vec3d& u, const Vec3d& v) { return vector_product(u, v); }
inline Vec3c Vector_Product_C_sp(const Vec3c& u, const Vec3c& v) { return vector_product(u, v); }
inline Vec3cd Vector_Product_C_dp(const Vec3cd& u, const Vec3cd& v) { return vector_product(u, v); }
inline Vec3i Vector_Product(const Vec3i& u, const Vec3i& v) { return vector_product(u, v); }
inline Vec3 Vector_Product(const Vec3& u, const Vec3& v) { return vector_product(u, v); }
inline Vec3d Vector_Product(const Vec3d& u, const Vec3d& v) { return vector_product(u, v); }
inline Vec3c Vector_Product(const Vec3c& u, const Vec3c& v) { return vector_product(u, v); }
inline Vec3cd Vector_Product(const Vec3cd& u, const Vec3cd& v) { return vector_product(u, v); }

// ---- Matrix M of the product with v on the right: M x = x cross v ----
template <class T>
std::array<std::array<T, 3>, 3> vector_product_matrix(const std::array<T, 3>& v) {
    const T z{};
    return {{{z, v[2], -v[1]}, {-v[2], z, v[0]}, {v[1], -v[0], z}}};
}
inline Mat3i Vector_Product_Matrix_I(const Vec3i& v) { return vector_product_matrix(v); }
inline Mat3 Vector_Product_Matrix_R(const Vec3& v) { return vector_product_matrix(v); }
inline Mat3d Vector_Product_Matrix_R_dp(const Vec3d& v) { return vector_product_matrix(v); }
inline Mat3c Vector_Product_Matrix_C_sp(const Vec3c& v) { return vector_product_matrix(v); }
inline Mat3cd Vector_Product_Matrix_C_dp(const Vec3cd& v) { return vector_product_matrix(v); }
inline Mat3i Vector_Product_Matrix(const Vec3i& v) { return vector_product_matrix(v); }
inline Mat3 Vector_Product_Matrix(const Vec3& v) { return vector_product_matrix(v); }
inline Mat3d Vector_Product_Matrix(const Vec3d& v) { return vector_product_matrix(v); }
inline Mat3c Vector_Product_Matrix(const Vec3c& v) { return vector_product_matrix(v); }
inline Mat3cd Vector_Product_Matrix(const Vec3cd& v) { return vector_product_matrix(v); }

// ---- Tensor (outer) product M(i,j) = u(i) v(j), no conjugation ----
template <class T>
std::array<std::array<T, 3>, 3> tensor_product(const std::array<T, 3>& u, const std::array<T, 3>& v) {
    std::array<std::array<T, 3>, 3> m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = u[i] * v[j];
    return m;
}
inline Mat3i Tensor_Product_I(const Vec3i& u, const Vec3i& v) { return tensor_product(u, v); }
inline Mat3 Tensor_Product_R(const Vec3& u, const Vec3& v) { return tensor_product(u, v); }
inline Mat3d Tensor_Product_R_dp(const Vec3d& u, const Vec3d& v) { return tensor_product(u, v); }
inline Mat3c Tensor_Product_C_sp(const Vec3c& u, const Vec3c& v) { return tensor_product(u, v); }
inline Mat3cd Tensor_Product_C_dp(const Vec3cd& u, const Vec3cd& v) { return tensor_product(u, v); }
inline Mat3i Tensor_Product(const Vec3i& u, const Vec3i& v) { return tensor_product(u, v); }
inline Mat3 Tensor_Product(const Vec3& u, const Vec3& v) { return tensor_product(u, v); }
inline Mat3d Tensor_Product(const Vec3d& u, const Vec3d& v) { return tensor_product(u, v); }
inline Mat3c Tensor_Product(const Vec3c& u, const Vec3c& v) { return tensor_product(u, v); }
inline Mat3cd Tensor_Product(const Vec3cd& u, const Vec3cd& v) { return tensor_product(u, v); }

// ---- Scalar product u . v and Euclidean length ----
template <class T>
T dot_product(const std::array<T, 3>& u, const std::array<T, 3>& v) {
    return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
}
inline float vector_length(const Vec3& v) {
    return std::sqrt(dot_product(v, v));
}

// ---- Transpose and product of 3x3 matrices ----
template <class T>
std::array<std::array<T, 3>, 3> transpose(const std::array<std::array<T, 3>, 3>& m) {
    std::array<std::array<T, 3>, 3> t{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t[i][j] = m[j][i];
    return t;
}
template <class T>
std::array<std::array<T, 3>, 3> matrix_product(const std::array<std::array<T, 3>, 3>& a,
                                               const std::array<std::array<T, 3>, 3>& b) {
    std::array<std::array<T, 3>, 3> c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return c;
}

// ---- Scalars ----
int Triple_Product_I(const Vec3i& a, const Vec3i& b, const Vec3i& c);      // a . (b x c)
float Triple_Product_R(const Vec3& a, const Vec3& b, const Vec3& c);
int Determinant_3x3_I(const Mat3i& a);  // expansion along the first column
float Determinant_3x3_R(const Mat3& a);
float Cartesian_Norm(const Mat3& m, const Vec3& v);  // |m v|

// ---- Inverses by cofactors ----
// Zero matrix when |det| is not above the smallest normal number.
Mat3 Inverse_3x3_R(const Mat3& a);
Mat3d Inverse_3x3_R_dp(const Mat3d& a);
// The same, with the determinant (expanded along the first row) in det.
Mat3d Inverse_3x3_R_dp(const Mat3d& a, double& det);
// ifail = 1 and the module error set when |det| < 1e-20 or det is not finite; ainv then
// holds the adjugate (not divided by the determinant).
void Invert_3x3_Flagged(const Mat3& a, Mat3& ainv, int& ifail);

// ---- Magnetic operator on a complex vector: (R v) exp(+2 pi i phase) ----
Vec3c Apply_Rotation_Phase_C_sp(const Magnetic_Symmetry_Operator_Type& op, const Vec3c& v);

}  // namespace odx
