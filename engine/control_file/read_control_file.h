#pragma once
// Reading of a whole control file (.pcr) open on unit 1 into the run's records.
#include <optional>

namespace korvane {

// Reads the control file open on unit 1. plot_request 1 (the windowed single run) makes
// pattern 1 the plotted one when no pattern has Ls2 = 4. No result: FindFMT_Status is 0
// on success, otherwise FindFMT_Message_Lines explain the failure.
void Read_Control_File(std::optional<int> plot_request = std::nullopt);

// Second half of the reading: the number of refined parameters, the pattern blocks,
// every phase in order, and the closing sections (limits, search and single-crystal
// lines, linear restraints).
void Read_Pattern_And_Phase_Blocks();

}  // namespace korvane
