/*
 * Exercises the folder inquiry and the date stamp against real files in the system's temporary
 * directory. The folder tests share a fixture that builds a small tree before each test and
 * deletes it afterwards, so nothing carries over between them. The stamp tests open a numbered
 * unit, let the stamp write to it, close it and read the file back, or take the stamp in a string.
 * As the time changes from run to run, layout and widths are compared, and the date itself only
 * when the day did not change during the call.
 */
#include "math/date_time_stamp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <unistd.h>
#include <string>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"

namespace {

using namespace odx;
namespace fs = std::filesystem;

class FolderPresent : public ::testing::Test {
protected:
    fs::path root;
    void SetUp() override {
        // The process id in the name keeps test processes running at the same time out of each
        // other's tree.
        root = fs::temp_directory_path() / ("odx_folder_test_" + std::to_string(::getpid()));
        fs::create_directories(root / "sub dir");
        std::ofstream(root / "plain.txt") << "x\n";
    }
    void TearDown() override { fs::remove_all(root); }
};

TEST_F(FolderPresent, AnswersForDirectoriesFilesAndBlanks) {
    const std::string dir = (root / "sub dir").string();
    EXPECT_TRUE(Folder_Present(dir));
    EXPECT_TRUE(Folder_Present(dir + "/"));
    EXPECT_TRUE(Folder_Present(dir + "     "));
    // A plain file exists but is no directory, so existence alone is not enough for a true answer.
    EXPECT_FALSE(Folder_Present((root / "plain.txt").string()));
    EXPECT_FALSE(Folder_Present((root / "missing").string()));
    EXPECT_FALSE(Folder_Present(""));
    EXPECT_FALSE(Folder_Present("      "));
}

TEST_F(FolderPresent, PathsAreCutTo512Characters) {
    // A directory whose path has exactly 512 characters.
    std::string path = root.string();
    // The length is made up of parts of at most 200 characters, because file systems commonly
    // limit a single name to 255. With a root of 30 characters the loop gives 231, then 432, and
    // stops as 633 would be too long; a slash and 79 'e' then make 512.
    while (path.size() + 1 + 200 < 512) {
        path += '/';
        path.append(200, 'd');
    }
    path += '/';
    path.append(512 - path.size(), 'e');
    ASSERT_EQ(path.size(), 512u);
    fs::create_directories(path);
    EXPECT_TRUE(Folder_Present(path));
    // Characters beyond the 512th are dropped before the inquiry.
    EXPECT_TRUE(Folder_Present(path + "zzzz"));
    // The 'q' is the 512th character, so it still counts and names a directory that was not made.
    EXPECT_FALSE(Folder_Present(path.substr(0, 511) + "q"));
}

std::string two(int v) { return rt::format("(i2.2)", v); }

TEST(StampDateTime, WritesAnEmptyLineAndTheDateLineToTheUnit) {
    const fs::path file = fs::temp_directory_path() / ("odx_stamp_" + std::to_string(::getpid()) + ".txt");
    ASSERT_TRUE(rt::open_write(44, file.string()).ok());
    // The clock is read on both sides of the stamp, so a run across midnight skips the comparison
    // of the date instead of failing.
    const rt::DateTime before = rt::now();
    Stamp_Date_Time(44);
    const rt::DateTime after = rt::now();
    rt::close(44);
    std::ifstream in(file);
    std::string l1, l2, l3;
    std::getline(in, l1);
    std::getline(in, l2);
    // A failed third read proves that the unit received exactly two lines.
    EXPECT_FALSE(std::getline(in, l3));
    EXPECT_EQ(l1, "");
    ASSERT_EQ(l2.size(), 40u);
    EXPECT_TRUE(std::regex_match(l2, std::regex(R"( => Date: \d\d/\d\d/\d{4}  Time: \d\d:\d\d:\d\d\.\d{3})"))) << l2;
    if (before.day == after.day) {
        // Day first, then month and year.
        EXPECT_EQ(l2.substr(10, 10), two(before.day) + "/" + two(before.month) + "/" + std::to_string(before.year));
    }
    fs::remove(file);
}

TEST(StampDateTime, FillsATextFieldCutToItsWidth) {
    std::string line = "old";
    Stamp_Date_Time(line, 132);
    ASSERT_EQ(line.size(), 40u);
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(#   Date: \d\d/\d\d/\d{4}  Time: \d\d:\d\d:\d\d\.\d{3})"))) << line;
    // Twenty characters hold the 10 of the prefix and the 10 of the date, so the cut falls just
    // before the time.
    std::string short_line;
    Stamp_Date_Time(short_line, 20);
    ASSERT_EQ(short_line.size(), 20u);
    EXPECT_EQ(short_line.substr(0, 10), "#   Date: ");
    EXPECT_TRUE(std::regex_match(short_line.substr(10), std::regex(R"(\d\d/\d\d/\d{4})")));
    // With both, the unit is written and the text filled.
    const fs::path file = fs::temp_directory_path() / ("odx_stamp2_" + std::to_string(::getpid()) + ".txt");
    ASSERT_TRUE(rt::open_write(45, file.string()).ok());
    std::string both;
    Stamp_Date_Time(45, both);
    rt::close(45);
    EXPECT_EQ(both.substr(0, 10), "#   Date: ");
    EXPECT_EQ(fs::file_size(file), 42u);  // empty line and the 40 characters, with their line ends
    fs::remove(file);
    Stamp_Date_Time();  // reads the clock only
}

}  // namespace
