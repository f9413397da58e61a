/*
 * Locates a phase's first atom and trims the run title for the listings.
 */
#include "report/setup_listing.h"

#include "state/phase_records.h"
#include "state/run_flags.h"

namespace korvane {

int First_Atom_Of_Phase(int phase) {
    int n = 1;
    // With Nat 4 and 7, phase 3 starts at 12.
    for (int p = 1; p < phase; ++p) n += Phase_Records[p - 1].Nat;
    return n;
}

std::string Listing_Title() {
    std::string t = Run_Flags.Title;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (t.rfind("COMM", 0) == 0) t.erase(0, 4);
    return t;
}

}  // namespace korvane
