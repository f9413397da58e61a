#include <cmath>
#include <string>
#include <vector>

#include "patterns/pattern_data_checks.h"
#include "patterns/pattern_readers.h"
#include "patterns/pattern_text.h"

namespace odx {

using namespace pattern_text;

namespace {

// A whole scan's counts stand on one line.
constexpr std::size_t line_width = 256000;

constexpr std::string_view eof_prefix = " Error reading a profile XRDML-DATA file: end of file while trying to read ";

constexpr std::string_view alpha1_tag = "<kAlpha1 unit=\"Angstrom\">";
constexpr std::string_view alpha2_tag = "<kAlpha2 unit=\"Angstrom\">";
constexpr std::string_view beta_tag = "<kBeta unit=\"Angstrom\">";
constexpr std::string_view ratio_tag = "<ratioKAlpha2KAlpha1>";
constexpr std::string_view positions_tag = "<positions axis=\"2Theta\" unit=\"deg\">";
constexpr std::string_view start_tag = "<startPosition>";
constexpr std::string_view end_tag = "<endPosition>";
constexpr std::string_view counts_tag = "<intensities unit=\"counts\">";
constexpr std::string_view measurement_end = "</xrdMeasurement>";

bool holds(std::string_view line, std::string_view tag) { return line.find(tag) != std::string_view::npos; }

// Reads lines up to the next one holding the tag; false at the end of the file.
bool find_line(int unit, std::string& line, std::string_view tag) {
    while (read_line(unit, line, line_width))
        if (holds(line, tag)) return true;
    return false;
}

}  // namespace

void Read_XRDML_Pattern(int unit, Diffraction_Pattern& p) {
    Reset_Pattern_Error();
    clear_run_values(p);
    const auto fail = [](std::string_view what) { Set_Pattern_Error(ftext::cat({eof_prefix, what})); };
    const auto refuse_value = [&] {
        Set_Pattern_Error(Pattern_Fault_Message(rt::unit_file_name(unit), rt::line_number(unit),
                                                Pattern_Data_Fault::value, "Error in the XRDML file:"));
    };
    // The value of a tag pair on the line, read wide so that a value beyond the reals is
    // named as such; a text that is no number is refused.
    const auto read_value = [&](const std::string& line, std::string_view tag, double& v) {
        std::string text;
        tag_text(line, tag, text);
        if (free_read(text, v) && Check_Pattern_Value(v) == Pattern_Data_Fault::none) return true;
        refuse_value();
        return false;
    };

    // First pass: the scans of the first measurement.
    std::string line;
    int scans = 0;
    while (read_line(unit, line, line_width)) {
        if (holds(line, measurement_end)) break;
        if (holds(line, counts_tag)) ++scans;
    }
    rt::rewind(unit);

    // The wavelengths: four lines in a row, else the search starts again.
    for (bool complete = false; !complete;) {
        if (!find_line(unit, line, alpha1_tag)) return fail("Wavelength");
        double v = 0.0;
        if (!read_value(line, alpha1_tag, v)) return;
        p.wavelengths[0] = static_cast<float>(v);
        complete = true;
        for (const auto& [tag, field] : {std::pair{alpha2_tag, &p.wavelengths[1]}, std::pair{beta_tag, &p.kbeta_wavelength},
                                         std::pair{ratio_tag, &p.wavelengths[2]}}) {
            if (!read_line(unit, line, line_width)) return fail("Wavelength");
            if (!holds(line, tag)) {
                complete = false;
                break;
            }
            if (!read_value(line, tag, v)) return;
            *field = static_cast<float>(v);
        }
    }

    if (!find_line(unit, line, positions_tag)) return fail("positions axis=\"2Theta\" ");
    double start = 0.0, end = 0.0;
    if (!find_line(unit, line, start_tag)) return fail("2Theta_min");
    if (!read_value(line, start_tag, start)) return;
    p.xmin = static_cast<float>(start);
    if (!find_line(unit, line, end_tag)) return fail("<endPosition>");
    if (!read_value(line, end_tag, end)) return;
    p.xmax = static_cast<float>(end);

    const std::string counts_fault = ftext::cat({eof_prefix, "\"counts\""});
    std::vector<std::string> texts;
    for (int s = 0; s < scans; ++s) {
        if (!find_line(unit, line, counts_tag)) return fail("<intensities unit=\"counts\">");
        std::string text;
        // Counts that do not close on their line (a file cut inside them, or counts spread
        // over lines) would give a shorter pattern over the whole range, a wrong step and
        // wrong positions.
        if (!tag_text(line, counts_tag, text)) {
            Set_Pattern_Error(counts_fault);
            return;
        }
        texts.push_back(adjustl(text));
    }
    if (texts.empty()) return fail("<intensities unit=\"counts\">");

    const std::string& first = texts[0];
    int n = 1;
    for (std::size_t i = 1; i < first.size(); ++i)
        if (first[i] != ' ' && first[i - 1] == ' ') ++n;
    p.npts = n;
    if (n < 1) {
        Set_Pattern_Error(" Error reading a profile XRDML-DATA file: npts <= 0 !!! ");
        return;
    }
    if (!allocate(p, n)) return;
    // A single count has no step.
    p.step = n > 1 ? (p.xmax - p.xmin) / static_cast<float>(n - 1) : 0.0f;
    std::vector<int> counts(static_cast<std::size_t>(n));
    for (const std::string& text : texts) {
        if (!rt::read_list_from(text, counts).ok()) {
            Set_Pattern_Error(counts_fault);
            return;
        }
        for (int i = 0; i < n; ++i) p.y[i] += static_cast<float>(counts[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < n; ++i) p.sigma[i] = std::fabs(p.y[i]);
    regular_x(p);
    y_range(p);
}

}  // namespace odx
