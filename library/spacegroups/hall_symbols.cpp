// Reading Hall symbols. Each rotation part is N^A_T: an order N (1, 2, 3, 4, 6,
// "-" for the rotoinversion), an axis A (x, y, z, ' or " for the face diagonals,
// * for a+b+c; default axes by position) and translations T (a b c n u v w d,
// or a screw digit). A final "(vx vy vz)" moves the origin, in twelfths.
#include "spacegroups/hall_symbols.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace odx {

namespace {

using M = Mat3i;

// Rotation matrices by axis: index 0 x, 1 y, 2 z.
const M rot2[3] = {{{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
                   {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
                   {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}};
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
const M rot2pp[3] = {{{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}},
                     {{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}},
                     {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}};
const M rot3s = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};

bool fail(std::string_view symbol, std::string_view why) {
    Set_Symmetry_Error(std::string(" Error in Hall symbol: ") + std::string(symbol) + " (" + std::string(why) + ")");
    return false;
}

}  // namespace

bool Read_Hall_Symbol(std::string_view symbol, Hall_Generators& out) {
    out = Hall_Generators{};
    std::string s(symbol);
    // origin shift
    Vec3 shift{};
    std::size_t lp = s.find('(');
    if (lp != std::string::npos) {
        std::size_t rp = s.find(')', lp);
        if (rp == std::string::npos) return fail(symbol, "unclosed origin shift");
        std::string inner = s.substr(lp + 1, rp - lp - 1);
        if (s.find_first_not_of(' ', rp + 1) != std::string::npos) return fail(symbol, "text after origin shift");
        std::istringstream is(inner);
        std::string tok;
        int k = 0;
        while (is >> tok) {
            if (k >= 3) return fail(symbol, "origin shift");
            char* end = nullptr;
            long v = std::strtol(tok.c_str(), &end, 10);
            if (*end != '\0') return fail(symbol, "origin shift");
            shift[k++] = static_cast<float>(v) / 12.0f;
        }
        if (k != 3) return fail(symbol, "origin shift");
        s = s.substr(0, lp);
    }
    std::istringstream is(s);
    std::vector<std::string> tokens;
    std::string tok;
    while (is >> tok) tokens.push_back(tok);
    if (tokens.empty()) return fail(symbol, "blank");
    // lattice
    std::string lat = tokens[0];
    if (lat[0] == '-') {
        out.Centric = true;
        lat = lat.substr(1);
    }
    if (lat.size() != 1) return fail(symbol, "lattice symbol");
    char L = static_cast<char>(std::toupper(static_cast<unsigned char>(lat[0])));
    if (std::string("PABCIRSTF").find(L) == std::string::npos) return fail(symbol, "lattice symbol");
    out.Lattice = L;
    // a lattice letter alone stands for the lattice with the identity
    if (tokens.size() == 1) tokens.push_back("1");
    if (tokens.size() > 5) return fail(symbol, "number of rotation parts");

    int prev_order = 0;
    int ref_axis = 2;  // principal axis for ' and "
    for (std::size_t n = 1; n < tokens.size(); ++n) {
        std::string t = tokens[n];
        for (auto& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::size_t p = 0;
        bool improper = false;
        if (t[p] == '-') {
            improper = true;
            ++p;
        }
        if (p >= t.size()) return fail(symbol, "rotation order");
        int order = t[p] - '0';
        if (order != 1 && order != 2 && order != 3 && order != 4 && order != 6) return fail(symbol, "rotation order");
        ++p;
        int screw = 0;
        if (p < t.size() && std::isdigit(static_cast<unsigned char>(t[p]))) {
            screw = t[p] - '0';
            if (screw <= 0 || screw >= order) return fail(symbol, "screw part");
            ++p;
        }
        char axis = ' ';
        Vec3 tr{};
        for (; p < t.size(); ++p) {
            char c = t[p];
            switch (c) {
                case 'x': case 'y': case 'z': case '\'': case '"': case '*':
                    if (axis != ' ') return fail(symbol, "two axes");
                    axis = c;
                    break;
                case 'a': tr[0] += 0.5f; break;
                case 'b': tr[1] += 0.5f; break;
                case 'c': tr[2] += 0.5f; break;
                case 'n': tr[0] += 0.5f; tr[1] += 0.5f; tr[2] += 0.5f; break;
                case 'u': tr[0] += 0.25f; break;
                case 'v': tr[1] += 0.25f; break;
                case 'w': tr[2] += 0.25f; break;
                case 'd': tr[0] += 0.25f; tr[1] += 0.25f; tr[2] += 0.25f; break;
                default: return fail(symbol, "unknown character");
            }
        }
        // default axes
        if (axis == ' ') {
            if (n == 1) axis = 'z';
            else if (n == 2 && order == 2) axis = (prev_order == 2 || prev_order == 4) ? 'x' : (prev_order == 3 || prev_order == 6) ? '\'' : ' ';
            else if (n == 3 && order == 3) axis = '*';
            if (axis == ' ' && order != 1) return fail(symbol, "axis not determined");
        }
        Symmetry_Operator_Type op;
        int ax = axis == 'x' ? 0 : axis == 'y' ? 1 : axis == 'z' ? 2 : -1;
        switch (order) {
            case 1: op.Rot = Identity_Rotation; break;
            case 2:
                if (ax >= 0) op.Rot = rot2[ax];
                else if (axis == '\'') op.Rot = rot2p[ref_axis];
                else if (axis == '"') op.Rot = rot2pp[ref_axis];
                else return fail(symbol, "axis of two-fold");
                break;
            case 3:
                if (ax >= 0) op.Rot = rot3[ax];
                else if (axis == '*') op.Rot = rot3s;
                else return fail(symbol, "axis of three-fold");
                break;
            case 4:
                if (ax < 0) return fail(symbol, "axis of four-fold");
                op.Rot = rot4[ax];
                break;
            case 6:
                if (ax < 0) return fail(symbol, "axis of six-fold");
                op.Rot = rot6[ax];
                break;
        }
        if (screw) {
            if (ax < 0) return fail(symbol, "screw part");
            tr[ax] += static_cast<float>(screw) / static_cast<float>(order);
        }
        if (improper)
            for (auto& row : op.Rot)
                for (auto& e : row) e = -e;
        op.Tr = tr;
        if (n == 1 && ax >= 0) ref_axis = ax;
        prev_order = order;
        out.Generators.push_back(op);
    }
    if (out.Centric) {
        Symmetry_Operator_Type inv;
        inv.Rot = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
        out.Generators.push_back(inv);
    }
    // change of origin: t' = t + (I - R) v
    if (shift[0] != 0.0f || shift[1] != 0.0f || shift[2] != 0.0f) {
        for (auto& g : out.Generators)
            for (int i = 0; i < 3; ++i) {
                float rv = static_cast<float>(g.Rot[i][0]) * shift[0] + static_cast<float>(g.Rot[i][1]) * shift[1] +
                           static_cast<float>(g.Rot[i][2]) * shift[2];
                g.Tr[i] += shift[i] - rv;
            }
    }
    out.Origin_Shift = shift;
    for (auto& g : out.Generators) g.Tr = Reduce_Translation(g.Tr);
    return true;
}

}  // namespace odx
