#pragma once
// Loading pattern files by name: one pattern through a mode keyword that names the
// format, or the banks of a multi-bank file into an array of patterns.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "patterns/diffraction_pattern.h"

namespace odx {

// Opens the file, records its name and directory, runs the reader that mode selects
// ("DEFAULT" when absent), completes kind, scattering variable, legends and instrument
// text, closes the file, and with want_sigma turns the variances into standard
// deviations. header goes to the XYSIGMA reader only.
void Load_Diffraction_Pattern(std::string_view filename, Diffraction_Pattern& pattern,
                              std::optional<std::string_view> mode = std::nullopt, std::string* header = nullptr,
                              bool want_sigma = false);

// Every bank of a multi-bank file (mode "ISIS") into patterns; on entry number_of_patterns
// is the largest number of banks accepted, on return the number read.
void Load_Multiple_Patterns(std::string_view filename, std::span<Diffraction_Pattern> patterns,
                            int& number_of_patterns, std::optional<std::string_view> mode = std::nullopt);
void Read_Multiple_Patterns(int unit, std::span<Diffraction_Pattern> patterns, int& number_of_patterns);

}  // namespace odx
