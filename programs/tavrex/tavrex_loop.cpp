#include "tavrex/tavrex_loop.h"

#include "runtime/channels.h"
#include "runtime/system.h"
#include "text/string_utilities.h"
#include "tavrex/tavrex_absorption.h"
#include "tavrex/tavrex_atomic_data.h"
#include "tavrex/tavrex_chemistry.h"
#include "tavrex/tavrex_distances.h"
#include "tavrex/tavrex_geometry.h"
#include "tavrex/tavrex_hkl_tools.h"
#include "tavrex/tavrex_keywords.h"
#include "tavrex/tavrex_messages.h"
#include "tavrex/tavrex_planes.h"
#include "tavrex/tavrex_plot_files.h"
#include "tavrex/tavrex_settings.h"
#include "tavrex/tavrex_state.h"
#include "tavrex/tavrex_structure_keywords.h"
#include "tavrex/tavrex_structure_state.h"
#include "tavrex/tavrex_users_guide.h"

namespace tavrex {

void reset_program() {
    bool kept = keyboard_mode;
    init_program_defaults();
    read_settings_file();
    keyboard_mode = kept;
}

void interactive_mode(std::string_view mode) {
    if (debug.debug_level_2) write_debug_trace(2, "interactive_mode (" + std::string(mode) + ")");
    bool from_file = mode == "file";
    if (!from_file) {
        rt::close(recording_unit);
        rt::open_write(recording_unit, "tavrex.cfl");
    }
    for (;;) {
        std::string line;
        if (from_file) {
            if (!rt::read_record(keyword_file_unit, line).ok()) break;
        } else {
            write_screen_and_log("");
            write_screen_and_log(" > Enter keyword: ");
            read_input_line(line);
            if (rt::is_open(recording_unit)) rt::write_record(recording_unit, trim_right(line));
        }
        if (line.size() > 256) line.resize(256);
        line_as_typed = adjust_left(line);
        line = odx::Upper_Case(line_as_typed);
        if (line.empty() || line[0] == '!' || line[0] == '#' || line.rfind("REM", 0) == 0) continue;
        if (auto bang = line.find('!'); bang != std::string::npos) line = trim_right(line.substr(0, bang));
        std::size_t n = line.size();
        if ((n >= 4 && (line.rfind("QUIT", 0) == 0 || line.rfind("EXIT", 0) == 0 || line.rfind("STOP", 0) == 0)) ||
            (n == 3 && line == "END") || (n == 1 && (line == "X" || line == "Q" || line == "0"))) {
            skip_start_menu = false;
            break;
        }
        if (n == 2 && (line == "XX" || line == "QQ" || line == "00")) write_output_files_info();
        if (user_shortcut_table.count > 0) {
            std::string word = odx::Upper_Case(first_item(line, 32));
            for (int i = 0; i < user_shortcut_table.count; ++i)
                if (odx::Upper_Case(trim_right(user_shortcut_table.name[i])) == word) {
                    line = odx::Upper_Case(user_shortcut_table.replacement[i]);
                    break;
                }
        }
        std::string keyword = odx::Upper_Case(first_item(line, 32));
        unknown_keyword = false;
        not_CFL_keyword = false;
        write_screen_and_log("");
        write_screen_and_log("    >> Input command: " + trim_right(line));
        write_screen_and_log("");
        IDENTIFICATION_CFL_KEYWORDS(line);
        if (not_CFL_keyword) identification_keywords(line);
        if (not_CFL_keyword && unknown_keyword) {
            write_screen_and_log("");
            write_screen_and_log("  > Unknown " + keyword + " keyword !");
            write_screen_and_log("");
        } else {
            run_keyword_interactive(keyword);
        }
    }
    rt::close(cif_input_unit);
}

void run_keywords() {
    if (debug.debug_level_2) write_debug_trace(2, "run_keywords");
    if (screen_output) {
        write_screen_and_log("");
        write_screen_and_log(std::string(68, '%'));
    }
    run_structure_file_input();
    if (keyword_SETTINGS) write_settings("screen");
    if (keyword_HELP) write_keywords_list();
    if (keyword_HEADER) write_program_description();
    if (keyword_KEYS) keys_on_line();
    run_structure_file_steps();
    run_hkl_keyword_file_steps();
    if (!mendel_symbols.symbols.empty()) write_atomic_features();
    run_content_steps();
    run_absorption_tool("SIZE");
    run_absorption_tool("MU");
    run_data_file_steps();
    if (!group_requests.centroids.empty()) barycentre();
    if (cell_state.keyword_CELL && !label_requests.dist.empty()) calcul_distances();
    if (cell_state.keyword_CELL && !label_requests.ang.empty()) calcul_angles();
    if (!structure_requests.hkl_list.empty()) calcul_dhkl();
    if (!vector_angle_requests.direct.empty()) calcul_vector_angle("direct");
    if (!vector_angle_requests.reciprocal.empty()) calcul_vector_angle("reciprocal");
    const auto& x = x_space_requests;
    if (!x.stl.empty()) X_space_calculation("STL");
    if (!x.dhkl.empty()) X_space_calculation("DHKL");
    if (!x.dstar.empty()) X_space_calculation("DSTAR");
    if (!x.qhkl.empty()) X_space_calculation("QHKL");
    if (!x.theta.empty()) X_space_calculation("THETA");
    if (!x.two_theta.empty()) X_space_calculation("2THETA");
    if (guide_request) create_TAVREX_HTML();
}

// Reads the keywords of a file: named on the command line, it runs line by line;
// chosen at the prompt, every line is identified first and run by run_keywords.
void read_keywords_from_file(std::string name) {
    if (debug.debug_level_2) write_debug_trace(2, "read_keywords_from_file");
    bool from_caller = !trim_right(name).empty();
    while (!from_caller) {
        write_screen_and_log(" ");
        write_screen_and_log(" >> Enter input file (.CFL): ");
        std::string answer;
        read_input_line(answer);
        std::string typed = adjust_left(answer);
        name = odx::Upper_Case(typed);
        if (name.rfind("HELP", 0) == 0 || name.rfind("MAN", 0) == 0) {
            std::string words = name.size() > 4 ? name.substr(4) : std::string();
            int n = get_number_of_fields(words);
            if (n > 0) {
                std::string work = adjust_left(words);
                for (int i = 0; i < n && i < keyword_count; ++i) {
                    auto p = work.find(' ');
                    help_keyword_list.names[i] = work.substr(0, std::min<std::size_t>(p, 19));
                    work = p == std::string::npos ? std::string() : adjust_left(work.substr(p));
                }
                help_keyword_list.count = std::min(n, keyword_count);
            }
            if (help_keyword_list.count == keyword_count) write_program_description();
            write_keywords_list();
            return;
        }
        if (name.rfind("KEY", 0) == 0) {
            keys_on_line();
            write_screen_and_log("");
            write_screen_and_log("");
            write_screen_and_log("   TAVREX keys stored in TAVREX_KEYS.txt file. ");
            write_screen_and_log("");
            rt::stop_program(0);
        }
        if (name.rfind("QUIT", 0) == 0 || name.rfind("EXIT", 0) == 0) rt::stop_program(0);
        if (name.empty()) return;
        // File names keep the spelling typed: folders here tell the letter case apart.
        name = typed;
        if (name.find('.') == std::string::npos) name += ".cfl";
        if (rt::file_exists(name)) break;
        if (rt::file_exists(odx::Lower_Case(name))) {
            name = odx::Lower_Case(name);
            break;
        }
        write_screen_and_log("");
        write_screen_and_log(" >>> " + name + " does not exist !");
        write_screen_and_log("");
    }
    name = trim_right(name);
    write_screen_and_log(" ");
    write_screen_and_log("  Input TAVREX file: " + odx::Lower_Case(name));
    write_screen_and_log(" ");
    rt::close(keyword_file_unit);
    if (!rt::open_read(keyword_file_unit, name).ok()) {
        write_screen_and_log("");
        write_screen_and_log(" >>> " + name + " does not exist !");
        write_screen_and_log("");
        return;
    }
    if (from_caller) {
        interactive_mode("file");
    } else {
        std::string line;
        while (rt::read_record(keyword_file_unit, line).ok()) {
            if (line.size() > 256) line.resize(256);
            line_as_typed = adjust_left(line);
            line = odx::Upper_Case(line_as_typed);
            if (line.empty() || line[0] == '!' || line[0] == '#') continue;
            if (auto bang = line.find('!'); bang != std::string::npos) line = trim_right(line.substr(0, bang));
            IDENTIFICATION_CFL_KEYWORDS(line);
            if (not_CFL_keyword) identification_keywords(line);
        }
    }
    rt::close(keyword_file_unit);
}

}  // namespace tavrex
