#pragma once
// The settings file tavrex.ini: its reader, its writer and the settings it holds that no
// other part of the calculator keeps.
#include <array>
#include <string>
#include <string_view>

#include "tavrex/core/tavrex_settings_state.h"

namespace tavrex {

// Start values of the settings state (the settings file is read after them).
void reset_settings_state();
void read_settings_file();
// The texts of the first known diffractometer (APEX) become the current device texts.
void use_first_device_preset();
// Target "tavrex.ini" writes the file in the current folder; any other text lists the settings.
void write_settings(std::string_view target);
// Address of a web-address name of the settings (trailing blanks aside); empty when none.
std::string web_address_of(const std::string& name);

}  // namespace tavrex
