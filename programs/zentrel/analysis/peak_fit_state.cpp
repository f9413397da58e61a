/*
 * Serves the global fit records: derives the plot levels from a fit's values, puts picks and
 * settings back to their start, sends report lines to the Info Window or the screen, and builds
 * names.
 */
#include "zentrel/analysis/peak_fit_state.h"

#include <algorithm>

#include "runtime/channels.h"
#include "runtime/format.h"

namespace zentrel {

void Fit_Info_Write(std::string_view text) {
    std::string_view t = text;
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);  // back() of an empty text is undefined
    if (Fit_Info_Line)
        Fit_Info_Line(t);
    else
        rt::write_record(rt::screen_unit, t);
}

void Set_Fit_Plot_State(const float* obs, const float* calc, int m, float x0, float x1) {
    float lo = 0.0f, hi = 0.0f;
    for (int i = 0; i < m; ++i) {
        const float a = std::min(obs[i], calc[i]), b = std::max(obs[i], calc[i]);
        // The first point seeds both ends, so the zero start values do not stretch a range that
        // lies well above zero.
        lo = i == 0 ? a : std::min(lo, a);
        hi = i == 0 ? b : std::max(hi, b);
    }
    // For values from 100 to 1100, r is 1000 and o is 140: the view runs from -200 to 1150 and the
    // difference level is -40, below the data.
    const float r = hi - lo, o = 0.14f * r;
    Fit_Plot_State.y_low = lo - 0.3f * r;
    Fit_Plot_State.y_high = hi + 0.05f * r;
    Fit_Plot_State.difference_level = lo - o;
    Fit_Plot_State.difference_scale = o;
    Fit_Plot_State.tick_level_1 = o - 10.0f * o / 28.0f;
    Fit_Plot_State.tick_level_2 = o - 17.0f * o / 28.0f;
    Fit_Plot_State.x_low = x0;
    Fit_Plot_State.x_high = x1;
    Fit_Plot_State.fitted_result = true;
}

void Reset_Peak_Fit_State() {
    Picked_Peaks = Picked_Peaks_Type{};
    Picked_Background = Picked_Background_Type{};
    Fit_Peaks = {};
    Peak_Fit_Setup = Peak_Fit_Setup_Type{};
    Auto_Search_Done = false;
    // This is a reference to Plot_Fit_Picks.cycles, so the plot's set-up changes with it.
    Fit_Cycles_Remembered = 30;
    Fit_Conditions = odx::LSQ_Conditions_Type{};
    Fit_State = odx::LSQ_State_Type{};
}

std::string Numbered_Name(std::string_view stem, int n) {
    // n has to lie in 0 to 999 to fit the chosen field.
    const char* fmt = n < 10 ? "(A,I1)" : n < 100 ? "(A,I2)" : "(A,I3)";
    return rt::format(fmt, std::string(stem), n);
}

std::string Base_Name_Of(std::string_view file_name) {
    std::string name(file_name);
    while (!name.empty() && name.back() == ' ') name.pop_back();  // back() of an empty name is undefined
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return name;
    return name.substr(0, dot);
}

}  // namespace zentrel
