#pragma once
// Averaging of equivalent reflections with internal agreement factors and a data-
// reduction report: the density-map reflection file of a phase (symmetry-equivalent
// reflections) and the intensities of a magnetic phase (equal calculated intensities).
#include <functional>
#include <vector>

namespace korvane {

struct Merge_Reflection {
    int h = 0, k = 0, l = 0;
    float Fobs = 0.0f, Sigma = 0.0f, Stl = 0.0f;
    float Fcalc = 0.0f, Phase = 0.0f;   // density-map file
    int Ivk = 0, Cod = 0;               // magnetic intensities
    float F2cal = 0.0f;
};

struct Merge_Group {
    int NEqv = 0, Ini = 0, Fin = 0;  // 1-based sorted positions
    float Fmean = 0.0f, Smean = 0.0f;
};

struct Merge_Summary {
    std::vector<Merge_Group> Groups;
    int Equivalent = 0;            // reflections of groups with two or more members
    float R_Internal = 0.0f;       // per cent
    float R_Weighted = 0.0f;       // per cent
    float Average_Sigma = 0.0f;
};

// Puts refl into increasing sin(theta)/lambda order (index sort); the reflections go
// through an unformatted scratch file on channel 199, closed again on return.
void Order_By_Stl(std::vector<Merge_Reflection>& refl);

// Groups every reflection of refl, in sin(theta)/lambda order, with the later ones of
// the same sin(theta)/lambda (within 1e-5) that pass the test against the group's head.
// With unit >= 0 the detailed lines go there; vectors writes ivk.
Merge_Summary Merge_Sorted_Reflections(std::vector<Merge_Reflection>& refl,
                                       const std::function<bool(const Merge_Reflection&, const Merge_Reflection&)>& same,
                                       int unit, bool vectors);

// Merges the density-map reflection file open on unit (records 3I4,5F14.6) with the
// space group of phase; rewrites it with one record per unique reflection and writes
// the report code.mrg.
void Merge_Equivalent_Reflections(int unit, int phase);

// Merges the intensities of phase in pattern; writes code_phase_pattern_merged.int
// (left open on channel 15) and code_phase_pattern.mrg; rf is the RF-factor (per cent)
// of the averaged observations against the calculation.
void Merge_Magnetic_Intensities(int pattern, int phase, float& rf);

}  // namespace korvane
