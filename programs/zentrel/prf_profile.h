#pragma once
// The file side of one loaded pattern (its name, phases, propagation vectors, reflections
// and excluded regions), kept beside the Diffraction_Pattern that holds its points.
#include <array>
#include <string>
#include <vector>

#include "patterns/diffraction_pattern.h"

namespace zentrel {

inline constexpr int Max_Prf_Phases = 16;
inline constexpr int Max_Excluded_Regions = 100;

struct Prf_Profile {
    std::string file_name;  // 250 characters: the name after the last separator
    std::string directory;  // 250 characters: the path before it, blank without one
    std::string kind;       // 40 characters; the first ten are the kind word
    int nphases = 0;
    int nrefl = 0;
    std::vector<int> nvk;  // propagation vectors per phase
    // kvec[phase-1][vector-1]: the vectors of each phase, every phase sized to the
    // largest count.
    std::vector<std::vector<std::array<float, 3>>> kvec;
    std::vector<int> refl_code;
    std::vector<int> refl_kvec;
    std::vector<int> refl_phase;
    std::vector<float> refl_pos;
    std::vector<std::string> refl_label;  // 80 characters each
    int nexcl = 0;
    std::array<float, Max_Excluded_Regions> excl_low{};
    std::array<float, Max_Excluded_Regions> excl_high{};
};

// Blank texts, zero counts, no arrays, zero limits.
void Clear_Prf_Profile(Prf_Profile& profile);
// Deep copy (the record owns its arrays).
void Copy_Prf_Profile(const Prf_Profile& source, Prf_Profile& destination);

// Blank title and scattering variable, zero counts, limits and wavelengths, no arrays.
void Clear_Pattern(odx::Diffraction_Pattern& pattern);
void Copy_Pattern(const odx::Diffraction_Pattern& source, odx::Diffraction_Pattern& destination);

// Packed reflection code: c*2^27 + w*2^24 + (h+128)*2^16 + (k+128)*2^8 + (l+128), with c
// the phase for phases 1-8 and 8 - phase above.
int Prf_Code_Phase_Of(int phase);
int Pack_Reflection_Code(int h, int k, int l, int wavelength, int code_phase);
struct Unpacked_Prf_Code {
    int phase = 0;
    int h = 0, k = 0, l = 0;
    int wavelength = 0;
};
Unpacked_Prf_Code Unpack_Reflection_Code(int code);

}  // namespace zentrel
