/*
 * Checks the random generator, the samplers built on it, their error reports and the routine that
 * reads seeds from a unit. Samplers write their result through a reference and draw from one
 * global generator, so the order of calls decides which numbers each one gets. Distribution tests
 * compare a large sample with the theoretical distribution function by the Kolmogorov-Smirnov
 * distance. Some samplers also keep set-up values between calls, which the fixture does not clear,
 * so a test must make its own set-up first.
 */
#include "math/random_deviates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "runtime/system.h"
#include "random_test_support.h"

namespace {

using namespace odx;
using random_test::ks_critical;
using random_test::ks_distance;

// The critical distance shrinks roughly as one over the square root of the sample size, so fewer
// draws would let larger errors in a sampler pass.
constexpr int kDraws = 100000;

// Gives each test the same starting seeds and a clear error state. Fixed seeds make the
// statistical tests repeatable: they pass or fail the same way on each run, whichever tests ran
// before.
class RandomDeviates : public ::testing::Test {
protected:
    void SetUp() override {
        random_seed(20261218, 314159);
        Reset_Random_Error();
    }
};

template <class F>
std::vector<double> draw(F f, int n = kDraws) {
    // Keeps the values in the order drawn, which the test of serial pairs relies on.
    std::vector<double> v;
    v.reserve(n);
    for (int i = 0; i < n; ++i) v.push_back(f());
    return v;
}

TEST_F(RandomDeviates, UniformSourceIsUniformOnTheOpenInterval) {
    const auto u = draw([] { return double(random_uniform()); });
    for (double x : u) {
        // ASSERT rather than EXPECT, because a value of 1.0 would give an index of 100 or more and
        // write past the grid below.
        ASSERT_GT(x, 0.0);
        ASSERT_LT(x, 1.0);
    }
    EXPECT_LT(ks_distance(u, [](double x) { return x; }), ks_critical(u.size()));
    // Serial pairs fall evenly into a 10 x 10 grid.
    std::vector<int> cells(100, 0);
    // Pairs do not overlap. For example 0.37 followed by 0.82 counts in cell 3*10 + 8 = 38.
    for (std::size_t i = 0; i + 1 < u.size(); i += 2) cells[int(u[i] * 10) * 10 + int(u[i + 1] * 10)]++;
    double chi2 = 0.0;
    // 100000 draws make 50000 pairs, so 500 are expected in each of the 100 cells.
    const double expected = (u.size() / 2) / 100.0;
    for (int c : cells) chi2 += (c - expected) * (c - expected) / expected;
    // The fixed total of pairs takes one degree of freedom from the 100 cells.
    EXPECT_LT(chi2, 148.2);  // 99 degrees of freedom, 0.1 %
}

// Inverse of a modulo m by the extended Euclidean algorithm.
long long mod_inverse(long long a, long long m) {
    // Throughout, t*a equals r and nt*a equals nr modulo m. When nr reaches 0, r is the greatest
    // common divisor, so t is the inverse only if a and m have no common factor. For a = 3, m = 7
    // the quotients 2 and 3 leave t = -2, returned as 5, and 3*5 = 15 is 1 modulo 7.
    long long t = 0, nt = 1, r = m, nr = a;
    while (nr != 0) {
        const long long q = r / nr;
        t -= q * nt;
        std::swap(t, nt);
        r -= q * nr;
        std::swap(r, nr);
    }
    // t may end negative; adding m brings it into the range a generator state needs.
    return t < 0 ? t + m : t;
}

TEST_F(RandomDeviates, LargestOutputOfTheGeneratorStaysBelowOne) {
    // Both components stepping to the same value gives z = m1 - 1, whose double
    // 0.9999999995 rounds to 1.0f.
    Random_Generator.s1 = int(mod_inverse(40014, 2147483563));
    // A multiplier times its inverse is 1 modulo m, so one step takes each component to exactly 1,
    // as checked after the draw.
    Random_Generator.s2 = int(mod_inverse(40692, 2147483399));
    const float u = random_uniform();
    EXPECT_EQ(Random_Generator.s1, 1);
    EXPECT_EQ(Random_Generator.s2, 1);
    EXPECT_LT(u, 1.0f);
    // Together the two bounds admit a single float, 1 - 2^-24, the largest one below 1.
    EXPECT_GT(u, 0.9999999f);
}

TEST_F(RandomDeviates, SeedsRepeatTheSequenceAndAnyIntegerIsAccepted) {
    random_seed(42, 43);
    std::vector<float> a, b;
    for (int i = 0; i < 10; ++i) a.push_back(random_uniform());
    random_seed(42, 43);
    for (int i = 0; i < 10; ++i) b.push_back(random_uniform());
    EXPECT_EQ(a, b);
    // Zero, negative and too large seeds must all be brought into range. A component of 0 would
    // stay 0 for good, as each step only multiplies it.
    for (auto s : {std::array<int, 2>{0, 0}, {-5, -2147483647}, {2147483647, 2147483647}}) {
        random_seed(s[0], s[1]);
        const auto st = random_seeds();
        EXPECT_GE(st[0], 1);
        // The upper bounds are each component's modulus less one, so the two differ.
        EXPECT_LE(st[0], 2147483562);
        EXPECT_GE(st[1], 1);
        EXPECT_LE(st[1], 2147483398);
        float u = random_uniform();
        EXPECT_GT(u, 0.0f);
        EXPECT_LT(u, 1.0f);
    }
    // The state read back reproduces the continuation.
    random_seed(7, 8);
    // One draw moves the state away from the freshly seeded one, so that a state from mid-sequence
    // is tested.
    random_uniform();
    const auto st = random_seeds();
    const float next = random_uniform();
    // Written straight into the generator, without seeding again. The two components are the whole
    // state, so the next draw must match exactly.
    Random_Generator.s1 = st[0];
    Random_Generator.s2 = st[1];
    EXPECT_EQ(random_uniform(), next);
}

// One row of the distribution table: sampler returns a single deviate, cdf is the function its
// sample should follow, and name identifies the row when a check fails.
struct ContinuousCase {
    const char* name;
    std::function<float()> sampler;
    std::function<double(double)> cdf;
};

TEST_F(RandomDeviates, ContinuousDeviatesFollowTheirDistributions) {
    using namespace random_test;
    // Gamma shapes lie below, at and above 1 because the small-shape and large-shape samplers both
    // reject 1 itself. A chi-square deviate with k degrees of freedom is twice a gamma deviate of
    // shape k/2, hence gamma_p(3.5, 0.5 * x) for k = 7. The flag true repeats the set-up on each
    // draw, so no row depends on values saved by the one before.
    const std::vector<ContinuousCase> cases = {
        {"normal", [] { float x; Normal_Deviate(x); return x; }, normal_cdf},
        {"normal box-muller", [] { float x; Normal_Deviate_By_Method(2, x); return x; }, normal_cdf},
        {"normal ratio", [] { float x; Normal_Deviate_By_Method(3, x); return x; }, normal_cdf},
        {"exponential", [] { float x; Exponential_Deviate(x); return x; },
         [](double x) { return x <= 0 ? 0.0 : 1.0 - std::exp(-x); }},
        {"weibull 2.5", [] { float x; Weibull_Deviate(2.5f, x); return x; },
         [](double x) { return x <= 0 ? 0.0 : 1.0 - std::exp(-std::pow(x, 2.5)); }},
        {"cauchy", [] { float x; Cauchy_Deviate(x); return x; },
         [](double x) { return 0.5 + std::atan(x) / M_PI; }},
        {"gamma 0.3", [] { float x; Gamma_Deviate(0.3f, true, x); return x; },
         [](double x) { return gamma_p(0.3, x); }},
        {"gamma 0.8", [] { float x; Gamma_Deviate(0.8f, true, x); return x; },
         [](double x) { return gamma_p(0.8, x); }},
        {"gamma 1", [] { float x; Gamma_Deviate(1.0f, true, x); return x; },
         [](double x) { return gamma_p(1.0, x); }},
        {"gamma 2.5", [] { float x; Gamma_Deviate(2.5f, true, x); return x; },
         [](double x) { return gamma_p(2.5, x); }},
        {"gamma 30", [] { float x; Gamma_Deviate(30.0f, true, x); return x; },
         [](double x) { return gamma_p(30.0, x); }},
        {"chi-square 2", [] { float x; Chi_Square_Deviate(2, true, x); return x; },
         [](double x) { return x <= 0 ? 0.0 : 1.0 - std::exp(-0.5 * x); }},
        {"chi-square 7", [] { float x; Chi_Square_Deviate(7, true, x); return x; },
         [](double x) { return gamma_p(3.5, 0.5 * x); }},
        {"beta 1 1", [] { float x; Beta_Deviate(1.0f, 1.0f, true, x); return x; },
         [](double x) { return std::clamp(x, 0.0, 1.0); }},
        {"beta 2 5", [] { float x; Beta_Deviate(2.0f, 5.0f, true, x); return x; },
         [](double x) { return beta_i(2.0, 5.0, x); }},
        {"beta 5 2", [] { float x; Beta_Deviate(5.0f, 2.0f, true, x); return x; },
         [](double x) { return beta_i(5.0, 2.0, x); }},
        {"beta 0.4 0.7", [] { float x; Beta_Deviate(0.4f, 0.7f, true, x); return x; },
         [](double x) { return beta_i(0.4, 0.7, x); }},
        {"beta 0.5 3", [] { float x; Beta_Deviate(0.5f, 3.0f, true, x); return x; },
         [](double x) { return beta_i(0.5, 3.0, x); }},
        {"student 1", [] { float x; Student_T_Deviate(1, x); return x; },
         [](double x) { return student_t_cdf(x, 1.0); }},
        {"student 2", [] { float x; Student_T_Deviate(2, x); return x; },
         [](double x) { return student_t_cdf(x, 2.0); }},
        {"student 3", [] { float x; Student_T_Deviate(3, x); return x; },
         [](double x) { return student_t_cdf(x, 3.0); }},
        {"student 5", [] { float x; Student_T_Deviate(5, x); return x; },
         [](double x) { return student_t_cdf(x, 5.0); }},
        {"student 40", [] { float x; Student_T_Deviate(40, x); return x; },
         [](double x) { return student_t_cdf(x, 40.0); }},
    };
    for (const auto& c : cases) {
        // The generator is not seeded again between rows, so adding or moving a row changes the
        // draws of those after it.
        const auto sample = draw([&] { return double(c.sampler()); });
        const double d = ks_distance(sample, c.cdf);
        EXPECT_LT(d, ks_critical(sample.size())) << c.name;
        EXPECT_FALSE(Random_Error_Flag) << c.name;
    }
}

TEST_F(RandomDeviates, SavedSetUpIsReusedWhenFirstIsFalse) {
    float x;
    // The saved shapes have mean 2/7 = 0.29 and those passed later 9/10.5 = 0.86, so using the
    // wrong pair would give a distance far beyond the limit.
    Beta_Deviate(2.0f, 5.0f, true, x);
    // With first false the (2, 5) set-up stays, whatever shapes are passed.
    const auto sample = draw([] { float v; Beta_Deviate(9.0f, 1.5f, false, v); return double(v); });
    EXPECT_LT(ks_distance(sample, [](double v) { return random_test::beta_i(2.0, 5.0, v); }),
              ks_critical(sample.size()));
    // Sets up through the general gamma routine and then draws from the large-shape one directly,
    // so the two must share the saved values for shapes above 1.
    Gamma_Deviate(4.0f, true, x);
    const auto g = draw([] { float v; Gamma_Deviate_Large_Shape(9.0f, false, v); return double(v); });
    EXPECT_LT(ks_distance(g, [](double v) { return random_test::gamma_p(4.0, v); }), ks_critical(g.size()));
}

TEST_F(RandomDeviates, StudentDetectsANewDegreeOfFreedomItself) {
    float x;
    // Student_T_Deviate has no flag for a first call. Setting up for 2 degrees of freedom
    // beforehand means that stale values would spoil the sample for 8.
    Student_T_Deviate(2, x);
    const auto sample = draw([] { float v; Student_T_Deviate(8, v); return double(v); });
    EXPECT_LT(ks_distance(sample, [](double v) { return random_test::student_t_cdf(v, 8.0); }),
              ks_critical(sample.size()));
}

// call receives the output variable by reference, so the test can also see whether a rejected call
// wrote to it.
struct ErrorCase {
    const char* name;
    std::function<void(float&)> call;
    const char* message;
};

TEST_F(RandomDeviates, ParameterErrorsSetTheMessageAndLeaveTheOutput) {
    // The chi-square row expects the gamma message for a shape that is not positive. The value
    // 1e-40 is positive but denormal as a float, so it lies inside the permitted range and gets a
    // message of its own.
    const std::vector<ErrorCase> cases = {
        {"gamma 0", [](float& x) { Gamma_Deviate(0.0f, true, x); }, "Shape Parameter Value Must Be Positive"},
        {"gamma -1", [](float& x) { Gamma_Deviate(-1.0f, true, x); }, "Shape Parameter Value Must Be Positive"},
        {"chi-square 0", [](float& x) { Chi_Square_Deviate(0, true, x); }, "Shape Parameter Value Must Be Positive"},
        {"large 1", [](float& x) { Gamma_Deviate_Large_Shape(1.0f, true, x); }, "Impermissible Shape Parameter Value"},
        {"small 1", [](float& x) { Gamma_Deviate_Small_Shape(1.0f, true, x); },
         "Shape Parameter Value Outside Permitted Range"},
        {"small 0", [](float& x) { Gamma_Deviate_Small_Shape(0.0f, true, x); },
         "Shape Parameter Value Outside Permitted Range"},
        {"small denormal", [](float& x) { Gamma_Deviate_Small_Shape(1e-40f, true, x); },
         "Shape Parameter Value Too Small"},
        {"beta 0", [](float& x) { Beta_Deviate(0.0f, 2.0f, true, x); }, "Impermissible Shape Parameter Value(s)"},
        {"beta b<0", [](float& x) { Beta_Deviate(2.0f, -1.0f, true, x); }, "Impermissible Shape Parameter Value(s)"},
        {"student 0", [](float& x) { Student_T_Deviate(0, x); }, "Impermissible Degrees Of Freedom"},
    };
    for (const auto& c : cases) {
        // A marker value that must still be there after the call, since errors are reported only
        // through the flag and message.
        float x = 123.0f;
        c.call(x);
        EXPECT_TRUE(Random_Error_Flag) << c.name;
        EXPECT_EQ(Random_Error_Message, c.message) << c.name;
        EXPECT_EQ(x, 123.0f) << c.name;
        // Clearing here keeps one row's error from satisfying the next row's check. The cleared
        // message is an empty string, without blank padding.
        Reset_Random_Error();
        EXPECT_FALSE(Random_Error_Flag);
        EXPECT_EQ(Random_Error_Message, "");
    }
    // A valid call clears an earlier error.
    float x;
    Gamma_Deviate(0.0f, true, x);
    Gamma_Deviate(1.0f, true, x);
    EXPECT_FALSE(Random_Error_Flag);
    EXPECT_GT(x, 0.0f);
}

TEST_F(RandomDeviates, UnknownNormalMethodDrawsNothing) {
    float x = 5.0f;
    // The seeds are the full generator state, so finding them equal afterwards proves that no
    // number was drawn.
    const auto before = random_seeds();
    Normal_Deviate_By_Method(1, x);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(random_seeds(), before);
}

TEST_F(RandomDeviates, EnterRandomSeedsReadsEchoesAndInstalls) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "odx_random_seeds_test";
    std::filesystem::create_directories(dir);
    {
        // The temporary stream closes at the end of this statement, so the numbers are in the file
        // before the unit opens it.
        std::ofstream(dir / "in.txt") << "  987654   -321\n";
    }
    ASSERT_TRUE(rt::open_read(41, (dir / "in.txt").string()).ok());
    ASSERT_TRUE(rt::open_write(42, (dir / "out.txt").string()).ok());
    Enter_Random_Seeds(41, 42);
    // The units are closed before the output is read back, so that buffered text has reached the
    // file.
    rt::close(41);
    rt::close(42);
    std::ifstream out(dir / "out.txt");
    std::string line;
    std::getline(out, line);
    // The seeds are echoed as typed, each right-aligned in ten columns, even though -321 is not a
    // valid state. This being the first line also shows that no prompt is written to a unit given
    // explicitly.
    EXPECT_EQ(line, " Random no. seeds:     987654      -321");
    // Must be read before the next line seeds again; equal states then show that the routine
    // installs its numbers just as random_seed does.
    const auto st = random_seeds();
    random_seed(987654, -321);
    EXPECT_EQ(random_seeds(), st);
    std::filesystem::remove_all(dir);
}

TEST_F(RandomDeviates, EnterRandomSeedsByDefaultPromptsReadsUnit5AndEchoesToUnit6) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "odx_random_seeds_default";
    std::filesystem::create_directories(dir);
    {
        // A comma separates the numbers here, where the previous test used blanks; both forms must
        // be read.
        std::ofstream(dir / "keyboard.txt") << "12345,678\n";
    }
    // Connecting the default units to files lets the call without arguments run unattended and its
    // screen output be checked.
    ASSERT_TRUE(rt::open_read(rt::keyboard_unit, (dir / "keyboard.txt").string()).ok());
    ASSERT_TRUE(rt::open_write(rt::screen_unit, (dir / "screen.txt").string()).ok());
    Enter_Random_Seeds();
    rt::close(rt::keyboard_unit);
    rt::close(rt::screen_unit);
    std::ifstream screen(dir / "screen.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(screen, line);) lines.push_back(line);
    // The prompt comes first and keeps its trailing blank, then the echo follows on a line of its
    // own.
    const std::vector<std::string> expected{" Enter  2 integers for random no. seeds: ",
                                            " Random no. seeds:      12345       678"};
    EXPECT_EQ(lines, expected);
    const auto st = random_seeds();
    random_seed(12345, 678);
    EXPECT_EQ(random_seeds(), st);
    std::filesystem::remove_all(dir);
}

TEST_F(RandomDeviates, EnterRandomSeedsStopsOnMissingInput) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "odx_random_seeds_eof";
    std::filesystem::create_directories(dir);
    {
        // Only one of the two integers is present, so the read runs into the end of the file.
        std::ofstream(dir / "in.txt") << "17\n";
    }
    ASSERT_TRUE(rt::open_read(43, (dir / "in.txt").string()).ok());
    // The handler throws in place of ending the program, which lets the test catch the stop and
    // carry on.
    auto old = rt::set_stop_handler([](int code, std::string_view) { throw std::runtime_error(std::to_string(code)); });
    EXPECT_THROW(Enter_Random_Seeds(43, 6), std::runtime_error);
    // Putting the old handler back keeps later tests from getting an exception where they expect a
    // normal stop.
    rt::set_stop_handler(old);
    rt::close(43);
    std::filesystem::remove_all(dir);
}

}  // namespace
