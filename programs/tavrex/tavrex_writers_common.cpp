/*
 * Takes the writers' output files from opening to closing and holds their shared naming, message
 * and reset helpers. A failed record only marks the output_file, and the failure is reported once
 * at closing, so a caller opens, puts its lines, then closes and tests that result.
 */
#include "tavrex/tavrex_writers_common.h"

#include <cctype>

#include "runtime/channels.h"
#include "tavrex/tavrex_keywords.h"
#include "tavrex/tavrex_messages.h"
#include "tavrex/tavrex_state.h"
#include "tavrex/tavrex_writers_state.h"

namespace tavrex {

bool open_output_file(output_file& f) {
    f.write_failed = false;
    rt::close(f.unit);
    if (rt::open_write(f.unit, f.name).ok()) return true;
    framed_message("  !! Unable to create the " + f.name + " file !!");
    return false;
}

void put_line(output_file& f, std::string_view line) {
    // The flag stays set through later good records; only the next opening clears it.
    if (!rt::write_record(f.unit, line).ok()) f.write_failed = true;
}

bool close_output_file(output_file& f) {
    // Closing can fail as well, so it comes before the flag is judged.
    if (!rt::close(f.unit).ok()) f.write_failed = true;
    if (!f.write_failed) return true;
    framed_message("  !! Unable to write the " + f.name + " file !!");
    return false;
}

std::string writer_file_name(std::string_view input_name, std::string_view source_tag, std::string_view extension,
                             std::string_view no_dot_name) {
    auto dot = input_name.find('.');
    // The first dot ends the stem: a.b.cif with tag X and extension .ins gives a_X.ins.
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

std::string element_from_ion(std::string_view species) {
    std::string s = trim_right(species);
    auto sign = s.find('+');
    if (sign == std::string::npos) sign = s.find('-');
    if (sign == std::string::npos) return s;
    // A final sign follows the charge number, when there is one (Cl- is Cl, Fe3+ is Fe).
    if (sign + 1 == s.size() && sign >= 2 && std::isdigit(static_cast<unsigned char>(s[sign - 1])))
        return s.substr(0, sign - 1);
    // Also serves a sign before its number (Fe+3 is Fe) and a one-letter symbol without number (H-
    // is H).
    return s.substr(0, sign);
}

void reset_writer_state() {
    chemical_content = chemical_content_type{};
    writer_inputs = writer_inputs_type{};
    writer_switches = writer_switches_type{};
    connectivity_centre = connectivity_centre_type{};
}

}  // namespace tavrex
