#pragma once
// Fourier synthesis of the density map from the reflections of the run.
namespace densmap {

// The index a brought into 0 .. n-1 (n > 0).
int Wrap_Index(int a, int n);
// The coefficient of every reflection read, by the kind of synthesis.
void Compute_Synthesis_Coefficients();
// The map step: coefficients spread over the symmetry-equivalent reflections and
// transformed into Rho over the whole cell.
void Synthesize_Map_FFT();

}  // namespace densmap
