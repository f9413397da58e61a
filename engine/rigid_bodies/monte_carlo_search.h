#pragma once
// Monte Carlo search of a starting configuration (runs with Cry = 2, or -2 for the
// grid title): random configurations inside the limits of the selected parameters,
// scored by RF2 against the integrated intensities; the best ones are kept, listed and
// the best is left in the model.
namespace korvane {

void Monte_Carlo_Search(int pattern);

}  // namespace korvane
