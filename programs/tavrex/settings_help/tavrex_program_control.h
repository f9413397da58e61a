#pragma once
// Keywords of program control that reach outside the calculator: the outside-program
// paths (SET), web pages (WEB, UPDATE) and the user's system commands (SYST, DIR); and
// the labelled lines of the debug file with the listing of the settings into it.
#include <string>
#include <string_view>

#include "tavrex/core/tavrex_messages.h"

namespace tavrex {

struct program_control_type {
    bool keyword_SET = false, keyword_WEB = false, keyword_UPDATE = false, keyword_SYST = false;
    std::string web_address;     // the page WEB opens
    std::string system_command;  // the command SYST or DIR runs
};
inline program_control_type program_control;

// Identification of SET, WEB, INTERNET, UPDATE, DOWNLOAD, SYST, CMD, COMMAND, DOS,
// DOS_COMMAND and DIR; false for any other keyword.
bool identify_program_control(const std::string& keyword, int argument_count);
// Their execution; false for any other keyword.
bool run_program_control(const std::string& keyword);

// The current settings, one labelled line each, into the debug file (while debugging is on).
void write_settings_to_debug_file();
// The steps taken when no settings file exists: the outside programs, experimenter and
// device texts, then the start values, listed into the debug file.
void reset_device_settings();
void write_default_settings_to_debug_file();

}  // namespace tavrex
