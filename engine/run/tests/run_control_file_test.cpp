#include "run/run_control_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine_run_fixture.h"
#include "files/run_files.h"
#include "runtime/channels.h"
#include "runtime/system.h"
#include "state/pattern_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "state/run_warnings.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

using run_test::contents;
using run_test::Stopped;

class RunControlFileTest : public run_test::Engine_Run_Test {
protected:
    static void copy_fixture(const std::string& fixture, const std::string& code) {
        fs::copy_file(fs::path(TEST_DATA_DIR) / fixture, code + ".pcr", fs::copy_options::overwrite_existing);
        CODFIL[0] = code;
        CODFIL[1] = code;
    }
    std::string log() {
        rt::close(34);
        return contents("run.log");
    }
};

TEST_F(RunControlFileTest, OnePatternRunsWithoutThePatternSuffix) {
    copy_fixture("one_pattern.pcr", "single");
    Run_Control_File(0);
    EXPECT_EQ(Run_Flags.NPATT, 1);
    EXPECT_FALSE(Pattern_Suffix_On);
    EXPECT_FALSE(rt::is_open(7));
    EXPECT_FALSE(rt::is_open(8));
    const std::string listing = contents("single.out");
    EXPECT_NE(listing.find("\n => PCR file code: single\n"), std::string::npos);
    EXPECT_NE(listing.find("\n => Run finished at:     Date: "), std::string::npos);
    const std::string text = log();
    EXPECT_EQ(text.substr(0, 18), "  \n => START Date:");
    EXPECT_NE(text.find(" => Reading control file *.PCR ...\n"), std::string::npos);
    EXPECT_NE(text.find("\n  \n => END   Date:"), std::string::npos);
}

TEST_F(RunControlFileTest, AnExtinctionWarningIsRepeatedAtTheEndOfEveryRun) {
    copy_fixture("one_pattern.pcr", "single");
    Extinction_Warning = {true, " ----> WARNING!: Extinction correction fixed to 1.0 for reflection:     1.00    0.00    2.00"};
    Run_Control_File(0);
    Run_Control_File(0);
    Extinction_Warning = {};
    const std::string text = log();
    const std::string line = "\n =>  ----> WARNING!: Extinction correction fixed to 1.0 for reflection:     1.00    0.00    2.00\n";
    const auto first = text.find(line);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find(line, first + 1), std::string::npos);
    EXPECT_LT(first, text.find("CPU Time:"));
}

TEST_F(RunControlFileTest, TwoPatternsSwitchThePatternSuffixOnAfterTheReading) {
    copy_fixture("two_patterns.pcr", "multi");
    for (const char* data : {"xray_a.dat", "neut_b.dat"}) fs::copy_file(fs::path(TEST_DATA_DIR) / data, data);
    Run_Control_File(0);
    EXPECT_EQ(Run_Flags.NPATT, 2);
    EXPECT_TRUE(Pattern_Suffix_On);
    EXPECT_EQ(CODFIL[1], "xray_a");
    EXPECT_EQ(CODFIL[2], "neut_b");
    // The listings of the run keep the plain code.
    EXPECT_TRUE(fs::exists("multi.out"));
    EXPECT_FALSE(fs::exists("multi_1.out"));
}

TEST_F(RunControlFileTest, ModeOneRunsTheNewFile) {
    copy_fixture("one_pattern.pcr", "again");
    fs::rename("again.pcr", "again.new");
    Run_Control_File(1);
    EXPECT_TRUE(fs::exists("again.out"));
    EXPECT_THROW(Run_Control_File(0), Stopped);
    EXPECT_NE(log().find(" => Error opening file: again.pcr Unit: 1 (file not found)\n"), std::string::npos);
}

TEST_F(RunControlFileTest, AReadingErrorStopsAfterTheMessageLines) {
    std::ofstream("broken.pcr") << "Title only\n";
    CODFIL[0] = "broken";
    EXPECT_THROW(Run_Control_File(0), Stopped);
    const std::string text = log();
    const auto at = text.find(" =>  Error reading the PCR file:\n");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 25), " =>  Program interrupted\n");
}

TEST_F(RunControlFileTest, ListingsThatCannotBeCreatedStopTheRun) {
    copy_fixture("one_pattern.pcr", "locked");
    fs::create_directories("locked.out");  // a folder where the listing should go
    EXPECT_THROW(Run_Control_File(0), Stopped);
    EXPECT_NE(log().find(" => Error opening file: locked.out Unit: 7"), std::string::npos);
}

// Control files run one after another in one process: a run that failed on a listing it
// could not create leaves the next run of the process whole.
TEST_F(RunControlFileTest, ARunAfterAFailedOneInTheSameProcessFinishesAndWritesItsFiles) {
    copy_fixture("one_pattern.pcr", "locked");
    fs::create_directories("locked.out");
    EXPECT_THROW(Run_Control_File(0), Stopped);
    EXPECT_FALSE(rt::first_write_error().empty());
    fs::remove("locked.out");
    copy_fixture("one_pattern.pcr", "locked");
    EXPECT_NO_THROW(Run_Control_File(0)) << log();
    rt::close_all();
    EXPECT_TRUE(fs::is_regular_file("locked.out"));
    EXPECT_TRUE(fs::is_regular_file("locked.sum"));
    EXPECT_TRUE(rt::first_write_error().empty()) << rt::first_write_error();
}

}  // namespace
}  // namespace korvane
