#pragma once
// The parameter vectors of the two embedded fits, built from the fit state as the
// set-up dialogs leave it on OK: background table, wavelengths, global and asymmetry
// values, the peaks and their refinement flags, and the parameter names.
namespace zentrel {

struct Fit_Peak_Record;

// Constant wavelength: error true (message shown) when no background or no peak is
// picked. Parameters 1-9 global, 9+j background, four per used peak.
void Setup_Cw_Fit_Parameters(bool& error);
void Name_Cw_Parameters(int n_background, int n_peaks);
// The steps of the set-up for a dialog around them: the checks of the picked tables
// (false with the message shown), the starting integrated intensity of a peak, and the
// vector with its flags and names from Peak_Fit_Setup, Picked_Background and Fit_Peaks.
bool Cw_Fit_Checks();
float Cw_Start_Intensity(const Fit_Peak_Record& p);
void Build_Cw_Parameter_Vector();

// Time of flight: status 0 ready, -1 on an error message. Parameters 1-6 global, 6+j
// background, six per used peak.
void Setup_Tof_Fit_Parameters(int& status);
void Name_Tof_Parameters(int n_background, int n_peaks);
// Its steps for the dialog: the checks and the starting values (background table,
// auto-search width estimate, background flags on, starting alpha and beta), status 0 or
// -1 with the message shown; then the vector with its flags and names.
void Prepare_Tof_Fit(int& status);
// The two halves of Prepare_Tof_Fit: the checks (status 0, or -1 with the message shown),
// then the starting values. The dialog shows the cycles and the d-to-TOF coefficient
// between them, so that its field holds the coefficient from before the auto-search's
// estimate.
void Tof_Fit_Checks(int& status);
void Tof_Fit_Starting_Values();
void Build_Tof_Parameter_Vector();

// The background table rebuilt from the range ends and every other picked peak, when
// only the background line (two points or fewer) was drawn.
void Rebuild_Background_From_Peaks();

}  // namespace zentrel
