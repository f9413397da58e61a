#pragma once
// State of korvcon's console bodies of the run log, answers, stop and stopwatch
// (the operations themselves are declared in state/run_log.h).
#include <string>

namespace korvane {

// The stopwatch: count at mode 1, counts per second, count of the last report.
inline int Clock_Start = 0;
inline int Clock_Rate = 0;
inline int Clock_End = 0;

// Prefix of the last Write_Message_Value line: " =>" or three blanks.
inline std::string Message_Prefix = " =>";

// The run-log rule of Write_Message applied to a text (without the line end).
std::string Run_Log_Line(std::string_view text);

}  // namespace korvane
