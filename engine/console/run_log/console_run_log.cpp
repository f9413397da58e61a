// Console bodies of the run log, the answers, the stop, the stopwatch and the seeding.
#include <array>

#include "console/run_log/console_io.h"
#include "math/random_deviates.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "state/run_log.h"
#include "state/run_stamp.h"
#include "text/fixed_text.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

bool starts_with_equal(std::string_view t) {
    return (!t.empty() && t[0] == '=') || (t.size() > 1 && t[1] == '=');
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
    if (stop_flag != 0) rt::stop_program(0);
}

void Read_Answer_Line(std::string& answer, std::size_t length) {
    answer.clear();
    rt::flush(rt::screen_unit);
    std::string line;
    const rt::IoResult r = rt::read_record(rt::keyboard_unit, line);
    if (!r.ok()) rt::stop_program(2, r.end_of_file() ? "End of file on the keyboard" : r.message);
    answer = ftext::fit(line, length);
}

void Report_CPU_Time(int mode) {
    if (mode == 1) {
        Clock_Start = Clock_Count_Of_Day();
        Clock_Rate = 1000;
        return;
    }
    if (mode != 2) return;
    const int start_day = Date_Time_Values[2];
    Query_Date_Time_Values();
    const float r = Clock_Rate <= 1 ? 1.0f : static_cast<float>(Clock_Rate);
    Clock_End = Clock_Count_Of_Day();
    float t = 86400.0f * static_cast<float>(Date_Time_Values[2] - start_day) - static_cast<float>(Clock_Start) / r +
              static_cast<float>(Clock_End) / r;
    const std::string label = "              CPU Time:";
    const std::string seconds = rt::format("(a,f10.3,a)", label, t, " seconds");
    Write_Message(" ");
    Write_Message(" ");
    Write_Message(seconds);
    for (int unit : {7, 8}) {
        rt::write_record(unit, "");
        rt::write_record(unit, " ");
        rt::write_record(unit, seconds);
    }
    t /= 60.0f;
    const std::string minutes = rt::format("(23x,f10.3,a)", t, " minutes");
    Write_Message(minutes);
    for (int unit : {7, 8}) rt::write_record(unit, minutes);
}

void Set_Random_Seed(std::span<const int> seed) {
    if (seed.empty() || seed[0] == 0) {
        const rt::DateTime now = rt::now();
        odx::random_seed(((now.hour * 60 + now.minute) * 60 + now.second) * 1000 + now.millisecond,
                         (now.year * 12 + now.month) * 31 + now.day);
        return;
    }
    odx::random_seed(seed[0], seed.size() > 1 ? seed[1] : 0);
}

void Update_Pattern_Graph(int&) {}
void Check_Stop_Request(int&) {}

}  // namespace korvane
