/*
 * Reads records of the control file through the shared Pcr_Cursor and reports failures in
 * FindFMT_Status and FindFMT_Message_Lines. A template read runs FindFMT first and Read_Pcr_Fields
 * second, because the latter uses the Line and Format that FindFMT left in the cursor. Reals read
 * that way are logged with their line in Pcr_Places, which Pcr_Line_Of_Real searches later to tell
 * where a value came from.
 */
#include "control_file/pcr_lines.h"

#include <algorithm>
#include <fstream>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/run_log.h"

namespace korvane {

namespace {

// Cuts before stripping, so blanks that the cut leaves at the end go too.
std::string message_line(std::string s) {
    if (s.size() > static_cast<std::size_t>(odx::FindFMT_Message_Line_Length))
        s.resize(static_cast<std::size_t>(odx::FindFMT_Message_Line_Length));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

bool Read_Pcr_Fields(std::span<const rt::InItem> items) {
    const rt::IoResult r = rt::read_items_from_record(Pcr_Cursor.Line, Pcr_Cursor.Format, items);
    if (r.ok()) {
        // Only real4 items are logged, in reading order; an integer cannot be found again by
        // value.
        for (const rt::InItem& item : items)
            if (item.kind == rt::InItem::Kind::real4)
                Pcr_Places.Reals.emplace_back(odx::FindFMT_Line_Counter, *static_cast<const float*>(item.p));
        return true;
    }
    // A field FindFMT accepted but the run time cannot read (a value beyond the
    // integer range, for instance).
    odx::FindFMT_Status = -100 - std::max(1, r.iostat);
    // The status just set is -101 or lower whatever the sign of iostat: 5 gives -105, -1 gives
    // -101.
    odx::FindFMT_Error_Lines(Pcr_Cursor.Line, 0);
    auto& m = odx::FindFMT_Message_Lines;
    if (m.nlines < static_cast<int>(m.line.size())) {
        m.line[static_cast<std::size_t>(m.nlines++)] = message_line(rt::format(
            "(a,i6,a)", " => Please check your input file at line: ", odx::FindFMT_Line_Counter, " !"));
    }
    return false;
}

bool Read_Pcr_Direct(std::string& record, int length) {
    const rt::IoResult r = rt::read_record(Pcr_Unit, record);
    if (!r.ok()) {
        record.clear();
        return false;
    }
    // A negative length keeps the whole record.
    if (length >= 0 && record.size() > static_cast<std::size_t>(length))
        record.resize(static_cast<std::size_t>(length));
    return true;
}

std::string Pcr_End_Of_File_Message() {
    const std::string name = rt::unit_file_name(Pcr_Unit);
    // Every line has been read at the end of the file: the last line is the file's count.
    int lines = 0;
    std::ifstream in(name, std::ios::binary);
    // Starting last as a newline makes an empty file count 0 lines.
    char c = '\n', last = '\n';
    while (in.get(c)) {
        if (c == '\n') ++lines;
        last = c;
    }
    // A last line without a newline still counts: "a\nb" has one newline and gives 2.
    if (last != '\n') ++lines;
    return rt::format("(a,i6,a)", " => FATAL: unexpected end of file " + name + " after line: ", lines, " !");
}

void Step_Back_Pcr(bool echo) {
    rt::backspace(Pcr_Unit);
    if (echo && Pcr_Cursor.Echo_Unit > 0) rt::backspace(Pcr_Cursor.Echo_Unit);
}

void Echo_Pcr(std::string_view text) {
    if (Pcr_Cursor.Echo_Unit > 0) rt::write(Pcr_Cursor.Echo_Unit, "(a)", text);
}

int Pcr_Line_Of_Real(float x, int from) {
    // The exact comparison finds x only while it is still the float that was read, before any
    // rescaling or rounding.
    for (const auto& [line, value] : Pcr_Places.Reals)
        if (line >= from && value == x) return line;
    return 0;
}

std::string Pcr_Line_Message(int line) {
    return message_line(rt::format("(a,i6,a)", " => Please check your input file at line: ", line, " !"));
}

void Write_Pcr_Line_Messages(int line) {
    if (line < 1) return;
    Write_Message(Pcr_Line_Message(line));
    if (!Pcr_Places.File.empty()) Write_Message(" => Please check the file " + Pcr_Places.File);
}

void Set_Pcr_Error(std::initializer_list<std::string> lines) {
    auto& m = odx::FindFMT_Message_Lines;
    odx::FindFMT_Status = Pcr_Own_Error;
    // Earlier messages are discarded here, whereas Append_Pcr_Error in phase_reading.cpp keeps
    // them.
    m.nlines = 0;
    for (auto& l : m.line) l.clear();
    for (const std::string& l : lines) {
        if (m.nlines >= static_cast<int>(m.line.size())) break;
        m.line[static_cast<std::size_t>(m.nlines++)] = message_line(l);
    }
}

}  // namespace korvane
