/*
 * Tests von Mises angles, multivariate normal vectors and inverse Gaussian deviates, together with
 * the integral Exp_Cos_Integral. Samples are compared with distribution functions that NumericCdf
 * integrates from unnormalised densities, or with their expected means and covariances. The
 * generators work in two stages: a call with the first flag true does the set-up, and calls with
 * it false reuse that set-up. The multivariate normal keeps its set-up in the caller's factor
 * array, while the other two take no such argument. Failures must leave the outputs, and any
 * earlier set-up, as they were.
 */
#include "math/random_multivariate_deviates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "random_test_support.h"

namespace {

using namespace odx;

constexpr int kDraws = 100000;

// Fixed seeds make the samples repeatable, and clearing the error state keeps a failure provoked
// in one test from showing up in the next.
class RandomMultivariate : public ::testing::Test {
protected:
    void SetUp() override {
        random_seed(55555, 4242);
        Reset_Random_Error();
    }
};

TEST_F(RandomMultivariate, VonMisesAnglesFollowTheirDistribution) {
    // k = 0 is the uniform case, and 9.5 lies just below the refused value 10.
    for (float k : {0.0f, 0.3f, 0.5f, 0.8f, 2.0f, 5.0f, 9.5f}) {
        std::vector<double> sample;
        sample.reserve(kDraws);
        bool first = true;
        for (int i = 0; i < kDraws; ++i) {
            float a;
            random_von_Mises(k, first, a);
            first = false;
            // The bounds are pi rounded to single precision, which is slightly above M_PI.
            // NumericCdf returns 1 for such an angle.
            ASSERT_GE(a, -3.1415927f);
            ASSERT_LE(a, 3.1415927f);
            sample.push_back(a);
        }
        EXPECT_FALSE(Random_Error_Flag) << k;
        // The constant 1 / (2 pi I0(k)) can be left out, because NumericCdf divides by its own
        // total.
        const random_test::NumericCdf cdf([&](double t) { return std::exp(double(k) * std::cos(t)); }, -M_PI, M_PI);
        EXPECT_LT(random_test::ks_distance(sample, cdf), random_test::ks_critical(sample.size())) << k;
    }
}

TEST_F(RandomMultivariate, VonMisesRejectsConcentrationsOutsideItsTables) {
    for (float k : {-0.1f, 10.0f}) {
        // A refused call must not write the angle, so 7 has to survive.
        float a = 7.0f;
        random_von_Mises(k, true, a);
        EXPECT_TRUE(Random_Error_Flag) << k;
        EXPECT_EQ(Random_Error_Message, "Error in argument k for random_von_Mises");
        EXPECT_EQ(a, 7.0f);
    }
}

TEST_F(RandomMultivariate, VonMisesLargestUniformStaysInTheLastInterval) {
    // For these k the single-precision interval probabilities sum to less than the
    // largest uniform 0.99999994, so the interval search passes all of them.
    for (float k : {0.86f, 0.92f, 1.06f, 1.19f, 1.42f, 1.55f}) {
        float a = 0.0f;
        // This call also draws an angle and so moves the generator. The state can therefore only
        // be forced after it.
        random_von_Mises(k, true, a);  // set-up
        Random_Generator.s1 = 2082061899;  // steps to s1 = s2 = 1: z = m1 - 1
        Random_Generator.s2 = 1481316021;
        // Lies outside [-pi, pi], so an angle that is not written fails the last check.
        a = 99.0f;
        random_von_Mises(k, false, a);
        EXPECT_FALSE(Random_Error_Flag) << k;
        EXPECT_TRUE(std::isfinite(a)) << k;
        EXPECT_LE(std::fabs(a), 3.1415927f) << k;
    }
}

TEST_F(RandomMultivariate, ExpCosIntegral) {
    float r;
    // With k = 0 the integrand is 1 and the integral is the length of the interval.
    Exp_Cos_Integral(0.0f, 3.1415927f, r, 0.0);
    EXPECT_NEAR(r, 3.1415927f, 2e-6f);
    for (double k : {0.5, 1.0, 3.0}) {
        // Over [0, pi] the integral is pi I0(k); the six-point rule is good to a few 1e-7 here.
        Exp_Cos_Integral(0.0f, 3.1415927f, r, k);
        const double ref = M_PI * std::cyl_bessel_i(0.0, k);
        EXPECT_NEAR(r, ref, 2e-3 * ref) << k;
        // Short intervals, as the von Mises set-up uses them, are exact to single precision.
        Exp_Cos_Integral(0.2f, 0.5f, r, k);
        // Reference by Simpson's rule with weights 1, 4, 2, ..., 4, 1 and step 0.3 / n. The number
        // of steps n must be even.
        double simpson = 0.0;
        const int n = 2000;
        for (int i = 0; i <= n; ++i) {
            const double t = 0.2 + 0.3 * i / n;
            const double w = (i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0);
            simpson += w * std::exp(k * std::cos(t));
        }
        simpson *= 0.3 / n / 3.0;
        EXPECT_NEAR(r, simpson, 1e-6 * simpson) << k;
    }
}

// Packed upper triangle by columns from a full symmetric matrix.
std::vector<float> pack(const std::vector<std::vector<float>>& c) {
    std::vector<float> p;
    const int n = int(c.size());
    // A 3 x 3 matrix is stored as c00, c01, c11, c02, c12, c22. The matrix of the next test
    // becomes 4, 1.2, 2, -0.8, 0.5, 1.5.
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i) p.push_back(c[i][j]);
    return p;
}

TEST_F(RandomMultivariate, MultivariateNormalHasTheGivenMeanAndCovariance) {
    const std::vector<std::vector<float>> c = {{4.0f, 1.2f, -0.8f}, {1.2f, 2.0f, 0.5f}, {-0.8f, 0.5f, 1.5f}};
    const std::vector<float> mean = {1.0f, -2.0f, 0.5f};
    const auto cov = pack(c);
    std::vector<float> factor, x;
    int status = -1;
    double s[3] = {0, 0, 0}, ss[3][3] = {};
    for (int t = 0; t < kDraws; ++t) {
        // The factor is computed when t is 0 and then handed back in, so the same array must be
        // passed to every call.
        Multivariate_Normal_Deviate(3, mean, cov, factor, t == 0, x, status);
        ASSERT_EQ(status, 0);
        for (int i = 0; i < 3; ++i) {
            s[i] += x[i];
            // Deviations are taken about the given mean, not the sample mean, so the sums are
            // later divided by kDraws and not kDraws - 1.
            for (int j = 0; j < 3; ++j) ss[i][j] += double(x[i] - mean[i]) * (x[j] - mean[j]);
        }
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(s[i] / kDraws, mean[i], 5.0 * std::sqrt(c[i][i] / kDraws));
        for (int j = 0; j < 3; ++j) {
            // Standard error of a covariance estimate for normal data. For the first variance it
            // is sqrt((16 + 16) / 100000), about 0.018, so 0.09 is allowed.
            const double se = std::sqrt((c[i][i] * c[j][j] + c[i][j] * c[i][j]) / kDraws);
            EXPECT_NEAR(ss[i][j] / kDraws, c[i][j], 5.0 * se) << i << j;
        }
    }
    // The factor reproduces the covariance.
    auto F = [&](int i, int j) { return factor[(j - 1) * (2 * 3 - j) / 2 + i - 1]; };
    // The factor is a lower triangle stored by columns, unlike the packed covariance. With indices
    // from 1, elements (1,1), (2,1), (3,1), (2,2), (3,2), (3,3) lie at 0 to 5. The sum stops at m
    // = j because F(j, m) is zero beyond the diagonal.
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= i; ++j) {
            double v = 0.0;
            for (int m = 1; m <= j; ++m) v += double(F(i, m)) * F(j, m);
            EXPECT_NEAR(v, c[i - 1][j - 1], 1e-5);
        }
}

TEST_F(RandomMultivariate, OneComponentIsMeanPlusSigmaTimesANormalDeviate) {
    // The state is saved and put back, so the vector call below consumes the same uniforms as this
    // single normal deviate.
    const Random_Generator_State start = Random_Generator;
    float z;
    Normal_Deviate(z);
    Random_Generator = start;
    std::vector<float> factor, x;
    int status = -1;
    Multivariate_Normal_Deviate(1, {3.0f}, {2.25f}, factor, true, x, status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(x.size(), 1u);
    // The covariance argument holds a variance: 2.25 gives a standard deviation of 1.5.
    EXPECT_FLOAT_EQ(x[0], 3.0f + 1.5f * z);
}

TEST_F(RandomMultivariate, MultivariateNormalFailures) {
    std::vector<float> factor, x = {8.0f, 8.0f};
    int status = 77;
    Multivariate_Normal_Deviate(0, {}, {}, factor, true, x, status);
    EXPECT_TRUE(Random_Error_Flag);
    EXPECT_EQ(Random_Error_Message, "Size Of Vector Is Non Positive");
    // A bad length is reported through the error flag alone, and status is not written.
    EXPECT_EQ(status, 77);
    // Negative first variance: status 1 at once.
    Multivariate_Normal_Deviate(2, {0.0f, 0.0f}, {-1.0f, 0.0f, 1.0f}, factor, true, x, status);
    // The flag was set by the call before, so this call must have cleared it. A matrix that cannot
    // be factored is reported through status only.
    EXPECT_FALSE(Random_Error_Flag);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(x, (std::vector<float>{8.0f, 8.0f}));
    // Not positive definite further down.
    Multivariate_Normal_Deviate(2, {0.0f, 0.0f}, {1.0f, 2.0f, 1.0f}, factor, true, x, status);
    // Covariance 2 with unit variances leaves 1 - 2 x 2 = -3 for the second pivot.
    EXPECT_EQ(status, 1);
    EXPECT_EQ(x, (std::vector<float>{8.0f, 8.0f}));
    // Arrays shorter than n(n+1)/2 are not read past their end.
    Multivariate_Normal_Deviate(3, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f}, factor, true, x, status);
    // Three components need 6 packed elements and only 2 are given, which is reported as status 1.
    EXPECT_EQ(status, 1);
}

TEST_F(RandomMultivariate, ZeroVarianceComponentGivesAZeroColumnNotADivision) {
    // Component 1 has no variance: it stays at its mean, the others keep theirs.
    const std::vector<std::vector<float>> c = {{0.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.6f}, {0.0f, 0.6f, 1.0f}};
    std::vector<float> factor, x;
    int status = -1;
    double s11 = 0.0, s22 = 0.0;
    for (int t = 0; t < 20000; ++t) {
        Multivariate_Normal_Deviate(3, {5.0f, 0.0f, 0.0f}, pack(c), factor, t == 0, x, status);
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(std::isfinite(x[1]) && std::isfinite(x[2]));
        // Exact equality is intended: a zero column adds exactly nothing to the mean.
        ASSERT_EQ(x[0], 5.0f);
        s11 += double(x[1]) * x[1];
        s22 += double(x[2]) * x[2];
    }
    // Both limits are five standard errors: for variance 2 one is 2 x sqrt(2 / 20000) = 0.02.
    EXPECT_NEAR(s11 / 20000, 2.0, 0.1);
    EXPECT_NEAR(s22 / 20000, 1.0, 0.05);
}

TEST_F(RandomMultivariate, InverseGaussianFollowsItsDensity) {
    struct Case {
        float h, b;
    } cases[] = {{1.5f, 2.0f}, {0.3f, 0.8f}, {0.0f, 1.0f}, {4.0f, 10.0f}};
    for (const auto& c : cases) {
        std::vector<double> sample;
        sample.reserve(kDraws);
        bool first = true;
        for (int i = 0; i < kDraws; ++i) {
            float x;
            Inverse_Gaussian_Deviate(c.h, c.b, first, x);
            first = false;
            sample.push_back(x);
        }
        EXPECT_FALSE(Random_Error_Flag);
        const double h = c.h, b = c.b;
        // The density is x^(h-1) exp(-b (x + 1/x) / 2) without its constant. Zero needs its own
        // branch because the grid starts there, where log(x) and 1/x are not finite. At 200 even b
        // = 0.8 leaves only a factor of about exp(-80).
        const random_test::NumericCdf cdf(
            [&](double x) { return x <= 0.0 ? 0.0 : std::exp((h - 1.0) * std::log(x) - 0.5 * b * (x + 1.0 / x)); },
            0.0, 200.0, 400000);
        EXPECT_LT(random_test::ks_distance(sample, cdf), random_test::ks_critical(sample.size())) << h << " " << b;
    }
}

TEST_F(RandomMultivariate, AFailedSetUpLeavesTheEarlierSetUpWhole) {
    // Von Mises: k = 10 asks for 21 intervals, one more than the tables hold.
    float a = 0.0f;
    random_von_Mises(2.0f, true, a);
    // This refused set-up must not overwrite the tables for k = 2, which the loop below still
    // draws from.
    random_von_Mises(10.0f, true, a);
    ASSERT_TRUE(Random_Error_Flag);
    std::vector<double> angles;
    for (int i = 0; i < kDraws; ++i) {
        random_von_Mises(2.0f, false, a);
        angles.push_back(a);
    }
    // The later successful calls must have cleared the flag set by the refused one.
    EXPECT_FALSE(Random_Error_Flag);
    const random_test::NumericCdf vm([](double t) { return std::exp(2.0 * std::cos(t)); }, -M_PI, M_PI);
    EXPECT_LT(random_test::ks_distance(angles, vm), random_test::ks_critical(angles.size()));

    // Inverse Gaussian: b so small that b^2 underflows stops the set-up half way.
    float x = 0.0f;
    Inverse_Gaussian_Deviate(2.0f, 3.0f, true, x);
    // The square is 1e-60, while the smallest positive single-precision number is about 1.4e-45.
    Inverse_Gaussian_Deviate(0.0f, 1.0e-30f, true, x);
    ASSERT_TRUE(Random_Error_Flag);
    ASSERT_EQ(Random_Error_Message, "The Value Of B Is Too Small");
    std::vector<double> sample;
    for (int i = 0; i < kDraws; ++i) {
        Inverse_Gaussian_Deviate(2.0f, 3.0f, false, x);
        sample.push_back(x);
    }
    // The same density as in the test above for h = 2 and b = 3, the set-up that has to survive.
    const random_test::NumericCdf ig(
        [](double v) { return v <= 0.0 ? 0.0 : std::exp(std::log(v) - 1.5 * (v + 1.0 / v)); }, 0.0, 200.0, 400000);
    EXPECT_LT(random_test::ks_distance(sample, ig), random_test::ks_critical(sample.size()));
}

TEST_F(RandomMultivariate, InverseGaussianParameterErrors) {
    float x = 4.0f;
    Inverse_Gaussian_Deviate(0.0f, 0.0f, true, x);
    EXPECT_TRUE(Random_Error_Flag);
    EXPECT_EQ(Random_Error_Message, "Impermissible Distribution Parameter Values");
    Inverse_Gaussian_Deviate(-1.0f, 1.0f, true, x);
    EXPECT_EQ(Random_Error_Message, "Impermissible Distribution Parameter Values");
    // A positive h of this size passes the sign check and is refused by a later one, which has its
    // own message.
    Inverse_Gaussian_Deviate(1e20f, 1.0f, true, x);
    EXPECT_TRUE(Random_Error_Flag);
    EXPECT_EQ(Random_Error_Message, "The Ratio H:B Is Too Small");
    // None of the three refused calls may have written x.
    EXPECT_EQ(x, 4.0f);
}

}  // namespace
