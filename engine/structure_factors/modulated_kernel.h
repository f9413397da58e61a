#pragma once
// Nuclear structure factor of commensurately modulated phases: the average structure
// displaced by displacement waves, summed explicitly over the supercell that the
// propagation vectors define and normalised to one basic cell.
#include <array>
#include <span>
#include <vector>

#include "structure_factors/magnetic_kernel.h"
#include "structure_factors/nuclear_kernel.h"

namespace korvane {

struct Modulation_Term {
    odx::Vec3 Re_U{}, Im_U{};   // complex amplitude along a, b, c (angstroms)
    float DPhas = 0.0f;          // cycles
    int Dep = 1;                 // displacement-matrix set
    int Dvek = 1;                // propagation vector
};

struct Modulated_Atom {
    odx::Vec3 x{};
    float Biso = 0.0f, Occ = 0.0f;
    std::array<float, 6> beta{};
    int N_t = 0;
    const Chemical_Species* Species = nullptr;
    bool Use_Table = false;
    // An object atom (negative species index): its number in the atom table and that
    // index; its form factor comes from Object_Form_Factor for every operator.
    int Object_Atom = 0, Object_Species = 0;
    std::vector<Modulation_Term> Terms;   // term w uses slots 7w+12 .. 7w+18
    std::array<int, 64> Number{};
    std::array<float, 64> Multiplier{};
};

struct Modulated_Phase {
    int Pattern = 1, Phase = 1;                 // of the object form factors
    std::vector<SF_Operator> Operators;
    int Centric = 1;                            // 2: completed by the inversion through the origin
    bool Electrons = false;
    std::vector<odx::Vec3> K;                   // propagation vectors 1..Nvk
    std::vector<int> Magnetic_Mark;             // per vector
    bool Negative_Nvk = false;
    std::vector<std::vector<Mat3f>> Displacement_Matrices;   // [set-1][operator-1]
    std::vector<std::vector<float>> Displacement_Phases;
    odx::Vec3 Lengths{1.0f, 1.0f, 1.0f};
    bool Derivatives = false;
    bool Exact_Intensity = false;
    float Stored_A = 0.0f, Stored_B = 0.0f;     // a part read from a file, added to A1 and B1
    std::vector<Modulated_Atom> Atoms;
};

// Multiplicities M of the supercell from the first nk vectors (a vector with a
// magnetic mark, or an integer component, counts 1).
std::array<int, 3> Supercell_Multiplicities(const std::vector<odx::Vec3>& k, const std::vector<int>& magnetic_mark,
                                            int nk);

// The same for the vectors of a phase of the run (the kernel works it out inline).
void Supercell_Multiplicities(int phase, int nk, std::array<int, 3>& M);

// Fractional displacement u_S(L) of a global atom under operator S in cell (L1, L2, L3):
// its waves through the displacement matrices of the phase, divided by the cell lengths
// of pattern 1; 0 for an atom without waves.
void Modulated_Displacement(odx::Vec3& u, int phase, int atom, int S, int L1, int L2, int L3);

// A and B of the structure factor (not scaled) and the Friedel-averaged |F|^2.
void Nuclear_SF_Jbt15_Kernel(const Modulated_Phase& phase, const odx::Vec3& hkl, float s2, Nuclear_SF_Result& out,
                             std::span<float> deriv);

// The engine form over the run state (phase types 15 and -15): the waves of every atom
// from its Nki blocks (slots 7w+12 .. 7w+18, Dep and Dvek), the displacement matrices of
// the phase; writes ASFA, BSFA (FHASEN when the pattern's Fou asks) and adds to DERIV.
void Nuclear_SF_Jbt15_Deriv(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen,
                            const odx::Vec3& hkl, float s2, float& value);

}  // namespace korvane
