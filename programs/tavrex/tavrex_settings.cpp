/*
 * Reads tavrex.ini into the program's shared settings and writes the main ones back, to a file or
 * to the screen. read_settings_file picks the file, walks it record by record and hands each body
 * line to the take_ function of the current section, while commands of outside programs are picked
 * up in any section. The take_ functions change global state directly, so an option missing from
 * the file keeps the value it had. Reading also sets TAVREX_ini, which write_settings needs before
 * it lists anything on the screen. Both directions share settings_unit, so one has to close it
 * before the other opens it.
 */
#include "tavrex/tavrex_settings.h"
#include "tavrex/tavrex_hkl_tools.h"

#include <string>
#include <vector>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "text/string_utilities.h"
#include "tavrex/tavrex_keywords.h"
#include "tavrex/tavrex_messages.h"
#include "tavrex/tavrex_powder.h"
#include "tavrex/tavrex_state.h"
#include "tavrex/tavrex_structure_state.h"

namespace tavrex {

namespace {

// Only the first character decides, so "1", "yes" and "Y" all count; an empty value is neither yes
// nor no.
bool is_yes_value(const std::string& v) { return !v.empty() && (v[0] == '1' || v[0] == 'y' || v[0] == 'Y'); }
bool is_no_value(const std::string& v) { return !v.empty() && (v[0] == '0' || v[0] == 'n'); }

// Case counts here, and a string shorter than the head never matches.
bool begins(const std::string& s, std::string_view head) { return s.compare(0, head.size(), head) == 0; }

std::string without_comment(const std::string& line) {
    auto p = line.find('!');
    return p == std::string::npos ? line : line.substr(0, p);
}

std::string value_of(const std::string& entry) {
    auto eq = entry.find('=');
    return eq == std::string::npos ? std::string() : adjust_left(entry.substr(eq + 1));
}

// none means that the reader is between bodies and tests the next line as a header.
enum class Section { none, options, shortcuts, pattern, matrices, other };

// Sections of the file that this reader does not take: their bodies are skipped.
bool other_section(const std::string& h) {
    return begins(odx::Upper_Case(h), "[WEB") || begins(h, "[AUTHOR") || begins(h, "[USER]") ||
           begins(h, "[EXPERIMENTER]") || begins(odx::Upper_Case(h), "[DEVICE") || begins(h, "[PARAMETERS]") ||
           begins(h, "[COMMAND LINE ARGUMENTS]") || begins(h, "[ARCHIVE_AND_REPORT]") ||
           begins(h, "[STRUCTURE PROGRAMS]") || begins(h, "[PROGRAMS]");
}

// The key is the whole lower-cased entry, not cut at "=", which is why it is matched by its
// beginning only. Options move one way: expert_mode can only be switched on here and
// skip_start_menu only off; other values leave them as they are.
void take_option(const std::string& entry) {
    std::string key = odx::Lower_Case(adjust_left(entry));
    std::string v = value_of(entry);
    if (begins(key, "expert_mode")) {
        if (is_yes_value(v)) expert_mode = true;
    } else if (begins(key, "skip_start_menu")) {
        if (is_no_value(v)) skip_start_menu = false;
    } else if (begins(key, "debug")) {
        if (!is_yes_value(v)) return;
        if (!debug.debug_on) open_debug_file();
        // Tested again after the attempt to open the debug file: if debug_on is still false, the
        // levels stay untouched.
        if (!debug.debug_on) return;
        // Level 3 includes level 2, so code that tests only debug_level_2 also traces at level 3.
        if (begins(key, "debug_level_3")) debug.debug_level_2 = debug.debug_level_3 = true;
        else if (begins(key, "debug_level_2")) debug.debug_level_2 = true;
    }
}

// One key of the pattern-simulation section: x_ keys for X-rays, n_ keys for neutrons.
void take_pattern_key(const std::string& entry) {
    // The prefix picks the pattern set and the rest picks the field: "x_profile_u=0.5" sets
    // x_pattern.U to 0.5. An unknown key or a value that does not read as a number changes
    // nothing.
    std::string key = odx::Lower_Case(adjust_left(entry.substr(0, entry.find('='))));
    float v = 0.0f;
    if (!rt::read_list_from(value_of(entry), v).ok()) return;
    if (key.size() < 2 || (key[0] != 'x' && key[0] != 'n') || key[1] != '_') return;
    pattern_set& p = key[0] == 'x' ? x_pattern : n_pattern;
    const std::string k = key.substr(2);
    if (k == "profile_u") p.U = v;
    else if (k == "profile_v") p.V = v;
    else if (k == "profile_w") p.W = v;
    else if (k == "profile_eta0") p.eta0 = v;
    else if (k == "profile_eta1") p.eta1 = v;
    else if (k == "pattern_step" || k == "profile_step") p.step = v;
    else if (k == "pattern_xmin" || k == "profile_xmin") p.xmin = v;
    else if (k == "pattern_xmax" || k == "profile_xmax") p.xmax = v;
    else if (k == "pattern_background" || k == "profile_background") p.background = v;
    else if (k == "pattern_scale" || k == "profile_scale") p.scale = v;
}

// mat_n = nine numbers row by row ! description
void take_user_matrix(const std::string& line) {
    std::string key = odx::Lower_Case(adjust_left(line.substr(0, line.find('='))));
    if (key.rfind("mat_", 0) != 0) return;
    int n = 0;
    // Numbers 1 to 5 map to table slots 34 to 38, so the range test also keeps the index inside
    // the user slots.
    if (!rt::read_list_from(key.substr(4), n).ok() || n < 1 || n > 5) return;
    auto& t = transformation_state;
    if (t.nb_user_mat >= 5) return;
    std::string values = value_of(line);
    auto bang = values.find('!');
    std::array<float, 9> m{};
    // The description is cut off before the nine numbers are read. They fill the matrix by rows:
    // value i = 5 goes to row 1, column 2, counted from 0.
    if (rt::read_list_from(values.substr(0, bang), m).ok()) {
        Real33 r{};
        for (int i = 0; i < 9; ++i) r[i / 3][i % 3] = m[i];
        transf_matrix_table[33 + n].matrix = r;
    }
    ++t.nb_user_mat;
    auto first = line.find('!');
    std::string text = trim_right(line);
    // Without a "!" the whole line serves as the description; with a "!" that ends the line, the
    // stored text is left alone.
    if (first == std::string::npos)
        transf_matrix_table[33 + t.nb_user_mat].text = text;
    else if (first + 1 < text.size())
        transf_matrix_table[33 + t.nb_user_mat].text = adjust_left(text.substr(first + 1));
}

// Needs an entry that holds "=" and a table with fewer than ten shortcuts; the reading loop checks
// both before calling. Name and expansion are each cut to 32 characters.
void take_shortcut(const std::string& entry) {
    auto eq = entry.find('=');
    std::string name = adjust_left(entry.substr(0, eq));
    std::string expansion = entry.substr(eq + 1);
    if (auto bang = expansion.find('!'); bang != std::string::npos) expansion.resize(bang);
    expansion = adjust_left(expansion);
    int n = user_shortcut_table.count;
    user_shortcut_table.name[n] = name.substr(0, 32);
    user_shortcut_table.replacement[n] = expansion.substr(0, 32);
    user_shortcut_table.count = n + 1;
}

// Strips one pair of enclosing quotes and then the trailing separators, so that "/tavrex.ini" can
// be appended: "/opt/tavrex/" gives /opt/tavrex. An empty result makes the caller go on to the
// next place.
std::string settings_folder(const std::string& variable) {
    std::string folder = trim_right(rt::get_env(variable));
    if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"') folder = folder.substr(1, folder.size() - 2);
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
}

// Outside programs are found on any line holding their key and an "=". The key is
// matched in upper case; the command keeps its spelling, since paths here tell case apart.
void take_outside_program(const std::string& line) {
    std::string text = without_comment(line);
    auto first = text.find_first_not_of(' ');
    // Nothing is left when the line is blank or holds only a comment.
    if (first == std::string::npos) return;
    text = trim_right(text.substr(first));
    std::string upper = odx::Upper_Case(text);
    auto eq = text.find('=');
    if (eq == std::string::npos) return;
    std::string value = adjust_left(text.substr(eq + 1));
    auto& a = external_applications;
    if (upper.find("BROWSER") != std::string::npos) a.BROWSER = value;
    if (upper.find("EDITOR") != std::string::npos) a.EDITOR = value;
    if (upper.find("WORD") != std::string::npos) a.WORD = value;
    if (upper.find("PDFLATEX") != std::string::npos) a.PDFLATEX = value;
}

// An empty command or "?" means that no program is set. Enclosing quotes are removed because the
// file test needs the bare path.
bool program_exists(const std::string& command) {
    std::string c = trim_right(command);
    if (c.empty() || c == "?") return false;
    if (c.size() >= 2 && c.front() == '"' && c.back() == '"') c = c.substr(1, c.size() - 2);
    return rt::file_exists(c);
}

void write_settings_line(bool to_file, const std::string& text) {
    std::string t = trim_right(text);
    if (to_file) {
        rt::write_record(settings_unit, t);
        return;
    }
    // Section headers and blank lines go to the screen bare, other lines behind a marker. The
    // empty test has to come first, since t[0] and t.back() need at least one character.
    if (t.empty() || t[0] == '[' || t.back() == ']')
        write_screen_and_log(t);
    else
        write_screen_and_log(" >  " + t);
}

}  // namespace

// The current folder comes first, then the TAVREX folder, then the ZENTREL folder. The first
// variable that is set decides: the ZENTREL folder is not tried when TAVREX is set, even if no
// file is there. On each failure TAVREX_ini ends up empty, which write_settings reports as no file
// defined.
void read_settings_file() {
    if (debug.debug_level_2) write_debug_trace(2, "read_settings_file");
    TAVREX_ini.clear();
    std::string tavrex_folder = settings_folder("TAVREX");
    std::string zentrel_folder = settings_folder("ZENTREL");
    if (rt::file_exists("tavrex.ini"))
        TAVREX_ini = "tavrex.ini";
    else if (!tavrex_folder.empty())
        TAVREX_ini = tavrex_folder + "/tavrex.ini";
    else if (!zentrel_folder.empty())
        TAVREX_ini = zentrel_folder + "/tavrex.ini";
    else
        return;  // no settings file anywhere: the start values stand
    if (!rt::file_exists(TAVREX_ini)) {
        write_screen_and_log("");
        write_screen_and_log("!! " + TAVREX_ini + " does not exist. Default values will be used.");
        write_screen_and_log("");
        TAVREX_ini.clear();
        return;
    }
    if (!rt::open_read(settings_unit, TAVREX_ini).ok()) {
        TAVREX_ini.clear();
        return;
    }
    // Starts the table afresh, so that reading the settings again does not append the same
    // shortcuts.
    user_shortcut_table.count = 0;
    Section section = Section::none;
    std::string record, section_header;
    while (rt::read_record(settings_unit, record).ok()) {
        if (record.size() > 256) record.resize(256);
        std::string line = trim_right(record);
        // Runs before the section logic, so these keys work under any header. [EXTERNAL
        // APPLICATIONS] needs no section of its own: its lines match no header below and are
        // passed over.
        take_outside_program(line);
        if (section != Section::none) {
            // A body ends at a blank line or at a line without "=" (the ending line is not seen again).
            bool ends = line.empty();
            // Shortcut and matrix lines keep their comment: take_user_matrix takes the description
            // from it, and take_shortcut cuts it off itself.
            std::string entry = section == Section::shortcuts || section == Section::matrices ? line : without_comment(line);
            // A comment line would be empty after the cut and so end the body; skipping it here
            // lets comments stand between options.
            if (!ends && section != Section::shortcuts && section != Section::matrices && line[0] == '!') continue;
            if (!ends && entry.find('=') == std::string::npos) ends = true;
            // An eleventh shortcut ends the section, so take_shortcut only gets indices 0 to 9.
            if (!ends && section == Section::shortcuts && user_shortcut_table.count >= 10) ends = true;
            if (ends) {
                section = Section::none;
                continue;
            }
            if (section == Section::options) take_option(entry);
            // Lines of the other sections are not lost: they go to take_hkl_setting together with
            // the header they stand under.
            if (section == Section::options || section == Section::other) take_hkl_setting(section_header, entry);
            if (section == Section::shortcuts) take_shortcut(entry);
            if (section == Section::pattern) take_pattern_key(entry);
            if (section == Section::matrices) take_user_matrix(entry);
            continue;
        }
        if (line.empty() || line[0] == '!') continue;
        std::string header = adjust_left(without_comment(line));
        section_header = header;
        if (begins(header, "[OPTIONS]"))
            section = Section::options;
        else if (begins(header, "[USER SHORTCUTS]")) {
            section = Section::shortcuts;
            // A second [USER SHORTCUTS] section replaces the first instead of adding to it.
            user_shortcut_table.count = 0;
        } else if (begins(header, "[PATTERN SIMULATION")) {
            section = Section::pattern;
        } else if (begins(header, "[USER TRANSFORMATION MATRICES]")) {
            section = Section::matrices;
            transformation_state.nb_user_mat = 0;
        } else if (other_section(header) || begins(line, "[ARRAYS DIMENSIONS]") || begins(line, "[CREATE INS]"))
            section = Section::other;
    }
    rt::close(settings_unit);
    auto& a = external_applications;
    // Tested only after the loop, because a later line may still replace a command.
    a.BROWSER_exists = program_exists(a.BROWSER);
    a.EDITOR_exists = program_exists(a.EDITOR);
    a.WORD_exists = program_exists(a.WORD);
    a.PDFLATEX_exists = program_exists(a.PDFLATEX);
}

// The target "tavrex.ini" writes the file in the current folder, the place read_settings_file
// looks first; any other target lists the settings on the screen and log.
void write_settings(std::string_view target) {
    bool to_file = trim_right(target) == "tavrex.ini";
    if (to_file) {
        if (!rt::open_write(settings_unit, "tavrex.ini").ok()) {
            write_screen_and_log("");
            write_screen_and_log(" ! Unable to write the tavrex.ini file in the current folder.");
            write_screen_and_log("");
            return;
        }
        // The banner holds no "=" and matches no header, so the reader passes over it.
        for (const char* l : {"***********************************************",
                              "*                                             *",
                              "*      T A V R E X   s e t t i n g s      *",
                              "*                                             *",
                              "***********************************************", ""})
            rt::write_record(settings_unit, l);
    } else if (TAVREX_ini.empty()) {
        write_screen_and_log("");
        write_screen_and_log("  No TAVREX.ini setting file has been defined.");
        write_screen_and_log("");
        return;
    }
    write_settings_line(to_file, "");
    write_settings_line(to_file, "[EXTERNAL APPLICATIONS]");
    write_settings_line(to_file, "browser     = " + trim_right(external_applications.BROWSER));
    write_settings_line(to_file, "editor      = " + trim_right(external_applications.EDITOR));
    write_settings_line(to_file, "pdflatex    = " + trim_right(external_applications.PDFLATEX));
    write_settings_line(to_file, "");
    write_settings_line(to_file, "[OPTIONS]");
    write_settings_line(to_file, std::string("skip_start_menu            = ") + (skip_start_menu ? "1" : "0") +
                                     "           ! Skip TAVREX start menu");
    write_settings_line(to_file, expert_mode ? "expert_mode                = 1           ! Expert mode activated"
                                             : "expert_mode                = 0           ! Expert mode OFF");
    if (debug.debug_level_2)
        write_settings_line(to_file, "debug_mode level 2         = 1           ! Debug mode (level 2) activated");
    else if (debug.debug_level_3)
        write_settings_line(to_file, "debug_mode level 3         = 1           ! Debug mode (level 3) activated");
    // The header is written only when shortcuts follow it.
    if (user_shortcut_table.count > 0) {
        write_settings_line(to_file, "");
        write_settings_line(to_file, "[USER SHORTCUTS]       ! Only in expert mode");
        for (int i = 0; i < user_shortcut_table.count; ++i) {
            std::string name = user_shortcut_table.name[i].substr(0, 20);
            // Pads short names with blanks so that the equals signs line up.
            name.resize(20, ' ');
            write_settings_line(to_file, name + "   = " + user_shortcut_table.replacement[i]);
        }
    }
    // Only the file branch opened settings_unit, so only that branch closes it.
    if (to_file) {
        rt::close(settings_unit);
        write_screen_and_log("");
        write_screen_and_log(" > TAVREX settings has been saved in tavrex.ini file in the current folder.");
        write_screen_and_log("");
    }
}

}  // namespace tavrex
