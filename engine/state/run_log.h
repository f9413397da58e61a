#pragma once
// The engine's run log and its dialogue with the user: one interface, one body per
// program. korvcon links the console body (engine/console/), korvwin its windowed
// body; tests link the console body. Every user-visible line of a run goes through
// Write_Message, Write_Message_Value or Stop_Warning.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvane {

// Unit of every run-log line: 6 the screen (or korvwin's log window), another value
// the unit of an open log file (34 in the console and sequential runs).
inline int Output_Unit = 6;

// Three-letter platform tag of the banners: "LIN" on Linux ("WIN", "MAC", "SOL" and
// any other tag are still understood by the banner tables).
inline std::string Platform_Tag = "LIN";

// One run-log line: a blank text gives a line of two blanks, a text whose first or
// second character is "=" is written unchanged (trimmed), any other behind " => ".
void Write_Message(std::string_view text);
// One line with a value: kind 1 an integer, 2 a real, 3 both, any other kind none.
void Write_Message_Value(std::string_view text, int ivalue, float rvalue, int kind);
// Writes the text as Write_Message does (korvwin: a box); a non-zero flag then ends
// the program as a failed run (through rt::stop_program, code 1).
void Stop_Warning(std::string_view text, int stop_flag);
// A run whose refinement ended abnormally (a singular matrix, a divergence), once its
// listings are complete and kept: korvcon ends with status 1, so that a script does
// not take the failed refinement for a finished one; korvwin goes back to its menu.
void Abnormal_Refinement_End();
// The library's error message (odx::Show_Error) in the program's own body: korvwin's
// "Error Message" box, korvcon's message line; with a unit, the error block on it too.
// The run goes on.
void Show_Error_Message(std::string_view text, std::optional<int> unit = std::nullopt);
// Appends the text as it stands (trailing blanks dropped, no prefix) to the run log:
// korvwin's log window whatever Output_Unit is, korvcon's unit of Output_Unit.
void Append_Log_Line(std::string_view text);
// A line of the stopwatch on the run log: korvcon writes it by the rules of Write_Message
// (behind " => "), the seconds line (first) after two blank message lines; korvwin
// appends it to its log window as it stands.
void Log_CPU_Time_Line(std::string_view line, bool first);
// The answer to a prompt, cut to length characters and stripped of trailing blanks
// (korvcon reads a keyboard line; korvwin answers blank).
void Read_Answer_Line(std::string& answer, std::size_t length = 512);
// The run's stopwatch: mode 1 starts it, mode 2 reports the elapsed time to the run
// log and to units 7 and 8; other modes do nothing.
void Report_CPU_Time(int mode);
// Seeds the uniform random generator; a first element 0 seeds it from the clock.
void Set_Random_Seed(std::span<const int> seed);
// Live pattern graph and stop-file poll of the windowed build (no-ops in korvcon).
void Update_Pattern_Graph(int& cycle);
void Check_Stop_Request(int& cycle);

}  // namespace korvane
