// Console bodies of the run log, the answers and the stop.
#include <array>

#include "console/run_log/console_io.h"
#include "messages/messages.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "state/run_log.h"
#include "text/fixed_text.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

bool starts_with_equal(std::string_view t) {
    return (!t.empty() && t[0] == '=') || (t.size() > 1 && t[1] == '=');  // t[0] and t[1] would read past a short line
}

}  // namespace

std::string Run_Log_Line(std::string_view text) {
    if (ftext::is_blank(text)) return "  ";
    if (starts_with_equal(text)) return std::string(ftext::trim_right(text));
    return ftext::cat({" => ", ftext::trim_right(text)});
}

void Write_Message(std::string_view text) { rt::write_record(Output_Unit, Run_Log_Line(text)); }

void Write_Message_Value(std::string_view text, int ivalue, float rvalue, int kind) {
    Message_Prefix = starts_with_equal(text) ? "   " : " =>";
    const std::string head = ftext::cat({ftext::trim_right(Message_Prefix), " ", ftext::trim_right(text)});
    std::string line;
    switch (kind) {
        case 1: line = head + rt::format("(i8)", ivalue); break;
        case 2: line = head + rt::format("(f16.4)", rvalue); break;
        case 3: line = head + rt::format("(i8,a,f16.4)", ivalue, " and ", rvalue); break;
        default: line = head; break;
    }
    rt::write_record(Output_Unit, line);
}

void Stop_Warning(std::string_view text, int stop_flag) {
    Write_Message(text);
    // A stop is a run that did not finish (a fatal error). Ended as a normal
    // termination, status 0 would report it as a success to the scripts and sequential
    // series that run korvcon, and its listing and summary, cut at the stop, would replace
    // those of the last finished run: the esds and agreement factors of the values the
    // control file holds, found nowhere else, would be lost, and a file the run was
    // still writing would replace a whole one with its first part. So the run ends
    // failed: status 1, the old files kept. The stop's text is on the screen or in the
    // log file, which stay.
    if (stop_flag != 0) rt::stop_program(1);
}

void Abnormal_Refinement_End() { rt::stop_program(1); }

void Show_Error_Message(std::string_view text, std::optional<int> unit) { odx::Show_Error(text, unit); }

void Append_Log_Line(std::string_view text) { rt::write_record(Output_Unit, ftext::trim_right(text)); }

void Log_CPU_Time_Line(std::string_view line, bool first) {
    if (first) {
        Write_Message("");
        Write_Message("");
    }
    Write_Message(line);
}

void Read_Answer_Line(std::string& answer, std::size_t length) {
    answer.clear();
    rt::flush(rt::screen_unit);
    std::string line;
    const rt::IoResult r = rt::read_record(rt::keyboard_unit, line);
    if (!r.ok()) rt::stop_program(1, r.end_of_file() ? "End of file on the keyboard" : r.message);
    answer = ftext::fit(line, length);
}

void Update_Pattern_Graph(int&) {}
void Check_Stop_Request(int&) {}

}  // namespace korvane
