// Reading Hall symbols. Each rotation part is N^A_T: an order N (1, 2, 3, 4, 6,
// "-" for the rotoinversion), an axis A (x, y, z, ' or " for the face diagonals,
// * for a+b+c; default axes by position) and translations T (a b c n u v w d,
// or a screw digit). A final "(vx vy vz)" moves the origin, in twelfths.
#include "spacegroups/hall_symbols.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace odx {

namespace {

using M = Mat3i;

// Rotation matrices by axis: index 0 x, 1 y, 2 z.
const M rot2[3] = {{{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
                   {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
                   {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}};
// Rows act on column coordinates, so rot3[2] sends x, y, z to -y, x-y, z. The tables agree with
// each other: squaring rot6[i] gives rot3[i], and squaring rot4[i] gives rot2[i]. A change to one
// sign or axis order has to keep this.
const M rot3[3] = {{{{1, 0, 0}, {0, 0, -1}, {0, 1, -1}}},
                   {{{-1, 0, 1}, {0, 1, 0}, {-1, 0, 0}}},
                   {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}};
const M rot4[3] = {{{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
                   {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}},
                   {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}};
const M rot6[3] = {{{{1, 0, 0}, {0, 1, -1}, {0, 1, 0}}},
                   {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 1}}},
                   {{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}};
// Two-fold axes along face diagonals, by the reference (principal) axis:
// ' then ".
const M rot2p[3] = {{{{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}},
                    {{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}},
                    {{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}}};
// With z as reference, ' maps x, y, z to -y, -x, -z and leaves a-b fixed, while " maps them to y,
// x, -z and leaves a+b fixed.
const M rot2pp[3] = {{{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}},
                     {{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}},
                     {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}};
// Cyclic permutation x, y, z to z, x, y, which leaves a+b+c fixed; it belongs to no single cell
// axis and so has no index.
const M rot3s = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};

// Returns false so that a parsing step can record its reason and leave in one statement.
bool fail(std::string_view symbol, std::string_view why) {
    Set_Symmetry_Error(std::string(" Error in Hall symbol: ") + std::string(symbol) + " (" + std::string(why) + ")");
    return false;
}

// Blanks as the stream extraction of the symbol's words takes them.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Up to `max` words of `s` into `words`; returns the number of words (all of them).
int split_words(std::string_view s, std::string_view* words, int max) {
    int n = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && is_space(s[i])) ++i;
        if (i >= s.size()) break;  // trailing blanks would count one more, empty, word
        std::size_t j = i;
        while (j < s.size() && !is_space(s[j])) ++j;
        if (n < max) words[n] = s.substr(i, j - i);
        ++n;
        i = j;
    }
    return n;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// The generators of a Hall symbol, real-valued as the reader has always
// formed them and exact in twenty-fourths, side by side, into the caller's
// storage (five of each).
struct Parsed_Hall {
    // Real and Exact point to storage owned by the caller. Count is the next free slot in both
    // arrays, so entry k describes the same generator in each. Real may stay null when parse_hall
    // is instantiated with false.
    char Lattice = 'P';
    bool Centric = false;
    int Count = 0;
    Symmetry_Operator_Type* Real = nullptr;
    Exact_Operator* Exact = nullptr;
    Vec3 Shift{};
};

// Works in stages: cut off the origin shift, check the lattice letter, turn each remaining word
// into a rotation and translation, append the inversion, then move the origin and reduce. A
// failure returns at once, leaving in `out` the generators completed so far.
template <bool Real>
bool parse_hall(std::string_view symbol, Parsed_Hall& out) {
    std::string_view s = symbol;
    // origin shift
    Vec3 shift{};
    std::array<long, 3> twelfths{};
    std::size_t lp = s.find('(');
    if (lp != std::string_view::npos) {
        std::size_t rp = s.find(')', lp);
        if (rp == std::string_view::npos) return fail(symbol, "unclosed origin shift");
        std::string_view inner = s.substr(lp + 1, rp - lp - 1);
        if (s.find_first_not_of(' ', rp + 1) != std::string_view::npos) return fail(symbol, "text after origin shift");
        std::string_view words[4];
        const int nw = split_words(inner, words, 4);
        for (int k = 0; k < nw; ++k) {
            // Stops at a fourth number before `words` can be indexed past its end, since nw counts
            // words that were not stored.
            if (k >= 3) return fail(symbol, "origin shift");
            const std::string tok(words[k]);
            char* end = nullptr;
            long v = std::strtol(tok.c_str(), &end, 10);
            // strtol stops at the first character it cannot use, so anything but the terminator
            // means the word was not a whole number, as in "1.5" or "1/2".
            if (*end != '\0') return fail(symbol, "origin shift");
            shift[k] = static_cast<float>(v) / 12.0f;
            twelfths[static_cast<std::size_t>(k)] = v;
        }
        if (nw != 3) return fail(symbol, "origin shift");
        s = s.substr(0, lp);
    }
    std::string_view tokens[6];
    int ntok = split_words(s, tokens, 6);
    if (ntok == 0) return fail(symbol, "blank");
    // lattice
    std::string_view lat = tokens[0];
    if (lat[0] == '-') {
        out.Centric = true;
        lat = lat.substr(1);
    }
    if (lat.size() != 1) return fail(symbol, "lattice symbol");
    const char L = lat[0] >= 'a' && lat[0] <= 'z' ? static_cast<char>(lat[0] - 32) : lat[0];
    if (std::string_view("PABCIRSTF").find(L) == std::string_view::npos) return fail(symbol, "lattice symbol");
    out.Lattice = L;
    // a lattice letter alone stands for the lattice with the identity
    if (ntok == 1) {
        // The loop below then needs no special case: "P" is read as "P 1" and yields one identity
        // generator.
        tokens[1] = "1";
        ntok = 2;
    }
    // One lattice word and at most four rotation parts; with the inversion that makes five
    // generators, the size of the caller's storage.
    if (ntok > 5) return fail(symbol, "number of rotation parts");

    int prev_order = 0;
    int ref_axis = 2;  // principal axis for ' and "
    for (int n = 1; n < ntok; ++n) {
        const std::string_view t = tokens[n];
        std::size_t p = 0;
        bool improper = false;
        if (lower(t[p]) == '-') {
            improper = true;
            ++p;
        }
        // t[p] past the end of the token would read past it
        if (p >= t.size()) return fail(symbol, "rotation order");
        int order = lower(t[p]) - '0';
        if (order != 1 && order != 2 && order != 3 && order != 4 && order != 6) return fail(symbol, "rotation order");
        ++p;
        int screw = 0;
        // A digit straight after the order is a screw part: "61" is order 6 with screw 1. It must
        // lie between 1 and order-1, so "20" and "33" are refused.
        if (p < t.size() && t[p] >= '0' && t[p] <= '9') {
            screw = lower(t[p]) - '0';
            if (screw <= 0 || screw >= order) return fail(symbol, "screw part");
            ++p;
        }
        char axis = ' ';
        Vec3 tr{};
        std::array<int, 3> te{};
        // Axis and translation letters may come in either order, and translations add up. In
        // "2ybc" y picks the axis while b and c give te = (0, 12, 12). Sums may reach 24 or more
        // here and are reduced at the end.
        for (; p < t.size(); ++p) {
            char c = lower(t[p]);
            switch (c) {
                case 'x': case 'y': case 'z': case '\'': case '"': case '*':
                    if (axis != ' ') return fail(symbol, "two axes");
                    axis = c;
                    break;
                case 'a': tr[0] += 0.5f; te[0] += 12; break;
                case 'b': tr[1] += 0.5f; te[1] += 12; break;
                case 'c': tr[2] += 0.5f; te[2] += 12; break;
                case 'n':
                    tr[0] += 0.5f; tr[1] += 0.5f; tr[2] += 0.5f;
                    te[0] += 12; te[1] += 12; te[2] += 12;
                    break;
                case 'u': tr[0] += 0.25f; te[0] += 6; break;
                case 'v': tr[1] += 0.25f; te[1] += 6; break;
                case 'w': tr[2] += 0.25f; te[2] += 6; break;
                case 'd':
                    tr[0] += 0.25f; tr[1] += 0.25f; tr[2] += 0.25f;
                    te[0] += 6; te[1] += 6; te[2] += 6;
                    break;
                default: return fail(symbol, "unknown character");
            }
        }
        // default axes
        if (axis == ' ') {
            // Defaults depend on position and on the preceding order. In "F 4d 2 3 -1d" the 4
            // takes z, the 2 after a 4 takes x, the third-place 3 takes *, and the -1 needs no
            // axis. A second-place 2 after a 3 or 6 takes '.
            if (n == 1) axis = 'z';
            else if (n == 2 && order == 2) axis = (prev_order == 2 || prev_order == 4) ? 'x' : (prev_order == 3 || prev_order == 6) ? '\'' : ' ';
            else if (n == 3 && order == 3) axis = '*';
            if (axis == ' ' && order != 1) return fail(symbol, "axis not determined");
        }
        Mat3i rot{};
        // -1 marks ', " and * (or no axis), which have no row in the tables indexed by cell axis;
        // the cases below test for it before indexing.
        int ax = axis == 'x' ? 0 : axis == 'y' ? 1 : axis == 'z' ? 2 : -1;
        switch (order) {
            case 1: rot = Identity_Rotation; break;
            case 2:
                if (ax >= 0) rot = rot2[ax];
                else if (axis == '\'') rot = rot2p[ref_axis];
                else if (axis == '"') rot = rot2pp[ref_axis];
                else return fail(symbol, "axis of two-fold");
                break;
            case 3:
                if (ax >= 0) rot = rot3[ax];
                else if (axis == '*') rot = rot3s;
                else return fail(symbol, "axis of three-fold");
                break;
            case 4:
                if (ax < 0) return fail(symbol, "axis of four-fold");
                rot = rot4[ax];
                break;
            case 6:
                if (ax < 0) return fail(symbol, "axis of six-fold");
                rot = rot6[ax];
                break;
        }
        if (screw) {
            if (ax < 0) return fail(symbol, "screw part");
            tr[ax] += static_cast<float>(screw) / static_cast<float>(order);
            // The division leaves no remainder because 2, 3, 4 and 6 all divide 24: 61 adds 1 * 24
            // / 6 = 4 along its axis, 41 adds 6, and 21 adds 12.
            te[static_cast<std::size_t>(ax)] += screw * Translation_Grid / order;
        }
        // Only the rotation changes sign; the translation read from the word stays as written.
        if (improper)
            for (auto& row : rot)
                for (auto& e : row) e = -e;
        // Set after the matrix lookup, so a ' or " in the first part refers to z, and later parts
        // refer to the first part's axis if that was x, y or z.
        if (n == 1 && ax >= 0) ref_axis = ax;
        prev_order = order;
        if constexpr (Real) out.Real[static_cast<std::size_t>(out.Count)] = {rot, tr};
        out.Exact[static_cast<std::size_t>(out.Count)] = {rot, te};
        ++out.Count;
    }
    // Appended before the change of origin so that the inversion moves with the other generators;
    // with shift v its translation becomes 2v.
    if (out.Centric) {
        const Mat3i inv{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
        if constexpr (Real) out.Real[static_cast<std::size_t>(out.Count)] = {inv, Vec3{}};
        out.Exact[static_cast<std::size_t>(out.Count)] = {inv, {0, 0, 0}};
        ++out.Count;
    }
    // change of origin: t' = t + (I - R) v
    if (shift[0] != 0.0f || shift[1] != 0.0f || shift[2] != 0.0f) {
        std::array<long, 3> v{};
        // Twelfths become twenty-fourths by doubling. Dropping whole cells first changes each
        // translation only by whole cells, because I - R is an integer matrix, and it keeps the
        // products small for large input.
        for (int i = 0; i < 3; ++i) v[static_cast<std::size_t>(i)] = 2 * (twelfths[static_cast<std::size_t>(i)] % 12);
        for (int k = 0; k < out.Count; ++k) {
            auto& e = out.Exact[static_cast<std::size_t>(k)];
            for (int i = 0; i < 3; ++i) {
                if constexpr (Real) {
                    auto& g = out.Real[static_cast<std::size_t>(k)];
                    float rv = static_cast<float>(g.Rot[i][0]) * shift[0] + static_cast<float>(g.Rot[i][1]) * shift[1] +
                               static_cast<float>(g.Rot[i][2]) * shift[2];
                    g.Tr[i] += shift[i] - rv;
                }
                // For "P 61 2 (0 0 -1)", v = (0, 0, -2). The two-fold reverses z, so ev = 2 and
                // its translation along z becomes -2 - 2 = -4; the six-fold keeps z, so its 4 is
                // unchanged.
                const long ev = e.Rot[i][0] * v[0] + e.Rot[i][1] * v[1] + e.Rot[i][2] * v[2];
                e.Tr[static_cast<std::size_t>(i)] += static_cast<int>((v[static_cast<std::size_t>(i)] - ev) % Translation_Grid);
            }
        }
    }
    out.Shift = shift;
    for (int k = 0; k < out.Count; ++k) {
        if constexpr (Real) {
            auto& g = out.Real[static_cast<std::size_t>(k)];
            g.Tr = Reduce_Translation(g.Tr);
        }
        // The remainder of a negative number is negative in C++, hence the added grid: -4 becomes
        // 20, and 24 becomes 0.
        for (int& x : out.Exact[static_cast<std::size_t>(k)].Tr) x = ((x % Translation_Grid) + Translation_Grid) % Translation_Grid;
    }
    return true;
}

}  // namespace

// Parses into stack arrays and copies the first Count entries out. On failure the generators read
// before the error are still handed over, but the origin shift stays zero.
bool Read_Hall_Symbol(std::string_view symbol, Hall_Generators& out) {
    out = Hall_Generators{};
    std::array<Symmetry_Operator_Type, 5> real;
    std::array<Exact_Operator, 5> exact;
    Parsed_Hall p;
    p.Real = real.data();
    p.Exact = exact.data();
    const bool ok = parse_hall<true>(symbol, p);
    out.Lattice = p.Lattice;
    out.Centric = p.Centric;
    out.Generators.assign(real.begin(), real.begin() + p.Count);
    if (ok) out.Origin_Shift = p.Shift;
    return ok;
}

// Parses straight into the caller's array, so nothing is allocated. Only the first Count entries
// belong to this symbol.
bool Read_Hall_Symbol(std::string_view symbol, Exact_Hall_Generators& out) {
    Parsed_Hall p;
    p.Exact = out.Generators.data();
    const bool ok = parse_hall<false>(symbol, p);
    out.Lattice = p.Lattice;
    out.Centric = p.Centric;
    out.Count = p.Count;
    return ok;
}

// Centring translations are added as identity rotations after the origin change, which would not
// alter them. At most five generators plus three for F fill the array of eight exactly.
bool Read_Hall_Symbol_With_Centring(std::string_view symbol, Exact_Hall_Generators& out) {
    if (!Read_Hall_Symbol(symbol, out)) return false;
    auto add = [&out](int a, int b, int c) {
        out.Generators[static_cast<std::size_t>(out.Count++)] = {Identity_Rotation, {a, b, c}};
    };
    switch (out.Lattice) {
        case 'A': add(0, 12, 12); break;
        case 'B': add(12, 0, 12); break;
        case 'C': add(12, 12, 0); break;
        case 'I': add(12, 12, 12); break;
        case 'R': add(16, 8, 8); add(8, 16, 16); break;
        case 'F': add(0, 12, 12); add(12, 0, 12); add(12, 12, 0); break;
        // S and T rhombohedral settings: translations given explicitly
        case 'S': add(8, 8, 16); break;
        case 'T': add(8, 16, 8); break;
        default: break;
    }
    return true;
}

}  // namespace odx
