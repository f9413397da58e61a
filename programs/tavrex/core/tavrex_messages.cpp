#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_keywords.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_text_tools.h"
#include "text/fixed_text.h"

namespace tavrex {

std::string trim_right(std::string_view s) { return odx::ftext::trimmed(s); }

std::string adjust_left(std::string_view s) { return odx::ftext::adjustl(s); }

// First item of a free-format read: ends at a blank, comma or slash; a quoted item may hold blanks.
std::string first_item(std::string_view line, std::size_t width) {
    std::string s = adjust_left(line);
    std::string item;
    if (!s.empty() && (s[0] == '\'' || s[0] == '"')) {
        auto close = s.find(s[0], 1);
        item = s.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    } else {
        auto end = s.find_first_of(" ,/");
        item = s.substr(0, end);
    }
    if (item.size() > width) item.resize(width);
    return trim_right(item);
}

namespace {

// The fixed texts with which the readers of many keywords report an input error: a keyword
// line that cannot be read, an element symbol that is none. The message stands alone; the
// run still ends as a failed one, or a refused keyword would pass for a good run.
void note_fixed_error_text(const std::string& text) {
    const std::string t = adjust_left(text);
    if (t.starts_with(">> Error reading file at line: ") || t.ends_with(": incorrect atomic symbol !!")) note_input_error({});
}

}  // namespace

void write_screen_and_log(std::string_view text) {
    std::string t = trim_right(text);
    std::string line = "  " + (t.empty() ? std::string(" ") : t);
    rt::write_record(rt::screen_unit, line);
    // Before the log is opened (messages of the settings reader) a line goes to the screen only:
    // a write on the channel not yet open fails, and the program would stop at start-up with
    // "Unable to write in tavrex.log file" on the first message of the settings file.
    if (rt::is_open(log_unit) && !rt::write_record(log_unit, line).ok()) {
        rt::write_record(rt::screen_unit,
                         " Unable to write in tavrex.log file. Please check permissions in the current folder !");
        rt::write_record(rt::screen_unit, " Program will be stopped !");
        rt::stop_program(1);
    }
    note_fixed_error_text(t);
}

// The line of a value that cannot be read: straight to the screen, without the two blanks
// of the screen-and-log writer, then the same three lines to the log.
void write_read_error_line(const std::string& what) {
    const std::string line = "   >> Error reading file at line: " + trim_right(what) + " !";
    for (const int unit : {rt::screen_unit, log_unit}) {
        if (unit == log_unit && !rt::is_open(log_unit)) continue;
        rt::write_record(unit, "");
        rt::write_record(unit, line);
        rt::write_record(unit, "");
    }
    note_input_error({});  // the three lines alone; the run is not reported as a success
}

int read_input_line(std::string& buffer) {
    for (;;) {
        rt::flush(rt::screen_unit);
        auto r = rt::read_record(rt::keyboard_unit, buffer);
        if (!r.ok()) stop_run(0);  // console input ended: nothing more can be asked
        if (buffer.size() > 256) buffer.resize(256);
        if (!trim_right(buffer).empty()) return static_cast<int>(trim_right(buffer).size());
    }
}

int get_number_of_fields(std::string_view text) {
    std::string copy = adjust_left(text);
    if (copy.empty()) return 0;
    int count = 1;
    std::size_t start = 0;
    if (auto q = copy.find('"'); q != std::string::npos) {
        copy = copy.substr(q + 1);
        auto q2 = copy.find('"');
        start = q2 == std::string::npos ? 0 : q2 + 1;
    }
    for (std::size_t p = std::max<std::size_t>(start, 1); p < copy.size(); ++p)
        if (copy[p] != ' ' && copy[p - 1] == ' ') ++count;
    return count;
}

void write_alloc_error(std::string_view array_name) {
    write_screen_and_log("! Problem to allocate memory for " + trim_right(array_name) +
                         " array. Program will be stopped!");
    rt::stop_program(1);
}

void write_closing_lines() {
    write_screen_and_log("");
    write_screen_and_log("");
    write_screen_and_log("   All TAVREX results are stored in TAVREX.log file. ");
    write_screen_and_log("");
    if (keyword_ACTA) {
        write_screen_and_log("");
        write_screen_and_log("");
        if (!CIF_run_state.archive_input_switch)
            write_screen_and_log("   Results in CIF format are stored in TAVREX.CIF file. ");
        else if (archive_settings.Include_HKL_file)
            write_screen_and_log("   Results in CIF format are stored in ARCHIVE_TAVREX_hkl.CIF file. ");
        else
            write_screen_and_log("   Results in CIF format are stored in ARCHIVE_TAVREX.CIF file. ");
        write_screen_and_log("");
    }
}

void write_output_files_info() {
    write_closing_lines();
    stop_run(0);
}

int run_outside_program(const std::vector<std::string>& argv) {
    if (!outside_programs_allowed) return -1;
    // The editor, viewer or browser reads the files this run has closed: they go in place first.
    (void)rt::commit_closed_replacements();
    return rt::run_program(argv);
}

void note_input_error(const std::string& file) {
    const std::string name = trim_right(file);
    if (!name.empty() && !input_file_in_error(name)) input_files_in_error.push_back(name);
    if (failed_input_file.empty()) failed_input_file = name.empty() ? keyword_source_file : name;
    if (failed_input_file.empty()) failed_input_file = "typed keywords";
}

bool input_file_in_error(const std::string& file) {
    const std::string name = trim_right(file);
    return std::find(input_files_in_error.begin(), input_files_in_error.end(), name) != input_files_in_error.end();
}

void stop_run(int code) {
    rt::stop_program(code == 0 && !failed_input_file.empty() ? 1 : code);
}

void write_command_log(std::string_view text) {
    if (!rt::open_append(command_log_unit, "tavrex_cmd.log").ok()) return;
    auto t = rt::now();
    rt::write(command_log_unit, "(I2.2,'-',I2.2,'-',I4,'  at ',I2.2,':',I2.2,':',I2.2,10X,'TAVREX ',A)", t.day,
              t.month, t.year, t.hour, t.minute, t.second, trim_right(text));
    rt::close(command_log_unit);
}

// The banner frame: four blanks, "*" in column 5, 63 columns of text, "*" in column 69.
// A longer text runs on without the closing "*", within the line's 80 columns.
void write_framed_line(std::string_view text) {
    if (debug.debug_level_2) write_debug_trace(2, "write_framed_line");
    std::string t = trim_right(text);
    std::string line = "    *" + t;
    if (t.size() < 63) line += std::string(63 - t.size(), ' ') + "*";
    write_screen_and_log(trim_right(std::string_view(line).substr(0, 80)));
}

void write_header_line(std::string_view text) {
    if (debug.debug_level_2) write_debug_trace(2, "write_header_line");
    std::string t = trim_right(text);
    int c = (65 - static_cast<int>(t.size())) / 2;
    write_framed_line(std::string(c > 0 ? c : 0, ' ') + t);
}

void set_header_text() {
    if (debug.debug_level_2) write_debug_trace(2, "set_header_text");
    auto& h = header_lines;
    h.fill(std::string());
    h[2] = h[25] = std::string(64, '*');
    h[4] = "T A V R E X";
    h[6] = "(CRYSTALLOGRAPHIC CALCULATIONS)";
    h[8] = "      makes the crystallographer life easier !";
    h[10] = "Ver. " + program.version.substr(0, 16);
    h[12] = std::string(63, '-') + "*";
    h[14] = "Tavrex development team";
    h[16] = "Crystallography centre / diffraction team";
    h[17] = "structural chemistry laboratory";
    h[19] = "[with courtesy of QJV and XQD for ODX]";
    h[22] = "contact  : " + trim_right(program.mail);
    h[23] = "Web site : " + trim_right(program.url);
    h[26] = " ";
}

void write_header() {
    set_header_text();
    if (CIF_banner_filler) CIF_banner_filler();
    const auto& h = header_lines;
    write_screen_and_log("");
    for (int i = 2; i <= 25; ++i) write_header_line(h[i]);
    write_screen_and_log("");
}

void open_log(bool append, const std::string& name) {
    rt::close(log_unit);
    auto r = append ? rt::open_append(log_unit, name) : rt::open_write(log_unit, name, rt::Replace::at_close);
    if (!r.ok()) write_log_open_error();
}

void wait_for_enter() {
    std::string line;
    rt::flush(rt::screen_unit);
    rt::read_record(rt::keyboard_unit, line);
}

void write_spaced_message(std::string_view text) {
    write_screen_and_log("");
    write_screen_and_log(text);
    write_screen_and_log("");
}

std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    std::string w;
    for (char c : text + " ") {
        if (c == ' ' || c == ',' || c == '\t') {
            if (!w.empty()) words.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    return words;
}

bool read_real_word(const std::string& word, float& value) {
    if (word.empty() || word.find('/') != std::string::npos) return false;
    float v = 0.0f;
    // a NaN or Inf typed would be stored as the keyword's value
    if (!rt::read_list_from(word, v).ok() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

std::string replaced(std::string_view text, std::string_view sought, std::string_view replacement) {
    std::string out;
    std::size_t from = 0;
    for (auto p = text.find(sought); p != std::string_view::npos; p = text.find(sought, from)) {
        out.append(text.substr(from, p - from));
        out.append(replacement);
        from = p + sought.size();
    }
    out.append(text.substr(from));
    return out;
}

void write_debug_line(std::string_view name_in, std::string_view value) {
    if (!debug.debug_on) return;
    const std::string name = trim_right(name_in);
    if (name.empty()) {
        rt::write_record(debug.debug_unit, "");
    } else if (name[0] == '!') {
        rt::write_record(debug.debug_unit, " " + name);
    } else if (name[0] == '-') {
        rt::write_record(debug.debug_unit, " " + std::string(60, '-'));
    } else {
        std::string field = name;
        if (field.size() < 32) field.resize(32, ' ');
        rt::write_record(debug.debug_unit, " " + field + ": " + std::string(value));
    }
}

}  // namespace tavrex
