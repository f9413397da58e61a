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
// Identifies every line of the keyword file open on `channel`; with `general_keywords` off
// only the structure keywords, for a caller that passes the file once more to
// read_input_file_KEYWORDS.
void READ_CFL_INPUT_FILE(int channel, bool general_keywords = true);
// True for a keyword file that can be run: a file (not a folder) that can be read, empty or
// not. Otherwise the message names the file, which becomes the run's failed input file.
bool keyword_file_readable(const std::string& name);
void run_keywords();
// Identifies every keyword line of the open file (from its start), then completes the beam
// and checks that Z is known for a formula given by CHEM.
void read_input_file_KEYWORDS(int unit);
// An archive CIF as input turns the CIF output on; with CIF output on, tavrex.cif is
// opened with its header and author lines.
void check_CIF_input_file(const std::string& name);
// The program: command line, settings, log, then one action or the start menu.
int Tavrex_Main(const std::vector<std::string>& args);

}  // namespace tavrex
