#pragma once
// The analysis commands of the root window's Calculations menu: smoothing, sums and
// averages, differences, the automatic peak and background searches, and the embedded
// single-peak fits (the constant-wavelength set-up dialog, then Kelpaz; Tolvane for time
// of flight). They run the window-free routines of the analysis on the user's choices.

namespace zentrel {

// Runs the command when it is one of the analysis commands; false otherwise.
bool Analysis_Command(int id);
// The same for the shifts and factors, the efficiency correction, the saved background
// points and the peak files for indexing programs.
bool Profile_Files_Command(int id);

// The picked peaks and background points of the plot and those of the analysis are the
// same tables seen by the two sides: copied from the plot before an analysis command and
// back after it.
void Picks_To_Analysis();
void Picks_From_Analysis();

// The constant-wavelength set-up (dialog 170): error false when the parameter vector is
// ready for the fit, true when it failed or was cancelled.
void Setup_Cw_Fit(bool& error);

}  // namespace zentrel
