#pragma once
#include <string>
#include <vector>

namespace tolvane {

// tolvane <pattern file> <pik file> [format]: fits the time-of-flight pattern (for a
// multi-bank file, mode ISIS, its first bank) from the starting model of the .pik file.
// Returns the exit code.
int Tolvane_Main(const std::vector<std::string>& args);

}  // namespace tolvane
