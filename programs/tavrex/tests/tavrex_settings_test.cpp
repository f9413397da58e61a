// Where the settings file is looked for and how its sections end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "runtime/channels.h"
#include "tavrex/tavrex_keywords.h"
#include "tavrex/tavrex_settings.h"
#include "tavrex/tavrex_state.h"

using namespace tavrex;

namespace {

class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        init_program_defaults();
        unsetenv("TAVREX");
        unsetenv("ZENTREL");
        std::remove("tavrex.ini");
        rt::open_write(log_unit, "settings_test.log");
    }
    void TearDown() override {
        rt::close(log_unit);
        unsetenv("TAVREX");
        std::remove("tavrex.ini");
    }
    static std::vector<std::string> log_lines() {
        rt::flush(log_unit);
        std::ifstream in("settings_test.log");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
};

TEST_F(Settings, NoFileAndNoFolderReadsNothingSilently) {
    read_settings_file();
    EXPECT_TRUE(TAVREX_ini.empty());
    EXPECT_TRUE(log_lines().empty());
    EXPECT_FALSE(expert_mode);
}

TEST_F(Settings, FolderWithoutSettingsFileNamesThePath) {
    setenv("TAVREX", "\"no_such_folder/\"", 1);
    read_settings_file();
    EXPECT_TRUE(TAVREX_ini.empty());
    auto lines = log_lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "  !! no_such_folder/tavrex.ini does not exist. Default values will be used.");
}

TEST_F(Settings, FileOfTheTavrexFolderIsRead) {
    std::filesystem::create_directory("suite");
    std::ofstream("suite/tavrex.ini") << "[OPTIONS]\nEXPERT_MODE = yes\n";
    setenv("TAVREX", "suite", 1);
    read_settings_file();
    EXPECT_EQ(TAVREX_ini, "suite/tavrex.ini");
    EXPECT_TRUE(expert_mode);
}

TEST_F(Settings, FlagsActInOneDirectionAndBodiesEnd) {
    struct Case {
        const char* text;
        bool expert, skip;
    };
    const Case cases[] = {
        {"[OPTIONS]\nskip_start_menu = 1\n", false, true},
        {"[OPTIONS]\nskip_start_menu = N\n", false, true},
        {"[OPTIONS]\nskip_start_menu = no\n", false, false},
        {"[options]\nexpert_mode = 1\n", false, true},  // headers are case-exact
        {"[OPTIONS]\nskip = 0\n  ! note\nexpert_mode = 1\n", false, true},  // indented comment ends the body
        {"[OPTIONS]\nexpert_mode = 1\n! note\nskip_start_menu = 0\n", true, false},
        {"[OPTIONS]\na = 1\n[OPTIONS]\nexpert_mode = 1\n", false, true},  // header right after a body is missed
        {"[OPTIONS]\na = 1\n\n[OPTIONS]\nexpert_mode = 1\n", true, true},
        {"[OPTIONS]\nexpert_mode_on = Y\n", true, true},  // a key takes any continuation
    };
    for (const auto& c : cases) {
        init_program_defaults();
        std::ofstream("tavrex.ini") << c.text;
        read_settings_file();
        EXPECT_EQ(expert_mode, c.expert) << c.text;
        EXPECT_EQ(skip_start_menu, c.skip) << c.text;
    }
}

TEST_F(Settings, ShortcutsRestartAtEachSectionAndStopAfterTen) {
    std::string text = "[USER SHORTCUTS]\n";
    for (int i = 1; i <= 12; ++i) text += "s" + std::to_string(i) + " = SPGR P 1 ! cubic\n";
    std::ofstream("tavrex.ini") << text;
    read_settings_file();
    ASSERT_EQ(user_shortcut_table.count, 10);
    EXPECT_EQ(user_shortcut_table.name[0], "s1");
    EXPECT_EQ(user_shortcut_table.replacement[0], "SPGR P 1");
}

}  // namespace
