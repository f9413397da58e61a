#pragma once
// What the run set-up works out and keeps for the rest of the run beside the control
// file's records: per pattern the radiation and background flags and the auxiliary
// tables, per atom its site multiplicity, occupancy ratio, chemical occupancy and
// covalent radius, per phase its occupancy scale, shift-condition count and used
// propagation vectors, per phase and pattern its cell volume.
#include <array>
#include <vector>

#include "geometry3d/vec3_types.h"
#include "state/atom_records.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"

namespace korvane {

inline constexpr int Max_Numerical_Shape_Points = 150;
inline constexpr int Max_Numerical_Shape_Columns = 25;  // peak positions of the shape table

struct Setup_Pattern_Record {
    int Xray = 0;                     // 1: X-rays (Job 0 or 2)
    bool Special_Background = false;  // background from a file or by splines: no point table
    int Correction_Kind = 0;          // Cor = 2: table kind 1 or 2 of the .cor file
    int Correction_Form = 0;          // Cor = 2: form number of the observed-point correction
    // Widths of the phase last prepared for the pattern: Gaussian U, V, W of the first and
    // of the second wavelength, and the Lorentzian X, Y of a phase with Npr 7.
    std::array<float, 3> UVW{}, UVW2{};
    float X = 0.0f, Y = 0.0f;
};
inline std::array<Setup_Pattern_Record, Max_Patterns> Setup_Patterns{};

// The six internal cell parameters of the phase last prepared, as a symmetric work matrix:
// diagonal from the first three, (2,3) from the fourth, (1,3) the fifth, (1,2) the sixth.
inline odx::Mat3 Internal_Cell_Matrix{};

// Numerical peak shape (Npr = 8), read once per run: NP points x(b) with NC pairs
// p(b, j), q(b, j) under NC header values v(j).
struct Numerical_Peak_Shape {
    bool Read = false;
    int NP = 0;
    int NC = 0;
    std::array<float, Max_Numerical_Shape_Columns> V{};
    std::array<float, Max_Numerical_Shape_Points> X{};
    std::array<std::array<float, Max_Numerical_Shape_Columns>, Max_Numerical_Shape_Points> P{};
    std::array<std::array<float, Max_Numerical_Shape_Columns>, Max_Numerical_Shape_Points> Q{};
};
inline Numerical_Peak_Shape Numerical_Shape{};

// Per atom n of the atom table (Atom_Records[n-1]) at [n-1].
inline std::array<int, NATS> Site_Mult{};
inline std::array<float, NATS> Occupancy_Ratio{};     // Occ / (m / M)
inline std::array<float, NATS> Chemical_Occupancy{};  // occupancy ratio over the phase's scale
inline std::array<float, NATS> Covalent_Radius{};

struct Setup_Phase_Record {
    float Occupancy_Scale = 1.0f;
    bool ATZ_Calculated = false;  // ATZ from the cell content, not the control file's own
    int Zero_Shift_Conditions = 0;  // shift conditions with n1 = n2 = n3 = 0
    std::array<bool, Max_K_Flags + 1> K_Used{};  // propagation vectors used by magnetic atoms
    std::array<float, Max_Phase_Patterns> Cell_Volume{};
    odx::Mat3 Cr_Orth{}, Orth_Cr{}, Orth_Cr_T{};
    int Atom_Parameter_Count = 0;  // refined parameters found among the atom codes (hole check)
};
inline std::array<Setup_Phase_Record, NPHT> Setup_Phases{};

// Additional background profiles (MORE 2 or 3), combined linearly during refinement.
// Profile k (1-based) of pattern n at point i (1-based):
// Additional_Background_Profiles[((n-1) * profiles + (k-1)) * points + (i-1)].
inline std::vector<float> Additional_Background_Profiles;
inline int Additional_Background_Points = 0;
inline int Additional_Background_Columns = 0;
// Point i of additional background profile m of pattern p (1-based; 0 outside the table).
inline float Bkg_Profiles(int i, int m, int p) {
    if (i < 1 || i > Additional_Background_Points || m < 1 || m > Additional_Background_Columns || p < 1) return 0.0f;
    const std::size_t at = (static_cast<std::size_t>(p - 1) * static_cast<std::size_t>(Additional_Background_Columns) +
                            static_cast<std::size_t>(m - 1)) *
                               static_cast<std::size_t>(Additional_Background_Points) +
                           static_cast<std::size_t>(i - 1);
    return at < Additional_Background_Profiles.size() ? Additional_Background_Profiles[at] : 0.0f;
}

// Wavelengths of the fixed histogram of a wavelength-resolved single-crystal pattern n
// at [n-1] (its fluxes are the pattern's background column).
inline std::vector<std::vector<float>> Histogram_Wavelengths;

// Per phase and vector (0-based) whether K is equivalent to -K.
inline std::vector<std::vector<int>> K_Equivalent_To_Minus_K(16);

// Back to the starting values, once at the start of every run (the numerical peak shape
// is read again, the background-profile and histogram storage sized again).
void Reset_Setup_State();

}  // namespace korvane
