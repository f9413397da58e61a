/*
 * Reads a Socabim UXD file in one forward pass: header keys first, then the counts. The header
 * loop ends at a line naming the data mode, which decides whether lines carry an angle column and
 * how variances are formed. The first data line is read ahead to find the separator and then put
 * back, so the main loop meets it again. Counts go into y through the store lambda, which grows
 * the arrays as needed, and the x grid comes from the header's start and step. Failures set the
 * global pattern error and return early, leaving the pattern partly filled.
 */
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "patterns/pattern_data_checks.h"
#include "patterns/pattern_readers.h"
#include "patterns/pattern_text.h"
#include "runtime/unit_lines.h"
#include "text/string_utilities.h"

namespace odx {

using namespace pattern_text;

namespace {

constexpr std::size_t line_width = 132;
constexpr std::string_view mode_error = " Error on Socabim UXD Intensity file, check your mode parameter!";
constexpr std::string_view instr_error = " Error on Socabim UXD Intensity file, check your instr parameter!";

// The two_theta modes have an angle in front of the counts on each line; the cps modes hold counts
// per second, whose variance depends on the step time.
enum class Uxd_Mode { counts, cps, two_theta_counts, two_theta_cps };

bool two_theta(Uxd_Mode m) { return m == Uxd_Mode::two_theta_counts || m == Uxd_Mode::two_theta_cps; }

// Arrays longer than the header promised: every array grows together.
void ensure_capacity(Diffraction_Pattern& p, int k) {
    // k is the index about to be written. The size of y stands for all the arrays, so they must be
    // kept equally long. Doubling keeps regrowth rare, and the added 16 lets an empty array grow
    // too: 0 becomes 16, 100 becomes 216.
    if (k < static_cast<int>(p.y.size())) return;
    const std::size_t n = 2 * p.y.size() + 16;
    p.x.resize(n, 0.0f);
    p.y.resize(n, 0.0f);
    p.sigma.resize(n, 0.0f);
    p.status.resize(n, 1);
    p.ycalc.resize(n, 0.0f);
    p.background.resize(n, 0.0f);
    p.contributions.resize(n, 0);
}

bool read_value(std::string_view text, float& v) { return free_read(text, v); }

// A count that is not a finite number, at the line read last.
void refuse(int unit, Pattern_Data_Fault fault) {
    // The line number is taken from the unit's current position, so this must be called before
    // another line is read.
    Set_Pattern_Error(Pattern_Fault_Message(rt::unit_file_name(unit), rt::line_number(unit), fault, "Error in the UXD file:"));
}

}  // namespace

void Read_UXD_Pattern(int unit, Diffraction_Pattern& p) {
    Reset_Pattern_Error();
    clear_run_values(p);
    std::string line;
    float step_time = 1.0f;  // without _STEPTIME the per-second counts are taken as counts in 1 s
    Uxd_Mode mode = Uxd_Mode::counts;

    struct Key {
        std::string_view name;
        int field;  // 0 xmin, 1 step, 2 step time, 3 npts, 4..6 wavelengths
    };
    static constexpr std::array<Key, 8> keys = {{{"_2THETA", 0},
                                                 {"_START", 0},
                                                 {"_STEPSIZE", 1},
                                                 {"_STEPTIME", 2},
                                                 {"_STEPCOUNT", 3},
                                                 {"_WL1", 4},
                                                 {"_WL2", 5},
                                                 {"_WLRATIO", 6}}};
    static constexpr std::array<std::pair<std::string_view, Uxd_Mode>, 4> starts = {{
        {"_COUNTS", Uxd_Mode::counts},
        {"_CPS", Uxd_Mode::cps},
        {"_2THETACOUNTS", Uxd_Mode::two_theta_counts},
        {"_2THETACPS", Uxd_Mode::two_theta_cps},
    }};
    int given_npts = 0;
    for (bool in_header = true; in_header;) {
        if (!read_line(unit, line, line_width)) {
            Set_Pattern_Error(mode_error);
            return;
        }
        if (line.empty()) continue;
        bool data_start = false;
        // Tested before the keys, because names match by prefix: "_2THETACOUNTS" also begins with
        // "_2THETA" and would otherwise be taken for a start angle.
        for (const auto& [name, m] : starts)
            if (starts_with(line, name)) {
                mode = m;
                data_start = true;
                break;
            }
        if (data_start) {
            if (find_key(line, "=") && !read_line(unit, line, line_width)) {
                Set_Pattern_Error(mode_error);
                return;
            }
            in_header = false;
            continue;
        }
        for (const Key& key : keys) {
            if (!starts_with(line, key.name)) continue;
            const std::size_t eq = find_key(line, "=");
            const std::string_view value = columns(line, eq + 1, line.size());
            // A key without a value is passed over and leaves the earlier setting as it was.
            if (ftext::is_blank(value)) break;
            float v = 0.0f;
            int iv = 0;
            // The step count is parsed as an integer, the other fields as reals. One unreadable
            // value fails the whole file.
            if (key.field == 3 ? !free_read(value, iv) : !read_value(value, v)) {
                Set_Pattern_Error(mode_error);
                return;
            }
            switch (key.field) {
                case 0: p.xmin = v; break;
                case 1: p.step = v; break;
                case 2: step_time = v; break;
                case 3: given_npts = iv; break;
                // Fields 4 to 6 map to indices 0 to 2, so the ratio from _WLRATIO lands in
                // wavelengths[2].
                default: p.wavelengths[static_cast<std::size_t>(key.field - 4)] = v;
            }
            break;
        }
    }
    if (given_npts > 0) {
        p.npts = given_npts;
    } else {
        int n = 0;
        // Without a step count the scan is assumed to run to 160 degrees: a start of 10 and a step
        // of 0.02 give 150 / 0.02 + 1 = 7501 points. The step is tested first, so the division
        // never sees zero. The result only sizes the arrays; npts is set again from the points
        // read.
        if (p.step <= 1.0e-6f || !nearest_int((160.0f - p.xmin) / p.step + 1.0f, n)) {
            Set_Pattern_Error(" Error in Intensity file, Number of points negative or zero!");
            return;
        }
        p.npts = n;
    }

    // The header loop skips blank lines itself, so line can be blank here only if it was read in
    // place of a mode line holding "=".
    while (line.empty())
        if (!read_line(unit, line, line_width)) {
            Set_Pattern_Error(instr_error);
            return;
        }
    if (mode != Uxd_Mode::cps && find_key(line, "="))
        do {
            if (!read_line(unit, line, line_width)) {
                Set_Pattern_Error(instr_error);
                return;
            }
        } while (line.empty());

    // The arrays grow with the data: a count beyond 65536 points is made only as far as the
    // rest of the file can hold values.
    if (!allocate(p, points_to_make(unit, p.npts))) return;

    do {
        if (!read_line(unit, line, line_width)) {
            Set_Pattern_Error(instr_error);
            return;
        }
    } while (line.empty());
    char separator = 0;
    // The order is a priority: a line with both semicolons and commas is split at the semicolons.
    // Without any of the three, lines are split into words.
    for (char c : {'\t', ';', ','})
        if (line.find(c) != std::string::npos) {
            separator = c;
            break;
        }
    int n_sep = 0;
    std::vector<std::string> words(30);
    int nwords = 0;
    if (separator) {
        // The count from this first data line fixes how many cuts are tried on each later line.
        for (char c : line) n_sep += c == separator;
    } else {
        Split_Words(line, words, nwords, 20);
        if (nwords < 1) {
            Set_Pattern_Error(instr_error);
            return;
        }
    }
    // The line was only read ahead to learn its layout; without stepping back its counts would be
    // lost.
    rt::backspace(unit);

    const bool with_angle = two_theta(mode);
    int k = 0;
    bool bad_value = false;  // a count that is not a number: refused at its line
    auto store = [&](float v) {
        // The value is still stored and the rest of the line may still be handled; the flag stops
        // the loop before its next read.
        if (Check_Pattern_Value(v) != Pattern_Data_Fault::none) bad_value = true;
        ensure_capacity(p, k);
        p.y[static_cast<std::size_t>(k++)] = v;
    };
    // The end of the file, or a value that cannot be read, ends the data: the points read
    // until then make the pattern, whatever _STEPCOUNT announced.
    bool reading = true;
    // The flags are tested before read_line, so after a bad count the unit still stands at the
    // offending line and refuse names the right number.
    while (reading && !bad_value && read_line(unit, line, line_width)) {
        if (line.empty()) continue;
        if (!separator) {
            Split_Words(line, words, nwords, 20);
            if (nwords < 1) {
                Set_Pattern_Error(instr_error);
                return;
            }
            const int count = nwords < 30 ? nwords : 30;
            for (int w = 0; w < count; ++w) {
                float v = 0.0f;
                if (!read_value(words[static_cast<std::size_t>(w)], v)) {
                    reading = false;
                    break;
                }
                // The angle must still be readable, since a failed parse above ends the data, but
                // it is not stored as a count.
                if (w == 0 && with_angle) continue;  // the 2theta column; x comes from the header grid
                store(v);
            }
            continue;
        }
        std::string_view rest = line;
        float v = 0.0f;
        int cuts = n_sep;
        if (with_angle) {
            const std::size_t at = rest.find(separator);
            // The angle is cut off and dropped. In "10.0;100" this uses up the single cut, and the
            // remaining "100" is stored after the loop.
            if (at == std::string_view::npos || !read_value(rest.substr(0, at), v)) break;
            rest.remove_prefix(at + 1);
            --cuts;
        }
        // Each cut stores the field before a separator, and the last field is left in rest:
        // "5,6,7" has two cuts for 5 and 6, then 7 is stored below. A shorter line runs out of
        // separators early and is no error.
        for (; cuts > 0; --cuts) {
            const std::size_t at = rest.find(separator);
            if (at == std::string_view::npos) break;
            if (!read_value(rest.substr(0, at), v)) {
                reading = false;
                break;
            }
            store(v);
            rest.remove_prefix(at + 1);
        }
        // Fields stored from this line before the unreadable one are kept.
        if (!reading) break;
        if (!read_value(rest, v)) break;
        store(v);
    }

    // NaN or an infinite count would pass into every sum of the refinement.
    if (bad_value) return refuse(unit, Pattern_Data_Fault::value);
    // The arrays may be longer than the data, so k, not their size, is the number of points. The
    // end follows from it: a start of 10, a step of 0.02 and 501 points give 10 + 500 * 0.02 = 20.
    p.npts = k;
    p.xmax = p.xmin + static_cast<float>(k - 1) * p.step;
    const bool per_second = mode == Uxd_Mode::cps || mode == Uxd_Mode::two_theta_cps;
    // Counts have a variance equal to themselves. A rate y over t seconds comes from y * t counts,
    // so its variance is y * t / t² = y / t: 50 per second over 4 s is 200 counts, and 200 / 16 =
    // 12.5 = 50 / 4.
    for (int i = 0; i < k; ++i) p.sigma[i] = per_second ? std::fabs(p.y[i]) / step_time : p.y[i];
    regular_x(p);
    y_range(p);
}

}  // namespace odx
