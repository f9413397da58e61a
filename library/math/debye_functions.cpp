/*
 * Evaluates Debye functions, with the method chosen by order and by argument. Debye_Function_dp
 * checks the order and sign, sends orders 1 to 4 with x >= 0 to their own functions and everything
 * else to the series in DEBYEN. The four special functions share one plan: a short polynomial near
 * zero, a Chebyshev sum up to 4, and above that a leading term less an exponential tail. Success
 * leaves the error state as it was, so a caller who tests it must clear it beforehand.
 */
#include "math/debye_functions.h"

#include <cmath>

#include "math/math_state.h"

namespace odx {

const std::array<double, 12> Bernoulli_Numbers = {
    1.0 / 6.0,          -1.0 / 30.0,     1.0 / 42.0,          -1.0 / 30.0,
    5.0 / 66.0,         -691.0 / 2730.0, 7.0 / 6.0,           -3617.0 / 510.0,
    43867.0 / 798.0,    -174611.0 / 330.0, 854513.0 / 138.0,  -236364091.0 / 2730.0,
};

namespace {
constexpr double xlow = 4.2146848510894035e-8;
constexpr double xupper = 35.35050620855721;
constexpr double xlim = 708.3964185322641;
constexpr double two_pi = 6.283185307179586;
constexpr double term_cut = 2.220446049250313e-18;
constexpr double huge_single = 3.4028234663852886e38;

// Gives the index of the last coefficient above the cut, which is the n of Chebyshev_Series, not a
// count. Smaller trailing coefficients are skipped.
int number_of_terms(const std::array<double, 19>& a) {
    for (int i = 18; i >= 0; --i)
        if (std::fabs(a[i]) > term_cut) return i;
    return 0;
}

// Sum over i = nexp..1 of e^{-(i-1)x} * term(i x) / i, the tail of the integral above x.
template <class Term>
double exponential_series(double x, double expmx, Term term) {
    // The number of terms keeps i * x within xlim: x = 5 gives 141 terms, x = 20 gives 35. x must
    // be above zero.
    double rk = std::trunc(xlim / x);
    const int nexp = static_cast<int>(rk);
    double xk = rk * x;
    double sum = 0.0;
    for (int i = nexp; i >= 1; --i) {
        // Horner's scheme in expmx, from the highest term down; the caller supplies the one
        // remaining factor expmx. rk and xk follow i and i * x.
        sum = sum * expmx + term(xk) / rk;
        rk -= 1.0;
        xk -= x;
    }
    return sum;
}
}  // namespace

double Chebyshev_Series(int n, const double* a, double t) {
    if (n < 0) return 0.0;
    if (std::fabs(t) < 0.6) {
        const double tt = t + t;
        double u0 = 0.0, u1 = 0.0, u2 = 0.0;
        for (int i = n; i >= 0; --i) {
            u2 = u1;
            u1 = u0;
            u0 = tt * u1 + a[i] - u2;
        }
        // Taking half the difference is what gives a[0] its weight of one half: for n = 0 the
        // result is a[0] / 2.
        return (u0 - u2) / 2.0;
    }
    double d1 = 0.0, d2 = 0.0, u1 = 0.0, u2 = 0.0;
    if (t > 0.0) {
        // Twice t - 1, subtracted in two halves to keep digits near t = 1. At t = 1 tt is 0 and
        // the loop simply adds up the coefficients.
        const double tt = ((t - 0.5) - 0.5) * 2.0;
        for (int i = n; i >= 0; --i) {
            d2 = d1;
            u2 = u1;
            d1 = tt * u2 + a[i] + d2;
            u1 = d1 + u2;
        }
        return (d1 + d2) / 2.0;
    }
    // The mirrored form for the other end, with twice t + 1, which is small near t = -1.
    const double tt = ((t + 0.5) + 0.5) * 2.0;
    for (int i = n; i >= 0; --i) {
        d2 = d1;
        u2 = u1;
        d1 = tt * u2 + a[i] - d2;
        u1 = d1 - u2;
    }
    return (d1 - d2) / 2.0;
}

double DEBYE1(double x) {
    if (x < 0.0) {
        Set_Math_Error("DEBYE1 doesn't work with negative Argument");
        return 0.0;
    }
    if (x <= 4.0) {
        if (x < xlow) return ((x - 9.0) * x + 36.0) / 36.0;
        // Maps x from 0 to 4 onto t from -1 to 1: x = 2 gives t = -0.5. The table covers only the
        // part even in x, so the odd term x / 4 is subtracted separately.
        const double t = ((x * x / 8.0) - 0.5) - 0.5;
        return Chebyshev_Series(number_of_terms(ADEB1), ADEB1.data(), t) - x / 4.0;
    }
    // The value with the integral taken to infinity; the part beyond x is subtracted below, or
    // dropped once x reaches xlim.
    const double lead = 1.0 / (x * 0.6079271018540267);
    if (x >= xlim) return lead;
    const double expmx = std::exp(-x);
    double sum;
    if (x > xupper)
        sum = 1.0 + 1.0 / x;
    else
        sum = exponential_series(x, expmx, [](double xk) { return 1.0 + 1.0 / xk; });
    return lead - sum * expmx;
}

double DEBYE2(double x) {
    if (x < 0.0) {
        Set_Math_Error("DEBYE2 doesn't work with negative Argument");
        return 0.0;
    }
    if (x <= 4.0) {
        if (x < xlow) return ((x - 8.0) * x + 24.0) / 24.0;
        const double t = ((x * x / 8.0) - 0.5) - 0.5;
        return Chebyshev_Series(number_of_terms(ADEB2), ADEB2.data(), t) - x / 3.0;
    }
    // The lead falls as 1 / x^2, so it is taken as 0 here without forming x * x. DEBYE3 and DEBYE4
    // have the same exit for their higher powers.
    if (x > 1.4700100144297856e154) return 0.0;
    const double lead = 4.808227612638377 / (x * x);
    if (x >= xlim) return lead;
    const double expmx = std::exp(-x);
    double sum;
    if (x > xupper)
        sum = ((x + 2.0) * x + 2.0) / (x * x);
    else
        sum = exponential_series(x, expmx, [](double xk) { return 1.0 + 2.0 / xk + 2.0 / (xk * xk); });
    return lead - 2.0 * sum * expmx;
}

double DEBYE3(double x) {
    if (x < 0.0) {
        Set_Math_Error("DEBYE3 doesn't work with negative Argument");
        return 0.0;
    }
    if (x <= 4.0) {
        if (x < xlow) return ((x - 7.5) * x + 20.0) / 20.0;
        const double t = ((x * x / 8.0) - 0.5) - 0.5;
        return Chebyshev_Series(number_of_terms(ADEB3), ADEB3.data(), t) - 0.375 * x;
    }
    if (x > 9.566689641864409e102) return 0.0;
    const double lead = 1.0 / (x * x * x * 0.05132991127342167);
    if (x >= xlim) return lead;
    const double expmx = std::exp(-x);
    double sum;
    if (x > xupper)
        sum = (((x + 3.0) * x + 6.0) * x + 6.0) / (x * x * x);
    else
        sum = exponential_series(x, expmx,
                                 [](double xk) { return ((6.0 / xk + 6.0) / xk + 3.0) / xk + 1.0; });
    return lead - 3.0 * sum * expmx;
}

double DEBYE4(double x) {
    if (x < 0.0) {
        Set_Math_Error("DEBYE4 doesn't work with negative Argument");
        return 0.0;
    }
    if (x <= 4.0) {
        if (x < xlow) return ((2.5 * x - 18.0) * x + 45.0) / 45.0;
        const double t = ((x * x / 8.0) - 0.5) - 0.5;
        return Chebyshev_Series(number_of_terms(ADEB4), ADEB4.data(), t) - 2.0 * x / 5.0;
    }
    if (x > 2.586240004747969e77) return 0.0;
    const double x2 = x * x;
    const double lead = 99.54506449376352 / (x2 * x2);
    if (x >= xlim) return lead;
    const double expmx = std::exp(-x);
    double sum;
    if (x > xupper)
        sum = ((((x + 4.0) * x + 12.0) * x + 24.0) * x + 24.0) / (x2 * x2);
    else
        sum = exponential_series(x, expmx, [](double xk) {
            // Nested division avoids forming the fourth power of xk.
            return (((24.0 / xk + 24.0) / xk + 12.0) / xk + 4.0) / xk + 1.0;
        });
    return lead - 4.0 * sum * expmx;
}

double DEBYEN(int n, double x) {
    if (std::fabs(x) > two_pi) {
        Set_Math_Error("The absolute value of argument for DEBYEN was greater than 2PI ");
        return 0.0;
    }
    double sum = 0.0;
    for (int k = 1; k <= 12; ++k) {
        const int k2 = 2 * k;
        // The factorial is built in double because it reaches 24!, far beyond an int.
        double fact = 1.0;
        for (int i = 2; i <= k2; ++i) fact *= static_cast<double>(i);
        // Even powers only, so the sign of x matters just in the linear term below. For n = 1, x =
        // 1 the first term is (1/6) / (3 * 2) = 1/36, and the result is about 1 - 0.25 + 0.0275 =
        // 0.7775.
        sum += std::pow(x, k2) * Bernoulli_Numbers[k - 1] / (static_cast<double>(n + k2) * fact);
    }
    const double dn = static_cast<double>(n);
    return 1.0 - x * dn / (2.0 * dn + 2.0) + dn * sum;
}

double Debye_Function_dp(int n, double x) {
    if (n <= 0) {
        Set_Math_Error("The order for Debye function was ZERO!");
        return 0.0;
    }
    if (x < 0.0) {
        if (std::fabs(x) > two_pi) {
            Set_Math_Error("The argument is negative and less than 2Pi");
            return 0.0;
        }
        // Negative arguments take the series for every order, since DEBYE1 to DEBYE4 reject them.
        return DEBYEN(n, x);
    }
    switch (n) {
        case 1: return DEBYE1(x);
        case 2: return DEBYE2(x);
        case 3: return DEBYE3(x);
        case 4: return DEBYE4(x);
        default: break;
    }
    if (x > two_pi) {
        Set_Math_Error("The argument was greater then 2Pi and the order >= 5!");
        return 0.0;
    }
    return DEBYEN(n, x);
}

float Debye_Function_sp(int n, float x) {
    const double v = Debye_Function_dp(n, static_cast<double>(x));
    // Compared in double before narrowing, because converting a double outside the float range is
    // undefined.
    if (v > huge_single) {
        Set_Math_Error("The value is greater than huge value for real case! in Debye Function");
        return 0.0f;
    }
    return static_cast<float>(v);
}

}  // namespace odx
