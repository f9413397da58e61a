// The wavelength of a CIF read with READ_CIF: locked to an anode's K-alpha1 line within
// the tolerance of the settings file, kept as the CIF gives it when the lock is off.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

TEST(CifWavelength, AnodeLockFollowsTheSettingsFile) {
    const std::string data = std::string(TEST_DATA_DIR) + "/";
    write_file("cif_dipyridyl.cif", odx_test::file_text(data + "cif_dipyridyl.cif"));  // 0.71073 A
    struct Case {
        const char* ini;
        const char* line;
    };
    const Case cases[] = {
        {"", "    . hkl list generation (l= 0.70932 A)"},  // within 0.02 A of Mo K-alpha1: locked
        {"[OPTIONS]\nLOCK_wave_value = 0.0\n", "    . hkl list generation (l= 0.71073 A)"},
        {"[OPTIONS]\nLOCK_wave_value = 0.001\n", "    . hkl list generation (l= 0.71073 A)"},
        {"[OPTIONS]\nLOCK_wave_value = 0.05\n", "    . hkl list generation (l= 0.70932 A)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        std::remove("tavrex.ini");
        if (*c.ini) write_file("tavrex.ini", c.ini);
        auto r = run_keywords("READ_CIF cif_dipyridyl.cif\nGEN_HKL TH_MIN=5 MAX=20\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_GE(find_line(r.log, c.line), 0);
    }
    std::remove("tavrex.ini");
}

}  // namespace
