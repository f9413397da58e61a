/*
 * Evaluates Bessel functions and the error function piecewise, picking a formula by the size of
 * the argument. Orders 0 and 1 use a ratio of polynomials below 8 and a damped cosine form above;
 * higher orders are built from them by upward recurrence, or by a normalised downward recurrence
 * where the upward one is unstable. The formulas mostly work on the magnitude of x, and the sign
 * is put back at the end from the function's symmetry. No state is kept between calls.
 */
#include "math/special_functions.h"

#include <cmath>

namespace odx {

float Bessel_J0(float x) {
    const float ax = std::fabs(x);
    // J0 is about 1 - x^2 / 4 here, and 2.5e-11 is far below what a float can resolve next to 1.
    if (ax < 1.0e-5f) return 1.0f;
    if (ax < 8.0f) {
        const double y = static_cast<double>(x * x);
        const double r = 57568490574.0 +
            y * (-13362590354.0 + y * (651619640.7 + y * (-11214424.18 + y * (77392.33017 + y * (-184.9052456)))));
        const double s = 57568490411.0 +
            y * (1029532985.0 + y * (9494680.718 + y * (59272.64853 + y * (267.8532712 + y))));
        return static_cast<float>(r / s);
    }
    // z is at most 1 in this branch, so the polynomials in y = z * z stay within their range; the
    // phase shift is pi/4 and the amplitude sqrt(2 / (pi x)).
    const float z = 8.0f / ax;
    const double y = static_cast<double>(z * z);
    const float xx = ax - 0.7853982f;
    const double p0 = 1.0 + y * (-0.001098628627 + y * (2.734510407e-5 + y * (-2.073370639e-6 + y * 2.093887211e-7)));
    const double q0 = -0.01562499995 +
        y * (0.0001430488765 + y * (-6.911147651e-6 + y * (7.621095161e-7 + y * (-9.34945152e-8))));
    const double amp = static_cast<double>(std::sqrt(0.6366197f / ax));
    return static_cast<float>(amp * (static_cast<double>(std::cos(xx)) * p0 -
                                     static_cast<double>(z) * static_cast<double>(std::sin(xx)) * q0));
}

float Bessel_J1(float x) {
    const float ax = std::fabs(x);
    if (ax < 1.0e-5f) return 0.0f;
    if (ax < 8.0f) {
        const double y = static_cast<double>(x * x);
        const double r = 72362614232.0 +
            y * (-7895059235.0 + y * (242396853.1 + y * (-2972611.439 + y * (15704.4826 + y * (-30.16036606)))));
        const double s = 144725228442.0 +
            y * (2300535178.0 + y * (18583304.74 + y * (99447.43394 + y * (376.9991397 + y))));
        // r / s depends on x only through its square; the factor x makes the result odd.
        return static_cast<float>(static_cast<double>(x) * r / s);
    }
    const float z = 8.0f / ax;
    const double y = static_cast<double>(z * z);
    const float xx = ax - 2.3561945f;
    const double p1 = 1.0 + y * (0.00183105 + y * (-3.516396496e-5 + y * (2.457520174e-6 + y * (-2.40337019e-7))));
    const double q1 = 0.04687499995 +
        y * (-0.0002002690873 + y * (8.449199096e-6 + y * (-8.8228987e-7 + y * 1.05787412e-7)));
    const double amp = static_cast<double>(std::sqrt(0.6366197f / ax));
    const double v = amp * (static_cast<double>(std::cos(xx)) * p1 -
                            static_cast<double>(z) * static_cast<double>(std::sin(xx)) * q1);
    // The large-argument form was computed from ax, so the odd symmetry has to be restored by
    // hand.
    return static_cast<float>(x < 0.0f ? -v : v);
}

float Bessel_Jn(int n, float x) {
    bool negate = false;
    if (n < 0) {  // J(-n) = (-1)^n J(n)
        n = -n;
        negate = (n % 2) == 1;
    }
    float result;
    if (n == 0) {
        result = Bessel_J0(x);
    } else if (n == 1) {
        result = Bessel_J1(x);
    } else {
        const float ax = std::fabs(x);
        if (ax == 0.0f) return 0.0f;  // x = 0 would give an infinite 2 / x
        const float tox = 2.0f / ax;
        // Upward recurrence J(j+1) = (2j / x) J(j) - J(j-1) is stable only while the order stays
        // below x. For n = 3 and x = 10 it takes two turns: J2 = 0.2 J1 - J0, then J3 = 0.4 J2 -
        // J1.
        if (ax > static_cast<float>(n)) {
            float bjm = Bessel_J0(ax);
            float bj = Bessel_J1(ax);
            for (int j = 1; j < n; ++j) {
                const float bjp = static_cast<float>(j) * tox * bj - bjm;
                bjm = bj;
                bj = bjp;
            }
            result = bj;
        } else {
            // Downward recurrence starts from an arbitrary 1 at an even order m well above n: n =
            // 2 gives 2 * ((2 + 8) / 2) = 10. m must be even so that the alternating jsum picks
            // the even orders and ends on J0.
            const int m = 2 * ((n + static_cast<int>(std::sqrt(40.0f * static_cast<float>(n)))) / 2);
            bool jsum = false;
            float r = 0.0f, sum = 0.0f, bjp = 0.0f, bj = 1.0f;
            for (int j = m; j >= 1; --j) {
                const float bjm = static_cast<float>(j) * tox * bj - bjp;
                bjp = bj;
                bj = bjm;
                // All four running values shrink by the same factor, so the final ratio is
                // unaffected while overflow is avoided.
                if (std::fabs(bj) > 1.0e10f) {
                    bj *= 1.0e-10f;
                    bjp *= 1.0e-10f;
                    r *= 1.0e-10f;
                    sum *= 1.0e-10f;
                }
                if (jsum) sum += bj;
                jsum = !jsum;
                // After the shift above bjp holds order j and bj order j - 1, so the unnormalised
                // J(n) is in bjp.
                if (j == n) r = bjp;
            }
            // J0 + 2 (J2 + J4 + ...) = 1 fixes the unknown scale. bj is J0 by now and is already
            // in sum, so doubling counts it once too often.
            result = r / (2.0f * sum - bj);
        }
        if (x < 0.0f && (n % 2) == 1) result = -result;
    }
    return negate ? -result : result;
}

float Erf_sp(float x) {
    const float ax = std::fabs(x);
    const float t = x * x;
    // Computing erf directly near 0 keeps relative accuracy, which 1 - erfc would lose to
    // cancellation.
    if (ax <= 0.5f) {
        const double td = static_cast<double>(t);
        const float top = static_cast<float>(
            1.128379167095513 + td * (0.0479137145607681 + td * (0.0323076579225834 +
                                td * (-0.00133733772997339 + td * 7.7105849500132e-5))));
        const float bot = static_cast<float>(
            1.0 + td * (0.375795757275549 + td * (0.0538971687740286 + td * 0.00301048631703895)));
        return x * (top / bot);
    }
    float erfc;
    if (ax <= 4.0f) {
        const double a = static_cast<double>(ax);
        const double top = 300.459261020162 +
            a * (451.918953711873 + a * (339.320816734344 + a * (152.98928504694 + a * (43.1622272220567 +
            a * (7.21175825088309 + a * (0.564195517478974 + a * (-1.36864857382717e-7)))))));
        const double bot = 300.459260956983 +
            a * (790.950925327898 + a * (931.35409485061 + a * (638.980264465631 + a * (277.585444743988 +
            a * (77.0001529352295 + a * (12.7827273196294 + a))))));
        erfc = static_cast<float>(static_cast<double>(std::exp(-t)) * top / bot);
    } else if (ax < 5.8f) {
        const double td = static_cast<double>(t);
        const double u = 1.0 / td;
        const double top = 0.282094791773523 +
            u * (4.6580782871847 + u * (21.3688200555087 + u * (26.2370141675169 + u * 2.10144126479064)));
        const double bot = 1.0 +
            u * (18.0124575948747 + u * (99.0191814623914 + u * (187.11481179959 + u * 94.153775055546)));
        erfc = static_cast<float>(static_cast<double>(std::exp(-t)) *
                                  (static_cast<double>(0.5641896f) - top / (td * bot)) / static_cast<double>(ax));
    } else {
        // erfc is far below float resolution here; from about |x| = 4, where it is 1.5e-8, 1 -
        // erfc already rounds to 1.
        return x < 0.0f ? -1.0f : 1.0f;
    }
    const float e = 1.0f - erfc;
    return x < 0.0f ? -e : e;
}

}  // namespace odx
