// NEWS: year blocks, the expert classes and the news file of the command line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tavrex/settings_help/tavrex_news.h"
#include "tavrex_run.h"

using namespace tavrex_test;

namespace {

// Runs the built program on NEWS commands and checks which dates and entries come out, then tests
// the escaping of page text by a direct call. The keyword tests put several commands into one run
// and use this helper to cut the log into answers: it copies the lines after a command's echo up
// to the next echo or the end of the log, and returns nothing if the command was not echoed.
std::vector<std::string> after(const run_result& r, const std::string& command) {
    int at = find_line(r.log, "    >> Input command: " + command);
    std::vector<std::string> lines;
    if (at < 0) return lines;
    for (int i = at + 1; i < static_cast<int>(r.log.size()) && r.log[i].rfind("    >> Input command:", 0) != 0; ++i)
        lines.push_back(r.log[i]);
    return lines;
}

TEST(News, YearSelectorsAndTheWholeList) {
    // The order matters: NEWS alone follows NEWS 2016 in the same run, so its 88 dates, against
    // 11, also show that the earlier year is dropped.
    auto r = run_keywords("NEWS 16\nNEWS 2016\nNEWS\nNEWS ALL\n");
    auto by_two = after(r, "NEWS 16"), by_four = after(r, "NEWS 2016");
    EXPECT_EQ(by_two, by_four);
    EXPECT_EQ(count_prefix(by_two, "   . "), 11);  // the eleven dates of 2016
    EXPECT_EQ(by_two[find_prefix(by_two, "   . ")], "   . Dec. 16 :");
    auto all = after(r, "NEWS");
    EXPECT_EQ(count_prefix(all, "   . "), 88);
    EXPECT_EQ(count_prefix(all, "   . Jan. 17 :"), 1);
    EXPECT_EQ(count_prefix(all, "   . sept. 06:"), 1);
    // Only NEWS alone gives the lower-case "all": the keyword's ALL selects no year.
    auto upper = after(r, "NEWS ALL");
    EXPECT_EQ(count_prefix(upper, "   . "), 0);
    EXPECT_EQ(count_prefix(upper, "     # "), 0);
    // The heading proves that the command was answered, so the zero counts above do not come from
    // an empty slice.
    EXPECT_GE(find_line(upper, "     Main new features implemented in TAVREX:"), 0);
    // Expert entries stay hidden in user mode.
    EXPECT_EQ(find_prefix(all, "     # DEBUG, DEBUG_2 and DEBUG_3 keywords"), -1);
}

TEST(News, ExpertEntriesAndTheExpertOnlySelection) {
    // The first command comes before EXPERT switches the mode, so its EXPERT argument is tried in
    // user mode; the last two run in expert mode.
    auto r = run_keywords("NEWS 13 EXPERT\nEXPERT\nNEWS 13\nNEWS 2013 EXPERT_ONLY\n");
    auto user = after(r, "NEWS 13 EXPERT");
    EXPECT_EQ(count_prefix(user, "   . "), 0);  // no always-class date in 2013, and no entry
    EXPECT_EQ(count_prefix(user, "     # "), 0);
    auto expert = after(r, "NEWS 13");
    int debug = find_prefix(expert, "     # DEBUG, DEBUG_2 and DEBUG_3 keywords : access to debug modes and create");
    ASSERT_GE(debug, 0);
    EXPECT_EQ(expert[debug + 4], "       [only in EXPERT mode]");
    EXPECT_EQ(count_prefix(expert, "   . April 13 :"), 1);
    auto only = after(r, "NEWS 2013 EXPERT_ONLY");
    EXPECT_EQ(count_prefix(only, "     # LST_EXTI"), 0);
    int dated = find_line(only, "   . April 13 :");
    ASSERT_GE(dated, 0);
    // Searching at position 0 only makes this a prefix test: the expert entry must stand directly
    // under its date.
    EXPECT_EQ(only[dated + 1].rfind("     # DEBUG, DEBUG_2", 0), 0u);
}

TEST(News, CommandLineWritesTheNewsFile) {
    // Input from /dev/null ends at once, so a read does not wait for the keyboard.
    std::string command = std::string("'") + TAVREX_BINARY + "' NEWS < /dev/null > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto news = odx_test::file_lines("TAVREX_news.txt");
    EXPECT_GE(find_line(news, "     Main new features implemented in TAVREX:"), 0);
    EXPECT_GE(find_line(news, "   . Jan. 17 :"), 0);
    EXPECT_GE(find_line(news, "  TAVREX news are stored in the TAVREX_news.txt file."), 0);
    // 237 entries in all, the expert ones hidden.
    int entries = count_prefix(news, "     # ");
    EXPECT_GT(entries, 200);
    EXPECT_LT(entries, 237);
}

}  // namespace

// In a page only what a browser would read as markup is written as an entity.
TEST(News, PageTextKeepsAllButMarkupStarts) {
    // A less-than sign is replaced before a letter, a slash or an exclamation mark, but stays
    // before a blank, a digit or the end of the text. An ampersand is replaced before a name or a
    // number sign, and stays before a blank or another ampersand.
    const std::pair<const char*, const char*> cases[] = {
        {"mu*<R> is given", "mu*&lt;R> is given"},
        {"the <return> key", "the &lt;return> key"},
        {"a </b> c", "a &lt;/b> c"},
        {"x <!-- y", "x &lt;!-- y"},
        {"0 < x < 1", "0 < x < 1"},
        {"-d_AB < x < 0, n <0", "-d_AB < x < 0, n <0"},
        {"ends in <", "ends in <"},
        {"B for x > 1", "B for x > 1"},
        {"A & B, &&", "A & B, &&"},
        {"&nbsp; &#65;", "&amp;nbsp; &amp;#65;"},
        {"", ""},
    };
    for (const auto& [text, page] : cases) EXPECT_EQ(tavrex::html_shown_text(text), page) << text;
}
