#pragma once
// Date and time stamp of a run: the text that the listings, the report and the
// pattern files print, and the calendar values behind it.
#include <array>
#include <string>

namespace korvane {

// "    Date: dd/mm/yyyy  Time: hh:mm:ss.sss" (40 characters used of a 70-character field).
inline constexpr std::size_t Run_Date_Time_Length = 70;
inline std::string Run_Date_Time;

// Calendar values of the last query: year, month, day of the month, minutes from
// universal time, hours, minutes, seconds, milliseconds.
inline std::array<int, 8> Date_Time_Values{};

// Date as yyyymmdd and time as hhmmss.sss; rewrites Run_Date_Time and Date_Time_Values.
void Date_Time_Text(std::string& date, std::string& time);

// Text of the stored calendar values in the form "dd/mm/yyyy" and "hh:mm:ss.sss".
std::string Stamp_Date(const std::array<int, 8>& v);
std::string Stamp_Time(const std::array<int, 8>& v);

}  // namespace korvane

namespace korvane {
// Fills Date_Time_Values from the clock without touching Run_Date_Time.
void Query_Date_Time_Values();
// Milliseconds since local midnight: the count of the run's stopwatch (rate 1000).
int Clock_Count_Of_Day();
}  // namespace korvane
