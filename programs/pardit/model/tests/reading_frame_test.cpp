// The frame of the editor's reading: the debug listing, the weighting lines, the
// resolution file read before the lines it stands for, and the plot range.
#include <gtest/gtest.h>

#include <sstream>

#include "pardit/model/pcr_files.h"
#include "pardit/model/tests/pcr_test_support.h"
#include "control_file/pcr_lines.h"
#include "control_file/read_control_file.h"
#include "runtime/channels.h"
#include "state/record_access.h"
#include "state/resolution_records.h"
#include "state/phase_records.h"
#include "state/run_log.h"
#include "text/fixed_text.h"

namespace pardit::testing {
namespace {

using namespace korvane;
namespace ftext = odx::ftext;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

class ReadingFrame : public Control_File_Fixture_Test {};

const std::string cw_flags = "   0   7   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0";

TEST_F(ReadingFrame, ListingTakesTheHeadLinesWholeAndNotThePlotValues) {
    std::string text = contents("cw_xray.pcr");
    text.insert(text.find('\n'), " print_pcr");
    put("listed.pcr", text);
    ASSERT_TRUE(Load_Control_File("listed")) << Error_Text();
    const std::vector<std::string> l = lines_of(contents("debug_PCR.lst"));
    ASSERT_GE(l.size(), 5u);
    // The title in its 150 columns, the comment and the first data line in 512 each;
    // the data line is read again by the number reader, which writes it trimmed.
    EXPECT_EQ(l[0].size(), 150u);
    EXPECT_EQ(l[0].substr(0, 45), "Corundum, constant-wavelength X-rays print_pc");
    EXPECT_EQ(l[1].size(), 512u);
    EXPECT_EQ(l[1].substr(0, 8), "!Job Npr");
    EXPECT_EQ(l[2].size(), 512u);
    EXPECT_EQ(ftext::trim_right(l[2]), cw_flags);
    EXPECT_NE(std::find(l.begin() + 3, l.end(), ftext::adjustl(cw_flags)), l.end());
    // The search for the plot line writes it trimmed; the values after it are not listed.
    EXPECT_EQ(l.back(), "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot");
}

TEST_F(ReadingFrame, ListingOfTheMultiPatternHead) {
    std::string text = contents("multi_pattern.pcr");
    text.insert(text.find('\n'), " print_pcr");
    put("listed.pcr", text);
    ASSERT_TRUE(Load_Control_File("listed")) << Error_Text();
    const std::vector<std::string> l = lines_of(contents("debug_PCR.lst"));
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[1].size(), 512u);
    EXPECT_EQ(ftext::trim_right(l[1]), "NPATT   2     1   1");
    EXPECT_EQ(l[2].size(), 512u);
    EXPECT_EQ(ftext::trim_right(l[2]), "W_PAT   3.0 1.0");
    // Data-file lines and the comments before them are whole records too.
    const auto name = std::find_if(l.begin(), l.end(), [](const std::string& s) { return s.rfind("xray_a.dat", 0) == 0; });
    ASSERT_NE(name, l.end());
    EXPECT_EQ(name->size(), 512u);
    EXPECT_FLOAT_EQ(Pattern_Records[0].W_PAT, 0.75f);
    EXPECT_FLOAT_EQ(Pattern_Records[1].W_PAT, 0.25f);
}

TEST_F(ReadingFrame, WeightingLines) {
    struct Case {
        const char* line;
        std::array<float, 6> par;
        bool refine;
    };
    const Case cases[] = {
        {"WGHT 0.3 0.1 0.0 0.0 0.0 0.5 refine", {0.3f, 0.1f, 0, 0, 0, 0.5f}, true},
        // A word of six letters: "refined" reads as "refine".
        {"wght 0.4 0.0 0.0 0.0 0.0 0.25 refined", {0.4f, 0, 0, 0, 0, 0.25f}, true},
        {"Wght 0.4 0.0 0.0 0.0 0.0 0.25 fixed", {0.4f, 0, 0, 0, 0, 0.25f}, false},
        // Without the word the six values still hold.
        {"WGHT 0.5 0.0 0.0 0.0 0.0 0.2", {0.5f, 0, 0, 0, 0, 0.2f}, false},
        // Values that do not read: the single-pattern defaults.
        {"WGHT 0.5 x", {0.1f, 0, 0, 0, 0, 0.33333334f}, false},
    };
    const std::string iwg3 = "   0   7   1   0   1   0   0   0   3   0   0   0   0   0   0   0   0   0   0";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        put("weights.pcr", replaced(contents("cw_xray.pcr"), cw_flags, iwg3 + "\n! weights\n" + c.line));
        ASSERT_TRUE(Load_Control_File("weights")) << Error_Text();
        for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(Wght_Par(1)[static_cast<std::size_t>(k)], c.par[static_cast<std::size_t>(k)]);
        EXPECT_EQ(Wght_Refine(1), c.refine);
    }
}

// Opt and Aut of the flag line are true only when they read 1.
TEST_F(ReadingFrame, OptAndAutAreTrueWhenTheyReadOne) {
    struct Case {
        const char* opt_aut;
        bool opt, aut;
    };
    for (const Case& c : {Case{"   1   1", true, true}, Case{"   1   0", true, false}, Case{"   0   1", false, true},
                          Case{"   2   0", false, false}}) {
        SCOPED_TRACE(c.opt_aut);
        put("flags.pcr", replaced(contents("cw_xray.pcr"), cw_flags, cw_flags.substr(0, cw_flags.size() - 8) + c.opt_aut));
        ASSERT_TRUE(Load_Control_File("flags")) << Error_Text();
        EXPECT_EQ(Opt(), c.opt);
        EXPECT_EQ(Automatic_Codes_Flag(), c.aut);
    }
}

TEST_F(ReadingFrame, ResolutionFileIsReadBeforeTheLinesItStandsFor) {
    put("inst.irf",
        "Test instrument\n"
        "WAVE 1.9110 1.9110 0.0\n"
        "CTHM 0.5\n"
        "THRG 20.0 0.01 100.0\n"
        "PROF 5 0.3 0.01 0.02\n"
        "0.1 0.2 0.3 0.0 0.0 0.0\n");
    // Res = 1 and the name of the file after the flag line.
    const std::string res1 = "   0   7   1   0   1   0   0   0   0   0   0   1   0   0   0   0   0   0   0";
    ASSERT_TRUE(Load_Control_File("cw_xray")) << Error_Text();
    const auto plain = Phase_Pattern_Parameters[0][0].Value;
    put("withirf.pcr", replaced(contents("cw_xray.pcr"), cw_flags, res1 + "\n! resolution file\ninst.irf"));
    ASSERT_TRUE(Load_Control_File("withirf")) << Error_Text();
    const Pattern_Record& p = Pattern_Records[0];
    EXPECT_EQ(Irf_File_Name(1), "inst.irf");
    // The wavelengths are the resolution file's, Cthm the control file's.
    EXPECT_FLOAT_EQ(p.Lambda1, 1.911f);
    EXPECT_FLOAT_EQ(p.Ratio, 0.0f);
    EXPECT_FLOAT_EQ(p.Cthm, 0.91f);
    // Each range field is the larger of the two.
    EXPECT_FLOAT_EQ(p.Thmin, 20.0f);
    EXPECT_FLOAT_EQ(p.Step, 0.02f);
    EXPECT_FLOAT_EQ(p.Thmax, 120.0f);
    // The phase lines, read after the file, keep their values, not those of the
    // resolution file's PROF line.
    for (std::size_t k : {14u, 15u, 16u}) EXPECT_FLOAT_EQ(Phase_Pattern_Parameters[0][0].Value[k], plain[k]) << k;
}

TEST_F(ReadingFrame, PlotRangeAndPatternToPlot) {
    ASSERT_TRUE(Load_Control_File("multi_pattern")) << Error_Text();
    // Pattern 1 is plotted over its own range, the pattern of the closing line over its.
    EXPECT_EQ(Run_Flags.Plot_Pattern, 2);
    EXPECT_FLOAT_EQ(Plot_From(1), 10.0f);
    EXPECT_FLOAT_EQ(Plot_To(1), 140.0f);
    EXPECT_FLOAT_EQ(Plot_From(2), 12.0f);
    EXPECT_FLOAT_EQ(Plot_To(2), 150.0f);
    // Without the closing line the other patterns have no range of their own.
    const std::string multi = contents("multi_pattern.pcr");
    put("multi_noplot.pcr", multi.substr(0, multi.find("!  2Th1/TOF1")));
    ASSERT_TRUE(Load_Control_File("multi_noplot")) << Error_Text();
    EXPECT_EQ(Run_Flags.Plot_Pattern, 1);
    EXPECT_FLOAT_EQ(Plot_From(1), 10.0f);
    EXPECT_FLOAT_EQ(Plot_To(1), 140.0f);
    EXPECT_FLOAT_EQ(Plot_From(2), 0.0f);
    EXPECT_FLOAT_EQ(Plot_To(2), 0.0f);
    // A pattern to plot beyond the file's patterns is pattern 1.
    put("far.pcr", replaced(contents("cw_xray.pcr"), "     10.000     120.000       1", "     12.000     100.000       9"));
    ASSERT_TRUE(Load_Control_File("far")) << Error_Text();
    EXPECT_EQ(Run_Flags.Plot_Pattern, 1);
    EXPECT_EQ(Pattern_Records[0].Ls2, 4);
    // A file without the line plots pattern 1 over its range.
    std::string text = contents("cw_xray.pcr");
    put("noplot.pcr", text.substr(0, text.find("!  2Th1/TOF1")));
    ASSERT_TRUE(Load_Control_File("noplot")) << Error_Text();
    EXPECT_FLOAT_EQ(Plot_From(1), 10.0f);
    EXPECT_FLOAT_EQ(Plot_To(1), 120.0f);
    EXPECT_EQ(Pattern_Records[0].Ls2, 4);
}

// A single-pattern file names no data file: pattern 1 has none after the load, also
// with a data file of its code beside it, and the file is written back in its layout.
TEST_F(ReadingFrame, ASinglePatternFileLeavesTheDataFileNameBlank) {
    for (const char* ext : {"", ".dat", ".int", ".csv"}) {
        SCOPED_TRACE(ext);
        for (const char* e : {".dat", ".int", ".csv"}) fs::remove(std::string("cw_xray") + e);
        if (*ext) put(std::string("cw_xray") + ext, "data\n");
        ASSERT_TRUE(Load_Control_File("cw_xray")) << Error_Text();
        EXPECT_EQ(ftext::trim_right(Data_File_Name(1)), "");
        EXPECT_EQ(ftext::trim_right(Data_File_Name(0)), "cw_xray");
        ASSERT_TRUE(Write_Control_Data("cw_saved.pcr")) << Error_Text();
        const std::string saved = contents("cw_saved.pcr");
        EXPECT_EQ(saved.find("NPATT"), std::string::npos) << saved;
        EXPECT_NE(saved.find("\n! Files => DAT-file: ,  PCR-file: cw_xray\n"), std::string::npos) << saved;
    }
}

// The *.spr name lines are left out of the line counter: the lines named in later
// messages are counted without them.
TEST_F(ReadingFrame, TheSprNameLinesAreNotCounted) {
    const std::string output = "   0   0   1   0   1   0   0   0   0   1  10   0   0   0   0   0   0";
    const std::string radiation = " 1.540560 1.544390  0.50000   60.000  8.0000  0.9100  0.0000   40.00    0.0000  0.0000";
    std::string text = replaced(contents("cw_xray.pcr"), output, "  -2" + output.substr(4) + "\n! profile file\ncorundum_profile.spr");
    text = replaced(text, radiation, " 1.540560 x.544390" + radiation.substr(18));
    put("spr.pcr", text);
    EXPECT_FALSE(Load_Control_File("spr"));
    // The radiation line is line 11 of the file; its two name lines are not counted.
    EXPECT_NE(Error_Text().find("Please check your input file at line:      9 !"), std::string::npos) << Error_Text();
}

TEST_F(ReadingFrame, ANpattLineWithoutItsWeightsLineEndsTheReading) {
    put("short.pcr", "Two patterns\nNPATT 2 1 1\n");
    EXPECT_FALSE(Load_Control_File("short"));
    EXPECT_NE(Error_Text().find("unexpected end of file"), std::string::npos) << Error_Text();
}

TEST_F(ReadingFrame, DirectiveLinesAfterTheRadiationLine) {
    const std::string radiation = " 1.540560 1.544390  0.50000   60.000  8.0000  0.9100  0.0000   40.00    0.0000  0.0000";
    struct Case {
        const char* lines;
        bool reads, vary, fix;
        const char* vary_text;
    };
    const Case cases[] = {
        {"! directives\nVARY zero\n! then\nFIX zero", true, true, true, "VARY zero"},
        // A FIX line alone is the FIX directive.
        {"FIX zero", true, false, true, ""},
        // VARY inside a word counts; the search keeps to capitals.
        {"PREVARYING zero", true, true, false, "PREVARYING zero"},
        {"vary zero", false, false, false, ""},
        // A VARY line after the FIX line is left to the next reader, which refuses it.
        {"FIX zero\nVARY zero", false, false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        put("directives.pcr", replaced(contents("cw_xray.pcr"), radiation, radiation + "\n" + c.lines));
        EXPECT_EQ(Load_Control_File("directives"), c.reads) << Error_Text();
        EXPECT_EQ(Vary_Flag(1), c.vary);
        EXPECT_EQ(Fix_Flag(1), c.fix);
        EXPECT_EQ(Vary_Text(1), c.vary_text);
        // VARY keeps a code already set; FIX, applied after it, clears it.
        if (c.reads) {
            EXPECT_FLOAT_EQ(Glb_Codes(1, 1), c.fix ? 0.0f : 11.0f);
        }
    }
}

// The engine's run-log lines have no effect in the editor: nothing of them is kept for a
// box, and they ask for nothing.
TEST(StopWarning, RunLogLinesLeaveNothing) {
    bool stop = false;
    Take_Engine_Messages(stop);
    Write_Message("=>       WARNING: error opening file korvane.dim");
    Write_Message_Value(" => Error allocating", 12, 0.0f, 1);
    EXPECT_TRUE(Take_Engine_Messages(stop).empty());
    EXPECT_FALSE(stop);
    // Lines written before a stop are not shown with it.
    Write_Message(" Error reading the PCR file:");
    Stop_Warning(" Program interrupted", 1);
    EXPECT_EQ(Take_Engine_Messages(stop), std::vector<std::string>{" Program interrupted"});
    EXPECT_TRUE(stop);
}

TEST(StopWarning, OnlyAStopIsKept) {
    bool stop = false;
    Take_Engine_Messages(stop);
    Stop_Warning(" => a warning", 0);
    EXPECT_TRUE(Take_Engine_Messages(stop).empty());
    EXPECT_FALSE(stop);
    Stop_Warning(" => a stop", 1);
    EXPECT_EQ(Take_Engine_Messages(stop), std::vector<std::string>{" => a stop"});
    EXPECT_TRUE(stop);
}

}  // namespace
}  // namespace pardit::testing

namespace pardit::testing {
namespace {

// The reader resets the model as the editor does once the arrays are made again: a second
// read keeps the second time-of-flight zero and clears what the first one left.
TEST_F(ReadingFrame, SecondReadResetsTheModelAsTheEditorDoes) {
    ASSERT_TRUE(Load_Control_File("cw_xray")) << Error_Text();
    Resolution_Records[0].Zerot_i = 3.5f;
    pattern_of(3).Background_Sign = -1;
    ASSERT_TRUE(rt::open_read(Pcr_Unit, "cw_xray.pcr").ok());
    Read_Control_File();
    rt::close(Pcr_Unit);
    ASSERT_FALSE(Pcr_Error_Flag()) << Error_Text();
    EXPECT_FLOAT_EQ(Resolution_Records[0].Zerot_i, 3.5f);
    EXPECT_EQ(pattern_of(3).Background_Sign, 0);
}

}  // namespace
}  // namespace pardit::testing
