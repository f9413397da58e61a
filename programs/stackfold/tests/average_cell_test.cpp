// The average periodic cell of a stacking model: its input items, the cell spanned by one
// period of stacking vectors and its Bragg ticks in the profile file.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "engine_test_support.h"
#include "math/degree_trigonometry.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "stackfold/stackfold_run.h"
#include "text/fixed_text.h"

namespace stackfold {
namespace {

// Clears the flags, the count, the sequence and the symbol. The cell and the space group
// themselves keep their old contents, so they mean something only while their flags are set.
void reset_average_items() {
    space_group_given = average_cell_given = calc_average_cell = false;
    n_avercell_vectors = 0;
    avercell_sequence.fill(0);
    space_group_symbol.clear();
}

// The fixture with its structural lines replaced by `lines`, read as the program does.
bool read_with(const std::string& lines, bool& ok) {
    std::ifstream in(test::data_file("average_cell.stkd"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto from = text.find(" SPGR"), to = text.find("LAYER 1");
    text = text.substr(0, from) + lines + text.substr(to);
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the reader opens the file.
    std::ofstream("case.stkd") << text;
    reset_average_items();
    Stacking_Model = Stacking_Model_Type{};
    // The message is a blank-filled field of 120 characters, which is why the tests trim it before
    // comparing.
    error_message.assign(120, ' ');
    ok = true;
    Read_Stacking_File("case.stkd", ok);
    return ok;
}

// The average items are module state that outlives a read: each test leaves it clear.
class AverageCell : public ::testing::Test {
  protected:
    // Runs after a failed assertion as well, so a test that stops early leaves no average items
    // behind.
    void TearDown() override { reset_average_items(); }
};

TEST_F(AverageCell, InputItemsAreReadWithTheirCaseAndComments) {
    bool ok = false;
    // Covers a comment after a value on the same line, and comment lines between the count and the
    // list that belongs to it.
    read_with(" SPGR  P 63/m m c   ! average\n AVERCELL 2.46 2.46 6.7 90 90 120\n CALCAVERCELL 3\n! comment\n!\n 1 2 2\n", ok);
    ASSERT_TRUE(ok) << error_message;
    EXPECT_EQ(space_group_symbol, "P 63/m m c");
    EXPECT_TRUE(space_group_given);
    EXPECT_EQ(space_group.NumSpg, 194);
    EXPECT_TRUE(average_cell_given);
    EXPECT_FLOAT_EQ(average_cell.lengths[2], 6.7f);
    EXPECT_FLOAT_EQ(average_cell.angles[2], 120.0f);
    ASSERT_TRUE(calc_average_cell);
    EXPECT_EQ(n_avercell_vectors, 3);
    EXPECT_EQ(avercell_sequence[0], 1);
    EXPECT_EQ(avercell_sequence[2], 2);
    // Three layers 1 2 2 fill entries 0 to 2, and the reader adds the first layer again as entry
    // 3, so that the third vector leads from layer 2 back to 1.
    EXPECT_EQ(avercell_sequence[3], 1);  // closes the period
}

TEST_F(AverageCell, BadItemsEndTheSectionWithTheirMessages) {
    struct Case {
        const char* lines;
        const char* message;
    } cases[] = {
        {" SPGR  P 7 q q\n", "Error in space group symbol: P 7 q q"},
        {" AVERCELL 2.46 2.46 six 90 90 120\n", "ERROR reading average cell parameters"},
        {" CALCAVERCELL two\n 1 2\n", "ERROR reading the number of transition vectors for calculating the average cell"},
        {" CALCAVERCELL 2\n 1 x\n", "ERROR reading the transition vectors for calculating the average cell"},
        {" CALCAVERCELL 3\n 1 2\n", "ERROR reading the transition vectors for calculating the average cell"},
        {" CALCAVERCELL 32\n 1 2\n", "ERROR: more than 31 transition vectors for calculating the average cell"},
    };
    // Each case builds its own file and starts with ok true and the items cleared, so the failure
    // and the message come from that case alone.
    for (const Case& c : cases) {
        bool ok = true;
        read_with(c.lines, ok);
        EXPECT_FALSE(ok) << c.lines;
        EXPECT_EQ(odx::ftext::trimmed(error_message), c.message) << c.lines;
    }
}

TEST_F(AverageCell, SpansTheSumOfTheStackingVectorsOfOnePeriod) {
    ASSERT_TRUE(test::load_model("markov_refinement.stkd"));
    // Period 1 -> 2 -> 1: V = R(1,2) + R(2,1) = (1/3 + 2/3, 2/3 + 1/3, 1 + 1.1).
    std::array<int, 32> seq{};
    seq[0] = 1;
    seq[1] = 2;
    seq[2] = 1;
    bool ok = false;
    // The count is the number of vectors, not of entries: two vectors need three layers, the last
    // one repeating the first.
    Average_Cell_From_Sequence(2, seq, ok);
    ASSERT_TRUE(ok);
    EXPECT_NEAR(average_c_vector[0], 1.0, 1e-6);
    EXPECT_NEAR(average_c_vector[1], 1.0, 1e-6);
    EXPECT_NEAR(average_c_vector[2], 2.1, 1e-6);
    // The same cell from the layer metric (a = b = 2.46, c = 3.35, gamma = 120) written out:
    // |V|^2 = a^2 + b^2 + 2ab cos(gamma) + (2.1 c)^2, cos(alpha') = b.V / (b |V|).
    const double a = 2.46, c = 3.35, cg = std::cos(120.0 * M_PI / 180.0);
    // With cos(120) = -0.5 the in-plane part shrinks to a^2, so the length is sqrt(6.0516 +
    // 49.4912), about 7.453.
    const double len = std::sqrt(2 * a * a + 2 * a * a * cg + 2.1 * 2.1 * c * c);
    const double bv = a * a * cg + a * a;  // b.(a + b + 2.1c)
    EXPECT_NEAR(average_cell_lengths[2], len, 2e-5);
    EXPECT_NEAR(average_cell_angles[0], std::acos(bv / (a * len)) * 180.0 / M_PI, 1e-4);
    // Both angles have the same expected value because a equals b and V has equal components along
    // them: 3.0258 / (2.46 x 7.453) gives about 80.5 degrees.
    EXPECT_NEAR(average_cell_angles[1], std::acos(bv / (a * len)) * 180.0 / M_PI, 1e-4);
    EXPECT_NEAR(average_cell_angles[2], 120.0, 1e-4);
}

TEST_F(AverageCell, ProfileFileCarriesTheBraggTicksOfTheAverageCell) {
    reset_average_items();
    ASSERT_TRUE(test::load_model("average_cell.stkd"));
    ASSERT_TRUE(calc_average_cell && space_group_given);
    odx::Diffraction_Pattern p;
    p.npts = 3;
    p.x = {20.0f, 21.0f, 22.0f};
    p.y = {10.0f, 20.0f, 30.0f};
    p.ycalc = {11.0f, 19.0f, 31.0f};
    p.background = {1.0f, 1.0f, 1.0f};
    pattern_th2_max = 60.0f;
    // Without a zero shift the ticks can be compared directly with angles worked out from Bragg's
    // law. The module state is set here because the writer is called without a run before it.
    Stacking_Model.zero_shift = 0.0f;
    n_excluded = 0;
    ASSERT_TRUE(rt::open_write(25, "average.prf").ok());
    Write_Profile_File(p, 25);
    // Closing the channel comes before the file is opened again for reading, so that all its lines
    // are there.
    rt::close(25);
    // AB stacking: V = (0, 0, 2), so the average cell is the hexagonal a = 2.46, c = 6.70.
    EXPECT_NEAR(average_cell.lengths[2], 6.70f, 1e-5);
    EXPECT_NEAR(average_cell.angles[0], 90.0f, 1e-4);
    std::ifstream in("average.prf");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_GE(lines.size(), 7u);
    // P6_3/mmc, 2theta up to 62 degrees at 1.54 A: 002 (d 3.35), 100 (2.130), 101 (2.031),
    // 102 (1.797), 004 (1.675), 103 (1.544); 001 and 003 are absent.
    const char* hkl[] = {"  0  0  2", "  1  0  0", "  1  0  1", "  1  0  2", "  0  0  4", "  1  0  3"};
    // A zero means that only the indices of that reflection are checked, not its angle.
    const double d[] = {3.35, 2.46 * std::sqrt(3.0) / 2.0, 0, 0, 6.70 / 4.0, 0};
    // The third line carries the number of reflections, six here, followed by two zeros.
    EXPECT_EQ(lines[2], rt::format("(17i6)", std::vector<int>{6, 0, 0}));
    // Four heading lines, three profile points and six ticks make 13 lines. This has to hold
    // before the loop, which reads the ticks from index 7 = 4 + 3 on.
    ASSERT_EQ(lines.size(), 4u + 3u + 6u);
    for (int j = 0; j < 6; ++j) {
        const std::string& t = lines[std::size_t(7 + j)];
        EXPECT_NE(t.find("\t(" + std::string(hkl[j]) + ")\t"), std::string::npos) << t;
        EXPECT_EQ(t.substr(t.size() - 6), "  0  1") << t;
        if (d[j] > 0.0) {
            // For 002, 1.54 / 6.70 = 0.22985, which gives a 2theta of about 26.58 degrees.
            const double tth = 2.0 * std::asin(1.54 / (2.0 * d[j])) * 180.0 / M_PI;
            EXPECT_NEAR(std::stod(t.substr(0, 12)), tth, 2e-4) << t;
        }
    }
}

TEST_F(AverageCell, WrittenInputReadsBackWithTheAverageItems) {
    bool ok = false;
    // 27 layers: the writer breaks the list after 25 entries; the reader follows it.
    std::ostringstream seq;
    // Layers alternate 1 2 1 2 and so on, and the 27th is a 1 again.
    for (int j = 0; j < 27; ++j) seq << ' ' << (j % 2 + 1);
    read_with(" SPGR  P 63/m m c\n AVERCELL 2.46 2.46 6.7 90 90 120\n CALCAVERCELL 27\n" + seq.str() + "\n", ok);
    ASSERT_TRUE(ok) << error_message;
    const std::array<int, 32> before = avercell_sequence;
    // Starting from a fresh engine model makes sure that what is written comes from the file just
    // read and not from an earlier test.
    Engine_Model = Engine_Model_Type{};
    Copy_Model_To_Engine(Stacking_Model);  // the writer takes the values from the engine copy
    ASSERT_TRUE(rt::open_write(27, "written.stkd").ok());
    Write_Stkd_File(Stacking_Model, 27);
    rt::close(27);
    std::ifstream in("written.stkd");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\n!    Layers to be stacked to calculate the average cell \nCalcAverCell 27\n  1  2  1"), std::string::npos);
    EXPECT_NE(text.find("\nAverCell      2.46000     2.46000     6.70000    90.00000    90.00000   120.00000\n"), std::string::npos);
    EXPECT_NE(text.find("\n!    Average Space Group (for Bragg positions in PRF file) \nSpGR P 63/m m c\n\n"), std::string::npos);
    // The items and the model are cleared before the second read, so the values checked below can
    // only come from the written file.
    reset_average_items();
    Stacking_Model = Stacking_Model_Type{};
    // Starts as false, so the assertion after the read holds only if the reader itself sets the
    // flag.
    bool again = false;
    Read_Stacking_File("written.stkd", again);
    ASSERT_TRUE(again) << error_message;
    EXPECT_EQ(n_avercell_vectors, 27);
    // Compares all 32 entries, which includes the closing entry after the 27 layers and the zeros
    // behind it.
    EXPECT_EQ(avercell_sequence, before);
    EXPECT_TRUE(average_cell_given && space_group_given);
}

}  // namespace
}  // namespace stackfold
