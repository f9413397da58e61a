/*
 * Turns a float into text by trying three forms in order: integer, fraction p/q, decimal. The
 * integer test must come first, because the fraction search starts at denominator 2 and would give
 * 1.0 as 2/2. The vector forms run one of the two scalar converters on each component and join the
 * results. The overloads with a string argument store the same text there, and no state is kept
 * between calls.
 */
#include "text/fraction_text.h"

#include <cmath>

#include "math/comparisons.h"
#include "runtime/format.h"
#include "text/string_utilities.h"

namespace odx {

namespace {

// Rounds, since a cast would turn a value just under 3 into 2.
int nearest_int(float v) { return static_cast<int>(std::lround(v)); }

// The first fraction p/q (smallest numerator first) equal to |v| within the tolerance.
bool find_fraction(float v, int max_num, int max_den, int& p, int& q) {
    // Smallest numerator first gives lowest terms: 0.75 stops at 3/4 before 6/8 is reached. On
    // failure p and q are left past their limits and must not be used.
    const float a = std::fabs(v);
    for (p = 1; p <= max_num; ++p)
        for (q = 2; q <= max_den; ++q)
            if (Near_Zero(static_cast<float>(p) / static_cast<float>(q) - a)) return true;
    return false;
}

// Drops the first "+" of a slot (the vector forms write no plus signs).
std::string without_first_plus(std::string s) {
    const std::size_t k = s.find('+');
    if (k != std::string::npos) s.erase(k, 1);
    return s;
}

}  // namespace

std::string Real_To_Fraction_Text_8(float v) {
    if (Near_Integer(v)) {
        const int n = nearest_int(v);
        return Remove_Blanks(v > 0.0f ? rt::format("(a,i2)", "+", n) : rt::format("(i3)", n));
    }
    int p = 0, q = 0;
    // The search sees only |v|, so the sign is added here; zero has already left as an integer.
    if (find_fraction(v, 9, 9, p, q))
        return rt::format("(a,i1,a,i1)", v > 0.0f ? "+" : "-", p, "/", q);
    return Remove_Blanks(v >= 0.0f ? rt::format("(a,f7.3)", "+", v) : rt::format("(f8.4)", v));
}

void Real_To_Fraction_Text_8(float v, std::string& text) { text = Real_To_Fraction_Text_8(v); }

std::string Real_To_Fraction_Text(float v) {
    if (Near_Integer(v)) {
        const int n = nearest_int(v);
        return Remove_Blanks(v > 0.0f ? rt::format("(a,i3)", "+", n) : rt::format("(i4)", n));
    }
    int p = 0, q = 0;
    if (find_fraction(v, 24, 24, p, q)) {
        // Digit counts set the field widths, so no blanks arise: 5/24 uses (a,i1,a,i2).
        const std::string fmt =
            std::string("(a,i") + (p < 10 ? "1" : "2") + ",a,i" + (q < 10 ? "1" : "2") + ")";
        return rt::format(fmt, v > 0.0f ? "+" : "-", p, "/", q);
    }
    return Remove_Blanks(v > 0.0f ? rt::format("(a,f9.4)", "+", v) : rt::format("(f10.4)", v));
}

void Real_To_Fraction_Text(float v, std::string& text) { text = Real_To_Fraction_Text(v); }

namespace {
// "(x,y,z)" from the components' texts, each cut to its field width, without blanks
// and without a leading "+".
template <class Text>
std::string vector_text(const Vec3& v, Text component, std::size_t width) {
    // The cut to width comes before the plus is dropped, so the sign counts towards the width.
    std::string s = "(";
    for (int i = 0; i < 3; ++i) {
        if (i) s += ',';
        s += without_first_plus(component(v[static_cast<std::size_t>(i)]).substr(0, width));
    }
    s += ')';
    return Remove_Blanks(s);
}
}  // namespace

std::string Vector_To_Fraction_Text(const Vec3& v) {
    return vector_text(
        v, [](float x) { return Real_To_Fraction_Text_8(x); }, 8);
}

void Vector_To_Fraction_Text(const Vec3& v, std::string& text) { text = Vector_To_Fraction_Text(v); }

// The wider search keeps more fractions: 5/24 stays 5/24 here but becomes 0.208 in
// Vector_To_Fraction_Text.
std::string Vector_To_Fraction_Text_10(const Vec3& v) {
    return vector_text(
        v, [](float x) { return Real_To_Fraction_Text(x); }, 10);
}

void Vector_To_Fraction_Text_10(const Vec3& v, std::string& text) { text = Vector_To_Fraction_Text_10(v); }

}  // namespace odx
