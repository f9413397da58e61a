#pragma once
// Form factors of oriented scattering objects: up to three concentric ellipsoids of
// revolution, a hollow cylinder and two nested parallelepipeds, each turned by the
// Euler angles Phi, Th., Chi; the per-atom cache that holds their parameters for a
// cycle and the listing of the objects.
#include <array>

#include "cell/cell_type.h"
#include "geometry3d/vec3_types.h"

namespace korvane {

inline constexpr int Max_Objects = 100;

// Derivative outputs of an oriented shape, in the order of their atom slots:
// 26 27 28 19 20 21 22 23 24 29 30 31.
inline constexpr std::array<int, 12> Oriented_Output_Slots{26, 27, 28, 19, 20, 21, 22, 23, 24, 29, 30, 31};

struct Oriented_Object {
    int Keyword = 0;                    // number in Form_Factor_Keywords: 2 PARA, 3 ELLI, 4 CYLI
    std::array<float, 13> Slot{};       // cached slots 19..31 at [slot-19] (25 unused)
    odx::Mat3 Rotation{};               // Rz(Phi) Ry(Th.) Rz(Chi)
};

// Cache of slots and rotation from the atom's parameters (slots 1..64 at [s-1]).
void Oriented_Object_Setup(int keyword, const std::array<float, 64>& slots, Oriented_Object& object);

// Homogeneous-sphere factor Sph(Q R w), w = sqrt(sin^2 theta + e^2 cos^2 theta), and,
// when flag is not 0, its derivatives by R, e and theta (phi is not used).
float Ellipsoid_Shape_Derivatives(float phi, float R, float Q, float e, float theta, float& dR, float& de,
                                  float& dtheta, int flag);

// Fourier transform of the box of half-edges a, b, c (8abc at Q = 0; 1 when an edge
// is 0) along (theta, phi), with its derivatives by a, b, c, theta, phi.
void Box_Shape_Factor(float a, float b, float c, float Q, float theta, float phi, float& value,
                      std::array<float, 5>& derivatives);

// Shape factor of the object for the scattering vector of length Q at polar angles
// (theta, phi) of the object's frame; with derivatives, d[i] is the derivative by
// slot Oriented_Output_Slots[i] at fixed direction (slots 26-28 are left to the caller).
void Oriented_Shape_Factor(const Oriented_Object& object, float Q, float theta, float phi, bool derivatives,
                           float& ffr, std::array<float, 12>& d);

// Form factor of the object for the rotated indices hrot of one operator: the
// scattering vector G* hrot in the Cartesian frame of the cell, turned into the
// object's frame. d: derivatives by the slots of Oriented_Output_Slots, the angle
// slots through the exact rates of the polar angles.
void Oriented_Object_Form_Factor(const Oriented_Object& object, const odx::Cell_Type& cell, float s2,
                                 const odx::Vec3& hrot, bool derivatives, float& ffr, std::array<float, 12>& d);

// ---- Per-atom cache of the engine (atoms 1..100), refreshed when the cycle number
// changes. The cycle loop keeps Object_Form_Cycle current.
inline int Object_Form_Cycle = 0;
inline int Object_Cache_Cycle = -1;
inline std::array<bool, Max_Objects> Object_Cache_Valid{};
inline std::array<Oriented_Object, Max_Objects> Object_Cache{};
inline bool Object_Banner_Written = false;

// The cached object of atom k with keyword (steps of the cycle test, the fill and the
// listing). Stops the run for an atom numbered above 100.
const Oriented_Object* Cached_Oriented_Object(int atom, int keyword);

// Fills the cache of one atom and lists it, without the cycle test; writes the banner
// first.
void Object_Setup_Report(int atom, int keyword);

// Form factor of an object atom for one operator over the run state: pattern, phase,
// the negative species index, the atom, s2, rotated indices; dffr and dffi (64 slots)
// may be null.
void Object_Form_Factor(int pattern, int phase, int species, int atom, float s2, const odx::Vec3& hrot,
                        float& ffr, float& ffi, float* dffr, float* dffi);

}  // namespace korvane
