#pragma once
// The keyword manual: one entry per keyword number of the keyword table, read by the
// keyword help (MAN, HELP) and the HTML guide.
#include <array>
#include <string>
#include <string_view>

#include "tavrex/tavrex_state.h"

namespace tavrex {

constexpr int manual_entry_lines = 100;

struct keyword_manual_type {
    // lines[k-1][j-1]: line j of the entry of keyword number k, without trailing blanks.
    std::array<std::array<std::string, manual_entry_lines>, keyword_count> lines{};
    std::array<int, keyword_count> line_count{};  // 0: no entry under that number
};
inline keyword_manual_type keyword_manual;

// Stores every entry; calling it again stores the same content.
void set_keywords_manual();
// Keyword number whose entry the help request of `name` writes; 0 for no keyword.
int help_keyword_number(std::string_view name);

// The shortcuts and settings of expert mode (HELP_EXPERT, MAN_EXPERT).
void write_expert_keywords();

// Help of the special command-line arguments: 16 groups, line 1 of each its title.
constexpr int command_line_groups = 16;
struct command_line_help_type {
    std::array<std::array<std::string, 10>, command_line_groups> lines{};
    std::array<int, command_line_groups> line_count{};
};
inline command_line_help_type command_line_help;
void set_command_line_help();

// The program description of HEADER, the full manual and the guide: 66 lines.
constexpr int description_line_count = 66;
inline std::array<std::string, description_line_count> description_lines{};
void set_program_description();

}  // namespace tavrex
