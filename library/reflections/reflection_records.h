#pragma once
// Reflection records and lists, and the elementary operations on Miller
// indices: sin(theta)/lambda, scattering direction, images under symmetry
// operators, systematic absences, equivalence and multiplicity.
//
// Reflections transform as row vectors (h' = h.R, phase shift h.t); real
// triples are compared component by component with the tolerance 0.0002.
#include <optional>
#include <span>
#include <vector>

#include "cell/cell_type.h"
#include "geometry3d/vec3_types.h"
#include "spacegroups/space_group_record.h"

namespace odx {

inline constexpr float Reflection_Tolerance = 0.0002f;

// One generated reflection.
struct Reflection_Type {
    Vec3i Hkl{};
    int Mult = 0;
    float S = 0.0f;        // sin(theta)/lambda
    int Contribution = 0;  // magnetic generator only: 0 nuclear, 1 magnetic, 2 both
};

// One reflection with room for structure-factor data.
struct Reflection_Data_Type {
    Vec3i Hkl{};
    int Mult = 0;
    float Fobs = 0.0f;
    float Fc = 0.0f;
    float SFobs = 0.0f;
    float S = 0.0f;
    float Aux_1 = 0.0f;
    float Phase = 0.0f;  // degrees
    float F_Real = 0.0f;
    float F_Imag = 0.0f;
    float Aux_2 = 0.0f;
    float Aux_3 = 0.0f;

    // Real and imaginary parts of the structure factor, as the structure-factor sums name them.
    float& A() { return F_Real; }
    float A() const { return F_Real; }
    float& B() { return F_Imag; }
    float B() const { return F_Imag; }
};

// A counted list that owns its records.
struct Reflection_List_Type {
    int Num_Reflections = 0;
    std::vector<Reflection_Data_Type> Reflections;
};

// Releases the list's records; with n > 0 allocates n zeroed records.
void Allocate_Reflection_List(Reflection_List_Type& list, std::optional<int> n = std::nullopt);

// Number of reflections up to smax (from smin) in a cell of volume V, per
// multiplicity m when given; for sizing arrays.
int Estimate_Reflection_Count(float smax, float volume, std::optional<float> smin = std::nullopt,
                              std::optional<int> m = std::nullopt);

float Sin_Theta_Over_Lambda(const Vec3i& h, const Cell_Type& cell);
float Real_Sin_Theta_Over_Lambda(const Vec3& h, const Cell_Type& cell);

// Unit vector of the scattering vector in the Cartesian frame of the cell.
Vec3 Scattering_Direction_Cartesian(const Vec3i& h, const Cell_Type& cell);
Vec3 Scattering_Direction_Cartesian(const Vec3& h, const Cell_Type& cell);

bool Equal_Index_Triples(const Vec3i& a, const Vec3i& b);
bool Equal_Real_Triples(const Vec3& a, const Vec3& b);

// h.M
Vec3i Rotate_Reflection(const Vec3i& h, const Mat3i& m);
Vec3 Rotate_Real_Reflection(const Vec3& h, const Mat3i& m);

// Image h.R and phase (phase - 360 h.t + 3600) mod 360, degrees.
void Reflection_Image_And_Phase(const Vec3i& h, float phase, const Symmetry_Operator_Type& op, Vec3i& image,
                                float& image_phase);
void Reflection_Image_And_Phase(const Vec3& h, float phase, const Symmetry_Operator_Type& op, Vec3& image,
                                float& image_phase);

// Systematic absence over all operators of the group.
bool Is_Absent_Reflection(const Vec3i& h, const Space_Group_Type& spg);
bool Is_Absent_Real_Reflection(const Vec3& h, const Space_Group_Type& spg);

// True when n >= 2 and h.v is half-integral. The second form reads v(1),
// v(1+stride), v(1+2 stride).
bool Half_Integral_Phase_Test(const Vec3i& h, const Vec3& v, int n);
bool Half_Integral_Phase_Test(const Vec3i& h, const float* v, int stride, int n);

bool Are_Equivalent_Reflections(const Vec3i& h1, const Vec3i& h2, const Space_Group_Type& spg, bool friedel = false);
bool Are_Equivalent_Real_Reflections(const Vec3& h1, const Vec3& h2, const Space_Group_Type& spg,
                                     bool friedel = false);

// Number of distinct reflections equivalent to h: the images under the point
// group, with -h and its images added when Friedel's law holds or the group
// is centric.
int Reflection_Multiplicity(const Vec3i& h, const Space_Group_Type& spg, bool friedel);
// True when the rotations of the first NumOps operators form a group with the
// identity first: multiplicities are then |group| / |stabilizer of h|.
bool Reduced_Set_Is_Group(const Space_Group_Type& spg);
int Real_Reflection_Multiplicity(const Vec3& h, const Space_Group_Type& spg, bool friedel);

// The distinct equivalents of h, h first; with Friedel's law or a centric
// group the negatives of the listed triples follow in order.
void Equivalent_Reflection_List(const Vec3i& h, const Space_Group_Type& spg, bool friedel, int& n,
                                std::vector<Vec3i>& list);
void Equivalent_Reflection_List(const Vec3& h, const Space_Group_Type& spg, bool friedel, int& n,
                                std::vector<Vec3>& list);

}  // namespace odx
