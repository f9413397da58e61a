#pragma once
#include <string>
#include <vector>

namespace kelpaz {

// kelpaz <pattern file> <pik file> [format] [-irf] [-peaks]: fits the pattern from the
// starting model of the .pik file. Returns the exit code.
int Kelpaz_Main(const std::vector<std::string>& args);

}  // namespace kelpaz
