#pragma once
// Derivatives of code 7 and 12 peaks taken several points at a time: the first point of
// a peak that a thread evaluates forms the peak at the points that follow it as well
// (up to eight, side by side), and the thread's next points take them back. Every value
// is that of the point alone, whatever the points formed with it.
#include <cstdint>
#include <span>

#include "math/profiles/axial_divergence.h"

namespace korvane {

// Axial_Divergence_Profile_Derivs(s, eta, H, x, ...), in the columns asked for (the
// others 0), from the thread's lanes of s when they hold x; else formed at x and at the
// points of ahead (the abscissas the caller evaluates next, in order) that follow while
// the peak reaches them within wdt widths, seven at most.
void Axial_Derivs_In_Lanes(const odx::Axial_Cache_Type& s, float eta, float H, float x, std::span<const float> ahead,
                           float wdt, unsigned columns, float& d_two_theta0, float& d_H, float& d_eta, float& d_S_L,
                           float& d_D_L, float& value);

}  // namespace korvane
