#pragma once
// The settings file tavrex.ini: its reader and its writer.
#include <string_view>

namespace tavrex {

void read_settings_file();
// Target "tavrex.ini" writes the file in the current folder; any other text lists the settings.
void write_settings(std::string_view target);

}  // namespace tavrex
