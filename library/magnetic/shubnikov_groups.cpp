/*
 * Turns a Hermann-Mauguin symbol with primes into a space group and one time-reversal sign per
 * operator, and prints the result. The symbol is split into elements with a position and a prime;
 * the text without primes goes to the space-group builder, whose operators must exist before an
 * element can be matched to one of them. Matched operators and lattice translations become signed
 * generators, and a breadth-first walk from the identity gives the signs of their products. The
 * matching relies on the text of an operator's symmetry symbol and, for hexagonal and cubic axes,
 * on its rotation matrix too.
 */
#include "magnetic/shubnikov_groups.h"

#include <cmath>
#include <deque>
#include <numeric>

#include "runtime/format.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/symmetry_symbols.h"
#include "text/fixed_text.h"
#include "text/fraction_text.h"
#include "text/string_utilities.h"

namespace odx {
using namespace ftext;

namespace {

bool has(const std::string& s, std::string_view t) { return s.find(t) != std::string::npos; }

bool one_of(const std::string& e, std::initializer_list<const char*> list) {
    for (const char* x : list)
        if (e == x) return true;
    return false;
}

// Does operator symbol `sym` stand for element `e` at position `pos` in a
// group of crystal system `sys` (first four letters)?
// Position class (1: along c; 2: a, b, a+b; 3: a-b, a+2b, 2a+b; 0: none) of
// the axis of a two-fold rotation or of the normal of a mirror, hexagonal axes.
int hexagonal_direction_class(const Mat3i& r) {
    const int d = Rotation_Determinant(r);
    for (int c = 0; c < 3; ++c) {
        Vec3i v{r[0][c] + d * (c == 0 ? 1 : 0), r[1][c] + d * (c == 1 ? 1 : 0), r[2][c] + d * (c == 2 ? 1 : 0)};
        if (v[0] == 0 && v[1] == 0 && v[2] == 0) continue;
        // A direction and its opposite are the same axis, so the first non-zero component is made
        // positive: (-2,0,0) becomes (2,0,0) and then (1,0,0).
        if (v[0] < 0 || (v[0] == 0 && v[1] < 0) || (v[0] == 0 && v[1] == 0 && v[2] < 0)) v = {-v[0], -v[1], -v[2]};
        int g = std::gcd(std::gcd(std::abs(v[0]), std::abs(v[1])), std::abs(v[2]));
        v = {v[0] / g, v[1] / g, v[2] / g};
        if (v == Vec3i{0, 0, 1}) return 1;
        if (v == Vec3i{1, 0, 0} || v == Vec3i{0, 1, 0} || v == Vec3i{1, 1, 0}) return 2;
        if (v == Vec3i{1, -1, 0} || v == Vec3i{1, 2, 0} || v == Vec3i{2, 1, 0}) return 3;
        return 0;
    }
    return 0;
}

// 1 for an axis or normal along a cube axis, 3 along a face diagonal, 2 along
// a body diagonal, 0 otherwise.
int cubic_direction_class(const Mat3i& r) {
    // Same column rule as for hexagonal axes, but counting non-zero components is enough here:
    // y,x,-z gives the column (1,1,0), a face diagonal, class 3. The column is an axis only for
    // two-fold rotations and mirrors; a 4+ about z also gives (1,1,0).
    const int d = Rotation_Determinant(r);
    for (int c = 0; c < 3; ++c) {
        Vec3i v{std::abs(r[0][c] + d * (c == 0 ? 1 : 0)), std::abs(r[1][c] + d * (c == 1 ? 1 : 0)),
                std::abs(r[2][c] + d * (c == 2 ? 1 : 0))};
        int nz = (v[0] != 0) + (v[1] != 0) + (v[2] != 0);
        if (nz == 0) continue;
        return nz == 1 ? 1 : (nz == 2 ? 3 : 2);
    }
    return 0;
}

// Decides by searching sym for the pieces that the symbol of the wanted operator holds, with one
// branch per crystal system. pos counts from 1, and a system without a branch matches nothing but
// rotoinversions.
bool element_matches(const std::string& sys, const std::string& e, int pos, const std::string& sym, const Mat3i& rot) {
    if (e.empty()) return false;
    if (e[0] == '-') {
        if (e.size() < 2) return false;
        // Of the two senses of a rotoinversion only the positive one is taken: "-3" looks for
        // "-3+". The other sense gets its sign later as a product.
        if (!has(sym, e.substr(0, 2) + "+")) return false;
        return sys == "Cubi" ? has(sym, "x,x,x") : true;
    }
    const bool plane = one_of(e, {"m", "a", "b", "c", "d", "n"});
    if (sys == "Mono") return has(sym, e.substr(0, 1));
    if (sys == "Orth") {
        const char* axis[4] = {"", "x", "y", "z"};
        if (pos < 1 || pos > 3) return false;
        if (one_of(e, {"2", "21"})) return has(sym, "2") && has(sym, axis[pos]);
        // An axis symbol holds the letter of the direction it runs along, a plane symbol lacks the
        // letter of its normal: "m" in position 1 fits "m 0,y,z" but not "m x,0,z".
        if (plane) return has(sym, e) && !has(sym, axis[pos]);
        return false;
    }
    if (sys == "Tetr") {
        if (one_of(e, {"4", "41", "42", "43"})) return has(sym, "4+");
        if (one_of(e, {"2", "21"})) {
            if (!has(sym, "2")) return false;
            return (pos == 2 && has(sym, "x")) || (pos == 3 && has(sym, "-x"));
        }
        if (plane) {
            if (!has(sym, e)) return false;
            return (pos == 1 && !has(sym, "z")) || (pos == 2 && !has(sym, "x")) || (pos == 3 && !has(sym, "-x"));
        }
        return false;
    }
    if (sys == "Trig" || sys == "Hexa") {
        if (sys == "Trig" && one_of(e, {"3", "31", "32"})) return has(sym, "3+");
        if (sys == "Hexa" && one_of(e, {"6", "61", "62", "63", "64", "65"})) return has(sym, "6+");
        // Axes and plane normals of the second position lie along a, b or a+b,
        // those of the third along a-b, a+2b or 2a+b (hexagonal axes). Taken from the
        // rotation, not the text: "x,0" also stands in "2 x,-x,0", the first in-plane
        // axis of P622, and every mirror of P3m1 holds an "x".
        int cls = hexagonal_direction_class(rot);
        if (one_of(e, {"2", "21"})) return has(sym, "2") && Rotation_Determinant(rot) == 1 && cls == pos && pos >= 2;
        // Unlike a two-fold axis, a plane may stand in position 1 here: the m of 6/m has its
        // normal along c, which is class 1.
        if (one_of(e, {"m", "c"})) return has(sym, e) && Rotation_Determinant(rot) == -1 && cls == pos;
        return false;
    }
    if (sys == "Cubi") {
        if (one_of(e, {"4", "41", "42", "43"})) return has(sym, "4+") && has(sym, "z");
        if (e == "3") return has(sym, "3+") && has(sym, "x,x,x");
        // Axes and plane normals: first position along the cube axes, third
        // along the face diagonals (no glide of Fd-3m reads "x,y,0").
        int cls = cubic_direction_class(rot);
        if (one_of(e, {"2", "21"})) return has(sym, "2") && Rotation_Determinant(rot) == 1 && cls == pos && pos != 2;
        if (plane) return has(sym, e) && Rotation_Determinant(rot) == -1 && cls == pos && pos != 2;
    }
    return false;
}

// One element of the symbol: its text without the prime (at most four characters), the part of the
// symbol it stands in (1 to 3), and whether a prime was attached.
struct Element {
    std::string text;
    int position = 0;
    bool primed = false;
};

// Finds the operator with the same rotation and the same translation modulo the lattice, or
// returns -1. Components also agree when they differ by about 1, so 0.9999 and 0 count as equal.
int find_operator(const Space_Group_Type& g, const Symmetry_Operator_Type& op) {
    Vec3 t = Reduce_Translation(op.Tr);
    for (int i = 0; i < g.Multip; ++i) {
        const auto& o = g.SymOp[static_cast<std::size_t>(i)];
        if (o.Rot != op.Rot) continue;
        Vec3 u = Reduce_Translation(o.Tr);
        bool same = true;
        for (int k = 0; k < 3; ++k) {
            float d = std::fabs(u[k] - t[k]);
            if (d > 0.001f && std::fabs(d - 1.0f) > 0.001f) same = false;
        }
        if (same) return i;
    }
    return -1;
}

}  // namespace

void Shubnikov_Group_From_Symbol(std::string_view symbol, Shubnikov_Group_Record& group, Magnetic_Symmetry_Type& magsymm) {
    group = Shubnikov_Group_Record{};
    std::string sym = adjustl(symbol);
    if (sym.size() > 30) sym.resize(30);
    // Boundaries of the parts: the first three blanks.
    std::vector<std::size_t> blanks;
    for (std::size_t i = 0; i < sym.size(); ++i)
        if (sym[i] == ' ') blanks.push_back(i);
    std::size_t first_blank = blanks.empty() ? sym.size() : blanks[0];
    // The lattice part keeps its case; the rest is lowered because the elements are compared with
    // lower-case letters. Without a blank there are no elements, and the signs stay +1.
    for (std::size_t i = first_blank; i < sym.size(); ++i) sym[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(sym[i])));
    group.Shubnikov_Symbol_Text = sym;
    // Gives the number of blanks, at most three, that stand before index i. In "P 4/m m m" the
    // blanks are at 1, 5 and 7, so the 4 and the first m both get 1, the next m 2 and the last 3.
    auto position_of = [&](std::size_t i) {
        int p = 0;
        for (int b = 0; b < 3; ++b) {
            std::size_t bound = b < static_cast<int>(blanks.size()) ? blanks[static_cast<std::size_t>(b)] : sym.size();
            if (i > bound) p = b + 1;
        }
        return p;
    };
    // Elements of the symbol after the lattice part, split at blanks and "/".
    std::vector<Element> elements;
    std::string unprimed;
    {
        std::string current;
        std::size_t start = 0;
        bool primed = false;
        // Ends an element at a separator. A start before the first blank belongs to the lattice
        // part and is dropped, and the prime is reset so that it does not carry over: in "4'/m"
        // only the 4 is primed.
        auto close = [&](std::size_t end) {
            if (!current.empty() && start > first_blank) elements.push_back({current.substr(0, 4), position_of(start), primed});
            current.clear();
            primed = false;
            start = end + 1;
        };
        for (std::size_t i = 0; i < sym.size(); ++i) {
            char c = sym[i];
            if (c == '\'') {
                primed = true;
                continue;
            }
            unprimed += c;
            if (c == ' ' || c == '/') {
                close(i);
                continue;
            }
            if (current.empty()) start = i;
            current += c;
        }
        close(sym.size());
    }
    std::size_t ub = unprimed.find(' ');
    // Only the first letter of a longer lattice part is passed on: "P_c m m a" becomes "P m m a".
    if (ub != std::string::npos && ub >= 2) unprimed = unprimed.substr(0, 1) + unprimed.substr(ub);
    if (unprimed.size() > 20) unprimed.resize(20);
    Set_SpaceGroup(unprimed, group.Space_Group);
    group.Time_Reversal_Signs.fill(1);
    const auto& g = group.Space_Group;
    // The sign array has 192 entries. A group without operators skips the block below and keeps
    // all signs at +1.
    const int n = std::min(g.Multip, 192);
    if (n >= 1) {
        std::string sys = g.CrystalSys.substr(0, std::min<std::size_t>(4, g.CrystalSys.size()));
        // Operator designated by each element: "-1" is the inversion after the reduced set.
        std::vector<std::pair<int, int>> generators;  // operator index, sign
        std::vector<bool> used(static_cast<std::size_t>(n), false);
        for (const auto& e : elements) {
            int found = -1;
            if (e.text == "-1") {
                if (g.NumOps < n) found = g.NumOps;
            } else {
                for (int i = 1; i < n && found < 0; ++i) {
                    if (used[static_cast<std::size_t>(i)]) continue;
                    std::string s;
                    Symmetry_Symbol_From_Text(g.SymopSymb[static_cast<std::size_t>(i)], s, 100);
                    if (element_matches(sys, e.text, e.position, s, g.SymOp[static_cast<std::size_t>(i)].Rot)) found = i;
                }
            }
            if (found < 0) continue;
            used[static_cast<std::size_t>(found)] = true;
            generators.push_back({found, e.primed ? -1 : 1});
        }
        // Entry 0 is the zero vector. The other centring translations join with sign +1, so a
        // centred copy of an operator has the sign of the operator itself.
        for (int c = 1; c < g.NumLat && c < static_cast<int>(g.Latt_trans.size()); ++c) {
            Symmetry_Operator_Type t{Identity_Rotation, g.Latt_trans[static_cast<std::size_t>(c)]};
            int k = find_operator(g, t);
            if (k >= 0) generators.push_back({k, 1});
        }
        // Signs closed under multiplication: products of generators carry the
        // product of their signs. Signing the designated operators alone is no group
        // (in P4' the cube 4- of a primed 4+ would keep +1, in C-1' the centred
        // inversion would).
        std::vector<int> sign(static_cast<std::size_t>(n), 0);
        // 0 marks an operator not reached yet. An operator enters the queue once, when it gets its
        // sign. In P 4' the 4+ gets -1, 4+ times 4+ gives the two-fold with (-1)(-1) = +1, and the
        // next step gives 4- with -1.
        sign[0] = 1;
        std::deque<int> queue{0};
        while (!queue.empty()) {
            int e = queue.front();
            queue.pop_front();
            for (const auto& [gi, gs] : generators) {
                Symmetry_Operator_Type p = Operator_Product(g.SymOp[static_cast<std::size_t>(gi)], g.SymOp[static_cast<std::size_t>(e)]);
                int k = find_operator(g, p);
                if (k < 0 || k >= n || sign[static_cast<std::size_t>(k)] != 0) continue;
                sign[static_cast<std::size_t>(k)] = gs * sign[static_cast<std::size_t>(e)];
                queue.push_back(k);
            }
        }
        for (int i = 0; i < n; ++i)
            group.Time_Reversal_Signs[static_cast<std::size_t>(i)] = sign[static_cast<std::size_t>(i)] == 0 ? 1 : sign[static_cast<std::size_t>(i)];
    }
    // magsymm gets default values only; the signs and the space group are returned in group.
    Init_Magnetic_Symmetry(magsymm);
}

void Write_Shubnikov_Group_Info(const Shubnikov_Group_Record& group, std::optional<int> unit_in) {
    const int unit = unit_in.value_or(6);
    const auto& g = group.Space_Group;
    auto w = [unit](const std::string& s) { rt::write(unit, "(a)", s); };
    w("");
    w("");
    w("        Information on Space Group: ");
    w("        --------------------------- ");
    w("");
    w(" =>       Shubnikov Symbol: " + Pad_Text(group.Shubnikov_Symbol_Text, 30));
    rt::write(unit, "(a,i3)", " =>  Number of Space group: ", g.NumSpg);
    w(" => Hermann-Mauguin Symbol: " + Pad_Text(g.SPG_Symb, 20));
    w(" =>            Hall Symbol: " + Pad_Text(g.Hall, 16));
    w(" =>   Table Setting Choice: " + Pad_Text(g.Info, 5));
    w(" =>           Setting Type: " + Pad_Text(g.SG_setting, 90));
    w(" =>         Crystal System: " + Pad_Text(g.CrystalSys, 12));
    w(" =>             Laue Class: " + Pad_Text(g.Laue, 5));
    w(" =>            Point Group: " + Pad_Text(g.PG, 5));
    w(" =>        Bravais Lattice: " + Pad_Text(g.SPG_lat, 1));
    w(" =>         Lattice Symbol: " + Pad_Text(g.SPG_latsy, 2));
    rt::write(unit, "(a,i3)", " => Reduced Number of S.O.: ", g.NumOps);
    rt::write(unit, "(a,i3)", " =>   General multiplicity: ", g.Multip);
    w(" =>         Centrosymmetry: " + Pad_Text(g.Centre, 80));
    rt::write(unit, "(a,i3)", " => Generators (exc. -1&L): ", g.Num_gen);
    rt::write(unit, "(a,f6.3,a,f6.3)", " =>        Asymmetric unit: ", g.R_Asym_Unit[0][0], " <= x <= ", g.R_Asym_Unit[0][1]);
    rt::write(unit, "(a,f6.3,a,f6.3)", std::string(28, ' '), g.R_Asym_Unit[1][0], " <= y <= ", g.R_Asym_Unit[1][1]);
    rt::write(unit, "(a,f6.3,a,f6.3)", std::string(28, ' '), g.R_Asym_Unit[2][0], " <= z <= ", g.R_Asym_Unit[2][1]);
    if (g.Centred == 0) w(" =>              Centre at: " + std::string(trim_right(Vector_To_Fraction_Text(g.Centre_coord))));
    // At least 1, because N - 1 is taken as an unsigned number below and would wrap for 0.
    const int N = std::max(g.NumLat, 1);
    if (g.SPG_lat == "Z") rt::write(unit, "(a,i3)", " => Non-conventional Centring vectors:", N);
    else rt::write(unit, "(a,i3)", " => Centring vectors:", N - 1);
    // Two vectors to a 100-column line; the grid grows with the group.
    std::vector<std::string> lines((static_cast<std::size_t>(N) - 1) / 2 + 1, std::string(100, ' '));
    for (int j = 2; j <= N && j - 1 <= static_cast<int>(g.Latt_trans.size()) - 1; ++j) {
        std::string item = rt::format("(a,i2,a,a)", " => Latt(", j - 1, "): ",
                                      std::string(trim_right(Vector_To_Fraction_Text(g.Latt_trans[static_cast<std::size_t>(j - 1)]))));
        std::size_t line = static_cast<std::size_t>((j - 2) / 2);
        std::size_t col = (j - 1) % 2 == 1 ? 0 : 50;
        lines[line].replace(col, 50, Pad_Text(item, 50));
    }
    for (const auto& l : lines) w(l);
    rt::write(unit, "(/,a,/)", " => List of all Symmetry Operators and Symmetry Symbols");
    for (int i = 0; i < g.Multip && i < static_cast<int>(g.SymopSymb.size()); ++i) {
        std::string s;
        Symmetry_Symbol_From_Text(g.SymopSymb[static_cast<std::size_t>(i)], s, 100);
        rt::write(unit, "(a,i3,2a,t50,2a)", " => SYMM(", i + 1, "): ", std::string(trim_right(g.SymopSymb[static_cast<std::size_t>(i)])),
                  "Symbol: ", std::string(trim_right(s)));
    }
}

}  // namespace odx
