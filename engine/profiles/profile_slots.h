#pragma once
// Slots of the phase-and-pattern parameter table that the profile routines read
// (slot s is entry s-1 of the table and of its parameter numbers), and the global
// parameters of a pattern.
namespace korvane::slot {

inline constexpr int Scale = 1;
inline constexpr int U = 3, V = 4, W = 5;
inline constexpr int Cell_A = 6;  // A..F in 6..11
inline constexpr int Asy1 = 14;
inline constexpr int X = 15, Y = 16, Shape1 = 17;
inline constexpr int Strain_First = 18, Strain_Last = 32;
inline constexpr int LorStr = 33, GauSiz = 34;
inline constexpr int Asy2 = 35, Asy3 = 36, Asy4 = 37;
inline constexpr int Shift1 = 38, Shift3 = 40;
inline constexpr int S_L = 41, D_L = 42;
inline constexpr int U2 = 43, V2 = 44, W2 = 45;
inline constexpr int Ur = 46, Vr = 47, Wr = 48, Etar0 = 49, Xr = 50;
inline constexpr int Size_First = 51, Size_Last = 59;
inline constexpr int Hkl_Shift_First = 64, Hkl_Shift_Last = 84;
inline constexpr int Zero_ph = 95, SyCos_ph = 96, SySin_ph = 97;
inline constexpr int Count = 97;

}  // namespace korvane::slot

namespace korvane::glb {
inline constexpr int Zero = 1, SyCos = 2, SySin = 3, Lambda = 9;
inline constexpr int Count = 9;
}  // namespace korvane::glb
