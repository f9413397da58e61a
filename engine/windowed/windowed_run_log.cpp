// Windowed bodies of the run log, the message boxes, the answers and the stop-file poll.
#include <array>

#include "gui/kit.h"
#include "messages/messages.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "state/run_stamp.h"
#include "text/fixed_text.h"
#include "windowed/windowed_log.h"
#include "windowed/windowed_state.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

bool starts_with_equal(std::string_view t) {
    return (!t.empty() && t[0] == '=') || (t.size() > 1 && t[1] == '=');  // t[0] and t[1] would read past a short line
}

// Appends a line and its CR LF at the end of the log window's text, whatever the user
// has selected.
void append_to_window(std::string_view line) {
    if (Log_Window <= 0) return;
    gui::WindowSelect(Log_Window);
    const int length = gui::WInfoEditor(Log_Window, gui::EditTextLength);
    gui::WEditPutTextPart(std::string(line) + "\r\n", length + 1);
}

void write_line(std::string_view line) {
    if (Output_Unit == rt::screen_unit) append_to_window(line);
    else rt::write_record(Output_Unit, line);
}

}  // namespace

std::string Log_Window_Line(std::string_view text) {
    if (ftext::is_blank(text)) return {};
    if (starts_with_equal(text)) return std::string(ftext::trim_right(text));
    return ftext::cat({" => ", ftext::trim_right(ftext::adjustl(text))});
}

void Write_Message(std::string_view text) {
    if (Output_Unit == rt::screen_unit) {
        append_to_window(Log_Window_Line(text));
        return;
    }
    if (ftext::is_blank(text)) rt::write_record(Output_Unit, "  ");
    else if (starts_with_equal(text)) rt::write_record(Output_Unit, ftext::trim_right(text));
    else rt::write_record(Output_Unit, ftext::cat({" => ", ftext::trim_right(text)}));
}

void Write_Message_Value(std::string_view text, int ivalue, float rvalue, int kind) {
    const std::string prefix = starts_with_equal(text) ? "   " : " =>";
    const std::string head = prefix + std::string(ftext::trim_right(text));
    std::string line;
    switch (kind) {
        case 1: line = head + rt::format("(i8)", ivalue); break;
        case 2: line = head + rt::format("(g14.6)", rvalue); break;
        case 3: line = head + rt::format("(i8,a,g14.6)", ivalue, "and ", rvalue); break;
        default: line = head; break;
    }
    // Lines longer than the 132-character buffer are cut there.
    if (line.size() > 132) line.resize(132);
    write_line(ftext::trim_right(line));
}

void Stop_Warning(std::string_view text, int stop_flag) {
    gui::WMessageBox(gui::OKOnly, gui::StopIcon, 1, ftext::trim_right(text), "Stop/Warning Box");
    // A stop ends a run that did not finish (an error, or the user's stop request). Ending
    // it as a normal termination would report it as a success (status 0) and put the
    // run's half-written listings and control file over those of the last finished run;
    // it ends as a failed run instead: status 1, the replaced files kept.
    if (stop_flag != 0) rt::stop_program(1);
}

// The cycles have shown their box; the program goes back to its menu.
void Abnormal_Refinement_End() {}

void Show_Error_Message(std::string_view text, std::optional<int> unit) { odx::Show_Error(text, unit); }

void Error_Message_Box(std::string_view text, std::optional<std::string_view> title) {
    std::string t = title ? std::string(ftext::trim_right(*title)) : std::string("Error Message");
    if (t.size() > 80) t.resize(80);
    gui::WMessageBox(gui::OKOnly, gui::ExclamationIcon, 1, ftext::trim_right(text), t);
}

void Append_Log_Line(std::string_view text) { append_to_window(ftext::trim_right(text)); }

void Log_CPU_Time_Line(std::string_view line, bool) { Append_Log_Line(line); }

// The windowed build answers every prompt of the reader with a blank.
void Read_Answer_Line(std::string& answer, std::size_t) { answer.clear(); }

std::string Stop_File_Name() {
    const std::string dir = rt::get_env("KORVANE");
    if (ftext::is_blank(dir)) return "korvane.tmp";
    return std::string(ftext::trim_right(dir)) + Directory_Separator + "korvane.tmp";
}

void Check_Stop_Request(int& cycle) {
    const std::string name = Stop_File_Name();
    if (!rt::file_exists(name)) return;
    constexpr int unit = 35;
    if (!rt::open_read(unit, name).ok()) return;
    std::string line;
    const bool read = rt::read_record(unit, line).ok();
    rt::close(unit);
    if (!read) return;
    line = ftext::trim_right(ftext::adjustl(ftext::fit(line, 256)));
    if (line.empty()) return;
    if (line == "KORVANE STOP REQUIRED") Stop_Warning("KORVANE INTERRUPTED", 1);
    else if (line == "KORVANE FINISH REQUIRED") cycle = Run_Flags.NCY + 1;
}

}  // namespace korvane
