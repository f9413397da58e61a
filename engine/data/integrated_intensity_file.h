#pragma once
// Integrated intensities (F^2 or F) of single crystals read from an intensity file: the
// file's own record format, the control line, orientation matrix and propagation
// vectors, the records stored downward from MaxREFLX, with the observed sums and the
// weighting scheme.
#include <array>

#include "state/phase_records.h"
#include "state/run_flags.h"

namespace korvane {

// Sums of the reflections of a phase in a pattern.
struct Intensity_File_Summary {
    int Count = 0;
    int Nobserv = 0;
    int Negative = 0;   // reflections with G < 0
    int Itype = 0, Ipow = 0, Iub = 0, Iext = 0, Inuc = 0;
    float Lambda = 0.0f, R1 = 0.0f, R2 = 0.0f;
    double SumF = 0, SumF2 = 0, SumF2w = 0, SumSig2 = 0;
    double SumR = 0, SumRw = 0;  // flipping ratios: sum R and sum (R/sigma)^2
    double MeanVariance = 0;
    std::array<double, 2> SumF_Split{}, SumF2_Split{}, SumF2w_Split{};  // IHKL 0 and not 0
    std::array<std::array<float, 3>, 3> UB{};
    // The sums under the names of the agreement routines.
    double SumFlip() const { return SumR; }
    double SumFlip2w() const { return SumRw; }
    double MeanVar() const { return MeanVariance; }
    double SumF_fund() const { return SumF_Split[0]; }
    double SumF_sat() const { return SumF_Split[1]; }
    double SumF2_fund() const { return SumF2_Split[0]; }
    double SumF2_sat() const { return SumF2_Split[1]; }
};
inline std::array<std::array<Intensity_File_Summary, Max_Patterns>, NPHT> Intensity_Summaries{};
// n of the observation test G >= n sigma, per phase and pattern.
inline std::array<std::array<float, Max_Patterns>, NPHT> Intensity_Sigma_Factor{};

// Reads the intensity file of phase in pattern (1-based).
void Read_Intensity_File(int pattern, int phase);

}  // namespace korvane
