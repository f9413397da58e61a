#pragma once
// Lattice centring: the standard centring translations of the lattice letters
// P, A, B, C, I, R, F (and user-given ones, Z), the symmetry module's current
// centring, and the tests of lattice vectors.
#include <string>
#include <string_view>
#include <vector>

#include "geometry3d/vec3_types.h"

namespace odx {

// A lattice letter with its centring translations, (0,0,0) first.
struct Lattice_Centring_Set {
    std::string Lattice_Letter = "P";  // P A B C I R F Z
    int Lattice_Index = 1;             // P 1, A 2, B 3, C 4, I 5, R 6, F 7, Z 8
    int Num_Lattice = 1;               // translations counting (0,0,0)
    std::vector<Vec3> Translations{Vec3{0.0f, 0.0f, 0.0f}};
};

// The symmetry module's current centring, set by Lattice_Centring_Vectors.
inline Lattice_Centring_Set Current_Lattice_Centring;

// The standard set of a letter (case ignored); false for another letter.
bool Standard_Lattice_Centring(char letter, Lattice_Centring_Set& set);

// Sets the current centring from the first character of `symbol` that is not
// a blank or "-". For Z (or X) the translations come from `vectors` (without
// (0,0,0); `count` of them, counting (0,0,0) as the callers do). Errors:
// "Unconventional Lattice Symbol Z needs centring vectors" and
// "Wrong Lattice Symbol " + letter; the current centring is then left as it was
// except that its count falls back to 1.
void Lattice_Centring_Vectors(std::string_view symbol);
void Lattice_Centring_Vectors(std::string_view symbol, int count, const std::vector<Vec3>& vectors);

// Letter of a set of centring translations (without (0,0,0)): P, A, B, C, I, R,
// F, or Z for any other set.
char Lattice_Type_From_Vectors(int count, const std::vector<Vec3>& vectors);

// True when v is a lattice vector of the letter's lattice: integral within
// Math_Epsilon after removing one of its centring translations. "Z" uses the
// current centring.
bool Is_Lattice_Vector(const Vec3& v, std::string_view letter);
bool Is_Lattice_Vector(const Vec3& v, const std::vector<Vec3>& centring);

}  // namespace odx
