#include "molecules/cfl_molecules.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "atoms/cfl_structure.h"
#include "atoms/structure_input.h"
#include "geometry3d/math3d.h"
#include "molecules/molecule_geometry.h"
#include "molecules/molecule_orientation.h"
#include "molecules/molecule_readers.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx {

namespace {

std::string adjusted_upper(std::string_view line) { return Upper_Case(ftext::adjustl(line)); }

bool is_molecule_line(std::string_view line) {
    const std::string u = adjusted_upper(line);
    return !u.empty() && u[0] != '!' && u.find("MOLE") != std::string::npos;
}

Vec3 unit_vector(const Vec3& v) {
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / l, v[1] / l, v[2] / l};
}

Vec3 times(const Mat3& m, const Vec3& v) {
    Vec3 r;
    for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return r;
}

// Orientation of the frame of three fractional points: a along C(p1 - p3),
// b along a x C(p2 - p3), c = b x a; the rotation has the columns c, b, a. False when
// the points give no frame.
bool orientation_from_three_points(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Mat3& c_orth, Vec3& angles) {
    const Vec3 a = unit_vector(times(c_orth, {p1[0] - p3[0], p1[1] - p3[1], p1[2] - p3[2]}));
    const Vec3 u = unit_vector(times(c_orth, {p2[0] - p3[0], p2[1] - p3[1], p2[2] - p3[2]}));
    const Vec3 b = unit_vector(Vector_Product_R(a, u));
    const Vec3 c = Vector_Product_R(b, a);
    Mat3 g;
    for (int i = 0; i < 3; ++i) g[i] = {c[i], b[i], a[i]};
    for (const auto& row : g)
        for (float x : row)
            if (!std::isfinite(x)) return false;
    return molecule_geometry::Get_PhiTheChi(g, angles[0], angles[1], angles[2], true);
}

}  // namespace

void Read_CFL_Molecules(std::span<const std::string> lines, int n_lines, Molecular_Crystal_Type& crystal,
                        std::optional<int> phase) {
    n_lines = std::min<int>(n_lines, static_cast<int>(lines.size()));
    int first = 1, last = n_lines;
    cfl_detail::Phase_Range(lines, n_lines, phase.value_or(1), first, last);
    last = std::min(last, n_lines);
    auto line_at = [&](int i) -> const std::string& { return lines[static_cast<std::size_t>(i - 1)]; };

    int count = 0;
    for (int i = first; i <= last; ++i)
        if (is_molecule_line(line_at(i))) ++count;
    if (count == 0) return;

    crystal.Molecules.assign(static_cast<std::size_t>(count), Molecule_Type{});
    for (auto& m : crystal.Molecules) New_Molecule(m);
    crystal.N_Mol = count;

    int d = first;
    for (int k = 1; k <= count; ++k) {
        Molecule_Type& mol = crystal.Molecules[static_cast<std::size_t>(k - 1)];
        bool ahead = false;
        for (int i = d; i <= last && !ahead; ++i) ahead = is_molecule_line(line_at(i));
        if (ahead) {
            Read_Molecule_Lines(lines.first(static_cast<std::size_t>(n_lines)), d, last, mol);
            // Only a failure is passed on: a clean molecule read must not hide an
            // error left by the structure reader.
            if (Molecule_Error_Flag) {
                Set_File_Input_Error(Molecule_Error_Message);
                crystal.N_Mol = k - 1;
                crystal.Molecules.resize(static_cast<std::size_t>(k - 1));
                return;
            }
        }
        for (; d >= 1 && d <= last; ++d) {
            const std::string u = adjusted_upper(line_at(d));
            if (u.compare(0, 9, "XYZ_FRAME") == 0) {
                std::array<float, 9> p{};
                const std::string rest = u.size() > 9 ? u.substr(9) : std::string();
                Vec3 angles{};
                if (rt::read_list_from(rest, p).ok() &&
                    orientation_from_three_points({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, {p[6], p[7], p[8]},
                                                  crystal.Cell.Cr_Orth_cel, angles)) {
                    mol.Orientation = angles;
                    mol.Centre = {p[6], p[7], p[8]};
                    Orientation_Matrix_From_Angles(mol.TypeAngles, angles[0], angles[1], angles[2],
                                                   mol.Orientation_Matrix);
                    mol.In_Crystal = true;
                    mol.Matrix_Defined = true;
                }
                ++d;
                break;
            }
            if (u.compare(0, 4, "MOLE") == 0) break;
        }
    }
}

void Structure_From_Lines(std::string_view file_name, Molecular_Crystal_Type& crystal,
                          std::optional<std::string_view> mode, std::optional<int> phase, Job_Info_Type* job,
                          File_Lines_Type* buffer, std::optional<char> frame) {
    New_Molecular_Crystal(crystal);
    // The split form resets the job information and the error state, obtains the lines
    // (into the buffer, which is a local one when the caller gives none) and runs the
    // reader chosen by the mode.
    File_Lines_Type local;
    File_Lines_Type* lines = buffer ? buffer : &local;
    Atom_List_Type free_atoms;
    Structure_From_Lines(file_name, crystal.Cell, crystal.SpG, free_atoms, mode, phase, job, lines, frame);
    if (lines->N_Lines <= 0) return;  // nothing to read: the error is set

    std::string m = "   ";
    if (mode) {
        std::string t(mode->substr(0, std::min<std::size_t>(3, mode->size())));
        t.resize(3, ' ');
        m = Lower_Case(t);
    }
    if (m != "cif" && m != "pcr" && m != "shx") {
        const int n = std::min<int>(lines->N_Lines, static_cast<int>(lines->Line.size()));
        std::vector<std::string> work;
        work.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            work.push_back(ftext::fit(lines->Line[static_cast<std::size_t>(i)], Structure_Line_Length));
        Read_CFL_Molecules(work, n, crystal, phase);
    }
    if (File_Input_Error_Flag) return;

    const int n_free = std::min<int>(free_atoms.N_Atoms, static_cast<int>(free_atoms.Atoms.size()));
    if (n_free > 0) {
        crystal.N_Free = n_free;
        crystal.Free_Atoms.assign(free_atoms.Atoms.begin(), free_atoms.Atoms.begin() + n_free);
    }
    if (crystal.Cell.lengths[0] > 0.0f && crystal.Cell.lengths[1] > 0.0f && crystal.Cell.lengths[2] > 0.0f &&
        crystal.N_Mol >= 1)
        for (auto& mol : crystal.Molecules) mol.In_Crystal = true;
}

}  // namespace odx
