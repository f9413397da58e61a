#pragma once
// The calculator's release notes, newest year first, to the screen and log, to the
// news text file or to the HTML guide.
#include <string>
#include <string_view>

namespace tavrex {

struct news_selection_type {
    std::string year = "all ";  // "all", the year's last two digits or the four-digit year
    bool expert_only = false;   // only the entries of expert features
};
inline news_selection_type news_selection;
inline bool keyword_NEWS = false;

// Channel of the HTML guide while its writer runs.
inline int news_HTML_unit = 0;

// Identification of NEWS: the year selector and the expert-only words.
void identify_news(int argument_count);

// kind: "screen", "html" or "text" (any case, trailing blanks ignored); any other kind
// writes nothing.
void write_tavrex_news(std::string_view kind);
void write_news_line(std::string_view kind, std::string_view text);

}  // namespace tavrex
