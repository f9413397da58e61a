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

// The two tables of the largest axis (nmax = 2^kmax), shared by the three axes: the
// quarter-wave sines sin(2 pi m / nmax), m = 0 .. nmax/4 - 1, and the bit reversal of
// the nmax/4 values of kmax - 2 bits.
struct Fft_Tables {
    int nmax = 0;
    int kmax = 0;
    std::vector<float> sine;
    std::vector<int> reversed;
};

Fft_Tables make_tables(int nmax, int kmax) {
    Fft_Tables t{nmax, kmax, std::vector<float>(static_cast<std::size_t>(nmax / 4)),
                 std::vector<int>(static_cast<std::size_t>(nmax / 4))};
    for (int m = 0; m < nmax / 4; ++m) t.sine[m] = static_cast<float>(std::sin(2.0 * std::numbers::pi * m / nmax));
    for (int q = 0, r = 0; q < nmax / 4; ++q) {
        t.reversed[q] = r;
        // Next bit-reversed count of kmax - 2 bits.
        int bit = nmax / 8;
        for (; bit > 0 && (r & bit); bit >>= 1) r ^= bit;
        r |= bit;
    }
    return t;
}

// exp(+2 pi i m / nmax) for 0 <= m < nmax, from the quarter wave.
void twiddle(const Fft_Tables& t, int m, float& c, float& s) {
    const int quarter = t.nmax / 4;
    const int r = m % quarter;
    const float sr = t.sine[r];
    const float cr = r == 0 ? 1.0f : t.sine[quarter - r];
    switch (m / quarter) {
        case 0: c = cr; s = sr; break;
        case 1: c = -sr; s = cr; break;
        case 2: c = -cr; s = -sr; break;
        default: c = sr; s = -cr; break;
    }
}

// Bit reversal of i over k bits (k <= kmax, i < 2^k).
int bit_reversed(const Fft_Tables& t, int i, int k) {
    static constexpr int two_bits[4] = {0, 2, 1, 3};
    return ((two_bits[i & 3] << (t.kmax - 2)) | t.reversed[i >> 2]) >> (t.kmax - k);
}

// The decimation-in-frequency passes with exponent +2 pi i along one axis of the
// interleaved work grid: the axis has n = 2^k points `stride` complex elements apart,
// and each block of n * stride elements holds `stride` lines side by side, so that the
// innermost loop runs over contiguous memory. An odd k starts with one radix-2 pass;
// the radix-4 passes follow. The axis is left in bit-reversed order.
void axis_passes(float* w, std::size_t total, int n, int k, std::size_t stride, const Fft_Tables& t) {
    const std::size_t block = static_cast<std::size_t>(n) * stride;
    // The twiddles of the current pass, worked out once per inner index.
    std::vector<float> tw(static_cast<std::size_t>(n) * 3 / 2 + 2);
    int span = n;
    if (k % 2 == 1) {
        const int half = span / 2;
        for (int p = 0; p < half; ++p) twiddle(t, p * (t.nmax / span), tw[2 * p], tw[2 * p + 1]);
        for (std::size_t b = 0; b < total; b += block) {
            for (int p = 0; p < half; ++p) {
                const float wr = tw[2 * p], wi = tw[2 * p + 1];
                float* x0 = w + 2 * (b + p * stride);
                float* x1 = w + 2 * (b + (p + half) * stride);
                for (std::size_t v = 0; v < 2 * stride; v += 2) {
                    const float ar = x0[v], ai = x0[v + 1], br = x1[v], bi = x1[v + 1];
                    const float dr = ar - br, di = ai - bi;
                    x0[v] = ar + br;
                    x0[v + 1] = ai + bi;
                    x1[v] = dr * wr - di * wi;
                    x1[v + 1] = dr * wi + di * wr;
                }
            }
        }
        span = half;
    }
    for (; span >= 4; span /= 4) {
        const int q = span / 4;
        const int step = t.nmax / span;
        for (int j = 0; j < q; ++j)
            for (int m = 1; m <= 3; ++m) twiddle(t, m * j * step, tw[6 * j + 2 * m - 2], tw[6 * j + 2 * m - 1]);
        for (std::size_t g = 0; g < total; g += static_cast<std::size_t>(span) * stride) {
            for (int j = 0; j < q; ++j) {
                const float* wj = tw.data() + 6 * j;
                const float w1r = wj[0], w1i = wj[1], w2r = wj[2], w2i = wj[3], w3r = wj[4], w3i = wj[5];
                float* x0 = w + 2 * (g + j * stride);
                float* x1 = x0 + 2 * q * stride;
                float* x2 = x1 + 2 * q * stride;
                float* x3 = x2 + 2 * q * stride;
                for (std::size_t v = 0; v < 2 * stride; v += 2) {
                    const float t0r = x0[v] + x2[v], t0i = x0[v + 1] + x2[v + 1];
                    const float t1r = x0[v] - x2[v], t1i = x0[v + 1] - x2[v + 1];
                    const float t2r = x1[v] + x3[v], t2i = x1[v + 1] + x3[v + 1];
                    // i (x1 - x3)
                    const float t3r = x3[v + 1] - x1[v + 1], t3i = x1[v] - x3[v];
                    const float ar = t0r - t2r, ai = t0i - t2i;
                    const float br = t1r + t3r, bi = t1i + t3i;
                    const float cr = t1r - t3r, ci = t1i - t3i;
                    x0[v] = t0r + t2r;
                    x0[v + 1] = t0i + t2i;
                    // Outputs in bit-reversed order within the butterfly: 0, 2, 1, 3.
                    x1[v] = ar * w2r - ai * w2i;
                    x1[v + 1] = ar * w2i + ai * w2r;
                    x2[v] = br * w1r - bi * w1i;
                    x2[v + 1] = br * w1i + bi * w1r;
                    x3[v] = cr * w3r - ci * w3i;
                    x3[v + 1] = cr * w3i + ci * w3r;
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
    const Fft_Tables tables = make_tables(std::max({na, nb, nc}), std::max({ka, kb, kc}));
    const std::size_t plane = static_cast<std::size_t>(na) * nb;
    const std::size_t total = plane * nc;
    // One contiguous work copy of 2N reals (real, imaginary); direction -1 scales by
    // 1/N and conjugates before the passes and conjugates again after them.
    std::vector<float> w(2 * total);
    const float scale = backward ? 1.0f / static_cast<float>(total) : 1.0f;
    for (std::size_t i = 0; i < total; ++i) {
        w[2 * i] = grid[i].real() * scale;
        w[2 * i + 1] = backward ? -grid[i].imag() * scale : grid[i].imag();
    }
    axis_passes(w.data(), total, na, ka, 1, tables);
    axis_passes(w.data(), total, nb, kb, static_cast<std::size_t>(na), tables);
    axis_passes(w.data(), total, nc, kc, plane, tables);
    // Every axis is in bit-reversed order: one sweep puts all three indices back while
    // the grid is written.
    for (int l = 0; l < nc; ++l) {
        const std::size_t src_l = static_cast<std::size_t>(bit_reversed(tables, l, kc)) * plane;
        for (int k = 0; k < nb; ++k) {
            const std::size_t src_kl = src_l + static_cast<std::size_t>(bit_reversed(tables, k, kb)) * na;
            std::complex<float>* out = grid.data() + static_cast<std::size_t>(l) * plane + static_cast<std::size_t>(k) * na;
            for (int h = 0; h < na; ++h) {
                const std::size_t s = 2 * (src_kl + static_cast<std::size_t>(bit_reversed(tables, h, ka)));
                out[h] = {w[s], backward ? -w[s + 1] : w[s + 1]};
            }
        }
    }
}

}  // namespace odx
