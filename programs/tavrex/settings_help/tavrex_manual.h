#pragma once
// The keyword manual: one entry per keyword number of the keyword table (a blank line,
// the title, a blank line and the items), shown by HELP/MAN and the user's guide.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tavrex {

struct manual_entry {
    int number;  // keyword number, 1 to 159
    std::vector<std::string> lines;
};
namespace manual_text {
extern const std::array<manual_entry, 158> entries;
}  // namespace manual_text

struct keyword_manual_type {
    std::array<std::vector<std::string>, 159> lines;  // lines of the entry of keyword number k at [k - 1]
    std::array<int, 159> line_count{};
};
inline keyword_manual_type keyword_manual;

void set_keywords_manual();
// Keyword number whose entry the help request of `name` writes; 0 for no keyword.
int help_keyword_number(std::string_view name);

// The shortcuts and settings of expert mode (HELP_EXPERT, MAN_EXPERT).
void write_expert_keywords();

// The program description and the command-line help, to the screen and the log.
void write_program_description();
void write_command_line_help();

// Help of the special command-line arguments: 16 groups, line 1 of each its title.
constexpr int command_line_groups = 16;
struct command_line_help_type {
    std::array<std::array<std::string, 10>, command_line_groups> lines;
    std::array<int, command_line_groups> line_count{};
};
inline command_line_help_type command_line_help;
void set_command_line_help();

// The program description of HEADER, the full manual and the guide: 66 lines.
constexpr int description_line_count = 66;
inline std::array<std::string, description_line_count> description_lines{};
void set_program_description();

}  // namespace tavrex
