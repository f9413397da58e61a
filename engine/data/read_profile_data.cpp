// The observed profile reader: opening, dispatch by instrument code, the free format
// and the ending shared by every format.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "data/data_reading.h"
#include "files/run_files.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "runtime/unit_lines.h"
#include "state/clear_written.h"
#include "state/dimensions.h"
#include "state/resolution_records.h"
#include "state/run_log.h"
#include "text/findfmt.h"

namespace korvane {

namespace data {

int Point_Capacity() {
    int rows = MaxPOINT;
    for (int r : {TXV.n1, Y.n1, VAR.n1, YC.n1, BK.n1, IWW.n1}) rows = std::min(rows, r);  // rows past the shortest column would write past it
    return std::max(rows, 0);
}

void Stop_Reading(std::string_view text) {
    // The file and the line read last, where a data file is open. Only the refusals of
    // damaged values and records come this way (the formats' own stops go to Stop_Data):
    // the line says where in the file the value lies that would have entered the fit.
    if (rt::is_open(Data_Unit) && Data_Line_Count > 0)
        Write_Message(rt::format_whole("(a,i6,a)", " => Please check the file " + rt::unit_file_name(Data_Unit) +
                                                 " at line: ", Data_Line_Count, " !"));
    else if (rt::is_open(Data_Unit))
        Write_Message(" => Please check the file " + rt::unit_file_name(Data_Unit) + " !");
    Stop_Data(text);
}

void Stop_Data(std::string_view text) {
    Stop_Warning(text, 1);
    rt::stop_program(1);
}

void Stop_On_FindFMT_Refusal() {
    Write_Message(" Error reading a profile DATA file:");
    for (int k = 0; k < odx::FindFMT_Message_Lines.nlines; ++k) Write_Message(odx::FindFMT_Message_Lines.line[k]);
    Stop_Warning(" Program interrupted", 1);
    rt::stop_program(1);
}

void Refuse_Data(std::string_view format, odx::Pattern_Data_Fault fault, int line) {
    if (line >= 0) Data_Line_Count = line;
    Stop_Reading(" => Error in the " + std::string(format) + " file: " + std::string(odx::Pattern_Fault_Text(fault)));
}

odx::Pattern_Data_Fault Grid_Fault(float thmin, float step, int npts) {
    // A scan that runs down is checked from its last point up.
    if (step < 0.0f) return odx::Check_Pattern_Step(thmin + static_cast<float>(npts - 1) * step, -step, npts);
    return odx::Check_Pattern_Step(thmin, step, npts);
}

// Every format's points, once read. A value that is not a number or is infinite would
// enter every sum of the fit (Chi2, R factors, scale) and leave them NaN; one beyond
// Max_Pattern_Value overflows single precision once squared in the weighted sums. A
// constant step of zero or one below the spacing of the reals lays points on one
// abscissa: the point of an angle, found as (x - Thmin) / Step, divides by zero or
// names one point for another.
void Check_Pattern_Points(int n, std::string_view format) {
    using odx::Pattern_Data_Fault;
    const Observed_Pattern& o = observed(n);
    const Pattern_Record& p = pattern(n);
    const int npts = std::min(o.NPTS, Point_Capacity());  // more points than the columns hold would write past them
    // A constant step lays the points out from Thmin (the abscissae may be set later);
    // otherwise each point's own abscissa must be a value.
    const bool constant = o.Constant_Step == 1;
    for (int i = 1; i <= npts; ++i) {
        Check_Data(format, odx::Check_Pattern_Value(y_at(i, n)));
        Check_Data(format, odx::Check_Pattern_Value(var_at(i, n)));
        if (!constant) Check_Data(format, odx::Check_Pattern_Value(x_at(i, n)));
    }
    if (constant && npts >= 2) Check_Data(format, Grid_Fault(p.Thmin, p.Step, npts));
}

float TOF_Range_Min(int n) { return Resolution_Records[n - 1].Res_Tof_Min; }

float TOF_Range_Max(int n) { return Resolution_Records[n - 1].Res_Tof_Max; }

bool Valid_Step(float step) { return odx::Check_Pattern_Step(0.0, step, 1) == odx::Pattern_Data_Fault::none; }

bool Valid_Value(float v) { return odx::Check_Pattern_Value(v) == odx::Pattern_Data_Fault::none; }

void Listing(std::string_view text) { rt::write_record(Listing_Unit, text); }

namespace {
bool cut_with_text = false, cut_inside_word = false;  // of the line read last
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
}  // namespace

bool Next_Line(std::string& line, std::size_t width) {
    cut_with_text = cut_inside_word = false;
    if (!rt::read_record(Data_Unit, line).ok()) return false;
    ++Data_Line_Count;
    if (line.size() > width) {
        cut_with_text = std::any_of(line.begin() + static_cast<std::ptrdiff_t>(width), line.end(),
                                    [](char c) { return !blank(c); });
        cut_inside_word = width > 0 && !blank(line[width - 1]) && !blank(line[width]);
        line.resize(width);
    }
    return true;
}

bool Line_Cut_With_Text() { return cut_with_text; }

bool Line_Cut_Inside_A_Word() { return cut_inside_word; }

void Back_One_Line() {
    rt::backspace(Data_Unit);
    --Data_Line_Count;
}

void Count_Lines_Read() {
    const long long line = rt::line_number(Data_Unit);
    if (line >= 0 && line <= std::numeric_limits<int>::max()) Data_Line_Count = static_cast<int>(line);
}

int List_Value_Line(int start, int k) {
    if (k < 1 || start < 0 || !rt::is_open(Data_Unit) || !rt::rewind(Data_Unit).ok()) return 0;
    std::string skipped;
    for (int i = 0; i < start; ++i)
        if (!rt::read_record(Data_Unit, skipped).ok()) return 0;
    std::vector<float> values(static_cast<std::size_t>(k));
    std::span<float> first(values);
    if (!rt::read_list(Data_Unit, first).ok()) return 0;
    const long long line = rt::line_number(Data_Unit);
    return line > 0 && line <= std::numeric_limits<int>::max() ? static_cast<int>(line) : 0;
}

void Check_Point_Limit(int npts) {
    if (npts <= MaxPOINT && npts <= Point_Capacity()) return;
    const int limit = std::min(MaxPOINT, Point_Capacity());
    rt::write(Listing_Unit, "(a,i5,a,/,22x,i5,a)", " => Program can handle", limit, " points, ", npts,
              " points were input");
    Write_Message(rt::format_whole("(a,i5,a,i5,a)", " => Program can handle", limit, " points, ", npts,
                             " points were input"));
    Stop_Data(" Too many points");
}

int Grid_Point_Count(float thmin, float step, float thmax, float add) {
    const float count = (thmax - thmin) / step + add;
    constexpr float beyond = 2147483648.0f;  // 2^31
    if (!(count < beyond)) return std::numeric_limits<int>::max();
    if (!(count > -beyond)) return std::numeric_limits<int>::min();
    return static_cast<int>(count);
}

void Write_Summary_Record(int n) {
    if (Run_Flags.Rpa <= 0) return;
    rt::write(Archive_Unit, "(a,i8,i4,f12.2)", "DATT ", observed(n).Numor, Bank_Number, observed(n).Tsample);
}

bool Tsamp_Value(std::string_view line, float& t) {
    const std::size_t at = line.find("TSAMP");
    if (at == std::string_view::npos) return false;
    float v = 0.0f;
    t = rt::read_list_from(line.substr(at + 5), v).ok() ? v : 0.0f;
    return true;
}

int Count_Words(std::string_view text) {
    const std::string_view s = Trim(text);
    int count = 1;
    for (std::size_t j = 1; j < s.size(); ++j)
        if (s[j] != ' ' && s[j - 1] == ' ') ++count;
    return count;
}

bool Starts(std::string_view s, std::string_view key) { return s.substr(0, key.size()) == key; }

std::string_view Trim(std::string_view s) {
    const std::size_t a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    const std::size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

// Ins = 0: a header line Thmin Step Thmax (or a BANK line), then free-format intensities.
void Read_Free_Format(int n) {
    Pattern_Record& p = pattern(n);
    Observed_Pattern& o = observed(n);
    std::string line;
    for (int titles = 0;;) {
        if (!Next_Line(line)) Stop_Data(" End of file *.DAT");
        if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;  // an empty line has no line[0] to read
        if (Starts(line, "BANK")) {
            int bank = 0, npts = 0;
            float start = 0.0f, step = 0.0f;
            const std::string_view s(line);
            const bool ok = rt::read_list_from(s.size() > 4 ? s.substr(4, 37) : std::string_view{}, bank, npts).ok() &&
                            rt::read_list_from(s.size() > 46 ? s.substr(46, 44) : std::string_view{}, start, step).ok();
            if (!ok) Stop_Reading(" Error on Intensity file, check the BANK line!");
            // A bank that runs down (negative step) is read and turned round at the end, as a
            // header scan is. A zero step or one that is no number puts every point on Thmin,
            // where the point of an angle, (x - Thmin) / Step, divides by zero; a count below
            // one sizes the read of the intensities below zero (a read outside the column).
            if (!std::isfinite(step) || step == 0.0f || npts < 1)
                Stop_Reading(" Error on Intensity file, check the BANK line!");
            Bank_Number = bank;
            o.NPTS = npts;
            p.Thmin = start;
            p.Step = step;
            p.Thmax = static_cast<float>(npts - 1) * step + start;
            break;
        }
        float a = 0.0f, b = 0.0f, c = 0.0f;
        if (rt::read_list_from(line, a, b, c).ok()) {
            p.Thmin = a, p.Step = b, p.Thmax = c;
            float t = 0.0f;
            if (Tsamp_Value(line, t)) o.Tsample = t;
            // A scan may run down (negative step, Thmax below Thmin); a zero step or a
            // value that is no number gives no point count.
            if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || b == 0.0f)
                Stop_Data(" Error on Intensity file, check your instr parameter!");
            o.NPTS = Grid_Point_Count(a, b, c, 1.5f);
            break;
        }
        if (++titles == 8) Stop_Data(" Error on Intensity file, check your instr parameter!");
    }
    // A step against the range (or a count beyond the integers) gives no point to read. Read
    // on, a count below 1 sizes the read of the intensities below zero and writes the x value
    // beyond the last point before the column; a count of 0 leaves the fit a pattern with
    // nothing to fit, its agreement factors formed from empty sums: refused here.
    if (o.NPTS < 1) Stop_Data(" Error on Intensity file, check your instr parameter!");
    Check_Point_Limit(o.NPTS);
    std::span<float> y = Y.column(n - 1).subspan(0, static_cast<std::size_t>(o.NPTS));
    const int header_line = Data_Line_Count;
    if (!List_Read(y)) Stop_Data(" Error on Intensity file, check your instr parameter!");
    for (int i = 1; i <= o.NPTS; ++i) {
        // A count that reads as NaN or Inf (or beyond Max_Pattern_Value) would enter every
        // sum of the fit and leave Chi2 and the scale NaN or infinite: refused at its line.
        if (!Valid_Value(y_at(i, n))) {
            Data_Line_Count = List_Value_Line(header_line, i);
            Stop_Reading(rt::format_whole("(a,i8,a)", " Error on Intensity file: the count of point", i,
                                    " is not a number or too large!"));
        }
        var_at(i, n) = y_at(i, n);
        x_at(i, n) = p.Thmin + static_cast<float>(i - 1) * p.Step;
    }
}

namespace {

// One instrument code: its reader, and whether the common ending writes the summary
// record (formats 2, 3 and 10 write theirs while reading the heading; 9 and 11 to 14
// write none).
struct Format_Entry {
    int ins;
    void (*read)(int);
    bool summary_at_end;
};

constexpr std::array<Format_Entry, 19> Formats = {{
    {0, Read_Free_Format, true},
    {1, Read_Counter_Pairs, true},
    {2, Read_Detector_400, false},
    {3, Read_Multiset_Numor, false},
    {4, Read_Intensity_Sigma_Lines, true},
    {-4, Read_Dead_Time_Sets, true},
    {5, Read_Headed_Monitors, true},
    {6, Read_Headed_Counters, true},
    {7, Read_X_Y_Sigma_Triples, true},
    {8, Read_Two_Blocks, true},
    {9, Read_Socabim, false},
    {10, Read_XY_Sigma, false},
    {11, Read_Variable_Time, false},
    {-11, Read_Variable_Time, false},
    {12, Read_Gsas, false},
    {13, Read_Panalytical, false},
    {14, Read_Multibank_Tof, false},
    {-14, Read_Multibank_Tof, false},
    {-9999, nullptr, false},
}};

std::string file_key(int n) {
    return std::string(Trim(CODFIL[n])) + std::string(Trim(Data_Extension[n - 1]));
}

void common_ending(int n, bool summary) {
    Pattern_Record& p = pattern(n);
    Observed_Pattern& o = observed(n);
    if (summary) Write_Summary_Record(n);

    const int npatt = Run_Flags.NPATT;
    // A next pattern without an extension names the file its code opens: the one open now
    // when the codes agree. Compared as stored (this one's extension recorded by the opener,
    // the next one's blank), the names differ: the file would be closed and opened again from
    // its start, and the next pattern would read the first bank again in place of its own.
    if (n < npatt && n < Max_Patterns && Trim(Data_Extension[n]).empty() && Trim(CODFIL[n + 1]) == Trim(CODFIL[n]))
        Data_Extension[n] = Data_Extension[n - 1];
    if (npatt <= 1 || n == npatt || file_key(n + 1) != file_key(n)) {
        rt::close(Data_Unit);
        Data_File_Open = false;
    } else {
        Data_File_Open = true;
    }

    // A scan that runs down (negative step) is turned round, so that every later step
    // (reflection range, excluded regions, peak windows) sees the points in increasing
    // angle; read as it ran, the run finds no reflection between Thmin and Thmax.
    if (o.Constant_Step == 1 && p.Step < 0.0f && o.NPTS >= 1) {
        for (int i = 1, j = o.NPTS; i < j; ++i, --j) {
            std::swap(y_at(i, n), y_at(j, n));
            std::swap(var_at(i, n), var_at(j, n));
            std::swap(iww_at(i, n), iww_at(j, n));
        }
        // The lowest angle: the range's end as the file gives it, where it is the last
        // point of the grid (no rounding of the sum of the steps).
        const float high = p.Thmin, low = p.Thmin + static_cast<float>(o.NPTS - 1) * p.Step;
        p.Thmin = std::fabs(p.Thmax - low) <= 0.5f * std::fabs(p.Step) ? p.Thmax : low;
        p.Step = -p.Step;
        p.Thmax = high;
        for (int i = 1; i <= o.NPTS; ++i) x_at(i, n) = p.Thmin + static_cast<float>(i - 1) * p.Step;
    }
    if (p.Ste >= 2) {
        o.NPTS /= p.Ste;
        p.Step = static_cast<float>(p.Ste) * p.Step;
        p.Thmax = p.Step * static_cast<float>(o.NPTS - 1) + p.Thmin;
        for (int i = 2; i <= o.NPTS; ++i) {
            const int from = 1 + (i - 1) * p.Ste;
            y_at(i, n) = y_at(from, n);
            var_at(i, n) = var_at(from, n);
            iww_at(i, n) = iww_at(from, n);
            x_at(i, n) = x_at(from, n);
        }
    }

    o.Ymax = 0.0f;
    for (int i = 1; i <= o.NPTS; ++i) o.Ymax = i == 1 ? y_at(i, n) : std::max(o.Ymax, y_at(i, n));
    Clear_Range(YC, YC.column_size() * static_cast<std::size_t>(n - 1), YC.column_size());
    // One x beyond the last point, where the column has room for it.
    if (o.NPTS >= 2 && o.NPTS < Point_Capacity())
        x_at(o.NPTS + 1, n) = 2.0f * x_at(o.NPTS, n) - x_at(o.NPTS - 1, n);
}

}  // namespace

}  // namespace data

void Reset_Observed_Data_Reader() {
    if (Data_File_Open) rt::close(data::Data_Unit);
    Data_File_Open = false;
    Bank_Number = 0;
    Data_Line_Count = 0;
    fac_y = 1.0f;
    Interpol = 0;
    StepIn = 0.0f;
    Ralf_Binning = false;
    Tof_Instrument_Name.clear();
    Observed_Patterns = {};
}

void Read_Profile_Data(int n) {
    using namespace data;
    Observed_Pattern& o = observed(n);
    o.Constant_Step = 1;
    o.Variance_Scale = 1.0f;

    const Format_Entry* entry = nullptr;
    for (const Format_Entry& f : Formats)
        if (f.read && f.ins == pattern(n).Ins) entry = &f;

    if (!Data_File_Open) {
        Data_Line_Count = 0;
        odx::Reset_FindFMT();
        Open_Run_File(5, n, 0);
        if (!rt::is_open(Data_Unit)) Stop_Data(Engine_Error_Text);
    }
    Listing("");
    Listing(" => Reading Intensity data  =>>");
    Listing("");
    std::span<int> iww = IWW.column(n - 1);
    std::fill(iww.begin(), iww.end(), 1);

    if (!entry) Stop_Data(" Invalid INSTR parameter");
    entry->read(n);
    // Values that are no number, too large for the fit's sums, or a grid whose points fall
    // on one abscissa: refused (see Check_Pattern_Points) before they enter the run.
    Check_Pattern_Points(n, "data");
    common_ending(n, entry->summary_at_end);
}

}  // namespace korvane
