#pragma once
// Shared pieces of the cycle results: the listing flags of the call, the per-slot
// listing buffers and the small helpers of the listings.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "cycles/cycle_results.h"
#include "cycles/slot_update.h"

namespace korvane::cycle_results_detail {

struct Call_Flags {
    int cycle = 0;
    bool list = false;       // unit 7
    bool last = false;       // unit 8 and the archive
    bool archive = false;    // last and Rpa > 0
    bool last_structure_phase = false;  // the last phase handled was a structure phase
    bool any_phase = false;             // some phase was handled
};

// Shift and sigma of each slot of the family being listed (slot s at [s-1]).
struct Slot_Buffers {
    std::array<float, 1800> shift{};
    std::array<float, 1800> sigma{};
    void clear() {
        shift.fill(0.0f);
        sigma.fill(0.0f);
    }
};
inline Slot_Buffers Buffers;

// Text padded with blanks (or cut) to its field length.
inline std::string pad(std::string_view s, std::size_t n) {
    std::string r(s.substr(0, std::min(s.size(), n)));
    r.resize(n, ' ');
    return r;
}

inline constexpr float Degrees = 57.29577951308232f;

// Global slots of the used patterns and the closing steps (linear restraints, limits,
// Chi2, Bragg R factors, filtered backgrounds).
void Pattern_Results(Call_Flags& f, const Cycle_Result_Calls& calls);

}  // namespace korvane::cycle_results_detail
