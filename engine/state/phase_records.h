#pragma once
// The phases of a control file: per phase its name, codes, commands, symmetry,
// restraints and model lines; per phase and pattern its contribution, reflection
// source, orientation and the 1800 refinable slots of Phase_Pattern_Parameters;
// the magnetic domain sets, the content table and the run-wide basis functions.
// Counts and codes keep their own values; containers are 0-based (phase p is
// Phase_Records[p-1], pattern k is .Pattern[k-1], slot s is [s-1]).
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "geometry3d/vec3_types.h"
#include "magnetic/magnetic_space_group_record.h"
#include "spacegroups/space_group_record.h"
#include "state/record_slots.h"
#include "state/zero_page_table.h"

namespace korvane {

inline constexpr int NPHT = 16;                 // phases of a control file
inline constexpr int Max_Phase_Patterns = 80;   // patterns that a phase record holds
inline constexpr int N_Phase_Slots = 1800;      // slots of Phase_Pattern_Parameters
inline constexpr int Last_Fixed_Slot = 97;      // slots 1..97 have fixed meanings
inline constexpr int N_EQ = 384;                // operators of a phase
inline constexpr int NMAGM = 8;                 // magnetic / displacement matrices per operator
inline constexpr int NBASIS = 12;               // basis functions per representation
inline constexpr int NIREPS = 9;                // representation slots of the run
inline constexpr int NCONST = 500;              // soft restraints of each kind per phase
inline constexpr int Max_Command_Lines = 20;
inline constexpr int Max_Symmetry_Lines = 7680;
inline constexpr int Max_Propagation_Vectors = 384;
inline constexpr int Max_Domain_Sets = 3;
inline constexpr int Max_Domains = 24;
inline constexpr int Max_Content_Entries = 16;
inline constexpr int Max_Bond_Valence_Ions = 16;
inline constexpr int Max_Orientation_Axes = 5;
inline constexpr int Max_Shift_Conditions = 10;
inline constexpr int Max_Size_Conditions = 9;         // conditions of a selective size model (-9..-2)
inline constexpr int Size_Condition_Slots = 10;       // size conditions a phase keeps
inline constexpr int Max_Time_Reversal_Symbols = 25;  // signs of one time-reversal line (the reader's limit)
inline constexpr int Time_Reversal_Slots = N_EQ + 1;  // a sign per operator slot and one for the centre
inline constexpr int Max_Amplitude_Flags = 830;

// One entry of the operator table: the rotation as a signed index into the 36
// reference rotations (-k: minus rotation k; 0: not a reference rotation) and
// the translation.
struct Phase_Operator {
    int Rotation_Index = 0;
    odx::Vec3 Translation{};
};

struct Distance_Restraint {
    std::string Label_1, Label_2;   // 6 characters each
    int Symmetry_Code = 0;          // signed reference index of the operation on atom 2
    odx::Vec3 Translation{};
    float Distance = 0.0f;
    float Sigma = 0.0f;
    int Atom_1 = 0, Atom_2 = 0;     // numbers in Atom_Records, 0 when not found
};

struct Angle_Restraint {
    std::string Label_1, Label_2, Label_3;
    std::array<int, 2> Symmetry_Code{};      // operations on atoms 2 and 3
    std::array<odx::Vec3, 2> Translation{};
    float Angle = 0.0f;
    float Sigma = 0.0f;
    int Atom_1 = 0, Atom_2 = 0, Atom_3 = 0;
};

struct Moment_Restraint {
    std::string Label;
    float Moment = 0.0f;
    float Sigma = 0.0f;
};

// Condition n1.h + n2.k + n3.l = n4.n + n5 of an hkl-dependent shift.
using Shift_Condition = std::array<int, 5>;

// Size condition: three integers and five reals as the writer heads them.
struct Size_Condition {
    std::array<int, 3> N{};
    std::array<float, 5> R{};
};

struct Propagation_Vector {
    odx::Vec3 Value{};
    odx::Vec3 Code{};
};

// Polarisation vector of a symmetry mode (or of a magnetic mode).
struct Mode_Vector {
    int Nm = 0;              // number of the mode
    std::string Atm;         // atom label, 6
    std::string Irrep;       // irreducible representation, 12
    float Coeff = 0.0f;
    odx::Vec3 Components{};  // Vx Vy Vz, or Mx My Mz
    float Vx() const { return Components[0]; }
    float Vy() const { return Components[1]; }
    float Vz() const { return Components[2]; }
};

// Per phase and pattern.
struct Phase_Pattern_Record {
    int Contribution = 0;
    int Irf = 0;
    int Npr = 0;
    int Jtyp = 0;
    int Nsp_Ref = 0;
    int Ph_Shift = 0;
    float Brind = 0.0f;
    float RMua = 0.0f, RMub = 0.0f, RMuc = 0.0f;
    std::string Hkl_File_Name;   // 512
    int Num_ScaleFact = 0;
    int naxes = 0;
    int N_Int_steps = 0;
    // Direction i (0-based) and, in [3], its squared reciprocal length. Direction 1
    // is the Pr1 Pr2 Pr3 vector of the phase line: Pr1 = Orientation_Axes[0][0].
    std::array<std::array<float, 4>, Max_Orientation_Axes> Orientation_Axes{};
    float& Pr1() { return Orientation_Axes[0][0]; }
    float& Pr2() { return Orientation_Axes[0][1]; }
    float& Pr3() { return Orientation_Axes[0][2]; }
    std::array<float, 6> Phase_Pattern_Cell{};   // a b c alpha beta gamma after the constraints
    float R_Bragg = 0.0f;                        // current Bragg R factor (written back with the file)
    // Single-crystal wavelength and data codes of the phase in the pattern: the control
    // file of a simulation gives those of phase 1 in pattern 1, an intensity file its own.
    float SX_Lambda = 0.0f;
    int itypd = 0;  // 2: flipping ratios
    int ipow = 0;
};

struct Phase_Record {
    // ---- phase block
    std::string Phase_Name;   // 164
    int Nat = 0, Dis = 0, Ang = 0, Mom = 0;
    // The editor counts the moment restraints of a magnetic phase (|Jbt| 1 or 5) in the
    // third integer of the first flag line; the engine counts them by Mom.
    int Moment_Restraint_Count = 0;
    int Jbt = 0, Isy = 0, Str = 0, Furth = 0;
    float ATZ = 0.0f;
    int Nvk = 0;                  // stored as |Nvk|
    std::string Minus_K_Flag;     // "Y" or "N"
    std::string& PairFlag() { return Minus_K_Flag; }
    // 'Y' when Nvk was given negative: k and -k are not equivalent.
    const std::string& Minus_K_Distinct() const { return Minus_K_Flag; }
    int More = 0, Jvi = 0, Jdi = 0, Hel = 0, Sol = 0, Ter = 0;
    int N_Domains = 0;
    float Max_dst = 0.0f, Max_dst_Angles = 0.0f;
    int N_cations = 0, N_anions = 0;
    float Tolerance = 0.0f;
    std::array<std::string, Max_Bond_Valence_Ions> Cation_Names{}, Anion_Names{};  // 4 each
    std::string BVS_Switch;       // 3, upper case
    std::vector<std::string> Phase_Command_Lines;   // at most 20, 132 each
    int Phase_Command_Count = 0;
    std::array<int, 3> NN_GRID{};
    int Layer_Axis = 0, Supercell_Order = 0;
    int Layer_Order() const { return Supercell_Order; }   // the supercell order N of LAYER_x
    bool MAG_MERGE = false, EFF_MOMENT = false, SAVE_MAG_STRF = false, MAG_ONLY = false;
    bool Content_Given = false;
    int Domain_Set_Number = 0;    // 1..3, 0 none
    int& MagDomSet() { return Domain_Set_Number; }
    int MagDomSet() const { return Domain_Set_Number; }
    bool Magnetic_Group_Block = false;
    int MagGroup() const { return Magnetic_Group_Block ? 1 : 0; }   // 1: a magnetic space group
    std::string Space_Group_Symbol;   // 20
    int Symbol_Kind = 0;              // 0 H-M, 1 Hall, 2 operators of the user
    int Magnetic_Symmetry_Below = 0;
    // "Mag" after the symbol of a phase of type 10 or 15: only the lattice's reflection
    // conditions hold.
    int Mag_Marker() const { return Magnetic_Symmetry_Below; }
    // The symmetry is a magnetic (Shubnikov) group.
    bool Shubnikov_Phase() const { return Magnetic_Group_Block; }
    std::vector<std::string> Symmetry_Lines;   // 256 each, at most 7680
    int Symmetry_Line_Count = 0;
    odx::Space_Group_Type Space_Group;
    odx::Magnetic_Space_Group_Type Magnetic_Group;

    // ---- symmetry
    int Nsym = 0, Cen = 0, Laue = 0;
    int MagMat = 0;   // for a basis-function phase: Ireps (negative when imaginary parts follow)
    int& Ireps() { return MagMat; }
    int DepMat = 0, N_Bas = 0;
    std::array<int, NBASIS> Ci_Kind{};
    std::array<Phase_Operator, N_EQ> Operator_Table{};
    std::array<std::string, N_EQ> Operator_Texts{};
    std::array<std::array<int, N_EQ>, NMAGM> Magnetic_Matrix_Index{};      // [matrix][operator]
    std::array<std::array<float, N_EQ>, NMAGM> Magnetic_Matrix_Phase{};
    std::array<std::array<int, N_EQ>, NMAGM> Displacement_Matrix_Index{};
    std::array<std::array<float, N_EQ>, NMAGM> Displacement_Matrix_Phase{};
    std::array<int, Time_Reversal_Slots> Time_Reversal_Symbols{};
    float Symmetry_Factor = 1.0f;
    int Symmetry_Factor_Squared = 1;
    float& Sym_Mult() { return Symmetry_Factor; }
    int& Sym_Mult2() { return Symmetry_Factor_Squared; }
    bool Fixed_Operator_List = false;

    // ---- soft restraints
    std::vector<Distance_Restraint> Distance_Restraints;
    std::vector<Angle_Restraint> Angle_Restraints;
    std::vector<Moment_Restraint> Moment_Restraints;

    // ---- profile, cell and model lines
    int Strain_Model = 0, Size_Model = 0, Ext_Model = 0;
    std::string Cell_Info_Text;   // 80
    int ModS = 0;
    odx::Vec3 Shift_Axis{};
    std::array<Shift_Condition, Max_Shift_Conditions> Shift_Conditions{};
    odx::Vec3 Size_Axis{}, Strain_Axis{};
    std::array<Size_Condition, Size_Condition_Slots> Size_Conditions{};
    int Zero_Size_Conditions = 0;   // conditions whose first three reals are all 0
    // Squared reciprocal lengths of Size_Axis, Strain_Axis and Shift_Axis.
    float Size_Axis_Norm = 0.0f, Strain_Axis_Norm = 0.0f, Shift_Axis_Norm = 0.0f;
    std::vector<std::string> Parameter_Labels;   // slot s at [s-1], 14 each: empty after the reset,
                                                 // 1800 long once a label is read (beyond: blank)
    int Last_Labelled_Slot = Last_Fixed_Slot;
    odx::Cell_Type Cell;
    bool Cell_Stored = false;
    std::vector<Propagation_Vector> Propagation_Vectors;   // Nvk, at most 384
    bool Chiral_Flag = false;
    bool& Chirality_Mix() { return Chiral_Flag; }
    bool Chirality_Mix() const { return Chiral_Flag; }

    // ---- symmetry modes
    int N_vector_modes = 0, N_magnetic_vector_modes = 0;
    int N_Amplitudes = 0;   // structural mode amplitudes (the magnetic ones follow them)
    std::array<int, Max_Amplitude_Flags> Amplitude_Flags{};  // the mode codes of "A_MODES "
    std::array<int, Max_Amplitude_Flags>& Mode_Codes() { return Amplitude_Flags; }
    const std::array<int, Max_Amplitude_Flags>& Mode_Codes() const { return Amplitude_Flags; }
    float Max_Amplitude = 2.0f;
    bool Max_Amplitude_Given = false;
    float Max_Magnetic_Amplitude = 2.0f;
    bool Max_Magnetic_Amplitude_Given = false;
    bool Magnetic_Amplitudes_Refined = false;

    // Orientation (UB) matrix of a simulation, row i at [i-1] as the control file gives it.
    std::array<std::array<float, 3>, 3> UB_Matrix{};
    bool UB_Given = false;

    std::array<Phase_Pattern_Record, Max_Phase_Patterns> Pattern{};
};

// Value and refinement code of the slots of one phase in one pattern; slot s at [s-1].
// Slots 1..97 fixed, 98..Last_Labelled_Slot labelled, then five per special reflection.
struct Phase_Pattern_Slots {
    std::array<float, N_Phase_Slots> Value{};
    std::array<float, N_Phase_Slots> Code{};
};

struct Magnetic_Domain_Set {
    int Domain_Count = 0;
    bool Two_Populations = false;
    bool Twin = false;
    bool MAGDOMT = false;
    std::array<odx::Mat3i, Max_Domains> Rotation{};
    std::array<odx::Vec3, Max_Domains> Translation{};
    std::array<std::array<float, 2>, Max_Domains> Population{};
    std::array<std::array<float, 2>, Max_Domains> Parameter_Number{};
    std::array<std::array<float, 2>, Max_Domains> Code{};
};
// The magnetic domains of a phase as the intensity routines name them.
using Magnetic_Domain_Record = Magnetic_Domain_Set;

struct Content_Table_Record {
    int N_Entries = 0;
    std::array<std::string, Max_Content_Entries> Symbol{};   // 2
    std::array<int, Max_Content_Entries> Count{};
    std::array<int, Max_Content_Entries> Atomic_Number{};
};

// Special reflections: h k l nvk of reflection i of phase p in pattern k at
// Special_Reflection_Table[((k-1) * Special_Reflection_Phases + (p-1)) * Special_Reflection_Rows + (i-1)].
// Allocated once with its first shape and kept for the life of the program.
struct Special_Reflection_Entry {
    int h = 0, k = 0, l = 0, nvk = 0;
};

// ---- Module state
inline Record_Slots<Phase_Record, NPHT> Phase_Records{};
// Per phase the user limits (lower, upper) of a b c alpha beta gamma, as the control file
// gives them, and whether the run set-up has kept them for the phase (it turns the limits
// on refined cell parameters into limits on internal quantities).
inline std::array<std::array<std::array<float, 2>, 6>, NPHT> Cell_Limits{};
inline std::array<bool, NPHT> Cell_Limits_Kept{};
// In pages of its own (Zero_Page_Table): a run touches the slots of its phases and patterns.
using Phase_Pattern_Table = std::array<std::array<Phase_Pattern_Slots, Max_Phase_Patterns>, NPHT>;
inline Phase_Pattern_Table& Phase_Pattern_Parameters = Zero_Page_Table<Phase_Pattern_Table>();
inline std::array<Magnetic_Domain_Set, Max_Domain_Sets> Magnetic_Domain_Sets{};
inline Content_Table_Record Content_Table{};
// The phase's structure is not refined at all: no structure-factor derivatives
// (set by Flag_Fixed_Structure_Phases of the control file).
inline std::array<bool, NPHT> Fixed_Structure{};
// Highest kind of additional atom lines of a phase (0..3), for the writers (set by the
// decoding of the codes).
inline std::array<int, NPHT> Atom_Line_Level{};

// Basis functions of the representation slots of the run, [slot][operator][function]
// with three reals each; representation r of a phase uses slot (earlier slots) + r.
// In pages of their own (Zero_Page_Table).
using Basis_Function_Table =
    std::array<std::array<std::array<odx::Vec3, NBASIS>, N_EQ>, NIREPS>;
inline Basis_Function_Table& BASR = Zero_Page_Table<Basis_Function_Table>();
inline Basis_Function_Table& BASI = Zero_Page_Table<Basis_Function_Table>();
inline int Irreps_Total = 0;

// Polarisation vectors, [phase-1][row-1]; every phase has the rows of phase 1.
inline std::vector<std::vector<Mode_Vector>> Polarisation_Vectors;
inline std::vector<std::vector<Mode_Vector>> Magnetic_Polarisation_Vectors;
inline bool Symmetry_Modes_Present = false;   // never cleared once set
// The distance, angle and moment restraints of phase p (1-based), as the reader left them.
struct Soft_Restraint_Lists {
    std::vector<Distance_Restraint>& Distances;
    std::vector<Angle_Restraint>& Angles;
    std::vector<Moment_Restraint>& Moments;
};
inline Soft_Restraint_Lists Soft_Restraint_Table(int p) {
    Phase_Record& r = Phase_Records[static_cast<std::size_t>(p - 1)];
    return {r.Distance_Restraints, r.Angle_Restraints, r.Moment_Restraints};
}

// Steps of the integration of the cones around the preferred-orientation axes of phase t
// in pattern p.
inline int& N_CONE_STEPS(int p, int t) {
    return Phase_Records[static_cast<std::size_t>(t - 1)].Pattern[static_cast<std::size_t>(p - 1)].N_Int_steps;
}

// The single-crystal wavelength of phase k in pattern n. A simulation's control file gives
// only that of phase 1 in pattern 1; another phase without one of its own takes it, since a
// zero wavelength makes the sin(theta)/lambda limits of its reflection list infinite (no
// bound on the indices generated) and every 2theta 0.
inline float SX_Wavelength(int k, int n) {
    const float own =
        Phase_Records[static_cast<std::size_t>(k - 1)].Pattern[static_cast<std::size_t>(n - 1)].SX_Lambda;
    return own > 0.0f ? own : Phase_Records[0].Pattern[0].SX_Lambda;
}

// Anisotropic models of phase t: the phase carries the Shift1..Shift3/ModS line (its
// Sol code is 1), hkl-conditioned shift rule m and size rule m (1-based), the strain model.
inline int SHIFT_FLAG(int t) { return Phase_Records[static_cast<std::size_t>(t - 1)].Sol == 1 ? 1 : 0; }
inline const Shift_Condition& SHIFT_RULE(int t, int m) {
    return Phase_Records[static_cast<std::size_t>(t - 1)].Shift_Conditions[static_cast<std::size_t>(m - 1)];
}
inline const Size_Condition& SIZE_RULE(int t, int m) {
    return Phase_Records[static_cast<std::size_t>(t - 1)].Size_Conditions[static_cast<std::size_t>(m - 1)];
}
inline int& IstrainModel(int t) { return Phase_Records[static_cast<std::size_t>(t - 1)].Strain_Model; }

// Magnetic-domain record i (1-based; a phase selects its record by Domain_Set_Number).
inline Magnetic_Domain_Set& MAG_DOMAINS(int i) { return Magnetic_Domain_Sets[static_cast<std::size_t>(i - 1)]; }

// The symmetry-mode reader has read a phase.
inline bool& MODES_READ = Symmetry_Modes_Present;

// Phase t (1-based) under the names of the magnetic update.
// Level of the additional atom parameters of phase t (Atom_Line_Level).
inline int& Atom_Par_Level(int t) { return Atom_Line_Level[static_cast<std::size_t>(t - 1)]; }
// Kind of the additional atom lines of the phase: 1 anisotropic, 2 imaginary moment
// components (slots 9 to 11), 3 form-factor parameters.
inline int& PHASE_ATOM_EXTRAS(int t) { return Atom_Line_Level[static_cast<std::size_t>(t - 1)]; }
// A combined nuclear-magnetic phase: |Jbt| = 10 with Isy = 2, or Jbt = -6.
inline bool MAGSYM_PHASE(int t) {
    const Phase_Record& r = Phase_Records[static_cast<std::size_t>(t - 1)];
    return (std::abs(r.Jbt) == 10 && r.Isy == 2) || r.Jbt == -6;
}
// A phase of Jbt = -6 with magnetic modes; their records and the offset of the magnetic
// amplitudes after the structural ones.
inline bool MAGMODES_PH(int t) {
    const Phase_Record& r = Phase_Records[static_cast<std::size_t>(t - 1)];
    return r.Jbt == -6 && r.N_magnetic_vector_modes > 0;
}
inline const std::vector<Mode_Vector>& Mode_Rows(const std::vector<std::vector<Mode_Vector>>& table, int t) {
    static const std::vector<Mode_Vector> none;
    return static_cast<std::size_t>(t - 1) < table.size() ? table[static_cast<std::size_t>(t - 1)] : none;
}
inline const std::vector<Mode_Vector>& MAGMODE_LIST(int t) { return Mode_Rows(Magnetic_Polarisation_Vectors, t); }
inline int MAGMODE_COUNT(int t) {
    return std::clamp(Phase_Records[static_cast<std::size_t>(t - 1)].N_magnetic_vector_modes, 0,
                      static_cast<int>(MAGMODE_LIST(t).size()));
}
inline int MAGMODE_OFFSET(int t) { return Phase_Records[static_cast<std::size_t>(t - 1)].N_Amplitudes; }
inline const std::vector<Mode_Vector>& DISPMODE_LIST(int t) { return Mode_Rows(Polarisation_Vectors, t); }
inline int DISPMODE_COUNT(int t) {
    return std::clamp(Phase_Records[static_cast<std::size_t>(t - 1)].N_vector_modes, 0,
                      static_cast<int>(DISPMODE_LIST(t).size()));
}
// 'Y' when Nvk was given negative (the vectors come with their opposites), else 'N'.
inline char NVK_PAIRS(int t) {
    const std::string& f = Phase_Records[static_cast<std::size_t>(t - 1)].Minus_K_Flag;
    return f.find('Y') != std::string::npos ? 'Y' : 'N';
}

inline std::vector<Special_Reflection_Entry> Special_Reflection_Table;
inline int Special_Reflection_Rows = 0;       // R; 0 while not allocated
inline int Special_Reflection_Phases = 0;
inline int Special_Reflection_Patterns = 0;

// Special reflection i (1-based) of phase p in pattern k (nullptr beyond the table), and
// the phase's first individual-parameter slot less one: reflection i of the phase has
// its five slots from Special_Param_Base + 5 (i - 1) + 1 on, after those of the
// phases before it in the pattern.
inline const Special_Reflection_Entry* Special_Reflection_List(int k, int p, int i) {
    if (Special_Reflection_Rows <= 0 || i < 1 || i > Special_Reflection_Rows) return nullptr;
    const std::size_t at = (static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(Special_Reflection_Phases) +
                            static_cast<std::size_t>(p - 1)) *
                               static_cast<std::size_t>(Special_Reflection_Rows) +
                           static_cast<std::size_t>(i - 1);
    return at < Special_Reflection_Table.size() ? &Special_Reflection_Table[at] : nullptr;
}
inline int Special_Param_Base(const Phase_Record& ph) { return ph.Last_Labelled_Slot; }

// Shared with the cell-constraint routine: the cell of the phase being read (a b c
// alpha beta gamma, filled by the caller and constrained by the routine) and the
// compact reciprocal metric G*11 G*22 G*33 2G*23 2G*13 2G*12 that it leaves.
struct Working_Cell_Record {
    std::array<float, 6> Cell{};
    std::array<float, 6> Metric{};
};
inline Working_Cell_Record Working_Cell{};

// Flags of the run set while the phases are read.
inline bool Restraints_Present = false;
inline bool Domains_Present = false;
inline bool Integrated_Intensity_Phase_Seen = false;

// Starting values of the phase records: everything cleared, then Scale 0.001 and
// U V W X of phase 1 on pattern 1, Max_dst 2.5, Max_Amplitude 2.0 and the last
// labelled slot 97 for every phase. Keeps Symmetry_Modes_Present and the shape of
// the special-reflection table (its entries are cleared).
void Reset_Phase_Records();

}  // namespace korvane
