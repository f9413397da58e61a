#pragma once
// The data of the structure-factor module in one record: the radiation, the per-atom
// anomalous terms or Fermi lengths, the X-ray coefficients of the chemically different
// species, and the per-reflection tables of a reflection list. The set-ups work on the
// module's instance, Sfac; the table fills and the list sums also take a record of the
// caller's, and the kernels under them (structure_factor_kernels.h) only their arguments,
// so that several structures can be worked on at once and blocks of reflections can run
// on several threads.
//
// Matrices are row-major with one row per reflection: AF0(j, i) is atom i+1 at
// reflection j+1, HR(j, k) and HTR(j, k) reduced operator k+1. The multiplicity factors
// (2 for a centre at the origin, the centring count) sit in AF0 and AFPP (X-rays,
// electrons) or AFP (neutrons).
#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "atoms/atom_records.h"
#include "geometry3d/vec3_types.h"
#include "math/matrix.h"
#include "reflections/reflection_records.h"

namespace odx {

struct Structure_Factor_Data_Type {
    // "XRA" X-rays, "ELE" electrons, "NUC" neutrons; another text selects no radiation.
    std::string Radiation_Mode;
    bool Scattering_Tables_Ready = false;

    // Per atom (index i = atom i+1): X-rays f' and f''; neutrons the Fermi length (AFP).
    std::vector<float> AFP;
    std::vector<float> AFPP;
    // Species of the single-reflection sums: row k-1 of Species_A, Species_B is species k.
    int Num_Species = 0;
    std::vector<int> Atom_Species;  // species number 1..Num_Species
    Matrix<float> Species_A;        // Num_Species x 4
    Matrix<float> Species_B;
    std::vector<float> Species_C;
    std::vector<float> Species_Z;

    // Tables of a reflection list (rows: reflections).
    Matrix<float> AF0;  // scattering factor, multiplicity folded in (columns: atoms)
    Matrix<Vec3i> HR;   // h.R of each reduced operator (columns: operators)
    Matrix<float> HTR;  // h.t, no factor 2 pi
    Matrix<float> TH;   // occ exp(-Biso s^2); occ alone for an "aniso" atom
    Matrix<float> Aj;   // sum over operators of T cos(phi)
    Matrix<float> Bj;   // sum of T sin(phi); zero for a centre at the origin
};

inline Structure_Factor_Data_Type Sfac;

// Threads on which the fills and sums of a reflection list run. 1 (the initial
// value) keeps them on the caller's thread; n > 1 shares blocks of consecutive
// rows out among n threads, each reflection summed as on one thread, so that
// the results do not depend on the count; 0 or less takes one per hardware
// thread. Lists of fewer than 64 reflections per thread stay on fewer threads.
inline int Structure_Factor_Threads = 1;
inline thread_local bool Structure_Factor_Error_Flag = false;
inline thread_local std::string Structure_Factor_Error_Message;  // 150 characters at most

namespace sfac_detail {
// First three characters after leading blanks, upper case (trailing blanks dropped).
std::string Radiation_Key(std::string_view mode);
// Index 0..4 (Cr, Fe, Cu, Mo, Ag) of the anode nearest to lambda; ties keep the earlier.
int Nearest_Anode(float lambda);
// Text cut to n characters and blank-padded to n.
std::string Pad(std::string_view text, std::size_t n);
// Index into Xray_Form_Table of the 4-character key, -1 when missing.
int Find_Xray_Entry(std::string_view key);
// The form-factor key of a species as structure files write it: "Ca2+", "CA+2" and
// "ca2+" give "ca+2", "O2-" gives "o-2", "Cl-" gives "cl-1", "Fe0+" gives "fe"; any
// other text comes back lower-cased as it stands.
std::string Xray_Species_Key(std::string_view species);
// Index into Xray_Form_Table of a scattering symbol: its own key, else its key as above;
// -1 when the table has neither.
int Find_Xray_Species_Entry(std::string_view symbol);
// Index into Anomalous_Dispersion_Table of a lower-case element symbol, -1 when missing.
int Find_Anomalous_Entry(std::string_view key);
void Set_Error(std::string_view message);
// Atom count bounded by the records held.
inline int Atom_Count(const Atom_List_Type& a) {
    // an N_Atoms above the records held would read past Atoms
    return std::max(0, std::min(a.N_Atoms, static_cast<int>(a.Atoms.size())));
}
// Reflection count bounded by the records held.
inline int Reflection_Count(const Reflection_List_Type& r) {
    // a Num_Reflections above the records held would read past Reflections
    return std::max(0, std::min(r.Num_Reflections, static_cast<int>(r.Reflections.size())));
}
// Data of Sfac.Bj while it is known to hold zeros only (its set-up allocates it so, the
// centric list sums leave or make it so; every acentric fill of it drops the mark), so
// that the centric sums need not read it to keep it zero.
inline std::atomic<const float*> Zero_Bj{nullptr};
inline bool Bj_Known_Zero(const Matrix<float>& bj) {
    return !bj.data.empty() && bj.data.data() == Zero_Bj.load(std::memory_order_relaxed);
}
// Drops the mark when bj is the marked table (an acentric fill is about to write it).
inline void Bj_Written(const Matrix<float>& bj) {
    const float* p = bj.data.data();
    Zero_Bj.compare_exchange_strong(p, nullptr, std::memory_order_relaxed);
}
// Data of Sfac.TH while it holds the last full fill of the list sums, made from the
// occupancies, displacements and reflections that those sums keep beside it (so that
// a fill from the same ones can leave the table as it is); every other writer of the
// table drops the mark.
inline std::atomic<const float*> Filled_TH{nullptr};
inline void TH_Written(const Matrix<float>& th) {
    const float* p = th.data.data();
    Filled_TH.compare_exchange_strong(p, nullptr, std::memory_order_relaxed);
}
// Data of Sfac.Aj while it holds the phase sums of the last full fill of the list sums
// (and Sfac.Bj too when that fill was acentric), made from the atoms, operators and
// images h.R, h.t that those sums keep beside it, so that a later fill rewrites only
// the columns of atoms that changed. Every other writer of Aj, Bj, HR or HTR drops
// the mark, and the table set-up clears it.
inline std::atomic<const float*> Filled_Aj{nullptr};
inline void Phase_Written(const Matrix<float>& aj) {
    const float* p = aj.data.data();
    Filled_Aj.compare_exchange_strong(p, nullptr, std::memory_order_relaxed);
}
// The columns of Sfac.AF0 in classes of columns equal at every reflection (the atoms of
// one species and one f'), so that the list sums read one column of each class instead
// of the whole table: AF0(j, i) = Values(j, Of[i]). Made with the scattering tables;
// valid while Classed_AF0 marks the table, which every writer of AF0 drops.
struct AF0_Classes_Type {
    std::vector<int> Of;   // class of each column
    Matrix<float> Values;  // rows: reflections; columns: classes
};
inline AF0_Classes_Type AF0_Classes;
inline std::atomic<const float*> Classed_AF0{nullptr};
inline void AF0_Written(const Matrix<float>& af0) {
    const float* p = af0.data.data();
    Classed_AF0.compare_exchange_strong(p, nullptr, std::memory_order_relaxed);
}
// Classes of the columns of `af0` (a column of its own for any column that equals no
// earlier one), marked valid for it; none when they would not halve the columns read.
void Make_AF0_Classes(const Matrix<float>& af0);
// Runs body(begin, end) on consecutive blocks of the rows [0, rows) over the
// threads that Structure_Factor_Threads gives (on the caller's thread alone
// for one block). The blocks shrink toward the end of the rows, so that the
// threads finish together.
void For_Row_Blocks(int rows, const std::function<void(int, int)>& body);
}  // namespace sfac_detail

}  // namespace odx
