#pragma once
// Cell codes by crystal system: the metric of a phase's Laue class imposed on the cell
// just read for one pattern (Working_Cell.Cell) and on the codes of its six refined
// reciprocal metric terms A..F (phase-and-pattern slots 6 to 11).
namespace korvane {

// Adjusts Working_Cell.Cell and the codes; without a counter, builds the cell, leaves
// G*11 G*22 G*33 2G*23 2G*13 2G*12 in Working_Cell.Metric and stores the phase's cell
// record the first time for the phase. With a counter (Maximum_Lcode), numbers the
// unnumbered code of A (and of D on rhombohedral axes) instead and builds nothing.
// Phase and pattern are 1-based.
void Apply_Cell_Constraints(int phase, int pattern, int* maximum_lcode = nullptr);

}  // namespace korvane
