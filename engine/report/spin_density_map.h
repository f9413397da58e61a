#pragma once
// The magnetisation (spin) density of a magnetic phase over its unit cell by a 3-D
// synthesis of its calculated magnetic structure factors, written as a grid file
// (control-file code + "_dens.pgrid").
#include <complex>
#include <functional>
#include <vector>

namespace korvane {

// The magnetic structure factor of one reflection: pattern, phase, Nsym, Nat, atom
// offset, Cen, h, k, l and (sin(theta)/lambda)^2 (the structure-factor kernels of the
// engine provide it).
using Spin_Density_SF_Function = std::function<std::complex<float>(int pattern, int phase, int nsym, int nat,
                                                                   int offset, int cen, float h, float k, float l,
                                                                   float s2)>;

// Grid points along an axis of length L for the step: enough for the largest index
// hmax, then the next power of two from 8 up to 2^20.
int Spin_Density_Grid_Size(float L, float step, int hmax);

// The map of phase p on its grid (first index fastest).
struct Spin_Density_Grid {
    int N1 = 0, N2 = 0, N3 = 0;
    std::vector<float> Rho;
    bool Coefficients = true;  // false: the coefficient array could not be had (map of zeros)
};
bool Compute_Spin_Density(int n, int p, int offset, int nat, const Spin_Density_SF_Function& sf,
                          Spin_Density_Grid& grid);

// False (with its run-log line) when the map could not be built; a map of zeros is
// still written when only the coefficient array could not be had.
bool Write_Spin_Density_Map(int n, int p, int offset, int nat, const Spin_Density_SF_Function& sf);

}  // namespace korvane
