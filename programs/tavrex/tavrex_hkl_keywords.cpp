// Keywords of the reflection-list tools: identification stores each keyword's arguments
// and raises its request; the run step performs the request once.
#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <vector>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/string_utilities.h"
#include "tavrex/tavrex_hkl_tools.h"
#include "tavrex/tavrex_keywords.h"
#include "tavrex/tavrex_messages.h"
#include "tavrex/tavrex_readers.h"
#include "tavrex/tavrex_state.h"
#include "tavrex/tavrex_structure_state.h"

namespace tavrex {

namespace {

using args_type = std::vector<std::string>;

// Searching backwards from position 0 can match only at the start, so this is a prefix test:
// "OUT_5" starts with "OUT" as well as with "OUT_".
bool starts(const std::string& w, const char* p) { return w.rfind(p, 0) == 0; }

// On failure v keeps its old value. Callers use this to leave a criterion such as I_sig_criterion
// as it was when a word is not a number.
bool read_real(const std::string& w, float& v) {
    if (w.empty() || w.find_first_of("/,") != std::string::npos) return false;
    float x = 0;
    if (!rt::read_list_from(w, x).ok()) return false;
    v = x;
    return true;
}
// Also refuses a decimal point, so "1.5" is rejected as an index instead of being cut to 1.
bool read_int(const std::string& w, int& v) {
    if (w.empty() || w.find_first_of("/,.") != std::string::npos) return false;
    int x = 0;
    if (!rt::read_list_from(w, x).ok()) return false;
    v = x;
    return true;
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
    // Sort and shell requests belong to the file they were given for, so naming a new file drops
    // them. SORT and SHELL therefore have to follow FILE.
    hkl_sort_requests = hkl_sort_requests_type{};
}

void identify_FILE(const args_type& args) {
    auto& f = hkl_file_state;
    auto& a = HKL_arrays;
    file_accepted = false;
    // Clearing comes before the arguments are checked, so a FILE line without a name, or with the
    // name of a missing file, leaves no current reflection file.
    clear_file_state();
    if (args.empty()) {
        write_argument_warning("0", "FILE");
        return;
    }
    std::string name = typed_file_name(args[0]);
    if (name.find('.') != std::string::npos) {
        // The kind is taken from the last three characters in upper case, so "data.cif" sets
        // kind_CIF. A name without a dot gets ".hkl" in the other branch and counts as HKL.
        std::string ext = odx::Upper_Case(name.size() >= 3 ? name.substr(name.size() - 3) : name);
        f.kind_HKL = ext == "HKL", f.kind_CIF = ext == "CIF", f.kind_RAW = ext == "RAW", f.kind_M91 = ext == "M91";
        f.kind_M95 = ext == "M95", f.kind_INT = ext == "INT", f.kind_COL = ext == "COL";
    } else {
        name += ".hkl";
        f.kind_HKL = true;
    }
    if (!rt::file_exists(name)) {
        hkl_message(" >>> " + name + " does not exist !");
        return;
    }
    // The name is stored only once the file is known to exist; file_accepted then lets run_FILE go
    // ahead.
    a.HKL_file = name;
    f.keyword_FILE = true;
    f.HKL_format = HKL_default_format;
    file_accepted = true;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& w = args[i];
        if (starts(w, "PLOT")) {
            f.plot = true;
        } else if (starts(w, "NEG")) {
            // Negative intensities are kept by default, and NEG turns that off.
            f.HKL_keep_negative = false;
        } else if (starts(w, "OUT_")) {
            int n = 0;
            // The number is required: "OUT_50" sets a step of 50 and turns the output on, while
            // "OUT_x" changes nothing.
            if (read_int(w.substr(4), n)) hkl_tools.out_step = n, f.out = true;
        } else if (starts(w, "STAT")) {
            f.statistics_option = true;
        } else if (starts(w, "NO_STAT")) {
            f.statistics_option = false;
        } else if (starts(w, "FREE")) {
            f.HKL_free_format = true;
        } else if (starts(w, "SHELX")) {
            f.HKL_format = HKL_default_format;
        } else if (starts(w, "FMT=")) {
            // At most 32 characters after "FMT=" are used. Quotes and parentheses are stripped and
            // one outer pair is put back, so 3I4,2F8.2 and (3I4,2F8.2) both end as "(3I4,2F8.2)".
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

void run_FILE() {
    if (!file_accepted) return;
    // Lowering the flag first means that a second run without a new FILE line does not read the
    // file again.
    file_accepted = false;
    // The arrays of the previous file are released and allocated anew, and the extinction rules
    // are set up, before the reading starts.
    deallocate_HKL_arrays();
    allocate_HKL_arrays();
    init_exti_rules();
    READ_AND_SORT_HKL("sort", "out");
    // The space group step needs a known group number, at least one reflection and a successful
    // read.
    if (space_group_state.space_group.NumSpg != 0 && HKL_arrays.n_ref > 0 && HKL_arrays.HKL_read_ok) get_numref_SPG();
}

// Kind word of SORT and SHELL; blank when unknown.
std::string kind_of(const std::string& w) {
    // Only the beginning of the word counts, so "INTENSITY" gives "int" and any word starting with
    // D gives "d".
    if (starts(w, "D")) return "d";
    if (starts(w, "STL")) return "stl";
    if (starts(w, "THETA")) return "theta";
    if (starts(w, "INT")) return "int";
    if (starts(w, "ISIG")) return "isig";
    return {};
}

// Raised only after the kind word was recognised, and lowered by the run steps in the keyword
// table.
bool sort_requested = false, shell_requested = false;

void identify_SORT(const args_type& args) {
    auto& rq = hkl_sort_requests.sort;
    if (args.empty()) {
        write_argument_warning("0", "SORT");
        return;
    }
    // At the keyboard each SORT line replaces the previous request; otherwise the requests pile
    // up.
    if (keyboard_mode) rq.clear();
    // Once there are 100 requests no entry is added, and the new line overwrites the last one.
    if (rq.size() < 100) rq.push_back({});
    // Plot and listing are switched off for all requests, then set on the newest from its own
    // words.
    for (auto& r : rq) r.plot = r.out = false;
    auto& e = rq.back();
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& w = args[i];
        if (starts(w, "PLOT")) e.plot = true;
        if (starts(w, "OUT")) {
            e.out = true;
            int n = 0;
            // "OUT_25" sets the limit to 25, while a plain "OUT" turns the listing on and leaves
            // out_limit alone.
            if (w.size() > 3 && w[3] == '_' && read_int(w.substr(4), n)) e.out_limit = n;
        }
    }
    std::string kind = kind_of(args[0]);
    if (kind.empty()) {
        write_argument_warning("unknown", "SORT");
        return;
    }
    e.criterion = kind;
    sort_requested = true;
}

void identify_SHELL(const args_type& args) {
    auto& s = hkl_sort_requests;
    if (args.empty()) {
        write_argument_warning("0", "SHELL");
        return;
    }
    // The range and output settings are shared by all shell requests rather than kept per entry,
    // so each SHELL line starts them afresh.
    s.shell_range_given = false;
    s.shell_out = false;
    if (keyboard_mode) s.shell.clear();
    if (s.shell.size() < 100) s.shell.push_back({});
    auto& e = s.shell.back();
    e.plot = false;
    std::string kind = kind_of(args[0]);
    if (kind.empty()) {
        write_argument_warning("unknown", "SHELL");
        return;
    }
    e.criterion = kind;
    // The bounds are taken by position: "SHELL D 0.8 2.5" sets minimum 0.8 and maximum 2.5. With
    // fewer than three words no range is marked as given.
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
    shell_requested = true;
}

void identify_SEARCH_EXTI(const args_type& args) {
    auto& t = hkl_tools;
    // The ratio returns to 0.03 on each line, whereas I_sig_criterion keeps its last value unless
    // a number replaces it.
    t.ratio_criterion = 0.03f;
    bool all = std::any_of(args.begin(), args.end(), [](const std::string& w) { return starts(w, "ALL"); });
    t.all_reflections_flag = all;
    // ALL makes the line ignore its numbers. Without it, "3 0.05" sets the I/sigma criterion to 3
    // and the ratio to 0.05.
    if (!all) {
        if (args.size() >= 1) read_real(args[0], t.I_sig_criterion);
        if (args.size() >= 2) read_real(args[1], t.ratio_criterion);
    }
    hkl_keyword_flags.SEARCH_EXTI = true;
}

void identify_FIND_HKL(const args_type& args) {
    auto& t = hkl_tools;
    if (args.size() < 3) {
        write_argument_warning("3", "FIND_HKL");
        return;
    }
    for (int c = 0; c < 3; ++c) t.target_hkl_text[c] = args[c].substr(0, 4);
    // One letter in its own place is enough to make a pattern: "H 0 0" is kept as text and its
    // indices are not read as integers, while "1 0 0" goes through the loop below.
    t.hkl_pattern_flag = starts(args[0], "H") || starts(args[1], "K") || starts(args[2], "L");
    if (!t.hkl_pattern_flag)
        for (int c = 0; c < 3; ++c) {
            int v = 0;
            if (!read_int(args[c], v)) {
                hkl_message("  ... Wrong input reflection indices ...");
                // Leaving here skips the request flag at the end, so this line does not ask for a
                // search.
                return;
            }
            t.target_hkl[c] = v;
        }
    t.equiv_flag = t.friedel_flag = false;
    for (std::size_t i = 3; i < args.size(); ++i) {
        if (starts(args[i], "EQUIV")) t.equiv_flag = true;
        if (starts(args[i], "FRIEDEL")) t.friedel_flag = true;
    }
    hkl_keyword_flags.FIND_HKL = true;
}

void identify_EQUIV_HKL(const args_type& args) {
    auto& t = hkl_tools;
    if (args.size() < 3) {
        write_argument_warning("3", "EQUIV_HKL");
        return;
    }
    for (int c = 0; c < 3; ++c) {
        int v = 0;
        if (!read_int(args[c], v)) {
            hkl_message("  ... Wrong input reflection indices ...");
            return;
        }
        // The target indices and friedel_flag are shared with FIND_HKL, so the keyword identified
        // last decides their values for both searches.
        t.target_hkl[c] = v;
    }
    t.friedel_flag = false;
    for (std::size_t i = 3; i < args.size(); ++i)
        if (starts(args[i], "FRIEDEL")) t.friedel_flag = true;
    hkl_keyword_flags.EQUIV_HKL = true;
}

void identify_F2_selection(const args_type& args, const char* mode) {
    auto& t = hkl_tools;
    std::string m = mode;
    // The mode picks one of three option sets, and o is a reference, so the reset and the words
    // below act directly on the shared state.
    auto& o = m == "ABSENT" ? t.absent : m == "NEG" ? t.negative : t.positive;
    o = {};
    for (const auto& w : args) {
        // Words act in the order given. For ABSENT a number cancels ALL, so "ALL 3" ends with the
        // criterion 3 in force and "3 ALL" ends with all reflections. In each mode a number also
        // replaces the shared I_sig_criterion.
        if (starts(w, "ALL")) o.all = true;
        else if (starts(w, "OUT")) o.out = true;
        else if (starts(w, "WRITE")) o.write = true;
        else if (read_real(w, t.I_sig_criterion) && m == "ABSENT") o.all = false;
    }
    // FIND_HKL_LIST writes through this unit too, so whatever it still holds is closed before a
    // new file may be opened on it.
    rt::close(hkl_copy_unit);
    if (o.write) {
        const char* suffix = m == "ABSENT" ? "_ABSENT.hkl" : m == "NEG" ? "_NEG.hkl" : "_POS.hkl";
        // The name is built now from the current reflection file, so the FILE line has to come
        // first.
        t.f2_selection_file = hkl_base_name(HKL_arrays.HKL_file) + suffix;
        if (!rt::open_write(hkl_copy_unit, t.f2_selection_file).ok())
            hkl_message("   >>> Error opening the " + t.f2_selection_file + " file <<<");
    }
    (m == "ABSENT" ? hkl_keyword_flags.ABSENT_HKL : m == "NEG" ? hkl_keyword_flags.HKL_NEG : hkl_keyword_flags.HKL_POS) =
        true;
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
    // The lattice letters are shorthand for rules 16 to 20; the comparison is exact, so a longer
    // word goes to the numeric branch.
    if (a1 == "A") rule = 16;
    else if (a1 == "B") rule = 17;
    else if (a1 == "C") rule = 18;
    else if (a1 == "F") rule = 19;
    else if (a1 == "I") rule = 20;
    else {
        float v = 0;
        // A leading "#" is optional: "#12" and "12" both give rule 12. A word that is not a number
        // becomes 0, which the range test below rejects.
        if (!read_real(a1[0] == '#' ? a1.substr(1) : a1, v)) v = 0;
        rule = static_cast<int>(v);
    }
    // The sign is allowed and kept, so -5 passes just as 5 does. A rejected number leaves the
    // previously stored rule in place.
    if (std::abs(rule) < 1 || std::abs(rule) > 33) {
        hkl_message("... Wrong selection rule number ...");
        return;
    }
    t.selection_rule = rule;
    t.list_out = t.list_write = t.list_suppress = false;
    t.all_reflections_flag = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& w = args[i];
        if (starts(w, "OUT")) {
            t.list_out = true;
            int n = 0;
            // "OUT" alone lists with the step already in force; "OUT_10" also sets the step to 10.
            if (starts(w, "OUT_") && read_int(w.substr(4), n)) t.out_step = n;
        } else if (starts(w, "ALL")) {
            t.all_reflections_flag = true;
        } else if (w == "WRITE") {
            t.list_write = true;
        } else if (w == "SUPPRESS" || w == "REMOVE") {
            t.list_suppress = true;
        } else {
            // Whatever is not an option is tried as the I/sigma criterion; a word that is not a
            // number changes nothing.
            read_real(w, t.I_sig_criterion);
        }
    }
    const std::string& file = HKL_arrays.HKL_file;
    // The output names need a reflection file name with an extension. Without a dot the name stays
    // empty and no file is opened.
    bool dotted = file.find('.') != std::string::npos;
    if (t.list_write) {
        rt::close(hkl_copy_unit);
        t.list_write_file.clear();
        if (dotted) {
            // A negative rule is marked with "m" in the file name: rule 5 gives "_exti_5.hkl",
            // rule 16 "_exti_16.hkl" and rule -5 "_exti_m5.hkl".
            std::string number = rule > 0 ? rt::format(rule < 10 ? "(I1)" : "(I2)", rule)
                                          : "m" + std::to_string(std::abs(rule));
            t.list_write_file = hkl_base_name(file) + "_exti_" + number + ".hkl";
            rt::open_write(hkl_copy_unit, t.list_write_file);
        }
    }
    if (t.list_suppress) {
        // The suppressed list has its own unit, so WRITE and SUPPRESS can be used on the same line
        // with both files open.
        rt::close(hkl_suppress_unit);
        t.list_suppress_file.clear();
        if (dotted) {
            // Here the minus sign stays in the name: rule -5 gives "_suppress_exti_-5.hkl".
            t.list_suppress_file = hkl_base_name(file) + "_suppress_exti_" + std::to_string(rule) + ".hkl";
            rt::open_write(hkl_suppress_unit, t.list_suppress_file);
        }
    }
    hkl_keyword_flags.FIND_HKL_LIST = true;
}

// One row of the keyword table: the accepted spellings, the step that takes the arguments, and the
// step that does the work. The names are bare pointers, so they must refer to text that outlives
// the table, as string literals do.
struct hkl_keyword {
    std::vector<const char*> names;
    std::function<void(const args_type&)> identify;
    std::function<void()> run;
};

// Raises a request flag at identification; the run step clears it and does the work.
std::function<void(const args_type&)> request(bool hkl_keyword_flags_type::*flag) {
    // The flag is a pointer to member, so one function serves every keyword that needs no
    // arguments; any words given are ignored.
    return [flag](const args_type&) { hkl_keyword_flags.*flag = true; };
}
std::function<void()> when(bool hkl_keyword_flags_type::*flag, std::function<void()> work) {
    return [flag, work]() {
        if (!(hkl_keyword_flags.*flag)) return;
        // The flag is lowered before the work starts, so running the keyword again without a new
        // identification does nothing.
        hkl_keyword_flags.*flag = false;
        work();
    };
}

// The table is built on the first call and kept for the whole run, so the entry pointers handed
// out by find_keyword stay valid.
const std::vector<hkl_keyword>& keyword_list() {
    using F = hkl_keyword_flags_type;
    static const std::vector<hkl_keyword> list = {
        {{"FILE", "READ_HKL"}, identify_FILE, run_FILE},
        {{"SORT"}, identify_SORT,
         [] {
             if (!sort_requested) return;
             sort_requested = false;
             // A FILE line identified after SORT empties the list while sort_requested stays
             // raised, so the list is checked as well.
             if (!hkl_sort_requests.sort.empty()) READ_AND_SORT_HKL("sort", "out");
         }},
        {{"SHELL"}, identify_SHELL,
         [] {
             if (!shell_requested) return;
             shell_requested = false;
             if (!hkl_sort_requests.shell.empty()) READ_AND_SORT_HKL("shell", "out");
         }},
        {{"SEARCH_EXTI", "FIND_EXTI"}, identify_SEARCH_EXTI, when(&F::SEARCH_EXTI, search_exti)},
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
         when(&F::FIND_HKL_LIST, search_HKL_list)},
        {{"LIST_EXTI", "LIST_EXTI_RULE", "LST_EXTI", "LST_EXTI_RULE"}, request(&F::LIST_EXTI),
         when(&F::LIST_EXTI, list_exti_rule)},
        {{"RINT", "R_INT"}, request(&F::RINT), when(&F::RINT, [] { calcul_global_Rint("", "out"); })},
        {{"MERGE"}, request(&F::MERGE), when(&F::MERGE, [] { calcul_global_Rint("merge", "out"); })},
        {{"FRIEDEL", "FRIEDEL_PAIRS"}, request(&F::FRIEDEL), when(&F::FRIEDEL, get_Friedel_pairs_number)},
    };
    return list;
}

// The whole name must match, and the first entry holding it wins; a spelling repeated in a later
// entry would never be reached there.
const hkl_keyword* find_keyword(const std::string& k) {
    for (const auto& e : keyword_list())
        for (const char* n : e.names)
            if (k == n) return &e;
    return nullptr;
}

// Copies only the words really given, at most the 20 the argument array holds, so the identify
// functions can rely on size() to see how many there are.
args_type current_args(int count) {
    args_type a;
    for (int i = 0; i < std::min(count, 20); ++i) a.push_back(keyword_input.argument[i]);
    return a;
}

}  // namespace

// False means that the keyword is not of this family, and the caller then tries the next one.
// Wrong arguments still return true, since their message has already been written.
bool identify_hkl_tool(const std::string& keyword, int argument_count) {
    const hkl_keyword* e = find_keyword(keyword);
    if (!e) return false;
    e->identify(current_args(argument_count));
    return true;
}

// True means only that the keyword is known. Whether any work is done depends on the request
// raised at identification.
bool run_hkl_tool(const std::string& keyword) {
    const hkl_keyword* e = find_keyword(keyword);
    if (!e) return false;
    e->run();
    return true;
}

}  // namespace tavrex
