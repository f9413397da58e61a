#pragma once
// Nuclear and magnetic intensities of one reflection of a phase read with a magnetic
// space group (symmetry modes of phase type -6, or symmetry code 2 of types 10 and
// -10), for unpolarised neutrons, with their derivatives. The sums run over the complete
// operator list of the group, each operator with its own magnetic matrix.
#include <array>
#include <complex>
#include <span>
#include <vector>

#include "geometry3d/vec3_types.h"
#include "structure_factors/magnetic_kernel.h"
#include "structure_factors/nuclear_kernel.h"

namespace korvane {

struct Nuc_Mag_Operator {
    std::array<std::array<int, 3>, 3> R{};   // (x,y,z) -> R (x,y,z) + t, by rows
    odx::Vec3 t{};
    Mat3f M{};                               // matrix applied to the moment components
};

struct Nuc_Mag_Atom {
    odx::Vec3 x{};                           // position used (after a domain transformation)
    float Biso = 0.0f, Occ = 0.0f;
    std::array<float, 6> beta{};
    int N_t = 0;
    bool Magnetic = false;
    float f = 0.0f, f2 = 0.0f;               // scattering length and its imaginary part
    float fm = 0.0f;                         // magnetic form factor at this reflection
    odx::Vec3 u{};                           // moment, Bohr magnetons along the unit cell vectors
    bool Spherical = false;                  // slots 6-8 are modulus and angles
    std::array<odx::Vec3, 3> du{};           // spherical: du / d slot 6, 7, 8
    std::array<int, 64> Number{};
    std::array<float, 64> Multiplier{};
};

struct Nuc_Mag_Phase {
    std::vector<Nuc_Mag_Operator> Operators; // the complete list of the group
    int Centric = 1;                         // ICENT
    odx::Vec3 Lengths{1.0f, 1.0f, 1.0f};
    odx::Vec3 Cosines{};                     // cos alpha, cos beta, cos gamma
    bool Nuclear = true;                     // nuclear part wanted
    int Ivk = 0;
    bool Exact_Intensity = false;            // A^2 + B^2 instead of the Friedel average
    bool Derivatives = false;
    bool Back_Transform = false;             // positions were transformed by T: derivatives by the originals
    std::array<std::array<int, 3>, 3> T{};
    float Scale_Factor = 1.0f;
    std::vector<Nuc_Mag_Atom> Atoms;
};

struct Nuc_Mag_Result {
    float Nuclear = 0.0f, Magnetic = 0.0f;
    float A = 0.0f, B = 0.0f;
    std::array<std::complex<float>, 3> Mhv{};
};

// H the (transformed) scattering vector. deriv receives sign(multiplier) d Nuclear +
// multiplier d Magnetic for every numbered slot. When given (3 per atom each),
// position_gradient receives d (Nuclear + Magnetic) / d x and moment_gradient
// d Magnetic / d u of every atom, for the chain rule through symmetry modes.
void Nuc_Mag_SF_Kernel(const Nuc_Mag_Phase& phase, const odx::Vec3& H, float s2, Nuc_Mag_Result& out,
                       std::span<float> deriv, std::span<float> position_gradient = {},
                       std::span<float> moment_gradient = {});

// Moments of the mode phases and of symmetry code 2, per atom, kept from the phase
// preparation (Magnetic_Setup_Done); K holds the coefficients of the refined magnetic
// amplitudes (Coordinate = moment component).
struct Mode_Moment {
    odx::Vec3 u{};
    bool Spherical = false;
    std::array<odx::Vec3, 3> du{};
    std::vector<Mode_Coefficient> K;
};
inline std::array<Mode_Moment, NATS> Mode_Moments{};

// Optional domain arguments of the engine forms: the matrix T (rows), the shift and
// the mode character ("T" transforms the indices, otherwise positions and matrices).

// Phase type -6 over the run state: writes ASFA, BSFA, FHASEN (nuclear part), Mhv and
// adds to DERIV; result 1 nuclear, result 2 magnetic.
void Nuc_Mag_SF_Deriv(int pattern, int reflection, int phase, int nat, int first, int cen, const odx::Vec3& H,
                      float s2, float& nuclear, float& magnetic, const Magnetic_Domain& domain = {});
// The same without derivatives and without FHASEN.
void Nuc_Mag_SF(int pattern, int reflection, int phase, int nat, int first, int cen, const odx::Vec3& H, float s2,
                float& nuclear, float& magnetic, const Magnetic_Domain& domain = {});

// Phases of type 10 and -10 with symmetry code 2: positions and moments are the atoms'
// own slots (components for 10, modulus and angles for -10).
void Nuc_Mag_SF_Isy2_Deriv(int pattern, int reflection, int phase, int nat, int first, int cen, const odx::Vec3& H,
                           float s2, float& nuclear, float& magnetic, const Magnetic_Domain& domain = {});
void Nuc_Mag_SF_Isy2(int pattern, int reflection, int phase, int nat, int first, int cen, const odx::Vec3& H,
                     float s2, float& nuclear, float& magnetic, const Magnetic_Domain& domain = {});

}  // namespace korvane
