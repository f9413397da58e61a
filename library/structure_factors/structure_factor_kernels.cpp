/*
 * Turns atom records into flat arrays and hands table rows to one of two builds of the row
 * kernels, baseline or AVX2, according to the processor. Phase columns group the atoms by thermal
 * type, and thermal columns let atoms share equal displacements. A wrapper that writes tables
 * first drops the marks kept on them, so that a mark does not outlive the contents it stood for.
 * The two Fill functions at the end go the whole way from atoms to table rows.
 */
#include "structure_factors/structure_factor_kernels.h"

#include "structure_factors/structure_factor_data.h"
#include "structure_factors/structure_factor_row_kernels.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

namespace odx {

// Beta takes atom.U for isotropic atoms as well; Aniso alone decides whether the sums apply it, so
// the two must come from the same record.
Phase_Atom_Type Phase_Atom(const Atom_Type& atom) {
    Phase_Atom_Type p;
    p.X = atom.Coords;
    p.Aniso = Is_Anisotropic(atom);
    p.Beta = atom.U;
    return p;
}

std::vector<Phase_Atom_Type> Phase_Atoms(const Atom_List_Type& atoms) {
    // an N_Atoms above the records held would read past atoms.Atoms
    int n = std::max(0, std::min(atoms.N_Atoms, static_cast<int>(atoms.Atoms.size())));
    std::vector<Phase_Atom_Type> p(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) p[i] = Phase_Atom(atoms.Atoms[i]);
    return p;
}

namespace sfac_detail {

// The processor is asked once, in the thread-safe initialisation of the static; later calls read
// the stored answer.
bool Avx2_Kernels() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

// Splits the listed atoms by thermal type, keeping their order within each group. Col leads from a
// lane back to the table column, so regrouping the atoms does not move their sums.
Phase_Columns Make_Phase_Columns(std::span<const Phase_Atom_Type> atoms, std::span<const int> which, int ncol) {
    Phase_Columns c;
    ncol = std::min(ncol, static_cast<int>(atoms.size()));  // more columns than atoms would read past atoms
    // An empty `which` means all atoms, not none, so a caller with nothing to update must not pass
    // its empty list.
    const int nlist = which.empty() ? std::max(ncol, 0) : static_cast<int>(which.size());
    std::vector<int> iso, aniso;
    for (int l = 0; l < nlist; ++l) {
        int i = which.empty() ? l : which[l];
        if (i < 0 || i >= ncol) continue;  // an index outside the columns would read past atoms
        (atoms[i].Aniso ? aniso : iso).push_back(i);
    }
    c.Iso = static_cast<int>(iso.size());
    c.Aniso = static_cast<int>(aniso.size());
    // Each group is rounded up to whole blocks: 3 isotropic and 9 anisotropic atoms give Iso_Lanes
    // = (3 + 7) / 8 * 8 = 8 and Lanes = 8 + (9 + 7) / 8 * 8 = 24. No block mixes the two groups.
    c.Iso_Lanes = (c.Iso + Phase_Block - 1) / Phase_Block * Phase_Block;
    c.Lanes = c.Iso_Lanes + (c.Aniso + Phase_Block - 1) / Phase_Block * Phase_Block;
    c.Col.assign(static_cast<std::size_t>(c.Lanes), -1);
    c.X1.assign(static_cast<std::size_t>(c.Lanes), 0.0f);
    c.X2 = c.X1;
    c.X3 = c.X1;
    auto put = [&](int lane, int i) {
        const Vec3& x = atoms[i].X;
        c.Col[lane] = i;
        c.X1[lane] = x[0];
        c.X2[lane] = x[1];
        c.X3[lane] = x[2];
    };
    for (int l = 0; l < c.Iso; ++l) put(l, iso[l]);
    for (int l = 0; l < c.Aniso; ++l) {
        put(c.Iso_Lanes + l, aniso[l]);
        c.Aniso_Atoms.push_back(atoms[aniso[l]]);
    }
    // Identity means that lane and table column coincide. Isotropic atoms 0, 1, 2 keep it; the
    // list 0, 2 loses it at lane 1, whose column is 2.
    c.Identity = c.Aniso == 0;
    for (int l = 0; l < c.Iso && c.Identity; ++l) c.Identity = c.Col[l] == l;
    return c;
}

// Gives each distinct isotropic displacement one slot. Biso 0.5, 1.2, 0.5 followed by an
// anisotropic atom yields Biso = {0.5, 1.2} and Key = {0, 1, 0, 2}, where 2 is the slot past the
// end.
Thermal_Columns Make_Thermal_Columns(std::span<const Atom_Type> atoms) {
    Thermal_Columns c;
    const int na = static_cast<int>(atoms.size());
    c.Occ.resize(static_cast<std::size_t>(na));
    c.Key.assign(static_cast<std::size_t>(na), -1);
    for (int i = 0; i < na; ++i) {
        c.Occ[i] = atoms[i].Occ;
        if (Is_Anisotropic(atoms[i])) continue;
        float b = atoms[i].Biso;
        // The sign test keeps 0.0 and -0.0 apart although they compare equal. A NaN equals
        // nothing, so each atom with one gets its own slot.
        auto it = std::find_if(c.Biso.begin(), c.Biso.end(),
                               [b](float v) { return v == b && std::signbit(v) == std::signbit(b); });
        // Taken before push_back, which may invalidate `it`. On a miss the distance to the end is
        // the index the new value is about to get.
        c.Key[i] = static_cast<int>(it - c.Biso.begin());
        if (it == c.Biso.end()) c.Biso.push_back(b);
    }
    // anisotropic atoms take the factor 1 after the exponentials
    for (int& k : c.Key)
        if (k < 0) k = static_cast<int>(c.Biso.size());
    return c;
}

void Phase_Sum_Rows_Baseline(const Phase_Columns& cols, const Matrix<Vec3i>& hr, const Matrix<float>& htr,
                             bool centric, int row_begin, int row_end, Matrix<float>& aj, Matrix<float>& bj) {
    Phase_Written(aj);
    baseline::Phase_Sum_Rows(cols, hr, htr, centric, row_begin, row_end, aj, bj);
}
// Runs the AVX2 build without asking the processor, so the caller must know that Avx2_Kernels() is
// true.
void Phase_Sum_Rows_Avx2(const Phase_Columns& cols, const Matrix<Vec3i>& hr, const Matrix<float>& htr,
                         bool centric, int row_begin, int row_end, Matrix<float>& aj, Matrix<float>& bj) {
    Phase_Written(aj);
    avx2::Phase_Sum_Rows(cols, hr, htr, centric, row_begin, row_end, aj, bj);
}

void Phase_Sum_Rows(const Phase_Columns& cols, const Matrix<Vec3i>& hr, const Matrix<float>& htr, bool centric,
                    int row_begin, int row_end, Matrix<float>& aj, Matrix<float>& bj) {
    Phase_Written(aj);
    (Avx2_Kernels() ? avx2::Phase_Sum_Rows : baseline::Phase_Sum_Rows)(cols, hr, htr, centric, row_begin, row_end,
                                                                         aj, bj);
}

void Thermal_Occupancy_Rows(const Thermal_Columns& c, std::span<const float> s, int row_begin, int row_end,
                            Matrix<float>& th) {
    TH_Written(th);
    (Avx2_Kernels() ? avx2::Thermal_Occupancy_Rows : baseline::Thermal_Occupancy_Rows)(c, s, row_begin, row_end,
                                                                                         th);
}

void Xray_Sum_Rows(const Matrix<float>& th, const Matrix<float>& af0, const Matrix<float>& aj,
                   const Matrix<float>& bj, const float* fpp, int na, bool centric, int row_begin, int row_end,
                   float* a, float* b) {
    (Avx2_Kernels() ? avx2::Xray_Sum_Rows : baseline::Xray_Sum_Rows)(th, af0, aj, bj, fpp, na, centric, row_begin,
                                                                       row_end, a, b);
}

void Neutron_Sum_Rows(const Matrix<float>& th, const Matrix<float>& aj, const Matrix<float>& bj, const float* fp,
                      int na, bool centric, int row_begin, int row_end, float* a, float* b) {
    (Avx2_Kernels() ? avx2::Neutron_Sum_Rows : baseline::Neutron_Sum_Rows)(th, aj, bj, fp, na, centric, row_begin,
                                                                             row_end, a, b);
}

namespace {
// The marks of the tables that a list pass writes are dropped (its caller sets them again).
void List_Rows_Written(const List_Tables& l) {
    if (l.Write_TH) TH_Written(*l.TH);
    if (l.Write_Phase) Phase_Written(*l.Aj);
}
}  // namespace

void List_Rows_Baseline(const List_Tables& l, int row_begin, int row_end, float* a, float* b) {
    // An empty range returns before the marks are dropped, since no row changes.
    if (row_begin >= row_end) return;
    List_Rows_Written(l);
    baseline::List_Rows(l, row_begin, row_end, a, b);
}
void List_Rows_Avx2(const List_Tables& l, int row_begin, int row_end, float* a, float* b) {
    if (row_begin >= row_end) return;
    List_Rows_Written(l);
    avx2::List_Rows(l, row_begin, row_end, a, b);
}

void List_Rows(const List_Tables& l, int row_begin, int row_end, float* a, float* b) {
    if (row_begin >= row_end) return;
    List_Rows_Written(l);
    (Avx2_Kernels() ? avx2::List_Rows : baseline::List_Rows)(l, row_begin, row_end, a, b);
}

}  // namespace sfac_detail

void Fill_Phase_Sum_Rows(const Matrix<Vec3i>& hr, const Matrix<float>& htr,
                         std::span<const Phase_Atom_Type> atoms, std::span<const int> which, bool centric,
                         int row_begin, int row_end, Matrix<float>& aj, Matrix<float>& bj) {
    // more atoms than aj or bj hold would be written past them
    const int ncol = std::min({static_cast<int>(atoms.size()), aj.cols(), bj.cols()});
    const sfac_detail::Phase_Columns c = sfac_detail::Make_Phase_Columns(atoms, which, ncol);
    // A centric fill leaves bj as it is, so its mark may stand.
    if (!centric) sfac_detail::Bj_Written(bj);
    sfac_detail::Phase_Sum_Rows(c, hr, htr, centric, row_begin, row_end, aj, bj);
}

void Fill_Thermal_Occupancy_Rows(std::span<const float> s, std::span<const Atom_Type> atoms, int row_begin,
                                 int row_end, Matrix<float>& th) {
    sfac_detail::Thermal_Occupancy_Rows(sfac_detail::Make_Thermal_Columns(atoms), s, row_begin, row_end, th);
}

}  // namespace odx
