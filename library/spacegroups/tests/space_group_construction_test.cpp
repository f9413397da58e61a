// Space groups built from the settings table, checked against operator sets
// of an independent library (tests/data/hall_operators.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <sstream>

#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spacegroup_tables.h"
#include "test_support/text_files.h"

using namespace odx;

namespace {

// Every row of the settings table is built by its Hermann-Mauguin and by its Hall symbol, and both
// operator sets must equal the one read from an independent data file. Table and file are joined
// by Hall symbol, so both sides pass through the normalisation here, which upper-cases the text
// and leaves single blanks between words. The file's integer matrices become coordinate triplets,
// spelled to match SymopSymb, and the comparison is between sets of strings. Further checks cover
// lattice, inversion and closure, then lookup by number and by setting code.
std::string norm_hall(const std::string& s) {
    std::istringstream is(s);
    std::string t, out;
    while (is >> t) {
        for (auto& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        out += (out.empty() ? "" : " ") + t;
    }
    return out;
}

// The set ignores the order of the operators, and it would also hide repeated ones, so the tests
// count those separately.
struct Oracle_Group {
    int number = 0;
    std::set<std::string> ops;
};

// The operator as a coordinate triplet ("-x,y+1/2,-z") from its rotation rows and its
// translation in 1/24, written as the oracle's generator wrote its text.
std::string triplet(const std::vector<int>& m) {
    static const char axes[] = "xyz";
    std::string out;
    for (int i = 0; i < 3; ++i) {
        std::string s;
        for (int j = 0; j < 3; ++j) {
            // The first nine numbers are the rotation row by row, the last three the translation.
            const int c = m[static_cast<std::size_t>(3 * i + j)];
            if (c == 0) continue;
            // A plus sign is written only between terms: 1 -1 0 gives x-y and -1 1 0 gives -x+y.
            // For other coefficients to_string supplies the minus sign itself.
            if (c == 1) s += s.empty() ? "" : "+";
            else if (c == -1) s += "-";
            else s += (c > 0 && !s.empty() ? "+" : "") + std::to_string(c);
            s += axes[j];
        }
        // The fraction is reduced by the common divisor: 12/24 becomes 1/2 and 16/24 becomes 2/3.
        // Translations are expected from 0 to 23, as the plus sign is fixed.
        const int t = m[static_cast<std::size_t>(9 + i)], g = std::gcd(t, 24);
        if (t != 0) s += "+" + std::to_string(t / g) + "/" + std::to_string(24 / g);
        out += (i ? "," : "") + s;
    }
    return out;
}

// Hall symbol -> number and operator texts, from the rows of tests/data/hall_operators.txt
// (row|number|Hall symbol|crystal class|count|operators as r11..r33 t1 t2 t3, t in 1/24).
const std::map<std::string, Oracle_Group>& oracle() {
    // Filled on the first call and kept for the whole run, so callers can hold iterators into it.
    // If no row could be read it stays empty, and the next call tries again.
    static std::map<std::string, Oracle_Group> m;
    if (m.empty()) {
        for (const auto& row : odx_test::table_rows(std::string(TEST_DATA_DIR) + "/hall_operators.txt", '|')) {
            if (row.size() != 6) continue;
            // Rows whose Hall symbols agree after normalisation share one entry, and their
            // operators are merged in the set.
            Oracle_Group& g = m[norm_hall(row[2])];
            g.number = std::stoi(row[1]);
            for (const auto& op : odx_test::split(row[5], ';')) {
                std::vector<int> v;
                for (const auto& w : odx_test::words(op)) v.push_back(std::stoi(w));
                // Nine rotation entries and three translations make 12; an operator with another
                // count is left out and would show up as a missing text in the comparison.
                if (v.size() == 12) g.ops.insert(triplet(v));
            }
        }
    }
    return m;
}

// Equal texts collapse into one, so a set smaller than Multip reveals duplicate operators.
std::set<std::string> op_set(const Space_Group_Type& g) {
    return std::set<std::string>(g.SymopSymb.begin(), g.SymopSymb.begin() + g.Multip);
}

// Multiplies every ordered pair and looks the product up by its text, 192 x 192 = 36864 products
// for the largest groups.
bool closed(const Space_Group_Type& g) {
    std::set<std::string> s = op_set(g);
    for (int i = 0; i < g.Multip; ++i)
        for (int j = 0; j < g.Multip; ++j) {
            Symmetry_Operator_Type p = Operator_Product(g.SymOp[i], g.SymOp[j]);
            // Without this step 1/2 + 1/2 would give a whole cell shift, whose text is not in the
            // list although the operator is equivalent.
            p.Tr = Reduce_Translation(p.Tr);
            if (!s.count(Operator_To_Text(p))) return false;
        }
    return true;
}

}  // namespace

// An absent file leaves the map empty; this test names that cause directly, where the sweep below
// would report a failed lookup.
TEST(SpaceGroupConstruction, OracleFileIsPresent) { ASSERT_GE(oracle().size(), 530u); }

TEST(SpaceGroupConstruction, EverySettingRowMatchesTheIndependentOperatorSet) {
    Fill_SpaceGroup_Settings_Table();
    ASSERT_EQ(SpaceGroup_Settings_Table.size(), 612u);
    int checked = 0;
    for (std::size_t r = 0; r < SpaceGroup_Settings_Table.size(); ++r) {
        // A copy, not a reference, so the row stays valid whatever the builds in this turn do to
        // the global table.
        const auto row = SpaceGroup_Settings_Table[r];
        SCOPED_TRACE("row " + std::to_string(r + 1) + " " + row.HM + " / " + row.Hall);
        auto it = oracle().find(norm_hall(row.Hall));
        ASSERT_NE(it, oracle().end());
        Space_Group_Type from_hm, from_hall;
        Set_SpaceGroup(row.HM, from_hm);
        ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Message;
        Set_SpaceGroup(row.Hall, from_hall, "HAL");
        ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Message;
        EXPECT_EQ(op_set(from_hm), it->second.ops);
        EXPECT_EQ(op_set(from_hall), it->second.ops);
        EXPECT_EQ(from_hm.Multip, static_cast<int>(from_hm.SymOp.size()));
        EXPECT_EQ(static_cast<int>(op_set(from_hm).size()), from_hm.Multip) << "duplicate operators";
        EXPECT_EQ(from_hm.NumSpg, row.NumSpg);
        EXPECT_EQ(from_hall.NumSpg, row.NumSpg);
        EXPECT_EQ(from_hm.SymOp[0].Rot, Identity_Rotation);
        EXPECT_EQ(from_hm.SymOp[0].Tr, (Vec3{0.0f, 0.0f, 0.0f}));
        // lattice
        std::string lat = row.Hall.substr(row.Hall[0] == '-' ? 1 : 0, 1);
        EXPECT_EQ(from_hm.SPG_lat, lat);
        EXPECT_EQ(from_hm.NumLat, lat == "P" ? 1 : lat == "R" ? 3 : lat == "F" ? 4 : 2);
        // centrosymmetry
        bool centric = false;
        for (int i = 0; i < from_hm.Multip; ++i)
            if (Rotation_Trace(from_hm.SymOp[i].Rot) == -3) centric = true;
        // Centred has three values: 1 without an inversion, 2 with the inversion at the origin, 0
        // with the inversion elsewhere.
        if (!centric) {
            EXPECT_EQ(from_hm.Centred, 1);
        } else if (it->second.ops.count("-x,-y,-z")) {
            EXPECT_EQ(from_hm.Centred, 2);
            // NumOps leaves out inversion and centring partners, so C 2/c has 2 x 2 x 2 = 8
            // operators in all.
            EXPECT_EQ(2 * from_hm.NumOps * from_hm.NumLat, from_hm.Multip);
            // The order of the list is part of the contract: first the NumOps reduced operators,
            // then the inversion, then the partners of the others in the same order.
            EXPECT_EQ(Operator_To_Text(from_hm.SymOp[from_hm.NumOps]), "-x,-y,-z");
            for (int i = 0; i < from_hm.NumOps; ++i) {
                Symmetry_Operator_Type neg;
                for (int a = 0; a < 3; ++a)
                    for (int b = 0; b < 3; ++b) neg.Rot[a][b] = -from_hm.SymOp[i].Rot[a][b];
                for (int a = 0; a < 3; ++a) neg.Tr[a] = -from_hm.SymOp[i].Tr[a];
                // Negating 1/2 gives -1/2, which must return to 1/2 before its text can match the
                // stored one.
                neg.Tr = Reduce_Translation(neg.Tr);
                EXPECT_EQ(from_hm.SymopSymb[from_hm.NumOps + i], Operator_To_Text(neg));
            }
        } else {
            EXPECT_EQ(from_hm.Centred, 0);
            // No factor 2 here: with the inversion away from the origin its partners are counted
            // in NumOps.
            EXPECT_EQ(from_hm.NumOps * from_hm.NumLat, from_hm.Multip);
            // the centre is a fixed point of the inversion operator
            const auto& inv = from_hm.SymOp[from_hm.NumOps / 2];
            EXPECT_EQ(Rotation_Trace(inv.Rot), -3);
            Vec3 c = from_hm.Centre_coord;
            Vec3 img = Apply_Symmetry_Operator(inv, c);
            // The centre need be fixed only up to a lattice vector. An inversion with translation
            // (1/2,1/2,1/2) maps (1/4,1/4,1/4) onto itself, and d is zero.
            Vec3 d{img[0] - c[0], img[1] - c[1], img[2] - c[2]};
            EXPECT_TRUE(Is_Lattice_Vector(d, from_hm.SPG_lat));
        }
        EXPECT_TRUE(closed(from_hm));
        ++checked;
    }
    EXPECT_EQ(checked, 612);
}

TEST(SpaceGroupConstruction, NumberGivesTheFirstRowOfThatNumber) {
    Fill_SpaceGroup_Settings_Table();
    std::set<int> seen;
    for (std::size_t r = 0; r < SpaceGroup_Settings_Table.size(); ++r) {
        const auto row = SpaceGroup_Settings_Table[r];
        // insert reports false for a number already met, so only the first row of each number is
        // tested.
        if (!seen.insert(row.NumSpg).second) continue;
        Space_Group_Type by_number, by_hm;
        Set_SpaceGroup(std::to_string(row.NumSpg), by_number);
        ASSERT_FALSE(Symmetry_Error_Flag) << row.NumSpg;
        Set_SpaceGroup(row.HM, by_hm);
        EXPECT_EQ(op_set(by_number), op_set(by_hm)) << row.NumSpg;
        // The Hall symbol tells which row was chosen, a stricter check than the operators alone.
        EXPECT_EQ(by_number.Hall, row.Hall);
    }
    // There are 230 space-group types, so the table must have at least one row for each.
    EXPECT_EQ(seen.size(), 230u);
}

// A symbol with its setting code names the row of that code, also when the table
// carries the bare symbol for it (hexagonal axes, origin choice 2).
TEST(SetSpaceGroupSettingCodes, SymbolWithItsCodeNamesThatRow) {
    struct Case { const char* text; int number; const char* hall; };
    const Case cases[] = {
        {"R -3 m:H", 166, "-R 3 2\""},   {"R -3 m :h", 166, "-R 3 2\""}, {"F d -3 m:2", 227, "-F 4vw 2vw 3"},
        {"F d -3 m :2", 227, "-F 4vw 2vw 3"}, {"P 4/n m m:2", 129, "-P 4a 2a"}, {"R 3:H", 146, "R 3"},
    };
    for (const Case& c : cases) {
        Space_Group_Type g;
        Set_SpaceGroup(c.text, g);
        EXPECT_FALSE(Symmetry_Error_Flag) << c.text << ": " << Symmetry_Error_Message;
        EXPECT_EQ(g.NumSpg, c.number) << c.text;
        EXPECT_EQ(g.Hall, c.hall) << c.text;
        // The flag is global; clearing it keeps one failing case from marking the next.
        Symmetry_Error_Flag = false;
    }
    Space_Group_Type g;
    // An unknown code must be an error; falling back to the row of the bare symbol R -3 m would
    // hide a typing mistake.
    Set_SpaceGroup("R -3 m:Q", g);
    EXPECT_TRUE(Symmetry_Error_Flag);
    Symmetry_Error_Flag = false;
}
