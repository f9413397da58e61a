#pragma once
// Work on a loaded pattern: background from points or a polynomial, background estimate,
// peak width, merging on a common grid, and the correction of isolated spikes.
#include <optional>
#include <span>
#include <string_view>

#include "patterns/diffraction_pattern.h"

namespace odx {

// Background points (x, y per line) from a file, applied by mode "POL" (the first column
// holds polynomial coefficients, scale 50) or "INT" (linear interpolation).
void Read_Background_File(std::string_view filename, std::string_view mode, Diffraction_Pattern& pattern);
// Linear interpolation of the n points into the existing background; xb and yb need room
// for n + 1 elements (the pair (xmax, yb(n)) may be appended).
void Set_Background_Interpolation(Diffraction_Pattern& pattern, std::span<float> yb, std::span<float> xb, int n);
// background(i) = sum of c(j) t^(j-1) with t = x(i)/scale - 1; the array is made anew.
void Set_Background_Polynomial(Diffraction_Pattern& pattern, float scale, std::span<const float> c, int n);

// Full width at half maximum of the peak at x; -1 on failure. window: half-width of the
// search on each side (0.5 when absent).
float Pattern_FWHM(const Diffraction_Pattern& pattern, float x, float height, float background,
                   std::optional<float> window = std::nullopt);

// Mean of the active patterns among the first n on the finest common grid, each scaled to
// the maximum intensity normalisation (the largest ymax when absent).
void Merge_Diffraction_Patterns(std::span<const Diffraction_Pattern> patterns, int n, std::span<const bool> active,
                                Diffraction_Pattern& merged, std::optional<float> normalisation = std::nullopt);

// Clipped iterative smoothing under the observed intensities between x_low and x_high.
void Estimate_Background(Diffraction_Pattern& pattern, int iterations, int half_window,
                         std::optional<float> x_low = std::nullopt, std::optional<float> x_high = std::nullopt);

// Replaces isolated spikes by the mean of their neighbours; with report, writes
// NoisyPoints.inf in the current directory.
void Correct_Noisy_Points(Diffraction_Pattern& pattern, int& n_noisy, bool report = false);

}  // namespace odx
