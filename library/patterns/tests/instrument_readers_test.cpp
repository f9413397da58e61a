/*
 * Builds small input files for a range of instrument formats, loads each under its mode name and
 * compares the pattern or the error message. The helpers write fixed-column records with
 * rt::format, so a width changed in a helper shifts the columns a reader sees. Results come back
 * in the returned pattern, but failure shows only in the shared Pattern_Error_Flag and
 * Pattern_Error_Message, which later loads replace. Many failure texts differ by a single space or
 * a final digit, and these differences tell which read failed, so they must be kept exactly.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "pattern_test_support.h"
#include "patterns/pattern_loading.h"
#include "runtime/format.h"

using namespace odx;
using pattern_test::load;
using pattern_test::write_file;

namespace {

// Records of ten (I2, F6.0) pairs; a count of -1000 starts an end record.
std::string pairs(int n, int counter, float intensity, int per_record = 10) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += rt::format("(I2,F6.0)", counter, intensity);
        // A record closes after per_record pairs, and the last pair closes a partly filled one, so
        // text appended by a caller starts on a new record.
        if (i % per_record == per_record - 1 || i == n - 1) s += "\n";
    }
    return s;
}

// Four records: the title, the step in columns 17 to 24, the start in the first eight columns, and
// two monitor values of eight columns each.
std::string pwa_header(float step, float xmin, float m1, float m2) {
    return "PWA title\n" + rt::format("(16X,F8.3)", step) + "\n" + rt::format("(F8.3)", xmin) + "\n" +
           rt::format("(2F8.0)", m1, m2) + "\n";
}

}  // namespace

TEST(PwaPwcReader, EndRecordCutsTheLastDataRecord) {
    std::string text = pwa_header(0.05f, 10.0f, 2.0e5f, 1.0e5f) + pairs(3200, 4, 500.0f);
    text += rt::format("(I2,F6.0)", 0, -1000.0f) + "\n";
    write_file("run.pwa", text);
    const Diffraction_Pattern p = load("run.pwa", "PWA");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    // 3200 pairs fill 320 records, and the end record takes the last of these away: 3200 - 10 =
    // 3190.
    EXPECT_EQ(p.npts, 3190);
    EXPECT_EQ(p.y.size(), 3600u);  // 18 / 0.05 records of ten points allocated
    EXPECT_NEAR(p.xmax, 10.0f + 3189 * 0.05f, 1e-3f);
    EXPECT_FLOAT_EQ(p.monitor, 2.0e5f);
    // The factor 2 is the ratio of the monitors, 2.0e5 / 1.0e5.
    EXPECT_FLOAT_EQ(p.sigma[0], 250.0f);  // 500 x 2 / 4 detectors
    EXPECT_EQ(p.instrument_text, "  6  - PWA");
}

// An end record as the first record: no points (the count of the records before it less
// ten would be -10).
TEST(PwaPwcReader, EndRecordFirstGivesNoPoints) {
    std::string text = pwa_header(0.05f, 10.0f, 2.0e5f, 1.0e5f) + rt::format("(I2,F6.0)", 0, -1000.0f) + "\n";
    write_file("empty.pwa", text);
    const Diffraction_Pattern p = load("empty.pwa", "PWA");
    EXPECT_EQ(p.npts, 0);
    // The general formula still applies with no points: xmin + (0 - 1) x step = 9.95, one step
    // below the start.
    EXPECT_NEAR(p.xmax, 10.0f - 0.05f, 1e-4f);
}

TEST(PwaPwcReader, SmallSecondMonitorGivesNoFactorAndMinus1000ElsewhereIsData) {
    std::string text = pwa_header(0.1f, 5.0f, 2.0e5f, 0.5f);
    text += pairs(10, 4, 500.0f);
    // Here -1000 is in the second pair of the record, so it does not end the data and is kept as
    // y[11]. The two pairs and the eight after them fill one record of ten.
    text += rt::format("(I2,F6.0)", 1, 7.0f) + rt::format("(I2,F6.0)", 1, -1000.0f) + pairs(8, 1, 5.0f);
    text += pairs(10, 1, 6.0f) + rt::format("(I2,F6.0)", 0, -1000.0f) + "\n";
    write_file("m.pwc", text);
    const Diffraction_Pattern p = load("m.pwc", "pwc");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    // Thirty pairs come before the end record, and the last ten are dropped.
    EXPECT_EQ(p.npts, 20);
    // A second monitor of 0.5 is not used as a divisor: the variance is 500 / 4 = 125 with no
    // monitor ratio.
    EXPECT_FLOAT_EQ(p.sigma[0], 125.0f);
    EXPECT_FLOAT_EQ(p.y[11], -1000.0f);
}

TEST(PwaPwcReader, BadStepsAndTruncatedFiles) {
    struct Case {
        std::string text;
        const char* message;
    };
    // A zero or negative step is refused by the point count. Data that stop before an end record,
    // a pair that does not read and a header cut short all give the general message, so the end
    // record is required even when the pairs themselves are good.
    const Case cases[] = {
        {pwa_header(0.0f, 10.0f, 1, 1), " Error in Intensity file, Number of points negative or zero!"},
        {pwa_header(-0.05f, 10.0f, 1, 1), " Error in Intensity file, Number of points negative or zero!"},
        // The file ends before the end record; a data record that cannot be read.
        {pwa_header(0.001f, 10.0f, 1, 1) + pairs(10, 1, 1.0f), " Error in Intensity file, check your instr parameter!"},
        {pwa_header(0.05f, 10.0f, 1, 1) + pairs(10, 1, 1.0f) + " 1   x.0\n",
         " Error in Intensity file, check your instr parameter!"},
        {"title\n", " Error in Intensity file, check your instr parameter!"},
        {"title\n                step\n", " Error in Intensity file, check your instr parameter!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        write_file("bad.pwa", c.text);
        load("bad.pwa", "PWA");
        EXPECT_TRUE(Pattern_Error_Flag);
        EXPECT_EQ(Pattern_Error_Message, c.message);
    }
    // A step so small that the number of points does not fit 32 bits.
    std::string tiny = "title\n" + std::string(16, ' ') + "0.000000\n  10.000\n      1.      1.\n";
    write_file("tiny.pwa", tiny);
    load("tiny.pwa", "PWA");
    EXPECT_EQ(Pattern_Error_Message, " Error in Intensity file, Number of points negative or zero!");
}

// Header values are stored record by record, so a failure leaves those already read in the
// pattern. The monitor stays 0 in these cases because record 4 is the one that holds it, and a
// value not yet reached keeps 0 as well.
TEST(PwaPwcReader, HeaderRecordsReadBeforeAFailureStayInThePattern) {
    const std::string title = "title\n";
    const std::string step = rt::format("(16X,F8.3)", 0.05f) + "\n";
    const std::string xmin = rt::format("(F8.3)", 10.0f) + "\n";
    struct Case {
        std::string text;
        float step, xmin;
    };
    const Case cases[] = {
        {title + step + " 10.x00\n", 0.05f, 0.0f},                  // record 3 unreadable
        {title + step + xmin + "   1.0x0      1.\n", 0.05f, 10.0f},  // record 4 unreadable
        {title + step + xmin, 0.05f, 10.0f},                         // the file ends before record 4
    };
    // The returned pattern is examined although the load failed, so there is no ASSERT on the flag
    // here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        write_file("header.pwa", c.text);
        const Diffraction_Pattern p = load("header.pwa", "PWA");
        EXPECT_TRUE(Pattern_Error_Flag);
        EXPECT_EQ(Pattern_Error_Message, " Error in Intensity file, check your instr parameter!");
        EXPECT_EQ(p.title, "title");
        EXPECT_FLOAT_EQ(p.step, c.step);
        EXPECT_FLOAT_EQ(p.xmin, c.xmin);
        EXPECT_FLOAT_EQ(p.monitor, 0.0f);
    }
}

TEST(OldPwaReader, FreeHeaderThenPairsOverRecords) {
    // The three header numbers are start, step and end: (150 - 10) / 0.05 + 1 = 2801 points. With
    // counter 2 the variance is 300 / 2 = 150.
    write_file("old.pwa", "10 0.05 150\n" + pairs(2801, 2, 300.0f));
    const Diffraction_Pattern p = load("old.pwa", "OLDPWA");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.npts, 2801);
    EXPECT_FLOAT_EQ(p.xmax, 150.0f);
    EXPECT_FLOAT_EQ(p.sigma[2800], 150.0f);
    // The format has no title record, so the reader fills in this fixed text.
    EXPECT_EQ(p.title, " No title: data format -> old PWA");
    EXPECT_EQ(p.instrument_text, "  1  - OLDPWA");
    // 2000 pairs for the 2801 points the header asks for: too few values is an error here, unlike
    // in a GSAS bank, which is padded with zeros. PWAOLD is a second name for the same mode.
    write_file("short.pwa", "10 0.05 150\n" + pairs(2000, 2, 300.0f));
    load("short.pwa", "PWAOLD");
    EXPECT_EQ(Pattern_Error_Message, " Error in Intensity file, check your instr parameter!");
    // A range of far more points than the file holds, and one beyond 32 bits.
    write_file("long.pwa", "10 0.00001 150\n" + pairs(20, 2, 300.0f));
    load("long.pwa", "PWAOLD");
    EXPECT_EQ(Pattern_Error_Message, " Error in Intensity file, check your instr parameter!");
    write_file("wide.pwa", "10 1e-9 150\n" + pairs(20, 2, 300.0f));
    load("wide.pwa", "PWAOLD");
    EXPECT_EQ(Pattern_Error_Message, " Error in Intensity file, check your instr parameter!");
}

TEST(NlsReader, CommentTitleParameterLineAndDeviationBlocks) {
    // Start 1, step 0.5 and end 8 give 7 / 0.5 + 1 = 15 points. The lines with an exclamation mark
    // come before the parameters, and the first of them becomes the title, mark included.
    std::string text = "! synchrotron run\n! more\n 1.0 0.5 8.0\n";
    // 15 points: a block of ten, then the last five
    std::string y1, s1, y2, s2;
    for (int i = 0; i < 10; ++i) {
        y1 += rt::format("(F8.0)", 100.0f + i);
        s1 += rt::format("(F8.0)", i == 0 ? 0.0f : 3.0f);
    }
    for (int i = 0; i < 5; ++i) {
        y2 += rt::format("(F8.0)", 200.0f + i);
        s2 += rt::format("(F8.0)", 4.0f);
    }
    // Intensities and deviations alternate block by block, ten and ten, then five and five.
    // Writing all the intensities first would make the reader take y2 for deviations.
    text += y1 + "\n" + s1 + "\n" + y2 + "\n" + s2 + "\n";
    write_file("run.nls", text);
    const Diffraction_Pattern p = load("run.nls", "NLS");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.title, "! synchrotron run");
    EXPECT_EQ(p.npts, 15);
    // A deviation of zero becomes a variance of 1, not 0; the others are squared, 3 to 9 and 4 to
    // 16.
    EXPECT_FLOAT_EQ(p.sigma[0], 1.0f);  // zero deviation
    EXPECT_FLOAT_EQ(p.sigma[1], 9.0f);
    EXPECT_FLOAT_EQ(p.y[14], 204.0f);
    EXPECT_FLOAT_EQ(p.sigma[14], 16.0f);
    EXPECT_EQ(p.kind, "xrays_cw");
    write_file("bad.nls", "! only comments\n");
    load("bad.nls", "NLS");
    // Two spaces after "in" mark the failure to find a parameter line; the bad step below has a
    // message of its own.
    EXPECT_EQ(Pattern_Error_Message, " Error in  Intensity file, check your instr parameter!");
    write_file("bad2.nls", "1 -0.5 8\n" + y1 + "\n");
    load("bad2.nls", "NLS");
    EXPECT_EQ(Pattern_Error_Message, " Error in Intensity file, Number of points negative or zero!");
    // The file ends at a deviation record, at an intensity record; an intensity that
    // cannot be read; far more points than the file holds.
    const std::string intensity = " Error in (NLS) Intensity file, check your instr parameter!1";
    // The final digit tells the kind of record that failed: 1 for intensities, 2 for deviations.
    const std::string deviation = " Error in (NLS) Intensity file, check your instr parameter!2";
    // In the first case the intensities are complete and their deviations are missing, hence 2. In
    // the second the first block is whole, so the reader fails on the next intensities, hence 1.
    // The last asks for 7900001 points, and also stops at the second block of intensities.
    const std::pair<std::string, std::string> failures[] = {
        {"1 0.5 8\n" + y1 + "\n", deviation},
        {"1 0.5 8\n" + y1 + "\n" + s1 + "\n", intensity},
        {"1 0.5 8\n" + y1 + "\n" + s1 + "\n   x.0\n" + s2 + "\n", intensity},
        {"1 0.5 8\n" + y1 + "\n" + s1 + "\n" + y2 + "\n   x.0\n", deviation},
        {"1 0.00001 80\n" + y1 + "\n" + s1 + "\n", intensity},
    };
    for (const auto& [file, message] : failures) {
        SCOPED_TRACE(file);
        write_file("bad3.nls", file);
        load("bad3.nls", "NLS");
        EXPECT_TRUE(Pattern_Error_Flag);
        EXPECT_EQ(Pattern_Error_Message, message);
    }
}

namespace {

// Five header records come first: one that is skipped, two that make up the title, the values and
// the number of points. In the fourth, the monitor has columns 1 to 13, the start columns 24 to
// 31, and four fields of nine follow from column 77: the step, a setting temperature, one value
// not examined here and the sample temperature. The start is passed as text because its missing
// decimal point is part of the test.
std::string pwd_file(int n, const std::string& pairs_text, bool trailing) {
    std::string r4 = rt::format("(F13.0,10X,A8,45X,F9.3,F9.3,F9.3,F9.3)", 5.0e6f, "   12000", 0.1f, 1.5f, 0.0f, 2.25f);
    std::string s = "ignored\nTitle one\nsecond line\n" + r4 + "\n" + rt::format("(I4)", n) + "\n" + pairs_text;
    if (trailing) s += "  end\n";
    return s;
}

// The first two counters are 0 and -2 and the rest m, so one file covers the counters that cannot
// serve as divisors as well as ordinary ones. Ten pairs of ten columns make a record of 100
// columns.
std::string pwd_pairs(int n, int m) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += rt::format("(I2,F8.0)", i == 0 ? 0 : (i == 1 ? -2 : m), 400.0f);
        if (i % 10 == 9 || i == n - 1) s += "\n";
    }
    return s;
}

}  // namespace

TEST(PwbPwdReader, HeaderColumnsAndMultiplicities) {
    write_file("run.pwd", pwd_file(12, pwd_pairs(12, 4), true));
    const Diffraction_Pattern p = load("run.pwd", "PWD");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.title, "Title one second line");
    EXPECT_FLOAT_EQ(p.monitor, 5.0e6f);
    EXPECT_FLOAT_EQ(p.xmin, 12.0f);  // digits without a point scaled by 1/1000
    EXPECT_FLOAT_EQ(p.step, 0.1f);
    EXPECT_FLOAT_EQ(p.setting_temperature, 1.5f);
    EXPECT_FLOAT_EQ(p.sample_temperature, 2.25f);
    EXPECT_EQ(p.npts, 12);
    // Counters 0 and -2 both divide by one and leave 400; counter 4 gives 400 / 4 = 100.
    EXPECT_FLOAT_EQ(p.sigma[0], 400.0f);
    EXPECT_FLOAT_EQ(p.sigma[1], 400.0f);
    EXPECT_FLOAT_EQ(p.sigma[2], 100.0f);
    EXPECT_NEAR(p.xmax, 13.1f, 1e-5f);
    EXPECT_EQ(p.instrument_text, "  3  - PWD");
    // All twelve pairs are present, yet the load fails without a record after them.
    write_file("notail.pwb", pwd_file(12, pwd_pairs(12, 4), false));
    load("notail.pwb", "PWB");
    EXPECT_EQ(Pattern_Error_Message, " Error in Intensity file, check your instr parameter!");
    write_file("zero.pwb", pwd_file(0, "", true));
    load("zero.pwb", "PWB");
    EXPECT_EQ(Pattern_Error_Message, " Error in Intensity file, Number of points negative or zero!");
    // Thirty points are announced and twelve given. The message has two spaces after "in", which
    // sets a failure in the pairs apart from the missing final record above.
    write_file("short.pwb", pwd_file(30, pwd_pairs(12, 4), false));
    load("short.pwb", "PWB");
    EXPECT_EQ(Pattern_Error_Message, " Error in  Intensity file, check your instr parameter!");
    // A pair that cannot be read fails the same way; characters beyond the hundredth column
    // of a pair record are not read.
    std::string pairs = pwd_pairs(12, 4);
    // Five past the line break is the fifth column of the second record, inside the first F8.0
    // field, so the x spoils an intensity. The edit is made on a temporary copy, and pairs stays
    // whole for the next case.
    write_file("bad.pwb", pwd_file(12, std::string(pairs).replace(pairs.find('\n') + 5, 1, "x"), true));
    load("bad.pwb", "PWB");
    EXPECT_EQ(Pattern_Error_Message, " Error in  Intensity file, check your instr parameter!");
    // The added text goes in front of the first line break, from column 101 on; y[9], the last
    // value before it, must come out unchanged.
    write_file("wide.pwb", pwd_file(12, std::string(pairs).insert(pairs.find('\n'), "  ignored"), true));
    const Diffraction_Pattern w = load("wide.pwb", "PWB");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(w.npts, 12);
    EXPECT_FLOAT_EQ(w.y[9], p.y[9]);
}

TEST(PwfReader, SigmaFlagAndMonitorFactor) {
    // The parameters are the number of points, two temperatures, the flag for a deviation block,
    // and two monitor values. With flag 0 the variance is the intensity times the ratio, 1.0e6 /
    // 1.0e5 = 10, but a first monitor of 1.0 switches the factor off. With flag 1 deviations are
    // read, and a zero one gives variance 1.
    struct Case {
        const char* parameters;
        const char* deviations;
        float variance;
    };
    for (const Case& c : {Case{"3 10.0 11.0 0 1.0e6 1.0e5", "", 10.0f * 50.0f},
                          Case{"3 10.0 11.0 0 1.0 1.0e5", "", 50.0f},
                          Case{"3 10.0 11.0 1 1.0 1.0", "0 3 3\n", 1.0f}}) {
        // Comment lines between the third record and the parameters are skipped, also when blanks
        // come before the mark.
        write_file("run.pwf", std::string("Title\nr2\nr3\n! comment\n   ! another\n") + c.parameters +
                                  "\n1.0 0.5 2.0\n50 60 70\n" + c.deviations);
        const Diffraction_Pattern p = load("run.pwf", "PWF");
        ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
        EXPECT_EQ(p.title, "Title");
        EXPECT_EQ(p.npts, 3);
        EXPECT_FLOAT_EQ(p.sigma[0], c.variance);
        EXPECT_FLOAT_EQ(p.sample_temperature, 10.0f);
        EXPECT_FLOAT_EQ(p.x[2], 2.0f);
    }
    write_file("eof.pwf", "Title\nr2\nr3\n! comment\n");
    load("eof.pwf", "PWF");
    EXPECT_EQ(Pattern_Error_Message, " Error in Intensity file, check your instr parameter!");
    // Damaged blocks, the intensities or the deviations: a value that is not a number, a
    // block cut short, a word that does not read.
    const std::string head = "Title\nr2\nr3\n3 10.0 11.0 1 1.0 1.0\n1.0 0.5 2.0\n";
    // head asks for three points and a deviation block. In the second case the surplus 80 must not
    // pass for the first deviation: 80, 0 and 3 would form a good block and the Inf would go
    // unseen. NaN and Inf are refused although they read as numbers.
    for (const char* data : {"50\n60 NaN\n0 3 3\n", "50 60 70 80\n0 3\nInf 3\n", "50 60 70\n0 3\n", "50 6x 70\n0 3 3\n",
                             "50 60\n"}) {
        SCOPED_TRACE(data);
        write_file("bad.pwf", head + data);
        load("bad.pwf", "PWF");
        EXPECT_TRUE(Pattern_Error_Flag);
        EXPECT_EQ(Pattern_Error_Message, " Error in Intensity file, check your instr parameter!");
    }
}

TEST(PwfReader, ShortIntensityBlockKeepsWhatWasRead) {
    // The header values and the arrays stay in the record, with the intensities read.
    write_file("cut.pwf", "Title\nr2\nr3\n30 10.0 11.0 0 1.0 1.0\n1.0 0.5 15.5\n50 60 70\n");
    const Diffraction_Pattern p = load("cut.pwf", "PWF");
    EXPECT_EQ(Pattern_Error_Message, " Error in Intensity file, check your instr parameter!");
    // 30 is the number announced, and 1 + 29 x 0.5 = 15.5 agrees with the end of the range; only
    // three intensities were in the file.
    EXPECT_EQ(p.npts, 30);
    EXPECT_FLOAT_EQ(p.xmin, 1.0f);
    EXPECT_FLOAT_EQ(p.step, 0.5f);
    EXPECT_FLOAT_EQ(p.xmax, 15.5f);
    // Guards the access to y[2], since a failed load might leave the array empty.
    ASSERT_GE(p.y.size(), 30u);
    EXPECT_FLOAT_EQ(p.y[2], 70.0f);
}

TEST(DmcHrptReader, SigmaBlockIsOptional) {
    // Writes 20 counts, 100 to 119, in two records of ten, optionally followed by as many
    // deviations of 3. The end of the range is a parameter so that it can disagree with the 20
    // values.
    auto file = [](float xmax, bool with_sigma) {
        std::string s = "DMC title\nsecond\n10.0 0.1 " + rt::format("(F5.1)", xmax) + "\n";
        std::string y, e;
        for (int i = 0; i < 20; ++i) {
            y += rt::format("(F8.0)", 100.0f + i);
            e += rt::format("(F8.0)", 3.0f);
            if (i % 10 == 9) {
                y += "\n";
                e += "\n";
            }
        }
        return s + y + (with_sigma ? e : std::string());
    };
    write_file("a.dmc", file(11.9f, false));
    Diffraction_Pattern p = load("a.dmc", "DMC");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.npts, 20);
    // Without a deviation block the variance is the count itself, 119; with one it is 3 x 3 = 9.
    EXPECT_FLOAT_EQ(p.sigma[19], 119.0f);
    write_file("b.dmc", file(11.9f, true));
    p = load("b.dmc", "HRPT");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_FLOAT_EQ(p.sigma[19], 9.0f);
    EXPECT_EQ(p.instrument_text, "  8  - HRPT");
    // (11.8 - 10) / 0.1 + 1 = 19 points, one fewer than the range accepted above.
    write_file("c.dmc", file(11.8f, false));
    p = load("c.dmc", "DMC");
    EXPECT_EQ(Pattern_Error_Message, " Number of points too low! check your instr parameter!");
    write_file("d.dmc", "t\n");
    load("d.dmc", "DMC");
    EXPECT_EQ(Pattern_Error_Message, " Error in Intensity file (second line), check your instr parameter!");
    write_file("e.dmc", "t\nu\nx y z\n");
    load("e.dmc", "DMC");
    EXPECT_EQ(Pattern_Error_Message,
              " Error reading 2theta_min,step,2theta_max (third line), check your instr parameter!");
    // A record of counts or deviations that does not read; the file ending inside the
    // counts (the points not read would pass for measured zeros), or inside the deviations.
    const std::string counts = " Error in Intensity file (intensities), check your instr parameter!";
    const std::string sigmas = " Error in Intensity file (sigmas), check your instr parameter!";
    const std::string ten = rt::format("(10F8.0)", std::vector<float>(10, 5.0f)) + "\n";
    // The range 10 to 11.9 takes two records of ten counts. A file may stop right after them, but
    // a third record starts the deviations, and these then have to be complete, hence the sigmas
    // message. Ending at 12.9 means 30 points, so the same two records fall short in the counts.
    // The last step asks for about 19 million points and fails there too.
    const std::pair<std::string, std::string> failures[] = {
        {"t\nu\n10 0.1 11.9\n   abcde\n", counts},
        {"t\nu\n10 0.1 11.9\n" + ten, counts},
        {"t\nu\n10 0.1 12.9\n" + ten + ten, counts},
        {"t\nu\n10 0.1 11.9\n" + ten + ten + ten, sigmas},
        {"t\nu\n10 0.1 11.9\n" + ten + ten + ten + "     NaN\n", sigmas},
        {"t\nu\n10 0.0000001 11.9\n" + ten + ten, counts},
    };
    for (const auto& [text, message] : failures) {
        SCOPED_TRACE(text);
        write_file("f.dmc", text);
        load("f.dmc", "DMC");
        EXPECT_TRUE(Pattern_Error_Flag);
        EXPECT_EQ(Pattern_Error_Message, message);
    }
}

TEST(CountingTimeReader, IntensitiesAreNormalisedToTheMeanTime) {
    // Each pair is a counting time and an intensity. The mean time of 1, 2 and 3 is 2, so the
    // equal intensities of 10 become 10 x 2 / 1 = 20, 10 and 6.6667.
    std::string pairs_text = rt::format("(3(F6.0,F10.0))", 1.0f, 10.0f, 2.0f, 10.0f, 3.0f, 10.0f);
    write_file("t.dat", "Title\n2\n3\n4\n1.0 0.5 2.0\n" + pairs_text + "\n");
    Diffraction_Pattern p = load("t.dat", "TIMEVARIABLE");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.npts, 3);
    EXPECT_FLOAT_EQ(p.y[0], 20.0f);
    EXPECT_FLOAT_EQ(p.y[1], 10.0f);
    EXPECT_NEAR(p.y[2], 6.6667f, 1e-4f);
    // The variance is the normalised intensity, not the count of 10 that was read.
    EXPECT_FLOAT_EQ(p.sigma[2], p.y[2]);
    write_file("z.dat", "Title\n2\n3\n4\n1.0 0.5 2.0\n" + rt::format("(3(F6.0,F10.0))", 1.0f, 10.0f, 0.0f, 10.0f, 3.0f, 10.0f) + "\n");
    p = load("z.dat", "TIMEVARIABLE");
    EXPECT_EQ(Pattern_Error_Message, " Zero time in *.DAT");
    // Reading stops at the point with zero time before its position is stored, while the point
    // before it already has one.
    EXPECT_FLOAT_EQ(p.x[1], 0.0f);
    EXPECT_FLOAT_EQ(p.x[0], 1.0f);
    // A range of no point (a step of 0 or against the range), a pair that does not read,
    // pairs cut short.
    for (const std::string& text : {"1.0 0.0 2.0\n" + pairs_text, "1.0 -0.5 2.0\n" + pairs_text,
                                    "1.0 0.5 2.0\n" + std::string(pairs_text).replace(10, 1, "x"),
                                    "1.0 0.5 6.0\n" + pairs_text}) {
        SCOPED_TRACE(text);
        write_file("s.dat", "Title\n2\n3\n4\n" + text + "\n");
        load("s.dat", "TIMEVARIABLE");
        EXPECT_TRUE(Pattern_Error_Flag);
        EXPECT_EQ(Pattern_Error_Message, " Error in  Intensity file, check your instr parameter!");
    }
}
