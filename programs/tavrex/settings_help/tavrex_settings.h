#pragma once
// The settings file tavrex.ini: its reader, its writer and the settings it holds that no
// other part of the calculator keeps.
#include <array>
#include <string>
#include <string_view>

#include "tavrex/atomic_geometry/tavrex_connectivity.h"
#include "tavrex/cif_archive/tavrex_cif_tools.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_hkl_state.h"
#include "tavrex/core/tavrex_settings_state.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/core/tavrex_writers_state.h"
#include "tavrex/powder/tavrex_powder.h"

namespace tavrex {

// Start values of the settings state (the settings file is read after them).
void reset_settings_state();
void read_settings_file();
// The texts of the first known diffractometer (APEX) become the current device texts.
void use_first_device_preset();
// Target "tavrex.ini" writes the file in the current folder; any other text lists the settings.
void write_settings(std::string_view target);
// Address of a web-address name of the settings (trailing blanks aside); empty when none.
std::string web_address_of(const std::string& name);

// The groups of the settings by their own names: each gathers the fields that the settings
// file sets, wherever the calculator keeps them.
struct search_parameters_group {
    float& SEARCH_I_sig;
    float& SEARCH_threshold;
    float& CONNECTIVITY_dmin;
    float& CONNECTIVITY_dmax;
};
inline search_parameters_group search_parameters() {
    return {hkl_tools.I_sig_criterion, hkl_tools.spgr_threshold, connectivity_d_min, connectivity_d_max};
}
struct create_INS_options_group {
    bool& get_sample_ID;
    float& INS_temperature;
    float& U_threshold;
};
inline create_INS_options_group create_INS_options() {
    return {writer_settings.get_sample_id, writer_settings.temperature, writer_settings.u_threshold};
}
inline file_creation_settings_type& file_creation_flags() { return file_creation_settings; }
struct program_options_group {
    float& LOCK_wave_value;
    bool& update_parameters;
    bool& expert_mode;
    bool& keep_valsum_out;
    bool& hkl_statistics;
    std::string& hkl_format;
    bool& skip_start_menu;
    bool& pdp_cu;
    std::string& pdp_beam;
    float& pdp_wave;
    float& ref_overlap_criteria;
    float& search_mono_criteria;
    bool& search_SG_only_mono;
};
inline program_options_group program_options() {
    return {LOCK_wave_value, structure_requests.update_parameters, expert_mode, keep_valsum_out, hkl_statistics,
            hkl_file_state.HKL_format, skip_start_menu, pdp_cu, pattern_settings.pdp_beam, pattern_settings.pdp_wave,
            hkl_tools.ref_overlap_criteria, hkl_tools.mono_delta_max, hkl_tools.spgr_mono_axis_setting};
}
struct archive_report_options_group {
    bool& CIF_format80;
    float& CIF_torsion_limit;
    bool& include_RES_file;
    bool& include_HKL_file;
    bool& HKL_choice_on_command_line;
    bool& include_experimenter;
    bool& CIF_author;
    bool& report_header;
    std::string& report_logo_1;
    std::string& report_logo_2;
};
inline archive_report_options_group archive_report_options() {
    return {archive_settings.CIF_format80, report_options.CIF_torsion_limit, archive_settings.Include_RES_file,
            archive_settings.Include_HKL_file, report_options.HKL_choice_on_command_line,
            archive_settings.include_experimenter, archive_settings.CIF_author, report_options.report_header,
            report_options.report_logo_1, report_options.report_logo_2};
}
struct pattern_simulation_parameters_group {
    pattern_set& X_rays;
    pattern_set& neutrons;
};
inline pattern_simulation_parameters_group pattern_simulation_parameters() { return {x_pattern, n_pattern}; }
struct device_family_flags_group {
    bool& APEX;
    bool& D8_VENTURE;
    bool& D8_VENTURE_Mo;
    bool& D8_VENTURE_Cu;
    bool& KCCD;
    bool& X2S;
    bool& SAPPHIRE_XCALIBUR;
    bool& SUPERNOVA;
};
inline device_family_flags_group device_family_flags() {
    auto& d = device_state;
    return {d.APEX, d.D8_VENTURE, d.D8_VENTURE_Mo, d.D8_VENTURE_Cu, d.KCCD, d.X2S, d.SAPPHIRE_XCALIBUR, d.SUPERNOVA};
}

}  // namespace tavrex
