#pragma once
// Keyword table, identification of keyword lines, their execution and the help texts.
#include <string>
#include <string_view>

namespace tavrex {

void init_keyword_table();
// Start values of the program state (also the reset step).
void init_program_defaults();

// Structure-description keywords; sets not_CFL_keyword for any other keyword. The line
// given as a string loses the word NO_DETAILS, NO_DET or NO_OUT that the identification
// took from its arguments: the general identification reads it without that word.
void IDENTIFICATION_CFL_KEYWORDS(std::string& line);
void IDENTIFICATION_CFL_KEYWORDS(std::string_view line);
// General keywords; sets unknown_keyword when nothing matches.
void identification_keywords(std::string_view line);
// Runs the routine of an identified keyword.
void run_keyword_interactive(std::string_view keyword);

void write_argument_warning(std::string_view code, std::string_view keyword);
// The current space group becomes the group of lowest symmetry of the crystal system the
// word names (triclinic for any other word) that keeps the structure's lattice letter.
void get_crystal_system_word(std::string_view word);
void keys_on_line();
void edit_file();
void write_keywords_list();
// The compilation texts of the program record (date, architecture, library version) and
// the compiler that built it, filled before the record is printed.
void set_compilation_info();
void set_compiler_name();
void write_version_info();
// The command-line documentation writers: the manual of the requested keywords (with the
// program description and the command-line help for the whole table) and the keyword list;
// both end the program.
[[noreturn]] void write_help();
[[noreturn]] void create_keys_file();

// Debug file and trace.
void open_debug_file();
void write_debug_trace(int level, std::string_view text);

}  // namespace tavrex
