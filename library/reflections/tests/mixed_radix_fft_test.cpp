/*
 * Checks the mixed-radix transform against three independent sources: reference values read from a
 * data file, the closed form of an impulse, and a direct double-precision sum. One entry point
 * returns a new array and leaves its outcome in the shared FFT_Status, so that flag has to be read
 * before the next transform; the other works in place and reports through an optional pointer.
 * Both directions carry the factor 1/sqrt(n), which is why a forward and an inverse run restore
 * the data without further scaling.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "lcg_data.h"
#include "reflections/mixed_radix_fft.h"

using namespace odx;
using odx_test::Lcg;

TEST(MixedRadixFFT, AgreesWithNumpyOrthoOnManyShapes) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/fft_mixed_radix.txt");
    odx_test::skip_comments(in);
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        if (line.rfind("shape", 0) != 0) continue;
        const auto bar = line.find('|');
        // Position 5 is just past the word shape, and bar + 6 skips the bar with the five
        // characters after it, so both streams start at their numbers.
        std::istringstream a(line.substr(5, bar - 5)), b(line.substr(bar + 6));
        std::vector<int> shape, dims;
        for (int v; a >> v;) shape.push_back(v);
        for (int v; b >> v;) dims.push_back(v);
        std::string name;
        std::vector<std::complex<double>> fwd, inv;
        ASSERT_TRUE(odx_test::read_block(in, name, fwd));
        ASSERT_TRUE(odx_test::read_block(in, name, inv));
        std::size_t total = 1;
        for (int e : shape) total *= static_cast<std::size_t>(e);
        // The input is not stored with the reference values: it is regenerated from a seed that
        // depends on the element count, so changing the seed or the generator invalidates the data
        // file.
        const auto x = Lcg(7 + total).cplx(total);
        // A list naming as many dimensions as the shape has is passed as no selection, which
        // exercises the default. Otherwise sel only views dims, which must outlive both
        // transforms.
        const bool all = dims.size() == shape.size();
        std::optional<std::span<const int>> sel;
        if (!all) sel = std::span<const int>(dims);
        const auto f = Mixed_Radix_FFT(x, shape, sel, false);
        EXPECT_EQ(FFT_Status, 0);
        const auto g = Mixed_Radix_FFT(x, shape, sel, true);
        double ef = 0, eg = 0;
        for (std::size_t i = 0; i < total; ++i) {
            ef = std::max(ef, std::abs(std::complex<double>(f[i]) - fwd[i]));
            eg = std::max(eg, std::abs(std::complex<double>(g[i]) - inv[i]));
        }
        EXPECT_LT(ef, 3e-6) << line;
        EXPECT_LT(eg, 3e-6) << line;
        // Forward then inverse returns the data.
        std::vector<std::complex<float>> y = f;
        // Starting from -1 shows that the call really writes the status on success.
        int status = -1;
        Mixed_Radix_FFT_ND(y, shape, sel, true, &status);
        EXPECT_EQ(status, 0);
        for (std::size_t i = 0; i < total; ++i) ASSERT_LT(std::abs(y[i] - x[i]), 3e-6f) << line;
        ++cases;
    }
    // Without this count, a file that failed to open would pass with no comparison made.
    EXPECT_EQ(cases, 13);
}

TEST(MixedRadixFFT, FactorOrder) {
    // Square factors are split symmetrically round the square-free ones: 720 = 4^2 * 3^2 * 5 gives
    // 4 3, then 5, then 3 4. A length of 4 stays one factor.
    EXPECT_EQ(Mixed_Radix_Factors(720), (std::vector<int>{4, 3, 5, 3, 4}));
    EXPECT_EQ(Mixed_Radix_Factors(8), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(Mixed_Radix_Factors(12), (std::vector<int>{2, 3, 2}));
    EXPECT_EQ(Mixed_Radix_Factors(7), (std::vector<int>{7}));
    EXPECT_EQ(Mixed_Radix_Factors(4), (std::vector<int>{4}));
    EXPECT_EQ(Mixed_Radix_Factors(256), (std::vector<int>{4, 4, 4, 4}));
    EXPECT_EQ(Mixed_Radix_Factors(210), (std::vector<int>{2, 3, 5, 7}));
}

TEST(MixedRadixFFT, ImpulseUnitLengthAndBadDimension) {
    for (int n : {5, 12, 97}) {
        std::vector<std::complex<float>> v(static_cast<std::size_t>(n));
        v[0] = 1.0f;
        const int shape[1] = {n};
        Mixed_Radix_FFT_ND(v, shape);
        // The sum over an impulse is 1 at every frequency, so only the scale remains: about 0.4472
        // for n = 5.
        for (const auto& z : v) EXPECT_NEAR(z.real(), 1.0f / std::sqrt(float(n)), 1e-6f);
        Mixed_Radix_FFT_ND(v, shape, std::nullopt, true);
        EXPECT_NEAR(v[0].real(), 1.0f, 1e-5f);
        for (int i = 1; i < n; ++i) EXPECT_NEAR(std::abs(v[i]), 0.0f, 1e-5f);
    }
    auto x = Lcg(9).cplx(6);
    const auto keep = x;
    const int shape[3] = {1, 6, 1};
    // Dimensions are numbered from 1, so 3 is the last one here. Its length is 1, and the data
    // must come back bit for bit.
    const int only[1] = {3};
    Mixed_Radix_FFT_ND(x, shape, std::span<const int>(only));
    EXPECT_EQ(x, keep);
    // One past the last dimension: the call must report failure and leave the array untouched.
    const int bad[1] = {4};
    int status = 0;
    Mixed_Radix_FFT_ND(x, shape, std::span<const int>(bad), false, &status);
    EXPECT_NE(status, 0);
    EXPECT_EQ(x, keep);
}

// Lengths whose factor lists mix square factors with several square-free
// ones (360 -> 3 2 2 5 2 3), repeat an odd table factor (98 -> 7 2 7) or hold
// two distinct general odd factors (143 -> 11 13), checked against the direct
// sum along dimension 2 of a (3, n) array, so that the lines are strided.
TEST(MixedRadixFFT, StridedLinesAgreeWithTheDirectSum) {
    for (const int n : {360, 98, 143, 210, 64, 1024}) {
        const int shape[2] = {3, n};
        const int only[1] = {2};
        const auto x = Lcg(11 + n).cplx(static_cast<std::size_t>(3 * n));
        for (const bool inverse : {false, true}) {
            const auto y = Mixed_Radix_FFT(x, shape, std::span<const int>(only), inverse);
            ASSERT_EQ(FFT_Status, 0);
            const double sign = inverse ? 1.0 : -1.0;
            double worst = 0.0;
            for (int row = 0; row < 3; ++row)
                for (int k = 0; k < n; ++k) {
                    std::complex<double> sum = 0.0;
                    // The first index runs fastest, so element (row, j) sits at row + 3 * j.
                    // Reducing j * k modulo n keeps the angle below one turn: for n = 1024 and j =
                    // k = 1023 the product 1046529 becomes 1.
                    for (int j = 0; j < n; ++j)
                        sum += std::complex<double>(x[static_cast<std::size_t>(row + 3 * j)]) *
                               std::polar(1.0, sign * 2.0 * std::numbers::pi * ((static_cast<long long>(j) * k) % n) / n);
                    sum /= std::sqrt(static_cast<double>(n));
                    worst = std::max(worst, std::abs(std::complex<double>(y[static_cast<std::size_t>(row + 3 * k)]) - sum));
                }
            EXPECT_LT(worst, 3e-6) << n << (inverse ? " inverse" : " forward");
        }
    }
}
