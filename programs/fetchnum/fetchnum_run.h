#pragma once
// The Fetchnum run: commands from the command line or an instruction file, the numors of
// each command read and either listed or grouped into pattern files.
#include <string>
#include <vector>

#include "numors/numor_records.h"

namespace fetchnum {

// Channels of the run.
inline constexpr int Log_Unit = 21;
inline constexpr int Info_Unit = 22;
inline constexpr int Buffer_Unit = 23;
inline constexpr int Instruction_Unit = 24;

inline std::vector<odx::Powder_Numor_Type> Powder_Numors;
inline std::vector<odx::SXTAL_Numor_Type> SXTAL_Numors;
inline bool Buffer_File_Open = false;
// Numors that could not be read, commands that read none, pattern files not written: the
// run then ends with a failure status.
inline int Run_Failures = 0;

// The program: arguments without the program name.
int Fetchnum_Main(const std::vector<std::string>& args);

// The second half of a command: k numors read; t1 the processor time at its start.
void Group_And_Write_Patterns(int k, double t1);

// The single-crystal numors as an I(h,k,l) grid file, with the console dialogue.
void Construct_Intensity_Grid(const std::vector<odx::SXTAL_Numor_Type>& numors, int n);

}  // namespace fetchnum
