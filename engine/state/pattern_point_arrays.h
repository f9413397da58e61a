#pragma once
// Work arrays per point and pattern, sized by MaxPOINT and NPATT: element (i, p) of
// point i of pattern p is a(i-1, p-1); one pattern's points are contiguous.
#include "state/dynamic_array.h"

namespace korvane {

inline Dyn_Array<float> TXV;  // scattering variable (2theta, time of flight or energy)
inline Dyn_Array<float> Y;    // observed intensity; (MaxPOINT, 2) in annealing runs
inline Dyn_Array<float> VAR;  // variance, at least two columns
inline Dyn_Array<float> YC;   // calculated intensity
inline Dyn_Array<float> BK;   // background
inline Dyn_Array<int> KR;     // contributing reflections: first + MaxREFLX * last
inline Dyn_Array<int> IWW;    // integer weight of the point

// YC holds the background as well: the end-of-run report has added it. The cycles
// leave it out.
inline bool YC_Holds_Background = false;

}  // namespace korvane
