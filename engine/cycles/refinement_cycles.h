#pragma once
// The least-squares loop of a refinement run: per cycle the calculated patterns and
// their normal equations, the global Chi2, the restraints, the solution, the shifts and
// listings, the stop request and the convergence test.
//
// The calculations of the later steps of the run (profiles, structure factors,
// integrated intensities, residual sums, update and listing of the parameters) are
// handed in as calls, so that the loop runs the same over the engine's routines and
// over the small calculations of tests.
#include <functional>
#include <span>
#include <string>

namespace korvane {

// A point of a stretch of a pattern: its index (1-based), the first and last
// reflections that reach it (0 for none) and its abscissa.
struct Point_Call {
    int i = 0;
    int first = 0, last = 0;
    float x = 0.0f;
};

struct Cycle_Calculations {
    // Orders the reflections contributing to each point of pattern p (1-based).
    std::function<void(int p, int npts)> order_reflections;
    // Recomputes the background BK of pattern p.
    std::function<void(int p)> background;
    // Profile of reflection k of pattern p; sets the negative-width flags.
    std::function<void(int k, int p, bool& negative_gaussian, bool& negative_lorentzian)> reflection;
    // YC and derivatives of point i (1-based, in/out) of pattern p at abscissa x, with
    // their weighted contribution added to RJAC and VX.
    std::function<void(int& i, int p, float x)> point;
    // Profiles of reflections k0..k1 of pattern p, as reflection() called on each in
    // turn (replaces it when given).
    std::function<void(int k0, int k1, int p, bool& negative_gaussian, bool& negative_lorentzian)> reflections;
    // A stretch of points of pattern p in their order, every reflection that reaches
    // them prepared: leaves what point() called on each in turn leaves (replaces it when
    // given).
    std::function<void(int p, std::span<const Point_Call> points)> points;
    // Rows of reflection derivatives that pattern p keeps at a time (0 or not given: all);
    // a stretch of points is handed over before its reflections span more.
    std::function<int(int p)> derivative_window;
    // Integrated intensities (or their simulation) of pattern p with normal equations.
    std::function<void(int p)> integrated_intensities;
    // The pattern's weighted residual sum (SumWRes) for the cycle and state word.
    std::function<float(int p, int cycle, int iconv)> residual_sum;
    // Chi2 contribution of an integrated-intensity pattern p; recompute false on the
    // convergence pass (stored values only).
    std::function<float(int p, int cycle, bool recompute)> integrated_chi2;
    // Distance, angle and moment restraints with the cycle's Chi2 (Apply_Soft_Restraints
    // when not given).
    std::function<void(const float& chi2)> soft_restraints;
    // Applies the shifts in VX to every refined quantity and lists the cycle.
    std::function<void(int cycle, int iconv)> cycle_results;
    // The viewer files of every phase after a cycle, when the output switch Ls2 is 5.
    std::function<void()> viewer_files;
    // Poll of the user's stop file with the cycle number (in/out); Check_Stop_Request
    // of the program's body when not given.
    std::function<void(int& cycle)> stop_request;
    // The first agreement factor of the cycle's listing that is not a finite number, as
    // the listing names it ("Rwp of pattern 1"); empty when every one is finite.
    std::function<std::string()> non_finite_agreement;
};

// Runs the cycles of one refinement; IERR_CYCLE becomes 1 on an abnormal end (strong
// divergence, vanishing diagonal), after which the end-of-run report is skipped.
void Refinement_Cycles(int& IERR_CYCLE, int& nrefpar, const Cycle_Calculations& calc);

}  // namespace korvane
