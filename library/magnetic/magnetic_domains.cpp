/*
 * Turns one domain line into an operator, its population or populations, and labels, all stored at
 * the slot given by the running domain counter. The colon splits the line: the operator text
 * stands before it, the populations after it. The caller keeps both counters between lines,
 * because a chiral domain uses two label numbers but one slot.
 */
#include "magnetic/magnetic_domains.h"

#include <string>
#include <vector>

#include "runtime/format.h"
#include "spacegroups/symmetry_operators.h"
#include "text/transformation_text.h"

namespace odx {

namespace {

// Columns first..last (1-based) of the text, within its length.
std::string columns(std::string_view s, int first, int last) {
    if (first < 1) first = 1;
    if (last > static_cast<int>(s.size())) last = static_cast<int>(s.size());
    if (last < first) return {};
    return std::string(s.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)));
}

// Two digits with a leading zero, so label 3 gives "magdom03".
std::string label(int n) { return rt::format("(a,i2.2)", std::string("magdom"), n); }

}  // namespace

bool Read_Magnetic_Domain_Line(std::string_view line, Magnetic_Domain_Type& dom, int& d, int& n) {
    // Both counters go up before any check, so a line that returns false has still used its
    // numbers, while N_Domains keeps its earlier value.
    ++d;
    ++n;
    if (d > Max_Magnetic_Domains) return false;
    const auto k = static_cast<std::size_t>(d - 1);
    if (line.find("twin") != std::string_view::npos) dom.Twin = true;
    const auto colon = line.find(':');
    const int p = colon == std::string_view::npos ? 0 : static_cast<int>(colon) + 1;

    float x = 0.0f;
    if (line.find("magdomt") == std::string_view::npos) {
        std::string text = columns(line, 8, p - 1);
        if (text.size() > 30) text.resize(30);
        Mat3i rot{};
        Read_Magnetic_Operator(text, rot, x);
        dom.Domain_Matrices[k] = rot;
        dom.Domain_Translations[k] = Vec3{};
        dom.With_Translation = false;
    } else {
        std::string text = columns(line, 9, p - 1);
        if (text.size() > 30) text.resize(30);
        std::vector<int> pos(5, 0);
        int count = 0;
        Char_Positions(text, ',', pos, count);
        if (count == 3) {
            // A third comma means that a fourth item, the chirality value, follows the operator.
            // Positions count from 1: in "x,y,z,1" the third comma is at 6, so reading starts at
            // "1" and the cut to 5 characters leaves "x,y,z".
            const auto c3 = static_cast<std::size_t>(pos[2]);
            float v = 0.0f;
            if (rt::read_list_from(std::string_view(text).substr(c3), v).ok()) x = v;
            text.resize(c3 - 1);
        }
        Mat3i rot{};
        Vec3 tr{};
        Read_Symmetry_Operator(text, 1, rot, tr);
        dom.Domain_Matrices[k] = rot;
        dom.Domain_Translations[k] = tr;
        dom.With_Translation = true;
    }
    dom.Chiral() = x > 0.001f;

    const std::string_view rest = line.substr(static_cast<std::size_t>(p) < line.size() ? static_cast<std::size_t>(p) : line.size());
    if (dom.Chiral()) {
        float a = 0.0f, b = 0.0f;
        if (!rt::read_list_from(rest, a, b).ok()) return false;
        dom.Populations[k] = {a, b};
        dom.Domain_Labels[k][0] = label(n);
        // The second population takes a label number of its own: a chiral first line gives
        // magdom01 and magdom02, and the next line, domain 2, starts at magdom03.
        ++n;
        dom.Domain_Labels[k][1] = label(n);
    } else {
        float a = 0.0f;
        if (!rt::read_list_from(rest, a).ok()) return false;
        dom.Populations[k][0] = a;
        dom.Domain_Labels[k][0] = label(n);
    }
    dom.N_Domains() = d;
    return true;
}

}  // namespace odx
