// A reflection without derivatives whose profile inputs are bitwise those of the last
// calculation takes the profile made then: after an atom move every reflection does,
// after a width change none of the calculation before, and the calculation keeps the bits of the one that makes
// every profile again (the reflection list, the calculated pattern, the Bragg R
// factors), on one and several threads; on the garnet and fluoroapatite (two
// wavelengths) examples.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_run_fixture.h"
#include "cycles/cycle_state.h"
#include "profiles/profile_slots.h"
#include "run/cycle_calculations.h"
#include "run/cycle_calculations_internal.h"
#include "run/run_setup.h"
#include "state/atom_records.h"
#include "state/engine_threads.h"
#include "state/pattern_point_arrays.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"

namespace korvane {
namespace {

using run_test::bits_of;

class KeptProfilesTest : public run_test::Engine_Run_Test {
protected:
    void TearDown() override {
        Reuse_Kept_Profiles = true;
        Reuse_Ordered_Reflections = true;
        Reuse_Reflection_Orderings = true;
        run_test::Engine_Run_Test::TearDown();
    }
    std::vector<std::uint32_t> calculate(int threads) {
        Set_Engine_Threads(threads);
        const Cycle_Calculations c = Engine_Cycle_Calculations();
        const run_test::Plain_Calls plain = run_test::plain_pattern_calls(c);
        c.points(1, plain.calls);
        return bits_of(plain.nref, Cycle_Patterns[0].NPTS, cycle_detail::Cycle_Bragg_R_Factors(false, true).at(0));
    }
    // Per thread count and change: from the same preceding calculation, the change made
    // with the kept profiles on and off gives the same bits; on, an atom move takes every
    // reflection's profile (the reflection pass's, and the ordering pass's of those no
    // point reaches), a width change none (the runs come from the widths as stored: no
    // pass makes the reached reflections before the reflection pass).
    void check(float& atom) {
        float& w = Phase_Pattern_Parameters[0][0].Value[slot::W - 1];
        const float w0 = w, a0 = atom;
        const int nref = run_test::pattern_reflections();
        struct Change {
            const char* what;
            float w, atom;
            bool ordered;  // the reflection pass takes the ordering pass's reflections
            bool kept;     // every profile of the calculation before kept
        };
        const Change changes[] = {
            {"atom move", w0, a0 + 0.002f, true, true},
            {"atom move, nothing from the ordering pass", w0, a0 + 0.003f, false, true},
            {"width change", w0 * 1.003f, a0 + 0.001f, true, false},
            {"width change, the reflection pass's own", w0 * 1.004f, a0, false, false},
        };
        for (int threads : {1, 15}) {
            for (const Change& ch : changes) {
                const std::string what = std::string(ch.what) + ", " + std::to_string(threads) + " threads";
                std::vector<std::uint32_t> got[2];
                for (int reuse = 0; reuse < 2; ++reuse) {
                    w = w0;
                    atom = a0;
                    Reuse_Kept_Profiles = true;
                    Reuse_Ordered_Reflections = true;
                    calculate(threads);
                    w = ch.w;
                    atom = ch.atom;
                    Reuse_Kept_Profiles = reuse == 1;
                    Reuse_Ordered_Reflections = ch.ordered;
                    const int taken = Kept_Profiles_Taken(1);
                    got[reuse] = calculate(threads);
                    const int took = Kept_Profiles_Taken(1) - taken;
                    if (reuse == 0 || !ch.kept) EXPECT_EQ(took, 0) << what;
                    else EXPECT_GE(took, nref) << what << ": every reflection's profile kept";
                }
                EXPECT_EQ(got[0], got[1]) << what;
            }
        }
        w = w0;
        atom = a0;
    }
};

TEST_F(KeptProfilesTest, GarnetAtomMoveKeepsTheProfilesBits) {
    run_plain_pattern("garnet", "garnet", ".raw");
    if (HasFatalFailure()) return;
    int oxygen = -1;
    for (int a = 0; a < NATS && oxygen < 0; ++a)
        if (Atom_Records[static_cast<std::size_t>(a)].Atom == "O6") oxygen = a;
    ASSERT_GE(oxygen, 0);
    check(Atom_Records[static_cast<std::size_t>(oxygen)].Atom_Parameter_Table[0]);
}

// The fast and the pseudo-Voigt routine pairs (the position fixed with the profile).
TEST_F(KeptProfilesTest, GarnetAtomMoveKeepsTheProfilesBitsOfTheOtherRoutinePairs) {
    run_plain_pattern("garnet", "garnet", ".raw");
    if (HasFatalFailure()) return;
    int oxygen = -1;
    for (int a = 0; a < NATS && oxygen < 0; ++a)
        if (Atom_Records[static_cast<std::size_t>(a)].Atom == "O6") oxygen = a;
    ASSERT_GE(oxygen, 0);
    // A zero of the phase, which these pairs leave out of the position they fix.
    Phase_Pattern_Parameters[0][0].Value[slot::Zero_ph - 1] = 0.02f;
    for (int mode : {5, 10}) {
        SCOPED_TRACE(testing::Message() << "calculation mode " << mode);
        Pattern_Modes[0].Calculation_Mode = mode;
        Prepare_Cycle_Calculations();
        check(Atom_Records[static_cast<std::size_t>(oxygen)].Atom_Parameter_Table[0]);
    }
}

// X-rays of two wavelengths.
TEST_F(KeptProfilesTest, FluoroapatiteAtomMoveKeepsTheProfilesBits) {
    run_plain_pattern("fap", "FAP", ".XRA");
    if (HasFatalFailure()) return;
    check(Atom_Records[0].Atom_Parameter_Table[0]);
}

}  // namespace
}  // namespace korvane
