#include "profiles/background.h"

#include <algorithm>
#include <cmath>
#include <vector>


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
    j = std::max(std::min(j, n - 1), 1);  // an index outside 1..n-1 would read past the background points
    const float f = h - static_cast<float>(j);
    const float B = bp.BK[j - 1] + (bp.BK[j] - bp.BK[j - 1]) * f;
    return bp.Transform[0] * B + bp.Transform[1];
}

namespace {

bool power_of_two(int n) { return n >= 1 && (n & (n - 1)) == 0; }

// n complex points d(0..2n-1) (real, imaginary) transformed in place, angle sign by
// dir: bit reversal, then the butterflies of the stages of length L with the twiddles
// carried by a double-precision recurrence from the angle 2 pi/L.
void radix2(float* d, int n, int dir) {
    const int nn = 2 * n;
    for (int i = 0, j = 0; i < nn; i += 2) {
        if (j > i) {
            std::swap(d[j], d[i]);
            std::swap(d[j + 1], d[i + 1]);
        }
        int m = n;
        while (m >= 2 && j >= m) {
            j -= m;
            m >>= 1;
        }
        j += m;
    }
    for (int mmax = 2; nn > mmax;) {
        const int step = 2 * mmax;
        const double theta = (dir >= 0 ? 1.0 : -1.0) * 6.28318530717959 / static_cast<double>(mmax);
        const double half = std::sin(0.5 * theta);
        const double wpr = -2.0 * half * half, wpi = std::sin(theta);
        double wr = 1.0, wi = 0.0;
        for (int m = 0; m < mmax; m += 2) {
            for (int i = m; i < nn; i += step) {
                const int j = i + mmax;
                const float tr = static_cast<float>(wr * d[j] - wi * d[j + 1]);
                const float ti = static_cast<float>(wr * d[j + 1] + wi * d[j]);
                d[j] = d[i] - tr;
                d[j + 1] = d[i + 1] - ti;
                d[i] += tr;
                d[i + 1] += ti;
            }
            const double t = wr;
            wr = t * wpr - wi * wpi + wr;
            wi = wi * wpr + t * wpi + wi;
        }
        mmax = step;
    }
}

}  // namespace

void Complex_FFT(std::span<float> v, int n, int dir) {
    if (!power_of_two(n) || static_cast<int>(v.size()) < 2 * n) return;
    // A transform of one point is the point itself.
    if (n >= 2) radix2(v.data(), n, dir);
}

// The n real points as n/2 complex ones: one complex transform and the untangling of
// the two interleaved halves with the angle pi/(n/2) (forward), or the reverse steps.
void Real_FFT(std::span<float> v, int n, int dir) {
    if (!power_of_two(n) || n < 2 || static_cast<int>(v.size()) < n) return;
    float* d = v.data();
    const int h = n / 2;
    double theta = 3.141592653589793 / static_cast<double>(h);
    const float c1 = 0.5f;
    float c2;
    if (dir >= 0) {
        c2 = -0.5f;
        if (h >= 2) radix2(d, h, 1);
    } else {
        c2 = 0.5f;
        theta = -theta;
    }
    const double half = std::sin(0.5 * theta);
    const double wpr = -2.0 * half * half, wpi = std::sin(theta);
    double wr = 1.0 + wpr, wi = wpi;
    for (int i = 1; i < n / 4; ++i) {
        const int i1 = 2 * i, i2 = i1 + 1, i3 = n - i1, i4 = i3 + 1;
        const float h1r = c1 * (d[i1] + d[i3]);
        const float h1i = c1 * (d[i2] - d[i4]);
        const float h2r = -c2 * (d[i2] + d[i4]);
        const float h2i = c2 * (d[i1] - d[i3]);
        d[i1] = static_cast<float>(h1r + wr * h2r - wi * h2i);
        d[i2] = static_cast<float>(h1i + wr * h2i + wi * h2r);
        d[i3] = static_cast<float>(h1r - wr * h2r + wi * h2i);
        d[i4] = static_cast<float>(-h1i + wr * h2i + wi * h2r);
        const double t = wr;
        wr = t * wpr - wi * wpi + wr;
        wi = wi * wpr + t * wpi + wi;
    }
    const float d0 = d[0];
    if (dir >= 0) {
        d[0] = d0 + d[1];
        d[1] = d0 - d[1];
    } else {
        d[0] = c1 * (d0 + d[1]);
        d[1] = c1 * (d0 - d[1]);
        if (h >= 2) radix2(d, h, -1);
    }
}

bool FFT_Smooth(std::span<float> v, int n, float w) {
    int m = 2;
    while (m < static_cast<int>(static_cast<float>(n) + 2.0f * w)) m *= 2;
    if (m > static_cast<int>(v.size())) return false;
    const float c = (w / static_cast<float>(m)) * (w / static_cast<float>(m));
    for (int i = n; i < m; ++i) v[i] = 0.0f;
    const int M = m / 2;
    const float div = static_cast<float>(M);
    Real_FFT(v, M, 1);
    // Term 0, the terms j (real and imaginary parts) and the term M/2 packed into v(2).
    v[0] /= div;
    float f = 1.0f;
    for (int j = 1; j <= M - 1; ++j) {
        if (std::fabs(f) <= 1.0e-8f) {
            v[2 * j] = 0.0f;
            v[2 * j + 1] = 0.0f;
        } else {
            f = std::max(0.0f, (1.0f - c * static_cast<float>(j) * static_cast<float>(j)) / div);
            v[2 * j] *= f;
            v[2 * j + 1] *= f;
        }
    }
    v[1] *= std::max(0.0f, (1.0f - 0.25f * w * w) / div);
    // The unnormalised inverse gives M/2 times the points: half of the filtered sequence.
    Real_FFT(v, M, -1);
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
        const int hi = std::min(Point_Index(grid, ex.High), N);  // a region edge past N would read past the pattern points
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
