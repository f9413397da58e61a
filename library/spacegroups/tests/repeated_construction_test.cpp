// A tabulated setting built again must give the record of a fresh build: into
// a record that held another group, after a failed build, and after its row in
// the settings table has been changed or refilled.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spacegroup_tables.h"

using namespace odx;

namespace {

// The fields that a build writes, as text (operators with their texts,
// centring, orbits, asymmetric unit) and the error state after it.
std::string summary(const Space_Group_Type& g) {
    std::ostringstream o;
    o << g.NumSpg << '|' << g.SPG_Symb << '|' << g.Hall << '|' << g.gHall << '|' << g.CrystalSys << '|' << g.Laue
      << '|' << g.PG << '|' << g.Info << '|' << g.SG_setting << '|' << g.Hexa << '|' << g.SPG_latsy << '|'
      << g.NumLat << '|' << g.Centred << '|' << g.NumOps << '|' << g.Multip << '|' << g.Num_gen << '\n';
    for (const auto& t : g.Latt_trans) o << t[0] << ' ' << t[1] << ' ' << t[2] << ';';
    o << '\n';
    for (std::size_t k = 0; k < g.SymOp.size(); ++k)
        o << Operator_To_Text(g.SymOp[k]) << '=' << (k < g.SymopSymb.size() ? g.SymopSymb[k] : "-") << ';';
    o << '\n' << g.Wyckoff.Num_Orbit << ':';
    for (int k = 0; k < g.Wyckoff.Num_Orbit; ++k) o << g.Wyckoff.Orbit[static_cast<std::size_t>(k)].Str_Orig << ';';
    for (const auto& a : g.R_Asym_Unit) o << a[0] << ' ' << a[1] << ';';
    o << '\n' << Symmetry_Error_Flag << Symmetry_Error_Message;
    return o.str();
}

std::string fresh(const std::string& symbol, const std::string& mode = "") {
    Space_Group_Type g;
    Set_SpaceGroup(symbol, g, mode);
    return summary(g);
}

int row_of_symbol(const std::string& hm) {
    for (std::size_t r = 0; r < SpaceGroup_Settings_Table.size(); ++r)
        if (SpaceGroup_Settings_Table[r].HM == hm) return static_cast<int>(r);
    return -1;
}

}  // namespace

TEST(RepeatedConstruction, ARecordReusedForAnotherGroupEqualsAFreshOne) {
    Fill_SpaceGroup_Settings_Table();
    struct Step {
        std::string symbol, mode;
    };
    // larger and smaller groups, table and free Hall symbols, a failure, in turn
    const Step steps[] = {{"F m -3 m", ""},   {"P 1 21/c 1", ""}, {"-P 2ybc", "HAL"}, {"P 1", ""},
                          {"not a group", ""}, {"R -3 c", ""},     {"P 2yb (0 0 1)", ""}, {"14", ""},
                          {"F m -3 m", ""},   {"I 41/a m d", ""}};
    Space_Group_Type g;
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& s : steps) {
            Set_SpaceGroup(s.symbol, g, s.mode);
            const std::string got = summary(g);
            EXPECT_EQ(got, fresh(s.symbol, s.mode)) << s.symbol << " pass " << pass;
            // a change to one record reaches no later build
            if (g.Multip > 0) {
                g.SymOp[0].Tr[0] = 0.5f;
                g.SymopSymb.edit().assign(1, "changed");
                g.Wyckoff.Orbit[0].Str_Orig = "changed";
            }
        }
}

TEST(RepeatedConstruction, AChangedRowGivesTheRecordOfTheRowAsItIsNow) {
    Fill_SpaceGroup_Settings_Table();
    const int r = row_of_symbol("P 1 21/C 1");
    ASSERT_GE(r, 0);
    const std::string before = fresh("P 1 21/c 1");

    SpaceGroup_Settings_Table[static_cast<std::size_t>(r)].Asu = {0, 0, 0, 12, 12, 12};
    Space_Group_Type g;
    Set_SpaceGroup("P 1 21/c 1", g);
    EXPECT_FLOAT_EQ(g.R_Asym_Unit[0][1], 0.5f);
    EXPECT_FLOAT_EQ(g.R_Asym_Unit[1][1], 0.5f);

    // another Hall symbol: the operators of that one
    SpaceGroup_Settings_Table[static_cast<std::size_t>(r)].Hall = "-P 2yn";
    Set_SpaceGroup("P 1 21/c 1", g);
    Space_Group_Type n;
    Set_SpaceGroup("-P 2yn", n, "HAL");
    ASSERT_EQ(g.Multip, n.Multip);
    for (std::size_t k = 0; k < g.SymOp.size(); ++k) EXPECT_EQ(Operator_To_Text(g.SymOp[k]), Operator_To_Text(n.SymOp[k]));
    EXPECT_EQ(g.Hall, "-P 2yn");

    // an unreadable Hall symbol fails as it would the first time
    SpaceGroup_Settings_Table[static_cast<std::size_t>(r)].Hall = "-Q 2yn";
    Set_SpaceGroup("P 1 21/c 1", g);
    EXPECT_TRUE(Symmetry_Error_Flag);
    EXPECT_EQ(g.Multip, 0);

    Fill_SpaceGroup_Settings_Table();
    EXPECT_EQ(fresh("P 1 21/c 1"), before);
    Remove_SpaceGroup_Settings_Table();
    EXPECT_EQ(fresh("P 1 21/c 1"), before);
}
