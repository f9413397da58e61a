// The SHELX-like point weights of a powder pattern (Iwg 3): the coefficients of its
// WGHT line weight the points of the refinement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvcon_run.h"

namespace {

using namespace korvcon_run;

class PointWeightsRunTest : public Fixture {
protected:
    // The Rwp and chi2 line of the summary and the refined cell.
    std::string fit_lines() const {
        std::string out;
        for (const std::string& l : lines_of(file("garnet.sum")))
            if (l.rfind(" => Rp:", 0) == 0 || l.find("Cell parameters") != std::string::npos) out += l + "\n";
        const auto lines = lines_of(file("garnet.pcr"));
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].find("!     a          b         c") != std::string::npos) out += lines[i + 1] + "\n";
        return out;
    }
};

TEST_F(PointWeightsRunTest, WghtCoefficientsChangeTheRefinementAndTheDefaultsDoNot) {
    copy("garnet.raw");
    const std::string plain = example("garnet.pcr");
    write("garnet.pcr", plain);
    ASSERT_EQ(run({"garnet", "garnet.raw"}), 0) << screen_;
    const std::string unit = fit_lines();
    ASSERT_FALSE(unit.empty());

    // Iwg 3 with a = 0.05 and P = (yobs + ycal)/2: w = 1/(variance + (a P)^2).
    std::string weighted = plain;
    replace_once(weighted, "   1   7   1   0   0   0   0   0   0   0   1   0   0   0   0   0   0   0   0\n",
                 "   1   7   1   0   0   0   0   0   3   0   1   0   0   0   0   0   0   0   0\n"
                 "WGHT   0.05   0.0   0.0   0.0   0.0   0.5   fixed\n");
    write("garnet.pcr", weighted);
    ASSERT_EQ(run({"garnet", "garnet.raw"}), 0) << screen_;
    const std::string shelx = fit_lines();
    EXPECT_NE(shelx, unit);
    // All coefficients 0: the weights are those of the variances alone.
    std::string zero = plain;
    replace_once(zero, "   1   7   1   0   0   0   0   0   0   0   1   0   0   0   0   0   0   0   0\n",
                 "   1   7   1   0   0   0   0   0   3   0   1   0   0   0   0   0   0   0   0\n"
                 "WGHT   0.0   0.0   0.0   0.0   0.0   0.0   fixed\n");
    write("garnet.pcr", zero);
    ASSERT_EQ(run({"garnet", "garnet.raw"}), 0) << screen_;
    EXPECT_EQ(fit_lines(), unit);
}

}  // namespace
