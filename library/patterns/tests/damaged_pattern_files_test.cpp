// Damaged copies of the bundled pattern files, read by the loader that every program
// uses: each is refused with its file and the line where the damage shows, never read as
// a shorter pattern or one with values that are not numbers.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "pattern_test_support.h"
#include "patterns/pattern_data_checks.h"
#include "patterns/pattern_loading.h"
#include "test_support/text_files.h"

using namespace odx;
using pattern_test::data_file;
using pattern_test::load;
using pattern_test::write_file;

namespace {

// Puts one line feed after each line, the last included, so the helpers below can count and cut
// lines by '\n' alone.
std::string bundled(const std::string& name) {
    std::string t;
    for (const std::string& l : odx_test::file_lines(data_file(name))) t += l + "\n";
    return t;
}

// The first n lines.
std::function<std::string(std::string)> first_lines(int n) {
    // Each turn moves at to just past the next line feed, so whole lines are kept: for n = 2 the
    // cut falls after the second '\n'. The text must have at least n line ends, because a failed
    // find gives npos, and npos + 1 wraps to 0, the start of the text.
    return [n](std::string t) {
        std::size_t at = 0;
        for (int k = 0; k < n; ++k) at = t.find('\n', at) + 1;
        return t.substr(0, at);
    };
}

// The first `from` replaced by `to`.
std::function<std::string(std::string)> replaced(std::string from, std::string to) {
    return [from, to](std::string t) {
        const std::size_t at = t.find(from);
        // A text that is not in the file fails here, since the case would otherwise load an
        // undamaged copy. It is an EXPECT because the ASSERT form returns void and cannot stand in
        // a function that returns a string.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) t.replace(at, from.size(), to);
        return t;
    };
}

// 4 kB of bytes of every value after the first two lines (the header).
std::string random_bytes_after_header(std::string t) {
    // The fixed seed gives the same bytes in every run, as the standard defines the output of
    // mt19937 exactly, so a failure on these bytes can be repeated.
    std::mt19937 g(75);
    std::string noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(g() & 0xff);
    return first_lines(2)(t) + noise;
}

// Each case damages a fresh copy of its bundled file, writes it under a short name and loads it.
// The expected message takes three forms: one that begins with ' at line' is joined to the
// loader's opening words and the file name, an empty one asks only for that opening, and others
// must equal the whole error text.
TEST(DamagedPatternFiles, EachIsRefusedNamingItsFileAndLine) {
    struct Case {
        const char* what;
        const char* file;
        const char* mode;
        std::function<std::string(std::string)> damage;
        std::string message;  // the error message after the file's name, or a reader's own whole text
    };
    const std::string gsas = " ! Error in the GSAS file: ";
    const std::string value = "a value is not a number, infinite or too large!";
    const std::string short_data = "the data end before the number of points announced!";
    const std::string udf_end = " Error reading a profile UDF-DATA file: end of file";
    const std::string dmc_counts = " Error in Intensity file (intensities), check your instr parameter!";
    const std::string xrdml_counts = " Error reading a profile XRDML-DATA file: end of file while trying to read \"counts\"";
    // Cut at 136 lines, garnet.raw keeps 2 header lines and 134 records, which at ten points a
    // record make the 1340 that fall short of 2679. 1e30 fits a 32-bit float but lies beyond the
    // accepted values, while 1e39 exceeds the float range, so the record cannot be read. The UDF
    // cut leaves four blanks and the '10' of 1010, which could still pass for a number. The string
    // with the NUL gives its length, 8, because one built from a bare literal would end at the
    // NUL.
    const Case cases[] = {
        {"GSAS count NaN", "garnet.raw", "GSAS", replaced(" 1   166 1", " 1   NaN 1"), " at line: 3" + gsas + value},
        {"GSAS count 1e30", "garnet.raw", "GSAS", replaced(" 1   166 1", " 11e+30 1"), " at line: 3" + gsas + value},
        {"GSAS count 1e39", "garnet.raw", "GSAS", replaced(" 1   166 1", " 11e+39 1"),
         " at line: 3" + gsas + "a data record cannot be read!"},
        {"GSAS 2679 points over 1340", "garnet.raw", "GSAS", first_lines(136), " at line: 136" + gsas + short_data},
        {"GSAS negative step", "garnet.raw", "GSAS", replaced("CONST 2400 5 0 0", "CONST 2400 -5 0 0"),
         " at line: 2" + gsas + "the step must be a positive number!"},
        {"GSAS zero step", "garnet.raw", "GSAS", replaced("CONST 2400 5 0 0", "CONST 2400 0 0 0"),
         " at line: 2" + gsas + "the step must be a positive number!"},
        {"GSAS random bytes after the header", "garnet.raw", "GSAS", random_bytes_after_header, ""},
        {"UXD count NaN", "quartz_counts.uxd", "SOCABIM", replaced("   949", "   NaN"),
         " at line: 18 ! Error in the UXD file: " + value},
        {"CSV 2,000,000,000 points", "corundum.csv", "PANALYTICAL", replaced("No. of points,30", "No. of points,2000000000"),
         " Error reading a profile CSV-DATA file: end of file"},
        {"CSV NaN count", "corundum.csv", "PANALYTICAL", replaced("25.0900,116", "25.0900,NaN"),
         " at line: 15 ! Error in the CSV file: " + value},
        {"XRDML NaN start", "silicon.xrdml", "PANALYTICAL", replaced("<startPosition>27.0000", "<startPosition>NaN"),
         " at line: 16 ! Error in the XRDML file: " + value},
        {"XRDML intensities without their closing tag", "silicon.xrdml", "PANALYTICAL",
         [](std::string t) { return t.substr(0, t.find("</intensities>")) + "\n"; }, xrdml_counts},
        {"XRDML NaN kBeta", "silicon.xrdml", "PANALYTICAL", replaced(">1.3922500<", ">NaN<"),
         " at line: 10 ! Error in the XRDML file: " + value},
        {"XRDML kAlpha1 not a number", "silicon.xrdml", "PANALYTICAL", replaced(">1.5405980<", ">1.54O5980<"),
         " at line: 8 ! Error in the XRDML file: " + value},
        {"XRDML count with letters", "silicon.xrdml", "PANALYTICAL", replaced(" 1013 ", " 1O13 "), xrdml_counts},
        {"XRDML count beyond 32 bits", "silicon.xrdml", "PANALYTICAL", replaced(" 1013 ", " 99999999999 "), xrdml_counts},
        {"XRDML count Inf", "silicon.xrdml", "PANALYTICAL", replaced(" 1013 ", " Inf "), xrdml_counts},
        {"XRDML count with a decimal point", "silicon.xrdml", "PANALYTICAL", replaced(" 1013 ", " 1013.0 "),
         xrdml_counts},
        {"XRDML fewer counts than points", "silicon.xrdml", "PANALYTICAL",
         replaced("</intensities>", "</intensities>\n<intensities unit=\"counts\">1 2\n3</intensities>"), xrdml_counts},
        {"XRDML counts over two lines", "silicon.xrdml", "PANALYTICAL", replaced(" 1013 ", "\n1013 "), xrdml_counts},
        {"XRDML without kBeta", "silicon.xrdml", "PANALYTICAL",
         replaced("\t\t\t<kBeta unit=\"Angstrom\">1.3922500</kBeta>\n", ""),
         " Error reading a profile XRDML-DATA file: end of file while trying to read Wavelength"},
        {"XRDML positions attributes in another order", "silicon.xrdml", "PANALYTICAL",
         replaced("<positions axis=\"2Theta\" unit=\"deg\">", "<positions unit=\"deg\" axis=\"2Theta\">"),
         " Error reading a profile XRDML-DATA file: end of file while trying to read positions axis=\"2Theta\""},
        {"UDF NaN count", "sample5.udf", "PANALYTICAL", replaced("    1010,", "     NaN,"),
         udf_end},
        {"UDF count wider than its field", "sample5.udf", "PANALYTICAL", replaced("    1010,", "   101000,"), udf_end},
        {"UDF cut inside a count", "sample5.udf", "PANALYTICAL",
         [](std::string t) { return t.substr(0, t.find("    1010,") + 6); }, udf_end},
        // A descending DMC range reads; the loader refuses its step.
        {"DMC negative step", "ncaf_dmc.dat", "DMC", replaced("10.00   0.100   14.20", "14.20  -0.100   10.00"),
         " at line: 13 ! the step must be a positive number!"},
        {"DMC cut", "ncaf_dmc.dat", "DMC", first_lines(5), dmc_counts},
        {"DMC NaN count", "ncaf_dmc.dat", "DMC", replaced("     905", "     NaN"), dmc_counts},
        {"DMC infinite count", "ncaf_dmc.dat", "DMC", replaced("     977", "    -Inf"), dmc_counts},
        {"DMC count with a letter", "ncaf_dmc.dat", "DMC", replaced("     905", "     9x5"), dmc_counts},
        {"DMC NUL in a count", "ncaf_dmc.dat", "DMC", replaced("     905", std::string("     9\0005", 8)), dmc_counts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Keeps the extension and drops the rest: garnet.raw is written as d.raw, and the message
        // must name this copy, not the bundled file.
        const std::string name = std::string("d") + std::string(c.file).substr(std::string(c.file).find('.'));
        write_file(name, c.damage(bundled(c.file)));
        load(name, c.mode);
        EXPECT_TRUE(Pattern_Error_Flag);
        // A case without an error has already failed above; going on to the next one avoids
        // comparing a message that belongs to no refusal.
        if (!Pattern_Error_Flag) continue;
        // rfind with position 0 can match only at the start, which makes it a 'begins with' test.
        // The messages handled in this branch are compared whole, with no file name put in front.
        if (c.message.rfind(" at line", 0) != 0 && !c.message.empty()) {
            EXPECT_EQ(Pattern_Error_Message, c.message);
            continue;
        }
        // Checked for an empty message too: the random bytes may be refused at whatever line, but
        // the file must be named.
        EXPECT_EQ(Pattern_Error_Message.rfind(" Please check the file " + name, 0), 0u) << Pattern_Error_Message;
        if (!c.message.empty()) {
            EXPECT_EQ(Pattern_Error_Message, " Please check the file " + name + c.message);
        }
    }
}

// The tags are found as text on the lines that follow one another: a start beyond the end
// reads as the file gives it.
TEST(DamagedPatternFiles, XrdmlTagsFoundAsTextOnTheirLines) {
    const std::string original = bundled("silicon.xrdml");
    struct Case {
        const char* what;
        std::function<std::string(std::string)> change;
        float xmin, xmax, step;
    };
    // The step comes out as (end - start) / (points - 1): (29 - 27) / 40 = 0.05 for the file as it
    // is, and (29 - 31) / 40 = -0.05 once the start is 31. The falling range raises no error.
    const Case cases[] = {
        {"as bundled", [](std::string t) { return t; }, 27.0f, 29.0f, 0.05f},
        {"start after end", replaced("<startPosition>27.0000", "<startPosition>31"), 31.0f, 29.0f, -0.05f},
        {"start and end on the positions line",
         replaced("<positions axis=\"2Theta\" unit=\"deg\">",
                  "<positions axis=\"2Theta\" unit=\"deg\"><startPosition>28</startPosition>"),
         27.0f, 29.0f, 0.05f},  // the start is looked for on the lines after
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("a.xrdml", c.change(original));
        const Diffraction_Pattern p = load("a.xrdml", "PANALYTICAL");
        // This check and the next are ASSERTs because y[12] and wavelengths[0] are read below, and
        // a refused pattern need not hold them. They end the whole test, not only the case at
        // hand.
        ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
        ASSERT_EQ(p.npts, 41);
        EXPECT_FLOAT_EQ(p.xmin, c.xmin);
        EXPECT_FLOAT_EQ(p.xmax, c.xmax);
        EXPECT_FLOAT_EQ(p.step, c.step);
        EXPECT_FLOAT_EQ(p.y[12], 1013.0f);
        EXPECT_FLOAT_EQ(p.wavelengths[0], 1.540598f);
        EXPECT_FLOAT_EQ(p.kbeta_wavelength, 1.39225f);
    }
}

// The shared check itself, at its edges.
TEST(PatternDataChecks, ValuesStepsAndCountsAtTheirLimits) {
    using F = Pattern_Data_Fault;
    EXPECT_EQ(Check_Pattern_Value(1.0e18), F::none);
    EXPECT_EQ(Check_Pattern_Value(-1.0e18), F::none);
    EXPECT_EQ(Check_Pattern_Value(1.1e18), F::value);
    EXPECT_EQ(Check_Pattern_Value(std::nan("")), F::value);
    EXPECT_EQ(Check_Pattern_Count(-1.0), F::negative_count);
    EXPECT_EQ(Check_Pattern_Step(10.0, 0.02, 6000), F::none);
    EXPECT_EQ(Check_Pattern_Step(10.0, 0.0, 10), F::step);
    EXPECT_EQ(Check_Pattern_Step(10.0, -0.02, 10), F::step);
    // NaN needs its own case: each ordered comparison with it is false, so a test written as step
    // <= 0 would let it pass.
    EXPECT_EQ(Check_Pattern_Step(10.0, std::nan(""), 10), F::step);
    // The step is positive, yet 5 + 1e-30 rounds to 5, so the points would share one abscissa.
    EXPECT_EQ(Check_Pattern_Step(5.0, 1.0e-30, 60), F::coincident);
    // 2e-6 apart at 10 degrees are two reals; 5e-7 apart are one.
    EXPECT_EQ(Check_Pattern_Step(10.0, 2.0e-6, 3), F::none);
    // Near 10, neighbouring 32-bit floats lie 2^-20, about 9.5e-7, apart. Steps of 5e-7 put the
    // three points at 0, 0.52 and 1.05 spacings, which round to 0, 1 and 1: the second and third
    // coincide, though the first two do not.
    EXPECT_EQ(Check_Pattern_Step(10.0, 5.0e-7, 3), F::coincident);
    // 10 + 99 * 1e17 is about 9.9e18, above the 1e18 limit, although start and step are each
    // within it.
    EXPECT_EQ(Check_Pattern_Step(10.0, 1.0e17, 100), F::value);  // its last point beyond the values
    EXPECT_EQ(Check_Pattern_Range(29.0, 27.0, 41), F::range);
    EXPECT_EQ(Check_Pattern_Range(27.0, 27.0, 41), F::range);
    EXPECT_EQ(Check_Pattern_Range(27.0, 29.0, 41), F::none);
    EXPECT_EQ(Check_Points_Found(1340, 2679), F::beyond_data);
    EXPECT_EQ(Check_Points_Found(2679, 2679), F::none);
    // Zero found is a fault even when zero were announced, so it is not enough that the two counts
    // agree.
    EXPECT_EQ(Check_Points_Found(0, 0), F::beyond_data);
    EXPECT_EQ(Check_Announced_Count(0.0, 100), F::count);
    EXPECT_EQ(Check_Announced_Count(101.0, 100), F::beyond_data);
    EXPECT_EQ(Check_Pattern_Text(std::string("1 2\t3\r", 6)), F::none);
    // The explicit length matters: without it the string would end at the NUL and hold just '1 ',
    // and the byte under test would be lost.
    EXPECT_EQ(Check_Pattern_Text(std::string("1 \0 3", 5)), F::damaged_text);
    EXPECT_EQ(Check_Pattern_Text("1 \x7f 3"), F::damaged_text);
}

// Fields of eight columns: a field that runs into the next one's columns, or text beyond
// the record's layout, is an overrun; a blank or a sign where a field starts is not.
TEST(PatternDataChecks, FixedColumnsOfARecord) {
    using F = Pattern_Data_Fault;
    // Zero-based columns where the second and third fields begin; the first begins at 0 and the
    // third ends at the width, 24.
    const std::vector<std::size_t> starts = {8, 16};
    struct Case { const char* record; std::size_t width; F fault; };
    // In the nine-column case the digits 1 to 9 fill columns 8 to 16, so the 9 stands where the
    // third field starts. In the record after it, columns 7 and 8 hold digits of one long number.
    // The minus in column 8 of the third record is accepted, although no blank parts it from the
    // field before.
    const Case cases[] = {
        {"    523.     48.    442.", 24, F::none},
        {"    523.    -48.   -442.", 24, F::none},
        {"1234567.-1234567  442.", 24, F::none},        // a sign starts the field
        {"    523.123456789  442.", 24, F::overrun},     // an esd of nine columns
        {"    52300000048.    442.", 24, F::overrun},    // the intensity runs into its esd
        {"    523.     48.    442.   \r", 24, F::none},  // blanks and a carriage return beyond
        {"    523.     48.    442.   17", 24, F::overrun},
        {"    523.", 24, F::none},                       // a record shorter than its layout
    };
    for (const Case& c : cases) EXPECT_EQ(Check_Fixed_Columns(c.record, starts, c.width), c.fault) << c.record;
}

}  // namespace
