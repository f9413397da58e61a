#pragma once
// Third stretch of the run set-up: per pattern the low-angle scale note, the background
// points with the points that excluded regions fix, the excluded regions, and the
// scattering factors or lengths supplied in the control file (prepared here: lower-case
// X-ray symbols, coefficients from the X-ray table, zeroed coefficients of lengths and
// zeroed anomalous terms of electron factors).
//
// Called by the set-up driver once per run at its step 4, after the cycle controls
// (setup_output_options.h), with the X-ray flags of the patterns set (setup_run_header.h).
namespace korvane {

void Write_Background_And_Scattering();

// The pieces, in the order the stretch writes them.
void Write_Low_Angle_Scale_Note(int n);
void Write_Background_Points_And_Regions(int n);
void Write_Scattering_Factors(int n);

}  // namespace korvane
