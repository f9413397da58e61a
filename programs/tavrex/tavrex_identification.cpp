#include <algorithm>
#include <cctype>
#include <initializer_list>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/set_spacegroup.h"
#include "text/string_utilities.h"
#include "tavrex/chemistry/tavrex_absorption.h"
#include "tavrex/atomic_geometry/tavrex_atom_listing.h"
#include "tavrex/atomic_geometry/tavrex_atomic_data.h"
#include "tavrex/cif_archive/tavrex_cif_keywords.h"
#include "tavrex/chemistry/tavrex_chemistry.h"
#include "tavrex/atomic_geometry/tavrex_connectivity.h"
#include "tavrex/atomic_geometry/tavrex_distances.h"
#include "tavrex/atomic_geometry/tavrex_geometry.h"
#include "tavrex/reflections/tavrex_hkl_tools.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/settings_help/tavrex_news.h"
#include "tavrex/settings_help/tavrex_users_guide.h"
#include "tavrex/atomic_geometry/tavrex_planes.h"
#include "tavrex/atomic_geometry/tavrex_plot_files.h"
#include "tavrex/settings_help/tavrex_settings.h"
#include "tavrex/atomic_geometry/tavrex_listings.h"
#include "tavrex/settings_help/tavrex_program_control.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_text_tools.h"
#include "tavrex/tavrex_structure_keywords.h"
#include "tavrex/cif_archive/tavrex_writers_keywords.h"
#include "tavrex/structure/tavrex_readers.h"
#include "tavrex/structure/tavrex_ub_matrix.h"

namespace tavrex {

namespace {

bool is_one_of(const std::string& word, std::initializer_list<const char*> forms) {
    return std::any_of(forms.begin(), forms.end(), [&](const char* f) { return word == f; });
}

// The expert-only message of identification (one leading blank).
void expert_only_message(const std::string& keyword) {
    write_screen_and_log("");
    write_screen_and_log(" > Unknown " + keyword + " keyword !");
    write_screen_and_log("");
}

void debug_on_level(int level) {
    if (!debug.debug_on) open_debug_file();
    if (!debug.debug_on) return;  // the file could not be opened
    if (level == 1) debug.debug_level_1 = true;
    if (level >= 2) debug.debug_level_2 = true;
    debug.debug_level_3 = level == 3;
    keyword_DEBUG = true;
}

void debug_off() {
    debug = debug_state{};
    rt::close(debug.debug_unit);
}

// Names of the keyword table whose first 12 characters hold the pattern of a "*" word.
std::string star_pattern(const std::string& word) {
    auto star = word.find('*');
    return star == 0 ? word.substr(1) : word.substr(0, star);
}
bool matches_pattern(const std::string& name, const std::string& pattern) {
    return name.substr(0, 12).find(pattern) != std::string::npos;
}

void identify_help(int argument_count) {
    keyword_HELP = true;
    if (argument_count == 0) {
        help_keyword_list.count = keyword_count;
        return;
    }
    const auto& a = keyword_input.argument;
    // A pattern stands alone: with more words, each word is a name.
    if (argument_count == 1 && a[0].find('*') != std::string::npos) {
        std::string pattern = star_pattern(a[0]);
        int n = 0;
        // The match is on the first 12 characters, but the whole name is kept: a name cut
        // to 12 characters (KAPPA_TO_EUL) names no manual entry, and the entry is lost.
        for (const auto& name : keyword_table.keyword_names)
            if (matches_pattern(name, pattern)) help_keyword_list.names[n++] = name;
        help_keyword_list.count = n;
        return;
    }
    int n = std::min(argument_count, 20);  // the argument array holds 20 words: more would read past it
    for (int i = 0; i < n; ++i) help_keyword_list.names[i] = a[i].substr(0, 19);
    help_keyword_list.count = n;
}

void identify_keys(int argument_count) {
    keyword_KEYS = true;
    auto& sel = keyword_table.keyword_selected;
    if (argument_count == 0) {
        sel.fill(true);
        return;
    }
    const auto& a = keyword_input.argument;
    if (a[0].find('*') != std::string::npos) {
        std::string pattern = star_pattern(a[0]);
        for (int k = 0; k < keyword_count; ++k) sel[k] = matches_pattern(keyword_table.keyword_names[k], pattern);
        return;
    }
    sel.fill(false);
    int n = std::min(argument_count, 20);  // the argument array holds 20 words: more would read past it
    for (int k = 0; k < keyword_count; ++k)
        for (int i = 0; i < n; ++i)
            if (keyword_table.keyword_names[k] == a[i]) sel[k] = true;
}

// The line of the recording file: the identified line in the letter case typed, so that
// the file names of the recorded keywords still name their files; a line that a shortcut
// replaced is recorded as replaced.
std::string recorded_line(const std::string& line) {
    std::string typed = line_as_typed;
    if (auto bang = typed.find('!'); bang != std::string::npos) typed.resize(bang);
    typed = trim_right(typed);
    std::string upper = odx::Upper_Case(typed);
    // The word NO_DETAILS, NO_DET or NO_OUT that the identification took out of the line.
    std::string keyword = first_item(upper, 32);
    // back() of an empty keyword is undefined: a crash
    if (!keyword.empty() && keyword.back() == '=') keyword.pop_back();
    const std::size_t from = std::min(trim_right(keyword).size(), upper.size());
    for (const std::string word : {"NO_DETAILS", "NO_DET", "NO_OUT"}) {
        if (upper.find(word, from) == std::string::npos) continue;
        for (auto p = upper.find(word, from); p != std::string::npos; p = upper.find(word, from)) {
            upper.erase(p, word.size());
            typed.erase(p, word.size());
        }
        break;
    }
    return trim_right(upper) == line ? trim_right(typed) : line;
}

}  // namespace

void write_argument_warning(std::string_view code, std::string_view keyword) {
    if (debug.debug_level_2) write_debug_trace(2, "write_argument_warning");
    std::string c = trim_right(code), k = trim_right(keyword), line;
    if (c == "0")
        line = "  Warning: Argument(s) is(are) mandatory for " + k + " keyword ...";
    else if (c == "-1")
        line = "  Warning: At least one argument is mandatory for " + k + " keyword ...";
    else if (c == "9")
        line = "  Warning: Arguments (components of the 3*3 matrix) are mandatory for MATRIX keyword ...";
    else if (c == "unknown")
        line = " Warning: Unknown argument for " + k + " ...";
    else
        line = "  Warning: " + c + " arguments are mandatory for " + k + " keyword ...";
    write_screen_and_log("");
    write_screen_and_log(line);
    write_screen_and_log("");
}

void IDENTIFICATION_CFL_KEYWORDS(std::string_view line_in) {
    std::string line(line_in);
    IDENTIFICATION_CFL_KEYWORDS(line);
}

void IDENTIFICATION_CFL_KEYWORDS(std::string& line_in_out) {
    if (debug.debug_level_2) write_debug_trace(2, "IDENTIFICATION_CFL_KEYWORDS");
    // Every line starts with the details on, unless NO_DETAILS turned them off; NO_DETAILS,
    // NO_DET or NO_OUT among the arguments turn them off for the line and leave the line,
    // also the line handed back for the general identification.
    if (!keyword_NO_DETAILS) details_on_screen = true;
    std::string& line = line_in_out;
    line = trim_right(line);
    std::string keyword = first_item(line, 32);
    // back() of an empty keyword is undefined: a crash
    if (!keyword.empty() && keyword.back() == '=') keyword.pop_back();
    keyword = trim_right(keyword);
    if (!cfl_arguments_read(line)) return;
    const std::size_t from = std::min(keyword.size(), line.size());
    for (const std::string word : {"NO_DETAILS", "NO_DET", "NO_OUT"}) {
        if (line.find(word, from) == std::string::npos) continue;
        for (auto p = line.find(word, from); p != std::string::npos; p = line.find(word, from)) line.erase(p, word.size());
        line = trim_right(line);
        details_on_screen = false;
        break;
    }
    if (keyboard_mode && rt::is_open(recording_unit)) rt::write_record(recording_unit, recorded_line(line));
    fill_cfl_keyword_input(line);
    // Chemical content, crystal size and absorption keywords first.
    if (identify_content_keyword(line) || identify_absorption_keyword(line)) return;
    if (!identify_structure_description(line)) not_CFL_keyword = true;
}

void identification_keywords(std::string_view line_in) {
    std::string line = trim_right(line_in);
    if (line.size() > 256) line.resize(256);
    if (debug.debug_level_2) write_debug_trace(2, "identification_keywords (" + line + ")");
    auto& in = keyword_input;
    in.argument.fill(std::string());
    in.numeric_scratch.fill(0.0);
    in.line = line;

    // Keyword: first free-format item; a final "=" dropped.
    in.keyword = first_item(line, 32);
    // back() of an empty keyword is undefined: a crash
    if (!in.keyword.empty() && in.keyword.back() == '=') in.keyword.pop_back();
    in.keyword = trim_right(in.keyword);
    // Arguments: after the keyword's own characters, apostrophes and a leading "=" removed.
    std::string rest = line.size() > in.keyword.size() ? line.substr(in.keyword.size()) : std::string();
    // A keyword in quotes: the arguments follow the closing quote. Counted from the
    // keyword's own characters they would shift by the two quotes: '"EXPERT_MODE" OFF'
    // would give the arguments E" and OFF and leave expert mode on.
    if (!line.empty() && (line[0] == '\'' || line[0] == '"')) {
        auto close = line.find(line[0], 1);
        rest = close == std::string::npos ? std::string() : line.substr(close + 1);
    }
    rest = adjust_left(rest);
    rest.erase(std::remove(rest.begin(), rest.end(), '\''), rest.end());
    if (!rest.empty() && rest[0] == '=') rest = adjust_left(rest.substr(1));
    in.argument_line = rest;
    int argument_count = get_number_of_fields(in.argument_line);
    {
        std::string work = in.argument_line;
        // the argument array holds 20 words: more would write past it
        for (int i = 0; i < std::min(argument_count, 20); ++i) {
            work = adjust_left(work);
            auto p = work.find(' ');
            in.argument[i] = work.substr(0, std::min<std::size_t>(p, 64));
            work = p == std::string::npos ? std::string() : work.substr(p);
        }
    }
    const std::string& k = in.keyword;

    if (is_one_of(k, {"EXPERT_MODE", "EXPERT", "EXPERT_ON"})) {
        expert_mode = !(argument_count > 0 && in.argument[0] == "OFF");
        keyword_EXPERT = true;
    } else if (is_one_of(k, {"USER_MODE", "USER", "EXPERT_OFF"})) {
        expert_mode = false;
        keyword_USER = true;
    } else if (is_one_of(k, {"DEBUG", "DEBUG_ON", "DEBUG ON", "&DEBUG", "&DEBUG_ON", "&DEBUG ON"})) {
        if (k[0] == '&' || expert_mode) debug_on_level(1);
    } else if (is_one_of(k, {"DEBUG_2", "DEBUG_2_ON", "DEBUG_2 ON", "DEBUG 2 ON", "&DEBUG_2", "&DEBUG_2_ON",
                             "&DEBUG_2 ON", "&DEBUG 2 ON"})) {
        if (k[0] == '&' || expert_mode) debug_on_level(2);
    } else if (is_one_of(k, {"DEBUG_3", "DEBUG_3_ON", "DEBUG_3 ON", "DEBUG 3 ON", "&DEBUG_3", "&DEBUG_3_ON",
                             "&DEBUG_3 ON", "&DEBUG 3 ON"})) {
        if (k[0] == '&' || expert_mode) debug_on_level(3);
    } else if (is_one_of(k, {"DEBUG_OFF", "DEBUG OFF", "&DEBUG_OFF", "&DEBUG OFF"})) {
        if (k[0] == '&' || expert_mode) debug_off();
    } else if (is_one_of(k, {"NO_DETAILS", "NO_DET", "NO_OUT", "&NO_DETAILS", "&NO_DET", "&NO_OUT"})) {
        if (k[0] == '&' || expert_mode) keyword_NO_DETAILS = true, details_on_screen = false;
    } else if (is_one_of(k, {"HELP", "MAN"})) {
        identify_help(argument_count);
    } else if (is_one_of(k, {"MAN_EXPERT", "HELP_EXPERT"})) {
        if (!expert_mode) expert_only_message(k);
    } else if (is_one_of(k, {"&MAN_EXPERT", "&HELP_EXPERT"})) {
    } else if (is_one_of(k, {"HEADER", "HEAD"})) {
        keyword_HEADER = true;
    } else if (is_one_of(k, {"KEY", "KEYS", "LST_KEYS", "LIST_KEYS", "LST_KEYWORDS", "LIST_KEYWORDS"})) {
        identify_keys(argument_count);
    } else if (is_one_of(k, {"VER", "VERSION"})) {
        keyword_VERSION = true;
    } else if (is_one_of(k, {"SETTING", "SETTINGS"})) {
        keyword_SETTINGS = true;
    } else if (is_one_of(k, {"SAVE_SETTING", "SAVE_SETTINGS"})) {
        keyword_SAVE_SETTINGS = true;
    } else if (is_one_of(k, {"RESET", "RAZ", "INITIALIZE", "INIT"})) {
        keyword_RESET = true;
    } else if (k == "EDIT") {
        if (argument_count == 0) {
            write_argument_warning("0", "EDIT");
            return;
        }
        // The name as typed: the folders of this system tell the letter case apart.
        edit_file_name = typed_file_name(in.argument[0]);
        bool exists = false;
        test_file_exist(edit_file_name, exists, "out");
        if (!exists) {
            edit_file_name.clear();
            return;
        }
        keyword_EDIT = true;
    } else if (k == "PAUSE") {
        keyword_PAUSE = true;
    } else if (is_one_of(k, {"REM", "!", "#"})) {
    } else if (is_one_of(k, {"END", "EXIT", "QUIT"})) {
    } else if (is_one_of(k, {"PDP", "PATTERN", "PAT", "PDP_CU", "PATTERN_CU"}) && !expert_mode) {
        // The pattern request without "&" belongs to expert mode: nothing happens otherwise.
    } else if (identify_writer_tool(k, argument_count)) {
    } else if (identify_hkl_tool(k, argument_count)) {
    } else if (identify_structure_tool(k, argument_count)) {
    } else if (identify_geometry_tool(k, argument_count)) {
    } else if (identify_atomic_data_tool(k, argument_count)) {
    } else if (identify_distance_tool(k, argument_count)) {
    } else if (identify_cif_tool(k, argument_count)) {
    } else if (identify_absorption_tool(k, argument_count)) {
    } else if (identify_data_keyword(k, argument_count)) {
    } else if (identify_group_tool(k, argument_count)) {
    } else if (identify_ub_matrix_keyword(k, argument_count)) {
    } else if (identify_connectivity_keyword(k, argument_count)) {
    } else if (identify_atom_listing_keyword(k, argument_count)) {
    } else if (identify_news_keyword(k, argument_count)) {
    } else if (identify_guide_keyword(k, argument_count)) {
    } else if (identify_program_control(k, argument_count)) {
    } else if (identify_listing_keyword(k, argument_count)) {
    } else {
        unknown_keyword = true;
    }
}

void get_crystal_system_word(std::string_view word) {
    if (debug.debug_level_2) write_debug_trace(2, "get_crystal_system_word");
    const std::string w = odx::Lower_Case(std::string(trim_right(std::string(word))));
    auto& s = space_group_state;
    // The lattice letter of the current structure, "?" while none is known.
    const std::string& bravais = CIF_run_state.Bravais_lattice;
    char L = bravais.empty() ? '?' : bravais[0];
    L = static_cast<char>(std::toupper(static_cast<unsigned char>(L)));
    auto in = [&](std::initializer_list<const char*> words) { return is_one_of(w, words); };
    // A word of no system counts as triclinic: so do the code TRIC of the reflection-file
    // state and of the import CIF.
    std::string symbol = "P 1";
    if (in({"mono", "monocl", "monoclinic", "monoclinique"})) {
        symbol = L == 'C' ? "C 2" : "P 2";
    } else if (in({"trig", "trigonal"})) {
        symbol = L == 'R' ? "R 3" : "P 3";
    } else if (in({"hexa", "hexagonal"})) {
        symbol = "P 6";
    } else if (in({"ortho", "orthorhombic", "orthorhombique"})) {
        symbol = std::string("ABCFI").find(L) != std::string::npos ? std::string(1, L) + " 2 2 2" : "P 2 2 2";
    } else if (in({"tetra", "tetrag", "tetragonal"})) {
        symbol = L == 'I' ? "I 4" : "P 4";
    } else if (in({"cub", "cubic", "cubique"})) {
        symbol = L == 'I' ? "I 2 3" : L == 'F' ? "F 2 3" : "P 2 3";
    }
    s.space_group_symbol = symbol;
    odx::Set_SpaceGroup(symbol, s.space_group);
}

}  // namespace tavrex
