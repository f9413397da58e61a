#include "structure_factors/structure_factor_kernels.h"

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
    int n = std::max(0, std::min(atoms.N_Atoms, static_cast<int>(atoms.Atoms.size())));
    std::vector<Phase_Atom_Type> p(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) p[i] = Phase_Atom(atoms.Atoms[i]);
    return p;
}

void Fill_Phase_Sum_Rows(const Matrix<Vec3i>& hr, const Matrix<float>& htr,
                         std::span<const Phase_Atom_Type> atoms, std::span<const int> which, bool centric,
                         int row_begin, int row_end, Matrix<float>& aj, Matrix<float>& bj) {
    using namespace sfac_detail;
    int last = std::min({row_end, hr.rows(), htr.rows(), aj.rows(), bj.rows()});
    int nops = std::min(hr.cols(), htr.cols());
    int ncol = std::min({static_cast<int>(atoms.size()), aj.cols(), bj.cols()});
    int nlist = which.empty() ? ncol : static_cast<int>(which.size());
    // The listed atoms in columns of their own, so that the phases of one image are
    // formed for all of them in one pass; the order of every sum is that of Phase_Sums.
    std::vector<int> col;
    std::vector<int> aniso;  // positions in col of the anisotropic atoms
    for (int l = 0; l < nlist; ++l) {
        int i = which.empty() ? l : which[l];
        if (i < 0 || i >= ncol) continue;
        if (atoms[i].Aniso) aniso.push_back(static_cast<int>(col.size()));
        col.push_back(i);
    }
    const int n = static_cast<int>(col.size());
    if (n == 0) return;
    std::vector<float> x1(n), x2(n), x3(n), phi(n), c(n), sn(n), t(n, 1.0f), sa(n), sb(n);
    for (int l = 0; l < n; ++l) {
        x1[l] = atoms[col[l]].X[0];
        x2[l] = atoms[col[l]].X[1];
        x3[l] = atoms[col[l]].X[2];
    }
    for (int j = std::max(row_begin, 0); j < last; ++j) {
        const Vec3i* h = hr.row(j);
        const float* ht = htr.row(j);
        std::fill(sa.begin(), sa.end(), 0.0f);
        std::fill(sb.begin(), sb.end(), 0.0f);
        for (int k = 0; k < nops; ++k) {
            const float h1 = static_cast<float>(h[k][0]), h2 = static_cast<float>(h[k][1]),
                        h3 = static_cast<float>(h[k][2]), tk = ht[k];
            for (int l = 0; l < n; ++l) phi[l] = Two_Pi_Times(h1 * x1[l] + h2 * x2[l] + h3 * x3[l] + tk);
            for (int l : aniso) t[l] = Aniso_Factor(atoms[col[l]], h1, h2, h3);
            if (centric) {
                for (int l = 0; l < n; ++l) c[l] = std::cos(phi[l]);
                for (int l = 0; l < n; ++l) sa[l] += t[l] * c[l];
            } else {
                for (int l = 0; l < n; ++l) ::sincosf(phi[l], &sn[l], &c[l]);
                for (int l = 0; l < n; ++l) {
                    sa[l] += t[l] * c[l];
                    sb[l] += t[l] * sn[l];
                }
            }
        }
        float* a = aj.row(j);
        float* b = bj.row(j);
        for (int l = 0; l < n; ++l) a[col[l]] = sa[l];
        if (!centric)
            for (int l = 0; l < n; ++l) b[col[l]] = sb[l];
    }
}

void Fill_Thermal_Occupancy_Rows(std::span<const float> s, std::span<const Atom_Type> atoms, int row_begin,
                                 int row_end, Matrix<float>& th) {
    int last = std::min({row_end, static_cast<int>(s.size()), th.rows()});
    int na = std::min(static_cast<int>(atoms.size()), th.cols());
    // Distinct Biso values of the isotropic atoms; key[i] indexes them (-1: anisotropic).
    std::vector<float> biso;
    std::vector<int> key(static_cast<std::size_t>(std::max(na, 0)), -1);
    for (int i = 0; i < na; ++i) {
        if (Is_Anisotropic(atoms[i])) continue;
        float b = atoms[i].Biso;
        auto it = std::find_if(biso.begin(), biso.end(),
                               [b](float v) { return v == b && std::signbit(v) == std::signbit(b); });
        key[i] = static_cast<int>(it - biso.begin());
        if (it == biso.end()) biso.push_back(b);
    }
    std::vector<float> e(biso.size());
    for (int j = std::max(row_begin, 0); j < last; ++j) {
        float s2 = s[j] * s[j];
        for (std::size_t d = 0; d < biso.size(); ++d) e[d] = std::exp(-biso[d] * s2);
        float* row = th.row(j);
        for (int i = 0; i < na; ++i) row[i] = key[i] < 0 ? atoms[i].Occ : atoms[i].Occ * e[key[i]];
    }
}

}  // namespace odx
