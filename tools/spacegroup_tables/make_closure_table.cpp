// Writes settings_closure_data.cpp: the exact closure of every settings row's
// Hall symbol with its centring, by the library's own closure code, and the
// open-addressed symbol index of the rows.
//   cmake --build build/release --target spacegroups_make_closure_table
//   build/release/library/spacegroups/spacegroups_make_closure_table library/spacegroups/settings_closure_data.cpp
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "spacegroups/exact_operators.h"
#include "spacegroups/hall_symbols.h"
#include "spacegroups/space_group_record.h"
#include "spacegroups/spacegroup_tables_data.h"

namespace data = odx::spacegroup_tables_data;

namespace {

int grid_of(float v, bool twice = false) {
    const float k = v * static_cast<float>(odx::Translation_Grid) * (twice ? 2.0f : 1.0f);
    const int n = static_cast<int>(std::lround(k));
    if (std::fabs(k - static_cast<float>(n)) > 1.0e-4f || n < 0 || n >= odx::Translation_Grid) {
        std::fprintf(stderr, "translation %g is not on the grid\n", static_cast<double>(v));
        std::exit(1);
    }
    return n;
}

std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return u;
}

// Slots of 1-based rows at the hash of each key, the first row of a key kept.
std::vector<int> index_of(const std::vector<std::string>& keys) {
    std::vector<int> slots(data::index_slots, 0);
    const std::size_t mask = data::index_slots - 1;
    for (std::size_t r = 0; r < keys.size(); ++r) {
        std::size_t i = data::text_hash(keys[r], false) & mask;
        bool known = false;
        for (; slots[i] != 0; i = (i + 1) & mask)
            if (keys[static_cast<std::size_t>(slots[i] - 1)] == keys[r]) known = true;
        if (!known) slots[i] = static_cast<int>(r) + 1;
    }
    return slots;
}

void write_slots(std::FILE* f, const char* name, const std::vector<int>& slots) {
    std::fprintf(f, "const std::uint16_t %s[index_slots] = {", name);
    for (std::size_t i = 0; i < slots.size(); ++i) std::fprintf(f, "%s%d,", i % 20 == 0 ? "\n    " : " ", slots[i]);
    std::fprintf(f, "\n};\n\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_closure_table <output file>\n");
        return 1;
    }
    std::vector<data::Closure_Operator> ops;
    std::vector<data::Closure_Row> rows;
    for (int r = 0; r < 612; ++r) {
        const char* hall = data::setting_rows[r].hall;
        odx::Exact_Hall_Generators hg;
        odx::Space_Group_Type g;
        if (!odx::Read_Hall_Symbol_With_Centring(hall, hg) ||
            !odx::Exact_Group_From_Generators({hg.Generators.data(), static_cast<std::size_t>(hg.Count)}, g, false)) {
            std::fprintf(stderr, "row %d: %s does not close\n", r + 1, hall);
            return 1;
        }
        const int nlat = g.NumLat;
        if (nlat < 1 || nlat > 4 || g.Multip % nlat != 0 || static_cast<int>(g.Latt_trans.size()) != nlat) {
            std::fprintf(stderr, "row %d: centring of %d translations\n", r + 1, nlat);
            return 1;
        }
        data::Closure_Row c{};
        c.first = static_cast<std::uint16_t>(ops.size());
        c.nred = static_cast<std::uint8_t>(g.Multip / nlat);
        c.numops = static_cast<std::uint8_t>(g.NumOps);
        c.centred = static_cast<std::uint8_t>(g.Centred);
        for (int i = 0; i < 3; ++i) c.centre[i] = static_cast<std::uint8_t>(grid_of(g.Centre_coord[i], true));
        c.nlat = static_cast<std::uint8_t>(nlat);
        for (int l = 0; l < nlat; ++l)
            for (int i = 0; i < 3; ++i)
                c.lattice[l][i] = static_cast<std::uint8_t>(grid_of(g.Latt_trans[static_cast<std::size_t>(l)][i]));
        c.letter = g.SPG_lat.empty() ? 'P' : g.SPG_lat[0];
        c.num_gen = static_cast<std::uint8_t>(g.Num_gen);
        for (int k = 0; k < c.nred; ++k) {
            const auto& op = g.SymOp[static_cast<std::size_t>(k)];
            data::Closure_Operator e{};
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) {
                    if (op.Rot[i][j] < -127 || op.Rot[i][j] > 127) {
                        std::fprintf(stderr, "row %d: rotation entry %d\n", r + 1, op.Rot[i][j]);
                        return 1;
                    }
                    e.rot[i][j] = static_cast<std::int8_t>(op.Rot[i][j]);
                }
                e.tr[i] = static_cast<std::uint8_t>(grid_of(op.Tr[i]));
            }
            ops.push_back(e);
        }
        rows.push_back(c);
        // every centred block is the first shifted by its translation
        for (int l = 0; l < nlat; ++l)
            for (int k = 0; k < c.nred; ++k) {
                const auto& op = g.SymOp[static_cast<std::size_t>(l * c.nred + k)];
                const auto& e = ops[c.first + static_cast<std::size_t>(k)];
                bool same = true;
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) same = same && op.Rot[i][j] == e.rot[i][j];
                for (int i = 0; i < 3; ++i)
                    same = same && grid_of(op.Tr[i]) == (e.tr[i] + c.lattice[l][i]) % odx::Translation_Grid;
                if (!same) {
                    std::fprintf(stderr, "row %d: operator %d is not a centred copy\n", r + 1, l * c.nred + k + 1);
                    return 1;
                }
            }
    }
    if (ops.size() > 65535) {
        std::fprintf(stderr, "table too large\n");
        return 1;
    }

    std::vector<std::string> hm, hall;
    std::vector<int> first_of_number(231, 0);
    for (int r = 0; r < 612; ++r) {
        hm.emplace_back(data::setting_rows[r].hm);
        hall.push_back(upper(data::setting_rows[r].hall));
        const int n = data::setting_rows[r].number;
        if (n >= 1 && n <= 230 && first_of_number[static_cast<std::size_t>(n)] == 0)
            first_of_number[static_cast<std::size_t>(n)] = r + 1;
    }

    std::FILE* f = std::fopen(argv[1], "w");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(f, "// Generated by tools/spacegroup_tables/make_closure_table.cpp; do not edit by hand.\n");
    std::fprintf(f, "// Closures of the settings rows' Hall symbols and the symbol index of the rows.\n");
    std::fprintf(f, "#include \"spacegroups/spacegroup_tables_data.h\"\n\nnamespace odx::spacegroup_tables_data {\n\n");
    std::fprintf(f, "const Closure_Operator closure_operators[] = {\n");
    for (const auto& e : ops)
        std::fprintf(f, "    {{{%d, %d, %d}, {%d, %d, %d}, {%d, %d, %d}}, {%d, %d, %d}},\n", e.rot[0][0], e.rot[0][1],
                     e.rot[0][2], e.rot[1][0], e.rot[1][1], e.rot[1][2], e.rot[2][0], e.rot[2][1], e.rot[2][2], e.tr[0],
                     e.tr[1], e.tr[2]);
    std::fprintf(f, "};\n\n// first, operators per centring translation, reduced set, centrosymmetry, twice the centre,\n");
    std::fprintf(f, "// centring translations, lattice letter, generators\nconst Closure_Row closure_rows[612] = {\n");
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto& c = rows[r];
        std::fprintf(f, "    {%d, %d, %d, %d, {%d, %d, %d}, %d, {", c.first, c.nred, c.numops, c.centred, c.centre[0],
                     c.centre[1], c.centre[2], c.nlat);
        for (int l = 0; l < 4; ++l)
            std::fprintf(f, "%s{%d, %d, %d}", l ? ", " : "", c.lattice[l][0], c.lattice[l][1], c.lattice[l][2]);
        std::fprintf(f, "}, '%c', %d},  // %zu %s\n", c.letter, c.num_gen, r + 1, data::setting_rows[r].hall);
    }
    std::fprintf(f, "};\n\n");
    write_slots(f, "hm_index", index_of(hm));
    write_slots(f, "hall_index", index_of(hall));
    std::fprintf(f, "const std::uint16_t first_row_of_number[231] = {");
    for (std::size_t n = 0; n < first_of_number.size(); ++n)
        std::fprintf(f, "%s%d,", n % 20 == 0 ? "\n    " : " ", first_of_number[n]);
    std::fprintf(f, "\n};\n\n}  // namespace odx::spacegroup_tables_data\n");
    std::fclose(f);
    std::printf("%zu operators\n", ops.size());
    return 0;
}
