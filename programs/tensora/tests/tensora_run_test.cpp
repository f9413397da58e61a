// The built Tensora on small inputs: choice of the input file, the fixed lines of the
// listing and the block file, representations read from the input, bad input; and the
// text pieces of the listings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "math/math_state.h"
#include "runtime/channels.h"
#include "runtime/system.h"
#include "tensora/tensora_cosets.h"
#include "tensora/tensora_driver.h"
#include "tensora/tensora_irreps_listing.h"
#include "tensora/tensora_site_analysis.h"
#include "tensora/tensora_state.h"
#include "tensora/tensora_zak.h"
#include "text/fixed_text.h"

namespace fs = std::filesystem;
namespace ft = odx::ftext;

namespace {

int run_tensora(const std::vector<std::string>& args, const std::string& input = "") {
    std::ofstream("stdin.txt") << input;
    std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" \"$@\" > screen.txt 2>&1 < stdin.txt", TENSORA_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return rt::run_program(argv);
}

std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

bool has_line(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

const std::string Pnma = "SPGR  P n m a\n";

}  // namespace

TEST(TensoraRun, InputFileFromTheCode) {
    write_file("abc.cfl", "TITLE  from the cfl\n" + Pnma + "KVEC  0 0 0 GM\n");
    write_file("abc.smb", "TITLE  from the smb\n" + Pnma + "KVEC  0 0 0 GM\n");
    struct Case {
        std::string arg, title;
    } cases[] = {{"abc", "from the cfl"}, {"abc.smb", "from the smb"}, {"abc   ! a comment", "from the cfl"}};
    for (const auto& c : cases) {
        fs::remove("abc.tsr");
        fs::remove("abc.kv");
        EXPECT_EQ(run_tensora({c.arg}), 0) << c.arg;
        EXPECT_TRUE(has_line(read_file("abc.tsr"), " => Title:" + c.title)) << c.arg;
        EXPECT_TRUE(fs::exists("abc.kv")) << c.arg;
    }
    // Without an argument the code is asked for.
    fs::remove("abc.tsr");
    EXPECT_EQ(run_tensora({}, "abc.smb\n"), 0);
    EXPECT_NE(read_file("screen.txt").find(" => Code of the Input file (XX for XX.opr or XX.smb): "), std::string::npos);
    EXPECT_TRUE(has_line(read_file("abc.tsr"), " => Title:from the smb"));
}

// The code, given or typed, keeps its first 40 characters: a 45-character code names the
// input and output files from the 40.
TEST(TensoraRun, ACodeLongerThanFortyCharactersIsCutToForty) {
    const std::string code40 = "tensora_code_of_exactly_forty_characters";
    const std::string code45 = code40 + "_long";
    ASSERT_EQ(code40.size(), 40u);
    write_file(code40 + ".smb", "TITLE  the forty\n" + Pnma + "KVEC  0 0 0 GM\n");
    write_file(code45 + ".smb", "TITLE  the forty-five\n" + Pnma + "KVEC  0 0 0 GM\n");
    struct Case {
        std::vector<std::string> args;
        std::string typed;
    } cases[] = {{{code45}, ""}, {{}, code45 + "\n"}};
    for (const auto& c : cases) {
        fs::remove(code40 + ".tsr");
        fs::remove(code40 + ".kv");
        EXPECT_EQ(run_tensora(c.args, c.typed), 0) << c.typed;
        EXPECT_TRUE(has_line(read_file(code40 + ".tsr"), " => Title:the forty")) << c.typed;
        EXPECT_TRUE(fs::exists(code40 + ".kv")) << c.typed;
        EXPECT_FALSE(fs::exists(code45 + ".tsr")) << c.typed;
        EXPECT_NE(read_file("screen.txt").find(" => Normal End ... Results in file: " + code40 + ".tsr\n"), std::string::npos)
            << read_file("screen.txt");
    }
    // Without the file of the forty characters the cut code is the one reported missing.
    fs::remove(code40 + ".smb");
    EXPECT_EQ(run_tensora({code45}), 1);
    EXPECT_NE(read_file("screen.txt").find("  => Error opening the input file of code: " + code40 + "\n"), std::string::npos)
        << read_file("screen.txt");
}

TEST(TensoraRun, BlockFileHeaderAndSitesWithoutAtoms) {
    write_file("noatom.smb", Pnma + "KVEC  0 0 0 GM\n");
    EXPECT_EQ(run_tensora({"noatom"}), 0);
    const std::string kv = read_file("noatom.kv");
    EXPECT_EQ(kv,
              "   -------------------------------\n"
              "   Output of Tensora for Korvane\n"
              "   -------------------------------\n"
              "   The group of lines starting with the symbol of space groups and \n"
              "   finishing with the last keyword BASI, may be pasted into the PCR file\n"
              "  \n");
    const std::string message = " => Calculation of basis functions omitted ... no ATOM keywords given! ";
    EXPECT_TRUE(has_line(read_file("noatom.tsr"), message));
    EXPECT_NE(read_file("screen.txt").find(message), std::string::npos);
    EXPECT_NE(read_file("screen.txt").find(" => Normal End ... Results in file: noatom.tsr"), std::string::npos);
}

TEST(TensoraRun, MissingKvecStopsBeforeTheSites) {
    write_file("nok.smb", Pnma + "BASIR AXIAL\nATOM Mn Mn 0 0 0.5\n");
    // Nothing is calculated: the run fails, yet its listing and block file replace the old ones.
    write_file("nok.tsr", "old listing\n");
    write_file("nok.kv", "old block file\n");
    EXPECT_EQ(run_tensora({"nok"}), 1);
    const std::string message = " => Calculation of IRreps omitted ... no KVEC keyword given! ";
    const std::string tsr = read_file("nok.tsr");
    EXPECT_TRUE(has_line(tsr, message));
    EXPECT_TRUE(has_line(tsr, " => Symbol of the space group: P n m a"));
    EXPECT_TRUE(has_line(tsr, "   +++ PROGRAM:Tensora (Version 5.00, July 2016)    +++"));
    EXPECT_EQ(read_file("nok.kv").rfind("   -------------------------------\n", 0), 0u);
    const std::string screen = read_file("screen.txt");
    EXPECT_NE(screen.find(message), std::string::npos);
    EXPECT_EQ(screen.find("Normal End"), std::string::npos);
    EXPECT_EQ(screen.find("No KVEC keyword in the input file"), std::string::npos) << screen;
    EXPECT_EQ(tsr.find("CALCULATIONS FOR SITE"), std::string::npos);
}

TEST(TensoraRun, BadInputGivesMessagesAndNoCrash) {
    struct Case {
        std::string name, text, where, message;
        int code;
    } cases[] = {
        {"nogroup", "KVEC  0 0 0 GM\n", "nogroup.tsr",
         " => No information on space group is given, please provide SPGR/GEN before KVEC !", 1},
        {"badk", Pnma + "KVEC  a b c GM\n", "screen.txt", " => Error reading KVEC  a b c GM", 1},
        {"badblock", Pnma + "LITTLE_GROUP 2 1 1\nSG_SYMM: x,y,z\nIRREPR#1(A):  one\nSG_SYMM: -x,-y,-z\nIRREPR#1(A):  1\n",
         "screen.txt", " => Error reading IRREPR#1(A):  one\n", 1},
        {"badphase", Pnma + "LITTLE_GROUP 1 1 -1\nSG_SYMM: x,y,z\nIRREPR#1(A):  1\nIRREPR#1(A):  half\n", "screen.txt",
         " => Error reading IRREPR#1(A):  half\n", 1},
        {"bigblock", Pnma + "LITTLE_GROUP 49 1 1\n", "screen.txt", " => Error reading LITTLE_GROUP 49 1 1", 1},
        {"badsubl", Pnma + "KVEC  0 0 0 GM\nSUBL Mn x\n", "screen.txt", " => Error reading the number of atoms of the line: SUBL Mn x",
         1},
        // A position that cannot be read: the run stops rather than end without the site.
        {"badatom", Pnma + "KVEC  0 0 0 GM\nATOM Mn Mn 0 zero 0\n", "screen.txt",
         " => Error reading the position of the atom line: ATOM Mn Mn 0 zero 0\n"
         " => The run stops on the input file badatom.smb, line 3\n", 1},
        {"badsublatom", "SPGR  P -1\nKVEC  0 0 0 GM\nSUBL Fe 2\nAt   0.1 0.2 0.3\nAt   -0.1 -0.2\n", "screen.txt",
         "  ERROR! -> exception occurred when reading sublattice positions \n"
         " => The run stops on the input file badsublatom.smb, line 5\n", 1},
        {"nansublatom", "SPGR  P -1\nKVEC  0 0 0 GM\nSUBL Fe 1\nAt   NaN 0.2 0.3\n", "screen.txt",
         " => A coordinate of the atom out of range (NaN): At   NaN 0.2 0.3\n"
         " => The run stops on the input file nansublatom.smb, line 4\n", 1},
        // A symbol or generators the library cannot build a group from.
        {"badspgr", "SPGR  1234\nKVEC  0 0 0 GM\n", "screen.txt",
         " => Generators of the Space group: 1234 not determined!\n => Please provide the generators in a XX.in file", 1},
        {"badgen", "GEN  garbage;x,y\nKVEC  0 0 0 GM\n", "screen.txt",
         " => Generators of the Space group: garbage;x,y not determined!", 1},
        {"badread", "SPGR  xyz\nLITTLE_GROUP 1 1 1\nSG_SYMM: x,y,z\nIRREPR#1(A):  1\nKVEC  0 0 0 GM\n", "screen.txt",
         " => Generators of the Space group: xyz not determined!", 1},
        // An unknown keyword is ignored.
        {"unknown", Pnma + "KVECTOR 0 0 0\nKVEC  0 0 0 GM\n", "unknown.tsr", " => Propagation vector:   0.0000  0.0000  0.0000", 0},
    };
    for (const auto& c : cases) {
        write_file(c.name + ".smb", c.text);
        EXPECT_EQ(run_tensora({c.name}), c.code) << c.name << read_file("screen.txt");
        EXPECT_NE(read_file(c.where).find(c.message), std::string::npos) << c.name << "\n" << read_file(c.where);
    }
    // A matrix or phase line that holds no numbers: the line named, nothing more.
    for (const char* name : {"badblock", "badphase"}) {
        EXPECT_EQ(run_tensora({name}), 1);
        const std::string screen = read_file("screen.txt");
        EXPECT_EQ(screen.substr(screen.find(" => Error reading")).find('\n'), screen.substr(screen.find(" => Error reading")).size() - 1)
            << screen;
    }
    // A site whose atoms are not one orbit: the listing of this run says why.
    write_file("subl.smb", "SPGR  P -1\nKVEC  0 0 0 GM\nSUBL Fe 2\nAt   0.1 0.2 0.3\nAt   1.1 0.2 0.3\n");
    write_file("subl.tsr", "old listing\n");
    EXPECT_EQ(run_tensora({"subl"}), 1);
    EXPECT_EQ(read_file("screen.txt").substr(read_file("screen.txt").find(" => The program")),
              " => The program has finished with errors!\n");
    EXPECT_TRUE(has_line(read_file("subl.tsr"), " Fatal error: analysis for site  1"));
    EXPECT_TRUE(has_line(read_file("subl.tsr"),
                         " => The atom at (  1.1000  0.2000  0.3000) does not belong to the same sublattice as that of (  0.1000  0.2000  0.3000)"));
    // KVEC before any group: the message is on the listing of this run, not on the console.
    write_file("nogroup.tsr", "old listing\n");
    EXPECT_EQ(run_tensora({"nogroup"}), 1);
    EXPECT_TRUE(has_line(read_file("nogroup.tsr"),
                         " => No information on space group is given, please provide SPGR/GEN before KVEC !"));
    EXPECT_EQ(read_file("screen.txt").find("No information on space group"), std::string::npos);
    EXPECT_NE(read_file("subl.tsr").find(" Fatal error: analysis for site  1"), std::string::npos);
    EXPECT_NE(read_file("subl.tsr").find(" => The atom at (  1.1000  0.2000  0.3000) does not belong to the same sublattice as "
                                         "that of (  0.1000  0.2000  0.3000)"),
              std::string::npos);
}

TEST(TensoraRun, KvecSnappingAndLabel) {
    write_file("snap.smb", Pnma + "kvec  0.3334 0 -0.4995 R\n");
    EXPECT_EQ(run_tensora({"snap"}), 0);
    const std::string tsr = read_file("snap.tsr");
    EXPECT_TRUE(has_line(tsr, " => Propagation vector:   0.3333  0.0000 -0.5000")) << tsr.substr(0, 2000);
    EXPECT_TRUE(has_line(tsr, " => BZ-point labelled as  R"));
    write_file("nosnap.smb", Pnma + "KVEC  0.51 0 0 XX\n");
    EXPECT_EQ(run_tensora({"nosnap"}), 0);
    EXPECT_TRUE(has_line(read_file("nosnap.tsr"), " => Propagation vector:   0.5100  0.0000  0.0000"));
}

// A component of k beyond one is a k of another cell of the reciprocal lattice: it is kept as
// typed and has the little group of its equivalent in the first cell.
TEST(TensoraRun, KvecComponentsBeyondOneCellKeepTheirLittleGroup) {
    const auto elements = [](const std::string& tsr) {
        std::size_t n = 0;
        for (std::size_t at = tsr.find("  Operator of Gk Number("); at != std::string::npos;
             at = tsr.find("  Operator of Gk Number(", at + 1))
            ++n;
        return n;
    };
    const struct {
        const char* k;
        const char* listed;
        const char* equivalent;
    } cases[] = {
        {"12.5 0 -11", " => Propagation vector:  12.5000  0.0000-11.0000", "0.5 0 0"},
        {"0 -20.5 0.25", " => Propagation vector:   0.0000-20.5000  0.2500", "0 0.5 0.25"},
    };
    for (const auto& c : cases) {
        write_file("far.smb", Pnma + "KVEC  " + c.k + " XX\n");
        ASSERT_EQ(run_tensora({"far"}), 0) << c.k << "\n" << read_file("screen.txt");
        const std::string tsr = read_file("far.tsr");
        EXPECT_TRUE(has_line(tsr, c.listed)) << tsr.substr(0, 2000);
        write_file("near.smb", Pnma + "KVEC  " + c.equivalent + " XX\n");
        ASSERT_EQ(run_tensora({"near"}), 0) << c.equivalent;
        EXPECT_GT(elements(tsr), 0u) << c.k;
        EXPECT_EQ(elements(tsr), elements(read_file("near.tsr"))) << c.k;
    }
}

// SPGR: a table symbol takes the table's generators; a Hall symbol that begins like a table
// symbol (P 4 2 like P 4 2 2) is no table symbol and builds its own group.
TEST(TensoraRun, SpgrHallSymbolsThatBeginLikeTableSymbolsBuildTheirGroups) {
    const struct {
        const char* symbol;
        int number;
        bool standard;
    } cases[] = {
        {"I 2 2", 23, false},  {"I 4 2", 97, false},   {"P 2 2", 16, false},   {"P 4 2", 89, false},
        {"P 4 2 2", 89, true}, {"I 2 2 2", 23, true},  {"P 21/c", 14, true},   {"p 4 2 2", 89, true},
        {"-P 2 2", 47, false}, {"P 4 2 2 ", 89, true},
    };
    for (const auto& c : cases) {
        fs::remove("hall.tsr");
        write_file("hall.smb", std::string("SPGR  ") + c.symbol + "\nKVEC  0 0 0 GM\n");
        EXPECT_EQ(run_tensora({"hall"}), 0) << c.symbol;
        const std::string tsr = read_file("hall.tsr");
        char number[64];
        std::snprintf(number, sizeof number, " =>   Number of Space group: %4d", c.number);
        EXPECT_TRUE(has_line(tsr, number)) << c.symbol;
        const std::string standard =
            " => The given space group " + ft::trimmed(c.symbol) + " is standard, IT generators will be used ";
        EXPECT_EQ(has_line(tsr, standard), c.standard) << c.symbol;
        EXPECT_EQ(tsr.find("Error in the symbol"), std::string::npos) << c.symbol;
    }
}

TEST(TensoraRun, GeneralKHasTheIdentityAlone) {
    write_file("general.smb", Pnma + "KVEC  0.1 0.2 0.3 GP\n");
    EXPECT_EQ(run_tensora({"general"}), 0);
    const std::string tsr = read_file("general.tsr");
    EXPECT_TRUE(has_line(tsr, " The little group can be generated from the following elements: "));
    EXPECT_TRUE(has_line(tsr, "  => GENk(1): x,y,z"));
    EXPECT_TRUE(has_line(tsr, " => Number of elements of G_k:    1"));
    EXPECT_TRUE(has_line(tsr, " => Dimensions of Ir(reps):   1"));
}

// A phase constant of the irreps of a screw axis is half the component of k along it: its
// exponent names that component, also where an earlier component of k is not zero.
TEST(TensoraRun, PhaseConstantsAreNamedByTheComponentOfKTheyFollow) {
    const struct {
        std::string name, group, k, line;
    } cases[] = {
        {"screwa", "P 21 1 1", "0.37 0 0",
         "  Phase factor:  a = exp{2.pi.i. 0.18500} = ( 0.39715, 0.91776)     Exponent(fraction 2pi) =  1/2.kx"},
        {"screwb", "P 1 21 1", "0.5 0.37 0",
         "  Phase factor:  a = exp{2.pi.i. 0.18500} = ( 0.39715, 0.91776)     Exponent(fraction 2pi) =  1/2.ky"},
    };
    for (const auto& c : cases) {
        write_file(c.name + ".smb", "TITLE screw\nSPGR  " + c.group + "\nKVEC  " + c.k + " ZZ\nBASIR AXIAL\nATOM Fe Fe 0.1 0.2 0.3\n");
        EXPECT_EQ(run_tensora({c.name}), 0) << c.name;
        const std::string tsr = read_file(c.name + ".tsr");
        EXPECT_TRUE(has_line(tsr, c.line)) << c.name << "\n" << tsr.substr(tsr.find(" List of constants"), 600);
    }
}

TEST(TensoraRun, BlockFileOfMnInLaMnO3) {
    fs::copy_file(std::string(TEST_DATA_DIR) + "/pnma_gamma_mn.smb", "pnma_gamma_mn.smb", fs::copy_options::overwrite_existing);
    EXPECT_EQ(run_tensora({"pnma_gamma_mn"}), 0);
    EXPECT_EQ(read_file("pnma_gamma_mn.kv"), read_file(std::string(TEST_DATA_DIR) + "/pnma_gamma_mn_expected.kv"));
    const std::string tsr = read_file("pnma_gamma_mn.tsr");
    EXPECT_TRUE(has_line(tsr, " -> GAMMA(Magnetic):   3 Irep_k( 1) + 3 Irep_k( 3) + 3 Irep_k( 5) + 3 Irep_k( 7)"));
    EXPECT_TRUE(has_line(tsr, "       Sk(2): (-u,-v,w)"));
    EXPECT_TRUE(has_line(tsr, "       The magnetic moments are equal to the Fourier coefficients Sk(j):  m(L,j) = Sk(j) for all L  "));
    // The short listing leaves out the per-operator detail and the explanatory text.
    write_file("short.smb", "SHORT_OUTPUT\n" + read_file("pnma_gamma_mn.smb"));
    EXPECT_EQ(run_tensora({"short"}), 0);
    const std::string s = read_file("short.tsr");
    EXPECT_TRUE(has_line(s, " => Short output selected. "));
    EXPECT_EQ(s.find(" => Symmetry elements of G_k and irreps:"), std::string::npos);
    EXPECT_EQ(s.find("General information relating"), std::string::npos);
    EXPECT_TRUE(has_line(s, " -> GAMMA(Magnetic):   3 Irep_k( 1) + 3 Irep_k( 3) + 3 Irep_k( 5) + 3 Irep_k( 7)"));
}

TEST(TensoraRun, RepresentationsReadFromTheInputFile) {
    // P -1 at k = 0 with the odd irrep given with phase lines: modulus 1, phase 1/2.
    write_file("read.smb",
               "SPGR  P -1\n"
               "LITTLE_GROUP 2 2 1 -1\n"
               "SG_SYMM: x,y,z\n"
               "IRREPR#1(A):  1\n"
               "IRREPR#2(B):  1\n"
               "IRREPR#2(B):  0\n"
               "SG_SYMM: -x,-y,-z\n"
               "IRREPR#1(A):  1\n"
               "IRREPR#2(B):  1\n"
               "IRREPR#2(B):  0.5\n"
               "KVEC  0 0 0 GM\n"
               "BASIR AXIAL\n"
               "ATOM Fe Fe 0.1 0.2 0.3\n");
    EXPECT_EQ(run_tensora({"read"}), 0) << read_file("screen.txt");
    const std::string tsr = read_file("read.tsr");
    EXPECT_TRUE(has_line(tsr, " => The representations of Gk are read from the input file "));
    EXPECT_TRUE(has_line(tsr, "    LIST  OF  READ  LITTLE GROUP  OPERATORS AND IRREPS"));
    // The block is copied, phase lines included.
    EXPECT_NE(tsr.find("LITTLE_GROUP 2 2 1 -1\nSG_SYMM: x,y,z\nIRREPR#1(A):  1\nIRREPR#2(B):  1\nIRREPR#2(B):  0\n"
                       "SG_SYMM: -x,-y,-z\n"),
              std::string::npos);
    // Moments are axial: the inversion keeps them, so both irreps appear three times.
    EXPECT_TRUE(has_line(tsr, " -> GAMMA(Magnetic):   3 Irep_k( 1) + 3 Irep_k( 2)")) << tsr;
    EXPECT_TRUE(has_line(tsr, "       Sk(2): (u,v,w)")) << tsr;
}

TEST(TensoraRun, ReadOperatorWithoutADeterminantOfOneStops) {
    for (const char* op : {"x,x,x", "2x,y,z"}) {
        write_file("badop.smb", std::string("SPGR  P -1\nLITTLE_GROUP 2 1 1\nSG_SYMM: x,y,z\nIRREPR#1(A):  1\n"
                                            "SG_SYMM: ") + op + "\nIRREPR#1(A):  1\nKVEC  0 0 0 GM\nBASIR AXIAL\n"
                                            "ATOM Fe Fe 0.1 0.2 0.3\n");
        EXPECT_EQ(run_tensora({"badop"}), 1) << op;
        EXPECT_NE(read_file("screen.txt").find(std::string(" => Error reading SG_SYMM: ") + op), std::string::npos)
            << read_file("screen.txt");
    }
}

TEST(TensoraRun, SplitOrbitsMakeSeveralSites) {
    // In P 21/c with an incommensurate k along a the little group is {1, c}: the 2_1 axis and
    // the centre carry the atom into a second orbit.
    write_file("split.smb", "SPGR  P 21/c\nKVEC  0.3 0 0 SM\nBASIR AXIAL\nATOM Fe Fe 0.1 0.2 0.3\n");
    EXPECT_EQ(run_tensora({"split"}), 0);
    const std::string tsr = read_file("split.tsr");
    EXPECT_TRUE(has_line(tsr, "   -> The atom site: Fe    is split in  2 orbits")) << tsr;
    EXPECT_TRUE(has_line(tsr, "   -> The total number of sites has been increased consequently"));
    EXPECT_TRUE(has_line(tsr, " => No. of sites:    2"));
    EXPECT_NE(tsr.find(" -> Fe1_1   :"), std::string::npos);
    EXPECT_NE(tsr.find(" -> Fe2_1   :   0.9000  0.7000  0.2000  : (x,y,z)"), std::string::npos);
}

TEST(TensoraText, MatrixElementTexts) {
    struct Case {
        float re, im;
        const char* text;
    } cases[] = {{1, 0, " 1"},     {-1, 0, "-1"},        {0, 0, " 0"},  {-0.5f, 0, "-0.5000"}, {0, 1, " i"},
                 {0, -1, "-i"},    {1, 1, " 1+i"},       {1, -1, " 1-i"}, {-0.5f, 0.866f, "-0.5000+0.8660i"}};
    for (const auto& c : cases) EXPECT_EQ(tensora::Matrix_Element_Text(c.re, c.im), c.text) << c.re << " " << c.im;
}

TEST(TensoraText, SeitzSymbols) {
    EXPECT_EQ(tensora::Seitz_Symbol("x+1/2,-y,-z", "2 ( x, 0, 0)"), "{2_x00|p00}");
    EXPECT_EQ(tensora::Seitz_Symbol("-x+1/2,-y,z+1/2", "2 ( 0, 0, z)"), "{2_00z|p0p}");
    EXPECT_EQ(tensora::Seitz_Symbol("-y+3/4,x+1/4,z+1/4", "4+ ( 0, 0, z)"), "{4+_00z|tss}");
    EXPECT_EQ(tensora::Seitz_Symbol("x,y,z", "1 ( x, y, z)"), "{1_xyz|000}");
}

// The exponent of a phase constant: a fraction, a fraction of a component of k, or such a
// fraction plus one of the simple fractions, written as its plain text. The fractions are
// found within the library's default tolerance (a run before this one leaves its own).
TEST(TensoraText, PhaseExponentTexts) {
    odx::Reset_Epsilon_Math();
    const struct {
        float v;
        odx::Vec3 k;
        const char* text;
    } cases[] = {{0.5f, {0.0f, 0.0f, 0.0f}, " 1/2"},
                 {0.185f, {0.37f, 0.0f, 0.0f}, " 1/2.kx"},
                 {0.185f, {0.0f, 0.0f, 0.37f}, " 1/2.kz"},
                 {0.5f + 0.5f * 0.2137f, {0.2137f, 0.0f, 0.0f}, " 1/2.kx+1/2"},
                 {0.25f + 0.5f * 0.2137f, {0.0f, 0.2137f, 0.0f}, " 1/2.ky+1/4"},
                 {0.4321f, {0.0f, 0.0f, 0.0f}, ""}};
    for (const auto& c : cases) EXPECT_EQ(tensora::Phase_Exponent_Text(c.v, c.k), c.text) << c.v;
    odx::Reset_Epsilon_Math();
}

TEST(TensoraText, DecompositionLines) {
    const int a[] = {1, 0, 2};
    EXPECT_EQ(tensora::Decomposition_Text(a, 3), "   1 Irep_k( 1) + 2 Irep_k( 3)");
    const int b[] = {0, 2, 0, 1};
    EXPECT_EQ(tensora::Decomposition_Text(b, 4), "   2 Irep_k( 2) + 1 Irep_k( 4)");
    const int none[] = {0, 0};
    EXPECT_TRUE(tensora::Decomposition_Text(none, 2).find_first_not_of(' ') == std::string::npos);
}

TEST(TensoraText, CommonConstantIsFactoredOut) {
    EXPECT_EQ(tensora::Factor_Common_Constant("r0.u+r0.v", "r0.w", "0"), "r0.(u+v,w,0)");
    EXPECT_EQ(tensora::Factor_Common_Constant("r0.u+2v", "w", "0"), "(r0.u+2v,w,0)");
    EXPECT_EQ(tensora::Factor_Common_Constant(" u+v", "u-v", "0"), "( u+v,u-v,0)");
}

TEST(TensoraText, SkLinesCombineRealAndImaginaryParts) {
    const std::vector<float> c{0.7071068f, 0.7071068f};
    struct Case {
        std::string real, imag, result;
    } cases[] = {
        {"       Sk( 1): (u,0,0)", "", "Sk(1): (u,0,0)"},
        {"       Sk( 1): ", "", "Sk(1): "},
        {"       Sk( 1): ", "    i  (u,v,w)", "Sk(1): i.(u,v,w)"},
        {"       Sk( 1): (u,v,w)", "  + i  (u,-v,w)", "Sk(1): (u,v,w)+i.(u,-v,w)"},
        {"       Sk( 1): r0.(u,v,w)", "  + i  r1.(u,v,w)", "Sk(1): (r0+i.r1).(u,v,w) = (u,v,w) . exp{ 2.pi.i. 0.1250000}"},
        {"       Sk( 1): r0.(u,v,w)", "  + i  r1.(-u,-v,-w)", "Sk(1): (r0-i.r1).(u,v,w) = (u,v,w) . exp{-2.pi.i. 0.1250000}"},
    };
    for (const auto& k : cases) EXPECT_EQ(odx::ftext::trimmed(tensora::Combine_Sk_Text(k.real, k.imag, c)), odx::ftext::trimmed(k.result)) << k.real << k.imag;
}

TEST(TensoraCosets, CosetsFollowTheGenerators) {
    using tensora::Aug_Matrix;
    auto rot = [](int a, int b, int c) {
        Aug_Matrix m{};
        m[0][0] = a, m[1][1] = b, m[2][2] = c, m[3][3] = 1;
        return m;
    };
    tensora::Matrix_Table t{};
    t[48] = rot(-1, -1, 1);  // 2z
    t[47] = rot(-1, 1, -1);  // 2y
    t[1] = tensora::Aug_Identity();
    int n = 2;
    tensora::Close_Group_With_Generator(t, 48, t, n, 2);
    EXPECT_EQ(n, 3);
    const int m = n;
    tensora::Close_Group_With_Generator(t, 47, t, n, m);
    EXPECT_EQ(n, 5);
    EXPECT_TRUE(tensora::Same_Rotation(t[2], rot(-1, -1, 1)));
    EXPECT_TRUE(tensora::Same_Rotation(t[3], rot(-1, 1, -1)));
    EXPECT_TRUE(tensora::Same_Rotation(t[4], rot(1, -1, -1)));
    // A redundant generator adds nothing.
    t[46] = rot(1, -1, -1);
    const int before = n;
    tensora::Close_Group_With_Generator(t, 46, t, n, n);
    EXPECT_EQ(n, before);
}

// The product of two table elements keeps the summed translation unreduced (a 4_1 screw
// twice is a 2_1 screw with a full period, 12 + 12 = 24 24ths), and may be written into one
// of its own operands' slots.
TEST(TensoraZak, ElementProductsKeepTheirTranslationsAndMayShareASlot) {
    tensora::Matrix_Table t{};
    tensora::Aug_Matrix screw{};  // 4_1 along z: -y, x, z+1/4
    screw[0][1] = -1, screw[1][0] = 1, screw[2][2] = 1, screw[2][3] = 6, screw[3][3] = 1;
    t[2] = screw;
    tensora::Mult_Gk_Elements(t, 2, t, 2, t, 48);
    EXPECT_EQ(t[48][0][0], -1);
    EXPECT_EQ(t[48][1][1], -1);
    EXPECT_EQ(t[48][2][2], 1);
    EXPECT_EQ(t[48][2][3], 12);
    tensora::Mult_Gk_Elements(t, 48, t, 48, t, 48);  // (2_1)^2 in place
    EXPECT_EQ(t[48][0][0], 1);
    EXPECT_EQ(t[48][1][1], 1);
    EXPECT_EQ(t[48][2][3], 24) << "a lattice period, not reduced to 0";
    tensora::Mult_Gk_Elements(t, 2, t, 48, t, 2);  // into the first operand's slot
    EXPECT_EQ(t[2][0][1], -1);
    EXPECT_EQ(t[2][2][3], 30);
}

TEST(TensoraCosets, GeneratorTextsSplitAtSemicolons) {
    EXPECT_EQ(tensora::Split_Generators_Text("x,y,z", 120), 1);
    EXPECT_EQ(tensora::Split_Generators_Text("-x,-y,z;;-x,-y,-z", 120), 3);
    EXPECT_EQ(tensora::generator_texts[0], "-x,-y,z");
    EXPECT_EQ(tensora::generator_texts[1], "");
    EXPECT_EQ(tensora::generator_texts[2], "-x,-y,-z");
}

TEST(TensoraRun, TooManySitesAreReportedAndNotAnalysed) {
    std::string text = "SPGR  P 1\nKVEC  0 0 0 GM\n";
    for (int i = 0; i < 251; ++i) text += "ATOM A" + std::to_string(i) + " Fe 0.1 0.2 0.3\n";
    write_file("many.smb", text);
    // The basis functions are omitted; the irreps and the star of k are in the listing.
    EXPECT_EQ(run_tensora({"many"}), 0);
    const std::string tsr = read_file("many.tsr");
    EXPECT_TRUE(has_line(tsr, " => No. of sites:  251"));
    EXPECT_TRUE(has_line(tsr, " => Too many sites! Diminish the input number of atoms!"));
    EXPECT_TRUE(has_line(tsr, " => The number of sites is limited to: 250"));
    const std::string message = " => Calculation of basis functions omitted ... too many atoms given! ";
    EXPECT_TRUE(has_line(tsr, message));
    EXPECT_NE(read_file("screen.txt").find(message), std::string::npos);
    EXPECT_EQ(read_file("screen.txt").find("Too many ATOM keywords"), std::string::npos);
    EXPECT_NE(read_file("screen.txt").find(" => Normal End ... Results in file: many.tsr\n"), std::string::npos);
    EXPECT_EQ(tsr.find("CALCULATIONS FOR SITE"), std::string::npos);
}

// A run that stops on its input (a group that cannot be built, k or a coordinate that is no
// number) names the input file and its line, ends with status 1 and leaves its own listing,
// which says where it stopped, and a block file of the header alone: nothing of the last
// finished run stands as this run's.
TEST(TensoraRun, FailedRunNamesItsInputAndReplacesTheLastOutputs) {
    const std::string good = "TITLE  fcc Ni at the X point\nSPGR  F m -3 m\nKVEC  0 0 1  X\nBASIR AXIAL\nATOM  Ni  Ni  0 0 0\n";
    write_file("ni.smb", good);
    ASSERT_EQ(run_tensora({"ni"}), 0) << read_file("screen.txt");
    const std::string tsr = read_file("ni.tsr"), kv = read_file("ni.kv");
    ASSERT_NE(kv.find("BASI"), std::string::npos);
    struct Case {
        std::string from, to, message;
    } cases[] = {
        {"KVEC  0 0 1", "KVEC  NaN 0 0", " => A component of the propagation vector out of range (NaN) in: KVEC  NaN 0 0  X\n"
                                         " => The run stops on the input file ni.smb, line 3\n"},
        {"KVEC  0 0 1", "KVEC  0 1e30 0", " => A component of the propagation vector out of range (1.00000002E+30) in: "
                                          "KVEC  0 1e30 0  X\n => The run stops on the input file ni.smb, line 3\n"},
        {"Ni  0 0 0", "Ni  0 1e39 0", " => A coordinate of the atom out of range (Infinity): ATOM  Ni  Ni  0 1e39 0\n"
                                      " => The run stops on the input file ni.smb, line 5\n"},
        // Beyond a thousand cells a single-precision orbit loses its centring halves.
        {"Ni  0 0 0", "Ni  2e7 0 0", " => A coordinate of the atom out of range (20000000.0): ATOM  Ni  Ni  2e7 0 0\n"
                                     " => The run stops on the input file ni.smb, line 5\n"},
    };
    for (const Case& c : cases) {
        std::string input = good;
        input.replace(input.find(c.from), c.from.size(), c.to);
        write_file("ni.smb", input);
        EXPECT_EQ(run_tensora({"ni"}), 1) << c.to;
        EXPECT_NE(read_file("screen.txt").find(c.message), std::string::npos) << c.to << "\n" << read_file("screen.txt");
        const std::string stop = c.message.substr(c.message.find(" => The run stops"));
        EXPECT_NE(read_file("ni.tsr"), tsr) << c.to;
        EXPECT_TRUE(has_line(read_file("ni.tsr"), stop.substr(0, stop.size() - 1))) << c.to << "\n" << read_file("ni.tsr");
        const std::string new_kv = read_file("ni.kv");
        EXPECT_EQ(new_kv, kv.substr(0, kv.find("  \n") + 3)) << c.to;
        EXPECT_EQ(new_kv.find("BASR"), std::string::npos) << c.to;
    }
    // A group the library cannot build: the two lines of the generators, and the run stops.
    std::string input = good;
    input.replace(input.find("F m -3 m"), 8, "P q q q");
    write_file("ni.smb", input);
    EXPECT_EQ(run_tensora({"ni"}), 1);
    const std::string screen = read_file("screen.txt");
    const std::string two = " => Generators of the Space group: P q q q not determined!\n"
                            " => Please provide the generators in a XX.in file\n";
    ASSERT_NE(screen.find(two), std::string::npos) << screen;
    EXPECT_EQ(screen.substr(screen.find(two) + two.size()).find(" => "), std::string::npos) << screen;
    EXPECT_NE(read_file("ni.tsr"), tsr);
    EXPECT_EQ(read_file("ni.tsr").find("The run stops"), std::string::npos);
    for (const auto& e : fs::directory_iterator("."))
        EXPECT_NE(e.path().filename().string().rfind(".ni.", 0), 0u) << e.path();  // no temporary left
    // A keyword file <code>.cfl without KVEC, read before <code>.smb, fails with the listing
    // of what it read.
    write_file("ni.cfl", "TITLE  fcc Ni\nSPGR  F m -3 m\nATOM  Ni  Ni  0 0 0\n");
    EXPECT_EQ(run_tensora({"ni"}), 1);
    EXPECT_TRUE(has_line(read_file("ni.tsr"), " => Title:fcc Ni"));
    EXPECT_TRUE(has_line(read_file("ni.tsr"), " => Calculation of IRreps omitted ... no KVEC keyword given! "));
    // A code naming no file: the message names the code, and nothing is written.
    EXPECT_EQ(run_tensora({"nothing"}), 1);
    EXPECT_EQ(read_file("screen.txt").substr(read_file("screen.txt").find("  => Error")),
              "  => Error opening the input file of code: nothing\n");
    EXPECT_FALSE(fs::exists("nothing.tsr"));
}

// An atom cells away is brought into the cell by whole cells at once (once one cell at a
// time, which looped for ever at 2e7): the same site as at the origin.
TEST(TensoraRun, AtomFarOutsideTheCellIsTheSameSite) {
    const std::string head = "TITLE  fcc Ni at the X point\nSPGR  F m -3 m\nKVEC  0 0 1  X\nBASIR AXIAL\n";
    write_file("near.smb", head + "ATOM  Ni  Ni  0 0 0\n");
    ASSERT_EQ(run_tensora({"near"}), 0);
    const std::string near = read_file("near.kv");
    const std::size_t basis = near.find("BASI");
    ASSERT_NE(basis, std::string::npos);
    for (const std::string xyz : {"600 -300 999", "-1000 1000 0"}) {
        SCOPED_TRACE(xyz);
        write_file("far.smb", head + "ATOM  Ni  Ni  " + xyz + "\n");
        ASSERT_EQ(run_tensora({"far"}), 0) << read_file("screen.txt");
        const std::string far = read_file("far.kv");
        ASSERT_NE(far.find("BASI"), std::string::npos);
        EXPECT_EQ(far.substr(far.find("BASI")), near.substr(basis));
    }
}

// Runs of the main routine one after the other in one process give what each gives in a
// process of its own: every run starts from a state of its own.
TEST(TensoraRun, RunsInOneProcessAsEachInItsOwn) {
    std::vector<std::string> codes;
    for (const auto& e : fs::directory_iterator(TEST_DATA_DIR))
        if (e.path().extension() == ".smb") codes.push_back(e.path().stem().string());
    std::sort(codes.begin(), codes.end());
    ASSERT_GE(codes.size(), 8u);
    const fs::path here = fs::current_path();
    auto outputs = [](const std::string& code) { return read_file(code + ".tsr") + "=== kv\n" + read_file(code + ".kv"); };
    std::map<std::string, std::pair<int, std::string>> own;
    fs::remove_all("own");
    fs::create_directory("own");
    fs::current_path("own");
    for (const std::string& code : codes) {
        fs::copy_file(std::string(TEST_DATA_DIR) + "/" + code + ".smb", code + ".smb");
        const int status = run_tensora({code});
        own[code] = {status, outputs(code)};
    }
    fs::current_path(here);
    struct Stopped {
        int code;
    };
    auto previous = rt::set_stop_handler([](int code, std::string_view) { throw Stopped{code}; });
    std::vector<std::string> order = codes;
    order.insert(order.end(), codes.rbegin(), codes.rend());
    fs::remove_all("one");
    fs::create_directory("one");
    fs::current_path("one");
    for (const std::string& code : order) {
        for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
        fs::copy_file(std::string(TEST_DATA_DIR) + "/" + code + ".smb", code + ".smb");
        int status = -1;
        try {
            tensora::Tensora_Main({code});
        } catch (const Stopped& s) {
            status = s.code;
        }
        rt::close_all();
        EXPECT_EQ(status, own[code].first) << code;
        if (status == 0) {
            EXPECT_TRUE(outputs(code) == own[code].second) << code;
        }
    }
    fs::current_path(here);
    rt::set_stop_handler(previous);
}
