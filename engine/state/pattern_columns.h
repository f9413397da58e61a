#pragma once
// Removing and adding the column of one pattern in the per-pattern dynamic arrays
// (the reflection-list and point arrays; not WGHT, Code_ph, Mhv or the parameter
// arrays), keeping the data of the other patterns. NPATT is not changed: the caller
// sets the new count after the call. Neither gives a result: a caller that must know
// whether the change happened checks the limits before, or the arrays' columns after. The control-file editor's tools call
// these; the run drivers never do.
namespace korvane {

// Most patterns a build keeps: 80, or 7 in the control-file editor and the converter.
inline int Pattern_Limit = 80;

// Removes the column of pattern n (1 <= n <= NPATT); later columns move down by one.
// A refusal or failure writes one run-log line and leaves the arrays as they were.
void Decrease_Patterns(int n);
// Adds a column after the last one (its values are zero until the caller fills them).
void Increase_Patterns();

}  // namespace korvane
