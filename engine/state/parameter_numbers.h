#pragma once
// Parameter numbers of the refinable values while the code stores hold multipliers
// (between the decoding and the encoding of the refinement codes). The magnetic domain
// sets and the patterns keep theirs beside their codes (Magnetic_Domain_Set,
// Pattern_Record::Global_Numbers). Containers are 0-based: atom n slot k is
// Atom_Numbers[n-1][k-1].
#include <array>
#include <string>
#include <vector>

#include "state/atom_records.h"
#include "state/phase_records.h"
#include "state/zero_page_table.h"

namespace korvane {

// The tables live in pages of their own (Zero_Page_Table): a run touches a corner.
using Atom_Number_Table = std::array<std::array<int, N_Atom_Columns>, NATS>;
inline Atom_Number_Table& Atom_Numbers = Zero_Page_Table<Atom_Number_Table>();
// [phase-1][pattern-1][slot-1]
using Phase_Pattern_Number_Table = std::array<std::array<std::array<int, N_Phase_Slots>, Max_Phase_Patterns>, NPHT>;
inline Phase_Pattern_Number_Table& Phase_Pattern_Numbers = Zero_Page_Table<Phase_Pattern_Number_Table>();
// [phase-1][vector-1][component-1]
using Propagation_Vector_Number_Table = std::array<std::array<std::array<int, 3>, Max_Propagation_Vectors>, NPHT>;
inline Propagation_Vector_Number_Table& Propagation_Vector_Numbers =
    Zero_Page_Table<Propagation_Vector_Number_Table>();

// The slots of phase t in pattern p by their 1-based numbers: value, multiplier (the
// code store) and refined-parameter number (0 = fixed).
inline float& PAR(int t, int s, int p) {
    return Phase_Pattern_Parameters[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(p - 1)]
        .Value[static_cast<std::size_t>(s - 1)];
}
inline float& PAR_MULT(int t, int s, int p) {
    return Phase_Pattern_Parameters[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(p - 1)]
        .Code[static_cast<std::size_t>(s - 1)];
}
inline int& PAR_CODE(int t, int s, int p) {
    return Phase_Pattern_Numbers[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(p - 1)]
                                [static_cast<std::size_t>(s - 1)];
}
// Direct cell k (a b c alpha beta gamma) of phase t in pattern p as the last update left it.
inline float& CELL_PH(int k, int t, int p) {
    return Phase_Records[static_cast<std::size_t>(t - 1)].Pattern[static_cast<std::size_t>(p - 1)]
        .Phase_Pattern_Cell[static_cast<std::size_t>(k - 1)];
}
// Laue class number (1..14) of phase t.
inline int& LAUE_PH(int t) { return Phase_Records[static_cast<std::size_t>(t - 1)].Laue; }

// Component c (1..3) of propagation vector k of phase t: value, multiplier and
// refined-parameter number (0 = fixed).
inline float& PVK(int t, int k, int c) {
    return Phase_Records[static_cast<std::size_t>(t - 1)].Propagation_Vectors[static_cast<std::size_t>(k - 1)]
        .Value[static_cast<std::size_t>(c - 1)];
}
inline float& PVK_MULT(int t, int k, int c) {
    return Phase_Records[static_cast<std::size_t>(t - 1)].Propagation_Vectors[static_cast<std::size_t>(k - 1)]
        .Code[static_cast<std::size_t>(c - 1)];
}
inline int PVK_CODE(int t, int k, int c) {
    return k >= 1 && k <= Max_Propagation_Vectors
               ? Propagation_Vector_Numbers[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(k - 1)]
                                           [static_cast<std::size_t>(c - 1)]
               : 0;
}
// Amplitudes of symmetry modes (or TLS terms) of phase t: the nuclear ones first, their
// bounds from max_amplitude, the last slot of the amplitudes and the name of amplitude e.
inline int& N_NUC_MODES(int t) { return Phase_Records[static_cast<std::size_t>(t - 1)].N_Amplitudes; }
inline float& MAX_AMP_NUC(int t) { return Phase_Records[static_cast<std::size_t>(t - 1)].Max_Amplitude; }
inline float& MAX_AMP_MAG(int t) { return Phase_Records[static_cast<std::size_t>(t - 1)].Max_Magnetic_Amplitude; }
inline int& LAST_SLOT(int t) { return Phase_Records[static_cast<std::size_t>(t - 1)].Last_Labelled_Slot; }
inline std::string AMP_NAME(int t, int e) {
    const std::vector<std::string>& labels = Phase_Records[static_cast<std::size_t>(t - 1)].Parameter_Labels;
    const std::size_t i = static_cast<std::size_t>(Last_Fixed_Slot + e - 1);
    std::string name = i < labels.size() ? labels[i].substr(0, 14) : std::string();
    name.resize(14, ' ');
    return name;
}
// h, k, l and nvk of special reflection j of phase t in pattern p (zeros outside the table).
inline Special_Reflection_Entry SPR_TABLE(int j, int t, int p) {
    if (j < 1 || j > Special_Reflection_Rows || t > Special_Reflection_Phases || p > Special_Reflection_Patterns)
        return {};
    const std::size_t i = static_cast<std::size_t>(((p - 1) * Special_Reflection_Phases + (t - 1)) *
                                                       Special_Reflection_Rows +
                                                   (j - 1));
    return i < Special_Reflection_Table.size() ? Special_Reflection_Table[i] : Special_Reflection_Entry{};
}

inline void Reset_Parameter_Numbers() {
    Reset_Zero_Page_Table(Atom_Numbers);
    Reset_Zero_Page_Table(Phase_Pattern_Numbers);
    Reset_Zero_Page_Table(Propagation_Vector_Numbers);
}

}  // namespace korvane
