// Groups built on several threads at once, each setting many times and in
// different orders, equal the records built on one thread: operators, symbols,
// texts and orbits; also for a settings table that is not where its fill wrote
// it (its own index and shared data on every thread).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spacegroup_tables.h"

using namespace odx;

namespace {

std::string summary(const Space_Group_Type& g) {
    std::ostringstream o;
    o << g.NumSpg << '|' << g.SPG_Symb << '|' << g.Hall << '|' << g.CrystalSys << '|' << g.Laue << '|' << g.PG << '|'
      << g.Info << '|' << g.SG_setting << '|' << g.SPG_latsy << '|' << g.Bravais << '|' << g.Centre << '|' << g.NumOps
      << '|' << g.Multip << '|' << g.Num_gen << '\n';
    for (const auto& op : g.SymOp) o << Operator_To_Text(op) << ';';
    o << '\n';
    for (const auto& t : g.SymopSymb) o << t << ';';
    o << '\n' << g.Wyckoff.Num_Orbit << ':';
    for (int k = 0; k < g.Wyckoff.Num_Orbit; ++k) {
        const Wyckoff_Position_Type& w = g.Wyckoff.Orbit[static_cast<std::size_t>(k)];
        o << w.Multp << ' ' << w.Str_Orig << ';';
    }
    for (const auto& a : g.R_Asym_Unit) o << a[0] << ' ' << a[1] << ';';
    return o.str();
}

struct Input {
    std::string symbol, mode;
};

// Every setting by symbol and Hall symbol, numbers and a free Hall symbol (the tables
// filled first).
std::vector<Input> inputs() {
    Fill_SpaceGroup_Settings_Table();
    Fill_Wyckoff_Orbit_Table();
    std::vector<Input> in;
    for (const auto& r : SpaceGroup_Settings_Table) {
        in.push_back({r.HM, ""});
        in.push_back({r.Hall, "HAL"});
    }
    for (int n = 1; n <= 230; n += 7) in.push_back({std::to_string(n), ""});
    in.push_back({"P 2yb (0 0 1)", ""});  // a Hall symbol of no row
    return in;
}

// Every input built `rounds` times on each of `threads` threads, thread t
// starting at its own place; false when a record differs from `expected`.
void build_on_threads(const std::vector<Input>& in, const std::vector<std::string>& expected, int threads, int rounds) {
    std::vector<int> mismatches(static_cast<std::size_t>(threads), 0);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            Space_Group_Type g;
            const std::size_t n = in.size();
            for (int round = 0; round < rounds; ++round)
                for (std::size_t i = 0; i < n; ++i) {
                    const std::size_t k = (i * static_cast<std::size_t>(2 * t + 1) + static_cast<std::size_t>(t * 97)) % n;
                    Set_SpaceGroup(in[k].symbol, g, in[k].mode);
                    if (summary(g) != expected[k]) ++mismatches[static_cast<std::size_t>(t)];
                }
        });
    for (auto& p : pool) p.join();
    for (int t = 0; t < threads; ++t) EXPECT_EQ(mismatches[static_cast<std::size_t>(t)], 0) << "thread " << t;
}

// The records of the inputs built one after another on this thread.
std::vector<std::string> one_thread_records(const std::vector<Input>& in) {
    std::vector<std::string> expected;
    for (const auto& i : in) {
        Space_Group_Type g;
        Set_SpaceGroup(i.symbol, g, i.mode);
        expected.push_back(summary(g));
    }
    return expected;
}

}  // namespace

TEST(ConcurrentConstruction, RecordsBuiltOnSeveralThreadsAtOnceEqualThoseOfOneThread) {
    const std::vector<Input> in = inputs();
    const std::vector<std::string> expected = one_thread_records(in);
    build_on_threads(in, expected, 8, 3);
}

TEST(ConcurrentConstruction, ATableElsewhereGivesTheSameRecordsOnEveryThread) {
    const std::vector<Input> in = inputs();
    const std::vector<std::string> expected = one_thread_records(in);
    // the same rows at another address, and the Wyckoff table too
    std::vector<SpaceGroup_Setting_Record> settings = SpaceGroup_Settings_Table;
    std::vector<Wyckoff_Orbit_Record> wyckoff = Wyckoff_Orbit_Table;
    SpaceGroup_Settings_Table.swap(settings);
    Wyckoff_Orbit_Table.swap(wyckoff);
    build_on_threads(in, expected, 8, 2);
    SpaceGroup_Settings_Table.swap(settings);
    Wyckoff_Orbit_Table.swap(wyckoff);
}
