#pragma once
// Nearest integer, halves away from zero, in the precision of the argument.

namespace tensora {

inline int nint(float x) { return static_cast<int>(x < 0.0f ? x - 0.5f : x + 0.5f); }
inline int nint(double x) { return static_cast<int>(x < 0.0 ? x - 0.5 : x + 0.5); }

}  // namespace tensora
