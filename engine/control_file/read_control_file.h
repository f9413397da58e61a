#pragma once
// Reading of a whole control file (.pcr) open on unit 1 into the run's records.
#include <optional>

namespace korvane {

// Reads the control file open on unit 1. plot_request 1 (the windowed single run) makes
// pattern 1 the plotted one when no pattern has Ls2 = 4. No result: FindFMT_Status is 0
// on success, otherwise FindFMT_Message_Lines explain the failure.
void Read_Control_File(std::optional<int> plot_request = std::nullopt);

// The control-file editor's rule for a pattern with a resolution file: each of Thmin,
// Step, Thmax, PSD and Sent0 becomes the larger of the control file's value and the
// resolution file's. Off in the engine, where the resolution file's range holds.
inline bool Range_Takes_Larger_Of_Resolution = false;

// Second half of the reading: the number of refined parameters, the pattern blocks,
// every phase in order, and the closing sections (limits, search and single-crystal
// lines, linear restraints).
void Read_Pattern_And_Phase_Blocks();

}  // namespace korvane
