// The stopwatch and the seeding of a run, the same in every build; the lines go through
// the build's own run-log body.
#include "state/run_clock.h"

#include "math/random_deviates.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "state/run_log.h"
#include "state/run_stamp.h"

namespace korvane {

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
    const std::string seconds = rt::format("(a,f10.3,a)", "              CPU Time:", t, " seconds");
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

}  // namespace korvane
