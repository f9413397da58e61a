// Correlations from a hand-made covariance, the inverse matrix with its shifts, the
// final list of parameters and the sequential results file.
#include "report/final_parameters.h"

#include <gtest/gtest.h>

#include <sstream>

#include "final_run_fixture.h"
#include "state/refinement_arrays.h"
#include "state/sequential_series.h"

namespace korvane {
namespace {

using final_test::Final_Run;
using final_test::shape;

// n parameters of variance 100 (so that a covariance c is a correlation of c %).
void covariance(int n) {
    NREFPAR = n;
    shape(RJAC, n, n);
    shape(NAMPAR, n, 1);
    shape(VX, n, 1);
    // One element longer than the parameter count because VALX and SVALX are used from index 1,
    // whereas VX and NAMPAR start at 0.
    shape(VALX, n + 1, 1);
    shape(SVALX, n + 1, 1);
    for (int i = 0; i < n; ++i) {
        RJAC(i, i) = 100.0f;
        NAMPAR[i] = "Par_" + std::to_string(i + 1);
    }
}
// Takes 1-based parameter numbers and fills both triangles, keeping the matrix symmetric.
void cov(int i, int j, float c) {
    RJAC(i - 1, j - 1) = c;
    RJAC(j - 1, i - 1) = c;
}

// The percentage is rounded before it is compared with 50, so 50.5 becomes 51 and is listed, while
// 50.4 becomes 50 and is not. The sign counts too: -95 is left out however strong it is.
TEST(Correlations, OnlyPositiveCorrelationsAboveFiftyPercentRounded) {
    Final_Run run;
    covariance(4);
    cov(1, 2, 50.5f);   // 51: listed
    cov(1, 3, 50.4f);   // 50: not listed
    cov(1, 4, -95.0f);  // negative: not listed
    cov(2, 3, 80.0f);
    const std::vector<std::string> expected = {
        "",
        "",
        " => Parameters with Correlation greater that 50% ==>",
        " -> Correlation of parameter: Par_1                     with: Par_2                 ->   51%",
        " -> Correlation of parameter: Par_2                     with: Par_3                 ->   80%",
    };
    EXPECT_EQ(Correlation_Lines(4, 1), expected);
    EXPECT_EQ(Correlation_Lines(4, 2), expected);
}

// A single parameter has no partner, so even the heading is dropped, and the matrix is not printed
// either. The four lines of the last check are the three heading lines and one pair.
TEST(Correlations, NothingForOneParameterOrMatZero) {
    Final_Run run;
    covariance(2);
    cov(1, 2, 90.0f);
    EXPECT_TRUE(Correlation_Lines(1, 3).empty());
    EXPECT_TRUE(Correlation_Lines(2, 0).empty());
    EXPECT_EQ(Correlation_Lines(2, 1).size(), 4u);
}

// The correlation divides by the root of both variances, here 100 x 0. The pair must be passed
// over, leaving only the three heading lines.
TEST(Correlations, ParameterWithoutVarianceIsNotCorrelated) {
    Final_Run run;
    covariance(2);
    RJAC(1, 1) = 0.0f;
    cov(1, 2, 10.0f);
    EXPECT_EQ(Correlation_Lines(2, 1).size(), 3u);
}

// Mode 3 puts the matrix in front of the correlation list. Its entries are correlations in percent
// with their sign, so the -95 shows up here, and each row ends with the shift from VX.
TEST(Correlations, InverseMatrixRowsCarryTheShifts) {
    Final_Run run;
    covariance(2);
    cov(1, 2, -95.0f);
    VX[0] = 0.01f;
    VX[1] = -2.5f;
    const auto lines = Correlation_Lines(2, 3);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], " ==> Inverse of the LSQ matrix and final list of shifts:");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "              1          2");
    EXPECT_EQ(lines[4], "   1   100.      -95.0         0.100E-01");
    EXPECT_EQ(lines[5], "   2  -95.0       100.         -2.50    ");
}

TEST(Correlations, NumberLineWrapsAfterFiftyParameters) {
    Final_Run run;
    covariance(51);
    const auto lines = Correlation_Lines(51, 3);
    ASSERT_GE(lines.size(), 6u);
    // A full number line has 4 characters of margin and 50 columns of 11, 554 in all. The 51st
    // number goes on a line of its own, and the rows start only after it.
    EXPECT_EQ(lines[3].size(), 4u + 50u * 11u);
    EXPECT_EQ(lines[4], "             51");
    EXPECT_EQ(lines[5].substr(0, 4), "   1");
}

// Values are printed with eight digits in a form that depends on size: 1.5 is written plainly, but
// 0.001234 switches to an exponent.
TEST(FinalParameters, ListOfValuesAndDeviations) {
    Final_Run run;
    covariance(2);
    VALX[1] = 1.5f;
    SVALX[1] = 0.25f;
    VALX[2] = 0.001234f;
    SVALX[2] = 0.5f;
    const std::string dashes(65, '-');
    const std::vector<std::string> expected = {
        "",
        "     " + dashes,
        "      SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:",
        "     " + dashes,
        "",
        "      ->  Parameter number    1 : Par_1                    1.5000000    ( +/-    0.25000000     )",
        "      ->  Parameter number    2 : Par_2                   0.12340000E-02( +/-    0.50000000     )",
    };
    EXPECT_EQ(Final_Parameter_Lines(2, 0), expected);
    // With no refined parameters and a second argument of 3, the heading changes to the annealing
    // text with 87 dashes, and no parameter line follows.
    const auto annealing = Final_Parameter_Lines(0, 3);
    ASSERT_EQ(annealing.size(), 5u);
    EXPECT_EQ(annealing[1], "     " + std::string(87, '-'));
    EXPECT_EQ(annealing[2],
              "      SYMBOLIC NAMES AND AVERAGE VALUES AND SIGMA OF PARAMETERS USED IN SIMULATED ANNEALING:");
}

// Splitting on blanks lets the tests check numbers without fixing their exact column layout.
std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> w;
    for (std::string t; in >> t;) w.push_back(t);
    return w;
}

// The block has six heading records, three per phase and one per parameter: 6 + 3 + 2 = 11. For
// the second parameter 0.3 exceeds 2 x 0.1, so the value becomes 0 and the error becomes the size
// of the value, 0.1.
TEST(SeqFile, BlockRecordsAndValuesLostInTheirErrors) {
    Final_Run run;
    covariance(2);
    VALX[1] = 1.5f;
    SVALX[1] = 0.25f;
    VALX[2] = -0.1f;  // deviation above twice the value: plotted as 0 +- 0.1
    SVALX[2] = 0.3f;
    GLOBAL_CHI_2 = 5.0f;
    Numfile = 3;
    Observed_Patterns[0].Numor = 1234;
    const std::vector<Seq_Phase_Values> phases = {{3.5f, 2.25f, 157.5f, 0.125f, 100.0f, 0.0f}};
    const auto lines = Seq_Block_Lines(2, phases);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "NEW_REFINEMENT       tdata");
    EXPECT_EQ(lines[1], "NUMPAR     2");
    EXPECT_EQ(lines[2], "N_PATT     1");
    EXPECT_EQ(lines[3], "NPHASE     1");
    EXPECT_EQ(lines[4], "PARVAL     3    295.0000     1234");
    EXPECT_EQ(lines[5], "GLOBAL_CHI_2       5.00000    ");
    EXPECT_EQ(lines[6].substr(0, 26), "     1         R_Bragg(%):");
    EXPECT_EQ(lines[7].substr(0, 26), "     1   Unit_Cell_Volume:");
    EXPECT_EQ(lines[8].substr(0, 26), "     1    Weight_Fraction:");
    const auto w7 = words(lines[7]);
    ASSERT_EQ(w7.size(), 4u);
    EXPECT_FLOAT_EQ(std::stof(w7[2]), 157.5f);
    EXPECT_FLOAT_EQ(std::stof(w7[3]), 0.125f);
    const auto w9 = words(lines[9]);
    ASSERT_EQ(w9.size(), 3u);
    EXPECT_FLOAT_EQ(std::stof(w9[1]), 1.5f);
    EXPECT_FLOAT_EQ(std::stof(w9[2]), 0.25f);
    EXPECT_EQ(lines[9].substr(0, 26), "     1Par_1               ");
    const auto w10 = words(lines[10]);
    // Three words, not four: the number fills its six columns and the name follows without a
    // blank.
    ASSERT_EQ(w10.size(), 3u);
    EXPECT_EQ(w10[0], "2Par_2");
    EXPECT_FLOAT_EQ(std::stof(w10[1]), 0.0f);
    EXPECT_FLOAT_EQ(std::stof(w10[2]), 0.1f);
}

TEST(SeqFile, NewFileThenAppendedByLaterRuns) {
    Final_Run run;
    covariance(1);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // writer opens the file.
    std::ofstream("t.seq") << "old series\n";
    Run_Flags.Rpa = -3;
    ASSERT_TRUE(Write_Seq_File({}));
    // The first write replaces the file and moves Rpa from -3 to -2, which makes the second write
    // append. Each block has six heading records and one parameter, hence 14 lines with nothing
    // left of the old series.
    EXPECT_EQ(Run_Flags.Rpa, -2);
    ASSERT_TRUE(Write_Seq_File({}));
    const auto lines = odx_test::file_lines("t.seq");
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0].substr(0, 14), "NEW_REFINEMENT");
    EXPECT_EQ(lines[7].substr(0, 14), "NEW_REFINEMENT");
}

// Unlike -3, the value -4 keeps what is in the file and stays unchanged: one old line plus a block
// of seven gives 8.
TEST(SeqFile, RpaMinusFourAppendsToAnExistingFile) {
    Final_Run run;
    covariance(1);
    std::ofstream("t.seq") << "old series\n";
    Run_Flags.Rpa = -4;
    ASSERT_TRUE(Write_Seq_File({}));
    EXPECT_EQ(Run_Flags.Rpa, -4);
    const auto lines = odx_test::file_lines("t.seq");
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "old series");
}

}  // namespace
}  // namespace korvane
