#pragma once
// The browser and pdflatex named in the settings, started on a document.
#include <string>
#include <string_view>
#include <vector>

namespace tavrex {

// Whether a file of the setting's name exists: the whole command, trimmed, and without its
// double quotes when it is enclosed in them. A blank setting names none.
bool setting_program_exists(std::string_view setting);

// Runs a command line of the settings through /bin/sh with the file name or address as its
// last word, passed whole as the shell's "$1"; returns the exit status (-1: not started).
int run_command_on_file(std::string_view command, std::string_view file);
// The browser on a file name or a web address, passed to it as one argument.
void launch_browser(std::string_view target);
// pdflatex on the LaTeX file, passed as one argument.
void laucnh_pdflatex(std::string_view latex_file);

}  // namespace tavrex
