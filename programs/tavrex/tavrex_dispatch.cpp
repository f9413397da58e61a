#include <initializer_list>
#include <algorithm>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "text/string_utilities.h"
#include <unistd.h>

#include "tavrex/cif_archive/tavrex_report_launch.h"
#include "tavrex/chemistry/tavrex_absorption.h"
#include "tavrex/atomic_geometry/tavrex_atom_listing.h"
#include "tavrex/atomic_geometry/tavrex_atomic_data.h"
#include "tavrex/cif_archive/tavrex_cif_keywords.h"
#include "tavrex/atomic_geometry/tavrex_connectivity.h"
#include "tavrex/atomic_geometry/tavrex_distances.h"
#include "tavrex/atomic_geometry/tavrex_geometry.h"
#include "tavrex/reflections/tavrex_hkl_tools.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/tavrex_loop.h"
#include "tavrex/settings_help/tavrex_manual.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/settings_help/tavrex_news.h"
#include "tavrex/settings_help/tavrex_users_guide.h"
#include "tavrex/atomic_geometry/tavrex_planes.h"
#include "tavrex/atomic_geometry/tavrex_plot_files.h"
#include "tavrex/settings_help/tavrex_settings.h"
#include "tavrex/atomic_geometry/tavrex_listings.h"
#include "tavrex/settings_help/tavrex_program_control.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/tavrex_structure_keywords.h"
#include "tavrex/structure/tavrex_transformations.h"
#include "tavrex/cif_archive/tavrex_writers_keywords.h"
#include "tavrex/structure/tavrex_ub_matrix.h"

namespace tavrex {

namespace {

bool is_one_of(std::string_view word, std::initializer_list<const char*> forms) {
    return std::any_of(forms.begin(), forms.end(), [&](const char* f) { return word == f; });
}


// Manual entry of keyword number `number`, line by line; an entry of no lines writes nothing.
void write_keyword_help(int number) {
    const auto k = static_cast<std::size_t>(number - 1);
    for (int j = 0; j < keyword_manual.line_count[k]; ++j)
        write_screen_and_log(trim_right(keyword_manual.lines[k][static_cast<std::size_t>(j)]));
}

}  // namespace

void keys_on_line() {
    if (debug.debug_level_2) write_debug_trace(2, "keys_on_line");
    bool any = false;
    for (int k = 0; k < keyword_count; ++k) {
        if (!keyword_table.keyword_selected[k]) continue;
        if (!any) {
            write_screen_and_log("");
            write_screen_and_log("   > TAVREX keywords list:");
            write_screen_and_log("");
            any = true;
        }
        write_screen_and_log("     . " + trim_right(keyword_table.keyword_names[k]));
    }
    if (!any) write_spaced_message("  ... unknown argument for keyword KEYS ...");
}

void write_keywords_list() {
    int count = help_keyword_list.count;
    if (count <= 0) return;
    if (count == keyword_count) {
        write_screen_and_log("");
        write_screen_and_log("  >>> LIST OF TAVREX KEYWORDS:");
        write_screen_and_log("      -------------------------");
        write_screen_and_log("");
    }
    set_keywords_manual();
    for (int i = 0; i < count; ++i) {
        // The whole-table request always stands for the table in its own order.
        if (count == keyword_count) {
            write_keyword_help(i + 1);
            continue;
        }
        const std::string& name = help_keyword_list.names[i];
        int number = help_keyword_number(name);
        // DIST_DHA has no entry of its own (its section closes that of DIST): nothing.
        if (number > 0)
            write_keyword_help(number);
        else
            write_spaced_message(" ... unknown " + trim_right(name) + " keyword ...");
    }
}

void set_compilation_info() {
    program.compilation_date = "03-04-2017  at 11:48:51";
    program.architecture = "32 bits";
    program.library_version = "5.0 (QJV, XQD)";
}

void set_compiler_name() {
    program.compiler_name = "GNU C++ " __VERSION__;
    program.compiler_option = "?";
}

void write_version_info() {
    set_compilation_info();
    set_compiler_name();
    write_screen_and_log("");
    write_screen_and_log("   > TAVREX version      : " + trim_right(program.version));
    write_screen_and_log("   > Author                : " + trim_right(program.author));
    if (program.compilation_date[0] != '?')
        write_screen_and_log("   > Compilation date      : " + trim_right(program.compilation_date));
    write_screen_and_log("   > Compiler              : " + trim_right(program.compiler_name));
    if (program.compiler_option[0] != '?')
        write_screen_and_log("   > Option                : " + trim_right(program.compiler_option));
    write_screen_and_log("   > ODX version          : " + trim_right(program.library_version));
    write_screen_and_log("   > Architecture          : " + trim_right(program.architecture));
    write_screen_and_log("");
}

void write_help() {
    if (debug.debug_level_2) write_debug_trace(2, "write_help");
    const bool whole_table = help_keyword_list.count == keyword_count;
    if (whole_table) write_program_description();
    write_keywords_list();
    if (whole_table) {
        write_screen_and_log(" >>> List of TAVREX commands line arguments :");
        write_screen_and_log("     ----------------------------------------");
        write_screen_and_log("");
        write_command_line_help();
        write_screen_and_log("");
        write_screen_and_log("");
        write_screen_and_log("   TAVREX manual stored in TAVREX_manual.txt file. ");
        write_screen_and_log("");
    }
    stop_run(0);
}

void create_keys_file() {
    keys_on_line();
    write_screen_and_log("");
    write_screen_and_log("");
    write_screen_and_log("   TAVREX keys stored in TAVREX_KEYS.txt file. ");
    write_screen_and_log("");
    stop_run(0);
}

void open_debug_file() {
    auto& d = debug;
    // A debug file that cannot be written is tried no further: the run goes on without it,
    // and its other outputs are not lost to a failed open.
    const char* name = "tavrex_debug.txt";
    const bool writable = rt::directory_exists(name)  ? false
                          : rt::file_exists(name)     ? ::access(name, W_OK) == 0
                                                      : ::access(".", W_OK) == 0;
    if (!writable || !rt::open_write(d.debug_unit, name).ok()) {
        write_spaced_message("  !! Problem opening tavrex_debug.txt file !!");
        d = debug_state{};
        return;
    }
    d.debug_on = true;
    std::string stars = " " + std::string(75, '*');
    rt::write_record(d.debug_unit, " ");
    rt::write_record(d.debug_unit, stars);
    rt::write_record(d.debug_unit, "      TAVREX_debug.txt file (TAVREX version : " + trim_right(program.version) + ")");
    if (d.debug_level_3)
        rt::write_record(d.debug_unit, "           . debug level : 3");
    else if (d.debug_level_2)
        rt::write_record(d.debug_unit, "           . debug level : 2");
    else if (d.debug_level_1)
        rt::write_record(d.debug_unit, "           . debug level : 1");
    rt::write_record(d.debug_unit, stars);
    rt::write_record(d.debug_unit, " ");
}

void write_debug_trace(int level, std::string_view text) {
    std::string t = trim_right(text);
    if (t.empty() || !debug.debug_on) return;
    if (level == 2)
        rt::write_record(debug.debug_unit, " . debug_level 2 :  routine = " + odx::Upper_Case(t));
    else if (level == 3)
        rt::write_record(debug.debug_unit, "         level 3 :  ..." + odx::Lower_Case(t));
}

// The editor command of the settings, read by the shell, on the named file; the outcome of
// the editor is not reported.
void edit_file() {
    const auto& apps = external_applications;
    if (!apps.EDITOR_exists) {
        write_spaced_message("  No editor defined in the TAVREX.ini setting file .");
        return;
    }
    rt::flush_all();
    // The file name goes to the shell as its own argument "$1", not pasted after the editor
    // into one command line: pasted, a name holding blanks would be split into several files
    // and a name holding ";", "&", "$(...)" or quotes would run its pieces as commands.
    (void)run_command_on_file(apps.EDITOR, edit_file_name);
}

void run_keyword_interactive(std::string_view keyword_in) {
    std::string k = trim_right(keyword_in);
    if (debug.debug_level_2) write_debug_trace(2, "run_keyword_interactive (" + k + ")");
    // A CIF read by its keyword: an archive turns the CIF output on with its banner. A CIF
    // output already being written is kept (it would be emptied by a new opening).
    if (is_one_of(k, {"READ_CIF", "READ_CIF_FILE", "CIF_FILE"}) && CIF_run_state.keyword_READ_CIF &&
        !rt::is_open(CIF_output_unit))
        check_CIF_input_file(trim_right(CIF_run_state.CIF_file_name));
    // A cell typed is listed with its volume and reciprocal cell.
    if (is_one_of(k, {"CELL", "CELL_PARAMETERS"}) && cell_state.keyword_CELL)
        volume_calculation(details_on_screen ? "out" : "no_out");
    if (run_writer_tool(k)) return;
    if (run_hkl_tool(k)) return;
    if (run_structure_tool(k)) {
        if (!is_matrix_keyword(k)) {
            run_hkl_after_structure_tool(k);
            run_writer_after_structure_tool(k);
        }
        return;
    }
    if (run_geometry_tool(k)) return;
    if (run_atomic_data_tool(k)) return;
    if (run_distance_tool(k)) return;
    if (run_cif_tool(k)) return;
    if (run_absorption_tool(k)) return;
    if (run_data_keyword(k)) return;
    if (run_group_tool(k)) return;
    if (run_ub_matrix_keyword(k)) return;
    if (run_connectivity_keyword(k)) return;
    if (run_atom_listing_keyword(k)) return;
    if (run_news_keyword(k)) return;
    if (run_guide_keyword(k)) return;
    if (run_program_control(k)) return;
    if (run_listing_keyword(k)) return;
    if (is_one_of(k, {"EXPERT_MODE", "EXPERT"})) {
        write_spaced_message(expert_mode ? " > Expert mode activated." : " > Expert mode ON.");
    } else if (is_one_of(k, {"USER_MODE", "USER"})) {
        write_spaced_message(expert_mode ? " > Expert mode OFF." : " > User mode ON.");
    } else if (is_one_of(k, {"DEBUG", "DEBUG_ON", "DEBUG ON", "&DEBUG", "&DEBUG_ON", "&DEBUG ON"})) {
        // debug_on is off here only when tavrex_debug.txt could not be opened: that failure is
        // not confirmed as debugging switched on, nor are settings listed to the closed unit.
        if ((k[0] == '&' || expert_mode) && debug.debug_on) {
            write_spaced_message(" > Debug mode activated.");
            write_settings_to_debug_file();
        }
    } else if (is_one_of(k, {"DEBUG_2", "DEBUG_2_ON", "DEBUG_2 ON", "DEBUG 2 ON", "&DEBUG_2", "&DEBUG_2_ON",
                             "&DEBUG_2 ON", "&DEBUG 2 ON"})) {
        if ((k[0] == '&' || expert_mode) && debug.debug_on) write_spaced_message(" > Debug mode (level 2) activated.");
    } else if (is_one_of(k, {"DEBUG_3", "DEBUG_3_ON", "DEBUG_3 ON", "DEBUG 3 ON", "&DEBUG_3", "&DEBUG_3_ON",
                             "&DEBUG_3 ON", "&DEBUG 3 ON"})) {
        if ((k[0] == '&' || expert_mode) && debug.debug_on) write_spaced_message(" > Debug mode (level 3) activated.");
    } else if (is_one_of(k, {"DEBUG_OFF", "DEBUG OFF", "&DEBUG_OFF", "&DEBUG OFF"})) {
        if (k[0] == '&' || expert_mode) write_spaced_message(" > Debug mode OFF.");
    } else if (is_one_of(k, {"NO_DETAILS", "NO_DET", "NO_OUT", "&NO_DETAILS", "&NO_DET", "&NO_OUT"})) {
        if (k[0] == '&' || expert_mode) write_spaced_message(" > No detailled output on screen.");
    } else if (is_one_of(k, {"PAUSE"})) {
        wait_for_enter();
    } else if (is_one_of(k, {"RESET", "RAZ", "INITIALIZE", "INIT"})) {
        if (keyword_RESET) reset_program();
    } else if (is_one_of(k, {"MAN_EXPERT", "HELP_EXPERT"})) {
        if (expert_mode) write_expert_keywords();
    } else if (is_one_of(k, {"&MAN_EXPERT", "&HELP_EXPERT"})) {
        write_expert_keywords();
    } else if (is_one_of(k, {"HEADER", "HEAD"})) {
        write_program_description();
    } else if (is_one_of(k, {"HELP", "MAN"})) {
        write_keywords_list();
    } else if (is_one_of(k, {"KEY", "KEYS", "LST_KEYS", "LIST_KEYS", "LST_KEYWORDS", "LIST_KEYWORDS"})) {
        keys_on_line();
    } else if (is_one_of(k, {"VER", "VERSION"})) {
        if (keyword_VERSION) write_version_info();
    } else if (is_one_of(k, {"SETTING", "SETTINGS"})) {
        write_settings("screen");
    } else if (is_one_of(k, {"SAVE_SETTING", "SAVE_SETTINGS"})) {
        write_settings("tavrex.ini");
    } else if (k == "EDIT") {
        // A later EDIT whose file was refused leaves the flag raised but no name: nothing to open.
        if (keyword_EDIT && !trim_right(edit_file_name).empty()) edit_file();
    }
}

}  // namespace tavrex
