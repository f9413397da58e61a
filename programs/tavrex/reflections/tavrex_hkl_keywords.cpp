// Keywords of the reflection-list tools: identification stores each keyword's arguments
// and raises its request; the run step performs the request once.
#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <vector>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/set_spacegroup.h"
#include "text/string_utilities.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/reflections/tavrex_hkl_tools.h"
#include "tavrex/core/tavrex_fractions.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_settings_state.h"
#include "tavrex/structure/tavrex_readers.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/core/tavrex_text_tools.h"
#include "tavrex/structure/tavrex_transformations.h"
#include "tavrex/core/tavrex_utilities.h"

namespace tavrex {

namespace {

using args_type = std::vector<std::string>;

bool starts(const std::string& w, const char* p) { return w.rfind(p, 0) == 0; }

bool read_real(const std::string& w, float& v) {
    if (w.empty() || w.find_first_of("/,") != std::string::npos) return false;
    float x = 0;
    if (!rt::read_list_from(w, x).ok()) return false;
    v = x;
    return true;
}

// A file name as typed: arguments arrive upper-cased and cut to 64 characters, so the name is
// taken from the line itself, from where the argument starts to the next blank. The folders
// of this system tell the letter case apart: the upper-cased name would not find a typed
// Sample.hkl (nor would its lower-case form), and a longer path would lose its end.
std::string typed_name(const std::string& argument) {
    const std::string& line = line_as_typed;
    std::string upper = odx::Upper_Case(line);
    std::size_t from = std::min(keyword_input.keyword.size(), upper.size());
    auto p = upper.find(argument, from);
    if (argument.empty() || p == std::string::npos) return typed_file_name(argument);
    // A quoted name is read as free-format input reads it: without its quotes, blanks kept.
    // The frame has already dropped apostrophes from the argument, so the quote may stand
    // just before the argument's place in the line.
    if (line[p] == '\'' || line[p] == '"') ++p;
    if (p > 0 && (line[p - 1] == '\'' || line[p - 1] == '"')) {
        auto close = line.find(line[p - 1], p);
        return line.substr(p, close == std::string::npos ? std::string::npos : close - p);
    }
    auto end = line.find(' ', p);
    return line.substr(p, end == std::string::npos ? std::string::npos : end - p);
}

bool file_accepted = false;  // the last FILE line named an existing file

void clear_file_state() {
    auto& f = hkl_file_state;
    auto& a = HKL_arrays;
    a.HKL_file.clear();
    f.plot = false;
    f.HKL_keep_negative = true;
    f.kind_HKL = f.kind_CIF = f.kind_RAW = f.kind_M91 = f.kind_M95 = f.kind_INT = f.kind_COL = false;
    f.out = false;
    a.HKL_already_read = false;
    a.sorted_by_theta = false;
    hkl_sort_requests = hkl_sort_requests_type{};
}

void identify_FILE(const args_type& args) {
    auto& f = hkl_file_state;
    auto& a = HKL_arrays;
    file_accepted = false;
    clear_file_state();
    hkl_keyword_flags.READ_HKLF5 = false;
    hkl_extension_added() = false;
    if (args.empty()) {
        write_argument_warning("0", "FILE");
        return;
    }
    std::string name = typed_name(args[0]);
    if (name.find('.') != std::string::npos) {
        std::string ext = odx::Upper_Case(name.size() >= 3 ? name.substr(name.size() - 3) : name);
        f.kind_HKL = ext == "HKL", f.kind_CIF = ext == "CIF", f.kind_RAW = ext == "RAW", f.kind_M91 = ext == "M91";
        f.kind_M95 = ext == "M95", f.kind_INT = ext == "INT", f.kind_COL = ext == "COL";
    } else {
        name += ".hkl";
        f.kind_HKL = true;
    }
    if (!rt::file_exists(name_on_disk(name))) {
        hkl_message(" >>> " + name + " does not exist !");
        note_input_error(name);
        return;
    }
    a.HKL_file = name_on_disk(name);
    f.keyword_FILE = true;
    f.HKL_shelx_format = true;
    f.HKL_format = HKL_default_format;
    file_accepted = true;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& w = args[i];
        if (starts(w, "PLOT")) {
            f.plot = true;
        } else if (starts(w, "NEG")) {
            f.HKL_keep_negative = false;
        } else if (starts(w, "OUT_")) {
            int n = 0;
            if (read_whole_integer(w.substr(4), n)) hkl_tools.out_step = n, f.out = true;
        } else if (starts(w, "STAT")) {
            hkl_statistics = true;
        } else if (starts(w, "NO_STAT")) {
            hkl_statistics = false;
        } else if (starts(w, "FREE")) {
            f.HKL_free_format = true;
        } else if (starts(w, "SHELX")) {
            f.HKL_shelx_format = true;
            f.HKL_format = HKL_default_format;
        } else if (starts(w, "FMT=")) {
            // The text after FMT= kept in 32 characters, stripped of quotes and parentheses,
            // then enclosed in one pair; the result is not cut to 32 again, which would take
            // the closing parenthesis off a format of 31 or 32 characters and fail its read.
            std::string text = w.substr(4, 32);
            text.erase(std::remove_if(text.begin(), text.end(),
                                      [](char c) { return c == '\'' || c == '"' || c == '(' || c == ')'; }),
                       text.end());
            if (starts(text, "FREE"))
                f.HKL_free_format = true;
            else
                f.HKL_format = "(" + trim_right(text) + ")";
        }
    }
}

// The expert's shortcuts for the files of an import: a fixed name and kind. Format and
// reading options stay as they were.
void identify_file_shortcut(const std::string& keyword, const char* name, bool cif) {
    if (keyword[0] != '&' && !expert_mode) {
        hkl_message(" > Unknown " + keyword + " keyword !");
        return;
    }
    auto& f = hkl_file_state;
    const bool read = HKL_arrays.HKL_already_read;
    file_accepted = false;
    clear_file_state();
    HKL_arrays.HKL_already_read = read;
    (cif ? f.kind_CIF : f.kind_HKL) = true;
    bool exists = false;
    test_file_exist(name, exists, "out");
    if (!exists) {
        note_input_error(name);
        return;
    }
    HKL_arrays.HKL_file = name;
    f.keyword_FILE = true;
    file_accepted = true;
}

void run_FILE() {
    if (!file_accepted) return;
    file_accepted = false;
    deallocate_HKL_arrays();
    allocate_HKL_arrays();
    init_exti_rules();
    READ_AND_SORT_HKL("sort", "out");
    // The crystal system the file's data gave sets the group the file is counted in.
    const std::string& system = cell_state.crystal_system;
    if (!system.empty() && system[0] != '?') get_crystal_system_word(system.substr(0, 16));
    if (space_group_state.space_group.NumSpg != 0 && HKL_arrays.n_ref > 0 && HKL_arrays.HKL_read_ok) get_numref_SPG();
}

// Kind word of SORT and SHELL; blank when unknown.
std::string kind_of(const std::string& w) {
    if (starts(w, "D")) return "d";
    if (starts(w, "STL")) return "stl";
    if (starts(w, "THETA")) return "theta";
    if (starts(w, "INT")) return "int";
    if (starts(w, "ISIG")) return "isig";
    return {};
}

// The entry at place n (0-based) of a request list, as it stood in the table before.
template <class T>
T previous_entry(const std::vector<T>& table, std::size_t n) {
    return n < table.size() ? table[n] : T{};
}

template <class T>
void keep_in_table(std::vector<T>& table, std::size_t n, const T& e) {
    if (table.size() <= n) table.resize(n + 1);
    table[n] = e;
}

void identify_SORT(const args_type& args) {
    auto& s = hkl_sort_requests;
    auto& rq = s.sort;
    if (args.empty()) {
        write_argument_warning("0", "SORT");
        return;
    }
    if (keyboard_mode) rq.clear();
    if (rq.size() < 100) rq.push_back(previous_entry(s.sort_table, rq.size()));
    for (auto& r : rq) r.plot = r.out = false;
    for (auto& r : s.sort_table) r.plot = r.out = false;
    auto& e = rq.back();
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& w = args[i];
        if (starts(w, "PLOT")) e.plot = true;
        if (starts(w, "OUT")) {
            e.out = true;
            int n = 0;
            if (w.size() > 3 && w[3] == '_' && read_whole_integer(w.substr(4), n)) e.out_limit = n;
        }
    }
    std::string kind = kind_of(args[0]);
    if (!kind.empty()) e.criterion = kind;
    keep_in_table(s.sort_table, rq.size() - 1, e);
    if (kind.empty()) write_argument_warning("unknown", "SORT");
}

void identify_SHELL(const args_type& args) {
    auto& s = hkl_sort_requests;
    if (args.empty()) {
        write_argument_warning("0", "SHELL");
        return;
    }
    s.shell_range_given = false;
    s.shell_out = false;
    if (keyboard_mode) s.shell.clear();
    if (s.shell.size() < 100) s.shell.push_back(previous_entry(s.shell_table, s.shell.size()));
    auto& e = s.shell.back();
    const std::size_t place = s.shell.size() - 1;
    e.plot = false;
    std::string kind = kind_of(args[0]);
    if (kind.empty()) {
        keep_in_table(s.shell_table, place, e);
        write_argument_warning("unknown", "SHELL");
        return;
    }
    e.criterion = kind;
    if (args.size() >= 3) {
        float lo = 0, hi = 0;
        read_real(args[1], lo), read_real(args[2], hi);
        e.minimum = lo, e.maximum = hi;
        s.shell_range_given = true;
    }
    if (args.size() >= 2)
        for (const auto& w : args) {
            if (starts(w, "PLOT")) e.plot = true;
            if (starts(w, "OUT")) s.shell_out = true;
        }
    keep_in_table(s.shell_table, place, e);
}

// SD7 and ST25: one shell of d from 0.77 to 7 A or of theta from 0.25 to 25 degrees; the plain
// forms are expert keywords, the "&" forms act in any mode.
void identify_shell_preset(const char* keyword, const char* kind, float minimum, float maximum) {
    auto& s = hkl_sort_requests;
    if (keyword[0] != '&' && !expert_mode) {
        hkl_message(std::string(" > Unknown ") + keyword + " keyword !");
        return;
    }
    if (s.shell.empty()) s.shell.push_back(previous_entry(s.shell_table, 0));
    s.shell.resize(1);
    s.shell[0].criterion = kind;
    s.shell[0].minimum = minimum, s.shell[0].maximum = maximum;
    keep_in_table(s.shell_table, 0, s.shell[0]);
    s.shell_range_given = true;
}

void identify_SEARCH_EXTI(const args_type& args) {
    auto& t = hkl_tools;
    exti_ratio_criterion() = 0.03f;
    bool all = std::any_of(args.begin(), args.end(), [](const std::string& w) { return starts(w, "ALL"); });
    hkl_all_reflections() = all;
    if (!all) {
        if (args.size() >= 1) read_real(args[0], t.I_sig_criterion);
        if (args.size() >= 2) read_real(args[1], exti_ratio_criterion());
    }
    hkl_keyword_flags.keyword_SEARCH_EXTI = true;
}

void identify_FIND_HKL(const args_type& args) {
    if (args.size() < 3) {
        write_argument_warning("3", "FIND_HKL");
        keyword_FIND_HKL() = false;
        return;
    }
    for (int c = 0; c < 3; ++c) {
        find_hkl_texts()[c] = args[c].substr(0, 4);
        find_hkl_texts()[c].resize(4, ' ');
    }
    find_hkl_letters() = starts(args[0], "H") || starts(args[1], "K") || starts(args[2], "L");
    if (!find_hkl_letters())
        for (int c = 0; c < 3; ++c) {
            int v = 0;
            if (!read_whole_integer(args[c], v)) {
                hkl_message("  ... Wrong input reflection indices ...");
                return;
            }
            find_hkl_indices()[c] = v;
        }
    find_hkl_EQUIV() = find_hkl_FRIEDEL() = false;
    keyword_FIND_HKL() = true;
    for (std::size_t i = 3; i < args.size(); ++i) {
        if (starts(args[i], "EQUIV")) find_hkl_EQUIV() = true;
        if (starts(args[i], "FRIEDEL")) find_hkl_FRIEDEL() = true;
    }
}

void identify_EQUIV_HKL(const args_type& args) {
    if (args.size() < 3) {
        write_argument_warning("3", "EQUIV");
        return;
    }
    for (int c = 0; c < 3; ++c) {
        int v = 0;
        if (!read_whole_integer(args[c], v)) {
            hkl_message("  ... Wrong input reflection indices ...");
            return;
        }
        find_hkl_indices()[c] = v;
    }
    find_hkl_FRIEDEL() = false;
    keyword_EQUIV_HKL() = true;
    for (std::size_t i = 3; i < args.size(); ++i)
        if (starts(args[i], "FRIEDEL")) find_hkl_FRIEDEL() = true;
}

// ABSENT_HKL, HKL_NEG and HKL_POS share one scheme; the listing goes to channel 31 with WRITE.
void identify_F2_selection(const args_type& args, const char* mode) {
    const std::string m = mode;
    bool& all = m == "ABSENT" ? absent_ALL() : m == "NEG" ? hkl_tools.negative.all : hkl_tools.positive.all;
    bool& out = m == "ABSENT" ? absent_OUT() : m == "NEG" ? neg_OUT() : pos_OUT();
    bool& write = m == "ABSENT" ? absent_WRITE() : m == "NEG" ? neg_WRITE() : pos_WRITE();
    all = out = write = false;
    for (const auto& w : args) {
        if (starts(w, "ALL")) all = true;
        else if (starts(w, "OUT")) out = true;
        else if (starts(w, "WRITE")) write = true;
        else if (read_real(w, hkl_n_sig()) && m == "ABSENT") absent_ALL() = false;
    }
    rt::close(hkl_copy_unit);
    if (write) {
        const char* suffix = m == "ABSENT" ? "_ABSENT.hkl" : m == "NEG" ? "_NEG.hkl" : "_POS.hkl";
        // The characters of the reflection file's name before its first "."; none without one.
        const std::string name = trim_right(HKL_arrays.HKL_file);
        const auto dot = name.find('.');
        hkl_tools.hkl_output_file_name = (dot == std::string::npos ? std::string() : name.substr(0, dot)) + suffix;
        if (!rt::open_write(hkl_copy_unit, hkl_tools.hkl_output_file_name, rt::Replace::at_close).ok())
            hkl_message("   >>> Error opening the " + hkl_tools.hkl_output_file_name + " file <<<");
    }
    (m == "ABSENT" ? keyword_ABSENT_HKL() : m == "NEG" ? keyword_HKL_NEG() : keyword_HKL_POS()) = true;
}

void identify_FIND_HKL_LIST(const args_type& args) {
    auto& t = hkl_tools;
    if (args.empty()) {
        write_argument_warning("0", "FIND_HKL_LIST");
        t.selection_rule = 0;
        return;
    }
    const std::string& a1 = args[0];
    int rule = 0;
    // A centring letter names its rule by the argument's first character.
    const char first = a1.empty() ? ' ' : a1[0];
    if (first == 'A') rule = 16;
    else if (first == 'B') rule = 17;
    else if (first == 'C') rule = 18;
    else if (first == 'F') rule = 19;
    else if (first == 'I') rule = 20;
    else {
        // The range is tested on the number read, before it is cut to a rule number: 33.5
        // lies outside the table.
        float v = 0;
        if (!read_real(a1[0] == '#' ? a1.substr(1) : a1, v)) v = 0;
        if (std::abs(v) < 1.0f || std::abs(v) > 33.0f) {
            write_screen_and_log("... Wrong selection rule number ...");
            return;
        }
        rule = static_cast<int>(v);
    }
    t.selection_rule = rule;
    t.find_list_OUT = t.find_list_WRITE = t.find_list_SUPPRESS = false;
    hkl_all_reflections() = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& w = args[i];
        if (starts(w, "OUT")) {
            t.find_list_OUT = true;
            int n = 0;
            if (starts(w, "OUT_") && read_whole_integer(w.substr(4), n)) t.out_step = n;
        } else if (starts(w, "ALL")) {
            hkl_all_reflections() = true;
        } else if (starts(w, "WRITE")) {
            t.find_list_WRITE = true;
        } else if (starts(w, "SUPPRESS") || starts(w, "REMOVE")) {
            t.find_list_SUPPRESS = true;
        } else {
            read_real(w, t.I_sig_criterion);
        }
    }
    // The files are named from the reflection file's name before its first "."; a name
    // without one (none read yet) opens no file.
    const std::string file = trim_right(HKL_arrays.HKL_file);
    const auto dot = file.find('.');
    if (t.find_list_WRITE) {
        rt::close(hkl_copy_unit);
        if (dot != std::string::npos) {
            std::string number = rule > 0 ? rt::format(rule < 10 ? "(I1)" : "(I2)", rule)
                                          : "m" + std::to_string(std::abs(rule));
            t.hkl_output_file_name = file.substr(0, dot) + "_exti_" + number + ".hkl";
            rt::open_write(hkl_copy_unit, t.hkl_output_file_name, rt::Replace::at_close);
        }
    }
    if (t.find_list_SUPPRESS) {
        rt::close(hkl_suppress_unit);
        if (dot != std::string::npos) {
            t.hkl_suppress_file_name = file.substr(0, dot) + "_suppress_exti_" + std::to_string(rule) + ".hkl";
            rt::open_write(hkl_suppress_unit, t.hkl_suppress_file_name, rt::Replace::at_close);
        }
    }
    hkl_keyword_flags.keyword_FIND_HKL_LIST = true;
}

void identify_SEARCH_SPGR(const args_type& args) {
    auto& t = hkl_tools;
    t.spgr_all = true;
    t.spgr_allow_centred = true;
    // Centred groups only when the data collection knows a centred lattice.
    const std::string& letter = t.lattice_letter_known;
    t.spgr_only_centred = !(letter.empty() || letter == "?" || letter.substr(0, 1) == "P");
    t.spgr_get = false;
    t.spgr_mono_axis_only = t.spgr_mono_axis_setting;
    bool system_word = false, option_word = false;
    std::size_t system_at = args.size(), option_at = args.size();
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& w = args[i];
        if (w.size() >= 3 && starts(w, "GET")) t.spgr_get = true;
        if (system_word) continue;
        const char* system = nullptr;
        if (starts(w, "TRIC")) system = "TRIC";
        else if (starts(w, "MONO") || w == "M") system = "MONO";
        else if (starts(w, "ORTHO") || w == "O") system = "ORTHO";
        else if (starts(w, "TETRA") || w == "T") system = "TETRA";
        else if (starts(w, "RHOMB") || starts(w, "TRIG") || w == "R") system = "TRIG";
        else if (starts(w, "HEXA") || w == "H") system = "HEXA";
        else if (starts(w, "CUB") || w == "C") system = "CUB";
        if (system) t.spgr_crystal_system = system, system_word = true, system_at = i;
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& w = args[i];
        if (w == "ONLY" || w == "OMA") t.spgr_mono_axis_only = true;
        if (w == "ALL") {
            t.spgr_all = true, t.spgr_only_centred = false, t.spgr_mono_axis_only = false, option_word = true;
        } else if (w == "P") {
            t.spgr_allow_centred = false, t.spgr_only_centred = false, option_word = true;
        } else if (w == "CENTERED" || w == "NOT_P" || w == "NO_P") {
            t.spgr_only_centred = true, t.spgr_all = false, option_word = true;
        }
        if (option_word) {
            option_at = i;
            break;
        }
    }
    if (!system_word && !option_word) {
        if (args.size() >= 1) read_real(args[0], t.I_sig_criterion);
        if (args.size() >= 2) read_real(args[1], t.spgr_threshold);
    } else if (args.size() >= 2) {
        // The numbers are the arguments other than the system and option words: the first
        // that reads gives n_sig; with three arguments or more they are read again in order,
        // n_sig then the threshold, up to the first that is not a number.
        std::vector<const std::string*> rest;
        for (std::size_t i = 0; i < args.size(); ++i)
            if (i != system_at && i != option_at) rest.push_back(&args[i]);
        for (const std::string* w : rest)
            if (read_real(*w, t.I_sig_criterion)) break;
        if (args.size() >= 3) {
            float* targets[2] = {&t.I_sig_criterion, &t.spgr_threshold};
            for (std::size_t k = 0; k < rest.size() && k < 2; ++k)
                if (!read_real(*rest[k], *targets[k])) break;
        }
    }
    hkl_keyword_flags.keyword_SEARCH_SPGR = true;
}

// GSG, SSG and SGG: the search again with its last options, its first group made current;
// the plain forms are expert keywords, the "&" forms act in any mode.
void identify_get_SPGR(const args_type&) {
    const std::string& keyword = keyword_input.keyword;
    if (keyword.empty() || (keyword[0] != '&' && !expert_mode)) {
        hkl_message(" > Unknown " + keyword + " keyword !");
        return;
    }
    hkl_tools.spgr_get = true;
    hkl_keyword_flags.keyword_SEARCH_SPGR = true;
}

// MERGE: an argument naming a crystal system makes its group of lowest symmetry current.
void identify_MERGE(const args_type& args) {
    keyword_MERGE() = true;
    if (args.empty()) return;
    static const std::pair<const char*, const char*> systems[] = {{"TRIC", "P 1"},     {"MONO", "P 2"},  {"ORTHO", "P 2 2 2"},
                                                                  {"TETRA", "P 4"},    {"TRIG", "P 3"},  {"HEXA", "P 6"},
                                                                  {"CUB", "P 2 3"}};
    for (const auto& [word, symbol] : systems) {
        if (!starts(args[0], word)) continue;
        space_group_state.space_group_symbol = symbol;
        odx::Set_SpaceGroup(symbol, space_group_state.space_group);
        return;
    }
}

void identify_SEARCH_MONO(const args_type& args) {
    auto& t = hkl_tools;
    if (args.size() >= 1) read_real(args[0], t.mono_delta_max);
    if (args.size() >= 2) read_real(args[1], t.mono_ratio_Rint);
    hkl_keyword_flags.keyword_SEARCH_MONO = true;
}

void identify_SEARCH_TETRA(const args_type& args) {
    auto& t = hkl_tools;
    if (args.size() >= 1) read_real(args[0], t.tetra_delta_max_parameters);
    if (args.size() >= 2) read_real(args[1], t.tetra_delta_max_angles);
    if (args.size() >= 3) {
        // A ratio given in percent; a third argument that does not read leaves the ratio as it was.
        read_real(args[2], t.tetra_ratio_Rint);
        if (t.tetra_ratio_Rint > 1.0f) t.tetra_ratio_Rint /= 100.0f;
    }
    hkl_keyword_flags.keyword_SEARCH_TETRA = true;
}

void identify_FCF_FILE(const args_type& args) {
    auto& t = hkl_tools;
    t.fcf_file_name.clear();
    t.fcf_plot_flag = t.fcf_plot_stl_flag = false;
    CIF_run_state.plot_STL_switch = false;
    if (args.empty()) {
        write_argument_warning("0", "FILE_FCF");
        return;
    }
    std::string name = typed_name(args[0]);
    if (name.find('.') == std::string::npos) name += ".fcf";
    if (!rt::file_exists(name_on_disk(name))) {
        hkl_message(" >>> " + name + " does not exist !");
        note_input_error(name);
        return;
    }
    t.fcf_file_name = name_on_disk(name);
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& w = args[i];
        if (w.size() < 4) continue;
        if (starts(w, "PLOT")) {
            t.fcf_plot_flag = true;
            if (w == "PLOT_STL") t.fcf_plot_stl_flag = CIF_run_state.plot_STL_switch = true;
        } else if (starts(w, "OUT_")) {
            int n = 0;
            if (read_whole_integer(w.substr(4), n)) t.out_step = n;
            hkl_file_state.out = true;
        }
    }
    hkl_keyword_flags.FCF_FILE = true;
}

void identify_HKL_DIFF(const args_type& args) {
    if (args.size() != 2) {
        write_argument_warning("0", "HKL_DIFF");
        return;
    }
    // Both names are kept before either is looked for.
    for (int i = 0; i < 2; ++i) hkl_tools.diff_files[i] = name_on_disk(typed_name(args[i]));
    for (int i = 0; i < 2; ++i) {
        if (!rt::file_exists(hkl_tools.diff_files[i])) {
            hkl_message(" >>> " + hkl_tools.diff_files[i] + " does not exist !");
            note_input_error(hkl_tools.diff_files[i]);
            return;
        }
    }
    hkl_keyword_flags.HKL_DIFF = true;
}

void identify_READ_HKLF5(const args_type& args) {
    hkl_extension_added() = false;
    hkl_tools.hklf5_cluster_out = false;
    if (args.empty()) {
        write_argument_warning("0", "READ_HKLF5");
        return;
    }
    std::string name = typed_name(args[0]);
    if (name.find('.') == std::string::npos) {
        name += ".hkl";
        hkl_extension_added() = true;
    }
    hkl_file_name() = name;
    hkl_tools.hklf5_cluster_out = args.size() == 2 && args[1] == "OUT";
    keyword_READ_HKLF5() = true;
}

// The twin law, row by row; its elements may be fractions (1/2, -2/3).
void identify_HKLF5(const args_type& args) {
    auto& t = hkl_tools;
    if (args.size() < 9) {
        write_argument_warning("9", "HKLF5");
        return;
    }
    Real33 m{};
    if (!read_nine_matrix_elements(odx::Upper_Case(keyword_input.argument_line), m)) {
        hkl_message("   >> Error reading file at line: HKLF5 !");
        return;
    }
    // The twin law becomes the current transformation matrix; its own flag keeps the
    // keyword-file runner from applying it to the cell and the atoms as a change of setting.
    auto& tr = transformation_state;
    tr.Mat = m;
    tr.Mat_number = 0;
    CHECK_MATRICE(transformation_state.Mat);
    t.twin_matrix_known = true;
    keyword_HKLF5() = true;
    write_screen_and_log("  > Matrix determinant: " + rt::format("(F8.3)", tr.Mat_det));
    write_screen_and_log("");
}

void identify_OBV_REV(const args_type& args) {
    // Without an argument the twin law of the last choice stays.
    int n = 0;
    if (!args.empty()) hkl_tools.obv_rev_law = read_whole_integer(args[0], n) && n == 2 ? 2 : 1;
    hkl_keyword_flags.OBV_REV = true;
}

struct hkl_keyword {
    std::vector<const char*> names;
    std::function<void(const args_type&)> identify;
    std::function<void()> run;
};

// Raises a request flag at identification; the run step clears it and does the work.
std::function<void(const args_type&)> request(bool hkl_keyword_flags_type::*flag) {
    return [flag](const args_type&) { hkl_keyword_flags.*flag = true; };
}
// The same, with an optional crystal-system word that sets the group the work is done in.
std::function<void(const args_type&)> request_in_system(bool hkl_keyword_flags_type::*flag) {
    return [flag](const args_type& args) {
        if (!args.empty()) get_crystal_system_word(args[0]);
        hkl_keyword_flags.*flag = true;
    };
}
std::function<void()> when(bool hkl_keyword_flags_type::*flag, std::function<void()> work) {
    return [flag, work]() {
        if (!(hkl_keyword_flags.*flag)) return;
        hkl_keyword_flags.*flag = false;
        work();
    };
}

// The entries held are the request: a refused SHELL or SORT line still runs those kept.
void run_shell() {
    if (!hkl_sort_requests.shell.empty()) READ_AND_SORT_HKL("shell", "out");
}

const std::vector<hkl_keyword>& keyword_list() {
    using F = hkl_keyword_flags_type;
    static const std::vector<hkl_keyword> list = {
        {{"FILE", "READ_HKL"}, identify_FILE, run_FILE},
        {{"FIC", "&FIC"}, [](const args_type&) { identify_file_shortcut(keyword_input.keyword, "import.cif", true); }, run_FILE},
        {{"FST", "&FST"}, [](const args_type&) { identify_file_shortcut(keyword_input.keyword, "import_shell_theta.hkl", false); }, run_FILE},
        {{"FSD", "&FSD"}, [](const args_type&) { identify_file_shortcut(keyword_input.keyword, "import_shell_d.hkl", false); }, run_FILE},
        {{"FIT", "&FIT"}, [](const args_type&) { identify_file_shortcut(keyword_input.keyword, "import_trans.hkl", false); }, run_FILE},
        {{"SORT"}, identify_SORT,
         [] {
             if (!hkl_sort_requests.sort.empty()) READ_AND_SORT_HKL("sort", "out");
         }},
        {{"SHELL"}, identify_SHELL, run_shell},
        {{"SD7"}, [](const args_type&) { identify_shell_preset("SD7", "d", 0.77f, 7.0f); }, run_shell},
        {{"&SD7"}, [](const args_type&) { identify_shell_preset("&SD7", "d", 0.77f, 7.0f); }, run_shell},
        {{"ST25"}, [](const args_type&) { identify_shell_preset("ST25", "theta", 0.25f, 25.0f); }, run_shell},
        {{"&ST25"}, [](const args_type&) { identify_shell_preset("&ST25", "theta", 0.25f, 25.0f); }, run_shell},
        {{"SEARCH_EXTI", "FIND_EXTI"}, identify_SEARCH_EXTI, when(&F::keyword_SEARCH_EXTI, search_exti)},
        {{"FIND_HKL", "SEARCH_HKL"}, identify_FIND_HKL, when(&F::FIND_HKL, search_hkl)},
        {{"EQUIV_HKL", "EQUIV", "SEARCH_EQUIV", "SEARCH_EQUIV_HKL", "FIND_EQUIV", "FIND_EQUIV_HKL"},
         identify_EQUIV_HKL, when(&F::EQUIV_HKL, search_HKL_equiv)},
        {{"ABSENT_HKL", "HKL_ABSENT"}, [](const args_type& a) { identify_F2_selection(a, "ABSENT"); },
         when(&F::ABSENT_HKL, [] { search_hkl_F2("ABSENT"); })},
        {{"HKL_NEG", "HKL_NEGATIVE", "NEG_HKL", "NEGATIVE_HKL"},
         [](const args_type& a) { identify_F2_selection(a, "NEG"); }, when(&F::HKL_NEG, [] { search_hkl_F2("NEG"); })},
        {{"HKL_POS", "HKL_POSITIVE", "POS_HKL", "POSITIVE_HKL"},
         [](const args_type& a) { identify_F2_selection(a, "POS"); }, when(&F::HKL_POS, [] { search_hkl_F2("POS"); })},
        {{"FIND_HKL_LIST", "FIND_HKL_LST", "EXTRACT_HKL_LIST", "EXTRACT_HKL_LST"}, identify_FIND_HKL_LIST,
         [] {
             hkl_keyword_flags.keyword_FIND_HKL_LIST = false;
             if (exti_rule_number() != 0) search_HKL_list();
         }},
        {{"LIST_EXTI", "LIST_EXTI_RULE", "LST_EXTI", "LST_EXTI_RULE"}, request(&F::keyword_LIST_EXTI),
         when(&F::keyword_LIST_EXTI, list_exti_rule)},
        {{"RINT", "R_INT"}, request_in_system(&F::RINT), when(&F::RINT, [] { calcul_global_Rint("", "out"); })},
        {{"MERGE"}, identify_MERGE, when(&F::MERGE, [] { calcul_global_Rint("merge", "out"); })},
        {{"FRIEDEL", "FRIEDEL_PAIRS"}, request_in_system(&F::FRIEDEL), when(&F::FRIEDEL, get_Friedel_pairs_number)},
        {{"SEARCH_SPGR", "SEARCH_SPACE_GROUP", "SEARCH_GROUP", "CHECK_SPGR", "CHECK_SPACE_GROUP", "SPACEFIND"},
         identify_SEARCH_SPGR, when(&F::keyword_SEARCH_SPGR, [] { search_SPGR(details_on_screen ? "out" : "no_out"); })},
        {{"GSG", "SSG", "SGG", "&GSG", "&SSG", "&SGG"}, identify_get_SPGR,
         when(&F::keyword_SEARCH_SPGR, [] { search_SPGR(details_on_screen ? "out" : "no_out"); })},
        {{"SEARCH_MONO", "SEARCH_MONOCLINIC", "SEARCH_MONO_ANGLE", "SEARCH_MONOCLINIC_ANGLE", "GET_MONO",
          "GET_MONOCLINIC", "GET_MONO_ANGLE", "GET_MONOCLINIC_ANGLE"},
         identify_SEARCH_MONO, when(&F::keyword_SEARCH_MONO, search_monoclinic_angle)},
        {{"SEARCH_TETRA", "SEARCH_TETRAGONAL", "GET_TETRA", "GET_TETRAGONAL"}, identify_SEARCH_TETRA,
         when(&F::keyword_SEARCH_TETRA, search_tetragonal_axis)},
        {{"FCF_FILE", "FILE_FCF", "READ_FCF"}, identify_FCF_FILE, when(&F::FCF_FILE, READ_FCF_FILE)},
        {{"HKL_DIFF", "DIFF_HKL"}, identify_HKL_DIFF, when(&F::HKL_DIFF, create_HKL_diff_file)},
        {{"READ_HKLF5", "FILE_HKLF5"}, identify_READ_HKLF5, when(&F::READ_HKLF5, read_HKLF5_file)},
        {{"HKLF5", "CREATE_HKLF5"}, identify_HKLF5, when(&F::HKLF5, Create_HKLF5)},
        // The structure-factor request takes its arguments at the calculation; none is refused here.
        {{"STRUCT", "STRUCTURE_FACTOR", "FSTR"},
         [](const args_type& args) {
             keyword_STRUCTURE_FACTOR() = true;
             if (args.empty()) write_argument_warning("0", "STRUCTURE_FACTOR");
         },
         [] { hkl_keyword_flags.STRUCTURE_FACTOR = false; }},
        {{"OBV_REV", "OBVERSE_REVERSE", "TWIN_OBVERSE_REVERSE", "TWIN_OBV_REV", "TWINNING_OBVERSE_REVERSE",
          "TWINNING_OBV_REV"},
         identify_OBV_REV, when(&F::OBV_REV, twin_obverse_reverse)},
    };
    return list;
}

const hkl_keyword* find_keyword(const std::string& k) {
    for (const auto& e : keyword_list())
        for (const char* n : e.names)
            if (k == n) return &e;
    return nullptr;
}

args_type current_args(int count) {
    args_type a;
    for (int i = 0; i < std::min(count, 20); ++i) a.push_back(keyword_input.argument[i]);
    return a;
}

}  // namespace

bool identify_hkl_tool(const std::string& keyword, int argument_count) {
    const hkl_keyword* e = find_keyword(keyword);
    if (!e) return false;
    e->identify(current_args(argument_count));
    return true;
}

void run_hkl_keyword_file_steps() {
    auto& a = HKL_arrays;
    const auto& requests = hkl_sort_requests;
    if (!file_accepted && requests.sort.empty() && requests.shell.empty()) return;
    file_accepted = false;
    allocate_HKL_arrays();
    init_exti_rules();
    READ_AND_SORT_HKL(hkl_sort_requests.shell.empty() ? "sort" : "shell", "out");
    // The searches of a keyword file in their fixed order; each clears its own request.
    auto run = [](const char* name) {
        for (const auto& e : keyword_list())
            if (name == std::string(e.names.front())) e.run();
    };
    for (const char* name : {"RINT", "SEARCH_EXTI", "SEARCH_SPGR", "FIND_HKL"}) run(name);
    if (hkl_keyword_flags.keyword_FIND_HKL_LIST && exti_rule_number() != 0) run("FIND_HKL_LIST");
    hkl_keyword_flags.keyword_FIND_HKL_LIST = false;
    for (const char* name : {"HKL_POS", "HKL_NEG", "ABSENT_HKL", "OBV_REV"}) run(name);
    if (space_group_state.space_group.NumSpg != 0 && a.n_ref > 0 && a.HKL_read_ok) get_numref_SPG();
    for (const char* name : {"SEARCH_TETRA", "SEARCH_MONO"}) run(name);
}

void run_hkl_keyword_file_matrix_step() {
    const auto& a = HKL_arrays;
    const auto& f = hkl_file_state;
    if (!file_accepted || !f.keyword_FILE) return;
    // Only a file in SHELX layout can be rewritten before it is read; a list already read
    // has its SHELX copy.
    std::string source = a.HKL_already_read ? trim_right(a.HKL_SHELX_file) : std::string();
    if (source.empty() && f.kind_HKL) source = trim_right(a.HKL_file);
    if (source.empty()) return;
    reflection_file_names.HKL_SHELX_file_name = source;
    reflection_file_names.HKL_file_name = a.HKL_file;
    transf_HKl_file();
}

void run_hkl_after_structure_tool(const std::string& k) {
    auto is = [&](std::initializer_list<const char*> names) {
        return std::any_of(names.begin(), names.end(), [&](const char* n) { return k == n; });
    };
    auto& a = HKL_arrays;
    auto& f = hkl_file_state;
    if (is({"CELL", "CELL_PARAMETERS", "WAVE", "WAVELENGTH", "WL", "LAMBDA"})) {
        // New cell or wavelength: d, sin(theta)/lambda and theta of the list held. Angles of
        // the old cell would stay otherwise: equivalents of the new metric lie apart in theta
        // and are never merged (a plainly wrong R_int), so they are computed again and the
        // order by theta is made again by its next user.
        if (a.HKL_already_read && cell_state.keyword_CELL && beam_state.keyword_WAVE) {
            calcul_theta();
            a.sorted_by_theta = false;
        }
        a.sorted_by_theta = a.sorted_by_theta && a.theta_computed;
    } else if (is({"SPGR", "SG", "SPACE_GROUP", "SG_INFO", "SP_INFO", "SPACE_GROUP_INFO", "LIST_SPACE_GROUP_INFO",
                   "SG_EXTI", "SP_EXTI", "SG_EXTINCTIONS", "SPACE_GROUP_EXTI", "SPACE_GROUP_EXTINCTIONS",
                   "LIST_EXTINCTIONS", "LIST_SPACE_GROUP_EXINCTIONS", "SG_ALL", "SP_ALL", "SG_INFO_EXTI",
                   "SP_INFO_EXTI", "SG_EXTI_INFO", "SP_EXTI_INFO", "SG_SUB", "SG_SUBGROUP"})) {
        if (f.keyword_FILE && details_on_screen && a.HKL_already_read && space_group_state.space_group.NumSpg != 0)
            get_numref_SPG();
    } else if (is({"MAT", "MATR", "MATRIX", "TRANS", "TRANSF", "USER_MAT", "USER_MATR", "USER_MATRIX"})) {
        if (!f.keyword_FILE || !structure_requests.keyword_MATR || !a.HKL_already_read) return;
        // A singular matrix writes no transformed file: the list stays as read.
        if (std::fabs(matrix_determinant(transformation_state.Mat)) < 1.0e-4f) return;
        // The list in the new setting: the transformed file is read in place of the old one.
        reflection_file_names.HKL_SHELX_file_name = a.HKL_SHELX_file;
        reflection_file_names.HKL_file_name = a.HKL_file;
        transf_HKl_file();
        std::string name = trim_right(a.HKL_file);
        auto dot = name.rfind('.');
        a.HKL_file = (dot == std::string::npos ? std::string() : name.substr(0, dot)) + "_trans.HKL";
        if (!rt::file_exists(a.HKL_file)) return;
        a.HKL_already_read = a.theta_computed = a.sorted_by_theta = false;
        f.kind_CIF = f.kind_RAW = f.kind_M91 = f.kind_M95 = f.kind_INT = f.kind_COL = false;
        f.kind_HKL = true;
        READ_AND_SORT_HKL("sort", "out");
    }
}

bool run_hkl_tool(const std::string& keyword) {
    const hkl_keyword* e = find_keyword(keyword);
    if (!e) {
        // Cell and wavelength are the structure's keywords; the list only follows them.
        for (const char* k : {"CELL", "CELL_PARAMETERS", "WAVE", "WAVELENGTH", "WL", "LAMBDA"})
            if (keyword == k) run_hkl_after_structure_tool(keyword);
        return false;
    }
    e->run();
    return true;
}

}  // namespace tavrex
