// The user's guide tavrex.html written by the built program: from the command line, from a
// keyword file, with and without user matrices and shortcuts in the settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/settings_help/tavrex_manual.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"
#include "text/fixed_text.h"

namespace {

using tavrex_test::find_line;
using tavrex_test::find_prefix;
using tavrex_test::write_file;

int run_tavrex(const std::string& arguments) {
    std::string command = std::string("'") + TAVREX_BINARY + "' " + arguments + " < /dev/null > screen.txt 2>&1";
    return std::system(command.c_str());
}

std::vector<std::string> guide() { return odx_test::file_lines("tavrex.html"); }

// Each test starts without settings or guide of an earlier one in the same folder.
class TavrexUsersGuide : public ::testing::Test {
protected:
    void SetUp() override {
        std::remove("tavrex.ini");
        std::remove("tavrex.html");
    }
};

const char* const settings_with_user_entries =
    "[USER TRANSFORMATION MATRICES]\n"
    "MAT_1 = 1 0 0 0 1 0 0 0 1   ! identity\n"
    "MAT_2 = 0 1 0 1 0 0 0 0 -1  ! a and b swapped\n"
    "\n"
    "[USER SHORTCUTS]\n"
    "abcdefghijklmnopqrstuvwxy = KEYS CELL\n"
    "short = VERSION\n";

TEST_F(TavrexUsersGuide, CommandLineWritesTheFixedFrameOfThePage) {
    ASSERT_EQ(run_tavrex("HTML"), 0);
    auto g = guide();
    ASSERT_GT(g.size(), 200u);
    // Head.
    EXPECT_EQ(g[0], "<!-- TAVREX user's guide (HTML file) created by TAVREX.exe");
    EXPECT_EQ(g[1].rfind("     Web site : ", 0), 0u);
    EXPECT_EQ(g[2], "     Version : March 2017");
    EXPECT_EQ(g[4], "!-->");
    EXPECT_EQ(g[5], "<HTML>");
    EXPECT_EQ(g[6], "<HEAD>");
    EXPECT_EQ(g[7], "<style TYPE='text/css'>");
    int head_end = find_line(g, "</HEAD>");
    ASSERT_GT(head_end, 2);
    EXPECT_EQ(g[head_end - 2], "<A NAME=\"tavrex_main\"></A>");
    EXPECT_EQ(g[head_end - 1], "<TITLE>TAVREX user's guide</TITLE>");
    EXPECT_EQ(g[head_end + 1], "<BODY BGCOLOR=\"#FFFFFF\">");
    // The banner texts 2 to 26 as they stand, without the console's frame, in the centred block.
    int centre = find_line(g, "<center>");
    int centre_end = find_line(g, "</center>");
    ASSERT_EQ(centre_end - centre - 1, 25);
    EXPECT_EQ(g[centre + 1], std::string(64, '*'));
    EXPECT_EQ(g[centre + 2], "");
    EXPECT_EQ(g[centre + 3], "T A V R E X");
    EXPECT_EQ(g[centre + 9], "Ver. March 2017");
    EXPECT_EQ(g[centre + 11], std::string(63, '-') + "*");
    EXPECT_EQ(g[centre + 24], std::string(64, '*'));
    EXPECT_EQ(g[centre + 25], "");  // line 26, a single blank
    // ... the texts of the banner the program showed first on the screen, framed there.
    auto screen = odx_test::file_lines("screen.txt");
    int banner = tavrex_test::find_prefix(screen, "      ****");
    ASSERT_NE(banner, -1);
    for (int i = 0; i < 24; ++i) EXPECT_NE(screen[banner + i].find(g[centre + 1 + i]), std::string::npos) << i;
    // Sections in their order, each entered by its anchor.
    const char* sections[] = {
        "<A NAME=\"intro\"></A><p class=\"title_1\">&nbsp;&nbsp;Introduction :<br></p>",
        "<A NAME=\"kw_list\"></A><p class=\"title_1\">&nbsp;&nbsp;List of TAVREX keywords :<br></p>",
        "<A NAME=\"kw_details\"></A><p class=\"title_1\">&nbsp;&nbsp;Details of TAVREX keywords :<br></p>",
        "<A NAME=\"cla_section\"></A><p class=\"title_1\"> List of TAVREX command line arguments :<br></p>",
        "<A NAME='tavrex_news'></A><p class='title_1'>&nbsp;&nbsp;What's new in TAVREX ?<br></p>",
        "<A NAME=\"tavrex_ini\"></A><p class=\"title_1\">&nbsp;&nbsp;<font face=\"courier\"><b>tavrex.ini</b>"
        "</font> setting file :<br></p>",
        "<A NAME=\"tavrex_cfl\"></A><p class=\"title_1\">&nbsp;&nbsp;Examples of <font face=\"courier\"><b>.CFL</b>"
        "</font> input files :<br></p>",
        "<A NAME=\"tavrex_links\"></A><p class=\"title_1\">&nbsp;&nbsp;TAVREX links :<br></p>",
        "<A NAME=\"tavrex_linux\"></A><p class=\"title_1\">&nbsp;&nbsp;TAVREX under Linux:<br></p>",
    };
    int at = 0;
    for (const char* s : sections) {
        int i = find_line(g, s, at);
        EXPECT_GT(i, at) << s;
        if (i > at) at = i;
    }
    // The preformatted line under the keyword list keeps its trailing blank.
    EXPECT_NE(find_line(g, "<pre style='font-size:14' class='color_grey1'> "), -1);
    // Links and footer.
    EXPECT_NE(find_line(g, " <li class=\"item\"><a href=\"https://crystallography.example/progs/tavrex/tavrex_si_n.cfl\">"
                           "  Simulation of a neutron diffraction pattern for Si</a><p>"),
              -1);
    int library = find_line(g, "<A NAME=\"tavrex_links\"></A><p class=\"title_1\">&nbsp;&nbsp;TAVREX links :<br></p>");
    int ordanex = tavrex_test::find_prefix(g, " <li class=\"item\"><a href=\"", library + 11);
    ASSERT_NE(ordanex, -1);
    EXPECT_NE(g[ordanex].find("\" target=\"_blank\">Ordanex:</A>"), std::string::npos);
    EXPECT_EQ(g[ordanex + 1].rfind(" <font color=\"black\">", 0), 0u);
    ASSERT_GE(g.size(), 4u);
    const std::vector<std::string> tail(g.end() - 4, g.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"<br><br><hr>",
                                              "<p class='retrait_2'>last updated: <i>VK / ZELVA - March 2017</i></P>",
                                              "</BODY>", "</HTML>"}));
    // The screen says so, and two lines with a single blank end the command.
    int said = find_line(screen, "     The TAVREX user's guide (tavrex.html) in HTML format has been created.");
    ASSERT_NE(said, -1);
    EXPECT_EQ(screen.size(), static_cast<std::size_t>(said) + 4);
}

// Every keyword of the table, in table order: its list item, then its details (anchor, title,
// manual lines 4 on, the return link and the rule that closes the preformatted block).
TEST_F(TavrexUsersGuide, KeywordListAndDetailsFollowTheTableAndManual) {
    ASSERT_EQ(run_tavrex("HTML"), 0);
    auto g = guide();
    tavrex::init_keyword_table();
    tavrex::set_keywords_manual();
    int list = find_line(g, "<ul><ul>");
    ASSERT_NE(list, -1);
    int details = find_line(g, "<A NAME=\"kw_details\"></A><p class=\"title_1\">&nbsp;&nbsp;Details of TAVREX keywords :<br></p>");
    ASSERT_NE(details, -1);
    int at = details + 1;
    for (int k = 0; k < tavrex::keyword_count; ++k) {
        const std::string name = odx::ftext::trimmed(tavrex::keyword_table.keyword_names[k]);
        SCOPED_TRACE(name);
        EXPECT_EQ(g[list + 1 + k], "   <li class=\"item\"><A HREF=\"#" + name + "\">" + name + "</A>");
        ASSERT_EQ(g[at], "<A NAME=\"" + name + "\"></A>");
        const auto& lines = tavrex::keyword_manual.lines[k];
        const int count = tavrex::keyword_manual.line_count[k];
        std::string title = count >= 2 ? odx::ftext::trimmed(lines[1]) : std::string();
        if (title.find_first_of("<&") == std::string::npos) {
            EXPECT_EQ(g[at + 1], "<p class='title_3'>" + title + "</p> <pre style='font-size:14' class='color_grey1'>");
        }
        const int body = std::max(0, count - 3);
        for (int j = 0; j < body; ++j) {
            const std::string l = odx::ftext::trimmed(lines[3 + j]);
            if (l.find_first_of("<&") == std::string::npos) {
                EXPECT_EQ(g[at + 2 + j], l);
            }
        }
        EXPECT_EQ(g[at + 2 + body], "<A HREF=\"#kw_list\">[return to keywords list]</a>");
        EXPECT_EQ(g[at + 3 + body], "<hr></pre>");
        at += 4 + body;
    }
    EXPECT_EQ(g[list + 1 + tavrex::keyword_count], "</ul></ul><br>");
    EXPECT_EQ(g[at], "<A HREF=\"#tavrex_main\">[return]</a>");
    // Names with a "/" stay whole in link and anchor.
    EXPECT_NE(find_line(g, "   <li class=\"item\"><A HREF=\"#LIST_SG/LST_SG\">LIST_SG/LST_SG</A>"), -1);
    EXPECT_NE(find_line(g, "<A NAME=\"LIST_SG/LST_SG\"></A>"), -1);
}

// Console texts go into the page as the console shows them, trimmed; only a "<" that a
// browser would take for a tag becomes "&lt;", so that "<return>" and "<R>" are not lost.
TEST_F(TavrexUsersGuide, ConsoleTextsAreWrittenAsShownWithoutLosingText) {
    ASSERT_EQ(run_tavrex("HTML"), 0);
    auto g = guide();
    const std::string page = odx_test::file_text("tavrex.html");
    EXPECT_EQ(page.find("<return>"), std::string::npos);
    EXPECT_EQ(page.find("<R>"), std::string::npos);
    int news = find_line(g, "<A NAME='tavrex_news'></A><p class='title_1'>&nbsp;&nbsp;What's new in TAVREX ?<br></p>");
    ASSERT_NE(news, -1);
    struct Case {
        const char* line;
        int from;
    };
    const Case cases[] = {
        {"    . meaning:             the program waits for the &lt;return> key, in a keyword", 0},
        {"    . remark:              M lies between A and B for 0 < x < 1 and beyond", 0},
        {"                           B for x > 1", 0},
        {"     # MU keyword: mu*&lt;R> is given with the equivalent radius of the crystal.", news},
    };
    for (const auto& c : cases) EXPECT_GT(find_line(g, c.line, c.from), c.from - 1) << c.line;
}

// Every news line but a date line is three blanks and the line trimmed; a blank news line
// is three blanks.
TEST_F(TavrexUsersGuide, NewsLinesTakeThreeBlanks) {
    ASSERT_EQ(run_tavrex("HTML"), 0);
    auto g = guide();
    int news = find_line(g, "<A NAME='tavrex_news'></A><p class='title_1'>&nbsp;&nbsp;What's new in TAVREX ?<br></p>");
    ASSERT_NE(news, -1);
    ASSERT_GT(static_cast<int>(g.size()), news + 6);
    EXPECT_EQ(g[news + 1], "<pre>");
    EXPECT_EQ(g[news + 2], "   ");
    EXPECT_EQ(g[news + 3], "     Main new features implemented in TAVREX:");
    EXPECT_EQ(g[news + 4], "     (for more details, see the TAVREX manual (MAN keyword))");
    EXPECT_EQ(g[news + 5], "   ");
    EXPECT_EQ(g[news + 6].substr(0, 5), "     ");  // the author
    EXPECT_NE(g[news + 6].substr(5, 1), " ");
    EXPECT_EQ(g[news + 7], "   ");
    EXPECT_GT(find_prefix(g, "     # ", news), news);
    EXPECT_GT(find_line(g, "       for Chi values above 180 degrees.", news), news);  // a continuation line
    EXPECT_EQ(find_prefix(g, "  # ", news), -1);
    EXPECT_EQ(find_line(g, "", news + 1), find_line(g, "<A HREF=\"#tavrex_main\">[return]</a>", news) - 1);
}

TEST_F(TavrexUsersGuide, NewsDateLinesBecomeDateSpans) {
    ASSERT_EQ(run_tavrex("HTML"), 0);
    auto g = guide();
    int news = find_line(g, "<A NAME='tavrex_news'></A><p class='title_1'>&nbsp;&nbsp;What's new in TAVREX ?<br></p>");
    ASSERT_NE(news, -1);
    EXPECT_EQ(g[news + 1], "<pre>");
    EXPECT_GT(find_line(g, "<span class=\"date\"> Jan. 17 </span><br>", news), news);
}

// The tags the page opens are all closed, in order: a browser lays the page out as intended.
TEST_F(TavrexUsersGuide, PageTagsAreBalanced) {
    ASSERT_EQ(run_tavrex("HTML"), 0);
    const std::string page = odx_test::file_text("tavrex.html");
    const std::set<std::string> paired = {"html", "head", "body", "title", "style", "pre", "ul",
                                          "a",    "font", "b",    "center", "span", "i"};
    std::vector<std::string> open;
    std::vector<std::string> faults;
    std::size_t p = page.find("!-->");  // after the head comment
    ASSERT_NE(p, std::string::npos);
    while ((p = page.find('<', p)) != std::string::npos) {
        // "0 < x" is text to a browser: only a letter, "/" or "!" after "<" opens markup.
        char next = p + 1 < page.size() ? page[p + 1] : ' ';
        if (!std::isalpha(static_cast<unsigned char>(next)) && next != '/' && next != '!') {
            ++p;
            continue;
        }
        std::size_t e = page.find('>', p);
        ASSERT_NE(e, std::string::npos);
        std::string tag = page.substr(p + 1, e - p - 1);
        p = e;
        bool closing = !tag.empty() && tag[0] == '/';
        if (closing) tag.erase(0, 1);
        std::string name;
        for (char c : tag) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') break;
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (!paired.count(name)) continue;
        if (!closing) {
            open.push_back(name);
            if (name == "style") p = page.find("</style>", p);  // the sheet's braces are no tags
            continue;
        }
        if (!open.empty() && open.back() == name)
            open.pop_back();
        else
            faults.push_back("</" + name + "> at " + std::to_string(p));
    }
    EXPECT_TRUE(faults.empty()) << faults.front();
    EXPECT_TRUE(open.empty()) << open.size() << " left open, last <" << open.back() << ">";
}

TEST_F(TavrexUsersGuide, UserMatricesAndShortcutsOfTheSettingsCloseTheExample) {
    write_file("tavrex.ini", settings_with_user_entries);
    ASSERT_EQ(run_tavrex("HTML"), 0);
    auto g = guide();
    int back = find_line(g, "    N_pattern_background         = 50.        ");
    ASSERT_NE(back, -1);
    const std::vector<std::string> expected = {
        "    N_pattern_background         = 50.        ",
        "",
        "    <font color=\"darkred\">[USER TRANSFORMATION MATRICES]</font>",
        "    MAT_1                        =     1.  0.  0.    0.  1.  0.    0.  0.  1.   !  identity",
        "    MAT_2                        =     0.  1.  0.    1.  0.  0.    0.  0. -1.   !  a and b swapped",
        "",
        "",
        "    <font color=\"darkred\">[USER SHORTCUTS]</font>          ! only in expert mode",
        "    abcdefghijklmnopqrst = KEYS CELL",
        "    short                = VERSION",
        "",
        "<A HREF=\"#tavrex_main\">[return]</a>",
        "</pre>",
    };
    ASSERT_GE(g.size(), back + expected.size());
    EXPECT_EQ(std::vector<std::string>(g.begin() + back, g.begin() + back + expected.size()), expected);
}

TEST_F(TavrexUsersGuide, WithoutUserEntriesTwoEmptyLinesEndTheExample) {
    ASSERT_EQ(run_tavrex("HTML"), 0);
    auto g = guide();
    int back = find_line(g, "    N_pattern_background         = 50.        ");
    ASSERT_NE(back, -1);
    EXPECT_EQ(g[back + 1], "");
    EXPECT_EQ(g[back + 2], "");
    EXPECT_EQ(g[back + 3], "<A HREF=\"#tavrex_main\">[return]</a>");
}

TEST_F(TavrexUsersGuide, AnExistingGuideIsOverwrittenAndRunsRepeat) {
    write_file("tavrex.html", std::string(100000, 'x') + "\n");
    ASSERT_EQ(run_tavrex("HTML"), 0);
    const std::string first = odx_test::file_text("tavrex.html");
    EXPECT_EQ(first.rfind("<!-- TAVREX", 0), 0u);
    EXPECT_EQ(first.find("xxxx"), std::string::npos);
    ASSERT_EQ(run_tavrex("HTML"), 0);
    EXPECT_EQ(odx_test::file_text("tavrex.html"), first);
}

// The keyword, with its synonyms, from a keyword file; BROWSE without a browser starts nothing.
TEST_F(TavrexUsersGuide, KeywordsOfAKeywordFileWriteTheGuide) {
    for (const char* keyword : {"HTML", "MAN_HTML", "HTML_MAN", "HTML BROWSE"}) {
        SCOPED_TRACE(keyword);
        std::remove("tavrex.html");
        auto r = tavrex_test::run_keywords(std::string(keyword) + "\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(tavrex_test::count_prefix(r.log, "   The TAVREX user's guide (tavrex.html) in HTML format has been created."), 1);
        auto g = guide();
        ASSERT_FALSE(g.empty());
        EXPECT_EQ(g.back(), "</HTML>");
    }
}

// Debug mode of level 1 is enough for the trace of the guide.
TEST_F(TavrexUsersGuide, DebugModeTracesTheGuide) {
    std::remove("tavrex_debug.txt");
    auto r = tavrex_test::run_keywords("&DEBUG\nHTML\n");
    EXPECT_EQ(r.status, 0);
    auto d = odx_test::file_lines("tavrex_debug.txt");
    EXPECT_NE(find_line(d, " . debug_level 2 :  routine = CREATE_TAVREX_HTML"), -1);
}

TEST_F(TavrexUsersGuide, BrowseRequestWithoutBrowserWritesTheGuideAndStops) {
    ASSERT_EQ(run_tavrex("HTML_BROWSE"), 0);
    auto g = guide();
    ASSERT_FALSE(g.empty());
    EXPECT_EQ(g.back(), "</HTML>");
    auto screen = odx_test::file_lines("screen.txt");
    EXPECT_NE(find_line(screen, "     The TAVREX user's guide (tavrex.html) in HTML format has been created."), -1);
}

// A guide that cannot be opened or written whole ends the run with the I/O report, and the
// program never says that it has been created.
TEST_F(TavrexUsersGuide, AGuideThatCannotBeWrittenEndsTheRun) {
    struct Case {
        const char* what;
        bool directory;       // tavrex.html is a folder
        const char* limit;    // a file-size limit for the run, in blocks of 1024 bytes
        const char* report;
    };
    for (const Case& c : {Case{"folder in the way", true, "", "Cannot open 'tavrex.html'"},
                          Case{"full disk", false, "ulimit -f 8; trap '' XFSZ; ", "Write error on unit "}}) {
        std::filesystem::remove_all("tavrex.html");
        if (c.directory) std::filesystem::create_directory("tavrex.html");
        // The limit holds for the program only: the screen goes through a pipe.
        const std::string command = std::string("( ") + c.limit + "'" + TAVREX_BINARY +
                                    "' HTML < /dev/null 2>&1; echo $? > status.txt ) | cat > screen.txt";
        ASSERT_EQ(std::system(command.c_str()), 0) << c.what;
        EXPECT_EQ(odx_test::file_lines("status.txt"), std::vector<std::string>{"1"}) << c.what;
        const auto screen = odx_test::file_lines("screen.txt");
        EXPECT_NE(find_prefix(screen, c.report), -1) << c.what;
        EXPECT_TRUE(std::none_of(screen.begin(), screen.end(),
                                 [](const std::string& l) { return l.find("has been created") != std::string::npos; }))
            << c.what;
        std::filesystem::remove_all("tavrex.html");
        std::remove("status.txt");
    }
}

}  // namespace
