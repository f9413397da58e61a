#pragma once
// The user's guide tavrex.html: banner, keyword list and manual, command-line help, news,
// an example settings file and the download links, on one page.
#include <string>

namespace tavrex {

// The guide's output channel; the news writer writes its HTML lines on the same one.
constexpr int HTML_guide_unit = 21;
constexpr const char* guide_file_name = "tavrex.html";

inline bool guide_request = false;  // HTML, MAN_HTML or HTML_MAN given
inline bool browse_guide = false;   // ... with BROWSE: open the guide in the browser

// HTML, MAN_HTML and HTML_MAN (first argument BROWSE... to open the guide afterwards).
bool identify_guide_keyword(const std::string& keyword, int argument_count);
bool run_guide_keyword(const std::string& keyword);

void create_TAVREX_HTML();
// The command-line form (HTML, HTML_BROWSE): the guide, two blank lines, end of the program.
[[noreturn]] void write_tavrex_HTML();

}  // namespace tavrex
