#pragma once
// Interpolating cubic splines of tabulated curves (x strictly increasing), their
// evaluation and derivative, a seven-point smoothing filter and equally spaced
// points on a segment. Single precision.

#include <span>
#include <vector>

#include "math/matrix.h"

namespace odx {

// An end slope above 1.0e30 makes that end natural.
void Spline_Second_Derivatives_Ends(std::span<const float> x, std::span<const float> y, int n, float slope_first,
                                    float slope_last, std::span<float> y2);
// End slopes equal to the first and the last chord slopes.
void Spline_Second_Derivatives(std::span<const float> x, std::span<const float> y, int n, std::span<float> y2);
void Spline_Evaluate(std::span<const float> x, std::span<const float> y, std::span<const float> y2, int n, float at,
                     float& value);
void Spline_Derivative(std::span<const float> x, std::span<const float> y, int n, std::span<const float> y2,
                       std::span<float> dydx);

// passes of the seven-point filter, into result when given, else into y.
void Smoothing_Filter(std::span<float> y, int n, int passes, std::span<float>* result = nullptr);

// n points from first = (x1, y1) to last = (x2, y2): row 0 x, row 1 y.
void Points_On_Segment(const float first[2], const float last[2], int n, Matrix<float>& points);

}  // namespace odx
