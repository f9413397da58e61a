#pragma once
// Program state of the calculator: program information, mode flags, debug settings,
// the keyword table and the request lists shared by the loop, identification and dispatcher.
#include <array>
#include <string>
#include <vector>

namespace tavrex {

struct program_record {
    std::string version = "?";
    std::string compilation_date = "?";
    std::string author = "?";
    std::string mail = "?";
    std::string url = "?";
    std::string download = "?";
    std::string compiler_name = "?";
    std::string compiler_option = "?";
    std::string architecture = "?";
    std::string library_version = "version 5.0 (QJV, XQD)";
};
inline program_record program;

// The main program's own data: the command line as typed and as used.
struct command_line_state_type {
    std::array<std::string, 10> argument{};
    std::string command_line;
    std::string first_argument;
    std::string input_file_name;
    bool recognised = false;
    int word_count = 0;
    // Argument numbers of the options: debug, screen output, hkl inclusion, CIFDEP, ACTA,
    // PYMOL, squeeze (0: not given).
    std::array<int, 7> option_position{};
};
inline command_line_state_type command_line_state;

// What the command line asks for, with the files it names.
struct action_flags_type {
    bool manual = false, HTML_guide = false, HTML_browse = false, news = false, keys = false;
    bool argument_list = false, P4P_import = false, RAW_conversion = false;
    bool report = false, report_long = false, report_text = false, report_LaTeX = false, report_HTML = false;
    bool extract = false, archive_completion = false, archive_creation = false;
    bool INS_creation = false, INS_ANIS = false;
    std::string P4P_file, RAW_file, HKL_file, ABS_file;
    std::string archive_CIF = "archive.cif";
    int archive_input_count = 0;
    std::vector<std::string> archive_inputs;
};
inline action_flags_type action_flags;

struct debug_state {
    bool debug_on = false;
    bool debug_level_1 = false;
    bool debug_level_2 = false;
    bool debug_level_3 = false;
    int debug_unit = 10;
};
inline debug_state debug;

constexpr int log_unit = 2;
constexpr int recording_unit = 44;
constexpr int keyword_file_unit = 53;
constexpr int settings_unit = 40;
constexpr int command_log_unit = 22;
constexpr int cif_input_unit = 11;

// Mode flags of the loop and of identification.
inline bool keyboard_mode = false;
inline bool keyboard_mode_saved = false;
inline bool unknown_keyword = false;
inline bool not_CFL_keyword = false;
inline bool expert_mode = false;
inline bool skip_start_menu = true;
inline bool screen_output = true;
inline bool details_on_screen = true;
// Details switched off for the session by the NO_DETAILS keyword family.
inline bool keyword_NO_DETAILS = false;

// Keyword table: the 159 keywords shown by KEYS, HELP and the guide.
constexpr int keyword_count = 159;
struct keyword_table_type {
    std::array<std::string, keyword_count> keyword_names{};
    std::array<bool, keyword_count> keyword_selected{};
    std::array<int, keyword_count> keyword_help_number{};
};
inline keyword_table_type keyword_table;

struct help_keyword_list_type {
    int count = 0;
    std::array<std::string, keyword_count> names{};
};
inline help_keyword_list_type help_keyword_list;

struct user_shortcut_table_type {
    int count = 0;
    std::array<std::string, 10> name{};
    std::array<std::string, 10> replacement{};
};
inline user_shortcut_table_type user_shortcut_table;

// State of one identification call.
struct keyword_input_type {
    std::string line;  // the whole line, keyword included
    std::string keyword;
    std::string argument_line;
    std::array<std::string, 20> argument{};
    std::array<double, 10> numeric_scratch{};
};
inline keyword_input_type keyword_input;
// The same layout for the structure-description keywords; argument texts beyond the words of a
// line keep those of earlier lines.
inline keyword_input_type cfl_keyword_input;

// Keyword flags raised by identification and read by the dispatcher.
inline bool keyword_EXPERT = false;
inline bool keyword_USER = false;
inline bool keyword_DEBUG = false;
inline bool keyword_KEYS = false;
inline bool keyword_HELP = false;
inline bool keyword_VERSION = false;
inline bool keyword_SETTINGS = false;
inline bool keyword_SAVE_SETTINGS = false;
inline bool keyword_RESET = false;
inline bool keyword_PAUSE = false;
inline bool keyword_HEADER = false;
inline bool keyword_ACTA = false;

// Settings file path actually read (blank when none).
inline std::string TAVREX_ini;

// Outside programs named in the settings, and whether they exist.
struct external_applications_type {
    std::string BROWSER = "?", EDITOR = "?", WORD = "?", PDFLATEX = "?";
    bool BROWSER_exists = false, EDITOR_exists = false, WORD_exists = false, PDFLATEX_exists = false;
};
inline external_applications_type external_applications;

inline bool keyword_EDIT = false;
inline std::string edit_file_name;
// The current keyword line as typed, before upper-casing: file names keep their spelling.
inline std::string line_as_typed;

}  // namespace tavrex
