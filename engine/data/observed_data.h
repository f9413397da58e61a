#pragma once
// The observed pattern of each powder pattern: what the readers leave per pattern
// besides the point columns (state/pattern_point_arrays.h) and the range values of
// the control file (Thmin, Step, Thmax of state/pattern_records.h), the reader state
// kept from one pattern to the next, and the reader's entry point.
#include <array>
#include <string>

#include "state/run_flags.h"

namespace korvane {

struct Observed_Pattern {
    int NPTS = 0;               // points read
    int Constant_Step = 1;      // 1: points at Thmin + (i-1)*Step; 0: x given point by point
    float Variance_Scale = 1.0f;  // turns an intensity into its variance: |y / IWW| * scale
    float Ymax = 0.0f;          // largest observed intensity
    float Tsample = 0.0f;       // sample temperature (K), 0 when the file gives none
    int Numor = 0;              // run number, where the format gives one
};
// Pattern n is Observed_Patterns[n-1].
inline std::array<Observed_Pattern, Max_Patterns> Observed_Patterns{};
// The points of pattern p are equally spaced; its largest observed intensity.
inline bool CONSTANT_STEP(int p) { return Observed_Patterns[static_cast<std::size_t>(p - 1)].Constant_Step == 1; }
inline float& YOBS_MAX(int p) { return Observed_Patterns[static_cast<std::size_t>(p - 1)].Ymax; }

// Reader state kept from call to call.
inline bool Data_File_Open = false;  // unit 4 holds the next pattern's bank
inline int Bank_Number = 0;          // bank or data-set number of the summary record
inline int Data_Line_Count = 0;      // lines of the data file read so far
inline float fac_y = 1.0f;           // multiplier of intensities and standard deviations
inline int Interpol = 0;             // X, Y, sigma: 1 interpolate onto StepIn, 2 given at StepIn
inline float StepIn = 0.0f;          // X, Y, sigma: the constant step of the INTER record
inline bool Ralf_Binning = false;    // multi-bank time of flight: once set, kept
inline std::string Tof_Instrument_Name;  // multi-bank time of flight: "Instrument:" line

// Reads the observed pattern of pattern n (1 to NPATT) from its data file in the
// format of the pattern's Ins code, or stops the program with a message.
void Read_Profile_Data(int n);

// Back to the program-start state of the reader (closes a data file left open).
void Reset_Observed_Data_Reader();

}  // namespace korvane
