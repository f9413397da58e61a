#include "windowed/pattern_graph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "cycles/cycle_state.h"
#include "data/observed_data.h"
#include "data/reflection_lists.h"
#include "files/run_files.h"
#include "gui/kit.h"
#include "math/degree_trigonometry.h"
#include "math/vector_utilities.h"
#include "profiles/background.h"
#include "runtime/format.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/resolution_records.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "state/sequential_series.h"
#include "text/fixed_text.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

int plot_pattern() { return std::clamp(Run_Flags.Plot_Pattern, 1, Max_Patterns); }  // a pattern outside 1..Max_Patterns would read past Cycle_Patterns

int point_count(int p) {
    if (!TXV.allocated || !Y.allocated) return 0;  // arrays never allocated would be read through no storage
    return std::clamp(Cycle_Patterns[p - 1].NPTS, 0, TXV.n1);  // more points than TXV holds would read past its rows
}

std::span<const float> column(const Dyn_Array<float>& a, int p, int n) {
    if (!a.allocated || n <= 0 || p > a.n2) return {};  // a pattern past the array, or none allocated, would read past it
    return {&a(0, p - 1), static_cast<std::size_t>(n)};
}

bool profile_case(const Pattern_Record& pr) { return Run_Flags.Cry < 1 && pr.Int == 0; }

float world_bottom() { return Graph_Y_Min - 3.0f * Graph_Y_Step; }
float world_top() { return Graph_Y_Max + Graph_Y_Step; }

// Plot area and world window of the selected surface.
void set_plot_window() {
    gui::IGrArea(0.0, 0.0, 1.0, 1.0);
    gui::IGrUnits(0.0, 0.0, 1.0, 1.0);
    gui::IPgArea(0.15, 0.15, 0.85, 0.85);
    // An empty range (counts all equal, as the zero counts of a simulation) is no world
    // window: the kit refuses it and the curves would be drawn in the units of the graph
    // before. One unit above the lower end stands in for it.
    const double x0 = Graph_X_Min, x1 = Graph_X_Max > Graph_X_Min ? Graph_X_Max : Graph_X_Min + 1.0;
    const double y0 = world_bottom(), y1 = world_top() > y0 ? world_top() : y0 + 1.0;
    gui::IPgUnits(x0, y0, x1, y1);
}

// Position of a reflection corrected by the zero shift and the displacement terms, as
// the profile calculation places the peak.
float tick_position(const Pattern_Record& pr, int pattern, int phase, float position, float d) {
    const auto& g = pr.Global_Parameters;
    const float zero = g[0];
    const auto& s = Phase_Pattern_Parameters[std::clamp(phase, 1, NPHT) - 1][pattern - 1].Value;  // a damaged phase number would read past the phase tables
    float shift;
    if (pr.Uni == 1) {
        shift = g[2] * d * d + Resolution_Records[pattern - 1].Zero_i;
    } else if (pr.Uni == 2) {
        shift = d != 0.0f ? g[2] / (d * d) : 0.0f;
    } else {
        const float c = pr.Job_Ilo ? odx::Cos_Deg_sp(position) : odx::Cos_Deg_sp(0.5f * position);
        shift = (g[1] + s[95]) * c + s[94] + (g[2] + s[96]) * odx::Sin_Deg_sp(position);
    }
    return position + zero + shift;
}

std::string data_name(int p) {
    return ftext::cat({ftext::trim_right(CODFIL[static_cast<std::size_t>(p)]), ftext::trim_right(Data_Extension[p - 1])});
}

}  // namespace

std::vector<float> Pattern_Graph_Background(int p) {
    const Pattern_Record& pr = Pattern_Records[p - 1];
    const int n = point_count(p);
    std::vector<float> background(static_cast<std::size_t>(n), 0.0f);
    if (!BK.allocated || n <= 0) return background;  // BK never allocated would be read through no storage
    Background_Pattern bp;
    // Points laid out from Thmin by Step, or abscissae of their own (a step may be given too).
    bp.Constant_Step = Observed_Patterns[p - 1].Constant_Step != 0;
    bp.Thmin = pr.Thmin;
    bp.Step = pr.Step;
    bp.TXV = column(TXV, p, n);
    bp.BK = column(BK, p, n);
    bp.Nba = pr.Nba * pr.Background_Sign;
    for (int k = 0; k < 4; ++k) bp.Transform[k] = pr.Global_Parameters[Global_First_Background - 1 + k];
    for (int i = 0; i < n; ++i) background[static_cast<std::size_t>(i)] = Background_At_Point(bp, i + 1);
    return background;
}

float Tick_Unit(int phases) { return Graph_Y_Step / static_cast<float>(phases >= 3 ? phases + 1 : 4); }

void Scale_Pattern_Graph() {
    const int p = plot_pattern();
    const Pattern_Record& pr = Pattern_Records[p - 1];
    const int n = point_count(p);
    const std::span<const float> x = column(TXV, p, n), y = column(Y, p, n);
    if (profile_case(pr)) {
        Graph_X_Min = Graph_Y_Min = 1.0e10f;
        Graph_X_Max = Graph_Y_Max = -1.0e10f;
        if (n > 0) {
            // The plot range of the control file's closing record (the data range unless
            // the file narrows it).
            const float lower = pr.Plot_Range_Min, upper = pr.Plot_Range_Max;
            const int i1 = std::clamp(odx::Locate_In_Sorted(x, n, lower), 0, n - 1);  // an index outside 0..n-1 would read past the pattern points
            const int i2 = std::clamp(odx::Locate_In_Sorted(x, n, upper), 0, n - 1);  // an index outside 0..n-1 would read past the pattern points
            for (int i = i1; i <= i2; ++i) {
                Graph_X_Min = std::min(Graph_X_Min, x[i]);
                Graph_X_Max = std::max(Graph_X_Max, x[i]);
                Graph_Y_Min = std::min(Graph_Y_Min, y[i]);
            }
            Graph_Y_Min = std::max(Graph_Y_Min, 0.0f);
            const int nex = std::clamp(pr.Nex, 0, Max_Excluded_Regions);  // Nex past Max_Excluded_Regions would read past the region limits
            for (int j = 0; j < nex; ++j) {
                const float lo = pr.Excluded_Low[j], hi = pr.Excluded_High[j];
                if (lo <= Graph_X_Min && Graph_X_Min <= hi) Graph_X_Min = hi;
                if (lo <= Graph_X_Max && Graph_X_Max <= hi) Graph_X_Max = lo;
            }
            Graph_X_Max = std::min(Graph_X_Max, upper);
            Graph_X_Min = std::max(Graph_X_Min, lower);
            for (int i = i1; i <= i2; ++i) {
                bool excluded = false;
                for (int j = 0; j < nex && !excluded; ++j)
                    excluded = pr.Excluded_Low[j] <= x[i] && x[i] <= pr.Excluded_High[j];
                if (!excluded) Graph_Y_Max = std::max(Graph_Y_Max, y[i]);
            }
        }
    } else {
        Graph_X_Min = std::numeric_limits<float>::max();
        Graph_X_Max = -std::numeric_limits<float>::max();
        Graph_Y_Min = 0.0f;
        Graph_Y_Max = -1.0e10f;
        for (int i = 0; i < n; ++i) {
            Graph_X_Min = std::min(Graph_X_Min, x[i] - 0.02f);
            Graph_X_Max = std::max(Graph_X_Max, x[i] + 0.02f);
            Graph_Y_Max = std::max(Graph_Y_Max, y[i]);
        }
    }
    Graph_Y_Step = (Graph_Y_Max - Graph_Y_Min) * 0.08f;
}

void Draw_Graph_Frame() {
    gui::IGrSelect(gui::SelectWindow, Graph_Window);
    gui::IGrPaletteRGB(gui::ColourBits24);
    gui::IGrAreaClear();
    set_plot_window();
}

void Draw_Pattern_Graph(std::optional<int> repaint) {
    const int p = plot_pattern();
    const Pattern_Record& pr = Pattern_Records[p - 1];
    const int n = point_count(p);

    gui::WindowSelect(Graph_Window);
    if (Graph_Bitmap > 0) gui::WBitmapDestroy(Graph_Bitmap);
    Graph_Bitmap = 0;
    gui::WBitmapCreate(Graph_Bitmap, gui::WInfoWindow(Graph_Window, gui::WindowWidth),
                       gui::WInfoWindow(Graph_Window, gui::WindowHeight));
    gui::IGrSelect(gui::SelectBitmap, Graph_Bitmap);
    gui::IGrPaletteRGB(gui::ColourBits24);
    gui::IGrAreaClear();
    set_plot_window();

    const std::span<const float> x = column(TXV, p, n), yo = column(Y, p, n), yc = column(YC, p, n);
    gui::IGrColourRGB(255, 0, 0);
    gui::IPgXYPairs(x, yo, gui::StyleMarker, gui::MarkerPlus);

    const bool calc_only = pr.Ipr >= 0 && (pr.Int != 0 || Run_Flags.Cry >= 1);
    std::vector<float> background(static_cast<std::size_t>(n), 0.0f);
    if (!calc_only && !(pr.Ipr < 0 && Run_Flags.Cry != 0)) background = Pattern_Graph_Background(p);
    if (!calc_only && n > 0) {
        gui::IGrColourRGB(128, 0, 128);
        gui::IPgXYPairs(x, background, gui::StyleLine);
    }
    // The calculated profile with its background: during the cycles YC holds the Bragg part
    // alone, so YC drawn by itself would lie below the observed counts by the whole
    // background, and the curve shown as the calculated profile would not be it (a wrong
    // picture of the fit); the run's report adds the background to YC, and then it is drawn
    // as it stands.
    std::vector<float> calculated(yc.begin(), yc.end());
    if (!YC_Holds_Background)
        for (std::size_t i = 0; i < calculated.size() && i < background.size(); ++i) calculated[i] += background[i];
    if (!yc.empty()) {
        gui::IGrColourRGB(0, 0, 0);
        gui::IPgXYPairs(x, calculated, gui::StyleLine);
    }
    // Difference at the offset two steps below the lowest count: observed - YC, less the
    // background when it is drawn and the call is an update (no argument); a repaint
    // comes after the run, whose YC carries the background.
    const float o = Graph_Y_Min - 2.0f * Graph_Y_Step;
    const bool less_background = !calc_only && !repaint.has_value();
    if (!yc.empty()) {
        std::vector<float> diff(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            diff[i] = yo[i] + o - yc[static_cast<std::size_t>(i)] -
                      (less_background ? background[static_cast<std::size_t>(i)] : 0.0f);
        gui::IGrColourRGB(0, 0, 255);
        gui::IPgXYPairs(x, diff, gui::StyleLine);
        const float zx[2] = {Graph_X_Min, Graph_X_Max}, zy[2] = {o, o};
        gui::IPgXYPairs(zx, zy, gui::StyleLine);
    }

    if (!calc_only && (pr.Ipr >= 0 || Run_Flags.Cry == 0)) {
        // Reflection ticks, one level per phase.
        const int nph = std::clamp(Run_Flags.Nph, 0, NPHT);
        const float h = Tick_Unit(nph);
        int count = 0;
        for (int k = 0; k < nph; ++k) count += NREFL[k][p - 1];
        if (!REFS.allocated || !IREFS.allocated || p > REFS.n3) count = 0;  // a pattern past REFS, or none allocated, would read past it
        count = std::min(count, REFS.allocated ? REFS.n1 : 0);  // more reflections than REFS holds would read past it
        std::vector<float> tx, ty1, ty2;
        for (int k = 0; k < count; ++k) {
            const int phase = Unpack_Reflection_Code(IREFS(k, p - 1)).phase;
            // The range is tested on the reflection's own position; the tick stands at the
            // corrected one.
            const float own = REFS(k, 1, p - 1);
            if (!(own > Graph_X_Min && own < Graph_X_Max)) continue;
            const float pos = tick_position(pr, p, phase, own, REFS(k, 3, p - 1));
            const float level = Graph_Y_Min - static_cast<float>(phase) * h;
            tx.push_back(pos);
            ty1.push_back(level);
            ty2.push_back(level - 2.0f * h);
        }
        gui::IGrColourRGB(0, 128, 0);
        gui::IPgSegments(tx, ty1, tx, ty2);
        // Excluded regions blanked over the whole height.
        gui::IGrColourRGB(255, 255, 255);
        gui::IGrFillPattern(gui::FillSolid);
        for (int j = 0; j < std::clamp(pr.Nex, 0, Max_Excluded_Regions); ++j) {  // Nex past Max_Excluded_Regions would read past the region limits
            const float lo = std::max(pr.Excluded_Low[j], Graph_X_Min), hi = std::min(pr.Excluded_High[j], Graph_X_Max);
            if (hi > lo) gui::IPgRectangle(lo, world_bottom(), hi, world_top());
        }
        gui::IGrFillPattern(gui::FillOutline);
    }

    gui::IGrColourRGB(0, 0, 0);
    gui::IPgAxes(world_bottom());
    std::string xt, yt;
    if ((Run_Flags.Cry > 0 || pr.Int != 0) && pr.Ipr >= 0) {
        xt = "sin(Theta)/Lambda";
        yt = "Intensity (arb. units)";
    } else if (pr.Uni == 0) {
        xt = "2Theta";
        yt = "Intensity (arb. units)";
    } else if (pr.Uni == 1) {
        xt = "TOF (usec)";
        yt = "Intensity (arb. units)";
    } else if (pr.Uni == 2) {
        xt = "Energy (KeV)";
        yt = " ";
    }
    if (!xt.empty()) gui::IPgXTitle(xt, gui::JustifyRight);
    if (!yt.empty()) gui::IPgYTitle(yt, gui::JustifyCentre);

    std::string status;
    const float temperature = Observed_Patterns[p - 1].Tsample;
    const std::string chi2 = rt::format("(g10.3)", Pattern_Chi2[p - 1]);
    if (Run_Flags.Cry == 3)
        status = "Function evaluations: " + rt::format("(i10)", ICYCLE) + std::string(11, ' ') + data_name(p);
    else if (temperature > 1.0e-6f)
        status = "Temperature: " + rt::format("(f8.2)", temperature) + "    Cycle:" + rt::format("(i3)", Cycle_Reached) +
                 "     Chi2:" + chi2 + data_name(p);
    else
        status = "Cycle:" + rt::format("(i3)", Cycle_Reached) + "     Chi2:" + chi2 + data_name(p);
    if (status.size() > 120) status.resize(120);
    gui::IPgTitle(status, gui::JustifyRight);

    gui::WindowSelect(Graph_Window);
    gui::WBitmapPut(Graph_Bitmap);
}

void Update_Pattern_Graph(int& cycle) {
    if (Graph_Window <= 0) return;
    if (!Graph_Ready) {
        Scale_Pattern_Graph();
        Draw_Graph_Frame();
        Graph_Ready = true;
    } else if (Graph_Rescale_Request) {
        Scale_Pattern_Graph();
        Draw_Graph_Frame();
        Graph_Rescale_Request = false;
    }
    if (cycle > 0) Draw_Pattern_Graph();
}

}  // namespace korvane
