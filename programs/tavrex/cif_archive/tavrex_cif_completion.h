#pragma once
// Completion of the archive CIF of a refinement program (archive.cif): its lines copied
// into archive_tavrex.cif with the laboratory's items added, replaced or dropped, and the
// rows of its loops re-written in aligned columns.
#include <functional>
#include <string>

namespace tavrex {

constexpr int completed_archive_unit = 42;

// Reads the archive open on the unit (11) and writes the completed archive on channel 42,
// left open; tavrex.cif of this run gives the absorption block.
void READ_AND_MODIF_ARCHIVE(int unit);
// Flags the command line gives the completion.
struct completion_flags_type {
    bool CIFDEP = false, ACTA = false;
};
inline completion_flags_type completion_flags;

// ARCHIVE.CIF on the command line: the archive read as the current structure with CIF
// output on (run_keyword_file reads and runs it as a keyword file), then completed; ends
// the program.
[[noreturn]] void run_archive_completion(const std::string& archive_name,
                                         const std::function<void(const std::string&)>& run_keyword_file);

// The text of the path between its last separator and the next "_"; "job" when none.
std::string get_job_from_folder(const std::string& path);
// The structure name (32 characters) and folder that WinGX keeps in wingx.ini, in the folder
// that WINGXDIR names; both "?" when the variable or the file is missing (with a message).
void read_WinGX_ini(std::string& structure_name, std::string& structure_folder);

}  // namespace tavrex
