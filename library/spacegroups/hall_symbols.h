#pragma once
// Hall symbols: the explicit-origin notation of space groups ("-P 2ybc",
// "P 61 2 (0 0 -1)", "F 4d 2 3 -1d"), read into the lattice letter and the
// generators of the group.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "spacegroups/exact_operators.h"
#include "spacegroups/symmetry_operators.h"

namespace odx {

struct Hall_Generators {
    char Lattice = 'P';      // P A B C I R S T F
    bool Centric = false;    // "-" before the lattice letter: inversion at the origin
    std::vector<Symmetry_Operator_Type> Generators;  // the inversion last when centric
    Vec3 Origin_Shift{};     // in cell fractions (given in twelfths)
};

// Reads a Hall symbol (letter case ignored). Returns false with the symmetry
// error state set (" Error in Hall symbol: ...") for a malformed symbol.
bool Read_Hall_Symbol(std::string_view symbol, Hall_Generators& out);

// The same reading into exact generators (translations in twenty-fourths),
// without allocation: the same symbols are accepted and refused, with the same
// error state.
struct Exact_Hall_Generators {
    char Lattice = 'P';
    bool Centric = false;
    int Count = 0;
    std::array<Exact_Operator, 8> Generators;  // Count of them, the inversion last when centric
                                               // (room for three centring translations after them)
};
bool Read_Hall_Symbol(std::string_view symbol, Exact_Hall_Generators& out);

// The same generators followed by the centring translations of the lattice
// letter (A B C I R F; S and T for the other rhombohedral settings).
bool Read_Hall_Symbol_With_Centring(std::string_view symbol, Exact_Hall_Generators& out);

}  // namespace odx
