#pragma once
// Console and log output of the calculator, console input and the fixed texts.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tavrex {

// One line to the screen and to the log, each as two blanks and the text.
void write_screen_and_log(std::string_view text);
// One line set off by an empty line before and after it.
void write_spaced_message(std::string_view text);
// "   >> Error reading file at line: " + what + " !" between empty lines, on the screen
// and in the log as they stand; the run becomes a failed one.
void write_read_error_line(const std::string& what);
// Reads console lines until one is not blank; returns its trimmed length.
// The end of the console input ends the program.
int read_input_line(std::string& buffer);
// Number of blank-separated words; a leading quoted text counts as one word.
int get_number_of_fields(std::string_view text);
[[noreturn]] void write_alloc_error(std::string_view array_name);
[[noreturn]] void write_output_files_info();
// The input file a run could not read (missing, a folder or holding no line): the run
// then ends with status 1, whatever it did after, and keeps the files it was replacing.
inline std::string failed_input_file;
// Where the keyword being handled comes from: the keyword file (empty for typed keywords).
inline std::string keyword_source_file;
// An input error, after the reader's own message (no line is added to it): `file` (empty for
// the keyword's own line) is noted, and the first becomes the run's failed input file. The
// run goes on where it goes on and ends with status 1, so that a run which refused part of
// its input does not report success.
void note_input_error(const std::string& file);
// The files of the run's input errors so far, for the steps that would write from them.
inline std::vector<std::string> input_files_in_error;
bool input_file_in_error(const std::string& file);
// Ends the program: status 1 when `code` says so or an input file could not be read.
[[noreturn]] void stop_run(int code = 0);
// The outside programs of the keywords (the user's command, editor, browser, plotting and
// picture programs) run only while this is set; a run of fuzzed input clears it.
inline bool outside_programs_allowed = true;
// rt::run_program when outside programs are allowed; -1 (not started) otherwise.
int run_outside_program(const std::vector<std::string>& argv);
void write_closing_lines();
void write_command_log(std::string_view text);

void write_framed_line(std::string_view text);
void write_header_line(std::string_view text);
void write_header();
// The filler of the CIF banner texts, which the banner step also fills (set by the program).
inline void (*CIF_banner_filler)() = nullptr;
// The text of the banner, lines 1 to 26 (line 1 never shown), as the console shows it (the
// description and the command-line help are in tavrex_manual.h); set_header_text fills it.
inline std::array<std::string, 27> header_lines;
void set_header_text();

// One labelled line of the debug file: name in a field of 32, ": ", value. A blank name
// gives an empty line, a name beginning with "!" the name alone, "-" a line of dashes.
void write_debug_line(std::string_view name, std::string_view value);
// Text helpers shared by the calculator (trim_right and adjust_left are the library's
// trimmed and adjustl under the names the calculator's code uses).
std::string trim_right(std::string_view s);
std::string adjust_left(std::string_view s);
std::string first_item(std::string_view line, std::size_t width);
void open_log(bool append, const std::string& name = "tavrex.log");
void wait_for_enter();
// The words of a text, split at blanks, commas and tabs.
std::vector<std::string> words_of(const std::string& text);
// A real read by free-format rules from one word; false for an empty word, a word with
// a "/" (the free-format end of input) or one that is not a number (value unchanged).
bool read_real_word(const std::string& word, float& value);
// Every occurrence of sought, from the left, replaced once (the inserted text is not
// searched again).
std::string replaced(std::string_view text, std::string_view sought, std::string_view replacement);

}  // namespace tavrex
