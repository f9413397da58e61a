/*
 * Tests for a directory and produces the date and time stamp as text. The stamp overloads share
 * one clock reading held in two file-level strings: read_clock fills them, and the writing helpers
 * only cut pieces out of them. The clock must therefore be read before either helper runs, and one
 * reading serves both the unit and the line.
 */
#include "math/date_time_stamp.h"

#include <algorithm>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"

namespace odx {

namespace {

constexpr std::size_t working_path_length = 512;
// On this system the path separator is "/"; it takes the place of the backslash.
constexpr char separator = '/';

std::string rtrim(const std::string& s) {
    const std::size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// Last reading of the clock: the date as yyyymmdd and two blanks, the time as
// hhmmss.sss.
std::string clock_date(10, ' ');
std::string clock_time(10, ' ');

void read_clock() {
    const rt::DateTime t = rt::now();
    clock_date = rt::format("(i4.4,2i2.2,2x)", t.year, t.month, t.day);
    clock_time = rt::format("(3i2.2,a1,i3.3)", t.hour, t.minute, t.second, ".", t.millisecond);
}

// dd/mm/yyyy and hh:mm:ss.sss from the clock texts.
std::string date_text() { return clock_date.substr(6, 2) + "/" + clock_date.substr(4, 2) + "/" + clock_date.substr(0, 4); }
// Cuts by fixed position: "134507.250" becomes "13:45:07.250", the last piece taking seconds,
// point and milliseconds together.
std::string time_text() { return clock_time.substr(0, 2) + ":" + clock_time.substr(2, 2) + ":" + clock_time.substr(4, 6); }

void write_stamp(int unit) { rt::write(unit, "(/,4a)", " => Date: ", date_text(), "  Time: ", time_text()); }

void fill_stamp(std::string& line, std::size_t width) {
    // The full text has 40 characters, so the default width just holds it. A width of 22 ends in
    // two blanks, which rtrim removes.
    const std::string stamp = "#   Date: " + date_text() + "  Time: " + time_text();
    line = rtrim(stamp.substr(0, std::min(width, stamp.size())));
}

}  // namespace

bool Folder_Present(const std::string& path) {
    std::string working = rtrim(path);
    if (working.size() > working_path_length) working.resize(working_path_length);
    // Trimmed again because the cut to 512 characters can end on a blank.
    working = rtrim(working);
    if (working.empty()) return false;
    if (working.back() != separator && working.size() < working_path_length) working += separator;
    return rt::directory_exists(working);
}

void Stamp_Date_Time() { read_clock(); }

void Stamp_Date_Time(int unit) {
    read_clock();
    write_stamp(unit);
}

void Stamp_Date_Time(std::string& line, std::size_t line_width) {
    read_clock();
    fill_stamp(line, line_width);
}

void Stamp_Date_Time(int unit, std::string& line, std::size_t line_width) {
    read_clock();
    write_stamp(unit);
    fill_stamp(line, line_width);
}

}  // namespace odx
