// Fields appended one by one give the characters of the same descriptors in a format:
// F, E, G and I on a table of values and widths, with the edges of rounding, signed
// zeros, fields too narrow and the special values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "runtime/format.h"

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
