#include "text/value_sigma.h"

#include <cmath>
#include <string_view>

#include "runtime/format.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx {

std::string Real_To_Text(float value, int w) {
    // The width is kept to 3..40: below 3 the NaN and INF texts have no room (the blank run
    // before them would get a negative length and abort), above 40 the value would run past
    // the 40-character result.
    w = w < 3 ? 3 : (w > 40 ? 40 : w);
    const std::size_t width = static_cast<std::size_t>(w);
    if (std::isnan(value)) return std::string(width - 3, ' ') + "NaN";
    if (std::isinf(value)) return std::string(width - 3, ' ') + "INF";

    const float shifted = value + 0.001f;
    float a = std::fabs(shifted);
    const bool negative = !(shifted > 0.0f);
    const double limit = std::pow(10.0, negative ? w - 2 : w - 1) - 1.0;
    std::string fmt;
    if (static_cast<double>(a) > limit) {
        int d = negative ? w - 7 : w - 6;
        if (d < 0) d = 1;
        fmt = "(e" + std::to_string(w) + "." + std::to_string(d) + ")";
    } else {
        int k = 2;
        do {
            a /= 10.0f;
            ++k;
        } while (a > 1.0f);
        int d = negative ? w - k - 1 : w - k;
        if (d < 0) d = 0;
        fmt = "(f" + std::to_string(w) + "." + std::to_string(d) + ")";
    }
    std::string s = rt::format(fmt, value);
    if (s.size() < width) s.insert(0, width - s.size(), ' ');
    return s;
}

namespace {

// The standard deviation scaled to an integer in units of the last decimal, as digits.
std::string integer_sigma_text(float scaled) {
    const double r = std::round(static_cast<double>(scaled));  // halves away from zero
    if (r < 2147483647.0) return Remove_Blanks(rt::format("(i11)", static_cast<int>(r)));
    std::string s = Remove_Blanks(rt::format("(f45.0)", static_cast<double>(r)));
    if (!s.empty() && s.back() == '.') s.pop_back();  // back() of an empty text would read before it
    return s;
}

std::string lead_blank(std::string s) {
    if (s.empty() || s[0] != '-') s.insert(0, 1, ' ');  // s[0] of an empty text would read past it
    return s;
}

}  // namespace

void Value_Sigma_String(float value, float sigma, std::string& text, int length) {
    const std::size_t len = static_cast<std::size_t>(length > 0 ? length : 0);
    const float sd = std::fabs(sigma);
    // A negligible (or not finite) standard deviation: the value alone.
    if (!(sd >= 1.0e-7f) || std::isinf(sd)) {
        const std::string alone = std::isnan(value)   ? std::string("NaN")
                                  : std::isinf(value) ? std::string("INF")
                                                      : ftext::adjustl(Real_To_Text(value, 8));
        text = ftext::fit(lead_blank(alone), len);
        return;
    }

    int d = 0;
    for (float scaled = sd; scaled < 2.0f; scaled *= 10.0f) ++d;
    // Scaled once by the power of ten, not by the rounded products of the search.
    float ten_d = 1.0f;
    for (int k = 0; k < d; ++k) ten_d *= 10.0f;
    const std::string s = integer_sigma_text(sd * ten_d);

    std::size_t w = ftext::adjustl(rt::format_list(value)).size();
    if (w < static_cast<std::size_t>(d) + 6) w = static_cast<std::size_t>(d) + 6;
    const std::string fmt = "(f" + std::to_string(w) + "." + std::to_string(d) + ")";
    std::string result = ftext::fit(ftext::adjustl(rt::format(fmt, value)), len);
    // back() of an empty text would read before it
    if (!result.empty() && result.back() == '.') result.pop_back();

    result += '(';
    if (result.size() > len) result.resize(len);  // a full field has no room for the "("
    const int j = static_cast<int>(result.size());
    const int room = static_cast<int>(len) - j - 1;
    if (static_cast<int>(s.size()) <= room) {
        result += s;
        result += ')';
    } else {
        // No room: the value's last character and the "(" give way to the deviation.
        result.resize(static_cast<std::size_t>(j >= 2 ? j - 2 : 0));
        result += '(';
        if (room > 0) result += s.substr(0, static_cast<std::size_t>(room));
        result += ')';
    }
    text = ftext::fit(lead_blank(Remove_Blanks(ftext::fit(result, len))), len);
}

std::string Value_Sigma_String(float value, float sigma, int length) {
    std::string t;
    Value_Sigma_String(value, sigma, t, length);
    return t;
}

}  // namespace odx
