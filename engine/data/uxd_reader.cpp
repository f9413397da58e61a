// Socabim UXD files: a keyword header, then a block of counts (one column) or of
// angle and counts (two columns), separated by blanks, a tab, ";" or ",".
#include <algorithm>
#include <string>
#include <vector>

#include "data/data_reading.h"
#include "runtime/format.h"
#include "state/dimensions.h"
#include "state/run_log.h"
#include "text/fixed_text.h"

namespace korvane {

namespace {

using namespace data;

constexpr const char* Bad_Uxd = " Error on Socabim UXD Intensity file, check your instr parameter!";

// The value after the first "=" of a header line, when that text is not blank.
template <class T>
void value_after_equals(std::string_view line, T& v) {
    const std::size_t at = line.find('=');
    if (at == std::string_view::npos) return;
    const std::string_view rest = line.substr(at + 1);
    if (Trim(rest).empty()) return;
    T read{};
    if (rt::read_list_from(rest, read).ok()) v = read;
}

std::vector<std::string_view> split_at(std::string_view s, char sep) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    for (;;) {
        const std::size_t next = s.find(sep, at);
        fields.push_back(s.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
        if (next == std::string_view::npos) return fields;
        at = next + 1;
    }
}

}  // namespace

void Read_UXD_Pattern(int n) {
    Pattern_Record& p = pattern(n);
    Observed_Pattern& o = observed(n);
    Listing("");
    Listing(" => Reading intensity in a UXD file, the heading of the file is written below:");
    Listing("");
    enum class Block { counts, two_theta_counts, two_theta_cps, cps };
    Block block = Block::counts;
    float step_time = 1.0f;
    int announced = 0, step_line = -1;  // _STEPCOUNT and the line of _STEPSIZE
    std::string line;
    for (;;) {
        if (!Next_Line(line)) Stop_Data(Bad_Uxd);
        const std::size_t ts = line.find("TSAMP");
        if (ts != std::string::npos) {
            float t = 0.0f;
            if (!rt::read_list_from(std::string_view(line).substr(ts + 5), t).ok()) Stop_Data(Bad_Uxd);
            o.Tsample = t;
        }
        Listing("    " + odx::ftext::trimmed(line));
        bool data_follow = true;
        if (Starts(line, "_COUNTS")) block = Block::counts;
        else if (Starts(line, "_CPS")) block = Block::cps;
        else if (Starts(line, "_2THETACOUNTS")) block = Block::two_theta_counts;
        else if (Starts(line, "_2THETACPS")) block = Block::two_theta_cps;
        else data_follow = false;
        if (data_follow) {
            if (line.find('=') != std::string::npos) {
                std::string skipped;
                if (!Next_Line(skipped)) Stop_Data(Bad_Uxd);
            }
            break;
        }
        if (Starts(line, "_2THETA") || Starts(line, "_START")) value_after_equals(line, p.Thmin);
        else if (Starts(line, "_STEPSIZE")) {
            value_after_equals(line, p.Step);
            step_line = Data_Line_Count;
        }
        else if (Starts(line, "_STEPTIME")) value_after_equals(line, step_time);
        else if (Starts(line, "_STEPCOUNT")) {
            value_after_equals(line, o.NPTS);
            if (o.NPTS > MaxPOINT) Check_Point_Limit(o.NPTS);
            announced = o.NPTS;
        }
    }
    const bool two_columns = block == Block::two_theta_counts || block == Block::two_theta_cps;

    if (!Next_Line(line)) Stop_Data(Bad_Uxd);
    char sep = 0;
    for (char c : {'\t', ';', ','})
        if (line.find(c) != std::string::npos) {
            sep = c;
            break;
        }
    Back_One_Line();

    const int capacity = Point_Capacity();
    int i = 0, lines = 0;
    while (Next_Line(line)) {
        // Control bytes are no counts: a binary or damaged file would be read as a pattern.
        Check_Data("UXD", odx::Check_Pattern_Text(line));
        std::vector<float> values;
        bool ok = true;
        if (sep == 0) {
            const int words = Count_Words(line);
            values.resize(static_cast<std::size_t>(words));
            ok = !Trim(line).empty() && rt::read_list_from(line, values).ok();
        } else {
            for (std::string_view f : split_at(line, sep)) {
                float v = 0.0f;
                if (!Trim(f).empty() && !rt::read_list_from(f, v).ok()) ok = false;
                values.push_back(v);
            }
        }
        // Blank lines are passed over: ending the block there would drop the counts after a
        // stray blank line without a word. The block ends at the next keyword or comment, or
        // at the first line that cannot be read (a file cut short of its _STEPCOUNT is told below).
        const std::string_view t = Trim(line);
        if (t.empty()) continue;
        if (t[0] == '_' || t[0] == ';') break;
        if (!ok || (two_columns && values.size() < 2)) break;
        // Values beyond the columns a line is read to would be lost, or read cut short.
        if (Line_Cut_With_Text()) Refuse_Data("UXD", odx::Pattern_Data_Fault::overrun);
        // A value that is no finite number would carry NaN or infinity into every sum of the
        // refinement.
        Check_Data("UXD", odx::Check_Pattern_Values(values));
        const std::size_t first = two_columns ? 1 : 0;
        const int count = static_cast<int>(values.size() - first);
        if (i + count > capacity) Check_Point_Limit(i + count);
        if (two_columns) x_at(i + 1, n) = values[0];
        for (std::size_t k = first; k < values.size(); ++k) y_at(++i, n) = values[k];
        ++lines;
    }
    o.NPTS = i;
    // A block of no point would go on as an empty pattern (Thmax below Thmin), the failure
    // taken for a reading.
    if (o.NPTS < 1) Stop_Data(Bad_Uxd);
    // A file cut short of its _STEPCOUNT would pass for a shorter pattern without a word:
    // it is refused. Also a step that cannot lay out the points: with a step of 0, or one
    // below the spacing of the reals, points would share one angle.
    if (announced > 0) Check_Data("UXD", odx::Check_Points_Found(i, announced));
    Check_Data("UXD", odx::Check_Pattern_Step(p.Thmin, p.Step, o.NPTS), step_line);
    p.Thmax = p.Thmin + static_cast<float>(o.NPTS - 1) * p.Step;
    if (block == Block::two_theta_cps)
        for (int k = 1; k <= o.NPTS; ++k) y_at(k, n) *= step_time;
    for (int k = 1; k <= o.NPTS; ++k) {
        var_at(k, n) = y_at(k, n);
        if (var_at(k, n) <= Eps) var_at(k, n) = 1.0f;
    }
}

namespace data {
void Read_Socabim(int n) {
    Read_UXD_Pattern(n);
    const Pattern_Record& p = pattern(n);
    for (int i = 1; i <= observed(n).NPTS; ++i) x_at(i, n) = p.Thmin + static_cast<float>(i - 1) * p.Step;
}
}  // namespace data

}  // namespace korvane
