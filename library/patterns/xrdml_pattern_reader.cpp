#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "patterns/pattern_readers.h"
#include "patterns/pattern_text.h"

namespace odx {

using namespace pattern_text;

namespace {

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

// Text between the opening tag and the closing tag on the same line (to the end of the
// line when the closing tag is missing).
std::string_view tag_value(std::string_view line, std::string_view open, std::string_view close) {
    const std::size_t a = line.find(open);
    if (a == std::string_view::npos) return {};
    const std::size_t from = a + open.size();
    const std::size_t b = line.find(close, from);
    return line.substr(from, b == std::string_view::npos ? std::string_view::npos : b - from);
}

bool tag_number(std::string_view line, std::string_view open, std::string_view close, float& field) {
    float v = 0.0f;
    if (!free_read(tag_value(line, open, close), v)) return false;
    field = v;
    return true;
}

// Reads lines until one holds the tag; false at the end of the file.
bool find_line(int unit, std::string& line, std::string_view tag) {
    while (read_line(unit, line, line_width))
        if (line.find(tag) != std::string::npos) return true;
    return false;
}

}  // namespace

void Read_XRDML_Pattern(int unit, Diffraction_Pattern& p) {
    Reset_Pattern_Error();
    clear_run_values(p);
    std::string line;
    int scans = 0;
    while (read_line(unit, line, line_width)) {
        if (line.find(measurement_end) != std::string::npos) break;
        if (line.find(counts_tag) != std::string::npos) ++scans;
    }
    rt::rewind(unit);

    const auto fail = [](std::string_view what) { Set_Pattern_Error(ftext::cat({eof_prefix, what})); };
    // The four wavelength lines must follow one another.
    for (bool complete = false; !complete;) {
        if (!find_line(unit, line, alpha1_tag)) {
            fail("Wavelength");
            return;
        }
        tag_number(line, alpha1_tag, "</kAlpha1>", p.wavelengths[0]);
        complete = true;
        const std::array<std::pair<std::string_view, std::string_view>, 3> group = {
            {{alpha2_tag, "</kAlpha2>"}, {beta_tag, "</kBeta>"}, {ratio_tag, "</ratioKAlpha2KAlpha1>"}}};
        std::array<float*, 3> fields = {&p.wavelengths[1], &p.kbeta_wavelength, &p.wavelengths[2]};
        for (std::size_t g = 0; g < group.size(); ++g) {
            if (!read_line(unit, line, line_width)) {
                fail("Wavelength");
                return;
            }
            if (line.find(group[g].first) == std::string::npos) {
                complete = false;
                break;
            }
            tag_number(line, group[g].first, group[g].second, *fields[g]);
        }
    }
    if (!find_line(unit, line, positions_tag)) {
        fail("positions axis=\"2Theta\" ");
        return;
    }
    if (!find_line(unit, line, start_tag)) {
        fail("2Theta_min");
        return;
    }
    tag_number(line, start_tag, "</startPosition>", p.xmin);
    if (!find_line(unit, line, end_tag)) {
        fail("<endPosition>");
        return;
    }
    tag_number(line, end_tag, "</endPosition>", p.xmax);

    std::vector<std::string> texts;
    for (int s = 0; s < scans; ++s) {
        if (!find_line(unit, line, counts_tag)) {
            fail("<intensities unit=\"counts\">");
            return;
        }
        texts.push_back(adjustl(tag_value(line, counts_tag, "</intensities>")));
    }
    if (texts.empty()) {
        fail("<intensities unit=\"counts\">");
        return;
    }
    int n = 1;
    const std::string& first = texts[0];
    for (std::size_t i = 1; i < first.size(); ++i)
        if (first[i] != ' ' && first[i - 1] == ' ') ++n;
    p.npts = n;
    if (n < 1) {
        Set_Pattern_Error(" Error reading a profile XRDML-DATA file: npts <= 0 !!! ");
        return;
    }
    if (!allocate(p, n)) return;
    p.step = n > 1 ? (p.xmax - p.xmin) / static_cast<float>(n - 1) : 0.0f;
    std::vector<int> counts(static_cast<std::size_t>(n));
    for (const std::string& text : texts) {
        std::fill(counts.begin(), counts.end(), 0);
        if (!free_read(text, counts)) {
            fail("\"counts\"");
            return;
        }
        for (int i = 0; i < n; ++i) p.y[i] += static_cast<float>(counts[i]);
    }
    for (int i = 0; i < n; ++i) p.sigma[i] = std::fabs(p.y[i]);
    regular_x(p);
    y_range(p);
}

}  // namespace odx
