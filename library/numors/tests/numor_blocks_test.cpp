/*
 * Tests how the lines of a run file are split into blocks at their marker lines and how the
 * content of a block is read. Blocks are counted, then located, and the first and last line found
 * for a block are what its reader takes; line numbers start at 1. The readers leave their results
 * in shared work areas such as Block_Text, Block_Reals and Block_Integers, so results must be
 * checked before the next reader runs. Several tests skip the locating and pass the line numbers
 * directly.
 */
#include "numors/numor_blocks.h"

#include <gtest/gtest.h>

#include "numor_fixture.h"
#include "numors/numor_records.h"

using namespace odx;
using numor_test::Numor_Writer;

namespace {

// Places markers by line number counted from 1, hence the - 1 for the index. The positions must
// lie between 1 and n, as nothing checks them.
std::vector<std::string> marker_file(int n, std::vector<std::pair<int, char>> markers) {
    std::vector<std::string> lines(static_cast<std::size_t>(n), "some text");
    for (auto [i, k] : markers) lines[static_cast<std::size_t>(i) - 1] = std::string(80, k);
    return lines;
}

}  // namespace

TEST(NumorBlocks, CountsAndLocatesBlocksToTheNextMarkerOrTheEnd) {
    auto lines = marker_file(9, {{1, 'R'}, {5, 'A'}});
    Count_Numor_Blocks(lines, 9);
    // The counts are ordered by block kind with R first and A second, not by place in the file.
    EXPECT_EQ(Numor_Block_Counts, (std::array<int, 7>{1, 1, 0, 0, 0, 0, 0}));
    Locate_Numor_Blocks(lines, 9);
    EXPECT_EQ(Numor_Block_Lines.first(Block_R, 1), 1);
    EXPECT_EQ(Numor_Block_Lines.last(Block_R, 1), 4);
    EXPECT_EQ(Numor_Block_Lines.first(Block_A, 1), 5);
    EXPECT_EQ(Numor_Block_Lines.last(Block_A, 1), 9);
    // A block kind that does not occur has 0 as its first line, which no real block can have.
    EXPECT_EQ(Numor_Block_Lines.first(Block_F, 1), 0);

    lines = marker_file(6, {{1, 'R'}, {4, 'R'}});
    Count_Numor_Blocks(lines, 6);
    Locate_Numor_Blocks(lines, 6);
    EXPECT_EQ(Block_First(Block_R, 1), 1);
    EXPECT_EQ(Block_Last(Block_R, 1), 3);
    EXPECT_EQ(Block_First(Block_R, 2), 4);
    EXPECT_EQ(Block_Last(Block_R, 2), 6);
    // The same blocks seen through the other name of the table.
    EXPECT_EQ(Numor_Block_Positions.last(Block_R, 2), 6);
}

TEST(NumorBlocks, OnlyTenEqualCapitalsMakeAMarker) {
    // In turn: small letters, nine letters only, a gap within the first ten, a different tenth
    // letter, and an empty line.
    const std::vector<std::string> not_markers = {"rrrrrrrrrr", "RRRRRRRRR", "RRRR RRRRRRRR", "RRRRRRRRRA", ""};
    for (const auto& l : not_markers) EXPECT_EQ(Block_Marker_Kind(l), 0) << l;
    EXPECT_EQ(Block_Marker_Kind("VVVVVVVVVV"), Block_V);
    std::vector<std::string> lines = {"nothing", "at all"};
    Count_Numor_Blocks(lines, 2);
    Locate_Numor_Blocks(lines, 2);
    EXPECT_FALSE(Numor_Block_Lines.allocated());
    int n = 0;
    std::string data;
    // With no marker in the file the table is not allocated, yet its line numbers can still be
    // asked for and passed on; the reader then reports a bad block.
    Read_Numor_A_Block(lines, Block_First(Block_A, 1), Block_Last(Block_A, 1), n, data);
    EXPECT_TRUE(Numor_Error_Flag);
    EXPECT_EQ(Numor_Error_Message, " A bad Block A-Type has been found");
}

TEST(NumorBlocks, RBlockGivesNumberThirdValueAndTextLines) {
    Numor_Writer w;
    w.r_block(4711, {"first text", "second text"}, 1);
    w.marker('A');
    int numor = 0, third = 0;
    Read_Numor_R_Block(w.lines, 1, 4, numor, third);
    EXPECT_FALSE(Numor_Error_Flag);
    EXPECT_EQ(numor, 4711);
    // The count line carries the run number, the number of text lines and this third value, in
    // that order.
    EXPECT_EQ(third, 1);
    ASSERT_EQ(Block_Text_Count, 2);
    EXPECT_EQ(Block_Text[1], "second text");

    // Only one text line before the next marker.
    Numor_Writer s;
    s.marker('R');
    // Announces two text lines where the block has room for one. The line that was found is kept,
    // and Block_Text_Count is lowered to match it.
    s.count_line({4711, 2, 1});
    s.text("only line");
    s.marker('A');
    Read_Numor_R_Block(s.lines, 1, 3, numor, third);
    EXPECT_TRUE(Numor_Error_Flag);
    EXPECT_EQ(Numor_Error_Message, "  Impossible to read a line for this block!");
    EXPECT_EQ(Block_Text.size(), 1u);
    EXPECT_EQ(Block_Text_Count, 1);
}

TEST(NumorBlocks, RAndJReadersTestOnlyTheMarkerNotTheBlockSpan) {
    // A last line before the marker is no bad block: the count line is still read.
    Numor_Writer r;
    r.marker('R');
    r.count_line({4711, 0, 1});
    int numor = 0, third = 0;
    Read_Numor_R_Block(r.lines, 1, 0, numor, third);
    EXPECT_FALSE(Numor_Error_Flag);
    EXPECT_EQ(numor, 4711);
    EXPECT_EQ(third, 1);

    // With a text line the block cannot hold, the text-line message.
    Numor_Writer t;
    t.r_block(4711, {"text"}, 1);
    Read_Numor_R_Block(t.lines, 1, 0, numor, third);
    EXPECT_TRUE(Numor_Error_Flag);
    EXPECT_EQ(Numor_Error_Message, "  Impossible to read a line for this block!");
    // The count line is read before the text lines, so the run number is valid even though the
    // call reports an error.
    EXPECT_EQ(numor, 4711);
    EXPECT_EQ(Block_Text_Count, 0);

    // A J block so cut holds its n zeros.
    Numor_Writer j;
    j.marker('J');
    j.count_line({5, 0});
    Read_Numor_J_Block(j.lines, 1, 0);
    EXPECT_FALSE(Numor_Error_Flag);
    EXPECT_EQ(Block_Int_Values, std::vector<int>(5, 0));
}

TEST(NumorBlocks, BadMarkerLeavesTheWorkAreasEmpty) {
    Numor_Writer w;
    w.i_block({1, 2, 3});
    Read_Numor_F_Block(w.lines, 1, 3);
    EXPECT_TRUE(Numor_Error_Flag);
    EXPECT_EQ(Numor_Error_Message, " A bad Block F-Type has been found");
    EXPECT_EQ(Block_Real_Count, 0);
    EXPECT_TRUE(Block_Reals.empty());
}

TEST(NumorBlocks, JBlockDataLinesOfEightWithTheRemainderOnTheLast) {
    struct Case {
        int n;
        int data_lines;
    };
    // 20 values need lines of 8, 8 and 4, and 5 values need one short line. 16 is the edge case:
    // the remainder of 16 / 8 is 0, yet the last line must give all its eight values.
    for (Case c : {Case{20, 3}, Case{16, 2}, Case{5, 1}}) {
        std::vector<int> v(static_cast<std::size_t>(c.n));
        // Distinct values show a line that is read twice or in the wrong place.
        for (int i = 0; i < c.n; ++i) v[static_cast<std::size_t>(i)] = 100 + i;
        Numor_Writer w;
        w.j_block(v);
        ASSERT_EQ(static_cast<int>(w.lines.size()), 2 + c.data_lines);
        Read_Numor_J_Block(w.lines, 1, static_cast<int>(w.lines.size()));
        EXPECT_FALSE(Numor_Error_Flag);
        EXPECT_EQ(Block_Integers, v) << c.n;
    }
    // No data line: n zeros, no error.
    Numor_Writer w;
    w.marker('J');
    w.count_line({5, 0});
    Read_Numor_J_Block(w.lines, 1, 2);
    EXPECT_FALSE(Numor_Error_Flag);
    EXPECT_EQ(Block_Int_Values, std::vector<int>(5, 0));
}

TEST(NumorBlocks, FBlockTakesFivePerLineAndOnlyTheRemainderFromTheLast) {
    Numor_Writer w;
    w.f_block(numor_test::ramp(12));
    w.text(rt::format("(5E16.8)", std::vector<float>{99, 99, 99, 99, 99}));  // a fourth data line
    Read_Numor_F_Block(w.lines, 1, static_cast<int>(w.lines.size()));
    // 12 values take lines of 5, 5 and 2, so the 99s on the surplus line must not appear.
    EXPECT_EQ(Block_Reals, numor_test::ramp(12));

    // Two data lines only: places 6 and 7 from the last, 8..12 stay 0.
    Numor_Writer s;
    s.marker('F');
    s.count_line({12, 0});
    s.text(rt::format("(5E16.8)", numor_test::ramp(5)));
    // This line holds five numbers but is the last one of the block, so only the remainder 12 - 2
    // * 5 = 2 is taken from it. The numbers behind 6 and 7 are dropped although they are in the
    // file.
    s.text(rt::format("(5E16.8)", numor_test::ramp(5, 6)));
    Read_Numor_F_Block(s.lines, 1, 4);
    std::vector<float> expected = {1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 0};
    EXPECT_EQ(Block_Reals, expected);
    EXPECT_EQ(Block_Real_Count, 12);

    // Digits without a decimal point are scaled by 10**-8.
    Numor_Writer d;
    d.marker('F');
    d.count_line({1, 0});
    // The number fills a field of 16 characters: 12345 * 10**-8 = 0.00012345.
    d.text("           12345");
    Read_Numor_F_Block(d.lines, 1, 3);
    EXPECT_FLOAT_EQ(Block_Real(1), 0.00012345f);
}

TEST(NumorBlocks, ANonNumericFieldIsABadBlock) {
    Numor_Writer w;
    w.marker('I');
    w.count_line({3, 0});
    w.text("       1     two       3");
    Read_Numor_I_Block(w.lines, 1, 3);
    EXPECT_TRUE(Numor_Error_Flag);
    EXPECT_EQ(Numor_Error_Message, " A bad Block I-Type has been found");

    Numor_Writer h;
    h.marker('R');
    h.text("    abcd");
    // Starts both results at 5 to show that a count line that cannot be read sets the run number
    // to 0 instead of leaving the caller's old value.
    int numor = 5, third = 5;
    Read_Numor_R_Block(h.lines, 1, 2, numor, third);
    EXPECT_TRUE(Numor_Error_Flag);
    EXPECT_EQ(numor, 0);
}

TEST(NumorBlocks, ABlockJoinsCharacterLinesWithLineFeeds) {
    const std::string chars = std::string(79, 'x') + "y";
    Numor_Writer w;
    w.a_block(chars);
    int n = 0;
    std::string data;
    Read_Numor_A_Block(w.lines, 1, 3, n, data, 1024);
    EXPECT_EQ(n, 80);
    // A line feed follows each 80-character line, the last included, so the text is 81 long
    // although n is 80. With a limit of 80, as in the next call, that line feed is cut off.
    EXPECT_EQ(data, chars + "\n");
    Read_Numor_A_Block(w.lines, 1, 3, n, data, 80);
    EXPECT_EQ(data, chars);

    // 160 characters behind two text lines.
    Numor_Writer t;
    t.a_block("Name:Ni" + std::string(73, ' ') + "Proposal:1-01", {"label one", "label two"});
    Read_Numor_A_Block(t.lines, 1, static_cast<int>(t.lines.size()), n, data, 1024);
    EXPECT_EQ(Block_Text_Count, 2);
    // The character lines keep their padding to 80 before the line feed, and the two label lines
    // go to Block_Text, not into the data.
    EXPECT_EQ(data, "Name:Ni" + std::string(73, ' ') + "\nProposal:1-01" + std::string(67, ' ') + "\n");
}

TEST(NumorBlocks, SAndVBlocks) {
    Numor_Writer w;
    // The fifth number, 1, is the count of text lines. It is used by the reader and not handed
    // back, which is why the results run s1 to s4 and then s6.
    w.s_block({1, 2, 3, 4, 1, 6});
    w.text("s text");
    w.v_block({"one", "two", "three"});
    int s1, s2, s3, s4, s6;
    Read_Numor_S_Block(w.lines, 1, 3, s1, s2, s3, s4, s6);
    EXPECT_EQ((std::array<int, 5>{s1, s2, s3, s4, s6}), (std::array<int, 5>{1, 2, 3, 4, 6}));
    EXPECT_EQ(Block_Text, std::vector<std::string>{"s text"});
    Read_Numor_V_Block(w.lines, 4, 7);
    EXPECT_EQ(Block_Text_Count, 3);
    EXPECT_EQ(Block_Text[2], "three");
}

TEST(NumorBlocks, AReaderNeverPassesTheEndOfTheFile) {
    Numor_Writer w;
    w.marker('I');
    w.count_line({30, 4});  // four text lines announced, none there
    // The last line given, 99, lies far beyond the two lines there are. The reader must stop at
    // the end of the vector and still supply the 30 announced values as zeros.
    Read_Numor_I_Block(w.lines, 1, 99);
    EXPECT_EQ(Block_Integers, std::vector<int>(30, 0));
}
