// The contribution of one phase to a calculated pattern, point by point, written to the
// phase's .sub file at the end of a run.
#include <cmath>
#include <vector>

#include "cycles/cycle_state.h"
#include "data/observed_data.h"
#include "data/reflection_generation_run.h"
#include "files/run_files.h"
#include "profiles/background.h"
#include "report/final_state.h"
#include "run/cycle_calculations_internal.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/dimensions.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/run_log.h"

namespace korvane::cycle_detail {

namespace {

constexpr int sub_unit = 23;
constexpr float deg_per_rad = 57.29578f;

int nearest(float v) { return static_cast<int>(std::lround(v)); }

}  // namespace

void Write_Phase_Contributions(int n, int k, bool magnetic) {
    Open_Run_File(19, n, k);
    if (Engine_Error_Flag) {
        Stop_Warning(Engine_Error_Text, 1);
        return;
    }
    const Pattern_Record& p = Pattern_Records[static_cast<std::size_t>(n - 1)];
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(k - 1)];
    // Integrated-intensity patterns have no points to write.
    const bool points = KR.allocated && TXV.allocated && VAR.allocated && KR.columns() >= n && TXV.columns() >= n &&
                        VAR.columns() >= n;
    const int npts = points ? Pattern_Points(n) : 0;
    const float zero = p.Global_Parameters[Global_Zero - 1];
    const bool constant_step = Observed_Patterns[static_cast<std::size_t>(n - 1)].Constant_Step == 1;
    if (constant_step)
        rt::write_list(sub_unit, p.Thmin - zero, p.Step, p.Thmax - zero, "   ! Phase No: ", k, ph.Phase_Name);
    else
        rt::write_list(sub_unit, "! Phase No: ", k, ph.Phase_Name);
    Write_Message_Value(" Contribution to Yi for phase: ", k, 0.0f, 1);

    // The reflections that reach each point, as the sweeps take them from KR (the run of
    // the last point outside the excluded regions is left in the pattern's current run);
    // a magnetic request takes the magnetic part of |F|^2 that the last cycle kept.
    const std::vector<float>* magnetic_ff = magnetic ? Magnetic_Parts(n) : nullptr;
    Cycle_Pattern_Record& cp = Cycle_Patterns[static_cast<std::size_t>(n - 1)];
    for (int i = 1; i <= npts; ++i) {
        const int kr = KR(i - 1, n - 1);
        float sum = 0.0f;
        if (kr != MaxREFLX) {
            const int first = kr % MaxREFLX, last = (kr / MaxREFLX) % MaxREFLX;
            cp.Cur_NRef1 = first;
            cp.Cur_NRef2 = last;
            if (first != 0 && last != 0 && last >= first) {
                const float x = TXV(i - 1, n - 1);
                for (int j = first - 1; j <= last - 1; ++j)
                    if (Unpack_Reflection_Code(IREFS(j, n - 1)).phase == k) {
                        if (!magnetic_ff) sum += Reflection_Value_At(n, j, x);
                        else if (j < static_cast<int>(magnetic_ff->size()))
                            sum += Reflection_Value_At(n, j, x, (*magnetic_ff)[static_cast<std::size_t>(j)]);
                    }
            }
        }
        VAR(i - 1, n - 1) = sum;
    }

    // Values with the background of the point unless Ipr is 2.
    const Background_Pattern bp = Pattern_Background(n);
    std::vector<float> v(static_cast<std::size_t>(std::max(npts, 0)));
    for (int i = 1; i <= npts; ++i)
        v[static_cast<std::size_t>(i - 1)] = VAR(i - 1, n - 1) + (p.Ipr == 2 ? 0.0f : Background_At_Point(bp, i));
    if (constant_step) {
        std::vector<int> counts(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) counts[i] = nearest(v[i]);
        rt::write_list(sub_unit, counts);
    } else if (p.Uni == 0) {
        const bool cos2 = Cos2Theta_Shift[static_cast<std::size_t>(n - 1)];
        const float sycos = p.Global_Parameters[Global_SyCos - 1], sysin = p.Global_Parameters[Global_SySin - 1];
        for (int i = 1; i <= npts; ++i) {
            const float x = TXV(i - 1, n - 1);
            const float th = x / (2.0f * deg_per_rad);
            const float c = cos2 ? std::cos(2.0f * th) : std::cos(th);
            rt::write_list(sub_unit, x - (zero + sycos * c + sysin * std::sin(th)), v[static_cast<std::size_t>(i - 1)]);
        }
    } else {
        // Time of flight, and energy in the same form: abscissa less the zero, value.
        for (int i = 1; i <= npts; ++i)
            rt::write_list(sub_unit, TXV(i - 1, n - 1) - zero, v[static_cast<std::size_t>(i - 1)]);
    }
    rt::close(sub_unit);
}

}  // namespace korvane::cycle_detail
