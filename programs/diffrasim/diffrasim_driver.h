#pragma once
// Console run of the powder-pattern calculator: one job file from the command line.
#include <string>
#include <vector>

namespace diffrasim {

// diffrasim <job file>           calculates the pattern of a .cfl or .cif job
// diffrasim -template [<name>]   writes the SrTiO3 example job
// Returns 0 after a calculation, 1 after an error that was shown.
int Diffrasim_Main(const std::vector<std::string>& args);

}  // namespace diffrasim
