#pragma once
// Moves of the global searches. A search slot drives one refined parameter; the
// parameter stands at one or more model locations carrying its number: atom columns
// (coded 65 atom + column, atoms of all phases from 1), phase-pattern slots 1..1800,
// or magnetic-domain populations (entry r of column 1, N + r of column 2).
#include <vector>

namespace korvane {

// Location map of the slots: entry i-1 holds slot i's first location, further ones
// follow from entry Nre on, in order of discovery; Count[i-1] > 0 for atom locations,
// minus the number for phase slots or domain populations.
struct Annealing_Location_Map {
    std::vector<int> Atom_Codes;
    std::vector<int> Phase_Slots;
    std::vector<int> Domain_Entries;
    std::vector<int> Count;
};
inline Annealing_Location_Map Annealing_Locations{};

// Builds the map of slots 1..nslots (parameter numbers ILI) for phase in pattern.
void Build_Annealing_Locations(int pattern, int phase, int nslots);

// Adds shift x multiplier to every location of slot (1-based); pos is the running
// position (1-based, starting at Nre) of the last appended entry used, advanced past
// the slot's further locations. A domain move may halve the shift (written back) to
// keep the compensating population within [0, 1].
void Apply_Annealing_Shift(int pattern, int phase, int slot, int& pos, int count, const std::vector<int>& atom_codes,
                           const std::vector<int>& phase_slots, const std::vector<int>& domain_entries, float& shift,
                           bool& halved);

// Value of the first location that carries parameter number n (atoms of the phase,
// then its slots in the pattern, then its domain populations); false when none does.
bool Master_Value(int pattern, int phase, int n, float& value);
// Writes value v of parameter n by the code application rule: the first location
// takes v, every later one moves by its multiplier times the shift (recorded in SHF
// and IANA).
void Apply_Parameter_Value(int pattern, int phase, int n, float v);

}  // namespace korvane
