#pragma once
// The peak-fit input file (.pik): the starting model of one embedded peak fit, in a
// constant-wavelength variant (x in degrees 2-theta, Kelpaz) and a time-of-flight
// variant (x in microseconds, Tolvane). The fits write it back with their results.
#include <string>
#include <string_view>

namespace zentrel {

// Fills Peak_Fit_Setup, Picked_Background, Fit_Peaks, the count of Picked_Peaks and
// the options of Fit_Conditions. error becomes true on a failure (shown through
// Show_Zentrel_Error) and is left alone on success.
void Read_Pik_File(std::string_view file_name, bool& error);
// The next line of the unit whose first character, once left-adjusted, is not "!": read
// into 150 characters and left-adjusted; ok false at the end of the file.
void Read_Pik_Line(int unit, std::string& line, bool& ok);
// The line of the last failed read (0 when the file could not be opened).
inline long long Pik_Error_Line = 0;
// Whether the last file read was the constant-wavelength variant.
inline bool Pik_File_Is_Cw = true;
// Why the last fitted peak file could not be opened (blank when it was written).
inline std::string Pik_Write_Error;

// The constant-wavelength fitted file is named after its range, x_init to x_fin, in tenths
// of a degree (whole units when the last background point lies beyond 180): each end in
// four digits. False for a range that cannot give such a name.
bool Cw_Pik_Name_Fields(float x_init, float x_fin, float last_background_x, int& first, int& last);
inline constexpr std::string_view Cw_Range_Text = "the ends of the fitted range must lie between 0 and 9999 degrees!";

// Writers from the fitted state; file_name names the pattern file behind the fit. They
// return the name of the file written (blank when it could not be created).
std::string Write_Cw_Pik_File(float chi2, std::string_view file_name, std::string_view title);
std::string Write_Tof_Pik_File(float chi2, std::string_view file_name, std::string_view title);

}  // namespace zentrel
