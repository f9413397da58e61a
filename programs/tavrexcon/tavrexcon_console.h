#pragma once
// The console dialogue of Tavrexcon: screen lines, the log file, prompts and answers of
// fixed length, and the wait after each result.
#include <initializer_list>
#include <string>
#include <string_view>

#include "spacegroups/space_group_record.h"

namespace tavrexcon {

inline constexpr int log_unit = 11;
// The command of the console clear; the principal menu sets it at its start.
inline std::string clear_screen_command = "clear";

// Clears the console when the output is a terminal.
void Clear_Screen();
// One screen line; one log line; the same line to the screen and then to the log.
void put(std::string_view line);
void put_log(std::string_view line);
void both(std::string_view line);
// A list-directed screen line: one blank, then the text.
void put_list(std::string_view text);
// Writes the prompt without a line end and reads one keyboard line, cut or padded to
// `length` characters. The end of the keyboard input stops the program.
std::string ask(std::string_view prompt, std::size_t length);
// One integer read in free format (a line that holds none stops the program).
int ask_integer(std::string_view prompt);
// " => Press <enter> to continue ..." and one line read.
void wait();
// A menu answer: 2 characters, blank means back, otherwise left-adjusted and trimmed.
std::string menu_answer();

// Screen lines, one per text.
void put_block(std::initializer_list<const char*> lines);
// Builds the group of a space-group text (number, Hermann-Mauguin or Hall symbol);
// false after the library's message and the wait.
bool group_of_text(const std::string& text, odx::Space_Group_Type& spg);

}  // namespace tavrexcon
