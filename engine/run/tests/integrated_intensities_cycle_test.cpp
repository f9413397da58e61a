// The integrated-intensity calculation of a cycle: every used pattern of a run with
// integrated intensities takes it, whatever its Int flag; a phase with |Irf| 4 is
// calculated where it is, and a powder pattern without one is left as it was.
#include <gtest/gtest.h>

#include <vector>

#include "data/integrated_intensity_file.h"
#include "data/reflection_lists.h"
#include "run/cycle_calculations.h"
#include "run/single_crystal_setup.h"
#include "single_crystal/sx_agreement.h"
#include "single_crystal/sx_intensities.h"
#include "state/dimensions.h"
#include "state/parameter_numbers.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"

namespace korvane {
namespace {

template <class T>
bool fresh(Dyn_Array<T>& a, int width, int e1, int e2 = -1, int e3 = -1) {
    Release_Array(a, width);
    return Allocate_Array(a, width, e1, e2, e3);
}

// A stand-in kernel: |F|^2 = 10 (h + 1) for every reflection.
void fixed_kernel(int, int, int, int, int, int, int, const odx::Vec3& h, float, float& out) { out = 10.0f * (h[0] + 1.0f); }

TEST(IntegratedIntensitiesCycle, EveryPatternTakesTheCalculationWhateverItsIntFlag) {
    struct Case {
        const char* what;
        int int_flag;
        int irf;          // of the phase in the pattern
        float expected;   // FF of the row after the calculation
    };
    for (const Case c : {Case{"flagged pattern", 1, 4, 20.0f}, Case{"unflagged pattern with |Irf| 4", 0, 4, 20.0f},
                         Case{"unflagged pattern with |Irf| -4", 0, -4, 20.0f},
                         Case{"powder pattern", 0, 0, -1.0f}}) {
        MaxREFLX = 10;
        MaxPOINT = 20;
        for (auto* a : {&FF, &CORR, &FOBS, &SIGM}) ASSERT_TRUE(fresh(*a, 4, MaxREFLX, 1));
        for (auto* a : {&IREFS, &IHKL, &ICOD}) ASSERT_TRUE(fresh(*a, 4, MaxREFLX, 1));
        ASSERT_TRUE(fresh(REFS, 4, MaxREFLX, Profile_Values_Per_Reflection, 1));
        ASSERT_TRUE(fresh(IWW, 4, MaxPOINT, 1));
        ASSERT_TRUE(fresh(BK, 4, MaxPOINT, 1));
        ASSERT_TRUE(fresh(DERIV, 4, 2));
        ASSERT_TRUE(fresh(VX, 4, 2));
        ASSERT_TRUE(fresh(RJAC, 4, 2, 2));
        Run_Flags = Run_Flags_Record{};
        Run_Flags.Nph = 1;
        Run_Flags.NPATT = 1;
        Run_Flags.Refined_Parameter_Count = 1;
        Pattern_Records[0] = Pattern_Record{};
        Pattern_Records[0].W_PAT = 1.0f;
        Pattern_Records[0].Int = c.int_flag;
        Pattern_Records[0].Integrated_Intensities = c.int_flag != 0;
        Phase_Records[0] = Phase_Record{};
        Phase_Records[0].Jbt = 4;
        Phase_Records[0].Pattern[0].Irf = c.irf;
        Phase_Records[0].Pattern[0].RMua = 1.0f;
        Phase_Pattern_Parameters[0][0] = Phase_Pattern_Slots{};
        Phase_Pattern_Parameters[0][0].Value[0] = 2.0f;  // scale
        Phase_Pattern_Numbers[0][0].fill(0);
        Phase_Pattern_Numbers[0][0][0] = 1;
        SX_Phase_Results[0][0] = SX_Phase_Result{};
        Intensity_Summaries[0][0] = Intensity_File_Summary{};
        NREFL = {};
        NREFL[0][0] = 1;
        IREFS(MaxREFLX - 1, 0) = Pack_Reflection_Code(1, 0, 0, 1, 1);
        ICOD(MaxREFLX - 1, 0) = 1;
        FOBS(MaxREFLX - 1, 0) = 46.0f;
        SIGM(MaxREFLX - 1, 0) = 1.0f;
        FF(MaxREFLX - 1, 0) = -1.0f;
        Rigid_Body_SX_Kernel = fixed_kernel;
        Cycle_Calculations calc;
        Add_Single_Crystal_Calculations(calc);
        ASSERT_TRUE(calc.integrated_intensities);
        calc.integrated_intensities(1);
        EXPECT_EQ(FF(MaxREFLX - 1, 0), c.expected) << c.what;
        // Ical = 2 x 20 = 40, residual 6, dI/dscale 20, unit weight.
        EXPECT_FLOAT_EQ(VX.data[0], c.expected > 0.0f ? 120.0f : 0.0f) << c.what;
        Rigid_Body_SX_Kernel = nullptr;
    }
    Phase_Records[0] = Phase_Record{};
    Pattern_Records[0] = Pattern_Record{};
    Run_Flags = Run_Flags_Record{};
}

}  // namespace
}  // namespace korvane
