/*
 * Checks the one-dimensional, three-dimensional and convolution routines against reference tables,
 * closed forms and plane waves. In the table tests the input is regenerated from an Lcg seeded
 * with the element count, so the files supply just the expected spectra and must be read in their
 * stored order. Two sign conventions are in play. The one-dimensional forward transform has a
 * negative exponent and no scaling, while direction +1 in three dimensions has a positive exponent
 * and no scaling; the opposite direction divides by the number of elements in both. Tolerances
 * follow the size of the expected spectrum because the transforms work in single precision.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "lcg_data.h"
#include "reflections/fourier_transforms.h"

using namespace odx;
using odx_test::Lcg;

namespace {

// Gives the largest absolute deviation, so callers scale their tolerance themselves. The float
// values are widened before subtracting, which keeps the comparison from adding rounding of its
// own. The loop runs over a, so b must be at least as long.
double max_error(const std::vector<std::complex<float>>& a, const std::vector<std::complex<double>>& b) {
    double e = 0;
    for (std::size_t i = 0; i < a.size(); ++i) e = std::max(e, std::abs(std::complex<double>(a[i]) - b[i]));
    return e;
}

// Largest modulus of a reference spectrum, used to turn a relative tolerance into an absolute one;
// an empty vector gives 0.
double max_abs(const std::vector<std::complex<double>>& b) {
    double m = 0;
    for (const auto& z : b) m = std::max(m, std::abs(z));
    return m;
}

}  // namespace

TEST(SplitRadixFFT, AgreesWithNumpyForEverySize) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/fft_1d.txt");
    odx_test::skip_comments(in);
    int sizes = 0;
    // Sizes run from 2 to 1024. Each pass consumes one forward and then one inverse block, so the
    // loop must visit the sizes in the order of the file.
    for (int k = 1; k <= 10; ++k) {
        const std::size_t n = std::size_t{1} << k;
        std::string name;
        std::vector<std::complex<double>> fwd, inv;
        ASSERT_TRUE(odx_test::read_block(in, name, fwd));
        ASSERT_TRUE(odx_test::read_block(in, name, inv));
        ASSERT_EQ(fwd.size(), n);
        // The seed is the length itself, so the data for one size do not depend on the sizes
        // before it.
        const std::vector<std::complex<float>> x = Lcg(n).cplx(n);
        std::vector<std::complex<float>> a = x;
        // Starts at -1 so that a 0 afterwards proves the routine wrote the status.
        int err = -1;
        Split_Radix_FFT_In_Place(a, std::nullopt, &err);
        EXPECT_EQ(err, 0);
        EXPECT_LT(max_error(a, fwd), 2e-6 * max_abs(fwd) + 1e-6) << n;
        std::vector<std::complex<float>> b = x;
        // The mode is padded with blanks here and plain "INV" below; the exact comparison of
        // element n/2 requires both to select the same inverse.
        Split_Radix_FFT_In_Place(b, "INV   ", &err);
        EXPECT_LT(max_error(b, inv), 2e-6 * max_abs(inv) + 1e-7) << n;
        // The function form leaves its argument alone.
        const std::vector<std::complex<float>> c = Split_Radix_FFT(x);
        // Both errors come from the same input and reference, so exact equality is expected and no
        // tolerance is needed.
        EXPECT_EQ(max_error(c, fwd), max_error(a, fwd));
        EXPECT_EQ(Split_Radix_FFT(x, "INV")[n / 2], b[n / 2]);
        // Forward then inverse returns the data.
        Split_Radix_FFT_In_Place(a, "INV");
        for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(std::abs(a[i] - x[i]), 0.0f, 2e-6f);
        ++sizes;
    }
    EXPECT_EQ(sizes, 10);
}

TEST(SplitRadixFFT, SmallCasesModesAndRejectedLengths) {
    std::vector<std::complex<float>> v{{3.0f, 1.0f}, {1.0f, -2.0f}};
    Split_Radix_FFT_In_Place(v);
    // With two points the transform is sum and difference: (3+i) + (1-2i) = 4-i and (3+i) - (1-2i)
    // = 2+3i. The inverse halves both, to 2-0.5i and 1+1.5i. All are exact in float, hence the
    // strict equality.
    EXPECT_EQ(v[0], std::complex<float>(4.0f, -1.0f));
    EXPECT_EQ(v[1], std::complex<float>(2.0f, 3.0f));
    v = {{3.0f, 1.0f}, {1.0f, -2.0f}};
    Split_Radix_FFT_In_Place(v, "INV");
    EXPECT_EQ(v[0], std::complex<float>(2.0f, -0.5f));
    EXPECT_EQ(v[1], std::complex<float>(1.0f, 1.5f));
    std::vector<std::complex<float>> imp(16);
    // A unit impulse at index 0 has phase zero in every bin, so the forward spectrum is 1
    // throughout and the inverse is 1/16.
    imp[0] = 1.0f;
    auto all_one = Split_Radix_FFT(imp);
    for (const auto& z : all_one) EXPECT_EQ(z, std::complex<float>(1.0f, 0.0f));
    for (const auto& z : Split_Radix_FFT(imp, "INV")) EXPECT_FLOAT_EQ(z.real(), 1.0f / 16.0f);
    // Lower-case or other modes are forward.
    auto lower = Split_Radix_FFT(Lcg(3).cplx(8), "inv");
    auto fwd = Split_Radix_FFT(Lcg(3).cplx(8));
    EXPECT_EQ(lower, fwd);
    // Phase sign: a single frequency exp(+2 pi i j/n) goes to bin 1 forward.
    std::vector<std::complex<float>> w(8);
    for (int j = 0; j < 8; ++j) w[j] = std::polar(1.0f, static_cast<float>(2.0 * std::numbers::pi * j / 8));
    Split_Radix_FFT_In_Place(w);
    // The eight terms add in phase to 8 in bin 1. Bin 7 is where the wave would land with the
    // opposite sign of the exponent, so it has to stay empty.
    EXPECT_NEAR(w[1].real(), 8.0f, 1e-5f);
    EXPECT_NEAR(std::abs(w[7]), 0.0f, 1e-5f);
    // Lengths 0 and 1 are rejected just like 6 and 12, which are not powers of two. A rejected
    // call reports 1 and leaves the data as they were, also when no status pointer is passed.
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{6}, std::size_t{12}}) {
        std::vector<std::complex<float>> x = Lcg(5).cplx(n);
        const auto keep = x;
        int err = 0;
        Split_Radix_FFT_In_Place(x, std::nullopt, &err);
        EXPECT_EQ(err, 1);
        EXPECT_EQ(x, keep);
        Split_Radix_FFT_In_Place(x);
        EXPECT_EQ(x, keep);
    }
}

TEST(FFT3D, AgreesWithNumpyInBothDirections) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/fft_3d.txt");
    odx_test::skip_comments(in);
    for (int c = 0; c < 2; ++c) {
        std::string word;
        int na = 0, nb = 0, nc = 0;
        in >> word >> na >> nb >> nc;
        ASSERT_EQ(word, "dims");
        std::string name;
        std::vector<std::complex<double>> plus, minus;
        ASSERT_TRUE(odx_test::read_block(in, name, plus));
        ASSERT_TRUE(odx_test::read_block(in, name, minus));
        // The cast comes first so that the whole product is formed in std::size_t and not in int.
        const std::size_t n = static_cast<std::size_t>(na) * nb * nc;
        const auto g = Lcg(n).cplx(n);
        auto a = g;
        int err = -1;
        Fast_Fourier_Transform_3D(a, na, nb, nc, +1, err);
        EXPECT_EQ(err, 0);
        EXPECT_LT(max_error(a, plus), 3e-6 * max_abs(plus));
        auto b = g;
        Fast_Fourier_Transform_3D(b, na, nb, nc, -1, err);
        EXPECT_LT(max_error(b, minus), 3e-6 * max_abs(minus) + 1e-8);
        // Here a still holds the +1 result. The 1/N scaling belongs to direction -1 alone, so this
        // one call must bring back g without further division.
        Fast_Fourier_Transform_3D(a, na, nb, nc, -1, err);
        for (std::size_t i = 0; i < n; ++i) ASSERT_NEAR(std::abs(a[i] - g[i]), 0.0f, 3e-6f);
    }
}

TEST(FFT3D, SizesDirectionZeroAndImpulse) {
    std::vector<std::complex<float>> g(8 * 8 * 8);
    g[0] = 1.0f;
    int err = -1;
    Fast_Fourier_Transform_3D(g, 8, 8, 8, -1, err);
    EXPECT_EQ(err, 0);
    for (const auto& z : g) EXPECT_FLOAT_EQ(z.real(), 1.0f / 512.0f);
    auto keep = Lcg(1).cplx(512);
    auto x = keep;
    // Direction 0 counts as a valid request that does nothing: status 0 and untouched data.
    Fast_Fourier_Transform_3D(x, 8, 8, 8, 0, err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(x, keep);
    // One bad axis is enough for rejection: 4 is a power of two but too short, 12 is not a power
    // of two, and 0 is empty.
    for (auto [a, b, c] : {std::array{4, 8, 8}, std::array{8, 12, 8}, std::array{8, 8, 0}}) {
        // 768 elements cover the largest of the three shapes, so the comparison with the copy
        // spans the full extent of each.
        std::vector<std::complex<float>> y = Lcg(2).cplx(static_cast<std::size_t>(8 * 12 * 8));
        const auto before = y;
        Fast_Fourier_Transform_3D(y, a, b, c, 1, err);
        EXPECT_EQ(err, 1);
        EXPECT_EQ(y, before);
    }
}

// Axes of different lengths share the tables of the longest one: an impulse off the
// origin gives the plane wave of the definition on every element, for odd and even
// exponents and whichever axis is the longest.
TEST(FFT3D, ImpulseOffTheOriginOnUnequalAxes) {
    for (auto [na, nb, nc] : {std::array{128, 8, 16}, std::array{8, 256, 8}, std::array{32, 16, 64},
                              std::array{8, 8, 1024}, std::array{512, 16, 8}}) {
        const std::size_t n = static_cast<std::size_t>(na) * nb * nc;
        // For 128 x 8 x 16 this is the point (67, 5, 5). The offsets are odd for all the shapes
        // listed, hence coprime to the power-of-two lengths, so the phase along each axis runs
        // through every root of unity of that axis.
        const int x0 = na / 2 + 3, y0 = nb - 3, z0 = nc / 4 + 1;
        for (int direction : {+1, -1}) {
            std::vector<std::complex<float>> g(n);
            // The first axis varies fastest. For 128 x 8 x 16 the impulse sits at 67 + 128 * (5 +
            // 8 * 5) = 5827.
            g[x0 + static_cast<std::size_t>(na) * (y0 + static_cast<std::size_t>(nb) * z0)] = {2.0f, -1.0f};
            int err = -1;
            Fast_Fourier_Transform_3D(g, na, nb, nc, direction, err);
            ASSERT_EQ(err, 0);
            const double scale = direction < 0 ? 1.0 / static_cast<double>(n) : 1.0;
            double worst = 0.0;
            for (int l = 0; l < nc; ++l)
                for (int k = 0; k < nb; ++k)
                    for (int h = 0; h < na; ++h) {
                        // The integer products are reduced modulo the axis length before dividing.
                        // That drops whole turns exactly, and the remaining fractions have
                        // power-of-two denominators, so the reference phase carries hardly any
                        // rounding.
                        const double phase = direction * 2.0 * std::numbers::pi *
                                             (static_cast<double>(h * x0 % na) / na + static_cast<double>(k * y0 % nb) / nb +
                                              static_cast<double>(l * z0 % nc) / nc);
                        const std::complex<double> want = scale * std::complex<double>(2.0, -1.0) * std::polar(1.0, phase);
                        const auto got = g[h + static_cast<std::size_t>(na) * (k + static_cast<std::size_t>(nb) * l)];
                        worst = std::max(worst, std::abs(std::complex<double>(got) - want));
                    }
            // The bound shrinks with the scale, since for direction -1 all expected values are
            // smaller by the factor 1/N.
            EXPECT_LT(worst, 2e-5 * scale) << na << " x " << nb << " x " << nc << " direction " << direction;
        }
    }
}

namespace {

// Reads p[0] without looking at the size, so the parameter vector must hold at least one value.
float gauss(float x, std::span<const float> p) {
    // p[0]: standard deviation; unnormalised on purpose.
    return 3.0f * std::exp(-0.5f * x * x / (p[0] * p[0]));
}

float normal(double x, double s) { return static_cast<float>(std::exp(-0.5 * x * x / (s * s)) / (s * std::sqrt(2.0 * std::numbers::pi))); }

}  // namespace

// Variances add under convolution: 0.3 and 0.4 give sqrt(0.09 + 0.16) = 0.5, the width of the
// reference curve. The result has unit area although gauss carries a factor of 3, so the routine
// normalises.
TEST(Convolution, TwoGaussiansGiveTheAnalyticGaussian) {
    const std::vector<float> pf{0.3f}, pg{0.4f};
    const Sampling_Interval iv{256, -4.0f, 4.0f};
    const std::vector<float> r = Convolve_Functions(gauss, pf, gauss, pg, iv);
    ASSERT_EQ(r.size(), 256u);
    // Both ends of the interval are sampled, so 256 points make 255 steps and r[255] belongs to x
    // = 4.
    const float step = 8.0f / 255.0f;
    float area = 0.0f, worst = 0.0f;
    for (int i = 0; i < 256; ++i) {
        const float x = -4.0f + i * step;
        area += r[i] * step;
        worst = std::max(worst, std::fabs(r[i] - normal(x, 0.5)));
    }
    EXPECT_NEAR(area, 1.0f, 1e-5f);
    EXPECT_LT(worst, 2e-3f);
    // Scaling an input changes nothing.
    auto scaled = [](float x, std::span<const float> p) { return 7.5f * gauss(x, p); };
    const std::vector<float> r2 = Convolve_Functions(scaled, pf, gauss, pg, iv);
    // The tolerance is relative to r[128], which lies at x = 0.016, close to the maximum.
    for (int i = 0; i < 256; ++i) EXPECT_NEAR(r2[i], r[i], 1e-4f * r[128]);
}

TEST(Convolution, PeaksOnPowerOfTwoAndInterpolatedGrids) {
    const std::vector<float> pf{0.3f}, pg{0.4f};
    const std::vector<float> r64 = Convolve_Peaks(gauss, pf, gauss, pg, 10.0f, 64);
    ASSERT_EQ(r64.size(), 64u);
    // The samples span -3 to 3 inclusive, 63 steps for 64 points.
    const float h = 6.0f / 63.0f;
    float area = 0.0f;
    for (float v : r64) area += v * h;
    EXPECT_NEAR(area, 1.0f, 1e-5f);
    const std::vector<float> r128 = Convolve_Peaks(gauss, pf, gauss, pg, 10.0f, 128);
    const std::vector<float> r100 = Convolve_Peaks(gauss, pf, gauss, pg, 10.0f, 100);
    ASSERT_EQ(r100.size(), 100u);
    // For a length that is not a power of two the last value is that of the 128-point result, bit
    // for bit. The loop below therefore stops at index 98 and allows a wider error for the values
    // in between.
    EXPECT_EQ(r100[99], r128[127]);
    for (int i = 0; i < 99; ++i) {
        const float x = -3.0f + i * 6.0f / 99.0f;
        EXPECT_NEAR(r100[i], normal(x, 0.5), 5e-3f) << i;
    }
    const std::vector<float> one = Convolve_Peaks(gauss, pf, gauss, pg, 10.0f, 1);
    ASSERT_EQ(one.size(), 1u);
    // A single point returns the last value of the two-point result.
    EXPECT_EQ(one[0], Convolve_Peaks(gauss, pf, gauss, pg, 10.0f, 2)[1]);
}

// Plane waves at the largest lengths: each transform gathers the wave into one
// bin, with the sign of the exponent and the scaling of its convention.
TEST(SplitRadixFFT, PlaneWaveAtTheLargestLength) {
    const std::size_t n = std::size_t{1} << 20;
    const std::size_t f = 123457;
    std::vector<std::complex<float>> w(n);
    // The product j * f reaches about 1.3e11 and needs 64 bits. Taking it modulo n keeps the angle
    // within one turn, where the conversion to float costs little; an unreduced angle would lose
    // the phase.
    for (std::size_t j = 0; j < n; ++j)
        w[j] = std::polar(1.0f, static_cast<float>(2.0 * std::numbers::pi * static_cast<double>((j * f) % n) / n));
    int err = -1;
    Split_Radix_FFT_In_Place(w, std::nullopt, &err);
    ASSERT_EQ(err, 0);
    // exp(+2 pi i f j / n) goes to bin f of the exp(-2 pi i jk/n) transform.
    EXPECT_NEAR(w[f].real(), static_cast<float>(n), 2e-4f * n);
    double rest = 0.0;
    for (std::size_t k = 0; k < n; ++k)
        if (k != f) rest = std::max(rest, static_cast<double>(std::abs(w[k])));
    EXPECT_LT(rest, 2e-4 * n);
    // 2^20 is accepted above and 2^21 is refused. A forward transform of this impulse would set
    // every element to 1, so a zero at index 1 shows that nothing was transformed.
    std::vector<std::complex<float>> too_long((std::size_t{1} << 21));
    too_long[0] = 1.0f;
    Split_Radix_FFT_In_Place(too_long, std::nullopt, &err);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(too_long[1], std::complex<float>(0.0f, 0.0f));
}

TEST(FFT3D, PlaneWaveOnALongAxis) {
    const int na = 8, nb = 16, nc = 4096;
    const int fa = 3, fb = 11, fc = 1001;
    const std::size_t total = static_cast<std::size_t>(na) * nb * nc;
    std::vector<std::complex<float>> g(total);
    // Overwrites all of g, so the second call does not depend on the result left by the first
    // transform.
    auto wave = [&](int sign) {
        for (int z = 0; z < nc; ++z)
            for (int y = 0; y < nb; ++y)
                for (int x = 0; x < na; ++x) {
                    // Only the long axis is reduced modulo its length: it collects about 1000
                    // turns, against fewer than 3 and 11 on the short ones.
                    const double t = static_cast<double>(fa * x) / na + static_cast<double>(fb * y) / nb +
                                     static_cast<double>((static_cast<long long>(fc) * z) % nc) / nc;
                    g[x + static_cast<std::size_t>(na) * (y + static_cast<std::size_t>(nb) * z)] =
                        std::polar(1.0f, static_cast<float>(sign * 2.0 * std::numbers::pi * t));
                }
    };
    // The mirrored bin, each index taken as length minus frequency: (5, 5, 3095). A transform with
    // the wrong sign of exponent would put the peak here.
    const std::size_t peak_plus = (na - fa) + static_cast<std::size_t>(na) * ((nb - fb) + static_cast<std::size_t>(nb) * (nc - fc));
    // Bin (3, 11, 1001). The sign of the wave is flipped together with the direction, so both
    // calls below have their peak here.
    const std::size_t peak_minus = fa + static_cast<std::size_t>(na) * (fb + static_cast<std::size_t>(nb) * fc);
    int err = -1;
    // Direction +1 has exponent +2 pi i: the wave exp(-2 pi i f.x) lands on bin f unscaled...
    wave(-1);
    Fast_Fourier_Transform_3D(g, na, nb, nc, +1, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(g[peak_minus].real(), static_cast<float>(total), 1e-3f * total);
    EXPECT_LT(std::abs(g[peak_plus]), 1e-3f * total);
    // ...and direction -1 (exponent -2 pi i, scaled by 1/N) takes exp(+2 pi i f.x) to 1 at bin f.
    wave(+1);
    Fast_Fourier_Transform_3D(g, na, nb, nc, -1, err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(g[peak_minus].real(), 1.0f, 1e-3f);
    float rest = 0.0f;
    for (std::size_t i = 0; i < total; ++i)
        if (i != peak_minus) rest = std::max(rest, std::abs(g[i]));
    EXPECT_LT(rest, 1e-3f);
}
