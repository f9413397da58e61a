#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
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

// One count: a whole number of 32 bits. A word that is a number but not a value (NaN,
// infinite, beyond 32 bits) is a value fault; any other word a record that cannot be read.
Pattern_Data_Fault read_count(std::string_view word, int& count) {
    const char* first = word.data() + (!word.empty() && word[0] == '+' ? 1 : 0);
    const char* last = word.data() + word.size();
    long long v = 0;
    const auto r = std::from_chars(first, last, v);
    if (r.ptr == last && r.ec == std::errc() && v >= std::numeric_limits<int>::min() &&
        v <= std::numeric_limits<int>::max()) {
        count = static_cast<int>(v);
        return Pattern_Data_Fault::none;
    }
    if (r.ptr == last) return Pattern_Data_Fault::value;  // beyond 32 bits
    double d = 0.0;
    const auto rd = std::from_chars(first, last, d);
    if (rd.ptr == last && (rd.ec == std::errc::result_out_of_range || !std::isfinite(d))) return Pattern_Data_Fault::value;
    return Pattern_Data_Fault::cut_record;
}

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
    // An absent kBeta keeps the value the record had; a value given must be a number.
    for (const auto& [text, field] : {std::pair{&doc.alpha1, &p.wavelengths[0]}, std::pair{&doc.alpha2, &p.wavelengths[1]},
                                      std::pair{&doc.beta, &p.kbeta_wavelength}, std::pair{&doc.ratio, &p.wavelengths[2]}}) {
        if (!text->found) continue;
        double v = 0.0;
        if (!free_read(text->text, v) || Check_Pattern_Value(v) != Pattern_Data_Fault::none)
            return refuse(Pattern_Data_Fault::value, text->line);
        *field = static_cast<float>(v);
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
    // Each scan's first n counts, whole numbers; a bad one names its line.
    for (const Xrdml_Text& t : doc.counts) {
        std::size_t at = 0;
        for (int i = 0; i < n; ++i) {
            const std::size_t a = t.text.find_first_not_of(" ,", at);
            if (a == std::string::npos) return refuse(Pattern_Data_Fault::beyond_data, t.line_at(t.text.size()));
            std::size_t b = t.text.find_first_of(" ,", a);
            if (b == std::string::npos) b = t.text.size();
            int count = 0;
            if (const Pattern_Data_Fault f = read_count(std::string_view(t.text).substr(a, b - a), count);
                f != Pattern_Data_Fault::none)
                return refuse(f, t.line_at(a));
            p.y[i] += static_cast<float>(count);
            at = b;
        }
    }
    for (int i = 0; i < n; ++i) p.sigma[i] = std::fabs(p.y[i]);
    regular_x(p);
    y_range(p);
}

}  // namespace odx
