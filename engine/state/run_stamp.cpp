/*
 * Reads the clock into the shared Date_Time_Values and formats text from it; Date_Time_Text
 * refreshes that array first, so its three texts describe the same instant.
 */
#include "state/run_stamp.h"

#include <ctime>

#include "runtime/format.h"
#include "runtime/system.h"

namespace korvane {

namespace {

// Minutes east of universal time of the local clock now.
int utc_offset_minutes() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&t, &local);
    // tm_gmtoff counts seconds, so 3600 becomes 60; daylight saving is included.
    return static_cast<int>(local.tm_gmtoff / 60);
}

}  // namespace

// Day comes first: {2024, 3, 5, ...} gives "05/03/2024".
std::string Stamp_Date(const std::array<int, 8>& v) {
    return rt::format("(i2.2,'/',i2.2,'/',i4.4)", v[2], v[1], v[0]);
}

// v[3] is the offset from universal time, so the hours start at v[4].
std::string Stamp_Time(const std::array<int, 8>& v) {
    return rt::format("(i2.2,':',i2.2,':',i2.2,'.',i3.3)", v[4], v[5], v[6], v[7]);
}

void Query_Date_Time_Values() {
    const rt::DateTime now = rt::now();
    Date_Time_Values = {now.year, now.month, now.day, utc_offset_minutes(),
                        now.hour, now.minute, now.second, now.millisecond};
}

int Clock_Count_Of_Day() {
    const rt::DateTime now = rt::now();
    // 01:00:00.250 gives 3600250; the count drops back to 0 at midnight.
    return ((now.hour * 60 + now.minute) * 60 + now.second) * 1000 + now.millisecond;
}

void Date_Time_Text(std::string& date, std::string& time) {
    Query_Date_Time_Values();
    const auto& v = Date_Time_Values;
    date = rt::format("(i4.4,2i2.2)", v[0], v[1], v[2]);
    time = rt::format("(3i2.2,'.',i3.3)", v[4], v[5], v[6], v[7]);
    Run_Date_Time = "    Date: " + Stamp_Date(v) + "  Time: " + Stamp_Time(v);
}

}  // namespace korvane
