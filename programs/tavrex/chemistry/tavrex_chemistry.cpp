/*
 * Turns the content keywords of a line into one shared record, chemical_content, and computes
 * densities, formula and weight from it. SFAC with UNIT and CONT give the atoms in the cell, while
 * CHEM gives the atoms in one formula; Z_unit converts between the two. Reading a keyword only
 * stores species and flags. run_content_steps then works in a fixed order: element numbers first,
 * then atomic densities, weight, crystal density and absorption, each step using what the earlier
 * ones stored. Loops run to species_count, because the species lists may be longer than the
 * current content.
 */
#include "tavrex/chemistry/tavrex_chemistry.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "text/string_utilities.h"
#include "tavrex/chemistry/tavrex_absorption.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/cif_output/tavrex_cif_writer.h"
#include "tavrex/chemistry/tavrex_element_table.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"

namespace tavrex {

namespace {

// A count of atoms or electrons as a whole number: beyond ten million (or not a number)
// the content is meaningless, and the sums of the species stay integers.
int whole_count(float v) {
    // a NaN or out-of-range float cast to int is undefined: a garbage count
    if (!(std::fabs(v) < 1.0e7f)) return std::isnan(v) ? 0 : (v < 0.0f ? -10000000 : 10000000);
    // The cast cuts toward zero and does not round: 7.9 becomes 7.
    return static_cast<int>(v);
}

// The match is exact and case-sensitive, so words must arrive in the spelling of the list.
bool is_one_of(const std::string& word, std::initializer_list<const char*> forms) {
    return std::any_of(forms.begin(), forms.end(), [&](const char* f) { return word == f; });
}

// Levels other than 2 and 3 write nothing, whatever the debug switches hold.
void trace(int level, const char* name) {
    if ((level == 2 && debug.debug_level_2) || (level == 3 && debug.debug_level_3)) write_debug_trace(level, name);
}


void read_error(const std::string& what) { write_read_error_line(what); }

// The first n numbers of a text read by free-format rules.
bool read_numbers(const std::string& text, int n, std::vector<float>& values) {
    // Words after the first n are ignored. On false, values may be partly filled, so callers use
    // it only after true.
    auto w = words_of(text);
    if (static_cast<int>(w.size()) < n) return false;  // fewer words than n would read past w
    values.assign(n, 0.0f);
    for (int i = 0; i < n; ++i)
        if (!read_real_word(w[i], values[i])) return false;
    return true;
}

// Pads on the left for the screen tables: "Fe" at width 8 gets six blanks in front. A text already
// as wide as the column is returned whole, not cut.
std::string right_adjusted(const std::string& text, std::size_t width) {
    std::string t = trim_right(text);
    return t.size() >= width ? t : std::string(width - t.size(), ' ') + t;
}

// Sets the number of species in use. The lists grow but never shrink, so entries past
// species_count can hold species of an earlier content and must not be read. An element number
// also stays from before until atomic_identification replaces it.
void resize_species(int n) {
    auto& c = chemical_content;
    c.species_count = n;
    for (auto* v : {&c.species_in_cell, &c.species_in_formula, &c.species_atomic_density})
        if (static_cast<int>(v->size()) < n) v->resize(n, 0.0f);
    if (static_cast<int>(c.species_symbol.size()) < n) c.species_symbol.resize(n);
    if (static_cast<int>(c.species_element.size()) < n) c.species_element.resize(n, 0);
}

// The three sources exclude each other: the keyword read last sets its own flag and clears the
// other two, which decides whether cell or formula counts are the given ones.
void set_content_flags(bool sfac, bool cont, bool chem) {
    auto& c = chemical_content;
    c.keyword_SFAC_UNIT = sfac;
    c.keyword_CONT = cont;
    c.keyword_CHEM = chem;
}

// Symbols come from the SFAC line and their counts in the cell from UNIT, matched by position. The
// counts and the flags are set only after n numbers have been read.
void identify_sfac(const std::string& line, const std::vector<std::string>& args) {
    auto& c = chemical_content;
    if (args.empty()) {
        write_argument_warning("0", "SFAC");
        return;
    }
    int n = std::min<int>(args.size(), max_species);
    resize_species(n);
    for (int i = 0; i < n; ++i) c.species_symbol[i] = odx::Upper_Case(args[i].substr(0, 6));
    write_screen_and_log("");
    write_screen_and_log("  > " + trim_right(line));
    std::vector<float> values;
    // At the keyboard the counts are typed after a prompt, without the word UNIT; in a keyword
    // file they must stand in the very next record.
    if (keyboard_mode) {
        write_screen_and_log("");
        write_screen_and_log("  > Enter UNIT values:  ");
        std::string buffer;
        read_input_line(buffer);
        if (!read_numbers(buffer, n, values)) {
            read_error("UNIT");
            return;
        }
    } else {
        // This read moves the keyword file past the UNIT record, and the text stays in the shared
        // sfac_unit_line after the return.
        sfac_unit_line.clear();
        const bool read = rt::read_record(keyword_file_unit, sfac_unit_line).ok();
        if (sfac_unit_line.size() > 256) sfac_unit_line.resize(256);
        std::string& unit_line = sfac_unit_line;
        // The line as the file holds it: UNIT in its first four columns.
        if (!read || unit_line.substr(0, 4) != "UNIT") {
            write_screen_and_log("  ! UNIT string is missing ! ");
            rt::stop_program(1);
        }
        // The check above proved that the line has at least four characters, so substr(4) cannot
        // throw; a bare UNIT gives an empty text and fails in read_numbers.
        if (!read_numbers(unit_line.substr(4), n, values)) {
            read_error("UNIT");
            return;
        }
        write_screen_and_log("  > " + trim_right(unit_line));
        write_screen_and_log("");
    }
    for (int i = 0; i < n; ++i) c.species_in_cell[i] = values[i];
    set_content_flags(true, false, false);
    // The text is built from the stored symbols and counts, so it has to follow the loop that
    // fills them.
    build_content_string();
}

// Reads symbol and count in pairs, the counts being atoms in the cell.
void identify_cont(const std::string& line, const std::vector<std::string>& args) {
    auto& c = chemical_content;
    if (args.empty()) {
        write_argument_warning("0", "CONT");
        return;
    }
    // Integer division drops an unpaired last word: "CONT Ca 4 F" gives one species, Ca with 4.
    int n = std::min<int>(args.size() / 2, max_species);
    resize_species(n);
    for (int i = 0; i < n; ++i) {
        float v = 0.0f;
        // The number is checked before its pair is stored, so a bad count never overwrites the
        // species at that place.
        if (!read_real_word(args[2 * i + 1], v)) {
            write_spaced_message(" ! Wrong format for CONT keyword !");
            return;
        }
        c.species_symbol[i] = odx::Upper_Case(args[2 * i].substr(0, 6));
        c.species_in_cell[i] = v;
    }
    write_screen_and_log("");
    write_screen_and_log("  > " + trim_right(line));
    set_content_flags(false, true, false);
    // The content text is here the keyword line itself, not a text made by build_content_string.
    c.content_text = trim_right(line);
}

// Stores the number of formula units in the cell. It may come before or after the content keyword,
// since either order ends with matching cell counts.
void identify_zunit(const std::vector<std::string>& args) {
    auto& c = chemical_content;
    if (args.empty()) {
        write_argument_warning("0", "ZUNIT");
        return;
    }
    float z = 0.0f;
    // Formula units divide the cell content: zero or less cannot be.
    if (!read_real_word(args[0], z) || z <= 0.0f) {
        read_error("Zunit");
        return;
    }
    c.Z_unit = z;
    write_screen_and_log("");
    write_screen_and_log("  > Z (num. of molecular unit): " + rt::format("(F5.1)", z));
    write_screen_and_log("");
    c.keyword_ZUNIT = true;
    // Only a formula makes the cell counts depend on Z: 6 C in the formula and Z = 4 give 24 in
    // the cell. With SFAC or CONT the cell counts were given and stay; molecular_weight divides
    // them by Z instead.
    if (c.keyword_CHEM)
        for (int i = 0; i < c.species_count; ++i) c.species_in_cell[i] = c.Z_unit * c.species_in_formula[i];
    c.Z_unit_int = whole_count(c.Z_unit);
    if (keyword_ACTA) write_CIF_file("ZUNIT");
}

void wrong_formula() {
    write_screen_and_log("   ... WRONG CHEMICAL FORMULA ...");
    write_screen_and_log("");
}

}  // namespace

// The minus sign counts as part of a number, so a formula word is split at '-' just as at a digit.
bool numeric_character(char ch) { return (ch >= '0' && ch <= '9') || ch == '.' || ch == '-'; }

// species_count is left alone too. With the three flags cleared, content_given is false and
// run_content_steps does not touch the old species.
void reset_chemical_content() {
    auto& c = chemical_content;
    set_content_flags(false, false, false);
    c.keyword_ZUNIT = false;
    c.content_text = c.molecular_formula = "?";
    c.formula_weight = c.crystal_density = 0.0f;
    c.electron_count = 0;
    c.Z_unit = 1.0f;
    c.Z_unit_int = 1;
}

// ZUNIT alone is no content: it names no species.
bool content_given() {
    const auto& c = chemical_content;
    return c.keyword_SFAC_UNIT || c.keyword_CONT || c.keyword_CHEM;
}

// Puts a blank wherever a number ends and a letter follows: "C12H22O11" becomes "C12 H22 O11" and
// count 3. Without a number between them symbols stay joined, so "CH4" remains one word. A leading
// digit, sign or point is refused, and formula and count then keep their values.
void INSERT_BLANK(std::string& formula, int& count) {
    trace(2, "INSERT_BLANK");
    std::string work = formula;
    std::string f = trim_right(formula);
    // d counts the numeric characters just passed; k counts the blanks already inserted, by which
    // positions in work run ahead of those in f.
    int k = 0, d = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        bool numeric = numeric_character(f[i]);
        if (i == 0 && numeric) {
            wrong_formula();
            return;
        }
        if (numeric) {
            ++d;
        } else if (d > 0) {
            // For "C12H22O11" the O is at i = 6 with k = 1, so the first 7 characters "C12 H22"
            // are kept and the rest is taken again from f.
            work = work.substr(0, i + k) + " " + f.substr(i);
            ++k;
            d = 0;
        }
    }
    formula = work;
    // k blanks separate k + 1 words.
    count = k + 1;
}

// Reads each word as a symbol with an optional number and derives the cell counts with Z. The CHEM
// flag is set only at the end, so a wrong word leaves the flags of the earlier content in force.
void DECODE_CHEM_STRING(std::string& formula, int& count) {
    trace(2, "DECODE_CHEM_STRING");
    auto& c = chemical_content;
    formula = trim_right(adjust_left(formula));
    if (formula.size() >= 2 && ((formula.front() == '"' && formula.back() == '"') ||
                                (formula.front() == '\'' && formula.back() == '\'')))
        formula = formula.substr(1, formula.size() - 2);
    // Only a formula written as a single word needs splitting; with several words the blanks
    // already part the species.
    if (count == 1) INSERT_BLANK(formula, count);
    auto words = words_of(formula);
    // The smallest of the three keeps the loop inside words, even if the caller's count is larger
    // than the words found, and inside the species limit.
    const int n = std::min<int>({count, static_cast<int>(words.size()), max_species});
    resize_species(n);
    for (int i = 0; i < n; ++i) {
        const std::string& w = words[i];
        if (numeric_character(w[0])) {
            wrong_formula();
            return;
        }
        // The number starts at the first numeric character: "C12" gives p = 1, symbol "C" and 12.
        // Without one, p equals the word's length and the count is 1, as for the O in "H2 O".
        auto p = std::find_if(w.begin(), w.end(), numeric_character) - w.begin();
        if (p < static_cast<long>(w.size())) {
            float v = 0.0f;
            if (!read_real_word(w.substr(p), v)) {
                wrong_formula();
                return;
            }
            c.species_symbol[i] = w.substr(0, std::min<long>(p, 6));
            c.species_in_formula[i] = v;
        } else {
            c.species_symbol[i] = w.substr(0, 6);
            c.species_in_formula[i] = 1.0f;
        }
    }
    // A formula without ZUNIT is taken as Z = 1 and Z counts as known from then on, so
    // run_content_steps also computes weight and crystal density. A Z given earlier is kept.
    if (!c.keyword_ZUNIT) {
        c.Z_unit = 1.0f;
        c.Z_unit_int = 1;
        c.keyword_ZUNIT = true;
    }
    for (int i = 0; i < n; ++i) c.species_in_cell[i] = c.Z_unit * c.species_in_formula[i];
    build_content_string();
    set_content_flags(false, false, true);
}

// Lists symbol and atoms in the cell for each species, the number in a field of 8 with 2 decimals.
// It has to be called again whenever species_in_cell changes, or content_text shows the old
// counts.
void build_content_string() {
    auto& c = chemical_content;
    std::string text;
    for (int i = 0; i < c.species_count; ++i)
        text = trim_right(text) + " " + trim_right(c.species_symbol[i]) + " " + rt::format("(F8.2)", c.species_in_cell[i]);
    c.content_text = text;
}

// The result tells only that the line was a content keyword; true is also returned when its
// arguments were missing or wrong and a message was written.
bool identify_content_keyword(const std::string& line) {
    std::string keyword = first_item(line, 32);
    // back() of an empty keyword is undefined: a crash
    if (!keyword.empty() && keyword.back() == '=') keyword.pop_back();
    keyword = trim_right(keyword);
    if (!is_one_of(keyword, {"SFAC", "CONT", "CHEM", "CHEM_FORM", "CHEMICAL_FORMULA", "Z", "ZUNIT", "Z_UNIT"}))
        return false;
    // The cut is counted from the start of the line, so the keyword must begin in its first
    // column. For "CHEM= C2 H6" the keyword is CHEM, the rest "= C2 H6", and the next step drops
    // the equals sign.
    std::string rest = line.size() > keyword.size() ? line.substr(keyword.size()) : std::string();
    rest = adjust_left(rest);
    if (!rest.empty() && rest[0] == '=') rest = adjust_left(rest.substr(1));
    auto args = words_of(rest);
    if (keyword == "SFAC") {
        identify_sfac(line, args);
    } else if (keyword == "CONT") {
        identify_cont(line, args);
    } else if (is_one_of(keyword, {"CHEM", "CHEM_FORM", "CHEMICAL_FORMULA"})) {
        if (args.empty())
            write_argument_warning("0", "CHEM");
        else {
            // A count of 1 tells DECODE_CHEM_STRING to insert the blanks itself.
            int count = get_number_of_fields(rest);
            DECODE_CHEM_STRING(rest, count);
        }
    } else {
        identify_zunit(args);
    }
    return true;
}

// Gives each species its entry in the element table, from which molecular_weight takes weight and
// Z; it therefore has to run first.
void atomic_identification() {
    trace(3, "atomic_identification");
    // The search compares with the table's symbols, so they must be filled before it; later calls
    // find them ready.
    fill_element_symbols_and_data();
    auto& c = chemical_content;
    for (int i = 0; i < c.species_count; ++i) {
        // element_number trims only on the right, so a leading blank would prevent a match.
        c.species_symbol[i] = adjust_left(c.species_symbol[i]);
        int k = element_number(c.species_symbol[i]);
        if (k == 0) {
            write_screen_and_log("");
            write_screen_and_log("   !!! " + trim_right(c.species_symbol[i]) + ": incorrect atomic symbol !!");
            // Identification stops here: this species and the following ones keep the
            // element numbers they held.
            return;
        }
        c.species_element[i] = k;
    }
}

// The cell volume is in A3 and must be above zero, which run_content_steps checks before the call.
void atomic_density_calculation() {
    trace(2, "atomic_density_calculation");
    auto& c = chemical_content;
    const float V = cell_state.cell_volume;
    if (screen_output)
        for (const char* l : {" ", "          Atomic density ", "          --------------", " ",
                              "    Atom     nb atoms/cm3 E22", ""})
            write_screen_and_log(l);
    float total = 0.0f;
    for (int i = 0; i < c.species_count; ++i) {
        // 1 cm3 is 1.0E24 A3: 4 atoms in 100 A3 give 4.0E22 atoms/cm3. That full value is stored,
        // and the screen shows it divided by 1.0E22, here 4.00.
        c.species_atomic_density[i] = c.species_in_cell[i] / V * 1.0E24f;
        total += c.species_atomic_density[i];
        if (screen_output)
            write_screen_and_log(right_adjusted(c.species_symbol[i], 8) + std::string(10, ' ') +
                                 rt::format("(F9.2)", c.species_atomic_density[i] / 1.0E22f));
    }
    if (screen_output) {
        write_screen_and_log("");
        write_screen_and_log("     " + std::string("           => Atomic density = ") + rt::format("(F9.2)", total / 1.0E22f) +
                             " E22 atoms/cm3");
        write_screen_and_log("");
    }
}

// Works per formula unit: it takes or derives the formula counts, builds the formula text piece by
// piece, then sums weight and electrons. The results are stored whether or not anything is shown
// on the screen.
void molecular_weight() {
    trace(2, "molecular_weight");
    auto& c = chemical_content;
    const bool show = screen_output && details_on_screen;
    if (show)
        for (const char* l : {" ", "          Molecular features ", "          ------------------"})
            write_screen_and_log(l);
    const int n = c.species_count;
    std::vector<std::string> piece(n, "?");
    std::vector<float> atomic_percent(n, 0.0f), weight_percent(n, 0.0f);
    for (int i = 0; i < n; ++i) {
        std::string& sym = c.species_symbol[i];
        std::string t = trim_right(sym);
        // Symbols were stored in capitals by SFAC and CONT; the second letter is lowered here, so
        // CL is written Cl in the formula and the table.
        if (t.size() == 2) {
            t[1] = odx::Lower_Case(t.substr(1, 1))[0];
            sym = t + sym.substr(std::min<std::size_t>(2, sym.size()));
        }
        float s = c.species_in_formula[i];
        // Without a given formula the counts follow from the cell: 24 C with Z = 4 give 6.
        if (!c.formula_given()) {
            s = c.species_in_cell[i] / c.Z_unit;
            c.species_in_formula[i] = s;
        }
        int whole = static_cast<int>(s);
        // The number of digits sets the field width: 6 is written with I1, 12 with I2 and 12.5
        // with F6.2. From 1000 on the width is 0 and the piece stays "?".
        int iw = whole < 10 ? 1 : whole < 100 ? 2 : whole < 1000 ? 3 : 0;
        if (iw == 0) continue;
        std::string number = std::fabs(whole - s) < 0.01f
                                 ? rt::format("(I" + std::to_string(iw) + ")", whole)
                                 : rt::format("(F" + std::to_string(iw + 4) + ".2)", s);
        // A negative count can overflow its field (-2 in I1): the asterisks would stand in
        // the formula of the CIF and solution files, so that piece stays unknown.
        if (number.find('*') == std::string::npos) piece[i] = t + number;
    }
    auto weight_of = [&](int i) {
        int k = c.species_element[i];
        // element(0) would read before the start of element_data_table
        return k > 0 ? element(k).atomic_weight : 0.0f;
    };
    auto z_of = [&](int i) {
        int k = c.species_element[i];
        return k > 0 ? element(k).Z : 0;  // element(0) would read before the start of element_data_table
    };
    if (n >= 1) {
        float weight = 0.0f, atoms = 0.0f;
        int electrons = 0;
        // non_H_count is summed up in the loop, so it must start from zero at each call.
        c.non_H_count = 0;
        for (int i = 0; i < n; ++i) {
            float s = c.species_in_formula[i];
            weight += s * weight_of(i);
            atoms += s;
            // Each species is cut to a whole number before it is added: 1.5 N give 10.5 electrons
            // and count as 10.
            electrons += whole_count(s * static_cast<float>(z_of(i)));
            // This count is for the whole cell, unlike the sums above it. Only the symbol H is
            // left out; D is counted.
            if (trim_right(c.species_symbol[i]) != "H") c.non_H_count += whole_count(static_cast<float>(c.Z_unit_int) * s);
        }
        c.formula_weight = weight;
        c.electron_count = electrons;
        // A second loop is needed because the percentages divide by the finished totals. For H2 O
        // the weight is 18.015, so H has 66.67 atomic % and 11.19 weight %.
        for (int i = 0; i < n; ++i) {
            float s = c.species_in_formula[i];
            // an empty formula would print NaN weight percentages
            weight_percent[i] = weight > 0.0f ? 100.0f * s * weight_of(i) / weight : 0.0f;
            // an empty formula would print NaN atomic percentages
            atomic_percent[i] = atoms > 0.0f ? 100.0f * s / atoms : 0.0f;
        }
        std::string formula;
        for (int i = 0; i < n; ++i) formula += " " + trim_right(piece[i]);
        c.molecular_formula = formula.substr(0, 64);
    } else {
        c.formula_weight = 0.0f;
        c.electron_count = 0;
    }
    if (show) {
    write_screen_and_log("");
    write_screen_and_log("   >> Molecular formula: " + trim_right(c.molecular_formula));
    write_screen_and_log("");
    write_screen_and_log("   >> Molecular weight: " + rt::format("(F8.2)", c.formula_weight));
    write_screen_and_log("");
    write_screen_and_log("   >> Total number of electrons in the molecule: " + rt::format("(I6)", c.electron_count));
    write_screen_and_log("");
    write_screen_and_log("    Atom       Z      Atomic weight    Stoechiometry        % atomic        % weight");
    write_screen_and_log("");
    for (int i = 0; i < n; ++i)
        write_screen_and_log(right_adjusted(c.species_symbol[i], 8) + "    " + rt::format("(I4)", z_of(i)) +
                             std::string(11, ' ') + rt::format("(F8.4)", weight_of(i)) + std::string(11, ' ') +
                             rt::format("(F6.2)", c.species_in_formula[i]) + std::string(10, ' ') +
                             rt::format("(F6.2)", atomic_percent[i]) + std::string(10, ' ') +
                             rt::format("(F6.2)", weight_percent[i]));
    }
    if (keyword_ACTA) {
        write_CIF_file("CHEMICAL_INFORMATION");
        write_CIF_file("CHEMICAL_2");
    }
}

// Needs the formula weight and non_H_count that molecular_weight has stored.
void density_calculation() {
    trace(2, "density_calculation");
    auto& c = chemical_content;
    const float V = cell_state.cell_volume;
    // 0.6022 is Avogadro's number times 1.0E-24 cm3 per A3. Four units of weight 58.44 in 179.4 A3
    // give 233.76 / 108.03 = 2.164 g/cm3.
    c.crystal_density = c.Z_unit_int * c.formula_weight / (0.6022f * V);
    // The CIF item is set even when the screen output is off, and before the CIF writing at the
    // end.
    CIF_item.exptl_crystal_density_diffrn = adjust_left(rt::format("(F9.3)", c.crystal_density));
    if (screen_output && details_on_screen) {
    write_screen_and_log("");
    write_screen_and_log("    >> Density (g/cm3)                      = " + rt::format("(F9.3)", c.crystal_density));
    write_screen_and_log("");
    // With hydrogen alone, or no atoms counted, the mean volume would divide by zero.
    if (c.non_H_count != 0) {
        write_screen_and_log("    >> Number of no H atom in the unit cell = " + rt::format("(I6)", c.non_H_count));
        write_screen_and_log("    >> Mean no H atomic volume (A3)         = " +
                             rt::format("(F9.3)", V / static_cast<float>(c.non_H_count)));
        write_screen_and_log("");
    }
    }
    if (keyword_ACTA) write_CIF_file("CRYSTAL_DENSITY");
}

// Needs a cell volume and a formula weight above zero, since the weight is a divisor.
void estimate_Z_unit() {
    trace(2, "estimate_Z_unit");
    auto& c = chemical_content;
    const float q = 0.90345f * cell_state.cell_volume / c.formula_weight;
    // Adding 0.5 before rounding moves a fraction up: 1000 A3 and weight 250 give q = 3.61, then
    // 4.11 and Z = 4. A small positive q still gives 1, so Z does not become zero.
    c.Z_unit = std::round(q + 0.5f);
    for (int i = 0; i < c.species_count; ++i) c.species_in_cell[i] = c.species_in_formula[i] * c.Z_unit;
    build_content_string();
    // Marks the formula as the given content, so a later ZUNIT recomputes the cell counts from it.
    c.keyword_CHEM = true;
}

void run_content_steps() {
    if (!content_given()) return;
    // A zero volume counts as an unknown cell, because the densities divide by it.
    const bool cell_known = cell_state.keyword_CELL && cell_state.cell_volume > 0.0f;
    const bool z_known = chemical_content.keyword_ZUNIT;
    // The element numbers must be there before the weight, and the weight before the crystal
    // density. Absorption comes last and needs only the cell to be known here, not Z.
    atomic_identification();
    if (cell_known) atomic_density_calculation();
    if (z_known) molecular_weight();
    if (cell_known) {
        if (z_known) density_calculation();
        absorption_calculation();
    }
}

}  // namespace tavrex
