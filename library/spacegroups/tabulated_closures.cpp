// Operators of the tabulated settings from the closures stored for them.
#include <cstddef>

#include "math/math_state.h"
#include "spacegroups/exact_operators.h"
#include "spacegroups/record_text_writes.h"
#include "spacegroups/space_group_record.h"
#include "spacegroups/spacegroup_tables.h"
#include "spacegroups/spacegroup_tables_data.h"

namespace odx {

namespace {

namespace data = spacegroup_tables_data;

// Numerators in the stored closures count steps of 1/grid of a cell edge.
constexpr int grid = Translation_Grid;

// k/24 as the closure writes it (k in 0 .. 47, reduced here)
constexpr std::array<float, 2 * grid> grid_values = [] {
    // Twice the grid long, because an index is the sum of an operator's numerator and a
    // centring's: 16 + 16 = 32 gives 32 % 24 = 8, that is 1/3, with no reduction at the lookup.
    std::array<float, 2 * grid> v{};
    for (int k = 0; k < 2 * grid; ++k)
        v[static_cast<std::size_t>(k)] = static_cast<float>(k % grid) / static_cast<float>(grid);
    return v;
}();

// Views of literals, which live as long as the program, so the result never dangles.
[[gnu::hot]] std::string_view letter_text(char c) {
    switch (c) {
        case 'P': return "P";
        case 'A': return "A";
        case 'B': return "B";
        case 'C': return "C";
        case 'I': return "I";
        case 'R': return "R";
        case 'F': return "F";
        default: return "Z";
    }
}

}  // namespace

[[gnu::hot]] bool Tabulated_Group_Of_Row(int row, Space_Group_Type& spg) {
    // Rows count from 1. Both refusals come before spg is touched, so a caller that gets false
    // still has its old record.
    if (row < 1 || row > SpaceGroup_Settings_Rows || !(Math_Epsilon < 0.5f / grid)) return false;
    const data::Closure_Row& c = data::closure_rows[row - 1];
    const data::Closure_Operator* red = data::closure_operators + c.first;
    const int nred = c.nred;
    const int nlat = c.nlat;

    // written in place: a record that held a group keeps its storage
    spg.Latt_trans.resize(static_cast<std::size_t>(nlat));
    for (int l = 0; l < nlat; ++l)
        for (int i = 0; i < 3; ++i) spg.Latt_trans[static_cast<std::size_t>(l)][i] = grid_values[c.lattice[l][i]];

    // the reduced operators, then the same shifted by each further centring translation
    spg.SymOp.resize(static_cast<std::size_t>(nlat * nred));
    Symmetry_Operator_Type* op = spg.SymOp.data();
    // Translations form the outer loop, so block l fills operators l * nred to l * nred + nred -
    // 1; code that steps by blocks relies on this order.
    for (int l = 0; l < nlat; ++l) {
        const std::uint8_t* lt = c.lattice[l];
        for (int k = 0; k < nred; ++k, ++op) {
            const data::Closure_Operator& e = red[k];
            for (int i = 0; i < 3; ++i) op->Rot[i] = {e.rot[i][0], e.rot[i][1], e.rot[i][2]};
            op->Tr = {grid_values[e.tr[0] + lt[0]], grid_values[e.tr[1] + lt[1]], grid_values[e.tr[2] + lt[2]]};
        }
    }
    spg.Multip = nlat * nred;
    spg.NumOps = c.numops;
    spg.Centred = c.centred;
    // Half of the grid value, as an inversion with translation t has its centre at t/2: a stored
    // 12 gives 0.5 * 12/24 = 1/4.
    for (int i = 0; i < 3; ++i) spg.Centre_coord[i] = 0.5f * grid_values[c.centre[i]];
    record_texts::put(spg.Centre, Centrosymmetry_Texts[c.centred]);
    spg.NumLat = nlat;
    const std::string_view letter = letter_text(c.letter);
    record_texts::put(spg.SPG_lat, letter);
    record_texts::put(spg.Bravais, Centring_Text(letter));
    spg.Num_gen = c.num_gen;
    return true;
}

}  // namespace odx
