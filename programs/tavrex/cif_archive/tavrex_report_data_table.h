#pragma once
// The structural-data table of the report: crystal data, data collection and refinement,
// one labelled row per quantity, in the HTML (short or long), LaTeX and text forms.
#include <string>

namespace tavrex {

// Formula or space-group symbol converted for the HTML and LaTeX forms (512 characters).
inline std::string HTML_work_text;
inline std::string LATEX_work_text;

// The table in every report form whose flag is set.
void report_structural_data_table();

}  // namespace tavrex
