#pragma once
// Magnetic intensity of one reflection: the square of the magnetic interaction vector
// of moments given as components along the cell axes (or in spherical form) under
// the magnetic matrices of the phase, with its derivatives by the atom parameters.
#include <array>
#include <complex>
#include <span>
#include <vector>

#include "geometry3d/vec3_types.h"
#include "structure_factors/nuclear_kernel.h"

namespace korvane {

using Mat3f = std::array<std::array<float, 3>, 3>;

struct Magnetic_Atom {
    odx::Vec3 x{};
    float Biso = 0.0f, Occ = 0.0f, MagPh = 0.0f;
    std::array<float, 6> beta{};
    odx::Vec3 R{}, I{};                   // moment amplitude, crystallographic components
    // Spherical form: d R / d (Rm, Rphi, Rtheta) and d I / d (Im, Iphi, Itheta).
    std::array<odx::Vec3, 3> dR{}, dI{};
    int Mag = 1;                           // magnetic-matrix set
    int Vek = 0;
    int N_t = 1;
    float Form_Factor = 1.0f;              // <j0> or table value at this reflection
    std::array<int, 64> Number{};
    std::array<float, 64> Multiplier{};
};

struct Magnetic_Phase {
    std::vector<SF_Operator> Operators;    // NSYM operators, then those with the centre
    int Nsym = 1;
    int Centric = 1;                       // ICENT
    int Jbt = 1;
    int Hel = 0;
    int Centre_Time_Reversal = 1;          // sign of the centre (types 10 and 15)
    // [set-1][operator-1]: signed magnetic matrix and its phase shift (cycles).
    std::vector<std::vector<Mat3f>> Matrices;
    std::vector<std::vector<float>> Shifts;
    int Nvk = 0;
    bool Negative_Nvk = false;
    std::vector<bool> K_Equivalent;        // [v], v = 1..Nvk
    odx::Vec3 Lengths{1.0f, 1.0f, 1.0f};
    odx::Vec3 Angles{90.0f, 90.0f, 90.0f}; // alpha beta gamma, degrees
    float Scale_Factor = 1.0f;
    int Scale_Square = 1;
    bool Derivatives = false;
    bool Spherical = false;                // Jbt < 0
    std::vector<Magnetic_Atom> Atoms;
};

struct Magnetic_SF_Result {
    float Value = 0.0f;
    std::array<std::complex<float>, 3> Mhv{};   // magnetic structure-factor vector times N
};

// H = indices plus propagation vector; ivk the reflection's vector index; mirror
// reverses the sign of the imaginary moments.
void Magnetic_SF_Kernel(const Magnetic_Phase& phase, const odx::Vec3& H, float s2, int ivk, bool mirror,
                        Magnetic_SF_Result& out, std::span<float> deriv);

// Rotation k (1..36) of the table of magnetic matrices, signed by the code.
Mat3f Magnetic_Matrix(int code);

}  // namespace korvane
