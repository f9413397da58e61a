// Every reader on cut and damaged copies of the fixtures: each run must end with a
// pattern whose point count fits its arrays, or with the error state set.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "pattern_test_support.h"
#include "patterns/pattern_loading.h"
#include "test_support/text_files.h"

using namespace odx;
using pattern_test::data_file;
using pattern_test::write_file;

namespace {

struct Fixture {
    const char* file;
    const char* mode;
    const char* copy;  // name of the damaged copy (the extension selects some readers)
};

constexpr std::array<Fixture, 9> fixtures = {{
    {"garnet.raw", "GSAS", "cut.raw"},
    {"LaMnO3_50k.gsas", "GSAS", "cut.gsas"},
    {"quartz_counts.uxd", "SOCABIM", "cut.uxd"},
    {"cobalt_cps.uxd", "SOCABIM", "cut.uxd"},
    {"silicon.xrdml", "PANALYTICAL", "cut.xrdml"},
    {"corundum.csv", "PANALYTICAL", "cut.csv"},
    {"sample5.udf", "PANALYTICAL", "cut.udf"},
    {"ncaf_dmc.dat", "DMC", "cut.dat"},
    {"PG3_22048.gsa", "XYSIGMA", "cut.xy"},
}};

constexpr std::array<const char*, 17> all_modes = {"DEFAULT", "XYSIGMA", "GSAS",  "GSASTOF", "PWA",     "PWAOLD",
                                                   "NLS",     "PWD",     "PWF",   "DMC",     "SOCABIM", "TIMEVARIABLE",
                                                   "PANALYTICAL", "HRPT", "PWC", "OLDPWC",  "GSASTOF2"};

void expect_consistent(const Diffraction_Pattern& p) {
    if (Pattern_Error_Flag) return;
    ASSERT_GE(p.npts, 0);
    if (p.npts > 0) {
        ASSERT_LE(static_cast<std::size_t>(p.npts), p.x.size());
        ASSERT_LE(static_cast<std::size_t>(p.npts), p.y.size());
        ASSERT_LE(static_cast<std::size_t>(p.npts), p.sigma.size());
    }
}

}  // namespace

TEST(DamagedInput, CutFilesEndCleanly) {
    for (const Fixture& f : fixtures) {
        const std::string text = odx_test::file_text(data_file(f.file));
        ASSERT_FALSE(text.empty()) << f.file;
        for (int k = 0; k <= 24; ++k) {
            const std::size_t cut = text.size() * k / 24;
            write_file(f.copy, text.substr(0, cut));
            Diffraction_Pattern p;
            Load_Diffraction_Pattern(f.copy, p, f.mode);
            expect_consistent(p);
        }
    }
}

TEST(DamagedInput, EveryReaderOnEveryFixtureHead) {
    for (const Fixture& f : fixtures) {
        const std::string text = odx_test::file_text(data_file(f.file)).substr(0, 3000);
        write_file(f.copy, text);
        for (const char* mode : all_modes) {
            SCOPED_TRACE(std::string(f.file) + " " + mode);
            Diffraction_Pattern p;
            Load_Diffraction_Pattern(f.copy, p, mode);
            expect_consistent(p);
        }
        std::array<Diffraction_Pattern, 3> banks;
        int n = 3;
        Load_Multiple_Patterns(f.copy, banks, n, "ISIS");
        for (const auto& b : banks) expect_consistent(b);
    }
}

TEST(DamagedInput, NonNumericFieldsAndBinaryBytes) {
    std::string noise;
    for (int i = 0; i < 4000; ++i) noise.push_back(static_cast<char>((i * 7919 + 13) % 256));
    for (const char* body : {"10 0.05 20\n1 2 x 4\n", "XYDATA\nINTER a b c d\n", "BANK 1 ten 1 CONST\n"}) {
        write_file("noise.dat", std::string(body) + noise);
        for (const char* mode : all_modes) {
            SCOPED_TRACE(mode);
            Diffraction_Pattern p;
            Load_Diffraction_Pattern("noise.dat", p, mode);
            expect_consistent(p);
        }
    }
}

// A short header announcing millions of points: refused before the arrays are sized, with the
// file, the header's line and its value named; a header the file can hold still reads.
TEST(DamagedInput, HeaderCountBeyondTheFileIsRefusedBeforeAllocation) {
    struct Case {
        const char* mode;
        const char* text;
        const char* line;
        const char* value;
    };
    const std::array<Case, 6> cases = {{
        {"NLS", "! title\n10 0.00001 100\n1 2 3\n", "", " Error in (NLS) Intensity file, check your instr parameter!1"},
        {"PWA", "title\n                   0.001\n  10.000\n    1000    1000\n 1  100\n", "", ""},
        {"DEFAULT", "1 0.00.05 12203\n", "", " Error in Intensity file, Number of intensities values is wrong!!"},
        {"DEFAULT", "! comment\n10. 0.509 1e009 12 0.009\n1 2 3\n", "", " Error in Intensity file, Number of intensities values is wrong!!"},
        {"DEFAULT", "BANK 1 30000000                               10.0 0.05\n1 2 3 4\n", "", " Error in Intensity file, Number of intensities values is wrong!!"},
        {"PWAOLD", " 12.0\n  00.200 2020d3\n=\n", "", " Error in Intensity file, check your instr parameter!"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.text);
        write_file("huge_header.dat", c.text);
        Diffraction_Pattern p;
        Load_Diffraction_Pattern("huge_header.dat", p, c.mode);
        EXPECT_TRUE(Pattern_Error_Flag);
        EXPECT_LT(p.y.capacity(), 1000u);
        EXPECT_LT(p.x.capacity(), 1000u);
        // A capacity from the step, bounded by the file's records; or the message of a data
        // record that is not there.
        if (*c.line == '\0') {
            if (*c.value != '\0') {
                EXPECT_EQ(Pattern_Error_Message, c.value);
            }
            continue;
        }
        EXPECT_NE(Pattern_Error_Message.find("huge_header.dat"), std::string::npos) << Pattern_Error_Message;
        EXPECT_NE(Pattern_Error_Message.find(c.line), std::string::npos) << Pattern_Error_Message;
        EXPECT_NE(Pattern_Error_Message.find(c.value), std::string::npos) << Pattern_Error_Message;
    }
    // Exactly as many values as announced: still read.
    std::string text = "10 0.5 15\n";
    for (int i = 0; i < 11; ++i) text += "7 ";
    write_file("just_fits.dat", text);
    Diffraction_Pattern p;
    Load_Diffraction_Pattern("just_fits.dat", p, "DEFAULT");
    EXPECT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.npts, 11);
}

// Counts from the header of each reader, against files that hold a few values: a count the
// rest of the file cannot hold is refused before anything is sized, naming the file, the
// header's line and its value, or (where a short data block is the format's own case) the
// points read are kept without arrays of the announced size; the readers' own errors stay.
TEST(DamagedInput, HeaderCountsOfEveryReaderAgainstTheFile) {
    enum class Outcome { refused, error, read };
    struct Case {
        const char* mode;
        const char* file;
        std::string text;
        Outcome outcome;
        const char* expect;  // refused: "line N|value"; error: the message; read: the points
    };
    const std::string pairs = " 1   100 1   200 1   300\n";
    const std::string gsas = "GSAS title\nBANK 1 ";
    const std::string pwf = "PWF title\nsecond\nthird\n! comment\n";
    const std::string dmc = "DMC title\nsecond\n";
    const std::string timed = "title\n2\n3\n4\n";
    const std::string csv = "Title 1,run\nNo. of points,";
    const std::string jcamp = "##TITLE= run\n## FIRSTX= 10\n## DELTAX= 0.02\n## NPOINTS=";
    const std::string udf = "run,/\nDataAngleRange,   5.0000, 120.0000,/\nScanStepSize,";
    const std::string uxd = "_START=10\n_STEPSIZE=0.02\n_STEPCOUNT=";
    const std::string instr = " Error in Intensity file, check your instr parameter!";
    const char* const instr2 = " Error in  Intensity file, check your instr parameter!";
    const char* const dmc_counts = " Error in Intensity file (intensities), check your instr parameter!";
    const std::vector<Case> cases = {
        // GSAS: a block shorter than its count, and a count beyond the records left, are refused.
        {"GSAS", "c.gsas", gsas + "2000000000 200000000 CONST 1000 1 0 0 STD\n" + pairs, Outcome::refused,
         "line 2|2000000000"},
        {"GSAS", "c.gsas", "t\n2\n3\n" + gsas + "300 30 CONST 1000 1 0 0 STD\n" + pairs, Outcome::refused,
         "line 5|300"},
        {"GSASTOF", "c.gsas", gsas + "400 80 CONST 1000 1 0 0 ESD\n" + pairs, Outcome::refused, "line 2|400"},
        {"GSASTOF", "c.gsas", gsas + "9000000 1 RALF 1000 1 0 0 ALT\n" + pairs, Outcome::refused,
         "line 2|9000000"},
        {"GSAS", "c.gsas", gsas + "20 2 CONST 1000 1 0 0 STD\n" + pairs, Outcome::error,
         " Please check the file c.gsas at line: 3 ! Error in the GSAS file: the data end before the number of "
         "points announced!"},
        {"GSAS", "c.gsas", gsas + "-5 1 CONST 1000 1 0 0 STD\n" + pairs, Outcome::error, instr.c_str()},
        {"GSAS", "c.gsas", gsas + "0 1 CONST 1000 1 0 0 STD\n" + pairs, Outcome::error, instr.c_str()},
        {"GSAS", "c.gsas", gsas + "3000000000 1 CONST 1000 1 0 0 STD\n" + pairs, Outcome::error,
         instr.c_str()},
        {"GSAS", "c.gsas", gsas + "many 1 CONST 1000 1 0 0 STD\n" + pairs, Outcome::error, instr.c_str()},
        // PWF: the intensities (and deviations) are free format and must all be there; a
        // count the file cannot hold fails before anything is allocated.
        {"PWF", "c.dat", pwf + "2000000000 300 300 0 1 1\n10 0.1 20\n1 2 3\n", Outcome::error, instr.c_str()},
        {"PWF", "c.dat", pwf + "10 300 300 1 1 1\n10 0.1 11\n1 2 3 4 5 6 7 8 9 10\n", Outcome::error,
         instr.c_str()},
        {"PWF", "c.dat", pwf + "-4 300 300 0 1 1\n10 0.1 20\n", Outcome::error,
         " Error in Intensity file, Number of points negative or zero!"},
        {"PWF", "c.dat", pwf + "0 300 300 0 1 1\n10 0.1 20\n", Outcome::error,
         " Error in Intensity file, Number of points negative or zero!"},
        {"PWF", "c.dat", pwf + "3000000000 300 300 0 1 1\n10 0.1 20\n", Outcome::error, instr.c_str()},
        {"PWF", "c.dat", pwf + "2e9 300 300 0 1 1\n10 0.1 20\n", Outcome::error, instr.c_str()},
        // DMC/HRPT and counting time: counts from the range and the step.
        {"DMC", "c.dat", dmc + "10 0.0000001 100\n 1 2 3\n", Outcome::error, dmc_counts},
        {"HRPT", "c.dat", dmc + "0 0.00000001 100\n 1 2 3\n", Outcome::error, dmc_counts},
        {"DMC", "c.dat", dmc + "10 0.1 11.8\n 1 2 3\n", Outcome::error,
         " Number of points too low! check your instr parameter!"},
        {"TIMEVARIABLE", "c.dat", timed + "10 0.000001 100\n    1.   100.\n", Outcome::error, instr2},
        {"TIMEVARIABLE", "c.dat", timed + "0 1e-9 100\n    1.   100.\n", Outcome::error, instr2},
        {"TIMEVARIABLE", "c.dat", timed + "20 1 10\n    1.   100.\n", Outcome::error,
         " Error in  Intensity file, check your instr parameter!"},
        // Old PWA and NLS: counts from the range and the step; beyond 32 bits the count is
        // refused as too many, not reported as negative or zero.
        {"OLDPWA", "c.dat", " 10 0.0000001 1000\n 1   100 1   200\n", Outcome::error,
         " Error in Intensity file, check your instr parameter!"},
        {"OLDPWA", "c.dat", " 10 0.00000000001 1000\n 1   100 1   200\n", Outcome::error,
         " Error in Intensity file, check your instr parameter!"},
        {"OLDPWA", "c.dat", " 10 -0.1 1000\n 1   100\n", Outcome::error,
         " Error in Intensity file, Number of points negative or zero!"},
        {"NLS", "c.nls", "! run\n! more\n 1.0 0.00000000001 8.0\n     100.\n", Outcome::error,
         " Error in (NLS) Intensity file, check your instr parameter!1"},
        {"NLS", "c.nls", "! run\n 1.0 -0.5 8.0\n     100.\n", Outcome::error,
         " Error in Intensity file, Number of points negative or zero!"},
        // CSV: a block shorter than its count fails at its end.
        {"PANALYTICAL", "c.csv", csv + "2000000000\n[Scan points]\nAngle,Intensity\n10.0,5\n10.1,6\n",
         Outcome::error, " Error reading a profile CSV-DATA file: end of file"},
        {"PANALYTICAL", "c.csv", csv + "-3\n[Scan points]\nAngle,Intensity\n10.0,5\n", Outcome::error,
         " Error in (Csv)Intensity file, Number of points negative or zero!"},
        {"PANALYTICAL", "c.csv", csv + "3000000000\n[Scan points]\nAngle,Intensity\n10.0,5\n", Outcome::error,
         " Error in (Csv)Intensity file, Number of points negative or zero!"},
        // JCAMP-DX: every data line of five points must be there.
        {"PANALYTICAL", "c.jcp",
         jcamp + " 2000000000\n## XYDATA= X++<Y..Y>\n   10.000       1.000\n## END=\n", Outcome::error,
         " Error reading a profile XRDML-DATA file: end of file"},
        {"PANALYTICAL", "c.jcp", jcamp + " 0\n## XYDATA= X++<Y..Y>\n", Outcome::error,
         " Error reading a profile XRDML-DATA file: end of file"},
        {"PANALYTICAL", "c.jcp", jcamp + " 3000000000\n## XYDATA= X++<Y..Y>\n", Outcome::error,
         " Error reading a profile XRDML-DATA file: end of file"},
        {"PANALYTICAL", "c.jcp", jcamp + " ten\n## XYDATA= X++<Y..Y>\n", Outcome::error,
         " Error reading a profile XRDML-DATA file: end of file"},
        // UDF: eight counts a line, every line there.
        {"PANALYTICAL", "c.udf", udf + "   0.0000001,/\nRawScan\n    1,    2,    3\n", Outcome::error,
         " Error reading a profile UDF-DATA file: end of file"},
        {"PANALYTICAL", "c.udf", udf + "   0.00000001,/\nRawScan\n    1,    2,    3\n", Outcome::error,
         " Error reading a profile UDF-DATA file: end of file"},
        {"PANALYTICAL", "c.udf", udf + "   -1,/\nRawScan\n    1\n", Outcome::error,
         " Error reading a profile UDF-DATA file: end of file"},
        // UXD: a count the file cannot hold gives the points it has, and the arrays are not sized for it.
        {"SOCABIM", "c.uxd", uxd + "2000000000\n_COUNTS\n 1 2 3\n", Outcome::read, "3"},
        {"SOCABIM", "c.uxd", "_START=10\n_STEPSIZE=0.0000011\n_COUNTS\n 1 2 3\n 4\n", Outcome::read, "4"},
        {"SOCABIM", "c.uxd", uxd + "-7\n_COUNTS\n 1 2 3\n", Outcome::read, "3"},
        {"SOCABIM", "c.uxd", uxd + "seven\n_COUNTS\n 1 2 3\n", Outcome::error,
         " Error on Socabim UXD Intensity file, check your mode parameter!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.text);
        write_file(c.file, c.text);
        Diffraction_Pattern p;
        Load_Diffraction_Pattern(c.file, p, c.mode);
        EXPECT_LT(p.y.capacity(), 70000u);
        EXPECT_LT(p.x.capacity(), 70000u);
        EXPECT_LT(p.sigma.capacity(), 70000u);
        switch (c.outcome) {
            case Outcome::refused: {
                EXPECT_TRUE(Pattern_Error_Flag);
                const std::string expect = c.expect;
                const std::string line = expect.substr(0, expect.find('|')),
                                  value = expect.substr(line.size() + 1);
                EXPECT_NE(Pattern_Error_Message.find(std::string(" Error in Intensity file ") + c.file +
                                                     ", " + line + ": "),
                          std::string::npos)
                    << Pattern_Error_Message;
                EXPECT_NE(Pattern_Error_Message.find(value), std::string::npos) << Pattern_Error_Message;
                EXPECT_NE(Pattern_Error_Message.find("points, more than the rest of the file can hold"),
                          std::string::npos)
                    << Pattern_Error_Message;
                break;
            }
            case Outcome::error:
                EXPECT_TRUE(Pattern_Error_Flag);
                EXPECT_EQ(Pattern_Error_Message, c.expect);
                break;
            case Outcome::read:
                EXPECT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
                EXPECT_EQ(p.npts, std::stoi(c.expect));
                break;
        }
    }
}

// Counts worked out from a header's range and step, refused with the whole message: the
// range as the reader formats it, whether the count lies beyond 32 bits or only beyond the
// records left.
TEST(DamagedInput, RangeCountRefusalsGiveTheirWholeMessage) {
    struct Case {
        const char* mode;
        const char* file;
        std::string text;
        const char* message;
    };
    const std::string dmc = "DMC title\nsecond\n";
    const std::string timed = "title\n2\n3\n4\n";
    const std::string udf = "run,/\nDataAngleRange,   5.0000, 120.0000,/\nScanStepSize,";
    const std::vector<Case> cases = {
        // The fixed-column readers give the message of the data record that is not there.
        {"DMC", "r.dat", dmc + "10 0.0000001 100\n 1 2 3\n",
         " Error in Intensity file (intensities), check your instr parameter!"},
        {"HRPT", "r.dat", dmc + "0 0.00000001 100\n 1 2 3\n",
         " Error in Intensity file (intensities), check your instr parameter!"},
        {"TIMEVARIABLE", "r.dat", timed + "10 0.000001 100\n    1.   100.\n",
         " Error in  Intensity file, check your instr parameter!"},
        {"TIMEVARIABLE", "r.dat", timed + "0 1e-9 100\n    1.   100.\n",
         " Error in  Intensity file, check your instr parameter!"},
        {"OLDPWA", "r.dat", " 10 0.001 1000\n 1   100 1   200\n", " Error in Intensity file, check your instr parameter!"},
        {"OLDPWA", "r.dat", " 10 0.0000001 1000\n 1   100 1   200\n",
         " Error in Intensity file, check your instr parameter!"},
        {"NLS", "r.nls", "! run\n 1.0 0.0001 8.0\n     100.\n",
         " Error in (NLS) Intensity file, check your instr parameter!1"},
        {"NLS", "r.nls", "! run\n! more\n 1.0 0.00000000001 8.0\n     100.\n",
         " Error in (NLS) Intensity file, check your instr parameter!1"},
        {"PANALYTICAL", "r.udf", udf + "   0.0000001,/\nRawScan\n    1,    2,    3\n",
         " Error reading a profile UDF-DATA file: end of file"},
        {"PANALYTICAL", "r.udf", udf + "   0.00000001,/\nRawScan\n    1,    2,    3\n",
         " Error reading a profile UDF-DATA file: end of file"},
        {"PANALYTICAL", "r.udf", udf + "   0.0000001,/\nDataAngleRange,   1.0000, 2.0000,/\nRawScan\n    1\n",
         " Error reading a profile UDF-DATA file: end of file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.text);
        write_file(c.file, c.text);
        Diffraction_Pattern p;
        Load_Diffraction_Pattern(c.file, p, c.mode);
        EXPECT_TRUE(Pattern_Error_Flag);
        EXPECT_EQ(Pattern_Error_Message, c.message);
        EXPECT_LT(p.y.capacity(), 1000u);
    }
}
