// Dialog fields: multi-line texts, formats, states and colours, ranges, tabs with page
// dialogs, trees, lists, swatches and grids with typed cells, states and row labels.
#include <gtest/gtest.h>

#include "gui/core/backend.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "kit_gallery_resources.h"

namespace gui {
namespace {

// Checks the dialog-field calls on the headless backend, comparing what a call stores, what it
// reads back, which error it leaves and what the drawn picture shows. Each test starts from a
// reset model with the gallery resources loaded, then loads the dialog it needs, because the field
// calls name only a field and act on the current dialog. User input comes from an event script
// that WMessage takes one event at a time. Pixel checks take a field's place from the model and
// sample the raster of draw_dialog, so they depend on the drawing's fixed margins, row heights and
// colours.
class Fields : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(select_backend("headless"));
        reset_model();
        std::vector<std::string> faults;
        // The message is built only when the load fails, so faults.front() relies on a failed load
        // having reported at least one fault.
        ASSERT_TRUE(load_resources(resources::kit_gallery(), &faults)) << faults.front();
    }
    static std::string last(std::string_view call, std::string_view key) {
        const auto& j = journal();
        for (auto it = j.rbegin(); it != j.rend(); ++it)
            if (it->call == call) return it->arg(key);
        return "<none>";
    }
    // Returns a reference into the model, not a copy, so it must not be used after the dialog is
    // unloaded. An unknown field id gives a default template instead of a failure, and pixel
    // checks based on it would look in the wrong place.
    static const Field_Template& placed(int dialog, int field) {
        for (const Field_State& f : model().dialogs[dialog].fields)
            if (f.t.id == field) return f.t;
        static const Field_Template none;
        return none;
    }
};

// Each of "\r\n", "\r" and "\n" counts as one break and is read back as "\n". The pair "\r\n\r\n"
// is two breaks, which is why an empty fifth line stands before "sixth".
TEST_F(Fields, MultiLineTextsTakeCrLfAsOneBreak) {
    WDialogLoad(105);
    WDialogPutString(5001, "first\r\nsecond\rthird\nfourth\r\n\r\nsixth");
    std::string s;
    WDialogGetString(5001, s);
    EXPECT_EQ(s, "first\nsecond\nthird\nfourth\n\nsixth");
    // Drawn as lines one below the other: the second line starts at the left again.
    const Raster r = draw_dialog(105);
    const Field_Template& t = placed(105, 5001);
    // Counts pure black pixels in a band 13 pixels high and 35 wide at the field's left edge. The
    // bands at 4 and 19 do not overlap, so ink in the second can only come from a line that starts
    // at the left again.
    auto dark_in_row = [&](int y0) {
        int n = 0;
        for (int y = y0; y < y0 + 13; ++y)
            for (int x = t.x + 4; x < t.x + 4 + 7 * 5; ++x) n += r.at(x, y) == 0x000000;
        return n;
    };
    EXPECT_GT(dark_in_row(t.y + 4), 0);
    EXPECT_GT(dark_in_row(t.y + 19), 0);
}

// Text is stored without the format's leading blanks, so 1.5406 in F8.3 becomes "1.541". A number
// too wide for its format becomes asterisks: 123456.0 needs eight characters and F6.1 has six. A
// format that is not understood is refused with ErrBadValue.
TEST_F(Fields, RealsShowInTheirFortranFormatAndBadTextIsAnErrorOnRead) {
    WDialogLoad(105);
    WDialogPutReal(5007, 1.5406f);  // the resource's "(F8.3)"
    EXPECT_EQ(model().dialogs[105].field(5007)->text, "1.541");
    WDialogPutReal(5007, 0.0005, "(F8.3)");
    EXPECT_EQ(last("WDialogPutReal", "text"), "0.001");
    WDialogPutReal(5007, 123456.0, "(F6.1)");
    EXPECT_EQ(last("WDialogPutReal", "text"), "******");
    WDialogPutReal(5007, 1.0, "(Q5)");
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    // What a user types: a number reads back; a text that is none leaves the value alone.
    set_event_script("field 5007 2.25\nfield 5007 2.2.5\n");
    int type = 0;
    Win_Message m;
    WMessage(type, m);
    double v = 0.0;
    WDialogGetReal(5007, v);
    EXPECT_EQ(v, 2.25);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
    WMessage(type, m);
    EXPECT_EQ(type, FieldChanged);
    // -1.0 is neither the earlier 2.25 nor a zero default, so finding it again proves that the
    // failed read did not write to v.
    v = -1.0;
    WDialogGetReal(5007, v);
    EXPECT_EQ(v, -1.0);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadRead);
}

TEST_F(Fields, StatesAndColoursAreKeptAndDrawn) {
    WDialogLoad(105);
    const Field_Template& t = placed(105, 5007);
    // A point three pixels inside the right edge at mid height, clear of the text at the left, so
    // it shows the field's background.
    const int cx = t.x + t.width - 3, cy = t.y + t.height / 2;
    EXPECT_EQ(draw_dialog(105).at(cx, cy), 0xFFFFFFu);
    WDialogFieldState(5007, FieldReadOnly);
    EXPECT_TRUE(model().dialogs[105].field(5007)->enabled);
    EXPECT_EQ(draw_dialog(105).at(cx, cy), 0xF0F0F0u);  // read-only: the dialog's face
    WDialogFieldState(5007, FieldDisabled);
    EXPECT_FALSE(model().dialogs[105].field(5007)->enabled);
    // 3 is no field state: the call is refused and the field stays disabled.
    WDialogFieldState(5007, 3);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    EXPECT_EQ(model().dialogs[105].field(5007)->state, FieldDisabled);
    WDialogFieldState(5007, true);  // the old on/off form still means enabled
    EXPECT_EQ(model().dialogs[105].field(5007)->state, FieldEnabled);
    // The second colour is the background, so the sampled point turns green and not red.
    WDialogColour(5007, 0xFF0000, 0x00FF00);
    EXPECT_EQ(draw_dialog(105).at(cx, cy), 0x00FF00u);
}

TEST_F(Fields, SpinnersTrackbarsAndProgressBarsKeepTheirRanges) {
    WDialogLoad(105);
    int v = 0;
    WDialogGetInteger(5002, v);
    EXPECT_EQ(v, 1);  // starts at its minimum
    // Values outside the range are moved to the nearest bound, without an error: 500 becomes 99,
    // the spinner's upper bound.
    WDialogPutInteger(5002, 500);
    WDialogGetInteger(5002, v);
    EXPECT_EQ(v, 99);
    // A new range also applies to the value already held, so 99 drops to 20. A range whose bounds
    // are reversed, or a step of 0, is refused instead.
    WDialogRangeInteger(5002, 10, 20);
    WDialogGetInteger(5002, v);
    EXPECT_EQ(v, 20);
    WDialogRangeInteger(5002, 5, 4);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    WDialogSpinnerStep(5002, 0, 5);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    WDialogPutTrackbar(5003, -4);
    WDialogGetTrackbar(5003, v);
    EXPECT_EQ(v, 0);
    WDialogPutTrackbar(5003, 40);
    WDialogGetTrackbar(5003, v);
    EXPECT_EQ(v, 40);
    WDialogPutProgressBar(5004, 5);
    // Half of the bar is filled.
    const Field_Template& p = placed(105, 5004);
    // Sampled at a quarter and at three quarters of the width, well away from the edge of the fill
    // at the middle.
    const Raster r = draw_dialog(105);
    EXPECT_EQ(r.at(p.x + p.width / 4, p.y + p.height / 2), 0x3070C0u);
    EXPECT_EQ(r.at(p.x + 3 * p.width / 4, p.y + p.height / 2), 0xFFFFFFu);
    // 5002 is a spinner, and a trackbar call on another kind of field is refused with
    // ErrFieldKind.
    WDialogPutTrackbar(5002, 1);
    EXPECT_EQ(WInfoError(ErrorLast), ErrFieldKind);
}

TEST_F(Fields, TabPagesAreDialogsLoadedAndUnloadedWithTheirTab) {
    WDialogLoad(106);
    int page = 0;
    WDialogGetTab(6001, page);
    EXPECT_EQ(page, 201);
    // Nothing loaded 202 by name, so selecting it without an error shows that it came with dialog
    // 106. The selection also makes it current, so 106 must be selected again before its tab field
    // 6001 can be used.
    WDialogSelect(202);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
    WDialogPutString(2201, "/data/run");
    WDialogSelect(106);
    WDialogSetTab(6001, 202);
    WDialogGetTab(6001, page);
    EXPECT_EQ(page, 202);
    // Dialog 105 exists in the resources but is not a page of this tab, so it cannot be chosen.
    WDialogSetTab(6001, 105);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    // The page shown is drawn inside the tab, its text included.
    const Raster r = draw_dialog(106);
    const Field_Template& tab = placed(106, 6001);
    const Field_Template& text = placed(202, 2201);
    int ink = 0;
    // The page's origin lies 2 pixels right of and 28 below the tab's corner, and the text starts
    // 4 pixels inside its field. One pixel row through the middle of the text is enough to find
    // ink.
    for (int x = 0; x < 60; ++x) ink += r.at(tab.x + 2 + text.x + 4 + x, tab.y + 28 + text.y + text.height / 2) == 0x000000;
    EXPECT_GT(ink, 0);
    // A user's change of page is a message; then the dialog goes, and its pages with it.
    set_event_script("tab 6001 201\n");
    int type = 0;
    Win_Message m;
    WMessage(type, m);
    EXPECT_EQ(type, TabChanged);
    EXPECT_EQ(m.win, 106);
    EXPECT_EQ(m.value1, 6001);
    EXPECT_EQ(m.value2, 201);
    WDialogGetTab(6001, page);
    EXPECT_EQ(page, 201);
    WDialogSelect(106);
    WDialogUnload();
    WDialogSelect(202);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoDialog);
}

TEST_F(Fields, TreesListsCombosAndSwatches) {
    WDialogLoad(105);
    // The arguments are the item's id, its parent's id and its text, with parent 0 for the top
    // level. An unknown parent (9) and an id already in use (2) are both refused.
    WDialogTreeAdd(5011, 1, 0, "Phase 1");
    WDialogTreeAdd(5011, 2, 1, "Atoms");
    WDialogTreeAdd(5011, 3, 9, "orphan");
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    WDialogTreeAdd(5011, 2, 0, "again");
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    WDialogTreeExpand(5011, 1, true);
    WDialogTreeSelect(5011, 2);
    int item = 0;
    WDialogGetTreeSelected(5011, item);
    EXPECT_EQ(item, 2);
    WDialogTreeText(5011, 2, "Atoms (4)");
    EXPECT_EQ(model().dialogs[105].field(5011)->nodes[1].text, "Atoms (4)");
    WDialogClearField(5011);
    WDialogGetTreeSelected(5011, item);
    // Clearing the tree drops its selection too, and 0 stands for no item selected.
    EXPECT_EQ(item, 0);

    WDialogPutMenu(5010, {"Fe", "Ni"});
    // Options count from 1, so 2 picks "Ni", which leaves 0 free to mean no item.
    WDialogPutOption(5010, 2);
    int option = 0;
    std::string text;
    WDialogGetMenu(5010, option, text);
    EXPECT_EQ(option, 2);
    EXPECT_EQ(text, "Ni");
    // An editable combo: a typed text that is none of its items has no item.
    set_event_script("field 5005 Beta\nfield 5005 Gamma\n");
    int type = 0;
    Win_Message m;
    WMessage(type, m);
    WDialogGetMenu(5005, option, text);
    EXPECT_EQ(option, 2);
    EXPECT_EQ(text, "Beta");
    WMessage(type, m);
    WDialogGetMenu(5005, option, text);
    EXPECT_EQ(option, 0);
    EXPECT_EQ(text, "Gamma");

    WDialogPutColour(5006, 0x123456);
    int rgb = 0;
    WDialogGetColour(5006, rgb);
    EXPECT_EQ(rgb, 0x123456);
    const Field_Template& sw = placed(105, 5006);
    EXPECT_EQ(draw_dialog(105).at(sw.x + sw.width / 2, sw.y + sw.height / 2), 0x123456u);
    WDialogPutImage(5022, "no-such-picture.png");
    EXPECT_EQ(WInfoError(ErrorLast), ErrFile);
}

// A grid given a range refuses the integers read outside it (the bounds themselves are
// read); a grid without one reads any integer.
TEST_F(Fields, AGridsRangeBoundsTheIntegersReadFromItsCells) {
    ASSERT_TRUE(load_resources("dialog 9731 \"Ranges\"\n  grid 9732 rows 2 columns \"X\" \"Y\" cells integer integer range -25 25\n"
                               "  grid 9733 rows 1 columns \"X\" cells integer\nend\n"));
    WDialogLoad(9731);
    struct Case {
        const char* text;
        bool read;
    };
    for (const Case& k : {Case{"-25", true}, Case{"25", true}, Case{"0", true}, Case{"26", false}, Case{"-26", false},
                          Case{"1000", false}}) {
        SCOPED_TRACE(k.text);
        WGridPutCellString(9732, 2, 1, k.text);
        // Drops any error left by the put, so that the next check sees only what the read reports.
        WInfoError(ErrorLast);
        // 7 is inside the range but is none of the cases, so a refused read shows as an unchanged
        // 7.
        int v = 7;
        WGridGetCellInteger(9732, 2, 1, v);
        EXPECT_EQ(WInfoError(ErrorLast), k.read ? 0 : ErrBadRead);
        EXPECT_EQ(v, k.read ? std::stoi(k.text) : 7);
    }
    // The same 1000 that the ranged grid refused is read here.
    WGridPutCellInteger(9733, 1, 1, 1000);
    int v = 0;
    WGridGetCellInteger(9733, 1, 1, v);
    EXPECT_EQ(WInfoError(ErrorLast), 0);
    EXPECT_EQ(v, 1000);
    WDialogUnload();
}

TEST_F(Fields, GridsTakeRowCountsTypedCellsStatesColoursAndLabels) {
    WDialogLoad(107);
    EXPECT_EQ(WInfoGrid(7001, GridRows), 4);
    EXPECT_EQ(WInfoGrid(7001, GridColumns), 5);
    WGridRows(7001, 2000);
    EXPECT_EQ(WInfoGrid(7001, GridRows), 2000);
    // Starts as "x" so that the empty result proves a blank cell was read into it.
    std::string s = "x";
    WGridGetCellString(7001, 2000, 2, s);
    EXPECT_EQ(s, "");
    WGridPutCellReal(7001, 2000, 3, 1.5);  // the column's "(F10.5)"
    WGridGetCellString(7001, 2000, 3, s);
    EXPECT_EQ(s, "1.50000");
    double v = 0.0;
    WGridGetCellReal(7001, 2000, 3, v);
    EXPECT_EQ(v, 1.5);
    // A number followed by other characters is refused whole; the leading 1.5 is not taken, and v
    // keeps its 7.0.
    WGridPutCellString(7001, 1, 3, "1.5x");
    v = 7.0;
    WGridGetCellReal(7001, 1, 3, v);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadRead);
    EXPECT_EQ(v, 7.0);
    WGridPutCellInteger(7001, 2, 4, -31);
    int code = 0;
    WGridGetCellInteger(7001, 2, 4, code);
    EXPECT_EQ(code, -31);
    WGridPutCellCheckBox(7001, 2, 1, true);
    bool use = false;
    WGridGetCellCheckBox(7001, 2, 1, use);
    EXPECT_TRUE(use);
    // The column's list has three items, so option 4 is refused and 3, the last, is accepted.
    WGridPutCellOption(7001, 2, 5, 4);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    WGridPutCellOption(7001, 2, 5, 3);
    int kind = 0;
    WGridGetCellOption(7001, 2, 5, kind);
    EXPECT_EQ(kind, 3);
    WGridPutCellString(7001, 2001, 1, "past the end");
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);

    // Row deletion moves the rows below up, with their labels.
    WGridRows(7001, 3);
    WGridLabelRow(7001, 2, "Scale");
    WGridLabelRow(7001, 3, "Zero");
    WGridPutCellString(7001, 3, 2, "zero shift");
    WGridDeleteRow(7001, 2);
    EXPECT_EQ(WInfoGrid(7001, GridRows), 2);
    WGridGetCellString(7001, 2, 2, s);
    EXPECT_EQ(s, "zero shift");
    // The model's label list counts from 0 while the grid calls count from 1, so index 1 is row 2,
    // where the old row 3 now stands.
    EXPECT_EQ(model().dialogs[107].field(7001)->row_labels[1], "Zero");

    // Whole columns, and the first bad cell of a column read.
    WGridPutReal(7001, 3, {0.25, 2.0, 9.0});
    std::vector<double> values;
    WGridGetReal(7001, 3, values);
    // The grid has two rows by now, so the third value put, 9.0, has no cell and the column reads
    // back as two values.
    EXPECT_EQ(values, (std::vector<double>{0.25, 2.0}));
    WGridPutString(7001, 3, {"1", "none"});
    WGridGetReal(7001, 3, values);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadRead);

    // States and colours: a read-only column on the face colour, one cell in red.
    WGridStateColumn(7001, 2, FieldReadOnly);
    WGridColourCell(7001, 1, 4, 0xFF0000);
    WGridPutCellInteger(7001, 1, 4, 8);
    // A cell's own state goes before its column's, so this cell is white while the one below stays
    // grey. The refused state 5 leaves that as it is.
    WGridStateCell(7001, 1, 2, FieldEnabled);
    WGridStateCell(7001, 1, 2, 5);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    const Field_Template& g = placed(107, 7001);
    const Raster r = draw_dialog(107);
    const int col_w = (g.width - 40) / 5;
    // The title strip is 24 pixels high and each row 22, so the middles of rows 1 and 2 lie 35 and
    // 57 pixels below the grid's top. The row header is 40 wide here only because the remaining
    // label, "Zero", is short.
    const int row2 = g.y + 24 + 22 + 11, row1 = g.y + 24 + 11;
    EXPECT_EQ(r.at(g.x + 40 + col_w + col_w - 3, row2), 0xF0F0F0u);  // read-only column
    EXPECT_EQ(r.at(g.x + 40 + col_w + col_w - 3, row1), 0xFFFFFFu);  // its cell set enabled
    int red = 0;
    for (int y = row1 - 6; y < row1 + 6; ++y)
        for (int x = g.x + 40 + 3 * col_w; x < g.x + 40 + 3 * col_w + 20; ++x) red += r.at(x, y) == 0xFF0000u;
    EXPECT_GT(red, 0);
}

TEST_F(Fields, RowHeadersAreAsWideAsTheirLongestLabel) {
    WDialogLoad(107);
    WGridRows(7001, 2);
    const Field_Template& g = placed(107, 7001);
    // The first column's left edge: its divider, the first pixel off the face colour on
    // the header strip above the column titles.
    auto first_column = [&](const Raster& r) {
        // Returns -1 when no pixel differs, which fails the checks on the edge that follow.
        for (int x = g.x + 2; x < g.x + g.width; ++x)
            if (r.at(x, g.y + 2) != 0xF0F0F0u) return x;
        return -1;
    };
    const int short_edge = first_column(draw_dialog(107));
    EXPECT_EQ(short_edge, g.x + 40);
    WGridLabelRow(7001, 1, "Atom #  1");
    WGridLabelRow(7001, 2, "Atom #  2");
    const Raster r = draw_dialog(107);
    const int edge = first_column(r);
    // The label "Atom #  1" has nine characters and starts 4 pixels in, so the header needs at
    // least 4 + 9 cell widths.
    EXPECT_GE(edge, g.x + 4 + 9 * font_cell_width);
    // Every column of the label's glyphs lies left of that edge: the last one ("1") is inked.
    int ink = 0;
    // Looks only at the ninth character's cell, and stays clear of the row's top and bottom lines
    // so that they are not counted as ink.
    for (int x = g.x + 4 + 8 * font_cell_width; x < g.x + 4 + 9 * font_cell_width; ++x)
        for (int y = g.y + 24 + 2; y < g.y + 24 + 20; ++y) ink += r.at(x, y) != 0xF0F0F0u;
    EXPECT_GT(ink, 0);
}

}  // namespace
}  // namespace gui
