/*
 * Builds the final archive CIF of a structure from a list of input CIF files, the first being the
 * job CIF and the second normally import.cif. The input list must be set before create_archive_CIF
 * runs; that routine checks the files, opens the output, lets two readers fill the shared CIF_item
 * record from each file found, then writes the sections in a fixed order from that record. The
 * space group and the atom and geometry loops are taken from the text of the job CIF itself, and
 * SHELXL and SQUEEZE files are added when the settings ask for them. CIF_item, archive_settings
 * and the output channel are shared with the section writers called through write_CIF_file, so a
 * value must be in the record before its section is requested. The run ends inside
 * create_archive_CIF, which stops the program instead of returning. The date and name helpers are
 * plain text conversions that work without that state.
 */
#include "tavrex/chemistry/tavrex_chemistry.h"
#include "tavrex/cif_archive/tavrex_cif_archive.h"
#include "tavrex/chemistry/tavrex_absorption.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <span>

#include "atoms/cif_items.h"
#include "atoms/cif_structure.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "spacegroups/set_spacegroup.h"
#include "text/string_utilities.h"
#include "tavrex/cif_archive/tavrex_cif_author.h"
#include "tavrex/cif_output/tavrex_cif_lookup.h"
#include "tavrex/cif_archive/tavrex_cif_reader.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/cif_archive/tavrex_cif_tools.h"
#include "tavrex/cif_output/tavrex_cif_writer.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_settings_state.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_text_tools.h"
#include "tavrex/core/tavrex_structure_state.h"

namespace tavrex {

namespace {

// The job CIF can stay open on the reading channel for item lookups while file_lines reads the
// same file on another unit and embedded files use a third one, so none of them disturbs the
// position of another.
constexpr int out = CIF_output_unit;
constexpr int in = CIF_read_unit;
constexpr int embed_unit = 22;

// Trailing blanks are dropped from every record written here. A line that must keep its padding
// has to go through rt::write_record directly.
void w(const std::string& text) { rt::write_record(out, trim_right(text)); }
void empty_line() { write_screen_and_log(""); }

// Widens only: a text already as long as the width comes back uncut.
std::string pad(std::string s, std::size_t width) {
    if (s.size() < width) s.resize(width, ' ');
    return s;
}
// With the default width the value starts in column 41. A name of 40 characters or more would run
// into its value without a blank, so a longer name needs a larger width.
void item(const char* name, const std::string& value, std::size_t width = 40) { w(pad(name, width) + trim_right(value)); }

// Unknown: blank or beginning with "?"; known: not beginning with "?". A blank text is
// both, so the two are not each other's negation.
bool unknown(const std::string& s) { return s.empty() || s[0] == '?'; }
bool known(const std::string& s) { return s.empty() || s[0] != '?'; }

// Gives the records of a file, each cut to 256 characters. A file that cannot be opened and a file
// without records both give an empty list, so callers cannot tell the two apart; reading also ends
// quietly at the first record that fails.
std::vector<std::string> file_lines(const std::string& name, int unit = 59) {
    std::vector<std::string> lines;
    if (!rt::open_read(unit, name).ok()) return lines;
    std::string line;
    while (rt::read_record(unit, line).ok()) lines.push_back(line.size() > 256 ? line.substr(0, 256) : line);
    rt::close(unit);
    return lines;
}

// Words of a row read in free format, each a text of 16 characters.
std::vector<std::string> row_words(const std::string& row) {
    auto words = free_format_tokens(row);
    // Cutting and padding to exactly 16 characters lets callers take fixed pieces such as the
    // first 4 or 8 characters without testing the length.
    for (auto& x : words) x = pad(x.substr(0, std::min<std::size_t>(16, x.size())), 16);
    return words;
}

// ---- Experiment and operator lines of the header ----

struct header_texts {
    // Filled by experiment_lines and kept by create_archive_CIF to the end of the run: the
    // sample_ID also names the data block, the SQUEEZE file candidate and the closing line.
    std::string sample_ID, date, experimenter;
};

// The value of a framed line of import.cif: between the first ":" and the last "#".
bool framed_value(const std::string& line, std::string& value) {
    // "# Sample ID : AB12   #" gives "AB12". The first colon ends the label, so a value may itself
    // contain colons, as a time does.
    auto colon = line.find(':');
    auto hash = line.rfind('#');
    // At least one character must stand between the two marks. On a refusal value is left as it
    // was; a field of blanks only is accepted and gives an empty value.
    if (colon == std::string::npos || hash == std::string::npos || hash <= colon + 1) return false;
    value = trim_right(adjust_left(line.substr(colon + 1, hash - colon - 1)));
    return true;
}

}  // namespace

// An argument whose line is missing or badly framed keeps the value the caller gave it. The tests
// form one chain, so a line that holds two of the labels counts for the first one tested only.
void read_import_experiment_items(std::string& date, std::string& experimenter, std::string& proposer,
                                  std::string& sample_ID) {
    if (debug.debug_level_2) write_debug_trace(2, "read_import_experiment_items");
    for (const auto& line : file_lines("import.cif")) {
        if (trim_right(line).empty()) continue;
        std::string v;
        if (line.find("Date of experiment") != std::string::npos) {
            if (framed_value(line, v)) date = v;
        } else if (line.find("Experimenter") != std::string::npos) {
            if (framed_value(line, v)) experimenter = v;
        } else if (line.find("Proposer") != std::string::npos) {
            if (framed_value(line, v)) proposer = v;
        } else if (line.find("Sample ID") != std::string::npos) {
            if (framed_value(line, v)) {
                sample_ID = v;
                // The first well-framed Sample ID ends the reading, so date, experimenter and
                // proposer are picked up only from lines above it.
                return;
            }
        }
    }
}

// Takes what follows the first "data_" found anywhere in a line: "data_ab12" gives "ab12". Without
// such a line, or without the file, sample_ID stays unchanged.
void sample_ID_from_data_line(const std::string& file_name, std::string& sample_ID) {
    if (debug.debug_level_2) write_debug_trace(2, "sample_ID_from_data_line");
    for (const auto& line : file_lines(trim_right(file_name))) {
        if (trim_right(line).empty()) continue;
        auto p = line.find("data_");
        if (p == std::string::npos) continue;
        sample_ID = trim_right(adjust_left(line.substr(p + 5)));
        return;
    }
}

namespace {

// Writes the experiment part of the framed header and settles the sample_ID. It runs before the
// two CIF readers, so what it shows from CIF_item is what the record held before they are called.
void experiment_lines(header_texts& h) {
    const auto& r = CIF_item;
    const auto& s = archive_settings;
    // Index 1 is the place set_archive_inputs gives to import.cif when no other second file is
    // named. When that input was not found, the date line is left out altogether.
    if (r.archive_input_count >= 2 && r.archive_input_found[1]) {
        // The file read is import.cif by name, whatever the second input is called. The proposer
        // goes straight into the shared record, the other three into the local texts.
        read_import_experiment_items(h.date, h.experimenter, CIF_item.proposer_name, h.sample_ID);
        // The emptiness test comes first because date[0] is looked at next. A missing or unknown
        // date is shown as a single "?".
        h.date = !trim_right(h.date).empty() && h.date[0] != '?' ? date_in_words(h.date) : "?";
        w(box_empty_line);
        write_CIF_box_line("Date of experiment: " + h.date);
    }
    if (s.include_experimenter) {
        // The experimenter of import.cif, else the user of the settings when all is known.
        const auto& u = experimenter_state;
        if (!trim_right(h.experimenter).empty()) {
            write_CIF_box_line("Experimenter      : " + h.experimenter);
            w(box_empty_line);
        } else if (known(u.USER_first_name) && known(u.USER_name) && known(u.USER_team)) {
            write_CIF_box_line("Experimenter      : " + trim_right(u.USER_first_name) + " " + trim_right(u.USER_name) + " [" +
                               trim_right(u.USER_team) + "]");
            w(box_empty_line);
        }
        std::string device = trim_right(r.diffrn_measurement_device_type);
        // The device type is taken to be a quoted CIF value, so its first and last characters are
        // dropped: 'ABC' with quotes gives ABC. A text shorter than two characters gives an empty
        // name.
        write_CIF_box_line("Instrument        : " + (device.size() >= 2 ? device.substr(1, device.size() - 2) : std::string()));
        write_CIF_box_line("Laboratory        : " + trim_right(device_state.DEVICE_lab));
    }
    // Without a Sample ID from import.cif the name of the first data block of the job CIF is used.
    if (trim_right(h.sample_ID).empty()) sample_ID_from_data_line(r.archive_input_files[0], h.sample_ID);
    write_CIF_box_line("Sample ID         : " + h.sample_ID);
    // A blank name from import.cif is written too: only a name beginning with "?" is unknown.
    if (known(CIF_item.proposer_name)) write_CIF_box_line("Proposer          : " + CIF_item.proposer_name);
}

}  // namespace

// ---- Space group of the job CIF and its operator lines ----

void get_archive_space_group(const std::string& job) {
    // Tries three sources in turn: the Hermann-Mauguin symbol, then the Hall symbol, then the list
    // of symmetry operators. A later source is read only when the earlier one gave no text, not
    // when its symbol failed to give a group. The result goes to space_group_state.
    if (debug.debug_level_2) write_debug_trace(2, "get_archive_space_group");
    // The reading channel is freed here and opened again on the job CIF at the end, so a caller
    // always gets it back at the start of that file.
    rt::close(in);
    std::vector<std::string> lines;
    try {
        lines = file_lines(job);
    } catch (const std::bad_alloc&) {
        // If this call returns, lines is still empty and the next test stops the program.
        write_alloc_error("file_cif");
    }
    if (lines.empty()) {
        write_screen_and_log(" > No lines can be read. Program will be stopped");
        rt::stop_program(1);
    }
    const std::span<const std::string> all(lines);
    const int n = static_cast<int>(lines.size());
    auto& g = space_group_state.space_group;
    std::string symbol;
    int first = 1;
    odx::Read_CIF_HM_Symbol(all, first, n, symbol);
    // Each pass shortens the run of colons by one, so the loop ends even for several of them:
    // "R-3m::R" becomes "R-3m:R".
    for (auto p = symbol.find("::R"); p != std::string::npos; p = symbol.find("::R")) symbol.replace(p, 3, ":R");
    // The hexagonal setting mark and all that follows it are cut: "R-3m:H" becomes "R-3m". The
    // rhombohedral mark ":R" is kept.
    if (auto p = symbol.find(":H"); p != std::string::npos) symbol = symbol.substr(0, p);
    symbol = trim_right(adjust_left(symbol));
    if (!symbol.empty()) {
        // The constructor reads compact symbols as written (Pbca, P2_1/c, Fm-3m).
        odx::Set_SpaceGroup(symbol, g);
    } else {
        std::string hall;
        // The variable is handed to each search, so it is put back to 1 each time; otherwise a
        // search could start from wherever the one before left it.
        first = 1;
        odx::Read_CIF_Hall_Symbol(all, first, n, hall);
        if (!trim_right(hall).empty()) {
            odx::Set_SpaceGroup(trim_right(adjust_left(hall)), g);
        } else {
            int count = 0;
            std::vector<std::string> ops;
            first = 1;
            odx::Read_CIF_Symmetry_Operators(all, first, n, count, ops);
            // a negative count would wrap to a huge size and the resize would throw
            ops.resize(std::clamp(count, 0, 48));
            odx::Init_SpaceGroup(g);
            // Here the group is derived from the operators alone, with an empty symbol. With no
            // operator at all the group stays as Init_SpaceGroup set it, and the message below
            // then depends on its NumSpg.
            if (!ops.empty()) odx::Set_SpaceGroup("", g, ops, static_cast<int>(ops.size()), "GEN");
            if (screen_output) {
                empty_line();
                write_screen_and_log(g.NumSpg != 0 ? "     >> Space group deduced from symmetry operators list !!"
                                                   : "     >> Space group can not be deduced from symmetry operators list !!");
            }
        }
    }
    // The symbol kept is the one of the group that was set up, not the text read from the CIF.
    space_group_state.space_group_symbol = trim_right(g.SPG_Symb);
    rt::open_read(in, job);
}

namespace {

void archive_space_group(const std::string& job) {
    // Must come first: the number of operator lines copied below is the Multip of the group it
    // sets, and it also leaves the job CIF open for the lookup.
    get_archive_space_group(job);
    const auto& g = space_group_state.space_group;
    // The operator lines as the refinement program wrote them, from the line that gives the
    // item's value on (the job CIF stays open on its channel for the builder).
    const std::string name = "_space_group_symop_operation_xyz";
    std::string value;
    bool found = false;
    GET_CHAMP_VALUE(in, name, value, found);
    if (!found) return;
    // The lookup reads the whole file and leaves no position to step back from: the line
    // that gave its value is found again by the lookup's own test (the line left-adjusted,
    // its first characters in small letters equal to the name), and the operator lines are
    // taken from that line on, or from the next one when the name stands alone.
    auto lines = file_lines(job);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string l = adjust_left(lines[i]);
        // The item name is in small letters already, so only the line is converted. The blank test
        // skips empty lines before the comparison.
        if (trim_right(l).empty() || odx::Lower_Case(l.substr(0, name.size())) != name) continue;
        // The name alone on its line is a loop header, whose values start on the next line;
        // otherwise the value stands behind the name on the same line.
        const bool alone = trim_right(l).size() == name.size();
        auto& ops = CIF_item.space_group_symop_operation_xyz;
        std::size_t at = alone ? i + 1 : i;
        for (int k = 0; k < g.Multip && at < lines.size(); ++k, ++at) {
            if (trim_right(lines[at]).empty()) break;
            // The list grows only as far as needed, so entries already present are overwritten in
            // place and not added twice.
            if (static_cast<int>(ops.size()) <= k) ops.resize(k + 1, "?");
            ops[k] = lines[at];
        }
        // Only the first line that matches is used; a second data block in the same file is not
        // looked at.
        break;
    }
}

// ---- SHELXL files embedded in the archive ----

// The lines of a file to embed, found by the existence test: a file that cannot be opened or
// read ends the program with the system's message.
std::vector<std::string> embedded_lines(const std::string& name) {
    std::vector<std::string> lines;
    if (auto r = rt::open_read(embed_unit, name); !r.ok()) rt::stop_program(1, r.message);
    std::string line;
    for (;;) {
        auto r = rt::read_record(embed_unit, line);
        // The end of the file is tested before the general failure test, so that the normal end of
        // reading does not stop the program.
        if (r.end_of_file()) break;
        if (!r.ok()) rt::stop_program(1, r.message);
        lines.push_back(line.size() > 256 ? line.substr(0, 256) : line);
    }
    rt::close(embed_unit);
    return lines;
}

// Goes through w, so the copy loses trailing blanks and each line is limited to the 256 characters
// kept by embedded_lines.
void copy_file(const std::string& name) {
    for (const auto& l : embedded_lines(name)) w(l);
}

// Writes the .res file and, when Include_HKL_file is set, the .hkl and .fab files as CIF text
// fields. Without that setting the reflection and .fab files are only named in comment lines.
void embed_SHELX_files() {
    if (debug.debug_level_2) write_debug_trace(2, "embed_SHELX_files");
    const auto& r = CIF_item;
    const bool hkl_on = archive_settings.Include_HKL_file;
    const std::string job = trim_right(r.archive_input_files[0]);
    // The names share the part before the first dot: "job.cif" gives "job.res", "job.hkl" and
    // "job.fab". A job name without a dot embeds nothing.
    auto dot = job.find('.');
    if (dot == std::string::npos) return;
    const std::string base = job.substr(0, dot + 1);
    const std::string res = base + "res", hkl = base + "hkl", fab = base + "fab";
    const std::string dotted = "#" + std::string(79, '.');
    bool res_exists = false;
    test_file_exist(res, res_exists, "out");
    // The .res file governs the whole part: when it is missing, the .hkl and .fab files are
    // neither embedded nor named.
    if (!res_exists) return;
    empty_line();
    write_screen_and_log("   ... Include " + res + " SHELXL file.");
    // With reflections included, the names of the files go in front as comment lines. Without
    // them, the name of the .res file is written after the opening ";" and so becomes part of the
    // text field.
    if (hkl_on) {
        w(dotted);
        w("# .RES SHELXL file: " + res);
        w("# .HKL SHELXL file: " + hkl);
        if (rt::file_exists(fab)) w("# .FAB SHELXL file: " + fab);
        w(dotted);
        w("");
        w("_shelx_res_file");
    } else {
        empty_line();
        w("_shelx_res_file");
    }
    // In a CIF a ";" in the first column opens a text field and the next one closes it, so the
    // opening and closing lines must stay paired around the copied file.
    w(";");
    if (!hkl_on) {
        w(" .res SHELXL file: " + res);
        w("#" + std::string(68, '-'));
    }
    copy_file(res);
    w(";");
    // Checksums are written outside the text field and only when the record holds one, so no empty
    // item appears.
    if (!unknown(r.shelx_res_checksum)) {
        w("");
        w(pad("_shelx_res_checksum", 33) + trim_right(r.shelx_res_checksum));
        w("");
    }
    w("# ............... End of .RES file " + std::string(45, '.'));
    bool hkl_exists = false;
    // The last argument follows the setting, so a missing .hkl file is treated differently when it
    // is wanted in the archive and when it would merely be named.
    test_file_exist(hkl, hkl_exists, hkl_on ? "out" : "no_out");
    if (hkl_exists) {
        if (hkl_on) {
            write_screen_and_log("   ... Include " + hkl + " SHELXL file.");
            w("");
            w("_shelx_hkl_file");
            w(";");
            copy_file(hkl);
            w(";");
            if (!unknown(r.shelx_hkl_checksum)) {
                w("");
                w(pad("_shelx_hkl_checksum", 33) + trim_right(r.shelx_hkl_checksum));
                w("");
            }
            w("# ............... End of .HKL file " + std::string(45, '.'));
        } else {
            w("");
            w("#");
            w("# .HKL SHELXL file: " + hkl);
            w("#");
        }
    }
    // The .fab file is optional and is looked for without any message; most of the text above does
    // not depend on it.
    if (!rt::file_exists(fab)) {
        empty_line();
        return;
    }
    if (hkl_on) {
        write_screen_and_log("   ... Include " + fab + " SHELXL file.");
        empty_line();
        w("");
        w("_shelx_fab_file");
        w(";");
        // Lines that would end the text field are written as ")"; the field is closed after
        // the second of them, or at the end of the file.
        int semicolons = 0;
        bool closed = false;
        for (const auto& l : embedded_lines(fab)) {
            if (closed) {
                // Lines after the second ";" line still belong to the file: kept, the field
                // closed again after them.
                if (!l.empty() && l[0] == ';') {
                    w(")");
                } else {
                    w(l);
                }
                continue;
            }
            if (!l.empty() && l[0] == ';') {
                w(")");
                if (++semicolons == 2) closed = true;
            } else {
                w(l);
            }
        }
        // This is the only ";" written after the opening one: every line of the .fab file that
        // begins with ";" has been turned into ")", so the field cannot end before this point.
        w(";");
        if (!unknown(r.shelx_fab_checksum)) {
            w("");
            w(pad("_shelx_fab_checksum", 33) + trim_right(r.shelx_fab_checksum));
            w("");
        }
        w("# ............... End of .FAB file " + std::string(42, '.') + "#");
    } else {
        w("");
        w("#");
        w("# .FAB SHELXL file: " + fab);
        w("#");
    }
}

// ---- Atom and geometry loops ----

void loop_header(std::initializer_list<const char*> names) {
    // Starts a CIF loop and names its columns. The rows written afterwards must hold their words
    // in the same order.
    w("loop_");
    for (const char* n : names) w(std::string("    ") + n);
}

// One record: the format ends it where the words run out.
std::string format_row(const std::string& format, const std::vector<std::string>& words) {
    return trim_right(rt::format(format, words));
}

// Walks through the job CIF and recognises each loop by one item name, which has to be the last
// line of that loop's header because rows are read from the very next line. The header is then
// written anew and the rows are copied or put into columns. get_atom_site_columns and the item
// count must have been set before.
void copy_loops() {
    const auto& r = CIF_item;
    const auto& s = archive_settings;
    const std::string job = trim_right(r.archive_input_files[0]);
    // The whole text is read into memory on its own channel, so the copy does not move the
    // position of the open job CIF.
    auto lines = file_lines(job);
    auto note = [&](const char* text) {
        if (s.archive_details_switch) write_screen_and_log(std::string(text) + job);
    };
    const std::size_t n = lines.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& line = lines[i];
        // Runs write_row over the lines that follow and moves the outer index i with it, so the
        // scan goes on behind the block. A blank line or a row refused by write_row ends the
        // block. The line that ended it is not examined again, because the outer loop steps past
        // it.
        auto rows = [&](auto write_row) {
            for (++i; i < n; ++i) {
                if (trim_right(lines[i]).empty()) break;
                if (!write_row(lines[i])) break;
            }
            w("");
        };
        if (line.find("_atom_type_scat_source") != std::string::npos) {
            note("  > _atom_type_                            features extracted from ");
            loop_header({"_atom_type_symbol", "_atom_type_description", "_atom_type_scat_dispersion_real",
                         "_atom_type_scat_dispersion_imag", "_atom_type_scat_source"});
            rows([&](const std::string& row) {
                auto words = row_words(row);
                // Too few words mean the table is over; a following "loop_" line, for example, has
                // only one.
                if (words.size() < 4) return false;
                std::string source;
                // The source text contains blanks and would be split into several words, so it is
                // taken from the raw row, starting at its quote.
                auto q = row.find("'International Tables");
                if (q != std::string::npos) {
                    source = row.substr(q);
                } else {
                    if (i + 1 >= n) return false;  // a value announced on the last line would read past lines
                    // When the source is wrapped onto the next line, that line is consumed here;
                    // otherwise it would be handled as the next row and end the table.
                    source = adjust_left(lines[++i]);
                }
                std::string real = words[2], imag = words[3];
                std::string text = pad(words[0].substr(0, 4), 4) + pad(words[1].substr(0, 4), 4);
                // A minus sign takes the place of the leading blank, so digits stay aligned: "
                // 0.0033" and "-0.0013" both have their first digit in column 10, and the second
                // number starts in column 18 in both cases.
                if (adjust_left(real)[0] == '-')
                    text += real.substr(0, 8) + " " + imag.substr(0, 8);
                else
                    text += " " + real.substr(0, 8) + imag.substr(0, 8);
                w(text + trim_right(source));
                return true;
            });
        } else if (line.find("_atom_site_disorder_group") != std::string::npos) {
            note("  > _atom_site_                            features extracted from ");
            // The count comes from the atom-site lookup in create_archive_CIF and chooses the
            // header: 13 items for the form with one refinement flag, 15 for the form with
            // separate posn, adp and occupancy flags.
            const int count = r.atom_site_item_count;
            if (count == 13) {
                loop_header({"_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
                             "_atom_site_fract_z", "_atom_site_U_iso_or_equiv", "_atom_site_adp_type",
                             "_atom_site_occupancy", "_atom_site_symmetry_multiplicity", "_atom_site_calc_flag",
                             "_atom_site_refinement_flags", "_atom_site_disorder_assembly",
                             "_atom_site_disorder_group"});
            } else if (count == 15) {
                loop_header({"_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
                             "_atom_site_fract_z", "_atom_site_U_iso_or_equiv", "_atom_site_adp_type",
                             "_atom_site_occupancy", "_atom_site_site_symmetry_order", "_atom_site_calc_flag",
                             "_atom_site_refinement_flags_posn", "_atom_site_refinement_flags_adp",
                             "_atom_site_refinement_flags_occupancy", "_atom_site_disorder_assembly",
                             "_atom_site_disorder_group"});
            } else {
                // Any other header is repeated as the job CIF has it.
                w("loop_");
                for (int k = 0; k < count; ++k) {
                    // The stored loop line plus k is used directly as an index into lines. The
                    // bound test guards against a header that would run past the end of the file.
                    std::size_t at = static_cast<std::size_t>(r.atom_site_loop_line + k);
                    if (at < n) w("    " + trim_right(adjust_left(lines[at])));
                }
            }
            rows([&](const std::string& row) {
                auto words = row_words(row);
                // A row is copied unchanged when the 80-column layout is off or when it holds
                // fewer words than the header has items. The test for 8 words also protects the
                // fixed positions taken below when the count is small.
                if (!s.CIF_format80 || static_cast<int>(words.size()) < count || words.size() < 8) {
                    w(row);
                    return true;
                }
                // Columns are numbered from 1, and 0 stands for an item that the job CIF does not
                // have. Such a column gives an empty text, which makes the tests below false.
                auto word = [&](int column) { return column > 0 && column <= static_cast<int>(words.size()) ? trim_right(words[column - 1]) : std::string(); };
                // Words 3 to 6 are x, y, z and U in both known headers; their lengths decide the
                // widths of these four columns.
                std::vector<std::string> values(words.begin() + 2, words.begin() + 6);
                std::string format = "(a5,a3," + build_column_format(values, 0);
                const int multiplicity = r.atom_site_symmetry_multiplicity_column;
                // A "P" in the refinement flags marks an occupancy that needs a wide column. With
                // the separate occupancy flag the value must also be longer than one character:
                // "P" with 0.5 counts, "P" with 1 does not.
                const bool partial =
                    (r.atom_site_refinement_flags_column > 0 && word(r.atom_site_refinement_flags_column).find('P') != std::string::npos) ||
                    (r.atom_site_refinement_flags_occupancy_column > 0 &&
                     word(r.atom_site_refinement_flags_occupancy_column).find('P') != std::string::npos &&
                     word(r.atom_site_occupancy_column).size() != 1);
                // A multiplicity of one digit fits the narrow column, while 12 needs a wider one.
                // Without a multiplicity column the text is empty and this is false.
                const bool one_digit = word(multiplicity).size() == 1;
                if (partial)
                    format += one_digit ? ",a5,a10,1x,a2,a5,a3,a2,a4,2a2)" : ",a5,a12,1x,a3,a5,a3,a2,a4,2a2)";
                else if (multiplicity > 0)
                    format += one_digit ? ",a5,a2, a2,a5,a2,a2,a2,2a2)" : ",a5,a12,1x,a3,a5,a2,a2,a2,2a2)";
                else
                    format += ",a5,a2, a3,a5,a2,a2,a2,2a2)";
                // The row has at least count words here, so this only drops surplus ones. With the
                // four value columns each format has room for 15 words, and a row of 13 ends the
                // record early.
                words.resize(static_cast<std::size_t>(count));
                w(format_row(format, words));
                return true;
            });
        } else if (line.find("_atom_site_aniso_U_12") != std::string::npos) {
            note("  > _atom_type_aniso_                      features extracted from ");
            loop_header({"_atom_site_aniso_label", "_atom_site_aniso_U_11", "_atom_site_aniso_U_22",
                         "_atom_site_aniso_U_33", "_atom_site_aniso_U_23", "_atom_site_aniso_U_13",
                         "_atom_site_aniso_U_12"});
            rows([&](const std::string& row) {
                auto words = row_words(row);
                // A shorter row is copied as it stands and does not end the table; only a blank
                // line or the end of the file does.
                if (!s.CIF_format80 || words.size() < 7) {
                    w(row);
                    return true;
                }
                words.resize(7);
                std::vector<std::string> values(words.begin() + 1, words.end());
                w(format_row("(a4," + build_column_format(values, 0) + ")", words));
                return true;
            });
        } else if (line.find("_geom_bond_publ_flag") != std::string::npos) {
            note("  > _geom_bond_                            features extracted from ");
            // The introduction to the molecular geometry is tied to the bond loop, so a job CIF
            // without bonds gets none.
            write_CIF_file("MOLECULAR_GEOMETRY");
            loop_header({"_geom_bond_atom_site_label_1", "_geom_bond_atom_site_label_2", "_geom_bond_distance",
                         "_geom_bond_site_symmetry_2", "_geom_bond_publ_flag"});
            rows([&](const std::string& row) {
                auto words = row_words(row);
                // Unlike the atom rows, a geometry row with too few words ends its table, so a
                // "loop_" line that follows without a blank line is not copied as data.
                if (words.size() < 5) return false;
                words.resize(5);
                w(format_row("(2a5,3a12)", words));
                return true;
            });
        } else if (line.find("_geom_angle_publ_flag") != std::string::npos) {
            note("  > _geom_angle_                           features extracted from ");
            loop_header({"_geom_angle_atom_site_label_1", "_geom_angle_atom_site_label_2",
                         "_geom_angle_atom_site_label_3", "_geom_angle", "_geom_angle_site_symmetry_1",
                         "_geom_angle_site_symmetry_3", "_geom_angle_publ_flag"});
            rows([&](const std::string& row) {
                auto words = row_words(row);
                if (words.size() < 7) return false;
                words.resize(7);
                // Only the fourth word, the angle, gets a width derived from its value; labels and
                // symmetry codes have fixed widths of 5 and 8.
                w(format_row("(3a5," + build_column_format({words[3]}, 100) + ",3a8)", words));
                return true;
            });
        } else if (line.find("_geom_torsion_publ_flag") != std::string::npos) {
            note("  > _geom_torsion_                         features extracted from ");
            loop_header({"_geom_torsion_atom_site_label_1", "_geom_torsion_atom_site_label_2",
                         "_geom_torsion_atom_site_label_3", "_geom_torsion_atom_site_label_4", "_geom_torsion",
                         "_geom_torsion_site_symmetry_1", "_geom_torsion_site_symmetry_2",
                         "_geom_torsion_site_symmetry_3", "_geom_torsion_site_symmetry_4", "_geom_torsion_publ_flag"});
            rows([&](const std::string& row) {
                auto words = row_words(row);
                if (words.size() < 10) return false;
                words.resize(10);
                // The value is the fifth word here, after four atom labels, and is followed by
                // four symmetry codes and the publication flag.
                w(format_row("(4a5," + build_column_format({words[4]}, -100) + ",x,5a8)", words));
                return true;
            });
        } else if (line.find("_geom_hbond_site_symmetry_A") != std::string::npos) {
            note("  > _geom_hbond_                           features extracted from ");
            loop_header({"_geom_hbond_atom_site_label_D", "_geom_hbond_atom_site_label_H",
                         "_geom_hbond_atom_site_label_A", "_geom_hbond_distance_DH", "_geom_hbond_distance_HA",
                         "_geom_hbond_distance_DA", "_geom_hbond_angle_DHA", "_geom_hbond_site_symmetry_A"});
            rows([&](const std::string& row) {
                auto words = row_words(row);
                if (words.size() < 8) return false;
                words.resize(8);
                w(format_row("(3a5,4a12,a6)", words));
                return true;
            });
        }
    }
}

// Each word after a blank, the first letter of an element in upper case and the rest in
// lower case: CL2 O4 gives Cl2 O4.
std::string element_case(const std::string& formula) {
    std::string text;
    // The formula must have its elements separated by blanks, because only the first letter of
    // each word stays in upper case; each word is cut to 16 characters.
    for (const auto& word : free_format_tokens(odx::Upper_Case(formula))) {
        std::string x = word.substr(0, std::min<std::size_t>(16, word.size()));
        if (x.size() > 1) x = x.substr(0, 1) + odx::Lower_Case(x.substr(1));
        text += " " + x;
    }
    return trim_right(adjust_left(text));
}

}  // namespace

// Drops the elements with a zero count: "C12 H10 N0" gives "C12 H10". The words that remain are
// joined by single blanks.
std::string remove_null_formula_elements(const std::string& formula) {
    if (debug.debug_level_2) write_debug_trace(2, "remove_null_formula_elements");
    std::string text;
    for (const auto& word0 : free_format_tokens(formula)) {
        std::string word = word0.substr(0, std::min<std::size_t>(8, word0.size()));
        std::size_t p = 0;
        // Stops at the first digit, which separates the element symbol from its count. If there is
        // none, p reaches the end of the word and the element is kept, as its count is an implied
        // 1.
        for (bool alpha = false, numeric = false; p < word.size(); ++p) {
            test_alpha_numeric(word[p], alpha, numeric);
            if (numeric) break;
        }
        if (p < word.size()) {
            double count = 0.0;
            // A count that is no number keeps the word.
            if (rt::read_list_from(word.substr(p), count).ok() && count < 0.0001) continue;
        }
        text += " " + word;
    }
    return trim_right(adjust_left(text));
}

// Turns 12/03/24 into "12 mars 2024". The day is copied as written, and a text with fewer than two
// slashes comes back without its trailing blanks but otherwise unchanged.
std::string date_in_words(const std::string& date_in) {
    if (debug.debug_level_2) write_debug_trace(2, "date_in_words");
    const std::string date = trim_right(date_in);
    auto first = date.find('/'), last = date.rfind('/');
    if (first == std::string::npos || first == last) return date;  // not a dd/mm/yy date
    std::string day = date.substr(0, first);
    std::string month = trim_right(date.substr(first + 1, std::min<std::size_t>(16, last - first - 1)));
    std::string year = trim_right(date.substr(last + 1, 16));
    static const char* const months[12] = {"janvier", "fevrier", "mars",      "avril",   "mai",      "juin",
                                           "juillet", "aout",    "septembre", "octobre", "novembre", "decembre"};
    // Only a month that begins with two digits is replaced by its name. A single digit, or a name
    // already in words, passes through unchanged.
    if (month.size() >= 2 && std::isdigit(static_cast<unsigned char>(month[0])) &&
        std::isdigit(static_cast<unsigned char>(month[1]))) {
        int m = (month[0] - '0') * 10 + (month[1] - '0');
        // The range test keeps the index within the 12 names: 03 gives index 2, "mars", while 13
        // stays "13".
        if (m >= 1 && m <= 12) month = months[m - 1];
    }
    if (year.rfind("20", 0) != 0) year = "20" + year;
    return day + " " + month + " " + year;
}

// The match is exact and in small letters. A month outside the table, such as one already written
// in full, is returned just as it came in, blanks included.
std::string expand_month_name(const std::string& month) {
    if (debug.debug_level_2) write_debug_trace(2, "expand_month_name");
    static const std::pair<const char*, const char*> names[] = {
        {"jan", "janvier"},   {"fev", "fevrier"}, {"sep", "septembre"}, {"oct", "octobre"}, {"nov", "novembre"},
        {"dec", "decembre"},  {"janv", "janvier"}, {"juil", "juillet"}, {"sept", "septembre"}};
    const std::string m = trim_right(adjust_left(month));
    for (auto [abbreviation, name] : names)
        if (m == abbreviation) return name;
    return month;
}

// Only a year of exactly two characters is completed: "24" gives "2024". Otherwise the argument is
// returned untrimmed.
std::string complete_year(const std::string& year) {
    if (debug.debug_level_2) write_debug_trace(2, "complete_year");
    const std::string y = trim_right(adjust_left(year));
    return y.size() == 2 ? "20" + y : year;
}

// Splits a compact date at the changes between digits and letters: "12jan24" has its marks at 2
// and 5, giving the parts 12, jan and 24 and the result "12 janvier 2024".
std::string expand_month_in_date(const std::string& date_in) {
    if (debug.debug_level_2) write_debug_trace(2, "expand_month_in_date");
    const std::string date = trim_right(date_in);
    std::vector<std::size_t> marks;
    bool previous_numeric = true;  // the position before the first character
    for (std::size_t i = 0; i < date.size(); ++i) {
        bool is_alpha = false, is_numeric = false;
        test_alpha_numeric(date[i], is_alpha, is_numeric);
        // A mark is set where a letter follows a digit and where a digit follows anything else. In
        // "12 jan 24" the blank comes before the letter, so the month gets no mark.
        if ((is_alpha && previous_numeric) || (is_numeric && !previous_numeric)) marks.push_back(i);
        previous_numeric = is_numeric;
    }
    // Both the start of the month and the start of the year are needed. With one mark or none, a
    // date already written with separators is returned unchanged.
    if (marks.size() < 2) return date_in;
    const std::string month = expand_month_name(date.substr(marks[0], marks[1] - marks[0]));
    std::string year = date.substr(marks[1]);
    if (trim_right(year).size() == 2) year = "20" + year;
    return date.substr(0, marks[0]) + " " + month + " " + year;
}

// Gives the first well-framed Sample ID of import.cif, or an empty text when the file or the line
// is missing. It touches no shared state.
std::string sample_ID_from_import_file() {
    if (debug.debug_level_2) write_debug_trace(2, "sample_ID_from_import_file");
    for (const auto& line : file_lines("import.cif")) {
        std::string v;
        if (line.find("Sample ID") != std::string::npos && framed_value(line, v)) return v;
    }
    return std::string();
}

// Fills the list that create_archive_CIF works through. The order matters: the first name is the
// job CIF, from which the formula, space group, loops and SHELXL names are taken.
void set_archive_inputs(const std::vector<std::string>& names) {
    auto& r = CIF_item;
    std::vector<std::string> list;
    for (const auto& n0 : names) {
        std::string n = trim_right(n0);
        auto dot = n.find('.');
        // Whatever follows the first dot is replaced, so "ab12.hkl" and "ab12" both give
        // "ab12.cif".
        list.push_back(dot == std::string::npos ? n + ".cif" : n.substr(0, dot) + ".cif");
    }
    if (list.empty()) list = {"job.cif", "import.cif"};
    // With a single name, import.cif takes the second place, where experiment_lines looks for it.
    if (list.size() == 1) list.push_back("import.cif");
    // Names beyond the fixed size of the record's array are dropped, which keeps the copy below
    // within bounds.
    if (list.size() > static_cast<std::size_t>(max_archive_inputs)) list.resize(max_archive_inputs);
    r.archive_input_count = static_cast<int>(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) r.archive_input_files[i] = list[i];
}

// Looks for a SQUEEZE result under three names in order: the one in the record, the usual PLATON
// name, and the given name with ".sqz". The first that exists is the only one tried, even if it
// cannot be opened.
void READ_SQUEEZE_FILE(const std::string& name) {
    if (debug.debug_level_1 || debug.debug_level_2) write_debug_trace(2, "READ_SQUEEZE_FILE");
    auto& r = CIF_item;
    // Cleared first, so that when no file is read the flag does not remain set from an earlier
    // call.
    r.SQUEEZE_read = false;
    for (const std::string& candidate : {trim_right(r.SQUEEZE_file_name), std::string("platon_sqr.sqf"),
                                         trim_right(name) + ".sqz"}) {
        if (!rt::file_exists(candidate)) continue;
        // The setting is looked at only once a file has been found; when it is off, the record
        // keeps its file name and lines.
        if (!archive_settings.include_squeeze) return;
        r.SQUEEZE_file_name = candidate;
        if (!rt::open_read(r.SQUEEZE_file_unit, candidate).ok()) {
            write_screen_and_log(" ! Unable to read the " + candidate + " file !");
            return;
        }
        // A new reading replaces the lines of an earlier one.
        r.SQUEEZE_lines.clear();
        std::string line;
        // The size is compared before the read, so at most max_squeeze_lines are stored and no
        // further record is fetched.
        while (static_cast<int>(r.SQUEEZE_lines.size()) < max_squeeze_lines &&
               rt::read_record(r.SQUEEZE_file_unit, line).ok())
            r.SQUEEZE_lines.push_back(line.size() > 256 ? line.substr(0, 256) : line);
        r.SQUEEZE_line_count = static_cast<int>(r.SQUEEZE_lines.size());
        rt::close(r.SQUEEZE_file_unit);
        r.SQUEEZE_read = true;
        // The section is written from the lines and count just stored, so they have to be complete
        // before this call.
        write_CIF_file("SQUEEZE");
        return;
    }
}

// Finds the column of each atom-site item, so that copy_loops can reach a value by its column
// number. The table pairs each item name with the field that receives the number, so a new item
// needs one more line there and a field in the record.
void get_atom_site_columns(int unit) {
    if (debug.debug_level_2) write_debug_trace(2, "get_atom_site_columns");
    auto& r = CIF_item;
    struct column {
        const char* name;
        int CIF_item_record::*field;
    };
    static const column columns[] = {
        {"_atom_site_type_symbol", &CIF_item_record::atom_site_type_symbol_column},
        {"_atom_site_fract_x", &CIF_item_record::atom_site_fract_x_column},
        {"_atom_site_fract_y", &CIF_item_record::atom_site_fract_y_column},
        {"_atom_site_fract_z", &CIF_item_record::atom_site_fract_z_column},
        {"_atom_site_U_iso_or_equiv", &CIF_item_record::atom_site_U_iso_or_equiv_column},
        {"_atom_site_adp_type", &CIF_item_record::atom_site_adp_type_column},
        {"_atom_site_calc_flag", &CIF_item_record::atom_site_calc_flag_column},
        {"_atom_site_refinement_flags", &CIF_item_record::atom_site_refinement_flags_column},
        {"_atom_site_refinement_flags_posn", &CIF_item_record::atom_site_refinement_flags_posn_column},
        {"_atom_site_refinement_flags_adp", &CIF_item_record::atom_site_refinement_flags_adp_column},
        {"_atom_site_refinement_flags_occupancy", &CIF_item_record::atom_site_refinement_flags_occupancy_column},
        {"_atom_site_occupancy", &CIF_item_record::atom_site_occupancy_column},
        {"_atom_site_symmetry_multiplicity", &CIF_item_record::atom_site_symmetry_multiplicity_column},
        {"_atom_site_disorder_assembly", &CIF_item_record::atom_site_disorder_assembly_column},
        {"_atom_site_disorder_group", &CIF_item_record::atom_site_disorder_group_column},
    };
    // The lookups work on the channel of the job CIF, which must be open at this point.
    for (const auto& c : columns) GET_CIF_CHAMP_NUMOR(unit, c.name, r.*(c.field));
    // Two item names can announce this column. The second is tried only when the first was not
    // found, and both fill the same field, so copy_loops need not know which one the file uses.
    if (r.atom_site_symmetry_multiplicity_column == 0)
        GET_CIF_CHAMP_NUMOR(unit, "_atom_site_site_symmetry_order", r.atom_site_symmetry_multiplicity_column);
    // _atom_site_refinement_flags is also the start of its _posn, _adp and _occupancy forms:
    // a column that one of them holds is not the bare item's.
    const int bare = r.atom_site_refinement_flags_column;
    if (bare > 0 && (bare == r.atom_site_refinement_flags_posn_column || bare == r.atom_site_refinement_flags_adp_column ||
                     bare == r.atom_site_refinement_flags_occupancy_column))
        r.atom_site_refinement_flags_column = 0;
}

namespace {

// 1. The input CIF files: the run stops when none exists, and asks whether to go on when
// some are missing.
void check_archive_inputs() {
    auto& r = CIF_item;
    int found = 0;
    for (int i = 0; i < r.archive_input_count; ++i) {
        const std::string name = trim_right(r.archive_input_files[i]);
        bool exists = false;
        test_file_exist(name, exists, "out");
        // These flags are used again later: experiment_lines tests the one of the second file, the
        // reading loop skips inputs not found, and the job CIF is checked through the first.
        r.archive_input_found[i] = exists;
        found += r.archive_input_found[i] ? 1 : 0;
    }
    if (found == 0) {
        empty_line();
        write_screen_and_log("CIF files do not exist. Program will be stopped !");
        empty_line();
        rt::stop_program(1);
    }
    if (found < r.archive_input_count) {
        empty_line();
        write_screen_and_log(" >>> Final archive CIF file will not be completed !!");
        write_screen_and_log("     Do you want to continue (y/n[=def]) ?");
        std::string answer;
        read_input_line(answer);
        auto words = free_format_tokens(answer);
        // Anything but an answer beginning with y or Y ends the run, a blank one included; the
        // emptiness test must come before the first word is looked at. The status is 0 because the
        // user chose to stop.
        if (words.empty() || (words[0][0] != 'Y' && words[0][0] != 'y')) rt::stop_program(0);
        empty_line();
    }
}

// 2, 3. The output file and its framed header with the list of input files.
void open_archive_with_header() {
    const auto& r = CIF_item;
    const auto& s = archive_settings;
    const std::string output = s.Include_HKL_file ? "tavrex_archive_hkl.cif" : "tavrex_archive.cif";
    rt::close(out);
    // The archive replaces an earlier file only when it is closed and committed at the end of
    // create_archive_CIF, so a run that stops midway does not reach that step.
    if (auto r = rt::open_write(out, output, rt::Replace::at_close); !r.ok()) rt::stop_program(1, r.message);
    w("#");
    w("#");
    w(box_separator_line);
    write_CIF_centred_box_line("CIF file created and formatted by TAVREX (" + trim_right(program.version) + ")");
    w(box_separator_line);
    w(box_empty_line);
    write_CIF_box_line("Input CIF files:");
    write_screen_and_log("   Input CIF files used to create final archive:");
    for (int i = 0; i < r.archive_input_count; ++i) {
        // Only files that exist are listed, but the number is the place in the input list, so a
        // missing file leaves a gap in the numbering.
        if (!rt::file_exists(trim_right(r.archive_input_files[i]))) continue;
        std::string text = rt::format("(I2)", i + 1) + ". " + trim_right(r.archive_input_files[i]);
        write_CIF_box_line(text);
        write_screen_and_log("     " + text);
    }
    empty_line();
    w(box_empty_line);
    w(box_separator_line);
    if (s.archive_details_switch) empty_line();
}

// 15, 16. Diffraction and reflection items, and the Friedel pairs.
void write_diffraction_items() {
    // Values are written as the readers left them, without a test, so an item missing from the
    // inputs still appears with whatever text the record holds. Only the Friedel part depends on a
    // known value.
    const auto& r = CIF_item;
    item("_diffrn_ambient_temperature", r.diffrn_ambient_temperature);
    item("_diffrn_radiation_wavelength", r.diffrn_radiation_wavelength);
    item("_diffrn_radiation_type", r.diffrn_radiation_type);
    item("_diffrn_radiation_probe", r.diffrn_radiation_probe);
    item("_diffrn_radiation_source", r.diffrn_radiation_source);
    item("_diffrn_radiation_monochromator", r.diffrn_radiation_monochromator);
    item("_diffrn_reflns_av_r_equivalents", r.diffrn_reflns_av_R_equivalents);
    item("_diffrn_reflns_av_uneti/neti", r.diffrn_reflns_av_unetI_netI);
    item("_diffrn_reflns_number", r.diffrn_reflns_number);
    item("_diffrn_reflns_limit_h_min", r.diffrn_reflns_limit_h_min);
    item("_diffrn_reflns_limit_h_max", r.diffrn_reflns_limit_h_max);
    item("_diffrn_reflns_limit_k_min", r.diffrn_reflns_limit_k_min);
    item("_diffrn_reflns_limit_k_max", r.diffrn_reflns_limit_k_max);
    item("_diffrn_reflns_limit_l_min", r.diffrn_reflns_limit_l_min);
    item("_diffrn_reflns_limit_l_max", r.diffrn_reflns_limit_l_max);
    item("_diffrn_reflns_theta_min", r.diffrn_reflns_theta_min);
    item("_diffrn_reflns_theta_max", r.diffrn_reflns_theta_max);
    item("_diffrn_reflns_theta_full", r.diffrn_reflns_theta_full);
    item("_diffrn_measured_fraction_theta_full", r.diffrn_measured_fraction_theta_full);
    item("_diffrn_measured_fraction_theta_max", r.diffrn_measured_fraction_theta_max);
    item("_reflns_number_total", r.reflns_number_total);
    item("_reflns_number_gt", r.reflns_number_gt);
    // This one is a fixed text and is not read from the inputs.
    item("_reflns_threshold_expression", ">2sigma(I)");
    // Friedel pairs.
    if (!unknown(r.reflns_Friedel_coverage)) {
        item("_reflns_Friedel_coverage", r.reflns_Friedel_coverage);
        item("_reflns_Friedel_fraction_max", r.reflns_Friedel_fraction_max);
        item("_reflns_Friedel_fraction_full", r.reflns_Friedel_fraction_full);
        for (const char* l : {"", "_reflns_special_details", ";", "Reflections were merged by SHELXL according to the crystal",
                              "class for the calculation of statistics and refinement.", "",
                              "_reflns_Friedel_fraction is defined as the number of unique",
                              "Friedel pairs measured divided by the number that would be",
                              "possible theoretically, ignoring centric projections and", "systematic absences.", ";"})
            w(l);
    }
}

// 17, 18. Programs and refinement items, and the absolute structure when a Flack
// parameter is known.
void write_refinement_items(bool flack) {
    const auto& r = CIF_item;
    write_CIF_file("COMPUTER_PROGRAMS");
    write_CIF_file("REFINEMENT_INFO");
    // Written directly and not through w, which would remove the blanks that fill the name to 40
    // columns. The value follows on a line of its own.
    rt::write_record(out, pad("_refine_ls_weighting_details", 40));
    w(std::string(8, ' ') + trim_right(r.refine_ls_weighting_details));
    item("_atom_sites_solution_primary", r.atom_sites_solution_primary);
    item("_atom_sites_solution_secondary", r.atom_sites_solution_secondary);
    item("_atom_sites_solution_hydrogens", r.atom_sites_solution_hydrogens);
    item("_refine_ls_hydrogen_treatment", r.refine_ls_hydrogen_treatment);
    item("_refine_ls_extinction_method", r.refine_ls_extinction_method);
    item("_refine_ls_extinction_coef", r.refine_ls_extinction_coef);
    item("_refine_ls_number_reflns", r.refine_ls_number_reflns);
    item("_refine_ls_number_parameters", r.refine_ls_number_parameters);
    item("_refine_ls_number_restraints", r.refine_ls_number_restraints);
    item("_refine_ls_R_factor_all", r.refine_ls_R_factor_all);
    item("_refine_ls_R_factor_gt", r.refine_ls_R_factor_gt);
    item("_refine_ls_wR_factor_ref", r.refine_ls_wR_factor_ref);
    item("_refine_ls_wR_factor_gt", r.refine_ls_wR_factor_gt);
    item("_refine_ls_goodness_of_fit_ref", r.refine_ls_goodness_of_fit_ref);
    item("_refine_ls_restrained_S_all", r.refine_ls_restrained_S_all);
    item("_refine_ls_shift/su_max", r.refine_ls_shift_su_max);
    item("_refine_ls_shift/su_mean", r.refine_ls_shift_su_mean);
    item("_refine_diff_density_max", r.refine_diff_density_max);
    item("_refine_diff_density_min", r.refine_diff_density_min);
    item("_refine_diff_density_rms", r.refine_diff_density_rms);
    // Absolute structure.
    if (flack) {
        rt::write_record(out, pad("_refine_ls_abs_structure_details", 40));
        // Both limits are needed: the count says how many lines were read, and 5 caps how many are
        // written.
        for (int i = 0; i < r.refine_ls_abs_structure_details_count && i < 5; ++i)
            w(r.refine_ls_abs_structure_details[i]);
        item("_refine_ls_abs_structure_Flack", r.refine_ls_abs_structure_Flack);
    }
}

}  // namespace

// Runs the whole job and does not return. The steps depend on each other: files are checked before
// the output is opened, both readers finish before any item from the record is written, and the
// space group and atom-site columns are found before the sections that use them.
void create_archive_CIF() {
    if (debug.debug_level_2) write_debug_trace(2, "create_archive_CIF");
    auto& r = CIF_item;
    const auto& s = archive_settings;
    check_archive_inputs();
    open_archive_with_header();
    // 4, 5. Experiment lines; the frame closed.
    header_texts h;
    experiment_lines(h);
    w(box_empty_line);
    w(box_separator_line);
    w("#");
    w("");
    if (s.CIF_author) {
        write_CIF_author(out);
        write_CIF_text(out);
    }
    // 6. Data block.
    w("data_" + odx::Upper_Case(trim_right(h.sample_ID)));
    w("");
    write_CIF_file("CHEMICAL_INFORMATION");
    w("");
    for (const char* l : {"_chemical_name_systematic", ";", " ?", ";"}) w(l);
    // 7. Both readers on every input file.
    for (int i = 0; i < r.archive_input_count; ++i) {
        if (!r.archive_input_found[i]) continue;
        const std::string name = trim_right(r.archive_input_files[i]);
        // The channel is freed before each file, because the second reader is handed this same
        // channel and may find it in use from the file before.
        rt::close(in);
        READ_CIF_INPUT_FILE(name, "?");
        READ_CIF_INPUT_FILE_VK(in, name);
    }
    rt::close(in);
    // 8. The job CIF.
    const std::string job = trim_right(r.archive_input_files[0]);
    // The earlier check is satisfied by any one input, so a run with only import.cif can get this
    // far. Without the job CIF there is no formula, cell or atom list, hence the stop.
    if (!r.archive_input_found[0]) {
        empty_line();
        write_screen_and_log(" " + job + " file does not exist. Program will be stopped!");
        empty_line();
        rt::stop_program(1);
    }
    // Stays open for the lookups that follow; archive_space_group closes it and opens it again on
    // the way.
    rt::open_read(in, job);
    // 9, 10. Z and the formula.
    std::string v;
    bool got = false;
    GET_CHAMP_VALUE(in, "_cell_formula_units_Z", v, got);
    // The record is changed only when the item was found, so a value set by the readers is not
    // lost.
    if (got) r.cell_formula_units_Z = v;
    GET_CHAMP_VALUE(in, "_chemical_formula_sum", v, got);
    if (got) {
        std::string f = trim_right(v);
        // Only a quoted value loses its ends: an unquoted one-word formula (C60) is a legal
        // value whose first and last characters are part of the formula.
        if (f.size() >= 2 && (f[0] == '\'' || f[0] == '"')) f = f.substr(1, f.size() - 2);
        // Elements with zero count go first, then the text is cut to 64 characters. The formula
        // lines below and the note about the extracted formula both use this stored value.
        chemical_content.molecular_formula = remove_null_formula_elements(f).substr(0, 64);
    }
    // 11. Atom-site columns.
    GET_CIF_CHAMP_NB(in, "_atom_site_label", r.atom_site_item_count, r.atom_site_loop_line);
    // Needs the open job CIF and must come before copy_loops, which relies on these columns and on
    // the item count found just above.
    get_atom_site_columns(in);
    // 12. Formula items.
    const std::string formula = element_case(chemical_content.molecular_formula);
    w("_chemical_formula_moiety              '" + formula + "'");
    w("_chemical_formula_sum                 '" + formula + "'");
    w("_chemical_formula_weight               " + trim_right(r.chemical_formula_weight));
    w("_chemical_compound_source             'synthesis as described'");
    // Decided once after reading and used three times: for the configuration line here, for the
    // absolute structure items, and for the reminder at the end of the run.
    const bool flack = !unknown(r.refine_ls_abs_structure_Flack);
    if (flack) w("_chemical_absolute_configuration      'rm/ad/rmad/syn/unk/.'");
    // 13. Cell and space group.
    write_CIF_file("UNIT_CELL_INFO");
    // Has to come before the space group section, because it sets both the group and the operator
    // lines in the record.
    archive_space_group(job);
    write_CIF_file("SPACE_GROUP");
    write_CIF_file("CELL_PARAM_ESD");
    write_CIF_file("CIF_THMIN,THMAX");
    w("_cell_measurement_wavelength        " + rt::format("(F10.5)", r.cell_measurement_wavelength));
    // 14. Crystal and absorption.
    write_CIF_file("CRYSTAL_INFORMATION");
    write_CIF_file("CRYSTAL_DENSITY");
    write_CIF_file("ABSORPTION");
    {
        // mm-1 in the CIF; the expected transmissions follow from it and the crystal size.
        // Without a coefficient in the inputs any value handed on would give transmissions
        // that are not this crystal's, so the transmissions are then left as they are.
        double mu = 0.0;
        // The standard uncertainty is cut off before the number is read: 0.105(2) gives 0.105.
        // Without a bracket the search finds nothing and the whole text is used.
        if (!unknown(r.exptl_absorpt_coefficient_mu) && rt::read_list_from(r.exptl_absorpt_coefficient_mu.substr(0, r.exptl_absorpt_coefficient_mu.find('(')), mu).ok()) {
            // One per millimetre is ten per centimetre, so 0.105 mm-1 is stored as 1.05 cm-1.
            absorption_results.mu = static_cast<float>(10.0 * mu);
            write_mu("no");
        }
    }
    write_CIF_file("SADABS");
    write_CIF_file("TMIN");
    write_CIF_file("TMAX");
    // Writes its own section when a file is found, so its place in this sequence is also its place
    // in the archive.
    READ_SQUEEZE_FILE(trim_right(h.sample_ID));
    write_CIF_file("DATACOL");
    write_diffraction_items();
    write_refinement_items(flack);
    // 19. SHELXL files.
    if (s.Include_RES_file) {
        w("");
        embed_SHELX_files();
        w(box_separator_line);
    }
    // 20. Notes.
    if (s.archive_details_switch) {
        write_screen_and_log("  > _chemical_formula_sum                           extracted from " + job + " [" +
                             trim_right(chemical_content.molecular_formula) + "]");
        write_screen_and_log("  > _space group                           features extracted from " + job + " [" +
                             trim_right(space_group_state.space_group.SPG_Symb) + "]");
    }
    // 21. Loops.
    write_CIF_file("ATOMS_HEADER");
    // Comes last among the contents and uses the archive settings, the atom-site columns and the
    // item count gathered above.
    copy_loops();
    rt::close(in);
    // 22. Closing lines; an identifier too long for the frame is written whole.
    const std::string id = odx::Upper_Case(trim_right(h.sample_ID));
    w(box_separator_line);
    // The opening text has 24 characters; with 53 for the identifier and its blanks and the final
    // "#", the line is 78 wide. An identifier of 4 characters gets 49 blanks. The size is
    // converted to int first, since an unsigned difference would wrap to a huge count for more
    // than 53 characters.
    w("#===END OF CIF FILE FOR " + id + std::string(std::max<int>(0, 53 - static_cast<int>(id.size())), ' ') + "#");
    w(box_separator_line);
    // The archive is in place before it is said to be created: a failed write or a refused
    // replacement ends the program with the system's message.
    if (auto r = rt::close(out); !r.ok()) rt::stop_program(1, r.message);
    // The commit follows the close because it acts on files already closed; only after it succeeds
    // is the archive reported as created.
    if (auto r = rt::commit_closed_replacements(); !r.ok()) rt::stop_program(1, r.message);
    // 23. Final messages.
    if (s.archive_details_switch) empty_line();
    if (!details_on_screen) empty_line();
    write_screen_and_log(s.Include_HKL_file ? "   >>> TAVREX_ARCHIVE_hkl.cif file has been created."
                                            : "   >>> TAVREX_ARCHIVE.cif file has been created.");
    empty_line();
    if (flack) {
        empty_line();
        write_screen_and_log("  !!! Please adjust the _chemical_absolute_configuration      'rm/ad/rmad/syn/unk/.' line.");
        empty_line();
    }
    // Ends the program with status 0, so nothing placed after a call of this routine is carried
    // out.
    rt::stop_program(0);
}

}  // namespace tavrex
