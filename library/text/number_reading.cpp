#include "text/number_reading.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

#include "runtime/format.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx {

using ftext::len_trim;

namespace {

constexpr std::string_view not_a_number = "The variable cannot be computed as a number in GETNUM ";
constexpr std::string_view digit_limits = "Limits of digit variable exceeded in GETNUM";

// 10**n by repeated squaring in single precision (infinite when it overflows).
float power_of_ten(long long n) {
    float result = 1.0f;
    float base = 10.0f;
    for (long long e = n < 0 ? -n : n; e > 0; e >>= 1) {
        if (e & 1) result *= base;
        if (e > 1) base *= base;
    }
    return result;
}

void zero_fill(std::vector<float>& v) { std::fill(v.begin(), v.end(), 0.0f); }
void zero_fill(std::vector<int>& v) { std::fill(v.begin(), v.end(), 0); }

template <class T>
void store(std::vector<T>& v, int index, T value) {
    if (static_cast<std::size_t>(index) >= v.size()) v.resize(static_cast<std::size_t>(index) + 1, T{});
    v[static_cast<std::size_t>(index)] = value;
}

// One word of GETNUM (upper-cased); false with the error state set when it is not a number.
bool word_to_number(std::string_view w, float& value, int& ivalue) {
    for (char c : w)
        if (c != 'E' && std::string_view("0123456789.-").find(c) == std::string_view::npos) {
            Set_String_Error(not_a_number);
            return false;
        }
    bool negative = false;
    std::size_t start = 0;
    if (!w.empty() && w[0] == '-') {  // w[0] of an empty word would read past it
        negative = true;
        start = 1;
    }
    const std::size_t e = w.find('E');
    const std::size_t mant_end = e == std::string_view::npos ? w.size() : e;
    const std::string_view mant = start < mant_end ? w.substr(start, mant_end - start) : std::string_view();

    float v = 0.0f;
    long long ipart = 0;
    if (!mant.empty()) {
        const std::size_t p = mant.find('.');
        int f = static_cast<int>(p == std::string_view::npos ? mant.size() : p) - 1;
        bool before_point = true;
        for (char c : mant) {
            if (c == '.') {
                before_point = false;
                continue;
            }
            if (c == '-') {
                Set_String_Error(digit_limits);
                return false;
            }
            const int d = c - '0';
            // A zero digit adds nothing (and no 0 * inf of an overflowing power).
            if (d != 0) v += static_cast<float>(d) * std::pow(10.0f, static_cast<float>(f));
            --f;
            if (before_point) ipart = std::min<long long>(ipart * 10 + d, static_cast<long long>(INT_MAX) + 1);
        }
    }
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::size_t k = e + 1;
        bool neg_exp = false;
        if (k < w.size() && w[k] == '-') {
            neg_exp = true;
            ++k;
        }
        for (; k < w.size(); ++k) {
            if (!ftext::is_digit(w[k])) {
                Set_String_Error(digit_limits);
                return false;
            }
            // Held at 100000 (far beyond any finite single-precision power): a longer run of
            // digits would overflow the 64-bit integer (undefined behaviour, a wrong value).
            exponent = std::min<long long>(exponent * 10 + (w[k] - '0'), 100000);
        }
        if (neg_exp) exponent = -exponent;
    }
    if (negative) {
        v = -v;
        ipart = -ipart;
    }
    // 0 times an overflowed power of ten would store NaN
    value = v == 0.0f ? v : exponent >= 0 ? v * power_of_ten(exponent) : v / power_of_ten(-exponent);
    // An integer part beyond 32 bits is held at the nearest limit.
    ivalue = static_cast<int>(std::clamp<long long>(ipart, INT_MIN, INT_MAX));
    return true;
}

}  // namespace

void GETNUM(std::string_view line, std::vector<float>& vet, std::vector<int>& ivet, int& count) {
    Reset_String_Error();
    zero_fill(vet);
    zero_fill(ivet);
    count = 0;
    std::string work = Upper_Case(line);
    for (;;) {
        std::string word;
        int wlen = 0;
        int rest = 0;
        Cut_First_Word(work, &rest, &word, &wlen);
        if (wlen == 0) return;
        float v = 0.0f;
        int iv = 0;
        if (!word_to_number(word, v, iv)) return;
        store(vet, count, v);
        store(ivet, count, iv);
        ++count;
        if (rest == 0) return;
    }
}

void Read_Numbers_Sigma(std::string_view line, std::vector<float>& values, std::vector<float>& sigmas, int& count) {
    Reset_String_Error();
    zero_fill(values);
    zero_fill(sigmas);
    count = 0;
    if (ftext::is_blank(line)) {
        Set_String_Error("Blank line");
        return;
    }
    std::string_view text = line;
    if (const std::size_t k = line.find('!'); k != std::string_view::npos)
        text = line.substr(0, k);
    else if (const std::size_t h = line.find('#'); h != std::string_view::npos)
        text = line.substr(0, h);
    std::string work = ftext::adjustl(text);

    std::vector<float> v1;
    std::vector<int> i1v;
    int n = 0;
    while (!ftext::is_blank(work)) {
        std::string word;
        Cut_First_Word(work, nullptr, &word, nullptr);
        const std::size_t i1 = word.find('(');
        const std::size_t i2 = word.find(')');
        const bool has1 = i1 != std::string::npos;
        const bool has2 = i2 != std::string::npos;
        if (has1 != has2 || (has1 && i2 < i1)) {
            Set_String_Error("Wrong format using Standard values");
            return;
        }
        // One number from the text, or "Bad format".
        auto one_number = [&](std::string_view t, float& x) {
            GETNUM(t, v1, i1v, n);
            if (String_Error_Flag || n != 1) {
                Set_String_Error("Bad format");
                return false;
            }
            x = v1[0];
            return true;
        };
        const std::string_view value_text = std::string_view(word).substr(0, has1 ? i1 : std::string::npos);
        float value = 0.0f;
        if (!one_number(value_text, value)) return;
        store(values, count, value);
        store(sigmas, count, 0.0f);
        ++count;
        if (!has1) continue;
        float sigma = 0.0f;
        if (!one_number(std::string_view(word).substr(i1 + 1, i2 - i1 - 1), sigma)) return;
        if (const std::size_t p = value_text.find('.'); p != std::string_view::npos)
            sigma /= power_of_ten(static_cast<long long>(i1) - static_cast<long long>(p) - 1);
        sigmas[static_cast<std::size_t>(count - 1)] = sigma;
    }
}

void NumCol_from_NumFmt(std::string_view format, int& ncol) {
    std::string f = Remove_Blanks(Upper_Case(ftext::adjustl(format)));
    f = f.size() >= 2 ? f.substr(1, f.size() - 2) : std::string();
    ncol = 0;
    // Widths and repeat counts are summed in 64 bits; a negative one, or a record
    // wider than an int can count, makes the format illegal: a negative width would give
    // the reader of the file a negative record width (a wrong result), and a sum beyond
    // an int would overflow it (undefined behaviour).
    long long total = 0;
    bool legal = true;
    auto add = [&](long long columns) {
        if (columns < 0 || columns > std::numeric_limits<int>::max() - total)
            legal = false;
        else
            total += columns;
    };
    std::size_t from = 0;
    while (legal) {
        const std::size_t comma = f.find(',', from);
        std::string field = f.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (field.size() > 10) field.resize(10);
        if (const std::size_t p = field.find('.'); p != std::string::npos) field.resize(p);
        const std::size_t k = field.find_first_of("FIGEX");
        if (k == std::string::npos) {
            total = 0;
            break;
        }
        const char letter = field[k];
        field[k] = ' ';
        if (k == 0) {
            int w = 0;
            if (rt::read_list_from(field, w).ok()) add(w);
        } else if (letter == 'X') {
            int nx = 0;
            if (rt::read_list_from(field, nx).ok()) add(nx);
        } else {
            int r = 0, w = 0;
            if (rt::read_list_from(field, r, w).ok()) {
                if (r < 0 || w < 0)
                    legal = false;
                else
                    add(static_cast<long long>(r) * w);
            }
        }
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    ncol = legal ? static_cast<int>(total) : 0;
    if (ncol == 0) Set_String_Error("Illegal format string passed to subroutine:  NumCol_from_NumFmt");
}

namespace {

// The keyword search shared by the readers: the number (1-based) of the line found, or 0,
// and the text after the keyword in the line's own case.
int find_keyword(std::span<const std::string> lines, int first_line, int last_line, std::string_view keyword,
                 std::optional<char> comment, std::string& after) {
    // Left-adjusting moves the keyword's leading blanks to its end, where they are searched.
    const std::string_view unpadded = ftext::skip_blanks(keyword);
    std::string key = Lower_Case(unpadded);
    if (!unpadded.empty()) key.append(keyword.size() - unpadded.size(), ' ');
    const int last = std::min<int>(last_line, static_cast<int>(lines.size()));
    const char cc = comment.value_or(' ');
    // A first line below 1 would index before the start of the list: the search starts at 1.
    for (int i = std::max(first_line, 1); i <= last; ++i) {
        const std::string line = ftext::adjustl(lines[static_cast<std::size_t>(i - 1)]);
        // line[0] of an empty line would read past it
        if (line.empty() || line[0] == '!' || line[0] == cc) continue;
        // The line's field is padded with blanks, so a keyword's trailing blanks match at its end.
        const std::string padded = Lower_Case(line) + std::string(key.size(), ' ');
        const std::size_t p = key.empty() ? 0 : padded.find(key);
        if (key.empty() || p == std::string::npos) continue;
        std::string rest = p < line.size() ? line.substr(p) : std::string();
        Cut_First_Word(rest);
        after = ftext::adjustl(rest);
        return i;
    }
    return 0;
}

}  // namespace

void Text_After_Keyword(std::span<const std::string> lines, int& first_line, int last_line, std::string_view keyword,
                        std::string& text, std::optional<char> comment) {
    text.clear();
    std::string after;
    const int found = find_keyword(lines, first_line, last_line, keyword, comment, after);
    if (found == 0) return;
    text = after;
    first_line = found;
}

void Text_And_Numbers_After_Keyword(std::span<const std::string> lines, int& first_line, int last_line,
                                    std::string_view keyword, std::string& text, std::vector<float>* vet,
                                    std::vector<int>* ivet, int* count, std::optional<char> comment) {
    text.clear();
    const bool numbers = vet && ivet && count;
    if (numbers) {
        zero_fill(*vet);
        zero_fill(*ivet);
        *count = 0;
    }
    std::string after;
    const int found = find_keyword(lines, first_line, last_line, keyword, comment, after);
    if (found == 0) return;
    text = after;
    first_line = found;
    if (numbers && !after.empty()) {
        GETNUM(after, *vet, *ivet, *count);
        if (*count == 0) {
            zero_fill(*vet);
            zero_fill(*ivet);
        }
    }
}

void Numbers_After_Keyword(std::span<const std::string> lines, int& first_line, int last_line,
                           std::string_view keyword, std::vector<float>& vet, std::vector<int>& ivet, int& count,
                           std::optional<char> comment, std::string* text) {
    zero_fill(vet);
    zero_fill(ivet);
    count = 0;
    std::string after;
    const int found = find_keyword(lines, first_line, last_line, keyword, comment, after);
    // The optional text is not blanked on entry: this search writes it only when a line matches and
    // otherwise leaves the caller's text as it was (the keyword readers define it so for this routine).
    if (found == 0) return;
    GETNUM(after, vet, ivet, count);
    if (text) *text = Lower_Case(after);
    if (!String_Error_Flag) first_line = found;
}

void Numbers_Sigma_After_Keyword(std::span<const std::string> lines, int& first_line, int last_line,
                                 std::string_view keyword, std::vector<float>& values, std::vector<float>& sigmas,
                                 int& count, std::optional<char> comment) {
    zero_fill(values);
    zero_fill(sigmas);
    count = 0;
    std::string after;
    const int found = find_keyword(lines, first_line, last_line, keyword, comment, after);
    if (found == 0) return;
    Read_Numbers_Sigma(after, values, sigmas, count);
    if (!String_Error_Flag) first_line = found;
}

}  // namespace odx
