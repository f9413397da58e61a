#pragma once
// The keyword loop, the keyword files, the reset step and the main program.
#include <string>
#include <string_view>
#include <vector>

namespace tavrex {

// Mode "keyboard" (typed keywords) or "file" (the keyword file open on channel 53).
void interactive_mode(std::string_view mode);
void reset_program();
void read_keywords_from_file(std::string name);
void run_keywords();
// The program: command line, settings, log, then one action or the start menu.
int Tavrex_Main(const std::vector<std::string>& args);

}  // namespace tavrex
