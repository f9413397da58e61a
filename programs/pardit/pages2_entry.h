#pragma once
// The refinement, constraint, restraint and output pages that the main window opens from
// its buttons 1030, 1457, 1006 and 1008. None takes an argument; each runs its own loop
// until OK or Cancel, and the main window makes its dialog current again afterwards.
namespace pardit {

void Dialog_Refinement_Info();
void Dialog_Constraints();
void Dialog_Restraints_Relations();
void Dialog_Output();

}  // namespace pardit
