#pragma once
// Reader of the profile files that Zentrel plots: the engine's standard layouts (points
// then reflections, or reflections on the point lines), the fit output of a
// constant-wavelength peak fit (.kpf), the anomalous-difference profile, the
// single-crystal intensity file and the pair-distribution file.
#include <string>
#include <string_view>

#include "patterns/diffraction_pattern.h"
#include "zentrel/prf_profile.h"

namespace zentrel {

// Reads the file into a cleared pattern and profile. ierr 0 when read, -1 when not; on
// failure message holds the reason (it is not touched otherwise). Never shows anything.
void Read_Prf_File(std::string_view file_name, odx::Diffraction_Pattern& pattern, Prf_Profile& profile, int& ierr,
                   std::string& message);

// Instrument shift of a 2theta value (degrees): glb1 + glb8 cos(x/2) + glb9 sin(x/2).
float Prf_Shift_2Theta(float x, float glb1, float glb8, float glb9);
// The zero shift glb1 alone for a time-of-flight value, the 2theta formula otherwise.
float Prf_Shift_Tof(float x, float glb1, float glb8, float glb9, bool tof);

// Working storage of the reader that lives from one call to the next: the code phase
// with which the standard layout packs its codes.
inline int Prf_Current_Code_Phase = 1;

}  // namespace zentrel
