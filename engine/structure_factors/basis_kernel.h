#pragma once
// Magnetic intensity of a phase whose moments are combinations of basis functions of
// irreducible representations: for every operator g the moment of an atom is
// sum_b C_b kappa_b (BASR_b(g) - i e sigma BASI_b(g)), with its derivatives.
#include <array>
#include <span>
#include <vector>

#include "structure_factors/magnetic_kernel.h"

namespace korvane {

inline constexpr int Max_Basis_Coefficients = 9;

struct Basis_Atom {
    odx::Vec3 x{};
    float Biso = 0.0f, Occ = 0.0f, MagPh = 0.0f;
    std::array<float, Max_Basis_Coefficients> C{};   // C1..C9 (slots 6-11, 13-15)
    int Rep = 1;                                     // representation set of the phase
    int Vek = 0;
    int N_t = 1;
    float Form_Factor = 1.0f;
    std::array<int, 64> Number{};
    std::array<float, 64> Multiplier{};
};

struct Basis_Phase {
    std::vector<SF_Operator> Operators;
    int Nsym = 1;
    int Centric = 1;
    int Jbt = 1;
    int Hel = 0;
    int Centre_Time_Reversal = 1;
    int N_Bas = 0;                                       // at most 9 used
    std::array<int, Max_Basis_Coefficients> Imaginary{};  // 1: coefficient b is imaginary
    // [rep-1][operator-1][b-1]: real and imaginary parts along the cell axes.
    std::vector<std::vector<std::array<odx::Vec3, Max_Basis_Coefficients>>> Basis_R, Basis_I;
    int Nvk = 0;
    bool Negative_Nvk = false;
    std::vector<bool> K_Equivalent;
    odx::Vec3 Lengths{1.0f, 1.0f, 1.0f};
    odx::Vec3 Angles{90.0f, 90.0f, 90.0f};
    float Scale_Factor = 1.0f;
    int Scale_Square = 1;
    bool Derivatives = false;
    // Positions x of the atoms already replaced by T x + t of a magnetic domain: the
    // coordinate derivatives are carried back to x through T.
    bool Transformed_Positions = false;
    Mat3f Position_Transform{};
    std::vector<Basis_Atom> Atoms;
};

void Magnetic_SF_Basis_Kernel(const Basis_Phase& phase, const odx::Vec3& H, float s2, int ivk, bool mirror,
                              Magnetic_SF_Result& out, std::span<float> deriv);

// Ireps of a phase: its number of representations, kept in the magnetic-matrix count.
inline int Ireps(const Phase_Record& ph) { return ph.MagMat; }

// Atom slot of coefficient b (1..9).
constexpr int Basis_Coefficient_Slot(int b) { return b <= 6 ? 5 + b : 6 + b; }

// The operators, kind and coefficient switches of a phase over the run state, and its
// representations sized (those of the earlier phases come first in BASR and BASI: their
// count is given back in earlier); returns the number of representations of the phase.
int Basis_Phase_Common(int phase, int nsym, int centric, Basis_Phase& bp, int& earlier);

// The engine form over the run state: the representations of the phase follow those of
// the earlier phases in BASR and BASI; writes Mhv of the reflection and adds to DERIV.
// ivk < 0: from IHKL; mirror: the chirality partner; a domain turns the basis
// functions (T m), or the reflection in mode 'T', and with a shift moves the positions.
void Magnetic_SF_Basis_Deriv(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen,
                             const odx::Vec3& H, float s2, float& value, bool mirror = false, int ivk = -1,
                             const Magnetic_Domain& domain = {});

}  // namespace korvane
