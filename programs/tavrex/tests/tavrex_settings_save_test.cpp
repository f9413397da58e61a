// SAVE_SETTINGS of a settings file that gives every section: the lines as the writer forms
// them, and the saved file read back and saved again unchanged.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

const char* const full_settings =
    "[WEB ADDRESS]\na_very_long_site_name = https://long.example.org\ndocs = https://docs.example.org\n\n"
    "[DEVICE]\ndiffractometer = APEXII\nlab = diffraction centre\nradiation = X_Mo\nwave_A = 0.71073\n"
    "temperature = 150(2) K\n\n"
    "[USER]\nname = dupont\nfirst_name = jean\nemail = jd@lab.example\n\n"
    "[CREATE INS]\nget_sample_ID = 1\ntemperature = 293 K\nu_threshold = 0.3\n\n"
    "[COMMAND LINE ARGUMENTS]\ncreate_CFL = 1\ncreate_PAT_PRF = 1\n\n"
    "[PROGRAMS]\nstructure_solution_name = SHELXT\n\n"
    "[OPTIONS]\nexpert_mode = 1\nvalsum.out = 1\npdp_beam = N\npdp_wave = 2.52\nCartesian_frame%type = C\n"
    "search_mono_sg = yes\n\n"
    "[USER TRANSFORMATION MATRICES]\nMAT_1 = 1 0 0 0 -1 0 0 0 -1 ! b and c reversed\n"
    "MAT_2 = 0 1 0 1 0 0 0 0 -1 ! swap a and b\n\n"
    "[USER SHORTCUTS]\nk = KEYS CELL\n";

std::vector<std::string> save_in(const std::string& folder, const std::string& ini) {
    std::filesystem::create_directory(folder);
    write_file(folder + "/tavrex.ini", ini);
    write_file(folder + "/run.cfl", "SAVE_SETTINGS\n");
    std::string command = "cd '" + folder + "' && '" + std::string(TAVREX_BINARY) + "' run.cfl < /dev/null > screen.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return odx_test::file_lines(folder + "/tavrex.ini");
}

TEST(SettingsSave, EverySectionIsWrittenInItsOwnForm) {
    auto saved = save_in("first", full_settings);
    for (const char* line : {
             "A_VERY_LON = https://long.example.org",  // names cut to ten characters
             "DOCS       = https://docs.example.org",
             "diffractometer = APEXII",
             "temperature    = 150(2)",  // the first item of the device temperature
             "mail           = jd@lab.example",
             "get_sample_ID     = 1          ! 0: sample_ID =job / 1: get sample ID from folder name",
             "temperature       =    20.00",  // 293 K less 273
             "u_threshold       =  0.3",
             "[COMMAND LINE ARGUMENT]",
             "create_CFL       = 1    ! .CFL file for TAVREX",
             "create_PAT_PRF   = 1    ! .PRF file for Korvane",
             "create_KVS       = 0    ! .KVS file for Kaleidon",
             "structure_solution_name         = SHELXT",
             "search_SG_only_mono        = 1           ! output only monoclinic space groups compatible with unit "
             "cell metrics",
             "Cartesian frame type       = C   ! A: x//A ; C:x//c",
             "valsum.out               = 1           ! keep valsum.out",
             "pdp_beam                   = N           ! Simulation of powder diffraction pattern : N for neutrons / "
             "X for X-rays",
             "pdp_wave                   =    2.52000  ! Wavelength used for powder diffraction pattern simulation",
             "MAT_1                  =    1.  0.  0.    0. -1.  0.    0.  0. -1.   !  b and c reversed",
             "MAT_2                  =    0.  1.  0.    1.  0.  0.    0.  0. -1.   !  swap a and b",
             "[USER SHORTCUTS]       ! Only in expert mode",
             "k                      = KEYS CELL"})
        EXPECT_GE(find_line(saved, line), 0) << line;
    // With no web address and no user matrix, the sections stay empty or are left out.
    auto plain = save_in("plain", "[OPTIONS]\nexpert_mode = 0\n");
    int web = find_line(plain, "[WEB ADDRESS]");
    ASSERT_GE(web, 0);
    EXPECT_EQ(plain[web + 1], "");
    EXPECT_EQ(find_line(plain, "[USER TRANSFORMATION MATRICES]"), -1);
    EXPECT_EQ(plain.back(), "N_profile_scale        =  100.00000");
    EXPECT_EQ(find_prefix(plain, "valsum.out"), -1);  // outside expert mode
}

TEST(SettingsSave, SavedFileReadsBackToTheSameFile) {
    auto first = save_in("one", full_settings);
    std::string text;
    for (const auto& l : first) text += l + "\n";
    auto second = save_in("two", text);
    ASSERT_EQ(first.size(), second.size());
    // What the writer writes in forms that the reader does not take comes back as start values:
    // the e-mail (written "mail"), the create lines (under "[COMMAND LINE ARGUMENT]") and the
    // Cartesian frame (written "Cartesian frame type").
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (first[i].rfind("mail ", 0) == 0) {
            EXPECT_EQ(second[i], "mail           = ?");
        } else if (first[i].rfind("create_CFL", 0) == 0 || first[i].rfind("create_PAT_PRF", 0) == 0) {
            EXPECT_EQ(second[i].substr(0, 20), first[i].substr(0, 19) + "0");
        } else if (first[i].rfind("Cartesian frame type", 0) == 0) {
            EXPECT_EQ(second[i], "Cartesian frame type       = A   ! A: x//A ; C:x//c");
        } else {
            EXPECT_EQ(second[i], first[i]);  // user matrices with negative elements included
        }
    }
}

// TAVREX naming a folder without settings file: the message reaches the screen before the
// log exists, and the run goes on with the start values (it used to stop on the closed log).
TEST(SettingsSave, MissingSettingsFileOfTheTavrexFolderIsReported) {
    std::filesystem::create_directory("nofile");
    write_file("nofile/run.cfl", "CELL 5 5 5 90 90 90\n");
    std::string command = "cd nofile && TAVREX=/no_such_folder '" + std::string(TAVREX_BINARY) +
                          "' run.cfl DEBUG < /dev/null > screen.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    auto screen = odx_test::file_lines("nofile/screen.txt");
    EXPECT_GE(find_line(screen, "  !! /no_such_folder/tavrex.ini does not exist. Default values will be used."), 0);
    EXPECT_GE(find_prefix(odx_test::file_lines("nofile/tavrex.log"), "    > CELL PARAMETERS:"), 0);
    auto debug = odx_test::file_lines("nofile/tavrex_debug.txt");
    EXPECT_GE(find_line(debug, " USER_first_address              : ?"), 0);
    EXPECT_GE(find_line(debug, " create_PAT_PRF                  : 0     ! .PRF file for Korvane"), 0);
    EXPECT_GE(find_line(debug, " X_Pattern step                  :  0.01000   ! "), 0);
}

}  // namespace
