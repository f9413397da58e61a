/*
 * Writes the framed header of import.cif, filling the shared CIF_item record on the way from the
 * P4P reader's experiment_state, the records of the frame files and the name of the current
 * folder. write_CIF_import_header keeps a fixed order: P4P values first, since the frame names are
 * built from them, then the frame files, then the lines that print what was stored. The staff-list
 * functions stand apart: they load a text file of the TAVREX folder into the same record and
 * search it for a person's team. CIF_output_unit is left open after "data_collect", so later
 * sections land in that data block.
 */
#include "tavrex/cif_output/tavrex_cif_experiment.h"

#include <cctype>
#include <filesystem>
#include <vector>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "text/string_utilities.h"
#include "tavrex/cif_output/tavrex_cif_lookup.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/cif_output/tavrex_cif_writer.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_settings_state.h"
#include "tavrex/cif_output/tavrex_p4p.h"
#include "tavrex/core/tavrex_state.h"

namespace tavrex {

namespace {

// Channel of the frame files. records() opens and closes it for each file, so it is free again
// between two calls.
constexpr int frame_unit = 22;

void box(const std::string& text) { write_CIF_box_line(text); }
void empty_box() { rt::write_record(CIF_output_unit, box_empty_line); }
void separator() { rt::write_record(CIF_output_unit, box_separator_line); }

// Only widens: a text at or over the width comes back whole, so callers that need a fixed column
// cut it with substr first.
std::string pad(std::string s, std::size_t width) {
    if (s.size() < width) s.resize(width, ' ');
    return s;
}

// The value after the first occurrence of an 8-character key in a frame-header record.
bool key_value(const std::string& record, const char* key, std::string& value) {
    // The key may stand anywhere in the record. The value starts 8 characters after it, so a key
    // must have exactly 8, blanks included ("RANGE  :"); with a shorter key p + 8 could pass the
    // end of the record, and substr would throw.
    auto p = record.find(key);
    if (p == std::string::npos) return false;
    value = record.substr(p + 8);
    return true;
}

// Reads at most count leading numbers and stops at the first token that does not read as one. The
// result can therefore be shorter than count, and callers test its size before indexing.
std::vector<double> numbers(const std::string& text, std::size_t count) {
    std::vector<double> v;
    for (const auto& t : free_format_tokens(text)) {
        if (v.size() == count) break;
        double x = 0.0;
        if (!rt::read_list_from(t, x).ok()) break;
        v.push_back(x);
    }
    return v;
}

// Scan 3 of sample "AB1" gives "../AB1_03_0001.sfrm" and scan 12 "../AB1_12_0001.sfrm"; on a D8
// VENTURE the anode goes in front, as in "../Mo_AB1_03_0001.sfrm". sample_ID and source_anode must
// be set before the call, which is why take_P4P_items runs first.
std::string frame_name(int scan) {
    const auto& r = CIF_item;
    std::string run = scan < 10 ? "_0" + std::to_string(scan) : "_" + std::to_string(scan);
    std::string name = trim_right(r.sample_ID) + run + "_0001.sfrm";
    if (experiment_settings.device_D8_VENTURE) name = trim_right(r.source_anode) + "_" + name;
    // The frames lie in the parent folder. "..\" names no folder on Linux (a backslash belongs to
    // a file name there), so every frame would be reported missing: the parent is "../".
    return "../" + name;
}

// Loads the whole file, each record cut to 8192 characters. A file that cannot be opened gives an
// empty list, which the callers' loops treat like a file without any of the keys.
std::vector<std::string> records(const std::string& name) {
    std::vector<std::string> list;
    if (!rt::open_read(frame_unit, name).ok()) return list;
    std::string record;
    while (rt::read_record(frame_unit, record).ok()) list.push_back(record.size() > 8192 ? record.substr(0, 8192) : record);
    rt::close(frame_unit);
    return list;
}

// The values of the P4P reader that the header shows, taken while the record lacks them.
void take_P4P_items() {
    auto& r = CIF_item;
    const auto& e = experiment_state;
    // Only an exact "?" is replaced here, and only by a name that is not blank; the items below
    // also give way when they are blank. A value already set is kept in each case.
    if (trim_right(r.sample_ID) == "?" && !trim_right(e.sample_name).empty()) r.sample_ID = adjust_left(e.sample_name);
    if (trim_right(r.SAINT_version).empty() || r.SAINT_version == "?") r.SAINT_version = trim_right(e.SAINT_version);
    if (trim_right(r.data_reduction_date).empty() || r.data_reduction_date == "?")
        r.data_reduction_date = trim_right(e.SAINT_date);
    if (trim_right(r.source_anode).empty() || r.source_anode == "?") r.source_anode = trim_right(e.source_word);
    // Two zeros stand for "not set", as a number has no "?" to test for.
    if (r.sample_mosaic == std::array<float, 2>{}) r.sample_mosaic = e.mosaicity;
    if (trim_right(r.P4P_file_name).empty()) r.P4P_file_name = trim_right(e.P4P_file_name);
}

std::string upper(const std::string& s) { return odx::Upper_Case(s); }

}  // namespace

// The path names a job folder (or its "work" folder): name1 is the folder that holds the job
// folder, name2 the folder above that. Each cut takes the text from the last separator on, so
// a trailing separator counts as an empty last folder.
void get_operator_from_folder(const std::string& path, std::string& name1, std::string& name2) {
    // Traced for "/data/QEV/user1/job1/work": the last folder is "work", so one cut leaves
    // "/data/QEV/user1/job1", the next leaves "/data/QEV/user1" and name1 is "user1", and the
    // third leaves "/data/QEV" and name2 is "QEV".
    name1 = name2 = "?";
    // "/" as well as the backslash: a Linux folder path holds no backslash, so cutting at the
    // backslash alone would never split a folder off and both names would always stay "?".
    auto is_separator = [](char c) { return c == '/' || c == '\\'; };
    std::string copy = path;
    auto last_separator = [&] {
        // The test i-- > 0 runs the unsigned index down through 0 without wrapping round.
        for (std::size_t i = copy.size(); i-- > 0;)
            if (is_separator(copy[i])) return i;
        return std::string::npos;
    };
    // Removes the last component; false (both names unknown) when none is left to remove.
    auto cut = [&] {
        const std::size_t p = last_separator();
        if (p == std::string::npos) {
            name1 = name2 = "?";
            return false;
        }
        copy.resize(p);
        return true;
    };
    // Without a separator before the last component the name stays "?". So "/user1/job1" gives
    // name1 "user1" and name2 "?", and the relative "user1/job1" gives "?" for both.
    auto take = [&](std::string& name) {
        const std::size_t p = last_separator();
        if (p != std::string::npos) name = copy.substr(p + 1);
    };
    const std::size_t p = last_separator();
    // Taken before anything is cut, because only a final "work" costs one extra level. The
    // comparison is case-sensitive: "Work" counts as the job folder itself.
    const std::string last = p == std::string::npos ? copy : copy.substr(p + 1);
    if (last == "work" && !cut()) return;
    if (!cut()) return;
    take(name1);
    if (!cut()) return;
    take(name2);
}

void check_institute_team(const std::string& team, bool& flag) {
    if (debug.debug_level_2) write_debug_trace(2, "check_institute_team");
    // The codes must be in capitals: the team is raised to upper case before the comparison, so
    // "qev" matches "QEV". The whole text has to match, not just its beginning.
    static const char* const teams[] = {"QEV", "VUN", "RAJ", "WOD", "YIF", "ZUBR", "ZELVA", "TWELO", "GARFU", "HEXLOB"};
    flag = false;
    // Leading blanks stay: " QEV" has the length of no 3-letter code.
    const std::string t = upper(trim_right(team));
    for (const char* code : teams) flag = flag || t == code;
}

namespace {

// Loads the staff list; false when the program folder or the file is missing.
bool load_staff_list() {
    auto& r = CIF_item;
    // A reference to the shared setting, so each load also resets the program folder from TAVREX,
    // even when the list is then not found.
    std::string& folder = settings_paths.program_folder;
    folder = trim_right(rt::get_env("TAVREX"));
    if (folder.empty()) return false;
    // The quotes go first; otherwise a closing quote would hide the final separator that is
    // removed next. "/opt/tavrex/" in quotes ends up as /opt/tavrex.
    if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"') folder = folder.substr(1, folder.size() - 2);
    // "\" separates no folders here: "folder\PWNQ_effectif.txt" would name a file of the
    // current folder, so the list is looked for under "/", and a final "/" goes like a "\".
    // back() of an empty folder name is undefined: a crash
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    r.staff_file_name = folder + "/PWNQ_effectif.txt";
    constexpr int staff_unit = 24;
    // A list that is there but cannot be opened loads nothing, as a missing one: reading on the
    // unopened unit would end at once and set the count to 0, losing the entries loaded before.
    if (!rt::file_exists(r.staff_file_name) || !rt::open_read(staff_unit, r.staff_file_name).ok()) return false;
    int count = 0;
    std::string line;
    while (rt::read_record(staff_unit, line).ok()) {
        // Leading blanks are dropped before the columns are cut, so the name is the first 16
        // characters of the shifted text. Blank lines and lines starting with "!" or "#" take no
        // place in the list.
        std::string l = adjust_left(line);
        if (trim_right(l).empty() || l[0] == '!' || l[0] == '#') continue;
        if (count >= max_staff) break;  // the list holds 50 persons
        r.staff_names[count] = trim_right(l.substr(0, 16));
        r.staff_teams[count] = l.size() > 39 ? trim_right(l.substr(39, 11)) : std::string();  // columns 40-50 as written
        ++count;
    }
    rt::close(staff_unit);
    // Set only after the reading is done. The early returns above leave the old count and the old
    // entries together.
    r.staff_count = count;
    return true;
}

}  // namespace

void read_staff_list() {
    if (debug.debug_level_2) write_debug_trace(2, "read_staff_list");
    // The result is dropped on purpose of the interface: when the list is missing, entries loaded
    // earlier simply stay in CIF_item.
    load_staff_list();
}

void get_team_from_staff_list(const std::string& person, std::string& team) {
    if (debug.debug_level_2) write_debug_trace(2, "get_team_from_staff_list");
    // The file is read again on each call, so a changed list takes effect at once. If it cannot be
    // loaded, the search runs over the entries of an earlier load.
    load_staff_list();
    const auto& r = CIF_item;
    const std::string p = upper(trim_right(adjust_left(person)));
    for (int i = 0; i < r.staff_count; ++i)
        if (upper(trim_right(adjust_left(r.staff_names[i]))) == p) {
            team = r.staff_teams[i];
            return;
        }
}

void READ_SFRM_FILES() {
    if (debug.debug_level_2) write_debug_trace(2, "READ_SFRM_FILES");
    auto& r = CIF_item;
    const bool d8v = experiment_settings.device_D8_VENTURE;
    // The first frame of scan 1 supplies the values of the whole experiment (date, temperatures,
    // source, detector). The second loop opens the first frame of each scan for its axis, time,
    // width, angles and distance.
    std::string first = frame_name(1);
    if (!rt::file_exists(first)) {
        write_screen_and_log("");
        write_screen_and_log(" > " + first + " does not exist! Scan features can not be extracted.");
        // Without this frame nothing is read at all: the record and the scan_found flags keep the
        // values they had.
        return;
    }
    for (const auto& record : records(first)) {
        std::string v;
        if (key_value(record, "CREATED:", v)) {
            // Offsets count from the character right after the colon. On other devices "03/25/15"
            // has its month and day exchanged and the century added: "25/03/2015". A date that
            // fits neither branch below is stored as it was cut.
            std::string date = v.substr(0, 16);
            if (d8v && date.find('-') != std::string::npos) {
                for (char& c : date)
                    if (c == '-') c = '/';
                static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
                for (int m = 0; m < 12; ++m)
                    if (auto p = date.find(months[m]); p != std::string::npos) {
                        // Three letters give way to two digits: "05-Mar-2015", by now
                        // "05/Mar/2015", becomes "05/03/2015".
                        date.replace(p, 3, rt::format("(I2.2)", m + 1));
                        break;
                    }
            } else if (!d8v && date.size() >= 8) {
                // A shorter date lacks the year's characters 7-8: under 6 the substring throws,
                // at 6 or 7 the year would be cut to "/20" or one digit (a wrong date).
                date = date.substr(3, 2) + "/" + date.substr(0, 2) + "/20" + date.substr(6, 2);
            }
            r.experiment_date = date;
        }
        if (key_value(record, "LOWTEMP:", v)) {
            auto n = numbers(v, 3);
            if (n.size() == 3) {
                // The second and third numbers are hundredths of a degree Celsius: -17315 gives
                // -173.15 + 273.15 = 100.00 K for the sample, and -6000 gives "-60.00 C" for the
                // detector. All three numbers must be present, or no temperature is changed.
                std::string t = rt::format("(F8.2)", static_cast<float>(n[1] / 100.0 + 273.15));
                // Stored without a unit, because the cell sections print it as the bare value of
                // _cell_measurement_temperature.
                r.diffrn_ambient_temperature = t;
                t = adjust_left(t);
                // rfind at position 0 is a prefix test. A computed 0.00, from a raw value of
                // -27315, is replaced by 295.00.
                r.experiment_temperature = t.rfind("0.00", 0) == 0 ? std::string("295.00") : trim_right(t) + " K";
                r.detector_temperature = adjust_left(trim_right(rt::format("(F8.2)", static_cast<float>(n[2] / 100.0))) + " C");
            }
        }
        if (key_value(record, "TARGET :", v)) {
            auto t = free_format_tokens(v);
            if (!t.empty()) r.xray_target = t[0];
        }
        if (key_value(record, "SOURCEK:", v)) {
            auto n = numbers(v, 1);
            if (!n.empty()) r.xray_voltage = rt::format("(F5.2)", static_cast<float>(n[0])) + " KV";
        }
        if (key_value(record, "SOURCEM:", v)) {
            auto n = numbers(v, 1);
            if (!n.empty()) r.xray_current = rt::format("(F5.2)", static_cast<float>(n[0])) + " mA";
        }
        if (key_value(record, "PROGRAM:", v)) r.collection_software = trim_right(v.substr(0, 48));
        if (key_value(record, "DETTYPE:", v)) {
            r.detector_name = trim_right(v.substr(0, 16));
            // Reading stops at the detector record, so the other keys count only when they come
            // before it in the header.
            break;
        }
    }
    // The bound max_scans limits the index n - 1 into the per-scan arrays, whatever scan_count
    // says.
    for (int n = 1; n <= r.scan_count && n <= max_scans; ++n) {
        std::string name = frame_name(n);
        if (!rt::file_exists(name)) {
            r.scan_found[n - 1] = false;
            write_screen_and_log(" > " + name + " does not exist! Scan features can not be extracted.");
            // The first missing scan ends the pass; later scans are not looked at and keep the
            // flags they had.
            return;
        }
        r.scan_found[n - 1] = true;
        for (const auto& record : records(name)) {
            std::string v;
            if (key_value(record, "AXIS   :", v)) {
                auto t = free_format_tokens(v);
                if (!t.empty()) {
                    std::string axis = t[0];
                    static const char* const axes[4] = {"Theta", "Omega", "Phi", "Chi"};
                    // Only the first character is tested: "2" selects axes[1], "Omega". A token
                    // that starts with anything but 1 to 4 is kept as the axis name.
                    if (axis[0] >= '1' && axis[0] <= '4') axis = axes[axis[0] - '1'];
                    r.scan_axis[n - 1] = axis;
                }
            }
            if (key_value(record, "CUMULAT:", v))
                if (auto x = numbers(v, 1); !x.empty()) r.scan_time[n - 1] = static_cast<float>(x[0]);
            if (key_value(record, "RANGE  :", v))
                if (auto x = numbers(v, 1); !x.empty()) r.scan_width[n - 1] = static_cast<float>(x[0]);
            if (key_value(record, "ANGLES :", v))
                if (auto x = numbers(v, 4); x.size() == 4) {
                    // The record holds theta, omega, phi and chi in this order. They are stored
                    // together or not at all, so a row never mixes old and new angles.
                    r.scan_theta[n - 1] = static_cast<float>(x[0]);
                    r.scan_omega[n - 1] = static_cast<float>(x[1]);
                    r.scan_phi[n - 1] = static_cast<float>(x[2]);
                    r.scan_chi[n - 1] = static_cast<float>(x[3]);
                }
            // The second number is used, and the factor 10 brings it to the millimetres of the "DX
            // (mm)" column: 4.5 is stored as 45.0.
            if (key_value(record, "DISTANC:", v))
                if (auto x = numbers(v, 2); x.size() == 2) r.scan_distance[n - 1] = static_cast<float>(10.0 * x[1]);
        }
    }
}

void write_CIF_import_header() {
    if (debug.debug_level_2) write_debug_trace(2, "write_CIF_import_header");
    auto& r = CIF_item;
    const auto& s = experiment_settings;
    // Must precede READ_SFRM_FILES below: the frame names need the sample and the anode that may
    // come from the P4P file.
    take_P4P_items();
    rt::close(CIF_output_unit);
    // An import.cif that cannot be created ends the run with the system's reason: every
    // section of the import CIF would go to no file.
    if (auto open = rt::open_write(CIF_output_unit, "import.cif", rt::Replace::at_close); !open.ok())
        rt::stop_program(1, open.message);
    rt::write_record(CIF_output_unit, "");
    separator();
    write_CIF_centred_box_line("CIF file created by TAVREX (" + trim_right(program.version) + ")");
    separator();
    rt::write_record(CIF_output_unit, "");
    std::string device = trim_right(r.diffrn_measurement_device_type);
    // Cuts the first and last characters, the place of the quotes in a quoted CIF value. A text
    // under two characters, such as "?", prints as empty.
    box("Instrument             : " + (device.size() >= 2 ? device.substr(1, device.size() - 2) : std::string()));
    box("Laboratory             : " + trim_right(s.DEVICE_lab));
    // Has to run before the date line and the scan table, which print what it stores.
    READ_SFRM_FILES();
    if (!trim_right(r.experiment_date).empty())
        box("Date of experiment     : " + trim_right(r.experiment_date));
    else
        box("Date of data reduction : " + trim_right(r.data_reduction_date));
    std::error_code error;
    std::string folder = std::filesystem::current_path(error).string();
    // "?" holds no separator, so both proposer names come out as "?" and the proposer line is left
    // out below.
    if (error) folder = "?";
    get_operator_from_folder(folder, r.proposer_name, r.proposer_team);
    // "j_doe" becomes "j. doe". The search goes on at p + 2, just behind the two characters put
    // in.
    for (auto p = r.proposer_name.find('_'); p != std::string::npos; p = r.proposer_name.find('_', p + 2))
        r.proposer_name.replace(p, 1, ". ");
    if (trim_right(r.proposer_name) == "guest") r.proposer_name = r.proposer_team = "Unknown";
    // Called after the "guest" replacement, so that "Unknown" is the team tested; it is no known
    // code and gets no "/PWNQ".
    check_institute_team(r.proposer_team, r.proposer_team_known);
    if (r.proposer_name[0] != '?' && r.proposer_team[0] != '?')
        box("Proposer               : " + trim_right(r.proposer_name) + " [" + trim_right(r.proposer_team) +
            (r.proposer_team_known ? "/PWNQ]" : "]"));
    std::string user = trim_right(s.USER_name);
    // Prints the surname with one capital: "DUPONT" becomes "Dupont". The empty case is separate
    // because substr(1) on an empty string throws.
    box("Experimenter           : " + trim_right(s.USER_first_name) + " " +
        (user.empty() ? std::string() : upper(user.substr(0, 1)) + odx::Lower_Case(user.substr(1))));
    empty_box();
    box("Sample ID              : " + trim_right(r.sample_ID));
    box("Sample mosaic          : " + rt::format("(2(1X,F5.2))", r.sample_mosaic[0], r.sample_mosaic[1]));
    empty_box();
    box("X-ray target           : " + trim_right(r.xray_target));
    box("X-ray voltage          : " + trim_right(r.xray_voltage));
    box("X-ray current          : " + trim_right(r.xray_current));
    box("Detector               : " + trim_right(r.detector_name));
    box("Detector temperature   : " + trim_right(r.detector_temperature));
    box("Experiment temperature : " + trim_right(r.experiment_temperature));
    empty_box();
    if (r.scan_count == 0) {
        box("Number of scans        : ?");
    } else {
        separator();
        empty_box();
        write_CIF_centred_box_line("Data collection");
        empty_box();
        box("Software        : " + pad(r.collection_software.substr(0, 48), 48));
        box("Number of scans : " + rt::format("(I2)", r.scan_count));
        if (r.shutterless_mode) box("Option          : shutterless mode");
        const std::string header = "    Scan  Time(s)  Width  DX (mm)  Frames   Theta   Omega     Phi     Chi";
        // The titles depend on scan 1 alone, while each row below depends on the flag of its own
        // scan.
        if (r.scan_found[0]) {
            write_screen_and_log("");
            box("");
            box(header);
            write_screen_and_log(header);
        }
        for (int n = 1; n <= r.scan_count && n <= max_scans; ++n) {
            const int i = n - 1;
            if (!r.scan_found[i]) continue;
            // This changes the record itself, not just the printed row: 180 frames with theta and
            // phi under 0.01 on this device leave the axis named "Fast".
            if (s.device_D8_VENTURE && r.scan_frames[i] == 180 && r.scan_theta[i] < 0.01f && r.scan_phi[i] < 0.01f)
                r.scan_axis[i] = "Fast";
            // Cut and filled to exactly 6 columns so that the numbers after it line up.
            std::string axis = pad(r.scan_axis[i].substr(0, std::min<std::size_t>(6, r.scan_axis[i].size())), 6);
            // The scan number gets two digits from 10 on, which a one-digit I1 field could not
            // hold; those rows are one column longer.
            std::string line = rt::format(n < 10 ? "(1X,I1,1X,A6,2X,F6.1,1X,F6.2,5X,F4.1,4X,I4,4F8.2)"
                                                 : "(1X,I2,1X,A6,2X,F6.1,1X,F6.2,5X,F4.1,4X,I4,4F8.2)",
                                          n, axis, r.scan_time[i], r.scan_width[i], r.scan_distance[i], r.scan_frames[i],
                                          r.scan_theta[i], r.scan_omega[i], r.scan_phi[i], r.scan_chi[i]);
            box(line);
            write_screen_and_log(line);
        }
    }
    write_screen_and_log("");
    empty_box();
    separator();
    empty_box();
    write_CIF_centred_box_line("Data reduction");
    empty_box();
    box("Input files:");
    // Labels are brought to 38 columns so that the colons of the file lines stand under each
    // other.
    auto file_line = [&](const std::string& label, const std::string& name) {
        box(pad(label.substr(0, std::min<std::size_t>(38, label.size())), 38) + " : " + trim_right(name));
    };
    file_line(" . P4P file (SAINT " + trim_right(r.SAINT_version) + ")", r.P4P_file_name);
    std::string hkl = trim_right(r.HKL_file_name);
    if (hkl.empty()) {
        std::string p4p = trim_right(r.P4P_file_name);
        // Everything after the first dot is replaced: "ab.p4p" gives "ab.HKL" and "a.b.p4p" gives
        // "a.HKL". A name without a dot gives just "HKL".
        auto dot = p4p.find('.');
        hkl = (dot == std::string::npos ? std::string() : p4p.substr(0, dot + 1)) + "HKL";
    }
    const std::string program_text = trim_right(r.absorption_program) +
                                     (trim_right(r.absorption_program_version).empty()
                                          ? std::string()
                                          : " " + trim_right(r.absorption_program_version));
    // One line only: a RAW file name wins, then an HKL file marked as raw, and only then the HKL
    // file with its absorption program.
    if (!trim_right(r.RAW_file_name).empty())
        file_line(" . RAW file (SAINT " + trim_right(r.SAINT_version) + ")", r.RAW_file_name);
    else if (r.hkl_is_raw)
        file_line(" . RAW file (SAINT " + trim_right(r.SAINT_version) + ")", hkl);
    else
        file_line(" . HKL file (" + program_text + ")", hkl);
    if (!trim_right(r.ABS_file_name).empty() && rt::file_exists(trim_right(r.ABS_file_name)))
        file_line(" . ABS file (" + trim_right(r.absorption_program) + " " + trim_right(r.absorption_program_version) + ")",
                  r.ABS_file_name);
    empty_box();
    // Only a text starting with "?" drops the line; an empty group still prints the label. The
    // empty test comes first and guards the index.
    if (r.merging_point_group.empty() || r.merging_point_group[0] != '?') {
        box((r.TWINABS_mode ? "Equivalent reflections defined according to point group  :" : "SADABS point group for merging  :") +
            trim_right(r.merging_point_group));
        empty_box();
    }
    if (r.corrected_reflections != 0) {
        box("Number of corrected reflections : " + rt::format("(I8)", r.corrected_reflections));
        empty_box();
    }
    if (r.TWINABS_HKLF4 && r.Rint_all_count != 0 && r.Rint_3sigma_count != 0) {
        box("");
        box(rt::format("('Rint = ',F7.4,' for all ',I8,' observations and')", r.Rint_all, r.Rint_all_count));
        box(rt::format("('Rint = ',F7.4,' for all ',I8,' observations with I > 3sigma(I)')", r.Rint_3sigma,
                       r.Rint_3sigma_count));
        empty_box();
    }
    empty_box();
    separator();
    rt::write_record(CIF_output_unit, "");
    // Opens the data block. replace_CIF_item_line and drop_CIF_section_items look for the last
    // "data_" line and leave everything above it alone, so this header is out of their reach.
    rt::write_record(CIF_output_unit, "data_collect");
    rt::write_record(CIF_output_unit, "");
}

}  // namespace tavrex
