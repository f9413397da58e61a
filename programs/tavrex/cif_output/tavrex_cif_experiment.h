#pragma once
// The experiment-details header of import.cif: instrument, dates, proposer, sample,
// source, detector and temperatures, the scans of the collection (from the frame files)
// and the files of the data reduction.
#include <string>

namespace tavrex {

// Opens import.cif on the CIF channel and writes its framed header and "data_collect".
void write_CIF_import_header();
// Values that only the frame headers hold: date, temperatures, source, detector, scans.
void READ_SFRM_FILES();

// Settings of the experiment lines (the settings file sets them).
struct experiment_settings_type {
    std::string DEVICE_lab = "?";
    std::string USER_name = "?", USER_first_name = "?";
    bool device_D8_VENTURE = false;
    bool device_APEX = false, device_KCCD = false, device_X2S = false;
};
inline experiment_settings_type experiment_settings;

// The folders of a path: name1 the last one (the one above when the last is "work"),
// name2 the one above name1; "?" where a level is missing.
void get_operator_from_folder(const std::string& path, std::string& name1, std::string& name2);

// Whether the team names one of the institute's research teams.
void check_institute_team(const std::string& team, bool& flag);
// The staff list PWNQ_effectif.txt of the program folder (TAVREX): names and teams.
void read_staff_list();
// The team of the first staff entry of that name (any letter case); unchanged when none.
void get_team_from_staff_list(const std::string& person, std::string& team);

}  // namespace tavrex
