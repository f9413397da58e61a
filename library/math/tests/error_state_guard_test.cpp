#include "math/error_state_guard.h"

#include <gtest/gtest.h>

#include <string>

#include "math/math_state.h"

using namespace odx;

namespace {

// An operation that reports through the module's error state.
bool probe(bool fail) {
    if (fail) Set_Math_Error("probe failed");
    return !fail;
}

// Probes under the guard, leaving early on failure, as callers that only test do.
bool probe_quietly(bool fail) {
    const Error_State_Guard keep(Math_Error_Flag, Math_Error_Message);
    Reset_Math_Error();
    if (!probe(fail)) return false;
    return !Math_Error_Flag;
}

}  // namespace

TEST(ErrorStateGuard, RestoresFlagAndMessageOnEveryWayOut) {
    for (bool earlier : {false, true}) {
        for (bool fail : {false, true}) {
            Reset_Math_Error();
            if (earlier) Set_Math_Error("earlier error");
            const std::string before = Math_Error_Message;
            EXPECT_EQ(probe_quietly(fail), !fail);
            EXPECT_EQ(Math_Error_Flag, earlier) << earlier << fail;
            EXPECT_EQ(Math_Error_Message, before) << earlier << fail;
        }
    }
    Reset_Math_Error();
}
