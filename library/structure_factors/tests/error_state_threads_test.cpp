// The error state of the modules that build groups, read text and calculate structure
// factors is each thread's own: a failure on one thread is not seen on another that
// runs at the same time.
#include <gtest/gtest.h>

#include <barrier>
#include <functional>
#include <string>
#include <thread>

#include "reflections/mixed_radix_fft.h"
#include "reflections/reflection_listing.h"
#include "reflections/spherical_harmonics.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spacegroup_tables.h"
#include "spacegroups/symmetry_operators.h"
#include "structure_factors/structure_factor_data.h"
#include "text/findfmt.h"
#include "text/string_utilities.h"

using namespace odx;

namespace {

// One thread builds a sound group while another fails on a bad symbol in between: the
// first still finds its flag clear, the second its own message.
TEST(ErrorStateThreads, AGroupFailingOnOneThreadLeavesAnotherClear) {
    std::barrier step(2);
    bool good_flag = true, bad_flag = false;
    std::string bad_message;
    int good_ops = 0;  // general positions
    std::thread good([&] {
        Reset_Symmetry_Error();
        Space_Group_Type g;
        Set_SpaceGroup("P n m a", g);
        good_ops = g.Multip;
        step.arrive_and_wait();  // the other thread fails now
        step.arrive_and_wait();
        good_flag = Symmetry_Error_Flag;
    });
    std::thread bad([&] {
        step.arrive_and_wait();
        Reset_Symmetry_Error();
        Space_Group_Type g;
        Set_SpaceGroup("Q 9 9 9", g);
        bad_flag = Symmetry_Error_Flag;
        bad_message = Symmetry_Error_Message;
        step.arrive_and_wait();
    });
    good.join();
    bad.join();
    EXPECT_EQ(good_ops, 8);
    EXPECT_FALSE(good_flag);
    EXPECT_TRUE(bad_flag);
    EXPECT_FALSE(bad_message.empty());
}

// Every module's state set on a worker thread stays unset on the thread that started it.
TEST(ErrorStateThreads, EachModuleStateIsTheThreadsOwn) {
    struct Case {
        const char* module;
        std::function<void()> fail;
        std::function<bool()> failed;
    } cases[] = {
        {"symmetry", [] { Set_Symmetry_Error("bad operator"); }, [] { return Symmetry_Error_Flag; }},
        {"symmetry tables", [] { Symmetry_Tables_Error_Flag = true; }, [] { return Symmetry_Tables_Error_Flag; }},
        {"strings", [] { Set_String_Error("bad text"); }, [] { return String_Error_Flag; }},
        {"FindFMT", [] { FindFMT_Status = 4; }, [] { return FindFMT_Status != 0; }},
        {"reflections", [] { Reflection_Error_Flag = true; }, [] { return Reflection_Error_Flag; }},
        {"harmonics", [] { Harmonics_Error_Flag = true; }, [] { return Harmonics_Error_Flag; }},
        {"FFT", [] { FFT_Status = 1; }, [] { return FFT_Status != 0; }},
        {"structure factors", [] { sfac_detail::Set_Error("bad list"); }, [] { return Structure_Factor_Error_Flag; }},
    };
    Reset_Symmetry_Error();
    Symmetry_Tables_Error_Flag = false;
    String_Error_Flag = false;
    FindFMT_Status = 0;
    Reflection_Error_Flag = false;
    Harmonics_Error_Flag = false;
    FFT_Status = 0;
    Structure_Factor_Error_Flag = false;
    for (const Case& c : cases) {
        bool on_worker = false;
        std::thread t([&] {
            c.fail();
            on_worker = c.failed();
        });
        t.join();
        EXPECT_TRUE(on_worker) << c.module;
        EXPECT_FALSE(c.failed()) << c.module;
    }
}

}  // namespace
