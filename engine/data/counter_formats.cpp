// Fixed-layout files of constant-step diffractometers: counters, monitors, counting
// times and standard deviations. Points lie on the grid Thmin + (i-1)*Step.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "data/data_reading.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/run_log.h"
#include "text/fixed_text.h"

namespace korvane::data {

namespace {

constexpr const char* Bad_File = " Error on Intensity file, check your instr parameter!";

std::string line_or_stop() {
    std::string line;
    if (!Next_Line(line)) Stop_Data(Bad_File);
    return line;
}

// A fixed-column record of the data file: its text, and no text beyond width columns
// (0: any width).
void check_record(std::string_view line, std::size_t width) {
    Check_Data("data", odx::Check_Pattern_Text(line));
    if (width == 0) return;
    if (Line_Cut_With_Text()) Refuse_Data("data", odx::Pattern_Data_Fault::overrun);
    Check_Data("data", odx::Check_Fixed_Columns(line, {}, width));
}

bool blank_line(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

// Whether only blank lines are left in the data file; the file is stepped back to where
// it was, the line count with it.
bool only_blank_lines_follow() {
    std::string line;
    int read = 0;
    bool blank = true;
    while (blank && Next_Line(line)) {
        ++read;
        blank = blank_line(line);
    }
    for (; read > 0; --read) Back_One_Line();
    return blank;
}

// Items of a formatted read are collected here and read from records of the data file,
// per_record items a record (all in one when 0), every record counted in the line
// count: a record that cannot be read, a record beyond width columns (when given) and a
// real that is not a number, infinite or too large stop the run at its line.
struct Items {
    std::vector<rt::InItem> v;
    void real(float& x) { v.push_back({rt::InItem::Kind::real4, &x}); }
    void integer(int& x) { v.push_back({rt::InItem::Kind::integer, &x}); }
    void text(std::string& x) { v.push_back({rt::InItem::Kind::text, &x}); }
    void read_or_stop(std::string_view fmt, std::size_t per_record = 0, std::size_t width = 0) {
        const std::size_t per = per_record > 0 ? per_record : std::max<std::size_t>(v.size(), 1);
        std::string line;
        for (std::size_t at = 0; at < std::max<std::size_t>(v.size(), 1); at += per) {
            const std::size_t here = std::min(per, v.size() - at);  // the last record is short; a full one would read past the values
            if (!Next_Line(line)) Stop_Data(Bad_File);
            check_record(line, width);
            const std::span<const rt::InItem> record(v.data() + at, here);
            if (!rt::read_items_from_record(line, fmt, record).ok()) Stop_Data(Bad_File);
            for (const rt::InItem& item : record)
                if (item.kind == rt::InItem::Kind::real4)
                    Check_Data("data", odx::Check_Pattern_Value(*static_cast<const float*>(item.p)));
        }
    }
};

// Free-format values from the next lines of the data file, as many lines as they take
// (at most one a value), each line counted.
template <class... A>
void free_values(A&... a) {
    std::string text, line;
    for (std::size_t k = 0; k < sizeof...(A); ++k) {
        if (!Next_Line(line)) break;
        text += line + " ";
        if (rt::read_list_from(text, a...).ok()) return;
    }
    Stop_Data(Bad_File);
}

// Whether a range runs from start to end by step: up, or down with a negative step (a
// scan that runs down). A zero step, a step against the range or a value that is no
// number gives no point count.
bool step_range(float start, float step, float end) {
    return step > 0.0f ? end >= start : step < 0.0f && end <= start;
}

// Grid x values and the point count of a Thmin, Step, Thmax header. A Step of 0 divides
// by zero in the count; a Step against the range gives a count below 1, a pattern without
// points that would be read as good.
int grid_count(const Pattern_Record& p, float add) {
    if (!step_range(p.Thmin, p.Step, p.Thmax)) Stop_Data(Bad_File);
    return Grid_Point_Count(p.Thmin, p.Step, p.Thmax, add);
}

void read_range_line(int n, std::string_view line) {
    Pattern_Record& p = pattern(n);
    if (!rt::read_list_from(line, p.Thmin, p.Step, p.Thmax).ok()) Stop_Data(Bad_File);
}

// Thmin, Step, Thmax read free-format from the next lines.
void read_range(int n) {
    Pattern_Record& p = pattern(n);
    free_values(p.Thmin, p.Step, p.Thmax);
}

void set_grid(int n, int npts) {
    const Pattern_Record& p = pattern(n);
    for (int i = 1; i <= npts; ++i) x_at(i, n) = p.Thmin + static_cast<float>(i - 1) * p.Step;
}

// Intensities floored at 1, counter numbers of 0 taken as 1, variance y * scale / counters.
void counter_rule(int n) {
    Observed_Pattern& o = observed(n);
    for (int i = 1; i <= o.NPTS; ++i) {
        if (y_at(i, n) <= Eps) y_at(i, n) = 1.0f;
        if (iww_at(i, n) == 0) iww_at(i, n) = 1;  // a zero count would divide by zero and store an infinite variance
        var_at(i, n) = y_at(i, n) * o.Variance_Scale / static_cast<float>(iww_at(i, n));
    }
    set_grid(n, o.NPTS);
}

// Mean of VAR / max(Y, floor); with floor 0, VAR / Y, where an intensity of 0 is taken
// as 0.001 (the first point of format 4 has no floor of its own: VAR / 0 would make
// Variance_Scale infinite or NaN).
float mean_ratio(int n, float floor) {
    const int npts = observed(n).NPTS;
    double sum = 0.0;
    for (int i = 1; i <= npts; ++i) {
        const float y = floor > 0.0f ? std::max(y_at(i, n), floor) : y_at(i, n) != 0.0f ? y_at(i, n) : 0.001f;
        sum += var_at(i, n) / y;
    }
    return npts > 0 ? static_cast<float>(sum / npts) : 1.0f;
}

void tsamp(int n, std::string_view line) {
    float t = 0.0f;
    if (Tsamp_Value(line, t)) observed(n).Tsample = t;
}

// Ten pairs (counters, counts) a record of width columns.
void read_counter_pairs(int n, int first, int count, std::string_view fmt, std::size_t width) {
    Items it;
    for (int i = first; i < first + count; ++i) {
        it.integer(iww_at(i, n));
        it.real(y_at(i, n));
    }
    it.read_or_stop(fmt, 20, width);
}

}  // namespace

void Read_Counter_Pairs(int n) {
    Observed_Pattern& o = observed(n);
    read_range(n);
    o.NPTS = grid_count(pattern(n), 1.5f);
    Check_Point_Limit(o.NPTS);
    read_counter_pairs(n, 1, o.NPTS, "(10(i2,f6.0))", 80);
    counter_rule(n);
}

void Read_Detector_400(int n) {
    Pattern_Record& p = pattern(n);
    Observed_Pattern& o = observed(n);
    Listing("  -> Parameters from *.dat file:");
    const std::string date = line_or_stop().substr(0, 80);
    Listing("");
    Listing("=> Date of experiment: " + odx::ftext::trimmed(date));
    const std::string title = line_or_stop().substr(0, 80);
    int io = 0, numor = 0;
    free_values(io, numor);
    o.Numor = numor;
    Bank_Number = 1;
    o.Tsample = static_cast<float>(numor);
    if (Run_Flags.Rpa >= 1) Write_Summary_Record(n);
    rt::write(Summary_Unit, "(a,i6,f8.2)", " -> Numor & Tsample: ", o.Numor, o.Tsample);
    const std::string text1 = line_or_stop().substr(0, 80), text2 = line_or_stop().substr(0, 80);
    rt::write(Listing_Unit, "(a,i7,2a)", " => Numor: ", o.Numor, " Title of experiment: ", odx::ftext::trimmed(title));
    Listing("           " + odx::ftext::trimmed(text1));
    rt::write(Listing_Unit, "(3a,i5)", "           ", odx::ftext::pad(text2, 80), "IO: ", io);
    Check_Point_Limit(400);  // 400 cells beyond a smaller point capacity would be stored past the columns
    float start = 0.0f;
    for (int k = 0; k < 40; ++k) {
        Items it;
        float angle = 0.0f;
        it.real(k == 0 ? start : angle);
        for (int j = 1; j <= 10; ++j) it.real(y_at(10 * k + j, n));
        it.read_or_stop("(f7.3,10f6.0)");
    }
    y_at(1, n) = y_at(2, n);
    y_at(400, n) = y_at(399, n);
    p.Thmin = 2.0f * start;
    p.Step = 0.2f;
    o.NPTS = 400;
    p.Thmax = p.Thmin + 79.8f;
    for (int i = 1; i <= 400; ++i) var_at(i, n) = y_at(i, n);
    set_grid(n, 400);
}

void Read_Multiset_Numor(int n) {
    Pattern_Record& p = pattern(n);
    Observed_Pattern& o = observed(n);
    int nset = 0;
    {
        Items it;
        it.integer(nset);
        it.read_or_stop("(i5)");
    }
    Listing("  -> Parameters from *.dat file:");
    rt::write(Listing_Unit, "(a,i5)", "     Nset:", nset);
    std::string t1, t2, t3;
    {
        Items it;
        it.text(t1), it.text(t2), it.text(t3);
        it.read_or_stop("(1x,a18,a10,a)");
    }
    rt::write(Listing_Unit, "(1x,a18,1x,a10,1x,a72)", t1, t2, t3);
    int number = 0, numor = 0;
    free_values(number, numor);
    o.Numor = numor;
    std::vector<float> h(12, 0.0f);
    {
        Items it;
        for (float& v : h) it.real(v);
        it.read_or_stop("(f13.0,f9.0,1x,10(f8.3,1x))");
    }
    rt::write(Listing_Unit, "(2i8)", number, numor);
    rt::write(Listing_Unit, "(f13.0,f9.0,1x,10(f8.3,1x))", h);
    p.Thmin = h[2];
    p.Step = h[8];
    o.Tsample = h[11];
    std::string text;
    {
        Items it;
        it.integer(o.NPTS);
        it.text(text);
        it.read_or_stop("(i4,a)");
    }
    rt::write(Listing_Unit, "(i4,1x,a)", o.NPTS, text);
    rt::write(Listing_Unit, "(a,i6,f8.4)", " -> Numor & Tsample: ", o.Numor, o.Tsample);
    if (Run_Flags.Rpa >= 1)
        rt::write(Archive_Unit, "(a,i8,i4,f12.2,7f8.3,a)", "DATT ", o.Numor, 1, o.Tsample, h[9], h[10], h[3], h[4],
                  h[5], h[6], h[7], text);
    rt::write(Summary_Unit, "(a,i6,f8.2)", " => Numor & Tsample: ", o.Numor, o.Tsample);
    // A count below 1 reads no point: a pattern without points would be read as good.
    if (o.NPTS < 1) Stop_Data(Bad_File);
    Check_Point_Limit(o.NPTS);
    // Whole lines of ten pairs: the nearest integer of NPTS/10 would leave the last 1 to 4
    // points of a partly filled line unread and take Bank_Number from that data line.
    const int lines = (o.NPTS + 9) / 10;
    rt::write(Listing_Unit, "(a,i5,/)", " => Number of data lines: ", lines);
    p.Thmax = static_cast<float>(o.NPTS - 1) * p.Step + p.Thmin;
    read_counter_pairs(n, 1, o.NPTS, "(10(i2,f8.0))", 100);
    {
        Items it;
        it.integer(Bank_Number);
        it.read_or_stop("(i10)");
    }
    counter_rule(n);
}

void Read_Intensity_Sigma_Lines(int n) {
    Observed_Pattern& o = observed(n);
    std::string line;
    do line = line_or_stop();
    while (Starts(Trim(line), "!"));
    read_range_line(n, line);
    o.NPTS = grid_count(pattern(n), 1.5f);
    Check_Point_Limit(o.NPTS);
    std::vector<float> s(static_cast<std::size_t>(o.NPTS) + 1, 0.0f);
    for (int first = 1; first <= o.NPTS; first += 10) {
        const int count = std::min(10, o.NPTS - first + 1);  // the last line is short; a full one would read past the points
        Items a, b;
        for (int i = first; i < first + count; ++i) a.real(y_at(i, n)), b.real(s[static_cast<std::size_t>(i)]);
        a.read_or_stop("(10f8.0)", 10, 80);
        b.read_or_stop("(10f8.1)", 10, 80);
    }
    // NPTS/10 + 1 pairs: a count that fills its last pair is followed by one more pair,
    // whose values are not points.
    if (o.NPTS % 10 == 0) {
        std::array<float, 10> extra_y{}, extra_s{};
        Items a, b;
        for (std::size_t i = 0; i < 10; ++i) a.real(extra_y[i]), b.real(extra_s[i]);
        a.read_or_stop("(10f8.0)", 10, 80);
        b.read_or_stop("(10f8.1)", 10, 80);
    }
    var_at(1, n) = s[1] * s[1];
    for (int i = 2; i <= o.NPTS; ++i) {
        float& sd = s[static_cast<std::size_t>(i)];
        if (sd < Eps) sd = 1.0f;
        if (y_at(i, n) < Eps) y_at(i, n) = y_at(i - 1, n);
        var_at(i, n) = sd * sd;
    }
    set_grid(n, o.NPTS);
    o.Variance_Scale = mean_ratio(n, 0.0f);
}

void Read_Dead_Time_Sets(int n) {
    Pattern_Record& p = pattern(n);
    Observed_Pattern& o = observed(n);
    std::string code, title;
    {
        Items it;
        it.text(code), it.text(title);
        it.read_or_stop("(a5,a56)");
    }
    Listing(" " + odx::ftext::trimmed(title));
    int nset = 0;
    float monitor = 0.0f, third = 0.0f;
    {
        Items it;
        it.integer(nset), it.real(monitor), it.real(third);
        it.read_or_stop("(i8,f8.0,f10.0)");
    }
    const bool counts_first = code == "OCT85" || code == "FEB86";
    if (!counts_first && code != "AUG86") {
        // No layout for the counts: the points would stay unset and be read as good.
        Listing("     When was this data taken. OCT85,FEB86 or AUG86 ?");
        Stop_Data(Bad_File);
    }
    // No set: a pattern without points would be read as good.
    if (nset < 1) Stop_Data(Bad_File);
    constexpr float tau = 2.4621e-6f;
    int total = 0;
    for (int set = 1; set <= nset; ++set) {
        float start = 0, step = 0, end = 0, time = 0, mb = 0, cb = 0;
        {
            Items it;
            for (float* v : {&start, &step, &end, &time, &mb, &cb}) it.real(*v);
            it.read_or_stop("(6f8.0)");
        }
        // A step of 0 divides by zero in the count of the set; a step against its range
        // gives a negative count that would store the next sets before the first point. A
        // counting time of 0 divides the counts by zero: infinite or NaN intensities.
        if (!step_range(start, step, end) || time == 0.0f) Stop_Data(Bad_File);
        // The sets continue one grid from the first set's start and step: a set that runs
        // the other way would be laid out at angles it was not counted at.
        if (set > 1 && (step > 0.0f) != (p.Step > 0.0f)) Stop_Data(Bad_File);
        const int points = Grid_Point_Count(start, step, end, 1.5f);
        if (set == 1) p.Thmin = start, p.Step = step;
        p.Thmax = end;
        constexpr int most = std::numeric_limits<int>::max();
        Check_Point_Limit(points > most - total ? most : total + points);
        for (int k = 1; k <= points; ++k) {
            float c = 0.0f, m = 0.0f;
            Items it;
            if (counts_first) {
                it.real(c), it.real(m);
                it.read_or_stop("(24x,f7.0,1x,f7.0)");
            } else {
                it.real(m), it.real(c);
                it.read_or_stop("(51x,f10.0,1x,f10.0)");
            }
            const int i = total + k;
            const float r = c / time, d = 1.0f - r * tau;
            float yv = monitor * (r / d - cb) / (m - mb);
            if (std::fabs(yv) < 0.01f) yv = 1.0f;
            y_at(i, n) = yv;
            const float q = d * time * (m - mb) / monitor;
            var_at(i, n) = c / (q * q);
        }
        total += points;
    }
    o.NPTS = total;
    set_grid(n, o.NPTS);
    double sum = 0.0;
    for (int i = 1; i <= total; ++i) sum += var_at(i, n) / y_at(i, n);
    o.Variance_Scale = total > 0 ? static_cast<float>(sum / total) : 1.0f;
}

void Read_Headed_Monitors(int n) {
    Pattern_Record& p = pattern(n);
    Observed_Pattern& o = observed(n);
    Listing(" -> Heading of input data:");
    Listing("");
    for (int k = 0; k < 3; ++k) Listing("   -> " + odx::ftext::trimmed(line_or_stop()));
    for (;;) {
        const std::string line = line_or_stop();
        if (!Starts(Trim(line), "!")) {
            Back_One_Line();
            break;
        }
        Listing("   -> " + odx::ftext::trimmed(line));
    }
    float treg = 0.0f, cnorm = 0.0f, mon = 0.0f;
    int flag = 0;
    if (!List_Read(o.NPTS, o.Tsample, treg, flag, cnorm, mon)) Stop_Data(Bad_File);
    rt::write(Listing_Unit, "(a,i5,a,2f8.2)", "   -> NPTS: ", o.NPTS, " Temperature (Sample & Regul): ", o.Tsample,
              treg);
    if (!List_Read(p.Thmin, p.Step, p.Thmax)) Stop_Data(Bad_File);
    rt::write(Listing_Unit, "(a,3f12.5,2f12.1)", "   -> THMIN,STEP,THMAX,MONITs: ", p.Thmin, p.Step, p.Thmax, cnorm,
              mon);
    // A count below 0 would size the blocks below past the column; a count of 0 reads a
    // pattern without points as good.
    if (o.NPTS < 1) Stop_Data(Bad_File);
    Check_Point_Limit(o.NPTS);
    const std::size_t npts = static_cast<std::size_t>(o.NPTS);
    // A count or deviation that is no number is refused at its own line.
    auto read_block = [&](std::span<float> values) {
        const int start = Data_Line_Count;
        if (!List_Read(values)) Stop_Data(Bad_File);
        for (std::size_t i = 0; i < values.size(); ++i)
            if (!Valid_Value(values[i]))
                Refuse_Data("data", odx::Pattern_Data_Fault::value, List_Value_Line(start, static_cast<int>(i) + 1));
    };
    std::span<float> y = Y.column(n - 1).subspan(0, npts);
    read_block(y);
    if (flag != 0) {
        Listing("   -> Standard deviations of Yi read from file");
        std::span<float> s = VAR.column(n - 1).subspan(0, npts);
        read_block(s);
        for (int i = 1; i <= o.NPTS; ++i) {
            if (y_at(i, n) < 1.0e-4f) y_at(i, n) = 1.0e-4f;
            const float v = var_at(i, n) * var_at(i, n);
            var_at(i, n) = v < 1.0e-6f ? 1.0f : v;
        }
        o.Variance_Scale = mean_ratio(n, 0.0f);
    } else {
        float f = 1.0f;
        if (cnorm > 1.0f && mon > 1.0f) {
            f = cnorm / mon;
            Listing("   -> Standard deviations of Yi assumed SQRT(Yi*Cnorm/Monitor)");
        } else {
            Listing("   -> Standard deviations of Yi assumed SQRT(Yi)");
        }
        Listing("");
        o.Variance_Scale = f;
        for (int i = 1; i <= o.NPTS; ++i) var_at(i, n) = f * y_at(i, n);
    }
    set_grid(n, o.NPTS);
}

void Read_Headed_Counters(int n) {
    Pattern_Record& p = pattern(n);
    Observed_Pattern& o = observed(n);
    Listing(" -> Heading of input data:");
    Listing("");
    const std::string title = line_or_stop();
    tsamp(n, title);
    Listing("   ->   Title: " + odx::ftext::trimmed(title));
    Listing("");
    float m1 = 0.0f, m2 = 0.0f;
    {
        Items a, b, c;
        a.real(p.Step);
        a.read_or_stop("(16x,f8.3)");
        rt::write(Listing_Unit, "(a,f6.3)", "   ->    Step: ", p.Step);
        b.real(p.Thmin);
        b.read_or_stop("(f8.3)");
        rt::write(Listing_Unit, "(a,f8.3)", "   ->   Thmin: ", p.Thmin);
        c.real(m1), c.real(m2);
        c.read_or_stop("(2f8.0)");
    }
    // A Step of 0 gives no count of lines (18 / Step) and puts every point on Thmin, where
    // the point of an angle, (x - Thmin) / Step, divides by zero.
    if (p.Step == 0.0f) Stop_Data(Bad_File);
    if (m2 < 1.0f) {
        o.Variance_Scale = 1.0f;
        m2 = m1;
    } else {
        o.Variance_Scale = m1 / m2;
    }
    rt::write(Listing_Unit, "(a,2f8.0)", "   -> Monitors: ", m1, m2);
    const int max_lines = static_cast<int>(std::lround(18.0f / p.Step));
    int lines = 0;
    std::string line;
    for (; lines < max_lines; ++lines) {
        // The file ends with its -1000 line: a file that ends before it is cut.
        if (!Next_Line(line)) Stop_Data(Bad_File);
        check_record(line, 80);
        std::array<int, 10> c{};
        std::array<float, 10> v{};
        Items it;
        for (int j = 0; j < 10; ++j) it.integer(c[static_cast<std::size_t>(j)]), it.real(v[static_cast<std::size_t>(j)]);
        if (!rt::read_items_from_record(line, "(10(i2,f6.0))", it.v).ok()) Stop_Data(Bad_File);
        for (const float x : v) Check_Data("data", odx::Check_Pattern_Value(x));
        if (std::fabs(v[0] + 1000.0f) < 0.001f) break;
        Check_Point_Limit(10 * lines + 10);  // the line's points would be stored past the columns
        for (int j = 0; j < 10; ++j) {
            iww_at(10 * lines + j + 1, n) = c[static_cast<std::size_t>(j)];
            y_at(10 * lines + j + 1, n) = v[static_cast<std::size_t>(j)];
        }
    }
    o.NPTS = 10 * lines - 10;
    // The -1000 line first or second (or a negative Step: no line read) leaves a count
    // below 1: a pattern without points would be read as good.
    if (o.NPTS < 1) Stop_Data(Bad_File);
    p.Thmax = static_cast<float>(o.NPTS - 1) * p.Step + p.Thmin;
    counter_rule(n);
}

void Read_X_Y_Sigma_Triples(int n) {
    Pattern_Record& p = pattern(n);
    Observed_Pattern& o = observed(n);
    int npts = 0;
    std::string title;
    {
        Items it;
        it.integer(npts), it.real(o.Tsample), it.text(title);
        it.read_or_stop("(i5,1x,f5.0,1x,a72)");
    }
    // The step is taken from the first two points: with fewer, from a point never read.
    if (npts < 2) Stop_Data(Bad_File);
    Check_Point_Limit(npts);
    o.Constant_Step = 0;
    // The points the file reaches: the end of the file or blank lines to it end them; a
    // record that cannot be read, or blank lines before more data, is a damaged file.
    int got = 0;
    std::string line;
    while (got < npts && Next_Line(line)) {
        if (blank_line(line)) {
            if (!only_blank_lines_follow()) Refuse_Data("data", odx::Pattern_Data_Fault::cut_record);
            break;
        }
        check_record(line, 5 * 22);
        std::array<float, 15> t{};
        Items it;
        const int here = std::min(5, npts - got);  // the last line is short; reading five would write past the points
        for (int k = 0; k < 3 * here; ++k) it.real(t[static_cast<std::size_t>(k)]);
        if (!rt::read_items_from_record(line, "(5(f7.2,1x,f8.1,1x,f5.1))", it.v).ok())
            Refuse_Data("data", odx::Pattern_Data_Fault::cut_record);
        for (const float v : t) Check_Data("data", odx::Check_Pattern_Value(v));
        for (int k = 0; k < here; ++k) {
            ++got;
            x_at(got, n) = t[static_cast<std::size_t>(3 * k)];
            // A repeated x is read as it stands; one that goes back is no pattern, the
            // profile code walks the points in order.
            if (got > 1 && !(x_at(got, n) >= x_at(got - 1, n)))
                Stop_Reading(rt::format_whole("(a,i8)", " Error reading a profile DATA file: x not increasing at line",
                                              Data_Line_Count));
            y_at(got, n) = t[static_cast<std::size_t>(3 * k + 1)];
            const float s = t[static_cast<std::size_t>(3 * k + 2)];
            var_at(got, n) = s * s / 2.0f;
        }
    }
    if (got < 2) Stop_Data(Bad_File);  // Step from a point never read, as above
    o.NPTS = got;
    p.Thmin = x_at(1, n);
    p.Step = x_at(2, n) - x_at(1, n);
    p.Thmax = x_at(got, n);
    o.Variance_Scale = mean_ratio(n, 0.001f);
}

void Read_Two_Blocks(int n) {
    Observed_Pattern& o = observed(n);
    Listing(" -> Heading of input data:");
    Listing("");
    const std::string t1 = line_or_stop();
    tsamp(n, t1);
    Listing("   -> " + odx::ftext::trimmed(t1));
    Listing("   -> " + odx::ftext::trimmed(line_or_stop()));
    Listing("");
    read_range(n);
    o.NPTS = grid_count(pattern(n), 1.005f);
    if (o.NPTS < 20) Stop_Data(Bad_File);
    Check_Point_Limit(o.NPTS);
    {
        Items it;
        for (int i = 1; i <= o.NPTS; ++i) it.real(y_at(i, n));
        it.read_or_stop("(10f8.0)", 10, 80);
    }
    // Standard deviations as far as the file goes; points without one keep VAR = Y.
    int got = 0;
    std::string line;
    while (got < o.NPTS && Next_Line(line)) {
        if (blank_line(line)) {
            if (!only_blank_lines_follow()) Refuse_Data("data", odx::Pattern_Data_Fault::cut_record);
            break;
        }
        std::array<float, 10> s{};
        Items it;
        const int here = std::min(10, o.NPTS - got);  // the last line is short; reading ten would write past the points
        check_record(line, 80);
        for (int k = 0; k < here; ++k) it.real(s[static_cast<std::size_t>(k)]);
        if (!rt::read_items_from_record(line, "(10f8.0)", it.v).ok()) Stop_Data(Bad_File);
        for (const float v : s) Check_Data("data", odx::Check_Pattern_Value(v));
        for (int k = 0; k < here; ++k) var_at(got + k + 1, n) = s[static_cast<std::size_t>(k)] * s[static_cast<std::size_t>(k)];
        got += here;
    }
    for (int i = got + 1; i <= o.NPTS; ++i) var_at(i, n) = std::max(y_at(i, n), 1.0f);
    for (int i = 1; i <= o.NPTS; ++i) iww_at(i, n) = 1;
    set_grid(n, o.NPTS);
    o.Variance_Scale = mean_ratio(n, 0.001f);
}

void Read_Variable_Time(int n) {
    Pattern_Record& p = pattern(n);
    Observed_Pattern& o = observed(n);
    Listing(" -> Heading of input data:");
    Listing("");
    for (int k = 0; k < 4; ++k) {
        const std::string t = line_or_stop();
        if (k == 0) tsamp(n, t);
        Listing("   -> " + odx::ftext::trimmed(t));
    }
    read_range(n);
    o.NPTS = grid_count(p, 1.5f);
    rt::write(Listing_Unit, "(a,3f10.4,i8)", "   -> THMIN,STEP,THMAX, NPTS: ", p.Thmin, p.Step, p.Thmax, o.NPTS);
    Check_Point_Limit(o.NPTS);
    {
        Items it;
        for (int i = 1; i <= o.NPTS; ++i) it.real(bk_at(i, n)), it.real(y_at(i, n));
        it.read_or_stop("(5(f6.0,f10.0))", 10, 80);
    }
    double sum = 0.0;
    for (int i = 1; i <= o.NPTS; ++i) {
        if (bk_at(i, n) < 1.0e-6f) Stop_Data(" Zero time in *.DAT");
        sum += bk_at(i, n);
    }
    const float mean = static_cast<float>(sum / o.NPTS);
    for (int i = 1; i <= o.NPTS; ++i) {
        y_at(i, n) = mean * y_at(i, n) / bk_at(i, n);
        var_at(i, n) = y_at(i, n);
        bk_at(i, n) = 0.0f;
    }
    set_grid(n, o.NPTS);
    rt::write(Listing_Unit, "(2a,f10.4)", " => Variable time data collection,", " Normalizing Time: ", mean);
}

}  // namespace korvane::data
