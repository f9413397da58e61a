// The resolution-file reader of the fit set-ups: the title's resolution number, the job
// and geometry words, the keyword values and the numeric rows, case by case.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "test_support/test_folder.h"
#include "zentrel/analysis/irf_file.h"
#include "zentrel/zentrel_state.h"

using namespace zentrel;

namespace {

class Irf_File_Test : public ::testing::Test, protected odx_test::Test_Folder {
protected:
    std::vector<std::string> shown;
    void SetUp() override {
        Error_Box = [this](std::string_view t) { shown.emplace_back(t); };
        enter("zentrel-irf-");
    }
    void TearDown() override {
        leave();
        Error_Box = nullptr;
    }
    int read(const std::string& text) {
        std::ofstream("case.irf") << text;
        int status = 9;
        Read_Irf_File("case.irf", status);
        return status;
    }
};

TEST_F(Irf_File_Test, TitleResolutionNumber) {
    const std::pair<const char*, int> cases[] = {
        {"Instrument ireso 5", 5},
        {"Instrument IRESO 5", 0},   // only the lower-case word counts
        {"Instrument ireso=5", 0},   // one word: nothing after it
        {"Instrument iresox 8", 8},  // the first word from "ireso" on is dropped
        {"Instrument ireso 4 5", 0}, // two numbers
        {"Instrument", 0},
    };
    for (const auto& [title, number] : cases) {
        SCOPED_TRACE(title);
        ASSERT_EQ(read(std::string(title) + "\n"), 0);
        EXPECT_EQ(Irf_Resolution.ireso, number);
    }
}

TEST_F(Irf_File_Test, JobWords) {
    struct Case {
        const char* lines;
        int job, flag;
    };
    const Case cases[] = {
        {"JOBT XR\n", 1, 1},
        {"jobt xrc\n", 2, 1},
        {"JOBT NEUT\n", 3, 1},
        {"JOBT TOFC\n", 6, 1},
        {"JOBT tof\n", 5, 1},
        {"JOBT XRAY\n", 0, 0},               // an unknown first word is ignored
        {"JOBT NEUT\nJOBT XRAY\n", 3, 1},    // a later unknown word keeps the job
        {"JOBT XR NEUT\n", 3, 1},            // of two words, the second
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        ASSERT_EQ(read(std::string("T\n") + c.lines), 0);
        EXPECT_EQ(Irf_Resolution.job, c.job);
        EXPECT_EQ(Irf_Resolution.given[irf_jobt], c.flag);
    }
}

TEST_F(Irf_File_Test, KeywordValuesAndRows) {
    ASSERT_EQ(read("T\nWAVE 1.54 1.544\nGEOM BRAG\nD2TOF 5000\n 1 2 3 4 5\n 7\nNPROF 1\n"), 0);
    const Irf_Resolution_Type& r = Irf_Resolution;
    EXPECT_EQ(r.given[irf_wave], 0);  // two of three values: kept, not given
    EXPECT_FLOAT_EQ(r.wave[1], 1.544f);
    EXPECT_EQ(r.geometry, 1);
    EXPECT_EQ(r.given[irf_geom], 1);
    EXPECT_EQ(r.given[irf_d2tof], 1);
    EXPECT_EQ(r.npoints, 7);
    EXPECT_EQ(r.ntable, 0);  // five numbers and a word-led line are no row
    ASSERT_EQ(read("T\nWAVE 1.54 1.544 0.5 Cu\nGEOM ABCD\nTHRG 10 0.05 100\nTOFRG 1000 5 2000\n"), 0);
    EXPECT_EQ(r.given[irf_wave], 1);
    EXPECT_EQ(r.geometry, 0);
    EXPECT_EQ(r.given[irf_geom], 1);
    EXPECT_FLOAT_EQ(r.range[0], 1000.0f);
    // Resolution number 5: D2TOF needs two values.
    ASSERT_EQ(read("T ireso 5\nD2TOF 5000\n"), 0);
    EXPECT_EQ(r.given[irf_d2tof], 0);
    ASSERT_EQ(read("T ireso 5\nD2TOF 5000 -1.5\n"), 0);
    EXPECT_EQ(r.given[irf_d2tof], 1);
    EXPECT_FLOAT_EQ(r.d2tof[1], -1.5f);
}

// A keyword line that cannot be read leaves the values and flag of an earlier good line.
TEST_F(Irf_File_Test, UnreadableLineKeepsEarlierValues) {
    ASSERT_EQ(read("T\nCTHM 0.8\nCTHM x\nRKK 0.5\nRKK\nTWOTH 90\nTWOTH ?\nD2TOF 5000\nD2TOF abc\n"
                   "PROF 7 0.1 0.2 0.3\nPROF q\n"),
              0);
    const Irf_Resolution_Type& r = Irf_Resolution;
    EXPECT_FLOAT_EQ(r.cthm, 0.8f);
    EXPECT_FLOAT_EQ(r.rkk, 0.5f);
    EXPECT_FLOAT_EQ(r.twoth, 90.0f);
    EXPECT_FLOAT_EQ(r.d2tof[0], 5000.0f);
    EXPECT_EQ(r.profile, 7);
    EXPECT_FLOAT_EQ(r.shape[2], 0.3f);
    for (Irf_Item item : {irf_cthm, irf_rkk, irf_twoth, irf_d2tof, irf_prof}) EXPECT_EQ(r.given[item], 1) << item;
}

TEST_F(Irf_File_Test, FilesThatCannotBeRead) {
    EXPECT_EQ(read(""), 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Error reading IRF File: case.irf.irf");
    int status = 0;
    Read_Irf_File("missing", status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(shown.back(), "Error when openning the IRF File: missing.irf");
    // A title alone is read, every flag 0.
    EXPECT_EQ(read("Only a title\n"), 0);
    for (int f : Irf_Resolution.given) EXPECT_EQ(f, 0);
}

}  // namespace
