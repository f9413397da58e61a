// PANalytical files, chosen by the extension with which the data file was opened:
// Xcelerator CSV and JCP read here, UDF and XRDML by their readers.
#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "data/data_reading.h"
#include "runtime/format.h"
#include "state/run_log.h"
#include "text/fixed_text.h"

namespace korvane::data {

namespace {

std::string_view from_column(std::string_view line, std::size_t column) {
    return line.size() >= column ? line.substr(column - 1) : std::string_view{};
}

[[noreturn]] void end_of_header(std::string_view kind) {
    Write_Message(std::string(" Error reading a profile ") + std::string(kind) + "-DATA file: end of file!");
    Stop_Data(" Program interrupted");
}

void list_value(std::string_view text, std::string_view value_text, std::string_view fmt) {
    float v = 0.0f;
    if (rt::read_list_from(value_text, v).ok()) rt::write(Listing_Unit, fmt, text, v);
}

// Header keywords of a CSV file, the column their value starts in, and its handling.
struct Csv_Key {
    std::string_view key;
    std::size_t column;
    void (*read)(int n, std::string_view value);
};

const std::array<Csv_Key, 7> csv_keys = {{
    {"Title 1", 8, [](int, std::string_view v) { Listing(" -> Title of data file: " + odx::ftext::trimmed(v)); }},
    {"K-Alpha1 wavelength", 21,
     [](int, std::string_view v) { list_value(" -> K-Alpha1 wavelength: ", v, "(a,f10.5)"); }},
    {"K-Alpha2 wavelength", 21,
     [](int, std::string_view v) { list_value(" -> K-Alpha2 wavelength: ", v, "(a,f10.5)"); }},
    {"Ratio K-Alpha2/K-Alpha1", 25,
     [](int, std::string_view v) { list_value(" -> Ratio K-Alpha2/K-Alpha1: ", v, "(a,f10.5)"); }},
    {"Data angle range", 18,
     [](int n, std::string_view v) {
         Pattern_Record& p = pattern(n);
         float a = 0.0f, b = 0.0f;
         if (rt::read_list_from(v, a, b).ok()) {
             // The header's range stays the pattern's for the run (reflections are made up
             // to Thmax): one that does not end beyond its start, or is not a number, would
             // fit the points against the reflections of another range.
             Check_Data("CSV", odx::Check_Pattern_Range(a, b, 2));
             p.Thmin = a, p.Thmax = b;
         }
         rt::write(Listing_Unit, "(a,2f10.5)", " -> Data angle range: ", p.Thmin, p.Thmax);
     }},
    {"Scan step size", 16,
     [](int n, std::string_view v) {
         float step = 0.0f;
         if (rt::read_list_from(v, step).ok()) {
             // The step stays the pattern's too: a reduction of the points (Ste) takes Thmax
             // from it, so a step that is not a positive number would put Thmax at or below
             // Thmin and leave the points without reflections.
             Check_Data("CSV", odx::Check_Pattern_Step(pattern(n).Thmin, step, 1));
             pattern(n).Step = step;
         }
         rt::write(Listing_Unit, "(a,f10.6)", " -> Scan step size: ", pattern(n).Step);
     }},
    {"No. of points", 15,
     [](int n, std::string_view v) {
         rt::read_list_from(v, observed(n).NPTS);
         rt::write(Listing_Unit, "(a,i5)", " -> No. of points: ", observed(n).NPTS);
     }},
}};

void read_csv(int n) {
    Observed_Pattern& o = observed(n);
    Listing(" => Reading a profile DATA file in format: Philips_Xcelerator (csv)");
    o.Constant_Step = 0;
    std::string line;
    for (;;) {
        if (!Next_Line(line)) end_of_header("CSV");
        if (Starts(line, "[Scan points]")) break;
        for (const Csv_Key& k : csv_keys)
            if (Starts(line, k.key)) {
                k.read(n, from_column(line, k.column));
                break;
            }
    }
    // A count below 1 reads no point: an empty pattern leaves nothing to fit.
    if (o.NPTS < 1) Refuse_Data("CSV", odx::Pattern_Data_Fault::count);
    Check_Point_Limit(o.NPTS);
    Next_Line(line);  // column titles
    int got = 0;
    while (got < o.NPTS && Next_Line(line)) {
        Check_Data("CSV", odx::Check_Pattern_Text(line));
        // A value cut by the end of the line's columns.
        if (Line_Cut_Inside_A_Word()) Refuse_Data("CSV", odx::Pattern_Data_Fault::overrun);
        float xv = 0.0f, yv = 0.0f;
        const std::size_t comma = line.find(',');
        const bool ok = comma == std::string::npos
                            ? rt::read_list_from(line, xv, yv).ok()
                            : rt::read_list_from(std::string_view(line).substr(0, comma), xv).ok() &&
                                  rt::read_list_from(std::string_view(line).substr(comma + 1), yv).ok();
        // The first line that cannot be read ends the points.
        if (!ok) break;
        Check_Data("CSV", odx::Check_Pattern_Value(xv));
        Check_Data("CSV", odx::Check_Pattern_Value(yv));
        // A repeated angle is read as it stands; one that goes back is no pattern, the
        // profile code walks the points in order.
        if (got > 0 && !(xv >= x_at(got, n)))
            Stop_Reading(rt::format_whole("(a,i8)", " Error reading a profile DATA file: x not increasing at line",
                                          Data_Line_Count));
        ++got;
        x_at(got, n) = xv;
        y_at(got, n) = yv;
        var_at(got, n) = yv <= Eps ? 1.0f : yv;
    }
    // Not one point line readable: a damaged file, whose empty pattern leaves nothing to fit.
    if (got < 1) Stop_Reading(" Error reading a profile CSV-DATA file: no points!");
    o.NPTS = got;
}

void read_jcp(int n) {
    Pattern_Record& p = pattern(n);
    Observed_Pattern& o = observed(n);
    Listing(" => Reading a profile DATA file in format: PANalytical-JCP");
    o.Constant_Step = 0;
    std::string line;
    struct Key { std::string_view key; std::string_view text; std::string_view fmt; float* value; };
    const std::array<Key, 6> keys = {{
        {"##$WAVELENGTH ALPHA1=", " -> K-Alpha1 wavelength: ", "(a,f10.5)", nullptr},
        {"##$WAVELENGTH ALPHA2=", " -> K-Alpha2 wavelength: ", "(a,f10.5)", nullptr},
        {"##$INTENSITY RATIO ALPHA2/ALPHA1=", " -> Ratio K-Alpha2/K-Alpha1: ", "(a,f10.5)", nullptr},
        {"## FIRSTX=", " -> Initial angle: ", "(a,f10.5)", &p.Thmin},
        {"## LASTX=", " -> Final   angle: ", "(a,f10.5)", &p.Thmax},
        {"## DELTAX=", " -> Scan step size: ", "(a,f10.6)", &p.Step},
    }};
    int lines = 0;
    for (;;) {
        if (!Next_Line(line)) end_of_header("JCP");
        if (Starts(line, "## END=")) break;
        if (Starts(line, "## TITLE=")) {
            Listing(" -> Title: " + odx::ftext::trimmed(from_column(line, 10)));
            continue;
        }
        if (Starts(line, "## NPOINTS=")) {
            rt::read_list_from(from_column(line, 12), o.NPTS);
            rt::write(Listing_Unit, "(a,i5)", " -> No. of points: ", o.NPTS);
            continue;
        }
        if (Starts(line, "## XYDATA= X++<Y..Y>")) {
            Check_Point_Limit(o.NPTS);
            // Five points per line from the line's first x; a line that cannot be read
            // fills what it can.
            while (5 * lines < o.NPTS) {
                if (!Next_Line(line)) end_of_header("JCP");
                if (Starts(line, "## END=")) break;
                Check_Data("JCP", odx::Check_Pattern_Text(line));
                float xv = 0.0f;
                std::array<float, 5> v{};
                rt::read_from(line, "(f9.3,1x,5f11.3)", xv, v);
                Check_Data("JCP", odx::Check_Pattern_Value(xv));
                for (int j = 0; j < 5 && 5 * lines + j < o.NPTS; ++j) {
                    const int i = 5 * lines + j + 1;
                    x_at(i, n) = xv + static_cast<float>(j) * p.Step;
                    y_at(i, n) = v[static_cast<std::size_t>(j)];
                    Check_Data("JCP", odx::Check_Pattern_Value(y_at(i, n)));
                    Check_Data("JCP", odx::Check_Pattern_Value(x_at(i, n)));
                    // Lines of points must follow each other (a repeated x is read).
                    if (i > 1 && !(x_at(i, n) >= x_at(i - 1, n)))
                        Stop_Reading(rt::format_whole("(a,i8)", " Error reading a profile DATA file: x not increasing at line",
                                                      Data_Line_Count));
                }
                ++lines;
            }
            if (Starts(line, "## END=")) break;
            continue;
        }
        for (const Key& k : keys) {
            if (!Starts(line, k.key)) continue;
            float v = 0.0f;
            if (rt::read_list_from(from_column(line, k.key.size() + 1), v).ok()) {
                // The step lays out the points of each line.
                if (k.value == &p.Step) Check_Data("JCP", odx::Check_Pattern_Step(p.Thmin, v, 1));
                if (k.value) *k.value = v;
                rt::write(Listing_Unit, k.fmt, k.text, v);
            }
            break;
        }
    }
    o.NPTS = std::min(o.NPTS, 5 * lines);
    // As for a CSV file: a damaged file, whose empty pattern leaves nothing to fit.
    if (o.NPTS < 1) Stop_Reading(" Error reading a profile JCP-DATA file: no points!");
    for (int i = 1; i <= o.NPTS; ++i) var_at(i, n) = y_at(i, n) <= Eps ? 1.0f : y_at(i, n);
}

struct Layout {
    std::array<std::string_view, 7> forms;
    void (*read)(int);
};

const std::array<Layout, 4> Layouts = {{
    {{".csv", ".CSV", ".Csv", ".CSv"}, read_csv},
    {{".udf", ".UDF", ".Udf", ".UDf"}, Read_UDF_Pattern},
    {{".jcp", ".JCP", ".Jcp", ".JCp"}, read_jcp},
    {{".XRDML", ".xrdml", ".Xrdml", ".XRdml", ".XRDml", ".XRDMl", ".xrdML"}, Read_XRDML_Pattern},
}};

}  // namespace

void Read_Panalytical(int n) {
    const std::string ext = std::string(Trim(Data_Extension[n - 1]));
    Listing("      Data from PANalytical formats");
    Listing("      Extension:  " + ext);
    for (const Layout& l : Layouts)
        for (std::string_view f : l.forms)
            if (!f.empty() && f == ext) {
                l.read(n);
                return;
            }
    // No point of the file has been read: going on would refine the pattern against the
    // points it held before (none, or those of another file), a fit of data this file
    // does not hold. The reading stops here, naming the extension.
    Stop_Reading(" Unknown extension of a PANalytical data file: " + ext);
}

}  // namespace korvane::data
