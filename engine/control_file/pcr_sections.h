#pragma once
// The block readers of the control file, in reading order. Each reads its records over
// the shared cursor (pcr_lines.h) and returns at once with FindFMT_Status set on the
// first failure. Pattern numbers are 1-based, as in the file.
#include <array>
#include <string>
#include <string_view>

namespace korvane {

// The optional VARY and FIX lines after a pattern's instrument line or file block.
void Read_Vary_Line(int pattern);
// Single-crystal and Laue file block of a pattern (Uni = 10).
void Read_SX_File_Names(int pattern);
// Instrument lines, refinement control and range, background points, excluded regions
// and additional scattering factors of every pattern.
void Read_Pattern_Data_Sections();
// Number of refined parameters and the pattern blocks (zero shift, time-of-flight
// terms, microabsorption, additional backgrounds, background coefficients).
void Read_Pattern_Blocks();
// The resolution file of a pattern is read before the pattern's lines: which of Thmin,
// Step, Thmax, PSD and Sent0 of each pattern that file gave (the range line then takes
// the larger of the two values for these, its own value for the others).
inline std::array<std::array<bool, 5>, 80> Range_From_Resolution_File{};
// Limit lines, search or single-crystal lines and linear restraints after the phases.
void Read_Closing_Sections();
// The profile intensity file (.spr) of a simulated-annealing job.
void Read_Profile_Intensity_File(int pattern);

// The VARY and FIX words of a pattern: true when the stored line holds the word (and the
// line was read). The number after "back_", "eff_", "flux_", "abs_" comes back in n.
bool Vary_Has(int pattern, std::string_view word);
bool Fix_Has(int pattern, std::string_view word);
bool Vary_Number(int pattern, std::string_view word, int& n);
bool Fix_Number(int pattern, std::string_view word, int& n);

// Codes below 0.001 in absolute value (a free value) become 1.0.
void Refine_Code(float& code, float threshold = 0.001f);

// 1-based pattern, 1-based global parameter.
float& Global_Value(int pattern, int parameter);
float& Global_Code(int pattern, int parameter);

}  // namespace korvane
