#pragma once
// Report files named after the archive CIF, the HTML head with its style block, the
// LaTeX preamble with the logos, and the header block that says who made the report.
#include <string>
#include <string_view>

namespace tavrex {

// Settings of the report and its user ([ARCHIVE_AND_REPORT] and [USER] of the settings).
struct report_settings_type {
    bool report_header = true;
    std::string report_logo_1 = "ZELVA_logo.jpg", report_logo_2 = "PWNQ_logo.jpg";
    std::string user_name = "?", user_first_name = "?", user_team = "?";
};
inline report_settings_type report_settings;

// The style-sheet file of the last write_HTML_css call (the guide's or the report's).
inline std::string HTML_css_file;

// The folder of the settings, style sheets and logos: TAVREX without quotes or a final separator.
std::string program_folder();

void create_report_header();
// kind "tavrex" (the guide) or "report".
void write_HTML_css(int unit, std::string_view kind);
void latex_preambule();

}  // namespace tavrex
