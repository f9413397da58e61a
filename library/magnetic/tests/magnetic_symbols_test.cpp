// The symbols of the magnetic group database against the ISO-MAG labels and,
// independently, against spglib's symbols of the family space groups; every
// group is found by its number and by its symbols.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "magnetic/magnetic_database.h"
#include "magnetic/magnetic_groups.h"

using namespace odx;

namespace {

struct Symbol_Row {
    std::string bns, og, bns_family, og_family;
};

std::vector<Symbol_Row> symbol_table() {
    std::vector<Symbol_Row> rows;
    std::ifstream f(std::string(TEST_DATA_DIR) + "/magnetic_symbols.txt");
    std::string line;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cols;
        std::size_t start = 0;
        for (std::size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1)
            cols.push_back(line.substr(start, bar - start));
        cols.push_back(line.substr(start));
        if (cols.size() == 5) rows.push_back({cols[1], cols[2], cols[3], cols[4]});
    }
    return rows;
}

void ensure_loaded() {
    if (Database_Allocated && Magnetic_Database_Group_Loaded(Magnetic_Group_Count)) return;
    Load_Magnetic_Database_File(std::string(ODX_DATA_DIR) + "/Docs/magnetic_data.txt");
    ASSERT_FALSE(Database_Error_Flag) << Database_Error_Message;
}

// The space-group symbol a magnetic symbol names: primes, the subscript of the
// lattice letter ("P_C", "P_2c") and the 1' of a grey group dropped.
std::string family_of(std::string s, int type) {
    if (type == 2 && s.size() >= 2 && s.compare(s.size() - 2, 2, "1'") == 0) s.resize(s.size() - 2);
    std::string out;
    for (char c : s)
        if (c != '\'') out += c;
    if (out.size() > 2 && out[1] == '_') {
        std::size_t cut = 2;
        if (cut < out.size() && out[cut] >= '0' && out[cut] <= '9') ++cut;
        if (cut < out.size()) ++cut;
        out.erase(1, cut - 1);
    }
    return out;
}

}  // namespace

TEST(MagneticSymbols, EveryBnsAndOgSymbolIsTheIsoMagLabel) {
    ensure_loaded();
    const auto table = symbol_table();
    ASSERT_EQ(table.size(), 1651u);
    int bns_agree = 0, og_agree = 0;
    for (int n = 1; n <= Magnetic_Group_Count; ++n) {
        const auto& g = Magnetic_Database_Record(n);
        const auto& r = table[static_cast<std::size_t>(n - 1)];
        bns_agree += g.BNS_Symbol == r.bns;
        og_agree += g.OG_Symbol == r.og;
        EXPECT_EQ(g.BNS_Symbol, r.bns) << "group " << n;
        EXPECT_EQ(g.OG_Symbol, r.og) << "group " << n;
    }
    EXPECT_EQ(bns_agree, 1651);
    EXPECT_EQ(og_agree, 1651);
}

// Without its primes and lattice subscript a BNS symbol is the symbol of the
// space group of its BNS family, an OG symbol that of its OG family. The OG
// symbols of the six groups P_2c3_1 ... P_2c3_221 keep the screw of the
// unprimed subgroup, while their family, in the halved cell, has the opposite
// screw (3_1 and 3_2 swap): the tables name them so, and so does the database.
TEST(MagneticSymbols, SymbolsNameTheirFamilySpaceGroupAsSpglibDoes) {
    ensure_loaded();
    const auto table = symbol_table();
    ASSERT_EQ(table.size(), 1651u);
    const std::vector<int> og_screw_swapped = {1236, 1239, 1262, 1266, 1270, 1274};
    int bns_agree = 0, og_agree = 0;
    std::vector<int> og_differ;
    for (int n = 1; n <= Magnetic_Group_Count; ++n) {
        const auto& g = Magnetic_Database_Record(n);
        const auto& r = table[static_cast<std::size_t>(n - 1)];
        if (family_of(g.BNS_Symbol, g.Magnetic_Type) == r.bns_family) ++bns_agree;
        else ADD_FAILURE() << "group " << n << " " << g.BNS_Symbol << " vs " << r.bns_family;
        if (family_of(g.OG_Symbol, g.Magnetic_Type) == r.og_family) ++og_agree;
        else og_differ.push_back(n);
    }
    EXPECT_EQ(bns_agree, 1651);
    EXPECT_EQ(og_agree, 1645);
    EXPECT_EQ(og_differ, og_screw_swapped);
}

// A group is named by its number 1 to 1651, its BNS symbol or its OG symbol,
// searched in BNS order over both symbols. 33 OG symbols of type-4 groups read
// the same as the BNS symbol of an earlier group (P_C2 is BNS 3.6 and OG
// 5.5.23, which is BNS 5.17): those name the earlier group. A BNS number such
// as 62.441 is no name of a group.
TEST(MagneticSymbols, EveryGroupIsFoundByItsNumberAndItsSymbols) {
    ensure_loaded();
    int by_og_elsewhere = 0;
    for (int n = 1; n <= Magnetic_Group_Count; ++n) {
        const auto e = Magnetic_Database_Record(n);
        Magnetic_Space_Group_Type g;
        Magnetic_Space_Group_From_Database(std::to_string(n), "", g, std::nullopt, std::nullopt, true);
        ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << n << ": " << Magnetic_Symmetry_Error_Message;
        EXPECT_EQ(g.Shubnikov_Number, n);
        EXPECT_EQ(g.BNS_Number, e.BNS_Number_Text);
        EXPECT_EQ(g.OG_Number, e.OG_Number_Text);
        EXPECT_EQ(g.BNS_Symbol, e.BNS_Symbol);
        EXPECT_GT(g.Multip, 0) << n;

        Magnetic_Space_Group_From_Database(e.BNS_Symbol, "", g, std::nullopt, std::nullopt, true);
        ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << e.BNS_Symbol;
        EXPECT_EQ(g.Shubnikov_Number, n) << e.BNS_Symbol;

        Magnetic_Space_Group_From_Database(e.OG_Symbol + "  ", "", g, std::nullopt, std::nullopt, true);
        ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << e.OG_Symbol;
        if (g.Shubnikov_Number != n) {
            ++by_og_elsewhere;
            ASSERT_GE(g.Shubnikov_Number, 1);
            EXPECT_LT(g.Shubnikov_Number, n) << e.OG_Symbol;
            EXPECT_EQ(Magnetic_Database_Record(g.Shubnikov_Number).BNS_Symbol, e.OG_Symbol);
        }
    }
    EXPECT_EQ(by_og_elsewhere, 33);

    Magnetic_Space_Group_Type g;
    Magnetic_Space_Group_From_Database("62.441", "", g, std::nullopt, std::nullopt, true);
    EXPECT_TRUE(Magnetic_Symmetry_Error_Flag);
    EXPECT_EQ(Magnetic_Symmetry_Error_Message, " => The BNS symbol: 62.441 is illegal!");
    EXPECT_EQ(g.Shubnikov_Number, 0);
}
