#include "math/vector_utilities.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace odx {

float Vector_Norm_Safe(int n, std::span<const float> x) {
    if (n <= 0) return 0.0f;
    const float rdwarf = 3.834e-20f;
    const float agiant = 1.304e19f / static_cast<float>(n);
    float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, x1max = 0.0f, x3max = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float xabs = std::fabs(x[i]);
        if (xabs > rdwarf && xabs < agiant) {
            s2 += xabs * xabs;
        } else if (xabs > rdwarf) {
            if (xabs > x1max) {
                const float r = x1max / xabs;
                s1 = 1.0f + s1 * r * r;
                x1max = xabs;
            } else {
                const float r = xabs / x1max;
                s1 += r * r;
            }
        } else {
            if (xabs > x3max) {
                const float r = x3max / xabs;
                s3 = 1.0f + s3 * r * r;
                x3max = xabs;
            } else if (xabs != 0.0f) {
                const float r = xabs / x3max;
                s3 += r * r;
            }
        }
    }
    if (s1 != 0.0f) return x1max * std::sqrt(s1 + (s2 / x1max) / x1max);
    if (s2 != 0.0f) {
        if (s2 >= x3max) return std::sqrt(s2 * (1.0f + (x3max / s2) * (x3max * s3)));
        return std::sqrt(x3max * ((s2 / x3max) + (x3max * s3)));
    }
    return x3max * std::sqrt(s3);
}

namespace {
template <class T, class Better>
int extreme_index(std::span<const T> v, T start, Better better) {
    int k = 0;
    T best = start;
    for (int i = 0; i < static_cast<int>(v.size()); ++i)
        if (better(v[i], best)) {
            best = v[i];
            k = i;
        }
    return k;
}

template <class T>
bool within(int n, const Matrix<T>& lim, std::span<const T> v) {
    for (int i = 0; i < n; ++i)
        if (!(lim(0, i) <= v[i] && v[i] <= lim(1, i))) return false;
    return true;
}

template <class T>
int locate(std::span<const T> a, int n, T x) {
    // An empty table has no a(1) to compare with: reading it would run past the array.
    // A single element gives 1 whatever x, as the tests below would.
    if (n <= 1) return 0;
    if (x <= a[0]) return 0;
    if (x >= a[n - 1]) return n - 1;
    int jl = 0, ju = n + 1;  // 1-based bisection bounds
    while (ju - jl > 1) {
        const int jm = (ju + jl) / 2;
        if (a[jm - 1] < x)
            jl = jm;
        else
            ju = jm;
    }
    return jl - 1;
}

template <class T>
Matrix<T> triangle(const Matrix<T>& a, int n, bool upper) {
    if (n <= 0) return Matrix<T>();
    Matrix<T> r(n, n, T{});
    const int c = std::min({n, a.rows(), a.cols()});  // n above the matrix extents would read past a
    for (int i = 0; i < c; ++i)
        for (int j = 0; j < c; ++j)
            if (upper ? i <= j : i >= j) r(i, j) = a(i, j);
    return r;
}

// u . (G v), G applied column by column; v, u of the same length n.
template <class T>
float metric_product(std::span<const T> u, std::span<const T> v, const Matrix<float>& g) {
    const int n = static_cast<int>(v.size());
    std::vector<float> w(n, 0.0f);
    for (int j = 0; j < n; ++j) {
        const float vj = static_cast<float>(v[j]);
        for (int i = 0; i < n; ++i) w[i] += g(i, j) * vj;
    }
    float s = 0.0f;
    for (int i = 0; i < n; ++i) s += static_cast<float>(u[i]) * w[i];
    return s;
}

bool metric_fits(std::size_t n, const Matrix<float>& g) {
    return n * n == static_cast<std::size_t>(g.rows()) * static_cast<std::size_t>(g.cols()) &&
           static_cast<int>(n) == g.rows();
}
}  // namespace

int Index_Of_Max(std::span<const float> v) {
    return extreme_index(v, -std::numeric_limits<float>::infinity(), [](float a, float b) { return a > b; });
}
int Index_Of_Max_I(std::span<const int> v) {
    return extreme_index(v, INT_MIN, [](int a, int b) { return a > b; });
}
int Index_Of_Min(std::span<const float> v) {
    return extreme_index(v, std::numeric_limits<float>::infinity(), [](float a, float b) { return a < b; });
}
int Index_Of_Min_I(std::span<const int> v) {
    return extreme_index(v, INT_MAX, [](int a, int b) { return a < b; });
}

bool Within_Bounds(int n, const Matrix<float>& lim, std::span<const float> v) { return within(n, lim, v); }
bool Within_Bounds_I(int n, const Matrix<int>& lim, std::span<const int> v) { return within(n, lim, v); }
bool Within_Bounds_dp(int n, const Matrix<double>& lim, std::span<const double> v) { return within(n, lim, v); }

int Locate_In_Sorted(std::span<const float> a, int n, float x) { return locate(a, n, x); }
int Locate_In_Sorted_I(std::span<const int> a, int n, int x) { return locate(a, n, x); }
int Locate_In_Sorted_Whole(std::span<const float> a, float x) { return locate(a, static_cast<int>(a.size()), x); }
int Locate_In_Sorted_Whole_I(std::span<const int> a, int x) { return locate(a, static_cast<int>(a.size()), x); }

int Point_Of_Abscissa(float x, float first, float step, int npts, float offset) {
    // a zero or non-finite step or abscissa would give an infinite or NaN point index
    if (!std::isfinite(x) || !std::isfinite(first) || !std::isfinite(step) || step == 0.0f) return No_Point;
    const float index = (x - first) / step + offset;  // infinite only far outside
    if (std::isnan(index)) return No_Point;
    if (index < 1.0f) return 0;
    if (index >= static_cast<float>(npts) + 1.0f) return npts + 1;
    return static_cast<int>(index);
}

int Point_Of_Abscissa(std::span<const float> xs, int npts, float x) {
    if (std::isnan(x)) return No_Point;
    // an npts above the abscissae held would read past xs
    npts = std::min(npts, static_cast<int>(xs.size()));
    if (npts < 1) return 0;
    return locate(xs, npts, x) + 1;
}

Matrix<float> Keep_Upper_Triangle(const Matrix<float>& a, int n) { return triangle(a, n, true); }
Matrix<int> Keep_Upper_Triangle_I(const Matrix<int>& a, int n) { return triangle(a, n, true); }
Matrix<float> Keep_Lower_Triangle(const Matrix<float>& a, int n) { return triangle(a, n, false); }
Matrix<int> Keep_Lower_Triangle_I(const Matrix<int>& a, int n) { return triangle(a, n, false); }

std::vector<float> Reduce_To_Cell(std::span<const float> v) {
    std::vector<float> r(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        const float y = v[i] + 10.0f;
        r[i] = y - std::trunc(y);
    }
    return r;
}

float Vector_Modulus_Metric_R(std::span<const float> v, const Matrix<float>& g) {
    if (!metric_fits(v.size(), g)) return Metric_Size_Mismatch;
    return std::sqrt(metric_product(v, v, g));
}

float Vector_Modulus_Metric_I(std::span<const int> h, const Matrix<float>& g) {
    if (!metric_fits(h.size(), g)) return Metric_Size_Mismatch;
    return std::sqrt(metric_product(h, h, g));
}

float Scalar_Product_Metric_R(std::span<const float> u, std::span<const float> v, const Matrix<float>& g) {
    if (u.size() != v.size() || !metric_fits(v.size(), g)) return Metric_Size_Mismatch;
    return metric_product(u, v, g);
}

float Scalar_Product_Metric_I(std::span<const int> h, std::span<const int> k, const Matrix<float>& g) {
    if (h.size() != k.size() || !metric_fits(k.size(), g)) return Metric_Size_Mismatch;
    return metric_product(h, k, g);
}

void Median_Value(std::span<float> a, int n, float& med) {
    if (n < 1) {
        med = 0.0f;
        return;
    }
    if (n == 1) {
        med = a[0];
        return;
    }
    if (n == 2) {
        med = (a[0] + a[1]) / 2.0f;
        return;
    }
    // Selection by Hoare partitions of the window l..r around the median of its two ends
    // and its middle, narrowed to the side holding the middle position(s) until at most
    // two elements remain (0-based: lo = n/2 - 1 and hi = n/2 for even n, lo = hi = n/2
    // for odd n).
    const int hi = n / 2, lo = n % 2 == 1 ? hi : hi - 1;
    int l = 0, r = n - 1;
    while (r - l > 1) {
        const float x = a[l], y = a[(l + r) / 2], z = a[r];
        const float pivot = std::max(std::min(x, y), std::min(std::max(x, y), z));
        int i = l, j = r;
        while (i <= j) {
            while (a[i] < pivot) ++i;
            while (a[j] > pivot) --j;
            if (i <= j) {
                std::swap(a[i], a[j]);
                ++i;
                --j;
            }
        }
        // Now a(l..j) <= pivot <= a(i..r), and a(j+1..i-1), if any, equal the pivot.
        if (hi <= j) {
            r = j;
        } else if (lo >= i) {
            l = i;
        } else {
            // A middle position in the run equal to the pivot, or the two middle positions
            // parted: the largest of the lower part and the smallest of the upper part.
            const float lower = lo <= j ? *std::max_element(a.begin() + l, a.begin() + j + 1) : pivot;
            const float upper = hi >= i ? *std::min_element(a.begin() + i, a.begin() + r + 1) : pivot;
            med = lo == hi ? pivot : (lower + upper) / 2.0f;
            return;
        }
    }
    if (r > l && a[l] > a[r]) std::swap(a[l], a[r]);
    med = lo == hi ? a[lo] : (a[lo] + a[hi]) / 2.0f;
}

}  // namespace odx
