#pragma once
// Least-squares fit of the nine X-ray coefficients A1 B1 .. A4 B4 C of
// f(s) = sum a_i exp(-b_i s^2) + c to a species' tabulated points, by a few steps of a
// variable-metric (Davidon-Fletcher-Powell) minimiser.
#include <array>
#include <span>

#include "state/pattern_records.h"

namespace korvane {

inline constexpr int Max_Fit_Points = 60;

// The points the reader kept for pattern pat (k = 1..59): argument s = sin(theta)/lambda
// and the scattering factor there.
inline float& Fit_Point_Argument(int k, int pat) { return Pattern_Records[pat - 1].Scattering_Pairs[k - 1][0]; }
inline float& Fit_Point_Value(int k, int pat) { return Pattern_Records[pat - 1].Scattering_Pairs[k - 1][1]; }

// ---- Work state of the fit (Fit_Point_Count is cleared by the run reset).
inline int Fit_Point_Count = 0;
inline std::array<float, Max_Fit_Points> Fit_Work_Values{};    // f at the points
inline std::array<float, Max_Fit_Points> Fit_Work_Squares{};   // s^2 at the points
inline std::array<float, 10> Fit_Parameters{};

// Fits species (1..16) of pattern (1..80) to the first point_count points that the
// reader kept for the pattern (s, f pairs) and stores values 1..10 of the species
// (A1 B1 A2 B2 A3 B3 A4 B4 C and f(0)). With fewer than nine points only the first
// min(N, 9) parameters are free; an odd count ends on a constant term. Three
// variable-metric steps from (1, 2, .., 9) are followed by damped Gauss-Newton steps
// to convergence, so that the coefficients reproduce the points.
void Fit_Form_Factor_Coefficients(int species, int point_count, int pattern);

// The same on explicit points; coefficients receives the ten values.
void Fit_Form_Factor_Points(std::span<const std::array<float, 2>> points, std::array<float, 10>& coefficients);

// Sum of squared residuals of the model at p over the points of the work state.
void Form_Factor_Fit_Residual(const std::array<float, 10>& p, float& F);
// Its exact gradient; entries beyond the free parameters are 0.
void Form_Factor_Fit_Gradient(const std::array<float, 10>& p, std::array<float, 10>& g);
// Iterations of the minimiser on the residual; stops early, keeping the current point,
// when a step of the method is undefined (no slope, no curvature).
void Minimise_Variable_Metric(std::array<float, 10>& p, int iterations, int n);

}  // namespace korvane
