#pragma once
// The listing side of the pattern data of the run set-up: the number of varied
// parameters, the header and global parameters of each pattern (zero point, refined
// wavelength, background polynomial, displacement), the sample temperature from a
// temperature file, the reading of the observed pattern with the corrections applied
// right after it (intensity-correction polynomial, Prf of unevenly stepped data, unit
// weights, variance correction from a weight file) and the range listing.
//
// Called by the set-up driver in its second pattern loop (step 6), for each powder
// pattern n, in this order:
//   Write_Varied_Parameter_Count(varied);          once, before the loop
//   Write_Pattern_Header(n); Write_Pattern_Global_Parameters(n);
//   (background and conversion listings)
//   Read_Observed_Pattern(n)  or the grid of a calculated pattern;
//   Read_Pattern_Temperature(n) when a temperature file is in use;
//   Write_Range_Listing(n);
namespace korvane {

void Write_Varied_Parameter_Count(int varied);
void Write_Pattern_Header(int n);
// Zero point, refined wavelength (both wavelengths take it), background polynomial
// (Nba 0 or -3) and the displacement lines of 2theta data.
void Write_Pattern_Global_Parameters(int n);

// The background-model block (Nba 1, -1, -4, -5 and the filtering window of -2), the
// d-spacing conversion lines of time-of-flight and energy data and the
// microabsorption lines; Write_Pattern_Global_Parameters calls them at their places.
void Write_Background_Model_Listing(int n);
void Write_Conversion_Listing(int n);
void Write_Microabsorption_Listing(int n);

// The temperature of pattern n from the series' temperature file, into its
// observed-pattern record; listed found or not found.
void Read_Pattern_Temperature(int n);

// Log line, the observed-data reader, then Correct_Observed_Points.
void Read_Observed_Pattern(int n);
// The corrections that follow the reading of pattern n.
void Correct_Observed_Points(int n);

// Variances of pattern n corrected from its weight file (or corr_var.wgt); left as
// they are, with warnings, when no usable file is found.
void Correct_Pattern_Variances(int n, int npts);
// The same step under the name the set-up's corrections give it.
inline void Read_Variance_Corrections(int n, int npts) { Correct_Pattern_Variances(n, npts); }

void Write_Range_Listing(int n);

}  // namespace korvane
