// Reader of the .stkd input file: the section finder, the top-level reader and the
// readers of the INSTRUMENTAL, STRUCTURAL, LAYER, STACKING, TRANSITIONS, CALCULATION and
// EXPERIMENTAL sections.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <type_traits>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "cell/cell_type.h"
#include "patterns/pattern_data_checks.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/symmetry_operators.h"
#include "stackfold/engine_model.h"
#include "stackfold/stkd_model.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace stackfold {
namespace {

// The values index header_words and section_line, and their order is the order of the sections in
// the file. section_end relies on it when it takes s + 1 as the next header, so a new section must
// be entered at the same place in both lists.
enum Section { TITLE, INSTRUMENTAL, STRUCTURAL, LAYER, STACKING, TRANSITIONS, CALCULATION, EXPERIMENTAL };
// Compared in upper case with the start of a line, so LAYER also matches a header such as "Layer
// 1".
constexpr const char* header_words[8] = {"TITLE", "INSTRUMENTAL", "STRUCTURAL", "LAYER",
                                         "STACKING", "TRANSITIONS", "CALCULATION", "EXPERIMENTAL"};
constexpr double pi_value = 3.141592653589793;

// The line without its leading blanks, as a text of its own.
std::string left_adjust(std::string_view s) { return std::string(odx::ftext::skip_blanks(s)); }
// True for a blank line and for one that starts with an exclamation mark or an opening brace. Only
// the first character is looked at, so the text must come in left-adjusted.
bool is_comment(const std::string& adjusted) {
    return odx::ftext::adjustl(adjusted).empty() || adjusted[0] == '!' || adjusted[0] == '{';
}
bool contains(const std::string& s, const std::string& w) { return s.find(w) != std::string::npos; }
bool begins(const std::string& s, const std::string& w) { return s.rfind(w, 0) == 0; }

// The line last taken from the file: a refusal names it. Past the end of a cut file it is
// the last line there is.
int current_line = 0;

// The line (1-based) of the file, empty past its end.
std::string raw_line(int i) {
    current_line = std::clamp(i, 0, n_file_lines);
    if (i < 1 || i > n_file_lines) return std::string();
    return file_lines[std::size_t(i - 1)];
}

// One keyword line in three forms. Numbers and option words are taken from rest, where case does
// not matter, while names of files come from raw, since upper case would change them.
struct Keyword_Line {
    std::string key;   // at most 25 characters
    std::string rest;  // upper case, left-adjusted
    std::string raw;   // rest of the line as written, left-adjusted
};

// The keyword and arguments of line i; false for a comment line.
bool keyword_line(int i, Keyword_Line& kl) {
    const std::string adj = left_adjust(raw_line(i));
    if (is_comment(adj)) return false;
    const std::string up = odx::Upper_Case(adj);
    // The keyword ends at the first blank. "Wavelength 1.5406" gives the key WAVELENGTH and the
    // rest 1.5406; a keyword standing alone leaves rest and raw empty.
    const auto b = up.find(' ');
    kl.key = (b == std::string::npos ? up : up.substr(0, b)).substr(0, 25);
    kl.rest = b == std::string::npos ? std::string() : left_adjust(up.substr(b + 1));
    kl.raw = b == std::string::npos ? std::string() : left_adjust(adj.substr(b + 1));
    return true;
}

// Records a failure for Read_Stacking_File to print. The message is cut or padded to exactly 120
// characters, and the line is the one last fetched by raw_line, so call this before fetching
// another. A status of -1 tells the top-level reader that the reason is in error_message and not
// just on the console.
void fail_with(const std::string& message, bool& ok) {
    error_status = -1;
    error_message = message.substr(0, 120);
    error_message.resize(120, ' ');
    error_line = current_line;
    ok = false;
}

// An item the section needs is missing: the failure applies to the section as a whole.
void fail_missing(const std::string& message, bool& ok) {
    // The order matters: fail_with stores the current line, which is then cleared to 0, the mark
    // for a failure that belongs to no single line.
    fail_with(message, ok);
    error_line = 0;
}

void note_damaged_value() {
    // The first damaged value wins, so later ones do not hide it. The line is raised to at least 1
    // because 0 means that no damaged value was found.
    if (damaged_value_line == 0) damaged_value_line = std::max(current_line, 1);
}

template <class T>
bool value_taken(const T& v) {
    // Reals go through the pattern value check. Integers and texts have no such damaged state and
    // pass.
    if constexpr (std::is_floating_point_v<T>) return odx::Check_Pattern_Value(double(v)) == odx::Pattern_Data_Fault::none;
    else return true;
}

// A word that reads as a number but is none a real holds (NaN, Infinity, 1e39).
bool damaged_number(const std::string& word) {
    // The exponent letter d is turned into e, since strtod does not know it: 1d39 becomes 1e39,
    // which is above the largest float and counts as damaged. The word must be used up to its end,
    // so a name that merely starts with digits is not a number.
    std::string w = word;
    for (char& c : w)
        if (c == 'd' || c == 'D') c = 'e';
    char* end = nullptr;
    const double v = std::strtod(w.c_str(), &end);
    // The comparison is negated on purpose. NaN fails every comparison, so asking whether the
    // value is within range and inverting the answer catches NaN along with infinity and too large
    // values.
    return end != w.c_str() && *end == '\0' && !(std::fabs(v) <= std::numeric_limits<float>::max());
}

std::vector<std::string> free_format_words(const std::string& text);

// A list-directed read of the values of a line. A value that is not a number, is infinite
// or too large is damaged: the read fails and the line is noted, so that the file is refused
// there even where the section would take a default for an unreadable value.
template <class... A>
bool read_list(const std::string& text, A&... a) {
    // After a successful read the values are already in the caller's variables, even when one of
    // them is damaged and false is returned. What keeps such a value from being used is
    // damaged_value_line, which Read_Stacking_File tests after each section.
    if (rt::read_list_from(text, a...).ok()) {
        if ((value_taken(a) && ...)) return true;
        note_damaged_value();
        return false;
    }
    // Words are paired with the arguments by position, and only those meant for a real are tested.
    // A file called "nan" in a text position is thus left alone, while the same word in place of a
    // scale factor marks the line. Words beyond the arguments are not looked at.
    constexpr bool real[] = {std::is_floating_point_v<A>...};
    const std::vector<std::string> words = free_format_words(text);
    for (std::size_t k = 0; k < words.size() && k < sizeof...(A); ++k) {
        if (real[k] && damaged_number(words[k])) {
            note_damaged_value();
            break;
        }
    }
    return false;
}

// A real, or a fraction p/q, from a word; the string module's error flag on failure.
void Read_Real_Or_Fraction(const std::string& word, float& value) {
    // The value is written only at the end of a successful read, so on failure the caller keeps
    // what it had and learns of the error from String_Error_Flag. "1/3" gives 0.333333 and "-1/4"
    // gives -0.25.
    const auto p = word.find('/');
    if (p == std::string::npos) {
        float v = 0.0f;
        if (!read_list(word, v)) {
            odx::Set_String_Error(" Error reading a real number! ");
            return;
        }
        value = v;
        return;
    }
    float num = 0.0f, den = 0.0f;
    if (!read_list(word.substr(0, p), num)) {
        odx::Set_String_Error(" Error reading the numerator of a fraction! -> " + word.substr(0, p));
        return;
    }
    if (!read_list(word.substr(p + 1), den) || den == 0.0f) {
        // A zero denominator is refused like an unreadable one.
        odx::Set_String_Error(" Error reading the denominator of a fraction! -> " +
                              odx::ftext::adjustl(word.substr(p + 1)));
        return;
    }
    // Two readable numbers can still give a quotient that no float holds: 1e30/1e-30 overflows to
    // infinity. It is noted as damaged like an infinity written in the file.
    if (!value_taken(num / den)) {
        note_damaged_value();
        odx::Set_String_Error(" Error reading a real number! ");
        return;
    }
    value = num / den;
}

std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> dire(30);
    int count = 0;
    odx::Split_Words(text, dire, count, 20);
    // The list is cut to the number of words found, so callers can test its size for missing
    // items. A negative count is taken as no words.
    dire.resize(std::size_t(std::max(count, 0)));
    return dire;
}

// The values of a free-format line (blanks and commas separate).
std::vector<std::string> free_format_words(const std::string& text) {
    std::vector<std::string> words;
    std::string w;
    // The blank added at the end closes the last word, which would otherwise be lost. Empty words
    // are dropped, so "3, 1,,2" gives 3, 1 and 2, and a doubled comma does not stand for a skipped
    // value.
    for (const char c : text + " ") {
        if (c == ' ' || c == ',' || c == '\t') {
            if (!w.empty()) words.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    return words;
}

int section_end(int s) {
    // The section runs to the line before the next header, or to the end of the file.
    if (s == CALCULATION) return section_line[EXPERIMENTAL] > section_line[CALCULATION] ? section_line[EXPERIMENTAL] - 1 : n_file_lines;
    if (s == EXPERIMENTAL) return n_file_lines;
    return section_line[std::size_t(s + 1)] - 1;
}

}  // namespace

// Puts the tables back to empty before a file is read. The arrays have fixed sizes, so nothing is
// allocated. Readers depend on the zeros: pairs, atoms and sequence entries that the file does not
// mention keep them. Scalars not named here are left for the section readers to set.
void Allocate_Stacking_Model() {
    Stacking_Model_Type& m = Stacking_Model;
    for (auto& layer : m.atom_label) layer.fill(std::string());
    m.layer_symmetry.fill(0);
    m.unique_layer_of.fill(0);
    m.unique_layer_atoms.fill(0);
    for (auto& a : m.atom_number) a.fill(0);
    m.layer_sequence.fill(0);
    m.refined_numbers.fill(0);
    m.refined_multipliers.fill(0.0f);
    m.refined_values.fill(0.0f);
    m.parameter_vector.fill(0.0f);
    for (auto& l : m.atom_xyz) l.fill({0.0f, 0.0f, 0.0f});
    for (auto& r : m.r_vector) r.fill({0.0f, 0.0f, 0.0f});
    for (auto* t : {&m.atom_biso, &m.atom_occ}) for (auto& r : *t) r.fill(0.0f);
    for (auto* t : {&m.alpha, &m.fw11, &m.fw22, &m.fw33, &m.fw12, &m.fw23, &m.fw13}) for (auto& r : *t) r.fill(0.0f);
    m.cheb_coeff.fill(0.0f);
    m.bgr_pattern_scale.fill(0.0f);
    m.bgr_pattern_file.fill(std::string());
    m.bgr_hkl_file.fill(std::string());
    m.trim_origin = m.finite_width = m.recursive = m.explicit_ = m.infinite = false;
    // This is the capacity of the atom tables. Read_Layer_Sections replaces it with the largest
    // number of atoms that a layer really has.
    m.max_layer_atoms = 200;
}

// Looks for one header at a time, in the order of header_words, and moves on to the next word once
// it is found. A header that is missing therefore stops the search for those after it, and further
// LAYER lines after the first do not count as headers but belong to the LAYER section.
void Find_Stkd_Sections() {
    int next = 0;
    for (int i = 1; i <= n_file_lines && next < 8; ++i) {
        const std::string up = odx::Upper_Case(left_adjust(raw_line(i)));
        if (begins(up, header_words[next])) {
            section_line[std::size_t(next)] = i;
            if (next == LAYER) n_layer_sections = 1;
            ++next;
        }
    }
}

// Reads the whole file into file_lines, finds the headers, runs the section readers in file order
// and then turns the refinement codes into parameter numbers. It stops at the first section that
// fails, with ok false and error_line set where a line can be named. The experimental section is
// read only when run_mode is not 0.
void Read_Stacking_File(const std::string& file_name, bool& ok) {
    ok = true;
    Allocate_Stacking_Model();
    // Codes and parameter numbers start at 0, which means not refined. Optional lines make this
    // necessary: a pair without an FW line keeps zero codes for its six factors, where codes left
    // from an earlier file would free them.
    global_param_numbers.fill(0);
    global_codes.fill(0.0f);
    for (auto& a : atom_param_numbers) a.fill(0);
    for (auto& a : atom_codes) a.fill(0.0f);
    for (auto& a : transition_param_numbers) a.fill(0);
    for (auto& a : transition_codes) a.fill(0.0f);
    error_status = 0;
    error_line = 0;
    damaged_value_line = 0;
    current_line = 0;
    const std::string name = odx::ftext::adjustl(file_name);
    if (!rt::file_exists(name)) {
        fail_with("ERROR :  The file " + name + " doesn't exist", ok);
        return;
    }
    std::ifstream in(name);
    file_lines.clear();
    std::string line;
    while (std::getline(in, line)) {
        // A file with CR LF line ends leaves the CR on each line, where it would become part of
        // the last word. Lines are then cut to 132 characters, so text beyond that column is not
        // read.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        file_lines.push_back(line.substr(0, 132));
    }
    // The count must be set before the sections are searched, because raw_line returns an empty
    // text for any line beyond it.
    n_file_lines = int(file_lines.size());
    if (n_file_lines == 0) {
        fail_with("ERROR :  The file " + name + " contains nothing", ok);
        return;
    }
    Find_Stkd_Sections();
    // Each line of the section that is not a comment replaces the title, so the last one stays.
    for (int i = section_line[TITLE] + 1; i <= section_line[INSTRUMENTAL] - 1; ++i) {
        const std::string adj = left_adjust(raw_line(i));
        if (!is_comment(adj)) Stacking_Model.title = odx::ftext::adjustl(adj);
    }
    using Reader = void (*)(bool&);
    // The order is a dependency as well as the file's order. The layer reader needs the number of
    // layer types from the structural section, the transitions reader needs the layer count, and
    // run_mode, which decides about the last reader, comes from the calculation section.
    const Reader readers[] = {Read_Instrumental_Section, Read_Structural_Section, Read_Layer_Sections,
                              Read_Stacking_Section,     Read_Transitions_Section, Read_Calculation_Section,
                              Read_Experimental_Section};
    for (int r = 0; r < 7; ++r) {
        // Run mode 0 is the simulation, which has no observed pattern to read, so a file for it
        // can do without an EXPERIMENTAL section.
        if (r == 6 && run_mode == 0) break;
        // Each reader starts from true, as several of them only ever set the flag to false.
        bool sok = true;
        readers[r](sok);
        if (damaged_value_line > 0) {
            // Refused at the line of the value, also where the section would go on; the
            // section's own reason first.
            if (!sok && error_status != 0) rt::write(6, "(a)", " => " + odx::ftext::adjustl(error_message));
            error_status = -1;
            error_line = damaged_value_line;
            error_message = std::string(odx::Pattern_Fault_Text(odx::Pattern_Data_Fault::value));
            ok = false;
            return;
        }
        if (!sok) {
            rt::write(6, "(a)", " => " + odx::ftext::adjustl(error_message));
            // Some readers tell their reason on the console alone: the caller names the line
            // and ends the run abnormally.
            if (error_status == 0) error_line = current_line;
            ok = false;
            return;
        }
    }
    // A code combines a parameter number and a multiplier: 21 is parameter 2 with multiplier 1,
    // and -21 the same with multiplier -1. The highest number is checked here, before it goes on
    // to the numbering of the free codes.
    int n = Split_Refinement_Codes();
    if (n > 32767) {
        error_status = -1;
        error_line = 0;
        error_message = "ERROR: a refinement code asks for a parameter number beyond 32767";
        ok = false;
        return;
    }
    // n is passed by reference and may come back changed, so the limit of 300 is tested after this
    // call and before the list is built.
    Number_Free_Codes(n);
    // The list holds 300 parameters and 300 refined values: a longer one is refused, as a
    // value left out of it would not move with its parameter.
    if (n > int(Stacking_Model.parameter_vector.size())) {
        return fail_missing("ERROR: more than 300 refined parameters in the model", ok);
    }
    Build_Refined_Parameter_List(n);
    if (n_refined_entries > int(Stacking_Model.refined_numbers.size())) {
        // The count is cleared so that a list too long for the tables is not used by a later step.
        n_refined_entries = 0;
        return fail_missing("ERROR: more than 300 refined values in the model", ok);
    }
    Stacking_Model.n_refined = n_refined_entries;
    // Run mode 4 is set by the LMA keyword. The starting values and refinement marks are copied
    // into the least-squares state, which Read_Instrumental_Section emptied at the start of this
    // read.
    if (run_mode == 4) {
        if (Stacking_Model.n_refined == 0) rt::write(6, "(a)", " => WARNING: No parameters are being refined!");
        n_free_parameters = n;
        lsq_conditions.nfree = n;
        for (int j = 0; j < n; ++j) lsq_state.value[std::size_t(j)] = Stacking_Model.parameter_vector[std::size_t(j)];
        for (int k = 0; k < Stacking_Model.n_refined; ++k) {
            // Parameter numbers start at 1 and the array at 0. Several refined values may share
            // one parameter; the mark is then simply set again.
            lsq_state.refine_code[std::size_t(Stacking_Model.refined_numbers[std::size_t(k)] - 1)] = 1;
        }
        lsq_state.npar = n;
    }
}

// Reads the radiation, wavelength, aberrations and peak profile. Each refinable value is stored
// twice, in the model and in global_values, where its index is also that of its code in
// global_codes. Radiation, wavelength and profile are required, aberrations are not.
void Read_Instrumental_Section(bool& ok) {
    Stacking_Model_Type& m = Stacking_Model;
    // The refinement list and the least-squares state are emptied here, as this is the first
    // section reader to run.
    n_refined_entries = 0;
    lsq_state = odx::LSQ_State_Type{};
    bool radiation_given = false, wavelength_given = false, broadening_given = false;
    const int last = section_line[STRUCTURAL] - 1;
    for (int i = section_line[INSTRUMENTAL] + 1; i <= last; ++i) {
        Keyword_Line kl;
        if (!keyword_line(i, kl)) continue;
        if (kl.key == "RADIATION") {
            if (contains(kl.rest, "X-RAY")) m.radiation = 0;
            else if (contains(kl.rest, "NEUTRON")) m.radiation = 1;
            else if (contains(kl.rest, "ELECTRON")) m.radiation = 2;
            else return fail_with("ERROR reading radiation type", ok);
            radiation_given = true;
        } else if (kl.key == "WAVELENGTH") {
            float a = 0.0f, b = 0.0f, c = 0.0f;
            // The longest form is tried first, since a shorter read would also succeed on it and
            // lose the rest. Three numbers are two wavelengths and their ratio. Two numbers are
            // refused, because a second wavelength needs a ratio. One number sets the first
            // wavelength alone.
            if (read_list(kl.rest, a, b, c)) {
                m.lambda1 = a;
                m.lambda2 = b;
                m.ratio = c;
            } else if (read_list(kl.rest, a, b)) {
                return fail_with("ERROR reading ratio", ok);
            } else if (read_list(kl.rest, a)) {
                m.lambda1 = a;
            } else {
                return fail_with("ERROR reading wavelength instruction", ok);
            }
            // A wavelength is a positive length.
            if (!(m.lambda1 > 0.0f)) return fail_with("ERROR reading wavelength instruction", ok);
            wavelength_given = true;
        } else if (kl.key == "ABERRATIONS") {
            const bool r = read_list(kl.rest, m.zero_shift, m.sycos, m.sysin);
            // The index in global_values is fixed for each quantity: 0 is the scale factor, 1 to 3
            // the aberrations, 4 to 9 the profile, 10 to 13 the cell, 14 and 15 the layer widths,
            // 16 the number of layers, and the background follows from 17.
            global_values[1] = m.zero_shift;
            global_values[2] = m.sycos;
            global_values[3] = m.sysin;
            if (!r) return fail_with("ERROR reading instrumental aberrations", ok);
            if (std::abs(m.zero_shift) + std::abs(m.sycos) + std::abs(m.sysin) > 1.0e-4f) aberrations_active = true;
            // The codes stand on the very next line, with no comment in between. Advancing i here
            // also keeps the main loop from taking that line for a keyword.
            ++i;
            if (!read_list(raw_line(i), global_codes[1], global_codes[2], global_codes[3])) {
                return fail_with("ERROR reading the refinement codes of the instrumental aberrations", ok);
            }
            // Aberrations count as active when they are refined, even from zero: values 0 0 0 with
            // codes 11 0 0 switch them on.
            if (std::abs(global_codes[1]) + std::abs(global_codes[2]) + std::abs(global_codes[3]) > 0.1f) aberrations_active = true;
        } else if (kl.key == "PSEUDO-VOIGT" || kl.key == "GAUSSIAN" || kl.key == "LORENTZIAN") {
            bool r;
            int kind;
            if (kl.key == "PSEUDO-VOIGT") {
                r = read_list(kl.rest, m.pv_u, m.pv_v, m.pv_w, m.pv_x, m.pv_dg, m.pv_dl);
                kind = 3;
            } else if (kl.key == "GAUSSIAN") {
                // u, v, w, x and the size, as the writer puts them and the codes line counts them
                r = read_list(kl.rest, m.pv_u, m.pv_v, m.pv_w, m.pv_x, m.pv_dg);
                // A Gaussian line gives only one of the two sizes. The other is set to 100000 and
                // its code is not read, so it stays at 0 and is not refined. The Lorentzian case
                // below does the same with the roles exchanged.
                m.pv_dl = 100000.0f;
                kind = 4;
            } else {
                r = read_list(kl.rest, m.pv_u, m.pv_v, m.pv_w, m.pv_x, m.pv_dl);
                m.pv_dg = 100000.0f;
                kind = 5;
            }
            m.broadening = kind;
            const float vals[6] = {m.pv_u, m.pv_v, m.pv_w, m.pv_x, m.pv_dg, m.pv_dl};
            // The six profile values fill indexes 4 to 9 whatever the profile kind, so an index
            // means the same quantity in all three.
            for (int e = 0; e < 6; ++e) global_values[std::size_t(4 + e)] = vals[e];
            if (!r) {
                return fail_with(kind == 3 ? "ERROR reading Pseudo-Voigt instruction"
                                           : "ERROR reading Gaussian/Lorentzian instruction", ok);
            }
            if (contains(kl.rest, "TRIM")) m.trim_origin = true;
            ++i;
            bool cr;
            const std::string codes = raw_line(i);
            // The codes line has as many codes as the profile line has values. The fifth code
            // belongs to pv_dg at index 8 for a Gaussian but to pv_dl at index 9 for a Lorentzian.
            if (kind == 3) {
                cr = read_list(codes, global_codes[4], global_codes[5], global_codes[6], global_codes[7], global_codes[8], global_codes[9]);
            } else if (kind == 4) {
                cr = read_list(codes, global_codes[4], global_codes[5], global_codes[6], global_codes[7], global_codes[8]);
            } else {
                cr = read_list(codes, global_codes[4], global_codes[5], global_codes[6], global_codes[7], global_codes[9]);
            }
            if (!cr) {
                return fail_with(kind == 3 ? "ERROR reading the refinement codes of the Pseudo-Voigt instruction"
                                           : "ERROR reading the refinement codes of the Gaussian/Lorentzian instruction", ok);
            }
            broadening_given = true;
        }
    }
    // Three separate flags are needed because the keywords may come in any order and are known to
    // be missing only once the section has ended.
    if (!(radiation_given && wavelength_given && broadening_given)) {
        fail_missing("ERROR: Radiation type, wavelength or UVW parameters missing!", ok);
    }
}

// Reads the cell, Laue symmetry, number of layer types and layer width, all four required, and the
// optional viewer commands, space group and average cell. An unknown keyword gives a warning and
// reading goes on.
void Read_Structural_Section(bool& ok) {
    Stacking_Model_Type& m = Stacking_Model;
    n_kvs_commands = 0;
    kvs_commands.clear();
    m.finite_width = false;
    bool cell = false, symm = false, nlayers = false, width = false;
    const int last = section_line[LAYER] - 1;
    for (int i = section_line[STRUCTURAL] + 1; i <= last; ++i) {
        Keyword_Line kl;
        if (!keyword_line(i, kl)) continue;
        if (kl.key == "CELL") {
            float gamma = 0.0f;
            const bool r = read_list(kl.rest, m.cell_a, m.cell_b, m.cell_c, gamma);
            global_values[10] = m.cell_a;
            global_values[11] = m.cell_b;
            global_values[12] = m.cell_c;
            global_values[13] = gamma;
            if (!r) return fail_with("ERROR reading cell parameters", ok);
            // Edges are positive lengths, gamma an angle of a cell.
            if (!(m.cell_a > 0.0f && m.cell_b > 0.0f && m.cell_c > 0.0f && gamma > 0.0f && gamma < 180.0f)) {
                return fail_with("ERROR reading cell parameters", ok);
            }
            // The model holds gamma in radians while global_values keeps the degrees of the file:
            // 120 becomes about 2.0944 here and stays 120 at index 13. Keep the two units apart
            // when copying between them.
            m.cell_gamma = float(gamma * (pi_value / 180.0));
            ++i;
            if (!read_list(raw_line(i), global_codes[10], global_codes[11], global_codes[12], global_codes[13])) {
                return fail_with("ERROR reading the refinement codes of the cell parameters", ok);
            }
            cell = true;
        } else if (kl.key == "SYMM") {
            if (kl.rest.empty()) return fail_with("ERROR reading the SYMM instruction", ok);
            // The symbol may be followed by a tolerance in percent. "SYMM 6/MMM 5" gives Laue code
            // 10 and a tolerance of 0.05. Without a readable number the percentage is 1, so the
            // tolerance is 0.01.
            const auto b = kl.rest.find(' ');
            const std::string symbol = b == std::string::npos ? kl.rest : kl.rest.substr(0, b);
            m.laue_symbol = symbol;
            float percent = 1.0f;
            if (b == std::string::npos || !read_list(kl.rest.substr(b), percent)) percent = 1.0f;
            m.symm_tolerance = percent * 0.01f;
            static const std::pair<const char*, int> codes[] = {
                {"UNKNOWN", -1}, {"-1", 1}, {"2/M(1)", 2}, {"2/M(2)", 3}, {"MMM", 4},    {"-3", 5},
                {"-3M", 6},      {"4/M", 7}, {"4/MMM", 8}, {"6/M", 9},    {"6/MMM", 10}, {"AXIAL", 11}};
            for (const auto& [word, code] : codes) {
                if (symbol == word) m.laue_code = code;
            }
            symm = true;
        } else if (kl.key == "NLAYERS") {
            int n = 0;
            if (!read_list(kl.rest, n)) return fail_with("ERROR reading number of layer types", ok);
            // Zero has a message of its own, so it is tested before the general range.
            if (n == 0) return fail_with("ERROR reading number of layer types. It can not be zero.", ok);
            // The tables hold 20 layer types.
            if (n < 0 || n > 20) return fail_with("ERROR reading number of layer types. It must lie between 1 and 20.", ok);
            m.n_layer_types = n;
            nlayers = true;
        } else if (kl.key == "LWIDTH") {
            if (contains(kl.rest, "INFINITE")) {
                width = true;
                // Infinite layers have no widths and no line of codes. finite_width keeps the
                // false it got at the start of the section.
                continue;
            }
            const bool r = read_list(kl.rest, m.width_a, m.width_b);
            global_values[14] = m.width_a;
            global_values[15] = m.width_b;
            m.finite_width = true;
            if (m.width_a == 0.0f || m.width_b == 0.0f) {
                return fail_with("ERROR reading layer width parameters: width along a or b cannot be zero", ok);
            }
            if (!r) return fail_with("ERROR reading layer width parameters", ok);
            ++i;
            if (!read_list(raw_line(i), global_codes[14], global_codes[15])) {
                return fail_with("ERROR reading the refinement codes of layer width parameters", ok);
            }
            width = true;
        } else if (kl.key == "KVS_CMD") {
            // The viewer's command lines, case kept; the tables hold 40.
            if (n_kvs_commands == 40) return fail_with("ERROR: more than 40 KVS_CMD lines", ok);
            ++n_kvs_commands;
            if (contains(kl.rest, "SEQ")) kvs_sequence = true;
            // The line is fetched again because the command needs its case. The first seven
            // characters are the keyword itself, and what follows is kept up to 125 characters.
            const std::string adj = left_adjust(raw_line(i));
            kvs_commands.push_back(left_adjust(adj.size() > 7 ? adj.substr(7) : std::string()).substr(0, 125));
        } else if (kl.key == "SPGR") {
            // The symbol as written (case kept), up to a comment.
            const std::string adj = left_adjust(raw_line(i));
            // Dropping four characters removes the keyword. "SPGR P 63/m m c ! note" is cut at the
            // exclamation mark and trimmed again, leaving "P 63/m m c". The symbol is stored only
            // after Set_SpaceGroup has accepted it.
            std::string symbol = left_adjust(adj.size() > 4 ? adj.substr(4) : std::string()).substr(0, 20);
            if (const auto c = symbol.find('!'); c != std::string::npos) symbol = symbol.substr(0, c);
            symbol = odx::ftext::adjustl(symbol);
            odx::Set_SpaceGroup(symbol, space_group);
            if (odx::Symmetry_Error_Flag) return fail_with("Error in space group symbol: " + symbol, ok);
            space_group_symbol = symbol;
            space_group_given = true;
        } else if (kl.key == "AVERCELL") {
            std::array<float, 6> p{};
            if (!read_list(kl.rest, p[0], p[1], p[2], p[3], p[4], p[5])) {
                return fail_with("ERROR reading average cell parameters", ok);
            }
            average_cell_lengths = {p[0], p[1], p[2]};
            average_cell_angles = {p[3], p[4], p[5]};
            odx::Define_Cell({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, average_cell);
            average_cell_given = true;
        } else if (kl.key == "CALCAVERCELL") {
            rt::write(6, "(a)", " => An average cell will be calculated at the end of the refinement.");
            int n = 0;
            if (!read_list(kl.rest, n)) {
                return fail_with("ERROR reading the number of transition vectors for calculating the average cell", ok);
            }
            // The sequence holds 32 entries with the closing repeat of the first.
            if (n > 31) return fail_with("ERROR: more than 31 transition vectors for calculating the average cell", ok);
            // A negative count is taken as zero, which asks for no list line at all.
            n = std::max(n, 0);
            n_avercell_vectors = n;
            ++i;
            while (i <= last && left_adjust(raw_line(i)).rfind('!', 0) == 0) ++i;
            // One line of integers; a list that the writer broke after 25 entries goes on
            // to the next line.
            int count = 0;
            // With a list to read, running past the end of the section is a failure. With n at 0
            // there is nothing to fetch.
            bool read_ok = i <= last || n == 0;
            while (read_ok && count < n) {
                const std::vector<std::string> words = free_format_words(raw_line(i));
                // No more words are taken than are still missing, so anything after the last
                // vector on the line, such as a remark, is ignored.
                const int want = std::min(n - count, int(words.size()));
                for (int w = 0; w < want && read_ok; ++w) {
                    read_ok = read_list(words[std::size_t(w)], avercell_sequence[std::size_t(count)]);
                    if (read_ok) ++count;
                }
                if (!read_ok || count == n) break;
                // Only a line of exactly 25 words may be continued. For n = 30 the list is 25
                // words and then at least 5 on the next line. A line of 24 words is an incomplete
                // list and is refused, as is a continuation that would leave the section.
                if (words.size() != 25 || i + 1 > last) {
                    read_ok = false;
                    break;
                }
                ++i;
            }
            if (!read_ok) return fail_with("ERROR reading the transition vectors for calculating the average cell", ok);
            // The first entry is repeated to close the period: 1 2 3 becomes 1 2 3 1. This is the
            // entry that limits n to 31 in an array of 32.
            avercell_sequence[std::size_t(n)] = avercell_sequence[0];
            calc_average_cell = true;
        } else {
            rt::write(6, "(a)", " => WARNING! Unknown keyword: " + odx::ftext::adjustl(kl.key));
        }
    }
    if (!(cell && symm && nlayers && width)) {
        fail_missing("ERROR: cell parameters, Laue symmetry, number of layer types, or layers width missing!", ok);
    }
}

// Numbers the layer types and fills the atom tables. k counts the LAYER headers and u the types
// that have atoms of their own. A type declared equal to another shares its atom table through
// unique_layer_of. LSYM and ATOM lines apply to the unique layer opened last.
void Read_Layer_Sections(bool& ok) {
    Stacking_Model_Type& m = Stacking_Model;
    const int nt = std::max(m.n_layer_types, 0);
    m.layer_is_unique.assign(std::size_t(nt), false);
    m.layer_equal_to.assign(std::size_t(nt), 0);
    std::array<int, 20> atom_count{};
    int k = 0, u = 0;
    bool lsym = false, atom = false;
    const int last = section_line[STACKING] - 1;
    // The loop starts on the section's header line and not after it, since that line is also the
    // header of the first layer type.
    for (int i = section_line[LAYER]; i <= last; ++i) {
        Keyword_Line kl;
        if (!keyword_line(i, kl)) continue;
        if (kl.key == "LAYER") {
            ++k;
            if (k > 20 || k > nt) {
                // Headers beyond the declared number are only counted and leave the tables alone.
                // The count then differs from n_layer_types and the section fails at its end.
                n_layer_sections = k;
                continue;  // counted; the number of layer types is checked at the end
            }
            // A header without an equals sign opens a new unique layer. For the headers 1, 2 and
            // "3 = 1" the table unique_layer_of becomes 1, 2, 1 with two unique layers.
            if (!contains(kl.rest, "=")) {
                ++u;
                m.unique_layer_of[std::size_t(k - 1)] = u;
                m.layer_is_unique[std::size_t(k - 1)] = true;
                m.n_unique_layers = u;
                n_layer_sections = k;
            } else {
                int n = 0, mm = 0;
                std::string eq;
                m.layer_is_unique[std::size_t(k - 1)] = false;
                if (!read_list(kl.rest, n, eq, mm)) return fail_with("ERROR reading layer equivalencies", ok);
                m.layer_equal_to[std::size_t(k - 1)] = mm;
                // Only a layer type defined above can be named: the header's own number, or
                // one still to come, would leave this type without atoms to use.
                if (0 < mm && mm < n && mm < k) {
                    // The number is taken through the table and not from mm directly, so chains
                    // end at a layer with atoms: if 3 equals 1 and 4 equals 3, type 4 also gets
                    // unique layer 1.
                    m.unique_layer_of[std::size_t(k - 1)] = m.unique_layer_of[std::size_t(mm - 1)];
                    m.n_unique_layers = u;
                    n_layer_sections = k;
                } else {
                    rt::write_list(6, "Layer", n, " cannot be equal to layer", mm, ".");
                    // The reason has gone to the console and error_status stays 0.
                    // Read_Stacking_File sees this and sets error_line from current_line.
                    ok = false;
                    return;
                }
            }
        } else if (kl.key == "LSYM") {
            if (u < 1) continue;
            if (begins(kl.rest, "CENTROSYMMETRIC")) m.layer_symmetry[std::size_t(u - 1)] = 1;
            else if (begins(kl.rest, "NONE")) m.layer_symmetry[std::size_t(u - 1)] = 0;
            else return fail_with("ERROR: error reading layer symmetry", ok);
            lsym = true;
        } else if (kl.key == "ATOM") {
            if (u < 1) continue;
            // The number of the atom being read. The stored count is raised only after its codes
            // line has been read as well, so an atom that fails halfway is not counted.
            const int a = atom_count[std::size_t(u - 1)] + 1;
            const std::vector<std::string> w = words_of(kl.rest);
            // The seven words are the label, the number, x, y, z, Biso and the occupation, in that
            // order. Words after the seventh are not used.
            if (w.size() < 7) {
                rt::write(6, "(3a,i3)", " => ERROR reading atomic parameters. Parameter missing in atom ",
                          odx::ftext::adjustl(w.size() > 1 ? w[1] : std::string()), " from layer ", u);
                ok = false;
                return;
            }
            if (a > 200) return fail_with("ERROR reading atomic parameters. More than 200 atoms in one layer", ok);
            auto& vals = atom_values[atom_slot(u, a)];
            for (int c = 0; c < 3; ++c) {
                // Coordinates may be written as fractions: "2/3" becomes 0.666667. The error flag
                // is tested after each coordinate, so the message is that of the one that failed.
                Read_Real_Or_Fraction(w[std::size_t(2 + c)], m.atom_xyz[std::size_t(u - 1)][std::size_t(a - 1)][std::size_t(c)]);
                vals[std::size_t(c)] = m.atom_xyz[std::size_t(u - 1)][std::size_t(a - 1)][std::size_t(c)];
                if (odx::String_Error_Flag) {
                    rt::write(6, "(a)", odx::ftext::trimmed(odx::String_Error_Message));
                    ok = false;
                    return;
                }
            }
            m.atom_label[std::size_t(u - 1)][std::size_t(a - 1)] = odx::Upper_Case(w[0].substr(0, 4));
            read_list(w[1], m.atom_number[std::size_t(u - 1)][std::size_t(a - 1)]);
            const bool b_ok = read_list(w[5], m.atom_biso[std::size_t(u - 1)][std::size_t(a - 1)]);
            // atom_values repeats the model's numbers in the order x, y, z, Biso, occupation. The
            // five codes of the next line have the same order, so one index serves a value and its
            // code.
            vals[3] = m.atom_biso[std::size_t(u - 1)][std::size_t(a - 1)];
            float occ = 0.0f;
            Read_Real_Or_Fraction(w[6], occ);
            if (odx::String_Error_Flag) {
                rt::write(6, "(a)", odx::ftext::trimmed(odx::String_Error_Message));
                ok = false;
                return;
            }
            m.atom_occ[std::size_t(u - 1)][std::size_t(a - 1)] = occ;
            vals[4] = occ;
            if (occ < 0.0f || occ > 1.0f) return fail_with("ERROR reading atomic parameters. Occupation must be between 0 and 1", ok);
            if (!b_ok) return fail_with("ERROR reading atomic parameters", ok);
            ++i;
            auto& codes = atom_codes[atom_slot(u, a)];
            if (!read_list(raw_line(i), codes[0], codes[1], codes[2], codes[3], codes[4])) {
                return fail_with("ERROR reading atomic parameters refinement codes", ok);
            }
            atom_count[std::size_t(u - 1)] = a;
            m.n_unique_layers = u;
            m.unique_layer_atoms[std::size_t(u - 1)] = a;
            atom = true;
        }
    }
    if (m.n_layer_types != n_layer_sections) return fail_missing("ERROR with the number of layer types.", ok);
    // The largest atom count over the layers replaces the capacity set by Allocate_Stacking_Model.
    // Layers with 2 and 5 atoms give 5.
    m.max_layer_atoms = 0;
    for (int a : m.unique_layer_atoms) m.max_layer_atoms = std::max(m.max_layer_atoms, a);
    if (!(lsym && atom)) fail_missing("ERROR: layer symmetry or layer atomic parameters missing!", ok);
}

// Reads how the layers are stacked. EXPLICIT gives a sequence written in the file, a random one,
// or a random one with a fixed segment. RECURSIVE gives a number of layers or an infinite crystal.
// At least one of the two must be read completely.
void Read_Stacking_Section(bool& ok) {
    Stacking_Model_Type& m = Stacking_Model;
    ok = true;
    m.random_stacking = m.semirandom_stacking = m.specific_stacking = false;
    bool explicit_read = false, recursive_read = false;
    const int last = section_line[TRANSITIONS] - 1;
    // Fetches the line that belongs to the keyword, passing over at most one comment line. It
    // advances the loop's own index, so the line is not met again as a keyword.
    auto next_taken = [&](int& i) {
        ++i;
        if (is_comment(left_adjust(raw_line(i)))) ++i;
        return odx::Upper_Case(left_adjust(raw_line(i)));
    };
    for (int i = section_line[STACKING] + 1; i <= last; ++i) {
        Keyword_Line kl;
        if (!keyword_line(i, kl)) continue;
        if (kl.key == "EXPLICIT") {
            m.explicit_ = true;
            // Cleared because the SPECIFIC case uses it as a running count of the layers read so
            // far.
            m.n_layers = 0.0f;
            const std::string kind = next_taken(i);
            if (contains(kind, "SPECIFIC")) {
                m.specific_stacking = true;
                m.infinite = false;
                for (int j = i + 1; j <= last; ++j) {
                    // Every number of the line, however many it holds, separated by
                    // blanks or commas as in any free-format list.
                    const std::vector<std::string> w = free_format_words(raw_line(j));
                    int n = int(m.n_layers);
                    for (const std::string& word : w) {
                        int t = 0;
                        // The first word that is not an integer ends its line, so a remark after
                        // the numbers and whole comment lines add nothing: "1 2 1 ! start" adds
                        // three layers. The bound is tested before the word is stored, as the
                        // sequence has 5000 entries.
                        if (n >= 5000 || !read_list(word, t)) break;
                        m.layer_sequence[std::size_t(n)] = t;
                        ++n;
                    }
                    m.n_layers = float(n);
                }
                // The inner loop has used up the section, so the outer one must end too.
                i = last;
                explicit_read = true;
            } else if (contains(kind, "SEMIRANDOM") || contains(kind, "RANDOM")) {
                // SEMIRANDOM contains the word RANDOM, so the longer word decides which of the two
                // it is.
                const bool semi = contains(kind, "SEMIRANDOM");
                (semi ? m.semirandom_stacking : m.random_stacking) = true;
                std::string word;
                float n = 0.0f;
                if (!read_list(kind, word, n) || n == 0.0f) return fail_with("ERROR :  Number of layers is missing", ok);
                // The explicit sequence holds 5000 layers; a negative count would draw no
                // layer and leave a crystal that scatters nothing.
                if (n < 0.0f || n > 5000.0f) return fail_with("ERROR :  Number of layers must lie between 1 and 5000", ok);
                m.n_layers = n;
                global_values[16] = n;
                // The number of layers of an explicit sequence is not refined, hence the zero
                // code.
                global_codes[16] = 0.0f;
                m.infinite = false;
                random_sequence = true;
                if (!semi) {
                    explicit_read = true;
                    continue;
                }
                m.n_seq_segments = 0;
                ++i;
                const std::string seq = odx::Upper_Case(left_adjust(raw_line(i)));
                if (is_comment(seq)) continue;
                if (!begins(seq, "SEQ")) {
                    rt::write(6, "(a)", " => ERROR : Layer explicit sequences missing");
                    ok = false;
                    return;
                }
                std::string w25;
                int i1 = 0, i2 = 0, A = 0, B = 0;
                // The segment must lie inside the sequence and run upwards. This check protects
                // the loop below, which writes at these positions.
                if (!read_list(seq, w25, i1, i2, A, B) || i1 < 1 || i2 < i1 || i2 > 5000) {
                    return fail_with("ERROR reading the SEQ line of a semirandom sequence", ok);
                }
                m.n_seq_segments = 1;
                m.seq_segment = {i1, i2, A, B};
                // The segment alternates between the two types, starting with A. "SEQ 3 6 1 2"
                // puts 1 2 1 2 in positions 3 to 6. The other positions stay 0, the value that
                // GETLAY treats as a layer still to be drawn.
                for (int p = i1; p <= i2; ++p) m.layer_sequence[std::size_t(p - 1)] = (p - i1) % 2 == 0 ? A : B;
                explicit_read = true;
            } else {
                return fail_with("ERROR reading explicit layer sequence", ok);
            }
        } else if (kl.key == "RECURSIVE") {
            m.recursive = true;
            const std::string next = next_taken(i);
            if (begins(next, "INFINITE")) {
                m.infinite = true;
            } else {
                read_list(next, m.n_layers);
                global_values[16] = m.n_layers;
                // A crystal of 1023 layers or more is treated as infinite, although its number is
                // kept: 500 stays finite and 1023 does not.
                m.infinite = m.n_layers >= 1023.0f;
                ++i;
                // The number of layers has a line with its single code. The INFINITE case has no
                // such line.
                if (!read_list(left_adjust(raw_line(i)), global_codes[16])) {
                    return fail_with("ERROR reading the refinement codes of the number of layers in the crystal", ok);
                }
            }
            recursive_read = true;
        }
    }
    if (!explicit_read && !recursive_read) fail_missing("ERROR: layer stacking parameters missing!", ok);
}

// Fills the transition tables from LT and FW lines, pair by pair, or from whole tables, and then
// checks that the probabilities leaving each layer type sum to 1. Model tables are indexed by
// [to][from], while pair_slot takes from first; mixing the two would transpose the data.
void Read_Transitions_Section(bool& ok) {
    Stacking_Model_Type& m = Stacking_Model;
    ok = true;
    const int n = n_layer_sections;
    int from = 1, to = 0;
    const int last = section_line[CALCULATION] - 1;
    for (int i = section_line[TRANSITIONS] + 1; i <= last; ++i) {
        Keyword_Line kl;
        if (!keyword_line(i, kl)) continue;
        if (kl.key == "LT") {
            // LT lines carry no layer numbers that are read, so their order alone names the pair.
            // For two layer types the lines are 1 to 1, 1 to 2, 2 to 1 and 2 to 2.
            if (to == n) {
                ++from;
                to = 1;
            } else {
                ++to;
            }
            // LT lines beyond the n x n pairs fill pairs of no layer type; the tables hold 20.
            if (from > 20) return fail_with("ERROR: more LT lines than the 20 layer types of the tables", ok);
            const std::vector<std::string> w = words_of(kl.rest);
            auto& vals = transition_values[pair_slot(from, to)];
            // Clears an error left by an earlier read, which the tests of the flag below would
            // otherwise take for one of this line.
            odx::Reset_String_Error();
            for (int c = 0; c < 3; ++c) {
                float& r = m.r_vector[std::size_t(to - 1)][std::size_t(from - 1)][std::size_t(c)];
                // The first word of the line is the probability, so the components of the vector
                // start at the second. A line that is too short raises the same error as an
                // unreadable number.
                if (w.size() > std::size_t(c + 1)) Read_Real_Or_Fraction(w[std::size_t(c + 1)], r);
                else odx::Set_String_Error(" Error reading a real number! ");
                if (odx::String_Error_Flag) {
                    rt::write(6, "(a)", " => ERROR reading transition vectors coordinates");
                    rt::write(6, "(a)", odx::ftext::trimmed(odx::String_Error_Message));
                    ok = false;
                    return;
                }
                vals[std::size_t(1 + c)] = r;
            }
            float& al = m.alpha[std::size_t(to - 1)][std::size_t(from - 1)];
            if (!w.empty()) Read_Real_Or_Fraction(w[0], al);
            else odx::Set_String_Error(" Error reading a real number! ");
            if (odx::String_Error_Flag) {
                rt::write(6, "(a)", " => ERROR reading layer probabilities");
                rt::write(6, "(a)", odx::ftext::trimmed(odx::String_Error_Message));
                ok = false;
                return;
            }
            vals[0] = al;
            ++i;
            auto& codes = transition_codes[pair_slot(from, to)];
            // The result is not tested, so a line without readable codes does not fail the
            // section. A damaged number in it still does, through damaged_value_line.
            read_list(left_adjust(raw_line(i)), codes[0], codes[1], codes[2], codes[3]);
        } else if (kl.key == "FW") {
            // FW lines name no pair and use the one of the last LT line. Before the first LT line,
            // and after a table, to is 0 and there is no such pair.
            if (to < 1) return fail_with("ERROR: an FW line must follow the LT line of its pair", ok);
            const std::size_t t = std::size_t(to - 1), f = std::size_t(from - 1);
            // The order in the file is 11, 22, 33, 12, 13, 23, and both transition_values and the
            // codes line follow it at indexes 4 to 9. The model declares its tables in another
            // order, so go by the names.
            read_list(kl.rest, m.fw11[t][f], m.fw22[t][f], m.fw33[t][f], m.fw12[t][f], m.fw13[t][f], m.fw23[t][f]);
            auto& vals = transition_values[pair_slot(from, to)];
            vals[4] = m.fw11[t][f];
            vals[5] = m.fw22[t][f];
            vals[6] = m.fw33[t][f];
            vals[7] = m.fw12[t][f];
            vals[8] = m.fw13[t][f];
            vals[9] = m.fw23[t][f];
            ++i;
            auto& codes = transition_codes[pair_slot(from, to)];
            if (!read_list(left_adjust(raw_line(i)), codes[4], codes[5], codes[6], codes[7], codes[8], codes[9])) {
                return fail_with("ERROR reading fats waller parameters", ok);
            }
        } else if (kl.key == "TABLE") {
            static const char* kinds[] = {"A", "B", "C", "ALPHA", "FW11", "FW22", "FW33", "FW12", "FW13", "FW23"};
            int kind = 0;
            for (int q = 0; q < 10; ++q) {
                // The kind is the place in the list counted from 1. It also indexes input_flags,
                // and for A, B and C it equals the index of the vector component in
                // transition_values.
                if (odx::ftext::adjustl(kl.rest) == kinds[q]) kind = q + 1;
            }
            if (kind == 0) return fail_with("ERROR reading the kind of a transition table", ok);
            input_flags[std::size_t(kind)] = true;
            int row = 0;
            while (row < n) {
                ++i;
                // Each row advances i, so the end of the section must be tested here. A table with
                // too few rows would otherwise read on into the next section.
                if (i > last) return fail_with("ERROR reading table of probabilities. Number of columns is not equal to n_layers.", ok);
                const std::string adj = left_adjust(raw_line(i));
                if (is_comment(adj)) continue;
                ++row;
                const std::vector<std::string> w = words_of(adj);
                // Rows are the layer type below and columns the one that follows, so a row has
                // exactly one word for each type.
                if (int(w.size()) != n) {
                    return fail_with("ERROR reading table of probabilities. Number of columns is not equal to n_layers.", ok);
                }
                for (int c = 1; c <= n; ++c) {
                    const std::size_t t = std::size_t(c - 1), f = std::size_t(row - 1);
                    auto& vals = transition_values[pair_slot(row, c)];
                    // An unreadable word leaves the value of the pair as it was.
                    float v = 0.0f;
                    switch (kind) {
                        case 1: case 2: case 3: v = m.r_vector[t][f][std::size_t(kind - 1)]; break;
                        case 4: v = m.alpha[t][f]; break;
                        case 5: v = m.fw11[t][f]; break;
                        case 6: v = m.fw22[t][f]; break;
                        case 7: v = m.fw33[t][f]; break;
                        case 8: v = m.fw12[t][f]; break;
                        case 9: v = m.fw13[t][f]; break;
                        default: v = m.fw23[t][f]; break;
                    }
                    Read_Real_Or_Fraction(w[std::size_t(c - 1)], v);
                    switch (kind) {
                        case 1: case 2: case 3: m.r_vector[t][f][std::size_t(kind - 1)] = v; vals[std::size_t(kind)] = v; break;
                        case 4: m.alpha[t][f] = v; vals[0] = v; break;
                        case 5: m.fw11[t][f] = v; vals[4] = v; break;
                        case 6: m.fw22[t][f] = v; vals[5] = v; break;
                        case 7: m.fw33[t][f] = v; vals[6] = v; break;
                        case 8: m.fw12[t][f] = v; vals[7] = v; break;
                        case 9: m.fw13[t][f] = v; vals[8] = v; break;
                        default: m.fw23[t][f] = v; vals[9] = v; break;
                    }
                }
            }
            from = 1;
            // The pair count starts again, so LT lines after a table begin with the pair 1 to 1.
            to = 0;
        }
    }
    for (int li = 1; li <= m.n_layer_types; ++li) {
        float sum = 0.0f;
        for (int j = 1; j <= m.n_layer_types; ++j) sum += m.alpha[std::size_t(j - 1)][std::size_t(li - 1)];
        // The tolerance allows for rounded fractions: three times 0.33333 differs from 1 by
        // 0.00001 and passes, three times 0.333 differs by 0.001 and fails. The loop goes on after
        // a failure, so one run reports each layer type with a wrong sum.
        if (std::abs(sum - 1.0f) > 1.0e-4f) {
            rt::write(6, "(a,i3,a)", " => Stacking probabilities from LAYER ", li, " do not sum  1.");
            rt::write(6, "(a,f10.5)", " => The sum is ", sum);
            ok = false;
        }
    }
    // The sums concern the section as a whole, not a line of it; the console lines are the
    // only message.
    if (!ok) current_line = 0;
}

// Reads what to calculate and how to run it. calc_kind is 1 for a streak, 3 for a powder pattern
// and 4 for SADP. run_mode is 0 for a simulation, 3 for the local optimizer and 4 for LMA. Whether
// the parameters are complete is decided after the last line.
void Read_Calculation_Section(bool& ok) {
    Stacking_Model_Type& m = Stacking_Model;
    ok = true;
    bool simulation = false, streak = false, powder = false, sadp = false, corrmax = false, maxfun = false, tol = false,
         lma_complete = false, optimizer = false, mxfun = false, eps = false, iout = false, acc = false;
    const int last = section_end(CALCULATION);
    for (int i = section_line[CALCULATION] + 1; i <= last; ++i) {
        Keyword_Line kl;
        if (!keyword_line(i, kl)) continue;
        const std::string& k = kl.key;
        if (k == "REPLACE_FILES") {
            replace_files = true;
        } else if (k == "SIMULATION") {
            run_mode = 0;
            simulation = true;
        } else if (k == "STREAK") {
            calc_kind = 1;
            n_streaks = 1;
            streak_h.assign(1, 0);
            streak_k.assign(1, 0);
            streak_l0.assign(1, 0.0f);
            streak_l1.assign(1, 0.0f);
            streak_dl.assign(1, 0.0);
            // For the single streak the two entries are its first and last point, counted from 1.
            // The second is set below, once the number of points is known.
            streak_start.assign(2, 1);
            if (!read_list(kl.rest, adapt_quad, streak_h[0], streak_k[0], streak_l0[0], streak_l1[0], streak_dl[0]) ||
                streak_dl[0] == 0.0) {
                return fail_with("ERROR reading STREAK information", ok);
            }
            // The points from l0 to l1 (either way, dl taking the sign of l1 - l0) must be
            // distinct reals and their count an integer.
            const double count = std::round((double(streak_l1[0]) - streak_l0[0]) / streak_dl[0] + 1.0);
            const double lowest = std::min(double(streak_l0[0]), double(streak_l1[0]));
            // The range is tested first, and in negated form, so that a count too large for an
            // integer is refused before it is converted for the step check.
            if (!(count >= 1.0 && count <= double(std::numeric_limits<int>::max())) ||
                odx::Check_Pattern_Step(lowest, std::fabs(streak_dl[0]), static_cast<long long>(count)) !=
                    odx::Pattern_Data_Fault::none) {
                return fail_with("ERROR reading STREAK information", ok);
            }
            // The engine's spectrum holds the points of the streak.
            if (count > double(spectrum_capacity)) {
                return fail_with("ERROR: A streak holds at most 200001 points: dl is too small for l0 to l1", ok);
            }
            n_points = int(count);
            streak_start[1] = n_points;
            streak = true;
        } else if (k == "UNBROADEN") {
            input_flags[11] = true;
        } else if (k == "LOGARITHM") {
            logarithm = true;
        } else if (k == "POWDER") {
            calc_kind = 3;
            // The line is three numbers followed by two optional named values. "10 90 0.02
            // BCKG_LEVEL 50 SCALEF 2" gives the range 10 to 90 with step 0.02, background level 50
            // and scale factor 2. The offsets 10 and 6 are the lengths of the two names.
            std::string rest = kl.rest;
            auto pb = rest.find("BCKG_LEVEL");
            if (pb != std::string::npos) {
                if (!read_list(rest.substr(pb + 10), m.bckg_level)) m.bckg_level = 100.0f;
            }
            auto ps = rest.find("SCALEF");
            if (ps != std::string::npos) {
                if (!read_list(rest.substr(ps + 6), m.scale_factor)) m.scale_factor = 1.0f;
                rest = rest.substr(0, ps);
            } else {
                m.scale_factor = 1.0f;
            }
            double lo = 0.0, up = 0.0, st = 0.0;
            if (!read_list(rest, lo, up, st)) return fail_with("ERROR reading 2theta ranges", ok);
            // Puts the reason on the console and leaves error_status at 0, so Read_Stacking_File
            // supplies the line number.
            auto stop = [&](const char* text) {
                rt::write(6, "(a)", std::string(text));
                ok = false;
            };
            if (lo < 0.0) return stop(" => ERROR: 2theta min is negative.");
            if (lo >= 180.0) return stop(" => ERROR: 2theta min exceeds 180 degrees.");
            if (up <= 0.0) return stop(" => ERROR: Negative (or zero) value for 2theta max.");
            if (up > 180.0) return stop(" => ERROR: 2theta max exceeds 180 degrees.");
            // The upper end is moved to 179.9999, which keeps theta below 90 degrees.
            if (up == 180.0) up = 180.0 - 0.0001;
            if (st <= 0.0) return stop(" => ERROR: Negative (or zero) value for 2theta increment.");
            if (lo >= up) return stop(" => ERROR: 2theta min is larger than 2theta max.");
            if (st > up - lo) return stop(" => ERROR: 2theta increment is larger than 2theta max - 2theta min.");
            // A count beyond the integers has no number of points; any other count is
            // taken, and the spectrum widens a step that gives more points than it holds.
            const double count = std::round((up - lo) / st + 1.0);
            if (count > double(std::numeric_limits<int>::max())) {
                return stop(" => ERROR: 2theta increment so small that points fall on one another.");
            }
            n_points = int(count);
            pattern_th2_min = float(lo);
            pattern_th2_max = float(up);
            pattern_step = float(st);
            rt::write(6, "(a,3f7.2)", " => 2Theta max, 2Theta min, stepsize:", up, lo, st);
            const double factor = pi_value / 180.0;
            // The pattern variables keep degrees, these three are in radians. The limits are still
            // 2theta, but the step is halved to a step in theta: 0.02 degrees becomes 0.01
            // degrees, or about 0.0001745.
            th2_min = lo * factor;
            th2_max = up * factor;
            d_theta = 0.5 * st * factor;
            powder = true;
        } else if (k == "SADP") {
            calc_kind = 4;
            if (!read_list(kl.rest, sadp_plane, sadp_l_upper, sadp_loglin, sadp_brightness)) {
                return fail_with("ERROR reading SADP parameters", ok);
            }
            auto stop = [&](const char* text) {
                rt::write(6, "(a)", std::string(text));
                ok = false;
            };
            if (sadp_plane < 1 || sadp_plane > 4) return stop(" => ERROR: Illegal reciprocal plane choice");
            if (sadp_loglin != 0 && sadp_loglin != 1) return stop(" => ERROR: Illegal intensity scaling type.");
            if (sadp_brightness <= 0.0) return stop(" => ERROR: Illegal value for brightness. Must be positive");
            sadp = true;
        } else if (k == "LMA") {
            run_mode = 4;
            // The conditions are reset to defaults, with nprint carried over. CORRMAX, MAXFUN and
            // TOL lines must therefore come after LMA, or their values are lost here.
            const int nprint = lsq_conditions.nprint;
            lsq_conditions = odx::LSQ_Conditions_Type{};
            lsq_conditions.corrmax = 50;
            lsq_conditions.tol = 1.0e-5f;
            lsq_conditions.nprint = nprint;
        } else if (k == "CORRMAX") {
            if (!read_list(kl.rest, lsq_conditions.corrmax)) return fail_with("ERROR reading corrmax", ok);
            corrmax = true;
        } else if (k == "MAXFUN") {
            if (!read_list(kl.rest, lsq_conditions.ncyc)) return fail_with("ERROR reading maxfun", ok);
            maxfun = true;
        } else if (k == "TOL") {
            if (!read_list(kl.rest, lsq_conditions.tol)) return fail_with("ERROR reading tolerance", ok);
            tol = true;
        } else if (k == "NPRINT") {
            if (!read_list(kl.rest, lsq_conditions.nprint)) return fail_with("ERROR reading nprint", ok);
            // Completeness is decided on the NPRINT line, so it has to follow CORRMAX, MAXFUN and
            // TOL. Those three may stand in any order among themselves.
            if (corrmax && maxfun && tol) lma_complete = true;
        } else if (k == "LOCAL_OPTIMIZER") {
            run_mode = 3;
            if (!read_list(kl.rest, opt_method)) return fail_with("ERROR reading optimization method", ok);
            opt_method = opt_method.substr(0, 20);
            optimizer = true;
        } else if (k == "MXFUN") {
            if (!read_list(kl.rest, opt_mxfun)) {
                return fail_with("ERROR reading max no of function evaluations. Recommended 20 * no of parameters to refine", ok);
            }
            mxfun = true;
        } else if (k == "EPS") {
            if (!read_list(kl.rest, opt_eps)) return fail_with("ERROR reading stopping criterion", ok);
            eps = true;
        } else if (k == "IOUT") {
            if (!read_list(kl.rest, opt_iout)) return fail_with("ERROR reading creation of output file instruction", ok);
            iout = true;
        } else if (k == "ACC") {
            if (!read_list(kl.rest, opt_acc)) return fail_with("ERROR reading stopping accuracy", ok);
            acc = true;
        }
    }
    // Four ways to be complete: a simulation of a powder pattern or SADP, the local optimizer with
    // its four settings, LMA up to its NPRINT line, or a streak, which needs no further keyword.
    const bool complete = (simulation && (powder || sadp)) || (optimizer && mxfun && eps && iout && acc) || lma_complete || streak;
    if (!complete) fail_missing("ERROR:  calculation parameters missing!", ok);
}

// Reads the observed data and the background for runs other than a simulation. The observations
// are one pattern from FILE or a set from EXPSTREAK. The background comes from interpolation,
// Chebychev coefficients or patterns, and the flags of the model say which of these were given.
void Read_Experimental_Section(bool& ok) {
    Stacking_Model_Type& m = Stacking_Model;
    ok = true;
    m.bgr_from_patterns = m.bgr_interpolation = m.bgr_chebychev = false;
    bool file = false, format = false, interp = false, cheb = false, bgrnum = false, bgrpatt = false, expstreak = false;
    int bgr_count = 0;
    m.n_bgr_patterns = 0;
    const int last = section_end(EXPERIMENTAL);
    for (int i = section_line[EXPERIMENTAL] + 1; i <= last; ++i) {
        Keyword_Line kl;
        if (!keyword_line(i, kl)) continue;
        const std::string& k = kl.key;
        if (k == "FILE") {
            std::string name;
            // The scale factor and its code stand on the line of the file name, not on a line of
            // their own. They belong to index 0 of the global tables. The text as written is used,
            // so the name keeps its case.
            const bool r = read_list(kl.raw, name, m.scale_factor, global_codes[0]);
            // The field holds 20 characters: a longer name is cut and then names no file, which
            // the pattern reader reports.
            obs_file = odx::ftext::fit(name, 20);
            global_values[0] = m.scale_factor;
            if (!r) return fail_with("ERROR reading file instruction", ok);
            file = true;
        } else if (k == "EXCLUDED_REGIONS") {
            if (!read_list(kl.rest, n_excluded)) return fail_with("ERROR reading number of excluded region", ok);
            // The model holds 100 regions: more are refused rather than cut.
            if (n_excluded > 100) return fail_with("ERROR: more than 100 excluded regions", ok);
            n_excluded = std::max(n_excluded, 0);
            for (int r = 1; r <= n_excluded; ++r) {
                // The region lines stop at the end of the file.
                if (i >= n_file_lines) break;
                ++i;
                if (!read_list(left_adjust(raw_line(i)), excl_low[std::size_t(r - 1)], excl_high[std::size_t(r - 1)])) {
                    return fail_with(rt::format("(a,i3)", "ERROR reading the excluded region number ", r), ok);
                }
            }
        } else if (k == "FFORMAT") {
            if (!read_list(kl.rest, file_format)) return fail_with("ERROR reading file format instruction", ok);
            file_format = file_format.substr(0, 20);
            format = true;
        } else if (k == "BGRINTER") {
            m.bgr_interpolation = true;
            bgr_type = "INTERPOLATION";
            // The name keeps its case: file names are case-sensitive here. The field holds 20
            // characters: a longer name is cut and then names no file, which the background
            // reader reports.
            std::string name;
            const bool r = read_list(kl.raw, name);
            bgr_file = odx::ftext::fit(name, 20);
            if (!r) return fail_with("ERROR reading background linear interpolation instruction", ok);
            interp = true;
        } else if (k == "BGRCHEB") {
            m.bgr_chebychev = true;
            read_list(kl.rest, m.n_cheb_coeff);
            // The model holds 24 coefficients: more are refused rather than cut.
            if (m.n_cheb_coeff > 24) return fail_with("ERROR: more than 24 Chebychev coefficients", ok);
            m.n_cheb_coeff = std::max(m.n_cheb_coeff, 0);
            auto next_data = [&]() {
                // The coefficients and their codes may each be preceded by lines starting with an
                // exclamation mark. The search is bounded by the end of the file, beyond which
                // raw_line gives an empty text.
                ++i;
                while (i <= n_file_lines && begins(left_adjust(raw_line(i)), "!")) ++i;
                return left_adjust(raw_line(i));
            };
            const std::string coefficients = next_data();
            // A line that cannot be read leaves the coefficients it did not give as they were.
            std::vector<float> c(m.cheb_coeff.begin(), m.cheb_coeff.begin() + m.n_cheb_coeff);
            // A vector is read in one go, without read_list, so the search for damaged values that
            // read_list makes has to be repeated here and again for the codes.
            if (!c.empty() && rt::read_list_from(coefficients, c).ok() &&
                odx::Check_Pattern_Values(c) != odx::Pattern_Data_Fault::none) {
                note_damaged_value();
            }
            for (int q = 0; q < m.n_cheb_coeff; ++q) {
                m.cheb_coeff[std::size_t(q)] = c[std::size_t(q)];
                // Coefficient q goes to index 17 + q, and its code below to the same index.
                global_values[std::size_t(17 + q)] = c[std::size_t(q)];
            }
            const std::string code_line = next_data();
            std::vector<float> codes(std::size_t(m.n_cheb_coeff), 0.0f);
            if (!codes.empty() && !rt::read_list_from(code_line, codes).ok()) {
                return fail_with("ERROR reading background Chebychev instruction", ok);
            }
            if (odx::Check_Pattern_Values(codes) != odx::Pattern_Data_Fault::none) note_damaged_value();
            for (int q = 0; q < m.n_cheb_coeff; ++q) global_codes[std::size_t(17 + q)] = codes[std::size_t(q)];
            cheb = true;
        } else if (k == "EXPSTREAK") {
            // Observed streaks in place of a powder pattern.
            bool r = read_list(kl.rest, n_streaks, m.scale_factor, global_codes[0]);
            global_values[0] = m.scale_factor;
            // No streak leaves a refinement without observations that still ends normally;
            // from the 100th on, the profile files of the streaks share one name and
            // overwrite each other. Otherwise the last read decides, that of the last
            // streak line when there is one.
            if (n_streaks < 1 || n_streaks > 99) return fail_with("ERROR reading experimental streak file instruction", ok);
            streak_file.assign(std::size_t(n_streaks), std::string());
            streak_h.assign(std::size_t(n_streaks), 0);
            streak_k.assign(std::size_t(n_streaks), 0);
            streak_l0.assign(std::size_t(n_streaks), 0.0f);
            streak_l1.assign(std::size_t(n_streaks), 0.0f);
            streak_dl.assign(std::size_t(n_streaks), 0.0);
            streak_start.assign(std::size_t(n_streaks + 1), 0);
            int read = 0;
            // Comment lines between the streaks advance i but not the count. The loop also stops
            // at the end of the section, and the count then shows that streaks are missing.
            while (read < n_streaks && i < last) {
                ++i;
                const std::string adj = left_adjust(raw_line(i));
                if (is_comment(adj)) continue;
                std::string name;
                r = read_list(adj, name, streak_h[std::size_t(read)], streak_k[std::size_t(read)]);
                // 31 characters: a longer name is cut and then names no file, which ends the run.
                streak_file[std::size_t(read)] = odx::ftext::fit(name, 31);
                ++read;
            }
            if (!r || read < n_streaks) return fail_with("ERROR reading experimental streak file instruction", ok);
            input_flags[13] = true;
            adapt_quad = 1;
            expstreak = true;
            // The streak files stand in for the FILE line, so the final test accepts the section
            // without one. FFORMAT is still required.
            file = true;
        } else if (k == "BGRNUM") {
            int nb = 0;
            if (!read_list(kl.rest, nb)) return fail_with("ERROR reading number of background patterns ", ok);
            bgrnum = true;
        } else if (k == "BGRPATT") {
            const int p = bgr_count + 1;
            // The model holds 15 background patterns.
            if (p > 15) return fail_with("ERROR: more than 15 background patterns", ok);
            m.bgr_from_patterns = true;
            rt::write(6, "(a,i3)", " => Reading background pattern #", p);
            std::string pattern, hkl;
            float scale = 0.0f, code = 0.0f;
            // Pattern scales follow the Chebychev coefficients in the global tables: with 3
            // coefficients, pattern 2 has index 21. A BGRCHEB line must therefore come before the
            // BGRPATT lines, or the two groups would share indexes.
            const std::size_t slot = std::size_t(17 + m.n_cheb_coeff + p - 1);
            // Both names hold 20 characters: a longer one is cut (and then names no file,
            // which the pattern reading reports).
            auto cut = [&pattern, &hkl]() {
                pattern = odx::ftext::fit(pattern, 20);
                hkl = odx::ftext::fit(hkl, 20);
            };
            // The form with a reflection file is tried first. If it cannot be read, the line is
            // read again without the last name, and the pattern has an empty hkl name.
            if (read_list(kl.raw, pattern, scale, code, hkl)) {
                cut();
                rt::write(6, "(4a)", " => The background pattern and hkl files have been successfully read: ",
                          odx::ftext::adjustl(pattern), " ", odx::ftext::adjustl(hkl));
            } else {
                rt::write(6, "(a,i3)", " => No hkl file was found for background pattern #", p);
                hkl.clear();
                if (!read_list(kl.raw, pattern, scale, code)) return fail_with("ERROR reading background pattern instruction", ok);
                cut();
                rt::write(6, "(2a)",
                          " => The background pattern file has been successfully read: ", odx::ftext::adjustl(pattern));
            }
            m.bgr_pattern_file[std::size_t(p - 1)] = pattern;
            m.bgr_hkl_file[std::size_t(p - 1)] = hkl;
            m.bgr_pattern_scale[std::size_t(p - 1)] = scale;
            if (slot < global_codes.size()) {
                global_codes[slot] = code;
                global_values[slot] = scale;
            }
            bgr_count = p;
            bgrpatt = true;
        } else {
            continue;
        }
        m.n_bgr_patterns = bgr_count;
    }
    // Seventeen fixed entries, then the coefficients, then the pattern scales. At the limits this
    // is 17 + 24 + 15 = 56, the full size of the global tables, so raising either limit means
    // enlarging those tables.
    n_global_codes = 17 + m.n_cheb_coeff + m.n_bgr_patterns;
    // FFORMAT is needed in each case, together with observations and one kind of background.
    // Background patterns count only when BGRNUM and at least one BGRPATT line are both present;
    // EXPSTREAK needs no background.
    if (!(file && format && (expstreak || interp || cheb || (bgrnum && bgrpatt)))) {
        fail_missing("ERROR: file details, file format, background file name or background calculation missing!", ok);
    }
}

}  // namespace stackfold
