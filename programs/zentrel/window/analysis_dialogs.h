#pragma once
// The analysis commands of the root window's Calculations menu: smoothing, sums and
// averages, differences, the automatic peak and background searches, and the embedded
// single-peak fits (the constant-wavelength set-up dialog, then Kelpaz; Tolvane for time
// of flight). They run the window-free routines of the analysis on the user's choices.

#include <string>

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

// The automatic detection of the fit's starting peaks is off again: when its menu item has
// the check mark, the mark and the check box 40194 of the current dialog are cleared.
void Clear_Fit_Auto_Detection();

// The constant-wavelength set-up (dialog 170): error false when the parameter vector is
// ready for the fit, true when it failed or was cancelled.
void Setup_Cw_Fit(bool& error);

// Smoothing of slot 1 or of all profiles (dialog 140): five-point polynomial (40090) and
// Fourier (40020). Errors are shown by the dialogs.
void Smooth_Polynomial_Dialog();
void Smooth_Fourier_Dialog();
// Sum (mode 0) or average (mode 1) of the profiles ticked in dialog 141, and the
// difference of the two chosen in dialog 139, as a new profile: ierr 0, or -1 with
// "Cancelled" or the reason.
void Sum_Average_Profiles(int mode, int& ierr, std::string& message);
void Difference_Profiles(int& ierr, std::string& message);
// Shifts and factors per profile (dialog 159): ends with ierr -1 and "Cancelled" when
// closed, or with the reason. The efficiency correction from a file the user chooses:
// ierr 0 (also when the choice is cancelled), or -1 with the reason.
void Shift_Multiply_Dialog(int& ierr, std::string& message);
void Efficiency_Correction(int& ierr, std::string& message);
// The automatic searches on profile 1 within the plotted x range, after their condition
// dialogs (148, or 149 for the background): ierr 0, or -1 with "Cancelled" or the
// search's message. The placing of the fit's starting peaks shows its own messages.
void Auto_Search_Peaks(int& ierr, std::string& message);
void Auto_Search_Satellites(int& ierr, std::string& message);
void Auto_Search_Background(int& ierr, std::string& message);
void Auto_Search_Fit_Peaks();

// Command 40002: the file chosen (overwrite asked) and the points written; error false and
// the file's name on success, "Cancelled" when the user withdrew.
void Save_Background_Points(bool& error, std::string& message);

// The picked peaks of profile 1 in one of the formats "FreeFormat", "DicvolFormat",
// "ItoFormat", "TreorFormat", "kvexaFormat": the program's parameter dialog, the file
// chosen (overwrite asked) and written. ierr 0 with the file's name in message (and in
// file_name for the four program formats), or -1 with the failure ("Cancelled" when the
// user withdrew).
void Write_Peak_File(const std::string& format, int& ierr, std::string& message, std::string* file_name = nullptr);

}  // namespace zentrel
