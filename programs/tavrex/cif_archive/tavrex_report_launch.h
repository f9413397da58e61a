#pragma once
// The browser and pdflatex named in the settings, started on a document.
#include <string_view>

namespace tavrex {

// The browser on a file name or a web address, passed to it as one argument.
void launch_browser(std::string_view target);
// pdflatex on the LaTeX file, passed as one argument.
void laucnh_pdflatex(std::string_view latex_file);

}  // namespace tavrex
