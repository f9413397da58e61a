// Symmetry operators: reading and writing their "x,y,z" text and the small
// algebra of integer rotations with real translations.
#include "spacegroups/symmetry_operators.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "runtime/format.h"
#include "text/fixed_text.h"

namespace odx {

// The error state is thread-local, so this clears it for the calling thread alone. The readers
// call it on entry, which makes the flag afterwards describe the latest read and not an earlier
// one.
void Reset_Symmetry_Error() {
    Symmetry_Error_Flag = false;
    Symmetry_Error_Message.clear();
}

// A second call replaces the earlier message, so the last error set wins; read_magnetic_rotation
// relies on this to shorten a message that parse_triplet has already stored.
void Set_Symmetry_Error(std::string_view message) {
    Symmetry_Error_Flag = true;
    Symmetry_Error_Message = ftext::fit(message, Symmetry_Message_Length);
}

Vec3 Apply_Symmetry_Operator(const Symmetry_Operator_Type& op, const Vec3& x) {
    Vec3 r{};
    for (int i = 0; i < 3; ++i)
        r[i] = static_cast<float>(op.Rot[i][0]) * x[0] + static_cast<float>(op.Rot[i][1]) * x[1] +
               static_cast<float>(op.Rot[i][2]) * x[2] + op.Tr[i];
    return r;
}

// ------------------------------------------------------------------ algebra
Mat3i Rotation_Product(const Mat3i& a, const Mat3i& b) {
    // Plain int arithmetic is enough for rotations that came through the readers: with entries up
    // to 1000 an element of one product is at most 3 * 1000 * 1000 = 3,000,000.
    Mat3i c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return c;
}

int Rotation_Determinant(const Mat3i& r) {
    // Exact for any entries (products of three ints need 94 bits); a determinant
    // beyond an int keeps its sign at the int limit.
    __extension__ typedef __int128 wide;
    // Each entry is widened before it is multiplied; widening the finished product would come too
    // late, after the int overflow.
    auto m = [&r](int i, int j) { return static_cast<wide>(r[i][j]); };
    const wide d = m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
                   m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
                   m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
    if (d > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (d < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(d);
}

int Rotation_Trace(const Mat3i& r) { return r[0][0] + r[1][1] + r[2][2]; }

// The product applies b first and then a: R = Ra Rb and t = Ra tb + ta. The translation is not
// reduced into the cell, so "-x,y+1/2,-z" times itself gives the identity with a translation of
// (0,1,0); callers that compare operators must reduce it themselves.
Symmetry_Operator_Type Operator_Product(const Symmetry_Operator_Type& a, const Symmetry_Operator_Type& b) {
    Symmetry_Operator_Type c;
    c.Rot = Rotation_Product(a.Rot, b.Rot);
    for (int i = 0; i < 3; ++i)
        c.Tr[i] = static_cast<float>(a.Rot[i][0]) * b.Tr[0] + static_cast<float>(a.Rot[i][1]) * b.Tr[1] +
                  static_cast<float>(a.Rot[i][2]) * b.Tr[2] + a.Tr[i];
    return c;
}

Symmetry_Operator_Type Operator_Inverse(const Symmetry_Operator_Type& a) {
    // Integer inverse of a unimodular matrix: adjugate times det (det = +-1).
    const Mat3i& r = a.Rot;
    int d = Rotation_Determinant(r);
    Mat3i inv{};
    // The adjugate is the transposed cofactor matrix, hence the swapped indices: inv[0][1] is
    // built from the cofactor of r[1][0].
    inv[0][0] = r[1][1] * r[2][2] - r[1][2] * r[2][1];
    inv[0][1] = r[0][2] * r[2][1] - r[0][1] * r[2][2];
    inv[0][2] = r[0][1] * r[1][2] - r[0][2] * r[1][1];
    inv[1][0] = r[1][2] * r[2][0] - r[1][0] * r[2][2];
    inv[1][1] = r[0][0] * r[2][2] - r[0][2] * r[2][0];
    inv[1][2] = r[0][2] * r[1][0] - r[0][0] * r[1][2];
    inv[2][0] = r[1][0] * r[2][1] - r[1][1] * r[2][0];
    inv[2][1] = r[0][1] * r[2][0] - r[0][0] * r[2][1];
    inv[2][2] = r[0][0] * r[1][1] - r[0][1] * r[1][0];
    // For d = +-1 the integer division is exact. A zero determinant skips it to avoid dividing by
    // zero, and the result is then the bare adjugate, not an inverse, so callers must pass a
    // unimodular rotation.
    if (d != 0)
        for (auto& row : inv)
            for (auto& e : row) e /= d;
    Symmetry_Operator_Type b;
    b.Rot = inv;
    // Solving y = R x + t for x gives the translation -(R^-1 t). It is not reduced: the inverse of
    // "x+1/4,y,z" has -1/4, not 3/4.
    for (int i = 0; i < 3; ++i)
        b.Tr[i] = -(static_cast<float>(inv[i][0]) * a.Tr[0] + static_cast<float>(inv[i][1]) * a.Tr[1] +
                    static_cast<float>(inv[i][2]) * a.Tr[2]);
    return b;
}

float Reduce_Component(float v) {
    // Subtracting the floor also brings negative values into the cell: -0.25 - (-1) = 0.75.
    float r = v - std::floor(v);
    // A tiny negative input such as -1e-9 rounds to exactly 1.0 after the subtraction, which lies
    // outside [0, 1), so values at the upper end wrap to 0. The cut-off is a hundredth of the
    // translation tolerance, 0.00001: 0.999995 becomes 0 while 0.9995 is kept.
    if (r >= 1.0f - Symmetry_Translation_Tolerance * 0.01f || std::fabs(r) < 1.0e-6f) r = 0.0f;
    if (r == 0.0f) r = 0.0f;  // no -0
    return r;
}

Vec3 Reduce_Translation(const Vec3& t) { return {Reduce_Component(t[0]), Reduce_Component(t[1]), Reduce_Component(t[2])}; }

// The distance is taken to the nearest integer, so values just below and just above one are
// treated alike: with tol 0.001 both 0.9995 and 1.0005 pass.
bool Is_Integral_Vector(const Vec3& v, float tol) {
    for (float x : v)
        if (std::fabs(x - std::nearbyint(x)) > tol) return false;
    return true;
}

// ------------------------------------------------------------ text parsing
namespace {

// Collects the terms of the three rows as doubles, so that fractional coefficients such as 1/2
// survive until the caller decides whether they are acceptable.
struct Parsed_Triplet {
    double m[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    double t[3] = {0, 0, 0};
    // Counts the rows parsed completely. After a failure the callers copy just these rows, so a
    // half-read row does not reach their output.
    int rows_read = 0;
};

// Reads a number: digits with an optional decimal point, optionally "/" and a
// denominator. Returns false when no digit is found at s[p].
bool read_number(const std::string& s, std::size_t& p, double& value) {
    // Takes the whole run of digits and points at p and moves p only on success. Signs are not
    // accepted here; parse_triplet handles them.
    auto read_decimal = [&](double& v) {
        std::size_t q = p;
        while (q < s.size() && (std::isdigit(static_cast<unsigned char>(s[q])) || s[q] == '.')) ++q;
        if (q == p) return false;
        std::string part = s.substr(p, q - p);
        // Both ".5" and "5." are numbers, while "." and "1.2.3" are not.
        if (std::count(part.begin(), part.end(), '.') > 1 || part == ".") return false;
        // A digit string too long for a double becomes infinity here. It is not refused at this
        // point but by the range tests the readers apply afterwards.
        v = std::strtod(part.c_str(), nullptr);
        p = q;
        return true;
    };
    const std::size_t p0 = p;  // a failed read consumes nothing ("1/0x" is no "x")
    double num = 0.0;
    if (!read_decimal(num)) return false;
    if (p < s.size() && s[p] == '/') {
        ++p;
        double den = 0.0;
        if (!read_decimal(den) || den == 0.0) {  // a zero denominator would store an infinite translation
            p = p0;
            return false;
        }
        num /= den;
    }
    // The output is written on success alone. parse_triplet depends on this: it presets the number
    // to 1, and a failed read leaves that 1 as the coefficient of a bare "x".
    value = num;
    return true;
}

// Numbers far beyond any cell (or overflowing digit strings) are not read.
bool representable(double v) { return std::fabs(v) <= 1.0e6; }
// Rotation coefficients are bounded as generators are: no crystallographic basis
// needs more, and products of such rotations stay far from integer overflow.
bool rotation_entry(double v) { return std::fabs(v) <= Max_Rotation_Entry; }

// Parses "a,b,c" in the letters given; messages use `where` (" in operator
// string" or " in Sym. Op."). Returns false with the error state set.
bool parse_triplet(std::string_view text, const char* letters, std::string_view where, bool allow_constants,
                   Parsed_Triplet& out, std::string_view blank_message) {
    // Two copies are kept: `full` has the user's case and spacing for the error message, while `s`
    // is lower-cased and stripped of blanks for parsing, so "X + 1 / 2" is read as "x+1/2".
    std::string full = ftext::adjustl(text);
    std::string s;
    for (char c : full) {
        if (c == ' ' || c == '\t') continue;
        s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    auto wrong = [&]() {
        Set_Symmetry_Error(" The above operator is wrong: " + full);
        return false;
    };
    if (s.empty()) {
        Set_Symmetry_Error(blank_message);
        return false;
    }
    // The character test runs before the text is split, so a stray letter is reported by name
    // instead of as a generally wrong operator.
    for (char c : s) {
        bool ok = std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' || c == '/' ||
                  c == '*' || c == ',' || c == letters[0] || c == letters[1] || c == letters[2];
        if (!ok) {
            Set_Symmetry_Error(std::string(" Invalid character... ") + c + std::string(where));
            return false;
        }
    }
    std::vector<std::string> comps;
    std::size_t b = 0;
    while (true) {
        std::size_t c = s.find(',', b);
        // The last piece is stored before the loop ends, so a trailing comma yields an empty
        // component: "x,y," splits into "x", "y" and "".
        comps.push_back(s.substr(b, c == std::string::npos ? std::string::npos : c - b));
        if (c == std::string::npos) break;
        b = c + 1;
    }
    // Blank components are tested before the count, which decides the message: "x,y," reports a
    // blank field, whereas "x,y" and "x,y,z," are reported as wrong because they do not have three
    // components.
    for (std::size_t k = 0; k < comps.size() && k < 3; ++k)
        if (comps[k].empty()) {
            Set_Symmetry_Error(blank_message);
            return false;
        }
    if (comps.size() != 3) return wrong();
    for (int row = 0; row < 3; ++row) {
        const std::string& c = comps[row];
        std::size_t p = 0;
        bool first = true;
        // Each pass reads one term: sign, number, "*", letter, divisor. For "-x+1/2" the first
        // pass finds no number, keeps 1 and adds -1 to the x coefficient; the second reads 0.5
        // with no letter and adds it to the translation.
        while (p < c.size()) {
            double sign = 1.0;
            bool had_sign = false;
            if (c[p] == '+' || c[p] == '-') {
                sign = c[p] == '-' ? -1.0 : 1.0;
                had_sign = true;
                ++p;
            }
            // Terms after the first need a sign, so "xy" or "2x3y" is refused instead of being
            // taken as a sum.
            if (!first && !had_sign) return wrong();
            double num = 1.0;
            bool had_num = read_number(c, p, num);
            if (p < c.size() && c[p] == '*') {
                if (!had_num) return wrong();
                ++p;
            }
            int letter = -1;
            if (p < c.size()) {
                for (int j = 0; j < 3; ++j)
                    if (c[p] == letters[j]) letter = j;
            }
            if (letter >= 0) {
                ++p;
                double coef = sign * num;
                // A divisor may follow the letter as well as the number: "3x/4" and "3/4x" both
                // give 0.75.
                if (p < c.size() && c[p] == '/') {  // "x/2"
                    ++p;
                    double den = 0.0;
                    // a zero denominator would store an infinite translation
                    if (!read_number(c, p, den) || den == 0.0) return wrong();
                    coef /= den;
                }
                // Coefficients accumulate, so a repeated letter is summed: "x+x" gives 2 and "x-x"
                // gives 0.
                out.m[row][letter] += coef;
            } else {
                // Without a letter the term must be a constant. Refusing a term that has neither
                // number nor letter also keeps the loop finite, because such a pass might not
                // advance p.
                if (!had_num || !allow_constants) return wrong();
                out.t[row] += sign * num;
            }
            first = false;
        }
        out.rows_read = row + 1;
    }
    return true;
}

}  // namespace

void Read_Symmetry_Operator(std::string_view text, int start, Mat3i& rot, Vec3& tr) {
    Reset_Symmetry_Error();
    rot = Mat3i{};
    tr = Vec3{};
    std::string_view s = text;
    // Columns are 1-based, and a start of 1 or less means the whole text. The size test is needed
    // because substr throws when the position lies past the end; here such a start gives an empty
    // view and the blank-field error.
    if (start > 1) s = static_cast<std::size_t>(start - 1) < text.size() ? text.substr(start - 1) : std::string_view{};
    Parsed_Triplet p;
    bool ok = parse_triplet(s, "xyz", " in operator string", true, p, " Blank operator field");
    // Rows completed before a failure are copied too: for "x,y/0,z" the first row holds x and the
    // other two stay zero. Values out of range are stored as 0, since converting them to int or
    // float would not give a usable number.
    for (int i = 0; i < p.rows_read; ++i) {
        tr[i] = representable(p.t[i]) ? static_cast<float>(p.t[i]) : 0.0f;
        // lround rounds halves away from zero, so "x/2" puts 1 into the rotation before the test
        // below raises the error. The rotation therefore has meaning only when the error flag is
        // clear.
        for (int j = 0; j < 3; ++j) rot[i][j] = rotation_entry(p.m[i][j]) ? static_cast<int>(std::lround(p.m[i][j])) : 0;
    }
    if (!ok) return;
    // a coefficient must be a whole number that an integer rotation can hold
    for (int i = 0; i < 3; ++i) {
        // The range tests are negated "<=" comparisons, so a NaN, as from infinity minus infinity,
        // also counts as bad.
        bool bad = !representable(p.t[i]);
        for (int j = 0; j < 3; ++j)
            if (!rotation_entry(p.m[i][j]) || std::fabs(p.m[i][j] - std::nearbyint(p.m[i][j])) > 1.0e-4) bad = true;
        if (bad) {
            Set_Symmetry_Error(" The above operator is wrong: " + ftext::adjustl(s));
            return;
        }
    }
}

void Read_Symmetry_Operator(std::string_view text, Mat3i& rot, Vec3& tr) { Read_Symmetry_Operator(text, 1, rot, tr); }

// Constants in the text are still parsed and can still raise an error; only their values are
// dropped.
void Read_Symmetry_Operator(std::string_view text, int start, Mat3i& rot) {
    Vec3 tr{};
    Read_Symmetry_Operator(text, start, rot, tr);
}

// A failed read still returns an operator, holding whatever rows were completed, so the caller has
// to look at Symmetry_Error_Flag before using it.
Symmetry_Operator_Type Read_Symmetry_Operator(std::string_view text) {
    Symmetry_Operator_Type op;
    Read_Symmetry_Operator(text, 1, op.Rot, op.Tr);
    return op;
}

// ------------------------------------------------------------ text writing
std::string Fraction_Text(float v) {
    // Values this small are written without a sign, which also keeps "-0" out of the texts.
    if (std::fabs(v) < 1.0e-5f) return "0";
    const float a = std::fabs(v);
    const char* sign = v < 0.0f ? "-" : "";
    // Denominators are tried in rising order, so the first match is in lowest terms: 0.5 fails for
    // q = 1 and matches 1/2 at q = 2, before 2/4 is reached. The match must be within 0.00002:
    // 0.66667 becomes "2/3", but 0.6667 is 0.000033 away and is written as a decimal.
    for (int q = 1; q <= 24; ++q) {
        float pq = std::nearbyint(a * static_cast<float>(q));
        if (std::fabs(pq / static_cast<float>(q) - a) <= 2.0e-5f) {
            long p = std::lround(pq);
            if (q == 1) return sign + std::to_string(p);
            return sign + std::to_string(p) + "/" + std::to_string(q);
        }
    }
    // The fixed-width format pads on the left, and adjustl removes those blanks so the number can
    // be joined to other terms.
    std::string d = ftext::adjustl(rt::format("(f12.4)", v));
    return d;
}

namespace {

std::string signed_fraction(float v) {  // "+1/2", "-3/4"
    std::string f = Fraction_Text(v);
    if (f[0] != '-') f = "+" + f;
    return f;
}

// Coefficients of +1 and -1 are written as a bare sign, or as nothing for a leading +1; others go
// through Fraction_Text, giving "2x" or "+1/2x", a form that parse_triplet reads back.
std::string coefficient_term(double c, char letter, bool first) {
    std::string s;
    if (std::fabs(c - 1.0) < 1.0e-5) {
        s = first ? "" : "+";
    } else if (std::fabs(c + 1.0) < 1.0e-5) {
        s = "-";
    } else {
        std::string f = Fraction_Text(static_cast<float>(c));
        s = (f[0] == '-' || first) ? f : "+" + f;
    }
    return s + letter;
}

std::string row_text(const double* coef, float t, const char* letters) {
    std::string s;
    for (int j = 0; j < 3; ++j) {
        if (std::fabs(coef[j]) < 1.0e-5) continue;
        // Whether a term is the first depends on the text so far, not on j: the row (0,1,0) gives
        // "y", not "+y". The row (1,-1,0) with t = 0.5 gives "x-y+1/2".
        s += coefficient_term(coef[j], letters[j], s.empty());
    }
    // The limit is the one below which Fraction_Text writes "0", so a negligible translation does
    // not add "+0" to the row.
    if (std::fabs(t) >= 1.0e-5f) {
        if (s.empty()) s = Fraction_Text(t);
        else s += signed_fraction(t);
    }
    if (s.empty()) s = "0";
    return s;
}

std::string triplet_text(const double m[3][3], const Vec3& tr, const char* letters) {
    std::string s;
    for (int i = 0; i < 3; ++i) {
        if (i) s += ',';
        s += row_text(m[i], tr[i], letters);
    }
    return s;
}

// A length of 0 means no limit. Blanks are stripped after the cut because the cut itself may leave
// one at the end.
void fit(std::string& text, std::size_t length) {
    if (length > 0 && text.size() > length) text.resize(length);
    // back() of an empty text would read before it
    while (!text.empty() && text.back() == ' ') text.pop_back();
}

}  // namespace

std::string Operator_To_Text(const Mat3i& rot, const Vec3& tr) {
    double m[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = rot[i][j];
    return triplet_text(m, tr, "xyz");
}

std::string Operator_To_Text(const Symmetry_Operator_Type& op) { return Operator_To_Text(op.Rot, op.Tr); }

void Operator_To_Text(const Mat3i& rot, const Vec3& tr, std::string& text, std::size_t length) {
    text = Operator_To_Text(rot, tr);
    fit(text, length);
}

std::string Matrix_To_Text(const Mat3& mat, const Vec3& tr) {
    double m[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = mat[i][j];
    return triplet_text(m, tr, "xyz");
}

void Matrix_To_Text(const Mat3& m, const Vec3& tr, std::string& text, std::size_t length) {
    text = Matrix_To_Text(m, tr);
    fit(text, length);
}

std::string Translation_To_Text(const Vec3& tr) {
    return "(" + Fraction_Text(tr[0]) + "," + Fraction_Text(tr[1]) + "," + Fraction_Text(tr[2]) + ")";
}

void Translation_To_Text(const Vec3& tr, std::string& text, std::size_t length) {
    text = Translation_To_Text(tr);
    fit(text, length);
}

std::string Operator_To_Transformation_Text(const Mat3i& mat, const Vec3& origin) {
    double m[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = mat[i][j];
    std::string s;
    for (int i = 0; i < 3; ++i) {
        if (i) s += ',';
        // The rows are written without a constant because the origin has its own part after the
        // semicolon: the identity with origin (0,0,1/4) gives "a,b,c;0,0,1/4".
        s += row_text(m[i], 0.0f, "abc");
    }
    s += ";" + Fraction_Text(origin[0]) + "," + Fraction_Text(origin[1]) + "," + Fraction_Text(origin[2]);
    return s;
}

void Operator_To_Transformation_Text(const Mat3i& mat, const Vec3& origin, std::string& text, std::size_t length,
                                     bool) {
    text = Operator_To_Transformation_Text(mat, origin);
    fit(text, length);
}

// ---------------------------------------------------------- magnetic texts
namespace {

// Expects lower-case text, as magnetic_rotation_text delivers it; an upper-case "MX" would not be
// recognised as a moment letter.
void read_magnetic_rotation(std::string_view rot_text, Mat3i& rot, bool check_determinant) {
    std::string s = ftext::adjustl(rot_text);
    // moment letters mx, my, mz are the same as u, v, w
    std::string r;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == 'm' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'y' || s[i + 1] == 'z')) {
            // Both letter triples are consecutive, so the offset from 'x' carries over: "my"
            // becomes 'u' + 1 = 'v', and "mx,-my,mz" is parsed as "u,-v,w".
            r += static_cast<char>('u' + (s[i + 1] - 'x'));
            ++i;
        } else {
            r += s[i];
        }
    }
    Parsed_Triplet p;
    // Constants are not allowed, since a moment rotation has no translation: "u+1/2,v,w" fails.
    bool ok = parse_triplet(r, "uvw", " in Sym. Op.", false, p, " Blank operator field ");
    for (int i = 0; i < p.rows_read; ++i)
        for (int j = 0; j < 3; ++j) {
            rot[i][j] = rotation_entry(p.m[i][j]) ? static_cast<int>(std::lround(p.m[i][j])) : 0;
            if (!rotation_entry(p.m[i][j]) && ok) {
                Set_Symmetry_Error(" The above operator is wrong ");
                ok = false;
            }
        }
    if (!ok) {
        // The generic message of parse_triplet quotes the rewritten u,v,w text, so it is replaced
        // by the bare sentence. Messages about invalid characters or blank fields do not start
        // this way and are kept.
        if (Symmetry_Error_Message.rfind(" The above operator is wrong", 0) == 0)
            Set_Symmetry_Error(" The above operator is wrong ");
        return;
    }
    if (check_determinant && Rotation_Determinant(rot) == 0) Set_Symmetry_Error(" The above operator is wrong ");
}

// Splits the text at its last comma: "MSYM u,-v,w,-1" returns "u,-v,w" and sets last_field to
// "-1". The last field is required: for "u,-v,w" the "w" is taken as that field, and the remaining
// "u,-v" then fails for want of a third row.
std::string magnetic_rotation_text(std::string_view text, std::string& last_field) {
    std::string s = ftext::adjustl(text);
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s.rfind("msym", 0) == 0 || s.rfind("dsym", 0) == 0) s = ftext::adjustl(s.size() > 5 ? s.substr(5) : "");
    std::size_t c = s.rfind(',');
    if (c == std::string::npos) {
        last_field.clear();
        return s;
    }
    last_field = ftext::adjustl(s.substr(c + 1));
    return s.substr(0, c);
}

}  // namespace

void Read_Magnetic_Operator(std::string_view text, Mat3i& rot, int& time_reversal, bool check_determinant) {
    Reset_Symmetry_Error();
    rot = Mat3i{};
    std::string last;
    std::string r = magnetic_rotation_text(text, last);
    time_reversal = 0;
    int v = 0;
    // An unreadable last field raises no error by itself; time_reversal stays 0 and the rotation
    // is still parsed.
    if (!last.empty() && rt::read_list_from(last, v).ok()) time_reversal = v;
    read_magnetic_rotation(r, rot, check_determinant);
}

void Read_Magnetic_Operator(std::string_view text, Mat3i& rot, float& value, bool check_determinant) {
    Reset_Symmetry_Error();
    rot = Mat3i{};
    std::string last;
    std::string r = magnetic_rotation_text(text, last);
    // A field that cannot be read and a phase of zero both give 0, with no error to tell them
    // apart.
    value = 0.0f;
    float v = 0.0f;
    if (!last.empty() && rt::read_list_from(last, v).ok()) value = v;
    read_magnetic_rotation(r, rot, check_determinant);
}

void Magnetic_Operator_To_Text(const Mat3i& rot, const Mat3i& mom_rot, const Vec3& tr, std::string& text,
                               bool position_form, int* time_reversal) {
    // A magnetic moment is an axial vector, so it turns with det(R) R, and time reversal flips its
    // sign. For the mirror "x,-y,z" the determinant is -1: the moment rotation "-u,v,-w" gives +1
    // and "u,-v,w" gives -1.
    int d = Rotation_Determinant(rot);
    int tinv = 1;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (mom_rot[i][j] != d * rot[i][j]) tinv = -1;
    if (time_reversal) *time_reversal = tinv;
    double m[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = mom_rot[i][j];
    std::string pos = Operator_To_Text(rot, tr);
    if (position_form) {
        std::string mom;
        for (int i = 0; i < 3; ++i) {
            if (i) mom += ',';
            // The row is first written in x, y, z and each letter then gets an "m" in front, so
            // signs and coefficients stay in place: "-x" becomes "-mx".
            std::string r = row_text(m[i], 0.0f, "xyz");
            std::string q;
            for (char c : r) {
                if (c == 'x' || c == 'y' || c == 'z') q += 'm';
                q += c;
            }
            mom += q;
        }
        text = pos + " " + mom + (tinv == 1 ? " +1" : " -1");
    } else {
        text = "(" + pos + ";" + triplet_text(m, Vec3{}, "uvw") + ")";
    }
}

// ---------------------------------------------------------- generator check
void Check_Generator_Text(std::string_view text, bool& ok, std::string* symbol) {
    // Set before any test so that the early returns leave it false; `symbol` is not touched in
    // those cases.
    ok = false;
    Reset_Symmetry_Error();
    Parsed_Triplet p;
    // The text is parsed directly and not through Read_Symmetry_Operator, because that would round
    // the coefficients to integers before they could be tested.
    if (!parse_triplet(text, "xyz", " in operator string", true, p, " Blank operator field")) return;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::fabs(p.m[i][j] - std::nearbyint(p.m[i][j])) > 2.0e-4) {
                Set_Symmetry_Error("The matrix corresponding to a generator has non-integer values!");
                return;
            }
    const double(&m)[3][3] = p.m;
    double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                 m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (!(std::fabs(std::fabs(det) - 1.0) <= 2.0e-4)) {  // NaN of overflowing digits fails too
        Set_Symmetry_Error(
            "The matrix corresponding to a generator has a determinant with absolute value different of 1.0");
        return;
    }
    ok = true;
    if (symbol) {
        // The kind follows from the determinant and trace: "-x,-y,z" has determinant 1 and trace
        // -1, a two-fold operation. The translation is not examined, so a rotation and its screws,
        // or a mirror and its glides, share one text.
        int tr = static_cast<int>(std::lround(m[0][0] + m[1][1] + m[2][2]));
        int d = det > 0.0 ? 1 : -1;
        std::string s;
        if (d == 1) {
            switch (tr) {
                case 3: s = "1"; break;
                case -1: s = "2 or 21"; break;
                case 0: s = "3 or 31/32"; break;
                case 1: s = "4 or 41,42..."; break;
                case 2: s = "6 or 61,62,..."; break;
                default: s = "?"; break;
            }
        } else {
            // An improper operation is -1 times a proper one, so its trace is the negated proper
            // trace: a mirror is minus a two-fold rotation and has trace 1 instead of -1.
            switch (tr) {
                case -3: s = "-1"; break;
                case 1: s = "m or g"; break;
                case 0: s = "-3"; break;
                case -1: s = "-4"; break;
                case -2: s = "-6"; break;
                default: s = "?"; break;
            }
        }
        if (s != "1" && s != "-1") s += "  [undet. loc.]";
        *symbol = s;
    }
}

void Provisional_Symbol_From_Text(std::string_view text, bool& ok, std::string* symbol) {
    Check_Generator_Text(text, ok, symbol);
}

}  // namespace odx
