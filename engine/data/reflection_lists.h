#pragma once
// Reflection lists of the powder patterns: the count of every phase in every pattern,
// the packed code with its wavelength number, and the sort by position.
#include <array>

#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"

namespace korvane {

// Reflections of phase m in pattern p: NREFL[m-1][p-1]. The phase's block of the
// pattern's arrays follows the blocks of phases 1 .. m-1.
inline std::array<std::array<int, Max_Patterns>, NPHT> NREFL{};
// NREFph of the integrated-intensity routines: the same counts.
inline auto& NREFph = NREFL;

// Entries of the phases before phase (1-based) in pattern (1-based).
int Reflection_Block_Offset(int pattern, int phase);

// Packed reflection code with the wavelength number iw (1 or 2) in bits 24-26.
inline int Pack_Reflection_Code_Wavelength(int h, int k, int l, int iw, int phase) {
    return Pack_Reflection_Code(h, k, l, iw, phase);
}

// Sorts the block of phase (1-based; 1000 merges all phases of the pattern) by
// REFS(., 2), permuting every array that describes an entry. Stable.
void Sort_Reflections_By_Position(int pattern, int maxreflx, int phase);

}  // namespace korvane
