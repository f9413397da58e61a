#pragma once
// Tolvane: the time-of-flight single-peak fit of the pattern shown, over the fitted range
// of Peak_Fit_Setup, from the parameter vector the set-up built. It writes the listing
// (base + "_pf.out") and the fitted peak file (base.pik, base_01.pik, ...).
#include <string>

#include "patterns/diffraction_pattern.h"
#include "zentrel/prf_profile.h"

namespace tolvane {

// status 0 after a completed fit, 1 when the work arrays could not be made (after its
// message box), 2 (zentrel::Fit_File_Status) when the listing cannot be opened.
void Run_Tolvane(zentrel::Prf_Profile& profile, odx::Diffraction_Pattern& pattern, int& status);
// The final parameters with standard deviations, into the Info Window.
void Write_Tof_Fit_Report();

inline float Last_Chi2 = 0.0f;
inline std::string Last_Pik_File;

}  // namespace tolvane
