// The stopwatch and the seeding of a run, the same in every build; the lines go through
// the build's own run-log body.
#include "state/run_clock.h"

#include <chrono>
#include <cstdint>

#include "math/random_deviates.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "state/run_log.h"
#include "state/run_stamp.h"

namespace korvane {

namespace {

// Milliseconds of a steady clock, cut to 32 bits: differences stay right across midnight
// and the ends of months, for 49 days.
int steady_count() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    return static_cast<int>(static_cast<std::uint32_t>(ms));
}

}  // namespace

void Report_CPU_Time(int mode) {
    if (mode == 1) {
        Clock_Start = steady_count();
        Clock_Rate = 1000;
        return;
    }
    if (mode != 2) return;
    Query_Date_Time_Values();
    Clock_End = steady_count();
    const float r = Clock_Rate <= 1 ? 1.0f : static_cast<float>(Clock_Rate);
    const std::uint32_t counts = static_cast<std::uint32_t>(Clock_End) - static_cast<std::uint32_t>(Clock_Start);
    float t = static_cast<float>(counts) / r;
    const std::string seconds = rt::format("(a,f10.3,a)", "              CPU Time:", t, " seconds");
    Log_CPU_Time_Line(seconds, true);
    for (int unit : {7, 8}) {
        rt::write_record(unit, "");
        rt::write_record(unit, " ");
        rt::write_record(unit, seconds);
    }
    t /= 60.0f;
    const std::string minutes = rt::format("(23x,f10.3,a)", t, " minutes");
    Log_CPU_Time_Line(minutes, false);
    for (int unit : {7, 8}) rt::write_record(unit, minutes);
}

void Set_Random_Seed(std::span<const int> seed) {
    if (seed.empty() || seed[0] == 0) {  // seed[0] of an empty seed list would read past it
        const rt::DateTime now = rt::now();
        odx::random_seed(((now.hour * 60 + now.minute) * 60 + now.second) * 1000 + now.millisecond,
                         (now.year * 12 + now.month) * 31 + now.day);
        return;
    }
    odx::random_seed(seed[0], seed.size() > 1 ? seed[1] : 0);
}

}  // namespace korvane
