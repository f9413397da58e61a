/*
 * Pins down the text helpers: case changes, blank removal, cutting and splitting of words,
 * counting and replacing of substrings, and parts of file names. Many cases fix behaviour at the
 * edges, such as blank input, a missing separator, a full list or a text that is too long, because
 * callers see these results directly. Split_Words reports failure through the shared
 * String_Error_Flag and its message of fixed width, whereas Replace_Substring hands its warning
 * back in an argument.
 */
#include "text/string_utilities.h"

#include <gtest/gtest.h>

namespace odx {
namespace {

TEST(CaseConversion, ChangesOnlyAsciiLettersAndKeepsLength) {
    EXPECT_EQ(Upper_Case("abc  "), "ABC  ");
    EXPECT_EQ(Upper_Case("   "), "   ");
    EXPECT_EQ(Upper_Case("x1\xe9z"), "X1\xe9Z");  // accented byte passes unchanged
    // In ASCII, @ stands just before A and [ just after Z, so a range test that is off by one
    // would change them.
    EXPECT_EQ(Lower_Case("AbC-Z[@"), "abc-z[@");
    std::string s = "Fe1 oCC";
    Upper_Case_Inplace(s);
    EXPECT_EQ(s, "FE1 OCC");
    Lower_Case_Inplace(s);
    EXPECT_EQ(s, "fe1 occ");
}

TEST(RemoveBlanks, PacksNonBlankCharactersAndKeepsTabs) {
    EXPECT_EQ(Remove_Blanks(" a b "), "ab");
    EXPECT_EQ(Remove_Blanks("a\tb c"), "a\tbc");
    EXPECT_EQ(Remove_Blanks("    "), "");
}

TEST(ErrorState, ResetGivesA150BlankMessage) {
    Set_String_Error("boom");
    EXPECT_TRUE(String_Error_Flag);
    EXPECT_EQ(String_Error_Message.substr(0, 5), "boom ");
    Reset_String_Error();
    EXPECT_FALSE(String_Error_Flag);
    EXPECT_EQ(String_Error_Message, std::string(150, ' '));
    Set_String_Error(std::string(200, 'x'));
    EXPECT_EQ(String_Error_Message, std::string(150, 'x'));
}

TEST(EqualStringSets, ComparesOneWayIgnoringTrailingBlanks) {
    const std::vector<std::string> xy{"x", "y"}, yx{"y ", "x"}, aa{"a", "a"}, ab{"a", "b"}, xyz{"x", "y", "z"};
    EXPECT_TRUE(Equal_String_Sets(xy, 2, yx, 2));
    EXPECT_FALSE(Equal_String_Sets(xy, 2, xyz, 3));
    EXPECT_TRUE(Equal_String_Sets(xy, 0, xyz, 0));
    // The comparison goes one way only: each a of the first list is found in the second. With the
    // lists swapped, b has no partner and the result is false.
    EXPECT_TRUE(Equal_String_Sets(aa, 2, ab, 2));
    EXPECT_FALSE(Equal_String_Sets(ab, 2, aa, 2));
}

// Lists of fields of different widths differ, whatever their texts and counts.
TEST(EqualStringSets, ListsOfDifferentEntryLengthsDiffer) {
    const std::vector<std::string> xy{"x", "y"}, yx{"y", "x"};
    // The widths outrank the count: even with zero entries, lists of widths 3 and 5 differ. A
    // width of npos does not match 5 either.
    const struct {
        int n;
        std::size_t length1, length2;
        bool equal;
    } cases[] = {{2, 3, 5, false}, {0, 3, 5, false}, {2, 5, std::string::npos, false},
                 {2, 4, 4, true},  {0, 4, 4, true}};
    for (const auto& c : cases)
        EXPECT_EQ(Equal_String_Sets(xy, c.n, yx, c.n, c.length1, c.length2), c.equal)
            << c.n << ' ' << c.length1 << ' ' << c.length2;
}

TEST(CutFirstWord, CutsAtTheFirstBlankAndLeftAdjustsTheRest) {
    struct Case {
        std::string line, word, rest;
        int word_length, rest_length;
    };
    const Case cases[] = {
        {"  abc def   ", "abc", "def", 3, 3},
        {"abc", "abc", "", 3, 0},
        {"x", "x", "", 1, 0},
        {"     ", "", "", 0, 0},
        {"a\tb c", "a\tb", "c", 3, 1},  // only the blank separates words
    };
    for (const auto& c : cases) {
        std::string line = c.line, word = "old";
        int wl = -1, rl = -1;
        Cut_First_Word(line, rl, word, wl);
        EXPECT_EQ(word, c.word) << c.line;
        EXPECT_EQ(line, c.rest) << c.line;
        EXPECT_EQ(wl, c.word_length) << c.line;
        EXPECT_EQ(rl, c.rest_length) << c.line;
    }
}

TEST(SplitWords, KeepsQuotedGroupsTogether) {
    std::vector<std::string> w(10);
    int n = 0;
    Split_Words("a \"b c\" d", w, n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(w[0], "a");
    EXPECT_EQ(w[1], "b c");
    EXPECT_EQ(w[2], "d");
    EXPECT_FALSE(String_Error_Flag);

    Split_Words("a \"\" b", w, n);  // an empty quoted word ends the splitting
    EXPECT_EQ(n, 1);

    Split_Words("a b \"c d", w, n);
    EXPECT_TRUE(String_Error_Flag);
    EXPECT_EQ(String_Error_Message.substr(0, 20), "Non balanced quotes!");
    EXPECT_EQ(n, 2);
}

TEST(SplitWords, ReportsAFullListWithCountOneAboveCapacity) {
    std::vector<std::string> w(2);
    int n = 0;
    // The size of the list is its capacity, and it is not grown. The count of 3 for two entries
    // marks the overflow, so it must not be used as a bound for reading the list.
    Split_Words("a b c", w, n);
    EXPECT_TRUE(String_Error_Flag);
    EXPECT_EQ(String_Error_Message.substr(0, 26), "Dimension of DIRE exceeded");
    EXPECT_EQ(n, 3);
    EXPECT_EQ(w[0], "a");
    EXPECT_EQ(w[1], "b");
}

TEST(SplitWords, CutsWordsToTheEntryLength) {
    std::vector<std::string> w(3);
    int n = 0;
    Split_Words("oxygen \"long quoted\"", w, n, 4);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(w[0], "oxyg");
    EXPECT_EQ(w[1], "long");
}

TEST(CountSubstring, SharesOneCharacterBetweenOccurrences) {
    // The search goes on from the last character of a match: the a at position 3 of ababa ends the
    // first aba and starts the second.
    EXPECT_EQ(Count_Substring("ababa", "aba"), 2);
    EXPECT_EQ(Count_Substring("aaaa", "aa"), 3);
    EXPECT_EQ(Count_Substring("abc", "x"), 0);
}

// The last character of a one-character text is also its first, so resuming there would find the
// same match for ever; the search must step past it. A blank substring counts as 0.
TEST(CountSubstring, OneCharacterSubstringEnds) {
    EXPECT_EQ(Count_Substring("a,b,,c", ","), 3);
    EXPECT_EQ(Count_Substring("aaaa", "a"), 4);
    EXPECT_EQ(Count_Substring("a b", " "), 0);
}

TEST(TextBeforeLast, CutsAtTheLastOccurrence) {
    EXPECT_EQ(Text_Before_Last("a,b,c", ","), "a,b");
    // Without the separator the whole text comes back, less its trailing blanks.
    EXPECT_EQ(Text_Before_Last("abc  ", ","), "abc");
    EXPECT_EQ(Text_Before_Last(",abc", ","), "");
}

TEST(ReplaceSubstring, UsesBothStrategies) {
    std::string warning = "x";
    std::string t = "x+x";
    Replace_Substring(t, "x", "y", warning);
    EXPECT_EQ(t, "y+y");
    EXPECT_EQ(warning, "");

    t = "xab y";
    // The new text contains the old one, so replacing until no ab is left would never end; each
    // occurrence must be replaced just once.
    Replace_Substring(t, "ab", "abc", warning);
    EXPECT_EQ(t, "xabc y");

    t = "no match";
    Replace_Substring(t, "ab", "abc", warning);
    EXPECT_EQ(t, "no match");
    EXPECT_EQ(warning, "");
}

TEST(ReplaceSubstring, OneCharacterOldTextInsideNewTextEnds) {
    std::string warning;
    std::string t = "a.b.c";
    Replace_Substring(t, ".", "..", warning);
    EXPECT_EQ(t, "a..b..c");
    t = "aaa";
    Replace_Substring(t, "a", "ab", warning);
    EXPECT_EQ(t, "ababab");
}

TEST(ReplaceSubstring, WarnsWhenASegmentExceeds1024Characters) {
    std::string warning;
    std::string t = "ab" + std::string(1100, 'z') + "ab";
    Replace_Substring(t, "ab", "abc", warning);
    EXPECT_EQ(warning, " => Warning! ... string too long to be fetch into the splitted_string");
    EXPECT_EQ(t, "abc" + std::string(1024, 'z') + "abc");

    // The warning goes by the distance of consecutive occurrences; a piece before the
    // first or after the last occurrence is cut to 1024 characters without one.
    struct Case {
        std::string text, result;
        bool warned;
    };
    const std::string z1023(1023, 'z'), z1024(1024, 'z');
    // The first case warns although nothing is lost: ab and 1023 letters put the starts 1025
    // apart, while the piece between them still fits. With 1022 letters the starts are 1024 apart
    // and there is no warning.
    const Case cases[] = {
        {"ab" + z1023 + "ab", "abc" + z1023 + "abc", true},     // starts 1025 apart
        {"ab" + std::string(1022, 'z') + "ab", "abc" + std::string(1022, 'z') + "abc", false},
        {z1024 + "yy" + "ab", z1024 + "abc", false},                      // only the piece before is too long
        {"ab" + z1024 + "yy", "abc" + z1024, false},              // only the piece after
    };
    for (const auto& c : cases) {
        t = c.text;
        Replace_Substring(t, "ab", "abc", warning);
        // Comparing sizes and a bool keeps a failure from printing texts of more than a thousand
        // letters.
        EXPECT_EQ(t.size(), c.result.size()) << c.text.size();
        EXPECT_EQ(t == c.result, true) << c.text.size();
        EXPECT_EQ(!warning.empty(), c.warned) << c.text.size();
    }
}

TEST(TextAfterLast, SkipsOneCharacterOfTheSeparator) {
    EXPECT_EQ(Text_After_Last("a:b:c", ":"), "c");
    // Just one character is skipped, whatever the length of the separator, so the second colon
    // stays.
    EXPECT_EQ(Text_After_Last("a::b", "::"), ":b");
    EXPECT_EQ(Text_After_Last("abc", ":"), "abc");
}

TEST(PathFolder, CutsAtTheLastPlatformSeparator) {
    const std::string sep(1, Path_Separator);
    EXPECT_EQ(Path_Folder("data" + sep + "run" + sep + "x.pcr"), "data" + sep + "run");
    // A name without a separator comes back whole, not as an empty folder. The empty result
    // belongs to a file right after a leading separator.
    EXPECT_EQ(Path_Folder("x.pcr"), "x.pcr");
    EXPECT_EQ(Path_Folder(sep + "x.pcr"), "");
}

#ifndef _WIN32
// On Linux the folder ends at the last "/"; a backslash is a character of a file name.
TEST(PathFolder, CutsLinuxPathsAtTheirLastSlash) {
    EXPECT_EQ(Path_Folder("/runs/garnet/x.pcr"), "/runs/garnet");
    EXPECT_EQ(Path_Folder("a\\b"), "a\\b");
    EXPECT_EQ(Path_Folder("data/a\\b.dat"), "data");
}
#endif

// The last dot decides. With the dot kept, "name." and "name" can be told apart; without it, both
// give an empty text.
TEST(FileExtension, KeepsOrDropsTheDot) {
    EXPECT_EQ(File_Extension("run.1.pcr"), ".pcr");
    EXPECT_EQ(File_Extension("run.1.pcr", false), "pcr");
    EXPECT_EQ(File_Extension("name."), ".");
    EXPECT_EQ(File_Extension("name.", false), "");
    EXPECT_EQ(File_Extension("name"), "");
    EXPECT_EQ(File_Extension("name", false), "");
}

}  // namespace
}  // namespace odx
