#pragma once
// Reflection list of one phase of one powder pattern read from a reflection file:
// indices (with propagation-vector numbers) and multiplicities, and for some layouts
// stored intensities or structure-factor parts, expanded per wavelength component.

namespace korvane {

// Pattern and phase 1-based; maxreflx the dimension of the reflection arrays.
void Generate_Reflections(int pattern, int maxreflx, int phase);

}  // namespace korvane
