#pragma once
// The checks that every reader of observed patterns (the library's and the engine's)
// applies to what a file gives: values, announced counts, steps and ranges, and the text
// of its records. A damaged file is refused at the line where the fault shows, never taken
// as a shorter pattern or one with values that are not numbers.
#include <span>
#include <string>
#include <string_view>

#include "patterns/diffraction_pattern.h"

namespace odx {

// Largest magnitude of an intensity, a count, an esd or an abscissa taken as data.
inline constexpr double Max_Pattern_Value = 1.0e18;

enum class Pattern_Data_Fault {
    none,
    value,             // not a number, infinite or too large
    negative_count,    // a count below zero
    step,              // a step that is not a positive number
    coincident,        // a step so small that consecutive points fall on one abscissa
    range,             // a range whose end is not beyond its start, or not a number
    count,             // an announced count of points that is not a positive number
    beyond_data,       // the data end before the announced count
    cut_record,        // a data record that cannot be read (cut, or holding no number)
    damaged_text,      // NUL or other control bytes in a record
    overrun,           // a field of a fixed-column record runs beyond its columns
};

// What the fault is, as messages end (" ... a value is not a number, infinite or too large!").
std::string_view Pattern_Fault_Text(Pattern_Data_Fault fault);

// An intensity, esd or abscissa: finite and at most Max_Pattern_Value in magnitude.
Pattern_Data_Fault Check_Pattern_Value(double v);
// A count: a value, and not negative.
Pattern_Data_Fault Check_Pattern_Count(double v);
// Values of one record (or of a whole block).
Pattern_Data_Fault Check_Pattern_Values(std::span<const float> v);
// A constant step from start over npts points: finite and positive, the last point a
// value, and the step beyond the spacing of single-precision reals at the largest
// abscissa (as the points are kept), so that no two points fall on one value.
Pattern_Data_Fault Check_Pattern_Step(double start, double step, long long npts);
// A range start..end of npts points (end beyond start; npts >= 2), and its step.
Pattern_Data_Fault Check_Pattern_Range(double start, double end, long long npts);
// An announced count of points (as the file gives it, in reals): a whole positive number
// within capacity points; Pattern_Data_Fault::count when it is not a positive number,
// beyond_data when it is more than capacity.
Pattern_Data_Fault Check_Announced_Count(double announced, long long capacity);
// The points found against the count announced: none found, or fewer, is beyond_data.
Pattern_Data_Fault Check_Points_Found(long long found, long long announced);
// Abscissae of points given one by one: values, each beyond the one before.
Pattern_Data_Fault Check_Pattern_Abscissae(std::span<const float> x);
// The text of a record: no NUL and no control byte but tab, carriage return and form feed.
Pattern_Data_Fault Check_Pattern_Text(std::string_view record);

// A fixed-column record: at each offset of starts (0-based, where a field read must
// begin), a field that runs into the next one (a character before the offset and one at
// it, the latter neither blank nor a sign) is an overrun, and so is anything but blanks
// beyond width, the columns of the record's layout.
Pattern_Data_Fault Check_Fixed_Columns(std::string_view record, std::span<const std::size_t> starts, std::size_t width);

// The points of a pattern as a reader left them: x, y and sigma values, and for a
// constant step one that lays out distinct, increasing points.
Pattern_Data_Fault Check_Pattern_Points(const Diffraction_Pattern& p);

// The message of a fault: " Please check the file NAME at line: N ! " and the fault's
// text, after what (" Error in the GSAS file:" or empty).
std::string Pattern_Fault_Message(std::string_view file, long long line, Pattern_Data_Fault fault,
                                  std::string_view what = {});

}  // namespace odx
