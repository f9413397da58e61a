/*
 * Gives the file writers a common way to open, fill and close an output, name it after the
 * structure file read, and report to the user. A writer passes the same output_file to open,
 * put_line and close in that order, and needs no error checks of its own, because a failure stops
 * the program inside these calls.
 */
#include "tavrex/cif_archive/tavrex_writers_common.h"

#include <algorithm>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "tavrex/chemistry/tavrex_chemistry.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_writers_state.h"

namespace tavrex {

// A file that cannot be opened or written ends the run with the system's message.
void open_output_file(const output_file& f) {
    // Frees the channel in case an earlier file still holds it; the result is ignored, and only a
    // failed open stops the run.
    rt::close(f.unit);
    if (auto r = rt::open_write(f.unit, f.name, f.how); !r.ok()) rt::stop_program(1, r.message);
}

void put_line(const output_file& f, std::string_view line) {
    if (auto r = rt::write_record(f.unit, line); !r.ok()) rt::stop_program(1, r.message);
}

void close_output_file(const output_file& f) {
    // Checked like the writes, so a failure that shows only at closing is not lost.
    if (auto r = rt::close(f.unit); !r.ok()) rt::stop_program(1, r.message);
}

// Cuts at the first dot: "run1.v2.cif" with tag "CIF" and extension ".ins" gives "run1_CIF.ins".
// An empty input name has no dot and so yields no_dot_name.
std::string writer_file_name(std::string_view input_name, std::string_view source_tag, std::string_view extension,
                             std::string_view no_dot_name) {
    auto dot = input_name.find('.');
    if (dot == std::string_view::npos) return std::string(no_dot_name);
    return std::string(input_name.substr(0, dot)) + "_" + trim_right(source_tag) + std::string(extension);
}

void framed_message(const std::string& text) {
    write_screen_and_log("");
    write_screen_and_log(text);
    write_screen_and_log("");
}

void writer_trace(std::string_view name) {
    if (debug.debug_level_2) write_debug_trace(2, name);
}

bool content_lines(std::string& sfac, std::string& unit) {
    const auto& c = chemical_content;
    // a species count above species_symbol would read past the list
    int n = std::max(0, std::min<int>(c.species_count, static_cast<int>(c.species_symbol.size())));
    sfac = "SFAC ";
    unit = "UNIT ";
    for (int i = 0; i < n; ++i) {
        // Cut or padded to six characters so that each symbol stands above its number, both taking
        // seven with the blank.
        std::string symbol = c.species_symbol[i].substr(0, std::min<std::size_t>(6, c.species_symbol[i].size()));
        symbol.resize(6, ' ');
        sfac += " " + symbol;
        // A species without a stored number is written as 0.0, which keeps the two lines equally
        // long.
        unit += rt::format("(1X,F6.1)", i < static_cast<int>(c.species_in_cell.size()) ? c.species_in_cell[i] : 0.0f);
    }
    return n > 0;
}

// Puts every member back to its default, including the keyword flags and options set by earlier
// commands.
void reset_writer_state() {
    writer_switches = writer_switches_type{};
}

}  // namespace tavrex
