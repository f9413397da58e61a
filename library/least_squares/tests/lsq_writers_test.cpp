// Result writers: correlation listing, final parameter list, agreement factors, the
// point file, and the two small helpers.
#include "least_squares/lsq_writers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/format.h"
#include "test_support/channel_capture.h"
#include "test_support/test_folder.h"
#include "test_support/text_files.h"

namespace {

using namespace odx;

// Module state after a fit of n parameters with unit curvature diagonal and the given
// off-diagonal (inverse scaled) elements.
void set_fit_state(int n, const std::vector<std::vector<float>>& inverse,
                   const std::vector<std::string>& names) {
    // The matrices are indexed right below, so they must be allocated first. Only the leading n by
    // n block and the first n names are filled, so a test must set nfree to the same n.
    Allocate_LSQ_Matrices();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            LSQ_Curvature_Matrix(i, j) = i == j ? 1.0f : 0.0f;
            LSQ_Work_Matrix(i, j) = inverse[i][j];
        }
    for (int i = 0; i < n; ++i) LSQ_Free_Names[i] = names[i];
}

// Builds a model whose parameters are told apart by position. state_of({1, 0, 1}) gives names a,
// b, c, values 1.5, 2.5, 3.5 and sigmas 0.1, 0, 0.3. A zero code marks a fixed parameter; it gets
// no sigma but still counts in npar.
LSQ_State_Type state_of(std::initializer_list<int> codes) {
    LSQ_State_Type s;
    int i = 0;
    for (int c : codes) {
        s.refine_code[i] = static_cast<std::int16_t>(c);
        s.name[i] = std::string(1, static_cast<char>('a' + i));
        s.value[i] = 1.5f + i;
        s.sigma[i] = c ? 0.1f * (i + 1) : 0.0f;
        ++i;
    }
    s.npar = i;
    return s;
}

// Pads a one-letter name to the 40 columns that the reports give a name. Put before the letter it
// right-justifies the name, put after it left-justifies.
const std::string blanks39(39, ' ');

TEST(LsqWriters, FinalResultsListTheCorrelationAndTheFreeParameters) {
    // The free names are numbered by free parameter, the state by model position. With b fixed, c
    // is free parameter 2 but model parameter 3, and the expected list shows both numbers.
    set_fit_state(2, {{1.0f, 0.93f}, {0.93f, 1.0f}}, {"a", "c"});
    LSQ_Conditions_Type cond;
    cond.nfree = 2;
    const LSQ_State_Type state = state_of({1, 0, 1});
    const auto lines = odx_test::capture([&](int u) { Write_LSQ_Final_Results(1.2345678f, u, cond, state); });
    const std::vector<std::string> expected = {
        "",
        " => Correlation Matrix: ",
        "",
        "    Correlation:  93 > 50% for parameters:   " + blanks39 + "a & c" + blanks39,
        "",
        " => There are   1 values of Correlation > 50%",
        "",
        "",
        "      FINAL LIST OF REFINED PARAMETERS AND STANDARD DEVIATIONS",
        "      --------------------------------------------------------",
        "",
        "",
        "    #   Parameter name                       No.(Model)         Final-Value   Standard Deviation",
        "",
        "    1    a" + blanks39 + "     1             1.50000             0.10000",
        "    2    c" + blanks39 + "     3             3.50000             0.30000",
        "",
        " => Final value of Chi2:    1.2346    ",
    };
    EXPECT_EQ(lines, expected);
    // The report leaves its percentages in the work matrix in place of the inverse elements, so 1
    // becomes 100 and 0.93 becomes 93. Code that needs the inverse itself must read it before the
    // report is written.
    EXPECT_FLOAT_EQ(LSQ_Work_Matrix(0, 0), 100.0f);
    EXPECT_FLOAT_EQ(LSQ_Work_Matrix(1, 0), 93.0f);
}

TEST(LsqWriters, SecondReportAfterTheSameFitListsTheSamePercentages) {
    set_fit_state(3, {{2.0f, 0.9f, -0.3f}, {0.9f, 0.5f, 0.2f}, {-0.3f, 0.2f, 4.0f}}, {"a", "b", "c"});
    // Uneven curvature diagonals of 0.5, 1.5 and 2.5 check that they do not leak into the
    // percentages, which depend on the inverse elements alone.
    for (int i = 0; i < 3; ++i) LSQ_Curvature_Matrix(i, i) = 0.5f + i;
    LSQ_Conditions_Type cond;
    cond.nfree = 3;
    const LSQ_State_Type state = state_of({1, 1, 1});
    const auto first = odx_test::capture([&](int u) { Write_LSQ_Final_Results(1.0f, u, cond, state); });
    const auto second = odx_test::capture([&](int u) { Write_LSQ_Final_Results(1.0f, u, cond, state); });
    // The second call starts from the percentages that the first one left. Scaling by the matrix's
    // own diagonal keeps them, since 90 / sqrt(100 * 100) is again 0.9; a scaling that relied on
    // the fit's original elements would list other numbers.
    EXPECT_EQ(first, second);
    // 0.9 / sqrt(2 * 0.5) = 0.9 correlated.
    EXPECT_EQ(first[3].substr(0, 26), "    Correlation:  90 > 50%");
}

// One off-diagonal element between two parameters with unit diagonals, so the element is itself
// the correlation. The expected text keeps the leading blanks of its four-column field, because it
// is compared inside a fixed 26-character prefix.
struct CorrCase {
    float value;
    const char* shown;  // the listed percentage, or "" when not listed
};

class LsqCorrelationThreshold : public ::testing::TestWithParam<CorrCase> {};

TEST_P(LsqCorrelationThreshold, ListsOnlyCorrelationsStrictlyAboveTheThreshold) {
    const CorrCase c = GetParam();
    set_fit_state(2, {{1.0f, c.value}, {c.value, 1.0f}}, {"p", "q"});
    LSQ_Conditions_Type cond;
    cond.nfree = 2;
    const LSQ_State_Type state = state_of({1, 1});
    const auto lines = odx_test::capture([&](int u) { Write_LSQ_Final_Results(1.0f, u, cond, state); });
    ASSERT_GT(lines.size(), 5u);
    // An empty string, seen by its first character being the terminator, means that the pair must
    // not be listed.
    if (*c.shown) {
        EXPECT_EQ(lines[3].substr(0, 26), std::string("    Correlation:") + c.shown + " > 50%");
        EXPECT_EQ(lines[5], " => There are   1 values of Correlation > 50%");
    } else {
        // With no pair listed the summary moves up from index 5 to index 4, since the correlation
        // line itself is missing.
        EXPECT_EQ(lines[4], " => There is no correlations greater than 50% ");
    }
}

// 0.5 gives exactly 50 and stays out because the comparison is strict. -0.95 stays out because the
// signed value is compared, not its size. 1.02 is capped at 100, and 0.505 passes and is shown
// rounded to 51.
INSTANTIATE_TEST_SUITE_P(Cases, LsqCorrelationThreshold,
                         ::testing::Values(CorrCase{0.93f, "  93"}, CorrCase{0.5f, ""}, CorrCase{-0.95f, ""},
                                           CorrCase{1.02f, " 100"}, CorrCase{0.505f, "  51"}));

// One parameter has no off-diagonal pair, yet the heading and the summary line are still expected.
TEST(LsqWriters, SingleParameterListsNoCorrelation) {
    set_fit_state(1, {{1.0f}}, {"only"});
    LSQ_Conditions_Type cond;
    cond.nfree = 1;
    const LSQ_State_Type state = state_of({1});
    const auto lines = odx_test::capture([&](int u) { Write_LSQ_Final_Results(1.0f, u, cond, state); });
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], " => There is no correlations greater than 50% ");
}

TEST(LsqWriters, ZeroCurvatureDiagonalIsNeverListed) {
    // Unguarded, the zero diagonal would turn 0.9 into an infinite "correlation".
    set_fit_state(2, {{1.0f, 0.9f}, {0.9f, 1.0f}}, {"p", "q"});
    // This must follow set_fit_state, which writes 1 on the diagonal.
    LSQ_Curvature_Matrix(1, 1) = 0.0f;
    LSQ_Conditions_Type cond;
    cond.nfree = 2;
    const LSQ_State_Type state = state_of({1, 1});
    const auto lines = odx_test::capture([&](int u) { Write_LSQ_Final_Results(1.0f, u, cond, state); });
    EXPECT_EQ(lines[4], " => There is no correlations greater than 50% ");
    // The guard has to cover the stored element as well as the listing, because the work matrix
    // stays readable after the report.
    EXPECT_TRUE(std::isfinite(LSQ_Work_Matrix(0, 1)));
}

TEST(LsqWriters, FitResultsStartWithAgreementFactorsAndWriteThePointFile) {
    set_fit_state(1, {{1.0f}}, {"a"});
    LSQ_Conditions_Type cond;
    cond.nfree = 1;
    const LSQ_State_Type state = state_of({1});
    // The residuals are -1, 1, 0 and -2. The third point has zero weight, so it adds to the plain
    // sums but not to the weighted one, and its sigma has no finite value.
    const std::vector<float> x = {1, 2, 3, 4}, yo = {10, 20, 30, 40}, yc = {11, 19, 30, 42},
                             w = {0.1f, 0.05f, 0, 0.025f};
    const auto lines = odx_test::capture(
        [&](int u) { Write_LSQ_Fit_Results(2.0f, 0.001f, 4, x, yo, yc, w, u, cond, state, true); });
    // S1 = 4, S2 = 0.1 + 0.05 + 0.1 = 0.25, S3 = 100: R = 4, Rw = 5, Rex = 100 sqrt(3/100).
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "  Rfact=    4.000   Rwfact=    5.000   Rex=   17.321");
    EXPECT_EQ(lines[3], "  Final value of Marquardt F-Lambda =            0.001");
    EXPECT_EQ(lines[5], " => Correlation Matrix: ");
    const auto file = odx_test::file_lines("LM_fit.xy");
    // One header line and one line for each of the four points.
    ASSERT_EQ(file.size(), 5u);
    EXPECT_EQ(file[0], "!        X             Y-obs          Y-calc           Sigma");
    // The last column is 1 / sqrt(weight): a weight of 0.1 gives 3.1623.
    EXPECT_EQ(file[1], "          1.0000         10.0000         11.0000          3.1623");
    EXPECT_EQ(file[3], "          3.0000         30.0000         30.0000        Infinity");  // zero weight
}

// The factors are the plain ratios: a zero sum of observations or no point at all
// gives no factor, not a perfect 0.
TEST(LsqWriters, AgreementFactorsWithoutObservationsAreNotZero) {
    set_fit_state(1, {{1.0f}}, {"a"});
    LSQ_Conditions_Type cond;
    cond.nfree = 1;
    const LSQ_State_Type state = state_of({1});
    struct Case {
        std::vector<float> yo, yc, w;
        const char* line;
    };
    // In the first case the residual sum is 1 over observations that cancel to 0, hence Infinity.
    // With no points the ratio is 0 / 0, hence NaN. In the third the observations sum to -20, so R
    // is 100 * 1 / -20 = -5, while the two factors under a square root get a negative argument and
    // become NaN.
    const Case cases[] = {
        {{1, -1}, {2, -1}, {1, 1}, "  Rfact= Infinity   Rwfact= Infinity   Rex= Infinity"},
        {{}, {}, {}, "  Rfact=      NaN   Rwfact=      NaN   Rex=      NaN"},
        {{-10, -10}, {-11, -10}, {1, 1}, "  Rfact=   -5.000   Rwfact=      NaN   Rex=      NaN"},
    };
    for (const Case& c : cases) {
        // The x values do not enter the factors; the vector only has to match the number of
        // points.
        const std::vector<float> x(c.yo.size(), 1.0f);
        const int n = static_cast<int>(c.yo.size());
        const auto lines = odx_test::capture(
            [&](int u) { Write_LSQ_Fit_Results(1.0f, 0.0f, n, x, c.yo, c.yc, c.w, u, cond, state, false); });
        ASSERT_GT(lines.size(), 1u);
        EXPECT_EQ(lines[1], c.line);
    }
}

// A caller that writes its report on unit 22 keeps it: the point file goes to another
// unit, and the report goes on after the call.
TEST(LsqWriters, PointFileLeavesTheCallersUnit22Open) {
    // The point file has a fixed name without a path, so the test works in a folder of its own and
    // cannot pick up the LM_fit.xy of another test.
    odx_test::Test_Folder folder;
    folder.enter("lsq-unit22-");
    set_fit_state(1, {{1.0f}}, {"a"});
    LSQ_Conditions_Type cond;
    cond.nfree = 1;
    const LSQ_State_Type state = state_of({1});
    const std::vector<float> x = {1, 2}, yo = {10, 20}, yc = {11, 19}, w = {0.1f, 0.05f};
    const auto lines = odx_test::capture(
        [&](int u) {
            Write_LSQ_Fit_Results(2.0f, 0.0f, 2, x, yo, yc, w, u, cond, state, true);
            // This line reaches the capture only if the call left the unit open and still
            // connected to the same listing.
            rt::write(u, "(A)", " after the fit");
        },
        "listing", 22);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), " after the fit");
    // A header and two points. The file is looked up by its bare name, so this has to run before
    // the folder is left.
    EXPECT_EQ(odx_test::file_lines("LM_fit.xy").size(), 3u);
    folder.leave();
}

TEST(LsqWriters, SvdResultsNoteTheScalingOnlyAboveUnitChi2) {
    set_fit_state(2, {{1.0f, 0.2f}, {0.2f, 1.0f}}, {"x", "y"});
    LSQ_Conditions_Type cond;
    cond.nfree = 2;
    const std::vector<float> v = {1.0f, 2.0f}, s = {0.5f, 0.25f};
    const std::vector<std::string> names = {"alpha", "be"};
    for (float chi2 : {1.0f, 1.5f}) {
        // Each pass needs a fresh matrix, because the writer replaces the elements by percentages;
        // the last check of the loop sees 0.2 turned into 20.
        set_fit_state(2, {{1.0f, 0.2f}, {0.2f, 1.0f}}, {"x", "y"});
        const auto lines =
            odx_test::capture([&](int u) { Write_LSQ_Svd_Results(chi2, u, cond, v, s, names); });
        ASSERT_GT(lines.size(), 12u);
        EXPECT_EQ(lines[11], "    Parameter name     No.(LSQ)         Final-Value   Standard Deviation");
        EXPECT_EQ(lines[13], "    alpha     1             1.00000             0.50000");
        // Names are padded here to five columns, the length of alpha, and not to the 40 columns of
        // the other parameter list.
        EXPECT_EQ(lines[14], "    be        2             2.00000             0.25000");
        const bool note = lines.back() == " => The LSQ-standard deviations have been mutiplied by SQRT(Chi2)";
        // A chi-square of exactly 1 gets no note; the limit is strict.
        EXPECT_EQ(note, chi2 > 1.0f);
        EXPECT_FLOAT_EQ(LSQ_Work_Matrix(1, 0), 20.0f);
    }
}

TEST(LsqWriters, WeightedChi2IsZeroForNoPointsAndPerDegreeOfFreedomOtherwise) {
    const std::vector<float> a = {1, 2, 3}, w = {1, 2, 1}, b = {0, 0, 1};
    // The first argument is the divisor and the second the number of points. With a count of 0 the
    // result is 0 although the vectors hold three values.
    EXPECT_EQ(Weighted_Chi2(2, 0, a, w, b), 0.0f);
    // The terms are 1 * 1, 2 * 2 * 2 and 1 * (3 - 1) squared, 13 in total, so the result is 6.5.
    EXPECT_FLOAT_EQ(Weighted_Chi2(2, 3, a, w, b), (1.0f + 8.0f + 4.0f) / 2.0f);
}

struct ShiftCase {
    float old_value, new_value;
    bool limited;
};

class LsqLimitShifts : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(LsqLimitShifts, PutsBackChangesAboveThePercentOfAPositiveOldValue) {
    const ShiftCase c = GetParam();
    // The fixed first parameter separates the two numberings: x, sx and the free names use index 0
    // for the free parameter, while the state values and the shifts use its model index 1.
    LSQ_State_Type state = state_of({0, 1});
    state.value[1] = c.old_value;
    LSQ_Conditions_Type cond;
    cond.percent = 10.0f;
    LSQ_Free_Names[0] = "scale";
    Marquardt_Shifts[1] = 9.0f;
    std::vector<float> x = {c.new_value}, sx = {0.3f};
    // Starts as the opposite of the expected answer, so the call has to set the flag in both
    // outcomes.
    bool limited = !c.limited;
    Limit_Parameter_Shifts(x, sx, limited, cond, state);
    EXPECT_EQ(limited, c.limited);
    // A limited change is undone as a whole: the old value returns, sigma and shift become 0 and
    // the name gets a mark. The new value is not clipped to the allowed range.
    EXPECT_EQ(x[0], c.limited ? c.old_value : c.new_value);
    EXPECT_EQ(sx[0], c.limited ? 0.0f : 0.3f);
    EXPECT_EQ(LSQ_Free_Names[0], c.limited ? "scale-*" : "scale");
    EXPECT_EQ(Marquardt_Shifts[1], c.limited ? 0.0f : 9.0f);
}

// Ten percent of 2 is 0.2. The change of 0.19 passes, while 0.21 is put back in either direction.
// A negative old value is not limited even for a change of half its size, and 1e-8 is too small to
// serve as a base for a percentage.
INSTANTIATE_TEST_SUITE_P(Cases, LsqLimitShifts,
                         ::testing::Values(ShiftCase{2.0f, 2.19f, false}, ShiftCase{2.0f, 2.21f, true},
                                           ShiftCase{2.0f, 1.79f, true}, ShiftCase{-2.0f, -3.0f, false},
                                           ShiftCase{1e-8f, 5.0f, false}));

TEST(LsqWriters, RepeatedLimitsCollectMarksWithinTheNameLength) {
    LSQ_State_Type state = state_of({1});
    state.value[0] = 1.0f;
    LSQ_Conditions_Type cond;
    cond.percent = 1.0f;
    LSQ_Free_Names[0] = std::string(37, 'n');
    std::vector<float> x = {2.0f}, sx = {1.0f};
    bool limited;
    for (int k = 0; k < 3; ++k) {
        // The call puts 1 back into x, so without this reset the later rounds would see no change
        // and add no mark.
        x[0] = 2.0f;
        Limit_Parameter_Shifts(x, sx, limited, cond, state);
    }
    // Names hold at most 40 characters. The first mark brings 37 to 39, the second is cut after
    // its dash, and the third finds no room.
    EXPECT_EQ(LSQ_Free_Names[0], std::string(37, 'n') + "-*-");
}

}  // namespace
