#pragma once
// Helpers shared by the writers of input files: the output channel of one file,
// the file name made from the structure file read, and the framed messages.
#include <string>
#include <string_view>
#include <vector>

#include "runtime/channels.h"

#include "tavrex/core/tavrex_chemistry_state.h"

namespace tavrex {

// One text file written by a writer on its own channel.
struct output_file {
    int unit = 0;
    std::string name;
    // An output replaces the last run's file when the run finishes; a scratch file that
    // is renamed or removed within the run is written in place.
    rt::Replace how = rt::Replace::at_close;
};

// Open (replace), write and close the file; a failure ends the run with the system's message.
void open_output_file(const output_file& f);
void put_line(const output_file& f, std::string_view line);
void close_output_file(const output_file& f);

// The text of input_name before its first ".", "_", the tag without trailing blanks and
// the extension; `no_dot_name` when input_name holds no dot.
std::string writer_file_name(std::string_view input_name, std::string_view source_tag, std::string_view extension,
                             std::string_view no_dot_name);

// An empty line, the text and an empty line, to the screen and the log.
void framed_message(const std::string& text);
// The routine name to the debug trace when level 2 is on.
void writer_trace(std::string_view name);

// The SFAC and UNIT lines of the chemical content: per species a blank and its symbol in
// 6 characters, and a blank and its number in the cell as a 6.1 field ("SFAC " and "UNIT "
// alone without species). False without species.
bool content_lines(std::string& sfac, std::string& unit);

}  // namespace tavrex
