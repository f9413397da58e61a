#include "reflections/mixed_radix_fft.h"

#include <cmath>
#include <new>
#include <numbers>

#include "runtime/system.h"

namespace odx {

namespace {

using cpx = std::complex<float>;

// State of one pass along one dimension: the factors of its length, the work
// arrays and the direction constants. Element j of line v lies at
// array[base(v) + j * stride].
struct Mixed_Radix_State {
    int n = 0;
    int stride = 1;
    int span = 1;
    int total = 0;
    float sign = -1.0f;  // -1 forward, +1 inverse
    std::vector<int> factors;
    int n_square = 0;  // leading square factors (mirrored at the end)
    int max_factor = 1;
    std::vector<cpx> buffer;  // max_factor entries
    std::vector<float> ck, sk;  // cos and sin of 2 pi k / p, max_factor entries
    std::vector<int> perm;      // nperm entries
    int table_factor = 0;       // odd factor the tables hold
};

std::vector<int> factorise(int length, int& n_square) {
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
    n_square = static_cast<int>(squares.size());
    std::vector<int> f = squares;
    f.insert(f.end(), middle.begin(), middle.end());
    f.insert(f.end(), squares.rbegin(), squares.rend());
    return f;
}

// Tables of cos(2 pi k/p) and sign sin(2 pi k/p), k = 0 .. p-1, by recurrence
// from the pair of k = 1.
void fill_tables(Mixed_Radix_State& st, int p) {
    if (st.table_factor == p) return;
    st.table_factor = p;
    const double a = 2.0 * std::numbers::pi / p;
    const double c1 = std::cos(a), s1 = st.sign * std::sin(a);
    double c = 1.0, s = 0.0;
    for (int k = 0; k < p; ++k) {
        st.ck[k] = static_cast<float>(c);
        st.sk[k] = static_cast<float>(s);
        const double cn = c * c1 - s * s1;
        s = s * c1 + c * s1;
        c = cn;
    }
}

cpx times_i(cpx z, float sign) { return {-sign * z.imag(), sign * z.real()}; }

// Discrete transform of the p points x[0], x[d], ..., x[(p-1) d] in place.
void point_transform(Mixed_Radix_State& st, cpx* x, std::size_t d, int p) {
    const float sign = st.sign;
    switch (p) {
        case 2: {
            const cpx a = x[0], b = x[d];
            x[0] = a + b;
            x[d] = a - b;
            return;
        }
        case 3: {
            const float s60 = sign * 0.8660254f;
            const cpx t = x[d] + x[2 * d];
            const cpx u = x[0] - 0.5f * t;
            const cpx v = times_i(x[d] - x[2 * d], 1.0f) * s60;
            x[0] += t;
            x[d] = u + v;
            x[2 * d] = u - v;
            return;
        }
        case 4: {
            const cpx a = x[0] + x[2 * d], b = x[0] - x[2 * d];
            const cpx c = x[d] + x[3 * d], e = times_i(x[d] - x[3 * d], sign);
            x[0] = a + c;
            x[d] = b + e;
            x[2 * d] = a - c;
            x[3 * d] = b - e;
            return;
        }
        case 5: {
            const float c72 = 0.309017f, s72 = sign * 0.95105654f;
            const float c2 = c72 * c72 - s72 * s72, s2 = 2.0f * c72 * s72;
            const cpx a1 = x[d] + x[4 * d], b1 = x[d] - x[4 * d];
            const cpx a2 = x[2 * d] + x[3 * d], b2 = x[2 * d] - x[3 * d];
            const cpx x0 = x[0];
            const cpx r1 = x0 + c72 * a1 + c2 * a2, i1 = times_i(s72 * b1 + s2 * b2, 1.0f);
            const cpx r2 = x0 + c2 * a1 + c72 * a2, i2 = times_i(s2 * b1 - s72 * b2, 1.0f);
            x[0] = x0 + a1 + a2;
            x[d] = r1 + i1;
            x[4 * d] = r1 - i1;
            x[2 * d] = r2 + i2;
            x[3 * d] = r2 - i2;
            return;
        }
        default: {
            // Any other odd factor: pairs of points r and p-r share a table entry.
            fill_tables(st, p);
            cpx* b = st.buffer.data();
            for (int r = 0; r < p; ++r) b[r] = x[r * d];
            cpx sum = b[0];
            for (int r = 1; r < p; ++r) sum += b[r];
            x[0] = sum;
            const int h = (p - 1) / 2;
            for (int q = 1; q <= h; ++q) {
                cpx re = b[0], im = 0.0f;
                int m = 0;
                for (int r = 1; r <= h; ++r) {
                    m += q;
                    if (m >= p) m -= p;
                    re += (b[r] + b[p - r]) * st.ck[m];
                    im += (b[r] - b[p - r]) * st.sk[m];
                }
                im = times_i(im, 1.0f);
                x[q * d] = re + im;
                x[(p - q) * d] = re - im;
            }
        }
    }
}

// Sande-Tukey butterflies over the factor list of every line, each stage
// followed by its rotation factors; the results end in digit-reversed order.
void Mixed_Radix_Butterflies(Mixed_Radix_State& st, std::span<cpx> array) {
    const std::size_t s = static_cast<std::size_t>(st.stride);
    for (int o = 0; o < st.total; o += st.span)
        for (int v = 0; v < st.stride; ++v) {
            cpx* line = array.data() + o + v;
            int kspan = st.n;
            for (const int p : st.factors) {
                const int sub = kspan / p;
                // Rotation factors exp(sign 2 pi i j q / kspan) by recurrence.
                const double step = st.sign * 2.0 * std::numbers::pi / kspan;
                const double cd = 2.0 * std::sin(0.5 * step) * std::sin(0.5 * step), sd = std::sin(step);
                double c = 1.0, sn = 0.0;
                for (int j = 0; j < sub; ++j) {
                    for (int b0 = 0; b0 < st.n; b0 += kspan) {
                        cpx* x = line + static_cast<std::size_t>(b0 + j) * s;
                        const std::size_t d = static_cast<std::size_t>(sub) * s;
                        point_transform(st, x, d, p);
                        if (j == 0) continue;
                        const cpx w{static_cast<float>(c), static_cast<float>(sn)};
                        cpx wq = w;
                        for (int q = 1; q < p; ++q) {
                            x[q * d] *= wq;
                            wq *= w;
                        }
                    }
                    const double cn = c - (cd * c + sd * sn);
                    const double sv = sd * c - cd * sn + sn;
                    const double g = 2.0 - (cn * cn + sv * sv);
                    c = cn * g;
                    sn = sv * g;
                }
                kspan = sub;
            }
        }
}

// Digit reversal in place: first the swap of the two mirrored square parts,
// then the square-free middle digits by following the cycles of their
// permutation, visited entries marked in the permutation table.
void Mixed_Radix_Permute(Mixed_Radix_State& st, std::span<cpx> array) {
    const int r = st.n_square;
    const int nf = static_cast<int>(st.factors.size());
    int sq = 1;
    for (int i = 0; i < r; ++i) sq *= st.factors[static_cast<std::size_t>(i)];
    const int mid = st.n / (sq * sq);
    const std::size_t s = static_cast<std::size_t>(st.stride);
    const auto f = [&](int i) { return st.factors[static_cast<std::size_t>(i)]; };
    // Square part: p = A (mid sq) + u sq + B, A over s1..sr and B over sr..s1,
    // both big-endian; the element goes to A' (the digits of B reversed, over
    // s1..sr) and B' (the digits of A reversed, over sr..s1).
    const auto reversed = [&](int x, bool from_first) {
        int rev = 0;
        for (int k = 0; k < r; ++k) {
            const int radix = from_first ? f(r - 1 - k) : f(k);
            rev = rev * radix + x % radix;
            x /= radix;
        }
        return rev;
    };
    // Middle part: u over m1..mt big-endian goes to u' over mt..m1 of the
    // reversed digits.
    const int nm = nf - 2 * r;
    for (int u = 1; u + 1 < mid; ++u) {
        int rest = u, rev = 0;
        for (int i = r + nm - 1; i >= r; --i) {
            const int digit = rest % f(i);
            rest /= f(i);
            rev = rev * f(i) + digit;
        }
        st.perm[static_cast<std::size_t>(u - 1)] = rev;
    }
    for (int o = 0; o < st.total; o += st.span)
        for (int v = 0; v < st.stride; ++v) {
            cpx* line = array.data() + o + v;
            const auto at = [&](int p) -> cpx& { return line[static_cast<std::size_t>(p) * s]; };
            if (r > 0)
                for (int a = 0; a < sq; ++a)
                    for (int b = 0; b < sq; ++b) {
                        const int a2 = reversed(b, false);
                        const int b2 = reversed(a, true);
                        if (a2 * sq + b2 <= a * sq + b) continue;
                        for (int u = 0; u < mid; ++u)
                            std::swap(at((a * mid + u) * sq + b), at((a2 * mid + u) * sq + b2));
                    }
            if (mid < 3) continue;
            for (int u0 = 1; u0 + 1 < mid; ++u0) {
                if (st.perm[static_cast<std::size_t>(u0 - 1)] < 0) continue;
                if (st.perm[static_cast<std::size_t>(u0 - 1)] == u0) continue;
                for (int a = 0; a < sq; ++a)
                    for (int b = 0; b < sq; ++b) {
                        cpx& hold = st.buffer[0];
                        hold = at((a * mid + u0) * sq + b);
                        int u = u0;
                        do {
                            u = st.perm[static_cast<std::size_t>(u - 1)];
                            if (u < 0) u = -u;
                            std::swap(hold, at((a * mid + u) * sq + b));
                        } while (u != u0);
                    }
                int u = u0;
                do {
                    int& e = st.perm[static_cast<std::size_t>(u - 1)];
                    const int next = e;
                    e = -next;
                    u = next;
                } while (u != u0);
            }
            for (int& e : st.perm) e = e < 0 ? -e : e;
        }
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
    int n_square = 0;
    return factorise(length, n_square);
}

void Mixed_Radix_Pass(std::span<std::complex<float>> array, int total, int length, int span, bool inverse,
                      int* status) {
    if (status) *status = 0;
    // A span that is not positive would never advance the loop over the lines: the pass
    // would run on without end, outside the array.
    if (length < 2 || span <= 0) return;
    Mixed_Radix_State st;
    st.n = length;
    st.total = total;
    st.span = span;
    st.stride = span / length;
    st.sign = inverse ? 1.0f : -1.0f;
    st.factors = factorise(length, st.n_square);
    for (int f : st.factors) st.max_factor = std::max(st.max_factor, f);
    int square_free = 1;
    for (std::size_t i = static_cast<std::size_t>(st.n_square); i + st.n_square < st.factors.size(); ++i)
        square_free *= st.factors[i];
    const int nperm = std::max(static_cast<int>(st.factors.size()) + 1, square_free - 1);
    const auto mf = static_cast<std::size_t>(st.max_factor);
    try {
        st.buffer.resize(mf);
        st.ck.resize(mf);
        st.sk.resize(mf);
    } catch (const std::bad_alloc&) {
        fail(status, 1);
        return;
    }
    Mixed_Radix_Butterflies(st, array);
    std::vector<float>().swap(st.ck);
    std::vector<float>().swap(st.sk);
    try {
        st.perm.resize(static_cast<std::size_t>(nperm));
    } catch (const std::bad_alloc&) {
        fail(status, 1);
        return;
    }
    Mixed_Radix_Permute(st, array);
}

void Mixed_Radix_FFT_ND(std::span<std::complex<float>> array, std::span<const int> shape,
                        std::optional<std::span<const int>> dims, bool inverse, int* status) {
    if (status) *status = 0;
    const int d = static_cast<int>(shape.size());
    std::vector<int> list;
    if (dims) {
        // more dimensions than dims holds would read past it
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
    // More elements than the array holds: every pass would write past its end.
    if (static_cast<std::size_t>(std::max(total, 0LL)) > array.size()) return;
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
