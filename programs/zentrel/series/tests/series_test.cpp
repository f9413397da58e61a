// The grid of a pattern series against numpy.interp, its checks and edges, the x range
// with the excluded regions at the ends, and the contour map against contourpy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "text/fixed_text.h"
#include "zentrel/plot_state.h"
#include "zentrel/preferences.h"
#include "zentrel/series/contour_map.h"
#include "zentrel/series/series_grid.h"
#include "zentrel/xspace.h"
#include "zentrel/zentrel_state.h"

using namespace zentrel;

namespace {

// Wipes slots 0 to nperfiles + 1, bounded by the store's size, so the reach depends on the old
// count: nperfiles may be zeroed only after the loop. Profiles are reset along with patterns,
// which also drops the excluded regions a test has set.
void clear_store() {
    for (int k = 0; k <= nperfiles + 1 && k < int(Store_Pattern.size()); ++k) {
        Store_Pattern[std::size_t(k)] = odx::Diffraction_Pattern{};
        Store_Profile[std::size_t(k)] = Prf_Profile{};
    }
    nperfiles = 0;
}

// Appends a pattern at the next slot; the count is raised before use, so the first pattern after
// clear_store lands in slot 1. The limits are simply the first and last x, so x must be ascending
// for them to be the minimum and maximum. An empty x gives 0 for both.
void load(const std::vector<float>& x, const std::vector<float>& y, float temperature) {
    auto& p = Store_Pattern[std::size_t(++nperfiles)];
    p.x = x, p.y = y, p.npts = int(x.size());
    p.xmin = x.empty() ? 0.0f : x.front(), p.xmax = x.empty() ? 0.0f : x.back();
    p.sample_temperature = temperature;
}

// n patterns of 20 points at x = 1..20, intensity 100 j + i.
void load_simple(const std::vector<float>& temps) {
    clear_store();
    std::vector<float> x(20);
    for (int i = 0; i < 20; ++i) x[std::size_t(i)] = float(i + 1);
    for (std::size_t j = 0; j < temps.size(); ++j) {
        std::vector<float> y(20);
        // Here j counts from 0, so pattern 2 starts at 200 and the fifth point of pattern 4 is
        // 404; the tests below rely on these values to tell which pattern and point a grid cell
        // came from.
        for (int i = 0; i < 20; ++i) y[std::size_t(i)] = float(100 * (j + 1) + i);
        load(x, y, temps[j]);
    }
}

// Reference data in the order read_oracle takes it from the text file. z and zlog are flat arrays
// of nx * ny values compared index by index with Series_Grid.z, so they must follow the same cell
// order as the grid.
struct Oracle {
    int npat = 0, npts = 0;
    std::vector<float> x, temps;
    std::vector<std::vector<float>> ys;
    float xmin = 0, xmax = 0;
    int first = 0, last = 0, nx = 0, ny = 0;
    std::vector<float> gx, gy, z, zlog;
    std::vector<double> levels;
    std::vector<std::vector<std::vector<double>>> lines;  // per level, per line, x y x y ...
};

// Reads plain numbers in a fixed order, each count before the values it governs. Failures are
// reported with EXPECT because ASSERT needs a function returning void. With an unreadable file the
// zero-initialised counts stay 0, so the loops below do not run and the caller gets an empty
// Oracle.
Oracle read_oracle() {
    Oracle o;
    std::ifstream in(std::string(TEST_DATA_DIR) + "/series_oracle.txt");
    EXPECT_TRUE(in) << "series_oracle.txt unreadable";
    auto vec = [&](std::vector<float>& v, std::size_t n) {
        v.resize(n);
        for (auto& e : v) in >> e;
    };
    in >> o.npat >> o.npts;
    vec(o.x, std::size_t(o.npts));
    o.ys.resize(std::size_t(o.npat));
    for (auto& y : o.ys) {
        float t = 0;
        in >> t;
        o.temps.push_back(t);
        vec(y, std::size_t(o.npts));
    }
    in >> o.xmin >> o.xmax >> o.first >> o.last >> o.nx >> o.ny;
    vec(o.gx, std::size_t(o.nx));
    vec(o.gy, std::size_t(o.ny));
    vec(o.z, std::size_t(o.nx * o.ny));
    vec(o.zlog, std::size_t(o.nx * o.ny));
    int nlev = 0;
    in >> nlev;
    for (int l = 0; l < nlev; ++l) {
        double lev = 0;
        int nl = 0;
        in >> lev >> nl;
        o.levels.push_back(lev);
        o.lines.emplace_back();
        for (int k = 0; k < nl; ++k) {
            int np = 0;
            in >> np;
            // np counts points, not numbers: a line of 3 points takes 6 values, x and y in turn.
            std::vector<double> pts(std::size_t(2 * np));
            for (auto& e : pts) in >> e;
            o.lines.back().push_back(pts);
        }
    }
    EXPECT_TRUE(in) << "series_oracle.txt truncated";
    return o;
}

// Gives each pattern the same x vector, which the grid requires: it refuses a store whose patterns
// differ in x.
void load_oracle(const Oracle& o) {
    clear_store();
    for (int p = 0; p < o.npat; ++p) load(o.x, o.ys[std::size_t(p)], o.temps[std::size_t(p)]);
}

// The tests work on global state, so the x space, the grid and the side-exclusion preference are
// set afresh before each one, and the store is emptied afterwards. A test loads its own patterns.
class Series_Test : public ::testing::Test {
protected:
    void SetUp() override {
        Present_XSpace = "2theta";
        Series_Grid = Series_Grid_Type{};
        Display_Preferences.ignore_excluded_at_sides = false;
    }
    void TearDown() override { clear_store(); }
};

// Fractional index of a data value along a monotone grid axis.
double index_of(const std::vector<float>& axis, double v) {
    // Falling axes are accepted too, as a series may run down in temperature. On {40, 30, 20, 10}
    // the value 25 lies in cell 1, and (25 - 30) / (20 - 30) = 0.5 gives index 1.5.
    const bool up = axis.back() > axis.front();
    for (std::size_t k = 0; k + 1 < axis.size(); ++k) {
        const double a = axis[k], b = axis[k + 1];
        if ((up && v >= a && v <= b) || (!up && v <= a && v >= b)) return double(k) + (v - a) / (b - a);
    }
    // A value off the axis becomes NaN. In the distance search std::min(d, NaN) keeps d, so a
    // point with such an index stays at the starting 1e30 and makes the contour comparison fail
    // instead of slipping through.
    return std::numeric_limits<double>::quiet_NaN();
}

// Projects the point on the segment and clamps the foot to its ends; a segment of zero length
// counts as its first point. For (5, 4) and the segment (0, 0) to (2, 0), t = 10 / 4 = 2.5 is
// clamped to 1 and the distance is hypot(3, 4) = 5.
double point_segment(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

}  // namespace

TEST_F(Series_Test, GridEqualsNumpyInterpOnTheCommonX) {
    const Oracle o = read_oracle();
    load_oracle(o);
    for (bool log : {false, true}) {
        // Starts at a non-zero value so that the check for 0 passes only if the build really
        // reports success.
        int ierr = 1;
        std::string message;
        Build_Pattern_Grid(o.xmin, o.xmax, o.first, o.last, ierr, message, log);
        ASSERT_EQ(ierr, 0) << message;
        ASSERT_EQ(Series_Grid.nx(), o.nx);  // both limits lie on grid points and are left out
        ASSERT_EQ(Series_Grid.ny(), o.ny);
        EXPECT_EQ(Series_Grid.x, o.gx);
        EXPECT_EQ(Series_Grid.y, o.gy);
        EXPECT_EQ(odx::ftext::trimmed(Series_Grid.y_title), "Temperature");
        EXPECT_EQ(Series_Grid.y_title.size(), 30u);
        const auto& want = log ? o.zlog : o.z;
        int below_one = 0;
        for (std::size_t k = 0; k < want.size(); ++k) {
            if (log) {
                // The tolerance is relative above 1 and absolute below it, since a purely relative
                // one would shrink to nothing where the clamped logarithm is 0. The linear grid is
                // compared exactly.
                EXPECT_NEAR(Series_Grid.z[k], want[k], 1e-6f * std::max(1.0f, want[k])) << k;
            } else {
                EXPECT_EQ(Series_Grid.z[k], want[k]) << k;
            }
            if (o.z[k] < 1.0f) ++below_one;
            if (log) {
                EXPECT_GE(Series_Grid.z[k], 0.0f);
            }
        }
        EXPECT_GT(below_one, 0);  // the fixture reaches the clamp of the logarithm
    }
}

TEST_F(Series_Test, ContoursAgreeWithContourpyWithinAQuarterCell) {
    const Oracle o = read_oracle();
    load_oracle(o);
    int ierr = 1;
    std::string message;
    Build_Pattern_Grid(o.xmin, o.xmax, o.first, o.last, ierr, message);
    ASSERT_EQ(ierr, 0) << message;
    const auto zr = Value_Range(Series_Grid.z);
    const auto levels = Line_Levels(zr[0], zr[1], 10);
    // Has to stop the test on a mismatch, because the loop indexes the reference levels and lines
    // by the same l.
    ASSERT_EQ(levels.size(), o.levels.size());
    double worst = 0;
    for (std::size_t l = 0; l < levels.size(); ++l) {
        EXPECT_NEAR(levels[l], o.levels[l], 1e-9 * std::abs(o.levels[l]));
        const auto ours = Series_Contour_Lines(Series_Grid, levels[l]);
        ASSERT_FALSE(ours.empty());
        // Both sides in grid cells.
        std::vector<std::array<double, 4>> mine;
        for (const auto& s : ours)
            mine.push_back({index_of(Series_Grid.x, s[0]), index_of(Series_Grid.y, s[1]), index_of(Series_Grid.x, s[2]),
                            index_of(Series_Grid.y, s[3])});
        // Splits each polyline into its segments: k moves on by one point while four numbers are
        // read, so 3 points (6 numbers) give the 2 segments at k = 0 and k = 2.
        std::vector<std::array<double, 4>> theirs;
        for (const auto& line : o.lines[l])
            for (std::size_t k = 0; k + 3 < line.size(); k += 2)
                theirs.push_back({index_of(o.gx, line[k]), index_of(o.gy, line[k + 1]), index_of(o.gx, line[k + 2]),
                                  index_of(o.gy, line[k + 3])});
        auto nearest = [](const std::vector<std::array<double, 4>>& segs, double px, double py) {
            double d = 1e30;
            for (const auto& s : segs) d = std::min(d, point_segment(px, py, s[0], s[1], s[2], s[3]));
            return d;
        };
        // Both directions are needed: this one finds lines of ours that the reference lacks, the
        // next one finds reference lines that ours miss. Only segment ends are measured.
        for (const auto& s : mine)
            for (int e = 0; e < 2; ++e) worst = std::max(worst, nearest(theirs, s[2 * e], s[2 * e + 1]));
        for (const auto& s : theirs)
            for (int e = 0; e < 2; ++e) worst = std::max(worst, nearest(mine, s[2 * e], s[2 * e + 1]));
    }
    EXPECT_LT(worst, 0.25) << "largest distance between the two sets of lines, in cells";
    std::cout << "contour distance to contourpy (cells): " << worst << "\n";
    // The same map as the program draws it, kept for the eye.
    Plot_Window_Handle = 0;
    Display_Preferences = Display_Preferences_Type{};
    Plot_Mode = "graph2dcontour";
    Plot_Graph2DContour(o.xmin, o.xmax, o.first, o.last);
    gui::WBitmapSavePNG(PlotBitmap, (std::filesystem::path(SERIES_PNG_DIR) / "series_oracle_lines.png").string());
}

TEST_F(Series_Test, SecondAxisByTemperatureOrder) {
    struct Case {
        std::vector<float> temps;
        std::vector<float> y;
        const char* title;
    };
    // Temperatures serve as the axis only when they strictly rise or strictly fall; a single
    // repeated value, as in 10, 20, 20, 30, falls back to pattern numbers.
    const std::vector<Case> cases = {
        {{10, 20, 30, 40}, {10, 20, 30, 40}, "Temperature"},
        {{40, 30, 20, 10}, {40, 30, 20, 10}, "Temperature"},
        {{10, 20, 20, 30}, {1, 2, 3, 4}, "Pattern"},
        {{20, 20, 10, 5}, {1, 2, 3, 4}, "Pattern"},
        {{0, 0, 0, 0}, {1, 2, 3, 4}, "Pattern"},
    };
    for (const auto& c : cases) {
        load_simple(c.temps);
        int ierr = 1;
        std::string message;
        Build_Pattern_Grid(0.0f, 100.0f, 1, 4, ierr, message);
        ASSERT_EQ(ierr, 0) << message;
        EXPECT_EQ(Series_Grid.y, c.y);
        EXPECT_EQ(odx::ftext::trimmed(Series_Grid.y_title), c.title);
    }
    // The order is judged over the whole store, not only the series range.
    load_simple({10, 20, 30, 40, 35});
    int ierr = 1;
    std::string message;
    Build_Pattern_Grid(0.0f, 100.0f, 2, 5, ierr, message);
    ASSERT_EQ(ierr, 0);
    EXPECT_EQ(Series_Grid.y, (std::vector<float>{2, 3, 4, 5}));
    load_simple({10, 20, 30, 40, 50});
    Build_Pattern_Grid(0.0f, 100.0f, 2, 5, ierr, message);
    EXPECT_EQ(Series_Grid.y, (std::vector<float>{20, 30, 40, 50}));
    // Row 0 is the first pattern of the range, not of the store: 200 is the first intensity of
    // pattern 2.
    EXPECT_FLOAT_EQ(Series_Grid.at(0, 0), 200.0f);
}

TEST_F(Series_Test, FailuresKeepThePreviousGrid) {
    load_simple({1, 2, 3, 4, 5});
    int ierr = 1;
    std::string message;
    Build_Pattern_Grid(0.0f, 100.0f, 1, 5, ierr, message);
    ASSERT_EQ(ierr, 0);
    const Series_Grid_Type good = Series_Grid;
    // Messages come back as 500 characters padded with blanks, hence the prefix and the trimmed
    // comparison. e starts at 0 so that -1 must have been written by the call, and the grid is
    // compared with the saved copy.
    auto expect_fail = [&](float xmin, float xmax, int first, int last, const char* text) {
        int e = 0;
        std::string m;
        Build_Pattern_Grid(xmin, xmax, first, last, e, m);
        EXPECT_EQ(e, -1) << text;
        EXPECT_EQ(m.size(), 500u);
        EXPECT_EQ(m.substr(0, std::string(text).size()), text);
        EXPECT_EQ(odx::ftext::trimmed(m), odx::ftext::trimmed(text));
        EXPECT_EQ(Series_Grid.x, good.x);
        EXPECT_EQ(Series_Grid.z, good.z);
    };
    // Limits strict: 10 points 5..14 between 4 and 15, 9 between 5 and 15.
    Build_Pattern_Grid(4.0f, 15.0f, 1, 4, ierr, message);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(Series_Grid.x.front(), 5.0f);
    EXPECT_EQ(Series_Grid.x.back(), 14.0f);
    // The successful build above replaced the grid, so the saved one must be put back before
    // expect_fail compares against it.
    Series_Grid = good;
    expect_fail(5.0f, 15.0f, 1, 4, "Data points along X < 10");
    // Y before X: three patterns with too few points as well.
    expect_fail(5.0f, 15.0f, 1, 3, "Data points along Y < 4");
    Present_XSpace = "d-space";
    expect_fail(0.0f, 100.0f, 1, 5, "Graphic type not permitted in present xspace");
    for (const char* ok : {"TOF", "mono", "Distance", "Lambda"}) {
        Present_XSpace = ok;
        Build_Pattern_Grid(0.0f, 100.0f, 1, 5, ierr, message);
        EXPECT_EQ(ierr, 0) << ok;
    }
    Series_Grid = good;
    Present_XSpace = "2theta";
    // Patterns on different x points are refused, even outside the series range.
    Store_Pattern[5].x[3] += 0.01f;
    expect_fail(0.0f, 100.0f, 1, 4, "X-values of different patterns are not equal ");
    // NaN needs its own case: a test of the form "difference greater than tolerance" is false for
    // NaN and would accept these points as equal.
    Store_Pattern[5].x[3] = std::numeric_limits<float>::quiet_NaN();
    Store_Pattern[4].x[3] = std::numeric_limits<float>::quiet_NaN();
    expect_fail(0.0f, 100.0f, 1, 4, "X-values of different patterns are not equal ");
    // Lengths are compared before any value.
    Store_Pattern[5].x.push_back(21.0f);
    // The NaN points are still in patterns 4 and 5, so getting the size message shows which check
    // comes first.
    expect_fail(0.0f, 100.0f, 1, 4, "X Size mismatch data");
}

TEST_F(Series_Test, LogarithmClampsBelowOne) {
    load_simple({1, 2, 3, 4});
    Store_Pattern[1].y[0] = 0.0f;
    Store_Pattern[1].y[1] = -5.0f;
    Store_Pattern[1].y[2] = std::exp(1.0f);
    Store_Pattern[1].y[3] = 0.5f;
    int ierr = 1;
    std::string message;
    Build_Pattern_Grid(0.0f, 100.0f, 1, 4, ierr, message, true);
    ASSERT_EQ(ierr, 0);
    EXPECT_EQ(Series_Grid.at(0, 0), 0.0f);
    EXPECT_EQ(Series_Grid.at(1, 0), 0.0f);
    EXPECT_FLOAT_EQ(Series_Grid.at(2, 0), 1.0f);
    EXPECT_EQ(Series_Grid.at(3, 0), 0.0f);
    // Point 4 of row 3 is 100 * 4 + 4 = 404, an untouched value that goes through the plain
    // logarithm.
    EXPECT_FLOAT_EQ(Series_Grid.at(4, 3), std::log(404.0f));
}

TEST_F(Series_Test, DataRangeWithAndWithoutSideExclusions) {
    clear_store();
    // With no patterns the range stays inverted, the largest float as minimum and its negative as
    // maximum.
    Contour_Data_Range();
    EXPECT_EQ(DataRange[Lim_Xmin], std::numeric_limits<float>::max());
    EXPECT_EQ(ViewLimits[Lim_Xmax], -std::numeric_limits<float>::max());

    std::vector<float> x;
    for (int i = 0; i <= 115; ++i) x.push_back(5.0f + float(i));  // 5..120
    load(x, std::vector<float>(x.size(), 1.0f), 0);
    std::vector<float> x2 = {30.0f, 40.0f, 50.0f};
    load(x2, {1, 1, 1}, 0);
    auto excl = [](int slot, std::vector<std::array<float, 2>> regions) {
        auto& p = Store_Profile[std::size_t(slot)];
        p.nexcl = int(regions.size());
        for (std::size_t r = 0; r < regions.size(); ++r) p.excl_low[r] = regions[r][0], p.excl_high[r] = regions[r][1];
    };
    // On pattern 1 (5..120) the region 0-10 lifts the start to 10 and 110-130 lowers the end to
    // 110, while 20-30 touches neither end and changes nothing.
    excl(1, {{110, 130}, {20, 30}, {0, 10}});
    excl(2, {{-1, 35}});
    Contour_Data_Range();
    EXPECT_EQ(DataRange[Lim_Xmin], 5.0f);
    EXPECT_EQ(DataRange[Lim_Xmax], 120.0f);
    Display_Preferences.ignore_excluded_at_sides = true;
    Contour_Data_Range();
    EXPECT_EQ(DataRange[Lim_Xmin], 10.0f);
    EXPECT_EQ(DataRange[Lim_Xmax], 110.0f);
    EXPECT_EQ(ViewLimits[Lim_Xmin], 10.0f);
    EXPECT_EQ(ViewLimits[Lim_Xmax], 110.0f);
    float lo = 0, hi = 0;
    int ierr = 1;
    Trimmed_Data_Range(lo, hi, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(lo, 10.0f);  // pattern 2 starts at 35 (region below 0)
    // A chain of regions from the start, listed out of order: 5-12 then 12-25.
    excl(1, {{12, 25}, {5, 12}, {100, 130}});
    excl(2, {{0, 60}});  // covers pattern 2 whole
    Trimmed_Data_Range(lo, hi, ierr);
    EXPECT_EQ(lo, 12.0f);  // the later 5-12 lifts the start to 12 after 12-25 was passed
    EXPECT_EQ(hi, 100.0f);
    // Everything excluded: the untrimmed range stays.
    clear_store();
    load(x, std::vector<float>(x.size(), 1.0f), 0);
    // One region over all of 5..120 leaves no pattern with a usable range, so the trimming reports
    // -1 and Contour_Data_Range falls back although the preference is still on.
    excl(1, {{0, 200}});
    Trimmed_Data_Range(lo, hi, ierr);
    EXPECT_EQ(ierr, -1);
    Contour_Data_Range();
    EXPECT_EQ(DataRange[Lim_Xmin], 5.0f);
    EXPECT_EQ(DataRange[Lim_Xmax], 120.0f);
}

TEST_F(Series_Test, CustomBandsAndKey) {
    struct Case {
        int levels, gran, want_levels, want_gran;
    };
    // Levels are held to 3..50; the second setting becomes a multiple of 4, rounded down, from 4
    // to 20: 13 gives 12, 7 gives 4 and 0 is raised to 4.
    for (const Case c : {Case{1, 7, 3, 4}, Case{80, 22, 50, 20}, Case{30, 13, 30, 12}, Case{3, 4, 3, 4}, Case{50, 0, 50, 4}}) {
        int l = c.levels, g = c.gran;
        Clamp_Custom_Contour_Settings(l, g);
        EXPECT_EQ(l, c.want_levels);
        EXPECT_EQ(g, c.want_gran);
    }
    // The limits are the upper edges of the bands: a step of 100 / 4 = 25 starts at 25, and the
    // minimum itself is not listed.
    EXPECT_EQ(Custom_Band_Limits(0, 100, 4), (std::vector<float>{25, 50, 75, 100}));
    // The last limit must equal the maximum exactly, with no rounding left over from twelve steps
    // of 0.05.
    EXPECT_EQ(Custom_Band_Limits(0.1f, 0.7f, 12).back(), 0.7f);
    EXPECT_EQ(Custom_Key_Labels(4), (std::vector<std::string>{"1 Min   ", "2       ", "3       ", "4 Max   "}));
    const auto l20 = Custom_Key_Labels(20);
    EXPECT_EQ(l20[10], "11      ");
    EXPECT_EQ(l20[19], "20 Max  ");
    EXPECT_EQ(Value_Range({}), (std::array<float, 2>{3.4028235e38f, -3.4028235e38f}));
}
