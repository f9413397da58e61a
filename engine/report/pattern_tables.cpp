/*
 * Writes the points of one pattern in three text forms: a fixed-column profile file, a paged
 * listing table and a calculated pattern on its own file. Both profile entry points end in the
 * same routine, which takes the two intensity arrays and their format ready made, so that the
 * record order is kept in one place. The profile and table writers use units that must already be
 * open, whereas the calculated pattern finds, opens and closes its own. All of them read the
 * shared point arrays with 1-based point and pattern numbers shifted down by one.
 */
#include "report/pattern_tables.h"

#include <algorithm>
#include <string>
#include <vector>

#include "data/observed_data.h"
#include "data/reflection_lists.h"
#include "math/vector_utilities.h"
#include "report/final_state.h"
#include "report/profile_file.h"
#include "report/report_lines.h"
#include "runtime/channels.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/resolution_records.h"
#include "state/run_log.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

// Decimals with which a value up to ymax still fits a field of seven characters: 2500 gets two, as
// in 2500.00, and from 1.0e5 on there are none.
int decimals(float ymax) {
    return ymax < 100.0f ? 4 : ymax < 1000.0f ? 3 : ymax < 1.0e4f ? 2 : ymax < 1.0e5f ? 1 : 0;
}

// One array write: an array without values still gives its (empty) line.
template <class T>
void write_block(int unit, const std::string& fmt, const std::vector<T>& v) {
    // The empty record keeps the number of blocks fixed, so a reader that counts records does not
    // lose its place.
    if (v.empty())
        rt::write_record(unit, "");
    else
        rt::write(unit, fmt, v);
}

// Points from..to of pattern p, 1-based and both ends included; to below from gives an empty
// vector.
std::vector<float> column(const Dyn_Array<float>& a, int p, int from, int to) {
    std::vector<float> v;
    for (int i = from; i <= to; ++i) v.push_back(a(i - 1, p - 1));
    return v;
}

}  // namespace

namespace {

void fixed_column(int p, int nk, int nref, float z, const std::string& title, bool two_theta_line,
                  const std::vector<float>& first, const std::vector<float>& second, const std::string& fy) {
    constexpr int u = Profile_File_Unit;
    const Pattern_Record& pr = Pattern_Records[p - 1];
    const auto& g = pr.Global_Parameters;
    const int nph = std::clamp(Run_Flags.Nph, 0, NPHT);  // Nph past NPHT would read past Phase_Records
    const int npts = Pattern_Points(p);
    rt::write_record(u, title);
    rt::write(u, "(A,F9.4)", "3111   1.0000", z);
    rt::write(u, "(2F8.3,F8.5,2I8)", pr.Thmax, pr.Thmin, pr.Step, 8, pr.Uni);
    // The instrument zero Zero_i is added to g[0] only when Uni is not 0 and the caller has not
    // asked for the two-theta form.
    if (pr.Uni == 0 || two_theta_line)
        rt::write(u, "(I3,I7,5F10.5)", nph, npts, pr.Lambda1, pr.Lambda2, g[0], g[1], g[2]);
    else
        rt::write(u, "(I3,I7,5F10.5)", nph, npts, pr.Lambda1, pr.Lambda2, g[0] + Resolution_Records[p - 1].Zero_i,
                  g[1], g[2]);
    // One record holds the reflection counts of the phases from..to, then their propagation-vector
    // counts in the same phase order.
    auto counts = [&](int from, int to) {
        std::vector<int> c;
        for (int ph = from; ph <= to; ++ph) c.push_back(NREFL[ph - 1][p - 1]);
        for (int ph = from; ph <= to; ++ph) c.push_back(Phase_Records[ph - 1].Nvk);
        write_block(u, "(100I5)", c);
    };
    // Nine or more phases take two records: with 10 phases the first holds 8 + 8 numbers and the
    // second 2 + 2. With no phase the single record is empty.
    if (nph >= 9) {
        counts(1, 8);
        counts(9, nph);
    } else {
        counts(1, nph);
    }
    write_block(u, fy, first);
    write_block(u, fy, second);
    std::vector<int> codes;
    std::vector<float> positions;
    std::vector<int> types;
    // The three lists are filled in step, so entry j of each belongs to the same reflection; the
    // types are written only at the end, and only when nk is not 0.
    for (int j = 0; j < nref; ++j) {
        codes.push_back(IREFS(j, p - 1));
        positions.push_back(REFS(j, 1, p - 1));
        types.push_back(IHKL(j, p - 1));
    }
    write_block(u, "(8I10)", codes);
    write_block(u, "(10F8.3)", positions);
    rt::write(u, "(I8)", pr.Nex);
    for (int k = 0; k < std::min(pr.Nex, Max_Excluded_Regions); ++k)  // Nex past Max_Excluded_Regions would read past the region limits
        rt::write(u, "(2F8.2)", pr.Excluded_Low[k], pr.Excluded_High[k]);
    if (nk != 0) {
        for (int ph = 1; ph <= nph; ++ph) {
            const Phase_Record& r = Phase_Records[ph - 1];
            // Nvk may exceed the vectors stored, so the loop stops at the smaller of the two.
            for (int k = 0; k < std::min<int>(r.Nvk, static_cast<int>(r.Propagation_Vectors.size())); ++k) {
                const auto& kv = r.Propagation_Vectors[static_cast<std::size_t>(k)].Value;
                rt::write(u, "(3F10.5)", kv[0], kv[1], kv[2]);
            }
        }
        write_block(u, "(24I3)", types);
    }
}

}  // namespace

void Write_Fixed_Column_Profile_File(int p, int nk, int nref, float z, float ymax) {
    const int npts = Pattern_Points(p);
    // The decimals follow ymax, so ymax should cover both Y and YC or a value may outgrow its
    // field.
    fixed_column(p, nk, nref, z, Profile_Title_Line(), false, column(Y, p, 1, npts), column(YC, p, 1, npts),
                 "(8(F7." + std::to_string(decimals(ymax)) + ",1X))");
}

void Write_Fixed_Column_Profile_File(int p, int nk, int nref, float z, const Fixed_Column_Variant& v) {
    // Here the caller supplies both arrays and their format, so no ymax is needed, and the
    // two-theta form leaves Zero_i out whatever Uni is.
    fixed_column(p, nk, nref, z, v.Title, true, v.First, v.Second, v.Intensity_Format);
}

void Write_Obs_Calc_Table(int p) {
    constexpr int u = Obs_Calc_Table_Unit;
    const int npts = Pattern_Points(p);
    if (npts <= 0) return;
    const int uni = Pattern_Records[p - 1].Uni;
    const char* title = uni == 1   ? "T.O.F.   YOBS    YCALC VARIANCE "
                        : uni == 2 ? "Energy   YOBS    YCALC VARIANCE "
                                   : "2THETA   YOBS    YCALC VARIANCE ";
    const std::string group = uni == 1 || uni == 2 ? "1X,F7.0,3F8.0" : "1X,F7.3,3F8.0";
    const std::string header = ftext::cat({"1 ", title, title, title, title});
    auto line = [&](const std::vector<int>& points) {
        if (points.empty()) {
            rt::write_record(u, "");
            return;
        }
        // Each point gives four values in a row, abscissa, observed, calculated and variance,
        // matching one group of the format; fewer than four points simply end the line early.
        std::vector<float> v;
        for (int i : points) {
            v.push_back(TXV(i - 1, p - 1));
            v.push_back(Y(i - 1, p - 1));
            v.push_back(YC(i - 1, p - 1));
            v.push_back(VAR(i - 1, p - 1));
        }
        rt::write(u, "(4(" + group + "))", v);
    };
    // P full pages of 240 points and a rest R. With 400 points P is 1 and R is 160.
    const int P = npts / 240, R = npts - 240 * P;
    for (int k = 1; k <= P; ++k) {
        rt::write_record(u, header);
        for (int r = 1; r <= 60; ++r) {
            // Points run down the columns, not across: the first row of page 1 holds points 1, 61,
            // 121 and 181.
            const int b = 240 * (k - 1) + r;
            line({b, b + 60, b + 120, b + 180});
        }
        rt::write_record(u, "");
    }
    if (R > 0) {
        rt::write_record(u, "");
        rt::write_record(u, header);
        // K columns of the last page are full and the next one has L rows. For R 160, K is 2 and L
        // is 40, so rows 1 to 40 hold three points and rows 41 to 60 two; row 40 shows points 280,
        // 340 and 400. When K is 0, the rows past L come out empty, which keeps the page at 60
        // rows.
        const int K = R / 60, L = R - 60 * K;
        for (int r = 1; r <= 60; ++r) {
            std::vector<int> pts;
            const int groups = r <= L ? K + 1 : K;
            for (int gi = 1; gi <= groups; ++gi) pts.push_back(240 * P + 60 * (gi - 1) + r);
            line(pts);
        }
    }
}

bool Write_Calculated_Pattern_File(int p, float ymax) {
    const Pattern_Record& pr = Pattern_Records[p - 1];
    // Entry 0 of CODFIL names the control file and entry p the data file of pattern p, hence no
    // shift by one here.
    const std::string data_code = ftext::trimmed(CODFIL[p]);
    int u = -1;
    odx::Find_Free_Unit(u);
    // A file that cannot be created ends the run.
    const rt::IoResult opened = u < 1 ? rt::IoResult{rt::iostat_unit_error, "no free unit"}
                                      : rt::open_write(u, data_code + ".calc", rt::Replace::at_close);
    if (!opened.ok()) {
        Stop_Warning(ftext::cat({" => Error opening file: ", data_code, ".calc (", opened.message, ")"}), 1);
        return false;
    }
    const int npts = Pattern_Points(p);
    const float t1 = pr.Plot_Range_Min, t2 = pr.Plot_Range_Max;
    const float temp = Observed_Patterns[p - 1].Tsample;
    const std::string title = ftext::trimmed(Run_Flags.Title);
    if (Observed_Patterns[p - 1].Constant_Step != 0) {
        rt::write_record(u, "! Calculated Pattern for " + data_code);
        rt::write_record(u, "! TITLE: " + title);
        rt::write(u, "(3F15.6,A,F10.3)", t1, pr.Step, t2, "   TSAMP ", temp);
        // With a constant step the abscissas are not written: a reader rebuilds them from the
        // start, step and end in the record above.
        const int i0 = odx::Point_Of_Abscissa(t1, pr.Thmin, pr.Step, npts, 1.05f);
        const int i1 = odx::Point_Of_Abscissa(t2, pr.Thmin, pr.Step, npts, 1.05f);
        const std::vector<float> v = column(YC, p, std::max(i0, 1), std::min(i1, npts));  // a window outside 1..npts would read past YC
        const int d = decimals(ymax);
        // From 1.0e5 on the field widens to nine characters, since seven would soon be too narrow.
        write_block(u, ymax < 1.0e5f ? "(8(F7." + std::to_string(d) + ",1X))" : std::string("(8(F9.0,1X))"), v);
    } else {
        rt::write_record(u, "XYDATA");
        rt::write_record(u, "! Calculated pattern for data  file: " + data_code);
        rt::write_record(u, "! Calculated pattern using PCR file: " + ftext::trimmed(CODFIL[0]));
        rt::write_record(u, "! Step size is not constant");
        rt::write_record(u, "! TITLE: " + title);
        rt::write(u, "(A,F10.3)", "TEMP  ", temp);
        const std::span<const float> x = std::span<const float>(TXV.column(p - 1)).first(static_cast<std::size_t>(npts));
        // The last point at or below each end: 1 below the first point, NPTS at or
        // above the last.
        auto at_or_below = [&](float t) {
            // The count of abscissas not above t is also the 1-based number of the last such
            // point, provided they ascend: for 10.0, 10.5 and 11.2 and t 10.7 it is 2.
            const int n = static_cast<int>(std::upper_bound(x.begin(), x.end(), t) - x.begin());
            return std::clamp(n, 1, std::max(npts, 1));  // a point outside 1..npts would read past the pattern points
        };
        const int i0 = npts > 0 ? at_or_below(t1) : 1;
        // Without points the end 0 lies below the start 1, so the loop writes nothing.
        const int i1 = npts > 0 ? at_or_below(t2) : 0;
        for (int i = i0; i <= i1; ++i) rt::write(u, "(2F14.4)", TXV(i - 1, p - 1), YC(i - 1, p - 1));
    }
    rt::close(u);
    return true;
}

}  // namespace korvane
