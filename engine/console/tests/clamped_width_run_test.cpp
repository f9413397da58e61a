// A refinement whose Gaussian widths go negative at some angles for the first cycles:
// the clamped widths give no derivatives by U, V and W, and the run recovers.
#include <gtest/gtest.h>

#include <string>

#include "korvcon_run.h"

namespace {

using namespace korvcon_run;

class ClampedWidthRunTest : public Fixture {};

TEST_F(ClampedWidthRunTest, GarnetStartedWithNegativeWidthsConvergesToItsFit) {
    copy("garnet.raw");
    std::string pcr = example("garnet.pcr");
    // W of 0.12 instead of 0.317: U tan^2 + V tan + W is negative from 44 to 129 deg.
    // (From W 0.1 the first cycles' shifts are so large that whether the run finds its
    // way back turns on the rounding of the sums; from 0.08 it never does.)
    replace_once(pcr, "0.143400  -0.357900   0.317300", "0.143400  -0.357900   0.120000");
    write("garnet.pcr", pcr);
    ASSERT_EQ(run({"garnet", "garnet.raw"}), 0) << screen_;
    EXPECT_NE(screen_.find("W A R N I N G: negative GAUSSIAN FWHM"), std::string::npos) << screen_;
    ASSERT_NE(screen_.find("Convergence reached"), std::string::npos) << screen_;
    EXPECT_EQ(screen_.find("DIVERGENCE"), std::string::npos);
    // The fit of the bundled start: Rwp 5.12 (chi2 3.69).
    for (const std::string& l : lines_of(file("garnet.sum")))
        if (l.rfind(" => Rp:", 0) == 0) {
            const auto v = numbers_of(l.substr(7));
            ASSERT_GE(v.size(), 4u) << l;
            EXPECT_NEAR(v[1], 5.12, 0.05) << l;
            EXPECT_NEAR(v[3], 3.69, 0.05) << l;
            break;
        }
}

}  // namespace
