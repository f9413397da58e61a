/*
 * Parses the individual lines that describe magnetic atoms and stores their values in an atom
 * record, then links atoms to form-factor rows. Each reader skips the keyword by column, reads
 * into local variables and touches the atom only after all checks have passed, so a false return
 * leaves it unchanged. Propagation-vector numbers are 1-based in the text and become 0-based array
 * indices.
 */
#include "magnetic/magnetic_atoms_coefficients.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "geometry3d/coordinate_systems.h"
#include "magnetic/magnetic_space_group_record.h"
#include "runtime/format.h"
#include "scattering/magnetic_form_table.h"
#include "text/string_utilities.h"

namespace odx {

namespace {

// The text from column `col` (1-based) on; empty past the end.
std::string_view from_column(std::string_view s, std::size_t col) {
    // Column 4 of "skp 1 1" gives " 1 1". The subtraction is unsigned, so column 0 wraps to a huge
    // value and also gives an empty view.
    return col - 1 < s.size() ? s.substr(col - 1) : std::string_view{};
}

}  // namespace

Vec3 Crystal_From_Spherical_Moment(const Vec3& rpt, const Magnetic_Block_Cell& cell) {
    Vec3 v{};
    // The input order is modulus, phi, theta, but the call takes theta before phi, hence the
    // swapped indices.
    Cartesian_From_Spherical(rpt[0], rpt[2], rpt[1], v, "D");
    Vec3 c{};
    for (std::size_t i = 0; i < 3; ++i) {
        float s = 0.0f;
        for (std::size_t j = 0; j < 3; ++j) s += cell.Orth_Cr_cel[i][j] * v[j];
        // Scaling by the axis length turns the matrix product into a component in moment units:
        // with a matrix entry 0.25, length 4 and v = (2, 0, 0), s is 0.5 and the component is 2.
        c[i] = cell.lengths[i] * s;
    }
    return c;
}

bool Read_Magnetic_Atom_Line(std::string_view line, Magnetic_Atom_Type& atom) {
    std::string label, symbol;
    Vec3 x{};
    float biso = 0.0f, occ = 0.0f;
    if (!rt::read_list_from(from_column(line, 6), label, symbol, x, biso, occ).ok()) return false;
    atom.Label = Cut_Text(label, 10);
    atom.Scatt_Symbol = Cut_Text(symbol, 4);
    atom.Coords = x;
    atom.Biso = biso;
    atom.Occ = occ;
    return true;
}

bool Read_Fourier_Coefficient_Line(std::string_view line, int counter, bool spherical, const Magnetic_Block_Cell& cell,
                                   Magnetic_Atom_Type& atom) {
    int k = 0, m = 0;
    Vec3 r{}, im{};
    float phase = 0.0f;
    if (!rt::read_list_from(from_column(line, 4), k, m, r, im, phase).ok()) return false;
    if (k < 1 || k > 12) return false;
    const auto j = static_cast<std::size_t>(k - 1);
    atom.N_Fourier = counter;
    atom.imat[j] = m;
    atom.Mphask[j] = phase;
    // Spherical input is kept beside its converted form, while Rk and Ik hold crystal components
    // in both cases.
    if (spherical) {
        atom.Rk_Spher[j] = r;
        atom.Ik_Spher[j] = im;
        atom.Rk[j] = Crystal_From_Spherical_Moment(r, cell);
        atom.Ik[j] = Crystal_From_Spherical_Moment(im, cell);
    } else {
        atom.Rk[j] = r;
        atom.Ik[j] = im;
    }
    return true;
}

bool Read_Susceptibility_Line(std::string_view line, Magnetic_Atom_Type& atom) {
    std::array<float, 6> chi{};
    if (!rt::read_list_from(from_column(line, 4), chi).ok()) return false;
    atom.Chi = chi;
    // Isotropic means that the first three terms agree and the last three vanish, within 1e-5: 0.2
    // 0.2 0.2 0 0 0 is "isotr", whereas 0.2 0.2 0.21 0 0 0 is "aniso".
    const bool isotropic = std::fabs(chi[0] - chi[1]) < 1.0e-5f && std::fabs(chi[1] - chi[2]) < 1.0e-5f &&
                           std::fabs(chi[3]) + std::fabs(chi[4]) + std::fabs(chi[5]) < 1.0e-5f;
    atom.Chi_Kind = isotropic ? "isotr" : "aniso";
    return true;
}

bool Read_Basis_Coefficient_Line(std::string_view line, int counter, const std::array<int, 4>& basis_counts,
                                 Magnetic_Atom_Type& atom) {
    int k = 0, m = 0;
    const std::string_view rest = from_column(line, 7);
    // The line is read twice, because the number of coefficients before the phase depends on m,
    // which this first pass finds.
    if (!rt::read_list_from(rest, k, m).ok()) return false;
    if (k < 1 || k > 12 || m < 1 || m > 4) return false;
    // Counts may be negative, so only their size matters: m = 2 with basis_counts[1] = -3 expects
    // three coefficients and then the phase.
    const int n = std::abs(basis_counts[static_cast<std::size_t>(m - 1)]);
    if (n > 12) return false;
    std::vector<float> coef(static_cast<std::size_t>(n), 0.0f);
    float phase = 0.0f;
    if (!rt::read_list_from(rest, k, m, coef, phase).ok()) return false;
    const auto j = static_cast<std::size_t>(k - 1);
    atom.N_Fourier = counter;
    atom.imat[j] = m;
    for (std::size_t i = 0; i < coef.size(); ++i) atom.Coef_BasF[i][j] = coef[i];  // [function][vector]
    atom.Mphask[j] = phase;
    return true;
}

void Set_Magnetic_Form_Indices(Magnetic_Atom_List_Type& atoms) {
    Fill_Magnetic_Form_Table();
    // The table must be filled before its size is taken; the smaller bound keeps the search inside
    // it.
    const int rows = std::min(static_cast<int>(Magnetic_j0_Table.size()), Num_Magnetic_j0);
    for (auto& a : atoms.Atoms) {
        // Both sides are padded to four characters, so shorter symbols compare equal whatever
        // their trailing blanks.
        const std::string key = Pad_Text(Upper_Case(Pad_Text(a.Scatt_Symbol, 4)), 4);
        for (int r = 0; r < rows; ++r)
            if (Pad_Text(Magnetic_j0_Table[static_cast<std::size_t>(r)].Symbol, 4) == key) {
                a.Mag_Form_Index() = r + 1;
                break;
            }
    }
}

}  // namespace odx
