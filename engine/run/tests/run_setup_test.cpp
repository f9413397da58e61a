#include "run/run_setup.h"

#include <gtest/gtest.h>

#include <array>

#include "cell/cell_type.h"
#include "run/cycle_calculations.h"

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

// Reciprocal metric terms A..F of a cell as the control-file reader stores them.
std::array<float, 6> metric_of(const odx::Vec3& lengths, const odx::Vec3& angles) {
    odx::Cell_Type cell;
    odx::Define_Cell(lengths, angles, cell, 'A');
    const auto& g = cell.GR;
    return {g[0][0], g[1][1], g[2][2], 2.0f * g[1][2], 2.0f * g[0][2], 2.0f * g[0][1]};
}

TEST(CellFromMetric, GivesBackTheCellOfItsReciprocalMetric) {
    struct Case {
        odx::Vec3 lengths, angles;
    };
    for (const Case& c : {Case{{12.181739f, 12.181739f, 12.181739f}, {90.0f, 90.0f, 90.0f}},
                          Case{{9.371891f, 9.371891f, 6.885914f}, {90.0f, 90.0f, 120.0f}},
                          Case{{15.8489f, 5.5008f, 23.1175f}, {90.0f, 96.916f, 90.0f}},
                          Case{{5.1f, 6.2f, 7.3f}, {81.0f, 95.5f, 103.2f}}}) {
        const std::array<float, 6> cell = Cell_From_Metric(metric_of(c.lengths, c.angles));
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(cell[i], c.lengths[i], 2e-5f * c.lengths[i]) << i;
            EXPECT_NEAR(cell[3 + i], c.angles[i], 2e-3f) << i;
        }
    }
}

TEST(CellFromMetric, ANonPositiveMetricGivesNoCell) {
    EXPECT_EQ(Cell_From_Metric({0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f})[0], 0.0f);
    EXPECT_EQ(Cell_From_Metric({-0.01f, 0.01f, 0.01f, 0.0f, 0.0f, 0.0f})[0], 0.0f);
}

}  // namespace
}  // namespace korvane
