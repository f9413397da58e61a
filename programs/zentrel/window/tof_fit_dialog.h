#pragma once
// The time-of-flight fit set-up (dialog 178): the background table, the six global
// profile parameters and the peaks with their refinement flags, checked and edited
// before Tolvane runs, starting values optionally taken from a resolution file.

namespace zentrel {

// Status 0 when OK was pressed and the parameter vector is ready for the fit; -1 after an
// error message or Cancel.
void Setup_Tof_Fit(int& status);

}  // namespace zentrel
