// Profile agreement factors on small patterns whose factors are worked out by hand.
#include "report/reliability_factors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "runtime/channels.h"

namespace korvane {
namespace {

// Marks an expected value that is not to be compared. It equals nothing, itself included, so it
// has to be found with isnan.
constexpr double skip = std::numeric_limits<double>::quiet_NaN();

// One small pattern with its expected factors. The six vectors run in parallel, one entry per
// point. Set A takes the points that are not excluded, set B those of them that also have Bragg
// contributions.
struct Pattern_Case {
    const char* name;
    std::vector<float> y, var, yc, bk;
    std::vector<char> bragg, excluded;
    // Expected Rp, Rwp, Rp(net), Rwp(net), DW, Deviance of set A then set B (NaN: not checked).
    std::array<double, 6> a, b;
};

double L(double x) { return std::log(x); }

// yc holds the profile without background, so the calculated value c is yc + bk: in
// constant_offset 0 + 10 against an observed 12. There sum |y - c| = 8 over sum y = 108 gives 800
// / 108 percent, and the net form divides by 108 - 40 = 68. Set B loses the first point, hence 600
// / 96. The deviance is twice the sum of y ln(y / c) - (y - c). A perfect fit has no squared
// residual to divide by, so its fifth factor is skipped.
std::vector<Pattern_Case> Cases() {
    return {
        {"perfect_fit", {10, 20, 30, 40}, {10, 20, 30, 40}, {0, 10, 20, 30}, {10, 10, 10, 10}, {0, 1, 1, 1},
         {0, 0, 0, 0}, {0, 0, 0, 0, skip, 0}, {0, 0, 0, 0, skip, 0}},
        // Every calculated value 2 below the observed one, sigma 2: each weighted residual is 1.
        {"constant_offset", {12, 22, 32, 42}, {4, 4, 4, 4}, {0, 10, 20, 30}, {10, 10, 10, 10}, {0, 1, 1, 1},
         {0, 0, 0, 0},
         {800.0 / 108, 100 * std::sqrt(4.0 / 854), 800.0 / 68, 100 * std::sqrt(4.0 / 414), 0,
          2 * (12 * L(1.2) + 22 * L(1.1) + 32 * L(32.0 / 30) + 42 * L(42.0 / 40) - 8)},
         {600.0 / 96, 100 * std::sqrt(3.0 / 818), 600.0 / 66, 100 * std::sqrt(3.0 / 413), 0,
          2 * (22 * L(1.1) + 32 * L(32.0 / 30) + 42 * L(42.0 / 40) - 6)}},
        // Point 3 excluded: weighted residuals 0, 2, -, -2, 0; the Durbin-Watson differences
        // skip it, and point 4's difference is taken against point 2 in both sets.
        {"excluded_point", {10, 14, 100, 6, 10}, {4, 4, 4, 4, 4}, {5, 5, 5, 5, 5}, {5, 5, 5, 5, 5},
         {1, 1, 1, 1, 0}, {0, 0, 1, 0, 0},
         {20, 100 * std::sqrt(8.0 / 108), 40, 100 * std::sqrt(8.0 / 33), 24.0 / 8, 2 * (14 * L(1.4) + 6 * L(0.6))},
         {800.0 / 30, 100 * std::sqrt(8.0 / 83), 800.0 / 15, 100 * std::sqrt(8.0 / 26.75), 20.0 / 8,
          2 * (14 * L(1.4) + 6 * L(0.6))}},
        // Without background the net factors equal the plain ones.
        {"no_background", {5, 7}, {1, 2}, {4, 8}, {0, 0}, {1, 1}, {0, 0},
         {200.0 / 12, 100 * std::sqrt(1.5 / 49.5), 200.0 / 12, 100 * std::sqrt(1.5 / 49.5),
          std::pow(1 + 1 / std::sqrt(2.0), 2) / 1.5, 2 * (5 * L(1.25) - 1 + 7 * L(7.0 / 8) + 1)},
         {200.0 / 12, 100 * std::sqrt(1.5 / 49.5), 200.0 / 12, 100 * std::sqrt(1.5 / 49.5),
          std::pow(1 + 1 / std::sqrt(2.0), 2) / 1.5, 2 * (5 * L(1.25) - 1 + 7 * L(7.0 / 8) + 1)}},
        // A zero observation adds nothing to the deviance (not even its -residual).
        {"zero_observation", {0, 12}, {1, 1}, {2, 0}, {0, 10}, {1, 1}, {0, 0},
         {100 * 4.0 / 12, 100 * std::sqrt(8.0 / 144), 100 * 4.0 / 2, 100 * std::sqrt(8.0 / 4), 16.0 / 8,
          2 * (12 * L(1.2) - 2)},
         {100 * 4.0 / 12, 100 * std::sqrt(8.0 / 144), 100 * 4.0 / 2, 100 * std::sqrt(8.0 / 4), 16.0 / 8,
          2 * (12 * L(1.2) - 2)}},
    };
}

// Filled by position. The last two vectors have the same type, so swapping them would compile and
// exchange Bragg and excluded points.
Reliability_Points Points(const Pattern_Case& c) { return {c.y, c.var, c.yc, c.bk, c.bragg, c.excluded}; }

void Expect_Results(const char* name, const char* set, const Reliability_Results& r, const std::array<double, 6>& e) {
    // The order must match the six numbers in Pattern_Case; a change in one needs the same change
    // in the other.
    const double got[6] = {r.Rp, r.Rwp, r.Rp_Net, r.Rwp_Net, r.DW, r.Deviance};
    const char* what[6] = {"Rp", "Rwp", "Rp(net)", "Rwp(net)", "DW", "Deviance"};
    for (int k = 0; k < 6; ++k) {
        if (std::isnan(e[k])) continue;
        // The tolerance grows with the expected value but does not fall below 1e-9, so an expected
        // zero can still be met.
        EXPECT_NEAR(got[k], e[k], 1e-9 * (1 + std::fabs(e[k]))) << name << " set " << set << " " << what[k];
    }
}

TEST(ReliabilityFactors, SumsOfBothPointSets) {
    for (const Pattern_Case& c : Cases()) {
        Pattern_Reliability rel;
        Serial_Correlation_Sums(Points(c), rel);
        Expect_Results(c.name, "A", rel.Set[0], c.a);
        Expect_Results(c.name, "B", rel.Set[1], c.b);
    }
}

TEST(ReliabilityFactors, AgreementStatsFromCounts) {
    // Picked by position, so a case inserted before constant_offset would break this test. It is
    // copied because the vector returned by Cases is gone after this statement.
    const Pattern_Case c = Cases()[1];  // constant offset: Residual 4, Sum Y^2/var 854
    // The calculated values of the four points are 10, 20, 30 and 40; the sum of their inverses
    // enters Dev_Star below.
    const double inv = 1.0 / 10 + 1.0 / 20 + 1.0 / 30 + 1.0 / 40;
    const double dev = 2 * (12 * L(1.2) + 22 * L(1.1) + 32 * L(32.0 / 30) + 42 * L(42.0 / 40) - 8);
    struct Row {
        int p_prime;
        int n_minus_p;
        double f;
    };
    // Fewer points than parameters: f is the absolute value, the listing keeps the sign.
    for (const Row& row : {Row{1, 3, 3.0}, Row{10, -6, 6.0}}) {
        Pattern_Reliability rel;
        Serial_Correlation_Sums(Points(c), rel);
        // Needs the sums of the call before it. The 4 and 3 are the point counts of sets A and B,
        // and the last argument is the number of parameters: 4 - 1 = 3, or 4 - 10 = -6.
        Pattern_Agreement_Stats(rel, 4, 3, row.p_prime);
        const Reliability_Results& a = rel.Set[0];
        EXPECT_EQ(a.N_Minus_P, row.n_minus_p);
        EXPECT_DOUBLE_EQ(a.f, row.f);
        EXPECT_NEAR(a.Rexp, 100 * std::sqrt(row.f / 854), 1e-9);
        EXPECT_NEAR(a.Rexp_Net, 100 * std::sqrt(row.f / 414), 1e-9);
        EXPECT_NEAR(a.Chi2, 4 / row.f, 1e-9);
        EXPECT_NEAR(a.Chi2_Net, 4 / row.f, 1e-9);
        // Negative in the first row: 2 * (1 - 3.0902 / 2.4495) is about -0.52.
        EXPECT_NEAR(a.DW_Exp, 2 * (3 / row.f - 3.0902 / std::sqrt(6.0)), 1e-9);
        EXPECT_NEAR(a.Dev_Star, dev / (inv / 6 + row.f), 1e-9);
        // sqrt(Residual / N) = sqrt(4 / 4). It uses the number of points, so the number of
        // parameters leaves it unchanged.
        EXPECT_NEAR(a.GoF_Index, 1.0, 1e-12);
        EXPECT_NEAR(a.N_Sigma, (4 / row.f - 1) * std::sqrt(row.f / 2), 1e-9);
        const Reliability_Results& b = rel.Set[1];
        EXPECT_EQ(b.N_Minus_P, 3 - row.p_prime);
        // Set B has three unit residuals, so Chi2 is 3 / 2 for one parameter and 3 / 7 for ten.
        EXPECT_NEAR(b.Chi2, 3 / std::fabs(3.0 - row.p_prime), 1e-9);
        EXPECT_NEAR(b.GoF_Index, 1.0, 1e-12);
    }
}

TEST(ReliabilityFactors, ExcludedPointNumbers) {
    struct Row {
        const char* name;
        Point_Grid grid;
        Excluded_Region region;
        std::vector<char> expected;
    };
    static const std::vector<float> x{1, 2, 4, 8, 16};
    // On a constant grid a bound goes through (bound - start) / step + 1: 10.9 gives 2.8, rounded
    // to 3, and 11.6 gives 4.2, rounded to 4. On the uneven grid 3 lies between points 2 and 3 and
    // gives 2, while 8 equals the abscissa of point 4 and gives 3. A bound beyond the grid is held
    // to its end: 30 would be point 41 and becomes 5.
    const std::vector<Row> rows{
        // Bounds 10.9 and 11.6 round to points 3 and 4 on a grid starting at 10 with step 0.5.
        {"constant_step", {true, 10.0f, 0.5f, {}}, {10.9f, 11.6f}, {0, 0, 1, 1, 0}},
        // Uneven abscissae: the bound is the j with x(j) < bound <= x(j+1).
        {"uneven", {false, 0, 0, x}, {3.0f, 8.0f}, {0, 1, 1, 0, 0}},
        {"below_first", {false, 0, 0, x}, {0.0f, 1.0f}, {1, 0, 0, 0, 0}},
        {"above_last", {false, 0, 0, x}, {10.0f, 40.0f}, {0, 0, 0, 1, 1}},
        {"constant_step_beyond_range", {true, 10.0f, 0.5f, {}}, {11.0f, 30.0f}, {0, 0, 1, 1, 1}},
    };
    for (const Row& r : rows) {
        const std::array<Excluded_Region, 1> regions{r.region};
        EXPECT_EQ(Excluded_Point_Flags(r.grid, 5, regions), r.expected) << r.name;
    }
}

TEST(ReliabilityFactors, BraggFlagsFromReflectionMarkers) {
    // A marker holds the first reflection in the remainder by 100 and the last in the quotient,
    // and the flag follows the remainder. 201 gives first 1 and last 2 and is flagged; 100 leaves
    // remainder 0 and is not.
    const std::vector<int> kr{0, 3, 100, 100 * 2 + 1, 7};
    EXPECT_EQ(Bragg_Point_Flags(kr, 100), (std::vector<char>{0, 1, 0, 1, 1}));
}

TEST(ReliabilityFactors, SerialCorrelationFactor) {
    struct Row {
        const char* name;
        std::vector<float> y, var;
        std::vector<char> bragg;
        double expected;
    };
    // Y - B - YC is y itself below (B and YC zero); u = v/(v + 2) with v = sqrt(4 pi) in
    // both runs, so the sums close without it. The first point never enters the run
    // sums but its residual counts in Residual_B.
    const std::vector<Row> rows{
        // A run of two positive residuals, then a change of sign: T = u^2 + (1 - u^2), A = 1.
        {"run_then_change", {3, 1, 1, -1}, {1, 1, 1, 1}, {1, 1, 1, 1}, std::sqrt(2.0 / 12)},
        // Alternating signs: no run; T = 1, A = 1.
        {"alternating", {0, 1, -1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, std::sqrt(2.0 / 3)},
        // Two residuals of 2 with sigma 2: T = 1 - u^2, A = u.
        {"scaled_run", {0, 2, 2}, {1, 4, 4}, {1, 1, 1}, std::sqrt(1.0 / 2)},
        // A point without Bragg contributions between them is skipped.
        {"gap_without_bragg", {0, 2, 50, 2}, {1, 4, 1, 4}, {1, 1, 0, 1}, std::sqrt(1.0 / 2)},
    };
    // The expected values follow sqrt((T + A^2) / Residual_B). In the first row the residual sum
    // is 9 + 1 + 1 + 1 = 12 and T + A^2 = 2; in the third it is 1 + 1 = 2, and u^2 cancels to
    // leave T + A^2 = 1.
    for (const Row& r : rows) {
        const std::vector<float> zero(r.y.size(), 0.0f);
        const std::vector<char> none(r.y.size(), 0);
        const Reliability_Points pts{r.y, r.var, zero, zero, r.bragg, none};
        Pattern_Reliability rel;
        // Run for the residual sum of set B, which the next line passes in. In the last row that
        // sum leaves out the value 50, so it is 2 and not 2502.
        Serial_Correlation_Sums(pts, rel);
        EXPECT_NEAR(Serial_Correlation_Scor(pts, rel.Set[1].Sums.Residual), r.expected, 1e-9) << r.name;
    }
}

// A file that cannot be opened also reads as no lines, so the tests assert that opening for
// writing succeeded before they rely on an empty result.
std::vector<std::string> Read_Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string s; std::getline(in, s);) lines.push_back(s);
    return lines;
}

TEST(ReliabilityFactors, ScorOnLastCycleOrFinalPass) {
    const std::vector<float> y{3, 1, 1, -1}, var{1, 1, 1, 1}, zero(4, 0.0f);
    const std::vector<char> bragg{1, 1, 1, 1}, none(4, 0);
    const Reliability_Points pts{y, var, zero, zero, bragg, none};
    struct Row {
        int cycle, pass;
        bool computed;
    };
    // The limit is three cycles. Cycle 1 with pass 0 computes nothing, cycle 3 is the last one,
    // and pass 123 brings the factor already on cycle 1.
    for (const Row& r : {Row{1, 0, false}, Row{3, 0, true}, Row{1, 123, true}}) {
        ASSERT_TRUE(rt::open_write(81, "scor.sum").ok());
        ASSERT_TRUE(rt::open_write(82, "scor.out").ok());
        Pattern_Reliability rel;
        // rel arrives without sums, so the call has to form the residual sum of 12 itself to reach
        // sqrt(2 / 12). The listing unit comes before the summary unit.
        Serial_Correlation_Factor(pts, r.cycle, r.pass, 3, rel, 82, 81);
        rt::close(81);
        rt::close(82);
        EXPECT_EQ(rel.Scor_Computed, r.computed);
        const auto sum = Read_Lines("scor.sum");
        const auto out = Read_Lines("scor.out");
        if (!r.computed) {
            EXPECT_TRUE(sum.empty());
            EXPECT_TRUE(out.empty());
            continue;
        }
        EXPECT_NEAR(rel.Scor, std::sqrt(2.0 / 12), 1e-9);
        EXPECT_EQ(sum, (std::vector<std::string>{" => Scor: 0.4082"}));
        // The last two of these five lines are counted but not compared.
        ASSERT_EQ(out.size(), 5u);
        EXPECT_EQ(out[0], "");
        EXPECT_EQ(out[1], "   Standard deviations have to be multiplied by: 0.4082");
        EXPECT_EQ(out[2], "   (correlated residuals) See references:");
    }
}

// Both sets get the same numbers, so the blocks for A and B differ in headings, tags and spacing.
// Some values have more digits than are printed, which tests the rounding: 3.8647 becomes 3.86 in
// the summary and 3.865 in the archive.
Pattern_Reliability Listing_Values() {
    Pattern_Reliability rel;
    for (Reliability_Results& r : rel.Set) {
        r.Rp = 12.3125;
        r.Rwp = 7.40741;
        r.Chi2 = 1.5;
        r.DW = 0.25;
        r.Rexp = 5.0;
        r.DW_Exp = 1.25;
        r.Deviance = 0.5;
        r.Dev_Star = 2.0;
        r.GoF_Index = 1.0;
        r.N_Minus_P = 3;
        r.Rp_Net = 20.0;
        r.Rwp_Net = 9.8295;
        r.Rexp_Net = 5.0;
        r.Chi2_Net = 3.8647;
        r.N_Sigma = 0.75;
        r.Sums.SumYdif = 8;
        r.Sums.SumYobs = 108;
        r.Sums.SumYcal = 100;
        r.Sums.SumwYobsSQ = 854;
        r.Sums.Residual = 4;
        r.Sums.SumYnet = 68;
        r.Sums.SumwYnetSQ = 414;
    }
    return rel;
}

TEST(ReliabilityFactors, ListingLines) {
    // Pattern 2, cycle 4 of 5, condition 0.5 and the refinement label. The label ends in blanks
    // that the summary must drop, as it expects one blank before the word refinement.
    const Reliability_Listing_Context ctx{2, 4, 5, 0.5f, "Rietveld   "};
    const Reliability_Listing l = Reliability_Listing_Lines(Listing_Values(), ctx, true, true, true);
    // This line and the next go to the listing and the run log alike, so one literal serves both
    // checks.
    const std::string rline =
        " => R-Factors:   12.3      7.41     Chi2:  1.50     DW-Stat.:  0.2500   Patt#:  2";
    const std::string eline = " => Expected :            5.00" + std::string(32, ' ') + "1.2500";
    const std::vector<std::string> out_a{
        "",
        " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:  2",
        "",
        rline,
        eline,
        " => Deviance : 0.500         Dev*:   2.000    ",
        " => GoF-index:  1.0         Sqrt(Residual/N)",
        " => N-P+C:     3",
        "",
        " =>    SumYdif       SumYobs      SumYcal      SumwYobsSQ     Residual    Condition",
        "     8.000         108.0         100.0         854.0         4.000        0.5000    ",
        "",
        "",
        " => Conventional Rietveld Rp,Rwp,Re and Chi2:   20.0      9.83      5.00      3.865    ",
        " => (Values obtained using Ynet, but true sigma(y))",
        " =>  SumYnet, Sum(w Ynet**2):      68.00         414.0    ",
        "",
        " => N-sigma of the GoF:    0.750",
    };
    // The listing holds a block per set. Block A is compared whole; for block B the heading, one
    // line into the block, and the last line are checked, which has more blanks before 0.750.
    ASSERT_EQ(l.Out.size(), 2 * out_a.size());
    for (std::size_t i = 0; i < out_a.size(); ++i) EXPECT_EQ(l.Out[i], out_a[i]) << "line " << i;
    EXPECT_EQ(l.Out[out_a.size() + 1], " ==> RELIABILITY FACTORS FOR POINTS WITH BRAGG CONTRIBUTIONS FOR PATTERN:  2");
    EXPECT_EQ(l.Out.back(), " => N-sigma of the GoF:        0.750");

    // The run log gets one group of three lines, although the listing has two blocks.
    EXPECT_EQ(l.Log, (std::vector<std::string>{
                         rline, eline,
                         " => Rp:  20.0     Rwp:  9.83     Rexp:    5.00                        Chi2:  3.86    "}));

    const std::vector<std::string> sum_a{
        "",
        " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:  2",
        "",
        "  => Cycle:  4 => MaxCycle:  5",
        " => N-P+C:     3",
        " =>  R-factors (not corrected for background) for Pattern:  2",
        " => Rp:  12.3     Rwp:  7.41     Rexp:    5.00 Chi2:  1.50      Rietveld refinement",
        " => Conventional Rietveld R-factors for Pattern:  2",
        " => Rp:  20.0     Rwp:  9.83     Rexp:    5.00 Chi2:  3.86    ",
        " => Deviance:  0.500         Dev*  :   2.000    ",
        " => DW-Stat.:    0.2500     DW-exp:     1.2500",
        " => N-sigma of the GoF:    0.750",
    };
    ASSERT_EQ(l.Sum.size(), 2 * sum_a.size());
    for (std::size_t i = 0; i < sum_a.size(); ++i) EXPECT_EQ(l.Sum[i], sum_a[i]) << "line " << i;

    // Three records a set, told apart by the A or B in the tag. The net record also ends with
    // N-P+C, here 3.
    EXPECT_EQ(l.Rpa, (std::vector<std::string>{
                         "RFAR   12.31      7.407      5.000      1.500    ",
                         "RFAC   20.00      9.830      5.000      3.865           3",
                         "DEVA  0.5000      2.000     0.2500      1.250    ",
                         "RFBR   12.31      7.407      5.000      1.500    ",
                         "RFBC   20.00      9.830      5.000      3.865           3",
                         "DEVB  0.5000      2.000     0.2500      1.250    ",
                     }));
}

TEST(ReliabilityFactors, NMinusPKeepsFiveColumnsInTheListingAndEightInTheArchive) {
    // Five columns hold 99999 and -9999, sign included; 100000 and -10000 need six and come out as
    // asterisks. The eight columns of the archive hold all four.
    struct Case {
        int n_minus_p;
        const char* listed;
        const char* archived;
    } cases[] = {
        {99999, " => N-P+C: 99999", "RFAC   20.00      9.830      5.000      3.865       99999"},
        {100000, " => N-P+C: *****", "RFAC   20.00      9.830      5.000      3.865      100000"},
        {-9999, " => N-P+C: -9999", "RFAC   20.00      9.830      5.000      3.865       -9999"},
        {-10000, " => N-P+C: *****", "RFAC   20.00      9.830      5.000      3.865      -10000"},
    };
    const Reliability_Listing_Context ctx{2, 4, 5, 0.5f, "Rietveld   "};
    for (const Case& c : cases) {
        Pattern_Reliability rel = Listing_Values();
        for (Reliability_Results& r : rel.Set) r.N_Minus_P = c.n_minus_p;
        const Reliability_Listing l = Reliability_Listing_Lines(rel, ctx, true, true, true);
        ASSERT_GE(l.Sum.size(), 5u);
        // The line has a fixed place in the summary block; in the listing it is searched for
        // instead.
        EXPECT_EQ(l.Sum[4], c.listed) << c.n_minus_p;
        EXPECT_NE(std::find(l.Out.begin(), l.Out.end(), std::string(c.listed)), l.Out.end()) << c.n_minus_p;
        ASSERT_GE(l.Rpa.size(), 2u);
        EXPECT_EQ(l.Rpa[1], c.archived) << c.n_minus_p;
    }
}

TEST(ReliabilityFactors, ListingWithoutDetailOrSummaryKeepsOnlyTheRunLog) {
    const Reliability_Listing_Context ctx{1, 1, 1, 0.0f, "Rietveld"};
    // With the first two switches off the run log still gets its three lines.
    const Reliability_Listing l = Reliability_Listing_Lines(Listing_Values(), ctx, false, false, true);
    EXPECT_TRUE(l.Out.empty());
    EXPECT_TRUE(l.Sum.empty());
    EXPECT_TRUE(l.Rpa.empty());  // the archive goes with the summary
    EXPECT_EQ(l.Log.size(), 3u);
}

TEST(ReliabilityFactors, WritesEachDestination) {
    ASSERT_TRUE(rt::open_write(83, "rel.out").ok());
    ASSERT_TRUE(rt::open_write(84, "rel.sum").ok());
    ASSERT_TRUE(rt::open_write(85, "rel.rpa").ok());
    const Reliability_Listing_Context ctx{2, 4, 5, 0.5f, "Rietveld"};
    // The units stand for listing, summary and archive in that order; the run log is not read back
    // here.
    Write_Reliability_Factors(Listing_Values(), ctx, {83, 84, 85});
    rt::close(83);
    rt::close(84);
    rt::close(85);
    const Reliability_Listing l = Reliability_Listing_Lines(Listing_Values(), ctx, true, true, true);
    EXPECT_EQ(Read_Lines("rel.out"), l.Out);
    EXPECT_EQ(Read_Lines("rel.sum"), l.Sum);
    EXPECT_EQ(Read_Lines("rel.rpa"), l.Rpa);
}

}  // namespace
}  // namespace korvane
