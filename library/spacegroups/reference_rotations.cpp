// Reference point operators of the cubic and hexagonal holohedries.
#include "spacegroups/reference_rotations.h"

#include <algorithm>
#include <vector>

#include "math/error_state_guard.h"
#include "text/fixed_text.h"

namespace odx {

namespace {

// Builds the numbered lists of cubic and hexagonal point operators and finds matrices in them. The
// tables spell out the proper rotations; each improper operator is the negated matrix of the
// rotation in the same row, with a symbol of its own. Both lists are made on first use and stay
// unchanged, so references into them remain valid. The lookups compare integer matrices exactly
// and return 1-based numbers. Those for symbols and database texts choose their list by
// Hexagonal_Reference_Flag, whereas the joint numbering 1 to 36 covers the proper rotations of
// both lists.
struct Entry {
    const char* xyz;
    const char* kind;
    const char* axis;  // comma-separated location
};

// General position of Pm-3m, International Tables order.
const Entry cubic_entries[24] = {
    {"x,y,z", "1", "x,y,z"},      {"-x,-y,z", "2", "0,0,z"},    {"-x,y,-z", "2", "0,y,0"},
    {"x,-y,-z", "2", "x,0,0"},    {"z,x,y", "3+", "x,x,x"},     {"z,-x,-y", "3+", "-x,x,-x"},
    {"-z,-x,y", "3+", "x,-x,-x"}, {"-z,x,-y", "3+", "-x,-x,x"}, {"y,z,x", "3-", "x,x,x"},
    {"-y,z,-x", "3-", "x,-x,-x"}, {"y,-z,-x", "3-", "-x,-x,x"}, {"-y,-z,x", "3-", "-x,x,-x"},
    {"y,x,-z", "2", "x,x,0"},     {"-y,-x,-z", "2", "x,-x,0"},  {"y,-x,z", "4-", "0,0,z"},
    {"-y,x,z", "4+", "0,0,z"},    {"x,z,-y", "4-", "x,0,0"},    {"-x,z,y", "2", "0,y,y"},
    {"-x,-z,-y", "2", "0,y,-y"},  {"x,-z,y", "4+", "x,0,0"},    {"z,y,-x", "4+", "0,y,0"},
    {"z,-y,x", "2", "x,0,x"},     {"-z,y,x", "4-", "0,y,0"},    {"-z,-y,-x", "2", "-x,0,x"}};
// The operator text is empty because it is derived: row k belongs to minus the rotation in row k
// of the table above, so both tables must keep the same order. The second row negates "-x,-y,z" to
// "x,y,-z", the mirror at x,y,0.
const Entry cubic_improper[24] = {
    {"", "-1", "0,0,0"},  {"", "m", "x,y,0"},    {"", "m", "x,0,z"},    {"", "m", "0,y,z"},
    {"", "-3+", "x,x,x"}, {"", "-3+", "-x,x,-x"}, {"", "-3+", "x,-x,-x"}, {"", "-3+", "-x,-x,x"},
    {"", "-3-", "x,x,x"}, {"", "-3-", "x,-x,-x"}, {"", "-3-", "-x,-x,x"}, {"", "-3-", "-x,x,-x"},
    {"", "m", "x,-x,z"},  {"", "m", "x,x,z"},    {"", "-4-", "0,0,z"},  {"", "-4+", "0,0,z"},
    {"", "-4-", "x,0,0"}, {"", "m", "x,y,-y"},   {"", "m", "x,y,y"},    {"", "-4+", "x,0,0"},
    {"", "-4+", "0,y,0"}, {"", "m", "-x,y,x"},   {"", "-4-", "0,y,0"},  {"", "m", "x,y,x"}};
// General position of P6/mmm.
const Entry hex_entries[12] = {
    {"x,y,z", "1", "x,y,z"},      {"-y,x-y,z", "3+", "0,0,z"}, {"-x+y,-x,z", "3-", "0,0,z"},
    {"-x,-y,z", "2", "0,0,z"},    {"y,-x+y,z", "6-", "0,0,z"}, {"x-y,x,z", "6+", "0,0,z"},
    {"y,x,-z", "2", "x,x,0"},     {"x-y,-y,-z", "2", "x,0,0"}, {"-x,-x+y,-z", "2", "0,y,0"},
    {"-y,-x,-z", "2", "x,-x,0"},  {"-x+y,y,-z", "2", "x,2x,0"}, {"x,x-y,-z", "2", "2x,x,0"}};
// Paired by row with hex_entries in the same way: its second row is minus the 3+ rotation about
// 0,0,z, hence -3+.
const Entry hex_improper[12] = {
    {"", "-1", "0,0,0"},  {"", "-3+", "0,0,z"}, {"", "-3-", "0,0,z"}, {"", "m", "x,y,0"},
    {"", "-6-", "0,0,z"}, {"", "-6+", "0,0,z"}, {"", "m", "x,-x,z"}, {"", "m", "x,2x,z"},
    {"", "m", "2x,x,z"},  {"", "m", "x,x,z"},   {"", "m", "x,0,z"},  {"", "m", "0,y,z"}};

// Gives exactly three parts. Missing ones are empty, so "x,y" yields "x", "y" and "", and callers
// can index 0 to 2 without a check.
std::vector<std::string> split3(const std::string& s) {
    std::vector<std::string> v;
    std::size_t b = 0;
    for (int k = 0; k < 3; ++k) {
        std::size_t c = s.find(',', b);
        v.push_back(s.substr(b, c == std::string::npos ? std::string::npos : c - b));
        b = c == std::string::npos ? s.size() : c + 1;
    }
    return v;
}

// Pads on the left but never cuts, so a longer text widens its column.
std::string rjust(const std::string& s, std::size_t w) { return s.size() >= w ? s : std::string(w - s.size(), ' ') + s; }

// The fixed columns add up to 14 characters as long as the kind has at most three and each axis
// part at most two, as in the tables.
std::string symbol_text(const char* kind, const char* axis) {
    std::vector<std::string> c = split3(axis);
    return rjust(kind, 3) + " (" + rjust(c[0], 2) + "," + rjust(c[1], 2) + "," + rjust(c[2], 2) + ")";
}

// Puts the prefix before each coordinate letter and leaves signs and digits alone: "z,-x,-y" with
// prefix D gives "( Dz,-Dx,-Dy)". A two-term part such as "Dx-Dy" is wider than the three columns
// and is written in full.
std::string letters_text(const std::string& xyz, const char* prefix, std::size_t w) {
    std::vector<std::string> c = split3(xyz);
    std::string out = "(";
    for (int k = 0; k < 3; ++k) {
        std::string t;
        for (char ch : c[k]) {
            if (ch == 'x' || ch == 'y' || ch == 'z') {
                t += prefix;
                t += ch;
            } else {
                t += ch;
            }
        }
        if (k) out += ",";
        out += rjust(t, w);
    }
    return out + ")";
}

Reference_Point_Operator make(const std::string& xyz, const Entry& e, bool hex) {
    Reference_Point_Operator r;
    Vec3 t{};
    Mat3i rot{};
    {
        // Reading an operator goes through the module's error state. The guard keeps that state as
        // it was, so building a list on first use does not disturb an error the caller has yet to
        // see; the braces end it right after the read.
        const Error_State_Guard keep(Symmetry_Error_Flag, Symmetry_Error_Message);
        Read_Symmetry_Operator(xyz, rot, t);
    }
    r.Rot = rot;
    r.Symbol = symbol_text(e.kind, e.axis);
    if (hex) {
        // Hexagonal texts keep a lone x or -x at the left of its four columns, under
        // the x of x-y, so the columns read as in the tables of hexagonal operators.
        std::vector<std::string> c = split3(xyz);
        auto column = [](const std::string& t) { return t == "x" || t == "-x" ? rjust(t, 2) + "  " : rjust(t, 4); };
        // The third part needs only two columns, since z is never combined with another letter in
        // the hexagonal operators. The widths 4, 4 and 2 with brackets and commas make 14
        // characters.
        r.Text = "(" + column(c[0]) + "," + column(c[1]) + "," + rjust(c[2], 2) + ")";
    } else {
        std::vector<std::string> c = split3(xyz);
        r.Text = "(" + rjust(c[0], 2) + "," + rjust(c[1], 2) + "," + rjust(c[2], 2) + ")";
    }
    std::string d = letters_text(xyz, "D", 3), mo = letters_text(xyz, "M", 3);
    r.Disp_Text = ftext::trimmed(d);
    r.Mom_Text = ftext::trimmed(mo);
    return r;
}

// Returns text rather than a matrix so that improper operators pass through make like the
// tabulated ones.
std::string negated(const Mat3i& rot) {
    Mat3i n{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) n[i][j] = -rot[i][j];
    return Operator_To_Text(n, Vec3{});
}

}  // namespace

const std::array<Reference_Point_Operator, 48>& Cubic_Reference_Operations() {
    // A function-local static is initialised once even when several threads make the first call.
    static std::array<Reference_Point_Operator, 48> list = [] {
        std::array<Reference_Point_Operator, 48> l;
        for (int k = 0; k < 24; ++k) {
            l[k] = make(cubic_entries[k].xyz, cubic_entries[k], false);
            // Needs l[k] finished first. The offset fixes the numbering: operator n + 24 is minus
            // operator n, so 25 is the inversion.
            l[k + 24] = make(negated(l[k].Rot), cubic_improper[k], false);
        }
        return l;
    }();
    return list;
}

const std::array<Reference_Point_Operator, 24>& Hexagonal_Reference_Operations() {
    static std::array<Reference_Point_Operator, 24> list = [] {
        std::array<Reference_Point_Operator, 24> l;
        for (int k = 0; k < 12; ++k) {
            l[k] = make(hex_entries[k].xyz, hex_entries[k], true);
            // Here the offset is 12, so number 13 is the inversion and 16 the mirror at x,y,0.
            l[k + 12] = make(negated(l[k].Rot), hex_improper[k], true);
        }
        return l;
    }();
    return list;
}

// A number outside 1 to 36 gives the zero matrix, which equals no rotation. 25 is the first
// hexagonal entry, the identity again.
const Mat3i& Reference_Rotation(int k) {
    static const Mat3i zero{};
    if (k >= 1 && k <= 24) return Cubic_Reference_Operations()[k - 1].Rot;
    if (k >= 25 && k <= 36) return Hexagonal_Reference_Operations()[k - 25].Rot;
    return zero;
}

void Check_Reference_Rotations(const Mat3i& rot, int first, int last, int& index) {
    Reset_Symmetry_Error();
    index = 0;
    Mat3i neg{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) neg[i][j] = -rot[i][j];
    // Limits the range to the joint list; if nothing is left, both searches are skipped and the
    // error is set.
    int lo = std::max(first, 1), hi = std::min(last, 36);
    // The lowest number wins where both lists share a rotation: over 1 to 36 the identity gives 1,
    // over 25 to 36 it gives 25.
    for (int k = lo; k <= hi; ++k)
        if (Reference_Rotation(k) == rot) {
            index = k;
            return;
        }
    // Only proper rotations are listed, so an improper one is found through its negative: the
    // mirror "x,y,-z" is minus rotation 2 and gives -2, or -28 when only the hexagonal range is
    // searched.
    for (int k = lo; k <= hi; ++k)
        if (Reference_Rotation(k) == neg) {
            index = -k;
            return;
        }
    std::string m = " Try to re-write your S.O. using a rotational part";
    if (first == 1 && last == 24) m += " identical to a S.O. of the space group P m -3 m";
    else if (first == 25 && last == 36) m += " identical to a S.O. of the space group P 6/m m m";
    else m += " identical to a S.O. of the space group P m -3 m or P 6/m m m";
    Set_Symmetry_Error(m);
}

// Unlike the joint list, the list searched here includes the improper operators, so numbers run to
// 24 or 48 and are never negative. When the matrix is absent, text stays empty and no error is
// set.
int Reference_Rotation_Index(const Mat3i& rot, std::string& text) {
    text.clear();
    if (Hexagonal_Reference_Flag) {
        const auto& l = Hexagonal_Reference_Operations();
        for (int k = 0; k < 24; ++k)
            if (l[k].Rot == rot) {
                text = Operator_To_Text(rot, Vec3{});
                return k + 1;
            }
    } else {
        const auto& l = Cubic_Reference_Operations();
        for (int k = 0; k < 48; ++k)
            if (l[k].Rot == rot) {
                text = Operator_To_Text(rot, Vec3{});
                return k + 1;
            }
    }
    return 0;
}

void Reference_Rotation_Symbol(const Mat3i& rot, std::string& text, std::size_t length) {
    text.clear();
    std::string t;
    int k = Reference_Rotation_Index(rot, t);
    if (k == 0) return;
    // k counts within the list chosen by the flag, so the symbol must come from that same list.
    text = Hexagonal_Reference_Flag ? Hexagonal_Reference_Operations()[k - 1].Symbol
                                    : Cubic_Reference_Operations()[k - 1].Symbol;
    // Removes the padding that lines up the kinds: " 3+ ( x, x, x)" becomes "3+ ( x, x, x)".
    std::size_t b = text.find_first_not_of(' ');
    text = b == std::string::npos ? std::string() : text.substr(b);
    if (length > 0 && text.size() > length) text.resize(length);
}

// A number outside the chosen list leaves the identity in place, with no error.
void Database_Operator_Text(int number, int time_reversal, const Vec3& tr, std::string& text, std::size_t length) {
    Mat3i rot = Identity_Rotation;
    if (Hexagonal_Reference_Flag) {
        if (number >= 1 && number <= 24) rot = Hexagonal_Reference_Operations()[number - 1].Rot;
    } else {
        if (number >= 1 && number <= 48) rot = Cubic_Reference_Operations()[number - 1].Rot;
    }
    std::string r = Operator_To_Text(rot, Vec3{});
    text = "(" + r + " | " + Fraction_Text(tr[0]) + "," + Fraction_Text(tr[1]) + "," + Fraction_Text(tr[2]) + ")";
    if (time_reversal == -1) text += "'";
    // The length applies to the finished text, closing bracket and time-reversal mark included; 0
    // means no limit.
    if (length > 0 && text.size() > length) text.resize(length);
}

}  // namespace odx
