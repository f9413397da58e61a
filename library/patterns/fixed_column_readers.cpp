#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "patterns/pattern_readers.h"
#include "patterns/pattern_text.h"

namespace odx {

using namespace pattern_text;

namespace {

constexpr std::string_view instr_error = " Error in Intensity file, check your instr parameter!";
constexpr std::string_view points_error = " Error in Intensity file, Number of points negative or zero!";

// Items of n (detector count, intensity) pairs starting at point first.
std::vector<rt::InItem> pair_items(std::vector<int>& count, std::vector<float>& y, std::size_t first, std::size_t n) {
    std::vector<rt::InItem> items;
    items.reserve(2 * n);
    for (std::size_t i = first; i < first + n; ++i) {
        items.push_back({rt::InItem::Kind::integer, &count[i]});
        items.push_back({rt::InItem::Kind::real4, &y[i]});
    }
    return items;
}

}  // namespace

void Read_PWA_PWC_Pattern(int unit, Diffraction_Pattern& p) {
    Reset_Pattern_Error();
    clear_run_values(p);
    std::string line;
    float monitor1 = 0.0f, monitor2 = 0.0f, step = 0.0f, xmin = 0.0f;
    if (!read_line(unit, line, 180)) {
        Set_Pattern_Error(instr_error);
        return;
    }
    p.title = line;
    // Each header value is kept as soon as its record is read, also when a later one fails.
    if (!rt::read(unit, "(16X,F8.3)", step).ok()) {
        Set_Pattern_Error(instr_error);
        return;
    }
    p.step = step;
    if (!rt::read(unit, "(F8.3)", xmin).ok()) {
        Set_Pattern_Error(instr_error);
        return;
    }
    p.xmin = xmin;
    if (!rt::read(unit, "(2F8.0)", monitor1, monitor2).ok()) {
        Set_Pattern_Error(instr_error);
        return;
    }
    p.monitor = monitor1;
    const float factor = monitor2 >= 1.0f ? monitor1 / monitor2 : 1.0f;

    int records = 0;
    if (!nearest_int(18.0 / static_cast<double>(p.step), records) || records <= 0 ||
        static_cast<long long>(records) * 10 > 0x7fffffffLL) {
        Set_Pattern_Error(points_error);
        return;
    }
    // A record is a line of at least one byte: no more records than the rest of the file holds
    // (one beyond them reaches its end, as before), so that a tiny step makes no allocation
    // of gigabytes for a short file.
    if (const long long left = rt::remaining_bytes(unit); left >= 0 && left + 1 < records)
        records = static_cast<int>(left + 1);
    const int allocated = 10 * records;
    if (!allocate(p, allocated)) return;
    std::vector<int> count(static_cast<std::size_t>(allocated), 0);

    int read = 0;
    for (int r = 0; r < records; ++r) {
        const std::vector<rt::InItem> items = pair_items(count, p.y, static_cast<std::size_t>(10 * r), 10);
        if (!read_records(unit, "(10(I2,F6.0))", items, 20, instr_error)) return;
        if (std::fabs(p.y[10 * r] + 1000.0f) < 0.001f) break;
        ++read;
    }
    // The ten points of the record before the end record are not counted. An end record
    // as the first record would give -10 points, a negative size that every later loop and
    // allocation over the pattern takes as a huge or invalid count: it gives none instead
    // (xmax then follows from the count as usual).
    p.npts = read >= 1 ? 10 * read - 10 : 0;
    p.xmax = p.xmin + static_cast<float>(p.npts - 1) * p.step;
    for (int i = 0; i < p.npts; ++i) {
        if (count[i] == 0) count[i] = 1;  // a zero count would store an infinite sigma
        p.sigma[i] = std::fabs(p.y[i]) * factor / static_cast<float>(count[i]);
    }
    regular_x(p);
    y_range(p);
}

void Read_Old_PWA_Pattern(int unit, Diffraction_Pattern& p) {
    Reset_Pattern_Error();
    clear_run_values(p);
    float xmin = 0.0f, step = 0.0f, xmax = 0.0f;
    if (!rt::read_list(unit, xmin, step, xmax).ok()) {
        Set_Pattern_Error(instr_error);
        return;
    }
    p.xmin = xmin;
    p.step = step;
    p.xmax = xmax;
    p.title = " No title: data format -> old PWA";
    int n = 0;
    // Ten points a record, a short record padded with blanks: a byte a record at least.
    if (!usable_count(unit, (p.xmax - p.xmin) / p.step + 1.5f, 0.1, instr_error, n)) return;
    p.npts = n;
    if (!allocate(p, n)) return;
    std::vector<int> count(static_cast<std::size_t>(n), 0);
    if (!read_records(unit, "(10(I2,F6.0))", pair_items(count, p.y, 0, static_cast<std::size_t>(n)), 20, instr_error))
        return;
    for (int i = 0; i < n; ++i) {
        if (count[i] == 0) count[i] = 1;  // a zero count would store an infinite sigma
        p.sigma[i] = std::fabs(p.y[i]) / static_cast<float>(count[i]);
    }
    regular_x(p);
    y_range(p);
}

void Read_NLS_Pattern(int unit, Diffraction_Pattern& p) {
    Reset_Pattern_Error();
    clear_run_values(p);
    constexpr std::string_view parameter_error = " Error in  Intensity file, check your instr parameter!";
    std::string line;
    bool first = true;
    for (;;) {
        if (!read_line(unit, line, 132)) {
            Set_Pattern_Error(parameter_error);
            return;
        }
        line = adjustl(line);
        if (first) p.title = line;
        first = false;
        if (!starts_with(line, "!")) break;
    }
    float xmin = 0.0f, step = 0.0f, xmax = 0.0f;
    if (!free_read(line, xmin, step, xmax)) {
        Set_Pattern_Error(parameter_error);
        return;
    }
    p.xmin = xmin;
    p.step = step;
    p.xmax = xmax;
    constexpr std::string_view intensity_error = " Error in (NLS) Intensity file, check your instr parameter!1";
    constexpr std::string_view deviation_error = " Error in (NLS) Intensity file, check your instr parameter!2";
    int n = 0;
    // Records of ten intensities and of their ten deviations: a byte a record at least.
    if (!usable_count(unit, (p.xmax - p.xmin) / p.step + 1.5f, 0.1, intensity_error, n)) return;
    p.npts = n;
    if (!allocate(p, n)) return;
    // Blocks of ten intensities and their ten standard deviations; the last block holds
    // what is left.
    for (int first_point = 0; first_point < n; first_point += 10) {
        const int m = n - first_point < 10 ? n - first_point : 10;
        std::span<float> y(p.y.data() + first_point, static_cast<std::size_t>(m));
        std::span<float> s(p.sigma.data() + first_point, static_cast<std::size_t>(m));
        if (!read_records(unit, "(10F8.0)", real_items(y), 10, intensity_error)) return;
        if (!read_records(unit, "(10F8.0)", real_items(s), 10, deviation_error)) return;
    }
    for (int i = 0; i < n; ++i) {
        const float sd = p.sigma[i] < 1.0e-5f ? 1.0f : p.sigma[i];
        p.sigma[i] = sd * sd;
    }
    regular_x(p);
    y_range(p);
}

}  // namespace odx
