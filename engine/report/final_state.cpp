#include "report/final_state.h"

#include <algorithm>
#include <cstdlib>

#include "cycles/cycle_state.h"
#include "data/observed_data.h"
#include "state/dimensions.h"
#include "state/engine_threads.h"
#include "state/reflection_list_arrays.h"
#include "state/resolution_records.h"
#include "data/reflection_lists.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"

namespace korvane {

int Pattern_Points(int p) { return Cycle_Patterns[p - 1].NPTS; }

Background_Pattern Pattern_Background(int p) {
    const Pattern_Record& pr = Pattern_Records[p - 1];
    const int n = std::max(0, Pattern_Points(p));
    Background_Pattern bp;
    bp.Constant_Step = Observed_Patterns[p - 1].Constant_Step != 0;
    bp.Thmin = pr.Thmin;
    bp.Step = pr.Step;
    if (TXV.allocated) bp.TXV = TXV.column(p - 1).first(static_cast<std::size_t>(n));  // TXV never allocated has no column to take
    if (BK.allocated) bp.BK = BK.column(p - 1).first(static_cast<std::size_t>(n));  // BK never allocated has no column to take
    bp.Nba = pr.Nba * pr.Background_Sign;
    for (int k = 0; k < 4; ++k) bp.Transform[k] = pr.Global_Parameters[Global_First_Background - 1 + k];
    return bp;
}

float Pattern_Background_At_Point(int i, int p) { return Background_At_Point(Pattern_Background(p), i); }

int Pattern_Reflections(int p) {
    int n = 0;
    for (int ph = 1; ph <= std::min(Run_Flags.Nph, NPHT); ++ph)  // Nph past NPHT would read past Phase_Records
        if (Phase_Records[ph - 1].Pattern[p - 1].Contribution != 0) n += NREFL[ph - 1][p - 1];
    return n;
}

int Pattern_Reflections_All_Slots(int p) {
    int n = 0;
    for (int ph = 0; ph < NPHT; ++ph) n += NREFL[ph][p - 1];
    return n;
}

int Total_Propagation_Vectors() {
    int n = 0;
    for (int ph = 1; ph <= std::min(Run_Flags.Nph, NPHT); ++ph) n += Phase_Records[ph - 1].Nvk;  // Nph past NPHT would read past Phase_Records
    return n;
}

bool In_Excluded_Region(int p, float x) {
    const Pattern_Record& pr = Pattern_Records[p - 1];
    for (int k = 0; k < std::min(pr.Nex, Max_Excluded_Regions); ++k)  // Nex past Max_Excluded_Regions would read past the region limits
        if (x >= pr.Excluded_Low[k] && x <= pr.Excluded_High[k]) return true;
    return false;
}

namespace {
template <class T>
T at(const Dyn_Array<T>& a, int r, int p) {
    return a.allocated && r < a.n1 ? a(r, p) : T{};  // a row past the array, or none allocated, would read past it
}
float refs(int r, int c, int p) { return REFS.allocated && r < REFS.n1 ? REFS(r, c, p) : 0.0f; }  // a row past REFS, or none allocated, would read past it
}  // namespace

void Build_Final_Pattern(int p, Final_Pattern_Data& d) {
    const Pattern_Record& pr = Pattern_Records[p - 1];
    const int n = std::max(0, Pattern_Points(p));
    const std::size_t un = static_cast<std::size_t>(n);
    const Background_Pattern bp = Pattern_Background(p);
    d.Background.resize(un);
    for (int i = 1; i <= n; ++i) d.Background[static_cast<std::size_t>(i - 1)] = Background_At_Point(bp, i);
    d.Excluded.clear();
    for (int k = 0; k < std::min(pr.Nex, Max_Excluded_Regions); ++k)  // Nex past Max_Excluded_Regions would read past the region limits
        d.Excluded.push_back({pr.Excluded_Low[k], pr.Excluded_High[k]});

    const int nref = Pattern_Reflections_All_Slots(p);
    d.Reflections.assign(static_cast<std::size_t>(std::max(0, nref)), {});
    for (int k = 0; k < nref; ++k) {
        Bragg_Reflection& r = d.Reflections[static_cast<std::size_t>(k)];
        const Unpacked_Reflection_Code u = Unpack_Reflection_Code(at(IREFS, k, p - 1));
        r.Phase = u.phase;
        r.h = u.h;
        r.k = u.k;
        r.l = u.l;
        r.Wavelength = u.vector;
        r.IHKL = at(IHKL, k, p - 1);
        r.H = refs(k, 0, p - 1);
        r.Position = refs(k, 1, p - 1);
        r.Intensity_Factor = refs(k, 2, p - 1);
        r.d = refs(k, 3, p - 1);
        r.Alpha = refs(k, 4, p - 1);
        r.Beta = refs(k, 5, p - 1);
        r.FF = at(FF, k, p - 1);
        r.CORR = at(CORR, k, p - 1);
        r.HALFL = at(HALFL, k, p - 1);
        r.GAM = at(GAM, k, p - 1);
        r.SL_I = at(SL_I, k, p - 1);
        r.DL_I = at(DL_I, k, p - 1);
    }
    // The magnetic squared structure factors sit in the last MaxREFLX rows of the
    // background column, when the column has room for them beyond the points.
    d.Magnetic.clear();
    if (BK.allocated && BK.n1 >= n + MaxREFLX && nref <= MaxREFLX)  // a short BK would be read past its rows
        for (int k = 0; k < nref; ++k) d.Magnetic.push_back(BK(BK.n1 - MaxREFLX + k, p - 1));

    Final_Pattern& f = d.View;
    f = {};
    Bragg_Pattern& g = f.Pattern;
    g.Grid.Constant_Step = Observed_Patterns[p - 1].Constant_Step != 0;
    g.Grid.Thmin = pr.Thmin;
    g.Grid.Step = pr.Step;
    if (TXV.allocated) g.Grid.TXV = std::span<const float>(TXV.column(p - 1)).first(un);  // TXV never allocated has no column to take
    if (Y.allocated) g.Y = std::span<const float>(Y.column(p - 1)).first(un);  // Y never allocated has no column to take
    if (YC.allocated) g.YC = std::span<const float>(YC.column(p - 1)).first(un);  // YC never allocated has no column to take
    if (KR.allocated) g.KR = std::span<const int>(KR.column(p - 1)).first(un);  // KR never allocated has no column to take
    if (VAR.allocated) f.VAR = std::span<const float>(VAR.column(p - 1)).first(un);  // VAR never allocated has no column to take
    g.BK = d.Background;
    g.MaxREFLX = MaxREFLX;
    g.Yobs_Max = Observed_Patterns[p - 1].Ymax;
    g.Uni = pr.Uni;
    g.Wdt = pr.Wdt;
    g.AsyLim = pr.AsyLim;
    g.Cos_2Theta = pr.Job_Ilo;
    g.Excluded = d.Excluded;
    g.Excluded_Widening = (Run_Flags.Dum == 3 && Run_Flags.Cry == 0) ? 1.0f : 0.0f;
    g.Zero = pr.Global_Parameters[0];
    g.SyCos = pr.Global_Parameters[1];
    g.SySin = pr.Global_Parameters[2];
    g.Tof_Quadratic = pr.Global_Parameters[2];
    g.Tof_Zero = Resolution_Records[p - 1].Zero_i;
    g.Tof_Extra = Resolution_Records[p - 1].Beta1_i;  // kappa of the moderator profile
    g.Threads = Engine_Threads();  // the final apportioning sums its reflections on the threads
    f.Thmax = pr.Thmax;
    const int job = pr.Job;
    f.Simulated = std::abs(job) >= 2 && job != 4;
}

Bragg_Phase Final_Bragg_Phase(int p, int ph) {
    Bragg_Phase b;
    b.Npr = Phase_Records[ph - 1].Pattern[p - 1].Npr;
    b.Jbt = Phase_Records[ph - 1].Jbt;
    b.Slots = Phase_Pattern_Parameters[ph - 1][p - 1].Value;
    return b;
}

}  // namespace korvane
