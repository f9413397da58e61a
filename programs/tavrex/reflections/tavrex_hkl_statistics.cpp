// Intensity statistics of the reflection list: F2/sig and F2/F2_max classes, and shells
// of sin(theta)/lambda, d_hkl and theta.
#include <algorithm>
#include <cmath>

#include "runtime/format.h"
#include "tavrex/reflections/tavrex_hkl_tools.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"

namespace tavrex {

namespace {

// Sorts the reflections into classes or shells and prints the count, share and F2 figures of each.
// The three shell reports follow one pattern: choose a shell index per reflection, collect into a
// shell_table, turn the sums into means, then print the shells that are not empty. The reflection
// list is only read here, so the reports can run in whatever order, but F2, sigma, theta and
// sin(theta)/lambda must be filled beforehand.
void trace(const char* text) {
    if (debug.debug_level_2) write_debug_trace(2, text);
}

// Parallel lists with one entry per shell. The sum list has two meanings: a running total while
// reflections are added, and the mean once means() has run. Reflections must therefore not be
// added after that call.
struct shell_table {
    std::vector<int> count;
    std::vector<float> sum, minimum, maximum, first_d, last_d;
    // The extreme start values make the first reflection replace both minimum and maximum. A shell
    // without reflections keeps them, which is why the reports skip shells with a count of 0.
    explicit shell_table(int n)
        : count(n, 0), sum(n, 0.0f), minimum(n, 1.0e9f), maximum(n, -1.0e9f), first_d(n, 0.0f), last_d(n, 0.0f) {}
    void add(int i, float F2) {
        ++count[i];
        sum[i] += F2;
        maximum[i] = std::max(maximum[i], F2);
        minimum[i] = std::min(minimum[i], F2);
    }
    // Divides in place, so it must run once per table. Empty shells are passed over to avoid a
    // division by zero.
    void means() {
        for (std::size_t i = 0; i < count.size(); ++i)
            if (count[i] > 0) sum[i] /= static_cast<float>(count[i]);
    }
};

void statistic_shell_stl(shell_table& t, int i, float F2) {
    trace("statistic_shell_stl");
    t.add(i, F2);
}
void statistic_shell_theta(shell_table& t, int i, float F2) {
    trace("statistic_shell_theta");
    t.add(i, F2);
}
// The first d must be stored before add() raises the count, or the test for 0 would fail. First
// and last follow the order of the list, so they are the limits of the shell only where the list
// runs in order of d.
void statistic_d_shell(shell_table& t, int i, float F2, float d) {
    trace("statistic_d_shell");
    if (t.count[i] == 0) t.first_d[i] = d;
    t.last_d[i] = d;
    t.add(i, F2);
}

// no reflection would print a NaN percentage
float percent(int count, int n) { return n > 0 ? 100.0f * static_cast<float>(count) / static_cast<float>(n) : 0.0f; }

// The percentage refers to the whole list of n reflections, not to those that found a shell. The
// F2 column is a mean only after means() has run.
std::string shell_line(const std::string& range, const shell_table& t, int i, int n) {
    return rt::format("(a,3x,I8,a,F7.3,a,3(5x,F9.2))", range, t.count[i], " (", percent(t.count[i], n), " %)",
                      t.sum[i], t.minimum[i], t.maximum[i]);
}

}  // namespace

void test_ratio_I_sig() {
    trace("test_ratio_I_sig");
    const auto& a = HKL_arrays;
    int n = a.n_ref;
    // Each reflection is counted once, in the highest class it reaches, so the line for F2/sig >=
    // 5 holds ratios from 5 up to but not including 10.
    std::array<int, 8> sig_class{};
    for (int i = 0; i < n; ++i) {
        // Negative intensities have a class of their own and must be taken out first, or their
        // negative ratio would put them in the class below 1.
        if (a.F2[i] < 0.0f) {
            ++sig_class[7];
            continue;
        }
        float r = a.F2[i] / a.sig_F2[i];
        // Tests run from the highest limit down, so the first hit is the right class: F2 = 45 with
        // sigma 10 gives 4.5 and class 2. With a sigma of 0, a positive F2 gives infinity and
        // class 0, while 0/0 fails all tests and ends in class 6.
        int c = r >= 10.0f ? 0 : r >= 5.0f ? 1 : r >= 4.0f ? 2 : r >= 3.0f ? 3 : r >= 2.0f ? 4 : r >= 1.0f ? 5 : 6;
        ++sig_class[c];
    }
    const char* sig_labels[8] = {"         . F2/sig >= 10.: ", "         . F2/sig >=  5.: ", "         . F2/sig >=  4.: ",
                                 "         . F2/sig >=  3.: ", "         . F2/sig >=  2.: ", "         . F2/sig >=  1.: ",
                                 "         . F2/sig  <  1.: ", "         .     F2  <  0.: "};
    write_screen_and_log("   ---- Statistics on F2/sig: ");
    for (int c = 0; c < 8; ++c)
        write_screen_and_log(rt::format("(A,I8,A,F7.3,A)", sig_labels[c], sig_class[c], "  (", percent(sig_class[c], n), " %)"));
    write_screen_and_log("");

    // max_element of an empty F2 range would be dereferenced past the list
    float F2max = n > 0 ? *std::max_element(a.F2.begin(), a.F2.begin() + n) : 0.0f;
    std::array<int, 11> max_class{};
    for (int i = 0; i < n; ++i) {
        float q = a.F2[i] / F2max;
        const float bounds[10] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.0f};
        // Class 10 takes what exceeds none of the limits, such as a zero F2. A ratio of 0.45 first
        // exceeds the limit 0.4 at index 5, the class labelled 0.5 to 0.4.
        int c = 10;
        for (int t = 0; t < 10; ++t)
            if (q > bounds[t]) {
                c = t;
                break;
            }
        ++max_class[c];
    }
    const char* max_labels[11] = {
        "         . 1.0 >=  F2/F2_max > 0.9: ", "         . 0.9 >=  F2/F2_max > 0.8: ", "         . 0.8 >=  F2/F2_max > 0.7: ",
        "         . 0.7 >=  F2/F2_max > 0.6: ", "         . 0.6 >=  F2/F2_max > 0.5: ", "         . 0.5 >=  F2/F2_max > 0.4: ",
        "         . 0.4 >=  F2/F2_max > 0.3: ", "         . 0.3 >=  F2/F2_max > 0.2: ", "         . 0.2 >=  F2/F2_max > 0.1: ",
        "         . 0.1 >=  F2/F2_max > 0.0: ", "         . 0.0 <=  F2/F2_max      : "};
    write_screen_and_log("   ---- Statistics on F2/F2_max: ");
    for (int c = 0; c < 11; ++c)
        write_screen_and_log(rt::format("(A,I8,A,F7.3,A)", max_labels[c], max_class[c], " (", percent(max_class[c], n), " %)"));
    write_screen_and_log("");
    const char* cumulative_labels[10] = {"         . F2/F2_max > 0.9: ", "         . F2/F2_max > 0.8: ",
                                         "         . F2/F2_max > 0.7: ", "         . F2/F2_max > 0.6: ",
                                         "         . F2/F2_max > 0.5: ", "         . F2/F2_max > 0.4: ",
                                         "         . F2/F2_max > 0.3: ", "         . F2/F2_max > 0.2: ",
                                         "         . F2/F2_max > 0.1: ", "         . F2/F2_max > 0.0: "};
    // The classes run from strong to weak, so a running sum gives the share above each limit. With
    // 10, 20 and 30 reflections in the first three classes, the sums are 10, 30 and 60.
    int cumulative = 0;
    for (int c = 0; c < 10; ++c) {
        cumulative += max_class[c];
        write_screen_and_log(rt::format("(A,F7.3,A)", cumulative_labels[c], percent(cumulative, n), " %"));
    }
    write_screen_and_log(rt::format("(A,F7.3,A)", "         . F2/F2_max < 0.0: ", percent(max_class[10], n), " %"));
    write_screen_and_log("");
}

void stat_repartition_sintheta_lambda() {
    trace("stat_repartition_sintheta_lambda");
    const auto& a = HKL_arrays;
    int n = a.n_ref;
    // Fifteen shells of width 0.1 cover values below 1.5. A reflection at or above that enters no
    // shell but still counts in n, so the printed shares can add up to less than 100 %.
    shell_table t(15);
    for (int i = 0; i < n; ++i) {
        float s = a.sinTheta_lambda[i];
        // The upper limit is excluded and the first match wins: 0.25 fails against 0.1 and 0.2,
        // passes against 0.3 and goes to shell 2, printed as 0.2 -- 0.3.
        for (int j = 0; j < 15; ++j)
            if (s < static_cast<float>(j + 1) / 10.0f) {
                statistic_shell_stl(t, j, a.F2[i]);
                break;
            }
    }
    t.means();
    write_screen_and_log(" ");
    write_screen_and_log("   ---- Number of reflections in sintheta/lambda ranges:");
    write_screen_and_log(" ");
    write_screen_and_log("  sinTheta/lambda range       reflections            <F2>        F2_min        F2_max");
    for (int j = 0; j < 15; ++j) {
        if (t.count[j] == 0) continue;
        std::string range = rt::format("(8X,F4.1,A,F4.1)", static_cast<float>(j) / 10.0f, " -- ",
                                       static_cast<float>(j + 1) / 10.0f);
        write_screen_and_log(shell_line(trim_right(range), t, j, n));
    }
    write_screen_and_log(" ");
}

// The tables are of F2 alone; the sigmas come with the list.
void stat_repartition_d_hkl(const std::vector<float>& F2, const std::vector<float>& /*sig_F2*/,
                            const std::vector<float>& d_hkl, int n) {
    // Prints two tables from the same data: first ten shells of equal width in d, then ten groups
    // of nearly equal size.
    trace("stat_repartition_d_hkl");
    // a count above F2 or d_hkl would read past those lists
    n = std::min({n, static_cast<int>(F2.size()), static_cast<int>(d_hkl.size())});
    shell_table t(10);
    float dmin = 0.0f, dmax = 0.0f;
    if (n > 0) {  // minmax_element of an empty d_hkl range would be dereferenced past the list
        auto [lo, hi] = std::minmax_element(d_hkl.begin(), d_hkl.begin() + n);
        dmin = *lo, dmax = *hi;
    }
    for (int i = 0; i < n; ++i) {
        // Shell 9 is the default because the loop tests just nine limits, so the largest d needs
        // no comparison that rounding could spoil. With d from 0.8 to 10.8 the limits are 1.8, 2.8
        // and so on, and d = 2.5 goes to shell 1. If all d are equal, the width is 0 and
        // everything lands in shell 0.
        int shell = 9;
        for (int k = 1; k <= 9; ++k)
            if (d_hkl[i] <= static_cast<float>(k) / 10.0f * (dmax - dmin) + dmin) {
                shell = k - 1;
                break;
            }
        statistic_d_shell(t, shell, F2[i], d_hkl[i]);
    }
    t.means();
    write_screen_and_log(" ");
    write_screen_and_log("   ---- Number of reflections in d_hkl ranges:");
    write_screen_and_log(" ");
    write_screen_and_log("        d_hkl range              reflections           <F2>        F2_min        F2_max");
    for (int j = 0; j < 10; ++j) {
        if (t.count[j] == 0) continue;
        std::string range = rt::format("(8X,F5.2,A,F5.2)", t.first_d[j], " -- ", t.last_d[j]);
        write_screen_and_log(shell_line(trim_right(range), t, j, n));
    }
    write_screen_and_log("");

    // The second table splits by position in the list, so its groups are true d ranges only if the
    // list is in order of d.
    shell_table e(10);
    for (int j = 1; j <= n; ++j) {
        int shell = 9;
        // Position j counts from 1. With n = 25 the limits are 2.5, 5, 7.5 and so on: positions 1
        // and 2 go to shell 0, and 3 to 5 to shell 1. With fewer than ten reflections some shells
        // stay empty and are skipped in print.
        for (int k = 1; k <= 9; ++k)
            if (static_cast<float>(j) <= static_cast<float>(k) / 10.0f * static_cast<float>(n)) {
                shell = k - 1;
                break;
            }
        statistic_d_shell(e, shell, F2[j - 1], d_hkl[j - 1]);
    }
    e.means();
    write_screen_and_log(" ");
    write_screen_and_log("   ---- Number of reflections in d_hkl ranges:");
    write_screen_and_log(" ");
    write_screen_and_log("        d_hkl range        reflections           <F2>        F2_min        F2_max");
    for (int j = 0; j < 10; ++j) {
        if (e.count[j] == 0) continue;
        std::string range = rt::format("(8X,F5.2,A,F5.2)", e.first_d[j], " -- ", e.last_d[j]);
        write_screen_and_log(rt::format("(a,3x,I8,6x,3(5x,F9.2))", trim_right(range), e.count[j], e.sum[j],
                                        e.minimum[j], e.maximum[j]));
    }
    write_screen_and_log("");
}

void stat_repartition_theta() {
    trace("stat_repartition_theta");
    const auto& a = HKL_arrays;
    int n = a.n_ref;
    // Upper limits in degrees, excluded from their shell. Steps are 5 up to 50, then one shell
    // runs from 50 to 60, and a twelfth, open one takes the rest.
    const float limit[11] = {5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 60};
    shell_table t(12);
    for (int i = 0; i < n; ++i) {
        // A theta of 25 is not below 25, so it goes to shell 5, printed as 25 -- 30; 52 goes to
        // shell 10 and 60 or more stays at the default 11.
        int shell = 11;
        for (int j = 0; j < 11; ++j)
            if (a.Theta_hkl[i] < limit[j]) {
                shell = j;
                break;
            }
        statistic_shell_theta(t, shell, a.F2[i]);
    }
    t.means();
    write_screen_and_log(" ");
    write_screen_and_log("   ---- Number of reflections in theta ranges:");
    write_screen_and_log(" ");
    write_screen_and_log("        theta range              reflections           <F2>        F2_min        F2_max");
    for (int j = 0; j < 12; ++j) {
        if (t.count[j] == 0) continue;
        // The ranges with two limits are 8 + 5 + 4 + 5 = 22 characters wide. The open shell has no
        // upper limit to print, so its trailing blanks are kept up to the same 22 to hold the
        // count column in line.
        std::string range;
        if (j == 0)
            range = trim_right(rt::format("(8X,F5.2,A,F5.2)", 0.0f, " -- ", 5.0f));
        else if (j < 11)
            range = trim_right(rt::format("(8X,F5.2,A,F5.2)", limit[j - 1], " -- ", limit[j]));
        else
            range = rt::format("(8X,F5.2,A)", 60.0f, " --      ").substr(0, 22);
        write_screen_and_log(shell_line(range, t, j, n));
    }
    write_screen_and_log(" ");
}

}  // namespace tavrex
