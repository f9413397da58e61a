#include "report/zgf_files.h"

#include <algorithm>
#include <cmath>

#include "math/degree_trigonometry.h"
#include "report/final_state.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/run_log.h"
#include "state/run_stamp.h"
#include "text/fixed_text.h"

namespace korvane {

namespace ftext = odx::ftext;

bool Write_Zgf_File(const std::string& name, const Zgf_Plot& plot) {
    constexpr int u = Zgf_File_Unit;
    // A file that cannot be created ends the run.
    if (const rt::IoResult r = rt::open_write(u, name, rt::Replace::at_close); !r.ok()) {
        Stop_Warning(ftext::cat({" => Error opening file: ", name, " (", r.message, ")"}), 1);
        return false;
    }
    Query_Date_Time_Values();
    const auto& v = Date_Time_Values;
    rt::write_record(u, "# .ZGF (Zentrel Graphics file) created by Korvane:");
    rt::write(u, "(A,I2.2,A,I2.2,A,I4.4,A,I2.2,A,I2.2,A,I2.2)", "# ", v[2], "-", v[1], "-", v[0], "  at ", v[4], ":",
              v[5], ":", v[6]);
    rt::write_record(u, "#");
    rt::write_record(u, "# X SPACE:           1  0");
    for (const std::string& l : plot.Legends) rt::write_record(u, "# MAIN LEGEND TEXT:  " + ftext::trimmed(l));
    rt::write_record(u, plot.X_Legend);
    rt::write_record(u, "# Y LEGEND TEXT   : Dif-Intensity (a.u.)");
    rt::write(u, "(A,4F14.6,2I4)", "# XMIN XMAX: ", plot.Xmin, plot.Xmax, plot.Xmin, plot.Xmax, 1, 1);
    rt::write(u, "(A,4F14.6,2I4)", "# YMIN YMAX: ", plot.Ymin, plot.Ymax, plot.Ymin, plot.Ymax, 1, 1);
    for (const char* l : {"# X AND Y GRADUATIONS:   6  8  5  5",
                          "# WRITE TEXT (X grad., Y grad. , Yneg. grad. , file_name):   1  1  1  1",
                          "# GRID (X and Y):            0  0",
                          "# FRAME FEATURES:           0.70    3    3    1    4    3",
                          "# DRAW ERROR BARRS       :  N",
                          "# MAIN TITLE COLOR       :  RGB(  0,  0,  0)",
                          "# X LEGEND COLOR         :  RGB(  0,  0,  0)",
                          "# Y LEGEND COLOR         :  RGB(  0,  0,  0)",
                          "# X GRADUATIONS COLOR    :  RGB(  0,  0,  0)",
                          "# Y GRADUATIONS COLOR    :  RGB(  0,  0,  0)",
                          "# BACKGROUND SCREEN COLOR:  RGB(240,202,166)",
                          "# BACKGROUND TEXT COLOR  :  RGB(255,  0,  0)",
                          "# BACKGROUND PLOT COLOR  :  RGB(255,255,255)",
                          "# PLOT FRAME COLOR       :  RGB(  0,  0,  0)"})
        rt::write_record(u, l);
    rt::write_record(u, "# NUMBER OF PATTERNS:            " + std::to_string(plot.Curves.size()) + "          ");
    int k = 0;
    for (const Zgf_Curve& c : plot.Curves) {
        rt::write_record(u, "#" + std::string(128, '-'));
        rt::write(u, "(A,I6)", "# >>>>>>>> PATTERN #: ", ++k);
        rt::write_record(u, "#        FILE NAME  : " + c.File_Name);
        rt::write_record(u, "#            TITLE  : " + c.Title);
        const std::size_t n = std::min(c.X.size(), c.Y.size());  // a short column would be read past its end
        rt::write(u, "(A,I10)", "#  NUMBER OF POINTS : ", static_cast<int>(n));
        rt::write_record(u, "#            MARKER : 4");
        rt::write_record(u, c.Size_Line);
        rt::write_record(u, c.Colour_Line);
        rt::write_record(u, c.Style_Line);
        rt::write_record(u, "#         PEN WIDTH : 1");
        rt::write_record(u, "#        DATA: X Y  ");
        for (std::size_t i = 0; i < n; ++i) rt::write(u, "(F10.6,F14.6)", c.X[i], c.Y[i]);
    }
    rt::write_record(u, "# END OF FILE ");
    rt::close(u);
    return true;
}

namespace {

// y: the source ordinates on entry, ny values in all; the grid values on return.
void interpolate(int n, const float* x, float* y, std::size_t ny, float xmin, float step, int m) {
    std::vector<float> g(static_cast<std::size_t>(std::max(m, 0)), 0.0f);
    int i = 0;  // interval [x(i), x(i+1)], 0-based; the search only moves forward
    for (int j = 0; j < m; ++j) {
        const float t = xmin + static_cast<float>(j) * step;
        bool found = false;
        for (int s = i; s + 1 < n; ++s)
            if (x[s] <= t && t <= x[s + 1]) {
                i = s;
                found = true;
                break;
            }
        if (found) {
            const float x0 = x[i], x1 = x[i + 1], y0 = y[i], y1 = y[i + 1];
            // Two points at one abscissa: their first value, not 0/0 on the plot.
            g[static_cast<std::size_t>(j)] = x1 != x0 ? y0 + (t - x0) * (y1 - y0) / (x1 - x0) : y0;
        } else {
            // Beyond the last interval (rounding of the last grid abscissa): the last value.
            g[static_cast<std::size_t>(j)] = n > 0 ? y[n - 1] : 0.0f;
        }
    }
    std::fill(y, y + ny, 0.0f);
    std::copy(g.begin(), g.end(), y);
}

}  // namespace

void Interpolate_To_Grid(int n, const std::vector<float>& x, std::vector<float>& y, float xmin, float step, int m) {
    n = std::clamp(n, 0, static_cast<int>(std::min(x.size(), y.size())));  // n past x or y would read past them
    if (y.size() < static_cast<std::size_t>(std::max(m, 0))) y.resize(static_cast<std::size_t>(m));
    interpolate(n, x.data(), y.data(), y.size(), xmin, step, m);
}

void Interpolate_To_Grid(const int* n, const float* x, float* y, const float* xmin, const float* step, const int* m) {
    const int nn = std::max(*n, 0), mm = std::max(*m, 0);
    interpolate(nn, x, y, static_cast<std::size_t>(std::max(nn, mm)), *xmin, *step, mm);
}

std::string Anomalous_File_Name(int p, int r, const std::string& extension) {
    // One digit per pattern; patterns from 10 on keep their full number: a one-digit field
    // would print "*" for them, and the plots of all those patterns would overwrite one file.
    // Then the two numbers are parted by "_": run together, patterns 1 and 12 would name the
    // file of patterns 11 and 2, and one plot would overwrite the other.
    const bool both_one_digit = p < 10 && r < 10;
    return ftext::trimmed(CODFIL[0]) + "_" + std::to_string(p) + (both_one_digit ? "" : "_") + std::to_string(r) +
           extension;
}

void Write_Anomalous_Difference_Plot(int p, int r, int np, int nr) {
    // Counts beyond the patterns' own points would read past their arrays.
    np = std::min(np, Pattern_Points(p));
    nr = std::min(nr, Pattern_Points(r));
    const int N = std::max(np, nr);
    // A pattern of fewer than two points has no interval to interpolate in (none at all
    // would read its first abscissa past the arrays), and a grid of one point a step of
    // 0/0: no plot rather than one of undefined values.
    if (np < 2 || nr < 2) return;
    struct Corrected {
        std::vector<float> x, o, c;
        float sum = 0.0f;
    };
    auto correct = [&](int q, int n) {
        Corrected k;
        k.x.resize(static_cast<std::size_t>(N), 0.0f);
        k.o.resize(static_cast<std::size_t>(N), 0.0f);
        k.c.resize(static_cast<std::size_t>(N), 0.0f);
        const Pattern_Record& pr = Pattern_Records[q - 1];
        const Background_Pattern bp = Pattern_Background(q);
        for (int i = 1; i <= n; ++i) {
            const float th = 0.5f * (TXV(i - 1, q - 1) - pr.Global_Parameters[0]);
            const float s = odx::Sin_Deg_sp(th), c = odx::Cos_Deg_sp(th);
            const float P = pr.Rpolarz;
            const float q2 = 1.0f - 2.0f * s * s;
            const float lp = 0.5f * (1.0f - P + P * q2 * q2) / (c * s * s);
            const std::size_t ix = static_cast<std::size_t>(i - 1);
            k.x[ix] = 2.0f * s / pr.Lambda1;
            k.o[ix] = (Y(i - 1, q - 1) - Background_At_Point(bp, i)) / lp;
            k.c[ix] = YC(i - 1, q - 1) / lp;
            k.sum += k.c[ix];
        }
        return k;
    };
    Corrected a = correct(p, np), b = correct(r, nr);
    // The resonant pattern on the scale of the reference; without calculated intensity
    // it keeps its own (a factor S_r/0 would turn every value into a non-number).
    const float f = a.sum != 0.0f ? b.sum / a.sum : 1.0f;
    for (int i = 0; i < np; ++i) {
        a.o[static_cast<std::size_t>(i)] *= f;
        a.c[static_cast<std::size_t>(i)] *= f;
    }
    const float xmin = std::max(a.x[0], b.x[0]);
    const float xmax = std::min(a.x[static_cast<std::size_t>(np - 1)], b.x[static_cast<std::size_t>(nr - 1)]);
    const float step = (xmax - xmin) / static_cast<float>(N - 1);
    Interpolate_To_Grid(np, a.x, a.o, xmin, step, N);
    Interpolate_To_Grid(nr, b.x, b.o, xmin, step, N);
    Interpolate_To_Grid(np, a.x, a.c, xmin, step, N);
    Interpolate_To_Grid(nr, b.x, b.c, xmin, step, N);
    std::vector<float> X(static_cast<std::size_t>(N)), dobs(X.size()), dcal(X.size()), diff(X.size());
    for (int j = 0; j < N; ++j) {
        const std::size_t jx = static_cast<std::size_t>(j);
        X[jx] = xmin + static_cast<float>(j) * step;
        dobs[jx] = a.o[jx] - b.o[jx];
        dcal[jx] = a.c[jx] - b.c[jx];
    }
    const float K = 1.2f * *std::min_element(dobs.begin(), dobs.end());
    float dmin = dobs[0] - dcal[0];
    for (int j = 0; j < N; ++j) {
        const std::size_t jx = static_cast<std::size_t>(j);
        diff[jx] = K + dobs[jx] - dcal[jx];
        dmin = std::min(dmin, dobs[jx] - dcal[jx]);
    }
    const std::string cp = ftext::trimmed(CODFIL[p]), cr = ftext::trimmed(CODFIL[r]);
    Zgf_Plot plot;
    plot.Legends = {Run_Flags.Title};
    plot.X_Legend = "# X LEGEND TEXT   : SinTheta/Lambda (1/Angtr.)";
    plot.Xmin = xmin;
    plot.Xmax = xmax;
    plot.Ymin = dmin + K;
    plot.Ymax = *std::max_element(dobs.begin(), dobs.end());
    plot.Curves = {
        {" Observed: " + cp + " minus " + cr, " Delta{Yobs(res)-Yobs(nres)} ", "#              SIZE : 1.0",
         "#          RGBCOLOR : RGB(  0,  0,255)", "#             STYLE : 0", X, dobs},
        {" Calculated: " + cp + " minus " + cr, " Delta{Ycal(res)-Ycal(nres)}", "#              SIZE : 0.0",
         "#          RGBCOLOR : RGB(  0,  0,  0) ", "#             STYLE : 1", X, dcal},
        {" Difference: " + cp + " minus " + cr, " Difference {Delta(obs)-Delta(cal)}", "#              SIZE : 0.0",
         "#          RGBCOLOR : RGB(255,  0,  0) ", "#             STYLE : 1", X, diff},
    };
    Write_Zgf_File(Anomalous_File_Name(p, r, ".zgf"), plot);
}

}  // namespace korvane
