// The end-of-run report: where the refined control file goes, and the steps over a
// small finished run (background into the calculated pattern, profile file, closing
// line of the summary archive, the refilled background).
#include "report/end_of_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "control_file/write_control_file.h"
#include "final_run_fixture.h"
#include "state/setup_state.h"

namespace korvane {
namespace {

using final_test::Final_Run;

// Exercises the end of a refinement in two layers: the decision on where the refined control file
// goes, first as a plain function and then through the writer, and the complete end-of-run report.
// The tests build a Final_Run, change a few global flags or records, call the code and then look
// at the globals, the log and the files t.*. A stop of the program reaches them as the exception
// Stopped. Output that belongs to other folders is replaced by lambdas in End_Of_Run_Writers,
// which record their arguments. Unit 1 holds the control file, 2 the summary archive, 7 and 8 the
// two listings.
TEST(ControlFileDecision, RewriteOnlyWhenTheRefinementDidNotGoAstray) {
    struct Case {
        int pcr, cry;
        bool simulated;
        float initial, final_chi2;
        int sequential;
        // 0 writes nothing, 1 rewrites the control file in place and 2 writes the .new file.
        int expected_pcr;
        // Set when a requested 1 is turned into 2. A request for 2 gets the same file without a
        // warning, even with a Chi2 of 50.
        bool warning;
    };
    // With an initial Chi2 of 10 the bound is about 12: 11.9 passes and keeps Pcr at 1, whereas a
    // value equal to the bound already counts as astray and gives 2.
    const float initial = 10.0f;
    const float limit = 1.2f * initial;  // exactly the bound: not strictly below it
    const Case cases[] = {
        {0, 0, false, initial, 1.0f, 0, 0, false},         // never written
        {1, 0, false, initial, 11.9f, 0, 1, false},        // improved enough: in place
        {1, 0, false, initial, limit, 0, 2, true},         // at the bound: ".new"
        {1, 1, false, initial, 50.0f, 0, 2, true},         // |Cry| 1 is a refinement too
        {1, -1, false, initial, 50.0f, 0, 2, true},
        {1, 0, false, initial, 50.0f, 1, 1, false},        // a sequential series always rewrites
        {1, 0, false, initial, 50.0f, 2, 2, true},         // only mode 1 counts as the series
        {1, 0, true, initial, 50.0f, 0, 1, false},         // a simulation: whatever the Chi2
        {1, 3, false, initial, 50.0f, 0, 1, false},        // after annealing
        {1, -2, false, initial, 50.0f, 0, 1, false},       // after a Monte Carlo search
        {2, 0, false, initial, 1.0f, 0, 2, false},         // ".new" asked for
        {2, 0, false, initial, 50.0f, 0, 2, false},
    };
    for (const Case& c : cases) {
        const Control_File_Decision d =
            Decide_Control_File(c.pcr, c.cry, c.simulated, c.initial, c.final_chi2, c.sequential);
        EXPECT_EQ(d.Pcr, c.expected_pcr) << c.pcr << " " << c.cry << " " << c.final_chi2 << " " << c.sequential;
        EXPECT_EQ(d.Warning, c.warning) << c.pcr << " " << c.cry << " " << c.final_chi2 << " " << c.sequential;
    }
}

// Leaves t.pcr on disk with a recognisable line and unit 1 open on it, the state in which the
// writer receives the control file. The temporary ofstream is destroyed at the end of its
// statement, so the text is flushed and the file closed before unit 1 opens it.
void user_control_file() {
    std::ofstream("t.pcr") << "the user's own file\n";
    rt::open_read(1, "t.pcr");
}

TEST(ControlFileDecision, WorseChi2LeavesTheUsersFileAndWritesNew) {
    Final_Run run;
    user_control_file();
    Run_Flags.Pcr = 1;
    CHI2_INITIAL = 10.0f;
    // 12.5 lies above 1.2 * 10 = 12, so the requested rewrite in place becomes a .new file.
    GLOBAL_CHI_2 = 12.5f;
    Write_Final_Control_File(false);
    EXPECT_EQ(odx_test::file_lines("t.pcr"), std::vector<std::string>{"the user's own file"});
    ASSERT_TRUE(std::filesystem::exists("t.new"));
    EXPECT_FALSE(odx_test::file_lines("t.new").empty());
    // The decision is written back to the global flag, so code that runs later sees 2 and not the
    // 1 that was requested.
    EXPECT_EQ(Run_Flags.Pcr, 2);
    EXPECT_FALSE(rt::is_open(1));
    EXPECT_FALSE(rt::is_open(Pcr_New_Unit));
    const std::vector<std::string> warning = {
        " =>  W A R N I N G!",
        " =>  Current parameters not saved to the current PCR file: final(Chi2) > 1.2*initial(Chi2)",
        " =>  Current parameters are saved in a file of extension NEW",
    };
    const auto log = run.log();
    // Keeps log.end() - 3 inside the vector. The warning has to be the last thing logged, in this
    // order.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()), warning);
}

TEST(ControlFileDecision, BetterChi2RewritesTheControlFileInPlace) {
    Final_Run run;
    user_control_file();
    Run_Flags.Pcr = 1;
    CHI2_INITIAL = 10.0f;
    // 3 is well below the bound of 12, so the user's text is replaced, the flag stays 1 and
    // nothing is logged.
    GLOBAL_CHI_2 = 3.0f;
    Write_Final_Control_File(false);
    const auto lines = odx_test::file_lines("t.pcr");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0], "the user's own file");
    EXPECT_FALSE(std::filesystem::exists("t.new"));
    EXPECT_EQ(Run_Flags.Pcr, 1);
    EXPECT_TRUE(run.log().empty());
}

TEST(ControlFileDecision, PcrZeroWritesNothingButClosesTheControlFile) {
    Final_Run run;
    user_control_file();
    Run_Flags.Pcr = 0;
    Write_Final_Control_File(false);
    EXPECT_EQ(odx_test::file_lines("t.pcr"), std::vector<std::string>{"the user's own file"});
    EXPECT_FALSE(std::filesystem::exists("t.new"));
    // Unit 1 was opened by the helper, and the writer closes it even when there is nothing to
    // write.
    EXPECT_FALSE(rt::is_open(1));
}

// The refined values would be lost: the run fails, naming the file.
TEST(ControlFileDecision, NewFileThatCannotBeCreatedStopsTheRun) {
    Final_Run run;
    user_control_file();
    std::filesystem::create_directory("t.new");  // a folder where the file should go
    Run_Flags.Pcr = 2;
    try {
        Write_Final_Control_File(false);
        // Reached when no exception was thrown. FAIL returns from the test, so the checks below
        // run after a stop has been caught.
        FAIL() << "no stop";
    } catch (const final_test::Stopped&) {
    }
    EXPECT_EQ(odx_test::file_lines("t.pcr"), std::vector<std::string>{"the user's own file"});
    const auto log = run.log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), " => Error opening file: t.new");
}

TEST(EndOfRunReport, BackgroundGoesIntoTheCalculatedPatternAndTheProfileFile) {
    Final_Run run;
    int dim = 16;
    End_Of_Run_Report(dim);
    // The fixture's calculated pattern has no background yet. The first point starts at 38 and
    // becomes 38 + 10 = 48, with the flat background of 10 added once.
    const float expected_yc[] = {48, 62, 68, 78, 89};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(YC(i, 0), expected_yc[i]);
        EXPECT_FLOAT_EQ(Y(i, 0), 50.0f + 10.0f * i);  // observed data untouched
        EXPECT_FLOAT_EQ(BK(i, 0), 10.0f);
    }
    EXPECT_FLOAT_EQ(Final_Background_Min[0], 10.0f);
    // The largest observed count, 90 at the last point, lies above the largest calculated value,
    // 89.
    EXPECT_FLOAT_EQ(Final_Intensity_Max[0], 90.0f);
    const auto prf = odx_test::file_lines("t.prf");
    ASSERT_EQ(prf.size(), 12u);
    // The second and third columns are observed 90 and calculated 89. The 89 already contains the
    // background, so the profile file has to be written after the addition; before it the value
    // would be 79.
    EXPECT_EQ(prf[9], "     12.0000\t 90.0000\t 89.0000\t-21.5000\t  7.5000");
}

TEST(EndOfRunReport, SimulationTakesTheCalculatedPatternAsObserved) {
    Final_Run run;
    Pattern_Records[0].Job = 2;
    // Zeros make the copy visible: the 48 and 89 expected below can come only from the calculated
    // pattern, and they show that the background was added before the copy was taken.
    for (int i = 0; i < 5; ++i) Y(i, 0) = 0.0f;  // nothing observed
    int dim = 16;
    End_Of_Run_Report(dim);
    EXPECT_FLOAT_EQ(Y(0, 0), 48.0f);
    EXPECT_FLOAT_EQ(Y(4, 0), 89.0f);
    EXPECT_FLOAT_EQ(Final_Intensity_Max[0], 89.0f);
}

// Counting noise goes on simulations only: a Job 4 pattern keeps its observed counts
// and gets no .sim file, a Job 2 pattern gets both.
TEST(EndOfRunReport, NoisyPatternFileOnlyForSimulations) {
    // Job 4 goes first, so a t.sim written for Job 2 cannot be present when its absence is
    // checked. Dum is 1 in both rounds, which leaves Job as the one difference.
    for (const int job : {4, 2}) {
        Final_Run run;
        Pattern_Records[0].Job = job;
        Run_Flags.Dum = 1;
        const float y0 = Y(0, 0);
        int dim = 16;
        End_Of_Run_Report(dim);
        EXPECT_EQ(std::filesystem::exists("t.sim"), job == 2) << job;
        if (job == 4) {
            EXPECT_FLOAT_EQ(Y(0, 0), y0);
        }
    }
}

TEST(EndOfRunReport, NoProfileFileForPrfZeroOrIntegratedIntensities) {
    for (int c = 0; c < 2; ++c) {
        Final_Run run;
        // One condition is changed per round, with a new fixture each time, which shows that
        // either of them alone suppresses the profile file.
        if (c == 0)
            Pattern_Records[0].Prf = 0;
        else
            Pattern_Records[0].Integrated_Intensities = true;
        int dim = 16;
        End_Of_Run_Report(dim);
        EXPECT_FALSE(std::filesystem::exists("t.prf")) << c;
    }
}

TEST(EndOfRunReport, ExcludedPatternsAreLeftAlone) {
    Final_Run run;
    Pattern_Records[0].Flag = 0;
    int dim = 16;
    End_Of_Run_Report(dim);
    // 38 is the value without background. A pattern that took part would have 48 here.
    EXPECT_FLOAT_EQ(YC(0, 0), 38.0f);
    EXPECT_FALSE(std::filesystem::exists("t.prf"));
}

TEST(EndOfRunReport, SummaryArchiveEndsWithARuleAndIsClosed) {
    Final_Run run;
    Run_Flags.Rpa = 1;
    // The archive is already open with one record when the report starts. The report appends a
    // BRAG1 record and the rule after it, then closes unit 2 itself.
    rt::open_write(2, "t.rpa");
    rt::write_record(2, "RUN  first record");
    int dim = 16;
    End_Of_Run_Report(dim);
    EXPECT_FALSE(rt::is_open(2));
    const auto rpa = odx_test::file_lines("t.rpa");
    ASSERT_EQ(rpa.size(), 3u);
    EXPECT_EQ(rpa[1].substr(0, 5), "BRAG1");
    EXPECT_EQ(rpa[2], std::string(80, '-'));
}

TEST(EndOfRunReport, ProfileFileThatCannotBeOpenedStopsWithTheOpenersMessage) {
    Final_Run run;
    // A folder of that name makes opening the profile file fail, which forces the stop.
    std::filesystem::create_directory("t.prf");
    int dim = 16;
    try {
        End_Of_Run_Report(dim);
        FAIL() << "no stop";
    } catch (const final_test::Stopped&) {
    }
    const auto log = run.log();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("Error opening file: t.prf"), std::string::npos) << log.back();
}

TEST(EndOfRunReport, WritersOfOtherFoldersAreCalledAtTheirPlace) {
    Final_Run run;
    Run_Flags.Rpa = -1;
    Pattern_Records[0].Ipr = 2;
    std::vector<std::string> calls;
    // The lambda leaves both reference arguments unassigned, as this test looks at the order and
    // arguments of the calls and not at the values.
    End_Of_Run_Writers.atom_info = [&](int ph, float&, float&, int print) {
        calls.push_back("atom_info " + std::to_string(ph) + " " + std::to_string(print));
    };
    End_Of_Run_Writers.vesta_file = [&](int ph, int) { calls.push_back("vesta " + std::to_string(ph)); };
    End_Of_Run_Writers.cif_report = [&](const std::string& f, int nph, int p) {
        calls.push_back("cif " + f + " " + std::to_string(nph) + " " + std::to_string(p));
    };
    End_Of_Run_Writers.cif_powder_section = [&](const std::string& f, int p) {
        calls.push_back("powder " + f + " " + std::to_string(p));
    };
    End_Of_Run_Writers.phase_contributions = [&](int p, int ph, int flag) {
        calls.push_back("contribution " + std::to_string(p) + " " + std::to_string(ph) + " " + std::to_string(flag));
    };
    int dim = 16;
    End_Of_Run_Report(dim);
    // Comparing whole vectors fixes the order as well as the arguments. With a single phase,
    // atom_info and phase_contributions receive 1 but vesta_file receives 0, so the phase numbers
    // handed to the writers do not share one base.
    const std::vector<std::string> expected = {"atom_info 1 0", "vesta 0", "cif t.cif 1 1", "powder tdata_prof.cif 1",
                                               "contribution 1 1 0"};
    EXPECT_EQ(calls, expected);
}

// The cell content of the refined atoms gives ATZ 500: it replaces an ATZ the set-up
// calculated, while one the user gave in the control file stays for the weight fractions
// and the rewritten file.
TEST(EndOfRunReport, RefinedAtomsRenewACalculatedAtzAndKeepAGivenOne) {
    for (const bool calculated : {true, false}) {
        SCOPED_TRACE(calculated);
        Final_Run run;
        Phase_Records[0].ATZ = 123.0f;
        Setup_Phases[0].ATZ_Calculated = calculated;
        // The writer returns its results through the two references. The report then stores 500 in
        // the phase if ATZ_Calculated is set and otherwise leaves the 123 from above.
        End_Of_Run_Writers.atom_info = [](int, float& fw, float& atz, int) {
            fw = 250.0f;
            atz = 500.0f;
        };
        int dim = 16;
        End_Of_Run_Report(dim);
        EXPECT_FLOAT_EQ(Phase_Records[0].ATZ, calculated ? 500.0f : 123.0f);
        // Clears the global flag by hand so that the true of the first round does not carry over
        // into later tests.
        Setup_Phases[0].ATZ_Calculated = false;
    }
}

TEST(EndOfRunReport, MagOnlyPhaseSuppressesTheCifFiles) {
    Final_Run run;
    // The same setting makes the report call both writers in the test of the call order, so a
    // count of zero here is due to MAG_ONLY.
    Run_Flags.Rpa = -1;
    Phase_Records[0].MAG_ONLY = true;
    int cif_calls = 0;
    End_Of_Run_Writers.vesta_file = [&](int, int) { ++cif_calls; };
    End_Of_Run_Writers.cif_report = [&](const std::string&, int, int) { ++cif_calls; };
    int dim = 16;
    End_Of_Run_Report(dim);
    EXPECT_EQ(cif_calls, 0);
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

TEST(EndOfRunReport, BraggBlockGoesToBothListingsAlike) {
    final_test::Final_Run run;
    rt::open_write(7, "t.out");
    rt::open_write(8, "t.sum");
    int dim = 16;
    End_Of_Run_Report(dim);
    rt::close(7);
    rt::close(8);
    const auto out = odx_test::file_lines("t.out");
    const auto sum = odx_test::file_lines("t.sum");
    const auto at = std::find(out.begin(), out.end(), "     BRAGG R-Factors and weight fractions for Pattern #  1");
    ASSERT_NE(at, out.end());
    // Keeps at + 6 within the listing for the comparison below.
    ASSERT_GE(out.end() - at, 6);
    // The block runs from two lines before the title to five after it. These eight lines must be
    // the entire content of t.sum, while t.out may hold more around them.
    EXPECT_EQ(std::vector<std::string>(at - 2, at + 6), sum);
    EXPECT_EQ(*(at + 3), " => Phase:  1     garnet");
    // One phase: all of the crystalline content.
    EXPECT_NE((at + 4)->find("Fract(%):  100.00( 0.00)"), std::string::npos) << *(at + 4);
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

TEST(EndOfRunReport, ViewerFilesOfPhasesAndMagneticPhasesLinkedToTheirNuclearPhase) {
    final_test::Final_Run run;
    Run_Flags.Nph = 2;
    Phase_Records[0].Jvi = 0;
    // The tag magph2 in the title of phase 1 names phase 2 as its magnetic part.
    Phase_Records[0].Phase_Name = "magph2 nuclear part";
    Phase_Records[0].Nat = 3;
    Phase_Records[1].Jvi = 0;
    Phase_Records[1].Jbt = 1;
    std::vector<std::string> calls;
    End_Of_Run_Writers.viewer_file = [&](int ph, int offset, int unit, int mode) {
        calls.push_back(std::to_string(ph) + " " + std::to_string(offset) + " " + std::to_string(unit) + " " +
                        std::to_string(mode) + (rt::is_open(unit) ? " open" : " closed"));
    };
    int dim = 16;
    End_Of_Run_Report(dim);
    // Phase 2 is written to the still open unit 131 of phase 1, in mode 1 and with offset 3, the
    // Nat of phase 1. Both phases therefore share t1.kvs and no t2.kvs appears.
    const std::vector<std::string> expected = {"1 0 131 0 open", "2 3 131 1 open"};
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(std::filesystem::exists("t1.kvs"));
    EXPECT_FALSE(std::filesystem::exists("t2.kvs"));
    EXPECT_FALSE(rt::is_open(131));
}

TEST(EndOfRunReport, MagneticPhaseTagAnywhereInTheTitleFollowedByABlank) {
    struct Case {
        const char* title;
        const char* second_call;
    };
    // The end of the title counts as a blank, so a trailing magph2 still links. With magph2x or
    // magph3 phase 2 is not linked: it gets unit 132 of its own and mode -1, though the offset
    // stays 3.
    const Case cases[] = {{"magph2 LaMnO3 nuclear part", "2 3 131 1"},
                          {"LaMnO3 nuclear magph2 part", "2 3 131 1"},
                          {"LaMnO3 nuclear magph2", "2 3 131 1"},
                          {"LaMnO3 magph2x", "2 3 132 -1"},
                          {"LaMnO3 magph3 part", "2 3 132 -1"}};
    for (const Case& c : cases) {
        final_test::Final_Run run;
        Run_Flags.Nph = 2;
        Phase_Records[0].Jvi = 0;
        Phase_Records[0].Phase_Name = c.title;
        Phase_Records[0].Nat = 3;
        Phase_Records[1].Jvi = 0;
        Phase_Records[1].Jbt = 1;
        std::vector<std::string> calls;
        End_Of_Run_Writers.viewer_file = [&](int ph, int offset, int unit, int mode) {
            calls.push_back(std::to_string(ph) + " " + std::to_string(offset) + " " + std::to_string(unit) + " " +
                            std::to_string(mode));
        };
        int dim = 16;
        End_Of_Run_Report(dim);
        ASSERT_EQ(calls.size(), 2u) << c.title;
        EXPECT_EQ(calls[1], c.second_call) << c.title;
    }
}

TEST(EndOfRunReport, NoViewerFileWithoutAViewerWriter) {
    final_test::Final_Run run;
    // Jvi is 0 as in the tests that do get viewer calls, so the file is absent because no
    // viewer_file writer is set. The test depends on none being left in place by an earlier one.
    Phase_Records[0].Jvi = 0;
    int dim = 16;
    End_Of_Run_Report(dim);
    EXPECT_FALSE(std::filesystem::exists("t1.kvs"));
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

TEST(EndOfRunReport, FilesWrittenBeforeAStopStayComplete) {
    final_test::Final_Run run;
    std::ofstream("t.pcr") << "the user's own file\n";
    rt::open_read(1, "t.pcr");
    Run_Flags.Pcr = 1;
    Pattern_Records[0].Ppl = 2;
    // The background file and the control file have to be finished before this failure, so moving
    // the profile file ahead of them would break the checks below.
    std::filesystem::create_directory("t.prf");  // the profile file cannot be created: the run stops
    int dim = 16;
    EXPECT_THROW(End_Of_Run_Report(dim), final_test::Stopped);
    EXPECT_EQ(odx_test::file_lines("t.bac"),
              (std::vector<std::string>{"        9.950000        0.500000       11.950000  Background of: tdata",
                                        "      10      10      10      10      10"}));
    const auto pcr = odx_test::file_lines("t.pcr");
    ASSERT_FALSE(pcr.empty());
    EXPECT_NE(pcr[0], "the user's own file");  // rewritten and closed before the stop
}

}  // namespace
}  // namespace korvane
