#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "patterns/pattern_readers.h"
#include "patterns/pattern_text.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"

namespace odx {

using namespace pattern_text;

namespace {

constexpr std::size_t line_width = 180;

void read_tsamp(std::string_view line, Diffraction_Pattern& p) {
    if (const std::size_t k = find_key(line, "TSAMP")) {
        float t = 0.0f;
        p.sample_temperature = free_read(columns(line, k + 5, line_width), t) ? t : 0.0f;
    }
}

// Keys of a comment line; "Title:" is looked at after "TITLE" and wins.
void read_comment_keys(std::string_view line, Diffraction_Pattern& p, bool& title_found) {
    if (const std::size_t k = find_key(line, "Legend_X"))
        p.x_legend = ftext::fit(adjustl(columns(line, k + 9, line_width)), Pattern_Legend_Length);
    if (const std::size_t k = find_key(line, "Legend_Y"))
        p.y_legend = ftext::fit(adjustl(columns(line, k + 9, line_width)), Pattern_Legend_Length);
    if (const std::size_t k = find_key(line, "Scattering variable:"))
        p.scattering_variable = ftext::fit(adjustl(columns(line, k + 20, line_width)), Pattern_Variable_Length);
    read_tsamp(line, p);
    if (const std::size_t k = find_key(line, "TITLE")) {
        p.title = ftext::trimmed(columns(line, k + 6, line_width));
        title_found = true;
    }
    if (const std::size_t k = find_key(line, "Title:")) {
        p.title = ftext::trimmed(columns(line, k + 7, line_width));
        title_found = true;
    }
}

std::string joined_header(const std::vector<std::string>& words) {
    return ftext::cat({ftext::trim_right(words[0]), " ", ftext::trim_right(words[1]), " ", ftext::trim_right(words[2])});
}

}  // namespace

void Read_Default_Dat_Pattern(int unit, Diffraction_Pattern& p) {
    Reset_Pattern_Error();
    p.scattering_variable = "2theta";
    clear_run_values(p);
    p.xmin = p.xmax = p.step = 0.0f;
    bool title_found = false;
    int free_lines = 0;
    std::string line;
    std::vector<std::string> words(10);
    std::vector<float> values;
    std::vector<int> ivalues;

    bool bank_line = false;
    long long announced = 0;
    for (;;) {
        if (!read_line(unit, line, line_width)) {
            Set_Pattern_Error(" End of file *.dat");
            return;
        }
        line = adjustl(line);
        // line[0] of an empty line would read past it
        if (!line.empty() && (line[0] == '!' || line[0] == '#')) {
            read_comment_keys(line, p, title_found);
            continue;
        }
        if (starts_with(line, "BANK")) {
            int bank = 0, n = 0;
            float x0 = 0.0f, dx = 0.0f;
            // A start or step that is not a finite number fails as an unreadable one.
            if (!free_read(columns(line, 5, 41), bank, n) || !free_read(columns(line, 47, 90), x0, dx) ||
                !std::isfinite(x0) || !std::isfinite(dx)) {
                Set_Pattern_Error(" Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !");
                return;
            }
            p.npts = n;
            announced = n;
            p.xmin = x0;
            p.step = dx;
            p.xmax = p.xmin + static_cast<float>(p.npts - 1) * p.step;
            bank_line = true;
            break;
        }
        int nwords = 0;
        Split_Words(line, words, nwords, 20);
        int nvalues = 0;
        if (nwords > 2) {
            GETNUM(joined_header(words), values, ivalues, nvalues);
        }
        if (nvalues == 3) break;
        if (nwords > 2) read_tsamp(line, p);
        if (!title_found) {
            p.title = ftext::fit(line, Pattern_Title_Length);
            title_found = true;
        }
        if (++free_lines > 7) {
            Set_Pattern_Error(" Error on Intensity file, Number of Comment lines was exceeded ( > 7) !");
            return;
        }
    }

    if (!bank_line) {
        p.xmin = values[0];
        p.step = values[1];
        p.xmax = values[2];
        if (!(p.step > 1.0e-6f)) {  // a step that is not a number too
            Set_Pattern_Error(" Error in Intensity file, Step value was zero!");
            return;
        }
        int n = 0;
        if (!nearest_int((p.xmax - p.xmin) / p.step + 1.0f, n)) n = 0;  // beyond 32 bits: refused below
        p.npts = n;
        const double range = std::floor((static_cast<double>(p.xmax) - p.xmin) / p.step + 1.5);
        // A range that runs backwards counts no point (and is refused with the header below).
        announced = !std::isfinite(range) || range >= 9.0e18 ? LLONG_MAX
                    : range <= 0.0                           ? 0
                                                             : static_cast<long long>(range);
        const std::string third = ftext::trimmed(words[2]);
        const std::size_t at = line.find(third);
        if (!title_found && at != std::string::npos) {
            const std::string rest = line.substr(at + third.size());
            if (!ftext::is_blank(rest)) p.title = ftext::fit(rest, Pattern_Title_Length);
        }
    }

    if (p.npts <= 10 || p.xmin > p.xmax || p.step > p.xmax) {
        Set_Pattern_Error(" Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !");
        return;
    }
    // A count beyond what a short file could need, damaged or cut, is refused before the
    // arrays are made: allocated first, it would claim memory without bound.
    if (announced > Small_Point_Count && !points_fit_file(unit, announced, 2.0)) {
        Set_Pattern_Error(" Error in Intensity file, Number of intensities values is wrong!!");
        return;
    }
    if (!allocate(p, p.npts)) return;
    std::span<float> y(p.y.data(), static_cast<std::size_t>(p.npts));
    // An infinite or overflowing value read as a number would pass into the pattern as an
    // intensity that no file holds: it ends the read as a value that is not a number.
    if (!rt::read_list(unit, y).ok() || !std::all_of(y.begin(), y.end(), [](float v) { return std::isfinite(v); })) {
        Set_Pattern_Error(" Error in Intensity file, Number of intensities values is wrong!!");
        return;
    }
    for (int i = 0; i < p.npts; ++i) p.sigma[i] = p.y[i];
    regular_x(p);
    y_range(p);
    if (p.scattering_variable == "2theta" && p.xmax > 180.0f) p.scattering_variable = "TOF";
}

}  // namespace odx
