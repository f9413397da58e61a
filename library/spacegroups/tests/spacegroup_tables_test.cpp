// Content, lookups and life cycle of the compiled-in space-group tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "spacegroups/spacegroup_tables.h"
#include "spacegroups/symmetry_operators.h"

namespace odx {
namespace {

// Counts from 1. Each call fills the table again, so it works after a removal and undoes changes
// another test left in a row. Row 0 would wrap to a huge index, which at() turns into an
// exception. The reference stays usable because a refill reuses the storage, as
// FillAllocatesOnceAndRemoveReleases checks.
const SpaceGroup_Setting_Record& setting_row(int n) {
    Fill_SpaceGroup_Settings_Table();
    return SpaceGroup_Settings_Table.at(static_cast<std::size_t>(n - 1));
}

// Changes a to z and leaves digits, signs and blanks alone, whatever the locale.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// First row (1-based) whose field matches, as the table's readers search.
int first_row_by_hm(const std::string& hm) {
    Fill_SpaceGroup_Settings_Table();
    // The stored symbol is compared as it is, which relies on the table holding upper case; the
    // wanted one is raised and cut to 12 characters. The search stops at the first hit, and 0
    // stands for no row.
    for (std::size_t i = 0; i < SpaceGroup_Settings_Table.size(); ++i)
        if (SpaceGroup_Settings_Table[i].HM == upper(hm).substr(0, 12)) return static_cast<int>(i) + 1;
    return 0;
}

// Both sides are raised here because stored Hall symbols contain lower-case letters, such as P 2y.
// The cut is at 16 characters, just enough for P 32 2c (0 0 -1), which is checked below.
int first_row_by_hall(const std::string& hall) {
    Fill_SpaceGroup_Settings_Table();
    for (std::size_t i = 0; i < SpaceGroup_Settings_Table.size(); ++i)
        if (upper(SpaceGroup_Settings_Table[i].Hall) == upper(hall).substr(0, 16)) return static_cast<int>(i) + 1;
    return 0;
}

int first_row_by_number(int n) {
    Fill_SpaceGroup_Settings_Table();
    for (std::size_t i = 0; i < SpaceGroup_Settings_Table.size(); ++i)
        if (SpaceGroup_Settings_Table[i].NumSpg == n) return static_cast<int>(i) + 1;
    return 0;
}

// ================================================================ generators

struct LookupCase {
    // Passed on verbatim, since leading and trailing blanks and the letter case are part of what
    // is tested.
    std::string symbol;
    bool found;
    std::string expected;  // output after the call; "<unchanged>" keeps the sentinel
};

TEST(GeneratorLookup, NumbersSymbolsAndFailuresGiveTheDocumentedOutput) {
    // The expected texts start with a blank because the lookup returns a row from column 11, right
    // after the colon, and not from the first generator.
    const std::string row14 = " -x,y+1/2,-z+1/2; -x,-y,-z";
    const std::string row12 = " x+1/2,y+1/2,z; -x,y,-z; -x,-y,-z";
    const std::string row19 = " -x+1/2,-y,z+1/2; -x,y+1/2,-z+1/2";
    // Numbers and symbols fail differently. A text read as a number outside 1 to 230 gives the
    // identity, while an unknown symbol leaves the output as it was. A number may be followed by a
    // blank, a comma or a slash, so "12 A", "12,5" and "12/" mean 12; "12A" is taken as a symbol
    // and not found. Leading blanks are accepted before a number but not before a symbol.
    const std::vector<LookupCase> cases = {
        {"14", true, row14},
        {"P 21/c", true, row14},
        {"p 21/C", true, row14},
        {"P 21/C", true, row14},
        {"P21/c", false, "<unchanged>"},
        {"0", false, " x,y,z"},
        {"231", false, " x,y,z"},
        {"-5", false, " x,y,z"},
        {"99999999999", false, " x,y,z"},
        {"", false, "<unchanged>"},
        {"     ", false, "<unchanged>"},
        {"  14", true, row14},
        {"+14", true, row14},
        {"  P 21/c", false, "<unchanged>"},
        {"12 A", true, row12},
        {"12,5", true, row12},
        {"12/", true, row12},
        {"12A", false, "<unchanged>"},
        {"P 21 21 21          ", true, row19},
        {"P 21 21 21X         ", false, "<unchanged>"},
        {"P 21 21 21 X", false, "<unchanged>"},
        // the table's symbol is cut to the given length: the first row that begins so
        {"P 4 2", true, " -x,-y,z; -y,x,z; -x,y,-z"},
        {"P 21/", true, " -x,y+1/2,-z; -x,-y,-z"},
        {"p 4/M m", true, " -x,-y,z; -y,x,z; -x,y,-z; -x,-y,-z"},
        {"P 4 2               ", false, "<unchanged>"},
        {"P 21 21 21 ", true, row19},
        {"F d -3 m", true,
         " x+1/2,y+1/2,z; x+1/2,y,z+1/2;-x+3/4,-y+1/4,z+1/2;-x+1/4,y+1/2,-z+3/4;z,x,y;y+3/4,x+1/4,-z+1/2;-x,-y,-z"},
        {"r 3", true, " x+1/3,y+2/3,z+2/3; -y,x-y,z"},
    };
    // Padding takes part in the comparison. "P 4 2" matches the start of "P 4 2 2", but followed
    // by blanks it asks for a symbol that ends there, and no row has one; "P 21 21 21" with blanks
    // still matches because that symbol does end there. "P 21/" stops at row 11, P 21/m, before
    // reaching P 21/c in row 14.
    for (const auto& c : cases) {
        // A value no row contains, so an untouched output can be told from one that was written.
        std::string out = "sentinel";
        Symmetry_Tables_Error_Flag = !c.found;  // the lookup must set the flag itself
        bool ok = Lookup_Generators(c.symbol, out);
        EXPECT_EQ(ok, c.found) << "'" << c.symbol << "'";
        EXPECT_EQ(Symmetry_Tables_Error_Flag, !c.found) << "'" << c.symbol << "'";
        EXPECT_EQ(out, c.expected == "<unchanged>" ? std::string("sentinel") : c.expected) << "'" << c.symbol << "'";
        // A success says nothing about the message, which may still hold the text of an earlier
        // failure.
        if (!c.found) {
            EXPECT_EQ(Symmetry_Tables_Error_Message, " Error in the symbol or number of the space group");
        }
    }
}

TEST(GeneratorLookup, FixedWidthOutputReceivesTheFirstCharactersOnly) {
    std::string out;
    // Twenty characters end inside the second generator, so the cut takes no notice of generator
    // limits.
    ASSERT_TRUE(Lookup_Generators("14", out, 20));
    EXPECT_EQ(out, " -x,y+1/2,-z+1/2; -x");
    // A width beyond the text adds no padding: the result keeps its 26 characters.
    ASSERT_TRUE(Lookup_Generators("14", out, 130));
    EXPECT_EQ(out, " -x,y+1/2,-z+1/2; -x,-y,-z");
    // The identity written on a failed number lookup is cut in the same way, from " x,y,z" to four
    // characters.
    ASSERT_FALSE(Lookup_Generators("400", out, 4));
    EXPECT_EQ(out, " x,y");
}

TEST(GeneratorLookup, SuccessClearsTheFlagButKeepsTheMessage) {
    std::string out;
    ASSERT_FALSE(Lookup_Generators("P 99", out));
    ASSERT_TRUE(Symmetry_Tables_Error_Flag);
    ASSERT_TRUE(Lookup_Generators("P -1", out));
    EXPECT_FALSE(Symmetry_Tables_Error_Flag);
    // The old text is still there after a success, so a caller has to look at the flag before the
    // message.
    EXPECT_EQ(Symmetry_Tables_Error_Message, " Error in the symbol or number of the space group");
    EXPECT_EQ(out, " -x,-y,-z");
}

TEST(GeneratorLookup, TableIsWrittenOnceInARun) {
    std::string out;
    ASSERT_TRUE(Lookup_Generators("1", out));
    ASSERT_TRUE(Generator_Table_Written);
    // The generator table is shared by the whole test program, so the row is put back at the end;
    // other tests compare row 1.
    const std::string saved = Generator_Table[0];
    // The marker keeps the row layout, ten columns of symbol and then the colon, because the
    // lookup returns what follows the colon by position.
    Generator_Table[0] = "P 1       : marker";
    ASSERT_TRUE(Lookup_Generators("1", out));
    EXPECT_EQ(out, " marker");  // a second lookup does not rewrite the rows
    Generator_Table[0] = saved;
}

TEST(GeneratorTable, RowsHaveTheFixedLayout) {
    Fill_Generator_Table();
    std::set<std::string> symbols;
    std::map<int, int> per_count;
    for (int n = 1; n <= Generator_Table_Rows; ++n) {
        const std::string& row = Generator_Table[static_cast<std::size_t>(n - 1)];
        ASSERT_LE(row.size(), Generator_Row_Width) << n;
        // The reads of columns 10 and 11 and the cut at 12 below need at least 13 characters.
        ASSERT_GT(row.size(), 12u) << n;
        EXPECT_EQ(row[10], ':') << n;
        EXPECT_EQ(row[11], ' ') << n;
        EXPECT_LE(row.size() - 11, 103u) << n;
        std::string sym = row.substr(0, 10);
        while (!sym.empty() && sym.back() == ' ') sym.pop_back();
        // Uniqueness is tested without regard to case, as the lookup ignores case; of two symbols
        // equal in that sense, the later row could not be found.
        EXPECT_TRUE(symbols.insert(upper(sym)).second) << "duplicate symbol " << sym;
        // generators: separators "; " except after the first in rows 227 and 228
        std::vector<std::string> gens;
        std::string text = row.substr(12);
        std::size_t b = 0;
        int bare = 0;
        while (true) {
            std::size_t c = text.find(';', b);
            gens.push_back(text.substr(b, c == std::string::npos ? std::string::npos : c - b));
            if (c == std::string::npos) break;
            // Steps over the separator in either form, two characters for a semicolon with a blank
            // and one without, so no generator starts with the blank of its separator.
            if (c + 1 < text.size() && text[c + 1] == ' ') {
                b = c + 2;
            } else {
                b = c + 1;
                ++bare;
            }
        }
        // Seven generators have six separators, of which the first is followed by a blank; row 227
        // thus counts five bare ones, its generators less two.
        if (n == 227 || n == 228)
            EXPECT_EQ(bare, static_cast<int>(gens.size()) - 2) << n;
        else
            EXPECT_EQ(bare, 0) << n;
        for (const auto& g : gens) {
            // The longest form, as -x+3/4,-y+1/4,z+1/2 in row 227, has exactly 19 characters.
            EXPECT_LE(g.size(), 19u) << n << " " << g;
            EXPECT_EQ(g.find(' '), std::string::npos) << n << " " << g;
            EXPECT_EQ(std::count(g.begin(), g.end(), ','), 2) << n << " " << g;
        }
        per_count[static_cast<int>(gens.size())]++;
        // Both directions are tested: row 1 begins with the identity and no other row does.
        EXPECT_EQ(n == 1, gens.front() == "x,y,z") << n;
    }
    // The counts add up to the 230 rows. Row 227 is one of the four with seven generators.
    const std::map<int, int> expected{{1, 9}, {2, 45}, {3, 89}, {4, 58}, {5, 17}, {6, 8}, {7, 4}};
    EXPECT_EQ(per_count, expected);
    const int full10[] = {19, 24, 131, 132, 133, 134, 135, 136, 137, 138, 141, 142, 193, 194};
    int filled = 0;
    // A non-blank last symbol column means a symbol of ten characters, such as P 21 21 21. The
    // count of 14 together with the 14 rows named shows that there are no others.
    for (int n = 1; n <= 230; ++n) filled += Generator_Table[static_cast<std::size_t>(n - 1)][9] != ' ';
    EXPECT_EQ(filled, 14);
    for (int n : full10) EXPECT_NE(Generator_Table[static_cast<std::size_t>(n - 1)][9], ' ') << n;
}

TEST(GeneratorTable, WholeRowsAndCentringGenerators) {
    Fill_Generator_Table();
    // Returns a copy counted from 1, so the expected rows read with their space-group numbers.
    auto row = [](int n) { return Generator_Table[static_cast<std::size_t>(n - 1)]; };
    EXPECT_EQ(row(1), "P 1       : x,y,z");
    EXPECT_EQ(row(2), "P -1      : -x,-y,-z");
    EXPECT_EQ(row(14), "P 21/c    : -x,y+1/2,-z+1/2; -x,-y,-z");
    EXPECT_EQ(row(19), "P 21 21 21: -x+1/2,-y,z+1/2; -x,y+1/2,-z+1/2");
    EXPECT_EQ(row(48), "P n n n   : -x+1/2,-y+1/2,z; -x+1/2,y,-z+1/2; -x,-y,-z");
    EXPECT_EQ(row(62), "P n m a   : -x+1/2,-y,z+1/2; -x,y+1/2,-z; -x,-y,-z");
    EXPECT_EQ(row(70), "F d d d   : x+1/2,y+1/2,z; x+1/2,y,z+1/2; -x+3/4,-y+3/4,z; -x+3/4,y,-z+3/4; -x,-y,-z");
    EXPECT_EQ(row(92), "P 41 21 2 : -x,-y,z+1/2; -y+1/2,x+1/2,z+1/4; -x+1/2,y+1/2,-z+1/4");
    EXPECT_EQ(row(146), "R 3       : x+1/3,y+2/3,z+2/3; -y,x-y,z");
    EXPECT_EQ(row(194), "P 63/m m c: -y,x-y,z; -x,-y,z+1/2; y,x,-z; -x,-y,-z");
    EXPECT_EQ(row(221), "P m -3 m  : -x,-y,z; -x,y,-z; z,x,y; y,x,-z; -x,-y,-z");
    EXPECT_EQ(row(227),
              "F d -3 m  : x+1/2,y+1/2,z; x+1/2,y,z+1/2;-x+3/4,-y+1/4,z+1/2;-x+1/4,y+1/2,-z+3/4;z,x,y;"
              "y+3/4,x+1/4,-z+1/2;-x,-y,-z");
    // The generators that follow from the lattice letter. F needs two, since their sum, 1,1/2,1/2,
    // is the third centring 0,1/2,1/2 up to a whole cell. The F text has a blank after its
    // semicolon, and rows 227 and 228 have to match it too, although their later separators have
    // none.
    const std::map<char, std::string> centring{{'C', "x+1/2,y+1/2,z"},
                                               {'A', "x,y+1/2,z+1/2"},
                                               {'I', "x+1/2,y+1/2,z+1/2"},
                                               {'F', "x+1/2,y+1/2,z; x+1/2,y,z+1/2"},
                                               {'R', "x+1/3,y+2/3,z+2/3"}};
    int centred = 0;
    for (int n = 1; n <= 230; ++n) {
        const std::string r = row(n);
        // Primitive rows have no centring to check. For the others at() throws if the letter is
        // missing from the map, so a lattice letter not listed above cannot pass unnoticed.
        if (r[0] == 'P') continue;
        ++centred;
        EXPECT_EQ(r.substr(12, centring.at(r[0]).size()), centring.at(r[0])) << n;
    }
    EXPECT_EQ(centred, 81);
}

// ================================================================ settings

TEST(SettingsTable, FillAllocatesOnceAndRemoveReleases) {
    // Earlier tests may have filled the table, so the test first brings it to a known empty state.
    Remove_SpaceGroup_Settings_Table();
    EXPECT_TRUE(SpaceGroup_Settings_Table.empty());
    Remove_SpaceGroup_Settings_Table();  // nothing to release
    EXPECT_TRUE(SpaceGroup_Settings_Table.empty());
    Fill_SpaceGroup_Settings_Table();
    ASSERT_EQ(SpaceGroup_Settings_Table.size(), 612u);
    // The address is kept to show that a second fill writes into the same storage; references held
    // across a fill, as those from setting_row, depend on that.
    const auto* storage = SpaceGroup_Settings_Table.data();
    // A deep copy, which the change and the removal below cannot reach.
    const auto first = SpaceGroup_Settings_Table;
    // The damaged symbol must come back, since a fill rewrites the contents even when the table
    // already has its size. The generator table behaves differently and is written once.
    SpaceGroup_Settings_Table[10].HM = "CHANGED";
    Fill_SpaceGroup_Settings_Table();
    EXPECT_EQ(SpaceGroup_Settings_Table.data(), storage);
    EXPECT_EQ(SpaceGroup_Settings_Table[10].HM, first[10].HM);
    Remove_SpaceGroup_Settings_Table();
    EXPECT_TRUE(SpaceGroup_Settings_Table.empty());
    // After a removal the storage may lie elsewhere, so from here on the contents are compared and
    // not the address.
    Fill_SpaceGroup_Settings_Table();
    ASSERT_EQ(SpaceGroup_Settings_Table.size(), 612u);
    for (std::size_t i = 0; i < 612; ++i) {
        EXPECT_EQ(SpaceGroup_Settings_Table[i].HM, first[i].HM);
        EXPECT_EQ(SpaceGroup_Settings_Table[i].Hall, first[i].Hall);
        EXPECT_EQ(SpaceGroup_Settings_Table[i].Asu, first[i].Asu);
    }
}

TEST(SettingsTable, FillLeavesTheErrorStateAlone) {
    // Values that a fill would disturb if it reset or set the error state.
    Symmetry_Tables_Error_Flag = true;
    Symmetry_Tables_Error_Message = "kept";
    Fill_SpaceGroup_Settings_Table();
    Fill_Notation_Equivalence_Table();
    Fill_Wyckoff_Orbit_Table();
    EXPECT_TRUE(Symmetry_Tables_Error_Flag);
    EXPECT_EQ(Symmetry_Tables_Error_Message, "kept");
    // The flag is global and would otherwise reach the tests that follow.
    Symmetry_Tables_Error_Flag = false;
}

// asu holds the three lower bounds and then the three upper ones in 1/24 of the cell: {6, 6, 6,
// 30, 30, 18} runs from 1/4 to 5/4 in x and y and from 1/4 to 3/4 in z.
struct FullRow {
    int row, number;
    std::string hm, hall;
    int laue, pg;
    std::array<int, 6> asu;  // asu[0] == 99: not fixed
    std::string code;
};

TEST(SettingsTable, RowsGivenInFullHoldEveryField) {
    // Rows are named by position, so inserting a setting into the table breaks the entries for the
    // rows after it. Several tests below use fixed positions in the same way.
    const std::vector<FullRow> rows = {
        {1, 1, "P 1", "P 1", 1, 1, {0, 0, 0, 24, 24, 24}, ""},
        {8, 2, "P -1", "-P 1", 1, 2, {0, 0, 0, 12, 24, 24}, ""},
        {15, 3, "P 1 2 1", "P 2y", 2, 3, {0, 0, 0, 24, 24, 12}, "b"},
        {16, 3, "P 2", "P 2y", 2, 3, {0, 0, 0, 24, 24, 12}, "b"},
        {23, 5, "C 1 2 1", "C 2y", 2, 3, {0, 0, 0, 12, 12, 24}, "b1"},
        {69, 9, "A 1 A 1", "A -2ya", 2, 4, {0, 0, 0, 24, 6, 24}, "-b1"},
        {125, 14, "P 1 21/C 1", "-P 2ybc", 2, 5, {0, 0, 0, 24, 6, 24}, "b1"},
        {181, 25, "P 2 M M", "P -2 2", 3, 9, {0, 0, 0, 24, 12, 12}, "cab"},
        {184, 26, "P C M 21", "P 2c -2c", 3, 7, {0, 0, 0, 12, 12, 24}, "ba-c"},
        {283, 48, "P N N N:1", "P 2 2 -1n", 3, 10, {0, 0, 0, 6, 12, 24}, "1"},
        {284, 48, "P N N N", "-P 2ab 2bc", 3, 10, {0, -6, 0, 6, 6, 24}, "2"},
        {385, 68, "C C C B", "-C 2b 2c", 3, 10, {0, 0, 0, 6, 12, 12}, "2ba-c"},
        {411, 76, "P 41", "P 4w", 4, 11, {0, 0, 0, 12, 12, 24}, ""},
        {498, 146, "R 3", "R 3", 8, 19, {0, 0, 0, 16, 16, 8}, "H"},
        {499, 146, "R 3:R", "P 3*", 6, 19, {0, 0, 0, 24, 24, 24}, "R"},
        {505, 151, "P 31 1 2", "P 31 2c (0 0 1)", 10, 24, {0, 0, 0, 24, 24, 4}, ""},
        {526, 167, "R -3 C:R", "-P 3* 2n", 7, 23, {6, 6, 6, 30, 30, 18}, "R"},
        {560, 200, "P M 3", "-P 2 2 3", 13, 36, {0, 0, 0, 12, 12, 12}, ""},
        {604, 227, "F D -3 M", "-F 4vw 2vw 3", 14, 39, {-3, -3, -6, 9, 0, 0}, "2"},
        {612, 230, "I A 3 D", "-I 4bd 2c 3", 14, 39, {-3, -3, 0, 3, 3, 6}, ""},
        {95, 11, "B 1 21/M 1", "-B 2yb", 2, 5, {0, 0, 0, 24, 6, 24}, "b"},
        {109, 12, "F 1 2/M 1", "-F 2y", 2, 5, {0, 0, 0, 12, 6, 24}, "b1"},
        {119, 13, "C 1 1 2/A", "-C 2a", 2, 5, {0, 0, 0, 12, 12, 24}, "c1"},
        {127, 14, "B 1 21/C 1", "-B 2ybc", 2, 5, {0, 0, 0, 24, 6, 24}, "b1"},
        {349, 62, "P M N B:1", "P 2ac 2ab -1ab", 3, 10, {0, 0, 0, 6, 12, 24}, ""},
        {351, 62, "P B N M:1", "P 2c 2n -1c", 3, 10, {0, 0, 0, 24, 12, 6}, ""},
        {354, 62, "P M C N:1", "P 2bc 2a -1a", 3, 10, {0, 0, 0, 6, 24, 12}, ""},
        {362, 63, "B M M B:1", "B 2ab 2c -1ac", 3, 10, {99, 0, 0, 0, 0, 0}, ""},
        {365, 64, "C C M B:1", "C 2bc 2n -1ab", 3, 10, {0, 0, 0, 12, 6, 12}, ""},
        {400, 72, "I C M A:1", "I 2 2 -1b", 3, 10, {99, 0, 0, 0, 0, 0}, ""},
        {429, 90, "C 4 2 21", "C 4b 2", 5, 14, {99, 0, 0, 0, 0, 0}, ""},
        {457, 117, "C -4 B 2", "C -4 2b", 5, 16, {0, 0, 0, 12, 12, 12}, ""},
        {463, 122, "F -4 D 2", "F -4 -2cd", 5, 17, {0, 0, 0, 12, 24, 3}, ""},
        {489, 139, "F 4/M M M", "-F 4 2", 5, 18, {0, 0, 0, 12, 12, 6}, ""},
    };
    for (const auto& e : rows) {
        const auto& r = setting_row(e.row);
        EXPECT_EQ(r.NumSpg, e.number) << e.row;
        EXPECT_EQ(r.HM, e.hm) << e.row;
        EXPECT_EQ(r.Hall, e.hall) << e.row;
        EXPECT_EQ(r.Laue, e.laue) << e.row;
        EXPECT_EQ(r.Pg, e.pg) << e.row;
        // No real lower bound can be 99, since BoxesHaveOrderedBoundsWithinTheirRanges limits them
        // to 6. The boxes of such rows are still checked there for their range, and in the oracle
        // tests for covering the cell.
        if (e.asu[0] != 99) {
            EXPECT_EQ(r.Asu, e.asu) << e.row;
        }
        EXPECT_EQ(r.Info, e.code) << e.row;
    }
}

TEST(SettingsTable, RowOrderDecidesTheSearches) {
    EXPECT_EQ(setting_row(1).HM, "P 1");
    EXPECT_EQ(setting_row(612).HM, "I A 3 D");
    EXPECT_EQ(setting_row(612).NumSpg, 230);
    // Numbers may repeat but not fall, so the rows of a group stand together.
    int last = 0;
    std::set<int> numbers;
    for (int i = 1; i <= 612; ++i) {
        EXPECT_GE(setting_row(i).NumSpg, last) << i;
        last = setting_row(i).NumSpg;
        numbers.insert(last);
    }
    // 230 distinct numbers with smallest 1 and largest 230 leave no gap.
    EXPECT_EQ(numbers.size(), 230u);
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), 230);

    // The symbol P 1 2/C 1 stands in rows 111 and 113 with the same content, so the search
    // returning 111 loses nothing.
    EXPECT_EQ(first_row_by_number(13), 111);
    EXPECT_EQ(setting_row(111).HM, "P 1 2/C 1");
    for (int r : {112, 113}) {
        EXPECT_EQ(setting_row(r).Hall, setting_row(111).Hall);
        EXPECT_EQ(setting_row(r).Info, setting_row(111).Info);
        EXPECT_EQ(setting_row(r).Asu, setting_row(111).Asu);
    }
    EXPECT_EQ(setting_row(112).HM, "P 2/C");
    EXPECT_EQ(first_row_by_hm("P 1 2/C 1"), 111);
    EXPECT_EQ(first_row_by_hall("-P 2yc"), 111);
    // The short symbol has a row of its own and is not resolved through the full one; its Hall
    // symbol is that of row 15, P 1 2 1.
    EXPECT_EQ(first_row_by_hm("P 2"), 16);
    EXPECT_EQ(setting_row(16).Hall, "P 2y");
    EXPECT_EQ(setting_row(16).Info, "b");
    // A search by number gives origin choice 1 and the plain symbol gives choice 2, because the
    // row with :1 comes first.
    EXPECT_EQ(first_row_by_number(48), 283);
    EXPECT_EQ(first_row_by_hm("P N N N"), 284);
    // Likewise 146 leads to the row with code H, and the rhombohedral axes are reached by the
    // symbol with :R.
    EXPECT_EQ(first_row_by_number(146), 498);
    EXPECT_EQ(first_row_by_hm("R 3:R"), 499);
    // Two symbols, C C C A:1 and C C C B:1, share one Hall symbol, so a search by Hall symbol
    // cannot return row 384.
    EXPECT_EQ(setting_row(382).Hall, "C 2 2 -1bc");
    EXPECT_EQ(setting_row(384).Hall, "C 2 2 -1bc");
    EXPECT_EQ(first_row_by_hall("C 2 2 -1bc"), 382);
    EXPECT_EQ(first_row_by_hall(setting_row(19).Hall), 19);
    // Lower and upper case of the same symbol must find the row, as first_row_by_hall compares
    // both sides in upper case.
    std::string lower = setting_row(19).Hall;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(first_row_by_hall(lower), 19);
    EXPECT_EQ(first_row_by_hall(upper(lower)), 19);
    EXPECT_EQ(first_row_by_hm("P M 3"), 560);
    EXPECT_EQ(setting_row(560).Pg, setting_row(559).Pg);
    EXPECT_EQ(setting_row(560).Hall, "-P 2 2 3");
    EXPECT_EQ(setting_row(375).HM, "B A M B");
    const std::map<int, std::string> named{{211, "P N M 21"}, {213, "P 21 N M"}, {215, "P M 21 N"}, {375, "B A M B"},
                                           {429, "C 4 2 21"}, {457, "C -4 B 2"}, {463, "F -4 D 2"}};
    for (const auto& [r, hm] : named) EXPECT_EQ(setting_row(r).HM, hm) << r;
    // This symbol uses the full 12 characters, so a shorter cut in the search would lose the :1
    // and miss the row.
    EXPECT_EQ(first_row_by_hm("P 42/n b c:1"), 478);
    EXPECT_EQ(setting_row(478).HM.size(), 12u);
    EXPECT_EQ(first_row_by_hall("P 32 2c (0 0 -1)"), 507);
    EXPECT_EQ(setting_row(507).Hall.size(), 16u);
}

TEST(SettingsTable, FieldsKeepTheirWidthsCasesAndCodes) {
    std::map<std::string, int> codes;
    for (int i = 1; i <= 612; ++i) {
        const auto& r = setting_row(i);
        EXPECT_LE(r.HM.size(), Setting_HM_Width) << i;
        EXPECT_LE(r.Hall.size(), Setting_Hall_Width) << i;
        EXPECT_LE(r.Info.size(), Setting_Code_Width) << i;
        // first_row_by_hm raises the wanted symbol and not the stored one, so a lower-case letter
        // here would make a row impossible to find.
        EXPECT_EQ(r.HM, upper(r.HM)) << i;
        EXPECT_NE(r.Hall.back(), ' ') << i;
        // Searches compare blanks literally, and a double blank would defeat them.
        EXPECT_EQ(r.HM.find("  "), std::string::npos) << i;
        // Laue and Pg are used, less one, as indices into the name lists, so zero is as wrong as a
        // number past the end.
        EXPECT_GE(r.Laue, 1);
        EXPECT_LE(r.Laue, 14);
        EXPECT_GE(r.Pg, 1);
        EXPECT_LE(r.Pg, 39);
        codes[r.Info]++;
    }
    // The unique-axis-b cell choices 2 and 3 stand in 16 rows each, as the published list
    // designates them with their short-symbol repeats (not 18 "b2" and 14 "b3").
    const std::map<std::string, int> expected{
        {"", 219},    {"b", 12},     {"c", 5},      {"a", 5},      {"b1", 21},    {"b2", 16},   {"b3", 16},
        {"c1", 9},    {"c2", 8},     {"c3", 8},     {"a1", 8},     {"a2", 8},     {"a3", 8},    {"-b1", 4},
        {"-b2", 4},   {"-b3", 4},    {"-c1", 2},    {"-c2", 2},    {"-c3", 2},    {"-a1", 2},   {"-a2", 2},
        {"-a3", 2},   {"ba-c", 25},  {"cab", 44},   {"-cba", 23},  {"bca", 44},   {"a-cb", 23}, {"1", 24},
        {"2", 30},    {"1cab", 3},   {"2cab", 3},   {"1bca", 3},   {"2bca", 3},   {"1ba-c", 1}, {"2ba-c", 1},
        {"1-cba", 1}, {"2-cba", 1},  {"1a-cb", 1},  {"2a-cb", 1},  {"H", 7},      {"R", 7}};
    // The expected counts add up to the 612 rows. Comparing whole maps also fails on a code that
    // is not in the list.
    EXPECT_EQ(codes, expected);
}

TEST(SettingsTable, CentredTriclinicRowsCopyTheirPrimitiveRow) {
    // In row order: k = 0 is A in rows 2 and 9, k = 5 is F in rows 7 and 14. Rows 1 and 8 are the
    // primitive ones the fields are compared with.
    const char* letters = "ABCIRF";
    for (int k = 0; k < 6; ++k) {
        const auto& r1 = setting_row(2 + k);
        const auto& r2 = setting_row(9 + k);
        const std::string l(1, letters[k]);
        EXPECT_EQ(r1.HM, l + " 1");
        EXPECT_EQ(r1.Hall, l + " 1");
        EXPECT_EQ(r2.HM, l + " -1");
        // The Hall symbol carries the inversion as a leading minus and keeps the 1, so A -1
        // corresponds to -A 1.
        EXPECT_EQ(r2.Hall, "-" + l + " 1");
        for (const auto* p : {&r1}) {
            EXPECT_EQ(p->NumSpg, 1);
            EXPECT_EQ(p->Laue, setting_row(1).Laue);
            EXPECT_EQ(p->Pg, setting_row(1).Pg);
            EXPECT_EQ(p->Asu, setting_row(1).Asu);
            EXPECT_EQ(p->Info, setting_row(1).Info);
        }
        EXPECT_EQ(r2.NumSpg, 2);
        EXPECT_EQ(r2.Pg, setting_row(8).Pg);
        EXPECT_EQ(r2.Asu, setting_row(8).Asu);
    }
}

TEST(SettingsTable, BoxesMayReachOutsideTheCell) {
    // Negative lower bounds and upper bounds beyond 24 are valid. Row 604 spans -1/8 to 3/8 in x,
    // -1/8 to 0 in y and -1/4 to 0 in z, so a reader must not clamp a box to the cell.
    const struct {
        int row;
        const char* hm;
        std::array<int, 6> asu;
    } cases[] = {
        {604, "F D -3 M", {-3, -3, -6, 9, 0, 0}},
        {557, "P 21 3", {0, 0, -12, 12, 12, 12}},
        {526, "R -3 C:R", {6, 6, 6, 30, 30, 18}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(setting_row(c.row).HM, c.hm) << c.row;
        EXPECT_EQ(setting_row(c.row).Asu, c.asu) << c.hm;
    }
}

TEST(SettingsTable, BoxesHaveOrderedBoundsWithinTheirRanges) {
    for (int i = 1; i <= 612; ++i) {
        const auto& a = setting_row(i).Asu;
        // A box has to be non-empty and no longer than one cell. The outer limits are reached: -12
        // by P 21 3 in z, 6 and 30 by R -3 C:R.
        for (int k = 0; k < 3; ++k) {
            EXPECT_LT(a[k], a[k + 3]) << i;
            EXPECT_LE(a[k + 3] - a[k], 24) << i;
            EXPECT_GE(a[k], -12) << i;
            EXPECT_LE(a[k], 6) << i;
            EXPECT_GE(a[k + 3], 0) << i;
            EXPECT_LE(a[k + 3], 30) << i;
        }
    }
}

TEST(SettingsTable, RepeatedRowsDifferOnlyInTheSymbol) {
    // short monoclinic symbols after their full symbol, cubic "3" after "-3"
    int repeats = 0;
    // Neighbours with the same Hall symbol but different symbols are taken as repeats; equal Hall
    // symbols further apart, as in rows 382 and 384, are not. Rows 111 to 113 count as two pairs.
    // The 56 are 39 monoclinic pairs and the 17 cubic ones of numbers 200 to 206 and 221 to 230.
    for (int i = 2; i <= 612; ++i) {
        const auto& a = setting_row(i - 1);
        const auto& b = setting_row(i);
        if (a.Hall != b.Hall || a.HM == b.HM) continue;
        EXPECT_EQ(a.NumSpg, b.NumSpg) << i;
        EXPECT_EQ(a.Laue, b.Laue) << i;
        EXPECT_EQ(a.Pg, b.Pg) << i;
        EXPECT_EQ(a.Asu, b.Asu) << i;
        EXPECT_EQ(a.Info, b.Info) << i;
        ++repeats;
    }
    EXPECT_EQ(repeats, 56);
}

// ================================================================ notation

TEST(NotationTable, FillRemoveLifeCycle) {
    // The first removal brings any state to empty and the second shows that removing an empty
    // table does nothing.
    Remove_Notation_Equivalence_Table();
    EXPECT_TRUE(Notation_Equivalence_Table.empty());
    Remove_Notation_Equivalence_Table();
    Fill_Notation_Equivalence_Table();
    ASSERT_EQ(Notation_Equivalence_Table.size(), 230u);
    const auto* storage = Notation_Equivalence_Table.data();
    const auto first = Notation_Equivalence_Table;
    // Emptying one field shows that a fill over an existing table restores the text in place.
    Notation_Equivalence_Table[5].BC.clear();
    Fill_Notation_Equivalence_Table();
    EXPECT_EQ(Notation_Equivalence_Table.data(), storage);
    EXPECT_EQ(Notation_Equivalence_Table[5].BC, first[5].BC);
    Remove_Notation_Equivalence_Table();
    EXPECT_TRUE(Notation_Equivalence_Table.empty());
    Fill_Notation_Equivalence_Table();
    for (std::size_t i = 0; i < 230; ++i) EXPECT_EQ(Notation_Equivalence_Table[i].ZA, first[i].ZA);
}

TEST(NotationTable, FieldsStandAsTheyAreRead) {
    Fill_Notation_Equivalence_Table();
    auto row = [](int n) { return Notation_Equivalence_Table[static_cast<std::size_t>(n - 1)]; };
    EXPECT_EQ(row(1).SC, "C1_1");
    EXPECT_EQ(row(1).ML, "x,y,z");
    // KO, BC and ZA keep the blank in their first column and ML has none, so texts from different
    // columns cannot be compared without trimming: row 38 has the same KO and ML apart from that
    // blank.
    EXPECT_EQ(row(1).KO, " x,y,z");
    EXPECT_EQ(row(1).BC, " x,y,z");
    EXPECT_EQ(row(1).ZA, " x,y,z");
    EXPECT_EQ(row(70).BC, " x+y+z-15/8,-x-y+z+5/8,x-y-z+5/8");
    // This text takes the whole width, so one character less in that limit would cut into its last
    // fraction.
    EXPECT_EQ(row(70).BC.size(), Notation_BC_Width);
    // Here the text itself starts in the first column, so a reader may not assume a blank and drop
    // one character.
    EXPECT_EQ(row(146).KO, "-2x+y,-x-y,z");
    EXPECT_EQ(row(146).ZA, " y,-x+y,3z");
    EXPECT_EQ(row(38).KO, " -z,y,x");
    EXPECT_EQ(row(38).ML, "-z,y,x");
    EXPECT_EQ(row(142).ZA, " x,y,z");
    EXPECT_EQ(row(142).ML, "x,y-1/4,z-7/8");
    EXPECT_EQ(row(142).KO, " x,y-1/4,z-9/8");
    // The twenty tetragonal groups 123 to 142 run in step: row 123 is D1_4h and row 142 is D20_4h.
    for (int n = 123; n <= 142; ++n) {
        std::string want = "D";
        want += std::to_string(n - 122);
        want += "_4h";
        EXPECT_EQ(row(n).SC, want);
    }
    EXPECT_EQ(row(174).SC, "C1_3h");
    EXPECT_EQ(row(230).SC, "O10_h");
    EXPECT_EQ(row(62).SC, "D16_2h");
    int identity = 0;
    for (int n = 1; n <= 230; ++n) {
        const auto r = row(n);
        EXPECT_LE(r.SC.size(), Notation_SC_Width);
        EXPECT_LE(r.ML.size(), Notation_ML_Width) << n;
        EXPECT_LE(r.KO.size(), Notation_KO_Width) << n;
        EXPECT_LE(r.BC.size(), Notation_BC_Width) << n;
        EXPECT_LE(r.ZA.size(), Notation_ZA_Width) << n;
        EXPECT_NE(r.ML[0], ' ') << n;
        // The blanks belong to the comparison: ML without one, the three others with one.
        identity += r.ML == "x,y,z" && r.KO == " x,y,z" && r.BC == " x,y,z" && r.ZA == " x,y,z";
    }
    EXPECT_EQ(identity, 68);
}

// Determinant of the rotation part of each transformation: 1, except the BC
// texts of A, C, I (2) and F (4) lattices, KO/BC/ZA of the R groups (3) and
// the KO texts of rows 26, 30, 62, 63, 64 (-1).
TEST(NotationTable, TransformationsReadAsInvertibleOperators) {
    Fill_Notation_Equivalence_Table();
    Fill_Generator_Table();
    for (int n = 1; n <= 230; ++n) {
        const auto& r = Notation_Equivalence_Table[static_cast<std::size_t>(n - 1)];
        // Of each generator row only the lattice letter is used here, the first character of its
        // symbol.
        const char lattice = Generator_Table[static_cast<std::size_t>(n - 1)][0];
        const std::pair<const char*, std::string> fields[] = {{"ML", r.ML}, {"KO", r.KO}, {"BC", r.BC}, {"ZA", r.ZA}};
        for (const auto& [name, text] : fields) {
            Mat3i rot{};
            Vec3 tr{};
            // Read_Symmetry_Operator reports through Symmetry_Error_Flag and its message, not
            // through the flag of the table lookups.
            Read_Symmetry_Operator(text, rot, tr);
            ASSERT_FALSE(Symmetry_Error_Flag) << n << " " << name << " '" << text << "': " << Symmetry_Error_Message;
            // The determinant tells how the cell volume changes and whether the hand of the axes
            // is kept. Row 70, F d d d, has the BC text x+y+z-15/8,-x-y+z+5/8,x-y-z+5/8 with
            // matrix rows 1,1,1 and -1,-1,1 and 1,-1,-1, giving 2 + 0 + 2 = 4; the KO text of row
            // 146, -2x+y,-x-y,z, gives 2 + 1 = 3.
            const int det = rot[0][0] * (rot[1][1] * rot[2][2] - rot[1][2] * rot[2][1]) -
                            rot[0][1] * (rot[1][0] * rot[2][2] - rot[1][2] * rot[2][0]) +
                            rot[0][2] * (rot[1][0] * rot[2][1] - rot[1][1] * rot[2][0]);
            // Starts from the common case and is replaced by the exceptions. Later conditions win,
            // though none of the rows named for KO has an R lattice.
            int want = 1;
            const std::string f = name;
            if (f == "BC" && (lattice == 'A' || lattice == 'C' || lattice == 'I')) want = 2;
            if (f == "BC" && lattice == 'F') want = 4;
            if (lattice == 'R' && f != "ML") want = 3;
            if (f == "KO" && (n == 26 || n == 30 || n == 62 || n == 63 || n == 64)) want = -1;
            EXPECT_EQ(det, want) << n << " " << name << " " << text;
        }
    }
}

// ================================================================ Wyckoff

TEST(WyckoffTable, FillRemoveLifeCycle) {
    Remove_Wyckoff_Orbit_Table();
    EXPECT_TRUE(Wyckoff_Orbit_Table.empty());
    Remove_Wyckoff_Orbit_Table();
    Fill_Wyckoff_Orbit_Table();
    ASSERT_EQ(Wyckoff_Orbit_Table.size(), 273u);
    const auto* storage = Wyckoff_Orbit_Table.data();
    const auto first = Wyckoff_Orbit_Table;
    // Index 3 is P 21, which has no special positions, so slot 25 is unused. A fill that copied
    // only the used texts would leave the junk there, and code that goes through all slots would
    // meet it.
    Wyckoff_Orbit_Table[3].Str_Orbit[25] = "junk";
    Wyckoff_Orbit_Table[3].Norb = 9;
    Fill_Wyckoff_Orbit_Table();
    EXPECT_EQ(Wyckoff_Orbit_Table.data(), storage);
    EXPECT_EQ(Wyckoff_Orbit_Table[3].Str_Orbit[25], "");
    EXPECT_EQ(Wyckoff_Orbit_Table[3].Norb, first[3].Norb);
    Remove_Wyckoff_Orbit_Table();
    Fill_Wyckoff_Orbit_Table();
    ASSERT_EQ(Wyckoff_Orbit_Table.size(), 273u);
    for (std::size_t i = 0; i < 273; ++i) EXPECT_EQ(Wyckoff_Orbit_Table[i].Str_Orbit, first[i].Str_Orbit);
}

// Matches the stored upper-case symbol exactly, without the case change and cut of the settings
// searches. The pointer leads into the shared table, so it lasts until the table is removed;
// nullptr means the table has no such row.
const Wyckoff_Orbit_Record* wyckoff_row(const std::string& hm) {
    Fill_Wyckoff_Orbit_Table();
    for (const auto& r : Wyckoff_Orbit_Table)
        if (r.HM == hm) return &r;
    return nullptr;
}

TEST(WyckoffTable, TellingRowsAndMissingSettings) {
    const auto* pmmm = wyckoff_row("P M M M");
    ASSERT_NE(pmmm, nullptr);
    EXPECT_EQ(pmmm->Norb, 26);
    // The row with the most positions fills all slots, so the array has no spare entry or
    // terminator to rely on.
    for (const auto& t : pmmm->Str_Orbit) EXPECT_FALSE(t.empty());
    const auto* p1 = wyckoff_row("P 1");
    ASSERT_NE(p1, nullptr);
    // A row with no special positions still exists, which differs from a setting that has no row
    // and gives nullptr.
    EXPECT_EQ(p1->Norb, 0);
    for (const auto& t : p1->Str_Orbit) EXPECT_TRUE(t.empty());
    ASSERT_NE(wyckoff_row("P 2"), nullptr);
    EXPECT_EQ(wyckoff_row("P 2")->Norb, 4);
    // The first three are symbols of the settings table without a row here; the fourth differs
    // from P M M M by its case alone.
    EXPECT_EQ(wyckoff_row("P 1 2 1"), nullptr);
    EXPECT_EQ(wyckoff_row("P 2 M M"), nullptr);
    EXPECT_EQ(wyckoff_row("P M 3"), nullptr);
    EXPECT_EQ(wyckoff_row("p m m m"), nullptr);
    // The same position on two sets of axes: t,t,t on rhombohedral axes is 0,0,t on hexagonal
    // ones.
    EXPECT_EQ(wyckoff_row("R 3 2")->Str_Orbit[1], "0,0,1/2");
    EXPECT_EQ(wyckoff_row("R 3 2:R")->Str_Orbit[1], "1/2,1/2,1/2");
    // The two origin choices of group 48 lie a quarter of the cell diagonal apart, so the same
    // first position reads 0,0,0 in one and 1/4,1/4,1/4 in the other.
    EXPECT_EQ(wyckoff_row("P N N N:1")->Str_Orbit[0], "0,0,0");
    EXPECT_EQ(wyckoff_row("P N N N")->Str_Orbit[0], "1/4,1/4,1/4");
    const std::vector<std::string> p6322{"0,0,0", "0,0,1/2", "1/3,2/3,0", "1/3,2/3,1/2", "0,0,z", "1/2,0,0",
                                         "1/2,0,1/2", "1/3,2/3,z", "1/2,0,z", "x,0,0", "x,0,1/2", "x,-x,0",
                                         "x,-x,1/2"};
    // The thirteen texts above are those of P 6 2 2, checked slot by slot because the order of the
    // slots matters as much as the texts.
    const auto* r622 = wyckoff_row("P 6 2 2");
    ASSERT_EQ(r622->Norb, 13);
    for (int k = 0; k < 13; ++k) EXPECT_EQ(r622->Str_Orbit[static_cast<std::size_t>(k)], p6322[static_cast<std::size_t>(k)]);
    EXPECT_EQ(wyckoff_row("P 62 2 2")->Str_Orbit[8], "x,2x,0");
    EXPECT_EQ(wyckoff_row("P 6/M M M")->Str_Orbit[11], "x,2x,0");
    EXPECT_EQ(wyckoff_row("P -4 N 2")->Str_Orbit[5], "x,-x+1/2,1/4");
    EXPECT_EQ(wyckoff_row("I A -3 D")->Str_Orbit[6], "1/8,y,-y+1/4");
    EXPECT_EQ(wyckoff_row("F D -3 C")->Str_Orbit[6], "1/4,y,-y");
    EXPECT_EQ(wyckoff_row("R -3 C:R")->Str_Orbit[4], "x,-x+1/2,1/4");
}

TEST(WyckoffTable, RowsFollowTheSettingsTable) {
    Fill_Wyckoff_Orbit_Table();
    Fill_SpaceGroup_Settings_Table();
    std::set<std::string> seen;
    int last_row = 0;
    int total = 0;
    for (const auto& w : Wyckoff_Orbit_Table) {
        EXPECT_TRUE(seen.insert(w.HM).second) << w.HM;
        EXPECT_LE(w.HM.size(), Wyckoff_Symbol_Width);
        // Position in the settings table, which must rise from row to row. Since first_row_by_hm
        // gives 0 for an unknown symbol, the assertion also shows that the symbol exists there.
        const int r = first_row_by_hm(w.HM);
        ASSERT_GT(r, 0) << w.HM;
        EXPECT_GT(r, last_row) << w.HM;
        last_row = r;
        EXPECT_GE(w.Norb, 0);
        EXPECT_LE(w.Norb, Wyckoff_Max_Orbits);
        for (int k = 0; k < Wyckoff_Max_Orbits; ++k) {
            const std::string& t = w.Str_Orbit[static_cast<std::size_t>(k)];
            // Used texts stand at the front without gaps, so a reader can stop at Norb or at the
            // first empty slot.
            EXPECT_EQ(t.empty(), k >= w.Norb) << w.HM << " " << k;
            // Twelve characters are reached by 1/8,y,-y+1/4 and x,-x+1/2,1/4.
            EXPECT_LE(t.size(), 12u) << w.HM << " " << t;
        }
        total += w.Norb;
    }
    // 273 is 230 numbers plus 24 rows with :1, 7 with :R and 12 further monoclinic cell choices,
    // two each for numbers 5, 8, 12, 13, 14 and 15.
    EXPECT_EQ(seen.size(), 273u);
    // one row per group number plus origin choices 1, rhombohedral axes, cell choices 2 and 3
    int colon1 = 0, colonR = 0;
    for (const auto& w : Wyckoff_Orbit_Table) {
        // The length test comes first because size() - 2 on a text shorter than two characters
        // would wrap round. The comparison adds 1 or 0.
        colon1 += w.HM.size() > 2 && w.HM.substr(w.HM.size() - 2) == ":1";
        colonR += w.HM.size() > 2 && w.HM.substr(w.HM.size() - 2) == ":R";
    }
    EXPECT_EQ(colon1, 24);
    EXPECT_EQ(colonR, 7);
    EXPECT_GT(total, 1500);
}

// A stored text reads as an operator and is spelled as the library's writer
// spells the same point, with constants in [0,1).
TEST(WyckoffTable, TextsAreInTheWritersSpelling) {
    Fill_Wyckoff_Orbit_Table();
    // each component: 0, a fraction in (0,1), or x, -x, 2x, y, -y, z with an optional "+fraction"
    const std::string frac = "(1/8|1/6|1/4|1/3|3/8|1/2|5/8|2/3|3/4|5/6|7/8)";
    // A component without a variable is 0 or a fraction; one with a variable may add a fraction
    // but not subtract one, so y-1/4 has to be written y+3/4. A zero constant is left out, and 2x
    // is the sole multiple allowed.
    const std::string comp = "(0|" + frac + "|(x|-x|2x|y|-y|z)(\\+" + frac + ")?)";
    const std::regex form(comp + "," + comp + "," + comp);
    for (const auto& w : Wyckoff_Orbit_Table) {
        for (int k = 0; k < w.Norb; ++k) {
            const std::string& t = w.Str_Orbit[static_cast<std::size_t>(k)];
            EXPECT_TRUE(std::regex_match(t, form)) << w.HM << " " << t;
            Mat3i rot{};
            Vec3 tr{};
            // Reading a text and writing it back must give the same characters, so that stored
            // texts can be compared as strings with ones the library writes.
            Read_Symmetry_Operator(t, rot, tr);
            ASSERT_FALSE(Symmetry_Error_Flag) << w.HM << " " << t << ": " << Symmetry_Error_Message;
            // Matrix_To_Text is given a float matrix here, whereas the reader fills an integer
            // one.
            Mat3 m{};
            for (int i = 0; i < 3; ++i) {
                EXPECT_GE(tr[static_cast<std::size_t>(i)], 0.0f) << w.HM << " " << t;
                EXPECT_LT(tr[static_cast<std::size_t>(i)], 1.0f) << w.HM << " " << t;
                for (int j = 0; j < 3; ++j)
                    m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
                        static_cast<float>(rot[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
            }
            EXPECT_EQ(Matrix_To_Text(m, tr), t) << w.HM;
            // first component in x only, second in x or y, third in x, y or z
            EXPECT_EQ(rot[0][1], 0) << w.HM << " " << t;
            EXPECT_EQ(rot[0][2], 0) << w.HM << " " << t;
            EXPECT_EQ(rot[1][2], 0) << w.HM << " " << t;
        }
    }
}

}  // namespace
}  // namespace odx

namespace odx {
namespace {

// Every row symbol with its number of special positions, in table order.
const std::vector<std::pair<std::string, int>> kWyckoffCounts = {
    {"P 1", 0}, {"P -1", 8}, {"P 2", 4}, {"P 21", 0}, {"C 2", 2}, {"A 2", 2}, {"I 2", 2}, {"P M", 2}, {"P C", 0},
    {"C M", 1}, {"A M", 1}, {"I M", 1}, {"C C", 0}, {"P 2/M", 14}, {"P 21/M", 5}, {"C 2/M", 9}, {"A 2/M", 9},
    {"I 2/M", 9}, {"P 2/C", 6}, {"P 2/N", 6}, {"P 2/A", 6}, {"P 21/C", 4}, {"P 21/N", 4}, {"P 21/A", 4},
    {"C 2/C", 5}, {"A 2/N", 5}, {"I 2/A", 5}, {"P 2 2 2", 20}, {"P 2 2 21", 4}, {"P 21 21 2", 2},
    {"P 21 21 21", 0}, {"C 2 2 21", 2}, {"C 2 2 2", 11}, {"F 2 2 2", 10}, {"I 2 2 2", 10}, {"I 21 21 21", 3},
    {"P M M 2", 8}, {"P M C 21", 2}, {"P C C 2", 4}, {"P M A 2", 3}, {"P C A 21", 0}, {"P N C 2", 2},
    {"P M N 21", 1}, {"P B A 2", 2}, {"P N A 21", 0}, {"P N N 2", 2}, {"C M M 2", 5}, {"C M C 21", 1},
    {"C C C 2", 3}, {"A M M 2", 5}, {"A B M 2", 3}, {"A M A 2", 2}, {"A B A 2", 1}, {"F M M 2", 4},
    {"F D D 2", 1}, {"I M M 2", 4}, {"I B A 2", 2}, {"I M A 2", 2}, {"P M M M", 26}, {"P N N N:1", 12},
    {"P N N N", 12}, {"P C C M", 17}, {"P B A N:1", 12}, {"P B A N", 12}, {"P M M A", 11}, {"P N N A", 4},
    {"P M N A", 8}, {"P C C A", 5}, {"P B A M", 8}, {"P C C N", 4}, {"P B C M", 4}, {"P N N M", 7},
    {"P M M N:1", 6}, {"P M M N", 6}, {"P B C N", 3}, {"P B C A", 2}, {"P N M A", 3}, {"C M C M", 7},
    {"C M C A", 6}, {"C M M M", 17}, {"C C C M", 12}, {"C M M A", 14}, {"C C C A:1", 8}, {"C C C A", 8},
    {"F M M M", 15}, {"F D D D:1", 7}, {"F D D D", 7}, {"I M M M", 14}, {"I B A M", 10}, {"I B C A", 5},
    {"I M M A", 9}, {"P 4", 3}, {"P 41", 0}, {"P 42", 3}, {"P 43", 0}, {"I 4", 2}, {"I 41", 1}, {"P -4", 7},
    {"I -4", 6}, {"P 4/M", 11}, {"P 42/M", 10}, {"P 4/N:1", 6}, {"P 4/N", 6}, {"P 42/N:1", 6}, {"P 42/N", 6},
    {"I 4/M", 8}, {"I 41/A:1", 5}, {"I 41/A", 5}, {"P 4 2 2", 15}, {"P 4 21 2", 6}, {"P 41 2 2", 3},
    {"P 41 21 2", 1}, {"P 42 2 2", 15}, {"P 42 21 2", 6}, {"P 43 2 2", 3}, {"P 43 21 2", 1}, {"I 4 2 2", 10},
    {"I 41 2 2", 6}, {"P 4 M M", 6}, {"P 4 B M", 3}, {"P 42 C M", 4}, {"P 42 N M", 3}, {"P 4 C C", 3},
    {"P 4 N C", 2}, {"P 42 M C", 5}, {"P 42 B C", 2}, {"I 4 M M", 4}, {"I 4 C M", 3}, {"I 41 M D", 2},
    {"I 41 C D", 1}, {"P -4 2 M", 14}, {"P -4 2 C", 13}, {"P -4 21 M", 5}, {"P -4 21 C", 4}, {"P -4 M 2", 11},
    {"P -4 C 2", 9}, {"P -4 B 2", 8}, {"P -4 N 2", 8}, {"I -4 M 2", 9}, {"I -4 C 2", 8}, {"I -4 2 M", 9},
    {"I -4 2 D", 4}, {"P 4/M M M", 20}, {"P 4/M C C", 13}, {"P 4/N B M:1", 13}, {"P 4/N B M", 13},
    {"P 4/N N C:1", 10}, {"P 4/N N C", 10}, {"P 4/M B M", 11}, {"P 4/M N C", 8}, {"P 4/N M M:1", 10},
    {"P 4/N M M", 10}, {"P 4/N C C:1", 6}, {"P 4/N C C", 6}, {"P 42/M M C", 17}, {"P 42/M C M", 15},
    {"P 42/N B C:1", 10}, {"P 42/N B C", 10}, {"P 42/N N M:1", 13}, {"P 42/N N M", 13}, {"P 42/M B C", 8},
    {"P 42/M N M", 10}, {"P 42/N M C:1", 7}, {"P 42/N M C", 7}, {"P 42/N C M:1", 9}, {"P 42/N C M", 9},
    {"I 4/M M M", 14}, {"I 4/M C M", 12}, {"I 41/A M D:1", 8}, {"I 41/A M D", 8}, {"I 41/A C D:1", 6},
    {"I 41/A C D", 6}, {"P 3", 3}, {"P 31", 0}, {"P 32", 0}, {"R 3", 1}, {"R 3:R", 1}, {"P -3", 6}, {"R -3", 5},
    {"R -3:R", 5}, {"P 3 1 2", 11}, {"P 3 2 1", 6}, {"P 31 1 2", 2}, {"P 31 2 1", 2}, {"P 32 1 2", 2},
    {"P 32 2 1", 2}, {"R 3 2", 5}, {"R 3 2:R", 5}, {"P 3 M 1", 4}, {"P 3 1 M", 3}, {"P 3 C 1", 3},
    {"P 3 1 C", 2}, {"R 3 M", 2}, {"R 3 M:R", 2}, {"R 3 C", 1}, {"R 3 C:R", 1}, {"P -3 1 M", 11},
    {"P -3 1 C", 8}, {"P -3 M 1", 9}, {"P -3 C 1", 6}, {"R -3 M", 8}, {"R -3 M:R", 8}, {"R -3 C", 5},
    {"R -3 C:R", 5}, {"P 6", 3}, {"P 61", 0}, {"P 65", 0}, {"P 62", 2}, {"P 64", 2}, {"P 63", 2}, {"P -6", 11},
    {"P 6/M", 11}, {"P 63/M", 8}, {"P 6 2 2", 13}, {"P 61 2 2", 2}, {"P 65 2 2", 2}, {"P 62 2 2", 10},
    {"P 64 2 2", 10}, {"P 63 2 2", 8}, {"P 6 M M", 5}, {"P 6 C C", 3}, {"P 63 C M", 3}, {"P 63 M C", 3},
    {"P -6 M 2", 14}, {"P -6 C 2", 11}, {"P -6 2 M", 11}, {"P -6 2 C", 8}, {"P 6/M M M", 17}, {"P 6/M C C", 12},
    {"P 63/M C M", 11}, {"P 63/M M C", 11}, {"P 2 3", 9}, {"F 2 3", 7}, {"I 2 3", 5}, {"P 21 3", 1},
    {"I 21 3", 2}, {"P M -3", 11}, {"P N -3:1", 7}, {"P N -3", 7}, {"F M -3", 8}, {"F D -3:1", 6}, {"F D -3", 6},
    {"I M -3", 7}, {"P A -3", 3}, {"I A -3", 4}, {"P 4 3 2", 10}, {"P 42 3 2", 12}, {"F 4 3 2", 9},
    {"F 41 3 2", 7}, {"I 4 3 2", 9}, {"P 43 3 2", 4}, {"P 41 3 2", 4}, {"I 41 3 2", 8}, {"P -4 3 M", 9},
    {"F -4 3 M", 8}, {"I -4 3 M", 7}, {"P -4 3 N", 8}, {"F -4 3 C", 7}, {"I -4 3 D", 4}, {"P M -3 M", 13},
    {"P N -3 N:1", 8}, {"P N -3 N", 8}, {"P M -3 N", 11}, {"P N -3 M:1", 11}, {"P N -3 M", 11}, {"F M -3 M", 11},
    {"F M -3 C", 9}, {"F D -3 M:1", 8}, {"F D -3 M", 8}, {"F D -3 C:1", 7}, {"F D -3 C", 7}, {"I M -3 M", 11},
    {"I A -3 D", 7},
};

// Rows whose representatives are fixed text by text.
const std::vector<std::pair<std::string, std::vector<std::string>>> kWyckoffTelling = {
    {"P -1", {"0,0,0", "0,0,1/2", "0,1/2,0", "1/2,0,0", "1/2,1/2,0", "1/2,0,1/2", "0,1/2,1/2", "1/2,1/2,1/2"}},
    {"P 2/M", {"0,0,0", "0,1/2,0", "0,0,1/2", "1/2,0,0", "1/2,1/2,0", "0,1/2,1/2", "1/2,0,1/2", "1/2,1/2,1/2", "0,y,0", "1/2,y,0", "0,y,1/2", "1/2,y,1/2", "x,0,z", "x,1/2,z"}},
    {"C 2/M", {"0,0,0", "0,1/2,0", "0,0,1/2", "0,1/2,1/2", "1/4,1/4,0", "1/4,1/4,1/2", "0,y,0", "0,y,1/2", "x,0,z"}},
    {"A 2/M", {"0,0,0", "0,1/2,0", "1/2,0,1/2", "1/2,1/2,1/2", "0,1/4,1/4", "1/2,1/4,3/4", "0,y,0", "1/2,y,1/2", "x,0,z"}},
    {"I 2/M", {"0,0,0", "0,1/2,0", "1/2,0,0", "1/2,1/2,0", "3/4,1/4,3/4", "1/4,1/4,3/4", "0,y,0", "1/2,y,0", "x,0,z"}},
    {"P M M M", {"0,0,0", "1/2,0,0", "0,0,1/2", "1/2,0,1/2", "0,1/2,0", "1/2,1/2,0", "0,1/2,1/2", "1/2,1/2,1/2", "x,0,0", "x,0,1/2", "x,1/2,0", "x,1/2,1/2", "0,y,0", "0,y,1/2", "1/2,y,0", "1/2,y,1/2", "0,0,z", "0,1/2,z", "1/2,0,z", "1/2,1/2,z", "0,y,z", "1/2,y,z", "x,0,z", "x,1/2,z", "x,y,0", "x,y,1/2"}},
    {"P N N N:1", {"0,0,0", "1/2,0,0", "0,0,1/2", "0,1/2,0", "1/4,1/4,1/4", "3/4,3/4,3/4", "x,0,0", "x,0,1/2", "0,y,0", "1/2,y,0", "0,0,z", "0,1/2,z"}},
    {"P N N N", {"1/4,1/4,1/4", "3/4,1/4,1/4", "1/4,1/4,3/4", "1/4,3/4,1/4", "1/2,1/2,1/2", "0,0,0", "x,1/4,1/4", "x,1/4,3/4", "1/4,y,1/4", "3/4,y,1/4", "1/4,1/4,z", "1/4,3/4,z"}},
    {"P 3 1 2", {"0,0,0", "0,0,1/2", "1/3,2/3,0", "1/3,2/3,1/2", "2/3,1/3,0", "2/3,1/3,1/2", "0,0,z", "1/3,2/3,z", "2/3,1/3,z", "x,-x,0", "x,-x,1/2"}},
    {"P 31 1 2", {"x,-x,1/3", "x,-x,5/6"}},
    {"P 32 1 2", {"x,-x,2/3", "x,-x,1/6"}},
    {"P 6/M M M", {"0,0,0", "0,0,1/2", "1/3,2/3,0", "1/3,2/3,1/2", "0,0,z", "1/2,0,0", "1/2,0,1/2", "1/3,2/3,z", "1/2,0,z", "x,0,0", "x,0,1/2", "x,2x,0", "x,2x,1/2", "x,0,z", "x,2x,z", "x,y,0", "x,y,1/2"}},
    {"I A -3 D", {"0,0,0", "1/8,1/8,1/8", "1/8,0,1/4", "3/8,0,1/4", "x,x,x", "x,0,1/4", "1/8,y,-y+1/4"}},
    {"I M -3 M", {"0,0,0", "0,1/2,1/2", "1/4,1/4,1/4", "1/4,0,1/2", "x,0,0", "x,x,x", "x,0,1/2", "0,y,y", "1/4,y,-y+1/2", "0,y,z", "x,x,z"}},
    {"P 6 2 2", {"0,0,0", "0,0,1/2", "1/3,2/3,0", "1/3,2/3,1/2", "0,0,z", "1/2,0,0", "1/2,0,1/2", "1/3,2/3,z", "1/2,0,z", "x,0,0", "x,0,1/2", "x,-x,0", "x,-x,1/2"}},
    {"P 4/N N C:1", {"0,0,0", "0,0,1/2", "1/2,0,0", "1/2,0,1/4", "0,0,z", "1/4,1/4,1/4", "1/2,0,z", "x,x,0", "x,0,0", "x,0,1/2"}},
    {"P -4 N 2", {"0,0,0", "0,0,1/2", "0,1/2,1/4", "0,1/2,3/4", "0,0,z", "x,-x+1/2,1/4", "x,x+1/2,1/4", "0,1/2,z"}},
    {"P 63/M C M", {"0,0,1/4", "0,0,0", "1/3,2/3,1/4", "1/3,2/3,0", "0,0,z", "1/2,0,0", "x,0,1/4", "1/3,2/3,z", "x,2x,0", "x,y,1/4", "x,0,z"}},
    {"F D -3 C:1", {"0,0,0", "1/8,1/8,1/8", "3/8,3/8,3/8", "1/4,0,0", "x,x,x", "x,0,0", "1/8,y,-y+1/4"}},
    {"F D -3 C", {"1/8,1/8,1/8", "1/4,1/4,1/4", "0,0,0", "7/8,1/8,1/8", "x,x,x", "x,1/8,1/8", "1/4,y,-y"}},
    {"R -3 C", {"0,0,1/4", "0,0,0", "0,0,z", "1/2,0,0", "x,0,1/4"}},
    {"R -3 C:R", {"1/4,1/4,1/4", "0,0,0", "x,x,x", "1/2,0,0", "x,-x+1/2,1/4"}},
    {"R 3 2", {"0,0,0", "0,0,1/2", "0,0,z", "x,0,0", "x,0,1/2"}},
    {"R 3 2:R", {"0,0,0", "1/2,1/2,1/2", "x,x,x", "0,y,-y", "1/2,y,-y"}},
};

TEST(WyckoffTable, RowSymbolsAndCountsInTableOrder) {
    Fill_Wyckoff_Orbit_Table();
    // The sizes are asserted before the loop indexes both lists with the same counter.
    ASSERT_EQ(kWyckoffCounts.size(), 273u);
    ASSERT_EQ(Wyckoff_Orbit_Table.size(), 273u);
    for (std::size_t i = 0; i < 273; ++i) {
        EXPECT_EQ(Wyckoff_Orbit_Table[i].HM, kWyckoffCounts[i].first) << "row " << i + 1;
        EXPECT_EQ(Wyckoff_Orbit_Table[i].Norb, kWyckoffCounts[i].second) << kWyckoffCounts[i].first;
    }
}

TEST(WyckoffTable, FixedRowsHoldTheirTextsInLetterOrder) {
    Fill_Wyckoff_Orbit_Table();
    ASSERT_EQ(kWyckoffTelling.size(), 24u);
    for (const auto& [hm, texts] : kWyckoffTelling) {
        const Wyckoff_Orbit_Record* w = nullptr;
        // The loop runs to the end and keeps the last match, which is the only one because symbols
        // are unique in the table.
        for (const auto& r : Wyckoff_Orbit_Table)
            if (r.HM == hm) w = &r;
        ASSERT_NE(w, nullptr) << hm;
        ASSERT_EQ(w->Norb, static_cast<int>(texts.size())) << hm;
        for (std::size_t k = 0; k < texts.size(); ++k) EXPECT_EQ(w->Str_Orbit[k], texts[k]) << hm << " slot " << k + 1;
        // For P M M M, with 26 texts, this loop does not run; for P 31 1 2, with two, it covers
        // slots 3 to 26.
        for (std::size_t k = texts.size(); k < Wyckoff_Max_Orbits; ++k) EXPECT_TRUE(w->Str_Orbit[k].empty()) << hm;
    }
}

}  // namespace
}  // namespace odx

namespace odx {
namespace {

// The settings' symbols by space-group number, in row order ("number|symbol|symbol...").
const char* const kSettingSymbols[] = {
    "1|P 1|A 1|B 1|C 1|I 1|R 1|F 1",
    "2|P -1|A -1|B -1|C -1|I -1|R -1|F -1",
    "3|P 1 2 1|P 2|P 1 1 2|P 2 1 1",
    "4|P 1 21 1|P 21|P 1 1 21|P 21 1 1",
    "5|C 1 2 1|C 2|A 1 2 1|A 2|I 1 2 1|I 2|A 1 1 2|B 1 1 2|I 1 1 2|B 2 1 1|C 2 1 1|I 2 1 1",
    "6|P 1 M 1|P M|P 1 1 M|P M 1 1",
    "7|P 1 C 1|P C|P 1 N 1|P N|P 1 A 1|P A|P 1 1 A|P 1 1 N|P 1 1 B|P B 1 1|P N 1 1|P C 1 1",
    "8|C 1 M 1|C M|A 1 M 1|A M|I 1 M 1|I M|A 1 1 M|B 1 1 M|I 1 1 M|B M 1 1|C M 1 1|I M 1 1",
    "9|C 1 C 1|C C|A 1 N 1|A N|I 1 A 1|I A|A 1 A 1|A A|C 1 N 1|C N|I 1 C 1|I C|A 1 1 A|B 1 1 N|I 1 1 B|B 1 1 B|A 1 1 N|I 1 1 A|B B 1 1|C N 1 1|I C 1 1|C C 1 1|B N 1 1|I B 1 1",
    "10|P 1 2/M 1|P 2/M|P 1 1 2/M|P 2/M 1 1",
    "11|P 1 21/M 1|P 21/M|P 1 1 21/M|P 21/M 1 1|B 1 21/M 1|B 21/M",
    "12|C 1 2/M 1|C 2/M|A 1 2/M 1|A 2/M|I 1 2/M 1|I 2/M|A 1 1 2/M|B 1 1 2/M|I 1 1 2/M|B 2/M 1 1|C 2/M 1 1|I 2/M 1 1|F 1 2/M 1|F 2/M",
    "13|P 1 2/C 1|P 2/C|P 1 2/C 1|P 1 2/N 1|P 2/N|P 1 2/A 1|P 2/A|P 1 1 2/A|C 1 1 2/A|P 1 1 2/N|P 1 1 2/B|P 2/B 1 1|P 2/N 1 1|P 2/C 1 1",
    "14|P 1 21/C 1|P 21/C|B 1 21/C 1|B 21/C|P 1 21/N 1|P 21/N|P 1 21/A 1|P 21/A|P 1 1 21/A|P 1 1 21/N|P 1 1 21/B|P 21/B 1 1|P 21/N 1 1|P 21/C 1 1",
    "15|C 1 2/C 1|C 2/C|A 1 2/N 1|A 2/N|I 1 2/A 1|I 2/A|A 1 2/A 1|A 2/A|C 1 2/N 1|C 2/N|I 1 2/C 1|I 2/C|A 1 1 2/A|B 1 1 2/N|I 1 1 2/B|B 1 1 2/B|A 1 1 2/N|I 1 1 2/A|B 2/B 1 1|C 2/N 1 1|I 2/C 1 1|C 2/C 1 1|B 2/N 1 1|I 2/B 1 1",
    "16|P 2 2 2",
    "17|P 2 2 21|P 21 2 2|P 2 21 2",
    "18|P 21 21 2|P 2 21 21|P 21 2 21",
    "19|P 21 21 21",
    "20|C 2 2 21|A 21 2 2|B 2 21 2",
    "21|C 2 2 2|A 2 2 2|B 2 2 2",
    "22|F 2 2 2",
    "23|I 2 2 2",
    "24|I 21 21 21",
    "25|P M M 2|P 2 M M|P M 2 M",
    "26|P M C 21|P C M 21|P 21 M A|P 21 A M|P B 21 M|P M 21 B",
    "27|P C C 2|P 2 A A|P B 2 B",
    "28|P M A 2|P B M 2|P 2 M B|P 2 C M|P C 2 M|P M 2 A",
    "29|P C A 21|P B C 21|P 21 A B|P 21 C A|P C 21 B|P B 21 A",
    "30|P N C 2|P C N 2|P 2 N A|P 2 A N|P B 2 N|P N 2 B",
    "31|P M N 21|P N M 21|P 21 M N|P 21 N M|P N 21 M|P M 21 N",
    "32|P B A 2|P 2 C B|P C 2 A",
    "33|P N A 21|P B N 21|P 21 N B|P 21 C N|P C 21 N|P N 21 A",
    "34|P N N 2|P 2 N N|P N 2 N",
    "35|C M M 2|A 2 M M|B M 2 M",
    "36|C M C 21|C C M 21|A 21 M A|A 21 A M|B B 21 M|B M 21 B",
    "37|C C C 2|A 2 A A|B B 2 B",
    "38|A M M 2|B M M 2|B 2 M M|C 2 M M|C M 2 M|A M 2 M",
    "39|A B M 2|B M A 2|B 2 C M|C 2 M B|C M 2 A|A C 2 M",
    "40|A M A 2|B B M 2|B 2 M B|C 2 C M|C C 2 M|A M 2 A",
    "41|A B A 2|B B A 2|B 2 C B|C 2 C B|C C 2 A|A C 2 A",
    "42|F M M 2|F 2 M M|F M 2 M",
    "43|F D D 2|F 2 D D|F D 2 D",
    "44|I M M 2|I 2 M M|I M 2 M",
    "45|I B A 2|I 2 C B|I C 2 A",
    "46|I M A 2|I B M 2|I 2 M B|I 2 C M|I C 2 M|I M 2 A",
    "47|P M M M",
    "48|P N N N:1|P N N N",
    "49|P C C M|P M A A|P B M B",
    "50|P B A N:1|P B A N|P N C B:1|P N C B|P C N A:1|P C N A",
    "51|P M M A|P M M B|P B M M|P C M M|P M C M|P M A M",
    "52|P N N A|P N N B|P B N N|P C N N|P N C N|P N A N",
    "53|P M N A|P N M B|P B M N|P C N M|P N C M|P M A N",
    "54|P C C A|P C C B|P B A A|P C A A|P B C B|P B A B",
    "55|P B A M|P M C B|P C M A",
    "56|P C C N|P N A A|P B N B",
    "57|P B C M|P C A M|P M C A|P M A B|P B M A|P C M B",
    "58|P N N M|P M N N|P N M N",
    "59|P M M N:1|P M M N|P N M M:1|P N M M|P M N M:1|P M N M",
    "60|P B C N|P C A N|P N C A|P N A B|P B N A|P C N B",
    "61|P B C A|P C A B",
    "62|P N M A|P M N B|P M N B:1|P B N M|P B N M:1|P C M N|P M C N|P M C N:1|P N A M",
    "63|C M C M|C C M M|A M M A|A M A M|B B M M|B M M B|B M M B:1",
    "64|C M C A|C C M B|C C M B:1|A B M A|A C A M|B B C M|B M A B",
    "65|C M M M|A M M M|B M M M",
    "66|C C C M|A M A A|B A M B",
    "67|C M M A|C M M B|A B M M|A C M M|B M C M|B M A M",
    "68|C C C A:1|C C C A|C C C B:1|C C C B|A B A A:1|A B A A|A C A A:1|A C A A|B B C B:1|B B C B|B B A B:1|B B A B",
    "69|F M M M",
    "70|F D D D:1|F D D D",
    "71|I M M M",
    "72|I B A M|I M C B|I C M A:1|I C M A",
    "73|I B C A|I C A B",
    "74|I M M A|I M M B|I B M M|I C M M|I M C M|I M A M",
    "75|P 4",
    "76|P 41",
    "77|P 42",
    "78|P 43",
    "79|I 4",
    "80|I 41",
    "81|P -4",
    "82|I -4",
    "83|P 4/M",
    "84|P 42/M",
    "85|P 4/N:1|P 4/N",
    "86|P 42/N:1|P 42/N",
    "87|I 4/M",
    "88|I 41/A:1|I 41/A",
    "89|P 4 2 2",
    "90|P 4 21 2|C 4 2 21",
    "91|P 41 2 2",
    "92|P 41 21 2",
    "93|P 42 2 2",
    "94|P 42 21 2",
    "95|P 43 2 2",
    "96|P 43 21 2",
    "97|I 4 2 2",
    "98|I 41 2 2",
    "99|P 4 M M",
    "100|P 4 B M",
    "101|P 42 C M",
    "102|P 42 N M",
    "103|P 4 C C",
    "104|P 4 N C",
    "105|P 42 M C",
    "106|P 42 B C",
    "107|I 4 M M",
    "108|I 4 C M",
    "109|I 41 M D",
    "110|I 41 C D",
    "111|P -4 2 M",
    "112|P -4 2 C",
    "113|P -4 21 M",
    "114|P -4 21 C",
    "115|P -4 M 2",
    "116|P -4 C 2",
    "117|P -4 B 2|C -4 B 2",
    "118|P -4 N 2",
    "119|I -4 M 2",
    "120|I -4 C 2",
    "121|I -4 2 M",
    "122|I -4 2 D|F -4 D 2",
    "123|P 4/M M M",
    "124|P 4/M C C",
    "125|P 4/N B M:1|P 4/N B M",
    "126|P 4/N N C:1|P 4/N N C",
    "127|P 4/M B M",
    "128|P 4/M N C",
    "129|P 4/N M M:1|P 4/N M M",
    "130|P 4/N C C:1|P 4/N C C",
    "131|P 42/M M C",
    "132|P 42/M C M",
    "133|P 42/N B C:1|P 42/N B C",
    "134|P 42/N N M:1|P 42/N N M",
    "135|P 42/M B C",
    "136|P 42/M N M",
    "137|P 42/N M C:1|P 42/N M C",
    "138|P 42/N C M:1|P 42/N C M",
    "139|I 4/M M M|F 4/M M M",
    "140|I 4/M C M",
    "141|I 41/A M D:1|I 41/A M D",
    "142|I 41/A C D:1|I 41/A C D",
    "143|P 3",
    "144|P 31",
    "145|P 32",
    "146|R 3|R 3:R",
    "147|P -3",
    "148|R -3|R -3:R",
    "149|P 3 1 2",
    "150|P 3 2 1",
    "151|P 31 1 2",
    "152|P 31 2 1",
    "153|P 32 1 2",
    "154|P 32 2 1",
    "155|R 3 2|R 3 2:R",
    "156|P 3 M 1",
    "157|P 3 1 M",
    "158|P 3 C 1",
    "159|P 3 1 C",
    "160|R 3 M|R 3 M:R",
    "161|R 3 C|R 3 C:R",
    "162|P -3 1 M",
    "163|P -3 1 C",
    "164|P -3 M 1",
    "165|P -3 C 1",
    "166|R -3 M|R -3 M:R",
    "167|R -3 C|R -3 C:R",
    "168|P 6",
    "169|P 61",
    "170|P 65",
    "171|P 62",
    "172|P 64",
    "173|P 63",
    "174|P -6",
    "175|P 6/M",
    "176|P 63/M",
    "177|P 6 2 2",
    "178|P 61 2 2",
    "179|P 65 2 2",
    "180|P 62 2 2",
    "181|P 64 2 2",
    "182|P 63 2 2",
    "183|P 6 M M",
    "184|P 6 C C",
    "185|P 63 C M",
    "186|P 63 M C",
    "187|P -6 M 2",
    "188|P -6 C 2",
    "189|P -6 2 M",
    "190|P -6 2 C",
    "191|P 6/M M M",
    "192|P 6/M C C",
    "193|P 63/M C M",
    "194|P 63/M M C",
    "195|P 2 3",
    "196|F 2 3",
    "197|I 2 3",
    "198|P 21 3",
    "199|I 21 3",
    "200|P M -3|P M 3",
    "201|P N -3:1|P N -3|P N 3",
    "202|F M -3|F M 3",
    "203|F D -3:1|F D -3|F D 3",
    "204|I M -3|I M 3",
    "205|P A -3|P A 3",
    "206|I A -3|I A 3",
    "207|P 4 3 2",
    "208|P 42 3 2",
    "209|F 4 3 2",
    "210|F 41 3 2",
    "211|I 4 3 2",
    "212|P 43 3 2",
    "213|P 41 3 2",
    "214|I 41 3 2",
    "215|P -4 3 M",
    "216|F -4 3 M",
    "217|I -4 3 M",
    "218|P -4 3 N",
    "219|F -4 3 C",
    "220|I -4 3 D",
    "221|P M -3 M|P M 3 M",
    "222|P N -3 N:1|P N -3 N|P N 3 N",
    "223|P M -3 N|P M 3 N",
    "224|P N -3 M:1|P N -3 M|P N 3 M",
    "225|F M -3 M|F M 3 M",
    "226|F M -3 C|F M 3 C",
    "227|F D -3 M:1|F D -3 M|F D 3 M",
    "228|F D -3 C:1|F D -3 C|F D 3 C",
    "229|I M -3 M|I M 3 M",
    "230|I A -3 D|I A 3 D",
};

TEST(SettingsTable, EverySymbolStandsInItsRow) {
    Fill_SpaceGroup_Settings_Table();
    // Runs on across the entries, so the list must give every row in table order: entry 1 covers
    // rows 1 to 7, entry 2 rows 8 to 14 and entry 3 rows 15 to 18.
    int row = 0;
    for (const char* entry : kSettingSymbols) {
        std::vector<std::string> parts;
        std::string item;
        // The loop has no condition of its own because the terminating zero also ends the last
        // item: it is stored first and the loop left afterwards. A split that stopped at the zero
        // would lose the final symbol.
        for (const char* c = entry;; ++c) {
            if (*c == '|' || *c == '\0') {
                parts.push_back(item);
                item.clear();
                if (*c == '\0') break;
            } else {
                item += *c;
            }
        }
        // The first part is the space-group number, so the symbols start at index 1.
        const int number = std::stoi(parts[0]);
        for (std::size_t k = 1; k < parts.size(); ++k) {
            ++row;
            // Stops before setting_row throws when the list has more symbols than the table has
            // rows.
            ASSERT_LE(row, 612);
            EXPECT_EQ(setting_row(row).HM, parts[k]) << "row " << row;
            EXPECT_EQ(setting_row(row).NumSpg, number) << "row " << row;
        }
    }
    // A list that ends too early passes the checks above and is caught here.
    EXPECT_EQ(row, 612);
}

}  // namespace
}  // namespace odx
