// Powder patterns whose abscissa is Q (Uni 3) or S = 1/d (Uni 4), through the built
// korvcon program: the set-up names the abscissa, the reflection list holds the
// positions in that abscissa, and the pattern is not calculated (the calculated
// profile is the background alone); the run ends normally.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "korvcon_run.h"

namespace {

using namespace korvcon_run;

struct Abscissa_Case {
    int uni;
    double first, step, last;
    const char* line;        // set-up line of the .out and .sum listings
    double position_111;     // 4 pi s or 2 s of CaF2 111
};

class AbscissaKindsTest : public Fixture {};

TEST_F(AbscissaKindsTest, QAndSPatternsAreListedInTheirAbscissaAndNotCalculated) {
    const double a = 5.4631, s111 = std::sqrt(3.0) / (2.0 * a);
    const Abscissa_Case cases[] = {
        {3, 1.5, 0.005, 7.5, " => Abcisa variable is Q in recipr. Angstr", 4.0 * M_PI * s111},
        {4, 0.25, 0.001, 1.2, " => Abcisa variable is S in recipr. Angstr", 2.0 * s111},
    };
    for (const Abscissa_Case& c : cases) {
        SCOPED_TRACE(c.uni);
        std::string pcr = fixture("caf2_microstructure.pcr");
        // Uni, the fixed-column profile file (Prf 1), and the range in the new abscissa.
        replace_once(pcr, "   1   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0",
                     "   1   7   1   0   0   0   0   0   0   0   0   0   0   0   0   " + std::to_string(c.uni) +
                         "   0   0   0");
        replace_once(pcr, "   3   0   1   0   1   0   0   0   0   0", "   3   0   1   0   1   0   0   0   0   1");
        std::ostringstream range;
        range.setf(std::ios::fixed);
        range.precision(4);
        range << "  " << c.first << "   " << c.step << "   " << c.last;
        replace_once(pcr, "     20.0000   0.050000   150.0000", range.str());
        write("q.pcr", pcr);
        std::ostringstream d;
        d << c.first << " " << c.step << " " << c.last << "\n";
        const int n = static_cast<int>((c.last - c.first) / c.step + 1.5);
        for (int i = 0; i < n; ++i) d << "100" << ((i + 1) % 10 == 0 ? "\n" : " ");
        write("flat.dat", d.str() + "\n");

        ASSERT_EQ(run({"q", "flat.dat"}), 0) << screen_;
        EXPECT_EQ(lines_of(screen_).back(), " => END") << screen_;
        EXPECT_NE(file("q.out").find(std::string(c.line) + "\n"), std::string::npos);
        EXPECT_NE(file("q.sum").find(std::string(c.line) + "\n"), std::string::npos);

        // Fixed-column profile file: title, two lines, the limits and Uni, wavelengths, the
        // reflection counts, then Yobs and Ycalc (8 per line), the codes and the positions.
        const auto prf = lines_of(file("q.prf"));
        ASSERT_GT(prf.size(), 6u);
        EXPECT_EQ(static_cast<int>(numbers_of(prf[2]).back()), c.uni);
        const auto counts = numbers_of(prf[4]);
        ASSERT_FALSE(counts.empty());
        const int nref = static_cast<int>(counts[0]);
        ASSERT_GT(nref, 5);
        std::vector<double> values;
        for (std::size_t i = 5; i < prf.size(); ++i)
            for (double v : numbers_of(prf[i])) values.push_back(v);
        ASSERT_GE(values.size(), static_cast<std::size_t>(2 * n + 2 * nref));
        for (int i = 0; i < n; ++i) EXPECT_EQ(values[static_cast<std::size_t>(n + i)], 50.0) << "point " << i;
        const std::vector<double> positions(values.begin() + 2 * n + nref, values.begin() + 2 * n + 2 * nref);
        EXPECT_NEAR(positions.front(), c.position_111, 1e-3);
        for (double x : positions) {
            EXPECT_GE(x, c.first - 1e-3);
            EXPECT_LE(x, c.last + 1e-3);
        }
    }
}

}  // namespace
