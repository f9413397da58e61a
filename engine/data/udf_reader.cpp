// PANalytical UDF files: "keyword, value" header lines up to "RawScan", then counts
// eight per line in fields of eight columns and a separator column.
#include <algorithm>
#include <string>

#include "data/data_reading.h"
#include "runtime/format.h"
#include "state/run_log.h"

namespace korvane {

namespace {

using namespace data;

// Columns from..L-2 (1-based) of a line of trimmed length L.
std::string_view value_columns(std::string_view line, std::size_t from) {
    const std::size_t l = line.find_last_not_of(' ') + 1;
    if (l < from + 1) return {};
    return line.substr(from - 1, l - 1 - from);
}

// A character that continues a number: in the skipped column after a field, the field
// ran beyond its eight columns.
bool continues_number(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == 'd' || c == 'D';
}

// Fields of eight columns, each followed by one skipped column (a comma, the slash of the
// last line); a blank field is 0, as the F8.0 field reads it. A field that cannot be read
// ends the line: the values before it are kept, the rest of the line's points are 0. A
// field that runs into its skipped column, or text beyond the eight fields of a line,
// stops the run: its digits would be read as another count.
void read_fields(std::string_view line, int n, int first, int count) {
    if (odx::Check_Fixed_Columns(line, {}, 8 * 9) != odx::Pattern_Data_Fault::none)
        Refuse_Data("UDF", odx::Pattern_Data_Fault::overrun);
    for (int j = 0; j < count; ++j) y_at(first + j, n) = 0.0f;
    for (int j = 0; j < count; ++j) {
        const std::size_t at = static_cast<std::size_t>(j) * 9;
        const std::string_view f = at < line.size() ? line.substr(at, 8) : std::string_view{};
        if (at + 8 < line.size() && continues_number(line[at + 8]))
            Refuse_Data("UDF", odx::Pattern_Data_Fault::overrun);
        if (Trim(f).empty()) continue;
        float v = 0.0f;
        if (!rt::read_from(f, "(f8.0)", v).ok()) return;
        // A count that is no finite number would carry NaN or infinity into the refinement.
        Check_Data("UDF", odx::Check_Pattern_Value(v));
        y_at(first + j, n) = v;
    }
}

}  // namespace

void Read_UDF_Pattern(int n) {
    Pattern_Record& p = pattern(n);
    Observed_Pattern& o = observed(n);
    Listing("");
    Listing(" => Reading a profile DATA file in format: PANalytical-UDF");
    o.Constant_Step = 1;
    int range_line = -1;  // the line of the step, after the range
    std::string line;
    for (;;) {
        if (!Next_Line(line)) {
            Write_Message(" Error reading a profile UDF-DATA file: end of file!");
            Stop_Data(" Program interrupted");
        }
        float v = 0.0f;
        if (Starts(line, "SampleIdent,")) {
            Listing(" -> Sample Identification: " + (line.size() > 12 ? line.substr(12) : std::string()));
        } else if (Starts(line, "LabdaAlpha1,") || Starts(line, "LabdaAlpha2,")) {
            // A value that cannot be read is listed as it stands (0).
            if (!rt::read_list_from(value_columns(line, 23), v).ok()) v = 0.0f;
            rt::write(Listing_Unit, "(a,f10.5)", line[10] == '1' ? " -> K-Alpha1 wavelength: " : " -> K-Alpha2 wavelength: ",
                      v);
        } else if (Starts(line, "RatioAlpha21,")) {
            if (!rt::read_list_from(value_columns(line, 14), v).ok()) v = 0.0f;
            rt::write(Listing_Unit, "(a,f10.5)", " -> Ratio K-Alpha2/K-Alpha1: ", v);
        } else if (Starts(line, "DataAngleRange,")) {
            const std::string_view s = value_columns(line, 16);
            const std::size_t comma = s.find(',');
            // Each value on its own: one that cannot be read leaves only itself unchanged.
            float a = 0.0f, b = 0.0f;
            if (rt::read_list_from(s.substr(0, comma), a).ok()) p.Thmin = a;
            if (comma != std::string_view::npos && rt::read_list_from(s.substr(comma + 1), b).ok()) p.Thmax = b;
            rt::write(Listing_Unit, "(a,2f10.5)", " -> Data angle range: ", p.Thmin, p.Thmax);
        } else if (Starts(line, "ScanStepSize,")) {
            if (rt::read_list_from(value_columns(line, 14), v).ok()) p.Step = v;
            rt::write(Listing_Unit, "(a,f10.6)", " -> Scan step size: ", p.Step);
            // A step of 0 gives no count of points, a negative one no points from the range.
            if (!(p.Step > 0.0f)) Stop_Reading(" Error reading a profile UDF-DATA file: step not positive!");
            range_line = Data_Line_Count;
            o.NPTS = Grid_Point_Count(p.Thmin, p.Step, p.Thmax, 1.2f);
            rt::write(Listing_Unit, "(a,i5)", " -> No. of points: ", o.NPTS);
        } else if (Starts(line, "RawScan")) {
            break;
        }
    }
    if (o.NPTS >= 1) Check_Point_Limit(o.NPTS);
    // A range that does not run upwards lays the counts at wrong angles, and one of no point
    // would go on as an empty pattern, the failure taken for a reading.
    Check_Data("UDF", odx::Check_Pattern_Range(p.Thmin, p.Thmax, 2), range_line);
    if (o.NPTS < 1) Stop_Reading(" Error reading a profile UDF-DATA file: no points!");
    const int full = o.NPTS / 8, rest = o.NPTS % 8;
    int first = 1;
    for (int k = 0; k < full + (rest ? 1 : 0); ++k) {
        const int count = k < full ? 8 : rest;
        // A file cut inside the counts is damaged.
        if (!Next_Line(line)) Refuse_Data("UDF", odx::Pattern_Data_Fault::beyond_data);
        // Control bytes are no counts: a binary or damaged file would be read as a pattern.
        Check_Data("UDF", odx::Check_Pattern_Text(line));
        if (Line_Cut_With_Text()) Refuse_Data("UDF", odx::Pattern_Data_Fault::overrun);
        read_fields(line, n, first, count);
        first += count;
    }
    for (int i = 1; i <= o.NPTS; ++i) {
        var_at(i, n) = y_at(i, n) <= Eps ? 1.0f : y_at(i, n);
        x_at(i, n) = p.Thmin + static_cast<float>(i - 1) * p.Step;
    }
}

}  // namespace korvane
