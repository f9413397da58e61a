#pragma once
// Numbered file channels: the record-oriented files of the suite.
// Units 1..499 are free for files; unit 5 is preconnected to the keyboard
// (standard input) and unit 6 to the screen (standard output).
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// I/O status in the run time's convention: 0 ok, -1 end of file, >0 an error code.
constexpr int iostat_ok = 0;
constexpr int iostat_end = -1;

struct IoResult {
    int iostat = iostat_ok;
    std::string message;  // names the problem when iostat > 0
    bool ok() const { return iostat == iostat_ok; }
    bool end_of_file() const { return iostat == iostat_end; }
    bool error() const { return iostat > 0; }
};

// Error codes in IoResult::iostat.
constexpr int iostat_format_error = 1;   // bad format text
constexpr int iostat_type_error = 2;     // a value of the wrong type for a descriptor
constexpr int iostat_value_error = 3;    // an unreadable number or logical
constexpr int iostat_unit_error = 4;     // unit not open, out of range, or open the other way
constexpr int iostat_os_error = 5;       // the system refused to open, read or write
constexpr int iostat_record_error = 6;   // a damaged unformatted record
constexpr int iostat_items_error = 7;    // a format without data descriptors for the values

constexpr int keyboard_unit = 5;
constexpr int screen_unit = 6;
constexpr int min_unit = 1;
constexpr int max_unit = 499;

enum class Access { sequential, stream };

// Opens an existing file read-only, positioned at its start.
IoResult open_read(int unit, const std::string& path);
// How a file opened for writing replaces the file of that name. in_place: the file is
// emptied at once and written where it is. at_close (a run's outputs that replace a
// user's files): an existing file is written to a temporary file in the same folder
// (".name.XXXXXX") and renamed over the old one when the unit is closed without a write
// error; a run that fails (rt::stop_program with a non-zero code), is killed or cannot
// write leaves the old file whole. A new file is written where it goes.
enum class Replace { in_place, at_close };

// Opens for writing: a new file, or an existing one replaced.
IoResult open_write(int unit, const std::string& path, Replace how = Replace::in_place);
// Formatted read-write units (action "readwrite"): an existing file opened for reading and
// writing, positioned at its start (a file the user may not write is refused, as for any
// write); or a new file, or an existing one replaced, that the run may also read back.
IoResult open_old_read_write(int unit, const std::string& path);
IoResult open_read_write(int unit, const std::string& path, Replace how = Replace::in_place);
// Opens for writing at the end of an existing file (created when missing).
IoResult open_append(int unit, const std::string& path);
// Unformatted (binary) channels; see unformatted.h for their records.
IoResult open_unformatted_read(int unit, const std::string& path, Access access = Access::sequential);
IoResult open_unformatted_write(int unit, const std::string& path, Access access = Access::sequential,
                                Replace how = Replace::in_place);

// Closes the unit; a file that replaces another is renamed over it now. A write error
// (now or earlier on the unit) keeps the old file and is returned.
IoResult close(int unit);
// Closes and removes the file (close with status "delete").
IoResult close_delete(int unit);
void close_all();
// Closes every unit without committing: files being replaced keep their old contents
// (files that did not exist before keep what was written).
void discard_all();
// A run's outputs replaced together. After hold_replacements(), a unit that replaces a
// file (Replace::at_close) is flushed to disk at its close and its temporary file held;
// a later version of the same file takes the place of the earlier. commit_replacements()
// closes the units still open that replace a file and renames every held file over its
// old one (the files named in last after the others)
// when no write of the program failed, and otherwise removes them and returns the first
// failure; discard_replacements() removes them. Either ends the holding; discard_all()
// also discards, and a stop or the exit of the program commits. While the replacements are
// held, a file that cannot be opened for writing counts as a failed write.
void hold_replacements();
bool replacements_held();
IoResult commit_replacements(const std::vector<std::string>& last = {});
void discard_replacements();
// Renames the held files (their units closed) over their old ones now, when no write of the
// program failed, and goes on holding: a file that another program is to read (an editor,
// a viewer) is whole on the disk. While a file is held, reading it or appending to it
// takes the run's version.
IoResult commit_closed_replacements();
// Tests: a function called at the commit before each held file is renamed, with the file it
// replaces; an errno it returns fails that rename (as a file system that refuses it would).
using Replace_Fault = int (*)(const std::string& path);
Replace_Fault set_replace_fault(Replace_Fault f);
// The first failed write, flush or replacement of the program ("Write error on 'path':
// reason"); blank when every write succeeded.
std::string first_write_error();
// Forgets the failed writes of earlier runs: a program that runs several runs in one process
// (the windowed engine) calls it as a run begins, so that one run's failure is not the next's.
void forget_write_errors();
void flush(int unit);
void flush_all();

bool is_open(int unit);
std::string unit_file_name(int unit);  // blank when not open
// Bytes of a unit open for reading that lie beyond its next record; -1 when unknown (a
// pipe, a terminal, a unit not open). Readers bound counts from a header by it.
long long remaining_bytes(int unit);
bool file_exists(const std::string& path);
bool directory_exists(const std::string& path);

// Reads one record; a trailing carriage return (Windows line end) is stripped.
IoResult read_record(int unit, std::string& record);
// Writes one record and its line end.
IoResult write_record(int unit, std::string_view record);
// Writes text without ending the record (prompts on the screen: advance='no').
IoResult write_partial(int unit, std::string_view text);
IoResult rewind(int unit);
IoResult backspace(int unit);

}  // namespace rt
