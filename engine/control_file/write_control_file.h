#pragma once
// Writing the control file (.pcr) back from the run state: every block in the layout
// that the reader reads, with the current values and rebuilt refinement codes.
#include <string>

namespace korvane {

inline constexpr int Pcr_New_Unit = 19;  // the ".new" file

// What went wrong when the ".new" file could not be created.
struct Control_File_Error_Record {
    bool Flag = false;
    std::string Text;  // 150 characters
    int Status = 0;    // 100 after a failed open
};
inline Control_File_Error_Record Control_File_Error_State;

// Set by the control-file editor while the data file of a one-pattern file is not
// known: the file keeps its single-pattern layout, since a data-file block without a
// name could not be read back.
inline bool Keep_Single_Pattern_Layout = false;

// Pcr = 1: the control file (unit 1) is written over; otherwise the file named by the
// control-file code and ".new" is written on unit 19. Neither unit is closed.
void Write_Control_File();

// The whole file to a unit already open for writing (the opening steps aside).
void Write_Control_File_To_Unit(int unit);

}  // namespace korvane
