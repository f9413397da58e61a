#pragma once
// Texts of the archive CIF turned into report markup: formulas with subscripts,
// space-group symbols in italics with screw axes and overlines, LaTeX-safe texts,
// and the numbered symmetry codes of the geometry tables.
#include <array>
#include <string>
#include <string_view>

namespace tavrex {

// kind "HTML", "CIF", "LATEX" or "LATEX_alltt".
void transf_moiety_string(std::string_view kind, std::string_view formula, std::string& result);
// kind "HTML" or "LATEX".
void transf_space_group_italic(std::string& symbol, std::string_view kind, bool keep_blanks);
void transf_space_group_axes(std::string& symbol, std::string_view kind);
void escape_latex_text(std::string& text);

// A CIF symmetry code n_klm: operator n and translation (k-5, l-5, m-5).
void decode_symmetry_code(std::string_view code, int& operator_number, std::array<int, 3>& translation);
// Label of the newest code (entry n, 1-based): that of an equal earlier code, else a new one.
void number_symmetry_code(int n, const std::array<std::string, 500>& codes, std::string_view newest,
                          std::array<int, 500>& labels);
void symmetry_code_label(int label, std::string& text);
// The list of the labels 1 to m below a table, to every report file in use.
void write_symmetry_codes(int m, const std::array<int, 500>& operator_number,
                          const std::array<std::array<int, 3>, 500>& translation);
void latex_end();

// The letters of the formula and symbol converters: a to z, A to Z and , ! ? # ; _ ( ) / backslash.
bool report_letter(char c);

}  // namespace tavrex
