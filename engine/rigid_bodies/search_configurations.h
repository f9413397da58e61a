#pragma once
// The ranked list of the best configurations of the global searches: SOLCOST(s) the
// cost of solution s (ascending), SOLUC(p, s) the value of selected parameter p in it.
// A configuration is laid onto the model by the code application rule: the first
// location carrying a parameter takes its value, later ones move by their multiplier
// times that shift.
#include <array>

#include "state/refinement_arrays.h"

namespace korvane {

inline constexpr float No_Solution_Cost = 9.9999e34f;
inline std::array<float, Max_Stored_Solutions> SOLCOST{};

// SOLUC sized for the parameters of the run (at least MaxPARAM rows, 10 solutions).
void Prepare_Solution_Table();
float& Solution_Value(int parameter, int solution);

// Every selected parameter of the phase's atoms and slots drawn in its limits.
void Random_Configuration(int pattern, int phase, int offset, int nat);
// The current configuration as solution `position` (later ones move down one place);
// with list set its parameters go to the run log.
void Store_Best_Configuration(int pattern, int position, int number, int phase, int offset, int nat, float cost,
                              bool list);
inline void Insert_Configuration(int pattern, int position, int number, int phase, int offset, int nat, float cost,
                                 bool list) {
    Store_Best_Configuration(pattern, position, number, phase, offset, nat, cost, list);
}
// Solution 1 back into the model (domain populations included).
void Restore_Best_Configuration(int pattern, int phase, int offset, int nat);

}  // namespace korvane
