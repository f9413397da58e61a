/*
 * Checks on the numbers and text read from pattern files, each answering with the first fault
 * found or none. The single-value test is the base: counts, steps, ranges, abscissae and whole
 * patterns are built on it and add their own rules. Nothing here changes its input or keeps state,
 * so the checks can be called in any order. The caller decides what to do with a fault and can
 * turn it into a message with Pattern_Fault_Message.
 */
#include "patterns/pattern_data_checks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>


namespace odx {

std::string_view Pattern_Fault_Text(Pattern_Data_Fault fault) {
    switch (fault) {
        case Pattern_Data_Fault::none: return "";
        case Pattern_Data_Fault::value: return "a value is not a number, infinite or too large!";
        case Pattern_Data_Fault::negative_count: return "a count is negative!";
        case Pattern_Data_Fault::step: return "the step must be a positive number!";
        case Pattern_Data_Fault::coincident: return "the step is so small that points fall on one another!";
        case Pattern_Data_Fault::range: return "the end of the range must lie beyond its start!";
        case Pattern_Data_Fault::count: return "the number of points must be a positive number!";
        case Pattern_Data_Fault::beyond_data: return "the data end before the number of points announced!";
        case Pattern_Data_Fault::cut_record: return "a data record cannot be read!";
        case Pattern_Data_Fault::damaged_text: return "a record holds a NUL or another control character!";
        case Pattern_Data_Fault::overrun: return "a field runs beyond its columns!";
    }
    // Reached only by a value outside the enumerators; a new enumerator needs its own case above,
    // or its message ends without a reason.
    return "";
}

Pattern_Data_Fault Check_Pattern_Value(double v) {
    // The limit also keeps squares within single precision: 1e18 squared is 1e36, below the
    // largest float of about 3.4e38.
    return std::isfinite(v) && std::fabs(v) <= Max_Pattern_Value ? Pattern_Data_Fault::none : Pattern_Data_Fault::value;
}

Pattern_Data_Fault Check_Pattern_Count(double v) {
    // The value test comes first because a NaN compares false with 0 and would otherwise pass as a
    // count.
    if (const Pattern_Data_Fault f = Check_Pattern_Value(v); f != Pattern_Data_Fault::none) return f;
    return v < 0.0 ? Pattern_Data_Fault::negative_count : Pattern_Data_Fault::none;
}

// An empty span holds no fault.
Pattern_Data_Fault Check_Pattern_Values(std::span<const float> v) {
    for (const float x : v)
        if (const Pattern_Data_Fault f = Check_Pattern_Value(x); f != Pattern_Data_Fault::none) return f;
    return Pattern_Data_Fault::none;
}

Pattern_Data_Fault Check_Pattern_Step(double start, double step, long long npts) {
    if (!std::isfinite(step) || !(step > 0.0)) return Pattern_Data_Fault::step;
    if (Check_Pattern_Value(start) != Pattern_Data_Fault::none) return Pattern_Data_Fault::value;
    // An npts of 0 or less counts as one point, so last equals start and the step is still tested.
    const double last = start + static_cast<double>(std::max(npts - 1, 0LL)) * step;
    if (Check_Pattern_Value(last) != Pattern_Data_Fault::none) return Pattern_Data_Fault::value;
    // Points are kept in single precision: the step must exceed the spacing of the reals
    // at the largest abscissa, so that rounding cannot join two points.
    const auto big = static_cast<float>(std::max(std::fabs(start), std::fabs(last)));
    // Spacing grows with magnitude, so the abscissa farthest from zero decides. Near 100 it is
    // about 7.6e-6, so a step of 5e-6 is refused; near 20000 it is about 0.002, so a step of 0.001
    // is refused too.
    const double spacing = static_cast<double>(std::nextafter(big, std::numeric_limits<float>::infinity())) - big;
    return step > spacing ? Pattern_Data_Fault::none : Pattern_Data_Fault::coincident;
}

Pattern_Data_Fault Check_Pattern_Range(double start, double end, long long npts) {
    if (Check_Pattern_Value(start) != Pattern_Data_Fault::none || Check_Pattern_Value(end) != Pattern_Data_Fault::none)
        return Pattern_Data_Fault::value;
    if (!(end > start)) return Pattern_Data_Fault::range;
    // Must come before the division by npts - 1, which would be zero for one point. For 10 to 20
    // in 101 points the step is 0.1.
    if (npts < 2) return Pattern_Data_Fault::count;
    return Check_Pattern_Step(start, (end - start) / static_cast<double>(npts - 1), npts);
}

Pattern_Data_Fault Check_Announced_Count(double announced, long long capacity) {
    if (!std::isfinite(announced) || !(announced >= 1.0)) return Pattern_Data_Fault::count;
    // Compared as a real number, so a huge announced count is refused without ever being converted
    // to an integer.
    return announced > static_cast<double>(capacity) ? Pattern_Data_Fault::beyond_data : Pattern_Data_Fault::none;
}

Pattern_Data_Fault Check_Points_Found(long long found, long long announced) {
    // Finding no points is a fault even when none were announced.
    return found < 1 || found < announced ? Pattern_Data_Fault::beyond_data : Pattern_Data_Fault::none;
}

Pattern_Data_Fault Check_Pattern_Abscissae(std::span<const float> x) {
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (Check_Pattern_Value(x[i]) != Pattern_Data_Fault::none) return Pattern_Data_Fault::value;
        // Written as a negated "greater", so equal and falling abscissae are both reported as
        // coincident.
        if (i > 0 && !(x[i] > x[i - 1])) return Pattern_Data_Fault::coincident;
    }
    return Pattern_Data_Fault::none;
}

Pattern_Data_Fault Check_Pattern_Text(std::string_view record) {
    for (const char c : record) {
        const auto u = static_cast<unsigned char>(c);
        // The unsigned copy matters where char is signed: bytes from 0x80 up would be negative and
        // look like control characters. A line feed is refused, so records must come without it.
        if ((u < 0x20 && c != '\t' && c != '\r' && c != '\f') || u == 0x7f) return Pattern_Data_Fault::damaged_text;
    }
    return Pattern_Data_Fault::none;
}

Pattern_Data_Fault Check_Fixed_Columns(std::string_view record, std::span<const std::size_t> starts,
                                       std::size_t width) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f'; };
    // Blanks beyond the layout are accepted; any other character there means a field has shifted
    // or grown.
    for (std::size_t at = width; at < record.size(); ++at)
        if (!blank(record[at])) return Pattern_Data_Fault::overrun;
    for (const std::size_t s : starts) {
        if (s == 0 || s >= record.size()) continue;  // a start at or past the record end would read past it
        const char before = record[s - 1], first = record[s];
        // A sign may follow a digit directly, since it opens a new field. With a start at 5,
        // "12345-678" passes and "1234567890" is an overrun.
        if (!blank(before) && !blank(first) && first != '+' && first != '-')
            return Pattern_Data_Fault::overrun;
    }
    return Pattern_Data_Fault::none;
}

Pattern_Data_Fault Check_Pattern_Points(const Diffraction_Pattern& p) {
    // A negative npts counts as zero, and a pattern with no points passes without a fault.
    std::size_t n = p.npts > 0 ? static_cast<std::size_t>(p.npts) : 0;
    // an npts above the arrays held would read past x, y or sigma
    for (const std::size_t s : {p.x.size(), p.y.size(), p.sigma.size()}) n = std::min(n, s);
    for (const std::vector<float>* v : {&p.x, &p.y, &p.sigma})
        if (const Pattern_Data_Fault f = Check_Pattern_Values(std::span<const float>(v->data(), n));
            f != Pattern_Data_Fault::none)
            return f;
    // The order of the abscissae is tested only for a constant step; other patterns have just
    // their values checked. The stored x are compared as well as xmin and step, because a reader
    // may fill them separately.
    if (p.constant_step && n >= 2) {
        if (const Pattern_Data_Fault f = Check_Pattern_Step(p.xmin, p.step, static_cast<long long>(n));
            f != Pattern_Data_Fault::none)
            return f;
        for (std::size_t i = 1; i < n; ++i)
            if (!(p.x[i] > p.x[i - 1])) return Pattern_Data_Fault::coincident;
    }
    return Pattern_Data_Fault::none;
}

std::string Pattern_Fault_Message(std::string_view file, long long line, Pattern_Data_Fault fault,
                                  std::string_view what) {
    std::string m = " Please check the file " + std::string(file);
    if (line > 0) m += " at line: " + std::to_string(line);
    m += " !";
    if (!what.empty()) m += " " + std::string(what);
    m += " ";
    m += Pattern_Fault_Text(fault);
    return m;
}

}  // namespace odx
