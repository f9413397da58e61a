/*
 * Finds out which reflection conditions a space group obeys by trying each candidate on its
 * absences, then writes the matching texts as a listing. Each entry of the row list joins a
 * generator of index triples, a predicate that picks the forbidden triples and a gate on the
 * crystal system; one shared routine walks the entries in order, tests those that pass and prints
 * their texts. The integral, zonal and serial listings are row ranges of that one walk. Output
 * goes through a small sink, so a channel and an in-memory list get the same lines. The texts come
 * from a global table that must be filled before a listing is written.
 */
#include "reflections/reflection_conditions.h"

#include <functional>
#include <vector>

#include "reflections/reflection_records.h"
#include "runtime/format.h"
#include "text/fixed_text.h"

namespace odx {

namespace {

// Position is meaning here: element n-1 is the text of row n, and the row list and the special
// cases in listing refer to texts by that number. Inserting or moving a text means renumbering
// them all. There must be exactly 58 texts, because a missing one would be a null pointer that
// Fill_Reflection_Condition_Table then assigns to a std::string.
constexpr std::array<const char*, Reflection_Condition_Rows> condition_texts = {
    "(h k l)    h+k=2n : xy0 centred face (C)",
    "(h k l)    k+l=2n : 0yz centred face (A)",
    "(h k l)    h+l=2n : x0z centred face (B)",
    "(h k l)  h+k+l=2n : body centred (I)",
    "(h k l)  h,k,l same parity: all-face centred (F)",
    "(h k l) -h+k+l=3n : rhombohedrally centred (R)",
    "(  0  k  l)     k=2n : (100) glide plane with b/2 translation (b)",
    "(  0  k  l)     l=2n : (100) glide plane with c/2 translation (c)",
    "(  0  k  l)   k+l=2n : (100) glide plane with b/2 + c/2 translations (n)",
    "(  0  k  l)   k+l=4n : (100) glide plane with b/4 +- c/4 translations (d)",
    "(  h  0  l)     h=2n : (010) glide plane with a/2 translation (a)",
    "(  h  0  l)     l=2n : (010) glide plane with c/2 translation (c)",
    "(  h  0  l)   l+h=2n : (010) glide plane with c/2 + a/2 translations (n)",
    "(  h  0  l)   l+h=4n : (010) glide plane with c/4 +- a/4 translations (d)",
    "(  h  k  0)     h=2n : (001) glide plane with a/2 translation (a)",
    "(  h  k  0)     k=2n : (001) glide plane with b/2 translation (b)",
    "(  h  k  0)   h+k=2n : (001) glide plane with a/2 + b/2 translations (n)",
    "(  h  k  0)   h+k=4n : (001) glide plane with a/4 +- b/4 translations (d)",
    "(  h  -h   0 l) l=2n : (11-20) glide plane with c/2 translation (c)",
    "(  0   k  -k l) l=2n : (-2110) glide plane with c/2 translation (c)",
    "( -h   0   h l) l=2n : (1-210) glide plane with c/2 translation (c)",
    "(  h   h -2h l) l=2n : (1-100) glide plane with c/2 translation (c)",
    "(-2h   h   h l) l=2n : (01-10) glide plane with c/2 translation (c)",
    "(  h -2h   h l) l=2n : (-1010) glide plane with c/2 translation (c)",
    "(  h  h  l)     l=2n : (1-10) glide plane with c/2 translation (c,n)",
    "(  h  k  k)     h=2n : (01-1) glide plane with a/2 translation (a,n)",
    "(  h  k  h)     k=2n : (-101) glide plane with b/2 translation (b,n)",
    "(  h  h  l)     l=2n : (1-10) glide plane with c/2 translation (c,n)",
    "(  h  h  l)  2h+l=4n : (1-10) glide plane with a/4 +- b/4 +- c/4 translation (d)",
    "(  h -h  l)     l=2n : (110)  glide plane with c/2 translation (c,n)",
    "(  h -h  l)  2h+l=4n : (110)  glide plane with a/4 +- b/4 +- c/4 translation (d)",
    "(  h  k  k)     h=2n : (01-1) glide plane with a/2 translation (a,n)",
    "(  h  k  k)  2k+h=4n : (01-1) glide plane with +-a/4 + b/4 +- c/4 translation(d)",
    "(  h  k -k)     h=2n : (011)  glide plane with a/2 translation (a,n)",
    "(  h  k -k)  2k+h=4n : (011)  glide plane with +-a/4 + b/4 +- c/4 translation(d)",
    "(  h  k  h)     k=2n : (-101) glide plane with b/2 translation (b,n)",
    "(  h  k  h)  2h+k=4n : (-101) glide plane with +-a/4 +- b/4 + c/4 translation(d)",
    "( -h  k  h)     k=2n : (101)  glide plane with b/2 translation (b,n)",
    "( -h  k  h)  2h+k=4n : (101)  glide plane with +-a/4 +- b/4 + c/4 translation(d)",
    "(h 0 0)      h=2n : screw axis // [100] with  a/2 translation (21)",
    "(h 0 0)      h=2n : screw axis // [100] with 2a/4 translation (42)",
    "(h 0 0)      h=4n : screw axis // [100] with  a/4 translation (41)",
    "(h 0 0)      h=4n : screw axis // [100] with 3a/4 translation (43)",
    "(0 k 0)      k=2n : screw axis // [010] with  b/2 translation (21)",
    "(0 k 0)      k=2n : screw axis // [010] with 2b/4 translation (42)",
    "(0 k 0)      k=4n : screw axis // [010] with  b/4 translation (41)",
    "(0 k 0)      k=4n : screw axis // [010] with 3b/4 translation (43)",
    "(0 0 l)      l=2n : screw axis // [00l] with  c/2 translation (21)",
    "(0 0 l)      l=2n : screw axis // [00l] with 2c/4 translation (42)",
    "(0 0 l)      l=4n : screw axis // [00l] with  c/4 translation (41)",
    "(0 0 l)      l=4n : screw axis // [00l] with 3c/4 translation (43)",
    "(0 0 0 l)    l=2n : screw axis // [00l] axis with 3c/6 translation (63)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with  c/3 translation (31)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 2c/3 translation (32)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 2c/6 translation (62)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 4c/6 translation (64)",
    "(0 0 0 l)    l=6n : screw axis // [00l] axis with  c/6 translation (61)",
    "(0 0 0 l)    l=6n : screw axis // [00l] axis with 5c/6 translation (65)",
};

using Test_Reflection = Vec3i (*)(int, int, int);
using Forbidden = bool (*)(const Vec3i&);

// Compares with 0 and not with 1, because the remainder of a negative odd number is -1 in C++ (-3
// % 2 == -1). The modulo 3, 4 and 6 tests below use != 0 for the same reason.
bool odd(int x) { return x % 2 != 0; }

// Test of one condition: every reflection of the box that it forbids is absent.
bool holds(const Space_Group_Type& spg, Test_Reflection form, Forbidden forbidden) {
    // Two counts are compared, so repeats do no harm: a form that ignores an argument, such as zkl
    // with h, yields the same triple 13 times and raises both counts alike.
    int tested = 0, absent = 0;
    for (int h = -6; h <= 6; ++h)
        for (int k = -6; k <= 6; ++k)
            for (int l = -6; l <= 6; ++l) {
                // The loop bounds apply to the arguments and not to the triple: m2h_h_l turns h =
                // 6 into a first index of -12.
                const Vec3i t = form(h, k, l);
                // Allowed reflections are skipped and not checked for presence, since they may be
                // absent for another reason. (0,0,0) never gets further than this, as each
                // predicate gives false for it.
                if (!forbidden(t)) continue;
                ++tested;
                if (Is_Absent_Reflection(t, spg)) ++absent;
            }
    // One forbidden reflection that is present is enough to reject the condition. A predicate that
    // picked nothing would give 0 == 0 and count as holding, so a new row needs forbidden triples
    // inside the box.
    return tested == absent;
}

// The match is exact and case-sensitive once the blanks are trimmed, so a different spelling of
// the system closes the gates that depend on it.
bool system_is(const Space_Group_Type& spg, const char* name) { return ftext::trimmed(spg.CrystalSys) == name; }
bool mono(const Space_Group_Type& g) { return system_is(g, "Monoclinic"); }
bool orth(const Space_Group_Type& g) { return system_is(g, "Orthorhombic"); }
bool tetr(const Space_Group_Type& g) { return system_is(g, "Tetragonal"); }
bool cubi(const Space_Group_Type& g) { return system_is(g, "Cubic"); }
// Hexagonal rows are chosen by the first letter of the lattice symbol and not by the name of the
// crystal system; the empty check keeps [0] from being read on an empty symbol.
bool hexa(const Space_Group_Type& g) { return !g.SPG_latsy.empty() && g.SPG_latsy[0] == 'h'; }
// Only the first three characters are compared, so "6/mmm" passes as well as "6/m".
bool laue6m(const Space_Group_Type& g) { return g.Laue.substr(0, 3) == "6/m"; }

// Where the lines go: a channel, a line list, or nowhere.
struct Sink {
    std::optional<int> unit;
    std::vector<std::string>* lines = nullptr;
    void put(const std::string& line) const {
        // The line list wins when both targets are set; with neither, the line is dropped.
        if (lines)
            lines->push_back(line);
        else if (unit)
            rt::write(*unit, "(a)", line);
    }
    void free_line(const std::string& text) const { put(" " + text); }
    bool active() const { return lines != nullptr || unit.has_value(); }
};

// Writes four lines: a blank, the title, a rule of the given number of dashes and another blank.
void header(const Sink& out, const char* title, int dashes) {
    out.free_line("");
    out.free_line(title);
    out.free_line(std::string(static_cast<std::size_t>(dashes), '-'));
    out.free_line("");
}

void row_line(const Sink& out, int row) {
    // Row numbers start at 1 and the array at 0. An entry of a table not yet filled is an empty
    // string and would print as blanks only.
    std::string text = Reflection_Condition_Table[row - 1];
    // Works on a copy, so the table keeps its short texts. The resize pads to 80 columns, and
    // would also cut a longer text there.
    text.resize(Reflection_Condition_Width, ' ');
    out.put(rt::format("(a,i2,a,a)", "     #", row, ": ", text));
}

// One testable condition. The number selects the text, places the row in an integral, zonal or
// serial range and triggers the special cases of listing, so it must agree with condition_texts.
struct Row {
    int row;
    Test_Reflection form;
    Forbidden forbidden;
    bool (*gate)(const Space_Group_Type&);
};

bool all(const Space_Group_Type&) { return true; }
bool motc(const Space_Group_Type& g) { return mono(g) || orth(g) || tetr(g) || cubi(g); }
bool oc(const Space_Group_Type& g) { return orth(g) || cubi(g); }
bool tc(const Space_Group_Type& g) { return tetr(g) || cubi(g); }
bool moc(const Space_Group_Type& g) { return mono(g) || orth(g) || cubi(g); }
bool c_only(const Space_Group_Type& g) { return cubi(g); }

// These generators keep a triple on the row or plane of a condition, and all take three arguments
// so that they fit one pointer type. Hexagonal four-index texts are tested with the third index
// left out, as it is minus the sum of the first two: (-2h h h l) becomes {-2h, h, l}.
Vec3i hkl(int h, int k, int l) { return {h, k, l}; }
Vec3i zkl(int, int k, int l) { return {0, k, l}; }
Vec3i hzl(int h, int, int l) { return {h, 0, l}; }
Vec3i hkz(int h, int k, int) { return {h, k, 0}; }
Vec3i h_mh_l(int h, int, int l) { return {h, -h, l}; }
Vec3i hhl(int h, int, int l) { return {h, h, l}; }
Vec3i m2h_h_l(int h, int, int l) { return {-2 * h, h, l}; }
Vec3i h_m2h_l(int h, int, int l) { return {h, -2 * h, l}; }
Vec3i hkk(int h, int k, int) { return {h, k, k}; }
Vec3i hkh(int h, int k, int) { return {h, k, h}; }
Vec3i h_k_mk(int h, int k, int) { return {h, k, -k}; }
Vec3i mh_k_h(int h, int k, int) { return {-h, k, h}; }
Vec3i h00(int h, int, int) { return {h, 0, 0}; }
Vec3i z0k0(int, int k, int) { return {0, k, 0}; }
Vec3i z00l(int, int, int l) { return {0, 0, l}; }

// The predicates return true for a forbidden reflection, the opposite of the printed rule: the
// text says h+k=2n, the test picks h+k odd.
bool hk_odd(const Vec3i& t) { return odd(t[0] + t[1]); }
bool kl_odd(const Vec3i& t) { return odd(t[1] + t[2]); }
bool hl_odd(const Vec3i& t) { return odd(t[0] + t[2]); }
bool hkl_odd(const Vec3i& t) { return odd(t[0] + t[1] + t[2]); }
// Forbidden when the parities differ: (1,1,1) and (2,0,0) are allowed, (1,0,0) is not.
bool mixed(const Vec3i& t) {
    const bool all_even = !odd(t[0]) && !odd(t[1]) && !odd(t[2]);
    const bool all_odd = odd(t[0]) && odd(t[1]) && odd(t[2]);
    return !all_even && !all_odd;
}
// For (1,0,1) the sum is -1+0+1 = 0, which is allowed; for (1,0,0) it is -1, which is forbidden.
bool rhomb(const Vec3i& t) { return (-t[0] + t[1] + t[2]) % 3 != 0; }
bool h_odd(const Vec3i& t) { return odd(t[0]); }
bool k_odd(const Vec3i& t) { return odd(t[1]); }
bool l_odd(const Vec3i& t) { return odd(t[2]); }
// The 4n tests also forbid the odd sums, so a group that meets one of them meets the matching 2n
// row too, and both are listed: k+l=4n on (0 k l) brings row 9 along with row 10.
bool kl_4(const Vec3i& t) { return (t[1] + t[2]) % 4 != 0; }
bool hl_4(const Vec3i& t) { return (t[0] + t[2]) % 4 != 0; }
bool hk_4(const Vec3i& t) { return (t[0] + t[1]) % 4 != 0; }
// Serves both (h h l) and (h -h l), since it reads only the first and third index. (1,1,2) gives
// 2+2 = 4 and is allowed; (1,1,0) gives 2 and is forbidden.
bool h2l_4(const Vec3i& t) { return (2 * t[0] + t[2]) % 4 != 0; }
bool h2k_4(const Vec3i& t) { return (t[0] + 2 * t[1]) % 4 != 0; }
bool h2h_k_4(const Vec3i& t) { return (2 * t[0] + t[1]) % 4 != 0; }
bool mh2k_4(const Vec3i& t) { return (2 * t[2] + t[1]) % 4 != 0; }  // (-h k h): 2h + k with h = third index
bool h_4(const Vec3i& t) { return t[0] % 4 != 0; }
bool k_4(const Vec3i& t) { return t[1] % 4 != 0; }
bool l_4(const Vec3i& t) { return t[2] % 4 != 0; }
bool l_3(const Vec3i& t) { return t[2] % 3 != 0; }
bool l_6(const Vec3i& t) { return t[2] % 6 != 0; }

const std::vector<Row>& rows() {
    // Built once, on first use, and walked in this order, which is therefore the order of the
    // printed lines. Rows 43, 47, 51, 54, 55, 56 and 58 have no entry: their condition equals that
    // of an earlier row, so listing writes them along with it.
    static const std::vector<Row> r = {
        {1, hkl, hk_odd, all},        {2, hkl, kl_odd, all},        {3, hkl, hl_odd, all},
        {4, hkl, hkl_odd, all},       {5, hkl, mixed, all},         {6, hkl, rhomb, all},
        {7, zkl, k_odd, motc},        {8, zkl, l_odd, motc},        {9, zkl, kl_odd, motc},
        {10, zkl, kl_4, oc},          {11, hzl, h_odd, motc},       {12, hzl, l_odd, motc},
        {13, hzl, hl_odd, motc},      {14, hzl, hl_4, oc},          {15, hkz, h_odd, motc},
        {16, hkz, k_odd, motc},       {17, hkz, hk_odd, motc},      {18, hkz, hk_4, oc},
        {19, h_mh_l, l_odd, hexa},    {20, zkl, l_odd, hexa},       {21, hzl, l_odd, hexa},
        {22, hhl, l_odd, hexa},       {23, m2h_h_l, l_odd, hexa},   {24, h_m2h_l, l_odd, hexa},
        {25, hhl, l_odd, all},        {26, hkk, h_odd, all},        {27, hkh, k_odd, all},
        {28, hhl, l_odd, tc},         {29, hhl, h2l_4, tc},         {30, h_mh_l, l_odd, tc},
        {31, h_mh_l, h2l_4, tc},      {32, hkk, h_odd, c_only},     {33, hkk, h2k_4, c_only},
        {34, h_k_mk, h_odd, c_only},  {35, h_k_mk, h2k_4, c_only},  {36, hkh, k_odd, c_only},
        {37, hkh, h2h_k_4, c_only},   {38, mh_k_h, k_odd, c_only},  {39, mh_k_h, mh2k_4, c_only},
        {40, h00, h_odd, motc},       {41, h00, h_odd, c_only},     {42, h00, h_4, c_only},
        {44, z0k0, k_odd, motc},      {45, z0k0, k_odd, c_only},    {46, z0k0, k_4, c_only},
        {48, z00l, l_odd, moc},       {49, z00l, l_odd, tc},        {50, z00l, l_4, tc},
        {52, z00l, l_odd, hexa},      {53, z00l, l_3, hexa},        {57, z00l, l_6, hexa},
    };
    return r;
}

// Rows whose test also writes the next row.
bool paired(int row) { return row == 42 || row == 46 || row == 50 || row == 53 || row == 57; }

void listing(const Space_Group_Type& spg, const Sink& out, int first, int last, const char* title, int dashes,
             const char* none) {
    // The header comes before any test, so it appears even when no row matches.
    if (out.active()) header(out, title, dashes);
    int found = 0;
    for (const Row& r : rows()) {
        if (r.row < first || r.row > last) continue;
        // Row 57 needs more than its hexagonal gate: the sixfold screw axes are offered only for a
        // Laue class that starts with 6/m.
        if (r.row == 57 && !laue6m(spg)) continue;
        // The cheap gate goes before holds, which runs through 13 x 13 x 13 = 2197 index
        // combinations.
        if (!r.gate(spg)) continue;
        // Rows do not exclude one another, and absences from centring count too: if all
        // reflections with h+k odd are absent, those with k odd on (0 k l) are as well, and row 7
        // is listed with row 1.
        if (!holds(spg, r.form, r.forbidden)) continue;
        if (!out.active()) continue;
        row_line(out, r.row);
        ++found;
        if (paired(r.row)) {
            row_line(out, r.row + 1);
            ++found;
        }
        // The l=3n condition also fits the 62 and 64 axes. Row 54 has just been written as the
        // pair of 53, so 55 and 56 keep the numbers in sequence. With a 6/m class and l=6n obeyed,
        // rows 52 to 58 all appear, seven lines.
        if (r.row == 53 && laue6m(spg)) {
            row_line(out, 55);
            row_line(out, 56);
            found += 2;
        }
    }
    // Without a target found stays 0 even when rows match, so the sink is checked as well before
    // the "none" line is written.
    if (out.active() && found == 0) out.free_line(none);
}

void integral(const Space_Group_Type& spg, const Sink& out) {
    listing(spg, out, 1, 6, " >>> Integral reflections conditions for centred lattices:", 58,
            "     =====>>> no general reflection condition");
}
void zonal(const Space_Group_Type& spg, const Sink& out) {
    listing(spg, out, 7, 39, " >>> Zonal reflections conditions for glide planes:", 51,
            "     =====>>> no zonal reflection condition");
}
void serial(const Space_Group_Type& spg, const Sink& out) {
    listing(spg, out, 40, 58, " >>> Serial reflections conditions for screw axes:", 51,
            "     =====>>> no serial reflection condition");
}

}  // namespace

// Copies the texts and sets the flag last. A second call simply writes the same texts again.
void Fill_Reflection_Condition_Table() {
    for (int i = 0; i < Reflection_Condition_Rows; ++i) Reflection_Condition_Table[i] = condition_texts[i];
    Reflection_Condition_Table_Filled = true;
}

void Reflection_Conditions(const Space_Group_Type& spg, std::optional<int> unit) {
    if (!Reflection_Condition_Table_Filled) Fill_Reflection_Condition_Table();
    Integral_Reflection_Conditions(spg, unit);
    Zonal_Reflection_Conditions(spg, unit);
    Serial_Reflection_Conditions(spg, unit);
}

// Unlike Reflection_Conditions, the three single-class functions do not fill the table themselves,
// so it has to be filled before they are called with a unit.
void Integral_Reflection_Conditions(const Space_Group_Type& spg, std::optional<int> unit) {
    integral(spg, Sink{unit, nullptr});
}
void Zonal_Reflection_Conditions(const Space_Group_Type& spg, std::optional<int> unit) {
    zonal(spg, Sink{unit, nullptr});
}
void Serial_Reflection_Conditions(const Space_Group_Type& spg, std::optional<int> unit) {
    serial(spg, Sink{unit, nullptr});
}

void Reflection_Conditions_Text(const Space_Group_Type& spg, int& n, std::span<std::string> lines) {
    n = 0;
    // Clears the whole span first, so entries after the last stored line end up empty and not with
    // text from an earlier call.
    for (std::string& s : lines) s.clear();
    if (!Reflection_Condition_Table_Filled) Fill_Reflection_Condition_Table();
    // The listing is collected in memory: the same lines as on a channel.
    std::vector<std::string> all_lines;
    const Sink out{std::nullopt, &all_lines};
    integral(spg, out);
    zonal(spg, out);
    serial(spg, out);
    for (const std::string& l : all_lines) {
        // With room for three lines, only the blank, title and dashes of the integral header are
        // stored and n ends at 3; an empty span leaves n at 0. A full array therefore may mean
        // that the listing was cut.
        if (static_cast<std::size_t>(n) >= lines.size()) break;  // a further line would be written past lines
        lines[static_cast<std::size_t>(n)] = ftext::trimmed(l);
        ++n;
    }
}

}  // namespace odx
