/*
 * Tests whether a cell can carry a space group and returns the first misfit as a sentence, or an
 * empty string. One overload compares the metric tensor with its transform under the operators'
 * rotations. The other runs that test first and, only if it passes, weighs the atoms the group
 * generates against the cell volume.
 */
#include "atoms/cell_group_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "spacegroups/symmetry_operators.h"
#include "text/fixed_text.h"

namespace odx {

std::string Cell_Group_Misfit(const Cell_Type& cell, const Space_Group_Type& spg) {
    const int n = std::min<int>(spg.Multip, static_cast<int>(spg.SymOp.size()));
    // Axis lengths, from the squared lengths on the diagonal of GD; they make the tolerance below
    // relative to the cell size.
    double scale[3];
    for (std::size_t i = 0; i < 3; ++i) scale[i] = std::sqrt(std::fabs(static_cast<double>(cell.GD[i][i])));
    if (scale[0] <= 0.0 || scale[1] <= 0.0 || scale[2] <= 0.0) return {};
    // Starts at 1 because the first operator is taken as the identity, which keeps any metric.
    for (int k = 1; k < n; ++k) {
        const Symmetry_Operator_Type& op = spg.SymOp[static_cast<std::size_t>(k)];
        // R^T G R = G for a rotation that the lattice allows.
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = i; j < 3; ++j) {
                double g = 0.0;
                for (std::size_t p = 0; p < 3; ++p)
                    for (std::size_t q = 0; q < 3; ++q)
                        g += static_cast<double>(op.Rot[p][i]) * cell.GD[p][q] * static_cast<double>(op.Rot[q][j]);
                // With a = 10, b = 10.1 and a 4-fold axis along c, g is 102.01 against 100; the
                // 2.01 gap exceeds 0.005 * 10 * 10 = 0.5, so the cell fails. With b = 10.02 the
                // gap is 0.40 and it passes.
                if (std::fabs(g - static_cast<double>(cell.GD[i][j])) > Cell_Metric_Tolerance * scale[i] * scale[j])
                    return "the metric of the cell is not kept by the operator " +
                           std::string(ftext::trim_right(Operator_To_Text(op)));
            }
    }
    return {};
}

std::string Cell_Group_Misfit(const Cell_Type& cell, const Space_Group_Type& spg, const Atom_List_Type& atoms) {
    std::string why = Cell_Group_Misfit(cell, spg);
    if (!why.empty()) return why;
    double content = 0.0;
    const int n = std::min<int>(atoms.N_Atoms, static_cast<int>(atoms.Atoms.size()));
    for (int k = 0; k < n; ++k) content += static_cast<double>(atoms.Atoms[static_cast<std::size_t>(k)].Occ);
    // Occupancies are per general position, so Multip scales them to the whole cell: an occupancy
    // sum of 1 with Multip 192 needs at least 384 A^3.
    content *= std::max(1, spg.Multip);
    if (cell.volume > 0.0f && content * Least_Volume_Per_Atom > static_cast<double>(cell.volume)) {
        char text[120];
        std::snprintf(text, sizeof text, "the group puts %.6g atoms in a cell of %.6g A^3", content,
                      static_cast<double>(cell.volume));
        return text;
    }
    return {};
}

}  // namespace odx
