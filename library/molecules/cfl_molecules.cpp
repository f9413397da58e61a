#include "molecules/cfl_molecules.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "atoms/cfl_structure.h"
#include "atoms/structure_input.h"
#include "geometry3d/math3d.h"
#include "geometry/geometry_state.h"
#include "geometry/rotation_matrices.h"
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

// Orientation of the frame of three fractional points, in degrees; false, with the
// geometry error state left as it was, when the points give no frame.
bool orientation_from_three_points(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Mat3& c_orth, Vec3& angles) {
    const bool flag = Geometry_Error_Flag;
    const std::string message = Geometry_Error_Message;
    Reset_Geometry_Error();
    Orientation_From_Three_Points(p1, p2, p3, c_orth, angles[0], angles[1], angles[2], nullptr, 'D');
    const bool ok = !Geometry_Error_Flag;
    Geometry_Error_Flag = flag;
    Geometry_Error_Message = message;
    return ok;
}

}  // namespace

void Read_CFL_Molecules(std::span<const std::string> lines, int n_lines, Molecular_Crystal_Type& crystal,
                        std::optional<int> phase) {
    n_lines = std::min<int>(n_lines, static_cast<int>(lines.size()));
    int first = 1, last = n_lines;
    cfl_detail::Phase_Range(lines, n_lines, phase.value_or(1), first, last);
    last = std::min(last, n_lines);  // a phase running beyond the last line would read past the file lines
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
                return;
            }
        }
        for (; d >= 1 && d <= last; ++d) {
            const std::string u = adjusted_upper(line_at(d));
            if (u.compare(0, 9, "XYZ_FRAME") == 0) {
                std::array<float, 9> p{};
                const std::string rest = u.size() > 9 ? u.substr(9) : std::string();
                Vec3 angles{};
                // Points that give no frame (coincident or on one line) have no orientation:
                // the molecule would be marked as placed with angles no frame gave.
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
