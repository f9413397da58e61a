#pragma once
// Line and number reading shared by the pattern readers: fixed-width line buffers,
// columns counted from 1, keywords found anywhere in a line, free-format numbers.
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "patterns/diffraction_pattern.h"
#include "patterns/pattern_data_checks.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/unit_lines.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx::pattern_text {

// Next record of the unit cut to width characters (trailing blanks dropped); false at
// the end of the file or on a read error.
inline bool read_line(int unit, std::string& line, std::size_t width) {
    if (!rt::read_record(unit, line).ok()) return false;
    if (line.size() > width) line.resize(width);
    line.resize(ftext::len_trim(line));
    return true;
}

// Characters a..b of the line, counted from 1 (empty when a lies beyond the line).
inline std::string_view columns(std::string_view line, std::size_t a, std::size_t b = std::string::npos) {
    if (a < 1 || a > line.size()) return {};  // substr at a beyond the line would throw out_of_range
    const std::size_t last = b < line.size() ? b : line.size();
    if (last < a) return {};
    return line.substr(a - 1, last - a + 1);
}

// 1-based position of the first occurrence of key, 0 when absent.
inline std::size_t find_key(std::string_view line, std::string_view key) {
    const std::size_t p = line.find(key);
    return p == std::string_view::npos ? 0 : p + 1;
}

inline bool starts_with(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }

inline std::string adjustl(std::string_view s) { return ftext::adjustl(s); }

// Text between an opening tag ("<name ...>", found on the line) and its closing tag
// ("</name>") on the same line; false, with the text to the line's end, when the line
// does not close it.
inline bool tag_text(std::string_view line, std::string_view open, std::string& text) {
    const std::size_t a = line.find(open) + open.size();
    const std::size_t name_end = open.find_first_of(" >");
    const std::size_t b = line.find("</" + std::string(open.substr(1, name_end - 1)) + ">", a);
    if (b == std::string_view::npos) {
        text = std::string(line.substr(a));
        return false;
    }
    text = std::string(line.substr(a, b - a));
    return true;
}

// Free-format (list-directed) read of the values from a text.
template <class... A>
bool free_read(std::string_view text, A&... a) {
    return rt::read_list_from(text, a...).ok();
}

// Nearest integer, halves away from zero; false when it does not fit 32 bits.
inline bool nearest_int(double v, int& n) {
    if (!std::isfinite(v)) return false;  // converting NaN or Inf to int is undefined
    const double r = std::round(v);
    if (r > std::numeric_limits<int>::max() || r < std::numeric_limits<int>::min()) return false;
    n = static_cast<int>(r);
    return true;
}

// Truncation toward zero; false when it does not fit 32 bits.
inline bool truncated_int(double v, int& n) {
    if (!std::isfinite(v)) return false;  // converting NaN or Inf to int is undefined
    const double r = std::trunc(v);
    if (r > std::numeric_limits<int>::max() || r < std::numeric_limits<int>::min()) return false;
    n = static_cast<int>(r);
    return true;
}

// The points a routine may use: npts, limited to the arrays that exist (a reader that
// failed may leave npts set without arrays).
inline int point_count(const Diffraction_Pattern& p) {
    std::size_t n = p.npts > 0 ? static_cast<std::size_t>(p.npts) : 0;
    for (std::size_t s : {p.x.size(), p.y.size(), p.sigma.size()}) n = s < n ? s : n;
    return static_cast<int>(n);
}

// ymin and ymax over points 1..npts; with no point the largest real and its negative.
inline void y_range(Diffraction_Pattern& p) {
    float lo = std::numeric_limits<float>::max();
    float hi = -std::numeric_limits<float>::max();
    const int n = p.npts < static_cast<int>(p.y.size()) ? p.npts : static_cast<int>(p.y.size());
    for (int i = 0; i < n; ++i) {
        if (p.y[i] < lo) lo = p.y[i];
        if (p.y[i] > hi) hi = p.y[i];
    }
    p.ymin = lo;
    p.ymax = hi;
}

// x(i) = (i - 1) * step + xmin for points 1..npts, in single precision.
inline void regular_x(Diffraction_Pattern& p) {
    const int n = p.npts < static_cast<int>(p.x.size()) ? p.npts : static_cast<int>(p.x.size());
    for (int i = 0; i < n; ++i) p.x[i] = static_cast<float>(i) * p.step + p.xmin;
}

// Header values that every reader clears.
inline void clear_run_values(Diffraction_Pattern& p) {
    p.sample_temperature = 0.0f;
    p.setting_temperature = 0.0f;
    p.monitor = 0.0f;
    p.spare_value = 0.0f;
}

// Whether n points fit the rest of the file, each taking at least `bytes_per_point`
// characters with its separator (fixed columns pad short records, so they pass a fraction).
inline bool points_fit_file(int unit, long long n, double bytes_per_point) {
    const long long left = rt::remaining_bytes(unit);
    return n >= 1 && n <= std::numeric_limits<int>::max() &&
           (left < 0 || static_cast<double>(n - 1) * bytes_per_point < static_cast<double>(left) + 1.0);
}

// The refusal of n points that the rest of the file cannot hold: it names the file, the
// header's line and the value given.
inline void refuse_points(int unit, long long n, int line_number, std::string_view value) {
    Set_Pattern_Error(ftext::cat({" Error in Intensity file ", rt::unit_file_name(unit), ", line ",
                                  std::to_string(line_number), ": ", ftext::trimmed(value), " gives ",
                                  std::to_string(n), " points, more than the rest of the file can hold"}));
}

// A point count announced by a header, checked before anything is allocated: the rest of
// the file must be able to hold it; refused otherwise.
inline bool points_fit(int unit, long long n, int line_number, std::string_view value, double bytes_per_point = 2.0) {
    if (points_fit_file(unit, n, bytes_per_point)) return true;
    refuse_points(unit, n, line_number, value);
    return false;
}

// A count worked out in reals from a header's range and step that lies beyond 32 bits:
// its whole value, for the reader to refuse; 0 for any other (in range, negative, not finite).
inline long long count_beyond_int(float v) {
    if (!std::isfinite(v) || v < 2147483648.0f) return 0;
    return v >= 9.0e18f ? std::numeric_limits<long long>::max() : static_cast<long long>(v);
}

// A count of points up to which a reader makes its arrays without weighing the count
// against the rest of the file: beyond it, a damaged count would claim memory without bound.
inline constexpr int Small_Point_Count = 65536;

// Points to make for a count announced by a header whose data may end early (the reader
// keeps the points it finds, or grows its arrays): the count, but beyond the first
// Small_Point_Count points no more than the rest of the file can hold at `bytes_per_point`
// characters each.
inline int points_to_make(int unit, int n, double bytes_per_point = 2.0) {
    constexpr int small = Small_Point_Count;
    if (n <= small) return n;
    const long long left = rt::remaining_bytes(unit);
    if (left < 0) return n;
    const double fit = (static_cast<double>(left) + 1.0) / bytes_per_point + 1.0;
    return fit < static_cast<double>(n) ? (fit > small ? static_cast<int>(fit) : small) : n;
}

// The first blank- or comma-separated word of a text (a count as the file writes it).
inline std::string_view first_word(std::string_view text) {
    const std::size_t a = text.find_first_not_of(" \t");
    if (a == std::string_view::npos) return {};
    const std::size_t b = text.find_first_of(" \t,", a);
    return text.substr(a, b == std::string_view::npos ? std::string_view::npos : b - a);
}

// Allocation that reports success (the error state tells why not).
inline bool allocate(Diffraction_Pattern& p, int n) {
    const bool before = Pattern_Error_Flag;
    Pattern_Error_Flag = false;
    Allocate_Diffraction_Pattern(p, n);
    const bool failed = Pattern_Error_Flag;
    Pattern_Error_Flag = before || failed;
    return !failed;
}

// A block of fixed-column records, per_record items a record (the last what is left):
// a record that is missing, holds control bytes, cannot be read with the format or gives
// an intensity that is no value fails with message. Columns beyond the layout are not read.
inline bool read_records(int unit, std::string_view format, std::span<const rt::InItem> items, std::size_t per_record,
                  std::string_view message) {
    std::string record;
    for (std::size_t done = 0; done < items.size();) {
        const std::size_t here = per_record < items.size() - done ? per_record : items.size() - done;
        const std::span<const rt::InItem> part = items.subspan(done, here);
        bool ok = rt::read_record(unit, record).ok() && Check_Pattern_Text(record) == Pattern_Data_Fault::none &&
                  rt::read_items_from_record(record, format, part).ok();
        for (const rt::InItem& item : part)
            ok = ok && (item.kind != rt::InItem::Kind::real4 ||
                        Check_Pattern_Value(*static_cast<const float*>(item.p)) == Pattern_Data_Fault::none);
        if (!ok) {
            Set_Pattern_Error(message);
            return false;
        }
        done += here;
    }
    return true;
}

// A count worked out from a header's range and step, allowed when the rest of the file can
// hold that many points at bytes_per_point each. A longer announcement (one beyond 32 bits
// too) fails with short_file, the failure its reading would end in, before an allocation
// of gigabytes that the file cannot fill; a count not positive fails with not_positive.
inline bool usable_count(int unit, float count, double bytes_per_point, std::string_view short_file, int& n,
                         std::string_view not_positive = " Error in Intensity file, Number of points negative or zero!") {
    if (count_beyond_int(count) != 0) {
        Set_Pattern_Error(short_file);
        return false;
    }
    if (!truncated_int(count, n)) n = 0;
    if (n <= 0) {
        Set_Pattern_Error(not_positive);
        return false;
    }
    if (!points_fit_file(unit, n, bytes_per_point)) {
        Set_Pattern_Error(short_file);
        return false;
    }
    return true;
}

// The line of the file that holds value `index` (from 0) of a free-format list that starts
// after line `header`: the file read again, its values counted line by line (a repeat
// "r*c" counts r).
inline long long line_of_list_value(int unit, long long header, std::size_t index) {
    rt::rewind(unit);
    std::string record;
    for (long long k = 0; k < header; ++k)
        if (!rt::read_record(unit, record).ok()) return 0;
    std::size_t seen = 0;
    while (rt::read_record(unit, record).ok()) {
        for (std::size_t a = record.find_first_not_of(" \t,"); a != std::string::npos;
             a = record.find_first_not_of(" \t,", a)) {
            std::size_t b = record.find_first_of(" \t,", a);
            if (b == std::string::npos) b = record.size();
            const std::string_view word(record.data() + a, b - a);
            std::size_t r = 1;
            if (const std::size_t star = word.find('*'); star != std::string_view::npos) {
                int repeat = 0;
                r = free_read(word.substr(0, star), repeat) && repeat > 0 ? static_cast<std::size_t>(repeat) : 1;
            }
            seen += r;
            if (seen > index) return rt::line_number(unit);
            a = b;
        }
    }
    return rt::line_number(unit);
}

// The items of a span of reals.
inline std::vector<rt::InItem> real_items(std::span<float> v) {
    std::vector<rt::InItem> items;
    items.reserve(v.size());
    for (float& x : v) items.push_back({rt::InItem::Kind::real4, &x});
    return items;
}

// 1-based j with a(j) <= x < a(j+1) over a(1..n), ascending or descending; 1 when x lies
// at or before a(1), n at or beyond a(n).
inline int locate(std::span<const float> a, int n, float x) {
    if (n < 1) return 0;
    const bool ascending = a[n - 1] >= a[0];
    if (ascending ? x <= a[0] : x >= a[0]) return 1;
    if (ascending ? x >= a[n - 1] : x <= a[n - 1]) return n;
    int jl = 0, ju = n + 1;
    while (ju - jl > 1) {
        const int jm = (ju + jl) / 2;
        if ((x >= a[jm - 1]) == ascending)
            jl = jm;
        else
            ju = jm;
    }
    return jl;
}

}  // namespace odx::pattern_text

namespace odx::pattern_text {

// Splits a file name at its last directory separator ("\", or this platform's own):
// the name after it, and the directory up to and including it ("." and a separator
// when there is none). Both cut to 512 characters. With "\" alone, a name such as
// /data/run.dat would keep its directory and get the path ".\", which is no
// directory here: files made from the path would go astray.
inline void split_file_name(std::string_view filename, std::string& name, std::string& path) {
    const std::string_view f = ftext::trim_right(filename);
    const std::size_t at = f.find_last_of(std::string_view(Path_Separator == '\\' ? "\\" : "\\/"));
    if (at == std::string_view::npos) {
        name = ftext::fit(f, Pattern_File_Length);
        path = std::string(".") + Path_Separator;
    } else {
        name = ftext::fit(f.substr(at + 1), Pattern_File_Length);
        path = ftext::fit(f.substr(0, at + 1), Pattern_File_Length);
    }
}

}  // namespace odx::pattern_text
