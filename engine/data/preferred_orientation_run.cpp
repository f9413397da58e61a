#include <cmath>

#include "cell/cell_type.h"
#include "data/preferred_orientation.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/run_log.h"

namespace korvane {

namespace {
constexpr int Slot_Bov = 2, Slot_Pref1 = 12, Slot_Pref2 = 13, Slot_MD_r = 85, Slot_Fraction = 86;
constexpr int Global_P0 = 10, Global_Cp = 11, Global_Tau = 12;
}  // namespace

Metric_Record Metric_Of_Cell(const odx::Cell_Type& cell) {
    const auto& g = cell.GR;
    return {g[0][0], g[1][1], g[2][2], 2.0f * g[1][2], 2.0f * g[0][2], 2.0f * g[0][1]};
}

Orientation_Model Orientation_Model_Of(int pattern, int phase, Orientation_Kind kind) {
    const int p = pattern - 1, m = phase - 1;
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(m)];
    const Phase_Pattern_Record& pp = ph.Pattern[static_cast<std::size_t>(p)];
    const auto& v = Phase_Pattern_Parameters[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)].Value;
    const auto& num = Phase_Pattern_Numbers[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)];
    Orientation_Model o;
    o.Nor = Pattern_Records[static_cast<std::size_t>(p)].Nor;
    o.Pref1 = v[Slot_Pref1 - 1];
    o.Pref2 = v[Slot_Pref2 - 1];
    o.Pref_Refined = num[Slot_Pref1 - 1] != 0 || num[Slot_Pref2 - 1] != 0;
    o.Naxes = pp.naxes;
    o.N_Int_Steps = pp.N_Int_steps;
    for (int a = 0; a < Max_Orientation_Model_Axes && a < Max_Orientation_Axes; ++a) {
        const auto& ax = pp.Orientation_Axes[static_cast<std::size_t>(a)];
        o.Axes[a].t = {ax[0], ax[1], ax[2]};
        o.Axes[a].Norm = ax[3];
        o.Axes[a].MD_r = v[static_cast<std::size_t>(Slot_MD_r - 1 + 2 * a)];
        o.Axes[a].Fraction = v[static_cast<std::size_t>(Slot_Fraction - 1 + 2 * a)];
    }
    o.Rotations = Orientation_Rotations(ph.Space_Group, false, kind);
    return o;
}

bool Correction_Factor(int pattern, int iw, int i, int phase, Orientation_Kind kind, float q, float s2,
                       const odx::Vec3& h, float x, float& intensity) {
    const int p = pattern - 1, m = phase - 1;
    const Pattern_Record& pat = Pattern_Records[static_cast<std::size_t>(p)];
    const auto& v = Phase_Pattern_Parameters[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)].Value;
    const Orientation_Model o = Orientation_Model_Of(pattern, phase, kind);
    Texture_Result r;
    std::string stop;
    if (!Texture_Factor(o, kind, q, h, Metric_Of_Cell(Phase_Records[static_cast<std::size_t>(m)].Cell), x, r, stop)) {
        Stop_Warning(stop, 1);
        return false;
    }
    float f = r.P * std::exp(-2.0f * v[Slot_Bov - 1] * s2);
    if (kind == Orientation_Kind::Constant_Wavelength) {
        const bool micro = (pat.MORE == 1 || pat.MORE == 3) &&
                           (pat.Ilo == 0 || pat.Ilo == 3 || pat.Ilo == -1 || pat.Ilo == -2) &&
                           (pat.Job == 0 || pat.Job == 2);
        if (micro) {
            std::array<float, 3> d{};
            f *= Microabsorption_Factor(pat.Global_Parameters[Global_P0 - 1], pat.Global_Parameters[Global_Cp - 1],
                                        pat.Global_Parameters[Global_Tau - 1], x, d);
        }
        if (iw == 2) f *= pat.Ratio;
    }
    if (CORR.allocated) CORR(i, p) = f;
    intensity *= f;
    return true;
}

}  // namespace korvane
