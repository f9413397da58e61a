#pragma once
// Magnetic intensity of one reflection: the square of the magnetic interaction vector
// of moments given as components along the cell axes (or in spherical form) under
// the magnetic matrices of the phase, with its derivatives by the atom parameters.
#include <array>
#include <complex>
#include <span>
#include <vector>

#include "cell/cell_type.h"
#include "geometry3d/vec3_types.h"
#include "structure_factors/nuclear_kernel.h"

namespace korvane {

using Mat3f = std::array<std::array<float, 3>, 3>;

// Derivative of the moment amplitudes R and I by one atom slot.
struct Moment_Slot {
    int Slot = 0;
    odx::Vec3 dR{}, dI{};
};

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
    // When given, the moment slots and their derivatives (helices); otherwise slots
    // 6-8 and 9-11 are R and I (components, or spherical through dR, dI).
    std::vector<Moment_Slot> Moment_Slots;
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
    bool Helical = false;                  // w = 1/2 always, operators never doubled
    // Positions x of the atoms already replaced by T x + t of a magnetic domain: the
    // coordinate derivatives are carried back to x through T.
    bool Transformed_Positions = false;
    Mat3f Position_Transform{};
    std::vector<Magnetic_Atom> Atoms;
};

// Helix of an atom: R = Mr u and I = Mi v, (u, v) the first two axes of
// Rz(phi) Ry(theta) Rz(chi) in the Cartesian frame of the cell, in crystallographic
// components; the moment slots 6 (Mr), 7 (Mi), 8-10 (Chi, Phi, Theta per degree).
void Helix_Frame(const odx::Mat3& orth_cr, const odx::Vec3& lengths, float mr, float mi, float chi, float phi,
                 float theta, odx::Vec3& R, odx::Vec3& I, std::vector<Moment_Slot>& slots);

struct Magnetic_SF_Result {
    float Value = 0.0f;
    std::array<std::complex<float>, 3> Mhv{};   // magnetic structure-factor vector times N
};

// H = indices plus propagation vector; ivk the reflection's vector index; mirror
// reverses the sign of the imaginary moments.
void Magnetic_SF_Kernel(const Magnetic_Phase& phase, const odx::Vec3& H, float s2, int ivk, bool mirror,
                        Magnetic_SF_Result& out, std::span<float> deriv);

// Moment from its modulus and angles (degrees): Rc = m (sin t cos p, sin t sin p, cos t)
// in the Cartesian frame of the cell, R_u = a_u (Orth_Cr_cel Rc)_u; d holds the
// derivatives by m, p and t.
void Spherical_Moment(const odx::Mat3& orth_cr, const odx::Vec3& lengths, float m, float phi, float theta,
                      odx::Vec3& R, std::array<odx::Vec3, 3>& d);

// The 36 rotations of the magnetic and displacement matrices, as maps (x, y, z) ->
// (x', y', z') by rows: 1-24 the proper rotations of the cubic group, 25-36 those of
// the hexagonal group. Entry k at [k-1].
inline constexpr std::array<std::array<std::array<int, 3>, 3>, 36> Magnetic_Rotation_Table{{
    {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},   // 1: x,y,z
    {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},   // 2: -x,-y,z
    {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},   // 3: -x,y,-z
    {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},   // 4: x,-y,-z
    {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},   // 5: z,x,y
    {{{0, 0, 1}, {-1, 0, 0}, {0, -1, 0}}},   // 6: z,-x,-y
    {{{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}},   // 7: -z,-x,y
    {{{0, 0, -1}, {1, 0, 0}, {0, -1, 0}}},   // 8: -z,x,-y
    {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}},   // 9: y,z,x
    {{{0, -1, 0}, {0, 0, 1}, {-1, 0, 0}}},   // 10: -y,z,-x
    {{{0, 1, 0}, {0, 0, -1}, {-1, 0, 0}}},   // 11: y,-z,-x
    {{{0, -1, 0}, {0, 0, -1}, {1, 0, 0}}},   // 12: -y,-z,x
    {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}},   // 13: y,x,-z
    {{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}},   // 14: -y,-x,-z
    {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},   // 15: y,-x,z
    {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},   // 16: -y,x,z
    {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}},   // 17: x,z,-y
    {{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}},   // 18: -x,z,y
    {{{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}},   // 19: -x,-z,-y
    {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},   // 20: x,-z,y
    {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}},   // 21: z,y,-x
    {{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}},   // 22: z,-y,x
    {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}},   // 23: -z,y,x
    {{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}},   // 24: -z,-y,-x
    {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},   // 25: x,y,z
    {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}},   // 26: -y,x-y,z
    {{{-1, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},   // 27: -x+y,-x,z
    {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},   // 28: -x,-y,z
    {{{0, 1, 0}, {-1, 1, 0}, {0, 0, 1}}},   // 29: y,-x+y,z
    {{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}},   // 30: x-y,x,z
    {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}},   // 31: y,x,-z
    {{{1, -1, 0}, {0, -1, 0}, {0, 0, -1}}},   // 32: x-y,-y,-z
    {{{-1, 0, 0}, {-1, 1, 0}, {0, 0, -1}}},   // 33: -x,-x+y,-z
    {{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}},   // 34: -y,-x,-z
    {{{-1, 1, 0}, {0, 1, 0}, {0, 0, -1}}},   // 35: -x+y,y,-z
    {{{1, 0, 0}, {1, -1, 0}, {0, 0, -1}}},   // 36: x,x-y,-z
}};

// Rotation abs(code) (1..36) of Magnetic_Rotation_Table times the sign of the code; 0
// for code 0 or beyond the table.
Mat3f Magnetic_Matrix(int code);

}  // namespace korvane

namespace korvane {

// Per-phase flag of the once-per-cycle preparation (reduced MagPh, moment cache).
inline std::array<int, 16> Magnetic_Setup_Done{};

// Once per cycle and phase (Magnetic_Setup_Done 0): refined MagPh reduced to its fraction,
// the moments in crystallographic components in Moment_Cache (components, or modulus and
// angles) and, for helices (Hel = 2), the helix frames in Helix_Cache.
void Prepare_Magnetic_Moments(const Phase_Record& ph, int phase, int nat, int first, const odx::Vec3& lengths);
// [phase-1][v]: propagation vector v equivalent to its opposite (set by the run set-up).
inline std::array<std::array<bool, 385>, 16> K_Equivalent_Flags{};
// Vector k of phase t is equivalent to its opposite.
inline bool KEQV(int t, int k) {
    return t >= 1 && t <= 16 && k >= 0 && k < 385 &&
           K_Equivalent_Flags[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(k)];
}

// Moments of an atom in crystallographic components, kept from the phase preparation.
struct Moment_Cache_Entry {
    odx::Vec3 R{}, I{};
    std::array<odx::Vec3, 3> dR{}, dI{};
};
inline std::array<Moment_Cache_Entry, NATS> Moment_Cache{};
// Helices (Hel = 2): Mr u and Mi v in crystallographic components and their slots 6-10.
struct Helix_Cache_Entry {
    odx::Vec3 R{}, I{};
    std::vector<Moment_Slot> Slots;
};
inline std::array<Helix_Cache_Entry, NATS> Helix_Cache{};

// A magnetic (or twin) domain seen by a kernel: rotation T, optional translation t and
// the mode. Mode 'T' takes the reflection through T (Q = H T); any other mode turns the
// moments (M T). With a translation every position x becomes T x + t.
struct Magnetic_Domain {
    const odx::Mat3i* T = nullptr;
    const odx::Vec3* Shift = nullptr;
    char Mode = 'N';
    bool Magnetic_Only = false;   // nuclear-and-magnetic kernels: leave the nuclear part out
};

// The position T x + t of an atom at x in a domain with a translation.
inline odx::Vec3 Domain_Position(const Magnetic_Domain& d, const odx::Vec3& x) {
    odx::Vec3 r{};
    for (int i = 0; i < 3; ++i)
        r[i] = static_cast<float>((*d.T)[i][0]) * x[0] + static_cast<float>((*d.T)[i][1]) * x[1] +
               static_cast<float>((*d.T)[i][2]) * x[2] + (*d.Shift)[i];
    return r;
}

// The engine form over the run state: prepares the phase once per cycle, writes Mhv
// of the reflection (three complex values) and adds to DERIV. ivk < 0: from IHKL;
// mirror: the chirality partner (imaginary moments reversed).
void Magnetic_SF_Deriv(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen,
                       const odx::Vec3& H, float s2, float& value, bool mirror = false, int ivk = -1,
                       const Magnetic_Domain& domain = {});

// Helical moments: 1/2 (Mr u + i Mi v) exp(-2 pi i MagPh) with the frame (u, v) turned by
// Chi, Phi, Theta; summed over the NSYM operators with w = 1/2. Without derivatives
// when derivatives is false. With `interaction`, also the magnetic interaction vector
// (real and imaginary part of each of its three components, in the frame of the cell).
void Magnetic_SF_Hel_Deriv(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen,
                           const odx::Vec3& H, float s2, float& value, bool mirror = false, int ivk = -1,
                           const Magnetic_Domain& domain = {}, bool derivatives = true,
                           std::array<float, 6>* interaction = nullptr);

// The magnetic interaction vector of a reflection from N F (the Mhv entry): with
// V_u = N F_u / a_u, P = sum V_u Q_u / (2 s) and E = GR Q / (2 s), the components
// a_u (V_u - P E_u), real and imaginary parts in turn.
std::array<float, 6> Magnetic_Interaction_Vector(const std::array<std::complex<float>, 3>& nf,
                                                 const odx::Cell_Type& cell, const odx::Vec3& Q, float s2);

}  // namespace korvane
