#pragma once
// The Bodyfit run: file names, molecules, frames and cell of the input, checks,
// banners, conversion and the end of the run.
#include <string>
#include <vector>

namespace bodyfit {

int Bodyfit_Main(const std::vector<std::string>& args);
void Read_File_Names(const std::vector<std::string>& args);
void Read_Molecules_And_Frames();
void Close_Files(bool finished);

}  // namespace bodyfit
