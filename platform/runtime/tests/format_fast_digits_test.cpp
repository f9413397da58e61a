// The exact integer path of F editing against the general one (std::to_chars, exact
// decimal value of the binary number, ties to even), digit for digit, and the F, E and G
// fields of edge values as the engine writes them.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "runtime/format.h"
#include "runtime/format_engine.h"

namespace {

// The digits to_chars gives (the point removed), "" when it cannot.
std::string general_digits(double ax, int prec) {
    char buf[1200];
    auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::fixed, prec);
    if (r.ec != std::errc()) return "?";
    std::string s;
    for (char* p = buf; p < r.ptr; ++p)
        if (*p != '.') s += *p;
    return s;
}

// Checks one value; counts the values the fast path took.
void check(double ax, int prec, long& taken) {
    char digs[64];
    const int n = rt::detail::fixed_digits_fast(ax, prec, digs);
    if (n == 0) return;
    ++taken;
    const std::string fast(digs, static_cast<std::size_t>(n));
    const std::string ref = general_digits(ax, prec);
    ASSERT_EQ(fast, ref) << "value " << std::hexfloat << ax << " prec " << prec;
}

TEST(FormatFastDigits, MatchesTheGeneralPathOnTiesAndTheirNeighbours) {
    long taken = 0;
    // Exact ties k/2**n with up to 19 decimals, and the doubles next to them.
    for (int n = 1; n <= 20; ++n) {
        const double unit = std::ldexp(1.0, -n);
        for (int k = 1; k < 600; k += 2) {
            for (double base : {0.0, 1.0, 7.0, 123.0, 99999.0, 1e9}) {
                const double x = base + k * unit;
                for (double v : {x, std::nextafter(x, 0.0), std::nextafter(x, 1e300)})
                    for (int prec = 0; prec <= 19; ++prec) check(v, prec, taken);
            }
        }
    }
    // Decimal halves: 0.5, 0.05, 2.675 and so on, which are not exact in binary.
    for (int prec = 0; prec <= 19; ++prec) {
        for (int k = 0; k < 2000; ++k) {
            const double x = (k + 0.5) / std::pow(10.0, prec);
            for (double v : {x, std::nextafter(x, 0.0), std::nextafter(x, 1e300)}) check(v, prec, taken);
        }
    }
    EXPECT_GT(taken, 500000);
}

TEST(FormatFastDigits, MatchesTheGeneralPathOnRandomFloatsAndDoubles) {
    std::mt19937_64 gen(20261228);
    std::uniform_real_distribution<double> mant(1.0, 10.0);
    std::uniform_int_distribution<int> ex(-25, 20), pr(0, 19);
    std::uniform_int_distribution<std::uint64_t> raw;
    long taken = 0;
    for (int i = 0; i < 1000000; ++i) {
        const double d = mant(gen) * std::pow(10.0, ex(gen));
        const int prec = i % 4 == 0 ? pr(gen) : i % 10;
        check(d, prec, taken);
        check(static_cast<double>(static_cast<float>(d)), prec, taken);
        if (i % 8 == 0) {  // any bit pattern (the path has to refuse what it cannot do)
            const double b = std::fabs(std::bit_cast<double>(raw(gen)));
            if (std::isfinite(b)) check(b, prec, taken);
        }
    }
    // The intensities, angles and counts of a pattern: a few decimals, moderate values.
    std::uniform_real_distribution<float> counts(-50000.0f, 200000.0f);
    for (int i = 0; i < 500000; ++i) {
        const float f = counts(gen);
        for (int prec : {2, 3, 4, 5}) check(std::fabs(static_cast<double>(f)), prec, taken);
    }
    EXPECT_GT(taken, 2000000);
}

TEST(FormatFastDigits, RefusesWhatDoesNotFit64Bits) {
    char digs[64];
    long taken = 0;
    EXPECT_EQ(rt::detail::fixed_digits_fast(1e20, 0, digs), 0);
    EXPECT_EQ(rt::detail::fixed_digits_fast(2e15, 5, digs), 0);
    EXPECT_EQ(rt::detail::fixed_digits_fast(1.0, 20, digs), 0);
    EXPECT_EQ(rt::detail::fixed_digits_fast(1.0, -1, digs), 0);
    EXPECT_EQ(rt::detail::fixed_digits_fast(std::numeric_limits<double>::infinity(), 2, digs), 0);
    EXPECT_EQ(rt::detail::fixed_digits_fast(std::nan(""), 2, digs), 0);
    // The largest that fit, and the smallest numbers.
    for (double v : {1.8e19, 1.8446744073709550e19, 1.8e15, 9.99999e18, 5e-324, 2.2250738585072014e-308, 0.0})
        for (int prec = 0; prec <= 19; ++prec) check(v, prec, taken);
    EXPECT_GT(taken, 10);
}

// The significant digits of E, ES, EN and G against to_chars(scientific) itself.
void check_sig(double ax, int nsig, long& n) {
    char digs[1200];
    const int ex = rt::detail::sig_digits(ax, nsig, digs);
    char buf[1200];
    auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific, nsig - 1);
    std::string ref, got(digs, static_cast<std::size_t>(nsig));
    char* p = buf;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p != '.') ref += *p;
    const int ref_ex = std::stoi(std::string(p + 1, r.ptr));
    ASSERT_EQ(got, ref) << std::hexfloat << ax << " nsig " << nsig;
    ASSERT_EQ(ex, ref_ex) << std::hexfloat << ax << " nsig " << nsig;
    ++n;
}

TEST(FormatFastDigits, SignificantDigitsMatchTheGeneralPath) {
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> mant(1.0, 10.0);
    std::uniform_int_distribution<int> ex(-30, 30);
    std::uniform_int_distribution<std::uint64_t> raw;
    long n = 0;
    for (int i = 0; i < 400000; ++i) {
        const double d = mant(gen) * std::pow(10.0, ex(gen));
        const int nsig = 1 + i % 20;
        check_sig(d, nsig, n);
        check_sig(static_cast<double>(static_cast<float>(d)), nsig, n);
        if (i % 8 == 0) {
            const double b = std::fabs(std::bit_cast<double>(raw(gen)));
            if (std::isfinite(b) && b > 0) check_sig(b, nsig, n);
        }
    }
    // Powers of ten, the values just below them that round up to them, and decimal halves.
    for (int e = -25; e <= 25; ++e) {
        for (int nsig = 1; nsig <= 19; ++nsig) {
            const double p = std::pow(10.0, e);
            for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, 1e300), p * (1 - 0.4 * std::pow(10.0, -nsig)),
                             p * (1 - 0.5 * std::pow(10.0, -nsig)), p * (1 - 0.6 * std::pow(10.0, -nsig)),
                             p * (1 + 0.5 * std::pow(10.0, 1 - nsig)), 0.125 * p, 0.375 * p, 2.5 * p})
                check_sig(v, nsig, n);
        }
    }
    for (double v : {5e-324, 1e-310, 2.2250738585072014e-308, 1.7976931348623157e308})
        for (int nsig = 1; nsig <= 25; ++nsig) check_sig(v, nsig, n);
    EXPECT_GT(n, 800000);
}

struct Field {
    const char* fmt;
    double x;
    const char* expected;
};

// Fields written before the fast path existed, kept as they were.
TEST(FormatFastDigits, FieldsOfEdgeValues) {
    const double inf = std::numeric_limits<double>::infinity();
    const Field cases[] = {
        {"(F5.2)", 0.125, " 0.12"},
        {"(F5.2)", 0.375, " 0.38"},
        {"(F5.2)", 0.12500000000000003, " 0.13"},
        {"(F5.2)", 0.12499999999999999, " 0.12"},
        {"(F6.2)", 2.675, "  2.67"},
        {"(F4.0)", 0.5, "  0."},
        {"(F4.0)", 1.5, "  2."},
        {"(F4.0)", -2.5, " -2."},
        {"(F8.3)", -0.0, "  -0.000"},
        {"(F8.3)", -0.0004, "  -0.000"},
        {"(F8.3)", -0.0005, "  -0.001"},
        {"(F5.2)", 99.994, "99.99"},
        {"(F5.2)", 99.995, "*****"},
        {"(F5.2)", -9.995, "-9.99"},
        {"(F5.2)", -9.996, "*****"},
        {"(F3.2)", 0.5, ".50"},
        {"(F2.2)", 0.5, "**"},
        {"(F0.3)", -0.25, "-.250"},
        {"(F0.0)", 12345.5, "12346."},
        {"(F12.4)", 1e-300, "      0.0000"},
        {"(F12.4)", 5e-324, "      0.0000"},
        {"(F12.4)", 1e15, "************"},
        {"(F30.4)", 1e20, "    100000000000000000000.0000"},
        {"(F30.2)", 123456789012345678.0, "         123456789012345680.00"},
        {"(F12.0)", 9.5, "         10."},
        {"(F12.1)", 0.05, "         0.1"},
        {"(F12.1)", 0.25, "         0.2"},
        {"(F12.1)", 0.35, "         0.3"},
        {"(F12.9)", 0.1, " 0.100000000"},
        {"(F14.11)", 1.0 / 3.0, " 0.33333333333"},
        {"(F25.19)", 0.1, "    0.1000000000000000056"},
        {"(F8.4)", inf, "Infinity"},
        {"(F7.4)", inf, "    Inf"},
        {"(F8.4)", -inf, "    -Inf"},
        {"(F8.4)", std::nan(""), "     NaN"},
        {"(2PF10.3)", 1.23456, "   123.456"},
        {"(-2PF10.3)", 1.23456, "     0.012"},
        {"(1PF10.3)", 0.0005, "     0.005"},
        {"(E12.4)", 0.000123455, "  0.1235E-03"},
        {"(E12.4)", 1e100, "  0.1000+101"},
        {"(E10.3)", -0.0, "-0.000E+00"},
        {"(ES12.4)", 9.99995, "  1.0000E+01"},
        {"(G12.4)", 9999.5, "  0.1000E+05"},
        {"(G12.4)", 0.09995, "  0.9995E-01"},
        {"(G12.4)", 999.94, "   999.9    "},
        {"(G12.4)", 0.1, "  0.1000    "},
        {"(G10.3)", 1e7, " 0.100E+08"},
    };
    for (const Field& c : cases) EXPECT_EQ(rt::format(c.fmt, c.x), c.expected) << c.fmt << " " << c.x;
    // Real*4 values are written from their exact binary value.
    EXPECT_EQ(rt::format("(F12.8)", 0.1f), "  0.10000000");
    EXPECT_EQ(rt::format("(F14.10)", 0.1f), "  0.1000000015");
    EXPECT_EQ(rt::format("(F8.2)", 1.005f), "    1.00");
    EXPECT_EQ(rt::format("(F12.4)", 16777217.0f), "************");
    EXPECT_EQ(rt::format("(F13.4)", 16777217.0f), "16777216.0000");
}

// Every decimal count from 0 to 19 and every width down to too narrow, with the fast path
// and the general one giving the same field through the whole engine.
TEST(FormatFastDigits, EveryDecimalCountAndWidth) {
    const double values[] = {0.0, 0.5, 1.0, 2.5, 3.14159265358979, 12345.678, 0.000999, 99.5, 1e10, 7.0e-5};
    for (double v : values) {
        for (int d = 0; d <= 19; ++d) {
            const std::string ref = general_digits(v, d);
            // The reference field: digits, the point d places from the end, the leading
            // zero dropped only when it does not fit.
            std::string ip = ref.substr(0, ref.size() - static_cast<std::size_t>(d));
            const std::string fp = ref.substr(ref.size() - static_cast<std::size_t>(d));
            for (double sv : {v, -v}) {
                const bool neg = std::signbit(sv);
                for (int w = 1; w <= 40; ++w) {
                    std::string body = ip + "." + fp;
                    if (neg) body = "-" + body;
                    if (static_cast<int>(body.size()) > w && ip == "0") body.erase(neg ? 1 : 0, 1);
                    std::string expected = static_cast<int>(body.size()) > w
                                               ? std::string(static_cast<std::size_t>(w), '*')
                                               : std::string(static_cast<std::size_t>(w) - body.size(), ' ') + body;
                    const std::string fmt = "(F" + std::to_string(w) + "." + std::to_string(d) + ")";
                    ASSERT_EQ(rt::format(fmt, sv), expected) << fmt << " " << sv;
                }
            }
        }
    }
}

}  // namespace
