// Profile code 8: the peak shape tabulated in the pattern's shape file. A table of the
// normalised Gaussian, P(z) = 2 sqrt(ln2/pi) exp(-4 ln2 z^2) at z = Delta/H, must give the
// pattern of the pseudo-Voigt profile held at eta = 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "korvcon_run.h"

namespace {

using namespace korvcon_run;

class NumericalProfileRunTest : public Fixture {
protected:
    // Garnet after one cycle, with the profile code npr on the pattern and phase lines and
    // the pseudo-Voigt mixing held at 0 (Shape1 0, X 0).
    std::string control_file(int npr) const {
        std::string pcr = example("garnet.pcr");
        replace_once(pcr, "\n 20  0.10  1.00", "\n  0  0.10  1.00");
        replace_once(pcr, "0.317300   0.057296   0.010938", "0.317300   0.000000   0.000000");
        replace_once(pcr, "\n   1   7   1   0", "\n   1   " + std::to_string(npr) + "   1   0");
        replace_once(pcr, "     0   7   0\n", "     0   " + std::to_string(npr) + "   0\n");
        return pcr;
    }
    // Calculated and background counts of the .prf file, point by point.
    std::vector<std::pair<double, double>> calculated() const {
        std::vector<std::pair<double, double>> out;
        const auto lines = lines_of(file("garnet.prf"));
        for (std::size_t i = 4; i < lines.size(); ++i) {
            const auto v = numbers_of(lines[i]);
            if (v.size() >= 5) out.emplace_back(v[2], v[4]);
        }
        return out;
    }
};

TEST_F(NumericalProfileRunTest, TabulatedGaussianGivesThePseudoVoigtGaussianPattern) {
    copy("garnet.raw");
    write("garnet.pcr", control_file(5));
    ASSERT_EQ(run({"garnet", "garnet.raw"}), 0) << screen_;
    const auto pv = calculated();
    ASSERT_GT(pv.size(), 2000u);

    const double ag = 2.0 * std::sqrt(std::log(2.0) / std::acos(-1.0));
    std::ostringstream shp;
    shp << "Gaussian of unit width\n149 1\n90.0\n";
    for (int b = 0; b < 149; ++b) {
        const double z = -3.0 + 6.0 * b / 148.0;
        char line[64];
        std::snprintf(line, sizeof line, "%.6f %.7f 0.0\n", z, ag * std::exp(-4.0 * std::log(2.0) * z * z));
        shp << line;
    }
    write("garnet.shp", shp.str());
    write("garnet.pcr", control_file(8));
    ASSERT_EQ(run({"garnet", "garnet.raw"}), 0) << screen_;
    EXPECT_NE(file("garnet.out").find(" => Numerical profile provided by user in file GLOBAL.SHP"), std::string::npos);
    const auto num = calculated();
    ASSERT_EQ(num.size(), pv.size());

    double peak = 0.0, worst = 0.0;
    for (std::size_t i = 0; i < pv.size(); ++i) {
        peak = std::max(peak, pv[i].first - pv[i].second);
        worst = std::max(worst, std::fabs(num[i].first - pv[i].first));
    }
    ASSERT_GT(peak, 1000.0);
    // Linear interpolation of the table at steps of 0.04 in z: about 0.1 % of a peak.
    EXPECT_LT(worst, 0.005 * peak) << "largest difference " << worst << " of a peak of " << peak;
}

}  // namespace
