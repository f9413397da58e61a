// Tensora on blocks of the shipped database: the decomposition of the magnetic
// representation from a block agrees with the one from Tensora's own irreps of the little
// group, without warnings of non-integer multiplicities, on centred lattices, where -k is
// not in the star, and on special sites; k typed to the precision of a form's display or
// in another cell of the reciprocal lattice still finds its block.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "runtime/system.h"
#include "tensora/pir_database.h"

using namespace tensora;

namespace {

const std::string Data_Dir = std::string(ODX_DATA_DIR) + "/";

std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int run_tensora(const std::string& code) {
    const std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" \"$@\" > screen.txt 2>&1 < /dev/null", TENSORA_PATH,
                                        code};
    return rt::run_program(argv);
}

// The block the front end writes for the group at k, or "" when none is found.
std::string database_block(const std::string& group, const std::array<float, 3>& k, bool extended) {
    bool loaded = false, written = false;
    EXPECT_TRUE(rt::open_write(10, "block.txt").ok());
    if (extended)
        Write_Irreps_Block(10, Data_Dir, group, k, loaded, written, std::string("Extended_Little_Group"));
    else
        Write_Irreps_Block(10, Data_Dir, group, k, loaded, written);
    rt::close(10);
    return written ? read_file("block.txt") : std::string();
}

std::string k_text(const std::array<float, 3>& k) {
    std::ostringstream s;
    s << k[0] << " " << k[1] << " " << k[2];
    return s.str();
}

// Tensora's magnetic decomposition of the atom's site: the GAMMA line after its colon.
std::string gamma_line(const std::string& code) {
    const std::string tsr = read_file(code + ".tsr");
    const std::string head = " -> GAMMA(Magnetic):";
    const std::size_t at = tsr.find(head);
    if (at == std::string::npos) return "(none)";
    const std::size_t end = tsr.find('\n', at);
    std::string t = tsr.substr(at + head.size(), end - at - head.size());
    t.erase(0, t.find_first_not_of(' '));
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
}

}  // namespace

TEST(TensoraDatabaseCounts, BlocksCountLikeTensorasOwnIrreps) {
    const struct {
        const char* group;
        std::array<float, 3> k;
        const char* atom;
        bool extended;
        const char* expected;  // the decomposition from the block
    } cases[] = {
        // centred lattices: the operators that take k to -k modulo the reciprocal lattice
        {"F m -3 m", {0.5f, 0.5f, 0.5f}, "Mn Mn 0 0 0", true, "1 Irep_k( 4) + 1 Irep_k( 5)" },
        {"C 2/m", {0.5f, 0.5f, 0.0f}, "Mn Mn 0 0 0", true, "3 Irep_k( 1)" },
        // no operation takes k to -k: two-dimensional forms of k and -k
        {"P 21 3", {0.017f, 0.017f, 0.017f}, "Mn Mn 0.138 0.138 0.138", true, "4 Irep_k( 1) + 4 Irep_k( 2) + 4 Irep_k( 3)"},
        // the full group on a special site (4 + 4 + 2 x 4 + 3 x 8 + 8 = 48 = 16 atoms x 3)
        {"F d -3 m", {0.5f, 0.5f, 0.5f}, "Gd Gd 0.5 0.5 0.5", false,
         "1 Irep_k( 1) + 1 Irep_k( 2) + 2 Irep_k( 4) + 3 Irep_k( 5) + 1 Irep_k( 6)"},
        // single atoms: 2 + 4 = 3 x 2 arms, 4 + 8 = 3 x 4 arms
        {"I 4 2 2", {0.5f, 0.5f, 0.5f}, "Mn Mn 0 0 0", false, "1 Irep_k( 2) + 1 Irep_k( 3)"},
        {"F -4 3 m", {0.5f, 0.5f, 0.5f}, "Mn Mn 0 0 0", false, "1 Irep_k( 2) + 1 Irep_k( 3)"},
        // the general k: 8 arms of 4 atoms x 3 components
        {"P n m a", {0.1f, 0.2f, 0.3f}, "Mn Mn 0 0 0.5", false, "12 Irep_k( 1)"},
        // k on the plane (x,y,1), also (x-1,y,0): the one irrep of its type, counted once
        {"I 2 2 2", {0.1371f, 0.2293f, 1.0f}, "Mn Mn 0.1 0.2 0.3", false, "12 Irep_k( 1)"},
        // 1/3 typed as the forms display it: the one-armed star of the line (1/3,1/3,z), whose
        // three irreps Tensora's own little group gives too. The star of the typed k itself
        // has three arms, and only the general k's irrep has those (it would be 9 Irep_k( 1)).
        {"P 3", {0.33333f, 0.33333f, 0.3119f}, "Mn Mn 0.1 0.2 0.3", false, "3 Irep_k( 1) + 3 Irep_k( 2) + 3 Irep_k( 3)"},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.group) + " at " + k_text(c.k);
        const std::string block = database_block(c.group, c.k, c.extended);
        ASSERT_FALSE(block.empty()) << what;
        const std::string tail = "KVEC  " + k_text(c.k) + "\nBASIR AXIAL\nATOM " + c.atom + "\n";
        std::ofstream("from_block.smb") << "SPGR  " << c.group << "\n" << block << tail;
        ASSERT_EQ(run_tensora("from_block"), 0) << what;
        const std::string screen = read_file("screen.txt");
        EXPECT_EQ(screen.find("Non-integer"), std::string::npos) << what << "\n" << screen;
        EXPECT_EQ(screen.find("Imaginary"), std::string::npos) << what << "\n" << screen;
        EXPECT_EQ(gamma_line("from_block"), c.expected) << what;
        // Tensora's own irreps of the little group on the same site
        std::ofstream("own.smb") << "SPGR  " << c.group << "\n" << tail;
        ASSERT_EQ(run_tensora("own"), 0) << what;
        EXPECT_EQ(read_file("screen.txt").find("Non-integer"), std::string::npos) << what;
        EXPECT_NE(gamma_line("own"), "(none)") << what;
    }
}

// A k typed as a form displays it (0.33333 for 1/3) finds the block of its type; the same k
// in another cell of the reciprocal lattice, or another arm of its star than the one the
// database lists, matches no form and gets no block.
TEST(TensoraDatabaseCounts, TypedKMatchesItsFormAtTheDisplayedPrecisionOnly) {
    const struct {
        const char* group;
        std::array<float, 3> k;
        bool found;
    } cases[] = {
        {"P 6", {0.33333f, 0.33333f, 0.1f}, true},    {"P -3 c 1", {0.33333f, 0.33333f, 0.1f}, true},
        {"P 6", {0.333333f, 0.333333f, 0.1f}, true},  {"P m -3 m", {0.5f, 0.0f, 0.0f}, true},
        {"P 21 3", {0.017f, 0.017f, 0.017f}, true},   {"P 6", {0.5f, 0.0f, 0.0f}, true},
        // other cells of the reciprocal lattice
        {"I a -3 d", {1.0f, 1.0f, 1.0f}, false},     {"F d -3 m", {1.0f, 2.0f, 0.0f}, false},
        {"P n m a", {1.5f, 0.0f, 0.0f}, false},
        // other arms of the star than the one the database lists
        {"P m -3 m", {0.0f, 0.5f, 0.0f}, false},     {"P m -3 m", {0.0f, 0.0f, 0.1f}, false},
        {"P m -3 m", {0.1f, 0.1f, 0.0f}, false},     {"F m -3 m", {0.0f, 0.0f, 1.0f}, false},
        {"P 4/m m m", {0.5f, 0.0f, 0.0f}, false},    {"P 6", {0.5f, 0.5f, 0.0f}, false},
        {"P 21 3", {0.017f, -0.017f, -0.017f}, false},
    };
    for (const auto& c : cases) {
        for (bool extended : {false, true})
            EXPECT_EQ(!database_block(c.group, c.k, extended).empty(), c.found) << c.group << " at " << k_text(c.k);
    }
}

// A k typed to four or five decimals of a third is the point Tensora snaps it to: its block is
// that of the exact k (the K point, the line through it), not that of the lower type whose
// star the typed digits would have in the library's tolerance (the line (a,a,0), the
// general k).
TEST(TensoraDatabaseCounts, TypedThirdsTakeTheBlockOfTheExactK) {
    const float t = 1.0f / 3.0f;
    const struct {
        const char* group;
        std::array<float, 3> typed, exact;
    } cases[] = {
        {"P 6", {0.3333f, 0.3333f, 0.0f}, {t, t, 0.0f}},
        {"P 6", {0.33333f, 0.33333f, 0.1f}, {t, t, 0.1f}},
        {"P 6/m m m", {0.3333f, 0.3333f, 0.5f}, {t, t, 0.5f}},
    };
    // the comment line, the header and the first operator and matrix lines
    const auto head = [](const std::string& block) {
        std::size_t at = 0;
        for (int l = 0; l < 4 && at != std::string::npos; ++l) at = block.find('\n', at + 1);
        return block.substr(0, at);
    };
    for (const auto& c : cases)
        for (bool extended : {false, true}) {
            const std::string exact = database_block(c.group, c.exact, extended);
            ASSERT_FALSE(exact.empty()) << c.group << " at " << k_text(c.exact);
            EXPECT_EQ(head(database_block(c.group, c.typed, extended)), head(exact))
                << c.group << " at " << k_text(c.typed) << (extended ? " extended" : "");
        }
}

// Where no operation takes k to -k, a block of the extended little group holds the real form
// of the arm k alone: its multiplicities and basis functions are those of the arm k, as many
// functions as Tensora's own irreps give on the sites the little group splits the orbit into.
TEST(TensoraDatabaseCounts, ExtendedBlocksWithoutMinusKGiveTheFunctionsOfTheArm) {
    const std::array<float, 3> arms[] = {{0.017f, 0.017f, 0.017f}};
    const std::string head = "    Number of basis functions: ";
    auto counts = [&](const std::string& code) {
        std::vector<std::string> n;
        const std::string kv = read_file(code + ".kv");
        for (std::size_t at = kv.find(head); at != std::string::npos; at = kv.find(head, at + 1))
            n.push_back(kv.substr(at + head.size(), 2));
        return n;
    };
    for (const auto& k : arms) {
        const std::string what = "P 21 3 at " + k_text(k);
        const std::string tail = "KVEC  " + k_text(k) + "\nBASIR AXIAL\nATOM Mn Mn 0.138 0.138 0.138\n";
        const std::string block = database_block("P 21 3", k, true);
        ASSERT_FALSE(block.empty()) << what;
        std::ofstream("elg.smb") << "SPGR  P 21 3\n" << block << tail;
        ASSERT_EQ(run_tensora("elg"), 0) << what;
        EXPECT_EQ(counts("elg"), (std::vector<std::string>{" 4", " 4", " 4"})) << what;
        // the sums over the operators take the arm k of the real forms alone, with the phases
        // of the translations of the 3-folds about the other axes
        const std::string screen = read_file("screen.txt");
        EXPECT_EQ(screen.find("Non-integer"), std::string::npos) << what << "\n" << screen;
        EXPECT_EQ(screen.find("Imaginary"), std::string::npos) << what << "\n" << screen;
        // Tensora's own irreps: the orbit of 4 atoms splits into sites of 1 and 3 atoms
        std::ofstream("own.smb") << "SPGR  P 21 3\n" << tail;
        ASSERT_EQ(run_tensora("own"), 0) << what;
        std::vector<std::string> own = counts("own");
        std::sort(own.begin(), own.end());
        EXPECT_EQ(own, (std::vector<std::string>{" 1", " 1", " 1", " 3", " 3", " 3"})) << what;
    }
}

// A number or symbol of the generator table builds the group from the table's generators
// (origin choice 2 of the groups with two, for a bare number too) and says so; a Hall symbol
// the table does not hold is built alone.
TEST(TensoraDatabaseCounts, TabulatedGroupsUseTheirGeneratorsAndBlocksListTheSymbolsGroup) {
    const struct {
        const char* spgr;
        bool block;
        const char* symbol;  // the listing's Hermann-Mauguin line
        const char* generators;  // the generators listed, "" when the table does not hold the text
    } cases[] = {
        {"227", false, "F d -3 m",
         "x+1/2,y+1/2,z; x+1/2,y,z+1/2;-x+3/4,-y+1/4,z+1/2;-x+1/4,y+1/2,-z+3/4;z,x,y;y+3/4,x+1/4,-z+1/2;-x,-y,-z"},
        {"48", false, "P n n n", "-x+1/2,-y+1/2,z; -x+1/2,y,-z+1/2; -x,-y,-z"},
        {"F d -3 m", false, "F d -3 m",
         "x+1/2,y+1/2,z; x+1/2,y,z+1/2;-x+3/4,-y+1/4,z+1/2;-x+1/4,y+1/2,-z+3/4;z,x,y;y+3/4,x+1/4,-z+1/2;-x,-y,-z"},
        {"P 4 2", false, "P 4 2 2", ""},
        // With a block the group listed is the symbol's, whatever setting the block's
        // operators are of.
        {"227", true, "F d -3 m:1", nullptr},
        {"48", true, "P n n n:1", nullptr},
    };
    for (const auto& c : cases) {
        const std::string block = c.block ? database_block(c.spgr, {0.0f, 0.0f, 0.0f}, false) : std::string();
        if (c.block) {
            ASSERT_FALSE(block.empty()) << c.spgr;
        }
        std::ofstream("origin.smb") << "SPGR  " << c.spgr << "\n" << block << "KVEC  0 0 0\n";
        ASSERT_EQ(run_tensora("origin"), 0) << c.spgr;
        const std::string tsr = read_file("origin.tsr");
        EXPECT_NE(tsr.find(" =>  Hermann-Mauguin Symbol: " + std::string(c.symbol) + "\n"), std::string::npos)
            << c.spgr << (c.block ? " with a block\n" : "\n") << tsr.substr(0, 3000);
        if (c.generators == nullptr) continue;
        const std::string standard = " => The given space group " + std::string(c.spgr) + " is standard, IT generators will be used \n";
        const std::string listed = " => List of space group generators: " + std::string(c.generators) + "\n";
        if (*c.generators != '\0') {
            EXPECT_NE(tsr.find(standard + listed), std::string::npos) << c.spgr << "\n" << tsr.substr(0, 3000);
        } else {
            EXPECT_EQ(tsr.find(" is standard, IT generators will be used"), std::string::npos) << c.spgr;
            EXPECT_EQ(tsr.find(" => List of space group generators: "), std::string::npos) << c.spgr;
        }
    }
}
