// Peak search: neighbour test, position fit, symmetry reduction and the count.
#include <gtest/gtest.h>

#include <cmath>

#include "maps/peak_search.h"
#include "spacegroups/set_spacegroup.h"
#include "test_support/cells_and_groups.h"

namespace odx {
namespace {

// Adds a Gaussian of height h and width s (grid steps) at fractional c, periodic.
void add_gaussian(Density_Grid& g, const Vec3& c, float h, float s) {
    // Grid indices run from 1, so index i sits at the fraction (i - 1) / nx and index 1 is the
    // cell origin.
    for (int k = 1; k <= g.nz; ++k)
        for (int j = 1; j <= g.ny; ++j)
            for (int i = 1; i <= g.nx; ++i) {
                const int idx[3] = {i, j, k};
                const int n[3] = {g.nx, g.ny, g.nz};
                float r2 = 0.0f;
                for (int a = 0; a < 3; ++a) {
                    float d = static_cast<float>(idx[a] - 1) / static_cast<float>(n[a]) - c[a];
                    // Taking off the nearest integer picks the closest periodic image: from 0.95
                    // to a centre at 0.0, d is 0.95 and becomes -0.05, so a Gaussian near a face
                    // also fills the opposite one.
                    d -= std::round(d);
                    // Back to grid steps, the unit of s; on a grid with unequal divisions the
                    // width is then the same number of steps on each axis.
                    d *= static_cast<float>(n[a]);
                    r2 += d * d;
                }
                // Adds to what is there, so repeated calls build a map of several peaks whose
                // tails overlap.
                g(i, j, k) += h * std::exp(-r2 / (2.0f * s * s));
            }
}

TEST(FitPeakPosition, RecoversOffGridCentreAndDropsLargeShifts) {
    Density_Grid rho(20, 20, 20);
    // On 20 points the centre lies 4.25, 10 and 9.75 steps from the origin, a quarter step off the
    // grid point on the first and third axes and on it for the second.
    add_gaussian(rho, {0.2125f, 0.5f, 0.4875f}, 1.0f, 1.5f);
    Integer_Grid g(20, 20, 20);
    // The fit takes integers, so the density is scaled by 1000 first. The point nearest the centre
    // has r2 = 0.125 and is stored as about 973, which leaves enough digits to recover a quarter
    // step.
    for (std::size_t p = 0; p < g.G.size(); ++p) g.G[p] = static_cast<int>(std::lround(rho.Rho[p] * 1000.0f));
    // Grid point nearest the centre: (5, 11, 11) at (0.2, 0.5, 0.5).
    const Vec3 x = Fit_Peak_Position(g, 5, 11, 11);
    EXPECT_NEAR(x[0], 0.2125f, 0.003f);
    EXPECT_NEAR(x[1], 0.5f, 0.003f);
    EXPECT_NEAR(x[2], 0.4875f, 0.003f);
    // Two and a quarter steps down the flank: the shift is dropped on every axis.
    const Vec3 flank = Fit_Peak_Position(g, 3, 12, 11);
    // What is left is (index - 1) / 20 for the indices 3, 12 and 11.
    EXPECT_NEAR(flank[0], 2.0f / 20.0f, 1e-5f);
    EXPECT_NEAR(flank[1], 11.0f / 20.0f, 1e-5f);
    EXPECT_NEAR(flank[2], 10.0f / 20.0f, 1e-5f);
    // A flat grid has a singular fit: the grid point itself.
    Integer_Grid flat(4, 4, 4);
    flat.G.assign(64, 7);
    const Vec3 f = Fit_Peak_Position(flat, 2, 3, 4);
    EXPECT_FLOAT_EQ(f[0], 0.25f);
    EXPECT_FLOAT_EQ(f[1], 0.5f);
    EXPECT_FLOAT_EQ(f[2], 0.75f);
}

TEST(FitPeakPosition, CoordinateNearOneSnapsToZero) {
    // Peak centred at -0.0005 of the cell (0.9995) on a 20-point axis.
    Density_Grid rho(20, 20, 20);
    add_gaussian(rho, {0.9995f, 0.5f, 0.5f}, 1.0f, 1.5f);
    Integer_Grid g(20, 20, 20);
    for (std::size_t p = 0; p < g.G.size(); ++p) g.G[p] = static_cast<int>(std::lround(rho.Rho[p] * 1000.0f));
    // Index 1 is the coordinate 0. The centre is only 0.01 step below it, reached through the
    // periodic wrap.
    const Vec3 x = Fit_Peak_Position(g, 1, 11, 11);
    // The comparison is exact: neither 0.9995 nor a tiny negative number would pass.
    EXPECT_EQ(x[0], 0.0f);
}

TEST(SearchDensityPeaks, PlateauGivesOnePeakAtTheSmallerIndex) {
    Density_Grid rho(10, 10, 10, 0.1f);
    // Two equal neighbours along the first axis: a test that wanted a strict maximum on both sides
    // would find no peak, and one that accepted ties on both sides would find two.
    rho(4, 5, 5) = 5.0f;
    rho(5, 5, 5) = 5.0f;
    const Space_Group_Type p1 = odx_test::space_group("P 1");
    // The count goes in as the number of peaks wanted and comes back as the number found, so it
    // has to be set again before each search.
    int count = 5;
    std::vector<Peak_Entry> peaks(5);
    Search_Density_Peaks(rho, p1, odx_test::cubic_cell(20.0f), count, peaks);
    ASSERT_EQ(count, 1);
    // Grid point i = 4; the fit pulls it toward its equal neighbour, not past the middle.
    EXPECT_GT(peaks[0][0], 0.3f);
    // The equal points lie at 0.3 and 0.4, so 0.35 is the middle between them.
    EXPECT_LE(peaks[0][0], 0.35f);
    EXPECT_NEAR(peaks[0][1], 0.4f, 1e-5f);
    // The height is exactly the value at the grid point, although the position beside it is
    // fitted.
    EXPECT_EQ(peaks[0][3], 5.0f);
    EXPECT_FALSE(Density_Map_Error_Flag);
}

TEST(SearchDensityPeaks, CornerNeighbourDoesNotCount) {
    Density_Grid rho(10, 10, 10, 0.0f);
    // The two points differ by one step on all three axes. If such corner points were compared,
    // the 9 would suppress the 4 and the count would be 1.
    rho(5, 5, 5) = 4.0f;
    rho(6, 6, 6) = 9.0f;  // corner neighbour, higher
    const Space_Group_Type p1 = odx_test::space_group("P 1");
    int count = 5;
    std::vector<Peak_Entry> peaks(5);
    Search_Density_Peaks(rho, p1, odx_test::cubic_cell(10.0f), count, peaks);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(peaks[0][3], 9.0f);  // higher band first
    EXPECT_EQ(peaks[1][3], 4.0f);
}

TEST(SearchDensityPeaks, NegativeMapNeedsAbsoluteOption) {
    Density_Grid rho(10, 10, 10, 0.0f);
    add_gaussian(rho, {0.3f, 0.3f, 0.3f}, -2.0f, 1.0f);
    add_gaussian(rho, {0.7f, 0.6f, 0.2f}, -1.0f, 1.0f);
    const Space_Group_Type p1 = odx_test::space_group("P 1");
    const Cell_Type cell = odx_test::cubic_cell(10.0f);
    int count = 4;
    std::vector<Peak_Entry> peaks(4);
    Search_Density_Peaks(rho, p1, cell, count, peaks);
    // Without the last argument the wells give no peaks, and the flat, nearly zero region around
    // them gives none either.
    EXPECT_EQ(count, 0);
    count = 4;
    // With absolute values asked for, the wells are ranked by depth, -2 before -1, but the stored
    // heights keep their sign.
    Search_Density_Peaks(rho, p1, cell, count, peaks, true);
    ASSERT_EQ(count, 2);
    EXPECT_NEAR(peaks[0][0], 0.3f, 1e-3f);
    EXPECT_LT(peaks[0][3], -1.9f);
    EXPECT_NEAR(peaks[1][1], 0.6f, 1e-3f);
    EXPECT_LT(peaks[1][3], -0.9f);
}

TEST(SearchDensityPeaks, CountLimitsListAndRestStaysZero) {
    Density_Grid rho(12, 12, 12, 0.0f);
    const Vec3 centres[5] = {{0.25f, 0.25f, 0.25f}, {0.75f, 0.25f, 0.25f}, {0.25f, 0.75f, 0.25f},
                             {0.25f, 0.25f, 0.75f}, {0.75f, 0.75f, 0.75f}};
    // The heights rise with the index, 1.0, 1.2, 1.4, 1.6 and 1.8, so the order of the result
    // differs from the order of insertion.
    for (int p = 0; p < 5; ++p) add_gaussian(rho, centres[p], 1.0f + 0.2f * static_cast<float>(p), 0.8f);
    const Space_Group_Type p1 = odx_test::space_group("P 1");
    int count = 3;
    // The nines show whether the entries beyond the count are really cleared.
    std::vector<Peak_Entry> peaks(5, Peak_Entry{9, 9, 9, 9});
    Search_Density_Peaks(rho, p1, odx_test::cubic_cell(12.0f), count, peaks);
    ASSERT_EQ(count, 3);
    // Highest three in order of height bands: 5th, 4th, 3rd centres.
    EXPECT_NEAR(peaks[0][0], 0.75f, 1e-3f);
    EXPECT_NEAR(peaks[0][2], 0.75f, 1e-3f);
    EXPECT_NEAR(peaks[1][2], 0.75f, 1e-3f);
    EXPECT_NEAR(peaks[2][1], 0.75f, 1e-3f);
    for (int p = 3; p < 5; ++p)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(peaks[p][c], 0.0f);
}

TEST(SearchDensityPeaks, AllZeroMapAndZeroRequest) {
    Density_Grid rho(6, 6, 6, 0.0f);
    const Space_Group_Type p1 = odx_test::space_group("P 1");
    int count = 2;
    std::vector<Peak_Entry> peaks(2, Peak_Entry{1, 1, 1, 1});
    Search_Density_Peaks(rho, p1, odx_test::cubic_cell(6.0f), count, peaks);
    EXPECT_EQ(count, 0);
    for (const auto& p : peaks)
        for (float v : p) EXPECT_EQ(v, 0.0f);
    Density_Grid one(6, 6, 6, 0.0f);
    one(3, 3, 3) = 1.0f;
    // The map has a clear maximum at (3, 3, 3), so the zero count comes from the request and not
    // from the density.
    count = 0;
    Search_Density_Peaks(one, p1, odx_test::cubic_cell(6.0f), count, peaks);
    EXPECT_EQ(count, 0);
}

TEST(SearchDensityPeaks, EquivalentMaximaListedOnce) {
    // Under -1 the maxima at x and -x are one peak.
    Density_Grid rho(12, 12, 12, 0.0f);
    // Inversion takes (1/4, 1/3, 1/2) to (3/4, 2/3, 1/2), the second centre, so both Gaussians
    // describe one site.
    add_gaussian(rho, {0.25f, 1.0f / 3.0f, 0.5f}, 1.0f, 0.8f);
    add_gaussian(rho, {0.75f, 2.0f / 3.0f, 0.5f}, 1.0f, 0.8f);
    const Space_Group_Type pm1 = odx_test::space_group("P -1");
    int count = 4;
    std::vector<Peak_Entry> peaks(4);
    Search_Density_Peaks(rho, pm1, odx_test::cubic_cell(12.0f), count, peaks);
    ASSERT_EQ(count, 1);
    for (int a = 0; a < 3; ++a) {
        // The surviving peak must be the equivalent that lies inside the asymmetric unit; only the
        // upper bound has a rounding margin.
        EXPECT_GE(peaks[0][a], pm1.R_Asym_Unit[a][0]);
        EXPECT_LE(peaks[0][a], pm1.R_Asym_Unit[a][1] + 1e-5f);
    }
}

TEST(AddPeakIfNew, DistancesCarryNoLatticeTranslation) {
    const Space_Group_Type p1 = odx_test::space_group("P 1");
    const Cell_Type cell = odx_test::cubic_cell(10.0f);
    // The list starts empty, so the call has to make room for each peak it accepts.
    std::vector<Peak_Entry> peaks;
    int count = 0;
    Add_Peak_If_New({0.01f, 0.5f, 0.5f, 3.0f}, p1, cell, count, peaks);
    // Across the cell face the two points are only 0.2 A apart, but their plain difference is 0.98
    // of the cell, or 9.8 A, so both are kept.
    Add_Peak_If_New({0.99f, 0.5f, 0.5f, 2.0f}, p1, cell, count, peaks);
    EXPECT_EQ(count, 2);
    Add_Peak_If_New({0.02f, 0.51f, 0.5f, 1.0f}, p1, cell, count, peaks);  // 0.14 A from the first
    EXPECT_EQ(count, 2);
    Add_Peak_If_New({0.5f, 0.5f, 0.5f, 1.0f}, p1, cell, count, peaks);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(peaks[2][3], 1.0f);
    // Coordinates are brought into [0, 1).
    Add_Peak_If_New({-0.25f, 1.25f, 0.0f, 1.0f}, p1, cell, count, peaks);
    ASSERT_EQ(count, 4);
    // -0.25 moves up by one cell to 0.75, and 1.25 moves down by one to 0.25.
    EXPECT_FLOAT_EQ(peaks[3][0], 0.75f);
    EXPECT_FLOAT_EQ(peaks[3][1], 0.25f);
}

}  // namespace
}  // namespace odx
