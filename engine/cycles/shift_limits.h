#pragma once
// Shift of one refined quantity inside the box limits of its parameter, and the list
// of the parameters stopped at a limit in an update pass.

namespace korvane {

// Moves value by shift (the relaxed shift of the quantity, multiplier included). For a
// parameter n with limits, the first quantity met in the pass is kept inside
// [VLIM1(n), VLIM2(n)] and its actual change is stored in SHF(n); every later quantity
// of n moves by SHF(n) times its own multiplier. A parameter stopped at a limit enters
// JPOUT once (-n lower, +n upper) and n_jpout grows.
void Apply_Shift_With_Limits(float& value, float shift, float multiplier, int n, int& n_jpout);

// Lists the parameters of JPOUT(1..n_jpout) with the limit they were fixed to on the
// output listing (unit 7) and, when also_sum, on the summary listing (unit 8).
void Write_Out_Of_Limits(bool also_sum, int n_jpout, int nrefpar);

}  // namespace korvane
