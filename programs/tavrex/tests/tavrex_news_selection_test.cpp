// The release notes: the news file of the command line, the NEWS keyword with its year
// and expert selections, and the start-menu choice, run by the built program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tavrex_run.h"
#include "test_support/text_files.h"

namespace {

using tavrex_test::count_prefix;
using tavrex_test::find_line;
using tavrex_test::find_prefix;

std::vector<std::string> date_lines(const std::vector<std::string>& lines, const std::string& lead) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.rfind(lead + ". ", 0) == 0) out.push_back(l.substr(lead.size()));
    return out;
}

// The lines of the log between the echo of one keyword and the next one.
std::vector<std::string> answer_of(const std::vector<std::string>& log, const std::string& command) {
    int from = find_line(log, "    >> Input command: " + command);
    std::vector<std::string> out;
    if (from < 0) return out;
    for (int i = from + 1; i < static_cast<int>(log.size()) && log[i].rfind("    >> Input command:", 0) != 0; ++i)
        out.push_back(log[i]);
    return out;
}

TEST(NewsFileE2e, CommandLineWritesEveryYearNewestFirst) {
    std::string command = std::string("'") + TAVREX_BINARY + "' NEWS < /dev/null > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto news = odx_test::file_lines("TAVREX_news.txt");
    auto screen = odx_test::file_lines("screen.txt");
    // The news lines go to the file only, written with three leading blanks.
    int open = find_line(news, "     Main new features implemented in TAVREX:");
    ASSERT_GE(open, 0);
    EXPECT_EQ(news[open - 1], "   ");
    EXPECT_EQ(news[open + 1], "     (for more details, see the TAVREX manual (MAN keyword))");
    EXPECT_EQ(find_prefix(screen, "     Main new features"), -1);
    auto dates = date_lines(news, "   ");
    ASSERT_EQ(dates.size(), 88u);
    EXPECT_EQ(dates.front(), ". Jan. 17 :");
    EXPECT_EQ(dates[1], ". Dec. 16 :");
    EXPECT_EQ(dates.back(), ". sept. 06:");
    EXPECT_NE(std::find(dates.begin(), dates.end(), ". Feb. 10:"), dates.end());
    EXPECT_NE(std::find(dates.begin(), dates.end(), ". nov. 06:"), dates.end());
    // Expert entries stay out of a user-mode run.
    EXPECT_LT(count_prefix(news, "     # "), 237);
    EXPECT_EQ(find_prefix(news, "     # New WRITE_BONDS"), -1);
    // The closing message reaches the screen and the file.
    for (const auto* lines : {&news, &screen}) {
        int closing = find_line(*lines, "  TAVREX news are stored in the TAVREX_news.txt file.");
        ASSERT_GE(closing, 0);
        EXPECT_EQ((*lines)[closing - 1], "   ");
    }
}

struct news_case {
    const char* keywords;
    const char* command;
    std::vector<std::string> dates;  // empty: no date line; {"-"}: not checked
    int entries;                     // lines beginning "  # "
    const char* present;             // a line that must be there ("" for none)
    const char* absent;              // a line that must not be there
};

class NewsSelection : public ::testing::TestWithParam<news_case> {};

TEST_P(NewsSelection, SelectsYearsAndExpertEntries) {
    const auto& c = GetParam();
    auto r = tavrex_test::run_keywords(c.keywords);
    auto out = answer_of(r.log, c.command);
    ASSERT_FALSE(out.empty()) << c.command;
    EXPECT_GE(find_line(out, "     Main new features implemented in TAVREX:"), 0);
    auto dates = date_lines(out, "   ");
    if (c.dates.size() == 1 && c.dates[0] == "-") {
        // dates not checked
    } else if (!c.dates.empty()) {
        ASSERT_GE(dates.size(), c.dates.size());
        for (std::size_t i = 0; i < c.dates.size(); ++i) EXPECT_EQ(dates[i], c.dates[i]) << i;
    } else {
        EXPECT_TRUE(dates.empty());
    }
    if (c.entries >= 0) {
        EXPECT_EQ(count_prefix(out, "     # "), c.entries);
    }
    if (*c.present) {
        EXPECT_GE(find_line(out, c.present), 0) << c.present;
    }
    if (*c.absent) {
        EXPECT_EQ(find_line(out, c.absent), -1) << c.absent;
    }
}

const char* const star_k_expert = "       for STAR_K (available only in expert mode)";
const char* const debug_entry =
    "     # DEBUG, DEBUG_2 and DEBUG_3 keywords : access to debug modes and create";

INSTANTIATE_TEST_SUITE_P(
    Selections, NewsSelection,
    ::testing::Values(
        // Two digits and four digits select the same block.
        news_case{"NEWS 16\n", "NEWS 16",
                  {". Dec. 16 :", ". Nov. 16 :", ". Oct. 16 :", ". Sept. 16 :", ". July 16 :", ". June 16 :",
                   ". May 16 :", ". April 16 :", ". March 16 :", ". February 16 :", ". January 16 :"},
                  -1, "", "   . Jan. 17 :"},
        news_case{"NEWS 2016\n", "NEWS 2016", {". Dec. 16 :"}, -1, "", "   . Dec. 15 :"},
        // The 2007 block ends with November 2006.
        news_case{"NEWS 07\n", "NEWS 07",
                  {". sept. 07:", ". july 07:", ". april 07:", ". march 07:", ". feb. 07:", ". jan. 07:",
                   ". nov. 06:"},
                  -1, "", "   . oct. 06:"},
        // The selector is compared as stored with "all": the upper-cased ALL and ALLX select
        // no block.
        news_case{"NEWS ALLX\n", "NEWS ALLX", {}, 0, "", ""},
        news_case{"NEWS ALL\n", "NEWS ALL", {}, 0, "", ""},
        // Expert mode shows all 237 entries; the expert-only variants stay out.
        news_case{"EXPERT\nNEWS\n", "NEWS", {". Jan. 17 :"}, 237, star_k_expert, ""},
        news_case{"NEWS 1999\n", "NEWS 1999", {}, 0, "", ""},
        // Expert-only words without expert mode: the always-class dates alone.
        news_case{"NEWS EXPERT_ONLY\n", "NEWS EXPERT_ONLY", {". Jan. 17 :", ". Dec. 16 :"}, 0, "", ""},
        // Expert mode: every entry, the expert lines of STAR_K included.
        news_case{"EXPERT\nNEWS 17\n", "NEWS 17", {". Jan. 17 :"}, -1, star_k_expert, ""},
        news_case{"EXPERT\nNEWS 13\n", "NEWS 13", {". Nov 13 :"}, -1, debug_entry, ""},
        // Expert mode and the expert-only flag: the expert entries under their dates.
        news_case{"EXPERT\nNEWS 13 EXPERT\n", "NEWS 13 EXPERT", {"-"}, -1, debug_entry, "   . Nov 13 :"},
        news_case{"EXPERT\nNEWS 17 ONLY_EXPERT\n", "NEWS 17 ONLY_EXPERT", {". Jan. 17 :"}, 2,
                  "     # The TAVREX routine associated to STAR_K keyword has been changed to", star_k_expert}));

TEST(NewsKeywordE2e, NewsAloneResetsTheYearAndTheExpertFlag) {
    auto r = tavrex_test::run_keywords("NEWS 2010\nNEWS\n");
    auto first = answer_of(r.log, "NEWS 2010");
    auto dates = date_lines(first, "   ");
    ASSERT_FALSE(dates.empty());
    EXPECT_EQ(dates.front(), ". Dec. 10 :");
    EXPECT_EQ(dates.back(), ". Jan. 10:");
    auto second = answer_of(r.log, "NEWS");
    EXPECT_EQ(date_lines(second, "   ").size(), 88u);
}

TEST(NewsMenuE2e, WhatsNewChoiceFillsTheNewsFileAndTheScreen) {
    // The keyword loop comes first (skip_start_menu); X leaves it for the menu.
    tavrex_test::write_file("input.txt", "x\n6\n\n0\n");
    std::string command = std::string("'") + TAVREX_BINARY + "' < input.txt > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto news = odx_test::file_lines("TAVREX_news.txt");
    auto screen = odx_test::file_lines("screen.txt");
    EXPECT_EQ(date_lines(news, "     ").size(), 88u);
    EXPECT_EQ(date_lines(screen, "     ").size(), 88u);
    EXPECT_EQ(find_line(news, "     TAVREX news in TAVREX_news.txt file."), -1);
    EXPECT_GE(find_line(screen, "     TAVREX news in TAVREX_news.txt file."), 0);
    // The run's log takes the lines after the news again.
    auto log = odx_test::file_lines("tavrex.log");
    EXPECT_GE(find_line(log, "     TAVREX news in TAVREX_news.txt file."), 0);
}

}  // namespace
