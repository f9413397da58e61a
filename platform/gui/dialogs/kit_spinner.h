#pragma once
// Spinners of reals: a spinner whose range or steps are reals (resource option "step 0.5 5",
// or the calls below) holds a real, read and written with WDialogGetReal / WDialogPutReal
// and kept in its range; its arrows step it by the small step.
// It shows its value in its format (resource option format), else with the digits its
// step needs. A script item "field <n> <value>" sets it like a user's typing.

namespace gui {

// On a real field the range bounds what the user types: a value outside it is taken as
// the nearer limit.
void WDialogRangeReal(int field, double minimum, double maximum);
// Steps of a spinner of reals (makes an integer spinner one of reals).
void WDialogSpinnerStep(int field, double small_step, double big_step);

}  // namespace gui
