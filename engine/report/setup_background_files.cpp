/*
 * Fills the background column of a pattern in BK, either from a file or from a spline through the
 * background nodes, and adds scaled extra profiles on top. The extra profiles are kept in one flat
 * table shared by the patterns, which Read_Additional_Backgrounds must load before
 * Add_Additional_Backgrounds can use it. Since the adding step accumulates into BK, the base
 * background has to be there first. Patterns, profiles and points are numbered from 1 in calls and
 * from 0 in storage. A separate check stops runs whose Fourier filtering would need too many
 * points.
 */
#include "report/setup_background_files.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "data/observed_data.h"
#include "files/run_files.h"
#include "math/cubic_splines.h"
#include "math/vector_utilities.h"
#include "report/setup_listing.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/dimensions.h"
#include "state/pattern_point_arrays.h"
#include "state/run_log.h"
#include "report/report_lines.h"
#include "state/setup_state.h"

namespace korvane {
namespace {

// A blank line becomes an empty string, which callers test for. Only spaces are stripped, not
// tabs.
std::string left_adjusted(const std::string& s) {
    const auto k = s.find_first_not_of(' ');
    return k == std::string::npos ? std::string() : s.substr(k);
}

// Points of pattern n the background column can hold.
int points_of(int n) {
    // Without an allocated BK the result is 0, so loops over the points do nothing.
    const int npts = Observed_Patterns[static_cast<std::size_t>(n - 1)].NPTS;
    const int rows = BK.allocated ? BK.n1 : 0;
    return std::max(0, std::min(npts, rows));  // more points than BK holds would write past its rows
}

// Points vary fastest, then profiles, then patterns. With 2 columns of 1000 points, n = 2, k = 1,
// i = 5 gives (1*2 + 0)*1000 + 4 = 2004. The layout depends on the current table sizes, so
// changing them makes stored values unreachable at their old places. No bounds are checked here.
std::size_t profile_index(int n, int k, int i) {
    return (static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(Additional_Background_Columns) +
            static_cast<std::size_t>(k - 1)) * static_cast<std::size_t>(Additional_Background_Points) +
           static_cast<std::size_t>(i - 1);
}

// Reads count free-format numbers from the unit, across lines; false when the file ends
// or a value cannot be read first.
bool read_values(int unit, std::vector<float>& v, int count) {
    // The old content is dropped first, so on failure v holds just the numbers read so far. A
    // count of 0 succeeds without reading a line.
    v.clear();
    std::string line;
    while (static_cast<int>(v.size()) < count) {
        if (!rt::read_record(unit, line).ok()) return false;
        std::string text = line;
        // Commas count as blanks, so "1.5,2.5" gives two numbers.
        for (char& c : text)
            if (c == ',') c = ' ';
        std::size_t at = 0;
        // Numbers beyond count on the last line are dropped: asking for 5 from lines of 3 reads
        // two lines and ignores the sixth number. A blank line ends this loop at once and the next
        // line is read.
        while (static_cast<int>(v.size()) < count) {
            const auto b = text.find_first_not_of(' ', at);
            if (b == std::string::npos) break;
            auto e = text.find(' ', b);
            if (e == std::string::npos) e = text.size();
            float x = 0.0f;
            if (!rt::read_list_from(text.substr(b, e - b), x).ok()) return false;
            v.push_back(x);
            at = e;
        }
    }
    return true;
}

}  // namespace

// Outside the table the background is 0, so callers need no range test. k and i are checked one by
// one because a wrong one could still give an index inside the table, but in another profile or
// pattern.
float Additional_Background(int n, int k, int i) {
    if (Additional_Background_Profiles.empty() || k < 1 || k > Additional_Background_Columns || i < 1 ||
        i > Additional_Background_Points || n < 1)
        return 0.0f;
    const std::size_t at = profile_index(n, k, i);
    return at < Additional_Background_Profiles.size() ? Additional_Background_Profiles[at] : 0.0f;
}

void Read_Background_File(int n) {
    const Observed_Pattern& o = Observed_Patterns[static_cast<std::size_t>(n - 1)];
    Open_Run_File(12, n, 0);
    // Open_Run_File reports failure through the global error flag, so it is tested before the unit
    // is read.
    if (Engine_Error_Flag) {
        Stop_Warning(Engine_Error_Text, 1);
        return;
    }
    const int u = Background_File_Unit;
    const int npts = points_of(n);
    const auto col = static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(BK.n1);
    std::string title;
    // The first record is a title; it must be consumed here or it would be read as data.
    if (!rt::read_record(u, title).ok()) {
        rt::close(u);
        Stop_Warning(" End of file *.BAC ", 1);
        return;
    }
    if (o.Constant_Step == 1) {
        std::vector<float> v;
        // With a constant step the file holds heights alone. They go to a local vector first, so a
        // file that ends early leaves BK as it was.
        if (!read_values(u, v, npts)) {
            rt::close(u);
            Stop_Warning(" End of file *.BAC ", 1);
            return;
        }
        for (int i = 0; i < npts; ++i) BK.data[col + static_cast<std::size_t>(i)] = v[static_cast<std::size_t>(i)];
    } else {
        std::string line;
        int k = 0;
        // One line per point, up to the points the pattern has.
        while (k < npts && rt::read_record(u, line).ok()) {
            const std::string text = left_adjusted(line);
            // Lines starting with '!' are comments and do not advance k, so they cost no point.
            if (!text.empty() && text[0] == '!') continue;  // an empty line has no text[0] to read
            float x = 0.0f, b = 0.0f;
            // Both numbers must be readable, but heights are stored in file order and x is not
            // compared with the pattern's abscissae.
            if (!rt::read_list_from(text, x, b).ok()) break;
            BK.data[col + static_cast<std::size_t>(k)] = b;
            ++k;
        }
    }
    rt::close(u);
}

// With fewer than 3 nodes or no points BK is left untouched.
void Spline_Background(int n) {
    const Pattern_Record& p = Pattern_Records[static_cast<std::size_t>(n - 1)];
    const Observed_Pattern& o = Observed_Patterns[static_cast<std::size_t>(n - 1)];
    const int nba = std::min(p.Nba, Max_Background_Points);  // Nba past Max_Background_Points would read past the background slots
    const int npts = points_of(n);
    if (nba < 3 || npts < 1) return;
    // One slot more than the nodes, for the closing node that may be added at Thmax.
    std::vector<float> x(static_cast<std::size_t>(nba) + 1), h(static_cast<std::size_t>(nba) + 1);
    for (int k = 0; k < nba; ++k) {
        x[static_cast<std::size_t>(k)] = p.Background_Position[static_cast<std::size_t>(k)];
        h[static_cast<std::size_t>(k)] = p.Global_Parameters[static_cast<std::size_t>(Global_First_Background - 1 + k)];
    }
    const auto col = static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(BK.n1);
    const std::span<const float> abscissae = TXV.column(n - 1).subspan(0, static_cast<std::size_t>(npts));
    // Points before the first node take its height.
    int b = 1;
    if (p.Thmin < x[0]) {
        b = o.Constant_Step == 1 ? odx::Point_Of_Abscissa(x[0], p.Thmin, p.Step, npts)
                                 : odx::Point_Of_Abscissa(abscissae, npts, x[0]);
        b = std::clamp(b, 1, npts);  // a point outside 1..npts would read past the pattern points
        // Point b itself is written again by the spline loop, which starts at b, so there the
        // spline value stands.
        for (int i = 1; i <= b; ++i) BK.data[col + static_cast<std::size_t>(i - 1)] = h[0];
    }
    // A node at Thmax with the last height closes the spline.
    int m = nba;
    // For 5 nodes ending below Thmax, the copy goes to index 5 and m becomes 6. Without it, the
    // points past the last node would lie outside the spline's range.
    if (p.Thmax > x[static_cast<std::size_t>(nba - 1)]) {
        x[static_cast<std::size_t>(m)] = p.Thmax;
        h[static_cast<std::size_t>(m)] = h[static_cast<std::size_t>(nba - 1)];
        ++m;
    }
    std::vector<float> y2(static_cast<std::size_t>(m));
    odx::Spline_Second_Derivatives_Ends(x, h, m, 9.9e32f, 9.9e32f, y2);  // natural ends
    for (int i = b; i <= npts; ++i)
        odx::Spline_Evaluate(x, h, y2, m, abscissae[static_cast<std::size_t>(i - 1)], BK.data[col + static_cast<std::size_t>(i - 1)]);
}

void Read_Additional_Backgrounds(int n) {
    const Pattern_Record& p = Pattern_Records[static_cast<std::size_t>(n - 1)];
    // Only MORE values 2 and 3 ask for extra profiles, and a pattern of integrated intensities has
    // no use for them.
    if (p.Integrated_Intensities || (p.MORE != 2 && p.MORE != 3)) return;
    // Sized once for the largest pattern and profile count of the run; storage left by a
    // run with fewer points, profiles or patterns is sized again.
    int points = 0, columns = 0;
    // Sizing over the whole run keeps a later pattern from resizing the table and wiping the
    // profiles of an earlier one. Two patterns of 3000 and 5000 points with 1 and 2 profiles need
    // 5000 * 2 * 2 = 20000 values.
    for (int q = 1; q <= Run_Flags.NPATT; ++q) {
        points = std::max(points, Observed_Patterns[static_cast<std::size_t>(q - 1)].NPTS);
        columns = std::max(columns, Pattern_Records[static_cast<std::size_t>(q - 1)].Additional_Background_Count);
    }
    columns = std::min(columns, Max_Additional_Backgrounds);  // more columns than Max_Additional_Backgrounds would write past the extra backgrounds
    const std::size_t needed = static_cast<std::size_t>(points) * static_cast<std::size_t>(columns) *
                               static_cast<std::size_t>(std::max(Run_Flags.NPATT, 1));
    if (Additional_Background_Profiles.empty() || points > Additional_Background_Points ||
        columns > Additional_Background_Columns || needed > Additional_Background_Profiles.size()) {
        Additional_Background_Points = points;
        Additional_Background_Columns = columns;
        // This clears the table for all patterns, not just for n.
        Additional_Background_Profiles.assign(needed, 0.0f);
    }
    if (n > std::max(Run_Flags.NPATT, 1)) return;
    const int count = std::min({p.Additional_Background_Count, Max_Additional_Backgrounds, Additional_Background_Columns});  // a count past the tables would write past the extra backgrounds
    const int npts = std::min(Observed_Patterns[static_cast<std::size_t>(n - 1)].NPTS, Additional_Background_Points);  // more points than the table holds would write past it
    const int u = Additional_Background_Unit;
    std::vector<std::string> names;
    for (int k = 1; k <= count; ++k) {
        const std::string given = Trimmed_Text(left_adjusted(p.Additional_Background_Codes[static_cast<std::size_t>(k - 1)]));
        // A given code "bk" opens bk.bac. With a blank code, the second profile of a pattern whose
        // CODFIL is "run" opens run_2.bac.
        const std::string name = !given.empty() ? given + ".bac" : Trimmed_Text(CODFIL[n]) + "_" + rt::format("(i1)", k) + ".bac";
        names.push_back(name);
        if (!rt::open_read(u, name).ok()) {
            Write_Message(" Error opening the file: " + name);
            Stop_Warning(" Error opening additional background file: " + name, 1);
            // A file that fails ends the call, so later profiles are not read and the listing
            // block below is skipped.
            return;
        }
        std::string line;
        if (p.Ins == 10) {
            // This layout has six lines ahead of the data and then one value per record, so a bad
            // record affects one point and reading goes on.
            for (int h = 0; h < 6; ++h) rt::read_record(u, line);
            for (int i = 1; i <= npts; ++i) {
                float v = 0.0f;
                if (rt::read_record(u, line).ok() && rt::read_list_from(line, v).ok()) {
                    Additional_Background_Profiles[profile_index(n, k, i)] = v;
                } else {
                    Write_Message(rt::format_whole("(a,i6)", " Read background has been nullified at point: ", i));
                }
            }
        } else {
            std::vector<float> v;
            // Here a title line comes first and the values may be spread freely over the lines. A
            // short or unreadable file stops the whole reading, before any of its values reach the
            // table.
            if (!rt::read_record(u, line).ok() || !read_values(u, v, npts)) {
                rt::close(u);
                Write_Message(" Error reading background profile in the file: " + name);
                Stop_Warning(" Error reading background profile in the file: " + name, 1);
                return;
            }
            for (int i = 1; i <= npts; ++i) Additional_Background_Profiles[profile_index(n, k, i)] = v[static_cast<std::size_t>(i - 1)];
        }
        rt::close(u);
    }
    // Global_First_Additional_Background counts from 1, while data() counts from 0.
    const int first = Global_First_Additional_Background - 1;
    rt::write(Out_Unit, "(/,a,i2)", " => Additional background profiles read : ", count);
    rt::write(Out_Unit, "(a)", "    Coefficients of the linear combination and codes : ");
    rt::write(Out_Unit, "(10f12.4)", std::span<const float>(p.Global_Parameters.data() + first, static_cast<std::size_t>(count)));
    rt::write(Out_Unit, "(10f12.4)", std::span<const float>(p.Global_Codes.data() + first, static_cast<std::size_t>(count)));
    rt::write(Out_Unit, "(a)", "");
    // Reaching this point means each of the count files was read, so names has an entry for each
    // k.
    for (int k = 1; k <= count; ++k)
        rt::write(Out_Unit, "(a,i1,a,a)", "    Background profile #", k, " read from file: ", names[static_cast<std::size_t>(k - 1)]);
    rt::write(Out_Unit, "(a)", " ");
}

// With BK = 100, coefficients 0.5 and 2 and profile values 10 and 3, the point becomes 100 + 5 + 6
// = 111. Calling this twice without refilling BK adds the profiles twice.
void Add_Additional_Backgrounds(int n) {
    const Pattern_Record& p = Pattern_Records[static_cast<std::size_t>(n - 1)];
    if (p.MORE != 2 && p.MORE != 3) return;
    const int npts = points_of(n);
    const auto col = static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(BK.n1);
    const int count = std::min(p.Additional_Background_Count, Additional_Background_Columns);  // a count past the columns would write past the extra backgrounds
    for (int i = 1; i <= npts; ++i)
        for (int k = 1; k <= count; ++k)
            BK.data[col + static_cast<std::size_t>(i - 1)] +=
                p.Global_Parameters[static_cast<std::size_t>(Global_First_Additional_Background - 2 + k)] *
                Additional_Background(n, k, i);
}

// Finds the smallest power of 2 that holds twice the points plus twice the window. For NPTS = 4000
// and a window of 100 the target is 8200, just over 8192, so m = 16384. A target that is itself a
// power of 2 is taken as it is.
void Check_Fourier_Filter_Size(int n) {
    const Pattern_Record& p = Pattern_Records[static_cast<std::size_t>(n - 1)];
    const int npts = Observed_Patterns[static_cast<std::size_t>(n - 1)].NPTS;
    // The sum is formed in long long, so doubling a large NPTS cannot overflow an int.
    const long long target = 2LL * npts + 2LL * std::lround(p.FWINDOW());
    long long m = 2;
    while (m < target) m *= 2;
    if (m <= MaxPOINT) return;
    Write_Message_Value(" Too many data points for Fourier filtering, NPTS= ", npts, 0.0f, 1);
    Write_Message_Value("                                          FWINDOW= ", 0, p.FWINDOW(), 2);
    Write_Message_Value(" Power of 2 higher than 2*(NPTS+FWINDOW)-> M(2^k)= ", static_cast<int>(m), 0.0f, 1);
    Write_Message_Value(" M(2^k) should be less than ", MaxPOINT, 0.0f, 1);
    Stop_Warning(" You should diminish your maximum 2Theta/TOF/En ! ", 1);
}

}  // namespace korvane
