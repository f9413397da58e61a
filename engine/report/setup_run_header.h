#pragma once
// First stretch of the run set-up: the reference tables, the normal form of the codes,
// the data-file lines and, pattern by pattern, the auxiliary files (numerical peak
// shape, intensity corrections) and the conditions of the pattern (radiation,
// geometry, abscissa, counts, orientation, weights, background, peak shape).
//
// Called by the set-up driver at its first two steps, in this order:
//   Setup_Run_Start();                  step 1
//   for n = 1..NPATT: Write_Pattern_Conditions(n);     step 2
//   Write_Search_Job_Line(2);           step 2, after the pattern loop (Cry = 2)
// and Write_Search_Job_Line(3) at step 3 right after the linear restraints (Cry = 3).
// The stops (unreadable files, too many shape points, invalid Job, a search without
// parameters) go through Stop_Warning with the stop flag set.

#include "profiles/peak_shapes.h"
#include "state/setup_state.h"

namespace korvane {

// Resets the set-up state of the last run (Reset_Setup_State), fills the chemical,
// anomalous, X-ray and magnetic form-factor tables, decodes and
// re-encodes the codes, writes the data-file line of every pattern to .out and .sum
// and the title to .sum.
void Setup_Run_Start();

// The data-file lines and the .sum title only (the listing part of Setup_Run_Start).
void Write_Data_File_Lines();

// Reads the numerical peak shape (first pattern with Npr = 8) and the .cor table of
// pattern n, sets its X-ray and special-background flags and lists its conditions.
void Write_Pattern_Conditions(int n);

// The line of a global-optimisation job: kind 2 Monte Carlo (Cry = 2), kind 3
// simulated annealing (Cry = 3); nothing for another Cry. Nre = 0 stops the run.
void Write_Search_Job_Line(int kind);

// The .cor table of pattern n (Cor 1 or 2) from the open unit 25, after its title line.
void Read_Intensity_Correction_Table(int n);
// The numerical peak shape from the open unit 24; false when it holds too many points.
bool Read_Numerical_Peak_Shape();
// The shape read as the profile routine's table: the abscissae z = x(b), one column per
// header value v(j) (the peak position the column holds) and its values p(b, j).
Numerical_Profile_Type Numerical_Profile_Of(const Numerical_Peak_Shape& s);

// The numerical profile of the run (code 8), made from the shape when it is read.
inline Numerical_Profile_Type Numerical_Profile{};
// The table the profile routines of code 8 interpolate: null until the shape of this
// run is read.
inline const Numerical_Profile_Type* Run_Numerical_Profile() {
    return Numerical_Shape.Read ? &Numerical_Profile : nullptr;
}

}  // namespace korvane
