// The FLTK backend under Xvfb: the test starts this executable again inside an Xvfb
// session, where FltkSession runs every kind of kit call on the FLTK backend.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "test_support/window_session.h"
#include "gui/core/backend.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "kit_gallery_resources.h"

#ifdef ODX_GUI_FLTK
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_File_Browser.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Scroll.H>
#include <FL/Fl_Slider.H>
#include <FL/Fl_Table.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#endif

namespace gui {
namespace {

constexpr const char* session_variable = "KIT_FLTK_SESSION";

TEST(FltkBackend, PresentsEveryKindOfCallUnderXvfb) {
    if (!backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!odx_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    int status = 0;
    const std::string out = odx_test::run_self_under_xvfb(session_variable, "FltkSession.*", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 26 tests"), std::string::npos) << out;
}

// The same session with a window manager, which answers the backend's resizes of a mapped
// window later and frames a new window in configures of its own.
TEST(FltkBackend, PresentsEveryKindOfCallUnderAWindowManager) {
    if (!backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!odx_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    if (!odx_test::tool_exists("openbox")) GTEST_SKIP() << "openbox is not installed";
    int status = 0;
    const std::string out = odx_test::run_self_under_xvfb(session_variable, "FltkSession.*", status, 400, true);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 26 tests"), std::string::npos) << out;
}


TEST(FltkSession, EveryKindOfCall) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    set_answers({CommonNo});
    EXPECT_EQ(WInfoScreen(ScreenWidth), 1280);

    Menu_Item mode;
    mode.text = "Mode";
    Menu_Item a;
    a.id = 11;
    a.text = "A/B";
    mode.popup = {a};
    Menu_Item run;
    run.id = 12;
    run.text = "Run";
    WMenuDefine(1, {mode, run});
    Toolbar_Button go;
    go.id = 12;
    go.text = "Go";
    WToolbarDefine(2, {go});
    MainWindowOptions o;
    o.title = "Session";
    o.width = 400;
    o.height = 300;
    o.menu = 1;
    o.toolbar = 2;
    o.status_parts = 2;
    WindowOpen(o);
    WindowTitle(root_window, "Session 2");
    WMenuSetState(11, ItemChecked, 1);
    WToolbarSetState(12, ItemEnabled, 0);
    WindowStatusBarString(1, "ready");
    WCursorShape(CursorBusy);

    int log = 0, draw = 0;
    ChildWindowOptions lo;
    lo.x = 0;
    lo.y = 0;
    lo.width = 150;
    lo.height = 150;
    WindowOpenChild(log, lo);
    WEditFile(" ");
    WEditPutTextPart("line one\r\n", 1);
    WEditPutTextPart("line two\r\n", WInfoEditor(log, EditTextLength) + 1);
    ChildWindowOptions dopt;
    dopt.x = 160;
    dopt.y = 0;
    dopt.width = 120;
    dopt.height = 90;
    WindowOpenChild(draw, dopt);
    IGrSelect(SelectWindow, draw);
    IGrAreaClear();
    IGrColourRGB(0, 0, 255);
    IGrFillPattern(FillSolid);
    IGrRectangle(0.1, 0.1, 0.6, 0.6);
    IGrFillPattern(FillOutline);
    IGrColourRGB(0, 128, 0);
    IGrLine(0.0, 1.0, 1.0, 0.0);
    IGrPlotMode(PlotXOR);
    IGrColourName("Red");
    IGrRectangle(0.2, 0.2, 0.9, 0.9);
    IGrPlotMode(PlotNormal);
    int bitmap = 0;
    WBitmapCreate(bitmap, 120, 90);
    IGrSelect(SelectBitmap, bitmap);
    IPgArea(0.15, 0.15, 0.85, 0.85);
    IPgUnits(0.0, 0.0, 10.0, 10.0);
    const float x[3] = {1, 5, 9}, y[3] = {2, 8, 3}, e[3] = {1, 1, 1};
    IGrColourRGB(255, 0, 0);
    IPgXYPairs(x, y, StyleMarker);
    IPgErrorBars(x, y, e);
    IGrColourRGB(0, 0, 0);
    IPgAxes(0.0);
    IPgXTitle("x", JustifyRight);
    IPgYTitle("y", JustifyCentre);
    IPgTitle("title", JustifyRight);
    WindowSelect(draw);
    IGrSelect(SelectWindow, draw);
    WBitmapPut(bitmap);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);

    // What the screen shows of the drawing window is the model's picture.
    WindowSavePNG(draw, "draw.png");
    Raster shown;
    ASSERT_TRUE(read_png("draw.png", shown));
    EXPECT_EQ(shown.width, 120);
    EXPECT_EQ(shown.height, 90);
    EXPECT_EQ(shown.pixels, model().windows.at(draw).surface.raster.pixels);
    WindowSavePNG(root_window, "main.png");
    ASSERT_TRUE(read_png("main.png", shown));
    EXPECT_EQ(shown.width, 400);
    EXPECT_EQ(shown.height, 300);

    // A dialog with every kind of field, shown modeless and driven by the script.
    Dialog_Template d;
    d.id = 7;
    d.caption = "Fields";
    auto add = [&](int id, Field_Kind k, std::vector<std::string> options = {}) {
        Field_Template t;
        t.id = id;
        t.kind = k;
        t.label = "f" + std::to_string(id);
        t.x = 80;
        t.y = 10 + 26 * (id - 1);
        t.options = std::move(options);
        t.rows = 2;
        d.fields.push_back(t);
    };
    add(1, Field_Kind::Text);
    add(2, Field_Kind::Integer);
    add(3, Field_Kind::Real);
    add(4, Field_Kind::CheckBox);
    add(5, Field_Kind::Radio);
    add(6, Field_Kind::DropDown, {"a", "b"});
    add(7, Field_Kind::Grid, {"c1", "c2"});
    add(8, Field_Kind::Tab, {"One", "Two"});
    add(9, Field_Kind::PushButton);
    add(10, Field_Kind::Label);
    add(11, Field_Kind::Group);
    WDialogDefine(d);
    WDialogLoad(7);
    WDialogPutString(1, "start");
    WDialogPutInteger(2, 3);
    WDialogPutReal(3, 0.5);
    WDialogPutCheckBox(4, true);
    WDialogPutRadioButton(5);
    WDialogPutOption(6, 2);
    WDialogPutCell(7, 1, 2, "v");
    WDialogPutOption(8, 2);
    WDialogFieldState(9, true);
    WDialogShow(Modeless);
    const std::string here = std::filesystem::current_path().string();
    set_event_script("field 1 typed\nbutton 9\nfile " + here + "/draw.png\nfile cancel\n");
    int type = 0;
    Win_Message m;
    WMessage(type, m);
    EXPECT_EQ(type, FieldChanged);
    WMessage(type, m);
    EXPECT_EQ(type, PushButton);
    EXPECT_EQ(m.value1, 9);
    std::string s;
    WDialogGetString(1, s);
    EXPECT_EQ(s, "typed");
    WDialogHide();
    WDialogUnload();

    WMessageBox(YesNo, QuestionIcon, 1, "Go on?", "Question");
    EXPECT_EQ(WInfoDialog(ExitButtonCommon), CommonNo);
    WMessageBox(OKOnly, InformationIcon, 1, "Done", "Info");
    EXPECT_EQ(WInfoDialog(ExitButtonCommon), CommonOK);
    std::string name = here;
    WSelectFile("Pictures|*.png|", LoadDialog | MustExist, name, "Picture");
    EXPECT_EQ(WInfoDialog(ExitButtonCommon), CommonOK);
    EXPECT_EQ(name, here + "/draw.png");
    std::string dir = here;
    WSelectDir(0, dir, "Folder");
    EXPECT_EQ(WInfoDialog(ExitButtonCommon), CommonCancel);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);

    WindowCloseChild(log);
    WindowClose();
    // The script is done and no window is left: the loop ends with a close request.
    WMessage(type, m);
    EXPECT_EQ(type, CloseRequest);
}

#ifdef ODX_GUI_FLTK

// A 3x4 grid of reflections, one cell edited, the edited cell read back; the journal.
std::vector<std::string> grid_session(const std::function<void()>& edit) {
    reset_model();
    Dialog_Template d;
    d.id = 21;
    d.caption = "Reflections";
    d.width = 380;
    d.height = 170;
    Field_Template g;
    g.id = 7;
    g.kind = Field_Kind::Grid;
    g.x = 10;
    g.y = 10;
    g.width = 360;
    g.height = 110;
    g.options = {"h", "k", "l", "F2"};
    g.rows = 3;
    Field_Template ok;
    ok.id = 1;
    ok.kind = Field_Kind::PushButton;
    ok.label = "OK";
    ok.x = 10;
    ok.y = 130;
    ok.width = 60;
    ok.height = 26;
    d.fields = {g, ok};
    WDialogDefine(d);
    WDialogLoad(21);
    const char* cells[3][4] = {{"1", "0", "0", "12.5"}, {"0", "2", "0", ""}, {"1", "1", "1", "3.75"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) WDialogPutCell(7, r + 1, c + 1, cells[r][c]);
    WDialogShow(Modeless);
    edit();
    int type = 0;
    Win_Message m;
    WMessage(type, m);
    EXPECT_EQ(type, FieldChanged);
    EXPECT_EQ(m.win, 21);
    EXPECT_EQ(m.value1, 7);
    std::string text;
    WDialogGetCell(7, 2, 4, text);
    EXPECT_EQ(text, "8.5");
    WDialogGetCell(7, 2, 3, text);
    EXPECT_EQ(text, "0");
    WDialogHide();
    WDialogUnload();
    std::vector<std::string> lines;
    for (const Journal_Entry& e : journal()) lines.push_back(e.line());
    return lines;
}

Fl_Window* window_titled(const char* title) {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
        if (w->label() && std::string(w->label()) == title) return w;
    return nullptr;
}

Fl_Table* table_of(Fl_Window* w) {
    for (int i = 0; i < w->children(); ++i)
        if (Fl_Table* t = dynamic_cast<Fl_Table*>(w->child(i))) return t;
    return nullptr;
}

// Fl_Table keeps its cell geometry protected; a pointer to the member reaches it legally.
struct Cell_Geometry : Fl_Table {
    static auto finder() { return &Cell_Geometry::find_cell; }
};

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

Box cell_box(Fl_Table* t, Fl_Table::TableContext context, int row, int column) {
    Box b;
    (t->*Cell_Geometry::finder())(context, row, column, b.x, b.y, b.w, b.h);
    return b;
}

// Pixels of the inside of a box (2 pixels in from its edges) of the window as shown.
std::vector<std::uint32_t> shown_pixels(Fl_Window* w, Box b) {
    Fl::flush();
    Fl::check();
    w->make_current();
    const int x = b.x + 2, y = b.y + 2, cw = b.w - 4, ch = b.h - 4;
    unsigned char* rgb = fl_read_image(nullptr, x, y, cw, ch);
    std::vector<std::uint32_t> out;
    if (!rgb) return out;
    for (int i = 0; i < cw * ch; ++i)
        out.push_back(static_cast<std::uint32_t>(rgb[3 * i]) << 16 | static_cast<std::uint32_t>(rgb[3 * i + 1]) << 8 |
                      rgb[3 * i + 2]);
    delete[] rgb;
    return out;
}

// The pixels of a box read by shown_pixels that differ from those expected, as "(x,y)
// shown in place of expected" in the window's coordinates, the first few of them.
std::string differing_pixels(const std::vector<std::uint32_t>& shown, const std::vector<std::uint32_t>& expected, Box b) {
    if (shown.size() != expected.size())
        return std::to_string(shown.size()) + " pixels read in place of " + std::to_string(expected.size());
    const int w = b.w - 4;
    std::ostringstream out;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == expected[i]) continue;
        if (++differing <= 8) {
            char colours[40];
            std::snprintf(colours, sizeof colours, " %06X in place of %06X", shown[i], expected[i]);
            out << "\n  (" << b.x + 2 + static_cast<int>(i) % w << "," << b.y + 2 + static_cast<int>(i) / w << ")" << colours;
        }
    }
    return std::to_string(differing) + " of " + std::to_string(shown.size()) + " pixels differ" + out.str();
}

// A folder of the test's own, made afresh in the temporary folder for this run of it (no
// other test or run has its name) and removed at its end.
struct Own_Folder {
    std::filesystem::path path;
    Own_Folder() {
        std::string name = (std::filesystem::temp_directory_path() / "kit_session_XXXXXX").string();
        if (::mkdtemp(name.data())) path = name;
    }
    ~Own_Folder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    Own_Folder(const Own_Folder&) = delete;
    Own_Folder& operator=(const Own_Folder&) = delete;
};

int dark_pixels(const std::vector<std::uint32_t>& p) {
    int n = 0;
    for (std::uint32_t c : p) n += ((c >> 16) & 0xff) + ((c >> 8) & 0xff) + (c & 0xff) < 3 * 96;
    return n;
}

void click(Fl_Window* w, Box b) {
    Fl::e_x = b.x + b.w / 2;
    Fl::e_y = b.y + b.h / 2;
    Fl::e_x_root = w->x() + Fl::e_x;
    Fl::e_y_root = w->y() + Fl::e_y;
    Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
    Fl::e_state = FL_BUTTON1;
    Fl::e_clicks = 0;
    Fl::e_is_click = 1;
    Fl::handle(FL_PUSH, w);
    Fl::e_state = 0;
    Fl::handle(FL_RELEASE, w);
}

void type_key(Fl_Window* w, int key, const char* text) {
    static char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%s", text);
    Fl::e_keysym = key;
    Fl::e_text = buffer;
    Fl::e_length = static_cast<int>(std::string(text).size());
    Fl::e_state = 0;
    Fl::handle(FL_KEYBOARD, w);
}

TEST(FltkSession, GridShowsItsCellsAndEditsReachTheModel) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    bool looked = false;
    const std::vector<std::string> shown = grid_session([&] {
        Fl_Window* w = window_titled("Reflections");
        ASSERT_NE(w, nullptr);
        w->wait_for_expose();
        Fl_Table* t = table_of(w);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->rows(), 3);
        EXPECT_EQ(t->cols(), 4);
        // Headers and values are drawn; an empty cell is blank.
        const Box header = cell_box(t, Fl_Table::CONTEXT_COL_HEADER, 0, 3);
        const Box filled = cell_box(t, Fl_Table::CONTEXT_CELL, 0, 3);
        const Box empty = cell_box(t, Fl_Table::CONTEXT_CELL, 1, 3);
        ASSERT_GT(empty.w, 8);
        ASSERT_GT(empty.h, 8);
        const std::vector<std::uint32_t> before = shown_pixels(w, empty);
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(dark_pixels(before), 0);
        EXPECT_EQ(std::count(before.begin(), before.end(), before.front()), static_cast<long>(before.size()));
        EXPECT_GT(dark_pixels(shown_pixels(w, filled)), 0);
        EXPECT_GT(dark_pixels(shown_pixels(w, header)), 0);
        // A click opens an input over the cell; typed text and Enter write it back.
        click(w, empty);
        Fl_Input* in = dynamic_cast<Fl_Input*>(Fl::focus());
        ASSERT_NE(in, nullptr);
        EXPECT_TRUE(in->visible());
        type_key(w, '8', "8");
        type_key(w, '.', ".");
        type_key(w, '5', "5");
        EXPECT_TRUE(model().queue.empty());  // nothing is written before the edit ends
        type_key(w, FL_Enter, "\r");
        EXPECT_FALSE(in->visible());
        EXPECT_GT(dark_pixels(shown_pixels(w, empty)), 0);
        // A click that leaves a cell unchanged sends nothing.
        click(w, cell_box(t, Fl_Table::CONTEXT_CELL, 1, 2));
        type_key(w, FL_Escape, "\033");
        EXPECT_EQ(model().queue.size(), 1u);
        EXPECT_NE(window_titled("Reflections"), nullptr);  // Escape ended the edit, not the dialog
        looked = true;
    });
    EXPECT_TRUE(looked);
    ASSERT_TRUE(select_backend("headless"));
    const std::vector<std::string> headless = grid_session([] { set_event_script("field 7 2 4 8.5\n"); });
    ASSERT_TRUE(select_backend("fltk"));
    EXPECT_EQ(shown, headless);
    EXPECT_GT(shown.size(), 15u);
}

TEST(FltkSession, GridEditEndsWhenTheFocusLeaves) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    Dialog_Template d;
    d.id = 22;
    d.caption = "Cell and OK";
    Field_Template g;
    g.id = 3;
    g.kind = Field_Kind::Grid;
    g.x = 10;
    g.y = 10;
    g.width = 200;
    g.height = 80;
    g.options = {"x", "y"};
    g.rows = 2;
    Field_Template ok;
    ok.id = 1;
    ok.kind = Field_Kind::PushButton;
    ok.label = "OK";
    ok.x = 10;
    ok.y = 100;
    ok.width = 60;
    ok.height = 26;
    d.fields = {g, ok};
    WDialogDefine(d);
    WDialogLoad(22);
    WDialogPutCell(3, 1, 2, "0.25");
    WDialogShow(Modeless);
    Fl_Window* w = window_titled("Cell and OK");
    ASSERT_NE(w, nullptr);
    w->wait_for_expose();
    Fl_Table* t = table_of(w);
    ASSERT_NE(t, nullptr);
    // A cell put while the dialog is shown is drawn.
    const Box cell = cell_box(t, Fl_Table::CONTEXT_CELL, 1, 0);
    EXPECT_EQ(dark_pixels(shown_pixels(w, cell)), 0);
    WDialogPutCell(3, 2, 1, "7");
    EXPECT_GT(dark_pixels(shown_pixels(w, cell)), 0);
    // Typed into a cell, then OK pressed without Enter: the cell is written first.
    click(w, cell_box(t, Fl_Table::CONTEXT_CELL, 0, 1));
    type_key(w, '9', "9");
    click(w, Box{ok.x, ok.y, ok.width, ok.height});
    int type = 0;
    Win_Message m;
    WMessage(type, m);
    EXPECT_EQ(type, FieldChanged);
    EXPECT_EQ(m.value1, 3);
    WMessage(type, m);
    EXPECT_EQ(type, PushButton);
    EXPECT_EQ(m.value1, 1);
    std::string text;
    WDialogGetCell(3, 1, 2, text);
    EXPECT_EQ(text, "9");
    WDialogUnload();
}

// Tab in a grid's cell takes the text and edits the next cell, along the row and on to the
// next row: "0 Tab 1 Tab 2 Enter" fills three cells, not one with "012".
TEST(FltkSession, TabInAGridCellMovesToTheNextCell) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    Dialog_Template d;
    d.id = 23;
    d.caption = "K vectors";
    Field_Template g;
    g.id = 3;
    g.kind = Field_Kind::Grid;
    g.x = 10;
    g.y = 10;
    g.width = 260;
    g.height = 90;
    g.options = {"kx", "ky"};
    g.rows = 2;
    d.fields = {g};
    WDialogDefine(d);
    WDialogLoad(23);
    WDialogShow(Modeless);
    Fl_Window* w = window_titled("K vectors");
    ASSERT_NE(w, nullptr);
    w->wait_for_expose();
    Fl_Table* t = table_of(w);
    ASSERT_NE(t, nullptr);
    click(w, cell_box(t, Fl_Table::CONTEXT_CELL, 0, 0));
    type_key(w, '0', "0");
    type_key(w, FL_Tab, "\t");
    type_key(w, '1', "1");
    type_key(w, FL_Tab, "\t");
    type_key(w, '2', "2");
    type_key(w, FL_Enter, "\r");
    std::string a, b, c;
    WDialogGetCell(3, 1, 1, a);
    WDialogGetCell(3, 1, 2, b);
    WDialogGetCell(3, 2, 1, c);
    EXPECT_EQ(a, "0");
    EXPECT_EQ(b, "1");
    EXPECT_EQ(c, "2");
    // One change of the field per cell.
    int changes = 0;
    for (const auto& q : model().queue) changes += q.type == FieldChanged;
    EXPECT_EQ(changes, 3);
    WDialogUnload();
}

// Labels laid out for the kit's font and drawn wider by FLTK's: each is drawn whole, running
// on into the gap before its field (so at a larger size than its laid-out width holds) but
// never over the field or the next label of its row.
TEST(FltkSession, LabelsWiderInFltksFontAreDrawnWholeBesideTheirFields) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    const Resource_Set set = parse_resources("dialog 24 \"Labels\"\n  group \"Cell\"\n    label \"a\"\n"
                                             "    real 1 format \"(F10.4)\"\n    label \"gamma\"\n"
                                             "    real 2 format \"(F10.4)\"\n  end\n"
                                             "  row\n    label \"mmmm\"\n    label \"WWWWWW\"\n  end\nend\n");
    ASSERT_TRUE(set.faults.empty()) << set.faults.front();
    ASSERT_EQ(set.dialogs.size(), 1u);
    WDialogDefine(set.dialogs[0]);
    WDialogLoad(24);
    WDialogShow(Modeless);
    Fl_Window* w = window_titled("Labels");
    ASSERT_NE(w, nullptr);
    w->wait_for_expose();
    std::map<std::string, Fl_Widget*> labels;
    int field_x = 1 << 30;
    for (int i = 0; i < w->children(); ++i) {
        Fl_Widget* c = w->child(i);
        if (dynamic_cast<Fl_Input*>(c)) field_x = std::min(field_x, c->x());
        else if (c->label()) labels[c->label()] = c;
    }
    ASSERT_EQ(labels.count("gamma"), 1u);
    const Field_Template* gamma = nullptr;
    for (const Field_Template& f : set.dialogs[0].fields)
        if (f.label == "gamma") gamma = &f;
    ASSERT_NE(gamma, nullptr);
    // The largest size at which "gamma" fits the kit's width: smaller than the normal size.
    int fitting = FL_NORMAL_SIZE;
    for (; fitting > 6; --fitting) {
        fl_font(FL_HELVETICA, fitting);
        if (fl_width("gamma") <= gamma->width - 2) break;
    }
    ASSERT_LT(fitting, FL_NORMAL_SIZE);
    EXPECT_GT(labels["gamma"]->labelsize(), fitting);
    for (const char* name : {"a", "gamma", "mmmm", "WWWWWW"}) {
        Fl_Widget* l = labels[name];
        ASSERT_NE(l, nullptr) << name;
        int lw = 0, lh = 0;
        l->measure_label(lw, lh);
        EXPECT_LE(lw, l->w()) << name;
    }
    EXPECT_EQ(labels["a"]->labelsize(), FL_NORMAL_SIZE);
    EXPECT_LE(labels["gamma"]->x() + labels["gamma"]->w(), field_x);
    EXPECT_LE(labels["mmmm"]->x() + labels["mmmm"]->w(), labels["WWWWWW"]->x());
    WDialogUnload();
}

// A trackbar's end texts are shown in the row below its slider, one under each end and
// nothing between them; a trackbar without them shows no such row, and both still move.
TEST(FltkSession, ATrackbarShowsItsEndTextsBelowItsTwoEnds) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    const Resource_Set set = parse_resources("dialog 25 \"Quality\"\n  label \"Graphic quality\"\n"
                                             "  trackbar 3 range 0 60 ends \"Min.\" \"Max.\"\n"
                                             "  label \"Shininess\"\n  trackbar 4 range 0 128\nend\n");
    ASSERT_TRUE(set.faults.empty()) << set.faults.front();
    WDialogDefine(set.dialogs[0]);
    WDialogLoad(25);
    WDialogPutTrackbar(3, 20);
    WDialogShow(Modeless);
    Fl_Window* w = window_titled("Quality");
    ASSERT_NE(w, nullptr);
    w->wait_for_expose();
    std::vector<Fl_Slider*> sliders;
    for (int i = 0; i < w->children(); ++i)
        if (Fl_Slider* s = dynamic_cast<Fl_Slider*>(w->child(i))) sliders.push_back(s);
    ASSERT_EQ(sliders.size(), 2u);
    std::sort(sliders.begin(), sliders.end(), [](Fl_Slider* a, Fl_Slider* b) { return a->y() < b->y(); });
    Fl_Slider* ends = sliders[0];
    Fl_Slider* plain = sliders[1];
    EXPECT_EQ(ends->value(), 20);
    EXPECT_EQ(ends->h(), plain->h() + end_text_row);
    const int row_y = ends->y() + ends->h() - end_text_row, quarter = ends->w() / 4;
    EXPECT_GT(dark_pixels(shown_pixels(w, {ends->x(), row_y - 2, quarter, end_text_row + 4})), 0);
    EXPECT_GT(dark_pixels(shown_pixels(w, {ends->x() + ends->w() - quarter, row_y - 2, quarter, end_text_row + 4})), 0);
    EXPECT_EQ(dark_pixels(shown_pixels(w, {ends->x() + quarter + 4, row_y - 2, ends->w() - 2 * quarter - 8, end_text_row + 4})), 0);
    // Below the plain trackbar, down to the dialog's edge, nothing is drawn.
    const int below = plain->y() + plain->h();
    if (w->h() - below > 6) {
        EXPECT_EQ(dark_pixels(shown_pixels(w, {plain->x(), below - 2, plain->w(), std::min(end_text_row, w->h() - below) + 2})), 0);
    }
    // A click on the slider's right end moves it there, and the program reads it.
    click(w, {ends->x() + ends->w() - 14, ends->y() + 4, 8, 8});
    EXPECT_GT(ends->value(), 50);
    int position = -1;
    WDialogGetTrackbar(3, position);
    EXPECT_GT(position, 50);
    WDialogUnload();
}

// A child window that becomes an editor of its own (no place asked) leaves nothing of its
// first picture in the main window: the main window's face shows there again.
TEST(FltkSession, AnEditorOfItsOwnLeavesNoPictureInTheMainWindow) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    MainWindowOptions o;
    o.title = "Editor ground";
    o.width = 400;
    o.height = 300;
    WindowOpen(o);
    Fl_Window* w = window_titled("Editor ground");
    ASSERT_NE(w, nullptr);
    w->wait_for_expose();
    // The strip of the child's picture left of the place of the editor's window (cascaded 20
    // pixels in from there): above that place a window manager puts the editor's title bar.
    const Box ground{0, model().main.client_top(), 20, 200};
    const std::vector<std::uint32_t> before = shown_pixels(w, ground);
    ASSERT_FALSE(before.empty());
    int child = 0;
    ChildWindowOptions c;
    c.title = "Edited";
    c.width = 300;
    c.height = 200;
    WindowOpenChild(child, c);
    // The child's picture is drawn in the main window before the editor takes its place.
    EXPECT_NE(shown_pixels(w, ground), before);
    const Own_Folder folder;
    ASSERT_FALSE(folder.path.empty()) << "no folder of the test's own";
    const std::string file = (folder.path / "ground.txt").string();
    std::ofstream(file) << "one line\n";
    WEditFile(file);
    // Under a window manager the editor's own window is framed and placed before it is
    // mapped: once it is shown, what it left of the main window has been reported to it.
    Fl_Window* editor = window_titled("Edited");
    ASSERT_NE(editor, nullptr) << "the editor has no window of its own";
    editor->wait_for_expose();
    XSync(fl_display, False);
    Fl::check();
    const std::vector<std::uint32_t> after = shown_pixels(w, ground);
    EXPECT_EQ(after, before) << differing_pixels(after, before, ground) << "\n  the main window at (" << w->x() << ","
                             << w->y() << "), the editor's at (" << editor->x() << "," << editor->y() << ")";
    WindowCloseChild(child);
    WindowClose();
}

// An editable editor of its own (a toolbar's editor) leaves the main window at its size,
// though the child it was made from was larger, and shows a Save that writes the text.
TEST(FltkSession, AnEditableEditorOfItsOwnKeepsTheMainWindowsSizeAndShowsASave) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    MainWindowOptions o;
    o.title = "Thin toolbar";
    o.width = 600;
    o.height = 75;
    WindowOpen(o);
    Fl_Window* w = window_titled("Thin toolbar");
    ASSERT_NE(w, nullptr);
    w->wait_for_expose();
    const int width = w->w(), height = w->h();
    int child = 0;
    ChildWindowOptions c;
    c.title = "Suite Editor";
    c.width = 500;
    c.height = 400;
    WindowOpenChild(child, c);
    const Own_Folder folder;
    ASSERT_FALSE(folder.path.empty()) << "no folder of the test's own";
    const std::string file = (folder.path / "saved.txt").string();
    std::ofstream(file) << "first line\n";
    WEditFile(file, EditFileOptions{EditModify, {}, {}, {}, {}});
    Fl::check();
    EXPECT_EQ(w->w(), width);
    EXPECT_EQ(w->h(), height) << "the main window grew for the editor";
    Fl_Window* editor = window_titled("Suite Editor");
    ASSERT_NE(editor, nullptr);
    EXPECT_LE(editor->y() + editor->h(), Fl::h()) << "the editor's window reaches below the screen";
    Fl_Button* save = nullptr;
    for (int i = 0; i < editor->children(); ++i)
        if (auto* b = dynamic_cast<Fl_Button*>(editor->child(i)); b && b->label() && std::string(b->label()) == "Save") save = b;
    ASSERT_NE(save, nullptr) << "no Save in the editor";
    EXPECT_TRUE(save->visible());
    Window_State* state = find_window(child);
    ASSERT_NE(state, nullptr);
    state->text = "first line\nsecond line\n";
    save->do_callback();
    std::ifstream in(file);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, "first line\nsecond line\n");
    WindowCloseChild(child);
    EXPECT_EQ(w->h(), height);
    WindowClose();
}

// A dialog left to the window manager's placement that ends up partly below the screen's
// bottom edge is brought back on to the screen once it is mapped.
TEST(FltkSession, ADialogPlacedPartlyBelowTheScreenIsMovedOnToIt) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    Dialog_Template d;
    d.id = 24;
    d.caption = "Low dialog";
    d.width = 300;
    d.height = 200;
    Field_Template ok;
    ok.id = 1;
    ok.kind = Field_Kind::PushButton;
    ok.label = "OK";
    ok.x = 10;
    ok.y = 10;
    ok.width = 60;
    ok.height = 26;
    d.fields = {ok};
    WDialogDefine(d);
    WDialogLoad(24);
    WDialogShow(Modeless);
    Fl_Window* w = window_titled("Low dialog");
    ASSERT_NE(w, nullptr);
    w->wait_for_expose();
    // Where a manager with no room left may put it: its lower part below the screen.
    w->position(40, Fl::h() - w->h() / 3);
    for (int i = 0; i < 60 && w->y() + w->h() > Fl::h(); ++i) Fl::wait(0.02);
    EXPECT_LE(w->y() + w->h(), Fl::h()) << "the dialog stays partly below the screen";
    EXPECT_GE(w->y(), 0);
    WDialogUnload();
}

// Escape on the main window is no close request: the program does not end on a key.
TEST(FltkSession, EscapeOnTheMainWindowPostsNoCloseRequest) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    MainWindowOptions o;
    o.title = "Escape";
    o.width = 300;
    o.height = 200;
    WindowOpen(o);
    Fl::check();
    Fl_Window* w = window_titled("Escape");
    ASSERT_NE(w, nullptr);
    type_key(w, FL_Escape, "\033");
    Fl::check();
    for (const auto& m : model().queue) EXPECT_NE(m.type, CloseRequest);
    EXPECT_TRUE(w->shown());
    WindowClose();
}

// What FLTK's file chooser shows: its filter items and the files of its list.
struct Chooser_View {
    std::vector<std::string> filters, files;
};

void collect_chooser(Fl_Widget* w, Chooser_View& v) {
    if (auto* c = dynamic_cast<Fl_Choice*>(w)) {
        for (int i = 0; i + 1 < c->size(); ++i)
            if (c->text(i)) v.filters.push_back(c->text(i));
    } else if (auto* b = dynamic_cast<Fl_File_Browser*>(w)) {
        for (int i = 1; i <= b->size(); ++i)
            if (b->text(i)) v.files.push_back(b->text(i));
    }
    if (auto* g = w->as_group())
        for (int i = 0; i < g->children(); ++i) collect_chooser(g->child(i), v);
}

void look_at_chooser(void* data) {
    auto* v = static_cast<Chooser_View*>(data);
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
        if (w->label() && std::string(w->label()) == "Pick") collect_chooser(w, *v);
}

Chooser_View chooser_for(const std::string& filter, const std::string& dir) {
    Chooser_View v;
    set_event_script("file cancel\n");
    Fl::add_timeout(0.1, look_at_chooser, &v);
    std::string name = dir;
    WSelectFile(filter, LoadDialog, name, "Pick");
    Fl::remove_timeout(look_at_chooser, &v);
    return v;
}

bool has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

// The kit's filters "Description|*.a;*.b|" become one item of the chooser's filter menu
// each, under which the files of every pattern show.
TEST(FltkSession, FileDialogFiltersShowOneItemEachWithAllTheirPatterns) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    MainWindowOptions o;
    o.title = "Files";
    o.width = 300;
    o.height = 200;
    WindowOpen(o);
    const std::string dir = (std::filesystem::current_path() / "chooser").string();
    std::filesystem::create_directories(dir);
    for (const char* f : {"a.pcr", "b.new", "c.dat", "d.xrdml"}) std::ofstream(dir + "/" + f) << "x\n";

    const Chooser_View control = chooser_for("PCR files|*.pcr;*.new|", dir + "/");
    ASSERT_FALSE(control.filters.empty());
    EXPECT_EQ(control.filters[0], "PCR files ({*.pcr,*.new})");
    EXPECT_TRUE(has(control.files, "a.pcr"));
    EXPECT_TRUE(has(control.files, "b.new"));
    EXPECT_FALSE(has(control.files, "c.dat"));

    const Chooser_View data =
        chooser_for("Data files|*.dat; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|", dir + "/");
    ASSERT_FALSE(data.filters.empty());
    EXPECT_EQ(data.filters[0], "Data files ({*.dat,*.xys,*.uxd,*.int,*.acq,*.udf,*.csv,*.xrdml})");
    int data_items = 0;
    for (const std::string& f : data.filters) data_items += f.rfind("Data files", 0) == 0 || f.rfind("*.", 0) == 0;
    EXPECT_EQ(data_items, 1);
    EXPECT_TRUE(has(data.files, "c.dat"));
    EXPECT_TRUE(has(data.files, "d.xrdml"));
    EXPECT_FALSE(has(data.files, "a.pcr"));

    // Descriptions that hold parentheses of their own (as the programs write them) still
    // list the files of their patterns.
    for (const char* f : {"e.prf", "f.kpf", "g.kvs", "h.cfl", "012345", "012346.Z", "templog"}) std::ofstream(dir + "/" + f) << "x\n";
    const struct {
        const char* filter;
        std::vector<std::string> listed, left_out;
    } cases[] = {
        {"Input PRF File (*.prf)|*.prf;*.kpf|", {"e.prf", "f.kpf"}, {"a.pcr", "g.kvs"}},
        {"Kaleidon Input File (*.kvs or *.cfl))|*.kvs;*.cfl|All files (*.*)|*.*|", {"g.kvs", "h.cfl"}, {"e.prf"}},
        // "*.*" is every file, those without an extension too (numors, a temperature log).
        {"Numor Data File |*.*;*.Z|", {"012345", "012346.Z", "a.pcr"}, {}},
        {"Input temp File |*.*|", {"templog", "c.dat"}, {}},
    };
    for (const auto& c : cases) {
        const Chooser_View v = chooser_for(c.filter, dir + "/");
        ASSERT_FALSE(v.filters.empty()) << c.filter;
        EXPECT_EQ(v.filters[0].find('('), v.filters[0].rfind('(')) << v.filters[0];
        for (const std::string& f : c.listed) EXPECT_TRUE(has(v.files, f)) << c.filter << ": " << f;
        for (const std::string& f : c.left_out) EXPECT_FALSE(has(v.files, f)) << c.filter << ": " << f;
    }
    WindowClose();
}

// A client dialog larger than the window makes the window grow; the menu bar and the
// toolbar keep their heights and places (they were stretched with the window, and the
// toolbar ran into the dialog).
TEST(FltkSession, AClientDialogThatGrowsTheWindowLeavesItsBarsAsTheyWere) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    std::vector<std::string> faults;
    ASSERT_TRUE(load_resources(resources::kit_gallery(), &faults));
    MainWindowOptions o;
    o.title = "Growing";
    o.width = 200;
    o.height = 120;
    o.menu = 30001;
    o.toolbar = 30101;
    WindowOpen(o);
    Fl_Window* w = window_titled("Growing");
    ASSERT_NE(w, nullptr);
    auto bars = [w] {
        std::vector<std::array<int, 4>> b;
        for (int i = 0; i < w->children(); ++i) {
            Fl_Widget* c = w->child(i);
            if (dynamic_cast<Fl_Menu_Bar*>(c) || c->as_group()) b.push_back({c->x(), c->y(), c->w(), c->h()});
        }
        return b;
    };
    const std::vector<std::array<int, 4>> before = bars();
    ASSERT_EQ(before.size(), 2u);
    WDialogLoad(106);
    WindowClientDialog(106);
    ASSERT_GT(w->h(), 120);
    const std::vector<std::array<int, 4>> after = bars();
    ASSERT_GE(after.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(after[k][1], before[k][1]) << "bar " << k;
        EXPECT_EQ(after[k][3], before[k][3]) << "bar " << k;
        EXPECT_EQ(after[k][2], w->w()) << "bar " << k;
    }
    WDialogUnload();
    WindowClose();
}

// A menu item that shows a path (a recent file) keeps its slashes and backslashes: they
// are neither menu levels nor replaced by other characters.
TEST(FltkSession, AMenuItemShowsTheSlashesOfItsText) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    std::vector<std::string> faults;
    ASSERT_TRUE(load_resources("menu 30001\n  popup \"&File\"\n    item 41000 \"1. <Empty>\"\n    item 41001 \"Exit\"\n  end\nend\n",
                               &faults))
        << (faults.empty() ? "" : faults.front());
    MainWindowOptions o;
    o.title = "Recent";
    o.width = 300;
    o.height = 200;
    o.menu = 30001;
    WindowOpen(o);
    WMenuSetString(41000, "1. /home/user/data/run 7/garnet.xys");
    WMenuSetString(41001, "2. C:\\data\\FAP.XRA");
    Fl::check();
    Fl_Window* w = window_titled("Recent");
    ASSERT_NE(w, nullptr);
    Fl_Menu_Bar* bar = nullptr;
    for (int i = 0; i < w->children() && !bar; ++i) bar = dynamic_cast<Fl_Menu_Bar*>(w->child(i));
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> labels;
    int submenus = 0;
    for (int i = 0; i < bar->size(); ++i) {
        const Fl_Menu_Item& it = bar->menu()[i];
        if (it.label()) labels.push_back(it.label());
        if (it.submenu()) ++submenus;
    }
    EXPECT_TRUE(has(labels, "1. /home/user/data/run 7/garnet.xys")) << labels.size();
    EXPECT_TRUE(has(labels, "2. C:\\data\\FAP.XRA"));
    EXPECT_EQ(submenus, 1) << "the File menu only";
    WindowClose();
}

// A client dialog taller and wider than the screen: the main window stays on the screen
// and the dialog's fields scroll inside it, so that the last one can be reached.
TEST(FltkSession, AClientDialogLargerThanTheScreenScrollsInsideAWindowThatFitsIt) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    Dialog_Template d;
    d.id = 120;
    d.caption = "Tall";
    d.width = Fl::w() + 300;
    d.height = Fl::h() + 600;
    Field_Template last;
    last.id = 7;
    last.kind = Field_Kind::PushButton;
    last.label = "Last";
    last.x = d.width - 100;
    last.y = d.height - 40;
    last.width = 80;
    last.height = 24;
    d.fields = {last};
    WDialogDefine(d);
    MainWindowOptions o;
    o.title = "Roomy";
    o.width = 300;
    o.height = 200;
    o.status_parts = 1;
    WindowOpen(o);
    Fl_Window* w = window_titled("Roomy");
    ASSERT_NE(w, nullptr);
    WDialogLoad(120);
    WindowClientDialog(120);
    Fl::check();
    EXPECT_LE(w->w(), Fl::w());
    EXPECT_LE(w->h(), Fl::h());
    Fl_Scroll* scroll = nullptr;
    for (int i = 0; i < w->children() && !scroll; ++i) scroll = dynamic_cast<Fl_Scroll*>(w->child(i));
    ASSERT_NE(scroll, nullptr);
    EXPECT_LE(scroll->y() + scroll->h(), w->h() - status_bar_height);
    Fl_Widget* button = nullptr;
    for (int i = 0; i < scroll->children(); ++i)
        if (scroll->child(i)->label() && std::string(scroll->child(i)->label()) == "Last") button = scroll->child(i);
    ASSERT_NE(button, nullptr);
    EXPECT_GT(button->y() + button->h(), w->h());  // beyond the window until scrolled to
    // Scrolled as far as the dialog reaches: the button comes into view with it.
    scroll->scroll_to(d.width - scroll->w(), d.height - scroll->h());
    Fl::check();
    EXPECT_GE(button->x(), scroll->x());
    EXPECT_LE(button->x() + button->w(), scroll->x() + scroll->w());
    EXPECT_GE(button->y(), scroll->y());
    EXPECT_LE(button->y() + button->h(), scroll->y() + scroll->h());
    WDialogUnload();
    WindowClose();
}

// The user can resize the main window after the kit has sized it to a client dialog (FLTK
// fixes the size range of a window resized while it has no resizable part): the window
// manager is offered no maximum size, and a resize of the window reaches the program as a
// Resize that lays the client dialog out again.
TEST(FltkSession, TheMainWindowStaysResizableAfterTheKitSizedIt) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    std::vector<std::string> faults;
    ASSERT_TRUE(load_resources(resources::kit_gallery(), &faults));
    MainWindowOptions o;
    o.title = "Sized";
    o.width = 200;
    o.height = 120;
    o.menu = 30001;
    o.toolbar = 30101;
    WindowOpen(o);
    WDialogLoad(106);
    WindowClientDialog(106);
    Fl_Window* w = window_titled("Sized");
    ASSERT_NE(w, nullptr);
    Fl::check();
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_NE(XGetWMNormalHints(fl_display, fl_xid(w), &hints, &supplied), 0);
    EXPECT_FALSE((hints.flags & PMaxSize) && hints.max_width == hints.min_width && hints.max_height == hints.min_height)
        << "fixed at " << hints.max_width << " x " << hints.max_height;
    w->resize(w->x(), w->y(), w->w() + 60, w->h() + 40);
    int type = 0;
    Win_Message m;
    for (int i = 0; i < 50 && type != Resize; ++i) WMessagePeek(type, m), Fl::check();
    ASSERT_EQ(type, Resize);
    EXPECT_EQ(m.width, w->w());
    EXPECT_EQ(model().main.options.width, w->w());
    EXPECT_EQ(model().main.options.height, w->h());
    WDialogUnload();
    WindowClose();
}

// The windows, fields and messages of the gallery driven by one script: the journal.
std::vector<std::string> gallery_session() {
    reset_model();
    std::vector<std::string> faults;
    EXPECT_TRUE(load_resources(resources::kit_gallery(), &faults));
    EXPECT_TRUE(load_resources("toolbar 30102\n  button 50001 \"Zoom\" tip \"Zoom in\"\nend\n"));
    MainWindowOptions o;
    o.title = "Gallery";
    o.menu = 30001;
    o.toolbar = 30101;
    o.more_toolbars = {30102};
    o.status_parts = 3;
    WindowOpen(o);
    WindowStatusBarWidths({120, -1, 90});
    WindowStatusBarString(1, "Ready");
    WDialogLoad(106);
    WindowClientDialog(106);
    WDialogSelect(202);
    WDialogPutString(2201, "/data");
    WDialogSelect(106);
    WToolbarSwap(2, 30101);
    EXPECT_TRUE(set_event_script("tab 6001 202\nkey o ctrl\nkey enter\nkey x\nkey esc\nclose\n"));
    int type = 0;
    Win_Message m;
    for (int i = 0; i < 20 && type != CloseRequest; ++i) WMessage(type, m);
    WDialogSelect(106);
    int page = 0;
    WDialogGetTab(6001, page);
    WDialogUnload();
    WindowClose();
    std::vector<std::string> lines;
    for (const Journal_Entry& e : journal()) lines.push_back(e.line());
    return lines;
}

TEST(FltkSession, TheGalleryScriptGivesTheSameJournalOnBothBackends) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    const std::vector<std::string> shown = gallery_session();
    ASSERT_TRUE(select_backend("headless"));
    const std::vector<std::string> headless = gallery_session();
    ASSERT_TRUE(select_backend("fltk"));
    EXPECT_EQ(shown, headless);
    std::string all;
    for (const std::string& l : headless) all += l + "\n";
    EXPECT_NE(all.find("WMessage type=12 win=106 value1=6001 value2=202"), std::string::npos) << all;
    EXPECT_NE(all.find("WMessage type=2 win=0 value1=40001"), std::string::npos) << all;
    EXPECT_NE(all.find("WMessage type=3 win=106 value1=1"), std::string::npos) << all;
    EXPECT_NE(all.find("WMessage type=1 win=0 value1=120"), std::string::npos) << all;
    EXPECT_NE(all.find("WDialogGetTab field=6001 page=202"), std::string::npos) << all;
}

// Every kind of field is drawn: inside its box the screen shows more than one colour
// (an FLTK widget that is missing leaves the window's plain background there).
TEST(FltkSession, EveryKindOfFieldIsDrawn) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    std::vector<std::string> faults;
    ASSERT_TRUE(load_resources(resources::kit_gallery(), &faults));
    auto check = [](int dialog, const char* title, int dx, int dy) {
        Fl_Window* w = window_titled(title);
        ASSERT_NE(w, nullptr) << title;
        w->wait_for_expose();
        for (const Field_State& f : model().dialogs[dialog].fields) {
            if (f.t.kind == Field_Kind::Group && f.t.label.empty()) continue;
            const std::vector<std::uint32_t> p =
                shown_pixels(w, Box{f.t.x + dx - 2, f.t.y + dy - 2, f.t.width + 4, f.t.height + 4});
            ASSERT_FALSE(p.empty());
            const long same = std::count(p.begin(), p.end(), p.front());
            EXPECT_LT(same, static_cast<long>(p.size())) << title << ": field " << f.t.id << " \"" << f.t.label
                                                         << "\" of kind " << static_cast<int>(f.t.kind) << " is not drawn";
        }
    };
    WDialogLoad(105);
    WDialogPutString(5001, "two\r\nlines");
    WDialogPutInteger(5002, 7);
    WDialogPutTrackbar(5003, 40);
    WDialogPutProgressBar(5004, 5);
    WDialogPutColour(5006, 0x2060A0);
    WDialogPutReal(5007, 1.5406);
    WDialogTreeAdd(5011, 1, 0, "Phase 1");
    WDialogTreeAdd(5011, 2, 1, "Atoms");
    WDialogTreeExpand(5011, 1, true);
    WDialogShow(Modeless);
    check(105, "Field kinds", 0, 0);
    WDialogLoad(107);
    WGridLabelRow(7001, 1, "Scale");
    WGridPutCellCheckBox(7001, 1, 1, true);
    WGridPutCellOption(7001, 1, 5, 2);
    WDialogShow(Modeless);
    check(107, "Refinement codes", 0, 0);
    WDialogLoad(106);
    WDialogShow(Modeless);
    check(106, "Preferences", 0, 0);
    const Field_Template* tab = nullptr;
    for (const Field_State& f : model().dialogs[106].fields)
        if (f.t.id == 6001) tab = &f.t;
    ASSERT_NE(tab, nullptr);
    check(201, "Preferences", tab->x + 2, tab->y + 28);  // the page shown
}

// A dialog in the pane of a child window: its widgets drawn at the left, the drawing
// surface moved right of them and showing its picture.
TEST(FltkSession, APaneDialogIsDrawnBesideTheDrawing) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    std::vector<std::string> faults;
    ASSERT_TRUE(load_resources(resources::kit_gallery(), &faults));
    MainWindowOptions o;
    o.title = "Pane";
    o.width = 700;
    o.height = 420;
    WindowOpen(o);
    int h = 0;
    ChildWindowOptions c;
    c.x = 0;
    c.y = 0;
    c.width = 700;
    c.height = 400;
    WindowOpenChild(h, c);
    WDialogLoad(102);
    WDialogPutCell(2010, 1, 1, "Fe1");
    WindowPaneDialog(h, 102, 440);
    IGrSelect(SelectWindow, h);
    IGrColourRGB(255, 0, 0);
    IGrFillPattern(1);  // solid (X's headers here take the name FillSolid for a macro)
    IGrRectangle(0.0, 0.0, 1.0, 1.0);
    Fl_Window* w = window_titled("Pane");
    ASSERT_NE(w, nullptr);
    w->wait_for_expose();
    for (const Field_State& f : model().dialogs[102].fields) {
        const std::vector<std::uint32_t> p = shown_pixels(w, Box{f.t.x - 2, f.t.y - 2, f.t.width + 4, f.t.height + 4});
        ASSERT_FALSE(p.empty());
        EXPECT_LT(std::count(p.begin(), p.end(), p.front()), static_cast<long>(p.size())) << "field " << f.t.id;
    }
    const std::vector<std::uint32_t> drawing = shown_pixels(w, Box{460, 20, 200, 300});
    ASSERT_FALSE(drawing.empty());
    EXPECT_EQ(std::count(drawing.begin(), drawing.end(), 0xFF0000u), static_cast<long>(drawing.size()));
    WDialogUnload();
    WindowClose();
}

// A toolbar given to an open child with a pane: its buttons in a strip over the drawing,
// which shrinks by the strip, and the pane's fields moved down with it.
TEST(FltkSession, AToolbarGivenLaterMovesThePaneAndTheDrawingDown) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    std::vector<std::string> faults;
    ASSERT_TRUE(load_resources(resources::kit_gallery(), &faults));
    ASSERT_TRUE(load_resources("toolbar 30103\n  button 50010 \"Rotate\"\n  button 50011 \"Turn\"\nend\n", &faults));
    MainWindowOptions o;
    o.title = "Later toolbar";
    o.width = 700;
    o.height = 420;
    WindowOpen(o);
    int h = 0;
    ChildWindowOptions c;
    c.x = 0;
    c.y = 0;
    c.width = 700;
    c.height = 400;
    WindowOpenChild(h, c);
    WDialogLoad(102);
    WindowPaneDialog(h, 102, 440);
    Fl_Window* win = window_titled("Later toolbar");
    ASSERT_NE(win, nullptr);
    win->wait_for_expose();
    const Field_State* first = nullptr;
    for (const Field_State& f : model().dialogs[102].fields)
        if (!first || f.t.y < first->t.y) first = &f;
    ASSERT_NE(first, nullptr);
    auto widget_at = [&](int x, int y) -> Fl_Widget* {
        for (int i = win->children() - 1; i >= 0; --i) {
            Fl_Widget* w = win->child(i);
            if (w->visible() && w->x() == x && w->y() == y) return w;
        }
        return nullptr;
    };
    const int top = model().main.client_top();
    ASSERT_NE(widget_at(first->t.x, top + first->t.y), nullptr);
    ChildToolbarShow(h, 30103);
    Fl::check();
    const Window_State* w = find_window(h);
    EXPECT_EQ(w->y, toolbar_height);
    int buttons = 0;
    for (int i = 0; i < win->children(); ++i) {
        Fl_Button* b = dynamic_cast<Fl_Button*>(win->child(i));
        if (b && b->y() == top + 3 && b->x() >= 440 && b->h() == toolbar_height - 6) ++buttons;
    }
    EXPECT_EQ(buttons, 2);
    EXPECT_NE(widget_at(first->t.x, top + toolbar_height + first->t.y), nullptr) << "the pane moved down";
    IGrSelect(SelectWindow, h);
    IGrColourRGB(255, 0, 0);
    IGrFillPattern(1);
    IGrRectangle(0.0, 0.0, 1.0, 1.0);
    Fl::check();
    const std::vector<std::uint32_t> drawing = shown_pixels(win, Box{460, top + toolbar_height + 10, 200, 300});
    ASSERT_FALSE(drawing.empty());
    EXPECT_EQ(std::count(drawing.begin(), drawing.end(), 0xFF0000u), static_cast<long>(drawing.size()));
    const std::vector<std::uint32_t> strip = shown_pixels(win, Box{640, top + 1, 50, toolbar_height - 2});
    ASSERT_FALSE(strip.empty());
    EXPECT_EQ(std::count(strip.begin(), strip.end(), 0xFF0000u), 0) << "the strip is not drawing";
    WDialogUnload();
    WindowClose();
}

// A pane has its dialog's ground under its fields, a child's toolbar its own strip: the
// main window's plot under the child shows nowhere in them, neither when they come nor
// when the plot is drawn again.
TEST(FltkSession, APaneHidesTheMainWindowsPlotUnderIt) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    std::vector<std::string> faults;
    ASSERT_TRUE(load_resources(resources::kit_gallery(), &faults));
    MainWindowOptions o;
    o.title = "Pane ground";
    o.width = 700;
    o.height = 420;
    WindowOpen(o);
    WindowMainSurface();
    auto paint = [](int window, int r, int g, int b) {
        IGrSelect(SelectWindow, window);
        IGrColourRGB(r, g, b);
        IGrFillPattern(1);
        IGrRectangle(0.0, 0.0, 1.0, 1.0);
    };
    paint(root_window, 0, 255, 0);
    int h = 0;
    ChildWindowOptions c;
    c.x = 0;
    c.y = 0;
    c.width = 700;
    c.height = 400;
    c.toolbar = 30101;  // the strip of its toolbar hides the plot too
    WindowOpenChild(h, c);
    WDialogLoad(102);
    WindowPaneDialog(h, 102, 440);
    paint(h, 255, 0, 0);
    Fl_Window* w = window_titled("Pane ground");
    ASSERT_NE(w, nullptr);
    w->wait_for_expose();
    const Box pane{0, 0, 440, 400};
    auto plot_shown = [&](std::uint32_t plot) {
        const std::vector<std::uint32_t> p = shown_pixels(w, pane);
        EXPECT_FALSE(p.empty());
        return std::count(p.begin(), p.end(), plot);
    };
    EXPECT_EQ(plot_shown(0x00FF00u), 0);
    paint(root_window, 0, 0, 255);
    EXPECT_EQ(plot_shown(0x0000FFu), 0);
    const std::vector<std::uint32_t> drawing = shown_pixels(w, Box{460, 60, 200, 300});
    EXPECT_EQ(std::count(drawing.begin(), drawing.end(), 0xFF0000u), static_cast<long>(drawing.size()));
    WDialogUnload();
    WindowClose();
}

// Child windows live in the main window: one larger than it makes it grow (inside the
// screen) until the whole child shows; no Resize reaches the program for it.
TEST(FltkSession, AChildLargerThanTheMainWindowMakesItGrow) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    MainWindowOptions o;
    o.title = "Small main";
    o.width = 800;
    o.height = 500;
    o.status_parts = 2;
    WindowOpen(o);
    Fl_Window* w = window_titled("Small main");
    ASSERT_NE(w, nullptr);
    int h = 0;
    ChildWindowOptions c;
    c.x = 20;
    c.y = 10;
    c.width = 1000;
    c.height = 600;
    WindowOpenChild(h, c);
    Fl::check();
    EXPECT_GE(w->w(), 1020);
    EXPECT_GE(w->h(), 610 + status_bar_height);
    EXPECT_LE(w->x() + w->w(), Fl::w());
    EXPECT_LE(w->y() + w->h(), Fl::h());
    // The status bar is at the new bottom, below the child.
    for (int i = 0; i < w->children(); ++i) {
        Fl_Box* b = dynamic_cast<Fl_Box*>(w->child(i));
        if (b && b->box() == FL_THIN_DOWN_BOX) {
            EXPECT_EQ(b->y() + b->h(), w->h());
        }
    }
    // A child larger than the screen: the window fills what the screen has.
    int huge = 0;
    c.width = 4000;
    c.height = 3000;
    WindowOpenChild(huge, c);
    Fl::check();
    EXPECT_LE(w->w(), Fl::w());
    EXPECT_LE(w->h(), Fl::h());
    int type = 0;
    Win_Message m;
    ASSERT_TRUE(set_event_script("close\n"));
    WMessage(type, m);
    EXPECT_EQ(type, CloseRequest);  // no Resize came first
    WindowClose();
}

// The user's resize of the main window stretches its client area only: a child and the
// fields of its pane keep their places and sizes.
TEST(FltkSession, ResizingTheMainWindowKeepsChildrenAndPanesAsTheyWere) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    std::vector<std::string> faults;
    ASSERT_TRUE(load_resources(resources::kit_gallery(), &faults));
    MainWindowOptions o;
    o.title = "Resized";
    o.width = 700;
    o.height = 420;
    o.status_parts = 1;
    WindowOpen(o);
    WindowMainSurface();
    int h = 0;
    ChildWindowOptions c;
    c.x = 0;
    c.y = 0;
    c.width = 600;
    c.height = 380;
    WindowOpenChild(h, c);
    WDialogLoad(102);
    WindowPaneDialog(h, 102, 440);
    Fl_Window* w = window_titled("Resized");
    ASSERT_NE(w, nullptr);
    w->wait_for_expose();
    auto places = [w] {
        std::vector<std::array<int, 4>> p;
        for (int i = 0; i < w->children(); ++i) {
            Fl_Widget* c = w->child(i);
            if (c->w() < w->w()) p.push_back({c->x(), c->y(), c->w(), c->h()});  // not the bars or the surface
        }
        return p;
    };
    std::vector<std::array<int, 4>> before = places();
    before.pop_back();  // the status bar's part is narrower than the window too
    w->resize(w->x(), w->y(), 1100, 700);
    Fl::check();
    std::vector<std::array<int, 4>> after = places();
    ASSERT_GE(after.size(), before.size());
    after.resize(before.size());
    EXPECT_EQ(after, before);
    // A second resize, after FLTK noted the places again, keeps them too.
    w->resize(w->x(), w->y(), 900, 600);
    Fl::check();
    after = places();
    after.resize(before.size());
    EXPECT_EQ(after, before);
    WDialogUnload();
    WindowClose();
}

// The main window opens wide enough for its whole toolbar (as far as the screen allows).
TEST(FltkSession, TheMainWindowsFirstWidthHoldsItsToolbar) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    std::string res = "toolbar 30110\n";
    for (int k = 0; k < 8; ++k) res += "  button " + std::to_string(50100 + k) + " \"Button " + std::to_string(k) + "\"\n";
    res += "end\n";
    ASSERT_TRUE(load_resources(res));
    MainWindowOptions o;
    o.title = "Wide bar";
    o.width = 400;
    o.height = 300;
    o.toolbar = 30110;
    WindowOpen(o);
    Fl_Window* w = window_titled("Wide bar");
    ASSERT_NE(w, nullptr);
    int right = 0;
    for (int i = 0; i < w->children(); ++i)
        if (Fl_Group* g = w->child(i)->as_group())
            for (int k = 0; k < g->children(); ++k) right = std::max(right, g->child(k)->x() + g->child(k)->w());
    EXPECT_GT(right, 400);
    EXPECT_LE(right, w->w());
    EXPECT_LE(w->w(), Fl::w());
    // A wider toolbar swapped in later (Zentrel's, once a pattern is read) widens it too.
    std::string wider = "toolbar 30111\n";
    for (int k = 0; k < 14; ++k) wider += "  button " + std::to_string(50200 + k) + " \"Button " + std::to_string(k) + "\"\n";
    ASSERT_TRUE(load_resources(wider + "end\n"));
    const int first = w->w();
    WToolbarSwap(1, 30111);
    right = 0;
    for (int i = 0; i < w->children(); ++i)
        if (Fl_Group* g = w->child(i)->as_group())
            for (int k = 0; k < g->children(); ++k) right = std::max(right, g->child(k)->x() + g->child(k)->w());
    EXPECT_GT(right, first);
    EXPECT_LE(right, w->w());
    EXPECT_LE(w->w(), Fl::w());
    WindowClose();
}

// A child's own toolbar button sends its command with the child's handle; its status bar
// shows its own text.
TEST(FltkSession, AChildsOwnBarsAreShownAndSendItsCommands) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    ASSERT_TRUE(load_resources("menu 30002\n  item 41000 \"Plot\"\nend\ntoolbar 30103\n  button 50010 \"Rotate\"\nend\n"));
    MainWindowOptions o;
    o.title = "Bars";
    o.width = 500;
    o.height = 400;
    WindowOpen(o);
    int h = 0;
    ChildWindowOptions c;
    c.x = 0;
    c.y = 0;
    c.width = 400;
    c.height = 300;
    c.menu = 30002;
    c.toolbar = 30103;
    c.status_parts = 2;
    WindowOpenChild(h, c);
    WindowSelect(h);
    WindowStatusBarString(2, "Zoom 2x");
    Fl_Window* w = window_titled("Bars");
    ASSERT_NE(w, nullptr);
    w->wait_for_expose();
    const Window_State* ws = find_window(h);
    const int sy = ws->y + ws->height;
    EXPECT_GT(dark_pixels(shown_pixels(w, Box{200, sy, 200, status_bar_height})), 0);
    EXPECT_EQ(dark_pixels(shown_pixels(w, Box{0, sy, 200, status_bar_height})), 0);
    // The toolbar strip is below the child's menu bar.
    click(w, Box{4, menu_bar_height + 3, 60, toolbar_height - 6});
    int type = 0;
    Win_Message m;
    WMessage(type, m);
    EXPECT_EQ(type, MenuSelect);
    EXPECT_EQ(m.win, h);
    EXPECT_EQ(m.value1, 50010);
    WindowClose();
}


// A child opened in a main window that is already shown and drawn shows its toolbar at
// once, over the main window's drawing surface.
TEST(FltkSession, AChildOpenedInAShownWindowShowsItsToolbarAtOnce) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    ASSERT_TRUE(load_resources("toolbar 30104\n  button 50011 \"Folder\"\n  button 50012 \"Close\"\nend\n"));
    MainWindowOptions o;
    o.title = "Shown";
    o.width = 500;
    o.height = 400;
    WindowOpen(o);
    int surface = 0;
    ChildWindowOptions p;
    p.width = 500;
    p.height = 400;
    WindowOpenChild(surface, p);
    Fl_Window* w = window_titled("Shown");
    ASSERT_NE(w, nullptr);
    w->wait_for_expose();
    Fl::flush();
    for (int i = 0; i < 5; ++i) Fl::wait(0.02);
    int h = 0;
    ChildWindowOptions c;
    c.width = 300;
    c.height = 200;
    c.toolbar = 30104;
    WindowOpenChild(h, c);
    for (int i = 0; i < 5; ++i) Fl::wait(0.02);
    // The label of the first button, 4 pixels in from the child's left.
    EXPECT_GT(dark_pixels(shown_pixels(w, Box{4, 3, 64, toolbar_height - 6})), 0);
    EXPECT_GT(dark_pixels(shown_pixels(w, Box{72, 3, 56, toolbar_height - 6})), 0);
    WindowClose();
}

// Viewers open without FLTK's complaint about a modify callback it never had, each below
// and right of the last and all inside the screen; a folder chooser asks for a folder.
std::string chooser_alert;
void note_chooser_alert(void*) { chooser_alert = Fl_File_Chooser::existing_file_label; }

TEST(FltkSession, ViewersCascadeQuietlyAndAFolderChooserAsksForAFolder) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    MainWindowOptions o;
    o.title = "Viewers";
    o.width = 400;
    o.height = 300;
    WindowOpen(o);
    std::ofstream("viewed.txt") << "line 1\nline 2\n";
    std::fflush(stderr);
    const int saved = dup(2);
    const int err = open("viewer_stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(err, 0);
    dup2(err, 2);
    std::vector<int> viewers(24);
    for (std::size_t k = 0; k < viewers.size(); ++k)
        WindowOpenViewer(viewers[k], "Viewer " + std::to_string(k + 1), "viewed.txt");
    // Under a window manager a viewer's place is known once the manager has framed and
    // shown it: until then it may report the corner of its frame.
    for (std::size_t k = 0; k < viewers.size(); ++k)
        if (Fl_Window* v = window_titled(("Viewer " + std::to_string(k + 1)).c_str())) v->wait_for_expose();
    XSync(fl_display, False);
    Fl::check();
    std::fflush(stderr);
    dup2(saved, 2);
    close(err);
    close(saved);
    std::ifstream in("viewer_stderr.txt");
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(said.find("modify CB"), std::string::npos) << said;
    Fl_Window* first = window_titled("Viewer 1");
    Fl_Window* second = window_titled("Viewer 2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_GT(second->x(), first->x());
    EXPECT_GT(second->y(), first->y());
    for (std::size_t k = 0; k < viewers.size(); ++k) {
        Fl_Window* w = window_titled(("Viewer " + std::to_string(k + 1)).c_str());
        ASSERT_NE(w, nullptr) << k;
        EXPECT_GE(w->x(), 0) << k;
        EXPECT_GE(w->y(), 0) << k;
        EXPECT_LE(w->x() + w->w(), Fl::w()) << k;
        EXPECT_LE(w->y() + w->h(), Fl::h()) << k;
    }
    for (int v : viewers) WindowCloseChild(v);

    const std::string here = std::filesystem::current_path().string();
    ASSERT_TRUE(set_event_script("file " + here + "\n"));
    const std::string file_alert = Fl_File_Chooser::existing_file_label;
    chooser_alert.clear();
    Fl::add_timeout(0.05, note_chooser_alert);
    std::string dir = "/";
    WSelectDir(0, dir, "Folder");
    EXPECT_EQ(WInfoDialog(ExitButtonCommon), CommonOK);
    EXPECT_EQ(dir, here);
    EXPECT_EQ(chooser_alert, "Please choose an existing folder!");
    EXPECT_EQ(std::string(Fl_File_Chooser::existing_file_label), file_alert);
    WindowClose();
}

#endif

}  // namespace
}  // namespace gui
