/*
 * Loads a text file of x, y, deviation and calculated y columns into a Diffraction_Pattern, either
 * on its own points or resampled on an even grid. Read_XYSigma_Pattern goes through the unit
 * twice: one pass counts lines to size the arrays, then after a rewind the header is consumed and
 * the data loop takes over from there. The header readers hand multipliers and the interpolation
 * request on through Xy_Scaling and copy lines through Header_Text; both set the pattern error
 * before they return false.
 */
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "math/cubic_splines.h"
#include "patterns/pattern_data_checks.h"
#include "patterns/pattern_readers.h"
#include "patterns/pattern_text.h"
#include "runtime/unit_lines.h"
#include "text/findfmt.h"

namespace odx {

using namespace pattern_text;

namespace {

constexpr std::size_t line_width = 180;

// Collects header lines in a string the caller owns, each ended by a null character. A null text
// pointer turns collecting off.
struct Header_Text {
    std::string* text = nullptr;
    std::size_t length = std::string::npos;
    void append(std::string_view line) const {
        if (!text) return;
        text->append(ftext::trim_right(line));
        text->push_back('\0');
        // The cap counts the null characters too and can cut a line: with length 10, "abcdef" and
        // "ghijkl" leave 7 + 3 characters.
        if (text->size() > length) text->resize(length);
    }
};

// A data line of two to four plain decimal numbers separated by blanks reads the same
// through FindFMT and the format it builds (missing trailing columns zero); such lines,
// nearly every line of a pattern file, are taken directly.
bool plain_numbers(std::string_view line, std::array<float, 4>& v) {
    // Cleared first so that missing columns read as zero. After a false return v may hold the
    // numbers parsed so far and must not be used.
    v = {};
    int count = 0;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n) {
        while (i < n && line[i] == ' ') ++i;
        if (i == n) break;
        if (count == 4) return false;
        std::size_t j = i;
        if (line[j] == '+' || line[j] == '-') ++j;
        bool digits = false;
        while (j < n && line[j] >= '0' && line[j] <= '9') ++j, digits = true;
        if (j < n && line[j] == '.') {
            ++j;
            while (j < n && line[j] >= '0' && line[j] <= '9') ++j, digits = true;
        }
        // A lone sign or point is refused here, while "5." and ".5" pass.
        if (!digits) return false;
        if (j < n && (line[j] == 'e' || line[j] == 'E')) {
            ++j;
            if (j < n && (line[j] == '+' || line[j] == '-')) ++j;
            const std::size_t e = j;
            while (j < n && line[j] >= '0' && line[j] <= '9') ++j;
            if (j == e) return false;
        }
        // A number must end at a blank or at the end of the line, so tabs, commas and joined
        // values such as 1.5-3 go to the FindFMT route.
        if (j < n && line[j] != ' ') return false;
        // from_chars takes no plus sign before the mantissa.
        const char* first = line.data() + (line[i] == '+' ? i + 1 : i);
        const auto r = std::from_chars(first, line.data() + j, v[static_cast<std::size_t>(count)]);
        // The whole word must be used up and fit a float; 1e99 gives an error code here.
        if (r.ec != std::errc() || r.ptr != line.data() + j) return false;
        ++count;
        i = j;
    }
    return count >= 2;
}

// Numbers of a data line: its words, as blanks, tabs and commas separate them.
int field_count(std::string_view line) {
    int n = 0;
    bool in_word = false;
    for (const char c : line) {
        const bool separator = c == ' ' || c == '\t' || c == ',';
        if (!separator && !in_word) ++n;
        in_word = !separator;
    }
    return n;
}

// Codes other than 0, 1 and 2 leave constant_step as it was.
void set_constant_step(Diffraction_Pattern& p, int code) {
    if (code == 0)
        p.constant_step = false;
    else if (code == 1 || code == 2)
        p.constant_step = true;
}

// Multipliers of the read values and the interpolation an XYDATA header asks for.
struct Xy_Scaling {
    float x_multiplier = 1.0f, y_multiplier = 1.0f, interpolation_step = 0.0f;
    int interpolation_code = 0;
};

// The five header lines after "XYDATA" (comment lines besides): title, variable, legends,
// the INTER line and the temperature.
bool read_xydata_header(int unit, Diffraction_Pattern& p, const Header_Text& head, Xy_Scaling& s) {
    std::string line;
    int counted = 0;
    while (counted < 5) {
        if (!read_line(unit, line, line_width)) {
            Set_Pattern_Error(" Error reading a profile DATA file of XYSigma format");
            return false;
        }
        // A # line is not counted, yet it still goes through the key tests below, so a title given
        // in a comment line is taken.
        if (!starts_with(line, "#")) ++counted;
        head.append(line);
        // The result of find_key serves as a column number from 1, with 0 for absent: TITLE in
        // column 1 gives at + 5 = 6, the first column after the word.
        if (const std::size_t at = find_key(line, "TITLE"))
            p.title = ftext::fit(adjustl(columns(line, at + 5, line_width)), Pattern_Title_Length);
        if (const std::size_t at = find_key(line, "Scattering variable:"))
            p.scattering_variable =
                ftext::fit(adjustl(columns(line, at + 20, line_width)), Pattern_Variable_Length);
        if (const std::size_t at = find_key(line, "Legend_X"))
            p.x_legend = ftext::fit(adjustl(columns(line, at + 9, line_width)), Pattern_Legend_Length);
        if (const std::size_t at = find_key(line, "Legend_Y"))
            p.y_legend = ftext::fit(adjustl(columns(line, at + 9, line_width)), Pattern_Legend_Length);
        if (starts_with(line, "INTER")) {
            // The line is already consumed, so the unit steps back for FindFMT to read it again.
            // The letters f, f, i, f follow the order of the variables given to read_from: two
            // multipliers, code, step.
            rt::backspace(unit);
            std::string data_line, format;
            FindFMT(unit, data_line, "5ffif", format);
            std::string word;
            if (FindFMT_Status != 0 || !rt::read_from(data_line, format, word, s.x_multiplier, s.y_multiplier,
                                                      s.interpolation_code, s.interpolation_step)
                                            .ok()) {
                Set_Pattern_Error(" Error reading");
                return false;
            }
            // Zero and negative multipliers fall back to 1, so they can neither wipe out nor
            // mirror the data.
            if (s.x_multiplier <= 0.0f) s.x_multiplier = 1.0f;
            if (s.y_multiplier <= 0.0f) s.y_multiplier = 1.0f;
        }
        if (starts_with(line, "TEMP")) {
            float t = 0.0f;
            if (free_read(columns(line, 5, 80), t)) {
                p.sample_temperature = p.setting_temperature = t;
            } else {
                p.sample_temperature = p.setting_temperature = 0.0f;
            }
        }
    }
    return true;
}

// A header of free lines up to the first line of two numbers, which is read again as data.
bool read_free_header(int unit, Diffraction_Pattern& p, const Header_Text& head, std::string* header) {
    std::string line;
    for (;;) {
        if (!read_line(unit, line, line_width)) {
            Set_Pattern_Error(" Error reading a profile DATA file of XYSigma format");
            return false;
        }
        line = adjustl(line);
        // Size before this line is added, so that the copy can be taken back if the line turns out
        // to be data.
        const std::size_t before = header ? header->size() : 0;
        head.append(line);
        if (const std::size_t at = find_key(line, "TITLE")) {
            p.title = ftext::fit(adjustl(columns(line, at + 5, line_width)), Pattern_Title_Length);
        } else if (const std::size_t at2 = find_key(line, "Scattering variable:")) {
            p.scattering_variable =
                ftext::fit(adjustl(columns(line, at2 + 20, line_width)), Pattern_Variable_Length);
        } else if (const std::size_t at3 = find_key(line, "Legend_X")) {
            p.x_legend = ftext::fit(adjustl(columns(line, at3 + 9, line_width)), Pattern_Legend_Length);
        } else if (const std::size_t at4 = find_key(line, "Legend_Y")) {
            p.y_legend = ftext::fit(adjustl(columns(line, at4 + 9, line_width)), Pattern_Legend_Length);
        } else if (starts_with(line, "!") || starts_with(line, "#")) {
            continue;
        } else {
            float a = 0.0f, b = 0.0f;
            if (!free_read(line, a, b)) continue;
            // Without this step back the data loop would miss the first point.
            rt::backspace(unit);
            Reset_FindFMT();
            if (header) header->resize(before < header->size() ? before : header->size());
            return true;
        }
    }
}

}  // namespace

// With gr true, column 4 is the deviation and column 3 is ignored; otherwise column 3 is the
// deviation and column 4 the calculated y. p.sigma receives variances, not deviations. An error
// return can leave p partly filled.
void Read_XYSigma_Pattern(int unit, Diffraction_Pattern& p, bool gr, std::string* header, std::size_t header_length) {
    Reset_Pattern_Error();
    clear_run_values(p);
    p.scattering_variable.clear();
    const Header_Text head{header, header_length};
    if (header) header->clear();

    Xy_Scaling s;

    // First pass: the points follow the last "#L r(A)" line (or fill the whole file).
    std::string line;
    int count = 0, k = 1;
    while (read_line(unit, line, line_width)) {
        ++count;
        if (find_key(line, "#L r(A)")) {
            k = count;
            count = 0;
        }
    }
    // An upper bound for now, as header and comment lines may be counted too. It sizes the arrays
    // and is replaced by the true number of points below.
    p.npts = count;
    if (count <= 0) {
        Set_Pattern_Error(" Error in Intensity/Profile file, Number of points negative or zero!");
        return;
    }
    rt::rewind(unit);

    if (gr) {
        for (int i = 0; i < k; ++i) {
            if (!read_line(unit, line, line_width)) break;
            head.append(line);
            if (const std::size_t at = find_key(line, "title="))
                p.title = ftext::fit(adjustl(columns(line, at + 6, line_width)), Pattern_Title_Length);
        }
        p.x_legend = "Distance R(Angstroms)";
        p.y_legend = "G(R)x1000";
        p.scattering_variable = "Distance";
    } else {
        if (!read_line(unit, line, line_width)) {
            Set_Pattern_Error(" Error reading a profile DATA file of XYSigma format");
            return;
        }
        // The first line is the title unless a TITLE line in the header replaces it, so it is
        // never read as data.
        p.title = ftext::fit(line, Pattern_Title_Length);
        const bool read = starts_with(line, "XYDATA") ? read_xydata_header(unit, p, head, s) : read_free_header(unit, p, head, header);
        if (!read) return;
        // After a free header the code is still 0, so constant_step becomes false.
        set_constant_step(p, s.interpolation_code);
    }

    // Data lines.
    const int allocated = p.npts;
    if (!allocate(p, allocated)) return;
    int n = 0;
    double variance_sum = 0.0;
    float difference_sum = 0.0f;
    std::string data_line, format;
    std::array<float, 4> values{};
    // Refusal of a data line that does not read, or whose numbers would be taken wrongly
    // without a word.
    const auto refuse = [] { Set_Pattern_Error(" Error reading X,Y, Sigma Ycalc in profile DATA file"); };
    // One pass per counted line keeps n below the allocated size; a comment line uses up a pass
    // without adding a point.
    for (int pass = 0; pass < allocated; ++pass) {
        float xv = 0.0f, yv = 0.0f, c3 = 0.0f, c4 = 0.0f;
        const bool got = rt::read_record(unit, data_line).ok();
        const bool direct = got && plain_numbers(columns(data_line, 1, line_width), values);
        // A number that runs across the last column read would be taken as its first digits,
        // a different number.
        if (direct && data_line.size() > line_width && data_line[line_width - 1] != ' ' &&
            data_line[line_width] != ' ' && data_line[line_width] != '\t' && data_line[line_width] != ',' &&
            field_count(columns(data_line, 1, line_width)) <= 4)
            return refuse();
        if (direct) {
            // This route bypasses FindFMT, so its line counter and status are kept up here.
            ++FindFMT_Line_Counter;
            FindFMT_Status = 0;
            xv = values[0];
            yv = values[1];
            c3 = values[2];
            c4 = values[3];
        } else {
            if (got) rt::backspace(unit);
            FindFMT(unit, data_line, "ffff", format, 0, static_cast<int>(line_width), static_cast<int>(line_width));
            // Status -1 ends the data without an error, and the points read so far are kept.
            if (FindFMT_Status == -1) break;
            if (FindFMT_Status != 0) return refuse();
            const std::string first = adjustl(data_line).substr(0, 1);
            if (first == "!" || first == "#") continue;
            if (!rt::read_from(data_line, format, xv, yv, c3, c4).ok()) {
                Set_Pattern_Error(" Error in Intensity file, check your instr parameter!");
                return;
            }
        }
        const float sv = gr ? c4 : c3;
        const float cv = gr ? 0.0f : c4;
        // A line of zeros after at least ten points ends the data. Before that it is kept, since a
        // pattern may start at x = 0.
        if (n >= 10 && std::fabs(xv) < 1.0e-6f && yv < 1.0e-6f && sv < 1.0e-6f) break;
        p.x[n] = xv * s.x_multiplier;
        p.y[n] = yv * s.y_multiplier;
        p.ycalc[n] = cv * s.y_multiplier;
        // The deviation is scaled before squaring: 0.5 with a multiplier of 10 gives 5, stored as
        // variance 25.
        const float sd = sv * s.y_multiplier;
        const float v = sd * sd;
        // A value that is not a number, or a deviation whose square overflows, would corrupt
        // every sum over the pattern.
        for (const float value : {p.x[n], p.y[n], p.ycalc[n], v})
            if (Check_Pattern_Value(value) != Pattern_Data_Fault::none) return refuse();
        // Summed before the replacement by 1 below, so that a file without deviations can still be
        // recognised by its sum.
        variance_sum += v;
        p.sigma[n] = v < 1.0e-6f ? 1.0f : v;
        if (n > 0) difference_sum += p.x[n] - p.x[n - 1];
        ++n;
    }
    if (n == 0) {
        // No data line: an empty pattern rather than a range from unread points.
        p.npts = 0;
        p.xmin = p.xmax = p.step = 0.0f;
        y_range(p);
        return;
    }
    // The range is taken from the first and last points, not searched for, so it relies on the
    // file being in x order.
    p.xmin = p.x[0];
    p.xmax = p.x[n - 1];
    // With no deviations given, the variance becomes |y|, as in counting statistics: y = 400 gives
    // 400, a deviation of 20.
    if (variance_sum < 1.0e-6)
        for (int i = 0; i < n; ++i) p.sigma[i] = std::fabs(p.y[i]);
    const float mean_step = n > 1 ? difference_sum / static_cast<float>(n - 1) : 0.0f;

    // Code 2 marks the step as constant but keeps the points as read. A spline needs at least two
    // points.
    if (gr || s.interpolation_code == 0 || s.interpolation_code == 2 || n < 2) {
        p.npts = n;
        p.step = mean_step;
    } else {
        // A grid needs a positive step.
        if (!(s.interpolation_step > 0.0f) || !std::isfinite(s.interpolation_step)) {
            Set_Pattern_Error(" Error reading");
            return;
        }
        int m = 0;
        // The extra 0.05 absorbs rounding before truncation: from 10 to 12 in steps of 0.5, 4 +
        // 1.05 gives 5 points. A grid larger than the arrays falls back to n points at the mean
        // step.
        if (!truncated_int((p.xmax - p.xmin) / s.interpolation_step + 1.05f, m) || m > allocated) {
            p.step = mean_step;
            p.npts = n;
        } else {
            p.step = s.interpolation_step;
            p.npts = m;
        }
        // Results go to a separate buffer because ys views the column being replaced; writing in
        // place would change the spline's own input.
        std::vector<float> second(static_cast<std::size_t>(n)), values(static_cast<std::size_t>(p.npts));
        const std::span<const float> xs(p.x.data(), static_cast<std::size_t>(n));
        for (std::vector<float>* column : {&p.y, &p.sigma}) {
            const std::span<const float> ys(column->data(), static_cast<std::size_t>(n));
            Spline_Second_Derivatives_Ends(xs, ys, n, 9.9e32f, 9.9e32f, second);
            for (int i = 0; i < p.npts; ++i)
                Spline_Evaluate(xs, ys, second, n, p.xmin + static_cast<float>(i) * p.step, values[i]);
            std::copy(values.begin(), values.end(), column->begin());
        }
        // Must follow both splines, because xs still views the measured p.x.
        regular_x(p);
        // Moves the end onto the grid: 10 to 12.2 in steps of 0.5 has 5 points and ends at 12.
        p.xmax = static_cast<float>(p.npts - 1) * p.step + p.xmin;
    }
    y_range(p);
}

}  // namespace odx
