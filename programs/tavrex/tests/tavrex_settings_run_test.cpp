// The settings file as the built calculator reads it: the anode lock of WAVE and the
// radiation of the device section.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tavrex_run.h"

using namespace tavrex_test;

namespace {

TEST(SettingsRun, AnodeLockOfWaveFollowsTheSettingsFile) {
    struct Case {
        const char* ini;
        const char* line;
    };
    const Case cases[] = {
        {"", "    . hkl list generation (l= 1.54060 A)"},  // within 0.02 A of Cu K-alpha1: locked
        {"[DEVICE]\nradiation = X_MO\n", "    . hkl list generation (l= 1.54060 A)"},
        {"[OPTIONS]\nLOCK_wave_value = 0.0\n", "    . hkl list generation (l= 1.55000 A)"},
        {"[OPTIONS]\nLOCK_wave_value = 0.005\n", "    . hkl list generation (l= 1.55000 A)"},
        {"[OPTIONS]\nLOCK_wave_value = 0.05\n", "    . hkl list generation (l= 1.54060 A)"},
        {"[DEVICE]\nradiation = neut\n", "    . hkl list generation (l= 1.55000 A)"},  // neutrons: no anode
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        std::remove("tavrex.ini");
        if (*c.ini) write_file("tavrex.ini", c.ini);
        auto r = run_keywords("WAVE 1.55\nCELL 5 5 5 90 90 90\nSPGR P m -3 m\nGEN_HKL TH_MIN=5 MAX=20\n");
        EXPECT_GE(find_line(r.log, c.line), 0);
    }
    std::remove("tavrex.ini");
}

}  // namespace
