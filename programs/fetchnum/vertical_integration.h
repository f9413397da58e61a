#pragma once
// PWC: the frames of the active numors re-binned onto one 2theta grid per vertical cell
// (image "pwc.bin") and a band of cells integrated, cone curvature corrected, into a
// powder pattern.
#include <array>
#include <optional>
#include <vector>

#include "numors/calibration_files.h"
#include "numors/numor_records.h"
#include "patterns/diffraction_pattern.h"

namespace fetchnum {

// Efficiencies and active cells (cell, detector), kept for the run: the last
// calibration given replaces them.
inline std::vector<float> Efficiency_Table(128 * 128, 1.0f);
inline std::vector<bool> Active_Cell_Table(128 * 128, true);

// Failures through the numor module's error state (reset at the start).
void Integrate_Vertical_Cells(const std::vector<odx::Powder_Numor_Type>& numors, int n, const std::vector<bool>& active,
                              const std::array<bool, 128>& excluded, odx::Diffraction_Pattern& pattern,
                              std::optional<float> monitor = std::nullopt, std::optional<float> percentage = std::nullopt,
                              const odx::Detector_Calibration_Type* calibration = nullptr);

}  // namespace fetchnum
