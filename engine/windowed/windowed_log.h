#pragma once
// Message boxes and the run-log window of korvwin, beside the run log of state/run_log.h
// (Write_Message, Write_Message_Value, Stop_Warning), whose windowed bodies write into
// the log window when Output_Unit is 6.
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// The run-log window line of a text: blank gives an empty line, a text whose first or
// second character is "=" stays as it is, any other is left-adjusted behind " => ";
// without the line end.
std::string Log_Window_Line(std::string_view text);

// A box with the exclamation icon; the title is "Error Message" unless one is given
// (at most 80 characters). The program goes on.
void Error_Message_Box(std::string_view text, std::optional<std::string_view> title = std::nullopt);

// The stop file of the stop and finish requests: KORVANE + "/" + "korvane.tmp", or
// "korvane.tmp" in the working directory when KORVANE is unset.
std::string Stop_File_Name();

}  // namespace korvane
