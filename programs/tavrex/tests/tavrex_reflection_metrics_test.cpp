// The 2theta of a sin(theta)/lambda value in the generated reflection list, and its trace.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/format.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

TEST(ReflectionMetrics, TwoThetaOfEachListedReflectionIsTraced) {
    auto r = run_keywords("&DEBUG_2\nCELL 5 5 5 90 90 90\nWAVE 1.5406\nSPGR P 1\nGEN_HKL 2THETA_min=10 2THETA_max=25 OUT\n");
    // d = 5 A: 2theta = 2 arcsin(1.5406 / 10), in double precision here.
    const double two_theta = 2.0 * std::asin(0.15406) * 180.0 / 3.141592653589793;
    const std::string row = "     1   -1   0   0     1       0.10000     1.25664     5.00000" +
                            rt::format("(8X,F7.3)", static_cast<float>(two_theta));
    EXPECT_GE(find_line(r.log, row), 0) << row;
    auto d = odx_test::file_lines("tavrex_debug.txt");
    EXPECT_EQ(count_prefix(d, " . debug_level 2 :  routine = CALCUL_2THETA"), 6);  // the six reflections
}

}  // namespace
