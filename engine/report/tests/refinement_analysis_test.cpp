// The analysis of a refinement on a hand-built pattern: effective numbers of resolved
// reflections, parameter classes and shared parameters, and the advice that follows.
#include "report/refinement_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "control_file/refinement_codes.h"
#include "final_run_fixture.h"
#include "report/reliability_factors.h"
#include "state/parameter_numbers.h"

namespace korvane {
namespace {

using final_test::Final_Run;
using final_test::shape;

// 100 points from 10 to 29.8 (step 0.2); every point reached by every reflection.
struct Analysis_Run : Final_Run {
    int nref = 0;
    // Each pair is a phase and a position. chi2 goes to the set of points with Bragg
    // contributions, the one the verdict follows. The arrays hold 20 reflections, so the list must
    // not be longer.
    Analysis_Run(std::initializer_list<std::pair<int, float>> reflections, float chi2 = 3.0f) {
        const int n = 100;
        Pattern_Records[0].Global_Parameters[0] = 0.0f;
        Pattern_Records[0].Nex = 0;
        Pattern_Records[0].Thmax = 29.8f;
        Pattern_Records[0].Step = 0.2f;
        Pattern_Records[0].Job = 0;
        Cycle_Patterns[0].NPTS = n;
        // Set before the loop, because KR packs the first and last reflection of a point with it:
        // for four reflections 1 + 20 * 4 = 81, which unpacks to 81 mod 20 = 1 and 81 / 20 = 4.
        MaxREFLX = 20;
        for (auto* a : {&TXV, &Y, &YC, &VAR, &BK}) shape(*a, n, 1);
        shape(KR, n, 1);
        shape(IREFS, 20, 1);
        shape(REFS, 20, 6, 1);
        nref = static_cast<int>(reflections.size());
        for (int i = 0; i < n; ++i) {
            TXV(i, 0) = 10.0f + 0.2f * i;
            Y(i, 0) = YC(i, 0) = VAR(i, 0) = 100.0f;
            KR(i, 0) = 1 + MaxREFLX * nref;
        }
        NREFL = {};
        int k = 0;
        for (const auto& [phase, pos] : reflections) {
            const int vec = phase < 0 ? 2 : 1;  // negative phase: a second-wavelength copy
            // The running number serves as h, so no two entries share their indices.
            IREFS(k, 0) = Pack_Reflection_Code(k + 1, 0, 0, vec, std::abs(phase));
            REFS(k, 0, 0) = 0.1f;  // FWHM
            REFS(k, 1, 0) = pos;
            REFS(k, 3, 0) = 2.0f;
            ++NREFL[std::abs(phase) - 1][0];
            ++k;
        }
        Phase_Inactive = {};
        // Parameter numbers are global state, so those given by an earlier test must go before a
        // test sets its own.
        Reset_Parameter_Numbers();
        for (auto& g : Pattern_Records[0].Global_Numbers) g = 0;
        // The agreement factors are planted rather than computed from the flat pattern, so a test
        // can choose the verdict.
        Pattern_Reliabilities.assign(1, {});
        Pattern_Reliabilities[0].Set[0].Rp = 10.0;
        Pattern_Reliabilities[0].Set[0].Sums.SumYobs = 10000.0;
        Pattern_Reliabilities[0].Set[0].Sums.SumYnet = 5000.0;
        Pattern_Reliabilities[0].Set[1].Chi2 = chi2;
        // Opened here and closed in Run, so one object serves one call of Run.
        rt::open_write(8, "t.sum");
    }
    // The length of iobs sets the number of phases; Bragg R is 2 for each of them, whatever the
    // pattern holds.
    std::vector<std::string> Run(int nrefpar, std::vector<float> iobs = {1.0f}) {
        Run_Flags.Nph = static_cast<int>(iobs.size());
        std::vector<float> chi(iobs.size(), 0.0f), rb(iobs.size(), 2.0f), rf(iobs.size(), 1.0f);
        Analyse_Refinement(1, Run_Flags.Nph, nrefpar, chi, rb, rf, iobs);
        // Copied after the call, so a test sees the phase fractions as the analysis left them.
        fractions = iobs;
        rt::close(8);
        return odx_test::file_lines("t.sum");
    }
    std::vector<float> fractions;
};

std::string line_with(const std::vector<std::string>& lines, const std::string& start) {
    // rfind limited to position 0 matches only at the start of a line. With no match the result is
    // an empty string, so the comparison in the test fails and shows the expected line.
    for (const auto& l : lines)
        if (l.rfind(start, 0) == 0) return l;
    return {};
}
bool has(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

TEST(RefinementAnalysis, EffectiveNumbersAtTheThreeLevels) {
    // 20.00 and 20.06 lie within one FWHM (0.1) but not within a quarter of it.
    Analysis_Run run({{1, 15.0f}, {1, 20.0f}, {1, 20.06f}, {1, 25.0f}});
    const auto lines = run.Run(0);
    EXPECT_EQ(line_with(lines, " => Total number of"), " => Total number of \"independent\" reflections:      4");
    // The pair is 0.06 apart: inside the window of 0.1 it counts as one, giving 3, but outside
    // 0.25 * 0.1 = 0.025 it counts as two, giving 4.
    EXPECT_EQ(line_with(lines, "                      at level p=1.00"), "                      at level p=1.00  :   3.0");
    EXPECT_EQ(line_with(lines, "                      at level p=0.25"), "                      at level p=0.25  :   4.0");
}

TEST(RefinementAnalysis, MinorPhaseAloneCountsItsFractionAndSecondWavelengthIsIgnored) {
    // The copy at 20.02 lies within one width of the phase 2 reflection, so it would disturb the
    // counts if it were included. The other two, from phases with fractions 0.7 and 0.3, add up to
    // an effective 1.0 rather than 2.0.
    Analysis_Run run({{1, 15.0f}, {2, 20.0f}, {-1, 20.02f}});
    const auto lines = run.Run(0, {0.7f, 0.3f});
    EXPECT_FLOAT_EQ(run.fractions[0], 0.7f);
    EXPECT_FLOAT_EQ(run.fractions[1], 0.3f);
    EXPECT_EQ(line_with(lines, " => Total number of"), " => Total number of \"independent\" reflections:      2");
    EXPECT_EQ(line_with(lines, "                      at level p=1.00"), "                      at level p=1.00  :   1.0");
}

TEST(RefinementAnalysis, ParameterClassesAndPreferredOrientationWarning) {
    Analysis_Run run({{1, 12.0f}, {1, 14.0f}, {1, 16.0f}, {1, 18.0f}, {1, 20.0f}});
    Pattern_Records[0].Job = 1;
    Pattern_Records[0].Global_Numbers[0] = 1;   // zero
    Phase_Pattern_Numbers[0][0][2] = 2;         // U
    Phase_Pattern_Numbers[0][0][11] = 3;        // Pref1
    // Numbers 1, 2 and 3 each sit in one place and in a class of their own, so the classes count 1
    // each and nothing is correlated.
    const auto lines = run.Run(3);
    EXPECT_EQ(line_with(lines, " =>             Number of global"),
              " =>             Number of global  refined parameters:      1");
    EXPECT_EQ(line_with(lines, "                Number of profile"),
              "                Number of profile refined parameters:      1");
    EXPECT_EQ(line_with(lines, "    Number of intensity"), "    Number of intensity-affecting refined parameters:      1");
    EXPECT_TRUE(has(lines, "  Are you really dealing with a preferred orientation problem?"));
    EXPECT_TRUE(has(lines, "  -> The number of correlated parameters is :   0"));
}

TEST(RefinementAnalysis, ParameterOfTwoKindsIsWarnedAndSpoilsTheVerdict) {
    Analysis_Run run({{1, 12.0f}, {1, 14.0f}, {1, 16.0f}, {1, 18.0f}, {1, 20.0f}});
    Pattern_Records[0].Global_Numbers[0] = 1;
    Atom_Numbers[0][0] = 1;  // also the x of the first atom
    Phase_Records[0].Nat = 1;
    // Number 1 stands for a global and an intensity parameter at once. The warning displaces the
    // verdict that the default Chi2 of 3 would otherwise bring.
    const auto lines = run.Run(1);
    EXPECT_TRUE(has(lines, "  -> The parameter:    1 appears   2 times"));
    EXPECT_TRUE(has(lines, " => WARNING!!!  Parameter:    1 -> correlation of distinct kind"));
    EXPECT_TRUE(has(lines, " => Please, check carefully what are you doing!"));
    EXPECT_FALSE(has(lines, " => Your refinement could still be improved!"));
}

TEST(RefinementAnalysis, VerdictFromChiSquareAndAverageBraggR) {
    struct Case {
        float chi2;
        std::string verdict;
    };
    // Bragg R is 2 in all three rows, so Chi2 alone moves the verdict.
    const Case cases[] = {
        {3.0f, " => Your refinement could still be improved!"},
        {2.0f, " => Your refinement seems to be very good!"},
        {5.0f, " => Your refinement seems to be rather good!"},
    };
    for (const Case& c : cases) {
        Analysis_Run run({{1, 12.0f}, {1, 14.0f}, {1, 16.0f}, {1, 18.0f}, {1, 20.0f}}, c.chi2);
        const auto lines = run.Run(0);
        EXPECT_TRUE(has(lines, c.verdict)) << c.chi2;
        EXPECT_FALSE(has(lines, " => Please, check carefully what are you doing!")) << c.chi2;
    }
}

TEST(RefinementAnalysis, TooFewReflectionsPerIntensityParameter) {
    // Two resolved reflections are too few even with no refined parameter: the ratio still comes
    // out under 4.
    Analysis_Run run({{1, 12.0f}, {1, 14.0f}});
    const auto lines = run.Run(0);
    EXPECT_TRUE(has(lines, "  Eclectic-view-ratio is TOO LOW (<4), if there is no constraint"));
}

TEST(RefinementAnalysis, TimeOfFlightUsesTheWorkingConversionConstant) {
    // With a resolution file the pattern's Dtt1 is its base value plus the refined shift
    // of slot 2: s = Dtt1 / TOF and Q = 2 pi Dtt1 / TOF follow the sum, not the shift.
    Analysis_Run run({{1, 20.0f}, {1, 25.0f}});
    Pattern_Records[0].Uni = 1;
    Pattern_Records[0].Global_Parameters[1] = 5.0f;
    // The base 5000 plus the shift 5. At TOF 20 and 25 this gives s = 250.25 and 200.2, D = 1 / s
    // = 0.0040 and 0.0050, and Q of about 1572.37 for the first; the shift alone would give s =
    // 0.25.
    Pattern_Records[0].Total_Dtt1 = 5005.0f;
    Phase_Records[0].Pattern[0].Contribution = 1;
    const auto lines = run.Run(0);
    EXPECT_EQ(line_with(lines, "    s (angstroms-1) =>"), "    s (angstroms-1) =>   250.2500  200.2000");
    EXPECT_EQ(line_with(lines, "    D (angstroms  ) =>"), "    D (angstroms  ) =>     0.0040    0.0050");
    const std::string row = line_with(lines, "       1      20.00");  // the sharpest reflection
    // The Q value ends at column 37, so a shorter or missing row stops the test before substr is
    // called.
    ASSERT_GE(row.size(), 37u);
    EXPECT_EQ(row.substr(28, 9), "1572.3672");
}

TEST(RefinementAnalysis, ArchiveRecordsOnlyWithRpa) {
    for (int rpa : {0, 1}) {
        Analysis_Run run({{1, 12.0f}, {1, 14.0f}});
        Run_Flags.Rpa = rpa;
        // The archive unit is open in both passes, so an empty file shows that nothing was written
        // to it.
        rt::open_write(2, "t.rpa");
        run.Run(0);
        rt::close(2);
        const auto arch = odx_test::file_lines("t.rpa");
        if (rpa == 0) {
            EXPECT_TRUE(arch.empty());
        } else {
            ASSERT_EQ(arch.size(), 6u);
            // Two reflections 2 degrees apart with width 0.1 stay separate at all three levels,
            // hence 2.00 three times.
            EXPECT_EQ(arch[1], "REFL     2    2.00    2.00    2.00");
            EXPECT_EQ(arch[2], "REFP     0    0    0");
            EXPECT_EQ(arch[4].substr(0, 5), "SCOR ");
            EXPECT_EQ(arch[5].substr(0, 5), "SCOR1");
        }
    }
}

}  // namespace
}  // namespace korvane
