#pragma once
// The atom table of all phases (phase p owns the entries after the atoms of phases
// 1 to p-1), the SASH and multipolar species records that atoms point to through
// Spc, and the per-phase atom-side fields: cell transformation and the flags of the
// propagation vectors named by magnetic atoms. Containers are 0-based: atom n is
// Atom_Records[n-1], column j of an atom is [j-1].
#include <array>
#include <string>

#include "geometry3d/vec3_types.h"
#include "state/record_slots.h"

namespace korvane {

inline constexpr int NATS = 830;                  // atoms of all phases
inline constexpr int N_Atom_Columns = 64;         // parameter columns of an atom
inline constexpr int Max_Moment_Blocks = 6;       // extra moment blocks (Nki) that fit 64 columns
inline constexpr int Max_SASH_Terms = 12;
inline constexpr int Atom_Phases = 16;            // = NPHT
inline constexpr int Max_K_Flags = 384;           // propagation vectors a phase can name

struct Atom_Record {
    std::string Atom;   // label, 6
    std::string Typ;    // species, 4
    std::array<float, N_Atom_Columns> Atom_Parameter_Table{};
    std::array<float, N_Atom_Columns> Atom_Code_Table{};   // refinement codes, 0 = fixed
    // [0] the magnetic flag (rigid bodies: KIND), [k] Dep of extra moment block k.
    std::array<int, 1 + Max_Moment_Blocks> Mag{};
    // [0] the propagation vector of the moment (rigid bodies: DEG), [k] Dvek of block k.
    std::array<int, 1 + Max_Moment_Blocks> Vek{};
    int In = 0, Fin = 0;
    int N_t = 0;        // also N_type
    int Nki = 0;
    int Spc = 0;
    std::string Atom_Comment;   // 80
    // Mass weight of an atom of type 4 (its element taken from the label) in the cell mass.
    float Mass_Weight = 1.0f;

    int& N_type() { return N_t; }
    int N_type() const { return N_t; }
    // Dependence line d (1 .. Nki) of a modulated magnetic atom.
    int Dep(int d) const { return Mag[static_cast<std::size_t>(d)]; }
    int Dvek(int d) const { return Vek[static_cast<std::size_t>(d)]; }
    float Biso() const { return Atom_Parameter_Table[3]; }
    float Occ() const { return Atom_Parameter_Table[4]; }
};

struct SASH_Record {
    std::string Type_Word;   // "ylmp" or "klj", lower case
    int Term_Count = 0;
    std::array<std::array<int, 3>, Max_SASH_Terms> Term_Indexes{};
    odx::Mat3 Orientation{};
};

struct Multipole_Record {
    bool Frame_Flag = false;       // local frame given by atoms
    std::string Frame_Text;        // 80
    std::array<int, 6> Radial_Exponents{};
    float Rotation_Angle = 0.0f;
    odx::Vec3 Rotation_Axis{};
    // Local axes of the atom (nine reals by columns), from the frame atoms or the
    // rotation; the run set-up fills them.
    odx::Mat3 Local_Axes{{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
};

// Cell transformation of a phase: (a',b',c') from M and the origin shift.
struct Cell_Transformation_Record {
    odx::Mat3 M{};
    odx::Vec3 Origin_Shift{};
};

// ---- Module state
inline Record_Slots<Atom_Record, NATS> Atom_Records{};
// Record n (1-based, as stored in Spc) is [n-1]; the counts are the records used.
inline Record_Slots<SASH_Record, NATS> SASH_Records{};
inline int SASH_Count = 0;
inline Record_Slots<Multipole_Record, NATS> Multipole_Records{};
inline int Multipole_Count = 0;

inline std::array<Cell_Transformation_Record, Atom_Phases> Cell_Transformation{};
// Indexed [phase-1][v] by the vector number itself, v = 0..384 (entry 0 of
// Dependent_K_Flags is the phase's own entry; entry 0 of Magnetic_K_Flags is unused).
inline std::array<std::array<int, Max_K_Flags + 1>, Atom_Phases> Magnetic_K_Flags{};
inline std::array<std::array<int, Max_K_Flags + 1>, Atom_Phases> Dependent_K_Flags{};
// 1 when the reflections of vector n of phase (1-based) carry a nuclear (NucK) or a
// magnetic (MagK) part; 0 for a vector outside the tables.
inline int NucK(int phase, int n) {
    return phase >= 1 && phase <= Atom_Phases && n >= 0 && n <= Max_K_Flags
               ? Dependent_K_Flags[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(n)]
               : 0;
}
inline int MagK(int phase, int n) {
    return phase >= 1 && phase <= Atom_Phases && n >= 0 && n <= Max_K_Flags
               ? Magnetic_K_Flags[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(n)]
               : 0;
}

// Set when the angles of a rigid-body phase given in degrees (DEG > 0) are held in
// radians (the run set-up converts them); the control-file writer turns them back once.
inline std::array<bool, Atom_Phases> Rigid_Body_Angles_In_Radians{};
// Set when the coordinate along the layer axis of a layered phase (LAYER_A/B/C) is held
// as a fraction of the cell (the run set-up divides by the cell length); the
// control-file writer then multiplies it back.
inline std::array<bool, Atom_Phases> Layer_Coordinates_Fractional{};

// Starting values: texts blank, numbers 0, both record counters 0.
void Reset_Atom_Records();

}  // namespace korvane
