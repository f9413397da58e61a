/*
 * Computes forward and inverse discrete Fourier transforms of single-precision complex data whose
 * length is a power of two from 2 to 2^20. Both public functions check the length, then call
 * transform, which splits the data into 1-based real and imaginary arrays, runs split_radix and
 * copies the result back. The inverse reuses the forward kernel by conjugating before and after
 * it.
 */
#include <cmath>
#include <numbers>

#include "reflections/fourier_transforms.h"

namespace odx {

namespace {

// Exponent k of n = 2^k, 1 <= k <= 20; 0 when n is no such power.
int power_of_two(std::size_t n) {
    if (n == 2) return 1;
    for (int k = 2; k <= 20; ++k)
        if (n == (std::size_t{1} << k)) return k;
    // Length 1 also ends here and is treated as unsupported.
    return 0;
}

// Only "INV" in capitals, with or without trailing blanks, selects the inverse; no mode or any
// other text means forward.
bool inverse_mode(std::optional<std::string_view> mode) {
    if (!mode) return false;
    std::string_view m = *mode;
    while (!m.empty() && m.back() == ' ') m.remove_suffix(1);  // back() of an empty text would read before it
    return m == "INV";
}

// Complex split-radix transform (L-shaped butterflies) of x + i y, 1-based
// arrays of n = 2^m points, exponent -2 pi i jk/n.
void split_radix(float* x, float* y, int n, int m) {
    int n2 = 2 * n;
    // Block length n2 starts at n and halves down to 4, which takes m-1 stages; length 2 is left
    // to the loop below.
    for (int k = 1; k <= m - 1; ++k) {
        n2 /= 2;
        const int n4 = n2 / 4;
        const double e = 2.0 * std::numbers::pi / n2;
        for (int j = 1; j <= n4; ++j) {
            const double a = (j - 1) * e;
            const float cc1 = static_cast<float>(std::cos(a));
            const float ss1 = static_cast<float>(std::sin(a));
            const float cc3 = static_cast<float>(std::cos(3.0 * a));
            const float ss3 = static_cast<float>(std::sin(3.0 * a));
            int is = j;
            int id = 2 * n2;
            // Only some blocks need a butterfly of this length, because each split leaves one half
            // and two quarters. For n = 16 and n2 = 4 the starts are 1 and 9 with step 8, then 13.
            while (is < n) {
                for (int i0 = is; i0 <= n - 1; i0 += id) {
                    const int i1 = i0 + n4;
                    const int i2 = i1 + n4;
                    const int i3 = i2 + n4;
                    // The differences must be saved before the sums overwrite the same elements.
                    float r1 = x[i0] - x[i2];
                    x[i0] += x[i2];
                    float r2 = x[i1] - x[i3];
                    x[i1] += x[i3];
                    const float s1 = y[i0] - y[i2];
                    y[i0] += y[i2];
                    float s2 = y[i1] - y[i3];
                    y[i1] += y[i3];
                    const float s3 = r1 - s2;
                    r1 += s2;
                    s2 = r2 - s1;
                    r2 += s1;
                    // The third quarter is turned by angle a and the fourth by 3a, each becoming
                    // its own quarter-length transform.
                    x[i2] = r1 * cc1 - s2 * ss1;
                    y[i2] = -s2 * cc1 - r1 * ss1;
                    x[i3] = s3 * cc3 + r2 * ss3;
                    y[i3] = r2 * cc3 - s3 * ss3;
                }
                is = 2 * id - n2 + j;
                id *= 4;
            }
        }
    }
    // Length-2 butterflies.
    int is = 1;
    int id = 4;
    // For n = 8 the pairs start at 1, 5 and 7; elements 3 and 4 were finished by the length-4
    // stage.
    while (is < n) {
        for (int i0 = is; i0 <= n; i0 += id) {
            const int i1 = i0 + 1;
            float r1 = x[i0];
            x[i0] = r1 + x[i1];
            x[i1] = r1 - x[i1];
            r1 = y[i0];
            y[i0] = r1 + y[i1];
            y[i1] = r1 - y[i1];
        }
        is = 2 * id - 1;
        id *= 4;
    }
    // Bit reversal.
    int j = 1;
    // j follows i with its bits reversed, for n = 8 as 1, 5, 3, 7, 2, 6, 4, and i < j swaps each
    // pair once. Stopping at n-1 is essential: with j = n, k would reach 0 and the inner loop
    // would never end.
    for (int i = 1; i <= n - 1; ++i) {
        if (i < j) {
            std::swap(x[j], x[i]);
            std::swap(y[j], y[i]);
        }
        int k = n / 2;
        while (k < j) {
            j -= k;
            k /= 2;
        }
        j += k;
    }
}

void transform(std::span<std::complex<float>> a, int k, bool inverse) {
    const int n = static_cast<int>(a.size());
    std::vector<float> x(static_cast<std::size_t>(n) + 1), y(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i < n; ++i) {
        x[i + 1] = a[i].real();
        y[i + 1] = inverse ? -a[i].imag() : a[i].imag();
    }
    split_radix(x.data(), y.data(), n, k);
    if (inverse) {
        // Only the inverse is scaled, so a forward transform followed by an inverse one returns
        // the input up to rounding. The minus sign below is the second conjugation.
        const float s = 1.0f / static_cast<float>(n);
        for (int i = 1; i <= n; ++i) {
            x[i] *= s;
            y[i] *= -s;
        }
    }
    for (int i = 0; i < n; ++i) a[i] = {x[i + 1], y[i + 1]};
}

}  // namespace

void Split_Radix_FFT_In_Place(std::span<std::complex<float>> array, std::optional<std::string_view> mode,
                              int* error) {
    const int k = power_of_two(array.size());
    // The error pointer may be null; an unsupported length leaves the array as it was.
    if (error) *error = k == 0 ? 1 : 0;
    if (k == 0) return;
    transform(array, k, inverse_mode(mode));
}

std::vector<std::complex<float>> Split_Radix_FFT(std::span<const std::complex<float>> array,
                                                 std::optional<std::string_view> mode) {
    std::vector<std::complex<float>> out(array.begin(), array.end());
    const int k = power_of_two(out.size());
    // An unsupported length returns an unchanged copy with no other signal, so callers must check
    // the length themselves.
    if (k != 0) transform(out, k, inverse_mode(mode));
    return out;
}

}  // namespace odx
