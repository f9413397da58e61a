// The garnet pattern with its background given as a list of points interpolated
// linearly: every point refines, however many there are, and the last observed point
// carries the background of the point before it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "korvcon_run.h"

namespace {

using namespace korvcon_run;

class BackgroundPointsRunTest : public Fixture {
protected:
    // The garnet control file with n refined background points from Thmin to Thmax at the
    // height h, taking the parameter numbers 2..4 of the polynomial and then 21 on, and
    // ncy cycles.
    std::string garnet_with_points(int n, float h, int ncy = 20) const {
        std::string s = example("garnet.pcr");
        replace_once(s, "   1   7   1   0   0", "   1   7   1" + rt_i4(n) + "   0");
        std::string points = "!  Background points: 2Theta  Intensity  Code\n";
        int next = 21;
        for (int k = 0; k < n; ++k) {
            const double x = 24.0 + (157.9 - 24.0) * k / (n - 1);
            const int number = k < 3 ? k + 2 : next++;
            char line[64];
            std::snprintf(line, sizeof line, "%10.3f %10.2f %8.2f\n", x, h, number * 10.0 + 1.0);
            points += line;
        }
        replace_once(s, " 20  0.10  1.00  1.00  1.00  1.00     24.0000   0.050000   157.9000   0.000   0.000\n",
                     rt_i3(ncy) + "  0.10  1.00  1.00  1.00  1.00     24.0000   0.050000   157.9000   0.000   0.000\n" +
                         points);
        replace_once(s,
                     "!   Background coefficients/codes (polynomial of 6th degree)\n"
                     "     150.00      0.0    0.0    0.0    0.0   0.0\n"
                     "      21.00     31.00  41.00   0.00   0.00  0.00\n",
                     "");
        replace_once(s, "   20    !Number of refined parameters", rt_i5(20 - 3 + n) + "    !Number of refined parameters");
        return s;
    }
    static std::string rt_i3(int v) {
        const std::string t = std::to_string(v);
        return std::string(3 - t.size(), ' ') + t;
    }
    static std::string rt_i4(int v) {
        const std::string t = std::to_string(v);
        return std::string(4 - t.size(), ' ') + t;
    }
    static std::string rt_i5(int v) {
        const std::string t = std::to_string(v);
        return std::string(5 - t.size(), ' ') + t;
    }
    // The point lines of the profile file: 2theta, Yobs, Ycal, difference, background.
    std::vector<std::vector<double>> profile_points(const std::string& name) const {
        std::vector<std::vector<double>> out;
        const auto lines = lines_of(file(name));
        for (std::size_t i = 5; i < lines.size(); ++i) {
            const auto v = numbers_of(lines[i]);
            if (v.size() != 5) break;
            out.push_back(v);
        }
        return out;
    }
    // Heights of the background points of the rewritten control file.
    std::vector<double> heights(const std::string& name, int n) const {
        std::vector<double> out;
        const auto lines = lines_of(file(name));
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find("Background  for Pattern#") != std::string::npos)
                for (int k = 1; k <= n && i + k < lines.size(); ++k) out.push_back(numbers_of(lines[i + k]).at(1));
        return out;
    }
};

TEST_F(BackgroundPointsRunTest, SixtyRefinedPointsEachGetTheirDerivativeAndRefine) {
    copy("garnet.raw");
    write("garnet.pcr", garnet_with_points(60, 40.0f));
    ASSERT_EQ(run({"garnet", "garnet.raw"}), 0) << screen_;
    EXPECT_EQ(screen_.find("Singular"), std::string::npos) << screen_;
    ASSERT_NE(screen_.find("Convergence reached"), std::string::npos) << screen_;
    const auto h = heights("garnet.pcr", 60);
    ASSERT_EQ(h.size(), 60u);
    // Every height left its start, the points past the 26th as well.
    for (int k = 0; k < 60; ++k) EXPECT_GT(std::fabs(h[static_cast<std::size_t>(k)] - 40.0), 30.0) << "point " << k + 1;
    // Sixty points follow the background better than the polynomial of the bundled file
    // (Rwp 5.12, chi2 3.69).
    bool found = false;
    for (const std::string& l : lines_of(file("garnet.sum")))
        if (l.rfind(" => Rp:", 0) == 0) {
            const auto v = numbers_of(l.substr(7));
            ASSERT_GE(v.size(), 4u) << l;
            EXPECT_LT(v[1], 4.5) << l;
            EXPECT_LT(v[3], 2.6) << l;
            found = true;
            break;
        }
    EXPECT_TRUE(found);
}

TEST_F(BackgroundPointsRunTest, TheLastPointTakesTheBackgroundOfThePointBeforeIt) {
    // No cycle: the background of the set-up; ten cycles: the one the cycles refine.
    for (const int ncy : {0, 10}) {
        copy("garnet.raw");
        write("garnet.pcr", garnet_with_points(6, 180.0f, ncy));
        ASSERT_EQ(run({"garnet", "garnet.raw"}), 0) << screen_;
        const auto points = profile_points("garnet.prf");
        ASSERT_GT(points.size(), 2600u) << ncy;
        const auto& last = points.back();
        const auto& before = points[points.size() - 2];
        EXPECT_NEAR(last[0], 157.9, 1e-3);
        // The background column, and a calculated profile that does not drop to the
        // peaks alone at the last point.
        EXPECT_EQ(last[4], before[4]) << ncy;
        EXPECT_GT(last[2], 0.5 * before[2]) << ncy;
    }
}

// Natural cubic spline through (x, y) evaluated at t, in double precision.
double natural_spline(const std::vector<double>& x, const std::vector<double>& y, double t) {
    const std::size_t n = x.size();
    std::vector<double> y2(n, 0.0), u(n, 0.0);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const double p = sig * y2[i - 1] + 2.0;
        y2[i] = (sig - 1.0) / p;
        u[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        u[i] = (6.0 * u[i] / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
    }
    y2[n - 1] = 0.0;
    for (std::size_t k = n - 1; k-- > 0;) y2[k] = y2[k] * y2[k + 1] + u[k];
    std::size_t lo = 0;
    while (lo + 2 < n && t > x[lo + 1]) ++lo;
    const double h = x[lo + 1] - x[lo], a = (x[lo + 1] - t) / h, b = (t - x[lo]) / h;
    return a * y[lo] + b * y[lo + 1] + ((a * a * a - a) * y2[lo] + (b * b * b - b) * y2[lo + 1]) * h * h / 6.0;
}

// Seven points given with a negative sign (Nba = -7): the set-up interpolates them by a
// natural cubic spline closed by a node at Thmax, and the points before the first node
// take its height. The heights lie on a parabola, where a spline and straight lines differ.
TEST_F(BackgroundPointsRunTest, NegativeCountInterpolatesThePointsByACubicSpline) {
    copy("garnet.raw");
    std::string s = example("garnet.pcr");
    replace_once(s, "   1   7   1   0   0", "   1   7   1  -7   0");
    std::vector<double> x, y;
    std::string points = "!  Background points: 2Theta  Intensity  Code\n";
    for (int k = 0; k < 7; ++k) {
        x.push_back(30.0 + 20.0 * k);
        y.push_back(100.0 + 0.02 * (x.back() - 90.0) * (x.back() - 90.0));
        char line[64];
        std::snprintf(line, sizeof line, "%10.3f %10.2f %8.2f\n", x.back(), y.back(), 0.0);
        points += line;
    }
    replace_once(s, " 20  0.10  1.00  1.00  1.00  1.00     24.0000   0.050000   157.9000   0.000   0.000\n",
                 "  0  0.10  1.00  1.00  1.00  1.00     24.0000   0.050000   157.9000   0.000   0.000\n" + points);
    replace_once(s,
                 "!   Background coefficients/codes (polynomial of 6th degree)\n"
                 "     150.00      0.0    0.0    0.0    0.0   0.0\n"
                 "      21.00     31.00  41.00   0.00   0.00  0.00\n",
                 "");
    // The numbers 2..4 of the polynomial go to X, Y and D_L (the heights of a spline
    // background take no derivatives: it is not rebuilt in the cycles).
    replace_once(s, "     91.000    101.000    111.000      0.000      0.000",
                 "     91.000    101.000    111.000     21.000     31.000");
    replace_once(s, "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n!  2Th1",
                 "     0.00     0.00     0.00     0.00     0.00     0.00     0.00    41.00\n!  2Th1");
    write("garnet.pcr", s);
    ASSERT_EQ(run({"garnet", "garnet.raw"}), 0) << screen_;
    EXPECT_NE(file("garnet.out").find(" => Background interpolated by cubic splines between the    7 points given"),
              std::string::npos);
    x.push_back(157.9);
    y.push_back(y.back());
    const auto prf = profile_points("garnet.prf");
    ASSERT_GT(prf.size(), 2600u);
    // The first point has no peak: its calculated intensity is the first height. The
    // background column of the profile file is shifted by a constant for the plot.
    EXPECT_NEAR(prf.front()[2], y.front(), 0.1);
    const double shift = prf.front()[4] - y.front();
    for (const auto& v : prf) {
        const double expected = v[0] <= 30.0 + 1e-4 ? y.front() : natural_spline(x, y, v[0]);
        ASSERT_NEAR(v[4] - shift, expected, 0.02 + 1e-4 * expected) << "2theta " << v[0];
    }
    // Between the nodes the spline follows the parabola more closely than a chord would.
    EXPECT_LT(natural_spline(x, y, 100.0), 104.0 - 1.0);  // the chord from 90 to 110 gives 104
}

}  // namespace
