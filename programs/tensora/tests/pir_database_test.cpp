// The database of physically irreducible representations on a small data file of the
// same layout: loading, constants, matrices of operators and translations, the blocks
// for Tensora's input file (read back by Tensora), the multiplication-table check, the
// interactive writer, the compact copy and the complex transform.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "runtime/system.h"
#include "tensora/pir_database.h"
#include "tensora/tensora_driver.h"
#include "tensora/tensora_state.h"

namespace fs = std::filesystem;
using namespace tensora;

namespace {

struct Stopped {
    int code;
};

const std::string Dir = std::string(TEST_DATA_DIR) + "/pir/";

std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs f; returns the screen output, followed by the message of the stop when there is one,
// and whether the program stopped.
template <class F>
std::string screen_of(F f, bool& stopped) {
    stopped = false;
    static std::string stop_message;
    stop_message.clear();
    auto previous = rt::set_stop_handler([](int c, std::string_view m) {
        stop_message = m;
        throw Stopped{c};
    });
    testing::internal::CaptureStdout();
    try {
        f();
    } catch (const Stopped&) {
        stopped = true;
    }
    rt::flush(rt::screen_unit);
    std::fflush(stdout);
    rt::set_stop_handler(previous);
    rt::close_all();
    return testing::internal::GetCapturedStdout() + stop_message;
}

void load() { pir_data_load(Dir); }

double at(const PIR_Matrix& m, int nr, int r, int c) { return m[static_cast<std::size_t>((c - 1) * nr + (r - 1))]; }

}  // namespace

TEST(PirDatabase, LoadsTheEntriesOfTheFile) {
    load();
    const auto& db = PIR_Database;
    const auto& gm = db.entry[10];
    EXPECT_EQ(gm.sg_symbol, "P-1");
    EXPECT_EQ(gm.ir_label, "GM1+");
    EXPECT_EQ(gm.dimension, 1);
    EXPECT_EQ(gm.n_ops, 2);
    EXPECT_TRUE(gm.k_fixed);
    const auto& gp = db.entry[14];
    EXPECT_FALSE(gp.k_fixed);
    EXPECT_EQ(gp.op_shift[1], (std::array<int, 4>{0, 0, 0, 1}));
    EXPECT_EQ(Database_SG_Ranges(2), (std::array<int, 2>{10, 14}));
    EXPECT_EQ(Database_SG_Ranges(22), (std::array<int, 2>{700, 701}));
    EXPECT_EQ(Database_SG_Ranges(14), (std::array<int, 2>{0, 0}));
    // 1.00001 is the constant 1; the rest of its line is ignored.
    PIR_Matrix m(1, 0.0);
    irr_data_unpack_irmatrix_pointoperator(701, 1, m, 1);
    EXPECT_EQ(m[0], 1.0);
    irr_data_unpack_irmatrix_pointoperator(701, 4, m, 1);
    EXPECT_EQ(m[0], -1.0);
    const PIR_Operator op = pir_data_unpack_operatormatrix(700, 3);
    EXPECT_EQ(op[0][0], -1);
    EXPECT_EQ(op[1][1], 1);
    EXPECT_EQ(op[2][2], -1);
    EXPECT_EQ(op[3][3], 1);
}

TEST(PirDatabase, ConstantsAndTheirCodes) {
    std::uint8_t code = 9;
    double x = 0;
    pir_data_constant(1, code, x);
    EXPECT_EQ(x, -0.8660253882408142);
    x = 0.70711;
    pir_data_constant(2, code, x);
    EXPECT_EQ(code, 10);
    bool stopped = false;
    const std::string out = screen_of(
        [] {
            std::uint8_t c = 0;
            double v = 0.7;
            pir_data_constant(2, c, v);
        },
        stopped);
    EXPECT_TRUE(stopped);
    EXPECT_NE(out.find("Error in pir_data_constant: value of x not found."), std::string::npos);
}

TEST(PirDatabase, BadFilesStopWithAMessage) {
    struct Case {
        std::string text, message;
    } cases[] = {
        {"t\nt\nt\n    1   1 \"P1\" \"GM1\"  1  1  1  1  1\n 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0\n 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n 0.7\n",
         "Error in pir_data_constant: value of x not found."},
        // the end of the file after a header, inside an operator and before a matrix
        {"t\nt\nt\n    1   1 \"P1\" \"GM1\"  1  1  1  1  1\n", "End of file on unit "},
        {"t\nt\nt\n    1   1 \"P1\" \"GM1\"  1  1  1  1  1\n 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0\n 1 0 0 0\n",
         "End of file on unit "},
        {"t\nt\nt\n    1   1 \"P1\" \"GM1\"  1  1  1  1  1\n 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0\n 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n",
         "End of file on unit "},
        // an item that is no number, in the k data, across two lines and in a matrix
        {"t\nt\nt\n    1   1 \"P1\" \"GM1\"  1  1  1  1  1\n 0 0 0 1 0 0 0 x 0 0 0 0 0 0 0 0\n", "Bad integer 'x' for item 8"},
        {"t\nt\nt\n    1   1 \"P1\" \"GM1\"  1  1  1  1  1\n 0 0 0 1 0 0 0 0\n 0 0 0 0 0 0 0 y\n", "Bad integer 'y' for item 16"},
        {"t\nt\nt\n    1   1 \"P1\" \"GM1\"  1  1  1  1  1\n 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0\n 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n one\n",
         "Bad real number 'one' for item 1"},
        {"t\nt\nt\n99999   1 \"P1\" \"GM1\"  1  1  1  1  1\n", "exceeds the capacities"},
    };
    fs::create_directory("bad");
    for (const auto& c : cases) {
        std::ofstream("bad/PIR_data.txt") << c.text;
        bool stopped = false;
        const std::string out = screen_of([] { pir_data_load(std::string("bad/")); }, stopped);
        EXPECT_TRUE(stopped) << c.message;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
    bool stopped = false;
    const std::string out = screen_of([] { pir_data_load(std::string("nowhere/")); }, stopped);
    EXPECT_TRUE(stopped);
    EXPECT_NE(out.find("Cannot open 'nowhere/PIR_data.txt' on unit "), std::string::npos) << out;
    EXPECT_EQ(out.find(" => Error opening the file"), std::string::npos) << out;
    // Only the title lines: no entries, no stop.
    std::ofstream("bad/PIR_data.txt") << "t\nt\nt\n";
    screen_of([] { pir_data_load(std::string("bad/")); }, stopped);
    EXPECT_FALSE(stopped);
    // A header cut by the end of the file ends the loading as well.
    std::ofstream("bad/PIR_data.txt") << "t\nt\nt\n    1   1 \"P1\"\n";
    screen_of([] { pir_data_load(std::string("bad/")); }, stopped);
    EXPECT_FALSE(stopped);
}

TEST(PirMatrices, StoredOperatorsAndLatticeTranslations) {
    load();
    PIR_Matrix m;
    // A stored operator of a fixed-k entry is its stored matrix.
    pir_data_get_irmatrix(11, {0, 0, 0}, pir_data_unpack_operatormatrix(11, 2), m, 1);
    EXPECT_EQ(m[0], -1.0);
    // At Y = (0, 1/2, 0) the translation (0, 1, 0) gives cos(pi) = -1.
    PIR_Operator t{};
    t[0][0] = t[1][1] = t[2][2] = t[3][3] = 1;
    t[1][3] = 1;
    pir_data_get_irmatrix(12, {0, 0, 0}, t, m, 1);
    EXPECT_NEAR(m[0], -1.0, 1e-12);
    // General point: the translation (1, 0, 0) rotates the real pair by 2 pi alpha.
    const double alpha = 0.1;
    PIR_Matrix tm;
    pir_data_get_irmatrix_translation(14, {alpha, 0.2, 0.3}, {1, 0, 0, 1}, tm, 2);
    EXPECT_NEAR(at(tm, 2, 1, 1), std::cos(2 * M_PI * alpha), 1e-12);
    EXPECT_NEAR(at(tm, 2, 1, 2), std::sin(2 * M_PI * alpha), 1e-12);
    EXPECT_NEAR(at(tm, 2, 2, 1), -std::sin(2 * M_PI * alpha), 1e-12);
    // phi = pi: -1 on the diagonal only.
    pir_data_get_irmatrix_translation(14, {0.5, 0.2, 0.3}, {1, 0, 0, 1}, tm, 2);
    EXPECT_NEAR(at(tm, 2, 1, 1), -1.0, 1e-12);
    EXPECT_EQ(at(tm, 2, 1, 2), 0.0);
}

TEST(PirMatrices, CentredLatticeTestOfTranslations) {
    load();
    PIR_Operator op = pir_data_unpack_operatormatrix(701, 2);  // -x,-y,z
    op[1][3] = 1;
    op[2][3] = 1;
    op[0][0] *= 2, op[1][1] *= 2, op[2][2] *= 2, op[3][3] = 2;  // translation (0, 1/2, 1/2)
    PIR_Matrix m;
    pir_data_get_irmatrix(701, {0, 0, 0}, op, m, 1);
    EXPECT_NEAR(m[0], 1.0, 1e-12);
    PIR_Operator bad = pir_data_unpack_operatormatrix(701, 2);
    for (int i = 0; i < 3; ++i) bad[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] *= 2;
    bad[3][3] = 2;
    bad[0][3] = 1;  // (1/2, 0, 0)
    bool stopped = false;
    std::string out = screen_of([&] { pir_data_get_irmatrix(701, {0, 0, 0}, bad, m, 1); }, stopped);
    EXPECT_TRUE(stopped);
    EXPECT_NE(out.find("Error in pir_data_get_irmatrix: translational part of operator is invalid"), std::string::npos);
    PIR_Operator other{};
    other[0][1] = other[1][0] = other[2][2] = other[3][3] = 1;  // y,x,z is not stored
    out = screen_of([&] { pir_data_get_irmatrix(701, {0, 0, 0}, other, m, 1); }, stopped);
    EXPECT_TRUE(stopped);
    EXPECT_NE(out.find("Error in pir_data_get_irmatrix: operator not found"), std::string::npos);
    out = screen_of([&] { pir_data_unpack_operatormatrix(701, 5); }, stopped);
    EXPECT_NE(out.find("Error in pir_data_unpack_operatormatrix: invalid value of opnumber"), std::string::npos);
    out = screen_of([&] { pir_data_unpack_operatormatrix(0, 1); }, stopped);
    EXPECT_NE(out.find("Error in pir_data_unpack_operatormatrix: invalid value of irnumber"), std::string::npos);
}

// A shift of the operator with denominator 0 (a damaged database) is no translation: the
// request stops with the translation's message instead of going on without the shift.
TEST(PirMatrices, AnOperatorShiftWithDenominatorZeroStops) {
    load();
    PIR_Matrix m;
    const PIR_Operator op = pir_data_unpack_operatormatrix(14, 2);
    bool stopped = false;
    screen_of([&] { pir_data_get_irmatrix(14, {0.1, 0.2, 0.3}, op, m, 2); }, stopped);
    EXPECT_FALSE(stopped);
    PIR_Database.entry[14].op_shift[1] = {1, 0, 0, 0};
    const std::string out = screen_of([&] { pir_data_get_irmatrix(14, {0.1, 0.2, 0.3}, op, m, 2); }, stopped);
    load();
    EXPECT_TRUE(stopped);
    EXPECT_NE(out.find("Error in pir_data_get_irmatrix_translation: invalid value of tvector(4)"), std::string::npos) << out;
}

TEST(PirMatrices, RationalVectorsAndProducts) {
    int v[4] = {4, 0, 2, 8};
    pir_data_reduce_vector(4, v);
    EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{2, 0, 1, 4}));
    int w[4] = {0, 0, 0, 6};
    pir_data_reduce_vector(4, w);
    EXPECT_EQ(std::vector<int>(w, w + 4), (std::vector<int>{0, 0, 0, 1}));
    int z[4] = {0, 0, 0, 0};
    pir_data_reduce_vector(4, z);
    EXPECT_EQ(std::vector<int>(z, z + 4), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(pir_data_vector_add({1, 0, 0, 2}, {0, 1, 0, 2}), (PIR_Vector{1, 1, 0, 2}));
    EXPECT_EQ(pir_data_vector_subtract({1, 0, 0, 2}, {1, 0, 0, 2}), (PIR_Vector{0, 0, 0, 1}));
}

TEST(PirDatabase, EntriesPassTheMultiplicationTable) {
    load();
    for (int e : {10, 11, 12, 13, 14, 700, 701}) {
        bool stopped = false;
        screen_of([&] { pir_data_test_multiplication_table(e); }, stopped);
        EXPECT_FALSE(stopped) << e;
    }
    // A general-point entry whose inversion does not reverse the translation phase.
    std::string text = read_file(Dir + "PIR_data.txt");
    const std::string good = " 1, 0, 0, -1\n";
    ASSERT_NE(text.find(good), std::string::npos);
    text.replace(text.find(good), good.size(), " 1, 0, 0, 1\n");
    fs::create_directory("broken");
    std::ofstream("broken/PIR_data.txt") << text;
    pir_data_load(std::string("broken/"));
    bool stopped = false;
    const std::string out = screen_of([] { pir_data_test_multiplication_table(14); }, stopped);
    EXPECT_TRUE(stopped);
    EXPECT_NE(out.find("Error in pir_data_test_multiplication_table: IR matrices do not have the same multiplication "
                       "table as the operators"),
              std::string::npos);
}

TEST(PirBlock, DatabaseSymbols) {
    struct Case {
        const char *text, *symbol;
    } cases[] = {{"P 21/c", "P2_1/c"},   {"P 42/m m c", "P4_2/mmc"}, {"P 4 21 2", "P42_12"}, {"I 41/a m d", "I4_1/amd"},
                 {"P -4 21 m", "P-42_1m"}, {"F m -3 m", "Fm-3m"},   {"P 1 21/c 1", "P12_1/c1"}, {"P21/c", "P2_1/c"},
                 {"P42/mmc", "P4_2/m"}};
    for (const auto& c : cases) EXPECT_EQ(To_Database_Symbol(c.text), c.symbol) << c.text;
    // Beyond 15 blanks the rest of the text is the last word, held in 6 characters.
    std::string many = "P";
    for (int i = 0; i < 15; ++i) many += " m";
    many += " abcdefgh";
    EXPECT_EQ(To_Database_Symbol(many, 30), "P" + std::string(15, 'm') + "abcd");
}

TEST(PirBlock, FullGroupBlockIsReadBackByTensora) {
    const std::string expected =
        "! Put the number of operators, irreps and dimensions of each irrep   P -1\n"
        "FULL_GROUP_IR    2   2  1  1\n"
        "SG_SYMM: x,y,z\n"
        "IRREPR#1(GM1+):    1\n"
        "IRREPR#2(GM1-):    1\n"
        "SG_SYMM: -x,-y,-z\n"
        "IRREPR#1(GM1+):    1\n"
        "IRREPR#2(GM1-):   -1\n";
    for (const std::string group : {"P -1", "2"}) {
        bool loaded = false, written = false;
        ASSERT_TRUE(rt::open_write(10, "block.smb").ok());
        Write_Irreps_Block(10, Dir, group, {0, 0, 0}, loaded, written);
        rt::close(10);
        EXPECT_TRUE(loaded);
        EXPECT_TRUE(written) << group;
        std::string text = read_file("block.smb");
        if (group == "2") {
            EXPECT_EQ(text.substr(text.find('\n')), expected.substr(expected.find('\n'))) << text;
        } else {
            EXPECT_EQ(text, expected);
        }
    }
    // Tensora reads the block: both irreps of P -1, each three times for a moment on a general site.
    std::ofstream("pirrun.smb") << "SPGR  P -1\n" << read_file("block.smb") << "KVEC  0 0 0 GM\nBASIR AXIAL\nATOM Fe Fe 0.1 0.2 0.3\n";
    Reset_Run_State();
    auto previous = rt::set_stop_handler([](int c, std::string_view) { throw Stopped{c}; });
    int code = -1;
    try {
        Tensora_Main({"pirrun"});
    } catch (const Stopped& s) {
        code = s.code;
    }
    rt::set_stop_handler(previous);
    rt::close_all();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(State.full_group_ir);
    EXPECT_EQ(State.irrep_multiplicity[0], 3);
    EXPECT_EQ(State.irrep_multiplicity[1], 3);
    const std::string tsr = read_file("pirrun.tsr");
    // The origin of the block, then the database it normally comes from, with its version.
    EXPECT_NE(tsr.find(" => The full representations of the space group are read from the input file \n"
                       "    Normally they have been read from the Physically Irreducible Representations database: PIR_data.txt\n"
                       "    PIR_data.txt: 2011 Version, physically irreducible representations of the 230 space groups by their authors (2013)\n"),
              std::string::npos)
        << tsr.substr(0, 3000);
    EXPECT_NE(tsr.find("    LIST OF READ GROUP OPERATORS AND PHYSICALLY IRREPS"), std::string::npos);
}

TEST(PirBlock, NoBlockWithoutAMatchingEntry) {
    struct Case {
        std::string group;
        std::array<float, 3> k;
    } cases[] = {{"P 1 21/c 1", {0, 0, 0}}, {"p -1", {0, 0, 0}}, {"F 2 2 2", {0.002f, 0, 0}}, {"", {0, 0, 0}},
                 {"231", {0, 0, 0}},        {"P 21/c", {0, 0, 0}}};
    for (const auto& c : cases) {
        bool loaded = false, written = true;
        ASSERT_TRUE(rt::open_write(10, "none.smb").ok());
        Write_Irreps_Block(10, Dir, c.group, c.k, loaded, written);
        rt::close(10);
        EXPECT_FALSE(written) << c.group;
        EXPECT_EQ(read_file("none.smb"), "") << c.group;
    }
    // Y = (0, 1/2, 0) selects the Y entries; a general k the two-arm entry, its
    // extended-little-group dimension divided by 1 (two arms, k not equivalent to -k).
    bool loaded = false, written = false;
    ASSERT_TRUE(rt::open_write(10, "y.smb").ok());
    Write_Irreps_Block(10, Dir, "P -1", {0, 0.5f, 0}, loaded, written);
    Write_Irreps_Block(10, Dir, "P -1", {0.1f, 0.2f, 0.3f}, loaded, written, std::string("Extended_Little_Group"));
    rt::close(10);
    const std::string y = read_file("y.smb");
    EXPECT_NE(y.find("IRREPR#1(Y1+):    1\nIRREPR#2(Y1-):   -1\n"), std::string::npos) << y;
    EXPECT_NE(y.find("EXTENDED_LITTLE_GROUP    2   1  2\n"), std::string::npos) << y;
    EXPECT_NE(y.find("IRREPR#1(GP1):    1  0  0 -1\n"), std::string::npos) << y;
}

TEST(PirBlock, AnEntryShortOfOperatorsKeepsItsMatrixLines) {
    // GM1- of this file gives only the identity: the block keeps the operator count of the
    // group's first entry, the operator texts are those of the last entry (the second one
    // blank), and GM1- has a line of zeros after the second operator line, not the matrix of
    // the full file read before it.
    fs::create_directory("short");
    std::ofstream("short/PIR_data.txt") << "t\nt\nt\n"
                                           "   10   2 \"P-1\" \"GM1+\"  1  1  1  1  2\n"
                                           "  0  0  0  1  0  0  0  0  0  0  0  0  0  0  0  0\n"
                                           "  1  0  0  0  0  1  0  0  0  0  1  0  0  0  0  1\n 1\n"
                                           " -1  0  0  0  0 -1  0  0  0  0 -1  0  0  0  0  1\n 1\n"
                                           "   11   2 \"P-1\" \"GM1-\"  1  1  1  1  1\n"
                                           "  0  0  0  1  0  0  0  0  0  0  0  0  0  0  0  0\n"
                                           "  1  0  0  0  0  1  0  0  0  0  1  0  0  0  0  1\n 1\n";
    const std::string first_operator =
        "FULL_GROUP_IR    2   2  1  1\n"
        "SG_SYMM: x,y,z\n"
        "IRREPR#1(GM1+):    1\n"
        "IRREPR#2(GM1-):    1\n";
    bool loaded = false, written = false;
    ASSERT_TRUE(rt::open_write(10, "full.smb").ok());
    Write_Irreps_Block(10, Dir, "P -1", {0, 0, 0}, loaded, written);
    rt::close(10);
    ASSERT_TRUE(written);
    EXPECT_NE(read_file("full.smb").find(first_operator + "SG_SYMM: -x,-y,-z\nIRREPR#1(GM1+):    1\nIRREPR#2(GM1-):   -1\n"), std::string::npos);
    loaded = false;
    ASSERT_TRUE(rt::open_write(10, "short.smb").ok());
    Write_Irreps_Block(10, "short/", "P -1", {0, 0, 0}, loaded, written);
    rt::close(10);
    ASSERT_TRUE(written);
    EXPECT_EQ(read_file("short.smb"), "! Put the number of operators, irreps and dimensions of each irrep   P -1\n" +
                                          first_operator + "SG_SYMM: \nIRREPR#1(GM1+):    1\nIRREPR#2(GM1-):    0\n");
    // Put the full file back for the tests that follow.
    pir_data_load(Dir);
}

TEST(PirBlock, InteractiveWriterWritesTheBlocksOfEveryGroupAsked) {
    fs::create_directory("suite");
    fs::copy_file(Dir + "PIR_data.txt", "suite/PIR_data.txt", fs::copy_options::overwrite_existing);
    setenv("KORVANE", (fs::current_path() / "suite").c_str(), 1);
    std::ofstream("answers.txt") << "P -1\n0 0 0\nELG\n22\n0 0 0\nFI\n\n";
    ASSERT_NE(std::freopen("answers.txt", "r", stdin), nullptr);
    bool stopped = false;
    const std::string out = screen_of([] { pir_data_write_smb_interactive(); }, stopped);
    EXPECT_FALSE(stopped);
    EXPECT_NE(out.find(" Irrep#   10: GM1+     Dimension:  1 k-vector:   0.0000  0.0000  0.0000"), std::string::npos) << out;
    EXPECT_NE(out.find(" =>  Irrep(GM1-)"), std::string::npos);
    const std::string smb = read_file("smb_file.smb");
    EXPECT_NE(smb.find("  SPACE GROUP SYMBOL: P-1\n! Put the number of operators, irreps and dimensions of each irrep   P -1\n"
                       "EXTENDED_LITTLE_GROUP    2   2  1  1\n"),
              std::string::npos)
        << smb;
    EXPECT_NE(smb.find("  SPACE GROUP SYMBOL: F222\n! Put the number of operators, irreps and dimensions of each irrep   22\n"
                       "FULL_GROUP_IR    4   2  1  1\n"),
              std::string::npos)
        << smb;
    unsetenv("KORVANE");
}

TEST(PirCompact, CompactCopyLoadsToTheSameDatabase) {
    load();
    const PIR_Database_Type first = PIR_Database;
    pir_data_write_compact();
    const std::string text = read_file("PIR_data2.txt");
    EXPECT_EQ(text.substr(0, text.find('\n')), "Physically Irreducible Representations of the 230 Crystallographic Space Groups");
    EXPECT_NE(text.find("   14   2 \"P-1       \" \"GP1     \"  2  1  2  1  2\n"), std::string::npos);
    // The general-point entry has its shift line after each operator line; its matrices are one line each.
    EXPECT_NE(text.find("  -1   0   0   0   0  -1   0   0   0   0  -1   0   0   0   0   1\n  0  0  0  1\n 1 0 0 -1\n"),
              std::string::npos);
    fs::create_directory("compact");
    fs::copy_file("PIR_data2.txt", "compact/PIR_data.txt", fs::copy_options::overwrite_existing);
    pir_data_load(std::string("compact/"));
    const auto& second = PIR_Database;
    EXPECT_EQ(second.mat_store, first.mat_store);
    EXPECT_EQ(second.op_store, first.op_store);
    EXPECT_EQ(second.k_store, first.k_store);
    for (int e : {10, 14, 701}) {
        EXPECT_EQ(second.entry[static_cast<std::size_t>(e)].ir_label, first.entry[static_cast<std::size_t>(e)].ir_label);
        EXPECT_EQ(second.entry[static_cast<std::size_t>(e)].k_fixed, first.entry[static_cast<std::size_t>(e)].k_fixed);
    }
    EXPECT_EQ(Database_SG_Ranges(22), (std::array<int, 2>{700, 701}));
}

TEST(PirCompact, LongMatrixRowsAreCutBeforeABlank) {
    // One entry of dimension 6 whose rows hold -sqrt(3)/2: tokens " -0.86603".
    std::ostringstream f;
    f << "t\nt\nt\n    1   1 \"P1\" \"GM1\"  6  1  1  1  1\n 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0\n 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n";
    for (int i = 0; i < 36; ++i) f << " -0.8660254";
    f << "\n";
    fs::create_directory("long");
    std::ofstream("long/PIR_data.txt") << f.str();
    pir_data_load(std::string("long/"));
    pir_data_write_compact();
    std::ifstream in("PIR_data2.txt");
    std::string line;
    int lines = 0;
    for (int i = 0; i < 6; ++i) std::getline(in, line);  // titles, header, k, operator
    while (std::getline(in, line) && line.rfind(" -0.86603", 0) == 0) {
        EXPECT_LE(line.size(), 80u);
        ++lines;
    }
    // 36 tokens of 9 characters: 324 characters in pieces of 8 tokens.
    EXPECT_EQ(lines, 5);
}

TEST(PirCompact, ComplexTransformOfRealAndPairedIrreps) {
    load();
    PIR_Complex_Matrix u;
    pir_data_get_complex_transform(10, u, 0, 1);
    EXPECT_EQ(u[0], std::complex<double>(1.0, 0.0));
    pir_data_get_complex_transform(14, u, 0, 2);
    const double s = 1.0 / std::sqrt(2.0);
    EXPECT_NEAR(std::abs(u[0] - s), 0.0, 1e-12);                                    // (1,1)
    EXPECT_NEAR(std::abs(u[2] - std::complex<double>(0, -s)), 0.0, 1e-12);          // (1,2)
    EXPECT_NEAR(std::abs(u[1] - s), 0.0, 1e-12);                                    // (2,1)
    EXPECT_NEAR(std::abs(u[3] - std::complex<double>(0, s)), 0.0, 1e-12);           // (2,2)
    // It diagonalises the real form of a translation: U T U^+ = diag(exp(-i phi), exp(i phi)).
    PIR_Matrix t;
    pir_data_get_irmatrix_translation(14, {0.1, 0.2, 0.3}, {1, 0, 0, 1}, t, 2);
    std::complex<double> d12 = 0;
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) d12 += u[static_cast<std::size_t>(a * 2 + 0)] * t[static_cast<std::size_t>(b * 2 + a)] * std::conj(u[static_cast<std::size_t>(b * 2 + 1)]);
    EXPECT_NEAR(std::abs(d12), 0.0, 1e-12);
}

// The interactive writer matches as the block writer does and lists the arms of the first
// matched entry: P 3 at k typed to five decimals on the line (1/3, 1/3, w) takes the entries
// of that line (one arm), not the general irrep of the three-arm star of the typed k.
TEST(PirBlock, InteractiveWriterListsTheArmsOfTheFirstMatchedEntry) {
    fs::create_directory("suite3");
    fs::copy_file(std::string(ODX_DATA_DIR) + "/PIR_data.txt", "suite3/PIR_data.txt", fs::copy_options::overwrite_existing);
    setenv("KORVANE", (fs::current_path() / "suite3").c_str(), 1);
    std::ofstream("answers3.txt") << "P 3\n0.33333 0.33333 0.3119\nFI\nP m -3 m\n0 0.5 0\nFI\n";
    ASSERT_NE(std::freopen("answers3.txt", "r", stdin), nullptr);
    bool stopped = false;
    const std::string out = screen_of([] { pir_data_write_smb_interactive(); }, stopped);
    EXPECT_FALSE(stopped);
    EXPECT_NE(out.find(" => Star of +/-K : \n    k 1:   0.3333  0.3333  0.3119\n =>  Irrep(2d1)\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("    k 2:"), std::string::npos) << out;
    const std::string smb = read_file("smb_file.smb");
    EXPECT_NE(smb.find("FULL_GROUP_IR    3   3  2  2  2"), std::string::npos) << smb;
    // another arm of the star than the database's (X is (1/2, 0, 0)) matches nothing: the
    // dialogue ends after that group's line
    EXPECT_NE(smb.find("  SPACE GROUP SYMBOL: Pm-3m\n"), std::string::npos) << smb;
    EXPECT_EQ(smb.substr(smb.find("Pm-3m")).find("FULL_GROUP_IR"), std::string::npos) << smb;
    unsetenv("KORVANE");
}
