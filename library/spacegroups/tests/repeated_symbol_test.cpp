// A setting asked for again and again by the same text into the same record:
// every build equals a fresh one, whatever the caller changed in the record,
// in the settings table or in the tolerance between builds.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "math/math_state.h"
#include "space_group_dump.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spacegroup_tables.h"

using namespace odx;

namespace {

// Every field of the record and the error state after the build.
std::string dump(const Space_Group_Type& g) {
    // The error state lies outside the record, so it is appended; otherwise a build that reported
    // an error could pass for a good one with the same fields.
    return odx::sgtest::dump(g) + '\n' + std::to_string(Symmetry_Error_Flag) + Symmetry_Error_Message;
}

// The record is new in each call, so nothing left in it by an earlier build can help or spoil the
// result. Tables, tolerance and error state are global and therefore shared with the builds under
// test.
std::string fresh(const std::string& symbol) {
    Space_Group_Type g;
    Set_SpaceGroup(symbol, g);
    return dump(g);
}

// The comparison is exact, including case: the table spells P 1 21/C 1 where the tests ask for P 1
// 21/c 1. A symbol that is not found gives the table size, which callers must check before using
// it as an index.
std::size_t row_of_symbol(const std::string& hm) {
    for (std::size_t r = 0; r < SpaceGroup_Settings_Table.size(); ++r)
        if (SpaceGroup_Settings_Table[r].HM == hm) return r;
    return SpaceGroup_Settings_Table.size();
}

// Builds `symbol` into `g` often enough that it is a repeated build.
void build_repeatedly(const std::string& symbol, Space_Group_Type& g) {
    // The same text goes into the same object three times, so at least the last two builds find
    // their own result already in place.
    for (int k = 0; k < 3; ++k) Set_SpaceGroup(symbol, g);
}

}  // namespace

// Each change spoils one part of a finished record, then a single build must restore the complete
// dump. A build that took the record for unchanged after looking at some fields only would leave
// the damage standing.
TEST(RepeatedSymbol, AnyFieldChangedBetweenBuildsIsWrittenBack) {
    Fill_SpaceGroup_Settings_Table();
    Fill_Wyckoff_Orbit_Table();
    using Change = std::function<void(Space_Group_Type&)>;
    // The names appear in failure messages. Some changes are made hard to notice: one character at
    // unchanged length, or -0.0f, which compares equal to 0.0f. The lambdas index entries such as
    // SymOp[1] and Wyckoff.Orbit[0] without a check, so a symbol with one operator, like P 1,
    // cannot join the list of symbols below.
    const std::vector<std::pair<const char*, Change>> changes = {
        {"number", [](Space_Group_Type& g) { g.NumSpg = 3; }},
        {"symbol", [](Space_Group_Type& g) { g.SPG_Symb = "P 2/c"; }},
        {"symbol same length", [](Space_Group_Type& g) { g.SPG_Symb[2] = 'X'; }},
        {"hall", [](Space_Group_Type& g) { g.Hall = "-P 2y"; }},
        {"general hall", [](Space_Group_Type& g) { g.gHall.clear(); }},
        {"system", [](Space_Group_Type& g) { g.CrystalSys = "Triclinic"; }},
        {"laue", [](Space_Group_Type& g) { g.Laue = "mmm"; }},
        {"point group", [](Space_Group_Type& g) { g.PG = "2/n"; }},
        {"setting code", [](Space_Group_Type& g) { g.Info = "c1"; }},
        {"setting text", [](Space_Group_Type& g) { g.SG_setting[0] = 'X'; }},
        {"hexagonal", [](Space_Group_Type& g) { g.Hexa = !g.Hexa; }},
        {"lattice letter", [](Space_Group_Type& g) { g.SPG_lat = "C"; }},
        {"lattice symbol", [](Space_Group_Type& g) { g.SPG_latsy = "mC"; }},
        {"centring count", [](Space_Group_Type& g) { g.NumLat = 2; }},
        {"centring vectors", [](Space_Group_Type& g) { g.Latt_trans.push_back({0.5f, 0.5f, 0.0f}); }},
        {"centring vector", [](Space_Group_Type& g) { g.Latt_trans[0][2] = 0.5f; }},
        {"centring text", [](Space_Group_Type& g) { g.Bravais = "C-centred"; }},
        {"centre text", [](Space_Group_Type& g) { g.Centre = "Acentric"; }},
        {"centre code", [](Space_Group_Type& g) { g.Centred = 1; }},
        {"centre", [](Space_Group_Type& g) { g.Centre_coord = {0.25f, 0.0f, 0.0f}; }},
        {"reduced count", [](Space_Group_Type& g) { g.NumOps = 4; }},
        {"multiplicity", [](Space_Group_Type& g) { g.Multip = 2; }},
        {"generators", [](Space_Group_Type& g) { g.Num_gen = 0; }},
        {"operator", [](Space_Group_Type& g) { g.SymOp[1].Tr[1] = 0.25f; }},
        {"operator sign of zero", [](Space_Group_Type& g) { g.SymOp[0].Tr[0] = -0.0f; }},
        {"operators", [](Space_Group_Type& g) { g.SymOp.pop_back(); }},
        {"operator texts", [](Space_Group_Type& g) { g.SymopSymb.edit().assign(1, "changed"); }},
        {"orbit count", [](Space_Group_Type& g) { g.Wyckoff.Num_Orbit = 1; }},
        {"orbit", [](Space_Group_Type& g) { g.Wyckoff.Orbit[0].Str_Orig = "changed"; }},
        {"asymmetric unit", [](Space_Group_Type& g) { g.R_Asym_Unit[2][1] = 0.125f; }},
    };
    // A primitive monoclinic group, a face-centred cubic one with 192 operators and a rhombohedral
    // one on hexagonal axes named by its setting code, so that lattice, size and spelling all
    // differ.
    for (const std::string symbol : {"P 1 21/c 1", "F m -3 m", "R -3 m:H"}) {
        const std::string expected = fresh(symbol);
        // Declared outside the loop over the changes, so every change meets a record that has
        // already been spoilt and restored before.
        Space_Group_Type g;
        for (const auto& [name, change] : changes) {
            build_repeatedly(symbol, g);
            // Stops the test if the record is not whole before the change; a later mismatch can
            // then be blamed on the named field.
            ASSERT_EQ(dump(g), expected) << symbol;
            change(g);
            // One build only: the damage must be gone at once, not after a further repetition.
            Set_SpaceGroup(symbol, g);
            EXPECT_EQ(dump(g), expected) << symbol << ": " << name;
        }
    }
}

TEST(RepeatedSymbol, AnotherRecordOrAnotherSpellingGetsItsOwnBuild) {
    Fill_SpaceGroup_Settings_Table();
    Space_Group_Type a, b;
    build_repeatedly("P 1 21/c 1", a);
    // The symbol is the one just built, but b has never been filled, so recognising the text alone
    // is not enough.
    Set_SpaceGroup("P 1 21/c 1", b);
    EXPECT_EQ(dump(b), dump(a));
    // the same row by another spelling, and a symbol of another row after it
    Set_SpaceGroup("p 1 21/c 1", a);
    // The expected dump is built from the same spelling, so the comparison holds even for a field
    // that might depend on how the symbol was typed.
    EXPECT_EQ(dump(a), fresh("p 1 21/c 1"));
    Set_SpaceGroup("P 1 21/c 1", a);
    // Follows directly on a build of another symbol into the same record, so a leftover of P 1
    // 21/c 1 would show in the dump.
    Set_SpaceGroup("C 1 2/c 1", a);
    EXPECT_EQ(dump(a), fresh("C 1 2/c 1"));
}

TEST(RepeatedSymbol, ChangedRowOrToleranceGivesTheBuildOfTheStateNow) {
    Fill_SpaceGroup_Settings_Table();
    Fill_Wyckoff_Orbit_Table();
    const std::string symbol = "P 1 21/c 1";
    const std::size_t r = row_of_symbol("P 1 21/C 1");
    ASSERT_LT(r, SpaceGroup_Settings_Table.size());
    // Taken with untouched tables; it is the reference before each step and once more after the
    // tables have been removed and refilled.
    const std::string before = fresh(symbol);
    Space_Group_Type g;

    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // Each step alters one piece of global state that a build may depend on: a field of the table
    // row, the tolerance, or the place in memory of a table. The lambdas hold r by reference and
    // use it as an unchecked index, so the row must have been found first.
    const std::vector<Step> steps = {
        {"box", [&] { SpaceGroup_Settings_Table[r].Asu = {0, 0, 0, 12, 12, 12}; }},
        {"code", [&] { SpaceGroup_Settings_Table[r].Info = "b2"; }},
        {"hall", [&] { SpaceGroup_Settings_Table[r].Hall = "-P 2yn"; }},
        {"number", [&] { SpaceGroup_Settings_Table[r].NumSpg = 13; }},
        {"classes", [&] { SpaceGroup_Settings_Table[r].Pg = 3; }},
        {"symbol", [&] { SpaceGroup_Settings_Table[r].HM = "P 1 21/N 1"; }},
        {"tolerance", [&] { Set_Epsilon_Math(0.1f); }},
        {"refill elsewhere", [&] {
             std::vector<SpaceGroup_Setting_Record> copy = SpaceGroup_Settings_Table;
             // Swapping in an equal copy keeps the contents but moves the rows to other storage.
             // The old storage is released when copy goes out of scope, so a pointer kept to an
             // old row would dangle.
             SpaceGroup_Settings_Table.swap(copy);
         }},
        {"wyckoff refill elsewhere", [&] {
             // The orbit table gets the same treatment: equal contents at a new address must still
             // give the same orbits.
             std::vector<Wyckoff_Orbit_Record> copy = Wyckoff_Orbit_Table;
             Wyckoff_Orbit_Table.swap(copy);
         }},
    };
    for (const auto& s : steps) {
        // Restoring both tables and the tolerance keeps the steps independent. Without it the step
        // that renames the row would leave the later ones without their symbol.
        Fill_SpaceGroup_Settings_Table();
        Fill_Wyckoff_Orbit_Table();
        Set_Epsilon_Math(Math_Epsilon_Default);
        build_repeatedly(symbol, g);
        ASSERT_EQ(dump(g), before) << s.name;
        s.change();
        Set_SpaceGroup(symbol, g);
        // The expected value is a fresh build under the changed state and not a constant, so the
        // comparison also serves where a change makes the symbol unknown.
        EXPECT_EQ(dump(g), fresh(symbol)) << s.name;
        // The first build after the change may itself become the basis for repetition, so a second
        // one must agree as well.
        Set_SpaceGroup(symbol, g);
        EXPECT_EQ(dump(g), fresh(symbol)) << s.name << ", again";
    }
    // The tolerance is global; setting it here keeps the final check, and tests run later in the
    // process, independent of which step comes last.
    Set_Epsilon_Math(Math_Epsilon_Default);
    Remove_SpaceGroup_Settings_Table();
    Remove_Wyckoff_Orbit_Table();
    Fill_SpaceGroup_Settings_Table();
    Fill_Wyckoff_Orbit_Table();
    build_repeatedly(symbol, g);
    EXPECT_EQ(dump(g), before);
}

TEST(RepeatedSymbol, ThreadsRepeatingTheirOwnSymbolsAgreeWithOneThread) {
    // Filling the tables and computing the expected dumps before the first thread starts leaves
    // the workers with nothing but repeated builds.
    Fill_SpaceGroup_Settings_Table();
    Fill_Wyckoff_Orbit_Table();
    const std::vector<std::string> symbols = {"P 1", "P -1", "P 1 21/c 1", "F m -3 m", "I 41/a m d", "P 63/m m c"};
    std::vector<std::string> expected;
    for (const auto& s : symbols) expected.push_back(fresh(s));
    // Sized in advance for 4 threads times 6 symbols, 24 slots. Each slot has one writer and the
    // vector does not grow meanwhile, so no lock is needed.
    std::vector<std::string> got(symbols.size() * 4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (std::size_t k = 0; k < symbols.size(); ++k) {
                // Thread t starts at symbol t and wraps round, so the threads begin with different
                // symbols and yet each covers all six.
                const std::string& s = symbols[(k + t) % symbols.size()];
                Space_Group_Type g;
                for (int n = 0; n < 50; ++n) Set_SpaceGroup(s, g);
                // The slot follows the symbol, not the loop count: for t = 1 and k = 5 the symbol
                // index is 6 % 6 = 0 and the slot is 6, the first of that thread.
                got[t * symbols.size() + (k + t) % symbols.size()] = dump(g);
            }
        });
    // The results may be read only after every thread has been joined.
    for (auto& th : threads) th.join();
    for (std::size_t t = 0; t < 4; ++t)
        for (std::size_t k = 0; k < symbols.size(); ++k) EXPECT_EQ(got[t * symbols.size() + k], expected[k]) << symbols[k];
}
