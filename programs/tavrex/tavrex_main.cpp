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
#include "tavrex/cif_archive/tavrex_writers_solution_job.h"
#include "tavrex/core/tavrex_text_tools.h"
#include "tavrex/cif_output/tavrex_cif_writer.h"
#include "tavrex/core/tavrex_writers_state.h"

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

// A data collection imported from its .P4P file: import.cif holds the reflections as a
// CIF loop; the log of this run is not kept.
void P4P_import() {
    const auto& f = action_flags;
    experiment_state.P4P_file_name.clear();
    read_P4P(f.P4P_file);
    const std::string& read_name = experiment_state.P4P_file_name;
    if (read_name.empty() || !cell_state.cell_file_read_ok) stop_run(1);
    std::string& formula = chemical_content.molecular_formula;
    if (!formula.empty() && formula[0] == '?') {
        formula = "C4 H9 N1 O6";
    } else {
        int count = get_number_of_fields(formula);
        DECODE_CHEM_STRING(formula, count);
        atomic_identification();
        molecular_weight();
    }
    saint_import.P4P_file = read_name;
    saint_import.HKL_file = f.HKL_file;
    saint_import.TWINABS = CIF_item.TWINABS_mode;
    if (!f.ABS_file.empty()) absorption_listing.listing_name = f.ABS_file;
    if (!f.RAW_file.empty()) {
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
    if (f.RAW_file.empty()) {
        READ_SHELX_HKL("data");
    } else {
        allocate_HKL_arrays();
        READ_RAW_FILE("2", f.RAW_file);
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
// output switches, the archive's inclusions and the pattern. Each option kind keeps the
// number of the argument that gave it.
void command_line_options(const std::vector<std::string>& typed, std::size_t word_count) {
    auto& position = command_line_state.option_position;
    for (std::size_t i = 0; i < word_count && i < typed.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        std::string a = odx::Upper_Case(trim_right(typed[i]));
        if ((a.size() >= 5 && a.rfind("DEBUG", 0) == 0) || a == "LOG") {
            debug.debug_on = debug.debug_level_1 = true;
            if (a == "DEBUG_2") debug.debug_level_2 = true;
            if (a == "DEBUG_3") debug.debug_level_2 = debug.debug_level_3 = true;
            position[0] = number;
        }
        if (a == "NO_OUT" || a == "NO_DETAILS") screen_output = false, position[1] = number;
        if (a == "INCLUDE_HKL" || a == "NO_HKL") {
            archive_settings.Include_HKL_file = a == "INCLUDE_HKL";
            report_options.HKL_choice_on_command_line = true;  // settings file keeps off it
            position[2] = number;
        }
        if (a == "CIFDEP") completion_flags.CIFDEP = true, position[3] = number;
        if (a == "ACTA") keyword_ACTA = completion_flags.ACTA = true, position[4] = number;
        if (a == "PYMOL") file_creation_settings.create_CIF_PYMOL_switch = true, position[5] = number;
        if (a == "NO_SQUEEZE" || a == "NO_SQZ") {
            archive_settings.include_squeeze = false;
            position[6] = number;
        }
        // PAT, PAT_X, PAT_N: the powder pattern of the structure file.
        if (a.rfind("PAT", 0) == 0) {
            CIF_run_state.create_PAT_PRF_switch = file_creation_settings.create_PAT_PRF = true;
            if (a == "PAT_X") pattern_settings.pdp_beam = "x-rays";
            if (a == "PAT_N") pattern_settings.pdp_beam = "neutrons";
        }
    }
}

// The files that P4P=, HKL=, ABS= and RAW= words name; HKL= of a TWINABS file marks its data.
void file_options(const std::vector<std::string>& words) {
    auto& f = action_flags;
    const import_names n = import_words(words);
    if (!n.RAW.empty()) f.RAW_file = n.RAW, f.RAW_conversion = true;
    if (!n.ABS.empty()) f.ABS_file = n.ABS;
    if (!n.HKL.empty()) {
        f.HKL_file = n.HKL;
        const std::string U = odx::Upper_Case(n.HKL);
        if (U.find("_4.HKL") != std::string::npos || U.find("_5.HKL") != std::string::npos) {
            absorption_listing.TWINABS = CIF_item.TWINABS_mode = true;
            absorption_listing.HKLF4 = CIF_item.TWINABS_HKLF4 = U.find("_4.HKL") != std::string::npos;
            CIF_item.absorption_program = "TWINABS";
        }
        saint_import.HKL_file = n.HKL;
    }
    if (n.P4P_word) f.P4P_file = n.P4P, f.P4P_import = true, command_line_state.recognised = true;
}

// The text between the first and the last double quote, when there are two.
std::string unquoted(const std::string& text) {
    auto q1 = text.find('"'), q2 = text.rfind('"');
    return q1 != std::string::npos && q2 > q1 ? text.substr(q1 + 1, q2 - q1 - 1) : text;
}

// The action that the first argument names; a help request also takes the keywords that
// follow it. The words after the first are those of the command line as used, the option
// words dropped: taken by their place as typed, an option word before the names would stand
// for a file (REPORT NO_OUT my.cif would report on a file NO_OUT, and CREATE_ARCHIVE NO_HKL
// a b would archive NO_HKL.cif and a.cif and lose b, the word count being the rebuilt one).
void choose_action(const std::vector<std::string>& words) {
    auto& c = command_line_state;
    auto& f = action_flags;
    const std::string& first = c.first_argument;
    const std::size_t L = first.size();
    auto dot = first.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : first.substr(dot + 1, 3);
    const std::size_t word_count = static_cast<std::size_t>(c.word_count);
    c.recognised = c.recognised || !first.empty();
    if (first == "HELP" || first == "MAN") {
        f.manual = true;
        if (words.size() > 1) {
            // names holds keyword_count: more words would write past it
            help_keyword_list.count = static_cast<int>(std::min<std::size_t>(words.size() - 1, keyword_count));
            for (int i = 0; i < help_keyword_list.count; ++i)
                help_keyword_list.names[i] = odx::Upper_Case(words[i + 1]).substr(0, 19);
        }
    } else if ((L >= 4 && first.rfind("HTML", 0) == 0) || first == "HTM_BROWSE") {
        f.HTML_guide = true;
        f.HTML_browse = first == "HTML_BROWSE" || first == "HTM_BROWSE";
    } else if (first == "NEWS") {
        f.news = true;
    } else if (first == "KEY" || first == "KEYS") {
        f.keys = true;
    } else if (first == "CLA") {
        f.argument_list = true;
    } else if (first == "P4P") {
        f.P4P_import = true;
        f.P4P_file.clear();
    } else if (ext == "P4P") {
        f.P4P_import = true;
        if (f.P4P_file.empty()) f.P4P_file = unquoted(c.argument[0]);
    } else if (ext == "RAW") {
        f.RAW_conversion = true;
        // A RAW= word names its file without the option's four letters.
        if (first.rfind("RAW=", 0) != 0) f.RAW_file = unquoted(c.argument[0]);
    } else if (first == "REPORT" || first == "REPORT_LONG" || first == "REPORT_TEX" || first == "REPORT_TXT" ||
               first == "REPORT_TEXT" || first == "REPORT_LATEX" || first == "CREATE_REPORT" ||
               first == "CREATE_REPORT_LATEX") {
        f.report = f.report_HTML = true;
        f.report_long = f.report_text = f.report_LaTeX = false;
        if (first == "REPORT_LONG") f.report_long = true;
        if (first == "REPORT_TEX" || first == "REPORT_TXT" || first == "REPORT_TEXT")
            f.report_long = f.report_text = true, f.report_HTML = false;
        if (first == "REPORT_LATEX" || first == "CREATE_REPORT_LATEX")
            f.report_long = f.report_LaTeX = true, f.report_HTML = false;
        f.archive_CIF = word_count >= 2 && words.size() >= 2 ? first_item(words[1], 256) : "archive.cif";
    } else if (first == "EXTRACT") {
        f.extract = true;
        f.archive_CIF = word_count >= 2 && words.size() >= 2 ? first_item(words[1], 256) : "archive.cif";
    } else if (first == "ARCHIVE.CIF") {
        f.archive_completion = true;
        c.input_file_name = f.archive_CIF = "ARCHIVE.CIF";
    } else if (first == "CREATE_ARCHIVE") {
        f.archive_creation = true;
        f.archive_inputs.assign(words.begin() + std::min<std::size_t>(1, words.size()), words.end());
        f.archive_input_count = static_cast<int>(f.archive_inputs.size());
    } else if (first == "SOLVE_TO_INS" || first == "CREATE_INS") {
        f.INS_creation = true;
        f.INS_ANIS = word_count >= 2 && words.size() >= 2 && odx::Upper_Case(words[1]).rfind("ANIS", 0) == 0;
    } else {
        c.recognised = f.P4P_import;  // a P4P= word names the action
    }
}

// The arguments on the screen and in the log, with the import files and the archive's options.
void write_arguments() {
    const auto& c = command_line_state;
    const auto& f = action_flags;
    write_screen_and_log("");
    write_screen_and_log("  . TAVREX arguments : ");
    for (int i = 0; i < c.word_count && i < 10; ++i)
        write_screen_and_log("     . arg. " + rt::format("(I2)", i + 1) + ": " + adjust_left(c.argument[i]));
    write_screen_and_log("");
    if (!trim_right(f.P4P_file).empty()) write_screen_and_log("       P4P file name : " + f.P4P_file);
    if (!trim_right(f.HKL_file).empty()) write_screen_and_log("       HKL file name : " + f.HKL_file);
    if (!trim_right(f.ABS_file).empty()) write_screen_and_log("       ABS file name : " + f.ABS_file);
    if (f.archive_creation) {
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
    CIF_banner_filler = set_CIF_header_text;
    failed_input_file.clear();
    keyword_source_file.clear();
    input_files_in_error.clear();
    reset_run_records();
    command_line_state = command_line_state_type{};
    action_flags = action_flags_type{};
    init_program_defaults();
    keyboard_mode_saved = false;
    auto& c = command_line_state;
    auto& f = action_flags;
    if (args.size() > 10) {
        for (const char* l : {"", " Number of arguments in the command line too large (max. = 10) !",
                              " Program will be stopped.", ""})
            write_screen_and_log(l);
        wait_for_enter();
        stop_run(1);
    }
    for (std::size_t i = 0; i < args.size(); ++i) c.argument[i] = args[i].substr(0, 256);
    std::vector<std::string> typed(c.argument.begin(), c.argument.begin() + args.size());
    c.command_line = joined(typed);
    compact_file_arguments(c.command_line);
    // The words of the compacted line: a file name typed after "P4P= " is the P4P word's.
    // The file words are taken from these, not from the arguments as typed by position:
    // after a joined pair those are shifted by one, so that "P4P= a.p4p HKL= b.hkl" would
    // give a blank P4P name and never see HKL=, and the import would read other
    // reflections than the ones named.
    const std::vector<std::string> compacted = blank_separated_words(c.command_line);
    std::vector<std::string> words = compacted;
    c.word_count = static_cast<int>(words.size());
    command_line_options(typed, words.size());
    if (debug.debug_on) {
        open_debug_file();
        if (debug.debug_on) {
            rt::write_record(debug.debug_unit, " COMMAND LINE : " + trim_right(c.command_line));
            for (std::size_t i = 0; i < typed.size(); ++i)
                rt::write_record(debug.debug_unit,
                                 " . arg_" + std::to_string(i + 1) + " : " + trim_right(typed[i]));
            rt::write_record(debug.debug_unit, "");
        }
    }
    const auto& position = c.option_position;
    if (std::any_of(position.begin(), position.end(), [](int p) { return p > 0; })) {
        std::vector<std::string> kept;
        for (int i = 1; i <= c.word_count && i <= static_cast<int>(typed.size()); ++i)
            if (std::find(position.begin(), position.end(), i) == position.end()) kept.push_back(typed[i - 1]);
        const std::string rebuilt = joined(kept);
        if (!adjust_left(rebuilt).empty()) c.command_line = rebuilt;
        // The length and the word count are the rebuilt line's: options alone leave no command.
        words = blank_separated_words(rebuilt);
        c.word_count = static_cast<int>(words.size());
        if (debug.debug_on) rt::write_record(debug.debug_unit, " NEW COMMAND LINE : " + rebuilt);
    }
    read_settings_file();
    // The reflection list at the capacity that the settings leave.
    allocate_HKL_arrays();
    if (expert_mode) write_command_log(adjust_left(c.command_line));

    const bool command_given = c.word_count > 0;
    if (command_given) {
        c.first_argument = odx::Upper_Case(trim_right(c.argument[0]));
        file_options(compacted);
        choose_action(words);
    }
    const bool log_was_there = rt::file_exists("tavrex.log");
    if (!f.manual && !f.keys && !f.HTML_guide && !f.news) open_log(false);

    // A first argument that names no action names the keyword file, in the letter case typed:
    // upper-cased, x.cfl would be looked for as X.CFL, which a folder that tells letter case
    // apart does not hold, and the file named would not be read.
    if (command_given && !c.recognised) {
        std::string name = trim_right(c.argument[0]);
        if (name.find('.') != std::string::npos) name = unquoted(name);
        if (name.find('.') == std::string::npos) name += ".cfl";
        c.input_file_name = name;
        if (f.RAW_conversion) {
            bool exists = false;
            test_file_exist(name, exists, "out");
            if (!exists) c.input_file_name.clear();
        } else if (!keyword_file_readable(name)) {
            c.input_file_name.clear();
        }
    }
    // The log starts again with the argument listing (the file message above stays on the
    // screen). A log this run made is removed first, so that it is a new file again and a run
    // that fails still leaves what it wrote; the log of an earlier run stays until this one ends.
    if (c.word_count > 0) {
        if (rt::is_open(log_unit) && !log_was_there) rt::close_delete(log_unit);
        open_log(false);
        write_arguments();
    }

    if (f.manual) {
        pointed_log("TAVREX_manual.txt");
        write_help();
    }
    if (f.keys) {
        pointed_log("TAVREX_keys.txt");
        create_keys_file();
    }
    if (f.HTML_guide) {
        write_header();
        guide_request = true;
        browse_guide = f.HTML_browse;
        write_tavrex_HTML();
    }
    if (f.argument_list) {
        pointed_log("TAVREX_cla.txt");
        write_cla_heading(41);
        write_command_line_help();
        write_screen_and_log("");
        write_screen_and_log("TAVREX commands line arguments are stored in the TAVREX_cla.txt file.");
        write_screen_and_log("");
        stop_run(0);
    }
    if (f.news) {
        pointed_log("TAVREX_news.txt");
        write_tavrex_news("text");
        write_screen_and_log("");
        write_screen_and_log("TAVREX news are stored in the TAVREX_news.txt file.");
        write_screen_and_log("");
        stop_run(0);
    }
    if (command_given) {
        write_header();
        if (f.P4P_import) P4P_import();
        if (f.RAW_conversion) {
            allocate_HKL_arrays();
            READ_RAW_FILE("1", f.RAW_file);
            stop_run(0);
        }
        if (f.report) {
            auto& r = report_request;
            r.report_requested = true;
            r.report_HTML = f.report_HTML;
            r.report_long = f.report_long;
            r.report_TXT = f.report_text;
            r.report_LATEX = f.report_LaTeX;
            archive_CIF_file = f.archive_CIF;
            create_structural_report();
            write_output_files_info();
        }
        if (f.extract) {
            CIF_item.archive_CIF_name = f.archive_CIF;
            extract_SHELX_files_from_CIF();
            stop_run(0);
        }
        if (f.INS_creation) {
            writer_switches.ANIS = f.INS_ANIS;
            create_INS_file_from_solve();
            write_output_files_info();
        }
        if (f.archive_completion)
            run_archive_completion(trim_right(c.argument[0]), [](const std::string& name) {
                read_keywords_from_file(name);
                run_keywords();
            });
        if (f.archive_creation) {
            set_archive_inputs(f.archive_inputs);
            CIF_run_state.create_archive_switch = true;
            CIF_run_state.CIF_extraction_notes_switch = archive_settings.archive_details_switch = screen_output;
            screen_output = false;
            create_archive_CIF();
            write_output_files_info();
        }
        read_keywords_from_file(trim_right(c.input_file_name));
        write_output_files_info();
    }
    write_header();
    start_menu();
    return 0;
}

}  // namespace tavrex
