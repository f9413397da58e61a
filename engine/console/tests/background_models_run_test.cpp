// The garnet pattern with the background models whose coefficients the bundled files do
// not refine: Debye-like terms of an amorphous part, a background read from a file and
// seen through its scale, offset and shift, and an additional background profile.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "korvcon_run.h"

namespace {

using namespace korvcon_run;

constexpr const char* Polynomial_Block =
    "!   Background coefficients/codes (polynomial of 6th degree)\n"
    "     150.00      0.0    0.0    0.0    0.0   0.0\n"
    "      21.00     31.00  41.00   0.00   0.00  0.00\n";

class BackgroundModelsRunTest : public Fixture {
protected:
    // The garnet control file with its background code, ncy cycles and the polynomial
    // block replaced.
    static std::string garnet(const std::string& nba, int ncy, const std::string& block, int refined = 20,
                              const std::string& more = "   0") {
        std::string s = example("garnet.pcr");
        replace_once(s, "   1   7   1   0   0", "   1   7   1" + nba + "   0");
        char cycles[8];
        std::snprintf(cycles, sizeof cycles, "%3d", ncy);
        replace_once(s, " 20  0.10  1.00  1.00", std::string(cycles) + "  0.10  1.00  1.00");
        replace_once(s, "  0.0000   61.0  0.00000   71.0  0.00000   81.0 0.000000    0.00   0\n",
                     "  0.0000   61.0  0.00000   71.0  0.00000   81.0 0.000000    0.00" + more + "\n");
        replace_once(s, Polynomial_Block, block);
        char count[16];
        std::snprintf(count, sizeof count, "%5d", refined);
        replace_once(s, "   20    !Number of refined parameters", std::string(count) + "    !Number of refined parameters");
        return s;
    }
    // The point lines of the profile file (after its four header lines): 2theta, Yobs,
    // Ycal, difference, background.
    std::vector<std::vector<double>> profile_points(const std::string& name) const {
        std::vector<std::vector<double>> out;
        const auto lines = lines_of(file(name));
        for (std::size_t i = 4; i < lines.size(); ++i) {
            const auto v = numbers_of(lines[i]);
            if (v.size() != 5) break;
            out.push_back(v);
        }
        return out;
    }
    // Rwp of the first agreement line of the summary.
    double rwp(const std::string& name) const {
        for (const std::string& l : lines_of(file(name)))
            if (l.rfind(" => Rp:", 0) == 0) {
                const auto v = numbers_of(l.substr(7));
                if (v.size() >= 2) return v[1];
            }
        return -1.0;
    }
    // The first line of values after the comment line that contains title, in the
    // rewritten control file.
    std::vector<double> values_after(const std::string& name, const std::string& title) const {
        const auto lines = lines_of(file(name));
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].find(title) != std::string::npos) return numbers_of(lines[i + 1]);
        return {};
    }
};

// An amorphous part as one Debye-like term (height refined, distance 2.8 A): its
// height takes its derivative and refines (before, it had none: a singular matrix).
TEST_F(BackgroundModelsRunTest, DebyeLikeTermRefinesItsHeight) {
    copy("garnet.raw");
    const std::string block = std::string(Polynomial_Block) +
                              "!  Additional background coefficients/codes\n"
                              "      30.00      0.0    0.0    0.0    0.0   0.0\n"
                              "     211.00      0.0    0.0    0.0    0.0   0.0\n"
                              "       2.80      1.0    1.0    1.0    1.0   1.0\n"
                              "       0.00      0.0    0.0    0.0    0.0   0.0\n";
    write("garnet.pcr", garnet("  -1", 20, block, 21));
    ASSERT_EQ(run({"garnet", "garnet.raw"}), 0) << screen_;
    EXPECT_EQ(screen_.find("Singular"), std::string::npos) << screen_;
    const auto heights = values_after("garnet.pcr", "Additional background coefficients/codes");
    ASSERT_GE(heights.size(), 6u) << file("garnet.pcr");
    EXPECT_GT(std::fabs(heights[0] - 30.0), 0.5) << file("garnet.pcr");
}

// A background read from a file at half the refined background of the bundled run:
// the cycles see it through its refined scale (about 2 once refined), with offset and
// shift refined next to it; before, the points' residuals took the file unscaled and
// the scale refined against a constant term.
TEST_F(BackgroundModelsRunTest, FileBackgroundIsSeenThroughItsRefinedScale) {
    copy("garnet.raw");
    write("garnet.pcr", example("garnet.pcr"));
    ASSERT_EQ(run({"garnet", "garnet.raw"}), 0) << screen_;
    const double bundled_rwp = rwp("garnet.sum");
    const auto points = profile_points("garnet.prf");
    ASSERT_EQ(points.size(), 2679u);
    std::string bac = "Half the refined background of garnet\n";
    for (std::size_t i = 0; i < points.size(); ++i) {
        char v[24];
        std::snprintf(v, sizeof v, "%10.3f%s", 0.5 * points[i][4], i % 8 == 7 ? "\n" : "");
        bac += v;
    }
    write("garnet.bac", bac + "\n");
    const std::string block =
        "!   Background Tranf_coefficients/codes\n"
        "       1.00000       0.00000       0.00000       0.00000\n"
        "      21.00000      31.00000       0.00000      41.00000\n";
    write("garnet.pcr", garnet("   1", 20, block));
    ASSERT_EQ(run({"garnet", "garnet.raw"}), 0) << screen_;
    EXPECT_EQ(screen_.find("Singular"), std::string::npos) << screen_;
    // Scale, offset and shift trade against each other along a smooth background; the
    // background they give is the one of the bundled run, and so is the fit.
    const auto c = values_after("garnet.pcr", "Background Tranf_coefficients/codes");
    ASSERT_GE(c.size(), 4u) << file("garnet.pcr");
    EXPECT_GT(c[0], 1.7) << file("garnet.pcr");
    EXPECT_LT(c[0], 2.3) << file("garnet.pcr");
    const auto refit = profile_points("garnet.prf");
    ASSERT_EQ(refit.size(), points.size());
    for (std::size_t i = 100; i < refit.size(); i += 500) EXPECT_NEAR(refit[i][4], points[i][4], 3.0) << refit[i][0];
    EXPECT_NEAR(rwp("garnet.sum"), bundled_rwp, 0.15);
}

// An additional background profile, a broad hump: kept in the background of every
// cycle (before, the cycles' background dropped it after the set-up) and its scale
// refined (before, no derivative: a singular matrix).
TEST_F(BackgroundModelsRunTest, AdditionalProfileStaysInTheBackgroundAndRefines) {
    copy("garnet.raw");
    std::string bac = "A hump centred at 70 degrees\n";
    for (int i = 0; i < 2679; ++i) {
        const double x = 24.0 + 0.05 * i;
        char v[24];
        std::snprintf(v, sizeof v, "%10.4f%s", 100.0 * std::exp(-std::pow((x - 70.0) / 25.0, 2.0)), i % 8 == 7 ? "\n" : "");
        bac += v;
    }
    write("garnet_1.bac", bac + "\n");
    for (const bool refined : {false, true}) {
        const std::string block = std::string("!  Additional background profiles\n") +
                                  "   1    0.5000\n" + (refined ? "  211.00\n" : "    0.00\n") + Polynomial_Block;
        write("garnet.pcr", garnet("   0", 10, block, refined ? 21 : 20, "   2"));
        ASSERT_EQ(run({"garnet", "garnet.raw"}), 0) << screen_;
        EXPECT_EQ(screen_.find("Singular"), std::string::npos) << screen_;
        const auto points = profile_points("garnet.prf");
        ASSERT_GT(points.size(), 2600u);
        if (!refined) {
            // The polynomial of the bundled run is smooth: with the hump of 50 counts at
            // 70 degrees fixed in the background, the background at 70 degrees stands
            // about 50 counts above the mean of those 20 degrees to either side.
            const std::size_t at = static_cast<std::size_t>((70.0 - 24.0) / 0.05 + 0.5);
            const std::size_t lo = static_cast<std::size_t>((40.0 - 24.0) / 0.05 + 0.5);
            const std::size_t hi = static_cast<std::size_t>((100.0 - 24.0) / 0.05 + 0.5);
            const double bump = points[at][4] - 0.5 * (points[lo][4] + points[hi][4]);
            EXPECT_GT(bump, 25.0) << points[at][4] << " " << points[lo][4] << " " << points[hi][4];
        } else {
            const auto scale = values_after("garnet.pcr", "profiles contributing to background");
            ASSERT_GE(scale.size(), 2u) << file("garnet.pcr");
            EXPECT_GT(std::fabs(scale[1] - 0.5), 1.0e-3) << file("garnet.pcr");
        }
    }
}

}  // namespace
