/*
 * Draws random values whose distributions need a costly set-up, and uses the flag first to
 * separate that set-up from the sampling. With first true the parameters are checked and the
 * constants computed; with first false the stored ones are reused. The two scalar generators keep
 * one set-up apiece at file scope, so a new set-up replaces the old one for every caller, while
 * the vector generator leaves its factor in the caller's array. The von Mises set-up gets its
 * interval probabilities from Exp_Cos_Integral.
 */
#include "math/random_multivariate_deviates.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace odx {

namespace {

constexpr float smallest_normal = 1.1754944e-38f;

// d, e and c give half the log density relative to its peak, used in the acceptance test; a bounds
// the numerator of the candidate ratio.
struct InverseGaussianSetup {
    float a = 0.0f, c = 0.0f, d = 0.0f, e = 0.0f;
};
InverseGaussianSetup inverse_gaussian;

int multivariate_two_n = 0;  // saved with the factor's set-up

// Interval j runs from theta[j - 1] to theta[j] and is chosen with probability p[j]; 21 slots fit
// the largest accepted nk, 20.
struct VonMisesSetup {
    int nk = 0;
    std::array<float, 21> p{};      // p[1..20]
    std::array<float, 21> theta{};  // theta[0..20]
};
VonMisesSetup von_mises;

}  // namespace

void Inverse_Gaussian_Deviate(float h, float b, bool first, float& x) {
    // Ratio-of-uniforms method.
    Reset_Random_Error();
    if (h < 0.0f || b <= 0.0f) {
        random_detail::set_error("Impermissible Distribution Parameter Values");
        return;
    }
    InverseGaussianSetup& s = inverse_gaussian;
    if (first) {
        if (h > 4.6116857e18f * b) {
            random_detail::set_error("The Ratio H:B Is Too Small");
            return;
        }
        float e = b * b;
        float d = h + 1.0f;
        const float ym = (std::sqrt(d * d + e) - d) / b;
        // ym becomes 0 when b * b is lost beside d * d: with h = 1 and b = 1e-5, 4 + 1e-10 rounds
        // to 4. The lines below divide by ym.
        if (ym < smallest_normal) {
            random_detail::set_error("The Value Of B Is Too Small");
            return;
        }
        d = h - 1.0f;
        const float xm = (d + std::sqrt(d * d + e)) / b;
        d = 0.5f * d;
        e = -0.25f * b;
        const float r = xm + 1.0f / xm;
        const float w = xm * ym;
        const float a = std::pow(w, -0.5f * h) * std::sqrt(xm / ym) * std::exp(-e * (r - ym - 1.0f / ym));
        if (a < smallest_normal) {
            random_detail::set_error("The Value Of H Is Too Large");
            return;
        }
        // Stored only after the last check, so a rejected set-up leaves the previous constants in
        // place. With h = 1 and b = 1, xm = 1, d = 0, e = -0.25 and c = 0.5, which puts the
        // acceptance bound at log 1 = 0 for xx = xm.
        s.a = a;
        s.c = -d * std::log(xm) - e * r;
        s.d = d;
        s.e = e;
    }
    for (;;) {
        const float r1 = random_uniform();
        if (r1 <= 0.0f) continue;  // r1 = 0 would divide by zero in r2 / r1
        const float r2 = random_uniform();
        const float xx = s.a * r2 / r1;
        if (xx <= 0.0f) continue;  // xx <= 0 would give a NaN log(xx)
        if (std::log(r1) < s.d * std::log(xx) + s.e * (xx + 1.0f / xx) + s.c) {
            x = xx;
            return;
        }
    }
}

void Multivariate_Normal_Deviate(int n, const std::vector<float>& mean, const std::vector<float>& covariance,
                                 std::vector<float>& factor, bool first, std::vector<float>& x, int& status) {
    Reset_Random_Error();
    if (n <= 0) {
        random_detail::set_error("Size Of Vector Is Non Positive");
        return;
    }
    const std::size_t packed = static_cast<std::size_t>(n) * static_cast<std::size_t>(n + 1) / 2;
    if (mean.size() < static_cast<std::size_t>(n)) {
        status = 1;
        return;
    }
    // 1-based packed positions.
    auto cov = [&](int i, int j) { return covariance[static_cast<std::size_t>(j) * (j - 1) / 2 + i - 1]; };
    // With n = 3, cov(2, 3) sits at 3 * 2 / 2 + 2 - 1 = 4 and F(3, 2) at 1 * 4 / 2 + 3 - 1 = 4. (j
    // - 1)(2n - j) is even for any j, so the halving is exact.
    auto F = [&](int i, int j) -> float& {
        return factor[static_cast<std::size_t>(j - 1) * (2 * n - j) / 2 + static_cast<std::size_t>(i) - 1];
    };
    if (first) {
        if (covariance.size() < packed) {
            status = 1;
            return;
        }
        if (factor.size() < packed) factor.resize(packed);
        multivariate_two_n = 2 * n;
        // Set ahead of the work so that the early returns on a negative pivot report failure.
        status = 1;
        if (cov(1, 1) < 0.0f) return;
        F(1, 1) = std::sqrt(cov(1, 1));
        // A zero pivot belongs to a component without variance: its column of the
        // factor is zero instead of a division by zero.
        const float inv11 = F(1, 1) > 0.0f ? 1.0f / F(1, 1) : 0.0f;
        for (int j = 2; j <= n; ++j) F(j, 1) = cov(1, j) * inv11;
        // Column i needs columns 1 to i - 1 finished. Covariance {4, 2, 5} with n = 2 gives F(1,
        // 1) = 2, F(2, 1) = 1, v = 5 - 1 = 4 and F(2, 2) = 2.
        for (int i = 2; i <= n; ++i) {
            float v = cov(i, i);
            for (int m = 1; m < i; ++m) v -= F(i, m) * F(i, m);
            if (v < 0.0f) return;
            F(i, i) = std::sqrt(v);
            const float inv = F(i, i) > 0.0f ? 1.0f / F(i, i) : 0.0f;
            for (int j = i + 1; j <= n; ++j) {
                float t = cov(i, j);
                for (int m = 1; m < i; ++m) t -= F(i, m) * F(j, m);
                F(j, i) = t * inv;
            }
        }
        status = 0;
    } else if (factor.size() < packed) {
        status = 1;
        return;
    }
    x.assign(mean.begin(), mean.begin() + n);
    for (int j = 1; j <= n; ++j) {
        float y;
        Normal_Deviate(y);
        for (int i = j; i <= n; ++i) x[static_cast<std::size_t>(i) - 1] += F(i, j) * y;
    }
    status = 0;
}

void Exp_Cos_Integral(float a, float b, float& result, double k) {
    static constexpr double xg[3] = {0.238619186083197, 0.661209386466265, 0.932469514203152};
    static constexpr double wg[3] = {0.467913934572691, 0.360761573048139, 0.17132449237917};
    // The nodes lie in pairs around mid, so three abscissas serve six points. For k = 0 the paired
    // weights add up to 2 and the result is b - a.
    const double mid = 0.5 * (static_cast<double>(a) + b);
    const double half = 0.5 * (static_cast<double>(b) - a);
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        sum += wg[i] * (std::exp(k * std::cos(mid + xg[i] * half)) + std::exp(k * std::cos(mid - xg[i] * half)));
    }
    result = static_cast<float>(half * sum);
}

void random_von_Mises(float k, bool first, float& angle) {
    // Forsythe-von Neumann comparisons on intervals over which k cos t falls by 1.
    Reset_Random_Error();
    VonMisesSetup& vm = von_mises;
    if (first) {
        if (k < 0.0f) {
            random_detail::set_error("Error in argument k for random_von_Mises");
            return;
        }
        // For k = 1.2, nk is 3 and the bounds are acos(1 - 1/1.2), acos(1 - 2/1.2) and pi. An
        // index below nk is at most 2k, which keeps the acos argument at or above -1.
        const int nk = static_cast<int>(k + k + 1.0f);
        if (nk > 20) {
            random_detail::set_error("Error in argument k for random_von_Mises");
            return;
        }
        vm.theta[0] = 0.0f;
        if (k > 0.5f) {
            vm.nk = nk;
            float sum = 0.0f;
            for (int j = 1; j <= nk; ++j) {
                vm.theta[j] = j < nk ? std::acos(1.0f - static_cast<float>(j) / k) : 3.1415927f;
                Exp_Cos_Integral(vm.theta[j - 1], vm.theta[j], vm.p[j], k);
                sum += vm.p[j];
            }
            for (int j = 1; j <= nk; ++j) vm.p[j] /= sum;
        } else {
            vm.nk = 1;
            vm.p[1] = 1.0f;
            vm.theta[1] = 3.1415927f;
        }
    }
    if (vm.nk < 1) {
        // No set-up was ever made: the one-interval form serves k <= 0.5.
        vm.nk = 1;
        vm.p[1] = 1.0f;
        vm.theta[1] = 3.1415927f;
    }
    // Interval; rounding in the normalised probabilities can carry r past the
    // last one, which is then taken.
    float r = random_uniform();
    int j = 1;
    // r ends as minus the unused part of p[j]. With p[1] = 0.5, p[2] = 0.3 and r = 0.7 it ends at
    // -0.1, and 0.1 / 0.3 is then the position within interval 2, without a second draw.
    for (j = 1; j <= vm.nk; ++j) {
        r -= vm.p[j];
        if (r < 0.0f) break;
    }
    if (j > vm.nk) {
        j = vm.nk;
        r = -vm.p[j];  // the upper end of the last interval
    }
    r = -r / vm.p[j];
    float th, rlast;
    for (;;) {
        th = vm.theta[j - 1] + r * (vm.theta[j] - vm.theta[j - 1]);
        // lambda rises from 0 to at most 1 across interval j. The run of falling uniforms has an
        // odd count with probability exp(-lambda), so odd accepts th; even tries a new th in the
        // same interval, whose choice was already weighted by p.
        const float lambda = k - static_cast<float>(j) + 1.0f - k * std::cos(th);
        int count = 1;
        rlast = lambda;
        for (;;) {
            r = random_uniform();
            if (r > rlast) break;
            ++count;
            rlast = r;
        }
        if (count % 2 == 1) break;
        r = random_uniform();
    }
    // Given r > rlast, the rescaled r is again uniform between 0 and 1, so it can also decide the
    // sign of the angle.
    const float t = (r - rlast) / (1.0f - rlast) - 0.5f;
    angle = t >= 0.0f ? th : -th;
}

}  // namespace odx
