// The settings file as the built calculator reads it: the anode lock of WAVE and the
// radiation of the device section.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "runtime/channels.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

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

namespace {

// NO_HKL on the command line is not undone by include_HKL_file of the settings file.
TEST(SettingsRun, CommandLineChoiceOfTheHklFileWins) {
    const std::string data = std::string(TEST_DATA_DIR) + "/";
    write_file("job.cif", odx_test::file_text(data + "cif_dipyridyl.cif"));
    write_file("import.cif", odx_test::file_text(data + "cif_archive_import.cif"));
    write_file("tavrex.ini", "[ARCHIVE_AND_REPORT]\ninclude_HKL_file = 1\n");
    std::string command = std::string("'") + TAVREX_BINARY + "' CREATE_ARCHIVE job import NO_HKL < /dev/null > screen.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(rt::file_exists("tavrex_archive.cif"));
    EXPECT_FALSE(rt::file_exists("tavrex_archive_hkl.cif"));
    std::remove("tavrex_archive.cif");
    command = std::string("'") + TAVREX_BINARY + "' CREATE_ARCHIVE job import < /dev/null > screen.txt 2>&1";
    std::system(command.c_str());
    EXPECT_TRUE(rt::file_exists("tavrex_archive_hkl.cif"));  // the settings file alone asks for it
    std::remove("tavrex.ini");
}

}  // namespace

namespace {

// The statistics of a reflection file follow the settings key, and STAT / NO_STAT of a FILE
// line change that same key, which then lasts for later files and shows in SETTINGS.
TEST(SettingsRun, ReflectionStatisticsFollowTheSettingsKey) {
    struct Case {
        const char* ini;
        const char* keywords;
        bool statistics;
        const char* listed;  // hkl_statistics as SETTINGS lists it
    };
    const Case cases[] = {
        {"[OPTIONS]\nhkl_statistics = 0\n", "FILE s.hkl\n", false, "0"},
        {"[OPTIONS]\nhkl_statistics = 0\n", "FILE s.hkl STAT\n", true, "1"},
        {"[OPTIONS]\nhkl_statistics = 1\n", "FILE s.hkl\n", true, "1"},
        {"[OPTIONS]\nhkl_statistics = 1\n", "FILE s.hkl NO_STAT\n", false, "0"},
        {"[OPTIONS]\nhkl_statistics = 1\n", "FILE s.hkl NO_STAT\nFILE s.hkl\n", false, "0"},
    };
    write_file("s.hkl", "   1   0   0  100.00   10.00\n   2   0   0   50.00    5.00\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ini) + c.keywords);
        write_file("tavrex.ini", c.ini);
        auto r = run_keywords(std::string("CELL 10 10 10 90 90 90\n") + c.keywords + "SETTINGS\n");
        EXPECT_EQ(find_line(r.log, "   ---- Statistics on F2/sig:") >= 0, c.statistics);
        EXPECT_GE(find_line(r.log, std::string(" >  hkl_statistics             = ") + c.listed +
                                       "           ! Output statistics on hkl reflections"),
                  0);
    }
    std::remove("tavrex.ini");
    std::remove("s.hkl");
}

}  // namespace
