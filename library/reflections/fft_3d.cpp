#include <algorithm>
#include <cmath>
#include <numbers>

#include "reflections/fourier_transforms.h"

namespace odx {

namespace {

int exponent_3_to_20(int n) {
    for (int k = 3; k <= 20; ++k)
        if (n == (1 << k)) return k;
    return 0;
}

// In-place transform with exponent +2 pi i jk/n of one line held as separate
// real and imaginary parts; the twiddles come from the tables of the largest
// axis (cos and sin of 2 pi m / nmax).
void line_transform(float* re, float* im, int n, const std::vector<float>& tc, const std::vector<float>& ts, int nmax) {
    for (int i = 1, j = 0; i < n; ++i) {
        int bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    for (int len = 2; len <= n; len <<= 1) {
        const int half = len >> 1;
        const int step = nmax / len;
        for (int j = 0; j < half; ++j) {
            const float wr = tc[static_cast<std::size_t>(j) * step];
            const float wi = ts[static_cast<std::size_t>(j) * step];
            for (int i = j; i < n; i += len) {
                const int q = i + half;
                const float vr = re[q] * wr - im[q] * wi;
                const float vi = re[q] * wi + im[q] * wr;
                re[q] = re[i] - vr;
                im[q] = im[i] - vi;
                re[i] += vr;
                im[i] += vi;
            }
        }
    }
}

// The same transform applied at once to `width` interleaved lines: element t
// of line v is at t * width + v, so that the inner loops run over contiguous
// memory (the strided axes of the grid).
void batched_transform(float* re, float* im, int n, std::size_t width, const std::vector<float>& tc,
                       const std::vector<float>& ts, int nmax) {
    for (int i = 1, j = 0; i < n; ++i) {
        int bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap_ranges(re + i * width, re + (i + 1) * width, re + j * width);
            std::swap_ranges(im + i * width, im + (i + 1) * width, im + j * width);
        }
    }
    for (int len = 2; len <= n; len <<= 1) {
        const int half = len >> 1;
        const int step = nmax / len;
        for (int j = 0; j < half; ++j) {
            const float wr = tc[static_cast<std::size_t>(j) * step];
            const float wi = ts[static_cast<std::size_t>(j) * step];
            for (int i = j; i < n; i += len) {
                float* ar = re + static_cast<std::size_t>(i) * width;
                float* ai = im + static_cast<std::size_t>(i) * width;
                float* br = re + static_cast<std::size_t>(i + half) * width;
                float* bi = im + static_cast<std::size_t>(i + half) * width;
                for (std::size_t v = 0; v < width; ++v) {
                    const float vr = br[v] * wr - bi[v] * wi;
                    const float vi = br[v] * wi + bi[v] * wr;
                    br[v] = ar[v] - vr;
                    bi[v] = ai[v] - vi;
                    ar[v] += vr;
                    ai[v] += vi;
                }
            }
        }
    }
}

}  // namespace

void Fast_Fourier_Transform_3D(std::span<std::complex<float>> grid, int na, int nb, int nc, int direction,
                               int& error) {
    const int ka = exponent_3_to_20(na), kb = exponent_3_to_20(nb), kc = exponent_3_to_20(nc);
    if (ka == 0 || kb == 0 || kc == 0 ||
        grid.size() < static_cast<std::size_t>(na) * static_cast<std::size_t>(nb) * static_cast<std::size_t>(nc)) {
        error = 1;
        return;
    }
    error = 0;
    if (direction == 0) return;
    const bool backward = direction < 0;
    const int nmax = std::max({na, nb, nc});
    std::vector<float> tc(static_cast<std::size_t>(nmax / 2)), ts(static_cast<std::size_t>(nmax / 2));
    for (int m = 0; m < nmax / 2; ++m) {
        const double a = 2.0 * std::numbers::pi * m / nmax;
        tc[m] = static_cast<float>(std::cos(a));
        ts[m] = static_cast<float>(std::sin(a));
    }
    const std::size_t total = static_cast<std::size_t>(na) * nb * nc;
    // Work copy: real and imaginary parts apart; direction -1 scales by 1/N
    // and conjugates before the passes and conjugates again after them.
    std::vector<float> wr(total), wi(total);
    const float scale = backward ? 1.0f / static_cast<float>(total) : 1.0f;
    for (std::size_t i = 0; i < total; ++i) {
        wr[i] = grid[i].real() * scale;
        wi[i] = backward ? -grid[i].imag() * scale : grid[i].imag();
    }
    // Axis 1 (stride 1): the lines are contiguous.
    for (std::size_t off = 0; off < total; off += static_cast<std::size_t>(na))
        line_transform(wr.data() + off, wi.data() + off, na, tc, ts, nmax);
    // Axis 2 (stride na) plane by plane, axis 3 (stride na nb) over the whole grid.
    const std::size_t plane = static_cast<std::size_t>(na) * nb;
    for (int z = 0; z < nc; ++z)
        batched_transform(wr.data() + z * plane, wi.data() + z * plane, nb, static_cast<std::size_t>(na), tc, ts, nmax);
    batched_transform(wr.data(), wi.data(), nc, plane, tc, ts, nmax);
    for (std::size_t i = 0; i < total; ++i) grid[i] = {wr[i], backward ? -wi[i] : wi[i]};
}

}  // namespace odx
