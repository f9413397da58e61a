#include "tavrex/cif_output/tavrex_p4p.h"

#include <algorithm>
#include <filesystem>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/string_utilities.h"
#include "tavrex/core/tavrex_anode.h"
#include "tavrex/core/tavrex_chemistry_state.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_crystal_size.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_text_tools.h"
#include "tavrex/core/tavrex_structure_state.h"

namespace tavrex {

namespace {

void trace(std::string_view name) {
    if (debug.debug_level_2) write_debug_trace(2, name);
}

std::string from_column(const std::string& line, std::size_t column) {
    return line.size() >= column ? line.substr(column - 1) : std::string();
}

// The reals of a text read in free format (up to n); fewer when a word is no number.
std::vector<float> reals(const std::string& text, std::size_t n) {
    std::vector<float> v;
    for (const auto& w : words_of(text)) {
        if (v.size() == n || w.find('/') != std::string::npos) break;
        float x = 0.0f;
        if (!rt::read_list_from(w, x).ok()) break;
        v.push_back(x);
    }
    return v;
}

}  // namespace

bool READ_P4P_FILE(const std::string& file_name) {
    trace("READ_P4P_FILE");
    auto& e = experiment_state;
    e.title.clear();
    e.UB_known = false;
    bool ok = false;
    std::array<bool, 3> ort{};
    bool exists = false;
    test_file_exist(file_name, exists, "out");
    if (!exists) return false;  // told by the existence message; the caller reports the read
    constexpr int unit = 59;
    if (!rt::open_read(unit, file_name).ok()) return false;
    std::string line;
    while (rt::read_record(unit, line).ok()) {
        if (line.size() > 256) line.resize(256);
        if (line.rfind("REF05", 0) == 0 || line.rfind("REF1K", 0) == 0 || line.rfind("SAINMC", 0) == 0) break;
        auto w = words_of(line);
        if (w.empty()) continue;
        const std::string& k = w[0];
        if (k == "REF05" || k == "DATA" || k == "REF1K" || k == "SAINMC") break;
        // A word missing from this line is "?", not the word at that place on an earlier line:
        // "SOURCE MO" after a CELL line would take the cell's b (6 A) as the wavelength, and a
        // short BRAVAIS or CSIZE line another record's field as centring or size.
        auto word = [&](std::size_t i) { return i < w.size() ? w[i] : std::string("?"); };
        if (k == "FILEID") {
            auto colon = line.rfind(':');
            if (colon != std::string::npos) {
                auto part = words_of(from_column(line, colon + 4));
                if (!part.empty()) e.sample_name = part[0];
            }
            if (word(1).rfind("SAINT", 0) == 0) {
                e.SAINT_version = word(2);
                std::string cut = from_column(line, 47);
                auto f = cut.find('/'), l = cut.rfind('/');
                if (f != std::string::npos && l != f && f >= 2 && l + 3 <= cut.size())
                    e.SAINT_date = cut.substr(f + 1, l - f - 1) + "/" + cut.substr(f - 2, 2) + "/20" + cut.substr(l + 1, 2);
            }
        } else if (k == "CELL") {
            auto v = reals(from_column(line, 5), 7);
            if (v.size() < 6) {
                // A cell that cannot be read whole is refused: the file does not count as read.
                write_screen_and_log("");
                write_screen_and_log(" >>> Wrong CELL record in " + file_name + " !");
                write_screen_and_log("");
                rt::close(unit);
                return false;
            }
            for (std::size_t i = 0; i < 6; ++i) cell_state.cell_parameters[i] = v[i];
            // The volume of the record; without one, none is held (that of an earlier cell
            // would be wrong for this one) and it is computed when needed.
            cell_state.cell_volume = v.size() >= 7 ? v[6] : 0.0f;
            ok = true;
        } else if (k == "CELLSD") {
            auto v = reals(from_column(line, 7), 7);
            for (std::size_t i = 0; i < std::min<std::size_t>(6, v.size()); ++i) cell_state.cell_esd[i] = v[i];
            // v[6] of a record without the volume esd would read past the list
            if (v.size() >= 7) CIF_run_state.volume_esd = v[6];
            e.cell_esd_known = cell_state.cell_esd_given = true;
        } else if (k == "CSIZE") {
            if (word(1) != "?") {
                auto v = reals(from_column(line, 6), 3);
                for (std::size_t i = 0; i < v.size(); ++i) e.crystal_size[i] = v[i];
                // The crystal's dimensions, as SIZE gives them: MU and the transmissions use them.
                crystal_dimensions.d = e.crystal_size;
                crystal_dimensions.keyword_SIZE = true;
                get_crystal_size_min_max();
                std::sort(e.crystal_size.begin(), e.crystal_size.end());
                e.crystal_size_known = true;
            }
        } else if (k == "MOSAIC") {
            auto v = reals(from_column(line, 7), 2);
            for (std::size_t i = 0; i < v.size(); ++i) e.mosaicity[i] = v[i];
        } else if (k == "FACE") {
            // The faces of the file follow those already held.
            // face_text holds max_faces: one more FACE line would write past it
            if (e.nb_face < max_faces) e.face_text[e.nb_face++] = trim_right(from_column(line, 6));
        } else if (k == "SAINGL") {
            auto v = words_of(from_column(line, 7));
            if (v.size() >= 3) {  // v[0] to v[2] of a shorter record would read past the list
                rt::read_list_from(v[0], e.cell_reflections);
                rt::read_list_from(v[1], e.cell_theta_min);
                rt::read_list_from(v[2], e.cell_theta_max);
            }
        } else if (k == "SOURCE") {
            e.source_word = word(1);
            std::string two = e.source_word.substr(0, 2);  // as the data collection writes it: "MO", "CU"
            if (two == "MO") e.anode_code = "X_Mo", e.radiation_label = "MoK\\a";
            if (two == "CU") e.anode_code = "X_Cu", e.radiation_label = "CuK\\a";
            beam_state.X_rays = true;
            set_Xray_anode(odx::Upper_Case(trim_right(e.anode_code)));
            beam_state.keyword_BEAM = true;
            e.radiation_type = "x-ray";
            auto v = reals(word(2), 1);
            if (!v.empty()) beam_state.wavelength = v[0];
            CIF_item.cell_measurement_wavelength = beam_state.wavelength;
            beam_state.wavelength_text = rt::format("(F8.5)", beam_state.wavelength);
            beam_state.keyword_WAVE = true;
        } else if (k == "ORT1" || k == "ORT2" || k == "ORT3") {
            int r = k[3] - '1';
            auto v = reals(from_column(line, 5), 3);
            ort[r] = v.size() == 3;
            for (std::size_t i = 0; i < v.size(); ++i) e.UB[r][i] = v[i];
            if (r == 2 && ort[0] && ort[1] && ort[2]) {
                e.UB_known = true;
                // The CIF item holds the matrix column by column.
                for (int row = 0; row < 3; ++row)
                    for (int col = 0; col < 3; ++col) CIF_item.diffrn_orient_matrix_UB[3 * col + row] = e.UB[row][col];
            }
        } else if (k == "MORPH") {
            auto v = words_of(from_column(line, 6));
            if (!v.empty()) e.morphology = v[0].substr(0, 32);
        } else if (k == "CCOLOR") {
            auto v = words_of(from_column(line, 7));
            if (!v.empty()) e.colour = v[0].substr(0, 32);
        } else if (k == "CHEM") {
            chemical_content.molecular_formula = adjust_left(from_column(line, 5)).substr(0, 64);
        } else if (k == "BRAVAIS") {
            auto p = line.find('(');
            std::string system = word(1);
            if (p != std::string::npos && p > 7) {
                auto v = words_of(line.substr(7, p - 7));
                if (!v.empty()) system = v[0];
            }
            e.crystal_system = odx::Lower_Case(system);
            e.centring = odx::Upper_Case(word(2).substr(0, 2));
            if (e.centring == "RO") e.crystal_system = "trigonal";
            const std::string& L = e.centring;
            const std::string& s = e.crystal_system;
            if (s == "cubic") e.P4P_symbol = L + "23";
            else if (s == "tetragonal") e.P4P_symbol = L + "4";
            else if (s == "trigonal" || s == "rhomboedral") e.P4P_symbol = L.substr(0, 1) + "3";
            else if (s == "hexagonal") e.P4P_symbol = word(2) == "RO" ? "R3" : L + "6";
            else if (s == "orthorhombic") e.P4P_symbol = L + "222";
            else if (s == "monoclinic") e.P4P_symbol = L + "2";
            else if (s == "triclinic") e.P4P_symbol = L + "1";
        } else if (k == "TITLE") {
            e.title = adjust_left(from_column(line, 6));
            if (e.title.rfind("Integration of", 0) == 0) {
                auto v = words_of(from_column(e.title, 15));
                if (!v.empty() && trim_right(v[0]).size() != trim_right(e.sample_name).size())
                    e.sample_name = v[0].substr(0, 64);
            }
        }
    }
    rt::close(unit);
    (void)ok;  // read through: the file counts as read, with or without a CELL record
    return true;
}

void read_P4P(const std::string& file_name) {
    trace("read_P4P");
    auto& e = experiment_state;
    std::string name = trim_right(file_name);
    if (name.empty()) {
        // The .P4P files of the working folder. A listing through another platform's command
        // interpreter into a list file has no counterpart here: the folder is listed directly,
        // in name order, and no list file is made.
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(".", ec)) {
            std::string n = entry.path().filename().string();
            if (n.size() > 4 && odx::Upper_Case(n.substr(n.size() - 4)) == ".P4P") names.push_back(n);
        }
        std::sort(names.begin(), names.end());
        if (names.empty()) {
            write_screen_and_log("");
            write_screen_and_log("  !! No .P4P file in the current folder !!");
            write_screen_and_log("");
            return;
        }
        if (names.size() > 100) {
            write_screen_and_log("");
            write_screen_and_log("  !! Number of .P4P file in the current folder is too large !!");
            write_screen_and_log("");
            return;
        }
        if (names.size() == 1) {
            name = names[0];
            write_screen_and_log("");
            write_screen_and_log("  . P4P file: " + name);
        } else {
            write_screen_and_log("");
            for (std::size_t i = 0; i < names.size(); ++i)
                write_screen_and_log("  " + rt::format("(I3)", static_cast<int>(i + 1)) + ": " + names[i]);
            write_screen_and_log("");
            int choice = 0;
            while (choice < 1 || choice > static_cast<int>(names.size())) {
                write_screen_and_log(" >> Select .P4P file: ");
                std::string answer;
                read_input_line(answer);
                choice = 0;
                if (!rt::read_list_from(answer, choice).ok()) choice = 0;
            }
            name = names[choice - 1];
        }
    }
    e.P4P_file_name = name;
    // The shared file-read status: the P4P start mode ends the run on a file not read.
    cell_state.cell_file_read_ok = READ_P4P_FILE(name);
    if (!cell_state.cell_file_read_ok) {
        write_screen_and_log("");
        write_screen_and_log(" !! Problem reading .P4P file !!");
        write_screen_and_log("");
    }
    // The cell is recorded as known after every read, failed or not, except while no cell is
    // held at all (no CELL record, now or before): a zero cell taken as known would give the
    // cell computations a zero volume to divide by.
    if (cell_state.cell_parameters[0] > 0.0f) cell_state.keyword_CELL = true;
}

}  // namespace tavrex
