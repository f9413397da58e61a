#pragma once
// The settings that tavrex.ini holds and no other part of the calculator keeps: the
// person, the device, the command-line choices, the report options and the paths.
#include <array>
#include <string>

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
    std::string report_wavelength = "?";  // the wavelength text of the [DEVICE] section, for the reports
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

// Named web addresses (section [WEB ADDRESS]); the WEB keyword opens one by its name.
struct web_addresses_type {
    int web_count = 0;
    std::array<std::string, 10> WEB_name{}, WEB_address{};
};
inline web_addresses_type web_addresses;

// Files written on their own when a structure file is named on the command line
// (section [COMMAND LINE ARGUMENTS]): the values the settings file gave, which the writer
// saves back and which make such a run stop once the files are written. The working
// switches that the writers test are set together with them.
struct file_creation_settings_type {
    bool create_ACE = false, create_CEL = false, create_CFL = false, create_KVS = false;
    bool create_CIF_PYMOL = false, create_INS = false, create_PCR = false, create_PAT_PRF = false;
    bool create_CIF_PYMOL_switch = false;  // working switch of the viewer CIF
};
inline file_creation_settings_type file_creation_settings;

// Programs cited in the CIF files (section [STRUCTURE PROGRAMS] or [PROGRAMS]).
struct structure_programs_type {
    std::string structure_solution_name = "SIR97";
    // The SIR97 paper (J. Appl. Cryst. 32, 115-119) has these nine authors and no others: a
    // citation of eleven would put two names on it that are not the paper's.
    std::string structure_solution_reference =
        "A. Altomare, M. C. Burla, M. Camalli, G. L. Cascarano, C. Giacovazzo, A. Guagliardi, A. G. G. Moliterni, "
        "G. Polidori and R. Spagna, J. Appl. Cryst. (1999) 32, 115-119";
    std::string structure_solution_cif_ref = "SIR97 (Altomare et al., 1999)";
    std::string structure_refinement_name = "SHELXL-2014";
    std::string structure_refinement_reference = "SHELXL-2014/6: G. M. Sheldrick, Acta Cryst. C71 (2015) 3-8";
    std::string structure_refinement_cif_ref = "SHELXL-2014/6 (Sheldrick, 2015)";
    std::string absorption_correction_name = "?", absorption_correction_reference = "?";
    std::string absorption_correction_cif_ref = "?";
    std::string solution_method = "?";
};
inline structure_programs_type structure_programs;

// Statistics on the reflections of a file are written ([OPTIONS] hkl_statistics).
inline bool hkl_statistics = true;

// Style sheets of the HTML pages (in the folder named by TAVREX) and the pattern-plotting
// program (folder named by ZENTREL); blank when the variable is not set.
struct settings_paths_type {
    std::string TAVREX_css, TAVREX_report_css, Zentrel_path, Zentrel_exe;
    std::string program_folder;  // the value of TAVREX, as the staff list reads it
};
inline settings_paths_type settings_paths;

}  // namespace tavrex
