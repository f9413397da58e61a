// The keyword manual: one entry per keyword number, its layout and the entries given in full.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/settings_help/tavrex_manual.h"
#include "tavrex/core/tavrex_state.h"

using namespace tavrex;

namespace {

// Keyword numbers start at 1, and 0 means that the name was not found. The tests subtract 1 to
// index the manual, so a name passed here has to be in the table, spelled exactly as it is there.
int number_of(const std::string& name) {
    for (int k = 0; k < keyword_count; ++k)
        if (keyword_table.keyword_names[k] == name) return k + 1;
    return 0;
}

TEST(KeywordManual, EveryEntryUnderItsKeywordNumberWithItsTitle) {
    // Both tables are global state. The names must be filled before number_of can find anything,
    // and the manual before its lines are read, so the tests here begin with these two calls.
    init_keyword_table();
    set_keywords_manual();
    int with_entry = 0;
    for (int k = 1; k <= keyword_count; ++k) {
        const auto& lines = keyword_manual.lines[k - 1];
        const int n = keyword_manual.line_count[k - 1];
        // A count of zero marks a keyword without an entry of its own, as DIST_DHA below, whose
        // text stands inside the entry of DIST.
        if (n == 0) continue;
        ++with_entry;
        // The assertion also protects the fixed indices that follow: a blank line, the title, a
        // blank line.
        ASSERT_GE(n, 8) << k;
        EXPECT_EQ(lines[0], "") << k;
        EXPECT_EQ(lines[2], "") << k;
        EXPECT_NE(lines[1].find("> "), std::string::npos) << k;
        for (const auto& l : lines) EXPECT_LE(l.size(), 128u) << k;
    }
    EXPECT_EQ(with_entry, 158);
    EXPECT_EQ(keyword_manual.line_count[number_of("DIST_DHA") - 1], 0);
    // Titles are not uniform: the indent is one or two blanks, the colon may be absent, and the
    // wording can differ from the keyword's name in the table.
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
    // The sections after the first begin eleven lines apart, at 21, 32 and 43; the last one fills
    // the entry up to its 56 lines.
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
        // Most entries compared here end with a blank line, so the last item is one line higher:
        // ABSORPTION with 10 lines has it at index 8. REF_APEX has no such blank, and its 9 lines
        // put the item at index 8 too.
        const bool closing_blank = std::string(c.name) != "REF_APEX";
        EXPECT_EQ(l[c.lines - 1 - (closing_blank ? 1 : 0)], c.last_item) << c.name;
    }
    EXPECT_EQ(keyword_manual.lines[number_of("ABSORPTION") - 1][3], "    . type:                CALCULATION keyword");
}

// Line counts of the entries, the fourteen shortest ones and the narrow layout of SET and
// SETTING.
TEST(KeywordManual, EntryLengthsAndNarrowItems) {
    init_keyword_table();
    set_keywords_manual();
    auto count = [](const char* name) { return keyword_manual.line_count[number_of(name) - 1]; };
    struct Case { const char* name; int lines; };
    const Case cases[] = {{"FIND_HKL_LIST", 61}, {"EULER_TO_KAPPA", 11}, {"KAPPA_TO_EULER", 11}, {"DATA_XRAYS", 15},
                          {"CREATE_ACE", 14},    {"CREATE_CEL", 14},     {"CREATE_CFL", 14},     {"CREATE_PCR", 14},
                          {"CREATE_KVS", 22},    {"CREATE_INS", 16},     {"REF_APEX", 9},        {"REF_DENZO", 9},
                          {"REF_EVAL", 9},       {"REF_ABS_CRYSALIS", 9}};
    for (const auto& c : cases) EXPECT_EQ(count(c.name), c.lines) << c.name;
    std::vector<std::string> shortest;
    // The start value only has to exceed the longest entry, which has 61 lines.
    int fewest = 100;
    for (int k = 1; k <= keyword_count; ++k) {
        const int n = keyword_manual.line_count[k - 1];
        // Without this skip the keywords that have no entry would make the minimum zero.
        if (n == 0) continue;
        fewest = std::min(fewest, n);
        if (n == 8) shortest.push_back(keyword_table.keyword_names[k - 1]);
    }
    EXPECT_EQ(fewest, 8);
    // The names are gathered in the order of the keyword numbers, so this comparison checks the
    // table order as well as the set. LIST_EXTI/LST_EXTI is a single name in the table.
    EXPECT_EQ(shortest, (std::vector<std::string>{"HEADER", "LIST_EXTI/LST_EXTI", "REF_D8V_CU", "REF_D8V_MO", "REF_KCCD",
                                                  "REF_SADABS", "REF_SHELX", "REF_SIR", "REF_SUPERFLIP",
                                                  "REF_SUPERNOVA", "REF_X2S", "REF_XCALIBUR", "SAVE_SETTINGS",
                                                  "SETTING"}));
    ASSERT_EQ(keyword_manual.lines[number_of("DATA_XRAYS") - 1].size(), 15u);
    EXPECT_EQ(keyword_manual.lines[number_of("DATA_XRAYS") - 1][13],
              "    . identical keywords:  DATA_XRAYS, XRAYS_DATA, DATA_XRAY, XRAY_DATA");
    EXPECT_EQ(keyword_manual.lines[number_of("DIST") - 1][54], "    . identical keywords:  DIST_DHA, DHA, POS_H, CALC_POS_H");
    for (const char* name : {"SET", "SETTING"}) {
        const auto& l = keyword_manual.lines[number_of(name) - 1];
        // Column 11 is the first one after "    . type:". The value begins at column 19 in these
        // two entries, against column 27 in the entry of ABSORPTION.
        EXPECT_EQ(l[3].find_first_not_of(' ', 11), 19u) << name;
        EXPECT_EQ(l[3].substr(0, 19), "    . type:        ") << name;
    }
    // USER_MAT takes a number or a description, in two forms of arguments.
    const auto& u = keyword_manual.lines[number_of("USER_MAT") - 1];
    // The search stops at the entry's line count, and finding nothing returns that same end
    // position.
    EXPECT_NE(std::find(u.begin(), u.begin() + count("USER_MAT"), "  or"), u.begin() + count("USER_MAT"));
}

// The manual as a whole: about 2,380 lines, and the program-control and element-data entries
// say what their keywords do beyond a one-line meaning.
TEST(KeywordManual, SizeOfTheWholeManual) {
    init_keyword_table();
    set_keywords_manual();
    // The range leaves room for small changes of wording, while the loss of a group of entries
    // would fall below it.
    int total = 0;
    for (int k = 1; k <= keyword_count; ++k) total += keyword_manual.line_count[k - 1];
    EXPECT_GE(total, 2300);
    EXPECT_LE(total, 2450);
    for (const char* name : {"EXIT", "PAUSE", "UPDATE", "UNIT", "WRITE_ZUNIT", "DATA_ATOMIC_DENSITY", "DATA_ATOMIC_RADIUS",
                             "DATA_ATOMIC_WEIGHT", "SG_EXTI", "EDIT"})
        EXPECT_GE(keyword_manual.line_count[number_of(name) - 1], 15) << name;
}

// FIND_HKL_LIST stays the longest entry and no text passes 94 characters, whatever the
// other entries say.
TEST(KeywordManual, LongestEntryAndLongestText) {
    init_keyword_table();
    set_keywords_manual();
    std::vector<std::string> longest;
    int most = 0;
    std::size_t widest = 0;
    for (int k = 1; k <= keyword_count; ++k) {
        const int n = keyword_manual.line_count[k - 1];
        // A longer entry discards the names gathered so far, and one of equal length is added to
        // them. A second entry of 61 lines would therefore appear in the list and fail the
        // comparison below.
        if (n > most) longest.clear();
        if (n >= most && n > 0) {
            most = n;
            longest.push_back(keyword_table.keyword_names[k - 1]);
        }
        for (int j = 0; j < n; ++j) {
            const auto& l = keyword_manual.lines[k - 1][static_cast<std::size_t>(j)];
            // Trailing blanks do not count. For a blank line find_last_not_of returns npos, and
            // adding 1 wraps it to 0, so such a line has no width.
            widest = std::max(widest, l.find_last_not_of(' ') + 1);
        }
    }
    EXPECT_EQ(most, 61);
    EXPECT_EQ(longest, std::vector<std::string>{"FIND_HKL_LIST"});
    EXPECT_LE(widest, 94u);
}

}  // namespace
