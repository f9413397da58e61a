#pragma once
// Detector calibration of the powder instruments: the angular position of every
// detector, the efficiency of every cell and the cells that take part. One file format
// per instrument (PWA, PWC, LQA, PWD).
#include <string>
#include <vector>

#include "math/matrix.h"

namespace odx {

struct Detector_Calibration_Type {
    std::string Instrument;        // "PWA", "PWC", "LQA" or "PWD"
    int N_Detectors = 0;
    int N_Cells = 0;               // cells of each detector
    std::vector<float> Positions;  // N_Detectors: the angle of each detector
    Matrix<float> Efficiencies;    // (N_Cells, N_Detectors), cell first
    Matrix<bool> Active;           // (N_Cells, N_Detectors)

    // The arrays under the names the conversion of runs into patterns uses.
    std::vector<float>& positions() { return Positions; }
    Matrix<float>& efficiencies() { return Efficiencies; }
    Matrix<bool>& active() { return Active; }
};

// The name the conversion of runs into a pattern uses for the same record.
using Calibration_Type = Detector_Calibration_Type;

// Cells of the last PWD calibration in order of increasing position (numbers from 1).
inline std::vector<int> Cell_Order;
inline std::vector<int>& Calibration_Order = Cell_Order;

// Chooses the format by the instrument code (case ignored). Errors through the numor
// module's state.
void Read_Calibration_File(const std::string& file, const std::string& instrument,
                           Detector_Calibration_Type& calibration);
void Read_PWA_Calibration(const std::string& file, Detector_Calibration_Type& calibration);
void Read_PWC_Calibration(const std::string& file, Detector_Calibration_Type& calibration);
void Read_LQA_Calibration(const std::string& file, Detector_Calibration_Type& calibration);
void Read_PWD_Calibration(const std::string& file, Detector_Calibration_Type& calibration);

}  // namespace odx
