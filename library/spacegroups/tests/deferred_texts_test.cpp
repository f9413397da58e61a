// Operator texts and Wyckoff orbits of tabulated settings are written when a
// record is first read: they must be those of the record as built, whatever
// happens to the record, its copies or the tables in between.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <thread>
#include <vector>

#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spacegroup_tables.h"

using namespace odx;

namespace {

// Writes the texts afresh from SymOp without touching SymopSymb, which makes them an independent
// reference and leaves the deferred texts unread.
std::vector<std::string> texts_of_operators(const Space_Group_Type& g) {
    std::vector<std::string> out;
    for (const auto& op : g.SymOp) out.push_back(Operator_To_Text(op));
    return out;
}

// The orbits built now from the record's symbol as the table spells it
// (upper case, as it stood when the record was built).
Space_Group_Type with_orbits_built_now(const Space_Group_Type& g) {
    // Works on a copy, so the caller's record keeps its symbol and its own orbits.
    Space_Group_Type eager = g;
    // For example "P 1 21/c 1" becomes "P 1 21/C 1". The cast to unsigned char is needed because
    // toupper is undefined for negative char values.
    for (char& c : eager.SPG_Symb) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Set_Wyckoff_Orbits(eager);
    return eager;
}

// Reads just the first Num_Orbit slots; the slots beyond them hold no orbit of the group.
std::vector<std::vector<std::string>> orbits_of(const Space_Group_Type& g) {
    std::vector<std::vector<std::string>> out;
    for (int k = 0; k < g.Wyckoff.Num_Orbit; ++k) out.push_back(g.Wyckoff.Orbit[static_cast<std::size_t>(k)].Str_Orbit);
    return out;
}

}  // namespace

TEST(DeferredTexts, EveryTabulatedSettingReadsTheTextsAndOrbitsOfItsOperators) {
    Fill_SpaceGroup_Settings_Table();
    for (const auto& row : SpaceGroup_Settings_Table) {
        Space_Group_Type g;
        Set_SpaceGroup(row.HM, g);
        ASSERT_FALSE(Symmetry_Error_Flag) << row.HM;
        // The left side is the first read of the deferred texts, the right side is computed from
        // the operators at this moment.
        EXPECT_EQ(g.SymopSymb, texts_of_operators(g)) << row.HM;
        // the orbits written now from the operators equal those read on demand
        const Space_Group_Type eager = with_orbits_built_now(g);
        // The const reference selects reading access, so the orbits compared are those written on
        // demand and not a copy opened for writing.
        const Space_Group_Type& view = g;
        // Must stop the test on failure, because the loop indexes both records up to this one
        // count.
        ASSERT_EQ(view.Wyckoff.Num_Orbit, eager.Wyckoff.Num_Orbit) << row.HM;
        for (int k = 0; k < eager.Wyckoff.Num_Orbit; ++k) {
            const auto& a = view.Wyckoff.Orbit[static_cast<std::size_t>(k)];
            const auto& b = eager.Wyckoff.Orbit[static_cast<std::size_t>(k)];
            EXPECT_EQ(a.Str_Orbit, b.Str_Orbit) << row.HM << " " << k;
            EXPECT_EQ(a.Multp, b.Multp) << row.HM << " " << k;
            EXPECT_EQ(a.Site, b.Site) << row.HM << " " << k;
        }
    }
}

// The expected texts come from SymOp before the edit, while SymopSymb is read for the first time
// after it. Texts derived from the live operators would fail here.
TEST(DeferredTexts, ChangedOperatorsKeepTheTextsOfTheGroupAsBuilt) {
    Space_Group_Type g;
    Set_SpaceGroup("P 1 21/c 1", g);
    const std::vector<std::string> built = texts_of_operators(g);
    g.SymOp[1].Tr = Vec3{0.25f, 0.0f, 0.0f};  // a caller edits an operator before any text is read
    EXPECT_EQ(g.SymopSymb, built);
    // Operator 1 now carries the translation (1/4,0,0), yet its text still shows the (0,1/2,1/2)
    // it was built with.
    EXPECT_EQ(g.SymopSymb[1], "-x,y+1/2,-z+1/2");
}

// The copy is taken while neither record has been read, and the first access is a write to the
// copy. The original must still give its own texts and orbits afterwards.
TEST(DeferredTexts, CopiesShareNothingOnceOneIsWritten) {
    Space_Group_Type a;
    Set_SpaceGroup("F m -3 m", a);
    Space_Group_Type b = a;
    b.SymopSymb[0] = "changed";
    b.Wyckoff.Orbit[0].Str_Orig = "changed";
    b.Wyckoff.Num_Orbit = 1;
    EXPECT_EQ(a.SymopSymb[0], "x,y,z");
    // Reads through const so that looking at the original does not itself count as writing to it.
    EXPECT_EQ(static_cast<const Space_Group_Type&>(a).Wyckoff.Orbit[0].Str_Orig, "0,0,0");
    EXPECT_EQ(a.Wyckoff.Num_Orbit, 11);
    EXPECT_EQ(b.SymopSymb[0], "changed");
    // Writing one element must first bring in all the others: the copy has the full number of
    // texts, and its untouched orbit 1 agrees with the original.
    EXPECT_EQ(b.SymopSymb.size(), a.SymopSymb.size());
    EXPECT_EQ(b.Wyckoff.Orbit[1].Str_Orig, a.Wyckoff.Orbit[1].Str_Orig);
    // a new construction into a written record replaces what was written
    Set_SpaceGroup("P -1", b);
    EXPECT_EQ(b.SymopSymb, (std::vector<std::string>{"x,y,z", "-x,-y,-z"}));
    // The count of 1 written above gives way to the 8 orbits of the new group.
    EXPECT_EQ(b.Wyckoff.Num_Orbit, 8);
    EXPECT_EQ(b.Wyckoff.Orbit[0].Str_Orig, "0,0,0");
}

// Both tables are emptied between the construction and the first read, so the record must hold or
// keep alive whatever its texts and orbits are made from.
TEST(DeferredTexts, RecordsOutliveARefillOfTheTables) {
    Space_Group_Type g;
    Set_SpaceGroup("I 41/a m d", g);
    const std::vector<std::string> expected = texts_of_operators(g);
    Remove_SpaceGroup_Settings_Table();
    Remove_Wyckoff_Orbit_Table();
    EXPECT_EQ(g.SymopSymb, expected);
    EXPECT_EQ(g.Wyckoff.Num_Orbit, 8);
    Fill_SpaceGroup_Settings_Table();
    Fill_Wyckoff_Orbit_Table();
    Space_Group_Type h;
    Set_SpaceGroup("I 41/a m d", h);
    EXPECT_EQ(h.SymopSymb, expected);
    // One side was built from the refilled tables, the other from those since removed.
    EXPECT_EQ(orbits_of(h), orbits_of(g));
}

TEST(DeferredTexts, ReadingLeavesTheErrorStateAlone) {
    Space_Group_Type g;
    Set_SpaceGroup("P 63/m m c", g);
    // Raised after the construction and before the first read, so a read that resets or replaces
    // the error would be noticed.
    Set_Symmetry_Error(" an earlier failure");
    EXPECT_EQ(g.SymopSymb.size(), 24u);
    EXPECT_GT(g.Wyckoff.Num_Orbit, 0);
    EXPECT_TRUE(Symmetry_Error_Flag);
    EXPECT_EQ(Symmetry_Error_Message, " an earlier failure");
    // The error state outlives the test, so it is cleared for whatever runs next.
    Reset_Symmetry_Error();
}

TEST(DeferredTexts, RecordsReadOnSeveralThreadsAtOnceAgree) {
    // fresh settings, never read before in this process: the first reads meet
    std::vector<Space_Group_Type> groups(6);
    // Thread t reads record t % 6, so four threads meet on each one: threads 1, 7, 13 and 19 all
    // read "I 2 2 2".
    const char* symbols[] = {"P 41 21 2", "I 2 2 2", "P 62 2 2", "F d d 2", "P 4/n b m:2", "R 3 2:H"};
    for (int i = 0; i < 6; ++i) Set_SpaceGroup(symbols[i], groups[static_cast<std::size_t>(i)]);
    // Sized before the threads start. Each thread writes only its own element, so no lock is
    // needed and nothing is reallocated meanwhile.
    std::vector<std::vector<std::string>> texts(24);
    std::vector<int> orbits(24);
    std::vector<std::thread> readers;
    for (int t = 0; t < 24; ++t)
        readers.emplace_back([&, t] {
            // Const access again: the threads share the record and may only read it.
            const Space_Group_Type& g = groups[static_cast<std::size_t>(t % 6)];
            texts[static_cast<std::size_t>(t)] = g.SymopSymb;
            orbits[static_cast<std::size_t>(t)] = g.Wyckoff.Num_Orbit;
        });
    // All readers must have finished before their results are compared on this thread.
    for (auto& r : readers) r.join();
    for (int t = 0; t < 24; ++t) {
        const Space_Group_Type& g = groups[static_cast<std::size_t>(t % 6)];
        EXPECT_EQ(texts[static_cast<std::size_t>(t)], texts_of_operators(g)) << symbols[t % 6];
        const Space_Group_Type eager = with_orbits_built_now(g);
        EXPECT_EQ(orbits[static_cast<std::size_t>(t)], eager.Wyckoff.Num_Orbit) << symbols[t % 6];
    }
}

// Both deferred parts are changed by hand before the reset, so Init_SpaceGroup has to drop written
// data as well as data still pending.
TEST(DeferredTexts, ResetRecordEqualsAFreshOne) {
    Space_Group_Type g;
    Set_SpaceGroup("F m -3 m", g);
    g.Wyckoff.Orbit[2].Str_Orig = "written";  // the orbits now held by the record itself
    g.SymopSymb.push_back("extra");
    Init_SpaceGroup(g);
    const Space_Group_Type fresh{};
    EXPECT_EQ(g.NumSpg, fresh.NumSpg);
    // Each pair points to the same field of the two records, so the texts are compared without
    // copying them.
    for (const auto& [a, b] : {std::pair{&g.SPG_Symb, &fresh.SPG_Symb}, {&g.Hall, &fresh.Hall}, {&g.gHall, &fresh.gHall},
                               {&g.CrystalSys, &fresh.CrystalSys}, {&g.Laue, &fresh.Laue}, {&g.PG, &fresh.PG},
                               {&g.Info, &fresh.Info}, {&g.SG_setting, &fresh.SG_setting}, {&g.SPG_lat, &fresh.SPG_lat},
                               {&g.SPG_latsy, &fresh.SPG_latsy}, {&g.Bravais, &fresh.Bravais}, {&g.Centre, &fresh.Centre}})
        EXPECT_EQ(*a, *b);
    EXPECT_EQ(g.Hexa, fresh.Hexa);
    EXPECT_EQ(g.NumLat, fresh.NumLat);
    EXPECT_TRUE(g.Latt_trans.empty());
    EXPECT_EQ(g.Centred, fresh.Centred);
    EXPECT_EQ(g.Centre_coord, fresh.Centre_coord);
    EXPECT_EQ(g.NumOps, 0);
    EXPECT_EQ(g.Multip, 0);
    EXPECT_EQ(g.Num_gen, 0);
    EXPECT_TRUE(g.SymOp.empty());
    EXPECT_TRUE(g.SymopSymb.empty());
    EXPECT_EQ(g.Wyckoff.Num_Orbit, 0);
    // Goes through all slots and not just the first Num_Orbit, which is 0 here; otherwise the text
    // written to slot 2 could survive unseen.
    for (std::size_t k = 0; k < Wyckoff_Orbit_Slots::size(); ++k) {
        const Space_Group_Type& view = g;
        EXPECT_TRUE(view.Wyckoff.Orbit[k].Str_Orig.empty());
        EXPECT_TRUE(view.Wyckoff.Orbit[k].Str_Orbit.empty());
        EXPECT_EQ(view.Wyckoff.Orbit[k].Multp, 0);
    }
    EXPECT_EQ(g.R_Asym_Unit, fresh.R_Asym_Unit);
}
