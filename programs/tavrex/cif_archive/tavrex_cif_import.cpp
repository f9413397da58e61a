/*
 * Pulls the crystal data out of an import CIF that is already open on a channel: wavelength, cell,
 * orientation matrix, crystal system, space group symbol, and the descriptive items. Each reader
 * scans the channel record by record and matches item names at the start of a line, so the readers
 * do not depend on the order of items in the CIF. Results go to the caller's arguments and to
 * shared state such as CIF_item, crystal_dimensions, chemical_content and UB_matrix(). An
 * incomplete or unreadable cell ends the program, while a missing wavelength, crystal system or
 * space group gives at most a message and a return.
 */
#include "tavrex/chemistry/tavrex_chemistry.h"
#include "tavrex/cif_archive/tavrex_cif_import.h"
#include "tavrex/chemistry/tavrex_absorption.h"

#include <cmath>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "text/string_utilities.h"
#include "tavrex/cif_output/tavrex_cif_lookup.h"
#include "tavrex/cif_output/tavrex_p4p.h"
#include "tavrex/cif_archive/tavrex_cif_reader.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"

namespace tavrex {

namespace {

void trace(const std::string& name) {
    if (debug.debug_level_1) write_debug_trace(2, name);
}
// Being noreturn, it lets callers use a value straight after the check that guards it, with no
// return statement of their own.
[[noreturn]] void stop_with(const std::string& text) {
    write_spaced_message(text);
    rt::stop_program(1);
}

// A line shorter than the name compares unequal, so empty lines need no test before the call.
// Longer item names with the same beginning match too: "_diffrn_radiation_wavelength_id" passes a
// test for "_diffrn_radiation_wavelength". Letter case counts.
bool starts_with(const std::string& line, const std::string& name) { return line.compare(0, name.size(), name) == 0; }

// Limits a record to its first 256 characters; whatever stands beyond them is not seen by the
// readers that use it.
std::string record(const std::string& line) { return line.size() > 256 ? line.substr(0, 256) : line; }

// Takes only the first free-format item of the text, so "0.71073 1" gives 0.71073. On failure the
// caller's value is left as it was, because the number is read into a local first.
bool read_number(const std::string& text, double& value) {
    auto tokens = free_format_tokens(text);
    if (tokens.empty()) return false;  // tokens[0] of an empty value would read past the token list
    double v = 0.0;
    // a NaN or Inf read from the CIF would be stored as a value
    if (!rt::read_list_from(tokens[0], v).ok() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

}  // namespace

// Splits a CIF number such as 10.234(5) into the value and its standard deviation. Without a
// parenthesis only value is set and sigma keeps what the caller had in it. Both parts are read
// before either is stored, so a false return leaves both arguments unchanged. A missing closing
// parenthesis is accepted, the deviation then running to the end of the text.
bool GET_CELL_PARAM(const std::string& text, float& value, float& sigma, const std::string& label) {
    if (debug.debug_level_1) write_debug_trace(2, "GET_CELL_PARAM (" + label + ")");
    const auto d = text.find('.'), p = text.find('(');
    double v = 0.0;
    if (p == std::string::npos) {
        if (!read_number(text, v)) return false;
        value = static_cast<float>(v);
        return true;
    }
    if (!read_number(text.substr(0, p), v)) return false;
    const auto c = text.find(')', p);
    double s = 0.0;
    if (!read_number(text.substr(p + 1, c == std::string::npos ? std::string::npos : c - p - 1), s)) return false;
    value = static_cast<float>(v);
    sigma = static_cast<float>(s);
    // Units of the last decimal: 1-based positions d of "." and p of "(" give 10**(d-p+1).
    // A "." inside the parentheses (120(0.3)) means a deviation already in units of the
    // value; scaling it by 10**(d-p+1) > 1 would inflate it a hundredfold or more.
    if (d != std::string::npos && d < p)
        sigma *= std::pow(10.0f, static_cast<float>(static_cast<int>(d) - static_cast<int>(p) + 1));
    return true;
}

// The search starts where the channel stands, as there is no rewind here, unlike in the other
// readers. The argument is left unchanged when the end of the file or a read error is met before a
// wavelength item.
void GET_WAVELENGTH_FROM_CIF_FILE(int unit, float& wavelength) {
    trace("GET_WAVELENGTH_FROM_CIF_FILE");
    std::string line;
    for (;;) {
        auto status = rt::read_record(unit, line);
        if (!status.ok()) {
            write_spaced_message(status.end_of_file() ? "  ... No wavelength in the import.cif file !!"
                                         : "  ... Problem reading wavelength value in import.cif file !!");
            return;
        }
        std::string l = adjust_left(record(line));
        const bool diffrn = starts_with(l, "_diffrn_radiation_wavelength");
        if (!diffrn && !starts_with(l, "_cell_measurement_wavelength")) continue;
        auto tokens = free_format_tokens(l);
        double v = 0.0;
        // A value on the same line as its name is taken only above 0.01; a smaller one, such as a
        // 0 placeholder, is passed over and the search goes on to the next wavelength item.
        if (tokens.size() >= 2 && read_number(tokens[1], v)) {
            if (v > 0.01) {
                wavelength = static_cast<float>(v);
                return;
            }
            continue;
        }
        // The value on a following line, as in a loop of wavelength and identifier.
        if (!rt::read_record(unit, line).ok()) stop_with(" ... Problem reading wavelength !!");
        // In a loop the identifier's name may stand between the wavelength's name and the data
        // row, and must be skipped to reach the row. With the row "0.71073 1" the first item is
        // then the wavelength.
        if (starts_with(adjust_left(line), "_diffrn_radiation_wavelength_id"))
            if (!rt::read_record(unit, line).ok()) stop_with(" ... Problem reading import.cif file !!");
        if (!read_number(line, v)) stop_with(" ... Problem reading wavelength !!");
        wavelength = static_cast<float>(v);
        return;
    }
}

// The six items may come in any order, but each name must begin in the first column because the
// lines are not shifted left. Returning to the caller means that all six were read; every other
// outcome stops the program. A sigma is written only for an item that carries a deviation in
// parentheses.
void GET_CELL_PARAMETERS_FROM_CIF_FILE(int unit, std::array<float, 6>& cell, std::array<float, 6>& sigma) {
    trace("GET_CELL_PARAMETERS_FROM_CIF_FILE");
    struct item {
        const char* name;
        const char* label;
        std::string CIF_item_record::*text;
    };
    static const item items[6] = {{"_cell_length_a", "a", &CIF_item_record::cell_length_a},
                                  {"_cell_length_b", "b", &CIF_item_record::cell_length_b},
                                  {"_cell_length_c", "c", &CIF_item_record::cell_length_c},
                                  {"_cell_angle_alpha", "alpha", &CIF_item_record::cell_angle_alpha},
                                  {"_cell_angle_beta", "beta", &CIF_item_record::cell_angle_beta},
                                  {"_cell_angle_gamma", "gamma", &CIF_item_record::cell_angle_gamma}};
    // Tracks each parameter separately, so a repeated item overwrites its earlier value without
    // being counted as one of the others.
    std::array<bool, 6> found{};
    rt::rewind(unit);
    std::string line;
    while (true) {
        auto status = rt::read_record(unit, line);
        if (!status.ok()) {
            if (status.end_of_file()) stop_with(" ... No cell parameters in the import.cif file !!");
            stop_with(" ... Problem reading import.cif file !!");
        }
        line = record(line);
        for (int i = 0; i < 6; ++i) {
            const std::string name = items[i].name;
            if (!starts_with(line, name)) continue;
            std::string value = line.size() > name.size() + 1 ? line.substr(name.size() + 1, 64) : std::string();
            if (!GET_CELL_PARAM(value, cell[i], sigma[i], items[i].label))
                stop_with(" ... Problem reading import.cif file !!");
            // The text is kept as written, deviation included, beside the numbers stored in cell
            // and sigma.
            CIF_item.*(items[i].text) = trim_right(adjust_left(value));
            found[i] = true;
            break;
        }
        if (found == std::array<bool, 6>{true, true, true, true, true, true}) return;
    }
}

// Fills UB column by column, in the order of the names table, and reads on until the 33 element,
// which completes the matrix.
void GET_UB_MATRIX_FROM_CIF_FILE(int unit, std::array<float, 9>& UB) {
    trace("GET_UB_MATRIX_FROM_CIF_FILE");
    // Cleared before the search, so that a matrix left from an earlier read does not pass for this
    // one when the items are absent or unreadable.
    UB_given() = false;
    static const char* const names[9] = {"_diffrn_orient_matrix_UB_11", "_diffrn_orient_matrix_UB_21",
                                         "_diffrn_orient_matrix_UB_31", "_diffrn_orient_matrix_UB_12",
                                         "_diffrn_orient_matrix_UB_22", "_diffrn_orient_matrix_UB_32",
                                         "_diffrn_orient_matrix_UB_13", "_diffrn_orient_matrix_UB_23",
                                         "_diffrn_orient_matrix_UB_33"};
    rt::rewind(unit);
    std::string line;
    while (rt::read_record(unit, line).ok()) {
        line = record(line);
        for (int i = 0; i < 9; ++i) {
            if (!starts_with(line, names[i])) continue;
            double v = 0.0;
            // Each of the nine names is 27 characters long, so the value begins at index 27; a
            // change to the names must keep this number in step.
            if (!read_number(line.substr(27), v)) return;  // the matrix stays unread
            UB[i] = static_cast<float>(v);
            if (i == 8) {
                // The calculator's matrix (row, column), which the listings show, is the one read.
                for (int row = 0; row < 3; ++row)
                    for (int col = 0; col < 3; ++col) UB_matrix()[row][col] = UB[3 * col + row];
                // Set only after the copy, which turns the column order into [row][column]: the 12
                // element, read into UB[3], goes to row 0, column 1.
                UB_given() = true;
                return;
            }
        }
    }
}

// The first "_symmetry_cell_setting" line decides. A word that is not in the table leaves code
// unchanged and gives no message, so the caller should set code beforehand.
void GET_CRYSTAL_SYSTEM_FROM_CIF_FILE(int unit, std::string& code) {
    trace("GET_CRYSTAL_SYSTEM_FROM_CIF_FILE");
    rt::rewind(unit);
    std::string line;
    for (;;) {
        auto status = rt::read_record(unit, line);
        if (!status.ok()) {
            write_spaced_message(status.end_of_file() ? " ... No crystal system in the import.cif file !!"
                                         : " ... Problem reading crystal system in import.cif file !!");
            return;
        }
        std::string l = adjust_left(record(line));
        if (!starts_with(l, "_symmetry_cell_setting")) continue;
        auto tokens = free_format_tokens(l);
        if (tokens.size() < 2) {
            write_spaced_message(" ... Problem reading crystal_system !!");
            return;
        }
        std::string v = odx::Lower_Case(tokens[1]);
        static const std::pair<const char*, const char*> systems[] = {
            {"triclinic", "TRIC"}, {"monoclinic", "MONO"}, {"orthorhombic", "ORTHO"}, {"tetragonal", "TETRA"},
            {"trigonal", "TRIG"},  {"hexagonal", "HEXA"},  {"cubic", "CUB"}};
        // Compares only the beginning of the lower-cased word, so capitals and trailing characters
        // do not prevent a match.
        for (auto [word, c] : systems)
            if (v.compare(0, std::string(word).size(), word) == 0) {
                code = c;
                return;
            }
        return;
    }
}

// Makes one pass over the whole file and stores each known item as it is met, so a repeated item
// keeps its last value. Items that are absent leave the shared records as they were.
void GET_CIF_PARAMETERS_FROM_CIF_FILE(int unit) {
    trace("GET_CIF_PARAMETERS_FROM_CIF_FILE");
    screen_output = details_on_screen;
    auto& r = CIF_item;
    auto& size = crystal_dimensions;
    rt::rewind(unit);
    std::string line;
    // Works on the current line, which must already have been matched against the same name:
    // substr throws when the line is shorter than the name.
    auto value_of = [&](const char* name) { return trim_right(adjust_left(line.substr(std::string(name).size()))); };
    // Returns false for a "?" value, the CIF mark for unknown, so that the caller leaves its item
    // alone. An empty or unreadable value ends the program instead.
    auto number_or_stop = [&](const char* name, double& v) {
        std::string text = value_of(name);
        if (!text.empty() && text[0] == '?') return false;
        if (!read_number(text, v)) {
            write_screen_and_log(std::string(" Error reading '") + name + "' string value !");
            rt::stop_program(1);
        }
        return true;
    };
    for (;;) {
        auto status = rt::read_record(unit, line);
        if (!status.ok()) {
            if (status.end_of_file()) break;
            stop_with(" ... Problem reading import.cif file !!");
        }
        line = record(line);
        double v = 0.0;
        if (starts_with(line, "_chemical_formula_sum")) {
            std::string f = value_of("_chemical_formula_sum").substr(0, 64);
            // front() of an empty formula is undefined: a crash
            if (!f.empty() && f.front() == '\'') f.erase(0, 1);
            // back() of a formula emptied by the quote is undefined: a crash
            if (!f.empty() && f.back() == '\'') f.pop_back();
            f = trim_right(adjust_left(f));
            if (!f.empty() && f != "?") {
                // Every formula goes to the decoder, which alone says what it cannot read.
                std::string formula = f;
                // The decoder is given a copy, so f still holds the formula as read when it is
                // stored in CIF_item below.
                int count = get_number_of_fields(formula);
                DECODE_CHEM_STRING(formula, count);
                // A formula that begins with a number is refused at its first word.
                // front() of an empty formula is undefined: a crash
                const bool decoded = count >= 1 && !formula.empty() && !numeric_character(formula.front());
                atomic_identification();
                molecular_weight();
                r.chemical_formula_sum = f;
                // Atoms of each species in the cell: the formula numbers times Z.
                auto& c = chemical_content;
                // Uses the Z_unit held at this moment: with Z = 4, 12 atoms of a species in the
                // formula become 48 in the cell. A refused formula leaves the cell contents
                // untouched.
                if (decoded)
                    for (int i = 0; i < c.species_count; ++i) c.species_in_cell[i] = c.species_in_formula[i] * c.Z_unit;
            }
        } else if (starts_with(line, "_cell_measurement_temperature")) {
            // Kept as text, not converted to a number, so a deviation or a "?" is stored as it
            // stands.
            r.diffrn_ambient_temperature = value_of("_cell_measurement_temperature").substr(0, 64);
        } else if (starts_with(line, "_cell_measurement_reflns_used")) {
            if (number_or_stop("_cell_measurement_reflns_used", v)) r.cell_measurement_reflns_used = static_cast<int>(v);
        } else if (starts_with(line, "_cell_measurement_theta_min")) {
            if (number_or_stop("_cell_measurement_theta_min", v)) r.cell_measurement_theta_min = static_cast<float>(v);
        } else if (starts_with(line, "_cell_measurement_theta_max")) {
            if (number_or_stop("_cell_measurement_theta_max", v)) r.cell_measurement_theta_max = static_cast<float>(v);
        } else if (starts_with(line, "_diffrn_radiation_probe")) {
            r.diffrn_radiation_probe = value_of("_diffrn_radiation_probe");
        } else if (starts_with(line, "_diffrn_radiation_monochromator")) {
            r.diffrn_radiation_monochromator = value_of("_diffrn_radiation_monochromator");
        } else if (starts_with(line, "_diffrn_radiation_source")) {
            r.diffrn_radiation_source = value_of("_diffrn_radiation_source");
        } else if (starts_with(line, "_exptl_crystal_description")) {
            r.exptl_crystal_description = value_of("_exptl_crystal_description").substr(0, 32);
        } else if (starts_with(line, "_exptl_crystal_colour")) {
            r.exptl_crystal_colour = value_of("_exptl_crystal_colour").substr(0, 32);
        } else if (starts_with(line, "_exptl_crystal_size_max")) {
            // The dimensions of the SIZE keyword, with their copies in the item record.
            if (number_or_stop("_exptl_crystal_size_max", v))
                size.d[0] = r.crystal_size[0] = r.exptl_crystal_size_max = static_cast<float>(v);
        } else if (starts_with(line, "_exptl_crystal_size_mid")) {
            if (number_or_stop("_exptl_crystal_size_mid", v))
                size.d[1] = r.crystal_size[1] = r.exptl_crystal_size_mid = static_cast<float>(v);
        } else if (starts_with(line, "_exptl_crystal_size_min")) {
            if (number_or_stop("_exptl_crystal_size_min", v)) size.d[2] = r.crystal_size[2] = static_cast<float>(v);
            r.exptl_crystal_size_min = size.d[2];
            size.keyword_SIZE = true;
        }
    }
}

void GET_H_M_FROM_CIF_FILE(int unit, std::string& symbol) {
    trace("GET_H_M_FROM_CIF_FILE");
    // Set first, so "?" is what the caller gets on every path that finds no symbol.
    symbol = "?";
    rt::rewind(unit);
    std::string line;
    for (;;) {
        auto status = rt::read_record(unit, line);
        if (!status.ok()) {
            // An absent symbol is reported only when details are wanted on the screen, whereas a
            // name without a value, further down, is always reported.
            if (details_on_screen)
                write_spaced_message(status.end_of_file() ? " ... No Hermann Mauguin space group in the import.cif file !!"
                                             : " ... Problem reading _symmetry_space_group_name_H-M in import.cif file !!");
            return;
        }
        std::string l = adjust_left(record(line));
        if (!starts_with(l, "_symmetry_space_group_name_H-M")) continue;
        auto tokens = free_format_tokens(l);
        if (tokens.size() < 2) {
            write_spaced_message(" ... Problem reading _symmetry_space_group_name_H-M in import.cif file !!");
            return;
        }
        std::string v = adjust_left(tokens[1]);
        symbol = trim_right(v.substr(0, 32));
        return;
    }
}

// Leaves the channel positioned so that the next read gives the first reflection row. The flag is
// raised only by a direction-cosine name that follows "_refln_F_squared_sigma" in the loop header.
void READ_LINES_BEFORE_HKL(int unit, bool& has_direction_cosines) {
    trace("READ_LINES_BEFORE_HKL");
    has_direction_cosines = false;
    rt::rewind(unit);
    int count = 0;
    std::string line;
    bool header = false;
    while (rt::read_record(unit, line).ok()) {
        ++count;
        if (line.substr(0, 128).compare(0, 22, "_refln_F_squared_sigma") == 0) {
            header = true;
            break;
        }
    }
    if (header) {
        while (rt::read_record(unit, line).ok()) {
            std::string l = trim_right(line.substr(0, 128));
            // The first line that is empty or does not begin with "_" ends the header. It has been
            // read but is not counted, as it belongs to the caller.
            if (l.empty() || l[0] != '_') break;
            ++count;
            if (l == "_refln_nonius_diffracted_cos_cstar" || l == "_nonius_refln_diffracted_cos_cstar")
                has_direction_cosines = true;
        }
    }
    rt::rewind(unit);
    for (int i = 0; i < count; ++i)
        if (!rt::read_record(unit, line).ok()) break;
}

}  // namespace tavrex
