// Extinction rules: the rule table, the rule tester and the extinction search; look-up of
// given reflections and their equivalents; rule-based, absent, negative and positive
// selections with their files.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "reflections/reflection_records.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "tavrex/reflections/tavrex_hkl_tools.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_text_tools.h"
#include "tavrex/core/tavrex_structure_state.h"

namespace tavrex {

namespace {

// The debug flag is tested here, so procedures can call this unconditionally at their start; the
// text is still built by the caller even when nothing is written.
void trace(const std::string& text) {
    if (debug.debug_level_2) write_debug_trace(2, text);
}

// Working copy of the rule texts, padded to a fixed width. It starts with empty strings, and an
// empty first entry is the sign that it has not been filled yet.
std::array<std::string, 66> exti_rule_table;

// The order carries meaning: entries 1 to 33 describe the odd form of each rule, entries 34 to 66
// the even form of the same rule in the same sequence. Rule 5 is "0kl l=2n+1" and its counterpart
// is entry 33 + 5 = 38, "0kl l=2n". The rule numbers are also the case labels in in_class and
// odd_condition, so inserting or moving a text means changing those switches and the offset of 33
// as well.
const char* const rule_texts[66] = {
    "  h00     h=2n+1  21 .  .", "  0k0     k=2n+1  . 21  .", "  00l     l=2n+1  .  . 21",
    "  0kl     k=2n+1  b  .  .", "  0kl     l=2n+1  c  .  .", "  0kl   k+l=2n+1  n  .  .",
    "  h0l     h=2n+1  .  a  .", "  h0l     l=2n+1  .  c  .", "  h0l   h+l=2n+1  .  n  .",
    "  hk0     h=2n+1  .  .  a", "  hk0     k=2n+1  .  .  b", "  hk0   h+k=2n+1  .  .  n",
    "  hhl     h+l=2n+1  .  .", "  hkk     k+h=2n+1  .  .", "  hkh     h+k=2n+1  .  .",
    "  hkl   k+l=2n+1  A", "  hkl   h+l=2n+1  B", "  hkl   h+k=2n+1  C",
    "  hkl not all odd/even F", "  hkl h+k+l=2n+1  I", "  h00     h=4n+1 41 .  .",
    "  0k0     k=4n+1 .  41 .", "  00l     l=4n+1 .  . 41", "  0kl   k+l=4n+1 d  .  .",
    "  h0l   h+l=4n+1 .  d  .", "  hk0   h+k=4n+1 .  .  d", "  h-hl, h0l, 0kl    l=2n+1",
    "  hkl    h=2n+1", "  hkl    k=2n+1", "  hkl    l=2n+1",
    "  hkl    h=2n+1 and k=2n+1", "  hkl    h=2n+1 and l=2n+1", "  hkl    k=2n+1 and l=2n+1",
    "  h00     h=2n", "  0k0     k=2n", "  00l     l=2n", "  0kl     k=2n", "  0kl     l=2n", "  0kl   k+l=2n",
    "  h0l     h=2n", "  h0l     l=2n", "  h0l   h+l=2n", "  hk0     h=2n", "  hk0     k=2n", "  hk0   h+k=2n",
    "  hhl     h+l=2n", "  hkk     k+h=2n", "  hkh     h+k=2n", "  hkl   k+l=2n", "  hkl   h+l=2n",
    "  hkl   h+k=2n", "  hkl all odd/even", "  hkl h+k+l=2n", "  h00     h/=4n+1", "  0k0     k/=4n+1",
    "  00l     l/=4n+1", "  0kl   k+l/=4n+1", "  h0l   h+l/=4n+1", "  hk0   h+k/=4n+1",
    "  h-hl, h0l, 0kl    l=2n", "  hkl    h=2n", "  hkl    k=2n", "  hkl    l=2n", "  hkl    h=2n and k=2n",
    "  hkl    h=2n and l=2n", "  hkl    k=2n and l=2n"};

bool multiple(int q, int m) { return test_multiple(q, m); }
bool odd(int q) { return !multiple(q, 2); }

// Class membership and odd condition of rule r (1..33) for one reflection.
bool in_class(int r, int h, int k, int l) {
    switch (r) {
        // A fourfold rule shares its class with the twofold rule on the same axis or plane; only
        // the condition in odd_condition tells them apart.
        case 1: case 21: return h != 0 && k == 0 && l == 0;
        case 2: case 22: return h == 0 && k != 0 && l == 0;
        case 3: case 23: return h == 0 && k == 0 && l != 0;
        case 4: case 5: case 6: case 24: return h == 0 && k != 0 && l != 0;
        case 7: case 8: case 9: case 25: return h != 0 && k == 0 && l != 0;
        case 10: case 11: case 12: case 26: return h != 0 && k != 0 && l == 0;
        // Nothing demands a nonzero h here, so 0 0 4 belongs to the hhl class as well as to 00l.
        // Rules 14 and 15 behave the same way for their equal pair.
        case 13: return h == k && l != 0;
        case 14: return k == l && h != 0;
        case 15: return h == l && k != 0;
        // Centring rules 16 to 18 ask only that the two indices in the sum be nonzero; the third
        // is free, so 0 1 2 counts for rule 16. Rules 19 and 20 need all three nonzero.
        case 16: return k != 0 && l != 0;
        case 17: return h != 0 && l != 0;
        case 18: return h != 0 && k != 0;
        case 19: case 20: return h != 0 && k != 0 && l != 0;
        // One class gathers three zones, h -h l, h 0 l and 0 k l, since they share the condition
        // on l. The value of l is not restricted, so l = 0 falls in the class and counts as even.
        case 27: return h == 0 || k == 0 || k == -h;
        default: return true;  // 28 to 33
    }
}
bool odd_condition(int r, int h, int k, int l) {
    switch (r) {
        case 1: case 7: case 10: case 28: return odd(h);
        case 2: case 4: case 11: case 29: return odd(k);
        case 3: case 5: case 8: case 27: case 30: return odd(l);
        case 6: case 16: return odd(k + l);
        case 9: case 13: case 17: return odd(h + l);
        case 12: case 14: case 15: case 18: return odd(h + k);
        // The F rule is broken when the parities are mixed: 1 1 1 and 2 0 2 count as even, 1 1 2
        // as odd.
        case 19: return !(odd(h) == odd(k) && odd(k) == odd(l));
        case 20: return odd(h + k + l);
        // The fourfold rules, 21 to 26, take everything not divisible by 4 as odd. For rule 21, h
        // = 1, 2, 3 and 6 are all odd and only h = 4, 8 and so on are even, although the text
        // reads 4n+1.
        case 21: return !multiple(h, 4);
        case 22: return !multiple(k, 4);
        case 23: return !multiple(l, 4);
        case 24: return !multiple(k + l, 4);
        case 25: return !multiple(h + l, 4);
        case 26: return !multiple(h + k, 4);
        // Rules 31 to 33 need both indices odd, so one odd index is not enough: 1 2 0 is counted
        // on the even side of rule 31.
        case 31: return odd(h) && odd(k);
        case 32: return odd(h) && odd(l);
        case 33: return odd(k) && odd(l);
        default: return false;
    }
}
// Rules 31 to 33 mark a negative rule on both named indices even.
bool both_even(int r, int h, int k, int l) {
    switch (r) {
        case 31: return !odd(h) && !odd(k);
        case 32: return !odd(h) && !odd(l);
        default: return !odd(k) && !odd(l);
    }
}

// Two conditions must hold: an absolute floor of 0.01, which refuses zero and negative F2 even
// with a criterion of 0, and the ratio to sigma. The ratio is written as a product, so no division
// by sigma occurs. With a criterion of 3, F2 = 4 and sigma = 1.5 fail because 4 is below 4.5.
bool passes_intensity(int i) {
    const auto& a = HKL_arrays;
    return a.F2[i] >= 0.01f && a.F2[i] >= hkl_tools.I_sig_criterion * a.sig_F2[i];
}

// Fixed-column record for the output files: three indices of 4 columns, F2 and sigma of 8 each and
// the code of 4 make 32 columns, and the six cos_dir values of 8 extend it to 80. Both selection
// files take their lines from here, so they share one layout.
std::string record_line(int i) {
    const auto& a = HKL_arrays;
    if (a.cos_dir_present)
        return trim_right(rt::format("(3I4,2F8.2,I4,6F8.5)", a.h[i], a.k[i], a.l[i], a.F2[i], a.sig_F2[i], a.code[i],
                                     a.cos_dir[i]));
    return trim_right(rt::format("(3I4,2F8.2,I4)", a.h[i], a.k[i], a.l[i], a.F2[i], a.sig_F2[i], a.code[i]));
}

odx::Vec3i hkl_of(int i) { return {HKL_arrays.h[i], HKL_arrays.k[i], HKL_arrays.l[i]}; }

// Returned by reference, so each call sees the space group as it stands at that moment; a group
// number of 0 is treated by the searches as no group given.
const odx::Space_Group_Type& current_group() { return space_group_state.space_group; }

// Prints the message itself and returns true when the keyword is absent, so a caller only has to
// return.
bool file_missing(const char* procedure) {
    if (hkl_file_state.keyword_FILE) return false;
    hkl_message(std::string("  !! FILE keyword mandatory for the ") + procedure + " procedure !!");
    return true;
}

}  // namespace

void init_exti_rules() {
    trace("init_exti_rules");
    for (int i = 0; i < 66; ++i) {
        exti_rule_table[i] = rule_texts[i];
        // Padding to 32 characters keeps the counts that follow the text in one column. It also
        // ensures that a filled entry is never empty, which the fill-on-first-use tests rely on.
        exti_rule_table[i].resize(32, ' ');
    }
}

// The entry number starts at 1 and must lie within 1 to 66, as it is not checked. The result
// refers to the shared table and is not a copy.
const std::string& exti_rule_text(int entry) {
    if (exti_rule_table[0].empty()) init_exti_rules();
    return exti_rule_table[entry - 1];
}

// The sign of the rule chooses only which reflections are marked; the odd and even counts and sums
// are the same for +r and -r. With rule 1, 3 0 0 is added to the odd sums and 4 0 0 to the even
// ones; +1 marks the first, -1 the second.
void search_HKl_exti(int rule) {
    auto& a = HKL_arrays;
    auto& t = hkl_tools;
    trace("search_HKl_exti");
    t.n_odd = t.n_even = 0;
    t.sum_F2_odd = t.sum_F2_even = 0.0f;
    // Marks and sums are cleared before the rule number is checked, so a number outside 1 to 33
    // leaves an empty selection rather than the previous one.
    std::fill(a.HKL_search_ok.begin(), a.HKL_search_ok.end(), 0);
    int r = std::abs(rule);
    if (r == 0 || r > 33) return;
    for (int i = 0; i < a.n_ref; ++i) {
        a.HKL_search_ok[i] = 0;
        // A reflection refused here, or outside the class below, enters neither count and stays
        // unmarked for both signs of the rule.
        if (!t.all_reflections_flag && !passes_intensity(i)) continue;
        int h = a.h[i], k = a.k[i], l = a.l[i];
        if (!in_class(r, h, k, l)) continue;
        bool is_odd = odd_condition(r, h, k, l);
        if (is_odd) {
            ++t.n_odd;
            t.sum_F2_odd += a.F2[i];
        } else {
            ++t.n_even;
            t.sum_F2_even += a.F2[i];
        }
        if (r >= 31)
            a.HKL_search_ok[i] = rule > 0 ? is_odd : both_even(r, h, k, l);
        else
            a.HKL_search_ok[i] = rule > 0 ? is_odd : !is_odd;
    }
}

// Reports the counts left by the last search_HKl_exti call, so it must follow that call for the
// same rule. A mean is updated only in the branches that print it; otherwise the value of an
// earlier rule stays in place.
void write_HKL_exti(int rule, const std::string& text_in) {
    auto& t = hkl_tools;
    trace("write_HKL_exti");
    std::string text = text_in;
    text.resize(32, ' ');
    int N = t.n_odd + t.n_even;
    if (t.n_even > 0 && t.n_odd > 0) {
        t.mean_F2_even = t.sum_F2_even / static_cast<float>(t.n_even);
        t.mean_F2_odd = t.sum_F2_odd / static_cast<float>(t.n_odd);
        // A small ratio suggests that the rule holds, because the odd reflections are weak
        // compared with the even ones. Mean values of 2 and 100 give 0.020, which earns the "<<<"
        // mark under a criterion of 0.03. The comparison is strict, so a ratio equal to the
        // criterion is not marked.
        t.ratio_odd_even = t.mean_F2_odd / t.mean_F2_even;
        write_screen_and_log(rt::format("(1X,I2,A,2I8,2F12.2,8X,F10.3,A)", rule, text, N, t.n_odd, t.mean_F2_odd,
                                        t.mean_F2_even, t.ratio_odd_even,
                                        t.ratio_criterion > t.ratio_odd_even ? "   <<<" : ""));
    } else if (t.n_even > 0) {
        t.mean_F2_even = t.sum_F2_even / static_cast<float>(t.n_even);
        write_screen_and_log(rt::format("(1X,I2,A,2I8,12X,F12.2,18X,A)", rule, text, N, 0, t.mean_F2_even, "   ???"));
    } else if (t.n_odd > 0) {
        t.mean_F2_odd = t.sum_F2_odd / static_cast<float>(t.n_odd);
        write_screen_and_log(rt::format("(1X,I2,A,2I8,F12.2)", rule, text, N, t.n_odd, t.mean_F2_odd));
    } else {
        write_screen_and_log(rt::format("(1X,I2,A,I8)", rule, text, 0));
    }
}

void search_exti() {
    auto& t = hkl_tools;
    trace("search_exti");
    if (file_missing("search extinctions")) return;
    if (exti_rule_table[0].empty()) init_exti_rules();
    write_screen_and_log("");
    write_screen_and_log("  ... Search extinction rules: ");
    if (!t.all_reflections_flag) {
        write_screen_and_log(rt::format("(A,F4.0)", "       . criteria for I/sig  :          ", t.I_sig_criterion));
        write_screen_and_log(rt::format("(A,F7.3)", "       . criteria for <I_odd>/<I_even>: ", t.ratio_criterion));
    }
    write_screen_and_log(" ");
    write_screen_and_log("");
    write_screen_and_log(std::string(38, ' ') + "all   odd     <I_odd>    <I_even>  <I_odd>/<I_even>");
    write_screen_and_log("");
    // Each rule makes its own pass over all reflections, so one reflection may count under several
    // rules. Every pass overwrites the marks and sums; afterwards they belong to rule 33, and a
    // selection made earlier is gone.
    for (int r = 1; r <= 33; ++r) {
        search_HKl_exti(r);
        write_HKL_exti(r, exti_rule_table[r - 1]);
        // Blank lines separate the families of rules; these numbers follow the table order and
        // must move with it.
        if (r == 3 || r == 6 || r == 9 || r == 12 || r == 15 || r == 20 || r == 23 || r == 26 || r == 27 || r == 30)
            write_screen_and_log("");
    }
}

void list_exti_rule() {
    trace("list_exti_rule");
    init_exti_rules();
    for (int n = 1; n <= 33; ++n) {
        std::string text = trim_right(exti_rule_table[n - 1]);
        // The one-digit form has an extra leading blank, so "  #9" and " #10" take the same width
        // and the texts line up.
        write_screen_and_log(n < 10 ? rt::format("(A,I1,A)", "  #", n, text) : rt::format("(A,I2,A)", " #", n, text));
    }
}

// Spread of the marked reflections about their mean, in percent: the sum of |F2 - mean| over the
// sum of F2. Values 90 and 110 with mean 100 give 100 * 20 / 200 = 10. The caller must first set
// both the marks and mean_F2, and it is the plain mean, not the weighted one, that is used.
void calcul_Rint() {
    auto& a = HKL_arrays;
    auto& t = hkl_tools;
    trace("calcul_Rint");
    float m = t.mean_F2, s_diff = 0.0f, s_F2 = 0.0f;
    t.n_Rint = 0;
    for (int i = 0; i < a.n_ref; ++i) {
        if (!a.HKL_search_ok[i]) continue;
        ++t.n_Rint;
        s_diff += std::fabs(a.F2[i] - m);
        s_F2 += a.F2[i];
    }
    // F2 of the marked reflections may sum to zero (weak and negative ones under ALL): the
    // quotient would be a division by zero and leave an infinite or NaN Rint.
    t.Rint_result = s_F2 != 0.0f ? 100.0f * s_diff / s_F2 : 0.0f;
}

void search_hkl() {
    auto& a = HKL_arrays;
    auto& t = hkl_tools;
    trace("search_hkl");
    // Free-format data get wider F2 and sigma columns, 15 instead of 8.
    const std::string layout = hkl_file_state.HKL_free_format ? "(1x,2I8, 2x, 3I4,2x, 2F15.2,F10.3,2x,I6)"
                                                              : "(1x,2I8, 2x, 3I4,2x, 2F8.2, F10.3,2x,I6)";
    if (file_missing("search reflections")) return;
    // Equivalents come from the symmetry operators, so this search cannot start without a space
    // group; the other kinds of match do not need one.
    if (t.equiv_flag && current_group().NumSpg == 0) {
        hkl_message("  !! SPGR keyword mandatory for the search equivalent reflections procedure !!");
        return;
    }
    write_screen_and_log("");
    odx::Vec3i target = t.target_hkl;
    if (t.hkl_pattern_flag) {
        write_screen_and_log(rt::format("(A,3(1X,A4))", " ... Search for reflections: ", t.target_hkl_text[0],
                                        t.target_hkl_text[1], t.target_hkl_text[2]));
    } else {
        std::string line = rt::format("(A,3I4)", "  ... Search for reflections: ", target[0], target[1], target[2]);
        if (odx::Is_Absent_Reflection(target, current_group())) line += " (forbidden reflection)";
        write_screen_and_log(line);
    }
    write_screen_and_log("");
    write_screen_and_log("                      h   k   l        F2     sig    F2/sig    code");
    write_screen_and_log("");
    std::fill(a.HKL_search_ok.begin(), a.HKL_search_ok.end(), 0);
    // Pattern: the fixed indices, a wildcard (H, K, L) standing for any value.
    std::array<bool, 3> fixed{};
    std::array<int, 3> value{};
    if (t.hkl_pattern_flag)
        for (int c = 0; c < 3; ++c) {
            const std::string& w = t.target_hkl_text[c];
            char letter = "HKL"[c];
            // A wildcard counts only in its own position and in upper case: "H" is free in the
            // first place, but "K" there is treated as a fixed index. The texts H, 0, L therefore
            // select every h 0 l reflection.
            fixed[c] = !(!w.empty() && w[0] == letter);
            if (fixed[c]) {
                int v = 0;
                if (rt::read_list_from(w, v).ok()) value[c] = v;
            }
        }
    int n = 0;
    float sF2 = 0, sw = 0, swF2 = 0, sratio = 0;
    for (int i = 0; i < a.n_ref; ++i) {
        odx::Vec3i hk = hkl_of(i);
        bool match;
        // The modes exclude one another in this order: pattern, equivalents, Friedel pair, exact
        // indices. With equivalents on, the Friedel flag is passed to the symmetry test instead of
        // being handled on its own.
        if (t.hkl_pattern_flag) {
            match = true;
            for (int c = 0; c < 3; ++c)
                if (fixed[c] && hk[c] != value[c]) match = false;
        } else if (t.equiv_flag) {
            match = hk == target || odx::Are_Equivalent_Reflections(target, hk, current_group(), t.friedel_flag);
        } else if (t.friedel_flag) {
            match = hk == target || hk == odx::Vec3i{-target[0], -target[1], -target[2]};
        } else {
            match = hk == target;
        }
        if (!match) continue;
        ++n;
        float sig = a.sig_F2[i];
        // The first number counts the matches, the second is the position in the reflection list,
        // starting at 1.
        write_screen_and_log(rt::format(layout, n, i + 1, hk[0], hk[1], hk[2], a.F2[i], sig, a.F2[i] / sig, a.code[i]));
        // The mark is what calcul_Rint reads later; without it the reflection would be missing
        // from Rint.
        a.HKL_search_ok[i] = 1;
        sF2 += a.F2[i];
        // Each F2 is weighted by 1/sigma squared. F2 = 100 with sigma 1 and F2 = 110 with sigma 2
        // give swF2 = 127.5 and sw = 1.25: a weighted mean of 102, with sigma sqrt(1/1.25) = 0.89.
        swF2 += a.F2[i] / (sig * sig);
        sw += 1.0f / (sig * sig);
        sratio += a.F2[i] / sig;
    }
    // Leaving here avoids the divisions by n and sw below; the stored means keep their earlier
    // values.
    if (n == 0) {
        hkl_message("   >> No reflection founded !");
        return;
    }
    // The plain mean is stored for calcul_Rint, which must run after this line; the <F2> printed
    // below is the weighted mean.
    t.mean_F2 = sF2 / static_cast<float>(n);
    t.weighted_mean_F2 = swF2 / sw;
    t.sig_mean_F2 = std::sqrt(1.0f / sw);
    t.mean_F2_sig = sratio / static_cast<float>(n);
    write_screen_and_log("");
    // A single reflection equals its own mean and would give a meaningless Rint of 0, so it is
    // neither computed nor shown.
    if (n > 1) {
        calcul_Rint();
        write_screen_and_log(rt::format("(A,F8.2)", "    . Rint     = ", t.Rint_result));
    }
    write_screen_and_log(rt::format("(A,F8.2)", "    . <F2>     = ", t.weighted_mean_F2));
    write_screen_and_log(rt::format("(A,F8.2)", "    . <sig>    = ", t.sig_mean_F2));
    write_screen_and_log(rt::format("(A,F8.2)", "    . <F2/sig> = ", t.mean_F2_sig));
}

// Generates the equivalents from the space group alone, without consulting the measured
// reflections, so no FILE keyword is needed.
void search_HKL_equiv() {
    auto& a = HKL_arrays;
    auto& t = hkl_tools;
    trace("search_HKL_equiv");
    if (current_group().NumSpg == 0) {
        hkl_message("  !! SPGR keyword mandatory for the search equivalent reflections procedure !!");
        return;
    }
    if (!a.allocated) allocate_HKL_arrays();
    odx::Vec3i target = t.target_hkl;
    // A systematic absence ends the search before the marks are cleared, so an earlier selection
    // survives in this case.
    if (odx::Is_Absent_Reflection(target, current_group())) {
        write_screen_and_log("   Warning: Requested reflection IS a SYSTEMATIC absence in the current space group !");
        return;
    }
    write_screen_and_log("");
    write_screen_and_log(rt::format("(A,3I4)", "  ... Search for equivalent reflections of: ", target[0], target[1], target[2]));
    write_screen_and_log("");
    // The marks are cleared and none is set afterwards: the result is only the printed list.
    std::fill(a.HKL_search_ok.begin(), a.HKL_search_ok.end(), 0);
    int count = 0;
    // Work list of the equivalents: room for every operator with its Friedel mate.
    std::vector<odx::Vec3i> list_equiv_H;
    try {
        // This reserves capacity and adds no elements. A multiplicity of 4 gives room for 8 index
        // triples, and a multiplicity of 0 still gives room for 2.
        list_equiv_H.reserve(2 * static_cast<std::size_t>(std::max(1, current_group().Multip)));
    } catch (const std::bad_alloc&) {
        write_alloc_error("list_equiv_H");
    }
    odx::Equivalent_Reflection_List(target, current_group(), t.friedel_flag, count, list_equiv_H);
    for (int j = 0; j < count; ++j)
        write_screen_and_log(
            rt::format("(1X,I4,2X,3I4)", j + 1, list_equiv_H[j][0], list_equiv_H[j][1], list_equiv_H[j][2]));
    if (count == 0) hkl_message("   >> No reflection founded !");
}

void search_HKL_list() {
    auto& a = HKL_arrays;
    auto& t = hkl_tools;
    trace("search_HKL_list");
    if (file_missing("search extinctions")) return;
    if (exti_rule_table[0].empty()) init_exti_rules();
    int r = t.selection_rule;
    // A negative rule takes its label from the second half of the table: rule -5 reads index 33 +
    // 5 - 1 = 37, which is entry 38.
    std::string label = trim_right(r > 0 ? exti_rule_table[r - 1] : exti_rule_table[33 + std::abs(r) - 1]);
    write_screen_and_log("");
    write_screen_and_log("  ... Search for reflections: " + label);
    write_screen_and_log("");
    // This call supplies the marks that the loop below reads; the arrays must not be remarked in
    // between.
    search_HKl_exti(r);
    int step = std::max(1, t.out_step);  // a zero step would divide by zero in test_multiple: a crash
    // The odd count and sum are reused for the marked reflections, whichever sign the rule has.
    // The values left by the search cannot serve, since for a negative rule they describe the
    // reflections that were not selected.
    t.n_odd = 0;
    t.sum_F2_odd = 0.0f;
    float S1 = 0.0f, S2 = 0.0f;
    // The report of the last extraction closed the channels: a rerun on the kept rule after a
    // refused rule line would write nothing and still report the file as created.
    bool write = t.find_list_WRITE && rt::is_open(hkl_copy_unit);
    bool suppress = t.find_list_SUPPRESS && rt::is_open(hkl_suppress_unit);
    for (int i = 0; i < a.n_ref; ++i) {
        if (a.HKL_search_ok[i]) {
            ++t.n_odd;
            t.sum_F2_odd += a.F2[i];
            S1 += 1.0f / (a.sig_F2[i] * a.sig_F2[i]);
            S2 += a.F2[i] / a.sig_F2[i];
            // The step thins out the screen list only: a step of 10 shows the 10th, 20th and later
            // matches, while the file receives every match.
            if (t.find_list_OUT && test_multiple(t.n_odd, step))
                write_screen_and_log(
                    rt::format("(I8,1X,I8,2X,3I4,2F8.2)", t.n_odd, i + 1, a.h[i], a.k[i], a.l[i], a.F2[i], a.sig_F2[i]));
            if (write) rt::write_record(hkl_copy_unit, record_line(i));
        } else if (suppress) {
            rt::write_record(hkl_suppress_unit, record_line(i));
        }
    }
    int n = t.n_odd;
    // With nothing selected the means would be 0/0 and sqrt(1/0): NaN and infinite values
    // left in the module's means. They keep their last values; the report prints none of them.
    if (n > 0) {
        // Here <F2> is the plain mean, whereas search_hkl and search_hkl_F2 print the weighted
        // one, so the figures may differ for the same reflections. It must be stored before
        // calcul_Rint runs.
        t.mean_F2 = t.sum_F2_odd / static_cast<float>(n);
        t.sig_mean_F2 = std::sqrt(1.0f / S1);
        t.mean_F2_sig = S2 / static_cast<float>(n);
    }
    if (n > 1) calcul_Rint();
    write_screen_and_log("");
    write_screen_and_log("  >>>> reflections : " + label);
    write_screen_and_log("");
    if (t.all_reflections_flag) {
        write_screen_and_log("    Criteria: no");
    } else {
        write_screen_and_log("    Criterias: . F2 > 0.");
        write_screen_and_log(rt::format("(A,F4.0)", "               . F2/sig > ", t.I_sig_criterion));
    }
    write_screen_and_log(rt::format("(A,I8)", "         . number of reflections: ", n));
    // Nothing selected: the report ends here; the files stay open on their channels until
    // the next use of the channel or the end of the run closes them.
    if (n == 0) return;
    if (n > 1) {
        write_screen_and_log("");
        write_screen_and_log(rt::format("(A,F8.2)", "         . Rint     = ", t.Rint_result));
    }
    write_screen_and_log(rt::format("(A,F8.2)", "         . <F2>     = ", t.mean_F2));
    write_screen_and_log(rt::format("(A,F8.2)", "         . <sig>    = ", t.sig_mean_F2));
    write_screen_and_log(rt::format("(A,F8.2)", "         . <F2/sig> = ", t.mean_F2_sig));
    write_screen_and_log("");
    if (write) {
        rt::close(hkl_copy_unit);
        hkl_message("  > The " + trim_right(t.hkl_output_file_name) + " file has been created.");
    }
    if (suppress) {
        rt::close(hkl_suppress_unit);
        hkl_message("  > The " + trim_right(t.hkl_suppress_file_name) + " file has been created.");
    }
}

// The mode is compared exactly: "ABSENT" and "NEG" select their own branch and any other text
// means positive. The marks are neither read nor changed, so a selection made by a rule search is
// still there afterwards.
void search_hkl_F2(std::string_view mode_in) {
    auto& a = HKL_arrays;
    auto& t = hkl_tools;
    std::string mode(mode_in);
    trace("search_hkl_F2 (" + mode + ")");
    if (file_missing("search extinctions")) return;
    bool absent = mode == "ABSENT", negative = mode == "NEG";
    // Each mode has its own output options, bound by reference; the output channel and file name
    // are shared.
    const auto& options = absent ? t.absent : negative ? t.negative : t.positive;
    if (absent && current_group().NumSpg == 0) {
        hkl_message("  !! SPGR keyword mandatory for the search absent reflections procedure !!");
        return;
    }
    hkl_message(absent ? "  ... Search for observed absent reflections: "
                       : negative ? "  ... Search for negative intensity reflections: "
                                  : "  ... Search for positive intensity reflections: ");
    // The channel must have been opened beforehand; a write request on a closed channel is
    // dropped, and the message about the created file with it.
    bool write = options.write && rt::is_open(hkl_copy_unit);
    int n = 0;
    float sF2 = 0, swF2 = 0, sw = 0, sratio = 0;
    for (int i = 0; i < a.n_ref; ++i) {
        bool selected;
        if (negative)
            selected = a.F2[i] <= 0.0f;
        else if (absent)
            selected = (options.all || passes_intensity(i)) && odx::Is_Absent_Reflection(hkl_of(i), current_group());
        else
            selected = passes_intensity(i);
        if (!selected) continue;
        ++n;
        float sig = a.sig_F2[i];
        sF2 += a.F2[i];
        swF2 += a.F2[i] / (sig * sig);
        sw += 1.0f / (sig * sig);
        sratio += a.F2[i] / sig;
        if (options.out)
            write_screen_and_log(rt::format("(1X,2I8,2X,3I4,2F8.2)", n, i + 1, a.h[i], a.k[i], a.l[i], a.F2[i], sig));
        if (write) rt::write_record(hkl_copy_unit, record_line(i));
    }
    // With no match the means stay as they were and the closing step at the end is not reached, so
    // a channel opened for writing remains open.
    if (n == 0) {
        hkl_message("  >> No reflection founded !");
        return;
    }
    t.mean_F2 = sF2 / static_cast<float>(n);
    t.weighted_mean_F2 = swF2 / sw;
    t.sig_mean_F2 = std::sqrt(1.0f / sw);
    t.mean_F2_sig = sratio / static_cast<float>(n);
    write_screen_and_log("");
    if (negative) {
        write_screen_and_log(rt::format("(A,I8)", "   . Number of negative intensity reflections: ", n));
    } else if (absent) {
        write_screen_and_log(rt::format("(A,I8)", "   . Total number of reflections:             ", a.n_ref));
        write_screen_and_log(rt::format("(A,I8)", "   . Number of authorized reflections:        ", a.n_ref - n));
        write_screen_and_log(rt::format("(A,I8)", "   . Number of systematic absence violations: ", n));
        if (options.all) {
            write_screen_and_log("     Criteria: no");
        } else {
            write_screen_and_log("     Criterias: . F2 > 0.");
            write_screen_and_log(rt::format("(A,F4.0)", "                . F2/sig > ", t.I_sig_criterion));
        }
    } else {
        write_screen_and_log(rt::format("(A,I8)", "   . Number of positive intensity reflections: ", n));
        write_screen_and_log(rt::format("(A,F4.0)", "     Criteria: F2/sig > ", t.I_sig_criterion));
    }
    write_screen_and_log(rt::format("(A,F8.2)", "    . <F2>     = ", t.weighted_mean_F2));
    write_screen_and_log(rt::format("(A,F8.2)", "    . <sig>    = ", t.sig_mean_F2));
    write_screen_and_log(rt::format("(A,F8.2)", "    . <F2/sig> = ", t.mean_F2_sig));
    if (write) {
        // The channel is closed before the message, so the file is complete when it is announced.
        rt::close(hkl_copy_unit);
        hkl_message("  > The " + trim_right(t.hkl_output_file_name) + " file has been created.");
    }
}

}  // namespace tavrex
