#pragma once
// The settings file tavrex.ini: its reader, its writer and the settings it holds that no
// other part of the calculator keeps.
#include <string>
#include <string_view>

namespace tavrex {

// The person who collects the data (sections [USER], [AUTHOR...], [EXPERIMENTER]).
struct experimenter_state_type {
    std::string USER_name = "?", USER_first_name = "?", USER_initials = "?", USER_address = "?";
    std::string USER_email = "?", USER_web = "?", USER_team = "?";
};
inline experimenter_state_type experimenter_state;

// The diffractometer and its radiation (section [DEVICE]).
struct device_state_type {
    std::string DEVICE_diffractometer = "?", DEVICE_lab = "?", DEVICE_radiation = "?", DEVICE_wave = "?";
    std::string DEVICE_temperature = "?";
    std::string report_radiation_type = "?";
    bool APEX = false, D8_VENTURE = false, D8_VENTURE_Mo = false, D8_VENTURE_Cu = false;
    bool KCCD = false, X2S = false, SAPPHIRE_XCALIBUR = false, SUPERNOVA = false;
};
inline device_state_type device_state;

// Options of the CIF output and of the reports not held by the archive settings.
struct report_options_type {
    float CIF_torsion_limit = 170.0f;
    bool report_header = true;
    std::string report_logo_1 = "ZELVA_logo.jpg", report_logo_2 = "PWNQ_logo.jpg";
    bool HKL_choice_on_command_line = false;  // the command line chose whether the .HKL goes in
};
inline report_options_type report_options;

// Start values of the groups above (the settings file is read after them).
void reset_settings_state();
void read_settings_file();
// Target "tavrex.ini" writes the file in the current folder; any other text lists the settings.
void write_settings(std::string_view target);

}  // namespace tavrex
