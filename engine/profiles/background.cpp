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

namespace {

bool power_of_two(int n) { return n >= 1 && (n & (n - 1)) == 0; }

// Complex points z(0..n-1) transformed in place, angle sign by dir; the twiddles in
// double precision.
void radix2(std::vector<std::complex<float>>& z, int dir) {
    const int n = static_cast<int>(z.size());
    for (int i = 1, j = 0; i < n; ++i) {
        int bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(z[i], z[j]);
    }
    for (int len = 2; len <= n; len <<= 1) {
        const double theta = (dir >= 0 ? 1.0 : -1.0) * 6.28318530717959 / len;
        for (int k = 0; k < len / 2; ++k) {
            const std::complex<float> w(static_cast<float>(std::cos(theta * k)), static_cast<float>(std::sin(theta * k)));
            for (int i = k; i < n; i += len) {
                const std::complex<float> t = w * z[i + len / 2];
                z[i + len / 2] = z[i] - t;
                z[i] += t;
            }
        }
    }
}

}  // namespace

void Complex_FFT(std::span<float> v, int n, int dir) {
    if (!power_of_two(n) || static_cast<int>(v.size()) < 2 * n) return;
    std::vector<std::complex<float>> z(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) z[i] = {v[2 * i], v[2 * i + 1]};
    radix2(z, dir);
    for (int i = 0; i < n; ++i) {
        v[2 * i] = z[i].real();
        v[2 * i + 1] = z[i].imag();
    }
}

void Real_FFT(std::span<float> v, int n, int dir) {
    if (!power_of_two(n) || n < 2 || static_cast<int>(v.size()) < n) return;
    std::vector<std::complex<float>> z(static_cast<std::size_t>(n));
    if (dir >= 0) {
        for (int i = 0; i < n; ++i) z[i] = {v[i], 0.0f};
        radix2(z, 1);
        v[0] = z[0].real();
        v[1] = z[n / 2].real();
        for (int j = 1; j < n / 2; ++j) {
            v[2 * j] = z[j].real();
            v[2 * j + 1] = z[j].imag();
        }
        return;
    }
    z[0] = {v[0], 0.0f};
    z[n / 2] = {v[1], 0.0f};
    for (int j = 1; j < n / 2; ++j) {
        z[j] = {v[2 * j], v[2 * j + 1]};
        z[n - j] = std::conj(z[j]);
    }
    radix2(z, -1);
    for (int i = 0; i < n; ++i) v[i] = 0.5f * z[i].real();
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

void Advance_Background_Interval(const Background_Model& bm, int i, float x, Background_Interval_State& st) {
    // The interval moves one step per call; a lower point index starts a new sweep.
    const int nb = static_cast<int>(bm.Bkg_Pos.size());
    if (!bm.Points_Refined || nb < 2) return;
    if (i < st.Last_Point) st.Interval = 1;
    const int n = st.Interval;
    if (n + 1 < nb && x > bm.Bkg_Pos[static_cast<std::size_t>(n)]) st.Interval = n + 1;
    st.Last_Point = i;
}

float Background_Scattering_Vector(int uni, float x, float lambda1, float dtt1) {
    switch (uni) {
        case 0: return lambda1 != 0.0f ? 12.566371f * std::sin(x / 114.59156f) / lambda1 : 0.0f;
        case 1: return x != 0.0f ? 6.2831855f * dtt1 / x : 0.0f;
        case 2: return dtt1 != 0.0f ? 6.2831855f * x / dtt1 : 0.0f;
        case 3: return x;
        case 4: return 6.2831855f * x;  // S = 1/d: Q = 2 pi S
        default: return 0.0f;
    }
}

int Background_Derivative_Entries(int nba, int profiles, int max_points) {
    int n = std::max(26, std::min(nba + 1, max_points));
    if (profiles > 0) n = std::max(n, 277 + profiles);
    return n;
}

void Background_Derivatives(const Background_Model& bm, int i, float x, Background_Interval_State& st,
                            std::span<float> dglb) {
    std::fill(dglb.begin(), dglb.end(), 0.0f);
    auto at = [&](int g, float v) {
        const int k = g - 14;
        if (k >= 0 && k < static_cast<int>(dglb.size())) dglb[k] += v;
    };
    auto glb = [&](int g) { return g >= 1 && g <= static_cast<int>(bm.Glb.size()) ? bm.Glb[g - 1] : 0.0f; };
    const int code = bm.Nba_Sign * bm.Nba;
    // The backgrounds that the cycles rebuild from their model at every cycle: the points
    // with no reflection are calculated too, and the model's terms taken.
    const bool all_points = bm.Points_Refined || code == 0 || code == -1 || code == -3 || code == -4 || code == -5;
    if (bm.Points_Refined) {
        // Heights of points n and n+1 bracket x.
        if (bm.Bkg_Pos.size() >= 2) {
            Advance_Background_Interval(bm, i, x, st);
            const int n = st.Interval;
            const float u = (x - bm.Bkg_Pos[n - 1]) / (bm.Bkg_Pos[n] - bm.Bkg_Pos[n - 1]);
            at(13 + n, 1.0f - u);
            at(14 + n, u);
        }
    } else if (all_points) {
        at(14, 1.0f);
        if (bm.Nba == 4 && bm.Nba_Sign == -1) {
            const float f = bm.Uni == 1 ? 180.0f / bm.Thmax : 1.0f;
            for (int n = 1; n <= 17; ++n) at(14 + n, std::cos(static_cast<float>(n) * f * x / 57.29578f));
        } else if (bm.Nba == 5 && bm.Nba_Sign == -1) {
            float c = 2.0f * (x - (bm.Thmin + bm.Thmax) / 2.0f) / (bm.Thmax - bm.Thmin);
            c = std::max(-1.0f, std::min(1.0f, c));
            const float phi = std::acos(c);
            for (int n = 1; n <= 23; ++n) at(14 + n, std::cos(static_cast<float>(n) * phi));
        } else {
            const float u = x / bm.Bkpos - 1.0f;
            float un = 1.0f;
            for (int n = 1; n <= 8; ++n) {
                un *= u;
                at(14 + n, un);
            }
            at(23, 1.0f / x);
            at(24, 1.0f / (x * x));
            at(25, 1.0f / (x * x * x));
            if (code == -1) {
                // Debye-like terms a sin(Qr)/(Qr): heights a at 26..31, distances r at 32..37.
                const float q = Background_Scattering_Vector(bm.Uni, x, bm.Lambda1 ? *bm.Lambda1 : 0.0f, glb(2));
                if (q > 0.0f)
                    for (int n = 1; n <= 6; ++n) {
                        const float a = glb(25 + n), r = glb(31 + n), qr = q * r;
                        if (qr == 0.0f) {
                            at(25 + n, 1.0f);
                            continue;
                        }
                        const float s = std::sin(qr);
                        at(25 + n, s / qr);
                        at(31 + n, a * (qr * std::cos(qr) - s) / (qr * r));
                    }
            }
        }
    }
    if (code == 1) {
        // A background read from a file, seen through c1 B(x') + c2 with x' = (1 + c3) x + c4:
        // the derivatives from the backgrounds b0, b1 of this point and the next (of the
        // point before and this one at the last point).
        const int n = static_cast<int>(std::min(bm.BK.size(), bm.TXV.size()));
        if (n >= 2 && i >= 1 && i <= n) {
            const float c1 = glb(14), c2 = glb(15), c3 = glb(16);
            Background_Pattern bp;
            bp.Constant_Step = bm.Constant_Step;
            bp.Thmin = bm.Thmin;
            bp.Step = bm.Step;
            bp.TXV = bm.TXV.first(static_cast<std::size_t>(n));
            bp.BK = bm.BK.first(static_cast<std::size_t>(n));
            bp.Nba = 1;
            bp.Transform = {c1, c2, c3, glb(17)};
            const int i0 = i < n ? i : n - 1;
            const float b0 = Background_At_Point(bp, i0), b1 = Background_At_Point(bp, i0 + 1);
            const float h = bm.TXV[static_cast<std::size_t>(i0)] - bm.TXV[static_cast<std::size_t>(i0 - 1)];
            const float bi = i0 == i ? b0 : b1;
            if (c1 != 0.0f) {
                at(14, (bi - c2) / c1);
            } else {
                // A zero scale leaves B itself (b - c2 is then 0 over 0).
                bp.Transform = {1.0f, 0.0f, c3, glb(17)};
                at(14, Background_At_Point(bp, i));
            }
            at(15, 1.0f);
            // The slope of b along x': b1 - b0 already carries the scale c1 and the
            // dilation 1 + c3 of the step h (another factor c1 would make the shift and
            // dilation derivatives wrong by c1 (1 + c3) as soon as the scale is not 1).
            const float dxt = (1.0f + c3) * h;
            const float slope = dxt != 0.0f ? (b1 - b0) / dxt : 0.0f;
            at(16, x * slope);
            at(17, slope);
        }
    }
    // Scale of each additional profile, where the cycles rebuild the background from its
    // model and the profiles (elsewhere the background would not follow the scale).
    for (std::size_t k = 0; k < bm.Profiles.size() && all_points; ++k)
        if (i >= 1 && static_cast<std::size_t>(i) <= bm.Profiles[k].size())
            at(291 + static_cast<int>(k), bm.Profiles[k][static_cast<std::size_t>(i - 1)]);
}

}  // namespace korvane
