/*
 * Sets up the local Cartesian axes of the multipole-type atoms of a phase, keeps them in the
 * multipole records and prints them. Write_Local_Axes walks the atoms and gets each matrix either
 * from a rotation axis and angle or from a text line naming two axes and four atoms. The text
 * route starts from the unit matrix and fills it only after all checks have passed, so a rejected
 * line gives a warning and unit axes.
 */
#include "report/setup_local_axes.h"

#include <cmath>
#include <string>
#include <vector>

#include "cell/cell_conversions.h"
#include "geometry3d/math3d.h"
#include "report/setup_listing.h"
#include "runtime/format.h"
#include "text/string_utilities.h"
#include "report/report_lines.h"
#include "state/atom_records.h"
#include "state/phase_records.h"

namespace korvane {
namespace {

odx::Vec3 cartesian(const odx::Mat3& m, const odx::Vec3& v) {
    odx::Vec3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[static_cast<std::size_t>(i)] += m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * v[static_cast<std::size_t>(j)];
    return r;
}

float norm(const odx::Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void warning(std::string_view line) {
    rt::write(Out_Unit, "(a)", "");
    rt::write(Out_Unit, "(a)", "  => WARNING! The given atom information cannot be used for calculating the rotation matrix");
    rt::write(Out_Unit, "(a)",
              "     The input line is:" + Trimmed_Text(std::string(line)) + " -> The rotation matrix is fixed to be the unit matrix");
    rt::write(Out_Unit, "(a)", "");
}

}  // namespace

// Here first is the number of atoms before the phase, one less than the 1-based index of its first
// atom. A negative line_length counts as 0.
void Local_Frame_From_Atoms(int first, int phase, std::string_view line, odx::Mat3& matrix, int line_length) {
    matrix = {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
    const std::string text(line.substr(0, std::min<std::size_t>(line.size(), static_cast<std::size_t>(std::max(line_length, 0)))));
    // Two axis indices and four labels; a quoted label is one word, and every word is cut to 6.
    std::vector<std::string> words(6);
    int count = 0;
    odx::Split_Words(text, words, count, 6);
    // Labels are compared as whole strings below, so leading blanks have to go; a word of blanks
    // becomes empty.
    for (std::string& w : words) w.erase(0, w.find_first_not_of(' ') == std::string::npos ? w.size() : w.find_first_not_of(' '));
    int i1 = 0, i2 = 0;
    if (!rt::read_list_from(words[0], i1).ok() || !rt::read_list_from(words[1], i2).ok() || i1 < 1 ||
        i1 > 3 || i2 < 1 || i2 > 3 || i1 == i2) {
        warning(text);
        return;
    }
    // The three axis numbers add up to 6, so axes 1 and 3 leave 2.
    const int i3 = 6 - i1 - i2;
    const Phase_Record& r = Phase_Records[static_cast<std::size_t>(phase - 1)];
    std::array<odx::Vec3, 4> p{};
    std::array<bool, 4> found{};
    for (int d = 0; d < 4; ++d)
        for (int a = first + 1; a <= first + r.Nat && a <= NATS; ++a) {
            const Atom_Record& at = Atom_Records[static_cast<std::size_t>(a - 1)];
            if (at.Atom != words[static_cast<std::size_t>(d + 2)]) continue;
            p[static_cast<std::size_t>(d)] = {at.Atom_Parameter_Table[0], at.Atom_Parameter_Table[1], at.Atom_Parameter_Table[2]};
            found[static_cast<std::size_t>(d)] = true;
            // The first atom with the label wins if the phase repeats it.
            break;
        }
    // A label that names no atom of the phase cannot fix the axes.
    if (!(found[0] && found[1] && found[2] && found[3])) {
        warning(text);
        return;
    }
    const odx::Mat3& c = r.Cell.Cr_Orth_cel;
    // v runs from the first named atom to the second, u from the third to the fourth. Both are
    // made Cartesian first, since lengths and cross products of fractional differences would be
    // wrong in an oblique cell.
    const odx::Vec3 v = cartesian(c, {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]});
    const odx::Vec3 u = cartesian(c, {p[3][0] - p[2][0], p[3][1] - p[2][1], p[3][2] - p[2][2]});
    const float nv = norm(v);
    // Two atoms at the same position give no direction, and dividing by nv would fail.
    if (nv < 1.0e-7f) {
        warning(text);
        return;
    }
    const odx::Vec3 e1{v[0] / nv, v[1] / nv, v[2] / nv};
    const odx::Vec3 w = odx::Vector_Product_R(e1, u);
    const float nw = norm(w);
    // Also catches u parallel to v or of zero length, where the two span no plane.
    if (nw < 1.0e-7f) {
        warning(text);
        return;
    }
    const odx::Vec3 e3{w[0] / nw, w[1] / nw, w[2] / nw};
    // e2 is the direction of the part of u perpendicular to e1. With v along x and u = (1,1,0), e1
    // is x, e3 is z and e2 is y.
    const odx::Vec3 e2 = odx::Vector_Product_R(e3, e1);
    for (int i = 0; i < 3; ++i) {
        // The axes are columns: with i1 = 3 and i2 = 1, e1 fills column 3, e2 column 1 and e3
        // column 2.
        matrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(i1 - 1)] = e1[static_cast<std::size_t>(i)];
        matrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(i2 - 1)] = e2[static_cast<std::size_t>(i)];
        matrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(i3 - 1)] = e3[static_cast<std::size_t>(i)];
    }
}

void Write_Local_Axes(int phase) {
    const Phase_Record& r = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const int first = First_Atom_Of_Phase(phase) - 1;
    for (int a = first + 1; a <= first + r.Nat && a <= NATS; ++a) {
        const Atom_Record& at = Atom_Records[static_cast<std::size_t>(a - 1)];
        std::string species = at.Typ.substr(0, 4);
        species.resize(4, ' ');
        if (species != "MULT" && species != "DIPO" && species != "QUAD" && species != "HXAP" && species != "DISP") continue;
        // Spc is the 1-based slot in Multipole_Records; an atom whose Spc is out of range gets no
        // matrix and no listing.
        if (at.Spc < 1 || at.Spc > NATS) continue;
        Multipole_Record& m = Multipole_Records[static_cast<std::size_t>(at.Spc - 1)];
        // A reference, so either branch below writes straight into the record.
        odx::Mat3& matrix = m.Local_Axes;
        if (m.Frame_Flag)
            Local_Frame_From_Atoms(first, phase, m.Frame_Text, matrix, 80);
        else
            matrix = odx::Rotation_Matrix_About_Axis(m.Rotation_Axis, -m.Rotation_Angle, &r.Cell);
        std::string label = at.Atom;
        label.resize(6, ' ');
        rt::write(Out_Unit, "(/,a,a,a,a)", " => Rotation matrix to local cartesian axis for atom: ", label, "  ", species);
        for (const auto& row : matrix) rt::write(Out_Unit, "(3f12.4)", row);
        rt::write(Out_Unit, "(a)", "");
    }
}

}  // namespace korvane
