#pragma once
// Nuclear structure factor of one reflection (X-rays, electrons, neutrons) with the
// derivatives of |F|^2 by the atom parameters. The kernel works on a prepared phase
// (operators, atoms with their species) and writes only its result and the
// derivative vector it is given, so that reflections can be shared among threads.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "cell/cell_type.h"
#include "geometry3d/vec3_types.h"
#include "state/phase_records.h"
#include "structure_factors/oriented_objects.h"
#include "structure_factors/sash_form_factor.h"
#include "structure_factors/species_table.h"

namespace korvane {

struct SF_Operator {
    std::array<std::array<int, 3>, 3> R{};   // (x,y,z) -> R (x,y,z) + t, by rows
    odx::Vec3 t{};
};

struct Nuclear_Atom {
    odx::Vec3 x{};
    float Biso = 0.0f;
    float Occ = 0.0f;
    std::array<float, 6> beta{};       // b11 b22 b33 b12 b13 b23
    bool Anisotropic = false;          // betas enter: exp(-h b h) besides exp(-Biso s2)
    int In = 0, Fin = 0;
    int N_t = 0;
    const Chemical_Species* Species = nullptr;   // null: scattering factor 1
    bool Use_Table = false;            // user-tabulated factor
    // Object atoms: keyword number (0 none), slots 19-21 and the chemical species.
    int Object = 0;
    std::array<float, 3> Object_Parameters{};
    const Chemical_Species* Object_Species = nullptr;
    // Objects whose form factor depends on the direction: an oriented shape or a
    // SASH expansion, evaluated for every operator.
    const Oriented_Object* Oriented = nullptr;
    const SASH_Atom* Sash = nullptr;
    // Least-squares parameter number of each slot (0 fixed) and its code; read only when
    // the phase's derivatives are wanted.
    std::array<int, 64> Number{};
    std::array<float, 64> Multiplier{};
};

struct Nuclear_Phase {
    std::vector<SF_Operator> Operators;   // the first Nsym operators of the phase
    int Centric = 1;                      // 1 acentric, otherwise centrosymmetric at the origin
    bool Electrons = false;
    std::vector<Nuclear_Atom> Atoms;
    float Scale_Factor = 1.0f;            // N of the cell
    int Scale_Square = 1;
    bool Derivatives = false;
    bool Exact_Intensity = false;         // |F|^2 instead of the Friedel average
    bool Stored_Values = false;           // add stored A, B (divided by Scale_Factor)
    bool Phase_Wanted = false;
    const odx::Cell_Type* Cell = nullptr;  // for the directions of oriented and SASH atoms
    // Per atom (null: none) a version of its inputs as they enter the amplitude sums
    // (position, displacements, occupancy, operator range, species and its factors),
    // unique among all versions given; 0 for an atom that takes no kept sums.
    const std::uint64_t* Atom_Versions = nullptr;
};

struct Nuclear_SF_Result {
    float A = 0.0f, B = 0.0f;   // structure factor times Scale_Factor (stored ones unchanged)
    float Value = 0.0f;
    float Phase = 0.0f;         // [0, 2 pi), when Phase_Wanted
};

// h R and the products h t of an operator (x, y, z) -> R (x, y, z) + t, for one h.
struct Nuclear_Rotated {
    float hr0, hr1, hr2, ht0, ht1, ht2;
};

// Operator sums of the point atoms (no object form factor) of one reflection, kept
// between calculations by the caller: atom j's sums are taken again when the atom is
// bitwise where it was (position, displacements, operator range) and its derivatives
// are not wanted. The caller keeps one memo per reflection and clears it (Atoms
// resized to the phase's atoms, none valid, Operators emptied) when the reflection,
// its phase or the phase's operators change.
struct Nuclear_Sum_Memo {
    struct Atom {
        std::array<std::uint32_t, 10> Key{};
        bool Valid = false;
        float Cr = 0.0f, Sr = 0.0f;   // sum of T cos(phi), and of T sin(phi) when centric
        // exp(-s2 Biso) of the atom and the Gaussian sum of its species' form factor at
        // s2 (atoms with an X-ray or electron species), with the bits they came from.
        bool Tiso_Valid = false, Gauss_Valid = false;
        std::array<std::uint32_t, 2> Tiso_Key{};    // s2, Biso
        std::array<std::uint32_t, 9> Gauss_Key{};   // s2, the eight coefficients
        float Tiso = 1.0f, Gauss = 0.0f;
    };
    std::array<std::uint32_t, 7> Key{};   // of the caller: phase, operators, centring, h k l
    std::vector<Atom> Atoms;
    // With Keep_Operators (the caller's budget) the h R and h t of every operator of the
    // phase, made by the first calculation that needs them (empty until then).
    bool Keep_Operators = false;
    std::vector<Nuclear_Rotated> Operators;
    // The eight amplitude sums after each atom j of the last calculation without
    // derivatives (in atom order), with the atoms' versions and the bits of s2 and of the
    // electron switch they were made with: the atoms before the first whose version
    // changed are not summed again.
    std::vector<std::array<float, 8>> Prefix;
    std::vector<std::uint64_t> Prefix_Version;
    std::uint32_t Prefix_S2 = 0;
    bool Prefix_Electrons = false;
};

// F = sum_j (f + i f'') Occ T_iso sum_g T (ffr + i ffi)_g exp(2 pi i (h R_g x + h t_g)),
// (ffr + i ffi) the object or SASH form factor of the operator (1 for a point). stored_a and
// stored_b are the reflection's values read from a file (used when Stored_Values).
// Adds sign(multiplier) d Value / d p to deriv[n-1] for every refined slot. With
// derivatives on, coordinate_derivatives (3 per atom, when given) receives d Value / d x_c
// of every atom, refined or not.
// memo (optional) keeps the sums of the point atoms without derivatives.
void Nuclear_SF_Kernel(const Nuclear_Phase& phase, const odx::Vec3& hkl, float s2, float stored_a, float stored_b,
                       Nuclear_SF_Result& out, std::span<float> deriv, std::span<float> coordinate_derivatives = {},
                       Nuclear_Sum_Memo* memo = nullptr);

// The kernel of the fast routine modes: point atoms of a phase of type 0 (species
// factors, isotropic and anisotropic displacements, no objects), A' B' from f + f', A''
// B'' from f''. The same result fields as Nuclear_SF_Kernel; derivatives by the
// positions, Biso, occupancy and (thermal type 2 and above) the betas.
void Nuclear_SF_Fast_Kernel(const Nuclear_Phase& phase, const odx::Vec3& hkl, float s2, float stored_a, float stored_b,
                            Nuclear_SF_Result& out, std::span<float> deriv);

// Phases described by displacive symmetry modes: actual position of every atom (the
// reference position plus amplitude x coefficient x polarisation vector) and, per atom,
// the coefficients of the refined amplitudes, rebuilt when Mode_Positions_Done is 0.
struct Mode_Coefficient {
    int Amplitude = 0;   // amplitude number m
    int Coordinate = 0;  // 0..2
    float D = 0.0f;
};
inline std::array<int, 16> Mode_Positions_Done{};
inline std::array<odx::Vec3, NATS> Mode_Positions{};
inline std::array<std::vector<Mode_Coefficient>, NATS> Mode_Coefficients{};

// Rebuilds the positions and coefficients of the phase's atoms from the reference
// positions and the amplitudes, and sets Mode_Positions_Done.
void Set_Up_Mode_Positions(int phase, int nat, int first);

void Nuclear_SF_Jbt6_Deriv(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen,
                           const odx::Vec3& hkl, float s2, float& value);

// The engine form over the run state: builds the phase of (pattern, phase) and writes
// ASFA, BSFA, FHASEN of the reflection and DERIV.
void Nuclear_SF_Deriv(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen,
                      const odx::Vec3& hkl, float s2, float& value);
// The same with the derivatives added to deriv instead of DERIV; reflections of phases
// without scattering objects can then be calculated on several threads.
void Nuclear_SF_Deriv(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen,
                      const odx::Vec3& hkl, float s2, float& value, std::span<float> deriv);
// Either form with the reflection's memo of atom sums (null: none).
void Nuclear_SF_Deriv(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen,
                      const odx::Vec3& hkl, float s2, float& value, std::span<float> deriv, Nuclear_Sum_Memo* memo);

// The engine form of the fast kernel over the run state (as Nuclear_SF_Deriv): writes
// ASFA, BSFA, FHASEN of the reflection and adds the derivatives to deriv; the second
// form adds them to DERIV.
void Nuclear_SF_Fast(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen,
                     const odx::Vec3& hkl, float s2, float& value, std::span<float> deriv);
void Nuclear_SF_Fast(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen,
                     const odx::Vec3& hkl, float s2, float& value);

// While one is open (a pass over reflections in which no atom record, species or
// operator table changes), a thread's calls with a memo compare a phase's atom records
// and operators with those it last made them from once, not at every reflection.
class Unchanged_Atoms_Pass {
  public:
    Unchanged_Atoms_Pass();
    ~Unchanged_Atoms_Pass();
    Unchanged_Atoms_Pass(const Unchanged_Atoms_Pass&) = delete;
    Unchanged_Atoms_Pass& operator=(const Unchanged_Atoms_Pass&) = delete;
};

// Operator g (1-based) of a phase record as a rotation matrix and translation.
SF_Operator Phase_Operator_Matrix(int phase, int g);

}  // namespace korvane
