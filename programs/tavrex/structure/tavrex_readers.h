#pragma once
// Structure input from control files of the refinement engine and from cell files.
#include <string>
#include <string_view>
#include <vector>

#include "tavrex/core/tavrex_anode.h"

namespace tavrex {

constexpr int pcr_unit = 58;
constexpr int cel_unit = 54;

// Reads channel 58 (the control file, opened by the caller) into the current structure.
void read_PCR_input_file();
// Reads channel 54 (the cell file, opened by the caller); closes it on every way out.
void read_CEL_input_file(std::string_view file_name);

// Cell (and wavelength, standard deviations or space group) of an .m50, .red, .x or .rmat
// file; the extension in upper case picks the reader. False when no cell record was read.
bool read_cell_file(const std::string& file_name, const std::string& extension);
// The four readers of the family; status is false until a cell record was read.
void READ_M50_FILE(const std::string& file_name, bool& status);
void READ_RED_INPUT_FILE(const std::string& file_name, bool& status);
void READ_X_INPUT_FILE(const std::string& file_name, bool& status);
void READ_RMAT_INPUT_FILE(const std::string& file_name, bool& status);

// TIDY output on channel 66 (opened by the caller) and crystal-faces files; the faces go into
// the face table of experiment_state, counted from the first entry.
void read_TIDY_out_input_file();
void read_faces_file(const std::string& file_name);

// READ_PCR and READ_CEL: the file named by the first argument ("PCR" or "CEL" kind).
void identify_reader_file(const std::vector<std::string>& args, std::string_view kind);
void run_reader(std::string_view kind);
// The file name of a keyword argument as typed on the line (arguments are upper-cased):
// `word` is argument `index` (0 for the first) of the current keyword.
std::string typed_file_name(const std::string& word, int index = 0);
// A file name without extension completed with `extension` (upper case), or with its lower
// case when only that file exists.
std::string with_default_extension(const std::string& name, const std::string& extension);
// The spelling of a file name to open: as given when that file exists, else in lower case
// when only that one exists (typed names arrive upper-cased; folders here tell case apart).
std::string name_on_disk(const std::string& name);
// The spelling on disk of an input file kept under its lower-case name: as given when that
// file exists, else the entry of its folder that differs from it in letter case only (folders
// here tell case apart, so MyCell.INS is not found as mycell.ins); else the name as given.
std::string spelling_on_disk(const std::string& name);

// The anodes of the incident beam by code and their K-alpha1 lines (A).
struct beam_anode {
    const char* symbol;
    float ka1;
};
inline constexpr beam_anode beam_anodes[7] = {{"AG", 0.55942f}, {"MO", 0.70932f}, {"CU", 1.5406f},  {"NI", 1.65794f},
                                              {"CO", 1.789f},   {"FE", 1.93608f}, {"CR", 2.28975f}};
// The beam taken as X-rays; a wavelength within LOCK_wave_value of the K-alpha1 line of an
// anode is locked to that line and the anode selected.
void INCIDENT_BEAM();
// The current space group emptied: number and multiplicity 0, its texts blank; the operators
// and the other fields are left as they are.
void reset_space_group();

}  // namespace tavrex
