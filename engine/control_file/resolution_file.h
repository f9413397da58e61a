#pragma once
// The instrumental resolution file of a pattern: the section of the file that belongs
// to pattern n, read into Resolution_Records and the pattern's instrument fields.
// Consecutive patterns that name the same file read its consecutive sections.
namespace korvane {

inline constexpr int Resolution_Unit = 13;

// Failure: Engine_Error_Flag with Engine_Error_Text (a file that cannot be opened, a
// pattern beyond 80); a lookup table cut short stops the program with its message.
void Read_Resolution_File(int n);

}  // namespace korvane
