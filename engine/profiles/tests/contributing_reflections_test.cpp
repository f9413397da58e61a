/*
 * Checks the step that tells each point of a pattern which reflections to sum. Peak ranges go in,
 * are turned into point numbers and come out as one packed code per point, holding the first and
 * last reflection of its run; the sweep then decodes these codes, prepares reflections as they are
 * first needed and calls the point function. Several tests compare the runs with a plain search
 * over all reflections. The others cover the decoder, the listings and the checks that stop a
 * calculation when the runs or the refined parameters cannot be used.
 */
#include "profiles/contributing_reflections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/channels.h"

namespace korvane {
namespace {

// Base of the packed codes: a code is base * last + first, so a run of reflections 1 to 2 is 2 *
// 20000 + 1 = 40001. A code equal to the base marks an excluded point.
constexpr int MaxREFLX = 20000;

// Points 10.0, 10.1, ..., 12.0 (21 points).
Point_Grid grid21() {
    // The grid holds only its start and step; the number of points is passed separately, which
    // lets other tests use 3 points or none on the same grid.
    Point_Grid g;
    g.Constant_Step = true;
    g.Thmin = 10.0f;
    g.Step = 0.1f;
    return g;
}

// Unpacks every code into a {first, last} pair, so that expectations can be written as reflection
// numbers; a point without reflections becomes {0, 0}.
std::vector<std::pair<int, int>> runs(const Contributing_Result& r) {
    std::vector<std::pair<int, int>> v;
    for (int kr : r.KR) v.push_back({KR_First(kr, MaxREFLX), KR_Last(kr, MaxREFLX)});
    return v;
}

TEST(ContributingReflections, TwoOverlappingPeaksGiveRunsOfConsecutiveReflections) {
    // Reflection 1 reaches 10.3..10.9, reflection 2 reaches 10.7..11.5.
    const std::vector<Peak_Range> ranges = {CW_Peak_Range(10.6f, 0.1f, 0.1f, 3.0f, 0.0f),
                                            CW_Peak_Range(11.1f, 0.1f, 0.1f, 4.0f, 0.0f)};
    const auto res = Contributing_Runs(grid21(), 21, ranges, {}, MaxREFLX, 10);
    ASSERT_EQ(res.Error, 0);
    const auto r = runs(res);
    // The limits below lie half a step outside the points reached, 10.25 for a run starting at
    // 10.3, so rounding in 10 + 0.1 * i cannot move a point across them. At i = 10, which is 11.0,
    // only reflection 2 reaches the point, and {2, 2} becomes {1, 2}.
    for (int i = 0; i < 21; ++i) {
        const float x = 10.0f + 0.1f * i;
        const bool in1 = x > 10.25f && x < 10.95f, in2 = x > 10.65f && x < 11.55f;
        std::pair<int, int> expect{0, 0};
        if (in1 && in2) expect = {1, 2};
        else if (in1) expect = {1, 1};
        else if (in2) expect = {2, 2};
        // The first point after reflection 1's run that starts above 1 is widened to 1.
        if (i == 10) expect = {1, 2};
        EXPECT_EQ(r[i], expect) << "point " << i + 1;
    }
}

TEST(ContributingReflections, ExcludedRegionsAndEdges) {
    // Reflection 1 reaches 10.32..10.72, i.e. points 4..8 (10.3..10.7).
    const std::vector<Peak_Range> ranges = {CW_Peak_Range(10.52f, 0.1f, 0.1f, 2.0f, 0.0f),
                                            CW_Peak_Range(13.0f, 0.1f, 0.1f, 2.0f, 0.0f)};  // beyond the last point
    // The region's limits go to their nearest points: 10.4 and 10.5.
    const std::vector<Excluded_Region> ex = {{10.36f, 10.46f}};
    const auto res = Contributing_Runs(grid21(), 21, ranges, ex, MaxREFLX, 10);
    ASSERT_EQ(res.Error, 0);
    // KR counts from 0, so KR[3] is point 4 at 10.3 and its code 20001 reads as last 1, first 1.
    // The excluded points 5 and 6 carry the bare base, and the run resumes at point 7.
    EXPECT_EQ(res.KR[3], MaxREFLX + 1);
    EXPECT_EQ(res.KR[4], MaxREFLX);  // excluded although reflection 1 reaches it
    EXPECT_EQ(res.KR[5], MaxREFLX);
    EXPECT_EQ(res.KR[6], MaxREFLX + 1);
    // A peak above the pattern is attached to the last point.
    EXPECT_EQ(KR_Last(res.KR[20], MaxREFLX), 2);
}

// Time of flight: the tails widen the range by Wdt 2 ln2/alpha and Wdt 2 ln2/beta; a rise
// or decay of 0 or below adds no tail, nor does a profile without tails.
TEST(ContributingReflections, TimeOfFlightRangesTakeThePositiveTails) {
    // For alpha 0.5 and beta 0.25 the tails are 2 ln2 / 0.5 = 2.7725887 and 2 ln2 / 0.25 =
    // 5.5451775. Each is added to the width 10 before the factor 2 is applied, so the range is
    // about 974.45 to 1031.09. Alpha acts on the low side alone and beta on the high side alone,
    // which is why dropping one leaves the other limit as it was.
    struct Case {
        float alpha, beta;
        bool tails;
        float low, high;
    } cases[] = {
        {0.5f, 0.25f, true, 1000.0f - 2.0f * (10.0f + 2.7725887f), 1000.0f + 2.0f * (10.0f + 5.5451775f)},
        {0.0f, 0.25f, true, 980.0f, 1000.0f + 2.0f * (10.0f + 5.5451775f)},
        {0.5f, -0.1f, true, 1000.0f - 2.0f * (10.0f + 2.7725887f), 1020.0f},
        {0.5f, 0.25f, false, 980.0f, 1020.0f},
    };
    for (const Case& c : cases) {
        const Peak_Range r = Tof_Peak_Range(1000.0f, 10.0f, c.alpha, c.beta, 2.0f, c.tails);
        EXPECT_FLOAT_EQ(r.Low, c.low) << c.alpha << " " << c.beta << " " << c.tails;
        EXPECT_FLOAT_EQ(r.High, c.high) << c.alpha << " " << c.beta << " " << c.tails;
    }
}

TEST(ContributingReflections, OverlapLimitAndEmptyPattern) {
    // Four identical peaks reach 10.7 to 11.3, so every point of that stretch holds four
    // reflections. A limit of 4 is still accepted and a limit of 3 is exceeded at once.
    std::vector<Peak_Range> ranges(4, CW_Peak_Range(11.0f, 0.1f, 0.1f, 3.0f, 0.0f));
    EXPECT_EQ(Contributing_Runs(grid21(), 21, ranges, {}, MaxREFLX, 4).Error, 0);
    const auto over = Contributing_Runs(grid21(), 21, ranges, {}, MaxREFLX, 3);
    EXPECT_EQ(over.Error, Overlap_Error);
    EXPECT_EQ(over.Overlap_Count, 4);
    EXPECT_EQ(over.Overlap_Point, 8);  // 10.7 is the first point of the common run
    EXPECT_EQ(Contributing_Runs(grid21(), 21, {}, {}, MaxREFLX, 3).Error, No_Reflection_Error);
    // A pattern with no points reports the same error as a pattern with no reflections, even
    // though peaks are given.
    EXPECT_EQ(Contributing_Runs(grid21(), 0, ranges, {}, MaxREFLX, 4).Error, No_Reflection_Error);
}

TEST(ContributingReflections, UnequalStepsUseBisection) {
    // A coordinate between two points gets the lower one, and an inner point hit exactly counts as
    // the end of the interval below it: 2.0 gives 1, while 2.1 gives 2. Coordinates below the
    // first point clamp to 1, and those at or above the last give 4.
    const std::vector<float> x = {1.0f, 2.0f, 4.0f, 8.0f};
    Point_Grid g;
    g.Constant_Step = false;
    g.TXV = x;
    struct Case {
        float x;
        int index;
    } cases[] = {{0.5f, 1}, {1.0f, 1}, {1.5f, 1}, {2.0f, 1}, {2.1f, 2}, {7.9f, 3}, {8.0f, 4}, {9.0f, 4}};
    for (const auto& c : cases) EXPECT_EQ(Point_Index(g, c.x), c.index) << c.x;
}

// Ranges that are not in position order (a broad peak before narrow ones, a peak
// inside another, ranges past either end, an empty and a reversed one) give every point
// the first and the last reflection whose range holds it, as a point-by-point search.
TEST(ContributingReflections, RunsOfRangesInAnyOrderAreTheFirstAndLastThatHoldThePoint) {
    const std::vector<Peak_Range> ranges = {{10.45f, 11.45f}, {10.05f, 10.35f}, {10.62f, 10.68f}, {9.0f, 10.15f},
                                            {11.85f, 14.0f},  {10.9f, 10.7f},   {10.55f, 11.05f}, {30.0f, 31.0f},
                                            {-5.0f, 9.5f},    {10.75f, 10.85f}};
    const Point_Grid g = grid21();
    const auto res = Contributing_Runs(g, 21, ranges, {}, MaxREFLX, 10);
    ASSERT_EQ(res.Error, 0);
    // The reference result, built reflection by reflection without any assumption about the order
    // of the ranges.
    std::vector<std::pair<int, int>> want(21, {0, 0});
    for (int k = 1; k <= static_cast<int>(ranges.size()); ++k) {
        // Both ends are cut to 21, so reflection 8 at 30..31 lands on the last point instead of
        // vanishing. The reversed range 10.9..10.7 gives lo 10 and hi 8, and the loop marks
        // nothing.
        const int lo = std::min(std::max(Point_Index(g, ranges[k - 1].Low), 1), 21);
        const int hi = std::min(Point_Index(g, ranges[k - 1].High), 21);
        for (int i = lo; i <= hi; ++i) {
            // Since k only rises, the first reflection is stored once and the last is overwritten
            // by every later one that holds the point.
            if (want[i - 1].first == 0) want[i - 1].first = k;
            want[i - 1].second = k;
        }
    }
    // Here this is point 1: reflection 4 holds 10.0 but reflection 1 starts only at 10.45. The
    // break leaves later points as they are, so a run starting above 1 stays so from then on.
    for (auto& w : want) {  // the first point holding more than one reflection starts at 1
        if (w.first > 1) {
            w.first = 1;
            break;
        }
    }
    EXPECT_EQ(runs(res), want);
    // Reflection 3 covers only 10.62..10.68 but counts here because its low limit goes to the
    // nearest point, 10.6. The run 1 to 7 also spans reflections that do not reach this point, so
    // a run bounds the candidates and does not prove that each one contributes.
    EXPECT_EQ(runs(res)[6], (std::pair<int, int>{1, 7}));  // 10.6: reflections 1, 3 and 7
    // The last reflection reached, as the codes decode: also with a code base below the
    // number of reflections, where the codes wrap.
    for (const int base : {MaxREFLX, 7, 3}) {
        // With base 3, point 20 at 11.9 has reflection 5 alone and the code 3 * 5 + 5 = 20, which
        // decodes as first 2, last 6. The expected value is therefore taken from the decoded codes
        // and not from the ranges, leaving out points that are excluded or decode to a zero end.
        const auto r = Contributing_Runs(g, 21, ranges, {}, base, 10);
        int last = 0;
        for (int kr : r.KR)
            if (kr != base && KR_First(kr, base) != 0 && KR_Last(kr, base) != 0) last = std::max(last, KR_Last(kr, base));
        EXPECT_EQ(r.Last_Reached, last) << base;
        if (base == MaxREFLX) {
            EXPECT_EQ(last, 10);
        }
    }
}

// The decoder by multiplication gives the quotients and remainders of the division for
// the sizes of the lists and for the ends of the range of codes, negative ones too.
TEST(ContributingReflections, DecoderAgreesWithTheDivision) {
    // The divisors include 1, powers of two and the largest int, the ends where a multiplier and
    // shift standing in for a division are most easily off by one.
    for (const int d : {1, 2, 3, 7, 64, 1000, 20000, 65536, 99991, 1 << 30, 2147483647}) {
        const KR_Decoder decode(d);
        std::vector<int> codes;
        // d + 1 and the others made in a wider type: past the range of int for the largest d.
        for (const long long c : {0LL, 1LL, d - 1LL, 0LL + d, d + 1LL, 2147483647LL, 2147483646LL, -1LL, -1LL * d,
                                  -2147483647LL, -2147483648LL})
            if (c >= INT_MIN && c <= INT_MAX) codes.push_back(static_cast<int>(c));
        // Codes composed the way runs are packed. For small d the first part may reach or pass d
        // and carry into the quotient: d = 7, n2 = 2, n1 = 9 gives 23, which is 3 remainder 2.
        for (int n2 = 0; n2 < 40; ++n2)
            for (int n1 = 0; n1 < 40; ++n1) {
                // Formed in a wider type because d * n2 would overflow int for the large divisors;
                // products past the largest int are then dropped.
                const long long c = static_cast<long long>(d) * n2 + n1;
                if (c <= 2147483647LL) codes.push_back(static_cast<int>(c));
            }
        // Spreads further codes over the whole non-negative range: the unsigned product wraps
        // modulo 2^32, and the shift by one afterwards keeps the value within int.
        for (std::uint32_t s = 1; s < 2000000u; s = s * 3u + 7u) codes.push_back(static_cast<int>(s * 2654435761u >> 1));
        for (const int c : codes) {
            ASSERT_EQ(decode.First(c), KR_First(c, d)) << c << " / " << d;
            ASSERT_EQ(decode.Last(c), KR_Last(c, d)) << c << " / " << d;
        }
    }
}

TEST(PointSweep, PreparesEachReflectionOnceBeforeItsFirstPointAndSumsOnlyItsRun) {
    // Three peaks with known heights; each point sums exactly the reflections of its run.
    const std::vector<Peak_Range> ranges = {CW_Peak_Range(10.3f, 0.1f, 0.1f, 1.5f, 0.0f),
                                            CW_Peak_Range(10.5f, 0.1f, 0.1f, 1.5f, 0.0f),
                                            CW_Peak_Range(11.5f, 0.1f, 0.1f, 1.5f, 0.0f)};
    // Both limits of this region go to 11.8, so exactly one point, number 19, is excluded. It lies
    // outside all three peaks.
    const std::vector<Excluded_Region> ex = {{11.76f, 11.84f}};
    const auto res = Contributing_Runs(grid21(), 21, ranges, ex, MaxREFLX, 10);
    ASSERT_EQ(res.Error, 0);
    std::vector<int> prepared;
    // The -1 stays wherever the point function is not called, which tells a skipped point from one
    // whose sum is 0.
    std::vector<float> yc(21, -1.0f);
    const float height[3] = {1.0f, 10.0f, 100.0f};
    const auto counts = Sweep_Pattern(
        std::span<const int>(res.KR), MaxREFLX, false, [&](int k) { prepared.push_back(k); },
        [&](int i, int n1, int n2) {
            // Reflections are prepared in list order, so a count of at least k means that
            // reflection k is ready.
            for (int k = n1; k <= n2; ++k) ASSERT_LE(k, static_cast<int>(prepared.size()));
            float s = 0.0f;
            const float x = 10.0f + 0.1f * (i - 1);
            // The range test is needed because of the widened run. At 10.5 the run is 1 to 2, but
            // reflection 1 ends at 10.45, so the sum must be 10 and not 11.
            for (int k = n1; k <= n2; ++k)
                if (x >= ranges[k - 1].Low && x <= ranges[k - 1].High) s += height[k - 1];
            yc[i - 1] = s;
        });
    // Each reflection appears once although it spans several points; a second preparation would
    // lengthen this list.
    EXPECT_EQ(prepared, (std::vector<int>{1, 2, 3}));
    // 10.2..10.4 reach 1 (and 10.4 also 2), 10.4..10.6 reach 2, 11.4..11.6 reach 3.
    const float expect[21] = {-1, -1, 1, 1, 11, 10, 10, -1, -1, -1, -1, -1, -1, -1, 100, 100, 100, -1, -1, -1, -1};
    for (int i = 0; i < 21; ++i) EXPECT_EQ(yc[i], expect[i]) << "point " << i + 1;
    EXPECT_EQ(counts.Points_Used, 20);  // all but the excluded 11.8
    EXPECT_EQ(counts.Points_With_Peaks, 8);
    // With every point calculated, points without peaks get a call with an empty run.
    int empty_calls = 0;
    // The flag set to true asks for calls at points without peaks too. Of the 20 points in use 8
    // have peaks, which leaves 12 empty runs, and the excluded point still gets no call.
    Sweep_Pattern(std::span<const int>(res.KR), MaxREFLX, true, [](int) {},
                  [&](int, int n1, int) { empty_calls += n1 == 0; });
    EXPECT_EQ(empty_calls, 12);
}

constexpr int List_Unit = 41;

// Runs body with the listing unit open on a file and returns what it wrote.
template <class Body>
std::string listing(Body body) {
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns a string. All listings share one unit and one file name, so calls must not be
    // nested.
    EXPECT_TRUE(rt::open_write(List_Unit, "ordering.out").ok());
    body();
    // The unit is closed before the file is read back, so that the text is complete when it is
    // compared.
    rt::close(List_Unit);
    std::ifstream in("ordering.out");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(OrderingListings, ReflectionListHasAHeaderBeforeEveryHundredAndAVectorLayoutOfItsOwn) {
    std::vector<Listed_Reflection> rows(250);
    // The third index and the position vary with k so that a row can be recognised: row 101 has k
    // = 100, hence index 100 % 7 = 2 and position 110.
    for (int k = 0; k < 250; ++k) rows[static_cast<std::size_t>(k)] = {0, 1, -2, k % 7, 0, 1, false, {0.123f, 10.0f + k, 0, 1.5f, 0, 0}};
    const std::string all = listing([&] { List_Ordered_Reflections(List_Unit, rows); });
    const std::string header = " No.  Code    H   K   L  Phase      Hw           2THETA/TOF   \n\n";
    std::size_t count = 0;
    for (std::size_t at = all.find(header); at != std::string::npos; at = all.find(header, at + 1)) ++count;
    EXPECT_EQ(count, 3u);   // before reflections 1, 101 and 201
    // Searching for the header joined to row 1 also proves that nothing is printed between them.
    EXPECT_NE(all.find(header + "    1   0      1  -2   0     1       0.123      10.000       0.000       1.500       0.000       0.000\n"),
              std::string::npos) << all;
    EXPECT_NE(all.find("\n  101   0      1  -2   2     1       0.123     110.000"), std::string::npos);
    // The flag set to true selects the layout with the extra IVK column, so the value 2 is printed
    // here, while the rows above leave their 0 out.
    const std::vector<Listed_Reflection> mag = {{0, 1, 0, 0, 2, 3, true, {0.05f, 35.25f, 0, 2.0f, 0, 0}}};
    EXPECT_EQ(listing([&] { List_Ordered_Reflections(List_Unit, mag); }),
              " No.  Code    H   K   L  IVK   Phase      Hw           2THETA/TOF \n\n"
              "    1   0      1   0   0   2       3       0.050      35.250       0.000       2.000       0.000       0.000\n");
}

TEST(OrderingListings, PointListShowsEachPointWithItsRun) {
    const std::vector<Peak_Range> ranges = {CW_Peak_Range(10.1f, 0.1f, 0.1f, 1.0f, 0.0f)};
    // The peak reaches 10.0 to 10.2, so all three points have the run 1 to 1 shown in the last two
    // columns. Ynet is derived while listing: 120.50 - 20.25 = 100.25 for the first point.
    const auto res = Contributing_Runs(grid21(), 3, ranges, {}, MaxREFLX, 10);
    const std::vector<Listed_Point> pts = {{10.0f, 120.5f, 20.25f, 4.0f}, {10.1f, 300.0f, 20.0f, 9.5f}, {10.2f, 50.0f, 19.0f, 2.0f}};
    EXPECT_EQ(listing([&] { List_Pattern_Points(List_Unit, 0, grid21(), 12.0f, pts, res.KR, MaxREFLX); }),
              "\n Pattern from       10.000000 to      12.000000 in steps of    0.100000   2theta  \n"
              "     2theta         Ytotal         Backg         Ynet      Variance  K11  K21\n"
              "       10.000        120.50         20.25        100.25       4.000    1    1\n"
              "       10.100        300.00         20.00        280.00       9.500    1    1\n"
              "       10.200         50.00         19.00         31.00       2.000    1    1\n");
    // With no points the time of flight listing still writes its two heading lines, and it names
    // no step.
    Point_Grid g;
    g.Constant_Step = false;
    g.Thmin = 1000.0f;
    const std::string tof = listing([&] { List_Pattern_Points(List_Unit, 1, g, 9000.0f, {}, {}, MaxREFLX); });
    EXPECT_EQ(tof, "\nPattern from     1000.000000 to     9000.000000 in  T.O.F. us\n"
                   "    T.O.F. us       Ytotal         Backg         Ynet      Variance  K11  K21\n");
}

TEST(OrderingChecks, EachFailureStopsWithItsOwnTexts) {
    const std::vector<float> positions = {10.6f, 11.1f};
    // Refined, but with a second value of 0.5, so the orientation check has no reason to stop and
    // the overlap is the only failure.
    std::vector<Ordering_Checks::Orientation> phases = {{0.0f, 0.5f, true}};
    Ordering_Checks in;
    in.Pattern = 2;
    in.Wdt = 3.0f;
    in.Max_Overl = 1;
    in.Positions = positions;
    in.AsyLim = 30.0f;
    in.Phases = phases;
    const std::vector<Peak_Range> two = {CW_Peak_Range(10.6f, 0.1f, 0.1f, 3.0f, 0.0f),
                                         CW_Peak_Range(11.1f, 0.1f, 0.1f, 4.0f, 0.0f)};
    Ordering_Stop stop;
    // The two ranges first meet at 10.7, point 8, where two reflections exceed the limit of 1.
    // These are the numbers that the listing below reports.
    const auto over = Contributing_Runs(grid21(), 21, two, {}, MaxREFLX, 1);
    EXPECT_EQ(listing([&] { stop = Check_Ordered_Reflections(List_Unit, over, in, MaxREFLX); }),
              " => Excessive peak overlap for pattern   2\n"
              "    at the     8th step there are     2 reflections\n"
              " => Solutions: \n"
              "    Decrease the value of *WDT* which is now    3.000\n"
              "    Perhaps the FWHM parameters give too broad peaks\n"
              "    Change the starting values of FWHM parameters!\n"
              "    The maximun allowed number of reflections contributing\n"
              "    to a single point is:      1\n");
    EXPECT_EQ(stop.Message, " Excessive peak overlap! (see *.OUT)");
    EXPECT_EQ(stop.Stop, " Excessive peak overlap");

    // The limit is raised so that the same two peaks pass the overlap check and the cases below
    // reach the later checks.
    in.Max_Overl = 10;
    const auto fine = Contributing_Runs(grid21(), 21, two, {}, MaxREFLX, 10);
    struct Case {
        const char* name;
        Contributing_Result res;
        int uni;
        float asylim;
        bool asy_refined;
        Ordering_Checks::Orientation po;
        const char* message;
        const char* stop;
        const char* listed;
    };
    // The peaks lie at 10.6 and 11.1. An asymmetry limit of 10.5 is below both and stops, while
    // 10.7 is passed by the first peak alone and is accepted; the stop also needs the parameter
    // refined and Uni 0. An orientation stops when it is refined with both values at zero. Where
    // no point has a reflection, only the stop text is set and nothing is listed.
    const Case cases[] = {
        {"no reflection", Contributing_Runs(grid21(), 21, {}, {}, MaxREFLX, 10), 0, 30, true,
         {1, 0, false}, "", " NO REFLECTIONS FOUND -> Check your input data", ""},
        {"every point excluded", Contributing_Runs(grid21(), 21, two, std::vector<Excluded_Region>{{9.0f, 13.0f}}, MaxREFLX, 10),
         0, 30, false, {1, 0, false}, "", " NO REFLECTIONS FOUND -> Check your input data", ""},
        {"asymmetry beyond its limit", fine, 0, 10.5f, true, {1, 0, false},
         " Asymmetry parameters usage invalid !! ... Check RLIM or diminish WDT!", " Asymmetry parameters usage invalid !!",
         " => Asymmetry parameters usage invalid !!\n"},
        {"asymmetry limit not reached", fine, 0, 10.7f, true, {1, 0, false}, "", "", ""},
        {"asymmetry not refined", fine, 0, 10.5f, false, {1, 0, false}, "", "", ""},
        {"asymmetry in time of flight", fine, 1, 10.5f, true, {1, 0, false}, "", "", ""},
        {"orientation refined from zero", fine, 0, 30, false, {0, 0, true}, " Preferred orientation usage invalid !!",
         " Preferred orientation usage invalid !!", " => Preferred orientation usage invalid !!\n"},
        {"orientation refined from a value", fine, 0, 30, false, {0, 0.1f, true}, "", "", ""},
        {"orientation zero, not refined", fine, 0, 30, false, {0, 0, false}, "", "", ""},
    };
    for (const Case& c : cases) {
        in.Uni = c.uni;
        in.AsyLim = c.asylim;
        in.Asy1_Refined = c.asy_refined;
        // The first phase is always acceptable and the second carries the case, so a check that
        // looked at the first phase alone would miss the failure.
        phases = {{1.0f, 0.0f, false}, c.po};
        // Assigned again after the vector is refilled, since its storage may have moved when it
        // grew from one entry to two.
        in.Phases = phases;
        EXPECT_EQ(listing([&] { stop = Check_Ordered_Reflections(List_Unit, c.res, in, MaxREFLX); }), c.listed) << c.name;
        // The accepted cases expect empty texts, which also shows that nothing is carried over
        // from the failure before them.
        EXPECT_EQ(stop.Message, c.message) << c.name;
        EXPECT_EQ(stop.Stop, c.stop) << c.name;
    }
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// A point's run by a search of every reflection: the first and the last whose range
// [a, b] holds the point (0, 0 when none does); the first point whose first reflection is
// above 1 starts at 1.
std::vector<int> searched_codes(int npts, const std::vector<std::pair<int, int>>& ranges) {
    std::vector<int> first(static_cast<std::size_t>(npts), 0), last(first);
    for (int i = 1; i <= npts; ++i) {
        for (int k = 1; k <= static_cast<int>(ranges.size()); ++k) {
            const auto [a, b] = ranges[static_cast<std::size_t>(k - 1)];
            // Both ends belong to the range, and one with b below a matches no point.
            if (a <= i && i <= b) {
                if (first[static_cast<std::size_t>(i - 1)] == 0) first[static_cast<std::size_t>(i - 1)] = k;
                last[static_cast<std::size_t>(i - 1)] = k;
            }
        }
    }
    // Must come before packing, since it changes the code: a run of 2 to 3 becomes 60001 instead
    // of 60002.
    for (int& f : first)
        if (f > 1) {
            f = 1;
            break;
        }
    std::vector<int> codes(static_cast<std::size_t>(npts));
    for (std::size_t i = 0; i < codes.size(); ++i) codes[i] = MaxREFLX * last[i] + first[i];
    return codes;
}

std::vector<int> reach_of(int npts, const std::vector<std::pair<int, int>>& ranges) {
    // The fourth entry is the number of reflections, and one pair of first and last points follows
    // for each. The ranges {1, 5} and {5, 9} therefore end the list as 2, 1, 5, 5, 9, 0.
    std::vector<int> reach = {npts, MaxREFLX, 1000, static_cast<int>(ranges.size())};
    for (const auto& [a, b] : ranges) {
        reach.push_back(a);
        reach.push_back(b);
    }
    reach.push_back(0);  // no excluded regions
    return reach;
}

// The runs from a reach against a point-by-point search of the reflections: patterns of
// overlapping, touching (sharing an end point, or the next point), disjoint, nested and
// empty ranges and ranges cut by the last point, then generated reaches, ascending along
// the list and not.
TEST(ContributingReflections, RunsFromAReachAreThoseOfAPointByPointSearch) {
    struct Case {
        const char* name;
        int npts;
        std::vector<std::pair<int, int>> ranges;
    };
    // Ranges are point numbers from 1. When the first reflection is {5, 4} it reaches nothing, so
    // point 3 starts at reflection 2 and is widened to the code 40001, while point 4 keeps 40002.
    // {13, 10} is a peak past the last point whose end was cut, and it is empty as well.
    const std::vector<Case> cases = {
        {"overlapping", 20, {{2, 8}, {5, 12}, {7, 15}, {14, 20}}},
        {"touching at one point", 20, {{1, 5}, {5, 9}, {9, 9}, {9, 14}}},
        {"touching end to start", 20, {{3, 6}, {7, 10}, {11, 11}, {12, 20}}},
        {"disjoint with gaps", 30, {{2, 4}, {8, 10}, {15, 15}, {22, 28}}},
        {"first reflection reaching nothing", 12, {{5, 4}, {3, 6}, {8, 12}}},
        {"nested and out of order", 25, {{4, 20}, {1, 3}, {6, 8}, {10, 22}, {7, 7}, {23, 25}}},
        {"equal ranges and one beyond the points", 10, {{2, 5}, {2, 5}, {2, 5}, {13, 10}, {6, 10}}},
        {"one point", 1, {{1, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        const Contributing_Result res = Contributing_From_Reach(reach_of(c.npts, c.ranges));
        EXPECT_EQ(res.KR, searched_codes(c.npts, c.ranges)) << c.name;
    }

    // The fixed seed makes a failing case number reproducible. The low 8 bits are dropped because
    // they repeat with short periods in a generator of this kind; the result lies in 0 to n - 1.
    std::uint32_t state = 2024u;
    const auto next = [&state](int n) {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
    };
    int ascending_cases = 0;
    for (int c = 0; c < 400; ++c) {
        // There is always at least one point, but nref may be 0, so empty lists are tried too.
        const int npts = 1 + next(300), nref = next(60);
        const bool ascending = c % 4 != 3;
        std::vector<std::pair<int, int>> ranges;
        int a = 1, b = 0;
        for (int k = 0; k < nref; ++k) {
            if (ascending) {
                // Both ends can only grow along the list. Since b may start from a - 3, a range
                // can come out empty: a = 10 with b = 4 and a draw of 0 gives b = 7.
                a += next(8);
                b = std::max(b, a - 3) + next(12);
            } else {
                a = 1 + next(npts + 5);
                b = a - 2 + next(20);
            }
            // The start may stay up to 3 past the last point while the end is cut to it, which
            // gives an empty range. Cutting does not disturb an ascending order.
            ranges.push_back({std::min(std::max(a, 1), npts + 3), std::min(b, npts)});
        }
        // The order is measured on the finished ranges, because a list drawn without order can
        // still be ascending, as one with fewer than two entries is.
        bool asc = true;
        for (std::size_t k = 1; k < ranges.size(); ++k)
            asc = asc && ranges[k].first >= ranges[k - 1].first && ranges[k].second >= ranges[k - 1].second;
        ascending_cases += asc ? 1 : 0;
        const Contributing_Result res = Contributing_From_Reach(reach_of(npts, ranges));
        ASSERT_EQ(res.KR, searched_codes(npts, ranges)) << "case " << c;
    }
    // Three of every four cases are built ascending, 300 in all, so this guards against a change
    // to the generator that would leave the ordered lists hardly tested.
    EXPECT_GT(ascending_cases, 200);
}

}  // namespace
}  // namespace korvane
