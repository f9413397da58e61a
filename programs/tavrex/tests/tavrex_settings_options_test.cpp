// The [OPTIONS] keys of the cell searches read from tavrex.ini.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

#include "runtime/channels.h"
#include "tavrex/atomic_geometry/tavrex_connectivity.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/reflections/tavrex_hkl_tools.h"
#include "tavrex/settings_help/tavrex_settings.h"
#include "tavrex/tavrex_loop.h"

using namespace tavrex;

namespace {

TEST(SettingsOptions, CellSearchTolerancesAndMonoclinicChoice) {
    struct Case {
        const char* text;
        float overlap, mono;
        bool only_mono;
        bool statistics;  // the entry after them, read only while the section goes on
    };
    const Case cases[] = {
        {"ref_overlap_criteria = 0.1\nhkl_statistics = 0\n", 0.1f, 2.5f, false, false},
        {"ref_overlap_criteria_hkl = 0.2\n", 0.2f, 2.5f, false, true},  // a key takes its continuations
        {"ref_overlap_criteria = 0.3\nhkl_statistics = 0\n", 0.15f, 2.5f, false, false},  // out of range
        {"ref_overlap_criteria = abc\nhkl_statistics = 0\n", 0.15f, 2.5f, false, true},   // ends the section
        {"search_mono_criteria = 1.5\n", 0.15f, 1.5f, false, true},
        {"search_mono_criteria = 2.5\n", 0.15f, 2.5f, false, true},
        {"search_mono_criteria = x\nhkl_statistics = 0\n", 0.15f, 2.5f, false, true},
        {"search_mono_sg = 1\n", 0.15f, 2.5f, true, true},
        {"search_SG_only_mono = x\n", 0.15f, 2.5f, true, true},
        {"search_mono_sg = N\n", 0.15f, 2.5f, true, true},  // "N" is no no value
        {"search_SG_only_mono = no\n", 0.15f, 2.5f, false, true},
        {"search_mono_sg = 0\n", 0.15f, 2.5f, false, true},
        {"search_mono_sg =\n", 0.15f, 2.5f, true, true},  // an empty value is no no value either
    };
    unsetenv("TAVREX");
    unsetenv("ZENTREL");
    rt::open_write(log_unit, "settings_options_test.log");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        init_program_defaults();
        init_CIF_item_record();
        std::ofstream("tavrex.ini") << "[OPTIONS]\n" << c.text;
        read_settings_file();
        EXPECT_FLOAT_EQ(hkl_tools.ref_overlap_criteria, c.overlap);
        EXPECT_FLOAT_EQ(hkl_tools.mono_delta_max, c.mono);
        EXPECT_EQ(hkl_tools.spgr_mono_axis_setting, c.only_mono);
        EXPECT_EQ(hkl_statistics, c.statistics);
    }
    rt::close(log_unit);
    std::remove("tavrex.ini");
    init_program_defaults();
    init_CIF_item_record();
}

// The wavelength of the device is the one of the cell measurement of the CIF output.
TEST(SettingsOptions, DeviceWavelengthIsTheCellMeasurementWavelength) {
    const std::pair<const char*, float> cases[] = {{"wave_A = 0.71073\n", 0.71073f}, {"wave_A = ?\n", -1.0f}};
    unsetenv("TAVREX");
    unsetenv("ZENTREL");
    rt::open_write(log_unit, "settings_options_test.log");
    for (const auto& [text, wavelength] : cases) {
        SCOPED_TRACE(text);
        init_program_defaults();
        init_CIF_item_record();
        std::ofstream("tavrex.ini") << "[DEVICE]\n" << text;
        read_settings_file();
        EXPECT_FLOAT_EQ(CIF_item.cell_measurement_wavelength, wavelength);
    }
    rt::close(log_unit);
    std::remove("tavrex.ini");
    init_program_defaults();
    init_CIF_item_record();
}

// A reset gives the CIF items of earlier files, the solvent-masking data, the archive switch,
// the debug state and the screen their start values again.
TEST(SettingsOptions, ResetStartsTheCifItemsAndTheTraceAgain) {
    unsetenv("TAVREX");
    unsetenv("ZENTREL");
    rt::open_write(log_unit, "settings_options_test.log");
    init_program_defaults();
    std::remove("tavrex.ini");
    auto& r = CIF_item;
    r.exptl_crystal_colour = "red";
    r.cell_measurement_theta_min = 2.5f;
    r.cell_measurement_reflns_used = 2857;
    r.cell_measurement_wavelength = 0.71073f;
    r.refine_ls_R_factor_gt = "0.0286";
    r.SQUEEZE_read = true;
    r.SQUEEZE_file_name = "job.sqf";
    r.SQUEEZE_lines.assign(3, "void");
    CIF_run_state.create_archive_switch = true;
    CIF_run_state.CIF_input_switch = true;
    debug.debug_level_2 = true;
    screen_output = false;
    reset_program();
    EXPECT_EQ(r.exptl_crystal_colour, "?");
    EXPECT_FLOAT_EQ(r.cell_measurement_theta_min, -1.0f);
    EXPECT_EQ(r.cell_measurement_reflns_used, -1);
    EXPECT_FLOAT_EQ(r.cell_measurement_wavelength, -1.0f);
    EXPECT_EQ(r.refine_ls_R_factor_gt, "?");
    EXPECT_FALSE(r.SQUEEZE_read);
    EXPECT_EQ(r.SQUEEZE_file_name, "platon.sqf");
    EXPECT_EQ(r.SQUEEZE_file_unit, 61);
    EXPECT_TRUE(r.SQUEEZE_lines.empty());
    EXPECT_FALSE(CIF_run_state.create_archive_switch);
    EXPECT_FALSE(CIF_run_state.CIF_input_switch);
    EXPECT_FALSE(debug.debug_on || debug.debug_level_1 || debug.debug_level_2 || debug.debug_level_3);
    EXPECT_EQ(debug.debug_unit, 10);
    EXPECT_TRUE(screen_output);
    // The reference texts are there again for the writers.
    EXPECT_EQ(r.SHELX_reference_lines[0], ";");
    // 22 texts for each program family, "?" where no line is given, and "?" beside SIR and
    // SUPERFLIP.
    for (int i : {6, 7, 8, 21}) EXPECT_EQ(r.SHELX_reference_lines[i], "?") << i;
    for (int i : {12, 21}) EXPECT_EQ(r.SIR_reference_lines[i], "?") << i;
    for (int i : {4, 21}) EXPECT_EQ(r.SUPERFLIP_reference_lines[i], "?") << i;
    EXPECT_EQ(r.SIR_reference_name, "?");
    EXPECT_EQ(r.SUPERFLIP_reference_name, "?");
    rt::close(log_unit);
    init_program_defaults();
}

// A reset reads the settings file again from the start values: archive options that the
// file no longer gives, and the connectivity limits, are back to theirs.
TEST(SettingsOptions, ResetForgetsArchiveOptionsTheFileNoLongerGives) {
    unsetenv("TAVREX");
    unsetenv("ZENTREL");
    rt::open_write(log_unit, "settings_options_test.log");
    init_program_defaults();
    std::ofstream("tavrex.ini") << "[ARCHIVE_AND_REPORT]\ninclude_RES_file = 1\nCIF_author = 1\n"
                                   "include_experimenter = 1\nCIF_format80 = 0\n\n[PARAMETERS]\nd_max_A = 4.0\n";
    read_settings_file();
    const auto& a = archive_settings;
    ASSERT_TRUE(a.Include_RES_file && a.CIF_author && a.include_experimenter && !a.CIF_format80);
    ASSERT_FLOAT_EQ(connectivity_d_max, 4.0f);
    archive_settings.include_squeeze = false;
    std::ofstream("tavrex.ini") << "[ARCHIVE_AND_REPORT]\nCIF_author = 1\n";
    reset_program();
    EXPECT_FALSE(a.Include_RES_file);
    EXPECT_TRUE(a.CIF_author);  // still in the file
    EXPECT_FALSE(a.include_experimenter);
    EXPECT_TRUE(a.CIF_format80);
    EXPECT_TRUE(a.include_squeeze);
    EXPECT_FLOAT_EQ(connectivity_d_max, 3.0f);
    EXPECT_FLOAT_EQ(conn_request.d_max, 3.0f);
    rt::close(log_unit);
    std::remove("tavrex.ini");
    archive_settings = archive_settings_type{};
    init_program_defaults();
    init_CIF_item_record();
}

// A keyword file read by name marks the input as a keyword file, and as no other kind.
TEST(InputFileKind, KeywordFileRaisesTheCflInputFlag) {
    rt::open_write(log_unit, "input_kind_test.log");
    init_program_defaults();
    CIF_run_state = CIF_run_state_type{};
    std::ofstream("input_kind_job.cfl") << "! nothing to run\n";
    read_keywords_from_file("input_kind_job.cfl");
    EXPECT_TRUE(CIF_run_state.CFL_input_switch);
    EXPECT_FALSE(CIF_run_state.INS_input_switch || CIF_run_state.CIF_input_switch);
    rt::close(log_unit);
    std::remove("input_kind_job.cfl");
    CIF_run_state = CIF_run_state_type{};
}

}  // namespace
