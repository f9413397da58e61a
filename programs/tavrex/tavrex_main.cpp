#include <algorithm>
#include <array>
#include <filesystem>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "text/string_utilities.h"
#include "tavrex/chemistry/tavrex_absorption_files.h"
#include "tavrex/chemistry/tavrex_absorption.h"
#include "tavrex/atomic_geometry/tavrex_adp.h"
#include "tavrex/atomic_geometry/tavrex_atom_listing.h"
#include "tavrex/atomic_geometry/tavrex_atomic_data.h"
#include "tavrex/atomic_geometry/tavrex_cell_tools.h"
#include "tavrex/atomic_geometry/tavrex_distances.h"
#include "tavrex/atomic_geometry/tavrex_geometry.h"
#include "tavrex/core/tavrex_chemistry_state.h"
#include "tavrex/core/tavrex_hkl_state.h"
#include "tavrex/core/tavrex_report_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/powder/tavrex_powder.h"
#include "tavrex/structure/tavrex_shelx.h"
#include "tavrex/structure/tavrex_symmetry.h"
#include "tavrex/structure/tavrex_transformations.h"
#include "tavrex/chemistry/tavrex_chemistry.h"
#include "tavrex/cif_archive/tavrex_cif_archive.h"
#include "tavrex/cif_archive/tavrex_cif_completion.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/cif_archive/tavrex_cif_tools.h"
#include "tavrex/reflections/tavrex_hkl_tools.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/tavrex_loop.h"
#include "tavrex/settings_help/tavrex_manual.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/settings_help/tavrex_news.h"
#include "tavrex/cif_output/tavrex_p4p.h"
#include "tavrex/cif_archive/tavrex_report_cif_values.h"
#include "tavrex/cif_archive/tavrex_report_driver.h"
#include "tavrex/cif_archive/tavrex_report_header.h"
#include "tavrex/cif_archive/tavrex_report_launch.h"
#include "tavrex/settings_help/tavrex_users_guide.h"
#include "tavrex/settings_help/tavrex_settings.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/cif_archive/tavrex_writers_keywords.h"
#include "tavrex/cif_archive/tavrex_writers_p4p_import.h"

namespace tavrex {

namespace {

// Joins P4P=, HKL= and ABS= to the file name typed after a blank.
void compact_file_arguments(std::string& command_line) {
    for (const char* word : {"P4P=", "HKL=", "ABS="}) {
        auto p = command_line.find(word);
        if (p == std::string::npos) continue;
        command_line = command_line.substr(0, p + 4) + adjust_left(command_line.substr(p + 4));
    }
}

std::string joined(const std::vector<std::string>& words) {
    std::string s;
    for (const auto& w : words) s += " " + adjust_left(w);
    return s;
}

std::vector<std::string> blank_separated_words(const std::string& text) {
    std::vector<std::string> out;
    std::string work = adjust_left(text);
    while (!work.empty()) {
        auto p = work.find(' ');
        out.push_back(work.substr(0, p));
        work = p == std::string::npos ? std::string() : adjust_left(work.substr(p));
    }
    return out;
}

void pointed_log(const std::string& name) {
    open_log(false, name);
    write_header();
}

void write_cla_heading(int dashes) {
    write_screen_and_log("");
    write_screen_and_log(" >>> List of TAVREX commands line arguments :");
    write_screen_and_log("     " + std::string(dashes, '-'));
    write_screen_and_log("");
}

void not_available(const std::string& what) {
    write_screen_and_log("");
    write_screen_and_log(" > " + what + ": not available in this version of TAVREX.");
    write_screen_and_log("");
}

// File names of a data-collection import given as P4P=, HKL=, ABS= and RAW= words.
struct import_names {
    std::string P4P, HKL, ABS, RAW;
    bool P4P_word = false;
};

std::string with_extension(const std::string& name, const std::string& ext) {
    return odx::Upper_Case(name).find(ext) == std::string::npos ? name + ext : name;
}

import_names import_words(const std::vector<std::string>& words) {
    import_names n;
    for (const auto& w : words) {
        std::string head = odx::Upper_Case(w.substr(0, 4));
        std::string rest = w.size() > 4 ? w.substr(4) : std::string();
        if (head == "RAW=") n.RAW = with_extension(rest, ".RAW");
        if (head == "ABS=") n.ABS = with_extension(rest, ".ABS");
        if (head == "HKL=") n.HKL = with_extension(rest, ".HKL");
        if (head == "P4P=") n.P4P = rest, n.P4P_word = true;
    }
    return n;
}

// The command line starts a .P4P import: P4P alone (the file is chosen in the folder),
// a first word with the extension P4P, or a P4P= word anywhere.
bool is_P4P_start(const std::vector<std::string>& words) {
    if (words.empty()) return false;
    std::string first = odx::Upper_Case(words[0]);
    auto dot = first.rfind('.');
    return first == "P4P" || (dot != std::string::npos && first.substr(dot + 1, 3) == "P4P") ||
           import_words(words).P4P_word;
}

// The import names with the .P4P file that the first word names, when no P4P= word did.
import_names import_names_of(const std::vector<std::string>& words) {
    import_names n = import_words(words);
    if (is_P4P_start(words) && !n.P4P_word && odx::Upper_Case(words[0]) != "P4P") {
        n.P4P = words[0];
        auto q1 = n.P4P.find('"'), q2 = n.P4P.rfind('"');
        if (q1 != std::string::npos && q2 > q1) n.P4P = n.P4P.substr(q1 + 1, q2 - q1 - 1);
    }
    return n;
}

// A data collection imported from its .P4P file: import.cif holds the reflections as a
// CIF loop; the log of this run is not kept.
void P4P_import(const import_names& n) {
    experiment_state.P4P_file_name.clear();
    read_P4P(n.P4P);
    const std::string& read_name = experiment_state.P4P_file_name;
    if (read_name.empty() || !rt::file_exists(read_name)) stop_run(1);
    std::string& formula = experiment_state.formula;
    if (trim_right(formula).empty() || formula[0] == '?') {
        formula = "C4 H9 N1 O6";
    } else {
        DECODE_CHEM_STRING(formula, get_number_of_fields(formula));
        atomic_identification();
        molecular_weight();
    }
    saint_import.P4P_file = read_name;
    saint_import.HKL_file = n.HKL;
    std::string U = odx::Upper_Case(n.HKL);
    saint_import.TWINABS = U.find("_4.HKL") != std::string::npos || U.find("_5.HKL") != std::string::npos;
    // The reflections of a twin refinement (_4: HKLF 4, _5: HKLF 5) come from TWINABS: its
    // listing is read as such and the CIF cites it.
    if (saint_import.TWINABS) {
        absorption_listing.TWINABS = CIF_item.TWINABS_mode = true;
        absorption_listing.HKLF4 = CIF_item.TWINABS_HKLF4 = U.find("_4.HKL") != std::string::npos;
        CIF_item.absorption_program = "TWINABS";
    }
    if (!n.ABS.empty()) absorption_listing.listing_name = n.ABS;
    if (!n.RAW.empty()) {
        HKL_arrays.cos_dir_present = true;
    } else {
        READ_SHELX_HKL("cos");
        if (!HKL_arrays.cos_dir_present) READ_SADABS_FILE();
    }
    READ_LS_FILES();
    // import.cif is written anew by this import: a file of an earlier run is not added to.
    std::error_code ec;
    std::filesystem::remove("import.cif", ec);
    create_CIF_P4P_import("IMPORT");
    if (n.RAW.empty()) {
        READ_SHELX_HKL("data");
    } else {
        allocate_HKL_arrays();
        READ_RAW_FILE("2", n.RAW);
    }
    // When import.cif could not be made the writer has said so: no success line then.
    if (std::filesystem::is_regular_file("import.cif", ec)) {
        write_screen_and_log("");
        write_screen_and_log("    >>> import.cif file has been created.");
        write_screen_and_log("");
    }
    // The log goes without a command shell.
    rt::close_delete(log_unit);
    stop_run(0);
}

void start_menu() {
    for (;;) {
        std::string choice = "1";
        if (!skip_start_menu) {
            for (const char* l : {"  ", "  ****           TAVREX main menu          ****", "  ",
                                  "     1. Interactive mode", "     2. Read keywords list from input file",
                                  "     3. User's guide", "     4. List of keywords",
                                  "     5. List of command line arguments", "     6. What's new in TAVREX ?",
                                  "     7. TAVREX web site", "     0. Stop", "  "})
                write_screen_and_log(l);
            write_screen_and_log("    Enter your choice [def=1] : ");
            rt::flush(rt::screen_unit);
            std::string line;
            if (!rt::read_record(rt::keyboard_unit, line).ok()) stop_run(0);
            choice = adjust_left(line.substr(0, std::min<std::size_t>(line.size(), 4)));
            if (choice.empty()) choice = "1";
        }
        if (choice == "0" || choice == "x" || choice == "X" || choice == "xx" || choice == "XX" || choice == "xX" ||
            choice == "Xx")
            stop_run(0);
        if (choice == "1") {
            keyboard_mode = true;
            interactive_mode("keyboard");
        } else if (choice == "2") {
            keyboard_mode = false;
            reset_program();
            read_keywords_from_file("");
            run_keywords();
        } else if (choice == "3") {
            pointed_log("TAVREX_manual.txt");
            if (help_keyword_list.count == keyword_count) write_program_description();
            write_keywords_list();
            write_cla_heading(41);
            write_command_line_help();
            open_log(true);
            for (const char* l : {" ", "   TAVREX manual stored in TAVREX_manual.txt file. ", " "})
                write_screen_and_log(l);
            wait_for_enter();
            write_header();
        } else if (choice == "4") {
            pointed_log("TAVREX_keys.txt");
            keys_on_line();
            open_log(true);
            for (const char* l : {" ", " ", "   TAVREX keys stored in TAVREX_keys.txt file. ", " "})
                write_screen_and_log(l);
            wait_for_enter();
            write_header();
        } else if (choice == "5") {
            pointed_log("TAVREX_cla.txt");
            write_cla_heading(40);
            write_command_line_help();
            open_log(true);
            for (const char* l : {" ", "   TAVREX commands line arguments stored in TAVREX_cla.txt file. ", " "})
                write_screen_and_log(l);
            wait_for_enter();
            write_header();
        } else if (choice == "6") {
            pointed_log("TAVREX_news.txt");
            write_screen_and_log("");
            write_tavrex_news("screen");
            open_log(true);
            for (const char* l : {" ", "   TAVREX news in TAVREX_news.txt file. ", " "}) write_screen_and_log(l);
            wait_for_enter();
            write_header();
        } else if (choice == "7") {
            launch_browser(trim_right(program.url));
        }
    }
}

// The options among the first word_count arguments, set as they are read: debug levels,
// output switches, the archive's inclusions and the pattern.
std::vector<bool> command_line_options(const std::vector<std::string>& typed, std::size_t word_count) {
    std::vector<bool> option(typed.size(), false);
    for (std::size_t i = 0; i < word_count && i < typed.size(); ++i) {
        std::string a = odx::Upper_Case(trim_right(typed[i]));
        if ((a.size() >= 5 && a.rfind("DEBUG", 0) == 0) || a == "LOG") {
            debug.debug_on = debug.debug_level_1 = true;
            if (a == "DEBUG_2") debug.debug_level_2 = true;
            if (a == "DEBUG_3") debug.debug_level_2 = debug.debug_level_3 = true;
            option[i] = true;
        }
        if (a == "NO_OUT" || a == "NO_DETAILS") screen_output = false, option[i] = true;
        if (a == "NO_HKL" || a == "INCLUDE_HKL" || a == "CIFDEP" || a == "ACTA" || a == "PYMOL" ||
            a == "NO_SQUEEZE" || a == "NO_SQZ")
            option[i] = true;
        if (a == "ACTA") keyword_ACTA = true;
        if (a == "INCLUDE_HKL" || a == "NO_HKL") archive_settings.Include_HKL_file = a == "INCLUDE_HKL";
        if (a == "INCLUDE_HKL" || a == "NO_HKL") report_options.HKL_choice_on_command_line = true;  // settings file keeps off it
        if (a == "INCLUDE_HKL" || a == "NO_HKL")
            command_line_choices.hkl_choice = true, command_line_choices.include_hkl = a == "INCLUDE_HKL";
        if (a == "NO_SQUEEZE" || a == "NO_SQZ") archive_settings.include_squeeze = false, command_line_choices.no_squeeze = true;
        if (a == "CIFDEP") completion_flags.CIFDEP = true;
        if (a == "ACTA") completion_flags.ACTA = true;
        if (a == "PYMOL") file_creation_settings.create_CIF_PYMOL_switch = command_line_choices.pymol = true;
        // PAT, PAT_X, PAT_N: the powder pattern of the structure file; a file name is no option.
        if (a.rfind("PAT", 0) == 0 && a.find('.') == std::string::npos) {
            CIF_run_state.create_PAT_PRF_switch = file_creation_settings.create_PAT_PRF = true;
            command_line_choices.pattern = true;
            if (a == "PAT_X") pattern_settings.pdp_beam = command_line_choices.pattern_beam = "x-rays";
            if (a == "PAT_N") pattern_settings.pdp_beam = command_line_choices.pattern_beam = "neutrons";
        }
    }
    return option;
}

enum class Action { none, manual, keys, cla, news, other, input_file };

// What the command line asks for, from its first word (upper case); a help request also
// takes the keywords that follow it.
Action action_of(const std::string& first, const std::vector<std::string>& words, std::size_t word_count) {
    Action action = Action::none;
    if (first.empty()) return action;
    if (first == "HELP" || first == "MAN") {
        action = Action::manual;
        if (word_count > 1) {
            help_keyword_list.count = static_cast<int>(std::min<std::size_t>(word_count - 1, keyword_count));
            for (int i = 0; i < help_keyword_list.count; ++i)
                help_keyword_list.names[i] = odx::Upper_Case(words[i + 1]).substr(0, 19);
        }
    } else if ((first.size() >= 4 && first.rfind("HTML", 0) == 0) || first == "HTM_BROWSE") {
        action = Action::other;
    } else if (first == "NEWS") {
        action = Action::news;
    } else if (first == "KEY" || first == "KEYS") {
        action = Action::keys;
    } else if (first == "CLA") {
        action = Action::cla;
    } else {
        auto dot = first.rfind('.');
        std::string ext = dot == std::string::npos ? std::string() : first.substr(dot + 1, 3);
        const bool report = first == "REPORT" || first == "REPORT_LONG" || first == "REPORT_TEX" ||
                            first == "REPORT_TXT" || first == "REPORT_TEXT" || first == "REPORT_LATEX" ||
                            first == "CREATE_REPORT" || first == "CREATE_REPORT_LATEX";
        if (first == "P4P" || ext == "P4P" || ext == "RAW" || report || first == "EXTRACT" || first == "ARCHIVE.CIF" ||
            first == "CREATE_ARCHIVE" || first == "SOLVE_TO_INS" || first == "CREATE_INS" ||
            first.rfind("P4P=", 0) == 0)
            action = Action::other;
        else if (import_words(words).P4P_word || !import_words(words).RAW.empty())
            action = Action::other;  // a P4P import or a RAW conversion asked for by its option
        else
            action = Action::input_file;
    }
    return action;
}

// The arguments on the screen and in the log, with the import files and the archive's options.
void write_arguments(const std::vector<std::string>& words, std::size_t word_count, const std::string& first) {
    write_screen_and_log("");
    write_screen_and_log("  . TAVREX arguments : ");
    for (std::size_t i = 0; i < word_count; ++i)
        write_screen_and_log("     . arg. " + rt::format("(I2)", static_cast<int>(i + 1)) + ": " + words[i]);
    write_screen_and_log("");
    import_names n = import_names_of(words);
    if (!n.P4P.empty()) write_screen_and_log("       P4P file name : " + n.P4P);
    if (!n.HKL.empty()) write_screen_and_log("       HKL file name : " + n.HKL);
    if (!n.ABS.empty()) write_screen_and_log("       ABS file name : " + n.ABS);
    if (first == "CREATE_ARCHIVE") {
        const auto& a = archive_settings;
        write_screen_and_log("  . Create_archive options  : ");
        write_screen_and_log(std::string("        - include res file   : ") + (a.Include_RES_file ? "Y" : "N"));
        write_screen_and_log(std::string("        - include hkl file   : ") + (a.Include_HKL_file ? "Y" : "N"));
        write_screen_and_log(std::string("        - include squeeze    : ") + (a.include_squeeze ? "Y" : "N"));
    }
}

// The records of one run's data and requests as a new run finds them, whatever ran before
// in the process (the program's defaults follow).
void reset_run_records() {
    debug = debug_state{};
    chemical_content = chemical_content_type{};
    cell_state = cell_state_type{};
    space_group_state = space_group_state_type{};
    atom_list_state = atom_list_state_type{};
    beam_state = beam_state_type{};
    transformation_state = transformation_state_type{};
    structure_requests = structure_requests_type{};
    HKL_arrays = HKL_arrays_type{};
    hkl_file_state = hkl_file_state_type{};
    hkl_sort_requests = hkl_sort_requests_type{};
    hkl_tools = hkl_tools_state_type{};
    hkl_keyword_flags = hkl_keyword_flags_type{};
    crystal_dimensions = crystal_dimensions_type{};
    transmission_request = transmission_request_type{};
    absorption_results = absorption_results_type{};
    keyword_MU = false;
    shelx_state = shelx_state_type{};
    powder_requests = powder_requests_type{};
    x_space_requests = x_space_requests_type{};
    label_requests = label_requests_type{};
    new_atom_request = new_atom_request_type{};
    therm_inputs = therm_inputs_type{};
    atom_listing_options = atom_listing_options_type{};
    supercell_request = supercell_request_type{};
    mendel_symbols = mendel_symbols_type{};
    operator_output = operator_output_type{};
    space_group_selection = space_group_selection_type{};
    star_k_request = star_k_request_type{};
    reflection_file_names = reflection_file_names_type{};
    report_request = report_request_type{};
    report_CIF_texts = report_CIF_texts_type{};
    // The programs named in the report; a settings file read by this run names its own.
    report_programs = report_programs_type{};
    report_settings = report_settings_type{};
    archive_CIF_file.clear();
    CIF_data_block.clear();
    CIF_symmetry_operators.clear();
    CIF_from_WinGX = SQUEEZE_applied = false;
}

}  // namespace

int Tavrex_Main(const std::vector<std::string>& args) {
    // The run's outputs replace those of the last finished run together, at its end.
    rt::hold_replacements();
    failed_input_file.clear();
    keyword_source_file.clear();
    keyword_source_line = 0;
    input_files_in_error.clear();
    reset_run_records();
    init_program_defaults();
    init_CIF_item_record();  // once per run: RESET keeps the CIF items
    keyboard_mode_saved = false;
    if (args.size() > 10) {
        for (const char* l : {"", " Number of arguments in the command line too large (max. = 10) !",
                              " Program will be stopped.", ""})
            rt::write_record(rt::screen_unit, std::string("  ") + (*l ? l : " "));
        wait_for_enter();
        stop_run(1);
    }
    std::string command_line = joined(args);
    compact_file_arguments(command_line);
    std::vector<std::string> words = blank_separated_words(command_line);
    std::vector<std::string> typed(args);  // the arguments as typed, visited up to the word count
    std::size_t word_count = words.size();
    std::vector<bool> option = command_line_options(typed, word_count);
    if (debug.debug_on) {
        open_debug_file();
        if (debug.debug_on) {
            rt::write_record(debug.debug_unit, " COMMAND LINE : " + adjust_left(command_line));
            for (std::size_t i = 0; i < typed.size(); ++i)
                rt::write_record(debug.debug_unit,
                                 " . arg_" + std::to_string(i + 1) + " : " + adjust_left(typed[i]));
            rt::write_record(debug.debug_unit, "");
        }
    }
    if (std::find(option.begin(), option.end(), true) != option.end()) {
        std::vector<std::string> kept;
        for (std::size_t i = 0; i < word_count && i < typed.size(); ++i)
            if (!option[i]) kept.push_back(typed[i]);
        std::string rebuilt = joined(kept);
        if (!adjust_left(rebuilt).empty()) {
            command_line = rebuilt;
            words = blank_separated_words(command_line);
        } else {
            command_line.clear();
            words.clear();
        }
        word_count = words.size();
        if (debug.debug_on) rt::write_record(debug.debug_unit, " NEW COMMAND LINE : " + command_line);
    }
    read_settings_file();
    if (expert_mode) write_command_log(adjust_left(command_line));

    std::string first = words.empty() ? std::string() : odx::Upper_Case(words[0]);
    const Action action = action_of(first, words, word_count);
    if (action != Action::manual && action != Action::keys && action != Action::news) open_log(false);

    std::string input_file;
    if (action == Action::input_file) {
        input_file = words[0];
        auto q1 = input_file.find('"'), q2 = input_file.rfind('"');
        if (input_file.find('.') != std::string::npos && q1 != std::string::npos && q2 > q1)
            input_file = input_file.substr(q1 + 1, q2 - q1 - 1);
        if (input_file.find('.') == std::string::npos) input_file += ".cfl";
        if (!keyword_file_readable(input_file)) input_file.clear();
    }
    // The arguments are listed for every action, in tavrex.log, before the documentation
    // requests point the log at their own file.
    if (word_count > 0) {
        if (!rt::is_open(log_unit)) open_log(false);
        write_arguments(words, word_count, first);
    }

    switch (action) {
    case Action::manual:
        pointed_log("TAVREX_manual.txt");
        write_help();
    case Action::keys:
        pointed_log("TAVREX_keys.txt");
        create_keys_file();
    case Action::cla:
        pointed_log("TAVREX_cla.txt");
        write_cla_heading(41);
        write_command_line_help();
        write_screen_and_log("");
        write_screen_and_log("TAVREX commands line arguments are stored in the TAVREX_cla.txt file.");
        write_screen_and_log("");
        stop_run(0);
    case Action::news:
        pointed_log("TAVREX_news.txt");
        write_tavrex_news("text");
        write_screen_and_log("");
        write_screen_and_log("TAVREX news are stored in the TAVREX_news.txt file.");
        write_screen_and_log("");
        stop_run(0);
    case Action::other:
        write_header();
        if (first.rfind("HTML", 0) == 0 || first == "HTM_BROWSE") {
            guide_request = true;
            browse_guide = first == "HTML_BROWSE" || first == "HTM_BROWSE";
            write_tavrex_HTML();
        }
        if (is_P4P_start(words)) P4P_import(import_names_of(words));
        // The RAW conversion: the file that the first word names, else the one of a RAW= word.
        if (raw_file_start(words[0])) stop_run(0);
        if (const std::string raw = import_words(words).RAW; !raw.empty()) {
            READ_RAW_FILE("1", raw);
            stop_run(0);
        }
        if (first == "ARCHIVE.CIF")
            run_archive_completion(words[0], [](const std::string& name) {
                read_keywords_from_file(name);
                run_keywords();
            });
        if (first == "CREATE_ARCHIVE") {
            set_archive_inputs(std::vector<std::string>(words.begin() + 1, words.end()));
            CIF_run_state.create_archive_switch = true;
            CIF_run_state.CIF_extraction_notes_switch = archive_settings.archive_details_switch = screen_output;
            screen_output = false;
            create_archive_CIF();
        }
        if (run_writer_command_line(words)) write_output_files_info();
        if (first == "EXTRACT") {
            CIF_item.archive_CIF_name = word_count >= 2 ? words[1] : "archive.cif";
            extract_SHELX_files_from_CIF();
            stop_run(0);
        }
        not_available(first);
        stop_run(1);
    case Action::input_file:
        write_header();
        read_keywords_from_file(input_file);
        if (input_file.empty()) run_keywords();
        write_output_files_info();
    case Action::none:
        break;
    }
    write_header();
    start_menu();
    return 0;
}

}  // namespace tavrex
