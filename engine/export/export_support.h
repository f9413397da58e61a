#pragma once
// Small helpers shared by the structure export writers: the phase and atom records,
// refined values with their standard deviations, moments of an atom in crystal
// components, and the element symbol of a species.
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "geometry3d/vec3_types.h"
#include "state/atom_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "text/fixed_text.h"

namespace korvane::export_support {

inline Phase_Record& phase(int ph) { return Phase_Records[static_cast<std::size_t>(ph - 1)]; }
inline Atom_Record& atom(int n) { return Atom_Records[static_cast<std::size_t>(n - 1)]; }

inline int atom_offset(int ph) {
    int n = 0;
    for (int q = 1; q < ph; ++q) n += phase(q).Nat;
    return n;
}

// VALX and SVALX of parameter p (element 0 and parameters outside the arrays give 0).
inline float valx(int p) {
    return p > 0 && static_cast<std::size_t>(p) < VALX.size() ? VALX[static_cast<std::size_t>(p)] : 0.0f;
}
inline float svalx(int p) {
    return p > 0 && static_cast<std::size_t>(p) < SVALX.size() ? std::fabs(SVALX[static_cast<std::size_t>(p)]) : 0.0f;
}

inline char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Element of a species: two characters from position `from` (0-based), a digit as the
// second blanked, then capitalised (MFE3 from 1 gives "Fe", O2- from 0 gives "O ").
inline std::string element_of(std::string_view species, std::size_t from) {
    std::string s = odx::ftext::pad(species, 4).substr(from, 2);
    if (odx::ftext::is_digit(s[1])) s[1] = ' ';
    s[0] = upper(s[0]);
    s[1] = lower(s[1]);
    return s;
}

// Real and imaginary moment parameters of a magnetic atom: columns Rx..Iz (slots 6-11).
inline odx::Vec3 moment_real(const Atom_Record& a) {
    return {a.Atom_Parameter_Table[5], a.Atom_Parameter_Table[6], a.Atom_Parameter_Table[7]};
}
inline odx::Vec3 moment_imaginary(const Atom_Record& a) {
    return {a.Atom_Parameter_Table[8], a.Atom_Parameter_Table[9], a.Atom_Parameter_Table[10]};
}
inline float magnetic_phase(const Atom_Record& a) { return a.Atom_Parameter_Table[11]; }

// Crystal components a_i (Orth_Cr_cel v)_i of the Cartesian moment v = m (cos phi sin
// theta, sin phi sin theta, cos theta), angles in degrees, through the report's
// Spherical_Moment_To_Crystal.
odx::Vec3 Spherical_To_Crystal(const odx::Mat3& orth, const odx::Vec3& lengths, float m, float phi, float theta);
odx::Vec3 Spherical_To_Crystal(const odx::Cell_Type& cell, float m, float phi, float theta);

// Crystal components a_i (Orth_Cr_cel v)_i of a Cartesian vector v.
odx::Vec3 Cartesian_To_Crystal(const odx::Cell_Type& cell, const odx::Vec3& v);

}  // namespace korvane::export_support
