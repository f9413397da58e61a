// An energy-dispersive reflection of a phase that takes no part in the pattern is not
// prepared: its entry and its row of derivative entries are left as they were.
#include <gtest/gtest.h>

#include <vector>

#include "run/cycle_work.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"

namespace korvane {
namespace {

using namespace cycle_detail;

TEST(EnergyDispersiveReflection, APhaseOutsideThePatternLeavesItsReflectionsEntryAndRowAsTheyWere) {
    const int npatt = Run_Flags.NPATT, nph = Run_Flags.Nph;
    Run_Flags.NPATT = 2;
    Run_Flags.Nph = 1;
    Phase_Records[0] = Phase_Record{};
    Phase_Records[0].Pattern[0].Contribution = 0;
    Phase_Records[0].Pattern[1].Contribution = 1;
    IREFS.release();
    IREFS.allocated = true;
    IREFS.n1 = 2;
    IREFS.n2 = 2;
    IREFS.rank = 2;
    IREFS.data.assign(4, 0);
    IREFS(0, 0) = Pack_Reflection_Code(1, 1, 0, 0, 1);
    Work.assign(2, Pattern_Work{});
    Pattern_Work& w = work_of(1);
    w.ed = true;
    Ed_Reflection before{};
    before.Valid = true;
    before.Energy = 31.25f;
    before.Fwhm = 0.4f;
    w.ed_refl.assign(2, before);
    std::vector<float> row = {7.0f, -3.5f, 1.25f};
    bool neg_g = false, neg_l = false;
    compute_ed_reflection(0, 1, 3, row, neg_g, neg_l);
    EXPECT_EQ(row, (std::vector<float>{7.0f, -3.5f, 1.25f}));
    EXPECT_TRUE(w.ed_refl[0].Valid);
    EXPECT_EQ(w.ed_refl[0].Energy, 31.25f);
    EXPECT_EQ(w.ed_refl[0].Fwhm, 0.4f);
    EXPECT_FALSE(neg_g || neg_l);
    Work.clear();
    IREFS.release();
    Phase_Records[0] = Phase_Record{};
    Run_Flags.NPATT = npatt;
    Run_Flags.Nph = nph;
}

}  // namespace
}  // namespace korvane
