#pragma once
// Results of one least-squares cycle: the solved shifts applied to every refined
// quantity of the atoms, phases and patterns (through the box limits), the value,
// deviation and shift of each refined parameter kept in VALX, SVALX and DVX, and the
// cycle listed on the output listing (unit 7), the summary listing (unit 8), the
// summary archive (unit 2) and the run log.
//
// Wiring into the cycle loop: the loop's callback takes (cycle, state), so bind the
// calls of the later run steps once and hand on the two numbers:
//
//     Cycle_Result_Calls calls;            // agreement stats, reliability, Bragg R, filter
//     calc.cycle_results = [&calls](int cycle, int iconv) { Cycle_Results(cycle, iconv, calls); };
//
// Every call left empty is skipped (the listing lines of this folder are written all
// the same).
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "state/run_flags.h"

namespace korvane {

// Routines of the later steps of the run (agreement factors, Bragg R factors, the
// filtered background) that the cycle results call; patterns are 1-based.
struct Cycle_Result_Calls {
    // Expected R factors and reduced chi-squares of powder pattern p from its cycle sums
    // (called for every used pattern without integrated intensities when Cry = 0).
    std::function<void(int p)> agreement_stats;
    // Reliability factors of pattern p for the cycle: to unit 7 when list, to unit 8
    // and the archive when last, to the run log always; tag "L.S." or "M.L.".
    std::function<void(int p, bool list, bool last, int cycle, std::string_view tag)> reliability_factors;
    // Bragg R factors of every phase and pattern for the cycle.
    std::function<void(bool list, int cycle)> bragg_r_factors;
    // Fourier filtering of the background of pattern p (Nba = -2) with the work length.
    std::function<void(int p, int work_length)> fourier_filter_background;
};

// Fitting-method tag of each pattern in the last call: "L.S.", or "M.L." for a used
// pattern weighted by maximum likelihood (Iwg = 1).
inline std::array<std::string, Max_Patterns> Fitting_Method_Tags{};

// Listing factors of the current phase: all 1, except the one of the layer axis of a
// layered phase, which is the cell length along that axis (coordinates along the
// layer axis are listed in angstrom).
inline std::array<float, 5> Layer_Listing_Factors{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

// One cycle's results. cycle is 1-based; state 0 for an ordinary cycle, 123 on the
// convergence pass (the loop has zeroed VX: every shift is 0, the sigmas are listed).
// The cycle is the last one (summary listing and archive) when cycle = NCY or state is
// 123; it is listed on unit 7 when last or when Sho is 0.
void Cycle_Results(int cycle, int state, const Cycle_Result_Calls& calls);

}  // namespace korvane
