#pragma once
// The calculations of the least-squares cycles over the run state: reflection order,
// background, reflection profiles with structure factors and their derivatives, the
// calculated points with the normal equations, the agreement of every pattern and the
// update of the refined values.
#include <span>

#include "cycles/refinement_cycles.h"

namespace korvane {

// The reflections of pattern (1-based) with npts points at the current values, merged by
// position when the run has several phases, and the run of consecutive reflections that
// reach every point packed into KR; lists the reflections and points on request and stops
// the run on excessive overlap, no reflection, or invalid asymmetry or orientation use.
void Order_Contributing_Reflections(int pattern, int npts);

// Sizes the per-reflection work of every pattern for the run just set up.
void Prepare_Cycle_Calculations();

// The calls that Refinement_Cycles runs (stop request: the program's own poll).
Cycle_Calculations Engine_Cycle_Calculations();

// The derivatives of the calculated intensity of the point of pattern n (1-based) that
// the point call computed last, by parameter number (parameter m at [m-1]).
std::span<const float> Last_Point_Derivatives(int n);

// Orderings of the reflections of pattern n (1-based) made in full (positions and
// widths calculated, the list sorted, the runs of every point built) since the set-up:
// an ordering from the same positions and widths as the last one reuses it.
int Full_Reflection_Orderings(int n);
// Off: every ordering is made in full (the reuse checked against it).
inline bool Reuse_Reflection_Orderings = true;
// Off: the reflection pass without derivatives makes every reflection again, also those
// that the ordering pass made from the same values (the reuse checked against it).
inline bool Reuse_Ordered_Reflections = true;
// Reflections of pattern n (1-based) that a reflection pass took from the ordering pass
// before it since the set-up.
int Ordered_Reflections_Taken(int n);
// Off: every reflection without derivatives has its profile made again, also when the
// values it is made from are bitwise those of the last one (the reuse checked against it).
inline bool Reuse_Kept_Profiles = true;
// Reflection profiles of pattern n (1-based) taken from the last calculation since the
// set-up (an atom move keeps them all).
int Kept_Profiles_Taken(int n);

// Peaks of codes 7 and 12 of pattern n (1-based) whose shape was new to their reflection
// since the set-up, one per reflection and calculation: none of the values kept at the
// points serves such a peak.
int Peak_Shapes_Made(int n);
// Off: the points of a calculation without derivatives are always taken point by point
// (the reflection-by-reflection sums checked against them).
inline bool Reflection_Major_Points = true;
// Off: the points of a calculation with derivatives are always taken point by point
// (the reflection-by-reflection sums checked against them).
inline bool Reflection_Major_Derivatives = true;

// The peak of reflection j of pattern n (both 1-based) at point i, as the last
// calculation prepared it, without scale and structure factor: asymmetry factor x
// intensity factor REFS(j,3) x profile value x CORR(j), the tails not cut at Wdt.
// Constant-wavelength patterns; 0 for a reflection not prepared.
float Reflection_Contribution_At_Point(int i, int j, int n);
// The same for a time-of-flight pattern: REFS(j,3) x profile value x CORR(j) for the
// profiles 9, 10 and 13 (peaks without asymmetry factor), 0 for any other profile.
float TOF_Reflection_Value(int i, int j, int n);

// Refreshes the cell records of every phase from its refined metric slots.
void Refresh_Phase_Cells();

}  // namespace korvane
