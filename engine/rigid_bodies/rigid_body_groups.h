#pragma once
// Rigid-body groups of Jbt = 4 phases. Atoms are gathered into groups by their labels
// (label number 1 opens a group, 0 marks a free atom); a group is placed by a centre,
// the angles Theta, Phi, Chi and per-atom internal coordinates, and may carry TLS
// tensors in place of the displacement parameters of its atoms. Group atoms stand at
// A . Cartesian_Offset + Centre, A the phase's Cartesian-to-fractional matrix.
// Groups are numbered over all phases from 1 (entry g is Groups[g-1]); atoms by their
// global index in Atom_Records (entry i at [i-1]).
#include <array>
#include <string>
#include <string_view>

#include "geometry3d/vec3_types.h"
#include "state/atom_records.h"
#include "state/phase_records.h"
#include "state/record_slots.h"

namespace korvane {

inline constexpr int Max_Rigid_Groups = 90;
inline constexpr int Max_Molecule_Rows = 96;
inline constexpr int First_TLS_Slot = 98;
inline constexpr int TLS_Slots_Per_Group = 21;

struct Rigid_Body_Group {
    std::string Label;          // prefix of the group's atoms, at most 2 characters
    int Option = 1;             // signed: negative asks for the listings
    int IPG = 0;                // 1: centre of mass; satellites: the main group
    int Ref_Group = 0;
    int Ref_Atom = 0, Ref_Atom2 = 0;
    odx::Vec3 Ref_Pos{}, Ref_Pos2{};
    odx::Vec3 Centre{};
    float Theta = 0.0f, Phi = 0.0f, Chi = 0.0f;
    odx::Mat3 M{};              // Rz(Phi) Ry(Theta)
    odx::Mat3 R{};              // M Rz(Chi)
    odx::Mat3 dR_Theta{}, dR_Phi{}, dR_Chi{};
    float Mass = 0.0f;
    odx::Vec3 Centre_Of_Mass{};   // Cartesian, from Centre
    std::array<float, 6> T{};     // T11 T22 T33 T12 T13 T23
    std::array<float, 6> L{};     // L11 L22 L33 L12 L13 L23
    std::array<float, 9> S{};     // S11 S22 S33 S12 S13 S23 S21 S31 S32
    int TLS = 0;
    int TLS_Slot = 0;             // first of the 21 slots of the group's tensors
    int First_Atom = 0;           // global index of the opening atom
};

struct Molecule_Row {
    int First_Atom = 0;
    int Atom_Count = 0;
};

// ---- Module state (lives for the run)
inline Record_Slots<Rigid_Body_Group, Max_Rigid_Groups> Rigid_Body_Groups{};
inline Record_Slots<std::string, NATS> Label_Prefix{};
inline std::array<int, NATS> Label_Number{};
inline std::array<int, NATS> Atom_Group{};               // group of each atom, 0 free
inline std::array<odx::Vec3, NATS> Internal_Coordinates{};   // r, theta, phi (radians)
inline std::array<odx::Vec3, NATS> Cartesian_Offset{};
inline std::array<Molecule_Row, Max_Molecule_Rows> Molecule_List{};
// Per phase: groups up to and including the phase, option-4 groups of the phase.
inline std::array<int, NPHT> Groups_Up_To_Phase{};
inline std::array<int, NPHT> Molecule_Count{};
// The phase was set up in the cycle Groups_Cycle (one flag for every phase).
inline std::array<bool, NPHT> Groups_Built{};
inline int Groups_Cycle = -1;
inline bool Rigid_Banner_Written = false;
inline bool Orientation_File_Done = false;   // opened once per run
inline int Orientation_Unit = 0;             // open orientation channel, 0 none
inline bool Uij_Given = false;

// Back to the starting values (a new run).
void Reset_Rigid_Bodies();

// Prefix (characters before the first digit, at most 2) and number of a label; a
// label without a digit gives its first two characters and 0.
void Split_Atom_Label(std::string_view label, std::string& prefix, int& number);
// Mass of an element symbol (2 characters, upper-cased); not_found 1 leaves mass.
void Atomic_Mass_Of_Symbol(std::string& symbol, float& mass, int& not_found);

// Rz(phi) Ry(theta) and the full orientation with its three derivatives.
odx::Mat3 Polar_Matrix(float theta, float phi);
void Orientation_Matrices(Rigid_Body_Group& g);

// Groups of phase (pattern for its TLS slots) with Nat atoms after `offset` atoms of
// the earlier phases: orientations, internal coordinates, positions, masses, TLS
// tensors, Uij of free atoms, listings. Every failure stops the run.
void Rigid_Body_Constraints(int pattern, int phase, int nat, int offset);
// The reduced set-up of the search path: positions of option 1 and 2 groups only.
void Rigid_Body_Positions(int phase, int nat, int offset);
// The eigen-analysis of T and L to unit (and to the summary when cycle == ncycles).
void List_TL_Diagonalisation(const std::array<float, 6>& t, const std::array<float, 6>& l, int group,
                             std::string_view label, int unit, int cycle, int ncycles);

// A and C (fractional = A . Cartesian, Cartesian = C . fractional) of a phase.
const odx::Mat3& Cartesian_To_Fractional(int phase);
const odx::Mat3& Fractional_To_Cartesian(int phase);
// 2 pi^2 A U A^T as b11 b22 b33 b12 b13 b23 from U11 U22 U33 U12 U13 U23 (Cartesian).
std::array<float, 6> Betas_From_Cartesian_U(const odx::Mat3& a, const std::array<float, 6>& u);

// Refresh of the group set-up of a phase once per cycle (either path).
void Refresh_Groups(int pattern, int phase, int nat, int offset, bool with_derivatives);

}  // namespace korvane
