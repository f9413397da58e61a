// Fields appended one by one give the characters of the same descriptors in a format:
// F, E, G and I on a table of values and widths, with the edges of rounding, signed
// zeros, fields too narrow and the special values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "runtime/format.h"
#include "runtime/format_engine.h"

namespace {

const std::vector<double> values = {
    0.0, -0.0, 0.5, -0.5, 1.5, 2.5, -2.5, 0.125, 0.375, -0.125, 1.0e-5, 4.99995, 5.00005, 0.05, 0.15, 0.25,
    9.9995, 99.995, 999.95, 12345.678, -12345.678, 1.0e6, 123456789.0, 1.0e10, 1.0e-30, 6.02214e23, -3.14159265,
    2.0 / 3.0, 1.0 / 3.0, 0.1, 0.2, 0.3, 57.2958, -0.00049, 0.00051, 1.0e-300, 1.7e308, 4.9e-324,
    std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::quiet_NaN()};

// Width and decimals, narrow fields among them (asterisks, a lone point, no leading zero).
struct Field {
    int w, d;
};
const std::vector<Field> fields = {{1, 0}, {2, 0}, {3, 0}, {3, 1}, {4, 2}, {5, 1}, {6, 3}, {8, 0}, {8, 2}, {8, 3},
                                   {8, 4}, {10, 3}, {12, 4}, {12, 5}, {14, 5}, {16, 3}, {20, 10}, {30, 19}};

std::string fmt(char letter, int w, int d, int e = -1) {
    std::string f = "(" + std::string(1, letter) + std::to_string(w) + "." + std::to_string(d);
    if (e > 0) f += "E" + std::to_string(e);
    return f + ")";
}

TEST(FormatAppend, FixedFieldsAsTheFormatWritesThem) {
    for (double x : values)
        for (const Field& f : fields) {
            std::string a = "x";
            rt::append_f(a, x, f.w, f.d);
            EXPECT_EQ(a, "x" + rt::format(fmt('F', f.w, f.d), x)) << x << " F" << f.w << "." << f.d;
            // A float is written from its exact value, as the format writes a real4 item.
            const float v = static_cast<float>(x);
            std::string b;
            rt::append_f(b, v, f.w, f.d);
            EXPECT_EQ(b, rt::format(fmt('F', f.w, f.d), v)) << v << " F" << f.w << "." << f.d;
        }
}

TEST(FormatAppend, ExponentAndGeneralFieldsAsTheFormatWritesThem) {
    const std::vector<Field> wide = {{6, 1}, {8, 2}, {9, 3}, {10, 3}, {12, 5}, {14, 6}, {20, 12}};
    for (double x : values)
        for (const Field& f : wide)
            for (int e : {-1, 1, 3}) {
                std::string a, g8, g4;
                rt::append_e(a, x, f.w, f.d, e);
                EXPECT_EQ(a, rt::format(fmt('E', f.w, f.d, e), x)) << x << " E" << f.w << "." << f.d << " e" << e;
                rt::append_g(g8, x, f.w, f.d, e);
                EXPECT_EQ(g8, rt::format(fmt('G', f.w, f.d, e), x)) << x << " G" << f.w << "." << f.d << " e" << e;
                const float v = static_cast<float>(x);
                rt::append_g(g4, v, f.w, f.d, e);
                EXPECT_EQ(g4, rt::format(fmt('G', f.w, f.d, e), v)) << v << " G" << f.w << "." << f.d << " e" << e;
            }
}

TEST(FormatAppend, IntegersAsTheFormatWritesThem) {
    const std::vector<long long> ints = {0, 1, -1, 9, 10, -10, 99, 100, -100, 12345, -12345, 2147483647LL,
                                         -9223372036854775807LL - 1};
    for (long long v : ints)
        for (int w : {1, 2, 3, 5, 8, 21}) {
            std::string a;
            rt::append_i(a, v, w);
            EXPECT_EQ(a, rt::format("(I" + std::to_string(w) + ")", v)) << v << " I" << w;
            for (int m : {0, 2, 4}) {
                std::string b;
                rt::append_i(b, v, w, m);
                EXPECT_EQ(b, rt::format("(I" + std::to_string(w) + "." + std::to_string(m) + ")", v))
                    << v << " I" << w << "." << m;
            }
        }
}

// A large table against the general edit (rt::detail::edit_f_general): decimal ties (x.5 at d = 0,
// x.x5 at d = 1, ...) and their binary neighbours, exact binary ties, zeros of both signs,
// values that round up to the next power of ten, random floats and doubles over many
// decades, widths from F0.d to wide fields (asterisks where too narrow) and d up to 19.
TEST(FormatAppend, FixedFieldsMatchTheGeneralEditOnALargeTable) {
    std::vector<double> xs = {0.0, -0.0, std::numeric_limits<double>::denorm_min(),
                              std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(), 1.0e19, 1.8e19, 9.2e18, 4.0e15, 9007199254740993.0};
    for (int d = 0; d <= 6; ++d) {
        const double unit = std::pow(10.0, -d);
        for (int k : {1, 2, 3, 5, 7, 15, 25, 99, 125, 999, 12345}) {
            const double tie = (k + 0.5) * unit;  // a decimal tie, mostly not exact in binary
            for (double t : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1.0e300), -tie})
                xs.push_back(t);
            const double nine = std::pow(10.0, k % 7) - 0.5 * unit;  // rounds up to 10**n
            xs.push_back(nine);
            xs.push_back(-nine);
            xs.push_back(std::nextafter(nine, 0.0));
        }
    }
    for (int b = -30; b <= 40; ++b) {
        const double two = std::ldexp(1.0, b);
        for (double t : {two, 1.5 * two, 0.75 * two, 2.5 * two, -3.5 * two}) xs.push_back(t);
    }
    std::mt19937_64 rng(58);
    std::uniform_real_distribution<double> expo(-12.0, 20.0), unit(-1.0, 1.0);
    for (int i = 0; i < 4000; ++i) {
        const double v = unit(rng) * std::pow(10.0, expo(rng));
        xs.push_back(v);
        xs.push_back(static_cast<float>(v));
    }
    for (int i = 0; i < 2000; ++i)  // counts and angles as a profile file writes them
        xs.push_back(static_cast<float>(std::uniform_real_distribution<double>(-5000.0, 150000.0)(rng)));
    long compared = 0;
    for (double x : xs)
        for (int w : {0, 1, 2, 3, 4, 5, 6, 8, 10, 12, 16, 24, 40})
            for (int d : {0, 1, 2, 3, 4, 5, 7, 10, 15, 19}) {
                if (w > 0 && d >= w && w != 1 && d != 19) continue;
                std::string fast = "r", edited = "r", general = "r";
                rt::append_f(fast, x, w, d);
                rt::detail::edit_f(edited, x, w, d, 0, false);
                rt::detail::edit_f_general(general, x, w, d, 0, false);
                ASSERT_EQ(fast, general) << std::hexfloat << x << std::defaultfloat << " F" << w << "." << d;
                ASSERT_EQ(edited, general) << std::hexfloat << x << std::defaultfloat << " F" << w << "." << d;
                ++compared;
            }
    EXPECT_GT(compared, 100000);
}

// The fields that matter most, spelled out: ties, zeros and a field too narrow.
TEST(FormatAppend, EdgesSpelledOut) {
    struct Case {
        double x;
        int w, d;
        const char* f;
    };
    const Case cases[] = {{0.125, 5, 2, " 0.12"}, {0.375, 5, 2, " 0.38"}, {2.5, 3, 0, " 2."},
                          {-0.0, 5, 1, " -0.0"},  {0.0, 5, 1, "  0.0"},   {12345.6, 5, 1, "*****"},
                          {-0.4, 3, 1, "-.4"},    {-0.4, 2, 1, "**"}};
    for (const Case& c : cases) {
        std::string a;
        rt::append_f(a, c.x, c.w, c.d);
        EXPECT_EQ(a, c.f) << c.x;
    }
}

}  // namespace
