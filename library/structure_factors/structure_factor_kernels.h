#pragma once
// The hot kernels of the structure-factor module. The phase sums
//   A = sum_k T_k cos(phi_k),  B = sum_k T_k sin(phi_k),  phi_k = 2 pi (h_k.x + h.t_k),
// over the images h_k = h R_k of one reflection under the reduced operators, T_k being
// the anisotropic factor of an "aniso" atom at h_k (1 for any other atom), and the
// displacement-occupancy factors occ exp(-Biso s^2). The functions read only their
// arguments and write only their outputs, so that blocks of rows can run on threads.
#include <cmath>
#include <span>
#include <vector>

#include "atoms/atom_records.h"
#include "geometry3d/vec3_types.h"
#include "math/matrix.h"

namespace odx {

// An atom whose thermal type is exactly "aniso" carries its displacement in its betas
// alone: its Biso (an equivalent value kept for listings) is not applied on top.
inline bool Is_Anisotropic(const Atom_Type& atom) {
    return atom.Thermal_Kind == "aniso";
}

// Occupancy times the isotropic displacement factor exp(-Biso s^2); the occupancy alone
// for an anisotropic atom, whose factor sits in the phase sums.
inline float Thermal_Occupancy(const Atom_Type& atom, float s2) {
    return Is_Anisotropic(atom) ? atom.Occ : atom.Occ * std::exp(-atom.Biso * s2);
}

// What the phase sums read of an atom.
struct Phase_Atom_Type {
    Vec3 X{};
    bool Aniso = false;  // Is_Anisotropic
    Six Beta{};          // b11 b22 b33 b12 b13 b23, dimensionless
};

Phase_Atom_Type Phase_Atom(const Atom_Type& atom);
// The first n atoms of the list (n bounded by the records held).
std::vector<Phase_Atom_Type> Phase_Atoms(const Atom_List_Type& atoms);

namespace sfac_detail {

// 2 pi times a phase formed in single precision, rounded back to single precision.
inline float Two_Pi_Times(float phase) {
    return static_cast<float>(6.283185307179586 * static_cast<double>(phase));
}

// exp(-(b11 h1^2 + ... + 2 b23 h2 h3)) for an anisotropic atom, else 1.
inline float Aniso_Factor(const Phase_Atom_Type& atom, float h1, float h2, float h3) {
    if (!atom.Aniso) return 1.0f;
    const Six& b = atom.Beta;
    return std::exp(-(b[0] * h1 * h1 + b[1] * h2 * h2 + b[2] * h3 * h3 + 2.0f * b[3] * h1 * h2 +
                      2.0f * b[4] * h1 * h3 + 2.0f * b[5] * h2 * h3));
}

// Phase of one image. The table fills add h.t after h'.x, the single-reflection sums
// before it; single precision keeps the two orders apart in the last bit.
template <bool Translation_First>
inline float Image_Phase(const Phase_Atom_Type& atom, float h1, float h2, float h3, float ht) {
    if constexpr (Translation_First)
        return Two_Pi_Times(ht + h1 * atom.X[0] + h2 * atom.X[1] + h3 * atom.X[2]);
    else
        return Two_Pi_Times(h1 * atom.X[0] + h2 * atom.X[1] + h3 * atom.X[2] + ht);
}

inline float As_Real(int v) {
    return static_cast<float>(v);
}
inline float As_Real(float v) {
    return v;
}

}  // namespace sfac_detail

// A and B of one atom over nops images hr[k] (integer or real triples) with h.t in ht[k].
// B is not formed (left 0) when centric.
template <bool Translation_First = false, class V>
void Phase_Sums(const V* hr, const float* ht, int nops, const Phase_Atom_Type& atom, bool centric, float& a,
                float& b) {
    using namespace sfac_detail;
    a = 0.0f;
    b = 0.0f;
    for (int k = 0; k < nops; ++k) {
        float h1 = As_Real(hr[k][0]), h2 = As_Real(hr[k][1]), h3 = As_Real(hr[k][2]);
        float phi = Image_Phase<Translation_First>(atom, h1, h2, h3, ht[k]);
        float t = Aniso_Factor(atom, h1, h2, h3);
        a += t * std::cos(phi);
        if (!centric) b += t * std::sin(phi);
    }
}

// Aj(j, i), and Bj(j, i) unless centric, for the rows j in [row_begin, row_end) and the
// atoms i listed in `which` (0-based; every atom of `atoms` when `which` is empty), from
// the images HR and HTR of the same rows. The sums replace the entries; atoms outside
// the tables are skipped.
void Fill_Phase_Sum_Rows(const Matrix<Vec3i>& hr, const Matrix<float>& htr,
                         std::span<const Phase_Atom_Type> atoms, std::span<const int> which, bool centric,
                         int row_begin, int row_end, Matrix<float>& aj, Matrix<float>& bj);

// TH(j, i) = occ_i exp(-Biso_i s_j^2) (occ_i alone for an anisotropic atom) for the rows
// j in [row_begin, row_end), s_j = s[j]. Atoms that share a Biso share its exponential.
void Fill_Thermal_Occupancy_Rows(std::span<const float> s, std::span<const Atom_Type> atoms, int row_begin,
                                 int row_end, Matrix<float>& th);

}  // namespace odx
