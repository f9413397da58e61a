// X, Y, sigma files: plain and headed forms, multipliers, interpolation, floors.
#include "observed_data_fixture.h"
#include "runtime/format.h"

namespace korvane::testing {
namespace {

using XYSigma = ObservedDataTest;

const char* const Six_Comments = "My title\nline 2\nline 3 TSAMP 77.5\nline 4\nline 5\nline 6\n";

TEST_F(XYSigma, PlainFormTwoColumnsGiveVarianceEqualToIntensity) {
    data_file(1, "xy", ".dat", std::string(Six_Comments) + "1.0 100\n1.1 200\n1.3 300\n");
    pat().Ins = 10;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 3);
    EXPECT_FLOAT_EQ(var(2), 200.0f);
    EXPECT_FLOAT_EQ(obs().Variance_Scale, 1.0f);
    EXPECT_FLOAT_EQ(obs().Tsample, 77.5f);
    EXPECT_EQ(obs().Constant_Step, 0);
    EXPECT_FLOAT_EQ(pat().Step, 0.15f);  // mean spacing
    EXPECT_FLOAT_EQ(pat().Thmin, 1.0f);
    EXPECT_FLOAT_EQ(pat().Thmax, 1.3f);
    EXPECT_NE(listing().find(" -> COMMENT: line 3 TSAMP 77.5"), std::string::npos);
}

TEST_F(XYSigma, FloorsAndDroppedEmptyPoints) {
    data_file(1, "xy", ".dat", std::string(Six_Comments) + "0 0 0\n1.0 -5 2\n1.1 200 0\n1.2 300 3\n");
    pat().Ins = 10;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 3);
    EXPECT_FLOAT_EQ(x(1), 1.0f);
    EXPECT_FLOAT_EQ(y(1), 1.0e-5f);
    EXPECT_FLOAT_EQ(var(1), 1.0f);
    EXPECT_FLOAT_EQ(var(2), 1.0f);  // sigma 0 with other sigmas given
    EXPECT_FLOAT_EQ(var(3), 9.0f);
    EXPECT_NEAR(obs().Variance_Scale, (1.0f / 0.001f + 1.0f / 200 + 9.0f / 300) / 3, 1e-2);
}

TEST_F(XYSigma, HeadedFormWithMultipliersAndTemperature) {
    Run_Flags.Rpa = 1;
    ASSERT_TRUE(rt::open_write(2, "run.rpa").ok());
    data_file(1, "xy", ".dat",
              "XYDATA\nINTER 0.01 10 0 0\nTEMP 15.5\ncomment\ncomment\n! skipped\nno numbers\n"
              "1000 10 2\n1010 20 3\n");
    pat().Ins = 10;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 2);
    EXPECT_FLOAT_EQ(x(1), 10.0f);
    EXPECT_FLOAT_EQ(y(1), 100.0f);
    EXPECT_FLOAT_EQ(var(1), 400.0f);
    EXPECT_FLOAT_EQ(var(2), 900.0f);
    EXPECT_FLOAT_EQ(obs().Tsample, 15.5f);
    EXPECT_EQ(obs().Numor, 1);
    rt::close(2);
    EXPECT_EQ(slurp("run.rpa"), "DATT        1   1       15.50\n");
    EXPECT_NE(listing().find(" -> Input Y & Sigma-values multiplied internally by      10.0000"), std::string::npos);
}

TEST_F(XYSigma, InterpolationOntoAConstantStep) {
    set_points(400, 1);
    std::string text = "XYDATA\nINTER 1 1 1 0.05\nc\nc\nc\nc\n";
    // A straight line y = 100 + 10 x at uneven spacing up to 20.02.
    for (float xv : {10.0f, 10.3f, 11.0f, 12.5f, 14.0f, 16.0f, 18.0f, 19.5f, 20.02f})
        text += std::to_string(xv) + " " + std::to_string(100 + 10 * xv) + "\n";
    data_file(1, "xy", ".dat", text);
    pat().Ins = 10;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 201);  // int(10.02 / 0.05 + 1.05)
    EXPECT_EQ(obs().Constant_Step, 1);
    EXPECT_FLOAT_EQ(pat().Step, 0.05f);
    EXPECT_NEAR(pat().Thmax, 20.0f, 1e-4);
    EXPECT_NEAR(y(101), 100 + 10 * 15.0f, 0.5f);
    EXPECT_NEAR(y(201), 300.0f, 0.5f);
    EXPECT_NEAR(var(101), 250.0f, 0.5f);  // no sigmas: variances follow the intensities
    for (int i = 1; i <= 201; ++i) ASSERT_FLOAT_EQ(BK(i - 1, 0), 0.0f);
    EXPECT_NE(listing().find(" -> Internal interpolation for constant STEP =  0.05000"), std::string::npos);
}

TEST_F(XYSigma, TofRangeLimitsKeepThePointsInside) {
    data_file(1, "xy", ".dat", std::string(Six_Comments) + "1000 1 1\n2000 2 1\n3000 3 1\n18000 4 1\n19000 5 1\n");
    pat().Ins = 10;
    Resolution_Records[0].Res_Tof_Min = 2000;
    Resolution_Records[0].Res_Tof_Max = 18000;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 3);
    EXPECT_FLOAT_EQ(x(1), 2000.0f);
    EXPECT_FLOAT_EQ(x(3), 18000.0f);
}

// A point repeated at the same abscissa is read as it stands.
TEST_F(XYSigma, ARepeatedAbscissaIsRead) {
    data_file(1, "xy", ".dat", std::string(Six_Comments) + "1.0 10 1\n1.1 20 1\n1.1 22 1\n1.2 30 1\n");
    pat().Ins = 10;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 4);
    EXPECT_FLOAT_EQ(x(2), x(3));
    EXPECT_FLOAT_EQ(y(3), 22.0f);
    EXPECT_NEAR(pat().Step, 0.2f / 3.0f, 1e-6f);
}

TEST_F(XYSigma, BadFilesStop) {
    struct Case { std::string text; const char* message; };
    const Case cases[] = {
        {std::string(Six_Comments) + "1.0 2.0 3.0\n1.1 abc 3\n", " Program interrupted"},
        // The stop names the line that failed, after the data lines read before it.
        {std::string(Six_Comments) + "1.0 2.0 3.0\n1.1 2 3\n1.2 2 3\n1.3 abc 3\n", "at line:     10 !"},
        {std::string(Six_Comments) + "1.0 2.0 3.0\n0.9 2 3\n", "x not increasing"},
        {std::string(Six_Comments) + "1.0 2.0 3.0\n1.1 2 3\n0.9 2 3\n", "at line:      9 !"},
        // A repeated abscissa cannot be interpolated onto a constant step.
        {"XYDATA\nINTER 1 1 1 0.05\nc\nc\nc\nc\n10 100\n10 200\n10.1 200\n", "x not increasing at line       8"},
        {std::string(Six_Comments) + "1.0 2.0 3.0\n", "fewer than two points"},
        // No point kept: no first or last abscissa, no variance scale.
        {std::string(Six_Comments), "fewer than two points"},
        {std::string(Six_Comments) + "0 0 0\n0 0 0\n", "fewer than two points"},
        // No grid on a step of zero or below.
        {"XYDATA\nINTER 1 1 1 0\nc\nc\nc\nc\n10 100\n20 200\n", "interpolation step not positive"},
        {"XYDATA\nINTER 1 1 2 -0.05\nc\nc\nc\nc\n10 100\n20 200\n", "interpolation step not positive"},
        {"XYDATA\nINTER x\n", " Program interrupted"},
        // FindFMT's message names the INTER line itself.
        {"XYDATA\ncomment\nINTER 1 x 0 0\n", " => Please check your input file at line:      3 !"},
        {"XYDATA\nINTER 1 x 0 0\n", " => Please check your input file at line:      2 !"},
        {"title\n", "end of file in the heading"},
        // An interpolation step that makes more points of the range than the integers hold.
        {"XYDATA\nINTER 1 1 1 1e-30\nc\nc\nc\nc\n10 100\n20 200\n", " Too many points"},
        {"XYDATA\nINTER 1 1 1 0.000000001\nc\nc\nc\nc\n10 100\n20 200\n", " Too many points"},
    };
    for (const Case& c : cases) {
        SetUp();
        data_file(1, "bad", ".dat", c.text);
        pat().Ins = 10;
        expect_stop(1, c.message);
    }
    // A FindFMT refusal: its own lines name the line, the stop follows them directly.
    SetUp();
    data_file(1, "bad", ".dat", std::string(Six_Comments) + "1.0 2.0 3.0\n1.1 abc 3\n");
    pat().Ins = 10;
    EXPECT_THROW(Read_Profile_Data(1), Stopped);
    const std::string l = log();
    const std::string tail = " => Please check your input file at line:      8 !\n =>  Program interrupted\n";
    ASSERT_GE(l.size(), tail.size()) << l;
    EXPECT_EQ(l.substr(l.size() - tail.size()), tail) << l;
    EXPECT_EQ(l.find("Please check the file"), std::string::npos) << l;
}

// A point whose values, as read or as the heading's multipliers scale them, are out of
// range stops the run at its own line, as does one out of order.
TEST_F(XYSigma, PointsOutOfRangeOrOrderAreRefusedAtTheirLine) {
    struct Case { std::string text; int line; const char* message; };
    const std::string value = " => Error in the XYDATA file: a value is not a number, infinite or too large!";
    const Case cases[] = {
        {std::string(Six_Comments) + "1.0 2.0 3.0\n1.1 1e30 3\n1.2 2 3\n", 8, value.c_str()},
        {std::string(Six_Comments) + "1.0 2.0 3.0\n1.1 2 3\n1.2 2 -1e19\n", 9, value.c_str()},
        {"XYDATA\nINTER 1 1e15 0 0\nc\nc\nc\nc\n10 100\n20 20000\n", 8, value.c_str()},
        {std::string(Six_Comments) + "1.0 2.0 3.0\n1.1 2 3\n0.9 2 3\n", 9, "x not increasing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetUp();
        data_file(1, "bad", ".dat", c.text);
        pat().Ins = 10;
        expect_stop(1, rt::format("(a,i6,a)", " => Please check the file bad.dat at line: ", c.line, " !"));
        EXPECT_NE(log().find(c.message), std::string::npos) << log();
    }
}

}  // namespace
}  // namespace korvane::testing
