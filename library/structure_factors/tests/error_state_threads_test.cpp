// The error state of the modules that build groups and calculate structure factors is
// each thread's own: a failure on one thread is not seen on another that runs at the
// same time. The text module, the data-line reader, the reflection listing and the
// Fourier transform run on the caller's thread only and keep one state for the whole run.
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
        {"harmonics", [] { Harmonics_Error_Flag = true; }, [] { return Harmonics_Error_Flag; }},
        {"structure factors", [] { sfac_detail::Set_Error("bad list"); }, [] { return Structure_Factor_Error_Flag; }},
    };
    Reset_Symmetry_Error();
    Symmetry_Tables_Error_Flag = false;
    Harmonics_Error_Flag = false;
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

// The text module's error, the reader's status, line counter and message lines, the
// reflection error and the transform status set on another thread are the ones the
// starting thread reads.
TEST(ErrorStateThreads, ReaderListingAndTransformStateIsOnePerRun) {
    struct Case {
        const char* module;
        std::function<void()> clear;
        std::function<void()> fail;
        std::function<bool()> failed;
    } cases[] = {
        {"strings", [] { Reset_String_Error(); }, [] { Set_String_Error("Dimension of DIRE exceeded"); },
         [] { return String_Error_Flag && String_Error_Message.rfind("Dimension of DIRE exceeded", 0) == 0; }},
        {"FindFMT status", [] { FindFMT_Status = 0; }, [] { FindFMT_Status = 4; }, [] { return FindFMT_Status == 4; }},
        {"FindFMT counter", [] { Reset_FindFMT(); }, [] { Add_To_Line_Counter(7); },
         [] { return FindFMT_Line_Counter == 7; }},
        {"FindFMT messages", [] { FindFMT_Status = 0; Reset_FindFMT(); },
         [] {
             FindFMT_Status = 4;
             FindFMT_Error_Lines("1.5.2", 4);
         },
         [] { return FindFMT_Message_Lines.nlines > 0; }},
        {"reflections", [] { Reset_Reflection_Error(); },
         [] {
             Reflection_Error_Flag = true;
             Reflection_Error_Message = " SpaceGroup Laue Wrong";
         },
         [] { return Reflection_Error_Flag && Reflection_Error_Message == " SpaceGroup Laue Wrong"; }},
        {"FFT", [] { FFT_Status = 0; }, [] { FFT_Status = 1; }, [] { return FFT_Status == 1; }},
    };
    for (const Case& c : cases) {
        c.clear();
        std::thread t(c.fail);
        t.join();
        EXPECT_TRUE(c.failed()) << c.module;
        c.clear();
    }
}

}  // namespace
