#pragma once
// The input control file of densmap (keyword lines), and the reflections and atoms
// files it names.
namespace densmap {

// Reads the keyword lines of channel 21 to "end" or the end of the file.
void Read_Input_Instructions();
// Checks that the run is complete, reads the atoms and reflections files and fixes the
// sin(theta)/lambda limits and the grid.
void Check_Input_And_Read_Data();
// Next power of two not below the count and not below 8; counts above 2^20 stay.
int Power_Of_Two_Grid(int count);

}  // namespace densmap
