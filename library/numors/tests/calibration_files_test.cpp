/*
 * Writes small calibration files into the working directory, reads them with Read_Calibration_File
 * and checks the detector record along with the shared error flag and message. A test reuses one
 * record for good and bad files, so the checks after a failure also show what a read resets and
 * what it keeps. The PWD test looks at Cell_Order and Calibration_Order as well, which live
 * outside the record. Matrix indices are cell first, detector second, from 0, whereas numbers in
 * the files count from 1.
 */
#include "numors/calibration_files.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "numors/numor_records.h"

using namespace odx;

namespace {

// Replaces the former content, and the stream closes on return, so the reader called next finds
// all the lines.
void write_file(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream out(path);
    for (auto& l : lines) out << l << '\n';
}

std::string numbers(int n, float first, float step) {
    std::string s;
    for (int i = 0; i < n; ++i) s += " " + std::to_string(first + step * static_cast<float>(i));
    return s;
}

}  // namespace

TEST(CalibrationFiles, PwaPositionsEfficienciesAndSwitchedOffDetectors) {
    std::string eff = numbers(25, 1.0f, 0.0f);
    // The first match is the value of detector 1; its eight characters become "-1" and the other
    // 24 values stay 1.
    eff.replace(eff.find("1.000000"), 8, "-1");  // detector 1 off
    write_file("pwa.cal", {"PWA calibration", numbers(25, 0.0f, -6.0f), eff, "ignored"});
    Detector_Calibration_Type c;
    Read_Calibration_File("pwa.cal", "pwa", c);
    ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    EXPECT_EQ(c.Instrument, "PWA");
    EXPECT_EQ(c.N_Detectors, 25);
    EXPECT_EQ(c.N_Cells, 1);
    // The 25th position is 0 + 24 * -6 = -144.
    EXPECT_FLOAT_EQ(c.Positions[24], -144.0f);
    EXPECT_FLOAT_EQ(c.Efficiencies(0, 0), -1.0f);
    // A negative efficiency is stored as read and switches the cell off.
    EXPECT_FALSE(c.Active(0, 0));
    EXPECT_TRUE(c.Active(0, 1));

    // One position too few. The -144 of the read before must not survive in the reused record: all
    // 25 positions are 0 again.
    write_file("pwa.cal", {"PWA calibration", numbers(24, 0.0f, -6.0f), numbers(25, 1.0f, 0.0f)});
    Read_Calibration_File("pwa.cal", "PWA", c);
    EXPECT_EQ(Numor_Error_Message, " Problems reading Positions of Detectors for PWA Instrument");
    EXPECT_EQ(c.Positions, std::vector<float>(25, 0.0f));
}

// Needs a working directory without a nothing.cal. The lower-case entry shows that messages carry
// the upper-case code; the PWD message also names the file.
TEST(CalibrationFiles, DispatchAndMissingFiles) {
    Detector_Calibration_Type c;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"PWB", " Problems reading Calibration File for PWB Instrument"},
        {"pwa", " Problems reading Calibration File for PWA Instrument"},
        {"LQA", " Problems reading Calibration File for LQA Instrument"},
        {"PWC", " Problems reading Calibration File for PWC Instrument"},
        {"PWD", " Problems reading Calibration File: nothing.cal, for PWD Instrument"},
    };
    for (const auto& [code, message] : cases) {
        Read_Calibration_File("nothing.cal", code, c);
        EXPECT_TRUE(Numor_Error_Flag);
        EXPECT_EQ(Numor_Error_Message, message) << code;
        EXPECT_EQ(c.N_Detectors, 0);
    }
    // A directory exists by name but has no lines to read, so it must fail like a missing file.
    // create_directory accepts one left by an earlier run.
    std::filesystem::create_directory("cal_dir");
    Read_Calibration_File("cal_dir", "PWD", c);
    EXPECT_EQ(Numor_Error_Message, " Problems reading Calibration File: cal_dir, for PWD Instrument");
}

TEST(CalibrationFiles, LqaSections) {
    std::vector<std::string> lines = {"header", "angles"};
    for (int b = 1; b <= 9; ++b) lines.push_back("  " + std::to_string(b) + " " + std::to_string(15 * b));
    // Lands between the lines of detectors 2 and 3, so a comment must neither end the section nor
    // count as a detector.
    lines.insert(lines.begin() + 4, "   # comment");
    lines.push_back("efficiencies");
    // Detector 3, cell 12, value 0.95, found again at (11, 2). The blank line that follows must be
    // skipped, or the entry switching off cell 1 of detector 4 would be lost.
    lines.push_back("3 12 0.95");
    lines.push_back("");
    lines.push_back("4 1 -0.5");
    write_file("lqa.cal", lines);
    Detector_Calibration_Type c;
    Read_Calibration_File("lqa.cal", "LQA", c);
    ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    EXPECT_FLOAT_EQ(c.Positions[8], 135.0f);
    EXPECT_FLOAT_EQ(c.Efficiencies(11, 2), 0.95f);
    EXPECT_FLOAT_EQ(c.Efficiencies(0, 0), 1.0f);
    EXPECT_FALSE(c.Active(0, 3));

    // Four positions, then the other keyword: refused.
    write_file("lqa.cal", {"angles", "1 10", "2 20", "3 30", "4 40", "effic", "3 12"});
    Read_Calibration_File("lqa.cal", "LQA", c);
    EXPECT_EQ(Numor_Error_Message, " Problems reading Angles positions for Detectors in LQA Instrument");
    EXPECT_TRUE(c.Positions.empty());
    // The detector count stays at 9 although the positions are emptied.
    EXPECT_EQ(c.N_Detectors, 9);

    // Positions ending the file: 5..9 stay 0, and the missing efficiency section fails.
    write_file("lqa.cal", {"angles", "1 10", "2 20", "3 30", "4 40"});
    Read_Calibration_File("lqa.cal", "LQA", c);
    EXPECT_EQ(Numor_Error_Message, " Problems reading Efficiencies values for Detectors in LQA Instrument");

    write_file("lqa.cal", {"angles", "1 10", "effic", "3 12"});
    Read_Calibration_File("lqa.cal", "LQA", c);
    EXPECT_EQ(Numor_Error_Message, " Problems reading Angles positions for Detectors in LQA Instrument");
    // The efficiencies come first here and name detector 10 where there are nine, so their error
    // is reported and not the one for the short angles list.
    write_file("lqa.cal", {"effic", "10 12 0.5", "angles", "1 1"});
    Read_Calibration_File("lqa.cal", "LQA", c);
    EXPECT_EQ(Numor_Error_Message, " Problems reading Efficiencies values for Detectors in LQA Instrument");
}

TEST(CalibrationFiles, PwdCellsPositionsOrderAndInvertedEfficiencies) {
    // The number of cells comes from inside the parentheses, so 2020 plays no part. The positions
    // run over two lines and mix commas with blanks.
    write_file("pwd.cal", {"PWD detector (   3 cells) 2020", "30.0, 10.0", "20.0", "0.5 0 2"});
    Detector_Calibration_Type c;
    Read_Calibration_File("pwd.cal", "PWD", c);
    ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    EXPECT_EQ(c.N_Detectors, 3);
    EXPECT_EQ(c.Positions, (std::vector<float>{30, 10, 20}));
    // Cell numbers from 1 by rising position: 10 is cell 2, 20 is cell 3 and 30 is cell 1.
    EXPECT_EQ(Cell_Order, (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(Calibration_Order, Cell_Order);
    // The file's 0.5, 0 and 2 are inverted to 2, 0 and 0.5; the 0 is not divided by and switches
    // its cell off.
    EXPECT_FLOAT_EQ(c.Efficiencies(0, 0), 2.0f);
    EXPECT_FLOAT_EQ(c.Efficiencies(0, 1), 0.0f);
    EXPECT_FALSE(c.Active(0, 1));
    EXPECT_FLOAT_EQ(c.Efficiencies(0, 2), 0.5f);

    const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
        {{"no parentheses 4", "1 2 3 4"},
         " Problem reading the number of points of the PWD detector in calibration file: pwd.cal"},
        {{"( many )", "1 2"}, " Problem reading the number of points of the PWD detector in calibration file: pwd.cal"},
        // A negative count cannot size the arrays.
        {{"( -4 )", "1 2"}, " Problem reading the number of points of the PWD detector in calibration file: pwd.cal"},
        {{"( 4 )", "1 2 3"}, " Problem reading cell positions of PWD detector in calibration file: pwd.cal"},
        {{"( 2 )", "1 2", "1 x"}, " Problem reading efficiencies of PWD detector in calibration file: pwd.cal"},
    };
    // The files fail at successive steps, the number of cells, the positions and the efficiencies,
    // and the message tells which one stopped the read.
    for (const auto& [lines, message] : bad) {
        write_file("pwd.cal", lines);
        Read_Calibration_File("pwd.cal", "PWD", c);
        EXPECT_EQ(Numor_Error_Message, message) << lines[0];
    }

    // A failure after the number of cells keeps the values read before it, the rest at
    // their start values, and inverts no efficiency.
    write_file("pwd.cal", {"( 4 )", "1 2 3"});
    Read_Calibration_File("pwd.cal", "PWD", c);
    EXPECT_TRUE(Numor_Error_Flag);
    EXPECT_EQ(c.Instrument, "PWD");
    EXPECT_EQ(c.Positions, (std::vector<float>{1, 2, 3, 0}));
    write_file("pwd.cal", {"( 2 )", "1 2", "0.5 x"});
    Read_Calibration_File("pwd.cal", "PWD", c);
    EXPECT_TRUE(Numor_Error_Flag);
    EXPECT_EQ(c.Positions, (std::vector<float>{1, 2}));
    // An inverted value would be 2 here.
    EXPECT_FLOAT_EQ(c.Efficiencies(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(c.Efficiencies(0, 1), 1.0f);
    EXPECT_TRUE(c.Active(0, 0));

    // A detector of no cells is read as such.
    write_file("pwd.cal", {"( 0 )", "", ""});
    Read_Calibration_File("pwd.cal", "PWD", c);
    // Unlike the -4 above, a count of 0 is accepted, and the order left by an earlier file is
    // emptied.
    EXPECT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    EXPECT_EQ(c.N_Detectors, 0);
    EXPECT_TRUE(Cell_Order.empty());
}

namespace {

// A PWC file: positions, then the zone lines (padded to 64 with empty ranges unless the
// zones end the file), then the efficiency blocks.
std::vector<std::string> pwc_file(const std::vector<std::string>& zones, int blocks, int six_lines = 21,
                                  bool zones_last = false) {
    // 21 lines of 6 values and one of 2 make 128 positions, 0 to 127. Efficiencies equal their own
    // place in the block, from 1, so a check can tell where each one went. With six_lines at 12 a
    // block has 12 * 6 + 2 = 74 values.
    std::vector<std::string> l = {"PWC calibration", "angles"};
    for (int i = 0; i < 21; ++i) l.push_back(numbers(6, static_cast<float>(6 * i), 1.0f));
    l.push_back(numbers(2, 126.0f, 1.0f));
    std::vector<std::string> z = {"zones"};
    z.insert(z.end(), zones.begin(), zones.end());
    // The keyword and 64 lines, each for two detectors, cover 128 detectors. Both ranges of "1 0
    // 130 129" end before they start, so they switch no cell on.
    if (!zones_last) z.resize(65, "1 0 130 129");
    if (!zones_last) l.insert(l.end(), z.begin(), z.end());
    l.push_back("efficiencies");
    for (int b = 0; b < blocks; ++b) {
        for (int i = 0; i < six_lines; ++i) l.push_back(numbers(6, static_cast<float>(6 * i + 1), 1.0f));
        l.push_back(numbers(2, static_cast<float>(6 * six_lines + 1), 1.0f));
    }
    if (zones_last) l.insert(l.end(), z.begin(), z.end());
    return l;
}

}  // namespace

TEST(CalibrationFiles, PwcZonesAndReversedEfficiencies) {
    write_file("pwc.cal", pwc_file({"1 128 129 256", "1 64 193 256"}, 2));
    Detector_Calibration_Type c;
    Read_Calibration_File("pwc.cal", "PWC", c);
    ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    EXPECT_EQ(c.N_Detectors, 128);
    EXPECT_FLOAT_EQ(c.Positions[127], 127.0f);
    EXPECT_TRUE(c.Active(0, 0) && c.Active(127, 0) && c.Active(0, 1) && c.Active(127, 1));
    EXPECT_TRUE(c.Active(63, 2) && c.Active(0, 3) && c.Active(63, 3));
    EXPECT_FALSE(c.Active(64, 2) || c.Active(64, 3) || c.Active(0, 4));
    EXPECT_FLOAT_EQ(c.Efficiencies(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(c.Efficiencies(127, 0), 128.0f);
    EXPECT_FLOAT_EQ(c.Efficiencies(0, 1), 128.0f);  // the even detector reversed
    EXPECT_FLOAT_EQ(c.Efficiencies(127, 1), 1.0f);
    EXPECT_FLOAT_EQ(c.Efficiencies(5, 2), 1.0f);    // no block: 1.0

    // A block of 74 values.
    write_file("pwc.cal", pwc_file({}, 2, 12));
    Read_Calibration_File("pwc.cal", "PWC", c);
    ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    EXPECT_FLOAT_EQ(c.Efficiencies(73, 0), 74.0f);
    EXPECT_FLOAT_EQ(c.Efficiencies(74, 0), 1.0f);
    // On an even detector value v goes to index 128 - v: the 74th to 54, the first to 127. Index
    // 53 lies past the block and keeps 1.0.
    EXPECT_FLOAT_EQ(c.Efficiencies(54, 1), 74.0f);
    EXPECT_FLOAT_EQ(c.Efficiencies(127, 1), 1.0f);
    EXPECT_FLOAT_EQ(c.Efficiencies(53, 1), 1.0f);

    // Zones ending the file after ten lines: detectors 21 and on stay off.
    std::vector<std::string> ten(10, "1 128 129 256");
    write_file("pwc.cal", pwc_file(ten, 128, 21, true));
    Read_Calibration_File("pwc.cal", "PWC", c);
    ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    // Ten lines of two detectors reach detector 20, which is index 19.
    EXPECT_TRUE(c.Active(127, 19));
    EXPECT_FALSE(c.Active(0, 20));
    write_file("pwc.cal", pwc_file({}, 128, 21, true));
    Read_Calibration_File("pwc.cal", "PWC", c);
    ASSERT_FALSE(Numor_Error_Flag) << Numor_Error_Message;
    EXPECT_FALSE(c.Active(0, 0));  // the zones keyword ends the file: every cell off

    // In turn: a start below 1, an end above 256 and a line of three numbers.
    for (const std::string bad : {"0 10 129 140", "1 10 129 257", "1 10 129"}) {
        write_file("pwc.cal", pwc_file({bad}, 1));
        Read_Calibration_File("pwc.cal", "PWC", c);
        EXPECT_EQ(Numor_Error_Message, " Problems reading active zones for Detectors in PWC Instrument") << bad;
        // The file does hold an efficiency block, but a failure in the zones leaves the matrix
        // empty.
        EXPECT_TRUE(c.Efficiencies.empty());
        EXPECT_EQ(c.Instrument, "PWC");
    }
}
