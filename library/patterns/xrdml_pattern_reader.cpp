#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "patterns/pattern_data_checks.h"
#include "patterns/pattern_readers.h"
#include "patterns/pattern_text.h"
#include "patterns/xrdml_document.h"

namespace odx {

using namespace pattern_text;

namespace {

constexpr std::string_view eof_prefix = " Error reading a profile XRDML-DATA file: end of file while trying to read ";

}  // namespace

void Read_XRDML_Pattern(int unit, Diffraction_Pattern& p) {
    Reset_Pattern_Error();
    clear_run_values(p);
    // The whole file, read as XML.
    std::string xml, line;
    rt::rewind(unit);
    while (rt::read_record(unit, line).ok()) {
        xml += line;
        xml += '\n';
    }
    const Xrdml_Document doc = Parse_Xrdml(xml);
    const std::string file = rt::unit_file_name(unit);
    const auto fail = [](std::string_view what) { Set_Pattern_Error(ftext::cat({eof_prefix, what})); };
    const auto refuse = [&](Pattern_Data_Fault f, long long at) {
        Set_Pattern_Error(Pattern_Fault_Message(file, at, f, "Error in the XRDML file:"));
    };
    // A fault of the XML itself; a file that merely ends early is read as far as it goes.
    if (!doc.error.empty() && !doc.error_at_end) {
        Set_Pattern_Error(ftext::cat({" Please check the file ", file, " at line: ", std::to_string(doc.error_line),
                                      " ! Error in the XRDML file: ", doc.error, "!"}));
        return;
    }
    if (!doc.ratio.closed) {
        fail("Wavelength");
        return;
    }
    for (const auto& [text, field] : {std::pair{&doc.alpha1, &p.wavelengths[0]}, std::pair{&doc.alpha2, &p.wavelengths[1]},
                                      std::pair{&doc.beta, &p.kbeta_wavelength}, std::pair{&doc.ratio, &p.wavelengths[2]}}) {
        float v = 0.0f;
        if (free_read(text->text, v)) *field = v;
    }
    if (!doc.positions_found) {
        fail("positions axis=\"2Theta\" ");
        return;
    }
    if (!doc.start.found) {
        fail("2Theta_min");
        return;
    }
    if (!doc.end.found) {
        fail("<endPosition>");
        return;
    }
    // Read wide, so that a value beyond the reals is named as such.
    double start = 0.0, end = 0.0;
    if (!free_read(doc.start.text, start) || Check_Pattern_Value(start) != Pattern_Data_Fault::none)
        return refuse(Pattern_Data_Fault::value, doc.start.line);
    if (!free_read(doc.end.text, end) || Check_Pattern_Value(end) != Pattern_Data_Fault::none)
        return refuse(Pattern_Data_Fault::value, doc.end.line);
    p.xmin = static_cast<float>(start);
    p.xmax = static_cast<float>(end);
    if (doc.counts.empty()) {
        fail("<intensities unit=\"counts\">");
        return;
    }
    // Counts without their closing tag: the file was cut inside them.
    for (const Xrdml_Text& t : doc.counts)
        if (!t.closed) return refuse(Pattern_Data_Fault::beyond_data, t.line);
    const std::string first = adjustl(doc.counts[0].text);
    int n = 1;
    for (std::size_t i = 1; i < first.size(); ++i)
        if (first[i] != ' ' && first[i - 1] == ' ') ++n;
    p.npts = n;
    if (ftext::is_blank(first) || n < 1) {
        Set_Pattern_Error(" Error reading a profile XRDML-DATA file: npts <= 0 !!! ");
        return;
    }
    if (n >= 2) {
        if (const Pattern_Data_Fault f = Check_Pattern_Range(start, end, n); f != Pattern_Data_Fault::none)
            return refuse(f, doc.start.line);
    }
    if (!allocate(p, n)) return;
    p.step = n > 1 ? (p.xmax - p.xmin) / static_cast<float>(n - 1) : 0.0f;
    std::vector<int> counts(static_cast<std::size_t>(n));
    for (const Xrdml_Text& t : doc.counts) {
        std::fill(counts.begin(), counts.end(), 0);
        if (!free_read(adjustl(t.text), counts)) {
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
