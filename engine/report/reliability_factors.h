#pragma once
// Profile agreement of a pattern: the sums over its points, the R factors, chi-square,
// Durbin-Watson statistic, deviance and the serial-correlation factor Scor, for all
// points outside the excluded regions (set A) and for those among them that carry
// Bragg contributions (set B); and their per-cycle listing.
#include <array>
#include <span>
#include <string>
#include <vector>

#include "profiles/contributing_reflections.h"

namespace korvane {

// Sums over the points of one point set.
struct Reliability_Sums {
    double SumYdif = 0.0;      // sum |Y - Yc|
    double SumYobs = 0.0;      // sum Y
    double SumYcal = 0.0;      // sum Yc
    double SumwYobsSQ = 0.0;   // sum Y^2/var
    double Residual = 0.0;     // sum (Y - Yc)^2/var
    double SumYnet = 0.0;      // sum (Y - B)
    double SumwYnetSQ = 0.0;   // sum (Y - B)^2/var
    double Deviance_Sum = 0.0; // sum Y ln|Y/Yc| - (Y - Yc)
    double Inverse_Sum = 0.0;  // sum 1/Yc
    double DW_Numerator = 0.0; // sum (e_i - e_previous)^2
};

// Results of one point set (R factors in per cent).
struct Reliability_Results {
    Reliability_Sums Sums;
    int N = 0;               // points of the set
    int N_Minus_P = 0;       // N - P' (signed, as listed)
    double f = 0.0;          // |N - P'|
    double Rp = 0.0, Rwp = 0.0, Rp_Net = 0.0, Rwp_Net = 0.0;
    double Rexp = 0.0, Rexp_Net = 0.0;
    double Chi2 = 0.0, Chi2_Net = 0.0;
    double DW = 0.0, DW_Exp = 0.0;
    double Deviance = 0.0, Dev_Star = 0.0;
    double GoF_Index = 0.0;  // sqrt(Residual/N)
    double N_Sigma = 0.0;    // (Chi2 - 1) sqrt(f/2)
};

// One pattern's agreement: set A (index 0) and set B (index 1), and Scor.
struct Pattern_Reliability {
    std::array<Reliability_Results, 2> Set;
    double Scor = 0.0;
    bool Scor_Computed = false;
};

// The points of a pattern as the factors see them (all spans of NPTS entries).
struct Reliability_Points {
    std::span<const float> Y;     // observed
    std::span<const float> VAR;   // variance
    std::span<const float> YC;    // calculated Bragg part
    std::span<const float> BK;    // background at the point
    std::span<const char> Bragg;  // nonzero when a reflection contributes
    std::span<const char> Excluded;
};

// Exclusion flag per point (NPTS entries): point n is excluded when low <= n <= high
// for the point numbers of the bounds of some region.
std::vector<char> Excluded_Point_Flags(const Point_Grid& grid, int npts, std::span<const Excluded_Region> regions);

// Bragg flag from the contributing-reflection code of each point: 0 and MaxREFLX mean none.
std::vector<char> Bragg_Point_Flags(std::span<const int> kr, int max_reflx);

// Sums of both point sets and the results Rp, Rwp (plain and net), DW and Deviance.
void Serial_Correlation_Sums(const Reliability_Points& pts, Pattern_Reliability& rel);

// Serial-correlation factor over the Bragg points from the second point on.
double Serial_Correlation_Scor(const Reliability_Points& pts, double residual_b);

// The factor of one pattern in a cycle: the sums and plain results of both sets; on the
// last cycle (cycle = ncy) or on the final pass (pass code 123) also Scor, written to
// the summary and detailed-listing units (a unit below 0 is not written).
void Serial_Correlation_Factor(const Reliability_Points& pts, int cycle, int pass_code, int ncy,
                               Pattern_Reliability& rel, int out_unit, int sum_unit);

// f, Rexp, Chi2, DW-exp, Dev*, GoF-index and N-sigma of both sets, given N_A, N_B and
// P' (refined parameters div patterns).
void Pattern_Agreement_Stats(Pattern_Reliability& rel, int n_a, int n_b, int p_prime);

// Where the listing goes; a unit below 0 is not written.
struct Reliability_Listing_Units {
    int Out = -1;  // detailed listing
    int Sum = -1;  // summary
    int Rpa = -1;  // summary archive
};

struct Reliability_Listing_Context {
    int Pattern = 1;
    int Cycle = 1;
    int NCY = 1;
    float Condition = 0.0f;
    std::string Refinement_Kind;  // text of the pattern's refinement kind
};

// Lines of the Scor report: the summary line and the detailed-listing lines.
std::string Scor_Summary_Line(double scor);
std::vector<std::string> Scor_Listing_Lines(double scor);

// The lines of the per-cycle listing of both point sets, by destination.
struct Reliability_Listing {
    std::vector<std::string> Out, Sum, Rpa;
    // Run log: R factors and expected values of set A, then (after the line
    // " Conventional Rietveld R-factors for Pattern:" with the pattern) its net factors.
    std::vector<std::string> Log;
};
Reliability_Listing Reliability_Listing_Lines(const Pattern_Reliability& rel, const Reliability_Listing_Context& ctx,
                                              bool detail, bool summary, bool archive);

// Writes the per-cycle listing of both point sets (detailed listing when units.Out >= 0,
// summary when units.Sum >= 0, archive when units.Rpa >= 0 and the summary is written)
// and its run-log lines.
void Write_Reliability_Factors(const Pattern_Reliability& rel, const Reliability_Listing_Context& ctx,
                               const Reliability_Listing_Units& units);

// Agreement of every pattern, kept for the end-of-run report (pattern p is element p-1).
inline std::vector<Pattern_Reliability> Pattern_Reliabilities;

}  // namespace korvane
