/*
 * Copies atoms into small records and fills two matrices with their phase sums, one row for each
 * row of hr and one column for each atom. A row range and a list of atoms let a caller refill just
 * a part.
 */
#include "structure_factors/phase_sums.h"

#include <algorithm>

namespace odx {

Phase_Atom_Type Phase_Atom(const Atom_Type& atom) {
    Phase_Atom_Type p;
    p.X = atom.Coords;
    p.Aniso = Is_Anisotropic(atom);
    p.Beta = atom.U;
    return p;
}

std::vector<Phase_Atom_Type> Phase_Atoms(const Atom_List_Type& atoms) {
    // Clamps the count between zero and the atoms really held.
    int n = std::max(0, std::min(atoms.N_Atoms, static_cast<int>(atoms.Atoms.size())));
    std::vector<Phase_Atom_Type> p(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) p[i] = Phase_Atom(atoms.Atoms[i]);
    return p;
}

void Fill_Phase_Sum_Rows(const Matrix<Vec3i>& hr, const Matrix<float>& htr,
                         std::span<const Phase_Atom_Type> atoms, std::span<const int> which, bool centric,
                         int row_begin, int row_end, Matrix<float>& aj, Matrix<float>& bj) {
    // The smallest extent wins, so no matrix is indexed outside its rows.
    int last = std::min({row_end, hr.rows(), htr.rows(), aj.rows(), bj.rows()});
    int nops = std::min(hr.cols(), htr.cols());
    int ncol = std::min({static_cast<int>(atoms.size()), aj.cols(), bj.cols()});
    // An empty list means all columns, not none.
    int nlist = which.empty() ? ncol : static_cast<int>(which.size());
    for (int j = std::max(row_begin, 0); j < last; ++j) {
        const Vec3i* h = hr.row(j);
        const float* t = htr.row(j);
        float* a = aj.row(j);
        float* b = bj.row(j);
        for (int l = 0; l < nlist; ++l) {
            int i = which.empty() ? l : which[l];
            if (i < 0 || i >= ncol) continue;
            float sa, sb;
            Phase_Sums(h, t, nops, atoms[i], centric, sa, sb);
            a[i] = sa;
            // In the centric case bj keeps its old values.
            if (!centric) b[i] = sb;
        }
    }
}

}  // namespace odx
