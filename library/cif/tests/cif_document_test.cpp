// The CIF document layer: tokens of awkward lines, blocks, loops, save frames, text
// fields, and the problems it reports with their lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cif/cif_document.h"

namespace odx {
namespace {

// getline drops the newline, so a text that ends in "\n" gives no extra empty line, while a "\r"
// stays on its line and reaches the code under test. The position in the vector is what the
// expected line numbers count from.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Tokens as "kind:text@line", quote marks shown before the text.
std::string show(const std::vector<Cif_Token>& tokens) {
    // The kind's enum value indexes the letter table, so the letters have to stand in the order of
    // the enumerators. A quote of zero marks a bare word and prints nothing. The closing quote is
    // not shown, so 'open' and an unclosed 'open print alike, and the problem count has to tell
    // them apart.
    std::string s;
    for (const Cif_Token& t : tokens) {
        static const char* kinds[] = {"V", "T", "L", "D", "S", "G", "X"};
        if (!s.empty()) s += ' ';
        s += kinds[static_cast<int>(t.kind)];
        s += ':';
        if (t.quote) s += t.quote;
        s += t.text + "@" + std::to_string(t.line);
    }
    return s;
}

TEST(CifTokens, AwkwardLinesGiveTheirTokens) {
    struct Case {
        const char* text;
        const char* tokens;
        int problems;
    } cases[] = {
        {"_a 'O'Neil' x", "T:_a@1 V:'O'Neil@1 V:x@1", 0},        // quote inside a quoted string
        {"_a O'Neil", "T:_a@1 V:O'Neil@1", 0},                     // quote inside a bare word
        {"_a \"say 'hi'\"", "T:_a@1 V:\"say 'hi'@1", 0},
        {"_a 'it''s'", "T:_a@1 V:'it''s@1", 0},                    // no doubling rule in CIF 1.1
        {"_a 'open", "T:_a@1 V:'open@1", 1},                        // not closed: the rest of the line
        {"_a x#y # comment", "T:_a@1 V:x#y@1", 0},                  // "#" inside a word is no comment
        {"# only a comment\n\t_a\t1.5(3)", "T:_a@2 V:1.5(3)@2", 0},
        {"_a\n;\nline one\n  line two\n;\n_b 2", "T:_a@1 V:;line one\n  line two@2 T:_b@6 V:2@6", 0},
        {"_a\n;first\nsecond\n; _b 3", "T:_a@1 V:;first\nsecond@2 T:_b@4 V:3@4", 0},  // text after closing ;
        {"_a\n;\nnever closed", "T:_a@1 V:;never closed@2", 1},
        {"_a x;y ;z", "T:_a@1 V:x;y@1 V:;z@1", 0},                 // ";" off column 1 is ordinary
        {"DATA_Block1 LOOP_ Save_f save_ Global_ stop_", "D:Block1@1 L:@1 S:f@1 S:@1 G:@1 X:@1", 0},
        {"_a ? _b . _c '?'", "T:_a@1 V:?@1 T:_b@1 V:.@1 T:_c@1 V:'?@1", 0},
        {"_a 1\r", "T:_a@1 V:1@1", 0},
    };
    for (const Case& c : cases) {
        // The list is new for each case, so the count compared below belongs to this text alone.
        std::vector<Cif_Problem> problems;
        const auto tokens = Cif_Tokens(lines_of(c.text), problems);
        EXPECT_EQ(show(tokens), c.tokens) << c.text;
        // An unclosed quote or text field counts as one problem and yet still yields its token,
        // which is why both the tokens and the count are checked.
        EXPECT_EQ(static_cast<int>(problems.size()), c.problems) << c.text;
    }
}

// There is no data_ line in this text, and the items still land in one block.
TEST(CifValues, UnknownInapplicableAndNumbersWithUncertainties) {
    const Cif_Document d = Parse_Cif(lines_of("_a ?\n_b .\n_c '?'\n_d 5.4310(2)\n_e -0.25\n_f 1.2e-3(4)\n_g abc"));
    ASSERT_EQ(d.blocks.size(), 1u);
    const Cif_Block& b = d.blocks[0];
    EXPECT_TRUE(b.item("_a")->value.unknown());
    // The tag is asked for as _B although the text has _b: the lookup ignores case.
    EXPECT_TRUE(b.item("_B")->value.inapplicable());
    EXPECT_FALSE(b.item("_c")->value.missing());  // a quoted ? is text
    struct Case {
        const char* tag;
        bool number;
        float value, sigma;
    } cases[] = {{"_a", false, 0, 0},          {"_c", false, 0, 0},     {"_d", true, 5.431f, 0.0002f},
                 {"_e", true, -0.25f, 0.0f},    {"_f", true, 1.2e-3f, 4e-4f}, {"_g", false, 0, 0}};
    // The digits in parentheses count in units of the last decimal written: 5.4310(2) has four
    // decimals, giving 2 x 0.0001 = 0.0002, and 1.2e-3(4) gives 4 x 0.1 x 0.001 = 0.0004. A number
    // without parentheses has sigma 0.
    for (const Case& c : cases) {
        // Starting both at 9 shows that Cif_Number writes its outputs even when it returns false:
        // the rows that are not numbers expect 0, which an untouched variable would fail.
        float v = 9, s = 9;
        EXPECT_EQ(Cif_Number(b.item(c.tag)->value, v, s), c.number) << c.tag;
        EXPECT_NEAR(v, c.value, 1e-6f) << c.tag;
        EXPECT_NEAR(s, c.sigma, 1e-7f) << c.tag;
    }
    // The text itself is held without quotes; written() puts them back, so a quoted ? does not
    // turn into the unknown value.
    EXPECT_EQ(b.item("_c")->value.written(), "'?'");
}

TEST(CifDocument, LoopsWithSeveralPacketsAndRowsOverLines) {
    const Cif_Document d = Parse_Cif(lines_of("data_x\n"
                                              "loop_\n"
                                              "_atom_site_label\n"
                                              "# a comment between the tags\n"
                                              "_atom_site_fract_x _atom_site_fract_y\n"
                                              "Fe1 0.1 0.2\n"
                                              "O1 'a b'\n"
                                              "0.3\n"
                                              "_cell_length_a 5.0\n"));
    EXPECT_TRUE(d.problems.empty());
    const Cif_Block* b = d.data_block(1);
    ASSERT_NE(b, nullptr);
    const Cif_Loop* l = b->loop_with("_ATOM_SITE_FRACT_Y");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->rows(), 2);
    EXPECT_EQ(l->column("_atom_site_fract_x"), 1);
    // column() wants the whole tag, so a mere beginning of one gives -1; column_with_prefix()
    // accepts it and returns the first match, here column 1.
    EXPECT_EQ(l->column("_atom_site_fract"), -1);
    EXPECT_EQ(l->column_with_prefix("_atom_site_fract"), 1);
    EXPECT_EQ(l->at(1, 1)->text, "a b");
    EXPECT_EQ(l->at(1, 2)->line, 8);
    // A row past the end gives a null pointer, so callers can probe without checking rows() first.
    EXPECT_EQ(l->at(2, 0), nullptr);
    EXPECT_EQ(l->line, 2);
    EXPECT_EQ(l->end_line, 8);
    // Asking the block for a looped tag gives the value in the first row.
    EXPECT_EQ(b->value("_atom_site_label")->text, "Fe1");
    EXPECT_EQ(b->item("_cell_length_a")->line, 9);
    // The order list has one entry for the whole loop and one for the single item, in the sequence
    // of the text.
    ASSERT_EQ(b->order.size(), 2u);
    EXPECT_TRUE(b->order[0].loop);
    EXPECT_FALSE(b->order[1].loop);
}

// Columns by a table of tags: any case, optional names, the first required name missing.
TEST(CifDocument, LoopColumnsByATableOfTags) {
    // The header puts fract_y in column 0, the label in column 1 and fract_x in column 2,
    // deliberately unlike the order in which the names are asked for.
    const Cif_Document d = Parse_Cif(lines_of("data_x\n"
                                              "loop_\n"
                                              "_atom_site_fract_y _ATOM_SITE_Label _atom_site_fract_x\n"
                                              "0.2 Fe1 0.1\n"));
    const Cif_Loop* l = d.data_block(1)->loop_with("_atom_site_label");
    ASSERT_NE(l, nullptr);
    struct Case {
        std::initializer_list<std::string_view> names;
        std::vector<int> at;
        int missing;
        const char* missing_tag;
    } cases[] = {
        {{"label", "?type_symbol", "fract_x", "fract_y"}, {1, -1, 2, 0}, -1, ""},
        {{"?occupancy", "fract_x", "fract_z", "u_iso"}, {-1, 2, -1, -1}, 2, "_atom_site_fract_z"},
        {{"fract"}, {-1}, 0, "_atom_site_fract"},
        {{}, {}, -1, ""},
    };
    for (const Case& c : cases) {
        // The result follows the order of the names, not of the columns: label, ?type_symbol,
        // fract_x, fract_y give 1, -1, 2, 0. A "?" name that is absent leaves only -1, while
        // missing is the index of the first absent required name: in the second case 2, for
        // fract_z, although u_iso is absent too. No names at all counts as ok.
        const Cif_Columns cols = l->find("_atom_site_", c.names);
        EXPECT_EQ(cols.at, c.at);
        EXPECT_EQ(cols.missing, c.missing);
        EXPECT_EQ(cols.ok(), c.missing < 0);
        EXPECT_EQ(cols.missing_tag, c.missing_tag);
    }
}

// Blocks, frames and every problem the layer reports, with its line.
TEST(CifDocument, ProblemsAreReportedWithTheirLines) {
    // Which line is reported depends on the problem: a loop with a short last row gives the line
    // of its last value, a loop without values the line of loop_, an unclosed frame the line that
    // opened it, and a repeated tag or block name its second appearance.
    struct Case {
        const char* text;
        int line;
        const char* message;
    } cases[] = {
        {"data_a\nloop_\n_x\n_y\n1 2\n3\n", 6, "loop of _x: 3 values do not fill rows of 2 (1 left in the last row)"},
        {"data_a\nloop_\n_x\n_y\n1 2 3 4 5\n_z 1\n", 5, "loop of _x: 5 values do not fill rows of 2 (1 left in the last row)"},
        {"data_a\nloop_\n_x\n_y\nloop_\n_z 1\n", 2, "loop of _x has no values"},
        {"data_a\n_q 1\nloop_\n1 2\n", 3, "loop_ without tags"},
        {"data_a\n_x\n_y 2\n", 2, "tag _x has no value"},
        {"data_a\n_x 1 2\n", 2, "value 2 without a tag"},
        {"data_a\n_x 1\n_X 2\n", 3, "tag _X given twice"},
        {"data_a\n_x 1\nsave_f\n_x 2\nsave_\nloop_ _x 3\n", 6, "tag _x given twice"},  // the frame's _x is its own
        {"data_a\n_x 1\ndata_A\n_x 2\n", 3, "data block name data_A used twice"},
        {"data_a\nsave_f\n_x 1\n", 2, "save frame save_f not closed by save_"},
        {"data_a\nsave_f\nsave_g\nsave_\n", 3, "save frame save_g inside another save frame"},
        {"data_a\nsave_\n", 2, "save_ without an open save frame"},
        {"data_a\n_x\n;\ntext\n", 3, "text field not closed by a line beginning with ';'"},
        {"data_a\n_x 'a\n", 2, "quoted string not closed by '"},
        {"data_\n_x 1\n", 1, "data block without a name"},
        {"data_a\nstop_\n", 2, "stop_ is reserved and not allowed here"},
    };
    for (const Case& c : cases) {
        const Cif_Document d = Parse_Cif(lines_of(c.text));
        // ASSERT leaves the test at once, since problems[0] would not exist in an empty list.
        ASSERT_FALSE(d.problems.empty()) << c.text;
        // Only the first problem is compared, so a text may raise more without failing here.
        EXPECT_EQ(d.problems[0].line, c.line) << c.text;
        EXPECT_EQ(d.problems[0].message, c.message) << c.text;
    }
}

TEST(CifDocument, BlocksGlobalBlocksAndSaveFrames) {
    const Cif_Document d = Parse_Cif(lines_of("_loose 1\n"
                                              "global_\n"
                                              "_g 2\n"
                                              "data_one\n"
                                              "_x 1\n"
                                              "save_frame1\n"
                                              "_x 2\n"
                                              "loop_ _y 1 2\n"
                                              "save_\n"
                                              "_z 3\n"
                                              "data_two\n"
                                              "_x 4\n"),
                                     10);
    // The message is evaluated only when the check fails, so problems[0] is not read from an empty
    // list.
    EXPECT_TRUE(d.problems.empty()) << d.problems[0].message;
    ASSERT_EQ(d.blocks.size(), 4u);
    EXPECT_EQ(d.blocks[0].line, 0);  // lines before any block
    EXPECT_EQ(d.blocks[0].item("_loose")->line, 10);
    EXPECT_TRUE(d.blocks[1].global);
    // Of the four blocks, the one for loose lines and the global one are not counted, so
    // data_block(1) is blocks[2].
    EXPECT_EQ(d.data_block_count(), 2);
    const Cif_Block* one = d.block("ONE");
    ASSERT_EQ(one, d.data_block(1));
    EXPECT_EQ(one->line, 13);
    EXPECT_EQ(one->end_line, 19);
    EXPECT_EQ(one->item("_x")->value.text, "1");  // the frame's _x is its own
    EXPECT_EQ(one->item("_z")->value.text, "3");
    const Cif_Frame* f = one->frame("Frame1");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->item("_x")->value.text, "2");
    EXPECT_EQ(f->loop_with("_y")->rows(), 2);
    EXPECT_EQ(f->line, 15);
    EXPECT_EQ(f->end_line, 18);
    EXPECT_EQ(d.data_block(2)->name, "two");
    EXPECT_EQ(d.data_block(3), nullptr);
}

TEST(CifFiles, ADirectoryIsNamedAsSuch) {
    const std::string dir = std::filesystem::current_path().string();
    // Trailing blanks on the path are ignored, as in names padded to a fixed width.
    EXPECT_TRUE(Is_Directory(dir + "  "));
    EXPECT_FALSE(Is_Directory(dir + "/no_such_file.cif"));
    EXPECT_EQ(Directory_Message(dir), " The file " + dir + " is a directory, not a file");
}

}  // namespace
}  // namespace odx
