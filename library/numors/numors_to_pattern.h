#pragma once
// Runs of the powder instruments turned into one diffraction pattern: the runs of the
// position-sensitive detectors (PWB, PWD) summed cell by cell, the scans of the PWA
// detector bank and the nine banks of LQA merged on a regular grid through cubic
// splines, and the dispatcher by the instrument of the first active run.
#include <optional>
#include <vector>

#include "numors/calibration_files.h"
#include "numors/numor_records.h"
#include "patterns/diffraction_pattern.h"

namespace odx {

// Optional arguments of the conversions. The two switches act by their presence.
struct Numor_Pattern_Options {
    std::optional<float> norm;  // >= 0: monitor to normalise to; < 0: minus the counting time
    std::optional<int> lqa_bank;  // LQA: the one bank to use
    const Detector_Calibration_Type* calibration = nullptr;
    bool use_angles = false;  // x from the calibrated cell positions
    bool use_order = false;   // cells in the order of their calibrated positions
};

// Sums the first frame of the active runs among the first n into sum; all must share
// wavelength and scan start within 0.1.
void Sum_Powder_Numors(const std::vector<Powder_Numor_Type>& numors, int n, const std::vector<bool>& active,
                       Powder_Numor_Type& sum, const Detector_Calibration_Type* calibration = nullptr);

// One PWB or PWD run (first frame) as a pattern of ncells points.
void Powder_Numor_To_Pattern(const Powder_Numor_Type& numor, Diffraction_Pattern& pattern,
                             const Numor_Pattern_Options& options = {});

// PWA: every detector's scan of every active run splined onto one grid, points the mean
// of the curves that cover them.
void Add_Numors_PWA(const std::vector<Powder_Numor_Type>& numors, int n, const std::vector<bool>& active,
                    Diffraction_Pattern& pattern, std::optional<float> norm = std::nullopt,
                    const Detector_Calibration_Type* calibration = nullptr);

// LQA: the 64 cells of each of the nine banks of every active run on a 0.125 degree grid.
void Add_Numors_LQA(const std::vector<Powder_Numor_Type>& numors, int n, const std::vector<bool>& active,
                    Diffraction_Pattern& pattern, std::optional<float> norm = std::nullopt,
                    std::optional<int> bank = std::nullopt, const Detector_Calibration_Type* calibration = nullptr);

// The active runs of the list as one pattern, titled with the run range.
void Powder_Numors_To_Pattern(const std::vector<Powder_Numor_Type>& numors, int n, const std::vector<bool>& active,
                              Diffraction_Pattern& pattern, const Numor_Pattern_Options& options = {});

}  // namespace odx
