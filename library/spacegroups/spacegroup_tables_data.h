// Constant rows behind the space-group tables (generated sources
// *_table_data.cpp, written by tools/spacegroup_tables/).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace odx::spacegroup_tables_data {

struct Setting_Row {
    int number;
    const char* hm;
    const char* hall;
    int laue;
    int pg;
    int asu[6];
    const char* code;
};

struct Notation_Row {
    const char* sc;
    const char* ml;
    const char* ko;
    const char* bc;
    const char* za;
};

struct Wyckoff_Row {
    const char* hm;
    int norb;
    const char* orbits[26];
};

extern const char* const generator_rows[230];
extern const Setting_Row setting_rows[612];
extern const Notation_Row notation_rows[230];
extern const Wyckoff_Row wyckoff_rows[273];

// The last fills of the settings and Wyckoff tables with these rows: where
// they wrote them (null before and after a remove) and how often.
inline const void* settings_filled_at = nullptr;
inline unsigned settings_fills = 0;
inline const void* wyckoff_filled_at = nullptr;

// ---------------------------------------------- closures of the settings rows
// The exact closure of each settings row's Hall symbol with its centring, as
// the closure code builds it (settings_closure_data.cpp, written by
// tools/spacegroup_tables/make_closure_table.cpp): the reduced operators
// (rotation and translation in twenty-fourths, one row's after another), then
// per centring translation the same operators shifted by it.
struct Closure_Operator {
    std::int8_t rot[3][3];
    std::uint8_t tr[3];
};

struct Closure_Row {
    std::uint16_t first;       // first operator in closure_operators
    std::uint8_t nred;         // operators per centring translation
    std::uint8_t numops;       // operators of the reduced set
    std::uint8_t centred;      // centrosymmetry code 0, 1, 2
    std::uint8_t centre[3];    // twice the inversion centre, in twenty-fourths
    std::uint8_t nlat;         // centring translations, (0,0,0) first
    std::uint8_t lattice[4][3];
    char letter;               // P A B C I R F Z
    std::uint8_t num_gen;
};

extern const Closure_Operator closure_operators[];
extern const Closure_Row closure_rows[612];

// ------------------------------------------------ symbol index of the rows
// Open-addressed slots of 1-based rows (0 empty), at the FNV-1a hash of the
// Hermann-Mauguin symbol as tabulated and of the upper-case Hall symbol,
// probed linearly; the first row of a symbol only. First row of each number.
inline constexpr std::size_t index_slots = 2048;

constexpr std::uint64_t text_hash(std::string_view s, bool upper) {
    std::uint64_t h = 1469598103934665603ull;
    for (char c : s) {
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return h;
}

extern const std::uint16_t hm_index[index_slots];
extern const std::uint16_t hall_index[index_slots];
extern const std::uint16_t first_row_of_number[231];

}  // namespace odx::spacegroup_tables_data
