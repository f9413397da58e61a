// A peak-fit input file read in stands for the picks it replaces: its peaks are the
// picked peaks (not those of an earlier look), and its background table of two points
// is the file's model, not a drawn line that the set-up fills in from the picks.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "test_support/test_folder.h"
#include "text/findfmt.h"
#include "zentrel/analysis/fit_setup.h"
#include "zentrel/analysis/peak_fit_state.h"
#include "zentrel/analysis/pik_file.h"
#include "zentrel/zentrel_state.h"

using namespace zentrel;

namespace {

class Pik_File_Test : public ::testing::Test, protected odx_test::Test_Folder {
protected:
    std::vector<std::string> shown;
    void SetUp() override {
        Error_Box = [this](std::string_view t) { shown.emplace_back(t); };
        enter("zentrel-pik-");
        Reset_Peak_Fit_State();
        // Picks of an earlier look at another pattern.
        Picked_Peaks.count = 4;
        for (int i = 0; i < 4; ++i) Picked_Peaks.records[std::size_t(i)] = {1000.0f + i, 5.0f, -1.0f};
    }
    void TearDown() override {
        leave();
        Error_Box = nullptr;
    }
};

TEST_F(Pik_File_Test, AFilesPeaksAreThePicksAndItsTwoBackgroundPointsStay) {
    std::ofstream("line.pik") << "Two points and three peaks\n"
                                 "! Ang_init   Ang_fin  Nbac Npeak  Ncyc   Inte  Inst  Jobt  Cont Weight Corr Constr   Percent\n"
                                 " 10.0 20.0 2 3 30 0 0 0 0 50 0 0\n 1.5406 1.5406\n 0 0\n 0 0\n 0 0\n"
                                 " 0.01 1\n -0.01 1\n 0.01 1\n 0 0\n 0.5 1\n 0 0\n"
                                 " 10.0 100.0 1\n 20.0 200.0 1\n"
                                 " 12.0 1000.0 0.0 0.0 1 1 0 0\n 15.0 800.0 0.0 0.0 1 1 0 0\n"
                                 " 18.0 600.0 0.0 0.0 1 1 0 0\n";
    bool error = false;
    Read_Pik_File("line.pik", error);
    ASSERT_FALSE(error) << (shown.empty() ? "" : shown.back());
    ASSERT_EQ(Picked_Peaks.count, 3);
    EXPECT_FLOAT_EQ(Picked_Peaks.records[1].position, 15.0f);
    EXPECT_FLOAT_EQ(Picked_Peaks.records[1].intensity, 800.0f);
    EXPECT_FLOAT_EQ(Picked_Peaks.records[1].background, 150.0f);  // on the file's background line
    for (const bool tof : {false, true}) {
        SCOPED_TRACE(tof);
        if (tof) {
            int status = -1;
            Setup_Tof_Fit_Parameters(status);
            ASSERT_EQ(status, 0);
        } else {
            Setup_Cw_Fit_Parameters(error);
            ASSERT_FALSE(error);
        }
        ASSERT_EQ(Picked_Background.count, 2);
        EXPECT_EQ(Peak_Fit_Setup.Nbac, 2);
        EXPECT_FLOAT_EQ(Picked_Background.x[0], 10.0f);
        EXPECT_FLOAT_EQ(Picked_Background.x[1], 20.0f);
        EXPECT_FLOAT_EQ(Picked_Background.y[1], 200.0f);
    }
    // A drawn line of two points (no file) is still filled in from every other pick.
    Reset_Peak_Fit_State();
    Peak_Fit_Setup.x_init = 10.0f;
    Peak_Fit_Setup.x_fin = 20.0f;
    Picked_Background.count = 2;
    Picked_Peaks.count = 3;
    for (int i = 0; i < 3; ++i) {
        Picked_Peaks.records[std::size_t(i)] = {12.0f + 3.0f * float(i), 500.0f, 110.0f};
        Fit_Peaks[std::size_t(i)].use = 1;
    }
    Setup_Cw_Fit_Parameters(error);
    ASSERT_FALSE(error);
    EXPECT_EQ(Picked_Background.count, 3);
    EXPECT_FLOAT_EQ(Picked_Background.x[1], 12.0f);
}

// Comment lines, indented ones too, are passed over; the line comes left-adjusted and cut
// to 150 characters; the end of the file says so.
TEST_F(Pik_File_Test, ReadPikLineSkipsCommentsAndLeftAdjusts) {
    std::ofstream("lines.pik") << "! first\n    ! indented\n   12.5 3 label\n" << std::string(160, 'x') << "\n";
    const int unit = odx::Find_Free_Unit();
    ASSERT_TRUE(rt::open_read(unit, "lines.pik").ok());
    std::string line;
    bool ok = false;
    Read_Pik_Line(unit, line, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(line, "12.5 3 label");
    Read_Pik_Line(unit, line, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(line, std::string(150, 'x'));
    Read_Pik_Line(unit, line, ok);
    EXPECT_FALSE(ok);
    rt::close(unit);
}

}  // namespace
