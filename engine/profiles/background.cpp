#include "profiles/background.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "reflections/fourier_transforms.h"

namespace korvane {

float Background_At_Point(const Background_Pattern& bp, int i) {
    const int n = static_cast<int>(bp.BK.size());
    if (bp.Nba != 1 || n < 2) return bp.BK[i - 1];
    const float x = bp.TXV[i - 1];
    const float xt = (1.0f + bp.Transform[2]) * x + bp.Transform[3];
    float h;
    if (bp.Constant_Step)
        h = 1.0f + (xt - bp.Thmin) / bp.Step;
    else
        h = i == 1 ? 1.0f : 1.0f + static_cast<float>(i - 1) * (xt - bp.Thmin) / (x - bp.Thmin);
    int j = static_cast<int>(h);
    j = std::max(std::min(j, n - 1), 1);
    const float f = h - static_cast<float>(j);
    const float B = bp.BK[j - 1] + (bp.BK[j] - bp.BK[j - 1]) * f;
    return bp.Transform[0] * B + bp.Transform[1];
}

bool FFT_Smooth(std::span<float> v, int n, float w) {
    int m = 2;
    while (m < static_cast<int>(static_cast<float>(n) + 2.0f * w)) m *= 2;
    if (m > static_cast<int>(v.size())) return false;
    const float c = (w / static_cast<float>(m)) * (w / static_cast<float>(m));
    for (int i = n; i < m; ++i) v[i] = 0.0f;
    const int M = m / 2;
    // Spectrum of the real sequence v(1..M).
    std::vector<std::complex<float>> z(M);
    for (int i = 0; i < M; ++i) z[i] = {v[i], 0.0f};
    odx::Split_Radix_FFT_In_Place(z);
    // Filter factors by term j = 0..M/2, in units of the unnormalised transforms.
    std::vector<float> g(M / 2 + 1, 0.0f);
    g[0] = 1.0f;
    float f = 1.0f;
    for (int j = 1; j < M / 2; ++j) {
        if (std::fabs(f) <= 1.0e-8f) {
            g[j] = 0.0f;
            continue;
        }
        f = std::max(0.0f, (1.0f - c * static_cast<float>(j) * static_cast<float>(j)) / static_cast<float>(M));
        g[j] = f * static_cast<float>(M);
    }
    g[M / 2] = std::max(0.0f, 1.0f - 0.25f * w * w);
    for (int j = 0; j < M; ++j) z[j] *= g[j <= M / 2 ? j : M - j];
    odx::Split_Radix_FFT_In_Place(z, "INV");
    // Half of the filtered sequence, as the packed real transforms leave it.
    for (int i = 0; i < M; ++i) v[i] = 0.5f * z[i].real();
    return true;
}

bool Fourier_Filter_Background(const Point_Grid& grid, std::span<const float> Y, std::span<const float> YC,
                               std::span<float> BK, std::span<const Excluded_Region> excluded, float w) {
    const int N = static_cast<int>(BK.size());
    const int nwork = 4 * (N + static_cast<int>(std::lround(w)));
    std::vector<float> r(std::max(nwork, 0), 0.0f);
    if (static_cast<int>(r.size()) < N) return false;
    for (int i = 0; i < N; ++i) r[i] = Y[i] - YC[i] - BK[i];
    for (const auto& ex : excluded) {
        if (grid.Thmin >= ex.High) continue;
        const int lo = std::max(Point_Index(grid, ex.Low), 1);
        const int hi = std::min(Point_Index(grid, ex.High), N);
        for (int i = lo; i <= hi; ++i) r[i - 1] = 0.0f;
        if (hi == N) break;
    }
    if (!FFT_Smooth(r, 2 * N, w)) return false;
    for (int i = 0; i < N; ++i) BK[i] += 2.0f * r[i];
    return true;
}

}  // namespace korvane
