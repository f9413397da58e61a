#include "reflections/mixed_radix_fft.h"

#include <cmath>
#include <new>
#include <numbers>

#include "runtime/system.h"

namespace odx {

namespace {

using cpx = std::complex<float>;

// Twiddles of one pass: tw[k] = exp(sign 2 pi i k / n), computed in double.
struct Pass_State {
    int n = 0;
    std::vector<cpx> tw;
    std::vector<int> factors;
    std::vector<cpx> scratch;
};

void butterfly2(cpx* out, std::size_t fstride, const Pass_State& st, int m) {
    for (int k = 0; k < m; ++k) {
        const cpx t = out[k + m] * st.tw[k * fstride];
        out[k + m] = out[k] - t;
        out[k] += t;
    }
}

void butterfly_generic(cpx* out, std::size_t fstride, Pass_State& st, int m, int p) {
    const std::size_t n = static_cast<std::size_t>(st.n);
    cpx* scratch = st.scratch.data();
    for (int u = 0; u < m; ++u) {
        int k = u;
        for (int q = 0; q < p; ++q, k += m) scratch[q] = out[k];
        k = u;
        for (int q1 = 0; q1 < p; ++q1, k += m) {
            std::size_t tw = 0;
            cpx acc = scratch[0];
            for (int q = 1; q < p; ++q) {
                tw += fstride * static_cast<std::size_t>(k);
                tw %= n;
                acc += scratch[q] * st.tw[tw];
            }
            out[k] = acc;
        }
    }
}

// Decimation in time over the factor list (out of place, recursive).
void work(cpx* out, const cpx* in, std::size_t fstride, std::size_t in_stride, std::size_t level, Pass_State& st,
          int m_total) {
    const int p = st.factors[level];
    const int m = m_total / p;
    cpx* const beg = out;
    cpx* const end = out + static_cast<std::size_t>(p) * m;
    if (m == 1) {
        for (cpx* o = out; o != end; ++o, in += fstride * in_stride) *o = *in;
    } else {
        for (cpx* o = out; o != end; o += m, in += fstride * in_stride)
            work(o, in, fstride * p, in_stride, level + 1, st, m);
    }
    if (p == 2)
        butterfly2(beg, fstride, st, m);
    else
        butterfly_generic(beg, fstride, st, m, p);
}

bool fail(int* status, int code) {
    if (status) {
        *status = code;
        return true;
    }
    rt::stop_program(1, " Allocation error in the mixed-radix Fourier transform");
}

}  // namespace

std::vector<int> Mixed_Radix_Factors(int length) {
    std::vector<int> squares, middle;
    int k = length;
    while (k % 16 == 0) {
        squares.push_back(4);
        k /= 16;
    }
    for (int j = 3; j * j <= k; j += 2)
        while (k % (j * j) == 0) {
            squares.push_back(j);
            k /= j * j;
        }
    if (k <= 4) {
        if (k != 1) middle.push_back(k);
    } else {
        if (k % 4 == 0) {
            squares.push_back(2);
            k /= 4;
        }
        for (int j = 2; j <= k; j = (j == 2 ? 3 : j + 2))
            if (k % j == 0) {
                middle.push_back(j);
                k /= j;
            }
    }
    std::vector<int> f = squares;
    f.insert(f.end(), middle.begin(), middle.end());
    f.insert(f.end(), squares.rbegin(), squares.rend());
    return f;
}

void Mixed_Radix_Pass(std::span<std::complex<float>> array, int total, int length, int span, bool inverse,
                      int* status) {
    if (status) *status = 0;
    if (length < 2 || total <= 0 || span <= 0) return;
    Pass_State st;
    st.n = length;
    std::vector<cpx> in, out;
    try {
        st.factors = Mixed_Radix_Factors(length);
        int maxf = 1;
        for (int f : st.factors) maxf = std::max(maxf, f);
        st.tw.resize(static_cast<std::size_t>(length));
        st.scratch.resize(static_cast<std::size_t>(maxf));
        in.resize(static_cast<std::size_t>(length));
        out.resize(static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
        fail(status, 1);
        return;
    }
    const double sign = inverse ? 1.0 : -1.0;
    for (int k = 0; k < length; ++k) {
        const double a = sign * 2.0 * std::numbers::pi * k / length;
        st.tw[k] = {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
    }
    const int stride = span / length;
    for (int o = 0; o < total; o += span)
        for (int i = 0; i < stride; ++i) {
            const std::size_t base = static_cast<std::size_t>(o) + i;
            for (int j = 0; j < length; ++j) in[j] = array[base + static_cast<std::size_t>(j) * stride];
            work(out.data(), in.data(), 1, 1, 0, st, length);
            for (int j = 0; j < length; ++j) array[base + static_cast<std::size_t>(j) * stride] = out[j];
        }
}

void Mixed_Radix_FFT_ND(std::span<std::complex<float>> array, std::span<const int> shape,
                        std::optional<std::span<const int>> dims, bool inverse, int* status) {
    if (status) *status = 0;
    const int d = static_cast<int>(shape.size());
    std::vector<int> list;
    if (dims) {
        const std::size_t used = std::min<std::size_t>(dims->size(), static_cast<std::size_t>(d));
        for (std::size_t i = 0; i < used; ++i) {
            const int v = (*dims)[i];
            if (v < 1 || v > d) {
                if (status) *status = 1;
                return;
            }
            list.push_back(v);
        }
    } else {
        for (int i = 1; i <= d; ++i) list.push_back(i);
    }
    long long total = 1;
    for (int e : shape) total *= e;
    if (total <= 0 || static_cast<std::size_t>(total) > array.size()) return;
    long long nt = 1;
    for (int v : list) nt *= shape[v - 1];
    const float scale = std::sqrt(1.0f / static_cast<float>(nt));
    for (long long i = 0; i < total; ++i) array[i] *= scale;
    for (int v : list) {
        int span = 1;
        for (int i = 0; i < v; ++i) span *= shape[i];
        int st = 0;
        Mixed_Radix_Pass(array, static_cast<int>(total), shape[v - 1], span, inverse, status ? &st : nullptr);
        if (status && st != 0) {
            *status = st;
            return;
        }
    }
}

std::vector<std::complex<float>> Mixed_Radix_FFT(std::span<const std::complex<float>> array,
                                                 std::span<const int> shape, std::optional<std::span<const int>> dims,
                                                 bool inverse) {
    std::vector<std::complex<float>> out(array.begin(), array.end());
    FFT_Status = 0;
    Mixed_Radix_FFT_ND(out, shape, dims, inverse, &FFT_Status);
    return out;
}

}  // namespace odx
