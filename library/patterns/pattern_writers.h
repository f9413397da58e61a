#pragma once
// Writers of one pattern, or of the points between xmin and xmax: free format with integer
// counts, the instrument counts format, and the XYSIGMA format that the XYSIGMA reader
// reads back. mask (when given, at least npts elements) marks excluded points.
#include <optional>
#include <span>
#include <string_view>

#include "patterns/diffraction_pattern.h"

namespace odx {

// The free and instrument formats replace excluded y values in the pattern by the mean of
// their nearest kept neighbours.
void Write_Pattern_Free_Format(std::string_view filename, Diffraction_Pattern& pattern,
                               std::optional<std::span<const bool>> mask = std::nullopt,
                               std::optional<float> xmin = std::nullopt, std::optional<float> xmax = std::nullopt);
void Write_Pattern_Instrument_Format(std::string_view filename, Diffraction_Pattern& pattern,
                                     std::optional<std::span<const bool>> mask = std::nullopt,
                                     std::optional<float> xmin = std::nullopt,
                                     std::optional<float> xmax = std::nullopt, bool with_sigma = false);
void Write_Pattern_XYSigma(std::string_view filename, const Diffraction_Pattern& pattern,
                           std::optional<std::span<const bool>> mask = std::nullopt,
                           std::optional<float> xmin = std::nullopt, std::optional<float> xmax = std::nullopt);

}  // namespace odx
