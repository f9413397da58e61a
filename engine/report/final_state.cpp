#include "report/final_state.h"

#include <algorithm>

#include "cycles/cycle_state.h"
#include "data/observed_data.h"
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
    if (TXV.allocated) bp.TXV = TXV.column(p - 1).first(static_cast<std::size_t>(n));
    if (BK.allocated) bp.BK = BK.column(p - 1).first(static_cast<std::size_t>(n));
    bp.Nba = pr.Nba * pr.Background_Sign;
    for (int k = 0; k < 4; ++k) bp.Transform[k] = pr.Global_Parameters[Global_First_Background - 1 + k];
    return bp;
}

float Pattern_Background_At_Point(int i, int p) { return Background_At_Point(Pattern_Background(p), i); }

int Pattern_Reflections(int p) {
    int n = 0;
    for (int ph = 1; ph <= std::min(Run_Flags.Nph, NPHT); ++ph)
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
    for (int ph = 1; ph <= std::min(Run_Flags.Nph, NPHT); ++ph) n += Phase_Records[ph - 1].Nvk;
    return n;
}

bool In_Excluded_Region(int p, float x) {
    const Pattern_Record& pr = Pattern_Records[p - 1];
    for (int k = 0; k < std::min(pr.Nex, Max_Excluded_Regions); ++k)
        if (x >= pr.Excluded_Low[k] && x <= pr.Excluded_High[k]) return true;
    return false;
}

}  // namespace korvane
