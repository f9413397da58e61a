// The keyword manual: one entry per keyword number, its layout and the entries given in full.
#include <gtest/gtest.h>

#include <string>

#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/settings_help/tavrex_manual.h"
#include "tavrex/core/tavrex_state.h"

using namespace tavrex;

namespace {

int number_of(const std::string& name) {
    for (int k = 0; k < keyword_count; ++k)
        if (keyword_table.keyword_names[k] == name) return k + 1;
    return 0;
}

TEST(KeywordManual, EveryEntryUnderItsKeywordNumberWithItsTitle) {
    init_keyword_table();
    set_keywords_manual();
    int with_entry = 0;
    for (int k = 1; k <= keyword_count; ++k) {
        const auto& lines = keyword_manual.lines[k - 1];
        const int n = keyword_manual.line_count[k - 1];
        if (n == 0) continue;
        ++with_entry;
        ASSERT_GE(n, 8) << k;
        EXPECT_EQ(lines[0], "") << k;
        EXPECT_EQ(lines[2], "") << k;
        EXPECT_NE(lines[1].find("> "), std::string::npos) << k;
        for (const auto& l : lines) EXPECT_LE(l.size(), 128u) << k;
    }
    EXPECT_EQ(with_entry, 158);
    EXPECT_EQ(keyword_manual.line_count[number_of("DIST_DHA") - 1], 0);
    EXPECT_EQ(keyword_manual.lines[number_of("SEARCH_SPGR") - 1][1], "  > SEARCH_SPACE_GROUP:");
    EXPECT_EQ(keyword_manual.lines[number_of("REF_D8V_CU") - 1][1], " > REF_D8V_Cu");
    EXPECT_EQ(keyword_manual.lines[number_of("HEADER") - 1][1], " > HEADER:");
    EXPECT_EQ(keyword_manual.lines[number_of("READ_CIF") - 1][1], "  > READ_CIF");
}

TEST(KeywordManual, DistanceFamilyAndTheEntriesGivenInFull) {
    init_keyword_table();
    set_keywords_manual();
    const int dist = number_of("DIST");
    ASSERT_EQ(keyword_manual.line_count[dist - 1], 56);
    const auto& d = keyword_manual.lines[dist - 1];
    EXPECT_EQ(d[21], "  > DIST_MULT:");
    EXPECT_EQ(d[32], "  > DIST_PLUS:");
    EXPECT_EQ(d[43], "  > DIST_DHA:");
    struct Case { const char* name; int lines; const char* last_item; };
    const Case cases[] = {{"ABSORPTION", 10, "                           MU, CALC_MU, MU_CALC"},
                          {"ANG", 24, "    . identical keywords:  ANG, ANGLE"},
                          {"REF_APEX", 9, "                           APEX, APEXII"},
                          {"WAVE", 18, "    . identical keywords:  WAVE, WAVELENGTH, WL, LAMBDA"},
                          {"MAN", 16, "    . identical keywords:  MAN, HELP"}};
    for (const auto& c : cases) {
        const int k = number_of(c.name);
        ASSERT_EQ(keyword_manual.line_count[k - 1], c.lines) << c.name;
        const auto& l = keyword_manual.lines[k - 1];
        const bool closing_blank = std::string(c.name) != "REF_APEX";
        EXPECT_EQ(l[c.lines - 1 - (closing_blank ? 1 : 0)], c.last_item) << c.name;
    }
    EXPECT_EQ(keyword_manual.lines[number_of("ABSORPTION") - 1][3], "    . type:                CALCULATION keyword");
}

}  // namespace
