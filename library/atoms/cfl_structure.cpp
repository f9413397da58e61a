#include "atoms/cfl_structure.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "atoms/cfl_items.h"
#include "atoms/site_images.h"
#include "cell/cell_conversions.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/symmetry_operators.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"

namespace odx {

namespace {

constexpr std::string_view bad_cell = " Bad Cell Parameters...";
constexpr std::string_view bad_group = " Problems reading the Space Group symbol/number";

void cell_from_item(std::span<const std::string> lines, int first, int last, Cell_Type& cell, char frame) {
    Reset_File_Input_Error();
    int i = first;
    std::vector<float> v(6), s(6);
    int n = 0;
    Numbers_Sigma_After_Keyword(lines, i, last, "cell", v, s, n);
    if (n != 6) {
        // Name the cell line when there is one (its numbers may be unreadable).
        int at = 0;
        const int end = std::min<int>(last, static_cast<int>(lines.size()));
        for (int k = std::max(first, 1); k <= end && at == 0; ++k) {
            const std::string a = Lower_Case(ftext::adjustl(lines[static_cast<std::size_t>(k - 1)]));
            // a[0] of an empty line would read past it
            if (!a.empty() && a[0] != '!' && a.find("cell") != std::string::npos) at = k;
        }
        Set_File_Input_Error(bad_cell, at);
        return;
    }
    Reset_Cell_Error();
    Define_Cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, cell, frame, Vec3{s[0], s[1], s[2]}, Vec3{s[3], s[4], s[5]});
    cell.lengths_sigma = {s[0], s[1], s[2]};
    cell.angles_sigma = {s[3], s[4], s[5]};
    // A cell that cannot be built (zero length, angles that do not close) stops the reading.
    if (cfl_detail::Cell_Failed(cell)) Set_File_Input_Error(bad_cell, i);
}

std::string adjusted_lower(const std::string& line) { return Lower_Case(ftext::adjustl(line)); }

}  // namespace

namespace cfl_detail {

void Phase_Range(std::span<const std::string> lines, int n_lines, int phase, int& first, int& last) {
    std::array<int, 21> start{};
    start.fill(n_lines);
    start[0] = 1;
    int k = 0;
    const int nl = std::min<int>(n_lines, static_cast<int>(lines.size()));
    for (int i = 1; i <= nl && k < 21; ++i) {
        const std::string a = adjusted_lower(lines[static_cast<std::size_t>(i - 1)]);
        if (a.rfind("phase_", 0) == 0) start[static_cast<std::size_t>(k++)] = i;
    }
    if (phase < 1 || phase > 20) {
        first = last = n_lines;
    } else {
        first = start[static_cast<std::size_t>(phase - 1)];
        last = start[static_cast<std::size_t>(phase)];
    }
    first = std::max(first, 1);
    last = std::min(last, nl);  // a phase running beyond the last line would read past the file lines
}

void Anisotropic_Terms_To_Betas(const Cell_Type& cell, Atom_Type& a) {
    // The deviations are turned into beta terms with the values: U_Sigma is read in the
    // kind of Aniso_Kind (keyword and CIF writers), so U or B deviations left beside beta
    // values would be written and converted as beta deviations, wrong by their factor.
    if (a.Aniso_Kind == "u_ij") {
        a.U = U_To_Betas(a.U, cell);
        a.U_Sigma = U_To_Betas(a.U_Sigma, cell);
    } else if (a.Aniso_Kind == "b_ij") {
        a.U = B_To_Betas(a.U, cell);
        a.U_Sigma = B_To_Betas(a.U_Sigma, cell);
    }
    a.Aniso_Kind = "beta";
}

void Set_Equivalent_Isotropic(const Cell_Type& cell, Atom_Type& a) {
    Six u = a.U;
    if (a.Aniso_Kind == "b_ij")
        u = B_To_U(a.U);
    else if (a.Aniso_Kind == "beta")
        u = Betas_To_U(a.U, cell);
    a.U_Equiv = Isotropic_U_Equivalent(cell, u);
    a.Biso = a.U_Equiv * 78.95683f;
}

bool Cell_Failed(const Cell_Type& cell) {
    if (Cell_Error_Flag) return true;
    for (int k = 0; k < 3; ++k) {
        const float a = cell.lengths[static_cast<std::size_t>(k)];
        const float g = cell.angles[static_cast<std::size_t>(k)];
        if (!(a > 0.0f) || !(g > 0.0f && g < 180.0f)) return true;
    }
    return !(cell.volume > 0.0f) || !std::isfinite(cell.volume);
}

bool Space_Group_Failed(const Space_Group_Type& spg) {
    return Symmetry_Error_Flag || spg.Multip < 1 || spg.SymOp.empty();
}

void Complete_Keyword_Atoms(const Cell_Type& cell, const Space_Group_Type& spg, Atom_List_Type& atoms) {
    const int n = std::min<int>(atoms.N_Atoms, static_cast<int>(atoms.Atoms.size()));
    for (int i = 0; i < n; ++i) {
        Atom_Type& a = atoms.Atoms[static_cast<std::size_t>(i)];
        // Images closer than the merge distance count once, not only equal ones: keyword files
        // carry coordinates rounded to four decimals, and 0.3333 0.6667 z on the threefold axis
        // of P -3 m 1 would count 6 images instead of 2 (an occupancy written 0 becoming three
        // times the site's). A site farther than 0.1 A or 0.01 of an axis from the special
        // position keeps its general multiplicity.
        a.Mult = Merged_Site_Multiplicity(a.Coords, spg, cell);
        if (a.Occ < 1.0e-5f && spg.Multip > 0)
            a.Occ = static_cast<float>(a.Mult) / static_cast<float>(spg.Multip);
        if (a.Thermal_Kind == "aniso") Anisotropic_Terms_To_Betas(cell, a);
    }
}

}  // namespace cfl_detail

void Cell_From_CFL_Lines(std::span<const std::string> lines, int first, int last, Cell_Type& cell) {
    cell_from_item(lines, first, last, cell, 'A');
}

void Read_CFL_Structure(std::span<const std::string> lines, int n_lines, Cell_Type& cell, Space_Group_Type& spg,
                        Atom_List_Type& atoms, std::optional<char> frame, std::optional<int> phase,
                        Job_Info_Type* job) {
    if (job) Reset_Job_Info(*job);
    atoms = Atom_List_Type{};
    Init_SpaceGroup(spg);
    n_lines = std::min<int>(n_lines, static_cast<int>(lines.size()));

    int first = 1, last = n_lines;
    cfl_detail::Phase_Range(lines, n_lines, phase.value_or(1), first, last);
    if (job) Read_CFL_Job_Info(lines, first, last, *job);

    // Cell
    if (frame)
        cell_from_item(lines, first, last, cell, *frame);
    else
        Cell_From_CFL_Lines(lines, first, last, cell);
    if (File_Input_Error_Flag) return;

    // Space group: a symbol or number, else GEN or SYMM lines.
    Reset_File_Input_Error();
    int i = first;
    std::string text;
    Text_After_Keyword(lines, i, last, "spgr", text);
    text = ftext::fit(text, 20);
    if (text.empty()) {
        Text_After_Keyword(lines, i, last, "spaceg", text);
        text = ftext::fit(text, 20);
    }
    // A group that cannot be built stops the reader with the group's text: no caller tests
    // the symmetry error state afterwards, so reading on would let a program run on without
    // a group and end as if all went well (a background-only pattern from a misspelt SPGR).
    if (!text.empty()) {
        Set_SpaceGroup(text, spg);
        if (cfl_detail::Space_Group_Failed(spg)) {
            Set_File_Input_Error(ftext::cat({bad_group, ": ", text}), i);
            return;
        }
    } else {
        Set_File_Input_Error(bad_group);
        std::vector<std::string> gen_ops, symm_ops;
        std::vector<int> gen_lines, symm_lines;
        for (int k = first; k <= last; ++k) {
            const std::string a = adjusted_lower(lines[static_cast<std::size_t>(k - 1)]);
            if (a.rfind("symm", 0) == 0) {
                symm_ops.push_back(ftext::fit(ftext::adjustl(a.size() > 5 ? a.substr(5) : std::string()), 40));
                symm_lines.push_back(k);
            } else if (a.rfind("gen", 0) == 0) {
                gen_ops.push_back(ftext::fit(ftext::adjustl(a.size() > 4 ? a.substr(4) : std::string()), 40));
                gen_lines.push_back(k);
            }
        }
        if (!gen_ops.empty()) {
            Set_SpaceGroup(" ", spg, gen_ops, static_cast<int>(gen_ops.size()), "gen");
        } else if (!symm_ops.empty()) {
            Set_SpaceGroup(" ", spg, symm_ops, static_cast<int>(symm_ops.size()), "fix");
        } else {
            return;
        }
        if (cfl_detail::Space_Group_Failed(spg)) {
            const int where = gen_ops.empty() ? symm_lines.front() : gen_lines.front();
            Set_File_Input_Error(ftext::cat({bad_group, ": ", ftext::trim_right(Symmetry_Error_Message)}), where);
            return;
        }
    }

    // Atoms
    int count = 0;
    for (int k = first; k <= last; ++k)
        if (adjusted_lower(lines[static_cast<std::size_t>(k - 1)]).rfind("atom", 0) == 0) ++count;
    if (count == 0) return;
    Allocate_Atom_List(count, atoms);
    int n = 0;
    // Any unreadable ATOM or anisotropic line fails the read, not only the last one: each
    // atom line clears the error state, so a bad line followed by good ones would drop its
    // atom in silence and the structure would be computed without it. The first failure is
    // kept for the report.
    bool failed = false;
    std::string fail_message;
    int fail_line = 0;
    cfl_detail::Scan_Atom_Lines(
        lines.first(static_cast<std::size_t>(n_lines)), first, last, true,
        [&](const Atom_Type& atom, int) {
            if (n < count) atoms.Atoms[static_cast<std::size_t>(n)] = atom;
            ++n;
        },
        [&](int line) {
            if (failed) return;
            failed = true;
            fail_message = File_Input_Error_Message;
            fail_line = line;
        });
    atoms.N_Atoms = std::min(n, count);
    atoms.Atoms.resize(static_cast<std::size_t>(atoms.N_Atoms));
    if (failed) {
        Set_File_Input_Error(fail_message, fail_line);
        return;
    }
    if (File_Input_Error_Flag) return;
    cfl_detail::Complete_Keyword_Atoms(cell, spg, atoms);
}

}  // namespace odx
