#pragma once
// Aspherical magnetic form factors of atoms whose unpaired spin sits in one p, d or f
// orbital (keywords DIPO, QUAD, HXAP), and the door through which the kernels obtain
// the form factor of any multipolar atom.
#include <span>

#include "geometry3d/vec3_types.h"

namespace korvane {

// Form factor (without the magnetic constant) of a p, d or f orbital density for the
// scattering vector of squared sin(theta)/lambda s2 along u (the atom's local frame).
// Parameters from the atom's slots 19.. (Occ, amplitudes and phases in degrees of the
// real harmonics of order l, Zeff); the phases are folded into (-360, 360) and written
// back. dfr and dfi, indexed by slot from 1, are both given or both empty; the model
// writes the derivatives of fr into dfr. fi is 0.
void P_Orbital_Form_Factor(int pattern, int atom, float s2, const odx::Vec3& u, float& fr, float& fi,
                           std::span<float> dfr = {}, std::span<float> dfi = {});
void D_Orbital_Form_Factor(int pattern, int atom, float s2, const odx::Vec3& u, float& fr, float& fi,
                           std::span<float> dfr = {}, std::span<float> dfi = {});
void F_Orbital_Form_Factor(int pattern, int atom, float s2, const odx::Vec3& u, float& fr, float& fi,
                           std::span<float> dfr = {}, std::span<float> dfi = {});

// Hybrid s-p orbital (keyword DISP): p and s radial functions (hydrogen-like or
// Slater-type) with amplitudes and phases of 11+, 11-, 10+ and 00+ in slots 19-28; the
// odd s-p cross density gives the imaginary part. Phases folded and written back.
void SP_Hybrid_Form_Factor(int atom, float s2, const odx::Vec3& u, float& fr, float& fi,
                           std::span<float> dfr = {}, std::span<float> dfi = {});

// Multipolar expansion of the spin density (keyword MULT): a core and an l = 0 Slater
// term and, for l = 1..4, a Slater radial function times populations of the 2l + 1
// density-normalised harmonics; populations and exponents (per Bohr) in slots 19-50.
// dfr receives the derivatives of fr (slots 19-22, 27-32, 41-50), dfi those of fi
// (slots 23-26, 33-40); each array may be given alone.
void Multipole_Expansion_Form_Factor(int atom, float s2, const odx::Vec3& u, float& fr, float& fi,
                                     std::span<float> dfr = {}, std::span<float> dfi = {});

// Tabulated <j_2k> (k = 0 .. N-1, N = size of J, at most 4) of magnetic species
// `species` of the pattern; dJ is cleared.
void Species_Jl_Values(int pattern, int species, float s2, std::span<float> J, std::span<float> dJ);

// Integral over the unit sphere of y(l1 m1 p1) y(l2 m2 p2) y(L M P), real harmonics
// of the library (parity +1 cosine, -1 sine type).
double Real_Gaunt(int l1, int m1, int p1, int l2, int m2, int p2, int L, int M, int P);

// The model named by the atom's keyword (DIPO, QUAD, HXAP, DISP, MULT), times the magnetic constant 0.269542, as are all derivatives; derivatives of
// unrefined slots 19-32 cleared. Without a model fr and fi keep the caller's values
// (scaled).
void Multipole_Form_Factor(int pattern, int atom, float s2, const odx::Vec3& u, float& fr, float& fi,
                           std::span<float> dfr = {}, std::span<float> dfi = {});
void Multipole_Form_Factor_Plain(int pattern, int atom, float s2, const odx::Vec3& u, float& fr, float& fi);

}  // namespace korvane
