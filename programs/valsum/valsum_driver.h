#pragma once
// The Valsum run: command line, input file and keywords, structure listing,
// electro-neutrality, distances, the bond-valence work and the end of the run.
#include <string>
#include <vector>

namespace valsum {

// One run on the command-line arguments (program name excluded); 0 after a normal
// end, 1 when the run stops on an error.
int Valsum_Main(const std::vector<std::string>& args);
// The state of a new run: the settings, the structure, the bond-valence list, and the
// library's bond-valence tables and coordination table that an earlier run in the same
// process left (Valsum_Main calls it first).
void Reset_Valsum_State();
// The file code of a command-line argument: the text before ".cfl", then before ".cif".
std::string File_Code_From_Argument(const std::string& arg);
// Valsum's own keywords of the input file's lines, into Settings.
void Read_Valsum_Keywords(const std::vector<std::string>& lines);

}  // namespace valsum
