#pragma once
// Reflection lists generated from symmetry: the unique reflections of the phase's
// group (or of a Laue class of its lattice, or of its magnetic group) with the
// satellites h + k and -h + k of its propagation vectors.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cell/cell_type.h"
#include "magnetic/magnetic_space_group_record.h"
#include "reflections/reflection_records.h"
#include "spacegroups/space_group_record.h"

namespace korvane {

// One reciprocal vector of the list: H = sign * parent + k(q - 1) (q = 1: the parent
// itself), or a satellite of the origin (Origin, parent 0 0 0).
struct Laue_Candidate {
    odx::Vec3 H{};
    odx::Vec3i Parent{};   // signed parent indices, as packed in the code
    int Q = 1;             // propagation-vector number + 1
    int Mult = 0;
    float S = 0.0f;        // sin(theta)/lambda of H
    int Tag = 0;           // sixth value of the magnetic generator's record
    bool Origin = false;
};

struct Laue_Generation_Request {
    const odx::Cell_Type* Cell = nullptr;
    const odx::Space_Group_Type* Group = nullptr;               // unless Magnetic is given
    const odx::Magnetic_Space_Group_Type* Magnetic = nullptr;   // a Shubnikov phase
    std::vector<odx::Vec3> K;                                   // propagation vectors
    bool Minus_K_Distinct = false;
    bool Eff_Moment = false;
    int Irf = 0;                       // -1: satellites only
    int Layer_Axis = 0, Layer_Order = 0;
    float S_Min = 0.0f, S_Max = 0.0f;  // sin(theta)/lambda window of the parents and satellites
    int Capacity = 20000;              // room for generated and stored vectors
};

// Fills the candidates in generation order; false when more vectors than Capacity
// would be stored (the list then holds those stored so far). generated, when given,
// receives the number of reflections the group (or magnetic group) gave, before any
// satellite was made or any reflection dropped.
bool Generate_Laue_Candidates(const Laue_Generation_Request& request, std::vector<Laue_Candidate>& out,
                              int* generated = nullptr);

// A lower estimate of the unique reflections of a cell of the given volume (A^3) between
// sin(theta)/lambda s_min and s_max: the reciprocal lattice points of that shell over
// twice the operators of the group (multip; 192, the most of any group, when unknown).
// Volumes that are not finite and positive give an infinite estimate.
double Unique_Reflection_Estimate(double volume, double s_min, double s_max, int multip);

// Symbol of the group used for a magnetic phase marked "Mag": the lattice letter
// followed by the text of its Laue class (" m - 3 m" for "m-3m"), 20 characters.
std::string Lattice_Laue_Symbol(char lattice, std::string_view laue);

// "P 1", "C 1" ... become the centrosymmetric "P -1", "C -1" ...; other symbols are
// returned unchanged (blank-padded comparison).
std::string Centrosymmetric_Triclinic_Symbol(std::string_view symbol);

// 2theta in degrees of a reflection with sin(theta)/lambda s at wavelength lambda;
// empty when sin^2(theta) lies outside [1e-10, 1).
std::optional<float> Bragg_Two_Theta(float s, float lambda);

// Layer factor and layer broadening term of H for a stacking axis (1 a, 2 b, 3 c)
// of order n: the factor is n along the axis at a multiple of n, else 1.
float Layer_Factor(const odx::Vec3& h, int axis, int order);
float Layer_Broadening(const odx::Vec3& h, int axis, const odx::Cell_Type& cell, float s);

}  // namespace korvane
