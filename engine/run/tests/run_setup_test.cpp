#include "run/run_setup.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(AnodeIndex, WavelengthsChooseTheAnodeOfTheAnomalousTerms) {
    struct Case {
        float lambda;
        int anode;
    };
    // A wavelength counts 0.1 A longer against the K-alpha-1 lines of Cr, Fe, Cu, Mo.
    for (const Case& c : {Case{2.28970f, 1}, Case{2.2f, 1}, Case{1.93597f, 2}, Case{1.5406f, 3}, Case{1.45f, 3},
                          Case{1.43f, 4}, Case{0.70926f, 4}, Case{0.62f, 4}, Case{0.60f, 5}, Case{0.5594f, 5}})
        EXPECT_EQ(Anode_Index(c.lambda), c.anode) << c.lambda;
}

}  // namespace
}  // namespace korvane
