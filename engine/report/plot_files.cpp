/*
 * Writes a pair of plot files for one pattern, the points to the first and the reflection marks to
 * the second. Each writer opens the pair through the same helper and gives up if either file
 * fails; the units are closed when their holder goes out of scope. The integer and real forms
 * share one routine and leave the point arrays alone. The free form first zeroes the excluded
 * points in the shared arrays, so anything that needs the original intensities must run before it.
 */
#include "report/plot_files.h"

#include <cmath>
#include <string>

#include "data/observed_data.h"
#include "math/vector_utilities.h"
#include "report/final_state.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/reflection_list_arrays.h"
#include "state/run_log.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

// The two files of the pattern on free units; false (with a run-log line) when one
// cannot be created.
struct Plot_Units {
    // A unit stays at -1 until its file is open, so the destructor closes just what was opened,
    // also when the second file fails after the first.
    int pl1 = -1, pl2 = -1;
    bool ok = false;
    ~Plot_Units() {
        if (pl1 > 0) rt::close(pl1);
        if (pl2 > 0) rt::close(pl2);
    }
};

void open_pair(int p, Plot_Units& u) {
    std::string base = ftext::trimmed(CODFIL[0]);
    // Patterns of a multi-pattern run need names of their own: code lab gives lab_2.pl1 for
    // pattern 2, but plain lab.pl1 when there is one pattern.
    if (Run_Flags.NPATT > 1) base += "_" + std::to_string(p);
    for (auto [unit, ext] : {std::pair<int*, const char*>{&u.pl1, ".pl1"}, {&u.pl2, ".pl2"}}) {
        int n = -1;
        odx::Find_Free_Unit(n);
        // A file that cannot be created ends the run.
        const rt::IoResult opened = n < 1 ? rt::IoResult{rt::iostat_unit_error, "no free unit"}
                                          : rt::open_write(n, base + ext, rt::Replace::at_close);
        if (!opened.ok()) {
            Stop_Warning(ftext::cat({" => Error opening file: ", base, ext, " (", opened.message, ")"}), 1);
            return;
        }
        *unit = n;
    }
    // Reached only with both files open; the second unit is sought after the first is in use.
    u.ok = true;
}

// Reflection position in the two-theta form, whatever the kind of pattern.
float plot_position(const Pattern_Record& pr, float r) {
    // Degrees to radians for the cosine and sine shifts; Job_Ilo takes the cosine of the full
    // angle instead of the half. For r 60 and parameters 0.1, 0.02 and 0.01 the usual form gives
    // about 60.126.
    const float th2 = r / 57.2958f;
    const float c = pr.Job_Ilo ? std::cos(th2) : std::cos(th2 / 2.0f);
    return r + pr.Global_Parameters[1] * c + pr.Global_Parameters[2] * std::sin(th2) + pr.Global_Parameters[0];
}

// Cuts towards zero, so -2.7 becomes -2; v must lie within the range of int.
int trunc_int(float v) { return static_cast<int>(v); }

void integer_or_real(int p, int nref, float bgmin, float ymax, bool real) {
    const Pattern_Record& pr = Pattern_Records[p - 1];
    Plot_Units u;
    open_pair(p, u);
    if (!u.ok) return;
    const int npts = Pattern_Points(p);
    for (int i = 1; i <= npts; ++i) {
        const float x = TXV(i - 1, p - 1), o = Y(i - 1, p - 1), c = YC(i - 1, p - 1), b = BK(i - 1, p - 1);
        const bool out = In_Excluded_Region(p, x);
        if (real) {
            // The difference curve is lowered by a quarter of ymax to sit apart from the pattern,
            // and an excluded point lies on its base line.
            const float dr = out ? 0.0f : o - c;
            rt::write(u.pl1, "(5F14.4)", x, o, c, dr - ymax / 4.0f, b - bgmin / 4.0f);
        } else {
            // The difference is formed before truncation: 500.9 and 498.2 give 2, not 500 - 498
            // taken from the rounded columns.
            const int dn = out ? 0 : trunc_int(o - c);
            rt::write(u.pl1, "(F14.4,4(1X,I8))", x, trunc_int(o), trunc_int(c), dn - trunc_int(ymax / 4.0f),
                      trunc_int(b) - trunc_int(bgmin / 4.0f));
        }
    }
    const int T = trunc_int(ymax / 16.0f);
    for (int j = 1; j <= nref; ++j) {
        const Unpacked_Reflection_Code k = Unpack_Reflection_Code(IREFS(j - 1, p - 1));
        // Each phase has its own row of marks, a sixteenth of ymax below the one before. With ymax
        // 1000 phase 3 lies at -125 in the real form but at -124 in the integer one, where the
        // step is cut to 62 first.
        const int mark = real ? trunc_int(static_cast<float>(k.phase - 1) * (-ymax / 16.0f)) : T - k.phase * T;
        rt::write(u.pl2, "(F14.4,I8,A,3I3,A,I3)", plot_position(pr, REFS(j - 1, 1, p - 1)), mark, " (", k.h, k.k,
                  k.l, ") ", IHKL(j - 1, p - 1));
    }
}

}  // namespace

void Write_Plot_Files_Free(int p, int nref, float bgmin, float ymax) {
    if (ymax - bgmin <= 0.0f) return;
    const Pattern_Record& pr = Pattern_Records[p - 1];
    Plot_Units u;
    open_pair(p, u);
    if (!u.ok) return;
    const int npts = Pattern_Points(p);
    const int nex = std::min(pr.Nex, Max_Excluded_Regions);  // more would read past the 30 regions
    const bool constant = Observed_Patterns[p - 1].Constant_Step != 0;
    // The excluded points are shown as zeros (in the arrays too, for what follows).
    for (int k = 0; k < nex; ++k) {
        int a, b;
        if (constant) {
            // Equal steps let the point number be computed; otherwise the abscissas themselves are
            // searched.
            a = odx::Point_Of_Abscissa(pr.Excluded_Low[k], pr.Thmin, pr.Step, npts);
            b = odx::Point_Of_Abscissa(pr.Excluded_High[k], pr.Thmin, pr.Step, npts);
        } else {
            const std::span<const float> x = TXV.column(p - 1);
            a = odx::Point_Of_Abscissa(x, npts, pr.Excluded_Low[k]);
            b = odx::Point_Of_Abscissa(x, npts, pr.Excluded_High[k]);
        }
        // A limit that is no finite number gives no point: the region has no range to zero.
        if (a == odx::No_Point || b == odx::No_Point) continue;
        a = std::clamp(a, 1, std::max(npts, 1));  // a region edge outside 1..npts would read past the pattern points
        b = std::clamp(b, 1, std::max(npts, 1));  // a region edge outside 1..npts would read past the pattern points
        for (int i = a; i <= b && i <= npts; ++i) {
            Y(i - 1, p - 1) = 0.0f;
            YC(i - 1, p - 1) = 0.0f;
        }
    }
    for (int i = 1; i <= npts; ++i) {
        const float x = TXV(i - 1, p - 1), o = Y(i - 1, p - 1), c = YC(i - 1, p - 1);
        rt::write_list(u.pl1, x, o, c, o - c);
        for (int k = 0; k < nex; ++k) {
            // Abscissas match when they agree after truncation to tenths. For a region starting at
            // 20.0 with step 0.05, a point at 19.97 matches 19.95 and adds a zero line there; the
            // upper end is matched at the limit itself but written one step beyond.
            const float lo = pr.Excluded_Low[k] - pr.Step, hi = pr.Excluded_High[k] + pr.Step;
            if (trunc_int(10.0f * lo) == trunc_int(10.0f * x))
                rt::write_list(u.pl1, lo, 0.0f, 0.0f, 0.0f);
            else if (trunc_int(10.0f * pr.Excluded_High[k]) == trunc_int(10.0f * x))
                rt::write_list(u.pl1, hi, 0.0f, 0.0f, 0.0f);
        }
    }
    for (int j = 1; j <= nref; ++j) {
        const float r = REFS(j - 1, 1, p - 1);
        const int X = trunc_int(10.0f * r);
        bool skip = false;
        // Both comparisons are strict and in tenths: for a region from 20 to 21 a reflection at
        // 20.05 is kept and one at 20.15 dropped.
        for (int k = 0; k < nex; ++k)
            if (trunc_int(10.0f * pr.Excluded_Low[k]) < X && X < trunc_int(10.0f * pr.Excluded_High[k])) skip = true;
        if (skip) continue;
        const int code = IREFS(j - 1, p - 1);
        // Integer division gives every code within the same span of 140000000 one common height.
        rt::write_list(u.pl2, plot_position(pr, r), 10 - code / 140000000, 0.8f);
    }
}

void Write_Plot_Files_Integer(int p, int nref, float bgmin, float ymax) { integer_or_real(p, nref, bgmin, ymax, false); }
void Write_Plot_Files_Real(int p, int nref, float bgmin, float ymax) { integer_or_real(p, nref, bgmin, ymax, true); }

}  // namespace korvane
