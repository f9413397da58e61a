/*
 * Clears what the set-up keeps between runs, and gives the listings the atom numbering by phase
 * and the title text.
 */
#include "report/setup_state.h"

#include "report/setup_background_files.h"
#include "report/setup_phase_constraints.h"
#include "report/setup_single_crystal.h"

#include "text/string_utilities.h"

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

// Sums the atom counts of the phases before this one: with 4 and 6 atoms in the first two, phase 3
// starts at atom 11. The result counts from 1.
int First_Atom_Of_Phase(int phase) {
    int n = 1;
    for (int p = 1; p < phase; ++p) n += Phase_Records[p - 1].Nat;
    return n;
}

std::string Listing_Title() {
    std::string t = Run_Flags.Title;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    // Removes only the four letters, so blanks that follow them stay in the title.
    if (t.rfind("COMM", 0) == 0) t.erase(0, 4);
    return t;
}

}  // namespace korvane
