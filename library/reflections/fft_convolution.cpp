/*
 * Convolves two sampled functions by multiplying their discrete transforms. Both public functions
 * build an even grid that includes its two end points, pass it to convolve_samples, average
 * neighbouring results to undo a half-step offset, and divide by sum times step for unit area. The
 * product is cyclic, so tails still alive at one end of the grid wrap round to the other.
 */
#include <algorithm>
#include <cmath>

#include "reflections/fourier_transforms.h"

namespace odx {

namespace {

// Samples f (rotated by n/2 places, so that the sample of x(n/2+1) comes
// first) and g (natural order), and returns the inverse transform of the
// product of their transforms.
std::vector<std::complex<float>> convolve_samples(const Sampled_Function& f, std::span<const float> pf,
                                                  const Sampled_Function& g, std::span<const float> pg,
                                                  const std::vector<float>& x) {
    const int n = static_cast<int>(x.size());
    std::vector<std::complex<float>> a(x.size()), b(x.size()), c(x.size());
    for (int i = 0; i < n; ++i) {
        // For n = 4 the samples i = 0, 1, 2, 3 land at p = 2, 3, 0, 1; adding n before the second
        // remainder keeps the index from going negative.
        const int p = ((i - n / 2) % n + n) % n;
        a[p] = {f(x[i], pf), 0.0f};
        b[i] = {g(x[i], pg), 0.0f};
    }
    Split_Radix_FFT_In_Place(a);
    Split_Radix_FFT_In_Place(b);
    for (int i = 0; i < n; ++i) c[i] = a[i] * b[i];
    Split_Radix_FFT_In_Place(c, "INV");
    return c;
}

}  // namespace

std::vector<float> Convolve_Functions(const Sampled_Function& f, std::span<const float> pf,
                                      const Sampled_Function& g, std::span<const float> pg,
                                      const Sampling_Interval& interval) {
    const int n = interval.Np;
    std::vector<float> result(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
    // The transforms take powers of two from 2 to 2^20; other counts give zeros.
    if (n < 2 || n > (1 << 20) || (n & (n - 1)) != 0) return result;
    const float step = (interval.High - interval.Low) / static_cast<float>(n - 1);
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) x[i] = interval.Low + static_cast<float>(i) * step;
    const std::vector<std::complex<float>> c = convolve_samples(f, pf, g, pg, x);
    // Half a step back to the sampling abscissas.
    result[0] = c[0].real();
    // On an interval centred on zero, x(n/2) lies half a step above zero, so c[j] belongs to x(j)
    // + step/2 and this mean to x(j). The first point has no left neighbour and keeps c[0].
    for (int j = 1; j < n; ++j) result[j] = 0.5f * (c[j - 1].real() + c[j].real());
    float sum = 0.0f;
    for (float v : result) sum += v;
    const float area = step * sum;
    if (area != 0.0f)
        for (float& v : result) v /= area;
    return result;
}

std::vector<float> Convolve_Peaks(const Sampled_Function& f, std::span<const float> pf, const Sampled_Function& g,
                                  std::span<const float> pg, float wd, int np) {
    std::vector<float> result(static_cast<std::size_t>(std::max(np, 0)), 0.0f);
    if (np < 1 || pf.empty()) return result;
    // np = 100 gives m = 128; beyond 2^20 points the grid stops growing and interpolation supplies
    // the rest.
    int m = 2;
    while (m < np && m < (1 << 20)) m *= 2;
    const float r = pf[0] * wd;
    const float h = 2.0f * r / static_cast<float>(m - 1);
    std::vector<float> x(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i) x[i] = -r + static_cast<float>(i) * h;
    const std::vector<std::complex<float>> c = convolve_samples(f, pf, g, pg, x);
    std::vector<std::complex<float>> d(c.size());
    d[0] = c[0];
    for (int j = 1; j < m; ++j) d[j] = 0.5f * (c[j - 1] + c[j]);
    float sum = 0.0f;
    for (const auto& v : d) sum += v.real();
    const float area = h * sum;
    if (area != 0.0f)
        for (auto& v : d) v /= area;
    if (np == m) {
        for (int i = 0; i < m; ++i) result[i] = d[i].real();
        return result;
    }
    // The last abscissa is R itself and needs no interpolation. With np = 1 the loop below does
    // not run, so its division by np - 1 is not reached.
    result[np - 1] = d[m - 1].real();
    int seg = 0;  // grid segment [x(seg), x(seg+1)]
    for (int i = 0; i < np - 1; ++i) {
        const float xi = -r + static_cast<float>(i) * 2.0f * r / static_cast<float>(np - 1);
        while (seg < m - 2 && xi > x[seg + 1]) ++seg;
        // With r = 7, m = 8 and np = 5, h is 2 and xi = -3.5 lies in segment 1, from -5 to -3, so
        // t = 0.75. A zero range gives h = 0 and takes the left value.
        const float t = h != 0.0f ? (xi - x[seg]) / h : 0.0f;
        result[i] = d[seg].real() + t * (d[seg + 1].real() - d[seg].real());
    }
    return result;
}

}  // namespace odx
