// Where the settings file is looked for and how its sections end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "runtime/channels.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/settings_help/tavrex_settings.h"
#include "tavrex/cif_archive/tavrex_cif_archive.h"
#include "tavrex/cif_archive/tavrex_cif_author.h"
#include "tavrex/cif_output/tavrex_cif_experiment.h"
#include "tavrex/atomic_geometry/tavrex_connectivity.h"
#include "tavrex/powder/tavrex_powder.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"

using namespace tavrex;

namespace {

// Checks where read_settings_file looks for tavrex.ini, what it logs when the file is missing, and
// how section bodies, keys and values change the global state. The inputs are the variables TAVREX
// and ZENTREL and a tavrex.ini in the working directory; SetUp clears all three, restores the
// start values and opens a new log. Tests of the search set a variable and read the log back, the
// others write a file and look at the state. SetUp runs once for each test, so a loop whose cases
// depend on start values has to restore them itself.
class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        init_program_defaults();
        unsetenv("TAVREX");
        unsetenv("ZENTREL");
        std::remove("tavrex.ini");
        rt::open_write(log_unit, "settings_test.log");
    }
    // The log is closed so that the next SetUp can open it again on the same unit. ZENTREL is not
    // cleared here; the test that sets it does so itself.
    void TearDown() override {
        rt::close(log_unit);
        unsetenv("TAVREX");
        std::remove("tavrex.ini");
    }
    static std::vector<std::string> log_lines() {
        // The log is still open for writing while a second stream reads it, so buffered lines must
        // reach the file first or they would be missing from the result.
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
    // Having no settings file is a normal case when no folder was named: the start values hold and
    // not even a note is logged.
    EXPECT_TRUE(log_lines().empty());
    EXPECT_FALSE(expert_mode);
}

TEST_F(Settings, FolderWithoutSettingsFileNamesThePath) {
    // The value has both double quotes and a final separator. Both must go before the file name is
    // added, or the logged path would hold a quote or a double slash.
    setenv("TAVREX", "\"no_such_folder/\"", 1);
    read_settings_file();
    EXPECT_TRUE(TAVREX_ini.empty());
    auto lines = log_lines();
    // The message takes three log lines with its text in the middle one. The assertion also keeps
    // the index 1 below within the vector.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "  !! no_such_folder/tavrex.ini does not exist. Default values will be used.");
}

// The missing-file line names the path looked for: double quotes around the folder go,
// leading blanks before them too; single quotes stay around the whole file name.
TEST_F(Settings, QuotedFolderNamesTheFileInsideItsQuotes) {
    const struct {
        const char* folder;
        const char* line;
    } cases[] = {
        {"'no_such_folder'", "  !! 'no_such_folder/tavrex.ini' does not exist. Default values will be used."},
        {"  \"no_such_folder\"", "  !! no_such_folder/tavrex.ini does not exist. Default values will be used."},
        {"no_such_folder", "  !! no_such_folder/tavrex.ini does not exist. Default values will be used."},
    };
    for (const auto& c : cases) {
        // SetUp opens the log unit again, so it has to be closed first; each folder then finds
        // three lines in the log instead of a growing number.
        rt::close(log_unit);
        SetUp();  // a fresh log for each folder
        setenv("TAVREX", c.folder, 1);
        read_settings_file();
        EXPECT_TRUE(TAVREX_ini.empty()) << c.folder;
        auto lines = log_lines();
        ASSERT_EQ(lines.size(), 3u) << c.folder;
        EXPECT_EQ(lines[1], c.line) << c.folder;
    }
}

// The plotting program's folder loses only a final separator; quotes stay in its paths.
TEST_F(Settings, ZentrelFolderKeepsItsQuotes) {
    // A separator is dropped just when it is the very last character: no_plot/ loses it, but in
    // "no_plot/" the closing quote comes last, so the slash stays and the file name is added after
    // the quote.
    const struct {
        const char* folder;
        const char* path;
        const char* line;
    } cases[] = {
        {"no_plot/", "no_plot", "  !! no_plot/tavrex.ini does not exist. Default values will be used."},
        {"\"no_plot\"", "\"no_plot\"",
         "  !! \"no_plot\"/tavrex.ini does not exist. Default values will be used."},
        {"\"no_plot/\"", "\"no_plot/\"",
         "  !! \"no_plot/\"/tavrex.ini does not exist. Default values will be used."},
    };
    for (const auto& c : cases) {
        rt::close(log_unit);
        SetUp();
        setenv("ZENTREL", c.folder, 1);
        read_settings_file();
        // The stored folder is the base of both the program path and the settings path, so one
        // change to how it is trimmed shows in all three checks.
        EXPECT_EQ(settings_paths.Zentrel_path, c.path) << c.folder;
        EXPECT_EQ(settings_paths.Zentrel_exe, std::string(c.path) + "/zentrel") << c.folder;
        auto lines = log_lines();
        ASSERT_EQ(lines.size(), 3u) << c.folder;
        EXPECT_EQ(lines[1], c.line) << c.folder;
        // TearDown leaves this variable alone, and a value left behind would send a later search
        // to a folder that does not exist.
        unsetenv("ZENTREL");
    }
}

TEST_F(Settings, FileOfTheTavrexFolderIsRead) {
    // If the folder is still there from an earlier run, create_directory just returns false, so
    // the test can be repeated in the same place.
    std::filesystem::create_directory("suite");
    std::ofstream("suite/tavrex.ini") << "[OPTIONS]\nEXPERT_MODE = yes\n";
    setenv("TAVREX", "suite", 1);
    read_settings_file();
    // The path is kept as it was found, with the separator added between folder and file; the
    // tests above use an empty TAVREX_ini as the sign that no file was read.
    EXPECT_EQ(TAVREX_ini, "suite/tavrex.ini");
    EXPECT_TRUE(expert_mode);
}

TEST_F(Settings, FlagsActInOneDirectionAndBodiesEnd) {
    // Without any entry expert is false and skip is true, so a row with those two values means
    // that its text changed nothing.
    struct Case {
        const char* text;
        bool expert, skip;
    };
    // A flag can just leave its start value: 1 or Y turns expert mode on, and 0 or no turns the
    // skipping off, while N does not. The line that ends a body is used up by that, which is why a
    // second [OPTIONS] needs a blank line before it. A remark that starts in the first column does
    // not end the body, an indented one does.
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
        // As no entry can move a flag back, a value set by one case would stay for all later ones
        // without this reset.
        init_program_defaults();
        std::ofstream("tavrex.ini") << c.text;
        read_settings_file();
        EXPECT_EQ(expert_mode, c.expert) << c.text;
        EXPECT_EQ(skip_start_menu, c.skip) << c.text;
    }
}

TEST_F(Settings, ShortcutsRestartAtEachSectionAndStopAfterTen) {
    std::string text = "[USER SHORTCUTS]\n";
    // Twelve shortcuts are written for ten places; the first ones are kept, so s1 is still at
    // index 0, and s11 and s12 are dropped.
    for (int i = 1; i <= 12; ++i) text += "s" + std::to_string(i) + " = SPGR P 1 ! cubic\n";
    std::ofstream("tavrex.ini") << text;
    read_settings_file();
    ASSERT_EQ(user_shortcut_table.count, 10);
    EXPECT_EQ(user_shortcut_table.name[0], "s1");
    EXPECT_EQ(user_shortcut_table.replacement[0], "SPGR P 1");
}

TEST_F(Settings, ShortcutExpansionEndsAtAFirstBangAfterTheEquals) {
    struct Case {
        const char* line;
        const char* name;
        const char* expansion;
    };
    // Blanks after the equals sign go, and a remark needs no blank before it: "wave 1.54!" gives
    // "wave 1.54". In "c!d = cell ! x" the first bang stands before the equals sign, so the later
    // one is kept as text. An entry with nothing but a remark still counts, with an empty
    // expansion.
    const Case cases[] = {
        {"s = SPGR P 1 ! cubic", "s", "SPGR P 1"},
        {"c!d = cell ! x", "c!d", "cell ! x"},  // the first "!" is in the name: no comment
        {"c!d = cell", "c!d", "cell"},
        {"w =   wave 1.54!", "w", "wave 1.54"},
        {"e = ! nothing", "e", ""},
        {"  t = TITL x", "  t", "TITL x"},  // the name as written, its leading blanks kept
    };
    for (const auto& c : cases) {
        std::ofstream("tavrex.ini") << "[USER SHORTCUTS]\n" << c.line << "\n";
        read_settings_file();
        // The start values are not restored in this loop; the count is 1 each time because the
        // table starts again at the section header.
        ASSERT_EQ(user_shortcut_table.count, 1) << c.line;
        EXPECT_EQ(trim_right(user_shortcut_table.name[0]), c.name) << c.line;
        EXPECT_EQ(trim_right(user_shortcut_table.replacement[0]), c.expansion) << c.line;
    }
}

}  // namespace

namespace {

using tavrex_settings_cases = Settings;

// The alias gives these tests a suite name of their own in the test output, while they still run
// on the Settings fixture.
TEST_F(tavrex_settings_cases, ArchiveExperimenterAndLockSettingsAreRead) {
    // The archive settings are put back by hand, so the true and false values checked below come
    // from this text and not from an earlier test.
    archive_settings = archive_settings_type{};
    std::ofstream("tavrex.ini") << "[USER]\nname = dupont\nfirst_name = jean\nemail = jd@lab.example\n"
                                   "team = ! comment only\n\n"
                                   "[OPTIONS]\nLOCK_wave_value = 0.0\nCIF_format80 = 0\nCIF_author = 1\n"
                                   "include_RES_file = yes\nCIF_torsion_limit = 200\n\n"
                                   "[ARCHIVE_AND_REPORT]\nCIF_author = 1\ninclude_HKL_file = 1\n"
                                   "include_experimenter = Y\nreport_logo_1 = mine.jpg\nreport_header = no\n";
    read_settings_file();
    EXPECT_EQ(experimenter_state.USER_name, "dupont");
    // The initials are formed in upper case from jean and dupont although both are written in
    // lower case. The user data are spread over three objects, which is why the checks here change
    // from one to the next.
    EXPECT_EQ(experimenter_state.USER_initials, "J.D.");
    EXPECT_EQ(CIF_user.USER_mail, "jd@lab.example");
    EXPECT_EQ(experiment_settings.USER_first_name, "jean");
    EXPECT_EQ(LOCK_wave_value, 0.0f);  // the anode lock of WAVE is off
    EXPECT_FALSE(archive_settings.CIF_format80);
    EXPECT_TRUE(archive_settings.CIF_author);  // from the archive section, not from the options
    EXPECT_TRUE(archive_settings.Include_RES_file);
    EXPECT_TRUE(archive_settings.Include_HKL_file);
    EXPECT_TRUE(archive_settings.include_experimenter);
    // The 200 in the text is not reduced to the limit; the entry is passed over and the start
    // value 170 stays.
    EXPECT_EQ(report_options.CIF_torsion_limit, 170.0f);  // 180 or more is refused
    EXPECT_EQ(report_options.report_logo_1, "mine.jpg");
    EXPECT_FALSE(report_options.report_header);
}

TEST_F(tavrex_settings_cases, CIFAuthorIsNoKeyOfTheOptions) {
    archive_settings = archive_settings_type{};
    // The unreadable tolerance must not become 0, since 0 is a valid entry that turns the lock
    // off.
    std::ofstream("tavrex.ini") << "[OPTIONS]\nCIF_author = 1\nLOCK_wave_value = abc\n";
    read_settings_file();
    EXPECT_FALSE(archive_settings.CIF_author);
    EXPECT_EQ(LOCK_wave_value, 0.02f);  // an unreadable tolerance keeps the start value
}

TEST_F(tavrex_settings_cases, DeviceChoosesRadiationFamilyAndAnode) {
    struct Case {
        const char* text;
        float wavelength;
        bool neutrons, d8, d8_cu, kccd;
        const char* radiation;
    };
    // A radiation gives its own wavelength, so x_mo alone yields 0.70932, and a wave entry after
    // it replaces that with 0.71. The device d8v_cu brings radiation and wavelength with it,
    // 1.5406 for X_Cu. D8 VENTURE 2 sets neither D8 flag. The radiation text is kept in the case
    // in which it was written.
    const Case cases[] = {
        {"[DEVICE]\nradiation = x_mo\n", 0.70932f, false, false, false, false, "x_mo"},
        {"[Device list]\nDiffractometer = d8v_cu\n", 1.5406f, false, true, true, false, "X_Cu"},
        {"[DEVICE]\ndiffractometer = D8 VENTURE 2\nradiation = neut\nwave_A = 2.52\n", 2.52f, true, false, false,
         false, "neut"},
        {"[DEVICE]\ndiffractometer = KCCD\nradiation = neutrons\n", 0.0f, false, false, false, true, "neutrons"},
        {"[device]\nradiation = X_MO\nwave = 0.71\n", 0.71f, false, false, false, false, "X_MO"},
    };
    for (const auto& c : cases) {
        // Most cases give just some of the values, so a wavelength or device flag of the case
        // before would show up in the next one.
        init_program_defaults();
        std::ofstream("tavrex.ini") << c.text;
        read_settings_file();
        SCOPED_TRACE(c.text);
        EXPECT_FLOAT_EQ(beam_state.wavelength, c.wavelength);
        EXPECT_EQ(beam_state.neutrons, c.neutrons);
        EXPECT_EQ(device_state.D8_VENTURE, c.d8);
        EXPECT_EQ(device_state.D8_VENTURE_Cu, c.d8_cu);
        EXPECT_EQ(device_state.KCCD, c.kccd);
        // The KappaCCD flag is held in two objects, and the reader has to set both alike.
        EXPECT_EQ(experiment_settings.device_KCCD, c.kccd);
        EXPECT_EQ(device_state.DEVICE_radiation, c.radiation);
    }
}

TEST_F(tavrex_settings_cases, UnreadableRealEndsItsSectionAndPatternKeysArePrefixes) {
    // The abc ends the first section, so d_min_A = 1.0 is never stored; the blank line lets the
    // second [PARAMETERS] be seen, and its 0.8 counts. X_pattern_step_deg works as a longer form
    // of x_pattern_step, and the "?" leaves the U value at 0.0146.
    std::ofstream("tavrex.ini") << "[PARAMETERS]\nd_max_A = abc\nd_min_A = 1.0\n\n[PARAMETERS]\nd_min_A = 0.8\n\n"
                                   "[PATTERN SIMULATION (Pseudo-Voigt function)]\nX_pattern_step_deg = 0.05\n"
                                   "n_profile_u = ?\n";
    read_settings_file();
    EXPECT_FLOAT_EQ(connectivity_d_max, 3.0f);
    EXPECT_FLOAT_EQ(connectivity_d_min, 0.8f);  // the first section stopped before d_min_A = 1.0
    EXPECT_FLOAT_EQ(x_pattern.step, 0.05f);
    EXPECT_FLOAT_EQ(n_pattern.U, 0.0146f);
    // TearDown resets no program state, so the distance limits changed here are put back by hand.
    connectivity_d_min = 0.5f;
    connectivity_d_max = 3.0f;
}

// The initials are the first letters of the first name and of the name known when the
// first_name entry is read; a blank first name gives a blank letter.
TEST_F(Settings, ExperimenterInitialsFromTheFirstNameEntry) {
    struct Case {
        const char* lines;
        const char* initials;
    } cases[] = {{"name = dupont\nfirst_name = jean\n", "J.D."},
                 {"name = dupont\nfirst_name =\n", " .D."},
                 {"first_name = jean\nname = dupont\n", "?"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // Without this reset the third case would still know the name dupont from the one before
        // and could form initials, where "?" is expected.
        init_program_defaults();
        std::ofstream("tavrex.ini") << "[USER]\n" << c.lines;
        read_settings_file();
        EXPECT_EQ(experimenter_state.USER_initials, c.initials);
    }
}

// The existence flag of an outside program asks for a file named by the whole command (a
// command in double quotes without them): options after the program name make it unknown.
TEST_F(Settings, OutsideProgramExistsOnlyAsAWholeFileName) {
    // The files are created without execute permission, which is enough, since the flag depends on
    // the file being there and not on whether it can be run.
    std::ofstream("my_browser") << "#!/bin/sh\n";
    std::ofstream("my browser") << "#!/bin/sh\n";
    struct Case {
        const char* line;
        bool exists;
    } cases[] = {{"browser = my_browser", true},
                 {"browser = my_browser -new-window", false},
                 {"browser = \"my browser\"", true},
                 {"browser = \"my browser\" -new-window", false},
                 {"browser = no_such_browser", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        init_program_defaults();
        // The browser line is written without a section header, so the key has to be found outside
        // any section.
        std::ofstream("tavrex.ini") << c.line << "\n";
        read_settings_file();
        EXPECT_EQ(external_applications.BROWSER_exists, c.exists);
    }
    std::remove("my_browser");
    std::remove("my browser");
}

// A matrix goes to the entry of its key mat_n (34 + n); its description goes to the entry
// numbered by the count of matrix lines read so far (34 + count).
TEST_F(Settings, UserMatrixDescriptionsFollowTheLineCount) {
    // Entries are numbered from 1 and the table from 0, so entry 37 is index 36, and texts 35 and
    // 36 are indices 34 and 35. The 7 occurs just in the first line's matrix and so shows where
    // that one went.
    struct Case {
        const char* lines;
        int count;
        int matrix_entry;  // entry with the first line's matrix, its element (1,2) is 7
        const char* text35;
        // In the first case mat_3 puts its matrix in entry 34 + 3 = 37, but as the first line read
        // it gives its description to 34 + 1 = 35, and entry 36 keeps its start text. In the
        // second case MAT_2 goes to entry 36 with its text in 35, and the text of MAT_1 goes to
        // 36.
        const char* text36;
    } cases[] = {
        {"mat_3 = 1 7 0 0 1 0 0 0 1 ! identity\n", 1, 37, "identity", "#36: user matrix #2"},
        {"MAT_2 = 0 7 0 1 0 0 0 0 -1 ! swap a and b\nMAT_1 = 2 0 0 0 2 0 0 0 2 ! double cell\n", 2, 36,
         "swap a and b", "double cell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        init_program_defaults();
        std::ofstream("tavrex.ini") << "[USER TRANSFORMATION MATRICES]\n" << c.lines;
        read_settings_file();
        EXPECT_EQ(transformation_state.nb_user_mat, c.count);
        EXPECT_FLOAT_EQ(transf_matrix_table[c.matrix_entry - 1].matrix[0][1], 7.0f);
        EXPECT_EQ(transf_matrix_table[34].text, c.text35);
        EXPECT_EQ(transf_matrix_table[35].text, c.text36);
        EXPECT_EQ(user_matrix_text[0], c.text35);
    }
}

}  // namespace
