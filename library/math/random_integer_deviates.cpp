/*
 * Draws counts from Poisson, binomial and negative binomial distributions, evaluates binomial
 * probabilities through Log_Gamma, and shuffles 1..n. The randomness comes from random_uniform,
 * directly or through Normal_Deviate_By_Method, so these calls advance the same sequence as the
 * continuous samplers. The two binomial samplers keep constants in file-wide records: first must
 * be true on the first call and whenever n or p changes, and n must still be passed afterwards
 * because the searches use it. Here only Negative_Binomial_Deviate clears or sets the shared error
 * state.
 */
#include "math/random_integer_deviates.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace odx {

namespace {

constexpr float smallest_normal = 1.1754944e-38f;

// Nearest integer, halves away from zero, raised to 0 when negative (or NaN) and
// held within the 32-bit range.
int rounded_count(double x) {
    const double r = std::round(x);
    if (!(r > 0.0)) return 0;
    if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(r);
}

// The starting point of the modal search: the mode r0, its probability p_r and p / (1 - p).
struct ModalSetup {
    int r0 = 0;
    float p_r = 0.0f;
    float odds = 0.0f;
};
ModalSetup modal_setup;

// pp is the probability as passed and p the smaller of pp and 1 - pp. np is kept for both groups
// because it selects the method on later calls too.
struct BtpeSetup {
    float pp = 0.0f, p = 0.0f, q = 0.0f, np = 0.0f;
    // n*p > 30
    float ffm = 0.0f, fm = 0.0f, npq = 0.0f, p1 = 0.0f, xm = 0.0f, xl = 0.0f, xr = 0.0f, c = 0.0f;
    float xll = 0.0f, xlr = 0.0f, p2 = 0.0f, p3 = 0.0f, p4 = 0.0f;
    int m = 0;
    // n*p <= 30
    float qn = 0.0f, r = 0.0f, g = 0.0f;
};
BtpeSetup btpe;

}  // namespace

// Counts how many uniforms can be multiplied before the product drops below exp(-mean). For mean
// 0.7 the limit is about 0.497: draws 0.8, 0.9, 0.5 give products 0.8, 0.72, 0.36, so the count is
// 2. Mean 0 gives limit 1 and count 0.
void Poisson_By_Products(float mean, int& count) {
    const float L = std::exp(-mean);
    if (L >= smallest_normal) {
        float c = random_uniform();
        int n = 0;
        while (c >= L) {
            ++n;
            c *= random_uniform();
        }
        count = n;
        return;
    }
    // exp(-mean) below the single-precision range: the product of uniforms would
    // never fall below it. The same test on logarithms gives the same count.
    double lc = std::log(static_cast<double>(random_uniform()));
    const double limit = -static_cast<double>(mean);
    int n = 0;
    while (lc >= limit && n < INT_MAX) {
        ++n;
        lc += std::log(static_cast<double>(random_uniform()));
    }
    count = n;
}

void Poisson_Deviate(float mean, int& count) {
    if (mean < 0.0f) {
        // A negative mean comes back truncated as the count, -2.7 as -2; the lower clamp keeps the
        // conversion to int in range.
        count = mean > static_cast<float>(INT_MIN) ? static_cast<int>(mean) : INT_MIN;
        return;
    }
    if (mean < 30.0f) {
        Poisson_By_Products(mean, count);
        return;
    }
    float z = 0.0f, x;
    if (mean < 87.0f) {
        Normal_Deviate_By_Method(2, z);
        // The square root of a Poisson count has a spread of nearly 1/2 whatever the mean, hence
        // the half z. For mean 100 in the branch below, z = 1 gives 10.5 squared less 0.33 =
        // 109.92, rounded to 110.
        const float t = std::sqrt(mean) + 0.5f * z;
        x = t * t - 0.33f;
    } else if (mean < 500.0f) {
        Normal_Deviate_By_Method(3, z);
        const float t = std::sqrt(mean) + 0.5f * z;
        x = t * t - 0.33f;
    } else {
        Normal_Deviate_By_Method(2, z);
        x = mean + z * std::sqrt(mean);
    }
    count = rounded_count(x);
}

void Poisson_Normal_Approximation(float mean, int method, int variant, int& count) {
    float z = 0.0f;
    // The normal deviate is drawn before variant is looked at, so methods 2 and 3 advance the
    // generator even when the result is 0.
    if (method == 2 || method == 3) Normal_Deviate_By_Method(method, z);
    float x;
    if (variant <= 0) {
        x = mean + z * std::sqrt(mean);
    } else if (variant == 1) {
        const float t = std::sqrt(mean) + 0.5f * z;
        x = t * t - 0.33f;
    } else {
        x = 0.0f;
    }
    count = rounded_count(x);
}

double Log_Gamma(double x) {
    // Zero and the negative integers are poles of the gamma function; 0 is returned for them.
    if (x <= 0.0 && std::fabs(x - std::trunc(x)) <= 2.2250738585072014e-308) return 0.0;
    const bool reflect = x < 0.0;
    double y = reflect ? 1.0 - x : x;
    double product = 1.0;
    // Raises the argument above 10, where the short series is accurate, using gamma(y) = gamma(y +
    // 1) / y. For x = 3 the product is 3 * 4 * ... * 10 = 1814400 and y ends at 11; gamma(11) =
    // 3628800 divided by it gives gamma(3) = 2.
    while (y <= 10.0) {
        product *= y;
        y += 1.0;
    }
    y -= 0.5;
    const double t = 1.0 / (y * y);
    constexpr double a1 = -0.04166666666554424, a2 = 0.002430554511376954, a3 = -0.0007685928044064347,
                     a4 = 0.0005660478426014386;
    double result =
        0.9189385332046727 - std::log(product) + y * (std::log(y) - 1.0 + (((a4 * t + a3) * t + a2) * t + a1) * t);
    if (reflect) result = std::log(3.141592653589793 / std::sin(3.141592653589793 * x)) - result;
    return result;
}

float Binomial_Probability(int n, float p, int r) {
    // r ln p and (n - r) ln(1 - p) are taken as 0 when their count is 0, so that
    // p = 0 and p = 1 give 0^0 = 1 rather than 0 * infinity.
    const double dp = p;
    const double lp = r != 0 ? r * std::log(dp) : 0.0;
    const double lq = (n - r) != 0 ? (n - r) * std::log(1.0 - dp) : 0.0;
    // Working with logarithms keeps large factorials from overflowing. For n = 2, p = 0.5, r = 1
    // the sum is ln 2 - 2 ln 2, giving 0.5.
    const double s = Log_Gamma(n + 1.0) - Log_Gamma(r + 1.0) + lp + lq - Log_Gamma(n - r + 1.0);
    return static_cast<float>(std::exp(s));
}

// Inverts one uniform by subtracting probabilities from the mode outwards, one step down and one
// step up in turn. For n = 4, p = 0.5 the mode 2 has 0.375; u = 0.7 leaves 0.325, count 1 takes
// 0.25, and count 3 takes another 0.25, so 3 is returned.
void Binomial_Deviate_Modal(int n, float p, bool first, int& count) {
    ModalSetup& ms = modal_setup;
    if (first) {
        // The mode; held at n where p = 1 puts (n+1)p beyond it.
        ms.r0 = std::min(static_cast<int>(static_cast<float>(n + 1) * p), n);
        ms.p_r = Binomial_Probability(n, p, ms.r0);
        ms.odds = p / (1.0f - p);
    }
    float u = random_uniform() - ms.p_r;
    if (u < 0.0f) {
        count = ms.r0;
        return;
    }
    float pd = ms.p_r, pu = ms.p_r;
    int rd = ms.r0, ru = ms.r0;
    for (;;) {
        --rd;
        if (rd >= 0) {
            // Ratio of neighbouring binomial probabilities, so Binomial_Probability is needed only
            // for the mode. The upward step uses the inverse ratio.
            pd = pd * static_cast<float>(rd + 1) / (ms.odds * static_cast<float>(n - rd));
            u -= pd;
            if (u < 0.0f) {
                count = rd;
                return;
            }
        }
        ++ru;
        if (ru <= n) {
            pu = pu * static_cast<float>(n - ru + 1) * ms.odds / static_cast<float>(ru);
            u -= pu;
            if (u < 0.0f) {
                count = ru;
                return;
            }
        }
        // Rounding can leave u >= 0 after the whole range 0..n: take the mode.
        if (rd < 0 && ru > n) {
            count = ms.r0;
            return;
        }
    }
}

void Binomial_Deviate_BTPE(int n, float p, bool first, int& count) {
    // Kachitvichyanukul and Schmeiser's triangle-parallelogram-exponential method
    // for n*p > 30, inversion below.
    BtpeSetup& b = btpe;
    if (first) {
        b.pp = p;
        // Samples the rarer outcome, which keeps p at or below 0.5; the last line of the function
        // turns the count back.
        b.p = std::min(b.pp, 1.0f - b.pp);
        b.q = 1.0f - b.p;
        b.np = static_cast<float>(n) * b.p;
        if (b.np > 30.0f) {
            b.ffm = b.np + b.p;
            b.m = static_cast<int>(b.ffm);
            b.fm = static_cast<float>(b.m);
            b.npq = b.np * b.q;
            // p1 is the half-width of the central triangle, cut to a whole number plus 0.5. For n
            // = 100, p = 0.4: npq = 24, m = 40, p1 = 7.5, so the triangle runs from xl = 33 to xr
            // = 48 around xm = 40.5.
            b.p1 = static_cast<float>(static_cast<int>(2.195f * std::sqrt(b.npq) - 4.6f * b.q)) + 0.5f;
            b.xm = b.fm + 0.5f;
            b.xl = b.xm - b.p1;
            b.xr = b.xm + b.p1;
            b.c = 0.134f + 20.5f / (15.3f + b.fm);
            float al = (b.ffm - b.xl) / (b.ffm - b.xl * b.p);
            b.xll = al * (1.0f + 0.5f * al);
            al = (b.xr - b.ffm) / (b.xr * b.q);
            b.xlr = al * (1.0f + 0.5f * al);
            // p1 to p4 are cumulative areas of triangle, parallelogram, left tail and right tail;
            // a uniform on 0..p4 therefore picks a region in proportion to its area.
            b.p2 = b.p1 * (1.0f + b.c + b.c);
            b.p3 = b.p2 + b.c / b.xll;
            b.p4 = b.p3 + b.c / b.xlr;
        } else {
            b.qn = std::pow(b.q, static_cast<float>(n));
            b.r = b.p / b.q;
            b.g = b.r * static_cast<float>(n + 1);
        }
    }
    int ix = 0;
    if (b.np > 30.0f) {
        const float p = b.p, q = b.q;
        for (;;) {
            const float u = random_uniform() * b.p4;
            float v = random_uniform();
            if (u <= b.p1) {
                // Triangle.
                ix = static_cast<int>(b.xm - b.p1 * v + u);
                break;
            }
            if (u <= b.p2) {
                // Parallelogram.
                const float x = b.xl + (u - b.p1) / b.c;
                // Rescales v to a height under the envelope, so that one comparison with
                // f(ix)/f(m) serves this region and both tails.
                v = v * b.c + 1.0f - std::fabs(b.xm - x) / b.p1;
                if (v > 1.0f || v <= 0.0f) continue;
                ix = static_cast<int>(x);
            } else if (u <= b.p3) {
                // Left exponential tail.
                ix = static_cast<int>(b.xl + std::log(v) / b.xll);
                if (ix < 0) continue;
                v = v * (u - b.p2) * b.xll;
            } else {
                // Right exponential tail.
                ix = static_cast<int>(b.xr - std::log(v) / b.xlr);
                if (ix > n) continue;
                v = v * (u - b.p3) * b.xlr;
            }
            const int k = std::abs(ix - b.m);
            // Near the mode the product is short; far out, the squeeze bounds below do not hold.
            // The squeeze is therefore reached only when npq exceeds 44.
            if (static_cast<float>(k) <= 20.0f || static_cast<float>(k) >= b.npq / 2.0f - 1.0f) {
                // Explicit evaluation of f(ix)/f(m).
                float f = 1.0f;
                const float r = p / q;
                const float g = static_cast<float>(n + 1) * r;
                if (b.m < ix) {
                    // Each factor is f(i)/f(i - 1) = (n - i + 1) p / (i q), written as g / i - r.
                    for (int i = b.m + 1; i <= ix; ++i) f *= (g / static_cast<float>(i) - r);
                } else if (b.m > ix) {
                    for (int i = ix + 1; i <= b.m; ++i) f /= (g / static_cast<float>(i) - r);
                }
                if (v <= f) break;
                continue;
            }
            // Squeeze with the normal bounds, then the final test with Stirling's series.
            const float fk = static_cast<float>(k);
            // ynorm is the normal estimate of log(f(ix)/f(m)) and amaxp bounds its error. With npq
            // = 100 and k = 25 they are -3.125 and about 0.685: v below about 0.022 is accepted,
            // above about 0.087 rejected, and only the gap goes on to the final test.
            const float amaxp = (fk / b.npq) * ((fk * (fk / 3.0f + 0.625f) + 0.16666667f) / b.npq + 0.5f);
            const float ynorm = -fk * fk / (2.0f * b.npq);
            const float alv = std::log(v);
            if (alv < ynorm - amaxp) break;
            if (alv > ynorm + amaxp) continue;
            const float x1 = static_cast<float>(ix + 1);
            const float f1 = b.fm + 1.0f;
            const float z = static_cast<float>(n + 1) - b.fm;
            const float w = static_cast<float>(n - ix + 1);
            auto S = [](float t) {
                const float t2 = t * t;
                return (13860.0f - (462.0f - (132.0f - (99.0f - 140.0f / t2) / t2) / t2) / t2) / t / 166320.0f;
            };
            const float bound = b.xm * std::log(f1 / x1) + (static_cast<float>(n - b.m) + 0.5f) * std::log(z / w) +
                                static_cast<float>(ix - b.m) * std::log(w * p / (x1 * q)) + S(f1) + S(z) + S(x1) +
                                S(w);
            if (alv - bound > 0.0f) continue;
            break;
        }
    } else {
        // Inversion from 0 upwards; a search that passes 110 starts again.
        for (;;) {
            // Starts at P(0) = qn and subtracts successive probabilities from u. For n = 4, p =
            // 0.5: qn = 0.0625, u = 0.3 leaves 0.2375, which is below P(1) = 0.25, so ix = 1. For
            // p = 0 or 1, qn is 1 and ix stays 0.
            ix = 0;
            float f = b.qn;
            float u = random_uniform();
            bool done = true;
            while (u >= f) {
                u -= f;
                ++ix;
                // Rounding can leave u above all that remains, so the search needs an end.
                if (ix > 110) {
                    done = false;
                    break;
                }
                f *= (b.g / static_cast<float>(ix) - b.r);
            }
            if (done) break;
        }
    }
    // For pp = 0.8 and n = 10, ix = 3 counts the failures and 7 is returned.
    count = b.pp > 0.5f ? n - ix : ix;
}

void Negative_Binomial_Deviate(float sk, float p, int& count) {
    Reset_Random_Error();
    if (sk <= 0.0f || p <= 0.0f || p >= 1.0f) {
        random_detail::set_error("impermissible distribution parameter values");
        return;
    }
    const float q = 1.0f - p;
    float x = 0.0f;
    float st = sk;
    if (p > 0.7f) {
        // Whole part of sk as a sum of geometric counts.
        const float v = 1.0f / std::log(p);
        const int k = static_cast<int>(st);
        for (int i = 1; i <= k; ++i) {
            float r;
            do {
                r = random_uniform();
            } while (r <= 0.0f);  // r = 0 would give an infinite log(r)
            x += static_cast<float>(static_cast<int>(v * std::log(r)));
        }
        st -= static_cast<float>(k);
    }
    // Keeps q^st from falling below the smallest normal float, where the inversion would have no
    // usable first term. For p = 0.5 the limit is about 126, so sk = 130 is refused and count
    // stays unchanged.
    if (st > -87.33655f / std::log(q)) {
        random_detail::set_error(" P Is Too Large For This Value Of Sk");
        return;
    }
    float y = std::pow(q, st);
    float g = st;
    float s = 0.0f;
    float r = random_uniform();
    // The probabilities fall to 0 before rounding lets r exceed what is left: stop there.
    while (y <= r && y > 0.0f) {
        r -= y;
        s += 1.0f;
        // Next probability from the last one, with g = st + s - 1. For sk = 2, p = 0.5 the terms
        // are 0.25, 0.25, 0.1875; r = 0.6 passes the first two and gives s = 2.
        y = y * p * g / s;
        g += 1.0f;
    }
    count = static_cast<int>(x + s + 0.5f);
}

void Random_Order(std::vector<int>& order, int n) {
    if (n < 1) return;
    if (order.size() < static_cast<std::size_t>(n)) order.resize(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) order[i - 1] = i;
    // Exchanges each place, from the last down, with a random place at or before it; places
    // already handled are not touched again.
    for (int i = n; i >= 2; --i) {
        const int j = static_cast<int>(random_uniform() * static_cast<float>(i) + 1.0f);
        // In single precision the sum above can round up to i + 1, as for i = 2 and u =
        // 0.99999994. Testing j < i leaves the element where it is then, and keeps the index
        // within the first n places.
        if (j < i) std::swap(order[i - 1], order[j - 1]);
    }
}

}  // namespace odx
