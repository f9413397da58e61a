// Multi-bank time-of-flight files: the POWGEN bank and hand-made banks.
#include <cmath>

#include "observed_data_fixture.h"

namespace korvane::testing {
namespace {

using MultibankTof = ObservedDataTest;

TEST_F(MultibankTof, PowgenBankWithDefaultIntensityFactor) {
    set_points(7000, 1);
    fixture_file(1, "PG3_22048", ".gsa");
    pat().Ins = 14;
    pat().Job = -1;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 6825);
    EXPECT_FLOAT_EQ(x(1), 6777.08f);
    EXPECT_FLOAT_EQ(x(6825), 103815.51f);
    EXPECT_NEAR(y(1), 117138.86f, 0.02f);
    EXPECT_EQ(obs().Constant_Step, 0);
    EXPECT_EQ(Tof_Instrument_Name, "POWGEN");
    EXPECT_FLOAT_EQ(pat().Thmin, 6777.08f);
    EXPECT_FLOAT_EQ(pat().Thmax, 103815.51f);
    // The zero point keeps its place with the floor values.
    bool zero_seen = false;
    for (int i = 1; i <= 6825; ++i)
        if (std::fabs(x(i) - 102863.475f) < 0.01f) {
            zero_seen = true;
            EXPECT_FLOAT_EQ(y(i), 1.0e-5f);
            EXPECT_FLOAT_EQ(var(i), 1000.0f);
        }
    EXPECT_TRUE(zero_seen);
    EXPECT_NE(listing().find(" -> Format ISIS multi-bank"), std::string::npos);
    EXPECT_NE(listing().find("    Maximum R-expected: "), std::string::npos);
}

const char* const Two_Banks =
    "Test sample T=10.5K\n"
    "fac_y 1\n"
    "Instrument: ABC\n"
    "Run number : ABC12345\n"
    "BANK 1\n"
    "1000.0 400.0 10.0\n"
    "# comment\n"
    "1010.0 500.0 10.0\n"
    "1030.0 600.0 20.0\n"
    "BANK 2\n"
    "2000.0 100.0 5.0\n"
    "2020.0 200.0 5.0\n";

TEST_F(MultibankTof, TwoPatternsTakeTheTwoBanksOfOneFile) {
    Run_Flags.NPATT = 2;
    data_file(1, "banks", ".his", Two_Banks);
    data_file(2, "banks", ".his", Two_Banks);
    pat(1).Ins = 14;
    pat(2).Ins = -14;
    Read_Profile_Data(1);
    EXPECT_TRUE(Data_File_Open);
    ASSERT_EQ(obs(1).NPTS, 3);
    EXPECT_FLOAT_EQ(y(1), 400.0f);
    EXPECT_FLOAT_EQ(var(1), 100.0f);
    EXPECT_EQ(iww(1), 4);
    EXPECT_FLOAT_EQ(obs(1).Tsample, 10.5f);
    EXPECT_EQ(obs(1).Numor, 12345);
    EXPECT_FLOAT_EQ(pat(1).Step, 15.0f);
    EXPECT_NE(listing().find(" -> Temperature read in Kelvin:   10.50"), std::string::npos);
    Read_Profile_Data(2);
    EXPECT_FALSE(Data_File_Open);
    ASSERT_EQ(obs(2).NPTS, 2);
    EXPECT_FLOAT_EQ(x(1, 2), 2000.0f);
    EXPECT_FLOAT_EQ(y(2, 2), 200.0f);
    EXPECT_FLOAT_EQ(x(3, 2), 2040.0f);  // one x beyond the last point
}

TEST_F(MultibankTof, DefaultFactorScalesIntensitiesAndMissingEsdsGiveTheWarning) {
    data_file(1, "nosig", ".his", "title\nBANK 1\n1000 0.4 0\n1010 0.5 0.0\n");
    pat().Ins = 14;
    Read_Profile_Data(1);
    EXPECT_FLOAT_EQ(y(1), 400.0f);
    EXPECT_FLOAT_EQ(var(1), 400.0f);
    EXPECT_NE(listing().find("    Warning! Problem reading variances! => Variance assumed to be equal to Intensity"),
              std::string::npos);
}

TEST_F(MultibankTof, RalfBinningDividesByTheBinWidthAndDropsTheLastPoint) {
    data_file(1, "ralf", ".his", "title\nfac_y 1\nBANK 1 RALF\n1000 400 20\n1010 500 20\n1030 600 20\n");
    pat().Ins = 14;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 2);
    EXPECT_FLOAT_EQ(y(1), 40.0f);
    EXPECT_FLOAT_EQ(var(1), 4.0f);
    EXPECT_FLOAT_EQ(y(2), 25.0f);
    EXPECT_FLOAT_EQ(var(2), 1.0f);
    EXPECT_TRUE(Ralf_Binning);
}

TEST_F(MultibankTof, TofRangeAndEmptyPointsAreDropped) {
    data_file(1, "range", ".his", "title\nfac_y 1\nBANK 1\n0 0 0\n1000 1 1\n2000 2 1\n3000 3 1\n4000 4 1\n");
    pat().Ins = 14;
    Resolution_Records[0].Res_Tof_Min = 2000;
    Resolution_Records[0].Res_Tof_Max = 3000;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 2);
    EXPECT_FLOAT_EQ(x(1), 2000.0f);
    EXPECT_FLOAT_EQ(x(2), 3000.0f);
}

// A negative count takes the floor (1e-5, variance fac_y), as a zero one does; a negative
// esd squares to its variance; a repeated time of flight is read as it stands.
TEST_F(MultibankTof, NegativeCountsAndRepeatedTimesAreRead) {
    data_file(1, "neg", ".his", "title\nfac_y 1\nBANK 1\n1000 -500 2\n1010 9 -3\n1010 16 4\n1030 4 0\n");
    pat().Ins = 14;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 4);
    EXPECT_FLOAT_EQ(y(1), 1.0e-5f);
    EXPECT_FLOAT_EQ(var(1), 1.0f);
    EXPECT_FLOAT_EQ(y(2), 9.0f);
    EXPECT_FLOAT_EQ(var(2), 9.0f);
    EXPECT_EQ(iww(2), 1);
    EXPECT_FLOAT_EQ(x(3), 1010.0f);
    EXPECT_FLOAT_EQ(var(4), 1.0f);  // esd 0: variance fac_y
    EXPECT_FLOAT_EQ(pat().Step, 10.0f);  // (10 + 0 + 20) / 3
}

// Lines that FindFMT accepts but that do not read as three numbers are passed over
// without a message; the bank runs to the next BANK line or the end of the file, whatever
// count of points its BANK line gives.
TEST_F(MultibankTof, LinesThatAreNoThreeNumbersArePassedOver) {
    struct Case {
        const char* text;
        int points;
        float last_x;
    };
    const Case cases[] = {
        {"title\nfac_y 1\nBANK 1\n1000 1 1\n1005 2\n1010 2 1\n", 2, 1010.0f},
        {"title\nfac_y 1\nBANK 1\n1000 1 1\n1010 1e39 1\n1020 3 1\n", 2, 1020.0f},
        {"title\nfac_y 1\nBANK 1\n1000 1 1\n1010 2 1\n1020\n", 2, 1010.0f},
        {"title\nfac_y 1\nBANK 1 3 9\n1000 1 1\n1010 2 1\n", 2, 1010.0f},
        {"title\nfac_y 1\nBANK 1\n   1000 1 1\n 1010 2 1\n", 2, 1010.0f},
    };
    for (const Case& c : cases) {
        SetUp();
        data_file(1, "passed", ".his", c.text);
        pat().Ins = 14;
        Read_Profile_Data(1);
        ASSERT_EQ(obs().NPTS, c.points) << c.text;
        EXPECT_FLOAT_EQ(x(c.points), c.last_x) << c.text;
        EXPECT_EQ(log().find("multi-bank"), std::string::npos) << c.text << log();
        EXPECT_EQ(log().find("Error"), std::string::npos) << c.text << log();
    }
}

TEST_F(MultibankTof, BadDataStop) {
    struct Case { const char* text; const char* message; };
    const Case cases[] = {
        {"title\nBANK 1\n1000 1 1\n1000.5x 2 1\n", " Program interrupted"},
        {"title\nBANK 1\n2000 1 1\n1000 2 1\n", "time of flight not increasing"},
        {"title\nno bank\n", "no BANK line"},
        {"title\nBANK 1\n", "no points in the bank"},
        // A blank line is no comment: FindFMT refuses it.
        {"title\nBANK 1\n1000 1 1\n\n1010 2 1\n", " Program interrupted"},
        {"title\nBANK 1\n1000 1 1\n   \n", " Program interrupted"},
        // A comment mark after blanks is no comment mark: FindFMT refuses the line.
        {"title\nBANK 1\n1000 1 1\n  # note\n1010 2 1\n", " Program interrupted"},
        {"title\nBANK 1\n1000 1 1\n ! note\n1010 2 1\n", " Program interrupted"},
        // The line is analysed as it stands: a tab opening it is refused.
        {"title\nBANK 1\n1000 1 1\n\t1010 2 1\n", " Program interrupted"},
        // A RALF bin of no width.
        {"title\nBANK 1 RALF\n1000 1 1\n1000 2 1\n1010 2 1\n", "time of flight not increasing!"},
    };
    for (const Case& c : cases) {
        SetUp();
        data_file(1, "bad", ".his", c.text);
        pat().Ins = 14;
        expect_stop(1, c.message);
    }
}

// A refused data line is quoted as it stands in the file, leading blanks included, with the
// marker under its own column; the FindFMT lines name the line, the run log gets nothing more.
TEST_F(MultibankTof, RefusedDataLineIsQuotedAsItStands) {
    struct Case {
        const char* line;
        const char* marker;
    };
    const Case cases[] = {
        {"   24.05  1x.0   1.0", " =>  ------------^"},
        {"24.05  1x.0   1.0", " =>  ---------^"},
    };
    for (const Case& c : cases) {
        SetUp();
        data_file(1, "garnet", ".dat",
                  std::string("title\nBANK 1\n   24.00  10.0   1.0\n   24.02  11.0   1.0\n") + c.line + "\n   24.08  12.0   1.0\n");
        pat().Ins = 14;
        EXPECT_THROW(Read_Profile_Data(1), Stopped);
        const std::string expected = std::string(" =>  Error reading a profile DATA file:\n"
                                                 " =>  FindFMT: invalid character in a numeric field !\n"
                                                 " =>  '") + c.line + "'\n" + c.marker + "\n" +
                                     " => Please check your input file at line:      5 !\n =>  Program interrupted\n";
        const std::string l = log();
        ASSERT_GE(l.size(), expected.size()) << l;
        EXPECT_EQ(l.substr(l.size() - expected.size()), expected) << c.line;
        EXPECT_EQ(l.find("Please check the file"), std::string::npos) << l;
    }
}

}  // namespace
}  // namespace korvane::testing
