#pragma once
// The hot kernels of the structure-factor module. The phase sums
//   A = sum_k T_k cos(2 pi p_k),  B = sum_k T_k sin(2 pi p_k),  p_k = h_k.x + h.t_k,
// over the images h_k = h R_k of one reflection under the reduced operators, T_k being
// the anisotropic factor of an "aniso" atom at h_k (1 for any other atom), and the
// displacement-occupancy factors occ exp(-Biso s^2). The functions read only their
// arguments and write only their outputs, so that blocks of rows can run on threads.
//
// The phase p is formed in single precision in cycles, multiplied by 2 pi in double
// precision and rounded to single precision; its sine and cosine are those of that
// single-precision angle, which fixes the printed digits of every sum.
#include <cmath>
#include <cstring>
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
// for an anisotropic atom, whose factor sits in the phase sums. The readers leave the
// equivalent B of the U's (SHELX, keyword ATOM lines) in such an atom's Biso: applying
// it as well would count the displacement twice and damp every intensity wrongly.
inline float Thermal_Occupancy(bool aniso, float occ, float biso, float s2) {
    return aniso ? occ : occ * std::exp(-biso * s2);
}
inline float Thermal_Occupancy(const Atom_Type& atom, float s2) {
    return Thermal_Occupancy(Is_Anisotropic(atom), atom.Occ, atom.Biso, s2);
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

// 2 pi in double precision, the factor of a phase in cycles to its angle in radians.
inline constexpr double Cycle_To_Radians = 6.283185307179586;

// The angle in radians of a phase p in cycles: p times 2 pi in double precision,
// rounded to single precision.
inline float Phase_Angle(float p) { return static_cast<float>(static_cast<double>(p) * Cycle_To_Radians); }

// Sine and cosine of angles x (doubles holding single-precision angles) below
// Angle_Reduction_Limit in magnitude, to about 1e-16: x less k pi/2 in three parts
// (k below 2^20, each product exact), then the odd and even series on [-pi/4, pi/4]
// and the quadrant k mod 4. D is double or a vector of doubles, L the integers of its
// width; the scalar and vector kernels run these same operations, so that their values
// agree bit for bit.
inline constexpr double Angle_Reduction_Limit = 1.0e6;
// The bits of v as a value of type To (of the same size).
template <class To, class From>
[[gnu::always_inline]] inline To Same_Bits(const From& v) {
    static_assert(sizeof(To) == sizeof(From));
    To r;
    std::memcpy(&r, &v, sizeof r);
    return r;
}
template <class D, class L>
[[gnu::always_inline]] inline void Reduced_Sin_Cos(const D& x, D& s, D& c) {
    constexpr double shift = 0x1.8p52, two_over_pi = 0x1.45f306dc9c883p-1;
    constexpr double pio2_1 = 0x1.921fb544p+0, pio2_2 = 0x1.0b4611a6p-34, pio2_3 = 0x1.3198a2e037073p-69;
    const D t = x * two_over_pi + shift;
    const D k = t - shift;
    const D r = ((x - k * pio2_1) - k * pio2_2) - k * pio2_3;
    const D z = r * r;
    const D sr = r + (r * z) * (-0x1.5555555555549p-3 +
                                z * (0x1.111111110f8a6p-7 +
                                     z * (-0x1.a01a019c161d5p-13 +
                                          z * (0x1.71de357b1fe7dp-19 +
                                               z * (-0x1.ae5e68a2b9cebp-26 + z * 0x1.5d93a5acfd57cp-33)))));
    const D cr = (1.0 - 0.5 * z) + (z * z) * (0x1.555555555554cp-5 +
                                              z * (-0x1.6c16c16c15177p-10 +
                                                   z * (0x1.a01a019cb1590p-16 +
                                                        z * (-0x1.27e4f809c52adp-22 +
                                                             z * (0x1.1ee9ebdb4b1c4p-29 +
                                                                  z * -0x1.8fae9be8838d4p-37)))));
    // the low bits of t are k mod 4: odd quadrants swap sine and cosine, quadrants 2, 3
    // turn the sine, quadrants 1, 2 the cosine
    const L q = Same_Bits<L>(t);
    const L odd = -(q & 1);
    const L sb = Same_Bits<L>(sr), cb = Same_Bits<L>(cr);
    s = Same_Bits<D>(L(((cb & odd) | (sb & ~odd)) ^ ((q & 2) << 62)));
    c = Same_Bits<D>(L(((sb & odd) | (cb & ~odd)) ^ (((q + 1) & 2) << 62)));
}

// Sine and cosine, in single precision, of a single-precision angle (beyond the limit,
// and for infinities and NaN, those of the double-precision library).
inline void Angle_Sin_Cos(float phi, float& s, float& c) {
    const double x = phi;
    if (!(std::fabs(x) < Angle_Reduction_Limit)) {
        s = static_cast<float>(std::sin(x));
        c = static_cast<float>(std::cos(x));
        return;
    }
    double sd, cd;
    Reduced_Sin_Cos<double, long long>(x, sd, cd);
    s = static_cast<float>(sd);
    c = static_cast<float>(cd);
}

// cos(2 pi p) and sin(2 pi p): those of Phase_Angle(p).
inline void Cycle_Sin_Cos(float p, float& s, float& c) {
    Angle_Sin_Cos(Phase_Angle(p), s, c);
}
inline float Cycle_Cos(float p) {
    float s, c;
    Cycle_Sin_Cos(p, s, c);
    return c;
}

// exp(-(b11 h1^2 + ... + 2 b23 h2 h3)) for an anisotropic atom, else 1.
inline float Aniso_Factor(const Phase_Atom_Type& atom, float h1, float h2, float h3) {
    if (!atom.Aniso) return 1.0f;
    const Six& b = atom.Beta;
    return std::exp(-(b[0] * h1 * h1 + b[1] * h2 * h2 + b[2] * h3 * h3 + 2.0f * b[3] * h1 * h2 +
                      2.0f * b[4] * h1 * h3 + 2.0f * b[5] * h2 * h3));
}

// Phase of one image in cycles. The table fills add h.t after h'.x, the single-reflection
// sums before it; single precision keeps the two orders apart in the last bit.
template <bool Translation_First>
inline float Image_Phase(const Phase_Atom_Type& atom, float h1, float h2, float h3, float ht) {
    if constexpr (Translation_First)
        return ht + h1 * atom.X[0] + h2 * atom.X[1] + h3 * atom.X[2];
    else
        return h1 * atom.X[0] + h2 * atom.X[1] + h3 * atom.X[2] + ht;
}

inline float As_Real(int v) {
    return static_cast<float>(v);
}
inline float As_Real(float v) {
    return v;
}

inline constexpr int Phase_Block = 8;  // lanes of a block of atoms

// The listed atoms of a phase-sum fill, laid out for the vector kernels: isotropic atoms
// first, then anisotropic ones, each group in blocks of 8 lanes (coordinates of the
// unused lanes 0).
struct Phase_Columns {
    int Iso = 0, Aniso = 0;   // atoms in each group
    int Iso_Lanes = 0;        // Iso rounded up to 8; the anisotropic lanes follow
    int Lanes = 0;            // both groups, rounded up
    std::vector<int> Col;     // table column of lane l (Lanes entries; -1 unused)
    std::vector<float> X1, X2, X3;
    std::vector<Phase_Atom_Type> Aniso_Atoms;  // the anisotropic group, in lane order
    bool Identity = false;    // Col[l] == l for the Iso = all listed atoms
};

// Columns of the atoms listed in `which` (0-based; all ncol atoms when it is empty);
// atoms outside [0, ncol) are skipped.
Phase_Columns Make_Phase_Columns(std::span<const Phase_Atom_Type> atoms, std::span<const int> which, int ncol);

// Aj(j, col) and, unless centric, Bj(j, col) of the columns for the rows [row_begin,
// row_end), as Fill_Phase_Sum_Rows; the rows bounded by every table. The first picks
// the kernels the machine runs; the other two are the baseline x86-64 and AVX2 builds
// of the same operations, with results equal bit for bit.
void Phase_Sum_Rows(const Phase_Columns& cols, const Matrix<Vec3i>& hr, const Matrix<float>& htr, bool centric,
                    int row_begin, int row_end, Matrix<float>& aj, Matrix<float>& bj);
void Phase_Sum_Rows_Baseline(const Phase_Columns& cols, const Matrix<Vec3i>& hr, const Matrix<float>& htr,
                             bool centric, int row_begin, int row_end, Matrix<float>& aj, Matrix<float>& bj);
void Phase_Sum_Rows_Avx2(const Phase_Columns& cols, const Matrix<Vec3i>& hr, const Matrix<float>& htr,
                         bool centric, int row_begin, int row_end, Matrix<float>& aj, Matrix<float>& bj);
// The processor runs AVX2 (the second build above).
bool Avx2_Kernels();

// Occupancy and the distinct isotropic displacements of a list of atoms: TH(j, i) is
// Occ[i] times E(j, Key[i]), E(j, d) = exp(-Biso_d s_j^2) and E(j, Biso.size()) = 1.
struct Thermal_Columns {
    std::vector<float> Occ, Biso;
    std::vector<int> Key;
};
Thermal_Columns Make_Thermal_Columns(std::span<const Atom_Type> atoms);
void Thermal_Occupancy_Rows(const Thermal_Columns& cols, std::span<const float> s, int row_begin, int row_end,
                            Matrix<float>& th);

// Sums over the first na atoms of the rows [row_begin, row_end) of the tables: a[j -
// row_begin] and b[...] receive, X-rays and electrons,
//   A = sum TH (f Aj - f'' Bj),  B = sum TH (f Bj + f'' Aj)   (centric: TH f Aj, TH f'' Aj),
// and neutrons A = sum b TH Aj, B = sum b TH Bj (centric: B = 0). Atom i adds to partial
// sum i mod 8, and the eight partials are added pairwise: the same order on every
// processor and for every split of the rows.
void Xray_Sum_Rows(const Matrix<float>& th, const Matrix<float>& af0, const Matrix<float>& aj,
                   const Matrix<float>& bj, const float* fpp, int na, bool centric, int row_begin, int row_end,
                   float* a, float* b);
void Neutron_Sum_Rows(const Matrix<float>& th, const Matrix<float>& aj, const Matrix<float>& bj, const float* fp,
                      int na, bool centric, int row_begin, int row_end, float* a, float* b);

// One pass over rows of a reflection list whose tables all hold the same rows and at
// least Atoms columns: TH (Thermal_Occupancy_Rows), Aj and Bj (Phase_Sum_Rows) and the
// sums of Xray_Sum_Rows (AF0 given, F2 = f'') or Neutron_Sum_Rows (AF0 null, F2 the
// Fermi lengths), row by row while the row is in the cache. Tables of Stream_Entries
// entries or more are written past the caches. Entries that already hold what the
// pass computes may be left as they are: TH rows whose s has the bits that TH_S keeps
// for the row (with TH_Same_Columns: the same occupancies and displacements), and Aj,
// Bj entries outside Phase_Changed.
struct List_Tables {
    const Phase_Columns* Phase = nullptr;
    const Thermal_Columns* Thermal = nullptr;
    std::span<const float> S;
    const Matrix<Vec3i>* HR = nullptr;
    const Matrix<float>* HTR = nullptr;
    const Matrix<float>* AF0 = nullptr;
    // With AF0, when given: its columns in classes of equal columns, AF0(j, i) =
    // AF0_Values(j, AF0_Class[i]), read instead.
    const Matrix<float>* AF0_Values = nullptr;
    const int* AF0_Class = nullptr;
    const float* F2 = nullptr;
    int Atoms = 0;
    bool Centric = false;
    Matrix<float>* TH = nullptr;
    Matrix<float>* Aj = nullptr;
    Matrix<float>* Bj = nullptr;
    bool Write_TH = true;  // false: TH already holds these rows
    // s of each row that TH holds (null: not kept); a row written puts its s here
    float* TH_S = nullptr;
    bool TH_Same_Columns = false;  // TH holds rows of these columns: rows of the same s are kept
    // The factors exp(-Biso_d s^2) of each row (Thermal->Biso.size() a row) and the s
    // they were formed for (null: not kept): with E_Kept, a row of the same s takes
    // them instead of the exponentials; the other rows put theirs there.
    float* E_Rows = nullptr;
    float* E_S = nullptr;
    bool E_Kept = false;
    bool Write_Phase = true;       // false: Aj and Bj already hold these rows
    // With Write_Phase, when not empty: the only columns of Aj and Bj written (the
    // others hold these sums already).
    std::span<const int> Phase_Changed;
};
inline constexpr std::size_t Stream_Entries = std::size_t{1} << 20;
void List_Rows(const List_Tables& tables, int row_begin, int row_end, float* a, float* b);
// The baseline and AVX2 builds of List_Rows.
void List_Rows_Baseline(const List_Tables& tables, int row_begin, int row_end, float* a, float* b);
void List_Rows_Avx2(const List_Tables& tables, int row_begin, int row_end, float* a, float* b);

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
        float p = Image_Phase<Translation_First>(atom, h1, h2, h3, ht[k]);
        if (centric) {
            a += atom.Aniso ? Aniso_Factor(atom, h1, h2, h3) * Cycle_Cos(p) : Cycle_Cos(p);
        } else {
            float s, c;
            Cycle_Sin_Cos(p, s, c);
            if (atom.Aniso) {
                float t = Aniso_Factor(atom, h1, h2, h3);
                c *= t;
                s *= t;
            }
            a += c;
            b += s;
        }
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
