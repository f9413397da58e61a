// Every reader on cut and damaged copies of the fixtures: each run must end with a
// pattern whose point count fits its arrays, or with the error state set.
#include <gtest/gtest.h>

#include <array>
#include <string>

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
        {"NLS", "! title\n10 0.00001 100\n1 2 3\n", "line 2", "10 0.00001 100"},
        {"PWA", "title\n                   0.001\n  10.000\n    1000    1000\n 1  100\n", "", ""},
        {"DEFAULT", "1 0.00.05 12203\n", "line 1", "1 0.00.05 12203"},
        {"DEFAULT", "! comment\n10. 0.509 1e009 12 0.009\n1 2 3\n", "line 2", "10. 0.509 1e009"},
        {"DEFAULT", "BANK 1 30000000                               10.0 0.05\n1 2 3 4\n", "line 1", "30000000"},
        {"PWAOLD", " 12.0\n  00.200 2020d3\n=\n", "line 1", "12.0000000      0.200000003       2020000.00 gives"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.text);
        write_file("huge_header.dat", c.text);
        Diffraction_Pattern p;
        Load_Diffraction_Pattern("huge_header.dat", p, c.mode);
        EXPECT_TRUE(Pattern_Error_Flag);
        EXPECT_LT(p.y.capacity(), 1000u);
        EXPECT_LT(p.x.capacity(), 1000u);
        if (*c.line == '\0') continue;  // a capacity from the step, bounded by the file's records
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
