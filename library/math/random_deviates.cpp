/*
 * Produces uniform deviates from one process-wide pair of integers and turns them into normal,
 * exponential, gamma, beta, Student and related deviates. The samplers draw through
 * random_uniform, directly or through one another, so they advance a single sequence and the order
 * of calls decides the numbers. Rejection loops consume a varying number of uniforms. The gamma
 * and beta samplers keep derived constants in file-wide records: a call with first true must
 * precede calls with first false, and must be repeated when a parameter changes.
 */
#include "math/random_deviates.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/format.h"
#include "runtime/system.h"

namespace odx {

namespace {

constexpr int m1 = 2147483563;
constexpr int m2 = 2147483399;
constexpr float smallest_normal = 1.1754944e-38f;

// Saved set-ups of the samplers with a `first` argument.
struct GammaLargeSetup {
    float b = 0.0f, c = 0.0f;
};
struct GammaSmallSetup {
    float a = 0.0f, p = 0.0f, c = 0.0f, uf = 0.0f, vr = 0.0f, d = 0.0f;
};
// d is the ratio of the larger to the smaller shape and f their sum; swap records that a was the
// smaller one.
struct BetaSetup {
    bool swap = false;
    float d = 0.0f, f = 0.0f, h = 0.0f, t = 0.0f, c = 0.0f;
};
struct StudentSetup {
    int m = 0;
    float s = 0.0f, c = 0.0f, a = 0.0f, f = 0.0f, g = 0.0f;
};
// One record per sampler, not per caller: two parameter sets used in turn overwrite each other, so
// each change needs first true. Student_T_Deviate detects a new m by itself.
GammaLargeSetup gamma_large;
GammaSmallSetup gamma_small;
BetaSetup beta_setup;
StudentSetup student_setup;

// Brings any integer into 1..modulus-1.
int seed_component(int seed, int modulus) {
    // A component of 0 would stay 0 for good under multiplication, hence a range starting at 1.
    // Seed 0 gives 1; seed -1 leaves the remainder -1, is lifted to modulus - 2 and ends as
    // modulus - 1.
    long long v = static_cast<long long>(seed) % (modulus - 1);
    if (v < 0) v += modulus - 1;
    return static_cast<int>(v + 1);
}

}  // namespace

void random_detail::set_error(const std::string& message) {
    Random_Error_Flag = true;
    Random_Error_Message = message.substr(0, Random_Message_Length);
}

void Reset_Random_Error() {
    Random_Error_Flag = false;
    Random_Error_Message.clear();
}

void random_seed(int seed1, int seed2) {
    Random_Generator.s1 = seed_component(seed1, m1);
    Random_Generator.s2 = seed_component(seed2, m2);
}

std::array<int, 2> random_seeds() { return {Random_Generator.s1, Random_Generator.s2}; }

float random_uniform() {
    // Schrage's decomposition keeps both products within 32 bits.
    int& s1 = Random_Generator.s1;
    int& s2 = Random_Generator.s2;
    // m1 = 53668 * 40014 + 12211, so the next two lines yield 40014 * s1 modulo m1. From s1 =
    // 1234567890, k is 23003, the remainder 42886 and the new s1 1435150771.
    int k = s1 / 53668;
    s1 = 40014 * (s1 - k * 53668) - k * 12211;
    if (s1 < 0) s1 += m1;
    k = s2 / 52774;
    s2 = 40692 * (s2 - k * 52774) - k * 3791;
    if (s2 < 0) s2 += m2;
    // A difference below 1 is shifted up by m1 - 1, so z is never 0 and u is at least about
    // 4.66e-10.
    int z = s1 - s2;
    if (z < 1) z += m1 - 1;
    // z is in 1..m1-1; its largest values round to 1.0f in single precision.
    const float u = static_cast<float>(static_cast<double>(z) * 4.656613057391769e-10);
    return u < 1.0f ? u : 0.99999994f;
}

void Enter_Random_Seeds(int input_unit, int output_unit) {
    constexpr int size = 2;
    rt::write(rt::screen_unit, "(a,i2,a)", " Enter ", size, " integers for random no. seeds: ");
    std::vector<int> seeds(size, 0);
    const rt::IoResult r = rt::read_list(input_unit, seeds);
    if (!r.ok()) {
        rt::stop_program(1, r.end_of_file() ? "End of file while reading the random number seeds"
                                            : "Error while reading the random number seeds: " + r.message);
    }
    // The echo shows the integers as read, before random_seed maps them into the range of each
    // component.
    rt::write(output_unit, "(a,7i10)", " Random no. seeds: ", seeds);
    random_seed(seeds[0], seeds[1]);
}

void Normal_Deviate(float& x) {
    // Leva's ratio of uniforms with quadratic bounding curves.
    for (;;) {
        const float u = random_uniform();
        const float v = 1.7156f * (random_uniform() - 0.5f);
        const float xx = u - 0.449871f;
        const float y = std::fabs(v) + 0.386595f;
        const float q = xx * xx + y * (0.196f * y - 0.25472f * xx);
        // q places the point (u, v) against two curves: below 0.27597 it is surely inside the
        // acceptance region, above 0.27846 surely outside, and only the band between costs a
        // logarithm. With u = 0.5 and v = 0, q is about 0.027 and x = 0 is accepted at once.
        bool accept = q < 0.27597f;
        if (!accept) {
            if (q > 0.27846f) continue;
            accept = v * v < -4.0f * std::log(u) * u * u;
        }
        if (accept) {
            x = v / u;
            return;
        }
    }
}

// Method 2 uses exactly two uniforms and drops the sine partner of the pair; method 3 loops until
// a point is accepted, so the two advance the generator differently.
void Normal_Deviate_By_Method(int method, float& x) {
    if (method == 2) {
        // Box-Muller.
        const float u1 = random_uniform();
        const float u2 = random_uniform();
        x = std::sqrt(-2.0f * std::log(u1)) * std::cos(6.2831855f * u2);
    } else if (method == 3) {
        // Kinderman-Monahan ratio of uniforms; 0.8577639 = sqrt(2/e).
        for (;;) {
            const float u = random_uniform();
            const float v = (2.0f * random_uniform() - 1.0f) * 0.8577639f;
            if (-std::log(u) >= 0.25f * v * v / (u * u)) {
                x = v / u;
                return;
            }
        }
    }
}

void Exponential_Deviate(float& x) {
    float u;
    do {
        u = random_uniform();
    } while (u <= 0.0f);  // u = 0 would give an infinite -log(u)
    x = -std::log(u);
}

// Transforms an exponential deviate e so that P(X > x) = exp(-x^a). With a = 2, e = 4 gives 2.
void Weibull_Deviate(float a, float& x) {
    float e;
    Exponential_Deviate(e);
    x = std::pow(e, 1.0f / a);
}

// Picks a point uniformly in the unit disc; the ratio of its coordinates is the tangent of a
// uniform angle, which is Cauchy distributed. The lower bound on |y2| keeps the quotient from
// dividing by zero.
void Cauchy_Deviate(float& x) {
    float y1, y2;
    do {
        const float u1 = random_uniform();
        const float u2 = random_uniform();
        y1 = 2.0f * (u1 - 0.5f);
        y2 = 2.0f * (u2 - 0.5f);
    } while (!(std::fabs(y2) >= smallest_normal && y1 * y1 + y2 * y2 < 1.0f));
    x = y1 / y2;
}

// Shapes above and below 1 use separate saved records, so a shape that crosses 1 needs first true
// again. Shape 1 itself needs no saved constants.
void Gamma_Deviate(float s, bool first, float& x) {
    Reset_Random_Error();
    if (s <= 0.0f) {
        random_detail::set_error("Shape Parameter Value Must Be Positive");
        return;
    }
    if (s > 1.0f) {
        Gamma_Deviate_Large_Shape(s, first, x);
    } else if (s < 1.0f) {
        Gamma_Deviate_Small_Shape(s, first, x);
    } else {
        Exponential_Deviate(x);
    }
}

void Gamma_Deviate_Large_Shape(float s, bool first, float& x) {
    // Best's rejection method XG.
    Reset_Random_Error();
    if (s <= 1.0f) {
        random_detail::set_error("Impermissible Shape Parameter Value");
        return;
    }
    if (first) {
        // b is the mode of the density. When first is false, s is only range-checked: the saved b
        // and c decide the distribution.
        gamma_large.b = s - 1.0f;
        gamma_large.c = std::sqrt(3.0f * s - 0.75f);
    }
    const float b = gamma_large.b, c = gamma_large.c;
    for (;;) {
        const float u = random_uniform();
        const float w = u - u * u;
        if (w <= 0.0f) continue;  // w = 0 would divide by zero in c / sqrt(w)
        const float y = (u - 0.5f) * c / std::sqrt(w);
        const float xx = b + y;
        if (xx <= 0.0f) continue;  // xx <= 0 would give a NaN log(xx / b)
        const float v = random_uniform();
        const float z = 64.0f * w * w * w * v * v;
        // z = 0 would take log(0)
        if (z <= 0.0f || xx - 2.0f * y * y > xx * z || std::log(z) < 2.0f * (b * std::log(xx / b) - y)) {
            x = xx;
            return;
        }
    }
}

void Gamma_Deviate_Small_Shape(float s, bool first, float& x) {
    // Exponential tail above a = 1 - s, power body below it.
    Reset_Random_Error();
    if (s <= 0.0f || s >= 1.0f) {
        random_detail::set_error("Shape Parameter Value Outside Permitted Range");
        return;
    }
    if (first) {
        GammaSmallSetup& g = gamma_small;
        g.a = 1.0f - s;
        // p splits the uniform range between body and tail: s = 0.5 gives a = 0.5 and p about
        // 0.62.
        g.p = g.a / (g.a + s * std::exp(-g.a));
        if (s < smallest_normal) {
            random_detail::set_error("Shape Parameter Value Too Small");
            return;
        }
        g.c = 1.0f / s;
        // uf is the r at which the body formula gives smallest_normal; from there down the sampler
        // returns 0.
        g.uf = g.p * std::pow(smallest_normal / g.a, s);
        g.vr = 1.0f - smallest_normal;
        g.d = g.a * std::log(g.a);
    }
    const GammaSmallSetup& g = gamma_small;
    for (;;) {
        float r = random_uniform();
        if (r >= g.vr) continue;
        float xx, w;
        if (r > g.p) {
            xx = g.a - std::log((1.0f - r) / (1.0f - g.p));
            w = g.a * std::log(xx) - g.d;
        } else if (r > g.uf) {
            xx = g.a * std::pow(r / g.p, g.c);
            w = xx;
        } else {
            x = 0.0f;
            return;
        }
        r = random_uniform();
        // The exact condition is r <= exp(-w). As -log(r) >= 1 - r, a w below 1 - r is accepted at
        // once; as exp(-w) <= 1 / (1 + w), the next test rejects without a logarithm.
        if (1.0f - r <= w && r > 0.0f) {
            if (r * (w + 1.0f) >= 1.0f) continue;
            if (-std::log(r) <= w) continue;
        }
        x = xx;
        return;
    }
}

// Takes twice a gamma deviate of shape ndf / 2. An ndf below 1 fails the shape check there, and
// the flag test then leaves x alone.
void Chi_Square_Deviate(int ndf, bool first, float& x) {
    float g = x;
    Gamma_Deviate(0.5f * static_cast<float>(ndf), first, g);
    if (!Random_Error_Flag) x = 2.0f * g;
}

void Beta_Deviate(float a, float b, bool first, float& x) {
    // Log-logistic rejection (Cheng's BB and BC by the smaller shape).
    Reset_Random_Error();
    if (a <= 0.0f || b <= 0.0f) {
        random_detail::set_error("Impermissible Shape Parameter Value(s)");
        return;
    }
    BetaSetup& bs = beta_setup;
    if (first) {
        // For a = 2, b = 3: swap is true, d = 1.5, f = 5, h is about 1.528 and c about 4.528.
        bs.swap = a < b;
        const float big = std::max(a, b), small = std::min(a, b);
        bs.d = big / small;
        bs.f = big + small;
        if (small > 1.0f) {
            bs.h = std::sqrt((2.0f * big * small - bs.f) / (bs.f - 2.0f));
            bs.t = 1.0f;
        } else {
            bs.h = small;
            // t is the r at which y would reach the largest float; from there on the result is
            // taken as 1 instead of computing y. In the other case t = 1, which r never reaches.
            bs.t = 1.0f / (1.0f + std::pow(big / (3.4028235e38f * small), small));
        }
        bs.c = big + bs.h;
    }
    float value;
    for (;;) {
        const float r = random_uniform();
        float xx = random_uniform();
        const float s = r * r * xx;
        // r = 0 would give an infinite log(r / (1 - r)), s = 0 an infinite log(s)
        if (r < smallest_normal || s <= 0.0f) continue;
        if (r < bs.t) {
            xx = std::log(r / (1.0f - r)) / bs.h;
            const float y = bs.d * std::exp(xx);
            const float z = bs.c * xx + bs.f * std::log((1.0f + bs.d) / (1.0f + y)) - 1.3862944f;
            // A candidate passes when log(s) <= z. Since log(s) <= s - 1, a small s - 1 is
            // accepted directly; since log(s) >= 1 - 1/s, the next test rejects directly.
            if (s - 1.0f > z) {
                if (s - s * z > 1.0f) continue;
                if (std::log(s) > z) continue;
            }
            value = y / (1.0f + y);
        } else {
            if (4.0f * s > std::pow(1.0f + 1.0f / bs.d, bs.f)) continue;
            value = 1.0f;
        }
        break;
    }
    // The loop samples with the larger shape first, so the complement is returned when a was the
    // smaller.
    x = bs.swap ? 1.0f - value : value;
}

void Student_T_Deviate(int m, float& x) {
    // Ratio of uniforms.
    Reset_Random_Error();
    if (m < 1) {
        random_detail::set_error("Impermissible Degrees Of Freedom");
        return;
    }
    StudentSetup& st = student_setup;
    // The saved m starts at 0 and values below 1 are refused, so the first valid call derives the
    // constants. For m = 1, c = -0.5, a is about 5.657 and f about 2.828; g is set apart because
    // its formula would divide by m - 1.
    if (m != st.m) {
        st.s = static_cast<float>(m);
        st.c = -0.25f * (st.s + 1.0f);
        st.a = 4.0f / std::pow(1.0f + 1.0f / st.s, st.c);
        st.f = 16.0f / st.a;
        if (m >= 2) {
            st.g = std::pow((st.s + 1.0f) / (st.s - 1.0f), st.c) * std::sqrt(2.0f * st.s / (st.s - 1.0f));
        } else {
            st.g = 1.0f;
        }
        st.m = m;
    }
    for (;;) {
        const float r = random_uniform();
        if (r <= 0.0f) continue;  // r = 0 would divide by zero in g / r
        const float v = random_uniform();
        const float xx = (2.0f * v - 1.0f) * st.g / r;
        const float v2 = xx * xx;
        // At or below this bound the candidate is accepted without computing a power.
        if (v2 > 5.0f - st.a * r) {
            // The quick rejection r (x^2 + 3) > f holds only from 3 degrees of
            // freedom on: below, it cuts into the acceptance region near x = 0.
            if (m >= 3 && r * (v2 + 3.0f) > st.f) continue;
            if (r > std::pow(1.0f + v2 / st.s, st.c)) continue;
        }
        x = xx;
        return;
    }
}

}  // namespace odx
