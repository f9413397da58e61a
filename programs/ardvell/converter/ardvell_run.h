#pragma once
// Ardvell's run: the command line, the model's starting values, the phases of the
// structure files and the control file written beside the source.
#include <string>
#include <vector>

namespace ardvell {

// Arguments: the source (a CIF file, or a ".buf" list of structure files), then
// optionally the number of a resolution file and its name. Writes <code>.pcr; a run
// that cannot start ends through Finish_Prompt.
int Run_Ardvell(const std::vector<std::string>& arguments);

}  // namespace ardvell
