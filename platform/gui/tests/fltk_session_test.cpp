// The FLTK backend under Xvfb: the test starts this executable again inside an Xvfb
// session, where FltkSession runs every kind of kit call on the FLTK backend.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gui/backend.h"
#include "gui/kit.h"
#include "gui/kit_model.h"

namespace gui {
namespace {

constexpr const char* session_variable = "KIT_FLTK_SESSION";

TEST(FltkBackend, PresentsEveryKindOfCallUnderXvfb) {
    if (!backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = std::string("env -u DISPLAY ") + session_variable +
                                "=1 GUI_BACKEND=fltk timeout 120 xvfb-run -a -n " + std::to_string(100 + getpid() % 800) +
                                " -s '-screen 0 1280x1024x24' '" + self +
                                "' --gtest_filter=FltkSession.* > session.txt 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in("session.txt");
    std::stringstream out;
    out << in.rdbuf();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out.str();
    EXPECT_NE(out.str().find("[  PASSED  ] 1 test"), std::string::npos) << out.str();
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

}  // namespace
}  // namespace gui
