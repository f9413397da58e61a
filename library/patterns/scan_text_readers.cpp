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

void abs_sigma(Diffraction_Pattern& p) {
    for (int i = 0; i < p.npts; ++i) p.sigma[i] = std::fabs(p.y[i]);
}

// Keeps the previous value when the text is not a number.
void read_or_keep(std::string_view text, float& field) {
    float v = 0.0f;
    if (free_read(text, v)) field = v;
}

}  // namespace

void Read_CSV_Scan_Pattern(int unit, Diffraction_Pattern& p) {
    Reset_Pattern_Error();
    clear_run_values(p);
    p.constant_step = false;
    constexpr std::size_t width = 180;
    std::string line;
    for (;;) {
        if (!read_line(unit, line, width)) {
            Set_Pattern_Error(" Error reading a profile CSV-DATA file: end of file");
            return;
        }
        const std::size_t L = line.size();
        if (starts_with(line, "Title 1")) {
            p.title = ftext::fit(columns(line, 8, width), Pattern_Title_Length);
        } else if (starts_with(line, "K-Alpha1 wavelength")) {
            read_or_keep(columns(line, 21, L), p.wavelengths[0]);
        } else if (starts_with(line, "K-Alpha2 wavelength")) {
            read_or_keep(columns(line, 21, L), p.wavelengths[1]);
        } else if (starts_with(line, "Ratio K-Alpha2/K-Alpha1")) {
            read_or_keep(columns(line, 25, L), p.wavelengths[2]);
        } else if (starts_with(line, "Data angle range")) {
            float a = 0.0f, b = 0.0f;
            if (free_read(columns(line, 18, L), a, b)) {
                p.xmin = a;
                p.xmax = b;
            }
        } else if (starts_with(line, "Scan step size")) {
            read_or_keep(columns(line, 16, L), p.step);
        } else if (starts_with(line, "No. of points")) {
            int n = 0;
            if (free_read(columns(line, 15, L), n)) p.npts = n;
        } else if (starts_with(line, "[Scan points]")) {
            break;
        }
    }
    if (!read_line(unit, line, width)) return;  // no column titles: nothing to read
    if (p.npts < 1) {
        Set_Pattern_Error(" Error in (Csv)Intensity file, Number of points negative or zero!");
        return;
    }
    // No more points are made than the rest of the file can hold (a point a line, at least
    // "x,y" and its end).
    const int announced = p.npts;
    const int capacity = points_to_make(unit, p.npts, 4.0);
    if (!allocate(p, capacity)) return;
    auto refuse = [&](Pattern_Data_Fault f) {
        Set_Pattern_Error(Pattern_Fault_Message(rt::unit_file_name(unit), rt::line_number(unit), f, "Error in the CSV file:"));
    };
    int n = 0;
    bool data_ended = false;  // at a line whose values do not read
    while (n < capacity && read_line(unit, line, width)) {
        float xv = 0.0f, yv = 0.0f;
        const std::size_t comma = line.find(',');
        const bool ok = comma != std::string::npos
                            ? free_read(std::string_view(line).substr(0, comma), xv) &&
                                  free_read(std::string_view(line).substr(comma + 1), yv)
                            : free_read(line, xv, yv);
        if (!ok) {
            data_ended = true;
            break;
        }
        // A NaN, an infinity or a value too large to be squared taken as a point
        // makes every sum of the fit over the pattern (the weights, Rwp and Chi2 of the
        // run) NaN or infinite from the first cycle on.
        if (Check_Pattern_Value(xv) != Pattern_Data_Fault::none || Check_Pattern_Value(yv) != Pattern_Data_Fault::none)
            return refuse(Pattern_Data_Fault::value);
        p.x[n] = xv;
        p.y[n] = yv;
        ++n;
    }
    // Refused: the file ends before the "No. of points" lines its header announces. Taking
    // the points read as the scan would refine a copy or download cut short as a whole,
    // shorter scan: the points past the cut are lost without a word and the run ends with
    // status 0 on part of the data (a failure reported as success). It is refused as the
    // end of the file. A line that does not read ends the data, with the points before it.
    if (!data_ended && n < announced) {
        Set_Pattern_Error(" Error reading a profile CSV-DATA file: end of file");
        return;
    }
    p.npts = n;
    abs_sigma(p);
    y_range(p);
}

void Read_JCAMP_Pattern(int unit, Diffraction_Pattern& p) {
    Reset_Pattern_Error();
    clear_run_values(p);
    p.constant_step = false;
    constexpr std::size_t width = 132;
    constexpr std::string_view eof_error = " Error reading a profile XRDML-DATA file: end of file";
    std::string line;
    bool first = true;
    bool have_data = false;
    int line_number = 0, count_line = 0;
    for (;;) {
        if (!read_line(unit, line, width)) {
            Set_Pattern_Error(" Error reading a profile JCP-DATA file: end of file");
            return;
        }
        ++line_number;
        if (first) p.title = line;
        first = false;
        const std::size_t L = line.size();
        auto number = [&](std::size_t from, float& field, std::string_view message) {
            float v = 0.0f;
            if (!free_read(columns(line, from, L), v)) {
                Set_Pattern_Error(message);
                return false;
            }
            field = v;
            return true;
        };
        if (starts_with(line, "## END=")) break;
        if (starts_with(line, "##$WAVELENGTH ALPHA1=")) {
            if (!number(22, p.wavelengths[0], " Error reading a profile  file: end of file")) return;
        } else if (starts_with(line, "##$WAVELENGTH ALPHA2=")) {
            if (!number(22, p.wavelengths[1], eof_error)) return;
        } else if (starts_with(line, "##$INTENSITY RATIO ALPHA2/ALPHA1=")) {
            if (!number(34, p.wavelengths[2], eof_error)) return;
        } else if (starts_with(line, "## FIRSTX=")) {
            if (!number(11, p.xmin, eof_error)) return;
        } else if (starts_with(line, "## LASTX= ")) {
            if (!number(11, p.xmax, eof_error)) return;
        } else if (starts_with(line, "## DELTAX=")) {
            if (!number(11, p.step, eof_error)) return;
        } else if (starts_with(line, "## NPOINTS=")) {
            int n = 0;
            if (!free_read(columns(line, 12, L), n) || n < 1) {
                Set_Pattern_Error(eof_error);
                return;
            }
            p.npts = n;
            count_line = line_number;
        } else if (starts_with(line, "## XYDATA= X++<Y..Y>")) {
            // The count is this file's own: without "## NPOINTS=" before the block there is
            // nothing to allocate, whatever the record held before.
            if (count_line == 0) p.npts = 0;
            // Five points a data line, a line cut short read as blanks: a count the rest of
            // the file cannot hold fails as its reading would, before an allocation of
            // gigabytes.
            if (count_line > 0 && !points_fit_file(unit, p.npts, 0.2)) {
                Set_Pattern_Error(eof_error);
                return;
            }
            if (!allocate(p, p.npts)) return;
            have_data = true;
            for (int i = 0; i < p.npts; i += 5) {
                std::array<float, 6> v{};  // the first x, then five counts
                if (!read_records(unit, "(F9.3,1X,5F11.3)", real_items(v), 6, eof_error)) return;
                ++line_number;
                const float x0 = v[0];
                for (int j = 0; j < 5 && i + j < p.npts; ++j) {
                    p.x[i + j] = x0 + static_cast<float>(j) * p.step;
                    p.y[i + j] = v[static_cast<std::size_t>(j + 1)];
                }
            }
        }
    }
    // A file without a data block has no points. Its header's count would make the
    // pass below write sigma past the end of arrays never allocated for it, or take the
    // points of the file read before into the record as this file's scan.
    if (!have_data) {
        p.npts = 0;
        y_range(p);
        return;
    }
    abs_sigma(p);
    y_range(p);
}

void Read_UDF_Pattern(int unit, Diffraction_Pattern& p) {
    Reset_Pattern_Error();
    clear_run_values(p);
    p.constant_step = true;
    constexpr std::size_t width = 132;
    constexpr std::string_view eof_error = " Error reading a profile UDF-DATA file: end of file";
    std::string line;
    bool first = true;
    for (;;) {
        if (!read_line(unit, line, width)) {
            Set_Pattern_Error(eof_error);
            return;
        }
        if (first) p.title = line;
        first = false;
        const std::size_t end = line.size() >= 2 ? line.size() - 2 : 0;
        if (starts_with(line, "LabdaAlpha1,")) {
            read_or_keep(columns(line, 23, end), p.wavelengths[0]);
        } else if (starts_with(line, "LabdaAlpha2,")) {
            read_or_keep(columns(line, 23, end), p.wavelengths[1]);
        } else if (starts_with(line, "RatioAlpha21,")) {
            read_or_keep(columns(line, 14, end), p.wavelengths[2]);
        } else if (starts_with(line, "DataAngleRange,")) {
            const std::string_view text = columns(line, 16, end);
            const std::size_t comma = text.find(',');
            read_or_keep(text.substr(0, comma), p.xmin);
            if (comma != std::string_view::npos) read_or_keep(text.substr(comma + 1), p.xmax);
        } else if (starts_with(line, "ScanStepSize,")) {
            read_or_keep(columns(line, 14, end), p.step);
            // Eight counts a line, a line cut short read as blanks: a range the rest of the
            // file cannot hold fails as its reading would, before an allocation of gigabytes.
            int n = 0;
            if (!usable_count(unit, (p.xmax - p.xmin) / p.step + 1.2f, 0.125, eof_error, n, eof_error)) return;
            p.npts = n;

        } else if (starts_with(line, "RawScan")) {
            break;
        }
    }
    if (!allocate(p, p.npts)) return;
    // Eight counts a line, each followed by one separator column; the last line holds
    // what is left.
    const int n = p.npts;
    for (int i = 0; i < n; i += 8) {
        const int m = n - i < 8 ? n - i : 8;
        std::span<float> y(p.y.data() + i, static_cast<std::size_t>(m));
        if (!read_records(unit, "(8(F8.0,1X))", real_items(y), 8, eof_error)) return;
    }
    abs_sigma(p);
    regular_x(p);
    y_range(p);
}

}  // namespace odx
