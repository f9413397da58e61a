#pragma once
// The state that one run of a control file leaves behind in the process (the observed
// patterns and their counts, the reflection counts and intensity-file summaries, the
// cycle's and the report's tables, the set-up flags and caches of the kernels, the
// workspaces), back to what a fresh process holds, so that a run after another one in
// the same process (korvwin's jobs, a series) writes what it writes alone.
namespace korvane {

void Reset_To_Fresh_Run_State();

}  // namespace korvane
