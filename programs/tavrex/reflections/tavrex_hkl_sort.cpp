// The read-and-sort driver, the reordering of the reflection arrays, and the sorted and
// shell files with their record writer.
#include <algorithm>
#include <array>
#include <cmath>
#include <new>

#include "math/index_sort.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "tavrex/reflections/tavrex_hkl_tools.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_settings_state.h"
#include "tavrex/atomic_geometry/tavrex_plot_files.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/core/tavrex_text_tools.h"

namespace tavrex {

namespace {

// The text reaches the debug trace only when the second debug level is switched on, so callers can
// trace without testing the flag themselves.
void trace(const std::string& text) {
    if (debug.debug_level_2) write_debug_trace(2, text);
}

// Puts the first n entries of v in the order given by from: entry i receives the old v[from[i]].
// The values pass through a separate vector because writing in place would overwrite entries that
// a later i still has to read. Entries beyond n stay where they are.
template <class T>
void gather(std::vector<T>& v, const std::vector<int>& from, int n) {
    std::vector<T> work(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) work[i] = v[from[i]];
    std::copy(work.begin(), work.end(), v.begin());
}

std::string progress_line(int i, const std::string& label, float z, int h, int k, int l) {
    return rt::format("(A,I6,A,A,A,F10.5,A,3I4,A)", "   ...", i, " ...   ", label, " = ", z, "  (", h, k, l, ")");
}

// The position in this table is the kind number used throughout: 0 d, 1 stl, 2 theta, 3 int, 4
// isig. The sorted file names, both suffix tables, the switch in CLASSEMENT and the tests on kind
// <= 2 all depend on this order, so a change here must be made in each of them.
const char* shell_kinds[5] = {"d", "stl", "theta", "int", "isig"};

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Inclusive bounds of one quantity. The zero defaults are what an empty list reports as its range.
struct range_type {
    float lo = 0.0f, hi = 0.0f;
};

// Reads two reals from the keyboard into r; false when the line does not give two.
bool ask_range(const std::string& prompt, range_type& r, const range_type& experimental) {
    write_screen_and_log(prompt);
    std::string line;
    read_input_line(line);
    float a = 0, b = 0;
    // On a failed read r keeps its former value, and the caller gives up the current step.
    if (!rt::read_list_from(line, a, b).ok()) return false;
    // Both values must be below 1.0e-6 for the experimental range to be taken, so "0. 0." selects
    // it while "0. 0.5" is used as typed, with a lower bound of zero.
    if (a < 1.0e-6f && b < 1.0e-6f)
        r = experimental;
    else
        r = {a, b};
    return true;
}

// A reflection plot of F2 against d, sin(theta)/lambda or theta, shown when the plotting
// program is installed.
void plot_reflections(const std::string& file_name, const std::vector<float>& x, const std::vector<float>& y,
                      const std::vector<std::string>& labels, int n, const char* key, std::size_t label_length) {
    write_plot_file_header(file_name, x, y, labels, n, key, label_length);
    show_plot_file(file_name, true);
}

}  // namespace

// Applies one permutation to every array handled here, so that entry i of each still describes the
// same reflection afterwards. The index must hold at least n zero-based positions, each below n
// and none repeated. Z may be one of the arrays of HKL_arrays itself, as it is in all the calls
// from sort_hkl_list.
void SORT_ARRAYS(std::string_view key, std::string_view order, const std::vector<int>& index, std::vector<float>& Z,
                 std::string_view mode) {
    auto& a = HKL_arrays;
    trace("SORT_ARRAYS (" + std::string(mode) + ")");
    int n = a.n_ref;
    std::string k = trim_right(key), label;
    if (k == "sort_stl") label = "Sintheta/lambda";
    else if (k == "sort_d") label = "d_hkl";
    else if (k == "sort_theta") label = "theta(deg)";
    else if (k == "sort_int") label = "Intensity";
    else if (k == "sort_isig") label = "I/sig";
    // Progress lines are written only for modes beginning with "out"; the reordering is the same
    // for every mode.
    bool out = mode.substr(0, 3) == "out";
    // The six work arrays of the key and the reflection record, one entry per reflection held.
    const std::size_t capacity = static_cast<std::size_t>(std::max({a.Max_ref, n, 0}));
    std::vector<float> temp_Z, temp_F2, temp_CIF;
    std::vector<std::array<float, 6>> temp_COS;
    std::vector<int> temp_code;
    std::vector<std::array<int, 3>> temp_H;
    // The generic parameter lets one lambda size vectors of different element types, and the name
    // passed with each tells which one could not be obtained.
    auto allocate = [capacity](auto& v, const char* name) {
        try {
            v.resize(capacity);
        } catch (const std::bad_alloc&) {
            write_alloc_error(name);
        }
    };
    allocate(temp_Z, "temp_Z"), allocate(temp_F2, "temp_F2"), allocate(temp_CIF, "temp_CIF");
    allocate(temp_COS, "temp_COS"), allocate(temp_code, "temp_code"), allocate(temp_H, "temp_H");
    // Keeps the source position of each new entry, with the direction already resolved, so that
    // gather can repeat the same move for the remaining arrays.
    std::vector<int> from(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Decreasing order is the increasing index read from its end. With n = 4 and index {2, 0,
        // 3, 1}, "+" takes reflections 2, 0, 3, 1 and "-" takes 1, 3, 0, 2.
        int j = order == "-" ? index[n - 1 - i] : index[i];
        from[i] = j;
        temp_Z[i] = Z[j];
        temp_H[i] = {a.h[j], a.k[j], a.l[j]};
        temp_F2[i] = a.F2[j];
        temp_CIF[i] = a.sig_F2[j];
        temp_code[i] = a.code[j];
        temp_COS[i] = a.cos_dir[j];
        if (out && test_multiple(i + 1, 1000))
            write_screen_and_log(progress_line(i + 1, label, temp_Z[i], temp_H[i][0], temp_H[i][1], temp_H[i][2]));
    }
    // The other quantity arrays, the kept text and the flags move through work storage of their own.
    for (auto* q : {&a.sinTheta_lambda, &a.d_hkl, &a.Theta_hkl, &a.I_, &a.I_sigma})
        if (q != &Z) gather(*q, from, n);
    gather(a.HKL_line, from, n), gather(a.HKL_flag, from, n);
    // The copy back starts only after the whole record has been collected, since the first loop
    // reads positions of the old order anywhere in the list. Z comes back from temp_Z, which is
    // why it is left out of the gather loop above.
    for (int i = 0; i < n; ++i) {
        Z[i] = temp_Z[i];
        a.h[i] = temp_H[i][0], a.k[i] = temp_H[i][1], a.l[i] = temp_H[i][2];
        a.F2[i] = temp_F2[i];
        a.sig_F2[i] = temp_CIF[i];
        a.code[i] = temp_code[i];
        a.cos_dir[i] = temp_COS[i];
    }
    // The last reflection is reported whatever n is, so a short list still shows one progress
    // line; the test on n protects the access to entry n - 1.
    if (out && n >= 1) write_screen_and_log(progress_line(n, label, Z[n - 1], a.h[n - 1], a.k[n - 1], a.l[n - 1]));
}

// Writes reflection i in the layout that suits the source file. Direction cosines take precedence
// over the file kind. The caller must have opened hkl_file_unit for writing, and should stop its
// loop when written comes back false.
void write_sorted_record(int i, bool& written) {
    auto& a = HKL_arrays;
    auto& f = hkl_file_state;
    // Stays false through the early returns, so a failed format or write is seen by the caller
    // without any other signal.
    written = false;
    f.HKL_format = HKL_default_format;
    std::string line;
    if (a.cos_dir_present) {
        if (!rt::format_to(line, "(3I4,2F8.2,I4,6F8.5)", a.h[i], a.k[i], a.l[i], a.F2[i], a.sig_F2[i], a.code[i],
                           a.cos_dir[i])
                 .ok() ||
            !rt::write_record(hkl_file_unit, trim_right(line)).ok()) {
            // The reflection number in the message is one-based, i + 1, while the arrays are read
            // at i.
            write_screen_and_log("  >> Wrong writing format at line " +
                                 trim_right(adjust_left(rt::format("(I8,A,3I4,A)", i + 1, " (", a.h[i], a.k[i], a.l[i], ")"))) +
                                 ". Writing file routine is stopped.");
            return;
        }
    } else if (f.kind_M91) {
        rt::write_record(hkl_file_unit, trim_right(rt::format("(3I4,2F9.1,A)", a.h[i], a.k[i], a.l[i], a.F2[i],
                                                              a.sig_F2[i], trim_right(a.HKL_line[i]))));
    } else if (f.kind_M95) {
        // For this kind cos_dir and HKL_flag carry other numbers of the record: c[0] to c[3] go
        // before F2, c[4] after its sigma, g[0] opens the line and g[1] and g[2] close it.
        const auto& c = a.cos_dir[i];
        const auto& g = a.HKL_flag[i];
        rt::write_record(hkl_file_unit,
                         trim_right(rt::format("(I6,3I4,4F7.2,2E15.6,F10.3,2I2)", g[0], a.h[i], a.k[i], a.l[i], c[0],
                                               c[1], c[2], c[3], a.F2[i], a.sig_F2[i], c[4], g[1], g[2])));
        // Each reflection takes two records here, the numbers first and then the text kept from
        // reading, so the pair must stay together and in this order.
        rt::write_record(hkl_file_unit, trim_right(a.HKL_line[i]));
    } else {
        if (!rt::format_to(line, "(3I4,2F8.2,I4)", a.h[i], a.k[i], a.l[i], a.F2[i], a.sig_F2[i], a.code[i]).ok() ||
            !rt::write_record(hkl_file_unit, trim_right(line)).ok()) {
            write_screen_and_log(" >> Wrong writing format. Writing file routine is stopped.");
            return;
        }
    }
    written = true;
}

namespace {

// 1. Statistics of the list as read.
void read_list_statistics(const std::string& key, int position) {
    auto& a = HKL_arrays;
    auto& f = hkl_file_state;
    const int n = a.n_ref;
    const bool cell = cell_state.keyword_CELL, wave = beam_state.keyword_WAVE;
    const bool stats = hkl_statistics && details_on_screen;
    // The position test limits this to the first request or to a call without one, so later
    // requests do not repeat the statistics.
    if ((key == "no_sort" || key == "sort_") && position <= 1) {
        if (stats) test_ratio_I_sig();
        if (cell) {
            // The distributions and the plot against sin(theta)/lambda are tied to the cell, and
            // the theta distribution also needs the wavelength.
            if (stats) stat_repartition_sintheta_lambda();
            if (wave && stats) stat_repartition_theta();
            if (f.plot) plot_reflections("F2_versus_sintheta_lambda.zgf", a.sinTheta_lambda, a.F2, a.HKL_string, n,
                                         "sinTheta", 42);
        }
    }
}

// 2. Sorting by the quantity the key names.
void sort_hkl_list(const std::string& key, int n) {
    auto& a = HKL_arrays;
    // The index of the sort lives only for this step.
    std::vector<int> ordered_arrays;
    try {
        // One element is kept even for an empty list, so the index vector handed to the sort is
        // never empty.
        ordered_arrays.resize(static_cast<std::size_t>(std::max(n, 1)));
    } catch (const std::bad_alloc&) {
        write_alloc_error("ordered_arrays");
    }
    // Sorts through an index instead of moving z directly, because SORT_ARRAYS must apply the same
    // permutation to the rest of the reflection data.
    auto sort_by = [&](std::vector<float>& z, const char* order) {
        odx::SORT_Real(z, n, ordered_arrays);
        SORT_ARRAYS(key, order, ordered_arrays, z, "out");
    };
    if (key == "sort_stl") {
        hkl_message("  ... Sorting hkl in increasing SinTheta...");
        sort_by(a.sinTheta_lambda, "+");
    } else if (key == "sort_d") {
        hkl_message(" ... Sorting hkl in increasing d_hkl...");
        sort_by(a.d_hkl, "+");
        // Comes after the sort, so the three arrays are passed in increasing d and still match
        // entry by entry.
        stat_repartition_d_hkl(a.F2, a.sig_F2, a.d_hkl, n);
    } else if (key == "sort_theta") {
        write_screen_and_log("");
        write_screen_and_log(" ... Sorting hkl in increasing theta...");
        sort_by(a.Theta_hkl, "+");
    } else if (key == "sort_int") {
        hkl_message("  ... Sorting hkl in decreasing intensities ...");
        sort_by(a.I_, "-");
        // From here on F2 holds the intensities, which the cut-off, the listed rows and the
        // written records then use. The copy must follow the sort, when both arrays are in the
        // same order. The replacement stays in the shared arrays for later steps.
        std::copy(a.I_.begin(), a.I_.begin() + n, a.F2.begin());
    } else if (key == "sort_isig") {
        hkl_message("  ... Sorting hkl in decreasing intensities/sigma ...");
        sort_by(a.I_sigma, "-");
        std::copy(a.I_.begin(), a.I_.begin() + n, a.F2.begin());
    }
}

// A reflection's row in the lists of kept and excluded ones: h k l, F2 and its sigma, and
// the quantity q of the sort (none for intensities).
std::string hkl_row(int kind, bool m9x, int i, float q) {
    // The row layout follows the kind: the three geometric quantities get five decimals,
    // intensities have no extra column because q would repeat F2, and I/sig is printed in the same
    // width as F2. The m9x variants trade one decimal for a wider field.
    const auto& a = HKL_arrays;
    if (kind <= 2)
        return rt::format(m9x ? "(1X,3I4,2F9.1,F15.5)" : "(1X,3I4,2F8.2,F15.5)", a.h[i], a.k[i], a.l[i], a.F2[i], a.sig_F2[i], q);
    if (kind == 3) return rt::format(m9x ? "(1X,3I4,2F9.1)" : "(1X,3I4,2F8.2)", a.h[i], a.k[i], a.l[i], a.F2[i], a.sig_F2[i]);
    return rt::format(m9x ? "(1X,3I4,3F9.1)" : "(1X,3I4,3F8.2)", a.h[i], a.k[i], a.l[i], a.F2[i], a.sig_F2[i], q);
}

}  // namespace

// Carries out one request on the list in memory. Position is the one-based place of the request in
// the sort or shell requests, and 0 means there is none. For a key that names one of the five
// quantities, hkl_file_unit must already be open for writing; the caller closes it, whichever way
// this returns.
void CLASSEMENT(int position, std::string_view key_in) {
    auto& a = HKL_arrays;
    auto& f = hkl_file_state;
    auto& rq = hkl_sort_requests;
    std::string key = trim_right(key_in);
    trace("CLASSEMENT (" + key + ")");
    int n = a.n_ref;
    bool cell = cell_state.keyword_CELL;

    // 1. Statistics of the list as read.
    read_list_statistics(key, position);

    // 2. Sorting.
    sort_hkl_list(key, n);

    // 3. Experimental ranges.
    auto minmax = [&](const std::vector<float>& v) {
        range_type r;
        if (n > 0) {  // minmax_element of an empty range would be dereferenced past the list
            auto [lo, hi] = std::minmax_element(v.begin(), v.begin() + n);
            r = {*lo, *hi};
        }
        return r;
    };
    // Taken after the sort because sorting by intensity or I/sig replaces F2, and the range must
    // describe the values that will be tested and written.
    range_type exp_F2 = minmax(a.F2), exp_isig = minmax(a.I_sigma), exp_stl, exp_d, exp_theta;
    if (cell) exp_stl = minmax(a.sinTheta_lambda), exp_d = minmax(a.d_hkl), exp_theta = minmax(a.Theta_hkl);
    // Each selection starts as the full experimental range. The bounds are inclusive, so the
    // smallest and largest values themselves stay in the selection until a narrower range is
    // given.
    range_type keep_stl = exp_stl, keep_d = exp_d, keep_theta = exp_theta, keep_F2 = exp_F2, keep_isig = exp_isig;

    // 4. Range sections.
    bool sort_flag = key.size() >= 5 && key.rfind("sort_", 0) == 0;
    bool m9x = f.kind_M91 || f.kind_M95;
    if (cell) {
        // Describes one quantity's dialogue, so that a single loop can serve all five. The suffix
        // is compared with the end of the key, keep points to the selection to be changed and exp
        // to the measured range; stops tells whether reversed bounds end the program.
        struct section {
            const char* suffix;
            const char* shell_key;
            bool blank_first;
            const char* experimental;
            const char* layout;
            const char* expected;
            const char* prompt;
            bool stops;
            const char* reversed;
            range_type* keep;
            range_type* exp;
        };
        section sections[5] = {
            {"stl", "shell_stl", true, "  Experimental (sinTheta/lambda) shell: ", "(A,2(2X,F8.5))",
             "  >> Expected (sinTheta/lambda) min. and max. values: ",
             " > Enter expected (sinTheta/lambda) min. and max. values [0. 0.: exp. values]: ", true,
             " !!! Min_value > Max_value !!!", &keep_stl, &exp_stl},
            {"d", "shell_d", false, "  Experimental d_hkl(A) shell:          ", "(A,2(2X,F8.5))",
             "  >> Expected d_hkl min. and max. values: ",
             "  > Enter expected d_hkl min. and max. values [0. 0.: exp. values]: ", true,
             " !!! Min_value > Max_value !!!", &keep_d, &exp_d},
            {"theta", "shell_theta", false, "  Experimental theta(deg) shell:        ", "(A,2(2X,F8.3))",
             "  >>  Expected theta min. and max. values: ",
             " > Enter expected theta min. and max. values [0. 0.: exp. values]: ", true,
             " !!! Min_value > Max_value !!!", &keep_theta, &exp_theta},
            {"int", "shell_int", false, "  Experimental Intensities shell:        ", m9x ? "(A,2F9.1)" : "(A,2F8.2)",
             "  >>  Expected Intensity cut-off min. and max. values: ",
             " > Enter expected Intensity cut-off min. and max. values [0. 0.: exp. values]: ", false,
             " !!! Min_value > Max_value !!!", &keep_F2, &exp_F2},
            {"isig", "shell_isig", true, "  Experimental (I/sig) shell:           ", m9x ? "(A,2F9.1)" : "(A,2F8.2)",
             "  >> Expected I/sig cut-off min. and max. values: ",
             " > Enter expected I/sig cut-off min. and max. values [0. 0.: exp. values]: ", false,
             "!!! Min_value > Max_value !!!", &keep_isig, &exp_isig},
        };
        for (auto& s : sections) {
            // A sort key passes here for all five sections and so prints every experimental range.
            // A shell key passes only for its own quantity, and "no_sort" for none.
            if (!sort_flag && key != s.shell_key) continue;
            if (s.blank_first) write_screen_and_log("");
            write_screen_and_log(rt::format(s.layout, s.experimental, s.exp->lo, s.exp->hi));
            write_screen_and_log("");
            // Beyond this point only the quantity named by the key remains. For "sort_theta" the
            // theta section continues, while the other four have merely shown their ranges.
            if (!ends_with(key, s.suffix)) continue;
            // Bounds given with the requests replace the keyboard dialogue. They are looked up by
            // position, which must lie within the shell requests.
            if (rq.shell_range_given && position >= 1 && position <= static_cast<int>(rq.shell.size())) {
                const auto& r = rq.shell[position - 1];
                *s.keep = {r.minimum, r.maximum};
                write_screen_and_log(rt::format("(A,2F10.5)", s.expected, r.minimum, r.maximum));
                continue;
            }
            // An unreadable answer leaves the routine before any reflection is written.
            if (!ask_range(s.prompt, *s.keep, *s.exp)) return;
            if (s.keep->lo > s.keep->hi) {
                write_screen_and_log("");
                write_screen_and_log(s.reversed);
                // Reversed bounds end the program for stl, d and theta. For the two cut-offs the
                // run goes on and the selection is empty: with 50 and 10 no value is both at least
                // 50 and at most 10.
                if (s.stops) rt::stop_program(1);
            }
        }
    }
    write_screen_and_log("");

    // 5. The file of the sorted or shell list.
    int kind = -1;
    for (int q = 0; q < 5; ++q)
        if (key == std::string("sort_") + shell_kinds[q] || key == std::string("shell_") + shell_kinds[q]) kind = q;
    // Keys such as "no_sort" name no quantity, so they end here without writing to the file unit.
    if (kind < 0) return;
    if (!f.import_report_lines.empty()) {
        rt::write_record(hkl_file_unit, "import_report_begin");
        // The report always takes eight records after its opening one. Three stored lines are
        // followed by five blank ones, and lines past the eighth are left out.
        for (int i = 0; i < 8; ++i)
            rt::write_record(hkl_file_unit,
                             i < static_cast<int>(f.import_report_lines.size()) ? trim_right(f.import_report_lines[i]) : "");
    }
    // The plot arrays are requested for n entries because every reflection may be kept.
    allocate_ZGF_data(n);
    auto& z = ZGF_data;
    // Stays null for I/sig, the one kind whose value is worked out in the loop rather than read
    // from an array.
    const std::vector<float>* quantity = nullptr;
    range_type keep;
    const char *header = "", *excluded_header = "";
    switch (kind) {
        case 0: quantity = &a.d_hkl, keep = keep_d;
            header = "    h   k   l      F2     sig          d (A)";
            excluded_header = "    h   k   l      F2  sig_F2          d_hkl";
            break;
        case 1: quantity = &a.sinTheta_lambda, keep = keep_stl;
            header = "    h   k   l      F2     sig      stl (A-1)";
            excluded_header = "    h   k   l      F2  sig_F2        stl_hkl";
            break;
        case 2: quantity = &a.Theta_hkl, keep = keep_theta;
            header = "    h   k   l      F2     sig    theta (deg)";
            excluded_header = "    h   k   l      F2  sig_F2      theta_hkl";
            break;
        case 3: quantity = &a.F2, keep = keep_F2;
            excluded_header = "    h   k   l      F2  sig_F2";
            trace("WRITE_SORTED_FILE");
            break;
        default: keep = keep_isig;
            excluded_header = "    h   k   l      F2  sig_F2  F2/sig";
            break;
    }
    const std::string& name = f.sorted_file_names[kind];
    // The SORT keyword's OUT option at this position lists kept reflections of shells too.
    const sort_request* sr =
        position >= 1 && position <= static_cast<int>(rq.sort.size()) ? &rq.sort[position - 1] : nullptr;
    bool list_kept = sr && sr->out;
    bool list_excluded = rq.shell_out;
    int written_count = 0, excluded = 0;
    for (int i = 0; i < n; ++i) {
        // For I/sig the value is F2 over its sigma: 120.0 with a sigma of 4.0 gives 30.0, which is
        // then compared with the cut-off bounds.
        float q = quantity ? (*quantity)[i] : a.F2[i] / a.sig_F2[i];
        bool kept = keep.lo <= q && q <= keep.hi;
        if (kept) {
            bool ok = false;
            write_sorted_record(i, ok);
            // A failed record ends the whole step, so neither the summary nor the plot is produced
            // for a partly written file.
            if (!ok) return;
            ++written_count;
            if (kind <= 2) {
                // The plot arrays are filled without gaps. If reflections 0, 2 and 5 are kept they
                // take places 0, 1 and 2, and written_count is then the number of points to plot.
                const int p = written_count - 1;
                z.X[p] = q, z.Y[p] = a.F2[i], z.h[p] = a.h[i], z.k[p] = a.k[i], z.l[p] = a.l[i];
                z.string[p] = rt::format("(A,3I4,A)", "(", a.h[i], a.k[i], a.l[i], ")");
            }
            // The intensity blocks list no kept reflections.
            if (list_kept && kind <= 2 && written_count <= sr->out_limit) {
                if (i == 0) {
                    write_screen_and_log(header);
                    write_screen_and_log("");
                }
                write_screen_and_log(hkl_row(kind, m9x, i, q));
            }
        } else {
            ++excluded;
            if (list_excluded) {
                // The title and column heads appear with the first excluded reflection only, so a
                // list with nothing excluded prints neither.
                if (excluded == 1) {
                    write_screen_and_log("  List of excluded reflections:");
                    write_screen_and_log(excluded_header);
                    write_screen_and_log("");
                }
                write_screen_and_log(hkl_row(kind, m9x, i, q));
            }
        }
    }
    if (list_kept || list_excluded) write_screen_and_log("");
    write_screen_and_log("  >>> " + trim_right(name) + " file has been created.");
    write_screen_and_log(rt::format("(A,I8)", "     . number of reflections          : ", written_count));
    // an empty list would print a NaN percentage
    float pct = n > 0 ? 100.0f * static_cast<float>(n - written_count) / static_cast<float>(n) : 0.0f;
    // With 200 reflections and 150 written, 50 are excluded and the percentage is 25.000.
    write_screen_and_log(rt::format("(A,I8,A,F7.3,A)", "     . number of excluded reflections : ", n - written_count,
                                    " (", pct, "%)"));
    write_screen_and_log("");
    // Intensity and I/sig lists have no plot; their points were not stored in the loop either.
    if (kind > 2) return;
    // Generic so that it serves both request lists, whose element types and lengths may differ;
    // the position is checked against the list passed in.
    auto plot_at = [&](const auto& requests) {
        return position >= 1 && position <= static_cast<int>(requests.size()) && requests[position - 1].plot;
    };
    if (plot_at(rq.sort) || plot_at(rq.shell)) {
        static const char* const names[3] = {"F2_versus_d_hkl.zgf", "F2_versus_sintheta_lambda.zgf", "F2_versus_Theta.zgf"};
        static const char* const keys[3] = {"d_hkl", "sinTheta", "theta"};
        plot_reflections(names[kind], z.X, z.Y, z.string, written_count, keys[kind], 64);
    }
}

void READ_AND_SORT_HKL(std::string_view mode_in, std::string_view output_mode) {
    auto& a = HKL_arrays;
    auto& f = hkl_file_state;
    auto& rq = hkl_sort_requests;
    std::string mode = trim_right(mode_in);
    trace("READ_AND_SORT_HKL (" + mode + ")");
    bool sort_mode = mode == "sort", shell_mode = mode == "shell";
    if (!f.keyword_FILE) {
        hkl_message("  >>> FILE is a mandatory keyword !");
        return;
    }
    // The first flag that is set decides the extension, and ".hkl" remains when none is. The
    // sorted files get this extension too.
    f.HKL_extension = f.kind_INT ? ".int" : f.kind_COL ? ".col" : f.kind_M91 ? ".m91" : f.kind_M95 ? ".m95" : ".hkl";
    bool exists = false;
    test_file_exist(a.HKL_file, exists, "out");
    if (!exists) {
        // Emptying the name keeps a missing file from being taken for the current one later.
        a.HKL_file.clear();
        return;
    }
    if (details_on_screen) hkl_message("  >> HKL file name: " + trim_right(a.HKL_file));
    if (a.HKL_file.find('.') != std::string::npos) {
        std::string base = hkl_base_name(a.HKL_file);
        const char* sort_suffix[5] = {"_sort_d", "_sort_stl", "_sort_theta", "_sort_i", "_sort_isig"};
        const char* shell_suffix[5] = {"_shell_d", "_shell_stl", "_shell_theta", "_shell_i", "_shell_isig"};
        // The names follow the kind numbers. A base of abc with extension ".hkl" gives
        // abc_shell_i.hkl for kind 3, so the file suffix for intensities is "_i" although the key
        // ends in "int".
        for (int q = 0; q < 5; ++q)
            f.sorted_file_names[q] = base + (shell_mode ? shell_suffix[q] : sort_suffix[q]) + f.HKL_extension;
    }
    auto read_if_needed = [&]() {
        // A list already in memory is not read again, so later steps work on the arrays as earlier
        // ones left them. The result is then the stored outcome of the earlier read.
        if (!a.HKL_already_read) {
            rt::close(hkl_file_unit);
            if (!rt::open_read(hkl_file_unit, trim_right(a.HKL_file)).ok()) {
                hkl_message(" >>> " + trim_right(a.HKL_file) + " does not exist !");
                a.HKL_read_ok = false;
                return false;
            }
            READ_DATA_FILE(a.HKL_read_ok, output_mode);
        }
        return a.HKL_read_ok;
    };
    // One ordering step: the list read once, then reordered and written to the named file.
    auto order_step = [&](int position, int kind, const std::string& sort_key) {
        if (!read_if_needed()) return false;
        // One unit serves both for reading the list and for writing the result, so it must be
        // closed before the output file is opened on it.
        rt::close(hkl_file_unit);
        if (!rt::open_write(hkl_file_unit, f.sorted_file_names[kind], rt::Replace::at_close).ok()) {
            hkl_message("   >>> Error opening the " + f.sorted_file_names[kind] + " file <<<");
            // Only a failed read returns false and ends the request loop. An output file that
            // cannot be opened costs just this step, and the next request is still tried.
            return true;
        }
        CLASSEMENT(position, sort_key);
        // Closes the output here because CLASSEMENT has several early returns and leaves the unit
        // open on each of them.
        rt::close(hkl_file_unit);
        return true;
    };
    // Both conditions are tested before returning, so a user lacking both the cell and the
    // wavelength sees both messages at once. With always false, the messages depend on the detail
    // setting.
    auto cell_wave_ok = [&](const char* what, bool always) {
        bool ok = true;
        if (!cell_state.keyword_CELL) {
            if (always || details_on_screen)
                hkl_message(std::string("  >>> cell parameters are mandatory to calculate ") + what + " <<<");
            ok = false;
        }
        if (!beam_state.keyword_WAVE) {
            if (always || details_on_screen)
                hkl_message(std::string("  >>> wavelength is a mandatory parameter to calculate ") + what + " <<<");
            ok = false;
        }
        return ok;
    };
    if (shell_mode && !rq.shell.empty()) {
        for (int j = 0; j < static_cast<int>(rq.shell.size()); ++j) {
            const std::string& c = rq.shell[j].criterion;
            int kind = -1;
            if (c == "d") kind = 0;
            else if (c == "stl" && cell_wave_ok("SinTheta/lambda", false)) kind = 1;
            else if (c == "theta" && cell_wave_ok("Theta angles", false)) kind = 2;
            else if (c == "int") kind = 3;
            else if (c == "isig") kind = 4;
            // An unknown criterion, or one whose cell or wavelength is lacking, is skipped without
            // affecting the requests after it.
            if (kind < 0) continue;
            if (details_on_screen) hkl_message("  >>> Create " + f.sorted_file_names[kind] + " file ...");
            // The request index j is zero-based and the position passed on is one-based, leaving 0
            // free to mean that no request applies.
            if (!order_step(j + 1, kind, std::string("shell_") + shell_kinds[kind])) return;
        }
    } else if (sort_mode && !rq.sort.empty()) {
        for (int j = 0; j < static_cast<int>(rq.sort.size()); ++j) {
            const std::string& c = rq.sort[j].criterion;
            int kind = -1;
            std::string text;
            if (c == "d") {
                kind = 0, text = "  >>> SORT HKL file in increasing d(A) and create ";
            } else if (c == "stl") {
                if (cell_wave_ok("SinTheta/lambda", false))
                    kind = 1, text = "  >>> SORT HKL file in increasing SinTheta/lambda and create ";
            } else if (c == "theta") {
                // For a theta sort the missing parameters are reported even when details are off;
                // the stl sort just above reports them only with details on.
                if (cell_wave_ok("Theta angles", true)) kind = 2, text = "  >>> SORT HKL file in increasing Theta and create ";
            } else if (c == "int") {
                kind = 3, text = "  >>> SORT HKL file in decreasing intensities and create ";
            } else if (c == "isig") {
                kind = 4, text = "  >>> SORT HKL file in decreasing I/sig and create ";
            }
            if (kind < 0) continue;
            if (details_on_screen) hkl_message(text + f.sorted_file_names[kind] + " file ...");
            if (!order_step(j + 1, kind, std::string("sort_") + shell_kinds[kind])) return;
        }
    } else {
        // Reached for any other mode, and also for sort or shell without requests. The list is
        // read and its statistics are shown, but no output file is opened and the order is
        // unchanged.
        if (!read_if_needed()) return;
        CLASSEMENT(0, "no_sort");
    }
    rt::close(hkl_file_unit);
}

}  // namespace tavrex
