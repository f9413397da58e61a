#pragma once
// Requests and output files of the structural report: which of the HTML, text and LaTeX
// files receive each section, their names and channels, and the symmetry codes of one
// geometry table.
#include <array>
#include <string>

namespace tavrex {

struct report_request_type {
    bool report_requested = false;
    bool report_long = false;  // the long form of the HTML structural-data table
    bool report_HTML = false, report_TXT = false, report_LATEX = false;
};
inline report_request_type report_request;

struct report_files_type {
    std::string report_HTML_file, report_TXT_file, report_LATEX_file, report_PDF_file;
};
inline report_files_type report_files;

// The HTML channel is the program's one HTML channel (the guide writes on it too).
constexpr int HTML_unit = 46;
constexpr int report_TXT_unit = 47;
constexpr int report_LATEX_unit = 48;

constexpr int max_symmetry_codes = 500;

// The symmetry codes met in one geometry table and the label of each.
struct symmetry_registry_type {
    int count = 0;
    std::array<std::string, max_symmetry_codes> code{};  // 12 characters
    std::array<int, max_symmetry_codes> label{};
    std::array<int, max_symmetry_codes> operator_number{};               // per label
    std::array<std::array<int, 3>, max_symmetry_codes> translation{};     // per label
};
inline symmetry_registry_type symmetry_registry;

}  // namespace tavrex
