// Space-group and site information of the built calculator, against gemmi's numbers,
// multiplicities, centring of the inversion, Sohncke flags and orbits.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "runtime/format.h"
#include "runtime/channels.h"
#include "spacegroups/set_spacegroup.h"
#include "tavrex/structure/tavrex_symmetry.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

// The reference tables under this prefix are read by column position, with fields parted by '|'. A
// space_groups.txt row holds symbol, number, general multiplicity, inversion code, Sohncke flag
// and enantiomorphic flag; a sites.txt row holds symbol, position, multiplicity and the orbit
// points parted by ';'. Moving a column breaks the tests without any compile error, and the slash
// at the end is needed because file names are simply appended.
const std::string oracle = std::string(TEST_DATA_DIR) + "/oracle/";

// Chooses a cell from the text of the symbol alone: a leading R, a 6 anywhere or the digits 31
// give the hexagonal axes, and other symbols get the monoclinic cell. "P 63/m" and "P 31 2 1" thus
// get gamma = 120. The caller compares multiplicities and fractional coordinates, so the lengths
// themselves never enter an expected value.
std::string cell_for(const std::string& symbol) {
    if (symbol[0] == 'R' || symbol.find("6") != std::string::npos || symbol.find("31") != std::string::npos)
        return "CELL 5.0 5.0 12.0 90 90 120\n";
    return "CELL 5.1 6.2 7.3 90 101.5 90\n";
}

// Runs the program once per table row with SPGR alone and looks the lines up by exact text, so
// column widths count as well as values.
TEST(SpaceGroupInfo, ShortReportMatchesGemmi) {
    for (const auto& row : odx_test::table_rows(oracle + "space_groups.txt", '|')) {
        const std::string& symbol = row[0];
        int number = std::stoi(row[1]), mult = std::stoi(row[2]), code = std::stoi(row[3]);
        bool sohncke = row[4] == "1";
        auto r = run_keywords("SPGR " + symbol + "\n");
        SCOPED_TRACE(symbol);
        EXPECT_GE(find_line(r.log, "                 IT # : " + rt::format("(I3)", number)), 0);
        EXPECT_GE(find_line(r.log, " general multiplicity : " + rt::format("(I3)", mult)), 0);
        // Code 2 is an inversion centre at the origin and code 0 one away from it; other codes are
        // taken as acentric.
        const char* centric = code == 2   ? "              centric : yes (-1 at origin)"
                              : code == 0 ? "              centric : yes (-1 not at origin)"
                                          : "              centric : no";
        EXPECT_GE(find_line(r.log, centric), 0);
        // The chiral line is expected for acentric groups only. For a group with an inversion
        // centre the prefix must be missing altogether, not merely say "no".
        if (code == 1)
            EXPECT_GE(find_line(r.log, sohncke ? "               chiral : yes" : "               chiral : no"), 0);
        else
            EXPECT_LT(find_prefix(r.log, "               chiral :"), 0);
    }
}

TEST(SpaceGroupInfo, FullReportGivesChiralityPolarityAndEnantiomorphism) {
    for (const auto& row : odx_test::table_rows(oracle + "space_groups.txt", '|')) {
        if (row[3] != "1") continue;  // the lines belong to acentric groups
        // SG_INFO switches to the long report, whose chirality line is worded differently from the
        // short one; the enantiomorphic line is compared with the sixth column of the table.
        auto r = run_keywords("SPGR " + row[0] + "\nSG_INFO\n");
        SCOPED_TRACE(row[0]);
        EXPECT_GE(find_line(r.log, row[4] == "1" ? " => Chiral (Sohncke) space group: yes"
                                                 : " => Chiral (Sohncke) space group: no"),
                  0);
        EXPECT_GE(find_line(r.log, row[5] == "1" ? " => Enantiomorphic space group:   yes"
                                                 : " => Enantiomorphic space group:   no"),
                  0);
    }
}

// Checks the operator table of SG_INFO. The number before the colon is the operator's place in the
// group and the one in parentheses its IT number, so "2: ( 3)" in P 1 2/c 1 is the second operator
// with IT number 3.
TEST(SpaceGroupInfo, ReducedSetListsItNumbersOfTheReferenceOperations) {
    struct expected_case {
        const char* symbol;
        std::vector<std::string> lines;
    };
    const expected_case cases[] = {
        {"P 1 2/c 1",
         {"   1: ( 1)   1 ( x, y, z) -->     ( x, y, z) + {  0.0000  0.0000  0.0000}",
          "   2: ( 3)   2 ( 0, y, 0) -->     (-x, y,-z) + {  0.0000  0.0000  0.5000}"}},
        {"P -1", {"   1: ( 1)   1 ( x, y, z) -->     ( x, y, z) + {  0.0000  0.0000  0.0000}"}},
        {"P -4",
         {"   1: ( 1)   1 ( x, y, z) -->     ( x, y, z) + {  0.0000  0.0000  0.0000}",
          "   3: ( 2)   2 ( 0, 0, z) -->     (-x,-y, z) + {  0.0000  0.0000  0.0000}",
          "   2: (40) -4+ ( 0, 0, z) -->     ( y,-x,-z) + {  0.0000  0.0000  0.0000}",
          "   4: (39) -4- ( 0, 0, z) -->     (-y, x,-z) + {  0.0000  0.0000  0.0000}"}},
    };
    for (const auto& c : cases) {
        auto r = run_keywords(std::string("SPGR ") + c.symbol + "\nSG_INFO\n");
        SCOPED_TRACE(c.symbol);
        int head = find_line(r.log, "  No.  IT   Symmetry symbol    Rotation part     Associated Translation");
        ASSERT_GE(head, 0);
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            ASSERT_LT(head + 1 + i, r.log.size());
            // Operators may come in another order; the set is what counts.
            EXPECT_GE(find_line(r.log, c.lines[i], head + 1), 0) << c.lines[i];
        }
        // The blank line must follow right after the expected number of operators, which rules out
        // extra ones. For P -1 one line is expected, so the blank stands at head + 2 and the
        // inversion is not listed.
        EXPECT_EQ(r.log[head + 1 + c.lines.size()], " ");
    }
    // P 6 uses the hexagonal list: IT numbers 1 to 6.
    auto r = run_keywords("SPGR P 6\nSG_INFO\n");
    int head = find_line(r.log, "  No.  IT   Symmetry symbol    Rotation part     Associated Translation");
    ASSERT_GE(head, 0);
    std::vector<int> its;
    // In a line such as "   1: ( 1)" the IT number fills columns 7 and 8, counted from 0, just
    // after the parenthesis; stoi skips the leading blank. The numbers are sorted afterwards
    // because the order of the operators is not part of the check.
    for (int i = head + 1; i < head + 7; ++i) its.push_back(std::stoi(r.log[i].substr(7, 2)));
    std::sort(its.begin(), its.end());
    EXPECT_EQ(its, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// Pins the order of lines in the short report around the centric line, which the lookup by text in
// the gemmi comparison leaves open.
TEST(SpaceGroupInfo, ShortReportWithoutSgInfo) {
    struct short_case {
        const char* symbol;
        const char* centric;
        const char* chiral;  // nullptr: no chiral line
    };
    const short_case cases[] = {
        {"P 21/c", "              centric : yes (-1 at origin)", nullptr},
        {"F d -3 m:1", "              centric : yes (-1 not at origin)", nullptr},
        {"P 21 21 21", "              centric : no", "               chiral : yes"},
        {"P n a 21", "              centric : no", "               chiral : no"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        auto r = run_keywords(std::string("SPGR ") + c.symbol + "\n");
        int at = find_line(r.log, c.centric);
        ASSERT_GE(at, 0);
        // rfind with start position 0 can match only at the beginning, so it serves as a prefix
        // test: 0 when the line starts with the text, npos otherwise. The symbol line stands two
        // lines above the centric line.
        EXPECT_EQ(r.log[at - 2].rfind("          > HM symbol : ", 0), 0u);
        if (c.chiral) {
            // For an acentric group the chiral line comes between the centric line and the
            // multiplicity; otherwise the multiplicity moves up one line, to at + 1.
            EXPECT_EQ(r.log[at + 1], c.chiral);
            EXPECT_EQ(r.log[at + 2].rfind(" general multiplicity : ", 0), 0u);
        } else {
            EXPECT_EQ(r.log[at + 1].rfind(" general multiplicity : ", 0), 0u);
        }
        EXPECT_GE(find_line(r.log, "    Enter SG_INFO [ALL] keyword for more details about selected space group."), 0);
    }
}

// An unknown symbol leaves a group record of number 0 (no lattice letter, no operators to
// list), while the operator table of the last group stays.
TEST(SpaceGroupInfo, ErroneousSymbolLeavesNoGroupAndSgOutNeverRemains) {
    // The second SPGR fails after P 21/c was accepted. The two WRITE_SYM_OP forms then show
    // different state: the SHELX cards follow the emptied group record, the plain list still has
    // the four operators of P 21/c.
    auto r = run_keywords("SPGR P 21/c\nSPGR X 99 Q\nSG_INFO\nWRITE_SYM_OP SHELX\nWRITE_SYM_OP\n");
    EXPECT_GE(find_line(r.log, " >>> Erroneous space group !!!"), 0);
    EXPECT_FALSE(rt::file_exists("sg.out"));
    EXPECT_GE(find_line(r.log, "   LATT     -1     ! Bravais   (acentric)"), 0);
    // The prefix has no dot, so the "   . SYMM #" lines written by the plain WRITE_SYM_OP in the
    // same log do not match it.
    EXPECT_EQ(find_prefix(r.log, "   SYMM "), -1);
    EXPECT_GE(find_prefix(r.log, "   . SYMM #  4:    x           -y+1/2      z+1/2"), 0);
}

TEST(SpaceGroupInfo, SubgroupsAndExtinctions) {
    auto r = run_keywords("SPGR P 21/c\nSG_SUB\n");
    int head = find_line(r.log, "   => LIST of Translationengleische Subgroups:");
    ASSERT_GE(head, 0);
    // The translationengleiche subgroups of P 21/c: P 21, P c, P -1 (index 2) and P 1 (index 4).
    std::vector<std::string> after(r.log.begin() + head + 1, r.log.end());
    // The title line also starts with "   => ", so counting begins one line below it; on the whole
    // log the title would be counted as a fifth subgroup.
    EXPECT_EQ(count_prefix(after, "   => "), 4);
    EXPECT_EQ(count_prefix(r.log, "   => P -1                -P 1             Index: [ 2]   ->  { x,y,z }    Centric (-1 at origin)"), 1);
    EXPECT_EQ(count_prefix(r.log, "   => P 1                 P 1              Index: [ 4]   ->  { x,y,z }    Acentric"), 1);
    auto e = run_keywords("SPGR P m -3 m\nSG_EXTI\n");
    // The mirror planes of m-3m let h, k and l be exchanged freely, while P 21 3 has threefold
    // axes but no such planes, so only the cyclic order h,k,l to k,l,h is allowed there.
    EXPECT_GE(find_line(e.log, "   > h,k,l permutable."), 0);
    auto c = run_keywords("SPGR P 21 3\nSG_EXTI\n");
    EXPECT_GE(find_line(c.log, "   > h,k,l cyclically permutable !!"), 0);
}

// The longer synonyms of the space-group keywords act as the short ones: the whole log
// but the echo of the typed keyword is the same.
TEST(SpaceGroupInfo, LongSynonymsActAsTheirKeyword) {
    // Works on its own copy of the log and drops the lines that echo the input, since they contain
    // the typed word and would differ between a synonym and its keyword.
    auto without_echo = [](std::vector<std::string> log) {
        std::vector<std::string> kept;
        for (auto& l : log)
            if (l.find(">> Input command:") == std::string::npos) kept.push_back(l);
        return kept;
    };
    struct synonym {
        const char* setup;
        const char* keyword;
        const char* alias;
    };
    // The setup lines run before both forms. LST_SG needs no group, so its setup is empty, and the
    // last case repeats a synonym in expert mode.
    const synonym cases[] = {
        {"SPGR P 21/c\n", "SG_EXTI", "LIST_EXTINCTIONS"},
        {"SPGR P 21/c\n", "SG_EXTI", "LIST_SPACE_GROUP_EXINCTIONS"},
        {"SPGR P 21/c\n", "SG_ALL", "SG_INFO_EXTI"},
        {"SPGR P 21/c\n", "SG_ALL", "SP_INFO_EXTI"},
        {"SPGR P 21/c\n", "SG_ALL", "SG_EXTI_INFO"},
        {"SPGR P 21/c\n", "SG_ALL", "SP_EXTI_INFO"},
        {"", "LST_SG cubic", "LSPGR cubic"},
        {"EXPERT\nSPGR F m -3 m\n", "SG_EXTI", "LIST_EXTINCTIONS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alias);
        auto alias = run_keywords(std::string(c.setup) + c.alias + "\n");
        // This check comes before the comparison because two logs could also agree when neither
        // word was recognised.
        for (const auto& l : alias.log) EXPECT_EQ(l.find("Unknown"), std::string::npos) << l;
        auto keyword = run_keywords(std::string(c.setup) + c.keyword + "\n");
        EXPECT_EQ(without_echo(alias.log), without_echo(keyword.log));
    }
    int cubic = 0;
    for (const auto& l : run_keywords("LSPGR cubic\n").log) cubic += l.find("     IT# ") != std::string::npos;
    // The cubic groups are numbers 195 to 230, which makes 230 - 195 + 1 = 36 lines.
    EXPECT_EQ(cubic, 36);
}

// Orbit coordinates of the log lines "   O1_k:   x y z   op".
std::vector<std::array<double, 3>> orbit_of(const std::vector<std::string>& log) {
    std::vector<std::array<double, 3>> pts;
    int start = find_line(log, "     --> Complete orbit of the atom:");
    if (start < 0) return pts;
    for (int i = start + 2; i < static_cast<int>(log.size()) && !log[i].empty() && log[i] != " "; ++i) {
        auto colon = log[i].find(':');
        // Only the thirty characters after the colon are parsed. This keeps digits of the operator
        // text at the end of the line, such as the 1/2 in -y+1/2, from being read as coordinates.
        auto v = numbers_after(log[i].substr(0, colon + 31), colon + 1);
        if (v.size() >= 3) pts.push_back({v[0], v[1], v[2]});
    }
    return pts;
}

// Compares two fractional positions modulo one cell: 0.99999 and 0.0 differ by 0.99999, but 1 -
// 0.99999 = 0.00001 is the distance used, so they are the same point. Both positions must come
// from the same unit cell, since the formula holds only for differences up to 1. The tolerance of
// 2e-5 absorbs the rounding of printed coordinates.
bool same_point(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    for (int k = 0; k < 3; ++k) {
        double d = std::fabs(a[k] - b[k]);
        d = std::min(d, 1.0 - d);
        if (d > 2e-5) return false;
    }
    return true;
}

// The size is asserted first and then each reference point is searched among the printed ones.
// With equal counts and distinct reference points this makes the two sets equal, whatever the
// order of the images.
TEST(SiteInfo, MultiplicitiesAndOrbitsMatchGemmi) {
    for (const auto& row : odx_test::table_rows(oracle + "sites.txt", '|')) {
        const std::string& symbol = row[0];
        auto x = odx_test::words(row[1]);
        int mult = std::stoi(row[2]);
        SCOPED_TRACE(symbol + " at " + row[1]);
        auto r = run_keywords(cell_for(symbol) + "SPGR " + symbol + "\nATOM A1 O " + x[0] + " " + x[1] + " " + x[2] +
                              "\nSITE_INFO\n");
        EXPECT_GE(find_line(r.log, "     . site multiplicity: " + rt::format("(I5)", mult)), 0);
        auto pts = orbit_of(r.log);
        ASSERT_EQ(static_cast<int>(pts.size()), mult);
        for (const auto& p : odx_test::split(row[3], ';')) {
            auto w = odx_test::words(p);
            std::array<double, 3> q{std::stod(w[0]), std::stod(w[1]), std::stod(w[2])};
            bool found = false;
            for (const auto& o : pts) found = found || same_point(o, q);
            EXPECT_TRUE(found) << p;
        }
    }
}

// Puts one atom on a general position and one on an inversion centre of the same group. The centre
// halves the orbit from 4 to 2 images, hence the occupancy 2 / 4 = 0.5 for Fe1.
TEST(SiteInfo, GeneralPositionAndInversionCentreOfP21c) {
    auto r = run_keywords("CELL 5 6 7 90 100 90\nSPGR P 21/c\nATOM O1 O 0.1 0.2 0.3\nATOM Fe1 Fe 0 0 0\nSITE_INFO\n");
    EXPECT_GE(find_line(r.log, "     . site occupancy   :   4 /   4 =   1.00000000"), 0);
    EXPECT_GE(find_line(r.log, "     . site occupancy   :   2 /   4 =   0.50000000"), 0);
    // Builds the operator line with the text padded to 40 columns before the symbol. The text must
    // not be longer than 40 characters, as the unsigned difference would wrap around to a huge
    // length.
    auto op = [](const std::string& text, const std::string& symbol) {
        return "        Operator   " + std::string(1, '1') + ": " + text + std::string(40 - text.size(), ' ') + symbol;
    };
    // The identity leaves both atoms in place, so it is listed as operator 1 for each of them.
    EXPECT_EQ(count_prefix(r.log, op("x,y,z", "1")), 2);
    EXPECT_GE(find_prefix(r.log, "        Operator   2: -x,-y,-z" + std::string(32, ' ') + "-1 0,0,0"), 0);
    EXPECT_GE(find_prefix(r.log, "              O1_4:   "), 0);
    // Both atoms have six free components, the one on the centre too: inversion turns a symmetric
    // second-rank tensor into itself and so adds no constraint.
    EXPECT_EQ(count_prefix(r.log, "           11.00   21.00   31.00   41.00   51.00   61.00"), 2);
}

// A code is 10 times the parameter number plus a coefficient, and 0.00 is a component fixed at
// zero. On the threefold axis 11.00 11.00 31.00 10.50 means that component 22 equals 11 and
// component 12 is half of it. Parameter numbers follow the place of the component, not a running
// count: in P 2 the fifth component keeps 51.00 although the fourth is zero.
TEST(SiteInfo, ConstraintsOnAnisotropicDisplacements) {
    struct constraint_case {
        const char* cell;
        const char* group;
        const char* position;
        const char* codes;
    };
    const constraint_case cases[] = {
        {"5 6 7 90 100 90", "P 2", "0 0.3 0", "           11.00   21.00   31.00    0.00   51.00    0.00"},
        {"5 6 7 90 90 90", "P m m 2", "0 0 0.3", "           11.00   21.00   31.00    0.00    0.00    0.00"},
        {"5 5 7 90 90 90", "P 4", "0 0 0.3", "           11.00   11.00   31.00    0.00    0.00    0.00"},
        {"5 5 7 90 90 120", "P 3", "0 0 0.3", "           11.00   11.00   31.00   10.50    0.00    0.00"},
        {"5 5 7 90 90 120", "P 6", "0 0 0.3", "           11.00   11.00   31.00   10.50    0.00    0.00"},
        {"6 6 6 90 90 90", "P 2 3", "0 0 0", "           11.00   11.00   11.00    0.00    0.00    0.00"},
        {"6 6 6 90 90 90", "P 2 3", "0.2 0.2 0.2", "           11.00   11.00   11.00   41.00   41.00   41.00"},
        {"5 6 7 90 100 90", "P 21/c", "0.1 0.2 0.3", "           11.00   21.00   31.00   41.00   51.00   61.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.group) + " at " + c.position);
        auto r = run_keywords(std::string("CELL ") + c.cell + "\nSPGR " + c.group + "\nATOM A1 O " + c.position +
                              "\nSITE_INFO\n");
        int head = find_line(r.log, "     --> Constraints on anisotropic ADP (11 22 33 12 13 23):");
        ASSERT_GE(head, 0);
        // The codes are the second line below the title; the line between is passed over.
        EXPECT_EQ(r.log[head + 2], c.codes);
    }
}

// Calls the constraint routine directly instead of running the program. The routine changes the
// beta values, the codes and the counter in place, so the three are checked after the call.
TEST(SiteInfo, ConstraintCodesKeepParameterNumbersAndTheCounter) {
    odx::Space_Group_Type g;
    odx::Set_SpaceGroup("P 4", g);
    // The expectations below hold for the fourfold axis along z, so the test stops here if the
    // symbol was not resolved to group 75.
    ASSERT_EQ(g.NumSpg, 75);
    // Nothing refined: nothing changes, the counter comes back as it went in.
    std::array<float, 6> beta{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    std::array<tavrex::Pcr_Code_Word, 6> codes{};
    int counter = 7;
    tavrex::site_ADP_constraints({0.0f, 0.0f, 0.3f}, beta, g, counter, codes);
    EXPECT_EQ(counter, 7);
    EXPECT_FLOAT_EQ(beta[3], 0.4f);
    EXPECT_EQ(codes, (std::array<tavrex::Pcr_Code_Word, 6>{}));
    // On the fourfold axis: beta22 follows beta11, the cross terms vanish; 31.5 keeps
    // parameter 3 with the multiplier of its (free) relation; new parameters follow the counter.
    codes = {1.0f, 1.0f, 31.5f, 1.0f, 1.0f, 1.0f};
    counter = 3;
    tavrex::site_ADP_constraints({0.0f, 0.0f, 0.3f}, beta, g, counter, codes);
    // The counter rises by 5, from 3 to 8, matching the five entries passed in as 1.0, which carry
    // no parameter number. Only parameters 3 and 4 are left in the codes: the first new number, 4,
    // gives 41 for beta11, beta22 repeats it, and the cross terms drop to 0.
    EXPECT_EQ(counter, 8);
    EXPECT_FLOAT_EQ(beta[1], 0.1f);
    EXPECT_FLOAT_EQ(beta[3], 0.0f);
    const std::array<float, 6> expected{41.0f, 41.0f, 31.0f, 0.0f, 0.0f, 0.0f};
    for (int j = 0; j < 6; ++j) EXPECT_FLOAT_EQ(codes[j], expected[j]) << j;
}

// Rank of a set of 6-vectors (Gaussian elimination with partial pivoting).
int rank_of(std::vector<std::array<double, 6>> v) {
    int rank = 0;
    for (int col = 0; col < 6 && rank < static_cast<int>(v.size()); ++col) {
        int pivot = rank;
        for (int i = rank; i < static_cast<int>(v.size()); ++i)
            if (std::fabs(v[i][col]) > std::fabs(v[pivot][col])) pivot = i;
        // A column without a usable pivot is skipped and the rank stays as it is. The limit is
        // absolute, so it suits entries of about the size of 1, as the code coefficients are.
        if (std::fabs(v[pivot][col]) < 1e-6) continue;
        std::swap(v[pivot], v[rank]);
        for (int i = 0; i < static_cast<int>(v.size()); ++i)
            if (i != rank) {
                // The factor must be taken before the inner loop, which sets v[i][col] itself to
                // zero when k reaches col.
                double f = v[i][col] / v[rank][col];
                for (int k = 0; k < 6; ++k) v[i][k] -= f * v[rank][k];
            }
        ++rank;
    }
    return rank;
}

// The directions of the displacement tensor that the codes leave free: one vector per
// free parameter (code = 10 x parameter + coefficient, 0 for a fixed zero).
std::vector<std::array<double, 6>> free_directions(const std::string& codes) {
    std::map<int, std::array<double, 6>> by_parameter;
    auto v = numbers_after(codes, 0);
    for (int j = 0; j < static_cast<int>(v.size()) && j < 6; ++j) {
        double a = std::fabs(v[j]);
        int parameter = static_cast<int>(std::floor(a / 10.0 + 1e-6));
        if (parameter == 0) continue;
        // The sign of a code belongs to the coefficient, not to the parameter number: -11.00 is
        // parameter 1 with coefficient -1.
        by_parameter[parameter][j] = (v[j] < 0 ? -1.0 : 1.0) * (a - 10.0 * parameter);
    }
    std::vector<std::array<double, 6>> d;
    for (const auto& [k, vec] : by_parameter) d.push_back(vec);
    return d;
}

// Puts the positions of one group into a single run as separate atoms and compares each atom's
// section with its table row: multiplicity, number of site operators, and the space of free tensor
// components. The columns are symbol, cell, label, position, multiplicity, operator count and
// basis vectors parted by ';'.
TEST(SiteInfo, WyckoffPositionsMatchTheSiteSymmetryTablesOfCctbx) {
    std::map<std::string, std::vector<std::vector<std::string>>> by_group;
    std::vector<std::string> order;
    for (const auto& row : odx_test::table_rows(oracle + "site_constraints.txt", '|')) {
        // The map sorts its keys, so the order of first appearance is kept separately and the runs
        // follow the table.
        if (!by_group.count(row[0])) order.push_back(row[0]);
        by_group[row[0]].push_back(row);
    }
    int checked = 0;
    for (const auto& symbol : order) {
        const auto& rows = by_group[symbol];
        // The cell of the first row serves the whole group, so rows with the same symbol must
        // share one cell.
        std::string keywords = "CELL " + rows[0][1] + "\nSPGR " + symbol + "\n";
        for (const auto& row : rows) keywords += "ATOM " + row[2] + " O " + row[3] + "\n";
        auto r = run_keywords(keywords + "SITE_INFO\n");
        for (std::size_t n = 0; n < rows.size(); ++n) {
            const auto& row = rows[n];
            SCOPED_TRACE(symbol + " " + row[2] + " at " + row[3]);
            // Atoms are numbered from 1 in the order of input, so row n of the group belongs to
            // atom n + 1. The label check that follows confirms the pairing.
            int head = find_prefix(r.log, "     ATOM #:" + rt::format("(I5)", static_cast<int>(n + 1)));
            ASSERT_GE(head, 0);
            EXPECT_EQ(odx_test::words(r.log[head]).back(), row[2]);
            int next = find_prefix(r.log, "     ATOM #:", head + 1);
            // The section of an atom ends at the next atom heading, or at the end of the log for
            // the last atom. Without this bound the operators of later atoms would be counted too.
            if (next < 0) next = static_cast<int>(r.log.size());
            EXPECT_EQ(r.log[head + 2], "     . site multiplicity: " + rt::format("(I5)", std::stoi(row[4])));
            int operators = 0;
            for (int i = head; i < next; ++i) operators += r.log[i].rfind("        Operator ", 0) == 0 ? 1 : 0;
            EXPECT_EQ(operators, std::stoi(row[5]));
            int constraints = find_line(r.log, "     --> Constraints on anisotropic ADP (11 22 33 12 13 23):", head);
            ASSERT_GT(constraints, head);
            ASSERT_LT(constraints, next);
            auto mine = free_directions(r.log[constraints + 2]);
            std::vector<std::array<double, 6>> theirs;
            for (const auto& b : odx_test::split(row[6], ';')) {
                auto w = numbers_after(b, 0);
                ASSERT_EQ(w.size(), 6u);
                theirs.push_back({w[0], w[1], w[2], w[3], w[4], w[5]});
            }
            // The same free directions: as many, and together they span no more.
            EXPECT_EQ(rank_of(mine), static_cast<int>(theirs.size())) << r.log[constraints + 2];
            // Two correct answers may use different basis vectors, so spans are compared instead
            // of numbers. If the program's vectors have rank n and adding the n reference vectors
            // still gives n, the reference directions lie within the program's, and for
            // independent reference vectors the spaces are equal.
            auto both = mine;
            both.insert(both.end(), theirs.begin(), theirs.end());
            EXPECT_EQ(rank_of(both), static_cast<int>(theirs.size())) << r.log[constraints + 2];
            ++checked;
        }
    }
    // Guards against a reference table that is empty or cut short, with which the loops above
    // would pass without checking much.
    EXPECT_GT(checked, 100);
}

TEST(SiteInfo, ControlFileLinesAndGeneratedAtomsAccumulate) {
    // The three lattice points of the hexagonal R cell times the six operations of -3 give the
    // eighteen images looked for below.
    auto r = run_keywords("CELL 5 5 12 90 90 120\nSPGR R -3\nATOM O1 O 0.1 0.2 0.3\nSITE_INFO PCR\n");
    int head = find_line(r.log, "!Atom Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes");
    ASSERT_GE(head, 0);
    EXPECT_EQ(r.log[head + 1], "!    beta11   beta22   beta33   beta12   beta13   beta23  /Codes");
    EXPECT_EQ(r.log[head + 2], "    O1_1   O  0.10000  0.20000  0.30000      0.300    1.000   0   0   0");
    EXPECT_EQ(r.log[head + 3], "                 0.000    0.000    0.000      0.000    0.000");
    // Eighteen images: the labels run to _18 with no blank before the number.
    EXPECT_GE(find_prefix(r.log, "    O1_18   O "), 0);
    // An argument that is not an option word selects an atom by its label: O1 is known, XX is not,
    // and the message names it.
    auto w = run_keywords("CELL 5 6 7 90 100 90\nSPGR P 21/c\nATOM O1 O 0.1 0.2 0.3\nSITE_INFO O1\nSITE_INFO XX\n");
    EXPECT_GE(find_line(w.log, "        >> Wrong XX atom !!"), 0);
}

// Without a space group the SHELX cards and the one-line list are those of the identity alone;
// the empty record has no lattice letter, so its one column stays blank.
TEST(WriteSymOp, ShelxAndOneLineFormsWithoutAGroup) {
    // WRITE_SYM_OP goes on without a group, whereas SITE_INFO stops with a message in the same
    // state.
    auto r = run_keywords("WRITE_SYM_OP SHELX\nWRITE_SYM_OP ONE_LINE\n");
    EXPECT_EQ(find_line(r.log, "  ! No input space group !"), -1);
    EXPECT_GE(find_line(r.log, "   LATT     -1     ! Bravais   (acentric)"), 0);
    EXPECT_EQ(find_prefix(r.log, "   SYMM "), -1);
    EXPECT_GE(find_line(r.log, "   Symmetry operators (for Symmetry Calculator [latticor]):"), 0);
}

TEST(SiteInfo, NeedsGroupAndAtoms) {
    // Group and atoms are both missing here, and the message about the group is the one expected;
    // the atoms are asked for once a group is set.
    auto r = run_keywords("SITE_INFO\n");
    EXPECT_GE(find_line(r.log, "  ! No input space group !"), 0);
    auto a = run_keywords("SPGR P 1\nSITE_INFO\n");
    EXPECT_GE(find_line(a.log, "  ! No input atoms !"), 0);
}

}  // namespace

namespace {

// The translation decides between several names: -x,-y,-z is an Inversion, but with +1/2 on x and
// z the same matrix is expected as Rotoinversion. The operator 2x,y,z has determinant 2, while a
// symmetry operation needs 1 or -1.
TEST(SymmetryOperators, KindsOfGivenOperators) {
    struct kind_case {
        const char* op;
        const char* kind;
    };
    const kind_case cases[] = {
        {"-x,y+1/2,-z+1/2", "Screw axis"},     {"-x,-y,-z", "Inversion"},
        {"-x+1/2,-y,-z+1/2", "Rotoinversion"}, {"x+1/2,y+1/2,z", "Pure translation"},
        {"-x+1/2,-y,z", "Pure rotation"},      {"x,-y,z+1/2", "Glide plane"},
        {"x,y,z", "Identity"},                 {"2x,y,z", "No valid symmetry operation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        auto r = run_keywords(std::string("WRITE_SYM_OP\nSYMM ") + c.op + "\n");
        int line = find_prefix(r.log, "   . SYMM #  1:    ");
        ASSERT_GE(line, 0);
        // The kind is the end of the line, so as many characters as the expected name has are cut
        // from there. The comparison is case-sensitive, which keeps "Rotoinversion" from passing
        // as "Inversion".
        EXPECT_EQ(r.log[line].substr(r.log[line].size() - std::string(c.kind).size()), c.kind);
        // The prefix searched above is 19 characters long, so the operator text starts at column
        // 19, and its first component must stand there without leading blanks.
        EXPECT_EQ(r.log[line].substr(19, 36).find_first_not_of(' '), 0u);  // three components of 12
    }
    auto d = run_keywords("WRITE_SYM_OP\nSYMM 2x,y,z\n");
    EXPECT_GE(find_line(d.log, "  Mat_det:  2.00"), 0);
}

TEST(SymmetryOperators, TextAndMatrixFormsConvertBothWays) {
    // In text form, blanks and a translation written before the letter are accepted. The
    // twelve-number form goes row by row, three matrix elements and then the translation: 0 -1 0
    // 0.5 is -y+1/2. A translation of 0.5 comes back as a fraction, while 0.125 stays decimal.
    auto r = run_keywords("SYMM - y + 1/4, x-y, 1/2+z\nWRITE_SYM_OP\n");
    EXPECT_GE(find_line(r.log, "      * Matrix (r+t):     0. -1.  0.   0.250    1. -1.  0.   0.000    0.  0.  1.   0.500"), 0);
    auto m = run_keywords("SYMM 0 -1 0 0.5 1 0 0 0 0 0 1 0.125\nWRITE_SYM_OP\n");
    EXPECT_GE(find_prefix(m.log, "   . SYMM #  1:    -y+1/2      +x          +z+ 0.125"), 0);
}

TEST(SymmetryOperators, ShelxCardsOneLineAndAppliedToAtoms) {
    auto r = run_keywords("SPGR C 2/c\nWRITE_SYM_OP SHELX\nWRITE_SYM_OP ONE_LINE\n");
    // On a SHELX LATT card the number gives the lattice type, 7 for C, and a negative sign marks a
    // group without an inversion centre. Inversion and centring are implied by the card, so C 2/c
    // needs just one SYMM card and P 1 none.
    EXPECT_GE(find_line(r.log, "   LATT      7     ! Bravais C (centric)"), 0);
    EXPECT_GE(find_line(r.log, "   SYMM -x,y,-z+1/2"), 0);
    EXPECT_GE(find_line(r.log, "   -x,y,-z+1/2"), 0);
    auto p = run_keywords("SPGR P 1\nWRITE_SYM_OP SHELX\nWRITE_SYM_OP ONE_LINE\n");
    EXPECT_GE(find_line(p.log, "   LATT     -1     ! Bravais P (acentric)"), 0);
    EXPECT_LT(find_prefix(p.log, "   SYMM "), 0);
    std::string ops;
    // Ten operators make the image number reach two digits. The label Fe1234567 is cut to six
    // characters and put in capitals, so the last image is named FE1234_10.
    for (int i = 0; i < 10; ++i) ops += "SYMM x,y,z+" + std::to_string(i) + "/10\n";
    auto a = run_keywords(ops + "ATOM Fe1234567 Fe 0.1 0.2 0.3\nAPPLY_OP\n");
    EXPECT_GE(find_line(a.log, " * ATOM #  1: FE1234:    0.10000   0.20000   0.30000"), 0);
    EXPECT_GE(find_prefix(a.log, "            ATOM: FE1234_10    FE  0.10000  0.20000"), 0);
}

}  // namespace

namespace {

// Counts the group lines by their "IT#" column, which legend and heading lines do not carry in
// this form.
int listed_groups(const std::vector<std::string>& log) {
    int n = 0;
    for (const auto& l : log) n += l.find("     IT# ") != std::string::npos ? 1 : 0;
    return n;
}

TEST(SpaceGroupList, SelectionsOfSystemsLatticesLaueClassesAndKinds) {
    auto all = run_keywords("LST_SG\n");
    EXPECT_EQ(listed_groups(all.log), 230);
    EXPECT_GE(find_line(all.log, "     [* enantiomorphic space group]"), 0);
    EXPECT_GE(find_line(all.log, "     [+ chiral (Sohncke) space group]"), 0);
    EXPECT_GE(find_line(all.log, "     [\xA7 polar space group]"), 0);
    EXPECT_GE(find_line(all.log, "       14     IT#  14.        P 1 21/c 1          (2/m)          [2/m]"), 0);

    auto chiral = run_keywords("LST_SG chiral\n");
    // There are 65 Sohncke groups. Thirteen of them are cubic, 195 to 199 and 207 to 214, so
    // number 212 is the eleventh line: the first column counts the selection, not the table.
    EXPECT_EQ(listed_groups(chiral.log), 65);
    // In a purely chiral selection the legend of the chiral mark is left out.
    EXPECT_LT(find_line(chiral.log, "     [+ chiral (Sohncke) space group]"), 0);
    auto cubic = run_keywords("LST_SG chiral cubic\n");
    EXPECT_EQ(listed_groups(cubic.log), 13);
    EXPECT_GE(find_line(cubic.log, "       11     IT# 212.      * P 43 3 2            (m-3m)         [432]"), 0);

    auto laue8 = run_keywords("LST_SG laue_8\n");
    auto laue10 = run_keywords("LST_SG laue_10\n");
    auto laue9 = run_keywords("LST_SG laue_9\n");
    // These checks compare selections with each other: class 8 must list as many groups as classes
    // 9 and 10 together, and class 6 as many as class 7.
    EXPECT_EQ(listed_groups(laue8.log), listed_groups(laue9.log) + listed_groups(laue10.log));
    auto laue6 = run_keywords("LST_SG laue_6\n");
    auto laue7 = run_keywords("LST_SG laue_7\n");
    EXPECT_EQ(listed_groups(laue6.log), listed_groups(laue7.log));

    auto f = run_keywords("LST_SG cubic p f mult\n");
    // There are 11 F-centred cubic groups, so with p and f both given the later letter holds; the
    // two do not add up.
    EXPECT_EQ(listed_groups(f.log), 11);
    EXPECT_GE(find_line(f.log, "        8     IT# 225.        F m -3 m            (m-3m)         [m-3m]      mult.=192"), 0);
    // Five blanks stand between the number and the marks, chiral, enantiomorphic, polar.
    auto mono = run_keywords("LST_SG mono c\n");
    // The literal is split because a hex escape takes in as many hex digits as follow: "\xA7C"
    // would be read as one escape, as C is a hex digit. The byte A7 is the section sign in
    // Latin-1. C 1 2 1 is chiral and polar but not enantiomorphic, so the middle mark stays blank.
    EXPECT_GE(find_prefix(mono.log, "        1     IT#   5.     + \xA7" "C 1 2 1             (2/m)"), 0);
    // The conditions exclude each other, since a group with an inversion centre cannot be chiral,
    // and the empty selection must give a message.
    auto none = run_keywords("LST_SG triclinic centric chiral\n");
    EXPECT_GE(find_line(none.log, "  >> No space group founded with the required conditions."), 0);
}

TEST(SpaceGroupList, LaueClassTable) {
    auto r = run_keywords("LST_LAUE\n");
    EXPECT_GE(find_line(r.log, "          Crystal system           Laue class"), 0);
    EXPECT_GE(find_line(r.log, "   [ 1]   triclinic                -1"), 0);
    EXPECT_GE(find_line(r.log, "   [10]   trigonal                  -3m1 (hex. axes)"), 0);
    EXPECT_GE(find_line(r.log, "   [14]   cubic                     m3m"), 0);
}

TEST(SpaceGroupList, MatrixTableLabelsAndProducts) {
    auto r = run_keywords("LIST_MATR\n");
    EXPECT_GE(find_line(r.log, "  #12: R_reverse  ==>  O_obverse"), 0);
    EXPECT_GE(find_line(r.log, "  #10: P      ==>  A"), 0);
    // The labels #10 to #13 stand at positions 12, 13, 10 and 11: MAT #10 is the P to A entry's position.
    auto m = run_keywords("MAT #12\n");
    EXPECT_GE(find_line(m.log, "  #10: P      ==>  A"), 0);
    auto d = run_keywords("LIST_MATR\n");
    // 3.00 with 0.33 and 4.00 with 0.25 are determinants of a transformation and its inverse; 1/3
    // appears as 0.33 because two decimals are printed.
    const char* dets[] = {"          > det =  1.00", "          > det = -1.00", "          > det =  3.00",
                          "          > det =  0.33", "          > det =  4.00", "          > det =  0.25"};
    for (const char* det : dets) EXPECT_GE(find_line(d.log, det), 0) << det;
}

}  // namespace

namespace {

// The number of arms depends on whether the operators take k to a vector that differs from it by
// more than a reciprocal lattice vector. In P -1, 1/2 0 0 becomes -1/2 0 0, one lattice vector
// away, so there is one arm; 0.25 0 0 becomes -0.25 0 0, which is a second arm. In P m -3 m, 0.1 0
// 0 gives both directions of three axes, hence 6.
TEST(StarOfK, OwnRulesAndTheLibraryAgreeOnTheArms) {
    struct star_case {
        const char* group;
        const char* k;
        int arms;
    };
    const star_case cases[] = {
        {"P -1", "1/2 0 0", 1}, {"P -1", "0.25 0 0", 2}, {"P 1", "0.1 0.2 0.3", 1},
        {"C 2/c", "0 0 1/2", 1}, {"P m -3 m", "0.1 0 0", 6}, {"P 21/c", "0 0 0", 1},
    };
    const char* const word = "TR";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.group) + " k = " + c.k + " STAR_K " + word);
        auto r = run_keywords(std::string("EXPERT\nSPGR ") + c.group + "\nQVEC " + c.k + "\nSTAR_K " + word + "\n");
        EXPECT_GE(find_prefix(r.log, " * Qvect :"), 0);
        // The program's own listing is checked by counting its arm lines, the library report by
        // the number in its heading; both must give the same value.
        EXPECT_EQ(count_prefix(r.log, "          . arm #"), c.arms);
        EXPECT_GE(
            find_prefix(r.log, " => The star of K is formed by the following " + rt::format("(I3)", c.arms) + " vectors:"),
            0);
    }
    // In user mode, or with no or another argument (VK and TRX included), only the library
    // report is written.
    for (const char* keywords : {"SPGR P -1\nQVEC 0.25 0 0\nSTAR_K TR\n", "SPGR P -1\nQVEC 0.25 0 0\nSTAR_K VK\n",
                                 "EXPERT\nSPGR P -1\nQVEC 0.25 0 0\nSTAR_K\n", "EXPERT\nSPGR P -1\nQVEC 0.25 0 0\nSTAR_K KV\n",
                                 "EXPERT\nSPGR P -1\nQVEC 0.25 0 0\nSTAR_K VK\n",
                                 "EXPERT\nSPGR P -1\nQVEC 0.25 0 0\nSTAR_K TRX\n"}) {
        SCOPED_TRACE(keywords);
        // A file left by an earlier run would make the check below fail, so it is removed before
        // the program starts.
        std::remove("star_k.out");
        auto u = run_keywords(keywords);
        EXPECT_LT(find_prefix(u.log, " * Qvect :"), 0);
        EXPECT_GE(find_prefix(u.log, " => The star of K is formed by the following   2 vectors:"), 0);
        EXPECT_FALSE(rt::file_exists("star_k.out"));
    }
    // Without QVEC or a space group nothing happens.
    auto n = run_keywords("SPGR P -1\nSTAR_K\n");
    // Here STAR_K without QVEC writes no star, unlike a keyword file read from the menu, which
    // lists the star of k = 0.
    EXPECT_LT(find_prefix(n.log, " => The star of K"), 0);
}

}  // namespace

namespace {

// The keywords are written in nearly the reverse of the order in which they are carried out:
// SITE_INFO comes first, yet it needs the cell, group and atom given below it. The menu is driven
// from a file of answers, which name the keyword file without its extension.
TEST(KeywordFileFromTheMenu, StructureStepsRunInTheirFixedOrder) {
    write_file("structure.cfl", "SITE_INFO\nATOM O1 O 0.1 0.2 0.3\nSPGR P 21/c\nCELL 5 6 7 90 100 90\nNIGGLI\n");
    write_file("menu.txt", "x\n2\nstructure\nx\n0\n");
    std::string command = std::string("'") + TAVREX_BINARY + "' < menu.txt > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto log = odx_test::file_lines("tavrex.log");
    // The first two characters of a log line are cut off so that the expected texts can be written
    // without them; shorter lines are left alone.
    for (auto& l : log) l = l.size() >= 2 ? l.substr(2) : l;
    // Read whole first: the cell, then the Niggli cell, then the group and the sites.
    int cell = find_line(log, "            >>> Direct cell parameters:");
    int niggli = find_line(log, "            >>> Niggli cell parameters:");
    int group = find_line(log, "          > HM symbol : P 21/c");
    int site = find_line(log, "     ATOM #:    1    O1");
    // Only the first position needs its own check. A missing heading gives -1, which fails the
    // chained comparison with the position before it.
    ASSERT_GE(cell, 0);
    EXPECT_GT(niggli, cell);
    EXPECT_GT(group, niggli);
    EXPECT_GT(site, group);
}

// A keyword file read whole lists the library's star of k for STAR_K, k = 0 when QVEC is
// not given, and never the lattice-rule variant of the keyword typed in expert mode.
TEST(KeywordFileFromTheMenu, StarOfKIsTheLibraryListing) {
    // The second case gives EXPERT and TR, which bring up the program's own arm listing when the
    // keywords are run one by one; read from the menu, the same words must give the library report
    // alone.
    struct Case {
        const char* keywords;
        const char* star;
    } cases[] = {
        {"SPGR P -1\nSTAR_K\n", " => The input propagation vector is: K=(  0.0000  0.0000  0.0000 )"},
        {"EXPERT\nSPGR P -1\nQVEC 0.25 0 0\nSTAR_K TR\n", " => The star of K is formed by the following   2 vectors:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keywords);
        write_file("star.cfl", c.keywords);
        write_file("menu.txt", "x\n2\nstar\nx\n0\n");
        std::string command = std::string("'") + TAVREX_BINARY + "' < menu.txt > screen.txt 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        auto log = odx_test::file_lines("tavrex.log");
        for (auto& l : log) l = l.size() >= 2 ? l.substr(2) : l;
        EXPECT_GE(find_line(log, c.star), 0);
        EXPECT_LT(find_prefix(log, " * Qvect :"), 0);
        EXPECT_FALSE(rt::file_exists("star_k.out"));
    }
}

}  // namespace

#include "tavrex/atomic_geometry/tavrex_cell_tools.h"
#include "tavrex/core/tavrex_keywords.h"

namespace {

// The program defaults reset the flags of the modulation vector and of the supercell, not
// the vector and the multipliers themselves; the multipliers start at 0.
TEST(ProgramDefaults, ResetKeepsQvecAndSupercellMultipliers) {
    // Uses a fresh object, so the multipliers are seen as they start, before this test or another
    // one sets them.
    EXPECT_EQ(tavrex::supercell_request_type{}.mult, (std::array<int, 3>{0, 0, 0}));
    tavrex::qvec() = {0.5f, 0.0f, 0.25f};
    tavrex::star_k_request.keyword_QVEC = tavrex::star_k_request.keyword_STAR_K = true;
    tavrex::supercell_mult() = {2, 3, 1};
    tavrex::supercell_request.keyword_SUPERCELL = tavrex::supercell_PCR() = true;
    tavrex::init_program_defaults();
    EXPECT_EQ(tavrex::qvec(), (tavrex::Real3{0.5f, 0.0f, 0.25f}));
    EXPECT_EQ(tavrex::supercell_mult(), (std::array<int, 3>{2, 3, 1}));
    EXPECT_FALSE(tavrex::star_k_request.keyword_QVEC);
    EXPECT_FALSE(tavrex::star_k_request.keyword_STAR_K);
    EXPECT_FALSE(tavrex::supercell_request.keyword_SUPERCELL);
    EXPECT_FALSE(tavrex::supercell_PCR());
    // Both request objects are shared by the whole test process, so they are put back to their
    // default values for tests that run later.
    tavrex::star_k_request = tavrex::star_k_request_type{};
    tavrex::supercell_request = tavrex::supercell_request_type{};
}

}  // namespace
