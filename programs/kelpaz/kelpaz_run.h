#pragma once
// Kelpaz: the constant-wavelength single-peak fit of the pattern shown, over the fitted
// range of Peak_Fit_Setup, from the parameter vector the set-up built. It writes the
// listing (base + "_pf.out"), on request the kind-8 resolution rows (base + "_pf.irf"),
// the fitted peak file and, with individual peaks, "kelpaz_obscalc.xyy".
#include <functional>
#include <string>

#include "patterns/diffraction_pattern.h"
#include "zentrel/prf_profile.h"

namespace kelpaz {

// status 1 when the fitted range cannot be used (it must name the fitted peak file) or
// the work arrays could not be made, each after its own message box; 2
// (zentrel::Fit_File_Status) when the listing or the resolution file cannot be opened;
// otherwise left alone.
void Run_Kelpaz(zentrel::Prf_Profile& profile, odx::Diffraction_Pattern& pattern, int& status);
// The final parameters with standard deviations, into the Info Window.
void Write_Cw_Fit_Report();

// Brent's root of fn in [a, b]; bracketed false when fn(a) and fn(b) share a strict sign.
float Find_Root_Brent(const std::function<float(float)>& fn, float a, float b, float tol, bool& bracketed);

// The chi-square and the name of the fitted peak file of the last run.
inline float Last_Chi2 = 0.0f;
inline std::string Last_Pik_File;

}  // namespace kelpaz
