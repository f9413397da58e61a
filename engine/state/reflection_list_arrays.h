#pragma once
// Work arrays per reflection and pattern, sized by MaxREFLX and NPATT: element (r, p)
// of reflection r of pattern p is a(r-1, p-1); all phases of a pattern share one list.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "state/dynamic_array.h"

namespace korvane {

inline constexpr std::size_t Extra_SX_Info_Length = 60;
inline constexpr int Profile_Values_Per_Reflection = 6;

// Weighting scheme of a pattern: refined or fixed, and its six coefficients.
struct Weighting_Record {
    bool Refine = false;
    std::array<float, 6> Coefficient{0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.33333334f};
};
inline constexpr int Weighting_Record_Bytes = 28;

// Packed reflection code: (l+128) + 256 (k+128) + 65536 (h+128) + 2^24 v + 2^27 q, with
// v the propagation vector and q the phase (1..8; phases 9..16 as q - 8, negated).
inline int Pack_Reflection_Code(int h, int k, int l, int vector, int phase) {
    const int q = phase > 8 ? phase - 8 : phase;
    const int code = (l + 128) + 256 * (k + 128) + 65536 * (h + 128) + (1 << 24) * vector + (1 << 27) * q;
    return phase > 8 ? -code : code;
}
struct Unpacked_Reflection_Code {
    int h = 0, k = 0, l = 0, vector = 0, phase = 0;
};
inline Unpacked_Reflection_Code Unpack_Reflection_Code(int code) {
    const bool high = code < 0;
    const unsigned a = static_cast<unsigned>(high ? -static_cast<long long>(code) : code);
    Unpacked_Reflection_Code u;
    u.l = static_cast<int>(a & 255u) - 128;
    u.k = static_cast<int>((a >> 8) & 255u) - 128;
    u.h = static_cast<int>((a >> 16) & 255u) - 128;
    u.vector = static_cast<int>((a >> 24) & 7u);
    u.phase = static_cast<int>(a >> 27) + (high ? 8 : 0);
    return u;
}

inline Dyn_Array<char> SPEC_REF;            // reflection matches a special-reflection entry
inline Dyn_Array<int> IREFS;                // packed reflection code
inline Dyn_Array<std::string> extraSXinfo;  // rest of a single-crystal intensity line (60)
inline Dyn_Array<Weighting_Record> WGHT;    // weighting record of pattern p (NPATT)
inline Dyn_Array<int> MLT;                  // multiplicity
inline Dyn_Array<int> ICOD;                 // special-reflection entry or domain number
inline Dyn_Array<int> IHKL;                 // tag of the reflection source
inline Dyn_Array<std::int8_t> Code_ph;      // Laue code (MaxREFLX, Code_ph_Columns); only column 0 is used
inline Dyn_Array<float> FF;                 // squared structure factor
inline Dyn_Array<float> FHASEN;             // phase of the structure factor, [0, 2 pi)
// The same array under its work-list name: at the end of a profile-matching run it holds,
// for the reflections of one phase in turn, their rows in the pattern's list (as reals).
inline Dyn_Array<float>& PHASEN = FHASEN;
inline Dyn_Array<float> HALFL;              // Lorentzian width term
inline Dyn_Array<float> HALFG;              // Gaussian width term
inline Dyn_Array<float> GAM;                // pseudo-Voigt mixing eta
inline Dyn_Array<float> GGI;                // additional Gaussian broadening
inline Dyn_Array<float> CCI;                // additional Lorentzian broadening
inline Dyn_Array<float> ALFI;               // time-of-flight rise constant
inline Dyn_Array<float> BETI;               // time-of-flight decay constant
inline Dyn_Array<float> SL_I;               // axial divergence S/L
inline Dyn_Array<float> DL_I;               // axial divergence D/L
inline Dyn_Array<float> ASFA;               // real part of the structure factor
inline Dyn_Array<float> BSFA;               // imaginary part of the structure factor
inline Dyn_Array<float> FOBS;               // observed integrated intensity
inline Dyn_Array<float> SIGM;               // its standard deviation
inline Dyn_Array<float> CORR;               // intensity correction factor
inline Dyn_Array<float> REFS;               // six profile values (MaxREFLX, 6, NPATT)
inline Dyn_Array<double> Mhv;               // magnetic vector per reflection (3, MaxREFLX)

}  // namespace korvane
