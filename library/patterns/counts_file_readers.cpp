#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "patterns/pattern_data_checks.h"
#include "patterns/pattern_readers.h"
#include "patterns/pattern_text.h"
#include "runtime/unit_lines.h"

namespace odx {

using namespace pattern_text;

namespace {

constexpr std::string_view instr_error = " Error in Intensity file, check your instr parameter!";
constexpr std::string_view instr_error_2 = " Error in  Intensity file, check your instr parameter!";
constexpr std::string_view points_error = " Error in Intensity file, Number of points negative or zero!";

}  // namespace

void Read_PWB_PWD_Pattern(int unit, Diffraction_Pattern& p) {
    Reset_Pattern_Error();
    std::string line;
    for (int r = 1; r <= 3; ++r) {
        if (!read_line(unit, line, 180)) {
            Set_Pattern_Error(instr_error_2);
            return;
        }
        if (r == 2) p.title = line;
        if (r == 3) p.title = ftext::fit(ftext::cat({ftext::trim_right(p.title), " ", line}), Pattern_Title_Length);
    }
    float monitor = 0.0f, xmin = 0.0f, step = 0.0f, setting = 0.0f, unused = 0.0f, sample = 0.0f;
    int n = 0;
    if (!rt::read(unit, "(F13.0,10X,F8.3,45X,F9.3,F9.3,F9.3,F9.3)", monitor, xmin, step, setting, unused, sample)
             .ok()) {
        Set_Pattern_Error(instr_error);
        return;
    }
    p.monitor = monitor;
    p.xmin = xmin;
    p.step = step;
    p.setting_temperature = setting;
    p.sample_temperature = sample;
    if (!rt::read(unit, "(I4)", n).ok()) {
        Set_Pattern_Error(instr_error);
        return;
    }
    p.npts = n;
    if (n <= 0) {
        Set_Pattern_Error(points_error);
        return;
    }
    if (!allocate(p, n)) return;
    std::vector<int> multiplicity(static_cast<std::size_t>(n), 0);
    std::vector<rt::InItem> items;
    items.reserve(2 * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        items.push_back({rt::InItem::Kind::integer, &multiplicity[i]});
        items.push_back({rt::InItem::Kind::real4, &p.y[i]});
    }
    if (!read_records(unit, "(10(I2,F8.0))", items, 20, instr_error_2)) return;
    p.xmax = p.xmin + static_cast<float>(p.npts - 1) * p.step;
    std::string trailing;
    if (!rt::read_list(unit, trailing).ok()) {
        Set_Pattern_Error(instr_error);
        return;
    }
    for (int i = 0; i < n; ++i) {
        // a zero or negative multiplicity would store an infinite or negative sigma
        const int m = multiplicity[i] <= 0 ? 1 : multiplicity[i];
        p.sigma[i] = std::fabs(p.y[i]) / static_cast<float>(m);
    }
    regular_x(p);
    y_range(p);
}

void Read_PWF_Pattern(int unit, Diffraction_Pattern& p) {
    Reset_Pattern_Error();
    std::string line;
    for (int r = 1; r <= 3; ++r) {
        if (!read_line(unit, line, 180)) {
            Set_Pattern_Error(instr_error);
            return;
        }
        if (r == 1) p.title = line;
    }
    do {
        if (!read_line(unit, line, 180)) {
            Set_Pattern_Error(instr_error);
            return;
        }
    } while (starts_with(adjustl(line), "!"));
    int n = 0, sigma_flag = 0;
    float sample = 0.0f, setting = 0.0f, monitor = 0.0f, monitor2 = 0.0f;
    if (!free_read(line, n, sample, setting, sigma_flag, monitor, monitor2)) {
        Set_Pattern_Error(instr_error);
        return;
    }
    p.npts = n;
    p.sample_temperature = sample;
    p.setting_temperature = setting;
    p.monitor = monitor;
    if (n <= 0) {
        Set_Pattern_Error(points_error);
        return;
    }
    // Free-format intensities, and as many standard deviations with the sigma flag. A count
    // beyond what a short file could need is held against the rest of the file before the
    // arrays are made: allocated first, a damaged count would claim memory without bound.
    const bool large = n > Small_Point_Count;
    if (!large && !allocate(p, n)) return;
    float xmin = 0.0f, step = 0.0f, xmax = 0.0f;
    if (!rt::read_list(unit, xmin, step, xmax).ok()) {
        Set_Pattern_Error(instr_error);
        return;
    }
    p.xmin = xmin;
    p.step = step;
    p.xmax = xmax;
    if (large) {
        if (!points_fit_file(unit, n, sigma_flag != 0 ? 4.0 : 2.0)) {
            Set_Pattern_Error(instr_error);
            return;
        }
        if (!allocate(p, n)) return;
    }
    // Free-format blocks: one that stops short, or a value that is not a number, fails.
    // A NaN or infinity taken as a count, or a deviation whose square overflows, would
    // poison every sum of a refinement without an error.
    const auto read_block = [&](std::vector<float>& v) {
        if (!rt::read_list(unit, v).ok() || Check_Pattern_Values(v) != Pattern_Data_Fault::none) {
            Set_Pattern_Error(instr_error);
            return false;
        }
        return true;
    };
    if (!read_block(p.y)) return;
    if (sigma_flag != 0) {
        if (!read_block(p.sigma)) return;
        for (float& s : p.sigma) {
            s = s * s;
            if (s < 1.0e-6f) s = 1.0f;
        }
    } else {
        const float f = monitor > 1.0f && monitor2 > 1.0f ? monitor / monitor2 : 1.0f;
        for (int i = 0; i < n; ++i) p.sigma[i] = f * p.y[i];
    }
    regular_x(p);
    y_range(p);
}

void Read_DMC_HRPT_Pattern(int unit, Diffraction_Pattern& p) {
    Reset_Pattern_Error();
    std::string line;
    if (!read_line(unit, line, 180)) {
        Set_Pattern_Error(" Error in Intensity file (first line), check your instr parameter!");
        return;
    }
    p.title = line;
    clear_run_values(p);
    if (!read_line(unit, line, 180)) {
        Set_Pattern_Error(" Error in Intensity file (second line), check your instr parameter!");
        return;
    }
    float xmin = 0.0f, step = 0.0f, xmax = 0.0f;
    if (!rt::read_list(unit, xmin, step, xmax).ok()) {
        Set_Pattern_Error(" Error reading 2theta_min,step,2theta_max (third line), check your instr parameter!");
        return;
    }
    p.xmin = xmin;
    p.step = step;
    p.xmax = xmax;
    constexpr std::string_view intensities_error =
        " Error in Intensity file (intensities), check your instr parameter!";
    const float count = (p.xmax - p.xmin) / p.step + 1.005f;
    int n = 0;
    if (count_beyond_int(count) != 0) {
        Set_Pattern_Error(intensities_error);
        return;
    }
    if (!truncated_int(count, n)) n = 0;
    p.npts = n;
    if (n < 20) {
        Set_Pattern_Error(" Number of points too low! check your instr parameter!");
        return;
    }
    // Ten counts a record, a byte a record at least: a range the rest of the file cannot
    // hold fails as its reading would, before an allocation of gigabytes.
    if (!points_fit_file(unit, n, 0.1)) {
        Set_Pattern_Error(intensities_error);
        return;
    }
    if (!allocate(p, n)) return;
    // The file ending inside the counts fails too: the points not read would stay 0 with
    // a variance of 0 (infinite weight), a cut run passed off as measured zeros.
    if (!read_records(unit, "(10F8.0)", real_items(p.y), 10, intensities_error)) return;
    std::array<float, 10> probe{};
    if (rt::read(unit, "(10F8.0)", probe).ok()) {
        rt::backspace(unit);
        if (!read_records(unit, "(10F8.0)", real_items(p.sigma), 10,
                          " Error in Intensity file (sigmas), check your instr parameter!"))
            return;
        for (float& s : p.sigma) s = s * s;
    } else {
        // No sigma block: counting statistics (a negative count gets its magnitude).
        for (int i = 0; i < n; ++i) p.sigma[i] = std::fabs(p.y[i]);
    }
    regular_x(p);
    y_range(p);
}

void Read_Counting_Time_Pattern(int unit, Diffraction_Pattern& p) {
    Reset_Pattern_Error();
    std::string line;
    for (int r = 1; r <= 4; ++r) {
        if (!read_line(unit, line, r == 1 ? 180 : 132)) {
            Set_Pattern_Error(instr_error_2);
            return;
        }
        if (r == 1) p.title = line;
    }
    clear_run_values(p);
    float xmin = 0.0f, step = 0.0f, xmax = 0.0f;
    if (!rt::read_list(unit, xmin, step, xmax).ok()) {
        Set_Pattern_Error(instr_error_2);
        return;
    }
    p.xmin = xmin;
    p.step = step;
    p.xmax = xmax;
    // Five pairs a record, a short record padded with blanks: a range the rest of the file
    // cannot hold fails as its reading would, before an allocation of gigabytes.
    int n = 0;
    if (!usable_count(unit, (p.xmax - p.xmin) / p.step + 1.5f, 0.2, instr_error_2, n, instr_error_2)) return;
    p.npts = n;
    if (!allocate(p, n)) return;
    std::vector<float> time(static_cast<std::size_t>(n), 0.0f);
    std::vector<rt::InItem> items;
    items.reserve(2 * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        items.push_back({rt::InItem::Kind::real4, &time[i]});
        items.push_back({rt::InItem::Kind::real4, &p.y[i]});
    }
    if (!read_records(unit, "(5(F6.0,F10.0))", items, 10, instr_error_2)) return;
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        if (time[i] < 1.0e-6f) {
            Set_Pattern_Error(" Zero time in *.DAT ");
            return;
        }
        p.x[i] = static_cast<float>(i) * p.step + p.xmin;
        sum += time[i];
    }
    const float mean = sum / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        p.y[i] = p.y[i] * mean / time[i];
        p.sigma[i] = p.y[i];
    }
    y_range(p);
}

}  // namespace odx
