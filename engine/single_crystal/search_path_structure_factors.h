#pragma once
// Structure factors of the search and simulation paths: no derivatives, and the
// scattering factors and magnetic form factors of every atom at every reflection of a
// block of rows evaluated once into the atom-reflection table, so that a cost that is
// evaluated thousands of times per cycle never recomputes their exponentials.
#include <array>
#include <functional>
#include <vector>

#include "geometry3d/vec3_types.h"

namespace korvane {

// Entry k = (last - r) Nat + n (1-based, at [k-1]) belongs to reflection row r of the
// block last .. first and atom n of the phase; the block needs Nat x rows <= MaxPOINT.
// Column 1: scattering factor with f'; column 2: magnetic form factor (atoms with a
// magnetic species only). A work area of its own: the pattern variances stay intact.
struct Atom_Reflection_Table_Record {
    std::vector<float> Scattering;
    std::vector<float> Magnetic;
};
inline Atom_Reflection_Table_Record Atom_Reflection_Table{};

inline constexpr const char* Atom_Reflection_Overflow_Text =
    "W A R N I N G: Number of atoms x Reflections too big!: NATM x NREF =";
inline constexpr const char* Atom_Reflection_Overflow_Stop =
    " To overcome this problem increase MaxPOINT above NATM x NREF in korvane.dim";

// Fills the table for rows last down to first of phase in pattern (atoms first_atom+1
// onward) and sets their CORR through the extinction correction; metric holds the
// reciprocal quadratic form A..F, s^2 = (A h^2 + B k^2 + C l^2 + D kl + E hl + F hk)/4.
// Stops the run (message and stop box) when the block does not fit; false then.
bool Precompute_Atom_Reflection_Terms(int pattern, int phase, int first_atom, int last, int first,
                                      const std::array<float, 6>& metric);

// |F|^2 x Sym_Mult2 of row `row` of the block ending at `last`, scattering factors from
// column 1; ASFA, BSFA stored (or the stored ones added when Irf is 3 or -4).
void Nuclear_SF(int pattern, int last, int row, int phase, int nsym, int nat, int first_atom, int icent,
                const odx::Vec3& h, float s2, float& out);
// The same for phases whose atoms are displaced by symmetry-mode amplitudes; the
// displaced positions are built once per phase until Mode_Positions_Done is cleared.
void SF_From_Precomputed_Terms(int pattern, int last, int row, int phase, int nsym, int nat, int first_atom,
                               int icent, const odx::Vec3& h, float s2, float& out);

// Optional arguments of the magnetic kernels without derivatives: the partner of
// opposite chirality, a magnetic domain's rotation (and translation) and the option
// character ('T': the indices are transformed; otherwise the moments and, with a
// translation, the positions).
struct Magnetic_SF_Options {
    bool Chirality = false;
    const odx::Mat3i* Rotation = nullptr;
    const odx::Vec3* Translation = nullptr;
    char Mode = 'N';
    // Form factors from the table (the annealing) or evaluated in place (the Monte
    // Carlo search, which builds no table).
    bool From_Table = true;
};

// Magnetic |F|^2 of phases with magnetic matrices (moments as components, as modulus
// and angles, or as helices Mr u + i Mi v when Hel = 2), form factors from column 2;
// the reflection's Mhv is stored.
void Magnetic_SF(int pattern, int last, int row, int phase, int nsym, int nat, int first_atom, int icent,
                 const odx::Vec3& h, float s2, float& out, const Magnetic_SF_Options& options = {});
// The same for moments built from basis functions of irreducible representations.
void Magnetic_SF_Basis(int pattern, int last, int row, int phase, int nsym, int nat, int first_atom, int icent,
                       const odx::Vec3& h, float s2, float& out, const Magnetic_SF_Options& options = {});

// ---- Offered to callers outside the engine's own runs (one phase in one pattern).
// A line of three blanks, then every position of every atom's orbit under the phase's
// space group: x, y, z (F14.8 each), ten blanks and species, two blanks and label (16).
void List_Atom_Orbits(int phase, int first_atom, int unit);
// Where the parameter numbers ILI(1..n) occur: atom locations coded 65 atom + column,
// else phase-pattern slots, else domain populations (n, or N + n for the partner);
// count[k-1] the atom occurrences or minus the others; further ones follow entry n.
void Locate_Refined_Parameters(int pattern, int phase, int nat, int first_atom, int n, std::vector<int>& count,
                               std::vector<int>& atom_codes, std::vector<int>& phase_slots,
                               std::vector<int>& domain_entries);
// The current value of every refined parameter of the phase (its first location) in DVX,
// IANA marking those stored.
void Collect_Parameter_Values(int pattern, int phase, int first_atom, int nat);
// Value v of parameter p at its first location (old value kept in DERIV(p), shift in
// SHF(p)); every later location moves by its multiplier times the shift.
void Set_Parameter_Value(int pattern, int phase, int first_atom, int nat, int p, float v);

}  // namespace korvane
