// The closures stored for the settings rows are those that the exact closure
// of each row's Hall symbol gives now, field for field and operator for
// operator; the stored symbol index finds the first row of every symbol; and
// a build that may not take the stored closure (another Hall symbol in the
// row, a wide lattice-vector tolerance) takes the closure of its generators.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "math/math_state.h"
#include "spacegroups/exact_operators.h"
#include "spacegroups/hall_symbols.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spacegroup_tables.h"
#include "spacegroups/spacegroup_tables_data.h"

using namespace odx;
namespace data = odx::spacegroup_tables_data;

namespace {

bool closure_of(const std::string& hall, Space_Group_Type& g) {
    Exact_Hall_Generators hg;
    return Read_Hall_Symbol_With_Centring(hall, hg) &&
           Exact_Group_From_Generators({hg.Generators.data(), static_cast<std::size_t>(hg.Count)}, g, false);
}

// Bit for bit: the stored closure must give the very floats of the closure.
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expect_same_group(const Space_Group_Type& a, const Space_Group_Type& b, const std::string& where) {
    EXPECT_EQ(a.Multip, b.Multip) << where;
    EXPECT_EQ(a.NumOps, b.NumOps) << where;
    EXPECT_EQ(a.Centred, b.Centred) << where;
    EXPECT_EQ(a.Centre, b.Centre) << where;
    EXPECT_EQ(a.NumLat, b.NumLat) << where;
    EXPECT_EQ(a.SPG_lat, b.SPG_lat) << where;
    EXPECT_EQ(a.Bravais, b.Bravais) << where;
    EXPECT_EQ(a.Num_gen, b.Num_gen) << where;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(same_bits(a.Centre_coord[i], b.Centre_coord[i])) << where;
    ASSERT_EQ(a.Latt_trans.size(), b.Latt_trans.size()) << where;
    for (std::size_t l = 0; l < a.Latt_trans.size(); ++l)
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(same_bits(a.Latt_trans[l][i], b.Latt_trans[l][i])) << where << " centring " << l;
    ASSERT_EQ(a.SymOp.size(), b.SymOp.size()) << where;
    for (std::size_t k = 0; k < a.SymOp.size(); ++k) {
        EXPECT_EQ(a.SymOp[k].Rot, b.SymOp[k].Rot) << where << " operator " << k + 1;
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(same_bits(a.SymOp[k].Tr[i], b.SymOp[k].Tr[i])) << where << " operator " << k + 1;
    }
}

}  // namespace

TEST(TabulatedClosures, EveryRowEqualsTheClosureOfItsHallSymbol) {
    for (int r = 1; r <= SpaceGroup_Settings_Rows; ++r) {
        const std::string hall = data::setting_rows[r - 1].hall;
        Space_Group_Type closed, stored;
        ASSERT_TRUE(closure_of(hall, closed)) << hall;
        // a record that held a larger group before: nothing of it may remain
        Set_SpaceGroup("F m -3 m", stored);
        ASSERT_TRUE(Tabulated_Group_Of_Row(r, stored)) << r;
        expect_same_group(stored, closed, "row " + std::to_string(r) + " " + hall);
    }
}

TEST(TabulatedClosures, NotTakenOutsideTheRowsOrWithAWideTolerance) {
    Space_Group_Type g;
    EXPECT_FALSE(Tabulated_Group_Of_Row(0, g));
    EXPECT_FALSE(Tabulated_Group_Of_Row(SpaceGroup_Settings_Rows + 1, g));
    EXPECT_EQ(g.Multip, 0);
    Set_Epsilon_Math(0.05f);
    EXPECT_FALSE(Tabulated_Group_Of_Row(1, g));
    Reset_Epsilon_Math();
    EXPECT_TRUE(Tabulated_Group_Of_Row(1, g));
}

TEST(TabulatedClosures, TheSymbolIndexGivesTheFirstRowOfEverySymbolAndNumber) {
    auto upper = [](std::string s) {
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        return s;
    };
    auto find = [](const std::uint16_t* slots, const std::string& key, bool hall, auto&& text_of) {
        for (std::size_t i = data::text_hash(key, hall) & (data::index_slots - 1); slots[i] != 0;
             i = (i + 1) & (data::index_slots - 1))
            if (text_of(slots[i]) == key) return static_cast<int>(slots[i]);
        return 0;
    };
    auto hm_of = [](int row) { return std::string(data::setting_rows[row - 1].hm); };
    auto hall_of = [&](int row) { return upper(data::setting_rows[row - 1].hall); };
    for (int r = 1; r <= SpaceGroup_Settings_Rows; ++r) {
        int first_hm = 0, first_hall = 0, first_number = 0;
        for (int k = 1; k <= r; ++k) {
            if (!first_hm && hm_of(k) == hm_of(r)) first_hm = k;
            if (!first_hall && hall_of(k) == hall_of(r)) first_hall = k;
            if (!first_number && data::setting_rows[k - 1].number == data::setting_rows[r - 1].number) first_number = k;
        }
        EXPECT_EQ(find(data::hm_index, hm_of(r), false, hm_of), first_hm) << hm_of(r);
        EXPECT_EQ(find(data::hall_index, hall_of(r), true, hall_of), first_hall) << hall_of(r);
        EXPECT_EQ(data::first_row_of_number[data::setting_rows[r - 1].number], first_number) << r;
    }
    EXPECT_EQ(find(data::hm_index, "P 1 21/C 2", false, hm_of), 0);
}

TEST(TabulatedClosures, ABuildThatMayNotTakeTheStoredClosureGivesTheClosureOfItsGenerators) {
    Fill_SpaceGroup_Settings_Table();
    // the inversion of origin choice 1 lies 1/4 off the lattice: within a tolerance
    // of 0.3 it counts as at the origin, which the stored closures do not know
    Space_Group_Type narrow, wide, closed;
    Set_SpaceGroup("F d d d:1", narrow);
    EXPECT_EQ(narrow.Centred, 0);
    Set_Epsilon_Math(0.3f);
    Set_SpaceGroup("F d d d:1", wide);
    const bool closes = closure_of("F 2 2 -1d", closed);
    Reset_Epsilon_Math();
    ASSERT_TRUE(closes);
    EXPECT_EQ(wide.Centred, 2);
    expect_same_group(wide, closed, "wide tolerance");

    // the row's Hall symbol changed: the new symbol's operators
    const std::size_t r = static_cast<std::size_t>(data::first_row_of_number[14] - 1);
    const std::string kept = SpaceGroup_Settings_Table[r].Hall;
    SpaceGroup_Settings_Table[r].Hall = "-P 2yn";
    Space_Group_Type changed, other;
    Set_SpaceGroup(SpaceGroup_Settings_Table[r].HM, changed);
    ASSERT_TRUE(closure_of("-P 2yn", other));
    expect_same_group(changed, other, "changed row");
    SpaceGroup_Settings_Table[r].Hall = kept;
}
