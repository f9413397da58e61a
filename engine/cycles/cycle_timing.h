#pragma once
// Wall-clock time of the parts of the least-squares cycles of the last run, for the
// benchmarks: reflections (structure factors and reflection profile parameters), points
// (profiles and derivatives), the normal-matrix build and the solution.
namespace korvane {

struct Cycle_Timing {
    double reflections = 0.0;
    double points = 0.0;  // the point loop less the normal-matrix build inside it
    double normal_matrix = 0.0;
    double solution = 0.0;
    int cycles = 0;
    double first_calculation = -1.0;  // reflections and points of the first calculation
};

inline Cycle_Timing Cycle_Times;

}  // namespace korvane
