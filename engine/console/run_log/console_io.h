#pragma once
// State of korvcon's console bodies of the run log, answers and stop (the operations
// themselves are declared in state/run_log.h; the stopwatch lives in state/run_clock.h).
#include <string>

#include "state/run_clock.h"

namespace korvane {

// Prefix of the last Write_Message_Value line: " =>" or three blanks.
inline std::string Message_Prefix = " =>";

// The run-log rule of Write_Message applied to a text (without the line end).
std::string Run_Log_Line(std::string_view text);

}  // namespace korvane
