#pragma once
// The run's records by their numbers: pattern n, phase k and the slots of phase k in
// pattern n (all 1-based, as the control file counts them), and the element access by
// an int index that the engine's loops use for any container indexed from 0.
#include <array>
#include <cstddef>

#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"

namespace korvane {

// Element n (1-based: a pattern, phase, reflection or parameter number) of c.
template <class C, class I>
constexpr decltype(auto) nth(C&& c, I n) {
    return c[static_cast<std::size_t>(n - 1)];
}
// Element i (0-based) of c, for an int index.
template <class C, class I>
constexpr decltype(auto) elem(C&& c, I i) {
    return c[static_cast<std::size_t>(i)];
}

inline Pattern_Record& pattern_of(int n) { return nth(Pattern_Records, n); }
inline Phase_Record& phase_of(int k) { return nth(Phase_Records, k); }
// What phase k holds for pattern n.
inline Phase_Pattern_Record& phase_pattern_of(int k, int n) { return nth(phase_of(k).Pattern, n); }
// The refined slots of phase k in pattern n and their parameter numbers.
inline Phase_Pattern_Slots& slots_of(int k, int n) { return nth(nth(Phase_Pattern_Parameters, k), n); }
inline std::array<int, N_Phase_Slots>& numbers_of(int k, int n) { return nth(nth(Phase_Pattern_Numbers, k), n); }

}  // namespace korvane
