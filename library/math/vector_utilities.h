#pragma once
// Array utilities: an overflow-safe Euclidean norm, extreme indices, bounds tests,
// bisection in ascending tables, matrix triangles, reduction of fractional
// coordinates into the cell, lengths and products under a metric, and a median.
// Indices returned are 0-based (the first element is 0).

#include <cmath>
#include <span>
#include <vector>

#include "math/matrix.h"

namespace odx {

float Vector_Norm_Safe(int n, std::span<const float> x);

int Index_Of_Max(std::span<const float> v);
int Index_Of_Max_I(std::span<const int> v);
int Index_Of_Min(std::span<const float> v);
int Index_Of_Min_I(std::span<const int> v);
inline int Index_Of_Max(std::span<const int> v) { return Index_Of_Max_I(v); }
inline int Index_Of_Min(std::span<const int> v) { return Index_Of_Min_I(v); }

// lim: 2 x n, row 0 lower and row 1 upper limits; limits are inclusive.
bool Within_Bounds(int n, const Matrix<float>& lim, std::span<const float> v);
bool Within_Bounds_I(int n, const Matrix<int>& lim, std::span<const int> v);
bool Within_Bounds_dp(int n, const Matrix<double>& lim, std::span<const double> v);
inline bool Within_Bounds(int n, const Matrix<int>& lim, std::span<const int> v) { return Within_Bounds_I(n, lim, v); }
inline bool Within_Bounds(int n, const Matrix<double>& lim, std::span<const double> v) { return Within_Bounds_dp(n, lim, v); }

// Bisection in an ascending table, counted from 0: the j with a[j] < x <= a[j+1]; 0 when
// x <= a[0], n-1 when x >= a[n-1]. The 1-based interval or point number is j + 1.
int Locate_In_Sorted(std::span<const float> a, int n, float x);
int Locate_In_Sorted_I(std::span<const int> a, int n, int x);
int Locate_In_Sorted_Whole(std::span<const float> a, float x);
int Locate_In_Sorted_Whole_I(std::span<const int> a, int x);
inline int Locate_In_Sorted(std::span<const int> a, int n, int x) { return Locate_In_Sorted_I(a, n, x); }
inline int Locate_In_Sorted_Whole(std::span<const int> a, int x) { return Locate_In_Sorted_Whole_I(a, x); }

// Where abscissa x falls on a pattern of npts points, as a 1-based point number: 0 before
// the first point, npts + 1 after the last, No_Point when x or the grid is not a finite
// number (or the step is zero). Equal steps from first: the nearest point, (x - first) / step + 1.5 cut
// toward zero (offset 1.05 gives the first point from a twentieth of a step below x).
// Ascending abscissae xs: Locate_In_Sorted + 1 (the interval below x).
inline constexpr int No_Point = -1;
int Point_Of_Abscissa(float x, float first, float step, int npts, float offset = 1.5f);
int Point_Of_Abscissa(std::span<const float> xs, int npts, float x);

Matrix<float> Keep_Upper_Triangle(const Matrix<float>& a, int n);
Matrix<int> Keep_Upper_Triangle_I(const Matrix<int>& a, int n);
Matrix<float> Keep_Lower_Triangle(const Matrix<float>& a, int n);
Matrix<int> Keep_Lower_Triangle_I(const Matrix<int>& a, int n);
inline Matrix<int> Keep_Upper_Triangle(const Matrix<int>& a, int n) { return Keep_Upper_Triangle_I(a, n); }
inline Matrix<int> Keep_Lower_Triangle(const Matrix<int>& a, int n) { return Keep_Lower_Triangle_I(a, n); }

// Each component x becomes y - trunc(y), y = x + 10: [0, 1) for x >= -10.
std::vector<float> Reduce_To_Cell(std::span<const float> v);
inline float Reduce_To_Cell(float x) {
    const float y = x + 10.0f;
    return y - std::trunc(y);
}

// 1.1754944e-38 (the smallest normal float) reports a size mismatch.
inline constexpr float Metric_Size_Mismatch = 1.1754944e-38f;
float Vector_Modulus_Metric_R(std::span<const float> v, const Matrix<float>& g);
float Vector_Modulus_Metric_I(std::span<const int> h, const Matrix<float>& g);
float Scalar_Product_Metric_R(std::span<const float> u, std::span<const float> v, const Matrix<float>& g);
float Scalar_Product_Metric_I(std::span<const int> h, std::span<const int> k, const Matrix<float>& g);
inline float Vector_Modulus_Metric(std::span<const float> v, const Matrix<float>& g) { return Vector_Modulus_Metric_R(v, g); }
inline float Vector_Modulus_Metric(std::span<const int> h, const Matrix<float>& g) { return Vector_Modulus_Metric_I(h, g); }
inline float Scalar_Product_Metric(std::span<const float> u, std::span<const float> v, const Matrix<float>& g) {
    return Scalar_Product_Metric_R(u, v, g);
}
inline float Scalar_Product_Metric(std::span<const int> h, std::span<const int> k, const Matrix<float>& g) {
    return Scalar_Product_Metric_I(h, k, g);
}

// Median of a[0..n-1]; a may be reordered (it keeps all its values).
void Median_Value(std::span<float> a, int n, float& med);

}  // namespace odx
