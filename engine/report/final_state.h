#pragma once
// Read access to the final state of a pattern for the end-of-run report and the
// pattern files: points, background and reflection counts.
#include <vector>

#include "profiles/background.h"
#include "report/final_intensities.h"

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

// The final apportioning's view of pattern p: spans into the point columns, the
// background at each point, the excluded regions and the reflections of the list.
struct Final_Pattern_Data {
    std::vector<float> Background;
    std::vector<Excluded_Region> Excluded;
    std::vector<Bragg_Reflection> Reflections;
    std::vector<float> Magnetic;  // magnetic squared structure factor per reflection
    Final_Pattern View;
};
// Built in place: the view points into the record's own vectors.
void Build_Final_Pattern(int p, Final_Pattern_Data& d);

// Profile code, kind and slots of phase ph in pattern p.
Bragg_Phase Final_Bragg_Phase(int p, int ph);

}  // namespace korvane
