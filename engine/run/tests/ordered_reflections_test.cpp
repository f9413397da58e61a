// A reflection pass without derivatives after an ordering pass takes the reflections
// that the ordering pass made from the same values: it leaves the bits of the pass that
// makes them again (the reflection list, the calculated pattern, the Bragg R factors),
// after a width change (the reflections ordered again), after an atom move (the
// ordering kept, or made in full), on one and several threads; on the garnet and
// fluoroapatite examples.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "engine_run_fixture.h"
#include "cycles/cycle_state.h"
#include "data/reflection_lists.h"
#include "profiles/profile_slots.h"
#include "run/cycle_calculations.h"
#include "run/cycle_calculations_internal.h"
#include "run/run_control_file.h"
#include "state/atom_records.h"
#include "state/dimensions.h"
#include "state/engine_threads.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using run_test::bits_of;
using run_test::contents;
using run_test::examples;

class OrderedReflectionsTest : public run_test::Engine_Run_Test {
protected:
    void TearDown() override {
        Reuse_Ordered_Reflections = true;
        Reuse_Reflection_Orderings = true;
        run_test::Engine_Run_Test::TearDown();
    }
    // A plain pattern of an example whose reflections are ordered.
    void run_example(const std::string& code, const std::string& data, const std::string& extension) {
        run_plain_pattern(code, data, extension);
        if (HasFatalFailure()) return;
        ASSERT_EQ(Run_Flags.Ias, 1);
    }
    // The pattern calculated as a cycle without derivatives makes it: ordering,
    // background, reflection pass, points, Bragg R factors.
    std::vector<std::uint32_t> calculate(int threads) {
        Set_Engine_Threads(threads);
        const Cycle_Calculations c = Engine_Cycle_Calculations();
        const run_test::Plain_Calls plain = run_test::plain_pattern_calls(c);
        c.points(1, plain.calls);
        return bits_of(plain.nref, Cycle_Patterns[0].NPTS, cycle_detail::Cycle_Bragg_R_Factors(false, true).at(0));
    }
    // Per thread count and change: from the same preceding calculation, the change made
    // with the reuse on and off gives the same bits; the reflection pass takes none of
    // the ordering's reflections (the ordering makes only those no point reaches).
    void check(float& atom) {
        float& w = Phase_Pattern_Parameters[0][0].Value[slot::W - 1];
        const float w0 = w, a0 = atom;
        struct Change {
            const char* what;
            float w, atom;
            bool full_orderings;  // the ordering made in full also when it could be kept
        };
        const Change changes[] = {
            {"width change", w0 * 1.003f, a0 + 0.001f, false},
            {"atom move, ordering kept", w0, a0 + 0.002f, false},
            {"atom move, ordering in full", w0, a0 + 0.003f, true},
        };
        for (int threads : {1, 15}) {
            for (const Change& ch : changes) {
                const std::string what = std::string(ch.what) + ", " + std::to_string(threads) + " threads";
                std::vector<std::uint32_t> got[2];
                for (int reuse = 0; reuse < 2; ++reuse) {
                    w = w0;
                    atom = a0;
                    Reuse_Reflection_Orderings = true;
                    Reuse_Ordered_Reflections = true;
                    calculate(threads);
                    w = ch.w;
                    atom = ch.atom;
                    Reuse_Reflection_Orderings = !ch.full_orderings;
                    Reuse_Ordered_Reflections = reuse == 1;
                    const int taken = Ordered_Reflections_Taken(1);
                    got[reuse] = calculate(threads);
                    const int took = Ordered_Reflections_Taken(1) - taken;
                    EXPECT_EQ(took, 0) << what;
                }
                EXPECT_EQ(got[0], got[1]) << what;
            }
        }
        w = w0;
        atom = a0;
    }
};

TEST_F(OrderedReflectionsTest, GarnetTakesTheBitsOfTheReflectionPass) {
    run_example("garnet", "garnet", ".raw");
    int oxygen = -1;
    for (int a = 0; a < NATS && oxygen < 0; ++a)
        if (Atom_Records[static_cast<std::size_t>(a)].Atom == "O6") oxygen = a;
    ASSERT_GE(oxygen, 0);
    check(Atom_Records[static_cast<std::size_t>(oxygen)].Atom_Parameter_Table[0]);
}

// X-rays of two wavelengths.
TEST_F(OrderedReflectionsTest, FluoroapatiteTakesTheBitsOfTheReflectionPass) {
    run_example("fap", "FAP", ".XRA");
    check(Atom_Records[0].Atom_Parameter_Table[0]);
}

}  // namespace
}  // namespace korvane
