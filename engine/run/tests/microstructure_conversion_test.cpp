// The micro-structure terms of a reflection in the cycles take the conversion constant of
// time-of-flight patterns with the resolution file's part (the effective Dtt1); energy
// patterns take it for the strain and the second global parameter for size and shift.
#include <gtest/gtest.h>

#include <array>

#include "run/cycle_calculations_internal.h"
#include "state/dimensions.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"

namespace korvane {
namespace {

struct Microstructure_Conversion : ::testing::Test {
    void SetUp() override {
        saved_maxreflx_ = MaxREFLX;
        MaxREFLX = 4;
        ASSERT_TRUE(Allocate_Array(IHKL, 4, MaxREFLX, 1));
        Run_Flags.NPATT = 1;
        Run_Flags.Nph = 1;
        Phase_Record& ph = Phase_Records[0];
        ph = Phase_Record{};
        // Strain: triclinic quartic form; size along c; shift by one hkl condition.
        ph.Str = 1;
        ph.Strain_Model = 1;
        ph.Size_Model = 1;
        ph.Size_Axis = {0.0f, 0.0f, 1.0f};
        ph.Size_Axis_Norm = 1.0f / 16.0f;
        ph.ModS = -10;
        ph.Shift_Conditions[0] = {0, 0, 1, 1, 0};
        ph.Pattern[0].Phase_Pattern_Cell = {4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f};
        auto& v = Phase_Pattern_Parameters[0][0].Value;
        v = {};
        v[5] = v[6] = v[7] = 1.0f / 16.0f;  // a = b = c = 4
        v[19] = 2.0f;                         // strain coefficient of l^4
        v[50] = 3.0f;                         // size along the axis
        v[63] = 0.5f;                         // shift of the condition
    }
    void TearDown() override {
        Release_Array(IHKL, 4);
        MaxREFLX = saved_maxreflx_;
        Phase_Records[0] = Phase_Record{};
        Pattern_Records[0] = Pattern_Record{};
        Phase_Pattern_Parameters[0][0] = Phase_Pattern_Slots{};
    }
    int saved_maxreflx_ = 0;
};

TEST_F(Microstructure_Conversion, TimeOfFlightAndEnergyUseTheirConstants) {
    // Reflection 0 0 1 of the cell: Q = 1/16, d = 4.
    struct Case {
        int uni;
        float strain, size, shift;
    };
    const float Q = 1.0f / 16.0f, d = 4.0f, dtt1 = 1500.0f, glb2 = 1000.0f;
    const Case cases[] = {
        // Time of flight: all three with the effective Dtt1.
        {1, 2.5e-9f * dtt1 * dtt1 * 2.0f / (Q * Q), 0.00063661975f * dtt1 * 3.0f, -0.01f * d * dtt1 / Q * 0.5f},
        // Energy: the strain with the effective constant, size and shift with GLB(2).
        {2, 1.0e-8f * dtt1 * 2.0f / (Q * Q), 0.00063661975f * glb2 * 3.0f, 0.005f * glb2 / d * 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uni);
        Pattern_Record& p = Pattern_Records[0];
        p = Pattern_Record{};
        p.Uni = c.uni;
        p.Global_Parameters[Global_SyCos - 1] = glb2;
        p.Total_Dtt1 = dtt1;  // the resolution file adds 500
        cycle_detail::Refresh_Micro_Phases(1);
        cycle_detail::Reflection_Micro out;
        cycle_detail::Reflection_Microstructure(0, 1, 1, 1, {0.0f, 0.0f, 1.0f}, Q, d, out);
        EXPECT_FLOAT_EQ(out.Strain, c.strain);
        EXPECT_FLOAT_EQ(out.Size, c.size);
        EXPECT_FLOAT_EQ(out.Shift, c.shift);
    }
}

}  // namespace
}  // namespace korvane
