/*
 * Checks that the date text, the time text and the run stamp come from one set of calendar values,
 * and that given values are formatted with leading zeros.
 */
#include "state/run_stamp.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace korvane {
namespace {

TEST(RunStampTest, DateAndTimeTextsAndTheStampShareTheCalendarValues) {
    std::string date, time;
    Date_Time_Text(date, time);
    ASSERT_TRUE(std::regex_match(date, std::regex("[0-9]{8}"))) << date;
    ASSERT_TRUE(std::regex_match(time, std::regex("[0-9]{6}\\.[0-9]{3}"))) << time;
    const auto& v = Date_Time_Values;
    EXPECT_EQ(std::stoi(date.substr(0, 4)), v[0]);
    EXPECT_EQ(std::stoi(date.substr(6, 2)), v[2]);
    EXPECT_EQ(std::stoi(time.substr(0, 2)), v[4]);
    EXPECT_TRUE(std::regex_match(
        Run_Date_Time, std::regex("    Date: [0-9]{2}/[0-9]{2}/[0-9]{4}  Time: [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}")))
        << Run_Date_Time;
    // 4 blanks, 6 for the date label, 10 for the date, 8 for the time label and 12 for the time
    // make 40, so the day starts at position 10.
    EXPECT_EQ(Run_Date_Time.size(), 40u);
    EXPECT_EQ(Run_Date_Time.substr(10, 2), date.substr(6, 2));
}

TEST(RunStampTest, StampsOfGivenValues) {
    const std::array<int, 8> v = {2026, 3, 7, 60, 9, 5, 4, 32};
    EXPECT_EQ(Stamp_Date(v), "07/03/2026");
    EXPECT_EQ(Stamp_Time(v), "09:05:04.032");
}

}  // namespace
}  // namespace korvane
