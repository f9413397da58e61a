#include "profiles/contributing_reflections.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvane {
namespace {

constexpr int MaxREFLX = 20000;

// Points 10.0, 10.1, ..., 12.0 (21 points).
Point_Grid grid21() {
    Point_Grid g;
    g.Constant_Step = true;
    g.Thmin = 10.0f;
    g.Step = 0.1f;
    return g;
}

std::vector<std::pair<int, int>> runs(const Contributing_Result& r) {
    std::vector<std::pair<int, int>> v;
    for (int kr : r.KR) v.push_back({KR_First(kr, MaxREFLX), KR_Last(kr, MaxREFLX)});
    return v;
}

TEST(ContributingReflections, TwoOverlappingPeaksGiveRunsOfConsecutiveReflections) {
    // Reflection 1 reaches 10.3..10.9, reflection 2 reaches 10.7..11.5.
    const std::vector<Peak_Range> ranges = {CW_Peak_Range(10.6f, 0.1f, 0.1f, 3.0f, 0.0f),
                                            CW_Peak_Range(11.1f, 0.1f, 0.1f, 4.0f, 0.0f)};
    const auto res = Order_Contributing_Reflections(grid21(), 21, ranges, {}, MaxREFLX, 10);
    ASSERT_EQ(res.Error, 0);
    const auto r = runs(res);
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
    const auto res = Order_Contributing_Reflections(grid21(), 21, ranges, ex, MaxREFLX, 10);
    ASSERT_EQ(res.Error, 0);
    EXPECT_EQ(res.KR[3], MaxREFLX + 1);
    EXPECT_EQ(res.KR[4], MaxREFLX);  // excluded although reflection 1 reaches it
    EXPECT_EQ(res.KR[5], MaxREFLX);
    EXPECT_EQ(res.KR[6], MaxREFLX + 1);
    // A peak above the pattern is attached to the last point.
    EXPECT_EQ(KR_Last(res.KR[20], MaxREFLX), 2);
}

TEST(ContributingReflections, OverlapLimitAndEmptyPattern) {
    std::vector<Peak_Range> ranges(4, CW_Peak_Range(11.0f, 0.1f, 0.1f, 3.0f, 0.0f));
    EXPECT_EQ(Order_Contributing_Reflections(grid21(), 21, ranges, {}, MaxREFLX, 4).Error, 0);
    const auto over = Order_Contributing_Reflections(grid21(), 21, ranges, {}, MaxREFLX, 3);
    EXPECT_EQ(over.Error, Overlap_Error);
    EXPECT_EQ(over.Overlap_Count, 4);
    EXPECT_EQ(over.Overlap_Point, 8);  // 10.7 is the first point of the common run
    EXPECT_EQ(Order_Contributing_Reflections(grid21(), 21, {}, {}, MaxREFLX, 3).Error, No_Reflection_Error);
    EXPECT_EQ(Order_Contributing_Reflections(grid21(), 0, ranges, {}, MaxREFLX, 4).Error, No_Reflection_Error);
}

TEST(ContributingReflections, UnequalStepsUseBisection) {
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

TEST(PointSweep, PreparesEachReflectionOnceBeforeItsFirstPointAndSumsOnlyItsRun) {
    // Three peaks with known heights; each point sums exactly the reflections of its run.
    const std::vector<Peak_Range> ranges = {CW_Peak_Range(10.3f, 0.1f, 0.1f, 1.5f, 0.0f),
                                            CW_Peak_Range(10.5f, 0.1f, 0.1f, 1.5f, 0.0f),
                                            CW_Peak_Range(11.5f, 0.1f, 0.1f, 1.5f, 0.0f)};
    const std::vector<Excluded_Region> ex = {{11.76f, 11.84f}};
    const auto res = Order_Contributing_Reflections(grid21(), 21, ranges, ex, MaxREFLX, 10);
    ASSERT_EQ(res.Error, 0);
    std::vector<int> prepared;
    std::vector<float> yc(21, -1.0f);
    const float height[3] = {1.0f, 10.0f, 100.0f};
    const auto counts = Sweep_Pattern(
        std::span<const int>(res.KR), MaxREFLX, false, [&](int k) { prepared.push_back(k); },
        [&](int i, int n1, int n2) {
            for (int k = n1; k <= n2; ++k) ASSERT_LE(k, static_cast<int>(prepared.size()));
            float s = 0.0f;
            const float x = 10.0f + 0.1f * (i - 1);
            for (int k = n1; k <= n2; ++k)
                if (x >= ranges[k - 1].Low && x <= ranges[k - 1].High) s += height[k - 1];
            yc[i - 1] = s;
        });
    EXPECT_EQ(prepared, (std::vector<int>{1, 2, 3}));
    // 10.2..10.4 reach 1 (and 10.4 also 2), 10.4..10.6 reach 2, 11.4..11.6 reach 3.
    const float expect[21] = {-1, -1, 1, 1, 11, 10, 10, -1, -1, -1, -1, -1, -1, -1, 100, 100, 100, -1, -1, -1, -1};
    for (int i = 0; i < 21; ++i) EXPECT_EQ(yc[i], expect[i]) << "point " << i + 1;
    EXPECT_EQ(counts.Points_Used, 20);  // all but the excluded 11.8
    EXPECT_EQ(counts.Points_With_Peaks, 8);
    // With every point calculated, points without peaks get a call with an empty run.
    int empty_calls = 0;
    Sweep_Pattern(std::span<const int>(res.KR), MaxREFLX, true, [](int) {},
                  [&](int, int n1, int) { empty_calls += n1 == 0; });
    EXPECT_EQ(empty_calls, 12);
}

}  // namespace
}  // namespace korvane
