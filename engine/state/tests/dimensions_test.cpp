#include "state/dimensions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/channels.h"
#include "runtime/system.h"
#include "state/run_log.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// Each test in a folder of its own, with the run log going to a file.
class DimensionFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = fs::current_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        fs::create_directories(info->name());
        fs::current_path(info->name());
        ::setenv("KORVANE", (fs::current_path() / "suite").c_str(), 1);
        fs::create_directories("suite");
        MaxPOINT = MaxREFLX = MaxPARAM = MaxOVERL = -7;
        rt::open_write(40, "log.txt");
        Output_Unit = 40;
    }
    void TearDown() override {
        rt::close(40);
        Output_Unit = 6;
        ::unsetenv("KORVANE");
        fs::current_path(home_);
    }
    std::string log() {
        rt::close(40);
        std::ifstream in("log.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    static void expect_limits(int point, int reflx, int param, int overl) {
        EXPECT_EQ(MaxPOINT, point);
        EXPECT_EQ(MaxREFLX, reflx);
        EXPECT_EQ(MaxPARAM, param);
        EXPECT_EQ(MaxOVERL, overl);
    }
    fs::path home_;
};

const char* good_file =
    "MaxPOINT  = 120000    ! Maximum number of data points per pattern\n"
    "MaxREFLX  = 30000     ! reflections\n"
    "MaxPARAM  = 0         ! parameters\n"
    "MaxOVERL  = 512       ! overlap\n"
    "shorten = 0.5\n";

TEST_F(DimensionFileTest, NoFileGivesTheStandardValuesSilently) {
    Read_Dimension_File();
    expect_limits(70000, 20000, 500, 2024);
    EXPECT_EQ(log(), "");
}

TEST_F(DimensionFileTest, RecordsAreReadByPositionWithAValueOfZeroAccepted) {
    write("korvane.dim", good_file);
    Read_Dimension_File();
    expect_limits(120000, 30000, 0, 512);
    EXPECT_EQ(log(), "");
    // The names in front of "=" are not looked at.
    write("korvane.dim", "MaxPARAM = 11 !\nMaxPOINT = 12 !\nx = 13 !\ny=14!\n");
    Read_Dimension_File();
    expect_limits(11, 12, 13, 14);
}

// The values are taken as read, with no bound: 0 or a negative size gives arrays without
// elements, a size beyond memory is refused by the allocation.
TEST_F(DimensionFileTest, ValuesAreTakenAsReadWithoutBounds) {
    write("korvane.dim", "MaxPOINT = -1 !\nMaxREFLX = 2000000000 !\nc = 0 !\nd = 0 !\n");
    Read_Dimension_File();
    expect_limits(-1, 2000000000, 0, 0);
    EXPECT_EQ(Engine_Dimensions().MaxREFLX, 2000000000);
    EXPECT_EQ(log(), "");
}

// The file is read on unit 99, which it leaves closed: a file left connected to that
// unit is replaced by it, one on another unit stays where it was.
TEST_F(DimensionFileTest, ReadOnUnitNinetyNineAndClosedAfter) {
    write("korvane.dim", good_file);
    write("other.txt", "x\n");
    ASSERT_TRUE(rt::open_read(99, "other.txt").ok());
    ASSERT_TRUE(rt::open_read(41, "other.txt").ok());
    Read_Dimension_File();
    expect_limits(120000, 30000, 0, 512);
    EXPECT_FALSE(rt::is_open(99));
    EXPECT_TRUE(rt::is_open(41));
    rt::close(41);
}

TEST_F(DimensionFileTest, WorkingFolderWinsOverTheSuiteFolder) {
    write("suite/korvane.dim", "a = 1 !\nb = 2 !\nc = 3 !\nd = 4 !\n");
    Read_Dimension_File();
    expect_limits(1, 2, 3, 4);
    write("korvane.dim", good_file);
    Read_Dimension_File();
    expect_limits(120000, 30000, 0, 512);
}

TEST_F(DimensionFileTest, SuiteFolderWithATrailingSeparator) {
    ::setenv("KORVANE", (fs::current_path() / "suite/").c_str(), 1);
    write("suite/korvane.dim", "a = 5 !\nb = 6 !\nc = 7 !\nd = 8 !\n");
    Read_Dimension_File();
    expect_limits(5, 6, 7, 8);
}

// A suite folder whose path runs past 256 characters is taken whole.
TEST_F(DimensionFileTest, LongSuiteFolderIsTakenWhole) {
    fs::path dir = fs::current_path() / "suite";
    while (dir.string().size() <= 300) dir /= std::string(60, 'd');
    fs::create_directories(dir);
    ::setenv("KORVANE", dir.c_str(), 1);
    write((dir / "korvane.dim").string(), "a = 5 !\nb = 6 !\nc = 7 !\nd = 8 !\n");
    Read_Dimension_File();
    expect_limits(5, 6, 7, 8);
}

// A backslash is a character of a folder's name here, not a separator: a suite folder
// "suite\" gets its "/", and the file "suite\korvane.dim" beside it is another one.
TEST_F(DimensionFileTest, SuiteFolderEndingInABackslashGetsItsSeparator) {
    fs::create_directories("suite\\");
    ::setenv("KORVANE", (fs::current_path() / "suite\\").c_str(), 1);
    write("suite\\/korvane.dim", "a = 5 !\nb = 6 !\nc = 7 !\nd = 8 !\n");
    write("suite\\korvane.dim", "a = 1 !\nb = 2 !\nc = 3 !\nd = 4 !\n");
    Read_Dimension_File();
    expect_limits(5, 6, 7, 8);
}

TEST_F(DimensionFileTest, UnreadableRecordsTakeTheirStandardValueWithTwoWarningsAndTheirLine) {
    write("korvane.dim",
          "MaxPOINT = 50000\n"              // no "!"
          "MaxREFLX = abc ! letters\n"      // letters
          "MaxPARAM ! = 40\n"               // "!" before "="
          "MaxOVERL = 300 ! fine\n");
    Read_Dimension_File();
    expect_limits(70000, 20000, 500, 300);
    EXPECT_EQ(log(),
              "=>       WARNING: error reading MaxPOINT in file korvane.dim\n"
              " =>                   Standard value MaxPOINT = 70000 adopted\n"
              "=>       WARNING: error reading MaxREFLX  in file korvane.dim\n"
              " =>                   Standard value MaxREFLX = 20000 adopted\n"
              "=>       WARNING: error reading MaxPARAM  in file korvane.dim\n"
              " =>                   Standard value MaxPARAM = 500 adopted\n");
}

// A file cut inside a record, or empty: the records that are not there warn like
// unreadable ones; a file of the suite folder as well.
TEST_F(DimensionFileTest, AFileThatEndsEarlyWarnsForTheMissingRecordsAndSaysWhereItEnds) {
    write("korvane.dim", "MaxPOINT = 900 !\nMaxREFLX = 800 !\nMaxPARAM = 4");
    Read_Dimension_File();
    expect_limits(900, 800, 500, 2024);
    EXPECT_EQ(log(),
              "=>       WARNING: error reading MaxPARAM  in file korvane.dim\n"
              " =>                   Standard value MaxPARAM = 500 adopted\n"
              "=>       WARNING: error reading MaxOVERL  in file korvane.dim\n"
              " =>                   Standard value MaxOVERL = 2024 adopted\n");
    rt::open_write(40, "log.txt");
    fs::remove("korvane.dim");
    write("suite/korvane.dim", "");
    Read_Dimension_File();
    expect_limits(70000, 20000, 500, 2024);
    const std::string text = log();
    EXPECT_NE(text.find("error reading MaxPOINT"), std::string::npos);
    EXPECT_NE(text.find("error reading MaxOVERL"), std::string::npos);
    EXPECT_EQ(text.find("Please check"), std::string::npos) << text;
}

TEST_F(DimensionFileTest, OnlyTheFirstEightyCharactersCount) {
    write("korvane.dim", "MaxPOINT = 100" + std::string(70, ' ') + "! late\nb = 2 !\nc = 3 !\nd = 4 !\n");
    Read_Dimension_File();
    expect_limits(70000, 2, 3, 4);
}

TEST_F(DimensionFileTest, AFileThatCannotBeOpenedWarnsOnce) {
    fs::create_directories("korvane.dim");  // a folder of that name cannot be read
    Read_Dimension_File();
    expect_limits(70000, 20000, 500, 2024);
    EXPECT_EQ(log(),
              "=>       WARNING: error opening file korvane.dim\n"
              " =>                   Standard dimensions are adopted\n");
}

}  // namespace
}  // namespace korvane
