// Grid sizes of the spin-density synthesis and the map of one magnetic reflection.
#include "report/spin_density_map.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "final_run_fixture.h"
#include "test_support/cells_and_groups.h"

namespace korvane {
namespace {

TEST(SpinDensityMap, GridSizesArePowersOfTwoHoldingTheLargestIndex) {
    struct Case {
        float L, step;
        int hmax, n;
    };
    const Case cases[] = {
        {10.0f, 0.2f, 5, 64},    // 50 points raised to 64
        {10.0f, 0.2f, 40, 128},  // at least 81 points
        {1.0f, 0.2f, 0, 8},      // never below 8
        {12.8f, 0.2f, 3, 64},
    };
    for (const Case& c : cases) EXPECT_EQ(Spin_Density_Grid_Size(c.L, c.step, c.hmax), c.n) << c.L << " " << c.hmax;
}

TEST(SpinDensityMap, OneReflectionGivesACosineWaveAlongItsAxis) {
    final_test::Final_Run run;
    Phase_Records[0].Cell = odx_test::cubic_cell(4.0f);
    Phase_Records[0].Space_Group = odx_test::space_group("P 1");
    Phase_Records[0].NN_GRID = {8, 8, 8};
    MaxREFLX = 4000;
    // Only (1 0 0) carries a (real) structure factor.
    const Spin_Density_SF_Function sf = [](int, int, int, int, int, int, float h, float k, float l, float) {
        return (std::abs(h) == 1.0f && k == 0.0f && l == 0.0f) ? std::complex<float>(64.0f, 0.0f)
                                                                : std::complex<float>(0.0f, 0.0f);
    };
    Spin_Density_Grid g;
    ASSERT_TRUE(Compute_Spin_Density(1, 1, 0, 1, sf, g));
    ASSERT_GE(g.N1, 8);
    ASSERT_EQ(g.Rho.size(), static_cast<std::size_t>(g.N1) * g.N2 * g.N3);
    auto at = [&](int i, int j, int k) { return g.Rho[static_cast<std::size_t>(i + g.N1 * (j + g.N2 * k))]; };
    const float top = at(0, 0, 0);
    EXPECT_GT(top, 0.0f);
    EXPECT_NEAR(at(g.N1 / 2, 0, 0), -top, 1e-4f * std::fabs(top));
    EXPECT_NEAR(at(g.N1 / 4, 0, 0), 0.0f, 1e-4f * std::fabs(top));
    EXPECT_NEAR(at(0, 3, 5), top, 1e-4f * std::fabs(top));  // constant across the wave
}

TEST(SpinDensityMap, GridStepFromTheAxesGivenPoints) {
    // A thin cell (2 x 40 x 40 A) and a short list, so that the step, not the indices,
    // sets the sizes along a and c (the short list holds high k). An axis given 0 points
    // takes no part in the step.
    struct Case {
        std::array<int, 3> grid;
        int n1, n3;
    };
    const Case cases[] = {
        {{0, 10, 10}, 8, 16},  // step 4: not the 2 A of the a axis
        {{0, 0, 10}, 8, 16},
        {{5, 0, 0}, 8, 128},   // step 0.4
        {{0, 0, 0}, 16, 256},  // default 0.2 A
    };
    for (const Case& c : cases) {
        final_test::Final_Run run;
        Phase_Records[0].Cell = odx_test::cell_of(2.0f, 40.0f, 40.0f, 90.0f, 90.0f, 90.0f);
        Phase_Records[0].Space_Group = odx_test::space_group("P 1");
        Phase_Records[0].NN_GRID = c.grid;
        MaxREFLX = 4;
        Spin_Density_Grid g;
        ASSERT_TRUE(Compute_Spin_Density(1, 1, 0, 1, {}, g));
        EXPECT_EQ(g.N1, c.n1) << c.grid[0] << " " << c.grid[1] << " " << c.grid[2];
        EXPECT_EQ(g.N3, c.n3) << c.grid[0] << " " << c.grid[1] << " " << c.grid[2];
    }
}

TEST(SpinDensityMap, FileWithTheTitleEvenForAZeroMap) {
    final_test::Final_Run run;
    Phase_Records[0].Cell = odx_test::cubic_cell(4.0f);
    Phase_Records[0].Space_Group = odx_test::space_group("P 1");
    MaxREFLX = 4000;
    EXPECT_TRUE(Write_Spin_Density_Map(1, 1, 0, 1, {}));
    EXPECT_TRUE(std::filesystem::exists("t_dens.pgrid"));
}

}  // namespace
}  // namespace korvane
