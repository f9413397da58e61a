/*
 * Draws large samples of Poisson, binomial and negative binomial counts and of random orderings,
 * and compares them with the theoretical distributions or their moments. The fixture reseeds the
 * shared generator before each test, so a statistical limit does not pass in one run and fail in
 * the next. Samples go from draw_counts to random_test::discrete_distance, whose result must stay
 * below random_test::ks_critical. Some tests read or set Random_Generator directly, to count
 * uniform draws or to force one particular uniform. Log_Gamma and Binomial_Probability draw
 * nothing and are checked against closed forms, the standard library and stored tables.
 */
#include "math/random_integer_deviates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "math_test_support.h"
#include "random_test_support.h"

namespace {

using namespace odx;

// With 100000 draws ks_critical gives 1.95 / sqrt(100000), about 0.0062, as the largest distance
// accepted.
constexpr int kDraws = 100000;

// A changed seed, or an extra draw inside a test, changes the samples that follow and so the
// measured distances.
class RandomIntegerDeviates : public ::testing::Test {
protected:
    void SetUp() override {
        random_seed(777, 2026);
        Reset_Random_Error();
    }
};

template <class F>
std::vector<int> draw_counts(F f, int n = kDraws) {
    std::vector<int> v;
    v.reserve(n);
    for (int i = 0; i < n; ++i) v.push_back(f());
    return v;
}

// Works with logarithms because k! and mean^k overflow long before their quotient does. The mean
// must be above 0.
double poisson_pmf(double mean, int k) { return std::exp(k * std::log(mean) - mean - std::lgamma(k + 1.0)); }
// Needs 0 < p < 1: at an end point a zero count times an infinite logarithm gives NaN, so those
// cases are tested with literal values elsewhere.
double binomial_pmf(int n, double p, int k) {
    return std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0) + k * std::log(p) +
                    (n - k) * std::log1p(-p));
}
// Here p is the factor repeated k times and sk may be fractional: for sk = 1, p = 0.6 the value at
// k = 0 is 0.4 and at k = 1 it is 0.24.
double negative_binomial_pmf(double sk, double p, int k) {
    return std::exp(std::lgamma(sk + k) - std::lgamma(sk) - std::lgamma(k + 1.0) + sk * std::log1p(-p) +
                    k * std::log(p));
}

// Uniform draws that one call takes, found by stepping a copy of the generator.
template <class F>
int draws_taken(F call) {
    const Random_Generator_State before = Random_Generator;
    call();
    const Random_Generator_State after = Random_Generator;
    // Rewind, then step one uniform at a time until both state words match the state after the
    // call.
    Random_Generator = before;
    for (int n = 0; n < 100000; ++n) {
        // The comparison comes before the step, so a call that draws nothing yields 0.
        if (Random_Generator.s1 == after.s1 && Random_Generator.s2 == after.s2) {
            Random_Generator = after;
            return n;
        }
        random_uniform();
    }
    // No match within the limit: the stream still continues from where the call left it, and -1
    // cannot equal a real number of draws.
    Random_Generator = after;
    return -1;
}

TEST_F(RandomIntegerDeviates, PoissonCountsFollowThePoissonDistribution) {
    for (float mean : {0.3f, 4.5f, 17.0f, 29.99f}) {
        const auto sample = draw_counts([&] { int k; Poisson_Deviate(mean, k); return k; });
        // The upper end lies far in the tail: mean 0.3 gives 20, mean 29.99 gives 109.
        const double d = random_test::discrete_distance(
            sample, [&](int k) { return poisson_pmf(mean, k); }, int(mean * 3 + 20));
        EXPECT_LT(d, random_test::ks_critical(sample.size())) << mean;
    }
}

TEST_F(RandomIntegerDeviates, PoissonApproximationsHaveTheRightMoments) {
    // Above 30 the counts come from normal approximations: mean and variance.
    for (float mean : {30.0f, 86.9f, 87.0f, 499.0f, 500.0f, 20000.0f}) {
        const auto sample = draw_counts([&] { int k; Poisson_Deviate(mean, k); return k; });
        double s = 0.0, s2 = 0.0;
        // Two passes: the squares are taken about the finished sample mean, which is why the
        // variance divides by n - 1.
        for (int k : sample) s += k;
        const double m = s / sample.size();
        for (int k : sample) s2 += (k - m) * (k - m);
        const double var = s2 / (sample.size() - 1);
        // Five standard errors plus 0.1 for the bias of the approximation. For mean 30 that is
        // 0.087 + 0.1.
        EXPECT_NEAR(m, mean, 5.0 * std::sqrt(mean / sample.size()) + 0.1) << mean;
        // A Poisson variance equals its mean, and the standard error of a sample variance is about
        // variance x sqrt(2 / n). For mean 30 the limit is 0.67 + 0.3.
        EXPECT_NEAR(var, mean, 5.0 * mean * std::sqrt(2.0 / sample.size()) + 0.3) << mean;
    }
}

TEST_F(RandomIntegerDeviates, PoissonMethodBoundaries) {
    int k = 99;
    EXPECT_EQ(draws_taken([&] { Poisson_Deviate(-2.7f, k); }), 0);
    // A negative mean is cut towards zero and returned without touching the generator, so -2.7
    // gives -2 and not -3.
    EXPECT_EQ(k, -2);
    Poisson_Deviate(0.0f, k);
    EXPECT_EQ(k, 0);
    // Products: one draw more than the count.
    for (int i = 0; i < 20; ++i) {
        const int n = draws_taken([&] { Poisson_Deviate(29.99f, k); });
        EXPECT_EQ(n, k + 1);
    }
    // Box-Muller takes exactly two draws; the ratio-of-uniforms generator rejects some pairs.
    int total_bm = 0, total_ru = 0;
    for (int i = 0; i < 1000; ++i) {
        total_bm += draws_taken([&] { Poisson_Deviate(30.0f, k); });
        total_ru += draws_taken([&] { Poisson_Deviate(87.0f, k); });
        EXPECT_EQ(draws_taken([&] { Poisson_Deviate(500.0f, k); }), 2);
    }
    EXPECT_EQ(total_bm, 2000);
    // 1000 calls without a rejection would take 2000 draws, so more than 2300 means that over 150
    // pairs were rejected.
    EXPECT_GT(total_ru, 2300);
}

TEST_F(RandomIntegerDeviates, PoissonByProductsEndsForLargeMeans) {
    // exp(-200) underflows in single precision; the count must still come out Poisson.
    const auto sample = draw_counts([] { int k; Poisson_By_Products(200.0f, k); return k; }, 20000);
    double s = 0.0, s2 = 0.0;
    for (int k : sample) s += k;
    const double m = s / sample.size();
    for (int k : sample) s2 += (k - m) * (k - m);
    // No extra allowance here, because the method of products is not an approximation: the limit
    // is 5 x sqrt(200 / 20000) = 0.5.
    EXPECT_NEAR(m, 200.0, 5.0 * std::sqrt(200.0 / sample.size()));
    EXPECT_NEAR(s2 / (sample.size() - 1), 200.0, 5.0 * 200.0 * std::sqrt(2.0 / sample.size()));
}

TEST_F(RandomIntegerDeviates, NormalApproximationWithoutDeviateRoundsTheMean) {
    // These method and variant pairs add no normal deviate, so the result is fixed. Mean 2.5 with
    // method 0 gives 3, 2 and 0 for variants 0, 1 and 2.
    struct Case {
        float mean;
        int method, variant, expected;
    } cases[] = {{2.5f, 0, 0, 3}, {2.5f, 0, 1, 2}, {2.5f, 0, 2, 0}, {7.4f, 1, -3, 7},
                 {0.2f, 0, 1, 0},  {40.5f, 5, 0, 41}};
    for (const auto& c : cases) {
        int k = -99;
        Poisson_Normal_Approximation(c.mean, c.method, c.variant, k);
        EXPECT_EQ(k, c.expected) << c.mean << " " << c.method << " " << c.variant;
    }
    int k;
    // Method 3 does add a deviate, so only the average can be tested: it must lie within 0.32 of
    // 400.
    const auto sample = draw_counts([&] { Poisson_Normal_Approximation(400.0f, 3, 0, k); return k; });
    double s = 0.0;
    for (int v : sample) s += v;
    EXPECT_NEAR(s / sample.size(), 400.0, 5.0 * std::sqrt(400.0 / sample.size()));
}

TEST_F(RandomIntegerDeviates, LogGammaValues) {
    EXPECT_NEAR(Log_Gamma(1.0), 0.0, 1e-14);
    EXPECT_NEAR(Log_Gamma(2.0), 0.0, 1e-14);
    EXPECT_NEAR(Log_Gamma(0.5), std::log(std::sqrt(M_PI)), 1e-13);
    // Zero and the negative integers are poles of the gamma function. Log_Gamma returns 0 there,
    // where std::lgamma would return infinity.
    EXPECT_EQ(Log_Gamma(0.0), 0.0);
    EXPECT_EQ(Log_Gamma(-3.0), 0.0);
    for (double x : {0.01, 0.3, 1.7, 3.5, 9.99, 10.0, 10.5, 27.3, 171.0, 1e4, -1.5, -3.2}) {
        // The tolerance is absolute for small values and relative for large ones: at x = 1e4 the
        // logarithm is near 82100, so 8.2e-6 is allowed.
        EXPECT_NEAR(Log_Gamma(x), std::lgamma(x), 1e-10 * std::max(1.0, std::fabs(std::lgamma(x)))) << x;
    }
}

TEST_F(RandomIntegerDeviates, LogGammaAndBinomialProbabilityAgreeWithScipy) {
    const auto lg = odx_test::read_table("log_gamma_values.txt");
    // Without a minimum size, an empty table would let the loop below pass with nothing compared.
    ASSERT_GE(lg.size(), 30u);
    for (const auto& r : lg) EXPECT_NEAR(Log_Gamma(r[0]), r[1], 1e-12 * std::max(1.0, std::fabs(r[1]))) << r[0];
    const auto bp = odx_test::read_table("binomial_probabilities.txt");
    ASSERT_GE(bp.size(), 10u);
    // Columns are n, p, k and the expected probability. The tolerance is relative, so small
    // probabilities are tested as strictly as large ones.
    for (const auto& r : bp) {
        const int n = int(r[0]), k = int(r[2]);
        EXPECT_NEAR(Binomial_Probability(n, float(r[1]), k), r[3], 1e-6 * r[3]) << n << " " << r[1] << " " << k;
    }
}

TEST_F(RandomIntegerDeviates, BinomialProbabilityValues) {
    EXPECT_FLOAT_EQ(Binomial_Probability(4, 0.5f, 2), 0.375f);
    // The reference takes double(0.3f) and not 0.3, so that both sides use the same rounded p.
    EXPECT_NEAR(Binomial_Probability(10, 0.3f, 3), binomial_pmf(10, double(0.3f), 3), 1e-6);
    // The end points of p give 0^0 = 1.
    EXPECT_FLOAT_EQ(Binomial_Probability(4, 0.0f, 0), 1.0f);
    EXPECT_FLOAT_EQ(Binomial_Probability(4, 1.0f, 4), 1.0f);
    EXPECT_FLOAT_EQ(Binomial_Probability(4, 0.0f, 1), 0.0f);
}

struct BinomialCase {
    int n;
    float p;
};

TEST_F(RandomIntegerDeviates, BinomialDeviatesFollowTheBinomialDistribution) {
    // BTPE above n p = 30 (100 x 0.4, 1000 x 0.5, 200 x 0.8 drawn for 0.2), inversion at
    // or below (60 x 0.5 is exactly 30, 100 x 0.7 is drawn as 100 x 0.3).
    const BinomialCase cases[] = {{20, 0.3f}, {100, 0.4f}, {1000, 0.5f}, {200, 0.8f},
                                  {60, 0.5f}, {100, 0.7f}, {5, 0.05f},   {400, 0.1f}};
    for (const auto& c : cases) {
        for (int method = 0; method < 2; ++method) {
            // Only the first call for a case does the set-up, and later calls reuse it. The flag
            // must start as true again for each method and each n, p pair, or the previous case's
            // constants would be used.
            bool first = true;
            const auto sample = draw_counts([&] {
                int k;
                if (method == 0) {
                    Binomial_Deviate_BTPE(c.n, c.p, first, k);
                } else {
                    Binomial_Deviate_Modal(c.n, c.p, first, k);
                }
                first = false;
                return k;
            });
            // Checked before the distance, because discrete_distance clamps its input and would
            // count a negative value as 0.
            for (int k : sample) {
                ASSERT_GE(k, 0);
                ASSERT_LE(k, c.n);
            }
            const double d = random_test::discrete_distance(
                sample, [&](int k) { return binomial_pmf(c.n, double(c.p), k); }, c.n);
            EXPECT_LT(d, random_test::ks_critical(sample.size()))
                << (method == 0 ? "BTPE " : "modal ") << c.n << " " << c.p;
        }
    }
}

TEST_F(RandomIntegerDeviates, BinomialEndPointsAndTheLastUniform) {
    int k;
    Binomial_Deviate_Modal(12, 1.0f, true, k);
    EXPECT_EQ(k, 12);
    Binomial_Deviate_Modal(12, 0.0f, true, k);
    EXPECT_EQ(k, 0);
    // The largest uniform (0.99999994) can exceed the single-precision sum of all
    // probabilities: the modal search must still end, inside 0..n.
    for (int n : {7, 50, 333}) {
        Random_Generator.s1 = 2082061899;  // steps to s1 = s2 = 1: z = m1 - 1
        Random_Generator.s2 = 1481316021;
        // Starts outside 0..n, so a call that leaves r unset fails. The state above is set anew
        // for each n because the draw advances it.
        int r = -1;
        Binomial_Deviate_Modal(n, 0.37f, true, r);
        EXPECT_GE(r, 0);
        EXPECT_LE(r, n);
    }
}

TEST_F(RandomIntegerDeviates, NegativeBinomialDeviates) {
    struct Case {
        float sk, p;
    } cases[] = {{2.5f, 0.4f}, {1.0f, 0.6f}, {3.7f, 0.8f}, {0.6f, 0.9f}};
    for (const auto& c : cases) {
        const auto sample = draw_counts([&] { int k; Negative_Binomial_Deviate(c.sk, c.p, k); return k; });
        EXPECT_FALSE(Random_Error_Flag);
        // 400 is far beyond the bulk of these cases: the largest mean is 3.7 x 0.8 / 0.2 = 14.8.
        const double d = random_test::discrete_distance(
            sample, [&](int k) { return negative_binomial_pmf(double(c.sk), double(c.p), k); }, 400);
        EXPECT_LT(d, random_test::ks_critical(sample.size())) << c.sk << " " << c.p;
    }
    // Marks the output: a refused call must leave k at 55.
    int k = 55;
    for (auto bad : {std::pair<float, float>{1.0f, 1.0f}, {0.0f, 0.5f}, {2.0f, 0.0f}}) {
        Negative_Binomial_Deviate(bad.first, bad.second, k);
        EXPECT_TRUE(Random_Error_Flag);
        EXPECT_EQ(Random_Error_Message, "impermissible distribution parameter values");
        EXPECT_EQ(k, 55);
    }
    // Both values are permitted alone, but not together. The message is compared exactly,
    // including its leading blank.
    Negative_Binomial_Deviate(100.0f, 0.6f, k);
    EXPECT_TRUE(Random_Error_Flag);
    EXPECT_EQ(Random_Error_Message, " P Is Too Large For This Value Of Sk");
    EXPECT_EQ(k, 55);
}

TEST_F(RandomIntegerDeviates, RandomOrderIsAUniformPermutation) {
    std::vector<int> order = {9, 9, 9};
    Random_Order(order, 0);
    EXPECT_EQ(order, (std::vector<int>{9, 9, 9}));
    Random_Order(order, 1);
    EXPECT_EQ(order[0], 1);
    std::map<std::vector<int>, int> seen;
    // Starts empty: Random_Order has to give the list its length.
    std::vector<int> o;
    for (int i = 0; i < 48000; ++i) {
        Random_Order(o, 4);
        seen[o]++;
    }
    // The sum below visits only orders that occurred, so a missing one would add nothing to it.
    // With all 24 present, 48000 / 24 = 2000 of each are expected.
    ASSERT_EQ(seen.size(), 24u);
    double chi2 = 0.0;
    for (const auto& [perm, count] : seen) chi2 += (count - 2000.0) * (count - 2000.0) / 2000.0;
    EXPECT_LT(chi2, 49.7);  // 23 degrees of freedom, 0.1 %
    Random_Order(o, 1000);
    std::vector<int> sorted = o;
    std::sort(sorted.begin(), sorted.end());
    // The entries count from 1, and after sorting they must be 1..1000 with no gap or repeat.
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(sorted[i], i + 1);
}

}  // namespace
