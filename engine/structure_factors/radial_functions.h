#pragma once
// Radial Bessel integrals <j_l>(Q) = int rho(r) j_l(Q r) r^2 dr of orbital densities
// (hydrogen-like and Slater-type) with their derivatives by the exponent parameter,
// and the spherical magnetic form factor of MPOL atoms from <j0>..<j6>.
#include <span>

namespace korvane {

inline constexpr float Bohr_Radius = 0.52917725f;

// The outputs of the three operations below may be sections of larger arrays (a column
// of a matrix, every other element): element k of an output stands at [k * step] of its
// span, and the span holds as many elements as reach into it.

// <j_2k> of R_nl^2 (normalised hydrogen-like orbital of effective charge Zeff) for
// k = 0 .. lmax/2, and their derivatives by Zeff. Every element of jl and djl is
// cleared first. l >= n or Zeff <= 0 stop the run.
void Hydrogen_Orbital_Jl(int n, int l, int lmax, float Zeff, float Q, std::span<float> jl,
                         std::span<float> djl, int step = 1);

// <j_1> of the cross density R_n0(Zs) R_n1(Zp) in j1[0]; dj1[0] and dj1[1] its
// derivatives by Zp and Zs. n < 2 or a charge <= 0 stop the run.
void Hydrogen_SP_Cross_J1(int n, float Zp, float Zs, float Q, std::span<float> j1, std::span<float> dj1,
                          int step = 1);

// <j_2k> of the normalised Slater density N^2 r^2n exp(-2 zeta r), k = 0 .. lmax/2, and
// their derivatives by zeta.
void Slater_Orbital_Jl(int n, int lmax, float zeta, float Q, std::span<float> jl, std::span<float> djl,
                       int step = 1);

// 0.269542 (c0 <j0> + c2 <j2> + c4 <j4> + c6 <j6>) of an MPOL atom, c0..c6 its slots
// 19-22 and the <jl> from values 1-28 of magnetic species `species` of the pattern;
// dfr (indexed by slot from 1, when not empty) receives the derivatives by the refined coefficients,
// dfi (when given) is cleared; fi is 0.
void Magnetic_Form_Factor_jl(int pattern, int species, int atom, float s2, float& fr, float& fi,
                             std::span<float> dfr = {}, std::span<float> dfi = {});

}  // namespace korvane
