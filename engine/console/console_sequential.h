#pragma once
// korvcon's sequential mode: one control file refined against a numbered series of
// data files, each run starting from the values the previous one refined.
//
//   code data[.ext] first last [prf hkl mic dis calc [close]] [numfile] [-temp file]
#include <string>

namespace korvane {

// Runs the series given by the argument line; a blank line asks for the arguments.
void Run_Sequential(std::string arguments);

// A number written into a data-file name: plain (no blanks) when width is 0, else
// zero-padded to width digits (asterisks when it does not fit).
std::string Numbered_Name(int number, int width);

}  // namespace korvane
