/*
 * Converts between a 3 x 3 matrix, with an optional origin, and texts such as "a-b,a+b,c;1/2,0,0".
 * Reading narrows step by step: Setting_From_String separates basis and origin, read_triplet cuts
 * the rows, Row_From_Component_Text the terms, and Coefficient_From_Text reads one factor.
 * Transformation_To_Text goes the other way, putting symbols into fraction texts. Failures are
 * left in the shared String_Error_Flag and message: the two outer readers clear them first, while
 * the row and coefficient readers only set them.
 */
#include "text/transformation_text.h"

#include <algorithm>
#include <cmath>

#include "runtime/format.h"
#include "text/fixed_text.h"
#include "text/fraction_text.h"
#include "text/string_utilities.h"

namespace odx {

using ftext::trim_right;

namespace {

constexpr std::string_view illegal_symbol = " The provided symbol is illegal: ";

// Blank text fails without touching v. Otherwise v starts from 0, so it is defined whatever the
// read stores.
bool read_real(std::string_view text, float& v) {
    if (ftext::is_blank(text)) return false;
    v = 0.0f;
    return rt::read_list_from(text, v).ok();
}

// Transformation_To_Text also passes a coefficient with its joining sign, such as "1  +", where
// only the leading number counts.
bool read_integer(std::string_view text, int& n) {
    if (ftext::is_blank(text)) return false;
    n = 0;
    return rt::read_list_from(text, n).ok();
}

}  // namespace

// Positions count from 1, so callers subtract 1 before they index. Trailing blanks are not
// searched. After an unpaired quote the rest of the text counts as quoted, and a quote is itself
// reported only where it closes a pair.
void Char_Positions(std::string_view text, char c, std::vector<int>& positions, int& count) {
    positions.clear();
    count = 0;
    const std::string_view t = trim_right(text);
    bool quoted = false;
    for (std::size_t k = 0; k < t.size(); ++k) {
        const char ch = t[k];
        if (ch == '"') {
            if (quoted && c == '"') positions.push_back(static_cast<int>(k + 1));
            quoted = !quoted;
            continue;
        }
        if (!quoted && ch == c) positions.push_back(static_cast<int>(k + 1));
    }
    count = static_cast<int>(positions.size());
}

// The start moves on by one each time, so matches may overlap: "aa" is found in "aaa" at 1 and 2.
// A blank text gives no position, not even for a blank substring.
void Substring_Positions(std::string_view text, std::string_view substring, std::vector<int>& positions,
                         int& count) {
    positions.clear();
    count = 0;
    const std::string_view t = trim_right(text);
    const std::string_view sub = trim_right(substring);
    // Start positions 1 .. trimmed length where the substring fits; a blank substring
    // fits, and matches, at each of them.
    for (std::size_t k = 0; k < t.size() && k + sub.size() <= t.size(); ++k)
        if (t.compare(k, sub.size(), sub) == 0) positions.push_back(static_cast<int>(k + 1));
    count = static_cast<int>(positions.size());
}

// An empty text or a bare sign stands for a factor of 1 or -1, which is what remains of "x" or
// "-x" once the symbol is gone. The error flag is not cleared on success, so a direct caller has
// to reset it first.
void Coefficient_From_Text(std::string_view text, float& value) {
    const std::string_view t = trim_right(text);
    if (t.empty()) {
        value = 1.0f;
        return;
    }
    if (t == "+") {
        value = 1.0f;
        return;
    }
    if (t == "-") {
        value = -1.0f;
        return;
    }
    // An unreadable part gives 0 and the message that quotes it.
    auto refuse = [&value](std::string_view part) {
        value = 0.0f;
        Set_String_Error(ftext::cat({illegal_symbol, part}));
    };
    if (const std::size_t p = t.find('/'); p != std::string_view::npos) {
        float num = 0.0f, den = 0.0f;
        // The numerator is tried first, so if both parts are bad the message quotes the numerator.
        if (!read_real(t.substr(0, p), num)) return refuse(t.substr(0, p));
        // A zero denominator is refused: 1/0 would give an infinite coefficient, a matrix or
        // origin of no setting that every operator built from it would carry on.
        if (!read_real(t.substr(p + 1), den) || den == 0.0f) return refuse(t.substr(p + 1));
        value = num / den;
        return;
    }
    float v = 0.0f;
    if (!read_real(t, v)) return refuse(t);
    value = v;
}

// Constant terms are dropped, so "z+1/2" gives 0, 0, 1. More than three signs leave the row at
// zero without an error. A symbol that occurs twice is an error that quotes the whole component
// and keeps the terms read before it: "x+x" leaves 1, 0, 0.
void Row_From_Component_Text(std::string_view component, Vec3& coefficients, std::string_view symbols) {
    coefficients = {0.0f, 0.0f, 0.0f};
    std::vector<int> plus, minus;
    int np = 0, nm = 0;
    Char_Positions(component, '+', plus, np);
    Char_Positions(component, '-', minus, nm);
    if (np + nm > 3) return;

    // Cut into terms at the signs: a "-" stays with its term, a "+" is dropped. A
    // component with three signs after a leading term has four terms, all kept.
    std::vector<int> signs;
    signs.insert(signs.end(), plus.begin(), plus.end());
    signs.insert(signs.end(), minus.begin(), minus.end());
    // The two scans list plus and minus signs separately. The cuts below need them in text order,
    // or a term would end before its start.
    std::sort(signs.begin(), signs.end());
    const std::string_view comp = trim_right(component);
    std::vector<std::string> terms;
    std::size_t start = 0;
    for (int s : signs) {
        const std::size_t k = static_cast<std::size_t>(s - 1);
        // A sign at the very beginning has no term before it. In "x+-z" the cut between the two
        // signs gives an empty term, which is skipped later for want of a symbol.
        if (k > 0) terms.emplace_back(comp.substr(start, k - start));
        start = comp[k] == '-' ? k : k + 1;
    }
    // If the component is empty or ends in a plus, start equals its length and the last term is
    // empty.
    terms.emplace_back(comp.substr(start));

    bool used[3] = {false, false, false};
    for (std::string term : terms) {
        term = Remove_Blanks(term);
        std::size_t sym = 3, at = std::string::npos;
        for (std::size_t j = 0; j < 3 && j < symbols.size(); ++j) {
            at = term.find(symbols[j]);
            if (at != std::string::npos) {
                sym = j;
                break;
            }
        }
        if (sym == 3) continue;  // a constant term
        if (used[sym]) {
            Set_String_Error(ftext::cat({illegal_symbol, comp}));
            return;
        }
        const bool next_slash = at + 1 < term.size() && term[at + 1] == '/';
        // The symbol gives way to a blank or to a 1. The 1 is needed where no digit is left before
        // a slash: "x/2" becomes "1/2" and "-y/2" becomes "-1/2", since an empty numerator would
        // be refused. In "-2y/3" the 2 is there already, so a blank gives "-2/3".
        if (at == 0)
            term[at] = (term.size() == 1 || next_slash) ? '1' : ' ';
        else
            term[at] = (term[at - 1] == '-' && next_slash) ? '1' : ' ';
        term = Remove_Blanks(term);
        float v = 0.0f;
        Coefficient_From_Text(term, v);  // an unreadable coefficient is 0, with its message
        coefficients[sym] = v;
        used[sym] = true;
    }
}

namespace {

// Rows of a triplet cut at its first and last commas, blanks removed; every row is
// read, the last failure leaving its message.
void read_triplet(std::string_view text, Mat3& m, std::string_view symbols) {
    for (auto& row : m) row = {0.0f, 0.0f, 0.0f};
    const std::size_t c1 = text.find(',');
    if (c1 == std::string_view::npos) {
        Row_From_Component_Text(Remove_Blanks(text), m[2], symbols);
        return;
    }
    // With a single comma both searches meet at the same place: the second row is then empty and
    // stays zero, and the text after the comma becomes the third row.
    const std::size_t c2 = text.rfind(',');
    const std::string parts[3] = {Remove_Blanks(text.substr(0, c1)),
                                  c2 > c1 ? Remove_Blanks(text.substr(c1 + 1, c2 - c1 - 1)) : std::string(),
                                  Remove_Blanks(text.substr(c2 + 1))};
    for (int k = 0; k < 3; ++k) Row_From_Component_Text(parts[k], m[static_cast<std::size_t>(k)], symbols);
}

// A copy, because Set_String_Error overwrites the message this text is built into. Without the
// trim, the padding would push whatever is appended past the fixed width.
std::string trimmed_message() { return std::string(trim_right(String_Error_Message)); }

}  // namespace

void Matrix_From_Triplet_Text(std::string_view text, Mat3& matrix, std::string_view symbols) {
    Reset_String_Error();
    read_triplet(text, matrix, symbols);
}

// A code of four or more characters gives three symbols and the separator; a shorter one is
// ignored. The text is put in lower case but the code is not, so its letters must be lower case.
// Without a separator, matrix and origin keep their old values.
void Setting_From_String(std::string_view text, Mat3& matrix, Vec3& origin, std::string_view code) {
    Reset_String_Error();
    std::string symbols = "abc";
    char separator = ';';
    if (code.size() >= 4) {
        symbols = std::string(code.substr(0, 3));
        separator = code[3];
    }
    std::string work(text);
    if (const std::size_t k = work.find('('); k != std::string::npos) work[k] = ' ';
    if (const std::size_t k = work.find(')'); k != std::string::npos) work[k] = ' ';
    Lower_Case_Inplace(work);
    work = ftext::adjustl(work);

    const std::size_t s = work.find(separator);
    if (s == std::string::npos) {
        Set_String_Error(std::string(" No appropriate separator (") + separator +
                         ") is present in the input string:" + std::string(trim_right(text)));
        return;
    }
    std::string basis = work.substr(0, s);
    std::string shift = work.substr(s + 1);
    // The first symbol alone decides which part is the basis: in "0,0,1/4;b,c,a" the left part has
    // no "a", so the parts are swapped.
    if (basis.find(symbols[0]) == std::string::npos) std::swap(basis, shift);

    Reset_String_Error();
    read_triplet(basis, matrix, symbols);
    if (String_Error_Flag) Set_String_Error(" Bad matrix setting...: " + trimmed_message());

    std::vector<int> commas;
    int nc = 0;
    Char_Positions(shift, ',', commas, nc);
    const std::string shift_text(trim_right(shift));
    // With any other number of commas the origin is left as it was, although the matrix has
    // already been written.
    if (nc == 2) {
        const std::size_t c1 = static_cast<std::size_t>(commas[0] - 1);
        const std::size_t c2 = static_cast<std::size_t>(commas[1] - 1);
        Coefficient_From_Text(shift.substr(0, c1), origin[0]);
        Coefficient_From_Text(shift.substr(c1 + 1, c2 - c1 - 1), origin[1]);
        Coefficient_From_Text(shift.substr(c2 + 1), origin[2]);
        // The flag may also come from the matrix, whose message then gets this prefix as well.
        if (String_Error_Flag)
            Set_String_Error(" Bad origing setting...: " + trimmed_message() + " :: " + shift_text);
    } else {
        Set_String_Error(" Bad origin setting...: " + shift_text);
    }
}

void Transformation_To_Text(const Mat3& matrix, std::string& text, std::string_view symbols) {
    std::string out;
    for (std::size_t k = 0; k < 3; ++k) {
        const Vec3& r = matrix[k];
        // The code below counts on a text in parentheses with two commas, one fraction or number
        // for each entry.
        std::string row = Vector_To_Fraction_Text_10(r);
        row = row.substr(1, row.size() - 2);  // parentheses dropped
        std::vector<int> commas;
        int nc = 0;
        Char_Positions(row, ',', commas, nc);
        std::string coef[3];
        const std::size_t c1 = static_cast<std::size_t>(commas[0] - 1);
        const std::size_t c2 = static_cast<std::size_t>(commas[1] - 1);
        coef[0] = row.substr(0, c1);
        coef[1] = row.substr(c1 + 1, c2 - c1 - 1);
        coef[2] = row.substr(c2 + 1);
        // A plus joins a coefficient to the next one unless that one is negative and brings its
        // own minus. The two blanks before it leave room for the symbol.
        if (!(r[1] < 0.0f)) coef[0] += "  +";
        if (!(r[2] < 0.0f)) coef[1] += "  +";

        std::string joined;
        for (std::size_t j = 0; j < 3; ++j) {
            std::string& c = coef[j];
            const char symbol = j < symbols.size() ? symbols[j] : ' ';
            if (c == "0" || c == "0  +") continue;
            int n = 0;
            if (const std::size_t p = c.find('/'); p != std::string::npos) {
                // Reading the whole numerator tells 1/2, which becomes "a/2", from 11/12, which
                // also ends in 1 but must become "11a/12".
                if (p > 0 && c[p - 1] == '1' && read_integer(c.substr(0, p), n) && (n == 1 || n == -1))
                    c[p - 1] = symbol;
                else
                    c.insert(p, 1, symbol);
            } else if (read_integer(c, n) && (n == 1 || n == -1)) {
                c[c.find('1')] = symbol;
            } else if (const std::size_t plus = c.find('+'); plus != std::string::npos && plus > 0) {
                // The symbol goes on the blank just before the plus: "2  +" becomes "2 a+" and,
                // once blanks are removed, "2a+".
                c[plus - 1] = symbol;
            } else {
                const std::size_t end = c.find("  +");
                c.insert(end == std::string::npos ? c.size() : end, 1, symbol);
            }
            joined += c;
        }
        // Zeros at the end of a row leave a plus with nothing after it: -1, 0, 0 gives "-a+",
        // which is cut to "-a".
        joined = Remove_Blanks(joined);
        // back() of an empty text would read before it
        if (!joined.empty() && joined.back() == '+') joined.pop_back();
        if (k) out += ',';
        out += joined;
    }
    text = Remove_Blanks(out);
}

std::string Transformation_To_Text(const Mat3& matrix, std::string_view symbols) {
    std::string t;
    Transformation_To_Text(matrix, t, symbols);
    return t;
}

}  // namespace odx
