// X, Y, sigma files: one point per line at any spacing, after an XYDATA heading (with
// multipliers, temperature and interpolation onto a constant step) or six comment lines.
#include <algorithm>
#include <cmath>
#include <string>

#include "data/data_reading.h"
#include "math/cubic_splines.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/dimensions.h"
#include "state/resolution_records.h"
#include "state/run_log.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"

namespace korvane::data {

namespace {

void heading_line(std::string& line) {
    if (!Next_Line(line)) Stop_Reading(" Error reading a profile DATA file: end of file in the heading!");
}

// Spline through (x, v) of the first m points, evaluated on the grid; floor 1.0.
void regrid(int n, int m, int npts, float thmin, float step, float& (*at)(int, int)) {
    std::span<float> x = TXV.column(n - 1).subspan(0, static_cast<std::size_t>(m));
    std::vector<float> v(static_cast<std::size_t>(m));
    for (int i = 1; i <= m; ++i) v[static_cast<std::size_t>(i - 1)] = at(i, n);
    std::span<float> y2 = BK.column(n - 1).subspan(0, static_cast<std::size_t>(m));
    odx::Spline_Second_Derivatives_Ends(x, v, m, 9.9e32f, 9.9e32f, y2);
    for (int i = 1; i <= npts; ++i) {
        float value = 0.0f;
        odx::Spline_Evaluate(x, v, y2, m, thmin + static_cast<float>(i - 1) * step, value);
        yc_at(i, n) = std::max(1.0f, value);
    }
    for (int i = 1; i <= std::max(npts, m); ++i) {
        if (i <= npts) at(i, n) = yc_at(i, n);
        yc_at(i, n) = 0.0f;
        bk_at(i, n) = 0.0f;
    }
}

}  // namespace

void Read_XY_Sigma(int n) {
    Pattern_Record& p = pattern(n);
    Observed_Pattern& o = observed(n);
    float fac_x = 1.0f;
    fac_y = 1.0f;
    Interpol = 0;
    StepIn = 0.0f;
    std::string line, format;
    heading_line(line);
    Data_Line_Count = 1;
    o.Constant_Step = 0;

    if (!Starts(line, "XYDATA")) {
        Listing(" -> No recognizable heading in input data file X,Y,sigma");
        Listing("    First 6 lines are considered as COMMENTS (except for TSAMP keyword)");
        for (int k = 1; k <= 6; ++k) {
            if (k > 1) heading_line(line);
            Listing(" -> COMMENT: " + odx::ftext::trimmed(line));
            float t = 0.0f;
            if (Tsamp_Value(line, t)) o.Tsample = t;
        }
    } else {
        Listing(" => Heading of input data file X,Y,sigma");
        for (int k = 1; k <= 5; ++k) {
            heading_line(line);
            Listing(" -> " + odx::ftext::trimmed(line));
            if (Starts(line, "INTER")) {
                // FindFMT reads the line again and counts it: it is handed the lines before it,
                // so that its message names the INTER line itself. One lower still, a refusal
                // would send the user to the line above the INTER line (a wrong line number).
                Back_One_Line();
                odx::Reset_FindFMT(Data_Line_Count);
                odx::FindFMT(Data_Unit, line, "5ffif", format, 0, static_cast<int>(Text_Line_Length));
                ++Data_Line_Count;
                if (odx::FindFMT_Status != 0) Stop_On_FindFMT_Refusal();
                std::string key;
                if (!rt::read_from(line, format, key, fac_x, fac_y, Interpol, StepIn).ok()) Stop_On_FindFMT_Refusal();
                if (fac_x <= 0.0f) fac_x = 1.0f;
                if (fac_y <= 0.0f) fac_y = 1.0f;
                rt::write(Listing_Unit, "(a,f12.4)", " -> Input X-values multiplied internally by ", fac_x);
                rt::write(Listing_Unit, "(a,f12.4)", " -> Input Y & Sigma-values multiplied internally by ", fac_y);
            } else if (Starts(line, "TEMP")) {
                float t = 0.0f;
                if (!rt::read_list_from(std::string_view(line).substr(4, 76), t).ok())
                    Stop_Reading(" Error reading a profile DATA file: TEMP line without a temperature!");
                o.Tsample = t;
                Bank_Number = 1;
                o.Numor = 1;
                if (Run_Flags.Rpa >= 1) Write_Summary_Record(n);
            }
        }
        for (;;) {
            heading_line(line);
            float a = 0.0f, b = 0.0f;
            if (rt::read_list_from(Trim(line), a, b).ok()) break;
        }
        Back_One_Line();
    }
    if (Interpol == 1) {
        rt::write(Listing_Unit, "(a,f9.5)", " -> Internal interpolation for constant STEP =", StepIn);
        o.Constant_Step = 1;
    } else if (Interpol == 2) {
        rt::write(Listing_Unit, "(a,f9.5)", " -> XY-DATA are supplied with constant STEP =", StepIn);
        o.Constant_Step = 1;
    } else {
        o.Constant_Step = 0;
    }
    // A zero step would divide the range by zero for the grid's point count, and a negative
    // one gives a count below one (no grid, the pattern lost): a wrong result either way,
    // so the run stops here rather than interpolating onto it.
    if (Interpol != 0 && !(StepIn > 0.0f))
        Stop_Reading(" Error reading a profile DATA file: interpolation step not positive!");

    const int capacity = std::min(MaxPOINT, Point_Capacity());  // more points than MaxPOINT or the columns hold would write past them
    double ratio_sum = 0.0, sd_sum = 0.0, step_sum = 0.0;
    int steps = 0, m = 0;
    odx::Reset_FindFMT(Data_Line_Count);
    for (int lines = 0; lines < capacity; ++lines) {
        odx::FindFMT(Data_Unit, line, "fff", format, 0, static_cast<int>(Text_Line_Length));
        if (odx::FindFMT_Status == -1) break;
        Data_Line_Count = odx::FindFMT_Line_Counter;  // a stop names the line just read
        if (odx::FindFMT_Status != 0) Stop_On_FindFMT_Refusal();
        float x = 0.0f, y = 0.0f, s = 0.0f;
        if (!rt::read_from(line, format, x, y, s).ok()) Stop_On_FindFMT_Refusal();
        // The values as read and as scaled: a NaN, an infinity or a value too large for the
        // squares and sums would spread into the variances, the step and every residual.
        for (const float v : {x, y, s, fac_x * x, fac_y * y, fac_y * s})
            Check_Data("XYDATA", odx::Check_Pattern_Value(v));
        if ((TOF_Range_Min(n) > 1.0f && x < TOF_Range_Min(n)) || (TOF_Range_Max(n) > 1.0f && x > TOF_Range_Max(n)))
            continue;
        if (std::fabs(x) < Eps && y < Eps && s < Eps) continue;
        ++m;
        const float xs = fac_x * x, ys = fac_y * y;
        float v = (fac_y * s) * (fac_y * s);
        sd_sum += v;
        if (v < Eps) v = 1.0f;
        if (ys < Eps) {
            y_at(m, n) = 1.0e-5f;
            var_at(m, n) = 1.0f;
        } else {
            y_at(m, n) = ys;
            var_at(m, n) = v;
        }
        x_at(m, n) = xs;
        ratio_sum += var_at(m, n) / std::max(y_at(m, n), 0.001f);
        if (m >= 2) {
            // A repeated abscissa is read as it is; one that goes back is no pattern (the
            // profile code walks the points in order), and a spline onto a constant step
            // cannot pass through two values at one abscissa.
            const float d = x_at(m, n) - x_at(m - 1, n);
            if (d < 0.0f || (d == 0.0f && Interpol != 0) || !(d >= 0.0f))
                Stop_Reading(rt::format_whole("(a,i8)", " Error reading a profile DATA file: x not increasing at line",
                                        odx::FindFMT_Line_Counter));
            step_sum += d;
            ++steps;
        }
    }
    Data_Line_Count = odx::FindFMT_Line_Counter;
    // With no point kept Thmax would be read from point 0, outside the column, and the
    // variance scale and the mean step would be 0/0; with one there is no step. No pattern.
    if (m < 2) Stop_Reading(" Error reading a profile DATA file: fewer than two points!");
    o.NPTS = m;
    p.Thmin = x_at(1, n);
    p.Thmax = x_at(m, n);
    if (sd_sum < Eps) {
        for (int i = 1; i <= m; ++i) var_at(i, n) = y_at(i, n);
        o.Variance_Scale = 1.0f;
    } else {
        o.Variance_Scale = static_cast<float>(ratio_sum / m);
    }
    if (Interpol == 0) {
        p.Step = static_cast<float>(step_sum / steps);
        return;
    }
    p.Step = StepIn;
    // A step too fine for the range gives more points than the integers hold: too many.
    const int npts = Grid_Point_Count(x_at(1, n), StepIn, x_at(m, n), 1.05f);
    Check_Point_Limit(npts);
    o.NPTS = npts;
    regrid(n, m, npts, p.Thmin, p.Step, y_at);
    regrid(n, m, npts, p.Thmin, p.Step, var_at);
    p.Thmax = static_cast<float>(npts - 1) * p.Step + p.Thmin;
}

}  // namespace korvane::data
