// Start texts of the device presets and of the program references, as the REF_ keywords
// print them right after start-up.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "runtime/channels.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/settings_help/tavrex_settings.h"
#include "tavrex_run.h"

using namespace tavrex_test;

namespace {

TEST(DefaultTexts, ShelxComputingLinesCiteTheJournalYearInBrackets) {
    auto r = run_keywords("REF_SHELX\n");
    const std::vector<std::string> expected = {
        "_computing_structure_solution    'SHELXS-97:     Sheldrick, Acta Cryst. A64 (2008), 112-122'",
        "_computing_structure_solution    'SHELXT:        Sheldrick, Acta Cryst. A71 (2015) 3-8'",
        "_computing_structure_refinement  'SHELXL-97:     Sheldrick, Acta Cryst. A64 (2008), 112-122'",
        "_computing_structure_refinement  'SHELXL-2014/6: Sheldrick, Acta Cryst. C71 (2015) 3-8'",
    };
    for (const auto& line : expected) EXPECT_GE(find_line(r.log, line), 0) << line;
}

// The radiation type of each known diffractometer, as the settings file makes it current:
// every preset but the SuperNova (which leaves it empty) names its anode.
TEST(DefaultTexts, DiffractometerPresetsNameTheirRadiation) {
    const std::pair<const char*, const char*> cases[] = {
        {"APEX", "MoK\\a"}, {"KCCD", "MoK\\a"}, {"X2S", "MoK\\a"},       {"XCALIBUR", "MoK\\a"},
        {"Sapphire3", "MoK\\a"}, {"D8V_CU", "CuK\\a"}, {"D8V_MO", "MoK\\a"}, {"SUPERNOVA", ""}};
    unsetenv("TAVREX");
    unsetenv("ZENTREL");
    rt::open_write(tavrex::log_unit, "default_texts_test.log");
    for (const auto& [device, type] : cases) {
        SCOPED_TRACE(device);
        tavrex::init_program_defaults();
        tavrex::init_CIF_item_record();
        std::ofstream("tavrex.ini") << "[DEVICE]\ndiffractometer = " << device << "\n";
        tavrex::read_settings_file();
        EXPECT_EQ(tavrex::CIF_item.diffrn_radiation_type, type);
    }
    rt::close(tavrex::log_unit);
    std::remove("tavrex.ini");
    tavrex::init_program_defaults();
    tavrex::init_CIF_item_record();
}

// A settings folder named by TAVREX that holds no settings file: the program goes on with
// the texts of the first known diffractometer; with no settings folder at all the device
// texts stay unknown.
TEST(DefaultTexts, MissingSettingsFileGivesTheFirstDevicePreset) {
    std::filesystem::create_directory("settings_folder");
    const std::pair<const char*, const char*> cases[] = {{"settings_folder", "'APEXII, Bruker-AXS'"}, {nullptr, "?"}};
    rt::open_write(tavrex::log_unit, "default_texts_test.log");
    for (const auto& [folder, device_type] : cases) {
        SCOPED_TRACE(folder ? folder : "none");
        unsetenv("ZENTREL");
        if (folder)
            setenv("TAVREX", folder, 1);
        else
            unsetenv("TAVREX");
        tavrex::init_program_defaults();
        tavrex::init_CIF_item_record();
        tavrex::CIF_item.computing_structure_refinement = "'a refinement program'";
        tavrex::read_settings_file();
        EXPECT_EQ(tavrex::CIF_item.diffrn_measurement_device_type, device_type);
        EXPECT_EQ(tavrex::CIF_item.diffrn_radiation_type, folder ? "MoK\\a" : "?");
        // The first preset, copied for a missing file, names no refinement program.
        EXPECT_EQ(tavrex::CIF_item.computing_structure_refinement, folder ? "?" : "'a refinement program'");
    }
    unsetenv("TAVREX");
    rt::close(tavrex::log_unit);
    tavrex::init_program_defaults();
    tavrex::init_CIF_item_record();
}

}  // namespace
