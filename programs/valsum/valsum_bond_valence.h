#pragma once
// The bond-valence half of a Valsum run: the bond-valence atom list with its species
// (and the test ion of a map run), the parameter tables and the sums, the sum map or
// the energy landscape.
namespace valsum {

void Build_Bond_Valence_List();
void Run_Bond_Valence_Calculation();

}  // namespace valsum
