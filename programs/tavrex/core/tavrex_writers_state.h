#pragma once
// What the writers of input files for other programs read beyond the structure state,
// the chemical content, the crystal size and the reflection file: the settings that steer
// the writers and their switches. Reset by reset_writer_state().
#include <array>
#include <string>
#include <vector>

namespace tavrex {

// Settings values read by the writers.
struct writer_settings_type {
    float pdp_wave = 1.5406f;      // wavelength of the pattern simulation
    float temperature = -999.0f;   // degrees Celsius; below -900 while not set
    float u_threshold = -999.0f;   // below -900 while not set
    bool get_sample_id = false;
    bool create_CFL = false, create_INS = false, create_PCR = false;
};
inline writer_settings_type writer_settings;
// The create requests of CFL, INS and PCR files as the keyword-file reader names them.
inline bool& keyword_CREATE_CFL() { return writer_settings.create_CFL; }
inline bool& keyword_CREATE_INS() { return writer_settings.create_INS; }
inline bool& keyword_CREATE_PCR() { return writer_settings.create_PCR; }
// The options of the INS file made from a structure solution, as the settings name them.
inline bool& get_sample_ID() { return writer_settings.get_sample_id; }
inline float& INS_temperature() { return writer_settings.temperature; }
inline float& U_threshold() { return writer_settings.u_threshold; }

// Switches and options of the writers.
struct writer_switches_type {
    bool keyword_CREATE_KVS = false;
    bool kvs_option_POLY = false, kvs_option_MOLE = false, kvs_option_NO_H = false, kvs_option_RUN = false;
    bool ins_option_NO_H = false;
    bool keyword_CREATE_SOLVE = false, keyword_CREATE_TIDY = false;
    bool ABIN_flag = false;
    std::string ABIN_file_name;
    bool ANIS = false;
    // The species of the content are those of the last SFAC card read.
    bool content_from_SFAC_card = false;
    // Keyword requests of the current line.
    bool browse_nreport = false;
};
inline writer_switches_type writer_switches;

// Back to the start values (program start and every re-initialisation); the settings stay.
void reset_writer_state();

}  // namespace tavrex
