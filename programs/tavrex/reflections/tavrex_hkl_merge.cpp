// Merging of symmetry-equivalent reflections: internal agreement, the merged file and the
// completeness; Friedel pairs; agreement of the list with the current space group.
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "cell/cell_type.h"
#include "math/index_sort.h"
#include "reflections/reflection_generation.h"
#include "reflections/reflection_records.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "tavrex/reflections/tavrex_hkl_tools.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"

namespace tavrex {

namespace {

// Groups the reflections of the shared list HKL_arrays that the current space group makes
// equivalent, and derives from the groups the internal agreement, the merged records, the
// completeness and the Friedel pair counts. The grouping loops look ahead only within
// theta_window, so theta values are computed first if needed, then the list is put in ascending
// theta, and only then is it grouped. The sort reorders the shared arrays themselves, and
// sorted_by_theta records that it was done. The merging run passes its number of groups to
// calcul_completude, which sets it against the unique reflections generated for the same theta
// shell. The final count of absences works on single reflections and needs neither theta nor a
// sort.
constexpr float pi = 3.1415927f;
constexpr float theta_window = 0.2f;  // degrees: equivalents have the same theta

void trace(const std::string& text) {
    if (debug.debug_level_2) write_debug_trace(2, text);
}

const odx::Space_Group_Type& group() { return space_group_state.space_group; }
std::string group_symbol() { return trim_right(group().SPG_Symb); }
odx::Vec3i hkl_of(int i) { return {HKL_arrays.h[i], HKL_arrays.k[i], HKL_arrays.l[i]}; }

// Names the first missing keyword only, in the order of the chain, and returns true so that the
// caller leaves before it touches the list. A NumSpg of 0 counts as no group given. Once this
// returns false, calcul_theta finds the CELL and WAVE keywords it needs.
bool preconditions_missing() {
    const char* missing = nullptr;
    if (group().NumSpg == 0) missing = "SPGR";
    else if (!hkl_file_state.keyword_FILE) missing = "FILE";
    else if (!cell_state.keyword_CELL) missing = "CELL";
    else if (!beam_state.keyword_WAVE) missing = "WAVE";
    if (!missing) return false;
    hkl_message(std::string("  !! ") + missing + " keyword mandatory for the Rint calculation procedure !!");
    return true;
}

// Puts the list in ascending theta once; later calls reuse the order.
void sort_by_theta(bool announce, bool quiet) {
    auto& a = HKL_arrays;
    // The flag belongs to the list in memory: READ_DATA_FILE clears it, so a new list is sorted
    // again while repeated calculations on the same list are not.
    if (a.sorted_by_theta) return;
    std::vector<int> ordered_array;
    try {
        ordered_array.resize(static_cast<std::size_t>(std::max(a.n_ref, 1)));
    } catch (const std::bad_alloc&) {
        write_alloc_error("ordered_array");
    }
    if (announce) {
        write_screen_and_log("");
        write_screen_and_log("  ... Sort reflections in ascending theta values ...");
    }
    // The order of the theta values goes into ordered_array, and SORT_ARRAYS then applies it. The
    // grouping loops rely on h, k, l, F2 and sig_F2 of one reflection still sharing an index
    // afterwards.
    odx::SORT_Real(a.Theta_hkl, a.n_ref, ordered_array);
    if (quiet) {
        write_screen_and_log("");
        SORT_ARRAYS("theta", "+", ordered_array, a.Theta_hkl, "no_out");
    } else {
        SORT_ARRAYS("theta", "+", ordered_array, a.Theta_hkl, "out");
    }
    write_screen_and_log("");
    a.sorted_by_theta = true;
}

// Symmetry-unique, not absent reflections expected between the extreme theta of the list.
int expected_unique(bool friedel, int n_reflections, float& theta_min, float& theta_max) {
    auto& a = HKL_arrays;
    theta_min = std::numeric_limits<float>::max();
    theta_max = -std::numeric_limits<float>::max();
    // a count above the n_ref held would read past Theta_hkl
    n_reflections = std::min(n_reflections, a.n_ref);
    for (int i = 0; i < n_reflections; ++i) {
        theta_min = std::min(theta_min, a.Theta_hkl[i]);
        theta_max = std::max(theta_max, a.Theta_hkl[i]);
    }
    // with no reflection the extremes stay at +-FLT_MAX: a nonsense shell and count
    if (n_reflections <= 0) return 0;
    float lambda = beam_state.wavelength;
    // The shell limits are sin(theta)/lambda, so lambda 1.0 with theta_max 30 degrees gives s_max
    // 0.5, a smallest spacing of 1.0. The division by 180 is there because Theta_hkl is held in
    // degrees.
    float s_min = std::sin(theta_min * pi / 180.0f) / lambda;
    float s_max = std::sin(theta_max * pi / 180.0f) / lambda;
    const auto& p = cell_state.cell_parameters;
    odx::Cell_Type cell;
    odx::Define_Cell({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, cell);
    // A range or cell that gives no finite count of reflections gives none; a count beyond
    // what an array can index stops as a failed allocation.
    if (!(std::isfinite(s_min) && std::isfinite(s_max) && std::isfinite(cell.volume) && cell.volume > 0.0f))
        return 0;
    // The sphere of radius 2*s_max in reciprocal space holds about (4/3)*pi*(2*s_max)^3*V lattice
    // points; 8.4 in place of 8 adds a margin of five percent. With s_max 0.6 and a volume of 1000
    // this is about 7600 points. The test is done in double precision, before any count is turned
    // into an int.
    if (8.4 * s_max * s_max * s_max * 4.18879 * cell.volume > 2.0e9) write_alloc_error("reflex_HKL");
    int capacity = odx::Estimate_Reflection_Count(s_max, cell.volume, s_min);
    std::vector<odx::Reflection_Type> reflex_HKL;
    try {
        reflex_HKL.resize(static_cast<std::size_t>(std::max(capacity, 1)));
    } catch (const std::bad_alloc&) {
        write_alloc_error("reflex_HKL");
    }
    // n goes in as the room available in reflex_HKL and comes back as the number of reflections
    // found, the only result kept here.
    int n = capacity;
    odx::Unique_Reflections_In_Range(cell, group(), friedel, s_min, s_max, n, reflex_HKL);
    return n;
}

struct independent_counts {
    int independent = 0, strong = 0;
};

// Counts groups of equivalents without storing them. With friedel true, hkl and its opposite fall
// into one group; with false they do so only if the space group relates them. A group counts as
// strong on the intensity of its first member in list order, not on a mean.
independent_counts count_independent_reflections(bool friedel) {
    const auto& a = HKL_arrays;
    independent_counts c;
    std::vector<int> id(static_cast<std::size_t>(a.n_ref), 0);
    for (int j = 0; j < a.n_ref; ++j) {
        if (id[j] != 0 || odx::Is_Absent_Reflection(hkl_of(j), group())) continue;
        ++c.independent;
        if (a.F2[j] > 2.0f * a.sig_F2[j]) ++c.strong;
        // A label is the index of the first member plus one, so that 0 can mean "not yet grouped"
        // even for the reflection at index 0.
        id[j] = j + 1;
        for (int k = j + 1; k < a.n_ref; ++k) {
            // Leaving the loop is right only in a list sorted by theta, where later reflections
            // lie still further away. Without theta values the whole rest of the list is compared.
            if (a.theta_computed && std::fabs(a.Theta_hkl[j] - a.Theta_hkl[k]) > theta_window) break;
            if (odx::Are_Equivalent_Reflections(hkl_of(j), hkl_of(k), group(), friedel)) id[k] = j + 1;
        }
    }
    return c;
}

}  // namespace

// The option "merge" also writes the merged file, and "mono" only leaves the value in Rint_result
// and prints no statistics; other options print them. A mode of six characters, as "no_out", keeps
// the statistics silent, though the completeness line is still printed.
void calcul_global_Rint(std::string_view option_in, std::string_view mode_in) {
    auto& a = HKL_arrays;
    auto& t = hkl_tools;
    std::string option = trim_right(option_in), mode = trim_right(mode_in);
    trace("calcul_global_Rint (" + option + ")");
    if (preconditions_missing()) return;
    bool merge = option == "merge", mono = option == "mono";
    bool merge_open = false;
    if (merge) {
        t.merged_file_name = a.HKL_file.find('.') != std::string::npos ? hkl_base_name(a.HKL_file) + "_merge.hkl"
                                                                       : std::string("merge.hkl");
        // The unit is shared with the copies written by the file readers, so whatever it still
        // holds is closed before it is opened under the new name.
        rt::close(hkl_copy_unit);
        merge_open = rt::open_write(hkl_copy_unit, t.merged_file_name, rt::Replace::at_close).ok();
        // A merged file that cannot be created is said so: the lines would be lost while the
        // end of the run names the file as written.
        if (!merge_open) hkl_message("   >>> Error opening the " + t.merged_file_name + " file <<<");
    }
    if (!a.theta_computed) calcul_theta();
    bool quiet = !details_on_screen || mode.size() == 6;
    sort_by_theta(details_on_screen, quiet);
    write_screen_and_log("   ... R_internal calculation in " + group_symbol() + " ...");
    if (!mono) write_screen_and_log("");

    // Grouping: each reflection joins the first earlier reflection it is equivalent to,
    // looking only at its theta neighbours.
    int N = a.n_ref;
    // Friedel mates are merged for a group with Centred equal to 2. In other groups they stay
    // separate unless a symmetry operator relates them, so that a real difference between mates
    // does not enter R_int.
    bool friedel = group().Centred == 2;
    std::vector<int> id(static_cast<std::size_t>(N), 0);
    struct group_record {
        int first = 0, last = 0, count = 0;
        float mean = 0, sigma = 0;
    };
    // One record for each group. first and last only bound the stretch of the list to search:
    // members of other groups with a similar theta can lie between them, which is why later loops
    // test id for each index.
    std::vector<group_record> groups;
    int rejected = 0, strong2 = 0, strong3 = 0;
    float sum_group_sigma = 0.0f;
    for (int i = 0; i < N; ++i) {
        if (id[i] != 0) continue;
        if (odx::Is_Absent_Reflection(hkl_of(i), group())) {
            ++rejected;
            continue;
        }
        group_record g;
        g.first = g.last = i;
        g.count = 1;
        id[i] = i + 1;
        // W collects the weights 1/sigma^2 of the whole group and must be complete before the mean
        // is formed, hence the separate passes. The sigmas must not be zero; check_and_store_HKL
        // stores at least 0.01.
        float W = 1.0f / (a.sig_F2[i] * a.sig_F2[i]);
        // Both counts use the first member of the group, not the merged mean, and an intensity of
        // exactly 2 or 3 sigma is not counted.
        if (a.F2[i] > 2.0f * a.sig_F2[i]) ++strong2;
        if (a.F2[i] > 3.0f * a.sig_F2[i]) ++strong3;
        for (int j = i + 1; j < N; ++j) {
            if (std::fabs(a.Theta_hkl[i] - a.Theta_hkl[j]) > theta_window) break;
            if (id[j] == 0 && odx::Are_Equivalent_Reflections(hkl_of(i), hkl_of(j), group(), friedel)) {
                id[j] = i + 1;
                ++g.count;
                g.last = j;
                W += 1.0f / (a.sig_F2[j] * a.sig_F2[j]);
            }
        }
        float mean = 0.0f, variance = 0.0f, sig_sum = 0.0f;
        // Weighted mean: two members of 100 and 110, both with sigma 2, give W = 0.25 + 0.25 =
        // 0.5, relative weights of 0.5 and a mean of 105.
        for (int m = g.first; m <= g.last; ++m)
            if (id[m] == i + 1) mean += (1.0f / (a.sig_F2[m] * a.sig_F2[m])) / W * a.F2[m];
        // The group's sigma: the scatter of its members, or their mean sigma when larger.
        for (int m = g.first; m <= g.last; ++m) {
            if (id[m] != i + 1) continue;
            sig_sum += a.sig_F2[m];
            variance += (1.0f / (a.sig_F2[m] * a.sig_F2[m])) / W * (mean - a.F2[m]) * (mean - a.F2[m]);
        }
        g.mean = mean;
        // For 100 and 110 with sigma 2 the variance is 25, so the scatter of 5 wins over the mean
        // sigma of 2. A group of one member has no scatter and takes its own sigma.
        g.sigma = std::max(std::sqrt(variance), sig_sum / static_cast<float>(g.count));
        sum_group_sigma += g.sigma;
        groups.push_back(g);
    }

    // Agreement over the groups of two or more members.
    int equivalents = 0, members = 0;
    float sum_F = 0, sum_dF = 0, sum_wdF2 = 0, sum_wF2 = 0;
    for (const auto& g : groups) {
        members += g.count;
        // A single reflection agrees with itself perfectly and would lower R_int for no reason, so
        // it adds to the redundancy but not to the agreement sums.
        if (g.count < 2) continue;
        int gid = g.first + 1;
        float W = 0.0f;
        for (int m = g.first; m <= g.last; ++m)
            if (id[m] == gid) W += 1.0f / (a.sig_F2[m] * a.sig_F2[m]);
        float swF = 0.0f;
        for (int m = g.first; m <= g.last; ++m) {
            if (id[m] != gid) continue;
            float w = (1.0f / (a.sig_F2[m] * a.sig_F2[m])) / W;
            ++equivalents;
            sum_F += a.F2[m];
            sum_dF += std::fabs(g.mean - a.F2[m]);
            sum_wdF2 += w * (g.mean - a.F2[m]) * (g.mean - a.F2[m]);
            sum_wF2 += w * a.F2[m] * a.F2[m];
            swF += a.F2[m] / (a.sig_F2[m] * a.sig_F2[m]);
        }
        // The record takes its indices from the first member and carries the weighted mean with
        // sqrt(1/W), not the scatter-based g.sigma: for 100 and 110 with sigma 2 it holds 105.00
        // and 1.41.
        if (merge_open)
            rt::write_record(hkl_copy_unit, trim_right(rt::format("(3I4,2F8.2)", a.h[g.first], a.k[g.first],
                                                                  a.l[g.first], swF / W, std::sqrt(1.0f / W))));
    }
    int n_groups = static_cast<int>(groups.size());
    // For the pair 100 and 110 the deviations add up to 10 and the intensities to 210, so R_int is
    // 4.76 percent. The lower bound of 1 keeps a list without equivalents at 0 instead of 0/0.
    t.Rint_result = 100.0f * sum_dF / std::max(1.0f, sum_F);
    float wRint = 100.0f * std::sqrt(sum_wdF2 / std::max(1.0f, sum_wF2));
    // An empty list (or one of absences only) has no group: 0 instead of a division by zero.
    float redundancy = n_groups > 0 ? static_cast<float>(members) / static_cast<float>(n_groups) : 0.0f;
    if (mono) {
        if (merge_open) rt::close(hkl_copy_unit);
        return;
    }
    bool no_out = !details_on_screen || mode.size() == 6;
    if (mode.size() != 6) {
        if (details_on_screen) {
            write_screen_and_log("");
            write_screen_and_log(rt::format("(A,I8)", "  . Total number of reflections                        : ", N));
            write_screen_and_log(rt::format("(A,I8)", "  . Number of valid independent reflections            : ", n_groups));
            write_screen_and_log(rt::format("(A,I8)", "  . Number of valid independent reflections with I>2sig: ", strong2));
            write_screen_and_log(rt::format("(A,I8)", "  . Number of valid independent reflections with I>3sig: ", strong3));
            write_screen_and_log(rt::format("(A,I8)", "  . Number of equivalent          reflections          : ", equivalents));
            write_screen_and_log(rt::format("(A,I8)", "  . Number of rejected (absences) reflections          : ", rejected));
            write_screen_and_log(rt::format("(A,F10.1)", "  . Mean redundancy                                    : ", redundancy));
        }
        std::string line = rt::format("(A,F6.2)", "  . R_int (%)     = ", t.Rint_result);
        // R_int is also 0 when no group has a second member, which is what a list merged
        // beforehand looks like.
        if (t.Rint_result < 1.0e-5f) line += "  (HKL data have probably been merged)";
        write_screen_and_log(line);
        if (details_on_screen) {
            write_screen_and_log(rt::format("(A,F6.2)", "  . wR_int (%)    = ", wRint));
            write_screen_and_log(rt::format("(A,F8.2)", "  . <sig> for equiv. reflections   = ",
                                            n_groups > 0 ? sum_group_sigma / static_cast<float>(n_groups) : 0.0f));
        }
    }

    // N selects the theta range to fill and n_groups is what was found in it. It comes after the
    // R_int lines so that the completeness is printed below them.
    calcul_completude(N, n_groups, no_out ? "no_out" : "out");
    if (merge) {
        write_screen_and_log("  >>> merged HKL file: " + trim_right(t.merged_file_name));
        write_screen_and_log(rt::format("(A,I8)", "  . Number of valid independent reflections           : ", n_groups));
        if (merge_open) rt::close(hkl_copy_unit);
    }
}

// Needs theta values already in the list, together with the cell, the wavelength and the group,
// because the expected number is generated from these. n_independent must count groups formed with
// the same treatment of Friedel mates as here.
void calcul_completude(int n_reflections, int n_independent, std::string_view mode) {
    trace("calcul_completude");
    bool no_out = trim_right(mode).size() == 6;
    float theta_min = 0, theta_max = 0;
    int expected = expected_unique(group().Centred == 2, n_reflections, theta_min, theta_max);
    if (!no_out) {
        write_screen_and_log("");
        write_screen_and_log(rt::format("(A,F6.2)", "  . Theta_min:       ", theta_min));
        write_screen_and_log(rt::format("(A,F6.2)", "  . Theta_max:       ", theta_max));
        write_screen_and_log(rt::format("(A,I8)", "  . Number of expected independent reflections         : ", expected));
    }
    // An empty range expects nothing: the completeness is then not a number to print.
    float completeness = expected > 0 ? 100.0f * static_cast<float>(n_independent) / static_cast<float>(expected) : 0.0f;
    // With 950 groups out of 1000 expected the line reads 95.00 (50 missing reflections). When as
    // many or more are found than expected, the number missing is left out.
    if (n_independent < expected)
        write_screen_and_log(rt::format("(A,F6.2)", "  . Completeness  = ", completeness) + " (" +
                             adjust_left(rt::format("(I8)", expected - n_independent)) + " missing reflections)");
    else
        write_screen_and_log(rt::format("(A,F6.2)", "  . Completeness  = ", completeness));
    write_screen_and_log("");
}

// Finds the pairs by counting the independent reflections twice, with mates merged and with mates
// apart. It is limited to groups with Centred equal to 1, and sorts the list silently if that has
// not been done.
void get_Friedel_pairs_number() {
    auto& a = HKL_arrays;
    trace("get_Friedel_pairs_number");
    if (preconditions_missing()) return;
    if (group().Centred != 1) {
        hkl_message("  !! Number of Friedel pairs can be calculated only for acentric space groups !!");
        return;
    }
    if (!a.theta_computed) calcul_theta();
    if (!a.sorted_by_theta) {
        std::vector<int> ordered_array;
        try {
            ordered_array.resize(static_cast<std::size_t>(std::max(a.n_ref, 1)));
        } catch (const std::bad_alloc&) {
            write_alloc_error("ordered_array");
        }
        odx::SORT_Real(a.Theta_hkl, a.n_ref, ordered_array);
        SORT_ARRAYS("theta", "+", ordered_array, a.Theta_hkl, "no_out");
        write_screen_and_log("");
        a.sorted_by_theta = true;
    }
    write_screen_and_log("   ... Get Friedel pairs number in " + group_symbol() + " ...");
    write_screen_and_log("");
    independent_counts merged = count_independent_reflections(true);
    independent_counts split = count_independent_reflections(false);
    // A pair with both mates measured counts once when merged and twice when split, so the
    // difference is the number of complete pairs. A pair plus a lone reflection gives 3 - 2 = 1.
    int P = split.independent - merged.independent;
    int Ps = split.strong - merged.strong;
    float theta_min = 0, theta_max = 0;
    // Mates are merged in the expected number as well, so each possible pair counts once in the
    // denominator of the percentage.
    int E = expected_unique(true, a.n_ref, theta_min, theta_max);
    write_screen_and_log(rt::format("(A,I8)", "  . Number of expected Friedel pairs         : ", E));
    write_screen_and_log(rt::format("(A,I8,A,F6.2,A)", "  . Number of valid Friedel pairs            : ", P, "  (",
                                    E > 0 ? 100.0f * static_cast<float>(P) / static_cast<float>(E) : 0.0f, "%)"));
    write_screen_and_log(rt::format("(A,I8)", "  . Number of valid Friedel pairs with I>2sig: ", Ps));
}

// Counts measured reflections one by one, without grouping equivalents, so these totals are not
// those of the merging run.
void get_numref_SPG() {
    const auto& a = HKL_arrays;
    trace("get_numref_SPG");
    int agreeing = 0, n2 = 0, n3 = 0;
    for (int i = 0; i < a.n_ref; ++i) {
        if (odx::Is_Absent_Reflection(hkl_of(i), group())) continue;
        ++agreeing;
        // An intensity of exactly 2 or 3 sigma counts here, unlike in the grouping above.
        if (a.F2[i] >= 2.0f * a.sig_F2[i]) ++n2;
        if (a.F2[i] >= 3.0f * a.sig_F2[i]) ++n3;
    }
    write_screen_and_log("");
    write_screen_and_log("  Reflections in agreement with " + group_symbol() + " space group:");
    write_screen_and_log(rt::format("(A,I8)", "  >> Systematic absence violations:        ", a.n_ref - agreeing));
    write_screen_and_log(rt::format("(A,I8)", "  >> Total number of reflections:          ", agreeing));
    if (agreeing != 0) {
        write_screen_and_log(rt::format("(A,I8)", "  >> Number of reflections with I > 2sig.: ", n2));
        write_screen_and_log(rt::format("(A,I8)", "  >> Number of reflections with I > 3sig.: ", n3));
        write_screen_and_log("");
    }
}

}  // namespace tavrex
