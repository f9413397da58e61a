// The keyword help: the entries of every keyword number, the names the help lookup
// accepts, MAN/HELP run by the built program, the expert list, the command-line help
// and the program description.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/settings_help/tavrex_manual.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

namespace {

using tavrex::keyword_manual;

// Keyword numbers start at 1, so the table index k becomes k + 1, and 0 is left to mean that no
// table name matched. The comparison is exact: case counts, and a double name such as
// LIST_KEYS/LST_KEYS has to be given whole.
int number_of(const std::string& name) {
    for (int k = 0; k < tavrex::keyword_count; ++k)
        if (tavrex::keyword_table.keyword_names[static_cast<std::size_t>(k)] == name) return k + 1;
    return 0;
}

// Returns a reference to one static vector that the next call clears and refills. A caller must
// finish with one entry before asking for another; two references held at once would both show the
// later entry. The number must lie between 1 and keyword_count.
const std::vector<std::string>& entry(int number) {
    static std::vector<std::string> lines;
    lines.clear();
    // Keyword 1 lives in slot 0. A 0 from number_of would wrap round to the largest std::size_t
    // here, so names passed through number_of must be present in the table.
    const auto k = static_cast<std::size_t>(number - 1);
    for (int j = 0; j < keyword_manual.line_count[k]; ++j) lines.push_back(keyword_manual.lines[k][static_cast<std::size_t>(j)]);
    return lines;
}

// Fixture for tests that read the manual in memory. Tests that run the built program do not need
// it, since that process fills its own tables.
class KeywordHelp : public ::testing::Test {
protected:
    // keyword_manual is a global shared by the tests in this process. Emptying it before the fill
    // means that lines left by an earlier test cannot stand in for lines the fill should have
    // stored.
    void SetUp() override {
        tavrex::init_program_defaults();
        keyword_manual = {};
        tavrex::set_keywords_manual();
    }
};

// Visits every keyword number and checks the common layout: an empty line, the title, another
// empty line, then the body. A name absent from the titles map must be shown under its table name.
TEST_F(KeywordHelp, EveryKeywordButDistDhaHasAnEntryTitledByItsName) {
    // Titles that differ from the table's name.
    const std::map<std::string, std::string> titles = {
        {"DIAG_MAT", "DIAG"},           {"EQUIV_HKL", "EQUIV"},         {"LIST_EXTI/LST_EXTI", "LIST_EXTI_RULE"},
        {"LIST_KEYS/LST_KEYS", "LIST_KEYS"}, {"LIST_LAUE/LST_LAUE", "LIST_LAUE"}, {"LIST_MATR/LST_MATR", "LIST_MAT"},
        {"LIST_SG/LST_SG", "LIST_SG"},  {"NIGGLI", "NIGGLI_CELL"},      {"Q_HKL", "QHKL"},
        {"REDUCE_CELL", "REDUCE"},      {"REF_D8V_CU", "REF_D8V_Cu"},   {"REF_D8V_MO", "REF_D8V_Mo"},
        {"SEARCH_SPGR", "SEARCH_SPACE_GROUP"}, {"UB_MATRIX", "UB_MAT"}};
    // Each pass of the loop either skips DIST_DHA or adds one to entries, so 158 entries and the
    // single skipped name account for 159 keyword numbers. A new keyword therefore changes the
    // count expected at the end.
    int entries = 0, lines = 0;
    for (int k = 1; k <= tavrex::keyword_count; ++k) {
        const std::string name = tavrex::keyword_table.keyword_names[static_cast<std::size_t>(k - 1)];
        const auto& e = entry(k);
        // This case has to leave the loop before the size check, because its entry is empty and
        // e[0] to e[2] would not exist.
        if (name == "DIST_DHA") {
            EXPECT_TRUE(e.empty());
            continue;
        }
        // An ASSERT rather than an EXPECT, since the next lines index into e. The limit of 8 is
        // reached by REF_SHELX, the shortest entry.
        ASSERT_GE(e.size(), 8u) << name;
        ++entries;
        lines += static_cast<int>(e.size());
        EXPECT_EQ(e[0], "") << name;
        EXPECT_EQ(e[2], "") << name;
        std::string title = titles.count(name) ? titles.at(name) : name;
        std::string t = e[1];
        ASSERT_NE(t.find("> "), std::string::npos) << name;
        // Titles start with one or two spaces and may or may not end in a colon, so the text is
        // taken after the marker instead of at a fixed column. "  > DIST:" gives "DIST:" and then
        // "DIST"; " > REF_APEX" gives "REF_APEX" and has no colon to drop.
        t = t.substr(t.find("> ") + 2);
        if (!t.empty() && t.back() == ':') t.pop_back();
        EXPECT_EQ(t, title) << name;
        for (const auto& l : e) EXPECT_LE(l.size(), 128u) << name;
    }
    EXPECT_EQ(entries, 158);
    EXPECT_GT(lines, 1500);
}

// Guards against a fill that appends: a second call must overwrite the same slots, not raise the
// line counts. The variable first is a full copy taken before that call, so the comparison is not
// made between the manual and itself.
TEST_F(KeywordHelp, FillingTwiceStoresTheSame) {
    auto first = keyword_manual;
    tavrex::set_keywords_manual();
    EXPECT_EQ(first.line_count, keyword_manual.line_count);
    EXPECT_EQ(first.lines, keyword_manual.lines);
}

// One entry holds four titled sections, at indexes 1, 21, 32 and 43. The DIST_DHA section runs
// from 43 to 55, which is 13 lines, with its identical keywords at 54, that is 11 after its title.
// The run of the whole manual further down relies on these distances.
TEST_F(KeywordHelp, DistEntryDocumentsFourKeywords) {
    const auto& e = entry(number_of("DIST"));
    ASSERT_EQ(e.size(), 56u);
    EXPECT_EQ(e[1], "  > DIST:");
    EXPECT_EQ(e[21], "  > DIST_MULT:");
    EXPECT_EQ(e[32], "  > DIST_PLUS:");
    EXPECT_EQ(e[43], "  > DIST_DHA:");
    EXPECT_EQ(e[54], "    . identical keywords:  DIST_DHA, DHA, POS_H, CALC_POS_H");
}

TEST_F(KeywordHelp, LongestAndShortestEntries) {
    std::size_t longest = 0;
    int longest_number = 0;
    for (int k = 1; k <= tavrex::keyword_count; ++k) {
        std::size_t n = entry(k).size();
        // The comma joins both assignments under the one if, so the length and its number change
        // together. The strict comparison keeps the lowest number when two entries are equally
        // long.
        if (n > longest) longest = n, longest_number = k;
    }
    EXPECT_EQ(longest, 61u);
    EXPECT_EQ(longest_number, number_of("FIND_HKL_LIST"));
    EXPECT_EQ(entry(number_of("REF_SHELX")).size(), 8u);
    // HEADER is one of the titles with a single leading space; the exact text matters because the
    // log and manual searches compare the indentation too.
    EXPECT_EQ(entry(number_of("HEADER"))[1], " > HEADER:");
}

// The related-keyword items of the whole manual, keyed by the keyword of the entry.
TEST_F(KeywordHelp, RelatedKeywordItems) {
    const std::map<std::string, std::string> expected = {{"EDIT", "SET, SETTING"},   {"HKL_NEG", "HKL_POS"},
                                                         {"HKL_POS", "HKL_NEG"},     {"NIGGLI", "CELL"},
                                                         {"SF_HKL", "BEAM"}};
    // Collects from every entry, then compares the whole map, so a related-keyword line added to
    // any other entry fails the test as surely as a missing one.
    std::map<std::string, std::string> found;
    for (int k = 1; k <= tavrex::keyword_count; ++k) {
        for (const auto& line : entry(k)) {
            // The singular and plural labels are padded to the same 27 characters, which is the
            // column where values begin. Both are tried on each line.
            for (const char* label : {"    . related keyword:     ", "    . related keywords:    "}) {
                const std::string l = label;
                // With a start position of 0, rfind can match only at the beginning of the line,
                // which makes it a prefix test.
                if (line.rfind(l, 0) == 0) {
                    std::string value = line.substr(l.size());
                    // Drops trailing spaces. For a value made up only of spaces, find_last_not_of
                    // gives npos, npos + 1 wraps to 0, and the whole value is erased.
                    value.erase(value.find_last_not_of(' ') + 1);
                    // Assignment keeps one value per keyword: a second related line in the same
                    // entry would replace the first.
                    found[tavrex::keyword_table.keyword_names[static_cast<std::size_t>(k - 1)]] = value;
                }
            }
        }
    }
    EXPECT_EQ(found, expected);
    EXPECT_EQ(entry(number_of("FIND_HKL_LIST")).size(), 61u);
}

// The two full entries pin down both styles in use: ABSORPTION has a two-space title with a colon
// and a closing empty line, while REF_APEX has one space, no colon and no closing line. Continued
// lists are indented to the column of the values.
TEST_F(KeywordHelp, EntriesShownInFull) {
    const std::vector<std::string> absorption = {
        "", "  > ABSORPTION:", "", "    . type:                CALCULATION keyword",
        "    . arguments:           no argument", "    . meaning:             absorption coefficient calculation",
        "    . mandatory keywords:  CELL, WAVE, CONT / CHEM",
        "    . identical keywords:  ABSORPTION, ABSORPTION_CALC, CALC_ABSORPTION,",
        "                           MU, CALC_MU, MU_CALC", ""};
    EXPECT_EQ(entry(number_of("ABSORPTION")), absorption);
    const std::vector<std::string> apex = {
        "", " > REF_APEX", "", "    . type:                OUTPUT keyword", "    . argument:            no",
        "    . meaning:             write APEXII diffractometer programs and device references",
        "    . optional argument:   CIF/ACTA",
        "    . identical keywords:  REF_APEX, REF_APEXII, WRITE_APEX, WRITE_APEXII,", "                           APEX, APEXII"};
    EXPECT_EQ(entry(number_of("REF_APEX")), apex);
    EXPECT_EQ(entry(number_of("ANG")).size(), 24u);
    EXPECT_EQ(entry(number_of("ANG"))[9], "  or");
    EXPECT_EQ(entry(number_of("WAVE")).size(), 18u);
    EXPECT_EQ(entry(number_of("MAN")).size(), 16u);
    EXPECT_EQ(entry(number_of("MAN"))[14], "    . identical keywords:  MAN, HELP");
}

// One accepted or refused name and the table name it must lead to. The keyword has to be spelled
// as in the table, slash included, because number_of looks it up literally.
struct lookup_case {
    const char* name;
    const char* keyword;  // "" for none
};

// Takes the parameter through WithParamInterface because KeywordHelp already derives from
// ::testing::Test; using TestWithParam as the second base would bring in Test twice.
class HelpLookup : public KeywordHelp, public ::testing::WithParamInterface<lookup_case> {};

TEST_P(HelpLookup, NameGivesTheEntryOfItsKeyword) {
    const auto& c = GetParam();
    // Looks at the first character of the keyword: an empty string means that the lookup must
    // answer 0, the number that stands for no keyword.
    EXPECT_EQ(tavrex::help_keyword_number(c.name), *c.keyword ? number_of(c.keyword) : 0) << c.name;
}

// The refused "cell" shows that the lookup itself is case-sensitive, although the same word typed
// after MAN in a keyword file does produce the CELL entry.
INSTANTIATE_TEST_SUITE_P(
    Names, HelpLookup,
    ::testing::Values(lookup_case{"CELL_PARAMETERS", "CELL"}, lookup_case{"SPGR", "SG"},
                      lookup_case{"HELP", "MAN"}, lookup_case{"KEYS", "LIST_KEYS/LST_KEYS"},
                      lookup_case{"LIST_TRANSFORMATION_MATRIX", "LIST_MATR/LST_MATR"},
                      // DIST_DHA and its other names lead to its own place in the table.
                      lookup_case{"DHA", "DIST_DHA"}, lookup_case{"DIST_DHA", "DIST_DHA"},
                      lookup_case{"CALC_POS_H", "DIST_DHA"}, lookup_case{"DISTANCE", "DIST"},
                      // Keywords that no accepted name reaches: their own name finds them.
                      lookup_case{"EULER_TO_KAPPA", "EULER_TO_KAPPA"}, lookup_case{"SG_SUB", "SG_SUB"},
                      // A name cut to 19 characters, a lower-case name and no keyword at all.
                      lookup_case{"APPLY_SYMMETRY_OPE", ""}, lookup_case{"cell", ""}, lookup_case{"ABC", ""}));

// MAN typed in a keyword file: the entries of the names in their order, the unknown name
// between blank lines, the heading only for the whole manual.
TEST(ManualKeyword, NamedEntriesInOrderAndUnknownNames) {
    // The four names cover a table name, a lower-case name, an unknown one and another name of SG.
    // Each search starts from the previous hit, so the order is tested along with the presence,
    // and the second SG entry must come after the unknown-name message.
    auto r = tavrex_test::run_keywords("MAN SG cell ABC spgr\n");
    const auto& log = r.log;
    int sg = tavrex_test::find_line(log, "  > SG:");
    ASSERT_GE(sg, 0);
    EXPECT_EQ(log[sg + 2], "    . type:                INPUT keyword");
    int cell = tavrex_test::find_line(log, "  > CELL:", sg);
    ASSERT_GT(cell, sg);
    int unknown = tavrex_test::find_line(log, " ... unknown ABC keyword ...", cell);
    ASSERT_GT(unknown, cell);
    // Empty lines appear in the log as a single space, whereas the stored entries hold truly empty
    // strings. Expected lines for a log have to use " ".
    EXPECT_EQ(log[unknown - 1], " ");
    EXPECT_EQ(log[unknown + 1], " ");
    EXPECT_GT(tavrex_test::find_line(log, "  > SG:", unknown), unknown);
    EXPECT_EQ(tavrex_test::find_line(log, "  >>> LIST OF TAVREX KEYWORDS:"), -1);
}

// A pattern whose matches are longer than 12 characters: the entries of the whole names.
TEST(ManualKeyword, PatternGivesTheEntriesOfLongNames) {
    auto r = tavrex_test::run_keywords("HELP *KAPPA\n");
    const auto& log = r.log;
    // KAPPA_TO_EULER matches; EULER_TO_KAPPA does not (its first 12 characters end in KAP).
    EXPECT_GE(tavrex_test::find_line(log, "  > KAPPA_TO_EULER:"), 0);
    // The first 12 characters of EULER_TO_KAPPA are EULER_TO_KAP, which lack the full KAPPA, while
    // KAPPA_TO_EUL still contains it.
    EXPECT_EQ(tavrex_test::find_line(log, "  > EULER_TO_KAPPA:"), -1);
    // A match handed on in its cut form, such as KAPPA_TO_EUL, would name no keyword, so the
    // absence of any unknown-name message shows that the whole name was used.
    for (const auto& line : log) EXPECT_EQ(line.find(" ... unknown "), std::string::npos) << line;
}

// DIST_DHA and its other names have no entry of their own and write nothing; the whole
// manual shows the section only inside DIST, and nothing at its own place between DIST and EDIT.
TEST(ManualKeyword, DistDhaHasNoEntryOfItsOwn) {
    // Four absences are checked for each name: the section, its list of names, the DIST entry
    // around it, and the unknown-name message. The last one separates a known keyword without an
    // entry from a word that is not a keyword.
    for (const char* name : {"DIST_DHA", "POS_H"}) {
        auto r = tavrex_test::run_keywords(std::string("MAN ") + name + "\n");
        const auto& log = r.log;
        EXPECT_EQ(tavrex_test::find_line(log, "  > DIST_DHA:"), -1) << name;
        EXPECT_EQ(tavrex_test::find_line(log, "    . identical keywords:  DIST_DHA, DHA, POS_H, CALC_POS_H"), -1) << name;
        EXPECT_EQ(tavrex_test::find_line(log, "  > DIST:"), -1) << name;
        EXPECT_EQ(tavrex_test::find_line(log, " ... unknown " + std::string(name) + " keyword ..."), -1) << name;
    }
    auto r = tavrex_test::run_keywords("MAN\n");
    const auto& log = r.log;
    int dist = tavrex_test::find_line(log, "  > DIST:");
    ASSERT_GE(dist, 0);
    int in_dist = tavrex_test::find_line(log, "  > DIST_DHA:", dist);
    ASSERT_GT(in_dist, dist);
    EXPECT_EQ(tavrex_test::find_line(log, "  > DIST_DHA:", in_dist + 1), -1);
    // The section's own list of names stands 11 lines after its title, so starting at 12 skips
    // that one and finds only a repeated copy.
    EXPECT_EQ(tavrex_test::find_line(log, "    . identical keywords:  DIST_DHA, DHA, POS_H, CALC_POS_H", in_dist + 12),
              -1);
    // The 13 lines of the section close DIST; EDIT's entry (a blank line first) follows at once.
    EXPECT_EQ(tavrex_test::find_line(log, "  > EDIT:", in_dist), in_dist + 14);
}

// A keyword to ask for and the consecutive log lines expected. The first must be the title, since
// the test locates the entry by it, and blank lines are written as " ".
struct first_lines_case {
    const char* keyword;
    std::vector<std::string> lines;  // from the title on
};

class ManualFirstLines : public ::testing::TestWithParam<first_lines_case> {};

TEST_P(ManualFirstLines, EntryBeginsWithItsTitleAndType) {
    const auto& c = GetParam();
    auto r = tavrex_test::run_keywords(std::string("HELP ") + c.keyword + "\n");
    int at = tavrex_test::find_line(r.log, c.lines[0]);
    // At least 1, not 0, because the line before the title is read next.
    ASSERT_GE(at, 1) << c.keyword;
    EXPECT_EQ(r.log[at - 1], " ");
    for (std::size_t i = 1; i < c.lines.size(); ++i)
        EXPECT_EQ(r.log[at + static_cast<int>(i)], c.lines[i]) << c.keyword << " line " << i;
}

// The cases cover the INPUT, OUTPUT, CALCULATION, EXTERNAL and INPUT/OUTPUT types, titles with and
// without a colon, and SEARCH_SPGR, whose title differs from the keyword typed.
INSTANTIATE_TEST_SUITE_P(
    Entries, ManualFirstLines,
    ::testing::Values(
        first_lines_case{"WAVE",
                         {"  > WAVE:", " ", "    . type:                INPUT keyword",
                          "    . arguments:           1 real or 1 characters string",
                          "    . meaning:             . real value: wavelength value in A",
                          "                           . characters string:",
                          "                              - \"X_Ag\" or \"XAG\": wavelength = 0.556363 A"}},
        first_lines_case{"REF_DENZO",
                         {" > REF_DENZO", " ", "    . type:                OUTPUT keyword",
                          "    . argument:            no", "    . meaning:             write DENZO/SCALEPACK references",
                          "    . optional argument:   CIF/ACTA"}},
        first_lines_case{"CREATE_CEL",
                         {"  > CREATE_CEL", " ", "    . type:                OUTPUT keyword",
                          "    . argument:            no",
                          "    . meaning:             create .CEL file for PowderCELL from a CIF file",
                          "    . mandatory keyword:   READ_CIF file.cif"}},
        first_lines_case{"SEARCH_SPGR",
                         {"  > SEARCH_SPACE_GROUP:", " ", "    . type:                CALCULATION keyword"}},
        first_lines_case{"NEWS", {"  > NEWS:", " ", "    . type:                OUTPUT keyword"}},
        first_lines_case{"SYST", {"  > SYST:", " ", "    . type:                EXTERNAL keyword"}},
        first_lines_case{"THERM", {"  > THERM:", " ", "    . type:                INPUT/OUTPUT keyword"}}));

// HELP alone on the command line: the manual file with the heading and every entry.
TEST(ManualFile, WholeManualFromTheCommandLine) {
    // The quotes let the path of the program contain spaces. Input from /dev/null gives end of
    // file to any prompt, so the run cannot wait for a person at the keyboard.
    std::string command = std::string("'") + TAVREX_BINARY + "' HELP < /dev/null > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto manual = odx_test::file_lines("TAVREX_manual.txt");
    int heading = tavrex_test::find_line(manual, "    >>> LIST OF TAVREX KEYWORDS:");
    ASSERT_GE(heading, 0);
    EXPECT_EQ(manual[heading + 1], "        -------------------------");
    // Lines in the manual file have two more leading spaces than in the log: "  > CELL:" there is
    // "    > CELL:" here. Searching from the heading leaves out anything written before the
    // keyword list.
    int first = tavrex_test::find_line(manual, "    > ABSENT_HKL:", heading);
    int last = tavrex_test::find_line(manual, "    > ZUNIT:", heading);
    EXPECT_GT(first, heading);
    EXPECT_GT(last, first);
    // 158 entries and the titles of DIST_MULT, DIST_PLUS and DIST_DHA inside DIST: DIST_DHA's
    // section is not written again at its own place.
    EXPECT_EQ(tavrex_test::count_prefix(manual, "    > ") + tavrex_test::count_prefix(manual, "   > "), 161);
    EXPECT_GE(tavrex_test::find_line(manual, "     TAVREX manual stored in TAVREX_manual.txt file."), 0);
}

}  // namespace

namespace {

// Checks the size of each group and their sum, so a line moved from one group to another passes
// the total but can still break the limits of 3 and 9. Every group must open with its title line.
TEST(CommandLineHelp, SixteenGroupsOfSeventySixLines) {
    tavrex::set_command_line_help();
    const auto& h = tavrex::command_line_help;
    int total = 0;
    for (int g = 0; g < tavrex::command_line_groups; ++g) {
        int n = h.line_count[static_cast<std::size_t>(g)];
        EXPECT_GE(n, 3);
        EXPECT_LE(n, 9);
        EXPECT_EQ(h.lines[static_cast<std::size_t>(g)][0].rfind("   > ", 0), 0u) << g;
        total += n;
    }
    EXPECT_EQ(total, 76);
    // Titles keep their own spacing before the colon.
    EXPECT_EQ(h.lines[0][0], "   > MAN  :");
    EXPECT_EQ(h.lines[14][0], "   > DEBUG:");
    EXPECT_EQ(h.lines[9][0], "   > ARCHIVE.CIF :");
    EXPECT_EQ(h.line_count[9], 9);
}

// The lines are checked by fixed index, so one inserted or removed near the top shifts all later
// checks. The facilities run from index 11 to the "..." line at 32, and the file extensions at 39
// and 43 start after 47 spaces.
TEST(ProgramDescription, SixtySixLinesWithTheFixedParts) {
    tavrex::set_program_description();
    const auto& d = tavrex::description_lines;
    EXPECT_EQ(d[2], "   TAVREX has been created to perform basic crystallographic calculations or");
    EXPECT_EQ(d[10], "    Facilities implemented in TAVREX:");
    EXPECT_EQ(d[11], "     . unit cell volume calculation");
    EXPECT_EQ(d[32], "     ... ");
    EXPECT_EQ(d[34], "   TAVREX can be run through an input file containing a list of keywords,");
    EXPECT_EQ(d[39], std::string(47, ' ') + ".CFL");
    EXPECT_EQ(d[43], std::string(47, ' ') + ".CEL file (PowderCELL)");
    EXPECT_EQ(d[47], "   command line arguments section).");
    EXPECT_EQ(d[60], "   Recommendations:");
}

}  // namespace

namespace {

// The expert list: refused as unknown in user mode, written by the "&" form in any mode.
TEST(ExpertKeywordList, AmpersandFormInUserModeAndPlainFormInExpertMode) {
    // The order of the four commands matters. The plain form comes first, while the mode is still
    // user; the "&" form then writes the list; EXPERT changes the mode; HELP_EXPERT writes the
    // list again. That makes one refusal and two lists.
    auto r = tavrex_test::run_keywords("MAN_EXPERT\n&MAN_EXPERT\nEXPERT\nHELP_EXPERT\n");
    const auto& log = r.log;
    EXPECT_GE(tavrex_test::find_line(log, " > Unknown MAN_EXPERT keyword !"), 0);
    EXPECT_EQ(tavrex_test::count_prefix(log, " > List of specific keywords (for experts only) :"), 2);
    int at = tavrex_test::find_line(log, " > List of specific keywords (for experts only) :");
    // The first list must follow the echo of the "&" command, which shows that it was not written
    // by the refused command before it.
    ASSERT_GT(at, tavrex_test::find_line(log, "    >> Input command: &MAN_EXPERT"));
    const std::vector<std::string> expected = {
        " > List of specific keywords (for experts only) :",
        " ",
        "  . DEBUG              :          access to debug mode (tavrex_debug.txt)",
        "  . DEBUG_2            :          access to debug mode (level #2)",
        "  . DEBUG_3            :          access to debug mode (level #3)",
        "  . FIC                =          FILE import.cif",
        "  . FIT                =          FILE import_trans.hkl",
        "  . FSD                =          FILE import_shell_d.hkl",
        "  . FST                =          FILE import_shell_theta.hkl",
        "  . PDP                =          GEN_HKL theta_min=0. theta_max=120 pat",
        "  . PDP_Cu             =          GEN_HKL theta_min=0. theta_max=120 pat (Ka Cu radiation)",
        "  . SD7                =          SHELL d 0.77 7",
        "  . ST25               =          SHELL theta 2.5 25.",
        "  . GSG, SSG, SGG      =          SEARCH_GROUP get",
        "  . WC                 =          WRITE_CELL",
        " ",
        " > List of expert options in tavrex.ini",
        " ",
        "  . valsum_out  =               1/0",
        "  . debug_level_2 =               1/0",
        "  . debug_level_3 =               1/0",
        " "};
    // Keeps the iterator range below inside the log; a list cut short would otherwise read past
    // the end. The check above has already made sure that at is not negative.
    ASSERT_LE(at + expected.size(), log.size());
    EXPECT_EQ(std::vector<std::string>(log.begin() + at, log.begin() + at + static_cast<int>(expected.size())), expected);
}

// The manual of named keywords only: their entries, without the description, the
// command-line section or the closing line.
TEST(ManualFile, NamedKeywordsOnlyFromTheCommandLine) {
    // The output file has the same name as for the whole manual. The absence checks that follow
    // therefore need the program to start the file afresh when both runs share a directory.
    std::string command = std::string("'") + TAVREX_BINARY + "' HELP CELL < /dev/null > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto manual = odx_test::file_lines("TAVREX_manual.txt");
    EXPECT_GE(tavrex_test::find_line(manual, "    > CELL:"), 0);
    EXPECT_EQ(tavrex_test::find_line(manual, "    >>> LIST OF TAVREX KEYWORDS:"), -1);
    EXPECT_EQ(tavrex_test::find_prefix(manual, "   >>> List of TAVREX commands line arguments"), -1);
    EXPECT_EQ(tavrex_test::find_line(manual, "     TAVREX manual stored in TAVREX_manual.txt file."), -1);
}

// KEYS as the answer to the prompt for a keyword file lists the keywords and ends the run.
TEST(KeysFile, KeysAnsweredAtTheKeywordFilePrompt) {
    // Each line answers one prompt in turn, with KEYS as the third answer. One more line is left
    // after it, so the end of the run is not simply due to the input running out at KEYS.
    tavrex_test::write_file("input.txt", "X\n2\nKEYS\n0\n");
    std::string command = std::string("'") + TAVREX_BINARY + "' < input.txt > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto screen = odx_test::file_lines("screen.txt");
    const int list = tavrex_test::find_line(screen, "     > TAVREX keywords list:");
    const int stored = tavrex_test::find_line(screen, "     TAVREX keys stored in TAVREX_KEYS.txt file.");
    ASSERT_GE(list, 0);
    EXPECT_GT(stored, list);
    // Starts at the closing message, so a main menu displayed earlier in the run does not count;
    // only a return to the menu after the list would fail.
    EXPECT_EQ(tavrex_test::find_prefix(screen, "    ****           TAVREX main menu", stored), -1);  // the run ended
}

// VERSION: an empty line, six field lines (no option line) and an empty line.
TEST(VersionBlock, SixFieldLinesBetweenEmptyLines) {
    auto r = tavrex_test::run_keywords("VERSION\n");
    const int at = tavrex_test::find_prefix(r.log, "   > TAVREX version      : ");
    // At least 1, because the blank line before the block is read next.
    ASSERT_GE(at, 1);
    EXPECT_EQ(r.log[static_cast<std::size_t>(at) - 1], " ");
    // Only the beginnings are compared, since dates and versions depend on the build. The
    // architecture label includes its value, so that one is fixed.
    const char* labels[] = {"   > Author                : ", "   > Compilation date      : ", "   > Compiler",
                            "   > ODX version          : ", "   > Architecture          : 32 bits"};
    // The version line at index at is the first of the six fields; these five follow at at + 1 to
    // at + 5, which puts the closing blank line at at + 6.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(r.log[at + 1 + i].rfind(labels[i], 0), 0u) << labels[i];
    EXPECT_EQ(r.log[at + 6], " ");
}

}  // namespace
