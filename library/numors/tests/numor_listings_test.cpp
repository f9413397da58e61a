/*
 * Writes powder and single-crystal numor records to text files through numbered output units and
 * checks the listings line by line. Each test fills a record, opens a unit, calls the writer and
 * closes the unit before reading the file back, because the text is compared from disk. Many
 * expectations go by line index, so one line added to or removed from a listing shifts those after
 * it.
 */
#include "numors/numor_listings.h"

#include <fstream>

#include <gtest/gtest.h>

#include "numors/current_instrument.h"
#include "runtime/channels.h"

using namespace odx;

namespace {

std::vector<std::string> listing(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Two angles, 25 cells and two frames. Counts ending in .5 make the rounding visible: 20.5 must
// print as 21 and -2.5 as -3, away from zero.
Powder_Numor_Type powder() {
    Powder_Numor_Type n;
    Init_Powder_Numor(n, 2, 25, 2);
    n.numor = 1234;
    n.instrument = "PWD";
    n.header = "jdoe";
    n.title = "Nickel";
    n.scan_type = "2theta";
    n.scan = {10, 0.1f, 160};
    n.monitor = 1000;
    n.time = 60;
    // Set point, regulation and sample temperature, then the value that the longer listing prints
    // as VOLTMETER.
    n.conditions = {300, 301, 302, 1.5f};
    for (int k = 0; k < 25; ++k) n.counts(k, 0) = static_cast<float>(k) + 0.5f;
    n.counts(0, 1) = -2.5f;
    return n;
}

}  // namespace

TEST(NumorListings, PowderHeaderIsTheShortVariantWithTrimmedTexts) {
    ASSERT_TRUE(rt::open_write(11, "head.txt").ok());
    Write_Powder_Numor_Header(powder(), 11);
    rt::close(11);
    const std::vector<std::string> expected = {
        " " + std::string(75, '-'),
        " ---  Header Information about the NUMOR:   1234 of instrument PWD",
        " " + std::string(75, '-'),
        " ",
        "         HEADER: jdoe",
        "          TITLE: Nickel",
        "      INTRUMENT: PWD",
        "      SCAN_TYPE: 2theta",
        "     SCAN_START:         10.000",
        "     SCAN_STEP :          0.100",
        "      MONITOR:       1000.000",
        "    TIME(seg):         60.000",
        "    Temp-SETPNT:        300.000 Kelvin",
        "    Temp-REGUL.:        301.000 Kelvin",
        "    Temp-SAMPLE:        302.000 Kelvin",
        " Magnetic Field:          0.000",
        " "};
    EXPECT_EQ(listing("head.txt"), expected);
}

TEST(NumorListings, PowderInfoListsEveryCountTenToALine) {
    ASSERT_TRUE(rt::open_write(12, "info.txt").ok());
    Write_Powder_Numor_Info(powder(), 12);
    rt::close(12);
    const auto l = listing("info.txt");
    EXPECT_EQ(l[1], " ---  Information about the NUMOR:   1234 of instrument PWD");
    // Here the text is padded to 32 characters, while the header listing above trims it.
    EXPECT_EQ(l[4], "         HEADER: jdoe" + std::string(28, ' '));
    EXPECT_EQ(l[8], "      ANGLE_PHI:          0.000");
    EXPECT_EQ(l[16], "      MONITOR:       1000.000");
    EXPECT_EQ(l[17], "    TIME(min):         60.000");
    EXPECT_EQ(l[21], "      VOLTMETER:          1.500");
    EXPECT_EQ(l[24], "  Calc. angl. type:      0");
    EXPECT_EQ(l[28], "  Number of pixels:     25");
    EXPECT_EQ(l[30], "  Profile with all counts in detector: ");
    ASSERT_EQ(l.size(), 31u + 6u);  // two frames of 10, 10 and 5 counts
    EXPECT_EQ(l[31], "       1       2       3       4       5       6       7       8       9      10");
    EXPECT_EQ(l[33], "      21      22      23      24      25");
    // Index 31 starts the first frame and each frame takes three lines, so 34 is the first line of
    // the second.
    EXPECT_EQ(l[34].substr(0, 8), "      -3");
}

TEST(NumorListings, SxtalScanUnitsAndFrameLines) {
    // The unit text after ANGLE_PHI comes from this shared instrument record, not from the numor.
    Current_Instrm.angl_units = "deg";
    SXTAL_Numor_Type n;
    Init_SXTAL_Numor(n, 5, 2, 1);
    n.numor = 77;
    n.instrument = "SCD";
    n.scan_type = "phi";
    n.ub = Mat3{{{0.1f, 0, 0}, {0, 0.2f, 0}, {0, 0, 0.3f}}};
    n.frame_values(0, 0) = 1.5f;
    n.frame_values(1, 0) = 1000;
    n.frame_values(2, 0) = 2.5f;
    n.frame_values(3, 0) = 10;
    n.frame_values(4, 0) = 20;
    n.counts(0, 0) = 3;
    n.counts(1, 0) = 4.4f;
    ASSERT_TRUE(rt::open_write(13, "sx.txt").ok());
    Write_SXTAL_Numor_Info(n, 13);
    n.scan_type = "q-scan";
    // Both listings go to one unit, so the full one follows the short one in the file; it begins
    // at index 26.
    Write_SXTAL_Numor_Full_Info(n, 13);
    rt::close(13);
    const auto l = listing("sx.txt");
    EXPECT_EQ(l[8], "      HKL(Min.):    0.000   0.000   0.000");
    EXPECT_EQ(l[10], "     SCAN_START:          0.000 r.l.u.");
    EXPECT_EQ(l[19], "       ORIENTATION MATRIX  UB");
    EXPECT_EQ(l[22], "     0.1000000   0.0000000   0.0000000");
    ASSERT_EQ(l[26], " " + std::string(75, '-'));  // the short listing ends after the UB block
    const std::vector<std::string> full(l.begin() + 26, l.end());
    EXPECT_EQ(full[12], "      ANGLE_PHI:          0.000 deg ");
    EXPECT_EQ(full[17], "     SCAN_START:          0.000 deg ");
    EXPECT_EQ(full[20], "         PRESET:          0.000");
    // The last figure sums the frame's two pixel counts: 3 + 4.4 = 7.4, printed as 7.
    EXPECT_EQ(full.back(), "        1.50     1000.00       10.00       20.00       3       7");
}
