// Grid columns set at run time and hidden columns: the model, the headless picture, and
// the FLTK table under Xvfb (the same journal on both backends).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gui/core/backend.h"
#include "gui/kit.h"
#include "gui/dialogs/kit_fields.h"
#include "gui/dialogs/kit_grid_columns.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "test_support/window_session.h"

#ifdef ODX_GUI_FLTK
#include <FL/Fl.H>
#include <FL/Fl_Table.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#endif

namespace gui {
namespace {

constexpr const char* session_variable = "KIT_GRID_COLUMNS_SESSION";

// A dialog with one grid of the given column titles and kinds, three rows.
void define_grid_dialog(int id, const std::vector<std::string>& titles, const std::vector<Cell_Kind>& kinds) {
    Dialog_Template d;
    d.id = id;
    d.caption = "Coefficients";
    d.width = 460;
    d.height = 150;
    Field_Template g;
    g.id = 9;
    g.kind = Field_Kind::Grid;
    g.x = 10;
    g.y = 10;
    g.width = 440;
    g.height = 100;
    g.options = titles;
    g.column_kinds = kinds;
    g.rows = 3;
    d.fields = {g};
    WDialogDefine(d);
}

struct Grid_Columns : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(select_backend("headless"));
        reset_model();
    }
};

TEST_F(Grid_Columns, ANewCountKeepsTheCellsOfEveryKeptColumnRowByRow) {
    define_grid_dialog(30, {"a", "b", "c"}, {Cell_Kind::Text, Cell_Kind::CheckBox, Cell_Kind::Text});
    WDialogLoad(30);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) WGridPutCellString(9, r, c, std::to_string(10 * r + c));
    WGridStateCell(9, 2, 3, FieldReadOnly);
    WGridColourCell(9, 3, 1, 0x0000FF);
    WGridStateColumn(9, 2, FieldDisabled);

    WGridColumns(9, 5);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
    EXPECT_EQ(WInfoGrid(9, GridColumns), 5);
    const Field_State& f = *model().dialogs[30].field(9);
    // Every row keeps its cells in their columns; the new columns are blank text columns.
    for (int r = 1; r <= 3; ++r) {
        std::string s;
        for (int c = 1; c <= 3; ++c) {
            WGridGetCellString(9, r, c, s);
            EXPECT_EQ(s, std::to_string(10 * r + c)) << r << "," << c;
        }
        for (int c = 4; c <= 5; ++c) {
            WGridGetCellString(9, r, c, s);
            EXPECT_EQ(s, "") << r << "," << c;
        }
    }
    EXPECT_EQ(f.cell_state[static_cast<std::size_t>(1 * 5 + 2)], FieldReadOnly);
    EXPECT_EQ(f.cell_colour[static_cast<std::size_t>(2 * 5 + 0)], 0x0000FF);
    EXPECT_EQ(f.column_state[1], FieldDisabled);
    EXPECT_EQ(f.column_state[4], FieldEnabled);
    EXPECT_EQ(f.t.options[1], "b");
    EXPECT_EQ(f.t.options[4], "");
    WGridLabelColumn(9, 5, "e");  // a new column takes a title
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
    bool ticked = true;
    WGridGetCellCheckBox(9, 1, 2, ticked);  // still a check column: "12" is not ticked
    EXPECT_FALSE(ticked);

    // Fewer columns: the kept ones as they were, the rest gone.
    WGridColumns(9, 2);
    EXPECT_EQ(WInfoGrid(9, GridColumns), 2);
    std::string s;
    WGridGetCellString(9, 3, 2, s);
    EXPECT_EQ(s, "32");
    WGridGetCellString(9, 3, 3, s);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    EXPECT_EQ(f.t.column_kinds.size(), 2u);
    // Rows added after a new count have that count of cells.
    WGridRows(9, 4);
    WGridPutCellString(9, 4, 2, "42");
    WGridGetCellString(9, 4, 2, s);
    EXPECT_EQ(s, "42");
    // No column at all is refused; the grid stays as it was.
    WGridColumns(9, 0);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    EXPECT_EQ(WInfoGrid(9, GridColumns), 2);
}

TEST_F(Grid_Columns, ColumnsDeclaredAtRunTimeTakeTheirKindFormatAndItems) {
    define_grid_dialog(31, {"Shf1"}, {Cell_Kind::Text});
    WDialogLoad(31);
    WGridColumns(9, 4);
    for (int pair = 0; pair < 2; ++pair) {
        WGridColumnKind(9, 2 * pair + 1, Cell_Kind::Real, "(F10.5)");
        WGridColumnKind(9, 2 * pair + 2, Cell_Kind::CheckBox);
    }
    WGridPutCellReal(9, 1, 3, 0.25);
    std::string s;
    WGridGetCellString(9, 1, 3, s);
    EXPECT_EQ(s, "0.25000");
    WGridPutCellCheckBox(9, 1, 4, true);
    bool ticked = false;
    WGridGetCellCheckBox(9, 1, 4, ticked);
    EXPECT_TRUE(ticked);
    // A list column whose items come from the data.
    WGridColumnKind(9, 2, Cell_Kind::List);
    WGridColumnItems(9, 2, {" ", "Scale_ph1_pat1", "Zero_pat1"});
    WGridPutCellOption(9, 2, 2, 3);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
    int option = 0;
    WGridGetCellOption(9, 2, 2, option);
    EXPECT_EQ(option, 3);
    WGridPutCellOption(9, 2, 2, 4);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    // Columns past the count are refused.
    WGridColumnKind(9, 5, Cell_Kind::Real);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    WGridColumnItems(9, 0, {"x"});
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    WGridHideColumn(9, 5, true);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
}

TEST_F(Grid_Columns, AHiddenColumnKeepsItsCellsAndTheOthersAreDrawnAsIfItWereNotThere) {
    // The same grid without its second column, for the picture.
    define_grid_dialog(32, {"Atom", "Typ", "X"}, {Cell_Kind::Text, Cell_Kind::Text, Cell_Kind::Real});
    define_grid_dialog(33, {"Atom", "X"}, {Cell_Kind::Text, Cell_Kind::Real});
    WDialogLoad(33);
    WGridPutCellString(9, 1, 1, "Fe1");
    WGridPutCellString(9, 1, 2, "0.125");
    const Raster two = draw_dialog(33);
    WDialogLoad(32);
    WGridPutCellString(9, 1, 1, "Fe1");
    WGridPutCellString(9, 1, 2, "FE+3");
    WGridPutCellString(9, 1, 3, "0.125");
    const Raster three = draw_dialog(32);
    EXPECT_NE(three.pixels, two.pixels);
    WGridHideColumn(9, 2, true);
    EXPECT_TRUE(WGridColumnHidden(9, 2));
    EXPECT_FALSE(WGridColumnHidden(9, 3));
    EXPECT_EQ(draw_dialog(32).pixels, two.pixels);
    std::string s;
    WGridGetCellString(9, 1, 2, s);
    EXPECT_EQ(s, "FE+3");
    // A hidden column keeps its mark through a new count that keeps it, and is shown again.
    WGridColumns(9, 4);
    EXPECT_TRUE(WGridColumnHidden(9, 2));
    WGridColumns(9, 3);
    EXPECT_EQ(draw_dialog(32).pixels, two.pixels);
    WGridHideColumn(9, 2, false);
    EXPECT_EQ(draw_dialog(32).pixels, three.pixels);
}

TEST_F(Grid_Columns, ANewCountIsDrawnLikeAGridDefinedWithIt) {
    define_grid_dialog(34, {"D2_200", "", "D4_400", ""}, {Cell_Kind::Real, Cell_Kind::CheckBox, Cell_Kind::Real, Cell_Kind::CheckBox});
    WDialogLoad(34);
    WGridPutCellReal(9, 1, 1, 1.5, "(F8.4)");
    WGridPutCellCheckBox(9, 1, 2, true);
    const Raster defined = draw_dialog(34);
    define_grid_dialog(35, {"D2_200", "", "D2_020", "", "D2_002", ""}, {});
    WDialogLoad(35);
    WGridColumns(9, 4);
    WGridLabelColumn(9, 3, "D4_400");
    WGridLabelColumn(9, 4, "");
    for (int c : {1, 3}) WGridColumnKind(9, c, Cell_Kind::Real, "(F8.4)");
    for (int c : {2, 4}) WGridColumnKind(9, c, Cell_Kind::CheckBox);
    WGridPutCellReal(9, 1, 1, 1.5);
    WGridPutCellCheckBox(9, 1, 2, true);
    EXPECT_EQ(draw_dialog(35).pixels, defined.pixels);
}

TEST_F(Grid_Columns, ManyColumnsAreDrawnAtTheWidthOfTheirTitlesAndScrollOutOfView) {
    // 42 columns in 440 pixels: the first title is drawn whole, as in a grid of two columns.
    std::vector<std::string> titles;
    for (int k = 0; k < 42; ++k) titles.push_back(k % 2 ? "" : "D4_" + std::to_string(100 + k));
    define_grid_dialog(36, {"D4_100", ""}, {});
    WDialogLoad(36);
    const Raster two = draw_dialog(36);
    WGridColumns(9, 42);
    for (int c = 1; c <= 42; ++c) WGridLabelColumn(9, c, titles[static_cast<std::size_t>(c - 1)]);
    const Raster many = draw_dialog(36);
    const Field_Template& g = model().dialogs[36].field(9)->t;
    const int x0 = g.x + 40 + 1, x1 = g.x + 40 + 6 * font_cell_width + 8;  // the first title's cell
    long dark = 0;
    for (int y = g.y + 2; y < g.y + 22; ++y)
        for (int x = x0; x < x1; ++x) {
            EXPECT_EQ(many.at(x, y), two.at(x, y)) << x << "," << y;
            dark += (many.at(x, y) & 0xFF) < 0x80;
        }
    EXPECT_GT(dark, 20);
}

TEST_F(Grid_Columns, AFittedGridWidensTheColumnsOfLongTextsOnly) {
    // Three numbers in one cell: cut at the column's edge unless the grid fits its columns.
    define_grid_dialog(38, {"Atom", "Translation", "Dist"}, {});
    WDialogLoad(38);
    const std::string text = "0.50000 0.00000 0.25000";
    WGridPutCellString(9, 1, 2, text);
    WGridPutCellString(9, 1, 1, "Fe1");
    const Field_Template& g = model().dialogs[38].field(9)->t;
    // The column's right edge: the grey line after the text's start.
    auto edge = [&](const Raster& r) {
        for (int x = g.x + 40 + 2; x < g.x + g.width - 1; ++x)
            if (r.at(x, g.y + 30) == 0xA0A0A0u) return x;
        return -1;
    };
    const Raster even = draw_dialog(38);
    const int share = (g.width - 40) / 3;
    EXPECT_EQ(edge(even), g.x + 40 + share);  // the even share, shorter than the text
    ASSERT_LT(share, static_cast<int>(text.size()) * font_cell_width + 8);
    WGridFitColumns(9, true);
    const Raster fitted = draw_dialog(38);
    const int first = edge(fitted);
    // The first column is narrower, the second holds the whole text.
    EXPECT_LT(first, g.x + 40 + share);
    int second = -1;
    for (int x = first + 2; x < g.x + g.width - 1; ++x)
        if (fitted.at(x, g.y + 30) == 0xA0A0A0u) {
            second = x;
            break;
        }
    EXPECT_GE(second - first, static_cast<int>(text.size()) * font_cell_width + 8);
}

TEST_F(Grid_Columns, AGridOnAPageOfAPageOfASemiModelessDialogSendsItsChanges) {
    // Dialog 40 with a tab of page 41, which holds a tab of page 42 with the grid.
    auto tab_dialog = [](int id, int page) {
        Dialog_Template d;
        d.id = id;
        d.caption = "Page " + std::to_string(id);
        Field_Template t;
        t.id = 100 + id;
        t.kind = Field_Kind::Tab;
        t.pages = {page};
        t.options = {"Inner"};
        t.width = 300;
        t.height = 200;
        d.fields = {t};
        WDialogDefine(d);
    };
    define_grid_dialog(42, {"a", "b"}, {});
    tab_dialog(41, 42);
    tab_dialog(40, 41);
    WDialogLoad(40);
    WDialogShow(SemiModeless);
    ASSERT_TRUE(set_event_script("in 42 field 9 1 2 7.5\n"));
    int type = 0;
    Win_Message m;
    WMessage(type, m);
    EXPECT_EQ(type, FieldChanged);
    EXPECT_EQ(m.win, 42);
    EXPECT_EQ(m.value1, 9);
}

#ifdef ODX_GUI_FLTK
Fl_Table* table_in(const char* title) {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
        if (w->label() && std::string(w->label()) == title)
            for (int i = 0; i < w->children(); ++i)
                if (Fl_Table* t = dynamic_cast<Fl_Table*>(w->child(i))) return t;
    return nullptr;
}
#endif

// The same calls on either backend; look checks the FLTK table between them.
std::vector<std::string> columns_session(const std::function<void(int step)>& look) {
    reset_model();
    define_grid_dialog(37, {"Shf1", "", "Shf2", ""}, {Cell_Kind::Real, Cell_Kind::CheckBox, Cell_Kind::Real, Cell_Kind::CheckBox});
    WDialogLoad(37);
    WGridPutCellReal(9, 1, 1, 0.5, "(F8.4)");
    WDialogShow(Modeless);
    look(0);
    WGridColumns(9, 8);
    for (int c = 5; c <= 8; ++c) WGridColumnKind(9, c, c % 2 ? Cell_Kind::Real : Cell_Kind::CheckBox, "(F8.4)");
    WGridLabelColumn(9, 5, "Shf3");
    WGridLabelColumn(9, 7, "LongerTitle7");
    WGridPutCellReal(9, 1, 7, 2.25);
    look(1);
    WGridHideColumn(9, 3, true);
    look(2);
    WGridHideColumn(9, 3, false);
    WGridColumns(9, 2);
    look(3);
    // Row labels given while shown, then rows beyond the view: the columns make room for
    // the labels and the vertical scroll bar instead of scrolling sideways.
    WGridLabelRow(9, 1, "K-Vector");
    look(4);
    WGridRows(9, 12);
    look(5);
    // A row-label width that the resource gives is the least one: a longer label widens it.
    model().dialogs.at(37).field(9)->t.label_width = 30;
    WGridLabelRow(9, 2, "Atom #  12");
    look(6);
    WDialogHide();
    WDialogUnload();
    std::vector<std::string> lines;
    for (const Journal_Entry& e : journal()) lines.push_back(e.line());
    return lines;
}

TEST(GridColumnsFltk, TheTableFollowsTheColumnsUnderXvfb) {
    if (!backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!odx_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    int status = 0;
    const std::string out = odx_test::run_self_under_xvfb(session_variable, "GridColumnsSession.*", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

TEST(GridColumnsSession, ColumnsSetAndHiddenWhileShown) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
#ifdef ODX_GUI_FLTK
    ASSERT_EQ(backend().name, "fltk");
    int looked = 0;
    const std::vector<std::string> shown = columns_session([&](int step) {
        Fl::check();
        Fl_Table* t = table_in("Coefficients");
        ASSERT_NE(t, nullptr);
        ++looked;
        switch (step) {
            case 0: EXPECT_EQ(t->cols(), 4); break;
            case 1: {
                EXPECT_EQ(t->cols(), 8);
                fl_font(FL_HELVETICA_BOLD, 12);
                const int title = static_cast<int>(fl_width("LongerTitle7"));
                EXPECT_GT(t->col_width(6), title);
                int sum = 0;
                for (int c = 0; c < 8; ++c) sum += t->col_width(c);
                EXPECT_GE(sum, t->w() - t->row_header_width() - 2 * Fl::scrollbar_size());
                break;
            }
            case 2:
                EXPECT_EQ(t->col_width(2), 0);
                EXPECT_GT(t->col_width(3), 0);
                break;
            case 3:
                EXPECT_EQ(t->cols(), 2);
                // Two columns share the table's width again.
                EXPECT_GT(t->col_width(0) + t->col_width(1), t->w() / 2);
                break;
            case 4:
            case 5: {
                ASSERT_TRUE(t->row_header());
                const int bar = step == 5 ? Fl::scrollbar_size() : 0;
                const int room = t->w() - Fl::box_dw(t->box()) - t->row_header_width() - bar;
                EXPECT_LE(t->col_width(0) + t->col_width(1), room) << "step " << step;
                EXPECT_GE(t->col_width(0) + t->col_width(1), room - 2) << "step " << step;
                break;
            }
            case 6: {
                fl_font(FL_HELVETICA, 12);
                EXPECT_GE(t->row_header_width(), static_cast<int>(fl_width("Atom #  12")) + 6);
                break;
            }
            default: break;
        }
    });
    EXPECT_EQ(looked, 7);
    ASSERT_TRUE(select_backend("headless"));
    const std::vector<std::string> headless = columns_session([](int) {});
    ASSERT_TRUE(select_backend("fltk"));
    EXPECT_EQ(shown, headless);
    EXPECT_GT(shown.size(), 15u);
#endif
}

}  // namespace
}  // namespace gui
