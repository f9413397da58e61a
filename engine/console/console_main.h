#pragma once
// korvcon's main routine: a single run named on the command line, interactive runs
// when no argument is given, or a sequential series ("seq" / "cyc").
//
//   korvcon code [data[.ext]] [log | lprompt]
//   korvcon seq code data[.ext] first last [flags] ...
#include <string>
#include <vector>

namespace korvane {

inline constexpr std::size_t Command_Line_Length = 256;
inline constexpr int Log_Unit = 34;

// Runs the program on the arguments (without the program name); the program always
// ends inside it, through Stop_Warning("END ").
[[noreturn]] void Console_Main(const std::vector<std::string>& arguments);

// The run-log banner of korvcon (written through Write_Message).
void Console_Banner();

// One keyboard line cut to length, trailing blanks dropped; blank at the end of input.
std::string Keyboard_Line(std::size_t length);
// A prompt on the screen, without a line end.
void Prompt(std::string_view text);

}  // namespace korvane
