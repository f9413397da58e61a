/*
 * Tests Load_Multiple_Patterns, which reads several banks of one file into an array of patterns.
 * The count n goes both ways: the caller passes the number of patterns it has room for and gets
 * back the number of banks found. Errors are left in the shared Pattern_Error_Flag and
 * Pattern_Error_Message, and the tests also look at what a failed load leaves in the patterns.
 */
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>

#include "pattern_test_support.h"
#include "patterns/pattern_loading.h"

using namespace odx;
using pattern_test::data_file;
using pattern_test::write_file;

namespace {

// The banks have the same positions but intensities of 0.5 and 1.0, so swapped banks would show.
// RALF adds i x i to the positions, which makes the bin widths unequal: 11, 13, 15 and so on.
// header_extra is put between the title and the comment line and has to bring its own line break.
std::string two_banks(bool ralf, const char* header_extra = "") {
    std::ostringstream s;
    s << "ISIS run 1234\n" << header_extra << "# comment\n";
    for (int b = 1; b <= 2; ++b) {
        s << "BANK " << b << " 100 100 " << (ralf ? "RALF" : "SLOG") << " 1000 10 0 0 FXYE\n";
        for (int i = 0; i < 100; ++i) s << 1000 + 10 * i + (ralf ? i * i : 0) << " " << 0.5 * b << " 0.01\n";
    }
    return s.str();
}

}  // namespace

TEST(MultiBankLoading, TwoBanksWithoutRalf) {
    write_file("two.dat", two_banks(false));
    std::array<Diffraction_Pattern, 7> p;
    int n = 7;
    Load_Multiple_Patterns("two.dat", p, n, "isis");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    // n went in as 7, the room in the array, and comes back as 2, the banks in the file.
    EXPECT_EQ(n, 2);
    for (int b = 0; b < 2; ++b) {
        EXPECT_EQ(p[b].npts, 100);
        EXPECT_FLOAT_EQ(p[b].y[0], 500.0f * (b + 1));  // fac_y 1000
        EXPECT_FLOAT_EQ(p[b].sigma[0], 100.0f);        // (1000 x 0.01)^2
        EXPECT_FLOAT_EQ(p[b].xmin, 1000.0f);
        EXPECT_FLOAT_EQ(p[b].xmax, 1990.0f);
        EXPECT_FLOAT_EQ(p[b].step, 10.0f);
        EXPECT_EQ(p[b].title, "ISIS run 1234");
    }
    EXPECT_EQ(p[6].kind, "neutrons_tof");  // every slot gets the kind and legends
    EXPECT_EQ(p[1].x_legend, "TOF (micro-seconds)");
    EXPECT_EQ(p[1].instrument_text, " 14  - isis");
    EXPECT_EQ(p[3].file_name, "two.dat");
}

TEST(MultiBankLoading, RalfBinsAndFacY) {
    write_file("ralf.dat", two_banks(true, "fac_y 1.0\n"));
    std::array<Diffraction_Pattern, 2> p;
    int n = 2;
    Load_Multiple_Patterns("ralf.dat", p, n, "ISIS");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    // The last position has no successor to give it a width, so 100 records make 99 points.
    EXPECT_EQ(p[0].npts, 99);
    EXPECT_FLOAT_EQ(p[0].y[0], 0.5f / 11.0f);   // width of the first bin 11
    EXPECT_FLOAT_EQ(p[0].sigma[0], 0.5f / 11.0f);  // no usable sigma column: |y|
    // The next file has no RALF: no division.
    write_file("plain.dat", two_banks(false));
    // Loading after the RALF file shows that neither its division by bin width nor its fac_y of
    // 1.0 carries over: 0.5 x 1000 = 500 again.
    Load_Multiple_Patterns("plain.dat", p, n, "ISIS");
    EXPECT_EQ(p[0].npts, 100);
    EXPECT_FLOAT_EQ(p[0].y[0], 500.0f);
}

TEST(MultiBankLoading, TimeOfFlightBankOfARealFile) {
    std::array<Diffraction_Pattern, 7> p;
    int n = 7;
    Load_Multiple_Patterns(data_file("PG3_22048.gsa"), p, n, "ISIS");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(n, 1);
    EXPECT_EQ(p[0].npts, 6825);
    EXPECT_NEAR(p[0].x[0], 6777.0815f, 1e-2f);
    EXPECT_NEAR(p[0].y[0], 117138.86f, 0.5f);
    // The variance is near 2.8e7, where neighbouring floats are 2 apart, hence the wide tolerance.
    EXPECT_NEAR(p[0].sigma[0], 5252.8004f * 5252.8004f, 50.0f);
    EXPECT_NEAR(p[0].xmax, 103815.51f, 0.1f);
    EXPECT_EQ(p[0].title.substr(0, 17), "Sample Run: 22048");
}

TEST(MultiBankLoading, Errors) {
    write_file("three.dat", "t\nBANK 1\n1 1 1\nBANK 2\n1 1 1\nBANK 3\n1 1 1\n");
    std::array<Diffraction_Pattern, 3> p;
    int n = 2;
    // Three banks do not fit into n = 2. The load is refused as a whole: n keeps its value and the
    // first pattern gets no data, although it would have had room.
    Load_Multiple_Patterns("three.dat", p, n, "ISIS");
    EXPECT_EQ(Pattern_Error_Message, " Error in Intensity file, wrong number of patterns !");
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(p[0].y.empty());
    n = 3;
    // The file and n now agree, so only the mode can be at fault; the same call with "gsas"
    // succeeds.
    Load_Multiple_Patterns("three.dat", p, n, "D20");
    EXPECT_EQ(Pattern_Error_Message, "Invalid Mode");
    Load_Multiple_Patterns("three.dat", p, n, "gsas");
    EXPECT_FALSE(Pattern_Error_Flag);
    Load_Multiple_Patterns("missing.dat", p, n, "ISIS");
    EXPECT_EQ(Pattern_Error_Message, " The file missing.dat doesn't exist");
    write_file("bad.dat", "t\nBANK 1\n1 1 1\n2 x 1\n");
    Load_Multiple_Patterns("bad.dat", p, n, "ISIS");
    EXPECT_EQ(Pattern_Error_Message, " Error reading an ISIS profile DATA file");
    // The record before the unreadable one stays counted.
    EXPECT_EQ(p[0].npts, 1);
    // BANK is recognised only at the start of a line. Indented, it leaves the file with no bank,
    // the same error as a file without the word.
    write_file("nobank.dat", "t\n  BANK 1\n1 1 1\n");
    Load_Multiple_Patterns("nobank.dat", p, n, "ISIS");
    EXPECT_EQ(Pattern_Error_Message, " Error in Intensity file, wrong number of patterns !");
    write_file("empty.dat", "t\n1 2 3\n");
    Load_Multiple_Patterns("empty.dat", p, n, "ISIS");
    EXPECT_EQ(Pattern_Error_Message, " Error in Intensity file, wrong number of patterns !");
}

// A record that does not read as three numbers, or a bank that ends before the records its
// "BANK ibank nchan nrec" line announces, is unreadable data; a bank whose BANK line
// announces nothing ends with the points read.
TEST(MultiBankLoading, UnreadableOrCutBanks) {
    struct Case {
        const char* text;
        bool refused;
        int points;  // of the last bank read
    } cases[] = {
        {"t\nBANK 1\n1 1 1\n2 1\n", true, 1},
        {"t\nBANK 1\n1 1 1\n2 1 1 \n3 a 1\n", true, 2},
        {"t\nBANK 1 4 4 SLOG\n1 1 1\n2 1 1\n3 1 1\n", true, 3},
        {"t\nBANK 1 2 2\n1 1 1\n2 1 1\nBANK 2 3 3\n1 1 1\n", true, 1},
        {"t\nBANK 1 3 3\n1 1 1\n2 1 1\n3 1 1\n", false, 3},
        {"t\nBANK 1\n1 1 1\n2 1 1\n", false, 2},
        {"t\nBANK 1 9 9\n1 1 1\n2 1 1\n0 0 0\n", false, 2},
    };
    for (const Case& c : cases) {
        write_file("cut.dat", c.text);
        std::array<Diffraction_Pattern, 2> p;
        int n = 2;
        Load_Multiple_Patterns("cut.dat", p, n, "ISIS");
        EXPECT_EQ(Pattern_Error_Flag, c.refused) << c.text;
        // Good files come after refused ones in the list, so the empty text also proves that a
        // load clears the message of the one before.
        EXPECT_EQ(Pattern_Error_Message, c.refused ? " Error reading an ISIS profile DATA file" : "") << c.text;
        // n - 1 is the last bank in the file, which works for refused files as well because n is
        // set there too.
        EXPECT_EQ(p[static_cast<std::size_t>(n - 1)].npts, c.points) << c.text;
    }
}

TEST(MultiBankLoading, ZeroLineEndsTheLastBank) {
    write_file("z.dat", "t\nBANK 1\n1 5 1\n2 6 1\n0 0 0\n");
    std::array<Diffraction_Pattern, 1> p;
    int n = 1;
    Load_Multiple_Patterns("z.dat", p, n, "ISIS");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    // The line of zeros is an end mark and adds no point, even though it reads as three numbers.
    EXPECT_EQ(p[0].npts, 2);
}

TEST(MultiBankLoading, StepIsTheMeanOfTheDifferencesSummedInSinglePrecision) {
    // Irregular times of flight: the single-precision sum of the five differences divided
    // by 5 is 1773.7317, one unit of the last place above (x(6) - x(1)) / 5.
    write_file("irregular.dat",
               "ISIS\nBANK 1 6 6 SLOG\n1551.775 1 0.1\n5115.389 1 0.1\n5212.142 1 0.1\n9020.215 1 0.1\n"
               "9319.864 1 0.1\n10420.433 1 0.1\n");
    std::array<Diffraction_Pattern, 1> p;
    int n = 1;
    Load_Multiple_Patterns("irregular.dat", p, n, "ISIS");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    ASSERT_EQ(p[0].npts, 6);
    // Exact comparison on purpose: EXPECT_FLOAT_EQ accepts values up to four units in the last
    // place away and would also pass the neighbouring result of (x(6) - x(1)) / 5.
    EXPECT_EQ(p[0].step, 1773.7317f);
}
