// Reflection files read and written beside the list: SHELX .fcf files with their agreement
// factors, HKLF 5 twin files, the obverse/reverse twin analysis and the difference of two
// reflection files.
#include <algorithm>
#include <cmath>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "text/string_utilities.h"
#include "tavrex/reflections/tavrex_hkl_tools.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/cif_archive/tavrex_cif_reader.h"
#include "tavrex/atomic_geometry/tavrex_geometry.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/atomic_geometry/tavrex_plot_files.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_text_tools.h"
#include "tavrex/structure/tavrex_transformations.h"

namespace tavrex {

namespace {

void trace(const std::string& text) {
    if (debug.debug_level_2) write_debug_trace(2, text);
}

constexpr int twin_unit = 33;
constexpr int diff_first_unit = 34, diff_second_unit = 35, diff_output_unit = 36;

int nearest(float x) { return static_cast<int>(std::floor(x + 0.5f)); }

std::string hklf5_record(int h, int k, int l, float F2, float sig, int batch) {
    return trim_right(rt::format("(3I4,2F8.2,I4)", h, k, l, F2, sig, batch));
}

}  // namespace

void READ_FCF_FILE() {
    auto& a = HKL_arrays;
    auto& t = hkl_tools;
    trace("READ_FCF_FILE");
    write_screen_and_log(" ");
    write_screen_and_log("  >> FCF file name: " + trim_right(t.fcf_file_name));
    write_screen_and_log(" ");
    // The cell of the refinement comes from the file's own cell items. Without them the CIF
    // reader would set a unit cube as the current cell: the current cell is kept and used,
    // and with no cell known no plot against sin(theta)/lambda is made.
    bool cell_items = false;
    if (t.fcf_plot_stl_flag) {
        rt::close(hkl_file_unit);
        std::string text;
        if (rt::open_read(hkl_file_unit, trim_right(t.fcf_file_name)).ok())
            while (!cell_items && rt::read_record(hkl_file_unit, text).ok())
                cell_items = adjust_left(text).rfind("_cell_length_a", 0) == 0;
        rt::close(hkl_file_unit);
        if (cell_items) {
            READ_CIF_INPUT_FILE(trim_right(t.fcf_file_name), "out");
            volume_calculation("no_out");
        }
    }
    const bool stl_cell = cell_items || cell_state.keyword_CELL;
    rt::close(hkl_file_unit);
    if (!rt::open_read(hkl_file_unit, trim_right(t.fcf_file_name)).ok()) {
        hkl_message(" >>> " + trim_right(t.fcf_file_name) + " does not exist !");
        note_input_error(trim_right(t.fcf_file_name));
        return;
    }
    std::string line;
    bool header_end = false;
    while (rt::read_record(hkl_file_unit, line).ok()) {
        if (adjust_left(line).rfind("_refln_observed_status", 0) == 0) {
            header_end = true;
            break;
        }
    }
    if (!header_end) {
        a.HKL_read_ok = false;
        rt::close(hkl_file_unit);
        hkl_message("  >> No reflection loop in the FCF file !");
        return;
    }
    if (!a.allocated) allocate_HKL_arrays();
    a.HKL_read_ok = true;
    a.n_ref = 0;
    a.HKL_already_read = false;
    a.sorted_by_theta = false;
    a.theta_computed = false;
    t.n_Rint = 0;
    float S1 = 0, S2 = 0, S3 = 0, S4 = 0;
    int step = std::max(1, t.out_step);  // a zero step would divide by zero in test_multiple: a crash
    int first_damaged = 0;
    while (rt::read_record(hkl_file_unit, line).ok()) {
        if (trim_right(line).empty()) break;
        if (a.n_ref >= a.Max_ref || a.n_ref >= static_cast<int>(a.h.size())) stop_on_full_HKL_arrays(false);
        int h = 0, k = 0, l = 0;
        float Fc2 = 0, Fo2 = 0, sig = 0;
        std::string status;
        // A line whose numbers cannot all be read still counts as a reflection: reading stops at
        // the failing value and the values after it stay 0.
        if (!rt::read_list_from(line, h, k, l, Fc2, Fo2, sig).ok()) {
            if (first_damaged == 0) first_damaged = a.n_ref + 1;
        } else {
            rt::read_list_from(line, h, k, l, Fc2, Fo2, sig, status);
        }
        int i = a.n_ref++;
        a.h[i] = h, a.k[i] = k, a.l[i] = l;
        a.F2c[i] = Fc2, a.F2[i] = Fo2, a.sig_F2[i] = sig;
        if (t.fcf_plot_stl_flag && stl_cell) {
            if (i == 0) set_reciprocal_metrics();
            float Q = 0, d = 0;
            calcul_hkl_d_stl_Q({static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)}, Q, d,
                               a.sinTheta_lambda[i]);
        }
        if (hkl_file_state.out && test_multiple(a.n_ref, step))
            write_screen_and_log(rt::format("(2X,I8,2X,3I4,3F15.2)", a.n_ref, h, k, l, Fc2, Fo2, sig));
        float Fo = Fo2 > 0.0f ? std::sqrt(Fo2) : 0.0f;
        // sqrt of a negative F2 calculated is NaN: R1, and with it the listing, would print NaN
        // for the whole file; such a reflection counts Fc as 0, as a negative F2 measured does Fo.
        float Fc = std::sqrt(std::max(Fc2, 0.0f));
        S1 += std::fabs(Fo - Fc);
        S2 += Fo;
        // A reflection without a positive sigma has no weight: it would make wR2 infinite or undefined.
        if (sig > 0.0f) {
            float w = 1.0f / (sig * sig);
            S3 += w * (Fo2 - Fc2) * (Fo2 - Fc2);
            S4 += w * Fo2 * Fo2;
        }
    }
    if (hkl_file_state.out) write_screen_and_log("");
    rt::close(hkl_file_unit);
    // A loop without a row leaves all four sums 0: R1 = 0/0 and wR2 = sqrt(0/0) would print NaN
    // as agreement factors, and the plot would hold no point.
    if (a.n_ref == 0) {
        hkl_message("  >> No reflection loop in the FCF file !");
        return;
    }
    if (first_damaged > 0) {
        // R1, wR2 and the plot from values that were never read would pass a damaged file off
        // as a sound refinement: the reflections stay in the list, the analysis is not given.
        hkl_message(rt::format("(A,I0,A)", "  >> Values of reflection ", first_damaged,
                               " cannot all be read: no R1, wR2 and no plot !"));
        note_input_error(trim_right(t.fcf_file_name));
        return;
    }
    write_screen_and_log(rt::format("(5X,A,F10.4)", " R1 = ", S1 / S2));
    write_screen_and_log(rt::format("(5X,A,F10.4)", "wR2 = ", std::sqrt(S3 / S4)));
    if (!t.fcf_plot_flag) return;
    if (t.fcf_plot_stl_flag && !stl_cell) {
        // Without any cell sin(theta)/lambda is not known.
        hkl_message("  >> No cell parameters in the FCF file: no plot against sin(theta)/lambda !");
        return;
    }
    const int n = a.n_ref;
    allocate_ZGF_data(n);
    auto& z = ZGF_data;
    for (int i = 0; i < n; ++i) {
        z.string[i] = rt::format("(A,3I4,A)", "(", a.h[i], a.k[i], a.l[i], ")");
        z.h[i] = a.h[i], z.k[i] = a.k[i], z.l[i] = a.l[i];
        if (t.fcf_plot_stl_flag)
            z.X[i] = a.sinTheta_lambda[i], z.Y[i] = a.F2c[i] - a.F2[i];
        else
            z.X[i] = a.F2[i], z.Y[i] = a.F2c[i];
    }
    const std::string plot_name =
        hkl_base_name(trim_right(t.fcf_file_name)) + (t.fcf_plot_stl_flag ? "_FCF_stl.zgf" : "_FCF.zgf");
    write_plot_file_header(plot_name, z.X, z.Y, z.string, n, t.fcf_plot_stl_flag ? "fcf_stl" : "fcf");
    deallocate_ZGF_data();
    show_plot_file(plot_name, true);
}

void Create_HKLF5() {
    const auto& a = HKL_arrays;
    const auto& t = hkl_tools;
    trace("Create_HKLF5");
    if (!t.twin_matrix_known) {
        hkl_message("  >> Transformation matrix not known !");
        return;
    }
    if (!hkl_file_state.keyword_FILE) {
        hkl_message("  >> hkl file not known !");
        return;
    }
    std::string file = trim_right(a.HKL_file);
    auto p = file.find('.');
    if (p == std::string::npos) {
        hkl_message("  >> Erroneous hkl file name !");
        return;
    }
    std::string name = file.substr(0, p) + "_hklf5.hkl";
    rt::close(twin_unit);
    if (!rt::open_write(twin_unit, name, rt::Replace::at_close).ok()) {
        hkl_message("   >>> Error opening the " + name + " file <<<");
        return;
    }
    float tol = t.ref_overlap_criteria;
    const auto& M = transformation_state.Mat;
    int overlapped = 0, single = 0;
    for (int i = 0; i < a.n_ref; ++i) {
        float h = static_cast<float>(a.h[i]), k = static_cast<float>(a.k[i]), l = static_cast<float>(a.l[i]);
        std::array<float, 3> n{};
        for (int r = 0; r < 3; ++r) n[r] = M[r][0] * h + M[r][1] * k + M[r][2] * l;
        bool over = true;
        for (float x : n)
            if (!(std::fabs(x - static_cast<float>(nearest(x))) < tol)) over = false;
        if (over) {
            rt::write_record(twin_unit, hklf5_record(nearest(n[0]), nearest(n[1]), nearest(n[2]), a.F2[i], a.sig_F2[i], -2));
            ++overlapped;
        } else {
            ++single;
        }
        rt::write_record(twin_unit, hklf5_record(a.h[i], a.k[i], a.l[i], a.F2[i], a.sig_F2[i], 1));
    }
    rt::close(twin_unit);
    write_screen_and_log(" ");
    write_screen_and_log("  >> " + name + " has been created (hklf5 format):");
    write_screen_and_log(rt::format("(A,F6.2)", "      . reflections overlapping criteria= ", tol));
    write_screen_and_log(rt::format("(A,I6)", "      . number of overlapped reflections= ", overlapped));
    write_screen_and_log(rt::format("(A,I6)", "      . number of single reflections=     ", single));
    write_screen_and_log(" ");
}

void read_HKLF5_file() {
    auto& a = HKL_arrays;
    const auto& t = hkl_tools;
    trace("read_HKLF5_file");
    std::string name = trim_right(a.HKL_file);
    bool exists = false;
    test_file_exist(name, exists, "out");
    if (!exists) {
        // The existence message is all: the run goes on, and the files it wrote stay written.
        a.HKL_file.clear();
        return;
    }
    write_screen_and_log(" ");
    write_screen_and_log("  >> HKLF5 file name: " + name);
    write_screen_and_log(" ");
    rt::close(twin_unit);
    rt::open_read(twin_unit, name);
    struct record {
        int h = 0, k = 0, l = 0, batch = 0;
        float F2 = 0, sig = 0;
    };
    // Lines read so far; a line without its six numbers stops the reading.
    int lines = 0;
    bool damaged = false;
    auto read_record = [&](record& r) {
        std::string line;
        if (!rt::read_record(twin_unit, line).ok()) return false;
        ++lines;
        r = {};
        // A blank line reads as the end record 0 0 0.
        if (trim_right(line).empty()) return true;
        if (!rt::read_list_from(line, r.h, r.k, r.l, r.F2, r.sig, r.batch).ok()) {
            damaged = true;
            return false;
        }
        return true;
    };
    // Domains are counted as given; more than the usual five keep their own counters.
    std::vector<int> domain_singles(5, 0);
    int total = 0, observed = 0, domains = 1, common = 0, clusters = 0;
    record r;
    bool at_end = false;
    while (!at_end) {
        if (!read_record(r)) {
            at_end = true;
            a.HKL_read_ok = false;
            break;
        }
        if (r.h == 0 && r.k == 0 && r.l == 0) break;
        ++total;
        domains = std::max(domains, std::abs(r.batch));
        if (r.batch >= 1) {
            if (static_cast<int>(domain_singles.size()) < r.batch) domain_singles.resize(r.batch, 0);
            ++domain_singles[r.batch - 1];
            ++observed;
            continue;
        }
        std::vector<record> group{r};
        bool closed = false;
        for (;;) {
            record next;
            if (!read_record(next)) {
                at_end = true;
                a.HKL_read_ok = false;
                break;
            }
            if (next.h == 0 && next.k == 0 && next.l == 0) break;
            ++total;
            group.push_back(next);
            if (next.batch > 0) {
                closed = true;
                ++common;
                ++observed;
                break;
            }
        }
        if (at_end && !closed) break;
        if (group.size() >= 3) {
            ++clusters;
            if (t.hklf5_cluster_out) {
                const auto& g0 = group[0];
                write_screen_and_log(rt::format("(A,I4,5X,4I4,2F8.2)", "        cluster #", clusters, g0.h, g0.k, g0.l,
                                                g0.batch, g0.F2, g0.sig));
                for (std::size_t j = 1; j < group.size(); ++j)
                    write_screen_and_log(rt::format("(A,9X,4I4,2F8.2)", "                 ", group[j].h, group[j].k,
                                                    group[j].l, group[j].batch, group[j].F2, group[j].sig));
                write_screen_and_log("");
            }
        }
    }
    rt::close(twin_unit);
    if (damaged) {
        hkl_line_error(lines);
        return;
    }
    write_screen_and_log(rt::format("(A,I6)", "   . Total number of reflexions                   = ", total));
    write_screen_and_log(rt::format("(A,I6)", "   . Effective number of observed reflexions      = ", observed));
    write_screen_and_log(rt::format("(A,I6)", "   . Number of domains                            = ", domains));
    for (int d = 1; d <= domains; ++d)
        write_screen_and_log(rt::format("(A,I2,A,I6)", "   . Number of individual reflexions in domain ", d, " = ",
                                        d <= static_cast<int>(domain_singles.size()) ? domain_singles[d - 1] : 0));
    write_screen_and_log(rt::format("(A,I6)", "   . Number of common reflexions                  = ", common));
    write_screen_and_log(rt::format("(A,I6)", "   . Number of clusters of reflexions             = ", clusters));
}

void twin_obverse_reverse() {
    const auto& a = HKL_arrays;
    trace("twin_obverse_reverse");
    if (!hkl_file_state.keyword_FILE) {
        hkl_message(" Please input hkl file !");
        return;
    }
    std::string file = trim_right(a.HKL_file);
    auto p = file.find('.');
    std::string name = (p == std::string::npos ? std::string() : file.substr(0, p)) + "_hklf5.hkl";
    rt::close(twin_unit);
    // A twin file that cannot be created is said so and the analysis stops: going on, the
    // records would go nowhere and the end would announce the file as created (a failure
    // reported as success).
    if (!rt::open_write(twin_unit, name, rt::Replace::at_close).ok()) {
        hkl_message("   >>> Error opening the " + name + " file <<<");
        return;
    }
    struct class_sums {
        int n = 0;
        float F2 = 0, ratio = 0;
        void add(float f, float s) { ++n, F2 += f, ratio += f / s; }
        float mean() const { return n > 0 ? F2 / static_cast<float>(n) : 0.0f; }
        float mean_ratio() const { return n > 0 ? ratio / static_cast<float>(n) : 0.0f; }
    } obverse, reverse, both, neither;
    bool law2 = hkl_tools.obv_rev_law == 2;
    for (int i = 0; i < a.n_ref; ++i) {
        int h = a.h[i], k = a.k[i], l = a.l[i];
        float F2 = a.F2[i], sig = a.sig_F2[i];
        bool obv = test_multiple(-h + k + l, 3), rev = test_multiple(h - k + l, 3);
        if (obv) obverse.add(F2, sig);
        if (rev) reverse.add(F2, sig);
        if (obv && rev) both.add(F2, sig);
        if (!obv && !rev) neither.add(F2, sig);
        auto write = [&](int hh, int kk, int ll, int batch) {
            rt::write_record(twin_unit,
                             trim_right(rt::format("(3I4,2F8.2,I4,6F8.5)", hh, kk, ll, F2, sig, batch, a.cos_dir[i])));
        };
        if (obv && rev) {
            if (law2) write(-k, -h, -l, -2);
            else write(-h, -k, l, -2);
            write(h, k, l, 1);
        } else if (obv) {
            write(h, k, l, 1);
        } else if (rev) {
            write(h, k, l, 2);
        }
    }
    rt::close(twin_unit);
    write_screen_and_log(" ");
    write_screen_and_log(rt::format("(A,I8,A)", "   ANALYSIS OF THE ", a.n_ref, " reflections:"));
    const std::pair<const char*, const class_sums*> classes[4] = {
        {"  >> Obverse reflections (-h +k +l = 3n) :  ", &obverse},
        {"  >> Reverse reflections (+h -k +l = 3n) :  ", &reverse},
        {"  >> Obverse and reverse reflections :  ", &both},
        {"  >> Neither obverse nor reverse reflections :  ", &neither}};
    for (const auto& [title, c] : classes) {
        write_screen_and_log(" ");
        write_screen_and_log(" ");
        write_screen_and_log(title);
        write_screen_and_log(rt::format("(A,I8)", "       . number of reflections : ", c->n));
        write_screen_and_log(rt::format("(A,F8.2)", "       . mean intensity       : ", c->mean()));
        write_screen_and_log(rt::format("(A,F8.2)", "       . mean intensity/sigma : ", c->mean_ratio()));
    }
    write_screen_and_log(" ");
    write_screen_and_log(" ");
    write_screen_and_log("  >> Estimated fractionnal contribution of reverse component: ");
    // Both means zero: no intensity at all, so no reverse contribution either.
    auto fraction = [](float rev, float obv) { return rev + obv != 0.0f ? rev / (obv + rev) : 0.0f; };
    write_screen_and_log(rt::format("(A,F6.3)", "       . from mean intensities:            ",
                                    fraction(reverse.mean(), obverse.mean())));
    write_screen_and_log(rt::format("(A,F6.3)", "       . from mean intensity/sigma values: ",
                                    fraction(reverse.mean_ratio(), obverse.mean_ratio())));
    write_screen_and_log(" ");
    write_screen_and_log(" ");
    write_screen_and_log("   >>>>> " + name + " file has been created (HKLF5 format)");
}

void create_HKL_diff_file() {
    const auto& t = hkl_tools;
    trace("create_HKL_diff_file");
    struct source {
        int unit;
        std::string name;
        bool is_int;
        std::string format = HKL_default_format;
        int line = 0;                   // lines read from the file's start
        std::vector<std::size_t> ends{};  // columns of h, k, l, F2 and sigma
    };
    source files[2] = {{diff_first_unit, trim_right(t.diff_files[0]), false},
                       {diff_second_unit, trim_right(t.diff_files[1]), false}};
    for (auto& f : files) {
        f.is_int = odx::Lower_Case(f.name).find(".int") != std::string::npos;
        rt::close(f.unit);
        if (!rt::open_read(f.unit, f.name).ok()) {
            hkl_message(" >>> " + f.name + " does not exist !");
            note_input_error(f.name);
            return;
        }
    }
    // Header of an integrated-intensity file: title, format of the data lines (a blank one
    // keeps the format), one more line; all three stay out of the data, blank or not, on every
    // pass: a skip that stopped at a blank title or format line would read the rest of the
    // header as reflections of the second file and subtract them.
    auto skip_header = [](source& f, bool take_format) {
        for (int i = 0; i < 3; ++i) {
            std::string line;
            if (!rt::read_record(f.unit, line).ok()) return;
            ++f.line;
            if (i == 1 && take_format && !trim_right(line).empty())
                f.format = trim_right(adjust_left(line.substr(0, std::min<std::size_t>(32, line.size()))));
        }
    };
    for (auto& f : files)
        if (f.is_int) skip_header(f, true);
    for (auto& f : files) f.ends = hkl_field_ends(f.format, "iiiff");
    // False at the end of the file's reflections; a line that its format cannot read, or
    // that is cut short, is refused with its number.
    bool damaged = false;
    auto read_reflection = [&damaged](source& f, int& h, int& k, int& l, float& F2, float& sig) {
        std::string line;
        if (!rt::read_record(f.unit, line).ok() || trim_right(line).empty()) return false;
        ++f.line;
        h = k = l = 0, F2 = sig = 0;
        bool read = rt::read_from(line, f.format, h, k, l, F2, sig).ok();
        if (read && h == 0 && k == 0 && l == 0) return false;
        if (!read || hkl_record_cut(line, f.ends)) {
            write_screen_and_log("      Error reading line " + std::to_string(f.line) + " of " + f.name +
                                 " ! Program will stop reading file.");
            damaged = true;
            return false;
        }
        return true;
    };
    std::vector<std::string> differences;
    int h1, k1, l1;
    float F1, s1;
    while (read_reflection(files[0], h1, k1, l1, F1, s1)) {
        rt::rewind(files[1].unit);
        files[1].line = 0;
        if (files[1].is_int) skip_header(files[1], false);
        int h2, k2, l2;
        float F2, s2;
        while (read_reflection(files[1], h2, k2, l2, F2, s2)) {
            if (h1 == h2 && k1 == k2 && l1 == l2) {
                differences.push_back(
                    trim_right(rt::format("(3I4,2F8.2)", h1, k1, l1, F1 - F2, std::sqrt(s1 * s1 + s2 * s2))));
                break;
            }
        }
        if (damaged) break;
    }
    rt::close(files[0].unit);
    rt::close(files[1].unit);
    // Nothing is written from a damaged file.
    if (damaged) return;
    rt::close(diff_output_unit);
    if (!rt::open_write(diff_output_unit, "HKL_diff.hkl", rt::Replace::at_close).ok()) {
        hkl_message("   >>> Error opening the HKL_diff.hkl file <<<");
        return;
    }
    for (const auto& line : differences) rt::write_record(diff_output_unit, line);
    rt::close(diff_output_unit);
    write_screen_and_log(" ");
    write_screen_and_log("  >> HKL_diff.hkl file has been created.");
    write_screen_and_log(" ");
}

}  // namespace tavrex
