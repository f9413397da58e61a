/*
 * Integer arithmetic for small problems: factorials, divisors and multiples, common prime factors
 * of integer vectors, and proportionality tests. The vector reductions first find the largest
 * magnitude, which bounds how much of the prime table must be tried, and then test each prime
 * against all components. The proportionality tests share one scheme: locate the first significant
 * component of both vectors, form their ratio there, and compare every component against it.
 */
#include "math/integer_utilities.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "math/math_state.h"

namespace odx {

int Integer_Factorial(int n) {
    // 12! = 479001600 is the last factorial that fits in 32 bits, so 0 signals a result out of
    // range. Arguments below 2, negative ones included, give 1.
    if (n > 12) return 0;
    int f = 1;
    for (int i = 2; i <= n; ++i) f *= i;
    return f;
}

float Factorial_sp(int n) {
    float f = 1.0f;
    for (int i = 2; i <= n; ++i) f *= static_cast<float>(i);
    return f;
}

double Factorial_dp(int n) {
    double f = 1.0;
    for (int i = 2; i <= n; ++i) f *= static_cast<double>(i);
    return f;
}

int Greatest_Common_Divisor(int a, int b) {
    // Widened before taking the magnitude, since the magnitude of the most negative int does not
    // fit in an int.
    std::int64_t u = std::abs(static_cast<std::int64_t>(a));
    std::int64_t v = std::abs(static_cast<std::int64_t>(b));
    if (u < v) std::swap(u, v);
    if (v == 0) return static_cast<int>(u);  // u % 0 would be an integer division by zero
    // For 12 and 18 the pair (u, v) runs through (18, 12) and (12, 6), where the remainder is 0
    // and 6 is returned.
    while (true) {
        const std::int64_t r = u % v;
        if (r == 0) return static_cast<int>(v);
        u = v;
        v = r;
    }
}

// Trial division on both numbers at once: a factor found in either enters the product once and is
// removed from each number it divides. For 12 and 18 the factors 2, 2, 3, 3 give 36.
int Least_Common_Multiple(int a, int b) {
    const int big = std::max(a, b);
    const int small = std::min(a, b);
    if (small < 2) return big;
    const int limit = static_cast<int>(std::sqrt(static_cast<float>(big))) + 1;
    // Signed 32-bit overflow would be undefined behaviour: the product is formed in 64 bits
    // (at most a * b, so it fits) and converted back at the end, which wraps modulo 2^32.
    std::int64_t product = 1;
    int c = big, d = small;
    for (int i = 2; i <= limit; ++i) {
        while (c % i == 0 || d % i == 0) {
            product *= i;
            if (c % i == 0) c /= i;
            if (d % i == 0) d /= i;
        }
    }
    // What remains of each number is 1 or a single prime, so equal remainders must count once. 14
    // and 21 give product 6 with 7 left in both, hence 42.
    product *= c;
    if (d != c) product *= d;
    return static_cast<int>(product);
}

namespace {
std::int64_t largest_magnitude(std::span<const int> v) {
    std::int64_t m = 0;
    for (int x : v) m = std::max(m, std::abs(static_cast<std::int64_t>(x)));
    return m;
}

bool divides_all(int p, std::span<const int> v) {
    return std::all_of(v.begin(), v.end(), [p](int x) { return x % p == 0; });
}
}  // namespace

// Looks for a prime dividing all components; a zero is divisible by every prime and so never rules
// one out. The primes tried run up to the first one not below the limit, or below the largest
// magnitude when no limit is given; beyond the table's end all 1000 are tried. {6,10} fails at 2,
// while {6,35} passes.
bool Coprime_Components(std::span<const int> v, std::optional<int> limit) {
    if (v.empty()) return false;
    const std::int64_t m = largest_magnitude(v);
    if (m == 1) return true;
    if (m == 0) return false;
    const std::int64_t L = limit ? static_cast<std::int64_t>(*limit) : m;
    int count = 1000;
    if (L <= Primes_Table.back()) {
        count = 1;
        while (Primes_Table[count - 1] < L) ++count;
    }
    for (int k = 0; k < count; ++k)
        if (divides_all(Primes_Table[k], v)) return false;
    return true;
}

// Divides out common primes, repeating each while it still divides everything, and keeps the
// signs: {12,-18} becomes {2,-3} with factor 6. v must not be a view of w, because w is
// overwritten first.
void Primitive_Vector_I(std::span<const int> v, std::vector<int>& w, int* factor) {
    w.assign(v.begin(), v.end());
    if (factor) *factor = 1;
    const std::int64_t m = largest_magnitude(v);
    // Leaves w a plain copy with factor 1. An all-zero vector has to stop here, as every prime
    // would divide it forever; the upper bound guarantees that the next loop finds a larger prime
    // within the table.
    if (m < 2 || m >= Primes_Table.back()) return;
    int count = 1;
    while (Primes_Table[count - 1] <= m) ++count;
    int f = 1;
    for (int k = 0; k < count; ++k) {
        const int p = Primes_Table[k];
        while (divides_all(p, w)) {
            f *= p;
            for (int& x : w) x /= p;
        }
    }
    if (factor) *factor = f;
}

namespace {
// Index of the first significant component among the first n, or -1.
template <class T, class Pred>
int first_significant(std::span<const T> a, int n, Pred significant) {
    for (int i = 0; i < n; ++i)
        if (significant(a[i])) return i;
    return -1;
}
}  // namespace

bool Proportional_Vectors_I(std::span<const int> a, std::span<const int> b, int n) {
    if (n <= 0) return true;
    auto sig = [](int c) { return c != 0; };
    const int k1 = first_significant(a, n, sig), k2 = first_significant(b, n, sig);
    // A ratio exists only if both vectors start at the same component. It also rejects a zero
    // vector paired with a non-zero one, and ensures that b[k1] is significant before it divides.
    if (k1 != k2) return false;
    if (k1 < 0) return true;  // both all zero
    const float r = static_cast<float>(a[k1]) / static_cast<float>(b[k1]);
    for (int i = 0; i < n; ++i)
        if (std::fabs(static_cast<float>(a[i]) - r * static_cast<float>(b[i])) > Math_Epsilon) return false;
    return true;
}

bool Proportional_Vectors_R(std::span<const float> a, std::span<const float> b, int n) {
    if (n <= 0) return true;
    const float eps = Math_Epsilon;
    auto sig = [eps](float c) { return std::fabs(c) > eps; };
    const int k1 = first_significant(a, n, sig), k2 = first_significant(b, n, sig);
    if (k1 != k2) return false;
    if (k1 < 0) return true;
    const float r = a[k1] / b[k1];
    // The tolerance is absolute, so it does not scale with the size of the components.
    for (int i = 0; i < n; ++i)
        if (std::fabs(a[i] - r * b[i]) > eps) return false;
    return true;
}

bool Proportional_Vectors_C(std::span<const std::complex<float>> a, std::span<const std::complex<float>> b, int n) {
    if (n <= 0) return true;
    const double eps = static_cast<double>(Math_Epsilon);
    auto modulus = [](std::complex<double> z) { return std::sqrt(z.real() * z.real() + z.imag() * z.imag()); };
    auto sig = [&](std::complex<float> c) { return modulus(std::complex<double>(c)) > eps; };
    const int k1 = first_significant(a, n, sig), k2 = first_significant(b, n, sig);
    if (k1 != k2) return false;
    if (k1 < 0) return true;
    const std::complex<double> ad(a[k1]), bd(b[k1]);
    // The ratio may be any complex number, phases included: (1, i) and (i, -1) are proportional
    // with r = -i.
    const std::complex<float> r(ad / bd);
    for (int i = 0; i < n; ++i) {
        const std::complex<float> diff = a[i] - r * b[i];
        if (modulus(std::complex<double>(diff)) > eps) return false;
    }
    return true;
}

}  // namespace odx
