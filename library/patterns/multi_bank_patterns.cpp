#include <cmath>
#include <string>
#include <vector>

#include "patterns/pattern_data_checks.h"
#include "patterns/pattern_loading.h"
#include "patterns/pattern_text.h"
#include "runtime/unit_lines.h"
#include "text/findfmt.h"
#include "text/string_utilities.h"

namespace odx {

using namespace pattern_text;

namespace {

constexpr std::string_view banks_error = " Error in Intensity file, wrong number of patterns !";
constexpr std::string_view data_error = " Error reading an ISIS profile DATA file";

// The records a GSAS-style BANK line announces ("BANK ibank nchan nrec ..."); 0 when the
// line gives no such counts.
long long announced_records(std::string_view bank_line) {
    std::string word;
    long long bank = 0, channels = 0, records = 0;
    std::string rest(bank_line.substr(bank_line.size() >= 4 ? 4 : bank_line.size()));
    for (long long* v : {&bank, &channels, &records}) {
        rest = adjustl(rest);
        const std::string_view w = first_word(rest);
        if (w.empty() || w.find_first_not_of("0123456789") != std::string_view::npos || w.size() > 12) return 0;
        *v = std::stoll(std::string(w));
        rest.erase(0, w.size());
    }
    return records;
}

}  // namespace

void Read_Multiple_Patterns(int unit, std::span<Diffraction_Pattern> patterns, int& number_of_patterns) {
    Reset_Pattern_Error();
    float fac_y = 1000.0f;
    const int slots = number_of_patterns > 0 ? number_of_patterns : 0;
    std::vector<int> line_count(static_cast<std::size_t>(slots), 0);

    std::string line;
    int banks = 0;
    while (read_line(unit, line, 120)) {
        line = adjustl(line);
        if (starts_with(line, "BANK")) {
            ++banks;
        } else if (banks >= 1 && banks <= slots) {
            ++line_count[static_cast<std::size_t>(banks - 1)];
        }
    }
    rt::rewind(unit);
    for (Diffraction_Pattern& p : patterns) {
        p.constant_step = false;
        clear_run_values(p);
    }
    if (number_of_patterns < 1 || number_of_patterns < banks || banks < 1 ||
        banks > static_cast<int>(patterns.size())) {
        Set_Pattern_Error(banks_error);
        return;
    }

    // Header: the title, fac_y, and the first BANK line (which tells whether the bins are RALF).
    bool header_done = false;
    bool first_line = true;
    while (read_line(unit, line, 120)) {
        if (first_line) patterns[0].title = ftext::fit(line, Pattern_Title_Length);
        first_line = false;
        if (starts_with(line, "BANK")) {
            header_done = true;
            break;
        }
        if (const std::size_t at = find_key(line, "fac_y")) {
            float f = 0.0f;
            if (!free_read(columns(line, at + 5, 120), f)) {
                Set_Pattern_Error(banks_error);
                return;
            }
            fac_y = f;
        }
    }
    if (!header_done) {
        Set_Pattern_Error(banks_error);
        return;
    }
    const bool ralf = find_key(line, "RALF") != 0;
    long long records_wanted = announced_records(adjustl(line));
    const std::string file = rt::unit_file_name(unit);
    // Counts that are not finite or out of range go through the data check every pattern
    // reader shares, naming the file and the line: a NaN count taken would give a NaN fit
    // reported as finished.
    const auto refuse = [&](Pattern_Data_Fault f) {
        Set_Pattern_Error(Pattern_Fault_Message(file, rt::line_number(unit), f, "Error reading an ISIS profile DATA file:"));
    };
    number_of_patterns = banks;
    for (int h = 0; h < banks; ++h)
        if (!allocate(patterns[h], line_count[h] > 0 ? line_count[h] : 1)) return;

    for (int h = 0; h < banks; ++h) {
        Diffraction_Pattern& p = patterns[h];
        p.title = patterns[0].title;
        const int capacity = static_cast<int>(p.y.size());
        int n = 0;
        double variance_sum = 0.0;
        float difference_sum = 0.0f;  // of x(i) - x(i - 1), point by point
        bool ended = false;  // by a line of zeros
        std::string next_bank;
        for (int l = 0; l <= line_count[h]; ++l) {
            if (!read_line(unit, line, 132)) break;
            if (starts_with(line, "!") || starts_with(line, "#")) continue;
            if (starts_with(line, "BANK")) {
                next_bank = line;
                break;
            }
            if (ralf && line.empty()) break;
            float xv = 0.0f, yv = 0.0f, sv = 0.0f;
            if (n >= capacity || !free_read(line, xv, yv, sv)) {
                p.npts = n;
                Set_Pattern_Error(data_error);
                return;
            }
            if (std::fabs(xv) < 0.1f && yv < 0.1f && sv < 0.1f) {
                ended = true;
                break;
            }
            p.x[n] = xv;
            p.y[n] = fac_y * yv;
            const float s = fac_y * sv;
            const float v = s * s;
            for (const float value : {xv, p.y[n], v})
                if (Check_Pattern_Value(value) != Pattern_Data_Fault::none) {
                    p.npts = n;
                    return refuse(Pattern_Data_Fault::value);
                }
            variance_sum += v;
            p.sigma[n] = v < 0.1f ? fac_y : v;
            if (n > 0) difference_sum += p.x[n] - p.x[n - 1];
            ++n;
        }
        // A bank that ends before the records its BANK line announces was cut: ending it
        // with the points read, as a plain failed read would, would pass a cut file off as
        // a shorter pattern without a word, refined as if whole with the run ending 0 on
        // part of the data (a failure reported as success). Such a bank is refused.
        if (!ended && records_wanted > 0 && n < records_wanted) {
            p.npts = n;
            Set_Pattern_Error(data_error);
            return;
        }
        records_wanted = announced_records(adjustl(next_bank));
        if (ralf) {
            for (int i = 0; i + 1 < n; ++i) {
                const float d = p.x[i + 1] - p.x[i];
                p.y[i] /= d;
                p.sigma[i] /= d * d;
            }
            p.npts = n > 1 ? n - 1 : 0;
        } else {
            p.npts = n;
        }
        if (p.npts >= 1) {
            p.xmin = p.x[0];
            p.xmax = p.x[p.npts - 1];
            // Mean step over all the bins read, from the differences summed in single precision.
            p.step = n > 1 ? difference_sum / static_cast<float>(n - 1) : 0.0f;
        } else {
            p.xmin = p.xmax = p.step = 0.0f;
        }
        if (variance_sum < 0.1)
            for (int i = 0; i < p.npts; ++i) p.sigma[i] = std::fabs(p.y[i]);
        y_range(p);
    }
}

void Load_Multiple_Patterns(std::string_view filename, std::span<Diffraction_Pattern> patterns,
                            int& number_of_patterns, std::optional<std::string_view> mode) {
    Reset_Pattern_Error();
    const std::string name = ftext::trimmed(filename);
    if (!rt::file_exists(name)) {
        Set_Pattern_Error(ftext::cat({" The file ", name, " doesn't exist"}));
        return;
    }
    const int unit = Find_Free_Unit();
    if (unit < 1 || !rt::open_read(unit, name).ok()) {
        Set_Pattern_Error(ftext::cat({" Error opening the file ", name}));
        return;
    }
    for (Diffraction_Pattern& p : patterns) split_file_name(name, p.file_name, p.file_path);
    if (mode) {
        const std::string word = ftext::trimmed(Upper_Case(*mode));
        if (word == "ISIS") {
            Read_Multiple_Patterns(unit, patterns, number_of_patterns);
            // The points of every bank as the reader left them.
            for (int b = 0; b < number_of_patterns && b < static_cast<int>(patterns.size()) && !Pattern_Error_Flag; ++b)
                if (const Pattern_Data_Fault f = Check_Pattern_Points(patterns[static_cast<std::size_t>(b)]);
                    f != Pattern_Data_Fault::none)
                    Set_Pattern_Error(Pattern_Fault_Message(name, rt::line_number(unit), f));
            for (Diffraction_Pattern& p : patterns) {
                p.kind = "neutrons_tof";
                p.scattering_variable = "TOF";
                p.x_legend = "TOF (micro-seconds)";
                p.y_legend = "Intensity (arb. units)";
                p.instrument_text = ftext::fit(ftext::cat({" 14  - ", *mode}), Pattern_Instrument_Length);
            }
        } else if (word != "XYSIGMA" && word != "GSAS") {
            Set_Pattern_Error("Invalid Mode");
        }
    }
    if (!rt::close(unit).ok()) Set_Pattern_Error(" Problems closing data file");
}

}  // namespace odx
