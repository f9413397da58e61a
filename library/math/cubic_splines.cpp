/*
 * Curves are handled in two steps: the second derivatives at the nodes are solved for once, then
 * values and slopes are computed from x, y and those numbers. Nothing is kept between calls, so
 * the caller passes the same tables and the same n to both steps. The smoothing filter and the
 * points on a segment stand apart from the splines and from each other.
 */
#include "math/cubic_splines.h"

#include <algorithm>
#include <cmath>

namespace odx {

namespace {
constexpr float natural_end = 1.0e30f;

// lo: given slope s1 (or natural); the standard tridiagonal solution.
void build_spline(std::span<const float> x, std::span<const float> y, int n, bool natural_first, float u1,
                  bool natural_last, float un_given, std::span<float> y2) {
    if (n <= 0) return;
    if (n == 1) {  // no interval: a constant
        y2[0] = 0.0f;
        return;
    }
    // During the forward pass y2 holds the elimination factors and u the reduced right-hand sides;
    // y2 becomes the second derivatives only in the last loop. It must have room for n values.
    std::vector<float> u(n, 0.0f);
    y2[0] = natural_first ? 0.0f : -0.5f;
    u[0] = natural_first ? 0.0f : u1;
    for (int i = 1; i < n - 1; ++i) {
        const float sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const float p = sig * y2[i - 1] + 2.0f;
        y2[i] = (sig - 1.0f) / p;
        u[i] = (6.0f * ((y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1])) /
                    (x[i + 1] - x[i - 1]) -
                sig * u[i - 1]) /
               p;
    }
    const float qn = natural_last ? 0.0f : 0.5f;
    const float un = natural_last ? 0.0f : un_given;
    y2[n - 1] = (un - qn * u[n - 2]) / (qn * y2[n - 2] + 1.0f);
    // Runs downwards because y2[k] needs the finished y2[k + 1]. With natural ends, x = 0, 1, 2
    // and y = 0, 1, 0 give y2[1] = -0.25 and u[1] = -3 before this pass, and y2 = 0, -3, 0 after
    // it.
    for (int k = n - 2; k >= 0; --k) y2[k] = y2[k] * y2[k + 1] + u[k];
}

float evaluate(std::span<const float> x, std::span<const float> y, std::span<const float> y2, int n, float at) {
    if (n <= 0) return 0.0f;
    if (n == 1) return y[0];
    int lo = 0, hi = n - 1;
    // Bisection to the interval that holds at. Outside the table it ends on the first or last
    // interval, whose cubic is then extended.
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (x[mid] > at)
            hi = mid;
        else
            lo = mid;
    }
    const float h = x[hi] - x[lo];
    const float a = (x[hi] - at) / h;
    const float b = (at - x[lo]) / h;
    // The cubic terms vanish at both nodes, so the table values are met there. In the example of
    // build_spline, at = 0.5 gives a = b = 0.5 and 0.5 + 0.375 * 3 / 6 = 0.6875.
    return a * y[lo] + b * y[hi] + ((a * a * a - a) * y2[lo] + (b * b * b - b) * y2[hi]) * (h * h) / 6.0f;
}
}  // namespace

void Spline_Second_Derivatives_Ends(std::span<const float> x, std::span<const float> y, int n, float slope_first,
                                    float slope_last, std::span<float> y2) {
    float u1 = 0.0f, un = 0.0f;
    if (n >= 2) {
        const float h1 = x[1] - x[0], hn = x[n - 1] - x[n - 2];
        // Also computed for a natural end, where build_spline ignores it and uses 0.
        u1 = (3.0f / h1) * ((y[1] - y[0]) / h1 - slope_first);
        un = (3.0f / hn) * (slope_last - (y[n - 1] - y[n - 2]) / hn);
    }
    build_spline(x, y, n, slope_first > natural_end, u1, slope_last > natural_end, un, y2);
}

void Spline_Second_Derivatives(std::span<const float> x, std::span<const float> y, int n, std::span<float> y2) {
    // A slope equal to the chord makes 3 / h * (chord - slope) zero, so zeros are passed without
    // forming the chords.
    build_spline(x, y, n, false, 0.0f, false, 0.0f, y2);
}

void Spline_Evaluate(std::span<const float> x, std::span<const float> y, std::span<const float> y2, int n, float at,
                     float& value) {
    value = evaluate(x, y, y2, n, at);
}

void Spline_Derivative(std::span<const float> x, std::span<const float> y, int n, std::span<const float> y2,
                       std::span<float> dydx) {
    if (n <= 0) return;
    if (n == 1) {
        dydx[0] = 0.0f;
        return;
    }
    float s = 0.0f;
    for (int i = 0; i < n; ++i) {
        // The last node has no interval to its right and reuses the previous s. At the two end
        // nodes one sample lies half an interval outside the table, on the extended end cubic.
        if (i < n - 1) s = x[i + 1] - x[i];
        const float lo = evaluate(x, y, y2, n, x[i] - s / 2.0f);
        const float hi = evaluate(x, y, y2, n, x[i] + s / 2.0f);
        dydx[i] = (hi - lo) / s;
    }
}

void Smoothing_Filter(std::span<float> y, int n, int passes, std::span<float>* result) {
    if (n <= 0) return;
    std::vector<float> cur(y.begin(), y.begin() + n);
    // Fewer than six points: the end formulas do not fit; the profile is kept.
    if (n >= 6) {
        std::vector<float> t(n);
        for (int pass = 0; pass < passes; ++pass) {
            const float* v = cur.data();
            // The weights 1, 5, 10, 10, 5, 1 add up to 32, and 0.03125 is 1/32, so a constant
            // profile stays constant. v[i] itself has no weight. The end formulas divide by their
            // own sums 16, 26 and 31.
            for (int i = 3; i <= n - 4; ++i)
                t[i] = (v[i - 3] + v[i + 3] + 5.0f * (v[i - 2] + v[i + 2]) + 10.0f * (v[i - 1] + v[i + 1])) * 0.03125f;
            t[0] = (10.0f * v[1] + 5.0f * v[2] + v[3]) * 0.0625f;
            t[1] = (10.0f * (v[0] + v[2]) + 5.0f * v[3] + v[4]) / 26.0f;
            t[2] = (10.0f * (v[1] + v[3]) + 5.0f * (v[0] + v[4]) + v[5]) / 31.0f;
            t[n - 1] = (10.0f * v[n - 2] + 5.0f * v[n - 3] + v[n - 4]) * 0.0625f;
            t[n - 2] = (10.0f * (v[n - 1] + v[n - 3]) + 5.0f * v[n - 4] + v[n - 5]) / 26.0f;
            t[n - 3] = (10.0f * (v[n - 2] + v[n - 4]) + 5.0f * (v[n - 1] + v[n - 5]) + v[n - 6]) / 31.0f;
            // The output becomes the input of the next pass; v is fetched again each time because
            // the buffers change places.
            cur.swap(t);
        }
    }
    std::span<float> out = result ? *result : y;
    std::copy(cur.begin(), cur.end(), out.begin());
}

void Points_On_Segment(const float first[2], const float last[2], int n, Matrix<float>& points) {
    if (points.rows() < 2 || points.cols() < n)
        points = Matrix<float>(std::max(points.rows(), 2), std::max(points.cols(), n), 0.0f);
    // Cleared before the early returns, so n < 2 or a segment of length up to 1.0e-4 gives zeros
    // throughout.
    std::fill(points.data.begin(), points.data.end(), 0.0f);
    if (n < 2) return;
    const float x1 = first[0], y1 = first[1], x2 = last[0], y2 = last[1];
    const float dx = x2 - x1, dy = y2 - y1;
    const float L = std::sqrt(dx * dx + dy * dy);
    if (L <= 1.0e-4f) return;
    points(0, 0) = x1;
    points(1, 0) = y1;
    points(0, n - 1) = x2;
    points(1, n - 1) = y2;
    if (n == 2) return;
    const float nm1 = static_cast<float>(n - 1);
    if (std::fabs(dy) <= 1.0e-4f) {
        const float step = std::fabs(dx) / nm1;
        for (int i = 1; i < n - 1; ++i) {
            points(0, i) = x2 > x1 ? points(0, i - 1) + step : points(0, i - 1) - step;
            points(1, i) = y1;
        }
    } else if (std::fabs(dx) <= 1.0e-4f) {
        const float step = std::fabs(dy) / nm1;
        for (int i = 1; i < n - 1; ++i) {
            points(1, i) = y2 > y1 ? points(1, i - 1) + step : points(1, i - 1) - step;
            points(0, i) = x1;
        }
    } else {
        const float m = dy / dx;
        const float c = y1 - m * x1;
        const float A = 1.0f + m * m;
        const float B = 2.0f * ((c - y1) * m - x1);
        for (int i = 1; i <= n - 2; ++i) {
            const float frac = static_cast<float>(i) / nm1;
            // Intersects the line y = m x + c with the circle of radius frac * L about the first
            // point. From (0, 0) to (3, 4) with n = 6, i = 1: the radius is 1, D = 100/9, r1 =
            // 0.6, and the point is (0.6, 0.8).
            const float D = B * B - 4.0f * A * (x1 * x1 + (c - y1) * (c - y1) - L * L * (frac * frac));
            const float sq = std::sqrt(D);
            const float r1 = (sq - B) / (2.0f * A);
            const float r2 = -(sq + B) / (2.0f * A);
            // r1 is the larger root, so it lies on the segment when x2 > x1; otherwise r2 is the
            // one on the side of the last point.
            const float xv = (x1 <= r1 && r1 <= x2) ? r1 : r2;
            points(0, i) = xv;
            points(1, i) = m * xv + c;
        }
    }
}

}  // namespace odx
