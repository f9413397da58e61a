#pragma once
// The engine's bond-valence run on a refined phase: the phase as a keyword file (.cfl),
// read back by the library, then its listing, distances, angles, restraints and
// bond-valence sums in the distance file (.dis) and its companions.
namespace korvane {

void Run_Bond_Valence(int ph);

}  // namespace korvane
