#pragma once
// The calculator's release notes (NEWS): twelve year blocks, newest first; each line is
// shown according to the expert mode and the expert-only selection.
#include <array>
#include <string>
#include <string_view>

namespace tavrex {

enum class news_class {
    shown_always,         // whenever the block is selected
    shown_public,         // expert-only selection off
    shown_expert,         // expert mode on
    shown_public_expert,  // expert-only selection off and expert mode on
    shown_expert_only     // expert-only selection on and expert mode on
};
struct news_line {
    news_class visibility;
    const char* text;
};
struct news_block {
    const char* year;
    int first, count;  // lines of the block in news_text::lines
};
namespace news_text {
extern const std::array<news_line, 467> lines;
extern const std::array<news_block, 12> blocks;
}  // namespace news_text

struct news_selection_type {
    std::string year = "all ";  // "all", a year ("2016") or its last two digits ("16")
    bool expert_only = false;
    bool keyword_NEWS = false;
};
inline news_selection_type news_selection;

// Writes the notes to "screen" (screen and log), "text" (the log channel only) or "html".
void write_tavrex_news(std::string_view kind);
void write_news_line(std::string_view kind, std::string_view text);
// A console text as an HTML page shows it without loss (see the definition).
std::string html_shown_text(std::string_view text);

bool identify_news_keyword(const std::string& keyword, int argument_count);
bool run_news_keyword(const std::string& keyword);

}  // namespace tavrex
