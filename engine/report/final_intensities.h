#pragma once
// Final observed integrated intensities of the reflections of a powder pattern: the
// observed net counts under each peak shared out in proportion to the calculated
// profiles (as in every cycle), with the propagated variance; the Bragg and structure-
// factor R factors of the phases; the weight fractions of the crystalline phases from
// their scale factors (Hill-Howard with the Brindley correction); and the listing block
// "BRAGG R-Factors and weight fractions".
#include <span>
#include <string>
#include <vector>

#include "report/bragg_r_factors.h"

namespace korvane {

// The final pass over a pattern; the pattern's YC holds the calculated pattern WITH
// background here and BK the background at each point (Background_At_Point).
struct Final_Pattern {
    Bragg_Pattern Pattern;
    std::span<const float> VAR;  // variance of each observed count
    float Thmax = 0.0f;      // reflections beyond it are skipped
    bool Simulated = false;  // |Job| >= 2, Job != 4: no points are used
};

// Per-reflection results, for the listings and reflection files.
struct Final_Reflection {
    bool Used = false;  // false: other phase, beyond Thmax or in an excluded region
    float Position = 0.0f;  // corrected position
    float Iobs = 0.0f, Icalc = 0.0f, D = 0.0f, Sigma_Iobs = 0.0f;
    float Fobs = 0.0f, Fcalc = 0.0f, Sigma_Fobs = 0.0f;
    float r = 1.0f;              // sqrt(Sc/So)
    float Imag = 0.0f;           // magnetic part
    float Profile_Sigma = 0.0f;  // relative sigma of the apportioned area
    float PM_Value = 0.0f, PM_Sigma = 0.0f;  // profile-matching value for the phase's file
    float Eta = 0.0f, Eta_Right = 0.0f;      // mixing (or Pearson VII exponent) at the reflection
};

// Sums of a phase and its results.
struct Final_Phase_Result {
    float Sum_Iobs = 0.0f, Sum_D = 0.0f, Sum_Fobs = 0.0f, Sum_DF = 0.0f, Chi2 = 0.0f;
    float R_Bragg = 0.0f, R_F = 0.0f;
    bool No_Intensity = false;  // sum of Iobs below 1e-6: taken as 1
};

// Final apportioning of phase p (1-based) over the reflections of the list whose phase
// is p; magnetic[k] is the magnetic squared structure factor of reflection k (empty:
// none). per_reflection, when given, gets one entry per reflection of the list. False,
// with bad_m set, when a Pearson VII exponent is below 0.6.
bool Final_Phase_Intensities(const Final_Pattern& fp, const Bragg_Phase& phase, int p,
                             std::span<const Bragg_Reflection> refl, std::span<const float> magnetic,
                             Final_Phase_Result& result, float& bad_m,
                             std::vector<Final_Reflection>* per_reflection = nullptr);

// One phase as the weight fractions see it in a pattern.
struct Weight_Fraction_Input {
    bool In_Active_Pattern = false;  // contributes to some active pattern
    int Jbt = 0;
    int Phase_In_Pattern = 0;  // contribution flag of the phase in this pattern
    float Scale = 0.0f, Scale_Variance = 0.0f;
    float Volume = 0.0f, Volume_Variance = 0.0f;
    float ATZ = 0.0f;
    float Brind = 1.0f;  // set to 1 when below 1e-4
};

// Fractions in per cent and their standard deviations, phase p at [p-1]; phases not in
// an active pattern, magnetic phases and phases absent from the pattern get 0.
void Weight_Fractions(std::span<Weight_Fraction_Input> phases, std::span<float> fraction, std::span<float> sigma);

// One phase of the block.
struct Bragg_Block_Phase {
    int Number = 1;
    int Jbt = 0;
    int Irf = 0;
    std::string Title;
    float R_Bragg = 0.0f, R_F = 0.0f;
    float Volume = 0.0f, Volume_Sigma = 0.0f;
    float Fraction = 0.0f, Fraction_Sigma = 0.0f;
    float ATZ = 0.0f, Brind = 0.0f;
};

// The block of pattern n: its lines (each unit gets the same lines) and, when rpa, the
// archive records.
struct Bragg_Block {
    std::vector<std::string> Lines;
    std::vector<std::string> Archive;
};
Bragg_Block Bragg_Block_Lines(int n, std::span<const Bragg_Block_Phase> phases, bool rpa);

}  // namespace korvane
