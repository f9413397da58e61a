#pragma once
// Read access to the final state of a pattern for the end-of-run report and the
// pattern files: points, background and reflection counts.
#include "profiles/background.h"

namespace korvane {

// Points of pattern p (1-based).
int Pattern_Points(int p);

// The background model of pattern p over its stored background column.
Background_Pattern Pattern_Background(int p);

// Background of pattern p at point i (both 1-based).
float Pattern_Background_At_Point(int i, int p);

// Reflections of pattern p: the counts of the phases that contribute to it.
int Pattern_Reflections(int p);

// Reflections of pattern p over all 16 phase slots.
int Pattern_Reflections_All_Slots(int p);

// Sum of Nvk over the phases of the run.
int Total_Propagation_Vectors();

// True when x lies in an excluded region of pattern p (both ends included).
bool In_Excluded_Region(int p, float x);

}  // namespace korvane
