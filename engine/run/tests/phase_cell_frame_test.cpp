// The cell that every cycle rebuilds from the refined metric keeps the Cartesian frame
// of the run set-up (x along a): rigid-body groups and moments given by angles are
// placed in that frame, so a change of frame between cycles would turn them.
#include <gtest/gtest.h>

#include <cmath>

#include "cell/cell_type.h"
#include "run/cycle_calculations.h"
#include "state/phase_records.h"
#include "state/run_flags.h"

namespace korvane {
namespace {

TEST(PhaseCellFrame, CyclesRebuildTheCellInTheFrameOfTheSetUp) {
    Reset_Phase_Records();
    Reset_Run_Flags();
    Run_Flags.Nph = 1;
    Run_Flags.NPATT = 1;
    const odx::Vec3 lengths{7.3f, 9.1f, 8.4f}, angles{92.0f, 101.5f, 87.0f};
    odx::Cell_Type setup;
    odx::Define_Cell(lengths, angles, setup, 'A');
    Phase_Records[0].Cell = setup;
    auto& v = Phase_Pattern_Parameters[0][0].Value;
    const auto& g = setup.GR;
    const float metric[6] = {g[0][0], g[1][1], g[2][2], 2.0f * g[1][2], 2.0f * g[0][2], 2.0f * g[0][1]};
    for (int m = 0; m < 6; ++m) v[static_cast<std::size_t>(5 + m)] = metric[m];
    Refresh_Phase_Cells();
    const odx::Cell_Type& cell = Phase_Records[0].Cell;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(cell.Cr_Orth_cel[i][j], setup.Cr_Orth_cel[i][j], 2e-4f) << i << j;
            EXPECT_NEAR(cell.Orth_Cr_cel[i][j], setup.Orth_Cr_cel[i][j], 2e-5f) << i << j;
        }
    // x along a: the first column of the crystal-to-Cartesian matrix is (a, 0, 0).
    EXPECT_NEAR(cell.Cr_Orth_cel[1][0], 0.0f, 1e-5f);
    EXPECT_NEAR(cell.Cr_Orth_cel[2][0], 0.0f, 1e-5f);
    Reset_Phase_Records();
    Reset_Run_Flags();
}

}  // namespace
}  // namespace korvane
