#include "state/setup_state.h"

namespace korvane {

void Reset_Setup_State() {
    Setup_Patterns = {};
    Numerical_Shape = {};
    Site_Mult = {};
    Occupancy_Ratio = {};
    Chemical_Occupancy = {};
    Covalent_Radius = {};
    Setup_Phases = {};
    // Storage sized by the patterns of the last run.
    Additional_Background_Profiles.clear();
    Additional_Background_Points = Additional_Background_Columns = 0;
    Histogram_Wavelengths.clear();
    for (auto& k : K_Equivalent_To_Minus_K) k.clear();
}

}  // namespace korvane
