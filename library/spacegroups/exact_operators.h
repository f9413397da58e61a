#pragma once
// Symmetry operators in exact form: integer rotation and a translation in
// twenty-fourths of the cell edges. Every translation of a space group in a
// Hall setting (halves, thirds, quarters, sixths, twelfths of origin shifts)
// lies on this grid, so closures, centring and centre tests need no
// tolerance there.
#include <array>
#include <span>
#include <string_view>

#include "spacegroups/symmetry_operators.h"

namespace odx {

struct Space_Group_Type;

inline constexpr int Translation_Grid = 24;

struct Exact_Operator {
    Mat3i Rot{};
    std::array<int, 3> Tr{};  // 0 .. 23
};

// k/24 as the float that the real-valued reduction of an exact product gives.
float Grid_Translation(int k);

// The exact form of an operator whose translation components lie on the grid
// (within 1e-3 of a multiple of 1/24 after reduction into [0, 1)); false when
// one does not.
bool To_Exact_Operator(const Symmetry_Operator_Type& op, Exact_Operator& exact);

// Group_From_Operators for exact generators: the same operators in the same
// order, the same centring, centre and generator count; false with
// " Error in generators" when the closure is not a group of at most 192
// operators. Operator texts are written only when `with_texts` is true (the
// caller then provides them otherwise).
bool Exact_Group_From_Generators(std::span<const Exact_Operator> generators, Space_Group_Type& spg,
                                 bool with_texts);

// The fields that Exact_Group_From_Generators writes (texts apart) for the
// compiled settings row `row` (1-based), from the tabulated closures of those
// rows' Hall symbols with their centring: operator for operator the closure of
// the row's Hall symbol as compiled. Holds while the lattice-vector tolerance
// is below half a grid step (where the closure decides centres exactly); false,
// with the record untouched, otherwise or for a row out of range.
bool Tabulated_Group_Of_Row(int row, Space_Group_Type& spg);

// Centring text of a lattice letter ("Primitive", "All-Face Centred (F)", ...).
std::string_view Centring_Text(std::string_view letter);

}  // namespace odx
