// Every field of the records that Set_SpaceGroup builds (operators in their
// order, texts, centring, Wyckoff orbits, symbols), for every setting of the
// table by symbol, Hall symbol and number and for generator, operator-list and
// free Hall-symbol inputs, against the fingerprints of the records as the
// construction wrote them before its exact closure and deferred texts
// (tests/data/construction_fingerprints.txt). ODX_WRITE_FINGERPRINTS=<file>
// writes the current ones instead.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "space_group_dump.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spacegroup_tables.h"

using namespace odx;
using odx::sgtest::dump;

namespace {

// Xors each byte into the hash and then multiplies, with unsigned 64-bit wraparound, so the order
// of the bytes counts. The result goes out as 16 hex digits padded with zeros. Changing a
// constant, the order of the two steps or the padding makes every stored fingerprint mismatch.
std::string fingerprint(const std::string& text) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    char b[24];
    std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(h));
    return b;
}

// The name is the key in the fingerprint file, so it must be unique and free of tabs. The text is
// kept whole so that a mismatch can print it.
struct Case {
    std::string name;
    std::string text;
};

// One construction: symbol, mode, generators.
std::string build(const std::string& symbol, const std::string& mode, const std::vector<std::string>& gens = {}) {
    Space_Group_Type g;
    // An empty list takes the overload without generators; otherwise the count passed is the
    // length of the list.
    if (gens.empty()) Set_SpaceGroup(symbol, g, mode);
    else Set_SpaceGroup(symbol, g, gens, static_cast<int>(gens.size()), mode);
    const Space_Group_Type& view = g;
    // The error state joins the text, so an input that fails also has a fingerprint, and a changed
    // message shows up as a difference.
    return dump(view) + (Symmetry_Error_Flag ? "error " + Symmetry_Error_Message : "ok");
}

std::vector<Case> cases() {
    Fill_SpaceGroup_Settings_Table();
    std::vector<Case> out;
    for (std::size_t r = 0; r < SpaceGroup_Settings_Table.size(); ++r) {
        const auto& row = SpaceGroup_Settings_Table[r];
        // Names count rows from 1: row 0 gives "hm 1" and "hall 1". A row inserted into the table
        // shifts the names of all rows after it.
        const std::string n = std::to_string(r + 1);
        out.push_back({"hm " + n, build(row.HM, "")});
        out.push_back({"hall " + n, build(row.Hall, "HAL")});
    }
    for (int n = 1; n <= 230; ++n) {
        out.push_back({"number " + std::to_string(n), build(std::to_string(n), "")});
        out.push_back({"itc " + std::to_string(n), build(std::to_string(n), "ITC")});
    }
    // The first two lists hold the same three generators in different orders, so both resulting
    // operator orders are recorded.
    const std::vector<std::pair<std::string, std::vector<std::string>>> generated = {
        {"GEN", {"-x,-y,-z", "x+1/2,y+1/2,z", "-x,y,-z+1/2"}},
        {"GEN", {"x+1/2,y+1/2,z", "-x,y,-z+1/2", "-x,-y,-z"}},
        {"GEN", {"-y,x-y,z", "x+2/3,y+1/3,z+1/3", "-x,-y,-z"}},
        {"GEN", {"-x+1/2,-y,z+1/2", "-x,y+1/2,-z+1/2", "-x,-y,-z"}},
        {"GEN", {"z,x,y", "-x,-y,z", "x+1/2,y+1/2,z", "-x+1/4,-y+1/4,-z+1/4"}},
        {"GEN", {"x+1/3,y+1/3,z+2/3", "-y,x-y,z"}},               // centring of no letter
        {"GEN", {"x+0.1,y,z", "-x,-y,-z"}},                        // translation off the grid
        {"GEN", {"-x+0.37,-y,z", "x,y+0.5,z"}},
        {"GEN", {"-y,x,z", "-x,-y,-z+0.125"}},
        {"FIX", {"x,y,z", "-x,-y,-z", "-x,y+1/2,-z+1/2", "x,-y+1/2,z+1/2"}},
        {"FIX", {"x,y,z", "-x,-y,z+1/2"}},
    };
    int k = 0;
    // The counter steps before use, giving "gen 1" to "gen 11" by position. Add new lists at the
    // end, or the names of the later ones move.
    for (const auto& [mode, gens] : generated) out.push_back({"gen " + std::to_string(++k), build("my label", mode, gens)});
    const std::vector<std::string> halls = {"P 2yb (0 0 1)", "-P 4 2 3 (1 1 1)", "S 3", "T 3", "-R 3 2\"",
                                            "P 61 2 (0 0 -1)", "F 4d 2 3 -1d", "p 2c -2ac", "-I 4bd 2c 3",
                                            "P 3* (1 2 3)", "P 4 2 3 (5 7 11)", "P 1"};
    // Each symbol is built with the mode left empty and with "HAL", under two names, as the two
    // paths may end differently.
    for (const auto& h : halls) {
        out.push_back({"free hall " + h, build(h, "")});
        out.push_back({"free HAL " + h, build(h, "HAL")});
    }
    // These differ from one another in case, blanks, setting suffix and short or full form.
    const std::vector<std::string> spellings = {"P 1 21/c 1", "p 21/c", "R -3 m:H", "F d -3 m :2", "m - 3 m",
                                                "Fm-3m", "I 41/a m d", "P 63/m m c", "-P 2ybc", "C 1 2/c 1"};
    for (const auto& s : spellings) out.push_back({"spelling " + s, build(s, "")});
    return out;
}

}  // namespace

TEST(ConstructionSnapshot, RecordsEqualThoseOfTheRealValuedConstruction) {
    const std::vector<Case> all = cases();
    // With the variable set, the current fingerprints overwrite the named file and the skip leaves
    // the test before any comparison.
    if (const char* path = std::getenv("ODX_WRITE_FINGERPRINTS")) {
        std::ofstream f(path);
        for (const auto& c : all) f << c.name << '\t' << fingerprint(c.text) << '\n';
        GTEST_SKIP() << "fingerprints written to " << path;
    }
    std::ifstream f(std::string(TEST_DATA_DIR) + "/construction_fingerprints.txt");
    ASSERT_TRUE(f.good());
    std::map<std::string, std::string> expected;
    std::string line;
    // Splits at the first tab. Lines without a tab are ignored, and a repeated name keeps its last
    // value.
    while (std::getline(f, line)) {
        const auto tab = line.find('\t');
        if (tab != std::string::npos) expected[line.substr(0, tab)] = line.substr(tab + 1);
    }
    // Equal sizes together with the lookup below show that the file has no entry left over and no
    // case is unrecorded.
    ASSERT_EQ(expected.size(), all.size());
    for (const auto& c : all) {
        auto it = expected.find(c.name);
        ASSERT_NE(it, expected.end()) << c.name;
        EXPECT_EQ(fingerprint(c.text), it->second) << c.name << "\n" << c.text;
    }
}
