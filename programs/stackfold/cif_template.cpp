// A starting layer model from a CIF: the cell cut along c into slabs of equal
// thickness, one layer type per slab holding the atoms listed in it (the asymmetric
// unit; the group does not enter), stacked 1, 2, ..., n, 1 with probability 1. Atoms
// below z = 0 or above the n slabs are left out.
#include <cmath>
#include <fstream>

#include "atoms/cif_items.h"
#include "atoms/cif_structure.h"
#include "atoms/file_lines.h"
#include "patterns/pattern_data_checks.h"
#include "runtime/channels.h"
#include "text/fixed_text.h"
#include "runtime/format.h"
#include "stackfold/stkd_model.h"

namespace stackfold {

namespace {

// A file that is missing or empty gives no template: a model without atoms or cell would
// replace an earlier template for nothing. Only the cell and the listed atoms are read;
// the file's symmetry, present or not, does not enter.
bool readable_cif(const std::string& file_name, int n_lines, std::string& message) {
    error_line = 0;
    if (!rt::file_exists(file_name)) {
        message = "The file " + file_name + " doesn't exist";
        return false;
    }
    if (n_lines == 0) {
        message = "The file " + file_name + " contains nothing";
        return false;
    }
    return true;
}

// The cell and the atoms the template is made of: a cell, at least one atom, and values.
bool template_data_taken(const std::string& file_name, const std::array<float, 6>& cell, const odx::Atom_List_Type& atoms,
                         int n_atoms, std::string& message) {
    const bool cell_read = cell[0] > 0.0f && cell[1] > 0.0f && cell[2] > 0.0f && cell[5] > 0.0f && cell[5] < 180.0f &&
                           odx::Check_Pattern_Values(cell) == odx::Pattern_Data_Fault::none;
    if (!cell_read) {
        message = "No cell parameters are read from the file " + file_name;
        return false;
    }
    if (n_atoms < 1) {
        message = "No atoms are read from the file " + file_name;
        return false;
    }
    for (int a = 0; a < n_atoms && a < int(atoms.Atoms.size()); ++a) {
        const odx::Atom_Type& at = atoms.Atoms[std::size_t(a)];
        if (odx::Check_Pattern_Values(at.Coords) != odx::Pattern_Data_Fault::none ||
            odx::Check_Pattern_Value(at.Occ) != odx::Pattern_Data_Fault::none) {
            message = "The atom " + odx::ftext::trimmed(at.Label) + " of the file " + file_name + ": " +
                      std::string(odx::Pattern_Fault_Text(odx::Pattern_Data_Fault::value));
            return false;
        }
    }
    return true;
}

}  // namespace

bool Make_Template_From_CIF(const std::string& file_name, int n, float t, std::string& message) {
    Stacking_Model_Type& m = Stacking_Model;
    Allocate_Stacking_Model();
    std::vector<std::string> lines;
    {
        std::ifstream in(file_name);
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            lines.push_back(l.substr(0, 100));
        }
    }
    const int n_lines = int(lines.size());
    if (!readable_cif(file_name, n_lines, message)) return false;
    std::array<float, 6> cell{};
    int start = 1;
    if (!odx::Read_CIF_Cell(lines, start, n_lines, cell)) {
        message = odx::ftext::trimmed(odx::Structure_File_Error_Message);
        error_line = odx::File_Input_Error_Line;
        return false;
    }
    odx::Atom_List_Type atoms;
    int n_atoms = 0;
    start = 1;
    odx::Read_CIF_Atoms(lines, start, n_lines, n_atoms, atoms);
    if (!template_data_taken(file_name, cell, atoms, n_atoms, message)) return false;
    m.title = rt::format_list("Template from CIF file: ", file_name).substr(0);
    m.radiation = 0;
    m.lambda1 = 1.54056f;
    m.lambda2 = 1.54439f;
    m.ratio = 0.5f;
    m.broadening = 3;
    m.cell_a = cell[0];
    m.cell_b = cell[1];
    m.cell_c = cell[2];
    m.cell_gamma = float(cell[5] * (3.141592653589793 / 180.0));
    m.pv_u = 0.004133f;
    m.pv_v = -0.007618f;
    m.pv_w = 0.006255f;
    m.pv_x = 0.018961f;
    m.pv_dg = m.pv_dl = 50000.0f;
    m.trim_origin = true;
    m.scale_factor = 1.0f;
    m.bckg_level = 100.0f;
    m.laue_symbol = "-1";
    m.laue_code = 1;
    // The model holds 20 layer types of 200 atoms each: a structure that needs more is
    // refused rather than cut.
    constexpr int max_types = 20, max_atoms = 200;
    if (n < 1 || n > max_types) {
        message = rt::format("(a,i0,a,i0,a)", "The model holds at most ", max_types, " layer types (", n, " asked)");
        return false;
    }
    {
        std::array<int, max_types> count{};
        for (int a = 0; a < n_atoms && a < int(atoms.Atoms.size()); ++a) {
            const float z = atoms.Atoms[std::size_t(a)].Coords[2];
            bool placed = false;
            for (int j = 1; j <= n && !placed; ++j)
                if (float(j - 1) * t <= z && z < float(j) * t) ++count[std::size_t(j - 1)], placed = true;
        }
        for (int j = 1; j <= n; ++j)
            if (count[std::size_t(j - 1)] > max_atoms) {
                message = rt::format("(a,i0,a,i0,a,i0,a)", "A layer holds at most ", max_atoms, " atoms: layer ", j, " holds ",
                                     count[std::size_t(j - 1)], " atoms of the file");
                return false;
            }
    }
    m.n_layer_types = n;
    m.n_unique_layers = n;
    m.recursive = m.infinite = true;
    m.layer_is_unique.assign(std::size_t(n), true);
    m.layer_equal_to.assign(std::size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        m.layer_equal_to[std::size_t(i)] = i + 1;
        m.unique_layer_of[std::size_t(i)] = i + 1;
        m.layer_symmetry[std::size_t(i)] = 0;
    }
    std::array<int, 20> reference{};
    for (int a = 0; a < n_atoms && a < int(atoms.Atoms.size()); ++a) {
        const odx::Atom_Type& at = atoms.Atoms[std::size_t(a)];
        const float z = at.Coords[2];
        for (int j = 1; j <= n; ++j) {
            if (!(float(j - 1) * t <= z && z < float(j) * t)) continue;
            const std::size_t L = std::size_t(j - 1);
            const int c = m.unique_layer_atoms[L] + 1;
            if (c > 200) break;
            m.unique_layer_atoms[L] = c;
            std::string label = at.Chem_Symbol.substr(0, 2);
            label.resize(4, ' ');
            while (!label.empty() && label.back() == ' ') label.pop_back();
            m.atom_label[L][std::size_t(c - 1)] = label;
            m.atom_number[L][std::size_t(c - 1)] = c;
            m.atom_xyz[L][std::size_t(c - 1)] = {at.Coords[0], at.Coords[1], at.Coords[2]};
            m.atom_occ[L][std::size_t(c - 1)] = at.Occ;
            if (reference[L] == 0 || z <= m.atom_xyz[L][std::size_t(reference[L] - 1)][2]) reference[L] = c;
        }
    }
    m.max_layer_atoms = 0;
    for (int j = 0; j < n; ++j) {
        if (reference[std::size_t(j)] == 0) reference[std::size_t(j)] = 1;
        m.max_layer_atoms = std::max(m.max_layer_atoms, m.unique_layer_atoms[std::size_t(j)]);
    }
    auto ref = [&](int j) { return m.atom_xyz[std::size_t(j - 1)][std::size_t(reference[std::size_t(j - 1)] - 1)]; };
    for (int j = 1; j <= n; ++j) {
        const int to = j == n ? 1 : j + 1;
        const auto r0 = ref(j), r1 = ref(to);
        m.alpha[std::size_t(to - 1)][std::size_t(j - 1)] = 1.0f;
        for (int c = 0; c < 3; ++c) {
            m.r_vector[std::size_t(to - 1)][std::size_t(j - 1)][std::size_t(c)] = r1[std::size_t(c)] - r0[std::size_t(c)] + (j == n && c == 2 ? 1.0f : 0.0f);
        }
    }
    // Coordinates times 2 pi, as the engine holds them; then each layer shifted so that its
    // reference atom sits at the origin (its scaled coordinates subtracted).
    constexpr double two_pi = 6.283185307179586;
    for (int j = 1; j <= n; ++j) {
        const std::size_t L = std::size_t(j - 1);
        for (int a = 0; a < m.unique_layer_atoms[L]; ++a) {
            for (float& x : m.atom_xyz[L][std::size_t(a)]) x = float(x * two_pi);
        }
        const auto r = ref(j);
        for (int a = 0; a < m.unique_layer_atoms[L]; ++a) {
            for (int c = 0; c < 3; ++c) m.atom_xyz[L][std::size_t(a)][std::size_t(c)] -= r[std::size_t(c)];
        }
    }
    for (int k = 1; k <= 4; ++k) input_flags[std::size_t(k)] = true;
    run_mode = 0;
    calc_kind = 3;
    pattern_th2_min = 10.0f;
    pattern_th2_max = 120.0f;
    pattern_step = 0.01f;
    return true;
}

}  // namespace stackfold
