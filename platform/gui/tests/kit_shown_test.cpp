// What the windows show a user: every dialog of every program's resources laid out and
// shown legibly (its texts visible, not drawn over another control, not cut off), on the
// kit's own layout and on FLTK; and the FLTK windows under real X input from xdotool
// (a drag on a picture field, Enter in a message box, a name typed into the file dialog).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "test_support/window_session.h"
#include "gui/core/backend.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_fields.h"
#include "gui/dialogs/kit_resources.h"
#include "gui/windows/kit_windows.h"

#ifdef ODX_GUI_FLTK
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_File_Browser.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Multiline_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Scroll.H>
#include <FL/Fl_Spinner.H>
#include <FL/Fl_Table.H>
#include <FL/Fl_Text_Display.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Tree.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#endif

namespace gui {
namespace {

namespace fs = std::filesystem;

constexpr const char* session_variable = "KIT_SHOWN_SESSION";

// The resource texts of each program, its files one after the other (as the program
// embeds them).
struct Program_Resources {
    std::string program, text;
};

std::vector<Program_Resources> program_resources() {
    std::vector<Program_Resources> out;
    const fs::path root = fs::path(ODX_SOURCE_DIR) / "programs";
    std::vector<fs::path> programs;
    for (const auto& e : fs::directory_iterator(root))
        if (e.is_directory()) programs.push_back(e.path());
    std::sort(programs.begin(), programs.end());
    for (const fs::path& p : programs) {
        std::vector<fs::path> files, images;
        for (const auto& e : fs::recursive_directory_iterator(p)) {
            const std::string rel = fs::relative(e.path(), p).string();
            if (!e.is_regular_file() || rel.find("tests") != std::string::npos) continue;
            if (e.path().extension() == ".res") files.push_back(e.path());
            if (e.path().extension() == ".png" && e.path().parent_path().filename() == "resources") images.push_back(e.path());
        }
        if (files.empty()) continue;
        std::sort(files.begin(), files.end());
        std::sort(images.begin(), images.end());
        Program_Resources r{p.filename().string(), ""};
        for (const fs::path& f : files) {
            std::ifstream in(f);
            std::stringstream s;
            s << in.rdbuf();
            r.text += "#file " + fs::relative(f, root).string() + "\n" + s.str() + "\n";
        }
        // The images of the resources, as the build embeds them after the texts.
        for (const fs::path& f : images) {
            std::ifstream in(f, std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            r.text += "#bitmap " + f.filename().string() + " " + std::to_string(s.str().size()) + "\n" + s.str() + "\n";
        }
        out.push_back(std::move(r));
    }
    return out;
}

// The dialogs that a tab of another dialog shows as a page.
std::set<int> page_dialogs() {
    std::set<int> pages;
    for (const auto& [id, d] : model().dialog_templates)
        for (const Field_Template& f : d.fields)
            for (int p : f.pages) pages.insert(p);
    return pages;
}

// ---- Resources: an initial text of a number field is its value ------------------------

TEST(ShownResources, TheInitialTextOfANumberFieldIsItsValueAndNoLabel) {
    reset_model();
    ASSERT_TRUE(load_resources(R"res(
dialog 501 "Limits"
  label "Relaxation of shifts <"
  real 5001 "0.10000" chars 8 format "(f5.2)"
  label "Cycles"
  integer 5002 "12"
  label "Steps"
  spinner 5003 "3" range 0 500 chars 6
  label "Wavelength:"
  real 5004 "Wavelength:" chars 8
  text 5005 "name"
end
)res"));
    WDialogLoad(501);
    const struct {
        int id;
        double real;
        int integer;
        const char* text;
    } cases[] = {{5001, 0.1, 0, "0.10000"}, {5002, 0.0, 12, ""}, {5003, 0.0, 3, ""}, {5004, 0.0, 0, ""}, {5005, 0.0, 0, "name"}};
    Dialog_State& d = model().dialogs[501];
    for (const auto& c : cases) {
        const Field_State* f = d.field(c.id);
        ASSERT_NE(f, nullptr) << c.id;
        EXPECT_EQ(f->t.label, "") << c.id;
        EXPECT_DOUBLE_EQ(f->real, c.real) << c.id;
        EXPECT_EQ(f->integer, c.integer) << c.id;
        EXPECT_EQ(f->text, c.text) << c.id;
    }
    double v = 0.0;
    WDialogGetReal(5001, v);
    EXPECT_DOUBLE_EQ(v, 0.1);
    int n = 0;
    WDialogGetInteger(5002, n);
    EXPECT_EQ(n, 12);
    EXPECT_EQ(real_field_text(*d.field(5001)), "0.10000");
    // The value is put over it like any other.
    WDialogPutReal(5001, 0.25);
    EXPECT_EQ(real_field_text(*d.field(5001)), "0.25");
    WDialogUnload();
}

// ---- Layout: a grid shows its rows and the scroll bars beside them ----------------------

TEST(ShownLayout, AGridLeavesRoomForItsRowsAndScrollBars) {
    reset_model();
    ASSERT_TRUE(load_resources(R"res(
dialog 502 "Grids"
  grid 5011 rows 1 columns "Scale" "a" "b" "c" "U" "V" "W" cells real real real real real real real
  grid 5012 rows 20 visible 4 columns "x" "y"
end
)res"));
    const Dialog_Template& d = model().dialog_templates[502];
    ASSERT_EQ(d.fields.size(), 2u);
    constexpr int header = 24, row = 22;
    // One row: the header, the row and a bar across the bottom.
    EXPECT_GE(d.fields[0].height, header + row + grid_bar);
    // Four rows of twenty shown: a bar down the side as well.
    EXPECT_GE(d.fields[1].height, header + 4 * row + grid_bar);
    EXPECT_LT(d.fields[1].height, header + 5 * row + grid_bar);
    EXPECT_TRUE(layout_faults(d).empty());
}

// ---- Menus: only the items that the program checks have a check box -------------------

TEST(ShownMenus, ItemsThatTheProgramChecksAreCheckableAndLabelsLoseTheirMarks) {
    reset_model();
    ASSERT_TRUE(load_resources(R"res(
menu 510
  popup "&File"
    item 5101 "&Open...\tCtrl+O"
    item 5102 "&Grid" checked
    item 5103 "&Axes"
  end
  popup "&View && Plot"
    item 5104 "&Zoom"
  end
end
)res"));
    MainWindowOptions o;
    o.title = "Menus";
    o.width = 400;
    o.height = 200;
    o.menu = 510;
    WindowOpen(o);
    WMenuSetState(5103, ItemChecked, 0);  // checked off: still an item that is checked
    const auto& file = model().main.menu.at(0).popup;
    ASSERT_EQ(file.size(), 3u);
    EXPECT_FALSE(file[0].checkable);
    EXPECT_TRUE(file[1].checkable);
    EXPECT_TRUE(file[2].checkable);
    EXPECT_FALSE(model().main.menu.at(1).popup.at(0).checkable);
    const struct {
        const char* text;
        const char* shown;
    } labels[] = {{"&File", "File"}, {"&Open...\tCtrl+O", "Open..."}, {"&View && Plot", "View & Plot"}, {"Plain", "Plain"},
                  {"Trailing&", "Trailing&"}};
    for (const auto& l : labels) EXPECT_EQ(menu_label(l.text), l.shown) << l.text;
    // The headless picture of the bar: "File" at the left, no mark before it.
    const Raster bar = compose_window(root_window);
    Raster file_only;
    file_only.resize(8 * font_cell_width, font_cell_height);
    draw_text(file_only, 0, 0, "File", 0x000000);
    int differ = 0;
    for (int y = 0; y < font_cell_height; ++y)
        for (int x = 0; x < 4 * font_cell_width; ++x) differ += (bar.at(6 + x, 6 + y) == 0x000000u) != (file_only.at(x, y) == 0x000000u);
    EXPECT_EQ(differ, 0);
    WindowClose();
}

// ---- Messages: a semi-modeless dialog opened from another one takes its input ----------

TEST(ShownMessages, TheSemiModelessDialogShownLastTakesTheInputOfTheOneBelow) {
    reset_model();
    ASSERT_TRUE(load_resources(R"res(
dialog 520 "Refinement"
  check 5201 "Refine"
  buttons
    push 1 "OK"
    push 2 "Cancel"
  end
end
dialog 521 "Vectors"
  check 5211 "Pairs"
  buttons
    push 1 "OK"
    push 2 "Cancel"
  end
end
)res"));
    MainWindowOptions o;
    o.title = "Main";
    WindowOpen(o);
    WDialogLoad(520);
    WDialogShow(SemiModeless);
    WDialogLoad(521);
    WDialogShow(SemiModeless);
    auto press = [](int dialog, int button) {
        Win_Message m;
        m.win = dialog;
        m.value1 = button;
        post_message(PushButton, m);
    };
    // Cancel on the dialog below, then on the sub-dialog: only the sub-dialog's comes.
    press(520, 2);
    press(521, 2);
    int type = 0;
    Win_Message m;
    WMessage(type, m);
    EXPECT_EQ(type, PushButton);
    EXPECT_EQ(m.win, 521);
    const auto dropped = journal_calls("WMessageDrop");
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].int_arg("win"), 520);
    // Once the sub-dialog has gone, the dialog below takes its input again.
    WDialogSelect(521);
    WDialogUnload();
    press(520, 1);
    WMessage(type, m);
    EXPECT_EQ(type, PushButton);
    EXPECT_EQ(m.win, 520);
    EXPECT_EQ(m.value1, 1);
    WindowClose();
}

// ---- Every dialog of every program: its values legible in the kit's layout -------------

// The text that a field shows when its dialog loads fits the field in the 7-pixel cells of
// the kit's font (the layout check of the resources covers the captions).
TEST(ShownDialogs, EveryProgramsDialogsShowTheirValuesWhole) {
    const std::vector<Program_Resources> all = program_resources();
    ASSERT_GE(all.size(), 10u);
    int dialogs = 0;
    for (const Program_Resources& p : all) {
        reset_model();
        std::vector<std::string> faults;
        EXPECT_TRUE(load_resources(p.text, &faults)) << p.program << ": " << (faults.empty() ? "" : faults[0]);
        for (const auto& [id, t] : model().dialog_templates) {
            ++dialogs;
            WDialogLoad(id);
            const Dialog_State& d = model().dialogs.at(id);
            for (const Field_State& f : d.fields) {
                std::string shown;
                int room = 0;
                switch (f.t.kind) {
                    case Field_Kind::Text:
                    case Field_Kind::Combo: shown = f.text, room = f.t.width - 8; break;
                    case Field_Kind::Real: shown = real_field_text(f), room = f.t.width - 8; break;
                    case Field_Kind::Integer: shown = std::to_string(f.integer), room = f.t.width - 8; break;
                    default: break;
                }
                if (!shown.empty() && static_cast<int>(shown.size()) * font_cell_width > room)
                    ADD_FAILURE() << p.program << ": dialog " << id << ": the text \"" << shown << "\" of control "
                                  << f.t.id << " is cut off";
            }
            WDialogUnload();
        }
    }
    EXPECT_GT(dialogs, 200);
}

// A number field's text in its resource is its value: a caption written there is lost (the
// row has no name) and the field starts on a text that is no number. A caption is a label
// beside the field.
bool reads_as_number(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return true;
    char* end = nullptr;
    std::strtod(text.c_str() + first, &end);
    return end != text.c_str() + first && std::string_view(end).find_first_not_of(' ') == std::string_view::npos;
}

TEST(ShownDialogs, NoNumberFieldOfAProgramHoldsItsCaptionAsItsValue) {
    for (const char* text : {"0.10000", " 12 ", "-1.5E-03", ""}) EXPECT_TRUE(reads_as_number(text)) << text;
    for (const char* text : {"a", "Wavelength:", "12 cycles", "N. Frames:"}) EXPECT_FALSE(reads_as_number(text)) << text;
    int fields = 0;
    for (const Program_Resources& p : program_resources()) {
        reset_model();
        load_resources(p.text);
        for (const auto& [id, t] : model().dialog_templates)
            for (const Field_Template& f : t.fields) {
                if (f.kind != Field_Kind::Real && f.kind != Field_Kind::Integer && f.kind != Field_Kind::Spinner) continue;
                ++fields;
                EXPECT_TRUE(reads_as_number(f.initial_text))
                    << p.program << ": dialog " << id << ": number field " << f.id << " holds the caption \""
                    << f.initial_text << "\" as its value (a label beside it names the row)";
            }
    }
    EXPECT_GT(fields, 300);
}

#ifdef ODX_GUI_FLTK

// ---- The same on FLTK, under Xvfb -------------------------------------------------------

TEST(ShownFltk, TheSessionsUnderXvfb) {
    if (!backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!odx_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    int status = -1;
    const std::string out = odx_test::run_self_under_xvfb(session_variable, "ShownFltkSession.*", status, 553);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ]"), std::string::npos) << out;
    EXPECT_EQ(out.find("[  FAILED  ]"), std::string::npos) << out;
}

void pump(double seconds) {
    for (double t = 0; t < seconds; t += 0.02) Fl::wait(0.02);
}

Fl_Window* window_titled(const std::string& title) {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
        if (w->label() && title == w->label()) return w;
    return nullptr;
}

// The widget of a window at a field's place (the first one, depth first).
Fl_Widget* widget_at(Fl_Group* g, int x, int y, int w, int h) {
    for (int i = 0; i < g->children(); ++i) {
        Fl_Widget* c = g->child(i);
        if (c->x() == x && c->y() == y && c->w() == w && c->h() == h) return c;
        if (Fl_Group* in = c->as_group())
            if (Fl_Widget* found = widget_at(in, x, y, w, h)) return found;
    }
    return nullptr;
}
Fl_Widget* widget_of(Fl_Window* win, const Field_State& f, int dx = 0, int dy = 0) {
    return widget_at(win, f.t.x + dx, f.t.y + dy, f.t.width, f.t.height);
}
// The control that shows a caption (its box may have grown to take a caption that runs on).
Fl_Widget* widget_labelled(Fl_Group* g, const std::string& caption) {
    for (int i = 0; i < g->children(); ++i) {
        Fl_Widget* c = g->child(i);
        if (c->label() && caption == c->label()) return c;
        if (Fl_Group* in = c->as_group())
            if (Fl_Widget* found = widget_labelled(in, caption)) return found;
    }
    return nullptr;
}

bool xdotool(const std::string& args) {
    return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
}

struct Rect {
    int x, y, w, h;
    bool overlaps(const Rect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

// The controls of a shown dialog, as the user sees them: widgets that are shown, with
// their parts (the buttons of a spinner, the scroll bars of a table) left out.
void shown_controls(Fl_Group* g, std::vector<Fl_Widget*>& out) {
    for (int i = 0; i < g->children(); ++i) {
        Fl_Widget* c = g->child(i);
        if (!c->visible()) continue;
        const bool whole = dynamic_cast<Fl_Spinner*>(c) || dynamic_cast<Fl_Table*>(c) || dynamic_cast<Fl_Tree*>(c) ||
                           dynamic_cast<Fl_Input_Choice*>(c) || dynamic_cast<Fl_Tabs*>(c);
        if (dynamic_cast<Fl_Scroll*>(c) == nullptr) out.push_back(c);
        if (Fl_Tabs* t = dynamic_cast<Fl_Tabs*>(c)) {
            if (Fl_Widget* page = t->value(); page && page->as_group()) shown_controls(page->as_group(), out);
        } else if (Fl_Group* in = c->as_group(); in && !whole) {
            shown_controls(in, out);
        }
    }
}

// A label that FLTK draws inside its widget (centred, when no side is named).
bool inside(Fl_Widget* w) {
    const Fl_Align a = w->align();
    return (a & FL_ALIGN_INSIDE) || (a & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT | FL_ALIGN_TOP | FL_ALIGN_BOTTOM)) == 0;
}

// Where FLTK draws a widget's label (its own box for a label inside it).
Rect label_rect(Fl_Widget* w) {
    int lw = 0, lh = 0;
    w->measure_label(lw, lh);
    if ((w->align() & FL_ALIGN_WRAP) && inside(w)) {
        // Words wrapped within the box, 3 pixels clear of its sides when aligned to one.
        lw = w->w() - ((w->align() & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT)) && w->w() > 11 ? 6 : 0);
        fl_font(w->labelfont(), w->labelsize());
        fl_measure(w->label(), lw, lh, 0);
    }
    const Fl_Align a = w->align();
    if (inside(w)) return {w->x(), w->y(), lw, lh};
    if (a & FL_ALIGN_LEFT) return {w->x() - lw, w->y() + (w->h() - lh) / 2, lw, lh};
    if (a & FL_ALIGN_RIGHT) return {w->x() + w->w(), w->y() + (w->h() - lh) / 2, lw, lh};
    if (a & FL_ALIGN_TOP) return {w->x() + (w->w() - lw) / 2, w->y() - lh, lw, lh};
    return {w->x() + (w->w() - lw) / 2, w->y() + w->h(), lw, lh};
}

std::string name_of(Fl_Widget* w) {
    std::string n = w->label() ? std::string("\"") + w->label() + "\"" : std::string("a widget");
    return n + " at " + std::to_string(w->x()) + "," + std::to_string(w->y());
}

// What keeps the texts of a shown dialog from a user: a window larger than the screen, a
// label drawn outside its widget over another control, a caption or value wider than its
// widget, a grid whose rows are hidden by its bars.
std::vector<std::string> illegible(Fl_Window* win) {
    std::vector<std::string> out;
    if (win->w() > Fl::w() || win->h() > Fl::h() || win->x() < 0 || win->y() < 0 || win->x() + win->w() > Fl::w() ||
        win->y() + win->h() > Fl::h())
        out.push_back("the window (" + std::to_string(win->w()) + " x " + std::to_string(win->h()) + " at " +
                      std::to_string(win->x()) + "," + std::to_string(win->y()) + ") is not on the screen");
    std::vector<Fl_Widget*> controls;
    shown_controls(win, controls);
    for (Fl_Widget* c : controls) {
        // Tab pages carry their names for the tabs, which draw them.
        const bool page = c->parent() && dynamic_cast<Fl_Tabs*>(c->parent());
        if (c->label() && *c->label() && !page) {
            fl_font(c->labelfont(), c->labelsize());
            const Rect r = label_rect(c);
            if (inside(c)) {
                // A check or round button's box takes the left of it.
                const int box = dynamic_cast<Fl_Light_Button*>(c) ? 20 : 0;
                if (r.w + box > c->w() || r.h > c->h() + 4) out.push_back("the text of " + name_of(c) + " is cut off");
            } else {
                for (Fl_Widget* o : controls)
                    if (o != c && o != c->parent() && Rect{o->x(), o->y(), o->w(), o->h()}.overlaps(r) &&
                        !(o->as_group() && o->as_group()->contains(c)))
                        out.push_back("the label of " + name_of(c) + " is drawn over " + name_of(o));
            }
        }
        if (auto* in = dynamic_cast<Fl_Input*>(c); in && !dynamic_cast<Fl_Multiline_Input*>(c) && in->value()) {
            fl_font(in->textfont(), in->textsize());
            if (fl_width(in->value()) > in->w() - Fl::box_dw(in->box()) - 4)
                out.push_back("the text \"" + std::string(in->value()) + "\" of " + name_of(c) + " is cut off");
        }
        if (auto* t = dynamic_cast<Fl_Table*>(c); t && t->rows() > 0) {
            int columns = t->row_header() ? t->row_header_width() : 0;
            for (int k = 0; k < t->cols(); ++k) columns += t->col_width(k);
            const int inner_h = t->h() - Fl::box_dh(t->box()) - (t->col_header() ? t->col_header_height() : 0);
            const bool down = t->rows() * t->row_height(0) > inner_h;
            const bool across = columns > t->w() - Fl::box_dw(t->box()) - (down ? Fl::scrollbar_size() : 0);
            if (inner_h - (across ? Fl::scrollbar_size() : 0) < t->row_height(0))
                out.push_back("the rows of the grid at " + std::to_string(t->x()) + "," + std::to_string(t->y()) +
                              " are hidden by its scroll bar");
        }
    }
    return out;
}

// What a shown window holds on the screen, as a PNG file (for the gallery).
void keep_picture(Fl_Window* w, const fs::path& file) {
    fs::create_directories(file.parent_path());
    w->wait_for_expose();
    w->redraw();
    Fl::flush();
    Fl::check();
    w->make_current();
    unsigned char* rgb = fl_read_image(nullptr, 0, 0, w->w(), w->h());
    if (!rgb) return;
    Raster r;
    r.resize(w->w(), w->h());
    for (std::size_t i = 0; i < r.pixels.size(); ++i)
        r.pixels[i] = static_cast<std::uint32_t>(rgb[3 * i]) << 16 | static_cast<std::uint32_t>(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    delete[] rgb;
    write_png(r, file.string());
}

// Every dialog of every program, shown on FLTK: its texts legible where the kit put them
// (and their pictures kept in GUI_GALLERY_DIR when it is set, to be looked at).
TEST(ShownFltkSession, EveryProgramsDialogsAreShownLegibly) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    int shown = 0;
    for (const Program_Resources& p : program_resources()) {
        reset_model();
        load_resources(p.text);
        const std::set<int> pages = page_dialogs();
        std::vector<int> ids;
        for (const auto& [id, t] : model().dialog_templates)
            if (!pages.count(id)) ids.push_back(id);
        for (int id : ids) {
            WDialogLoad(id);
            WDialogTitle("Shown " + std::to_string(id));
            WDialogPlace(DialogCentred);
            WDialogShow(Modeless);
            Fl_Window* w = window_titled("Shown " + std::to_string(id));
            ASSERT_NE(w, nullptr) << p.program << " " << id;
            Fl::check();
            for (const std::string& f : illegible(w)) ADD_FAILURE() << p.program << ": dialog " << id << ": " << f;
            if (const char* gallery = std::getenv("GUI_GALLERY_DIR"))
                keep_picture(w, fs::path(gallery) / ("shown_" + p.program + "_" + std::to_string(id) + ".png"));
            WDialogSelect(id);
            WDialogUnload();
            Fl::check();
            ++shown;
        }
    }
    EXPECT_GT(shown, 120);
}

// The faults of the kind the issue names, each in a small dialog: numbers drawn over
// their labels, one-row grids hidden by their bar, a dialog wider than the screen.
TEST(ShownFltkSession, TheCheckFindsWhatAUserCouldNotRead) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    ASSERT_TRUE(load_resources(R"res(
dialog 530 "Legible"
  label "Relaxation of shifts <"
  real 5301 "0.10000" chars 8
  grid 5302 rows 1 columns "Scale" "a" "b" "c" "alpha" "beta" "gamma" "U" "V" "W" cells real real real real real real real real real real
  check 5303 "Anisotropic"
  buttons
    push 1 "OK"
  end
end
dialog 531 "Wide" size 1400 100
  label "left"
  buttons
    push 1 "OK"
    push 2 "Cancel"
  end
end
)res"));
    WDialogLoad(530);
    WDialogShow(Modeless);
    Fl_Window* w = window_titled("Legible");
    ASSERT_NE(w, nullptr);
    Fl::check();
    EXPECT_EQ(illegible(w), std::vector<std::string>{});
    const Dialog_State& d = model().dialogs[530];
    auto* real = dynamic_cast<Fl_Input*>(widget_of(w, *const_cast<Dialog_State&>(d).field(5301)));
    ASSERT_NE(real, nullptr);
    EXPECT_STREQ(real->value(), "0.10000");
    EXPECT_TRUE(real->label() == nullptr || *real->label() == '\0');
    WDialogUnload();

    // 1400 dialog units are 2100 pixels: more than the 1280 of the screen.
    WDialogLoad(531);
    WDialogPlace(DialogAt, 300, 100);
    WDialogShow(Modeless);
    w = window_titled("Wide");
    ASSERT_NE(w, nullptr);
    Fl::check();
    EXPECT_GT(model().dialogs[531].width, Fl::w());
    EXPECT_EQ(illegible(w), std::vector<std::string>{});
    // Its buttons are reached by scrolling.
    std::vector<Fl_Widget*> controls;
    shown_controls(w, controls);
    Fl_Scroll* scroll = nullptr;
    for (int i = 0; i < w->children(); ++i) scroll = scroll ? scroll : dynamic_cast<Fl_Scroll*>(w->child(i));
    ASSERT_NE(scroll, nullptr);
    const Field_State* ok = model().dialogs[531].field(1);
    Fl_Widget* button = nullptr;
    for (Fl_Widget* c : controls)
        if (c->label() && std::string(c->label()) == "OK") button = c;
    ASSERT_NE(button, nullptr);
    EXPECT_GT(button->x() + button->w(), w->w());  // out of view at first
    scroll->scroll_to(ok->t.x + ok->t.width - scroll->w() + 20, 0);
    EXPECT_GE(button->x(), 0);
    EXPECT_LE(button->x() + button->w(), w->w());
    WDialogUnload();
}

// The titles the window manager gets: none ends in a blank, so each sits centred in its bar.
TEST(ShownFltkSession, TitlesReachTheWindowManagerWithoutTrailingBlanks) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    ASSERT_TRUE(load_resources("dialog 532 \"Padded dialog          \"\n  label \"x\"\nend\n"));
    MainWindowOptions o;
    o.title = "Main " + std::string(40, ' ');
    o.width = 400;
    o.height = 300;
    WindowOpen(o);
    Fl::check();
    EXPECT_NE(window_titled("Main"), nullptr);
    WindowTitle(root_window, "gdensmap Program: garnet" + std::string(60, ' '));
    ChildWindowOptions co;
    co.title = "View of calculations" + std::string(20, ' ');
    int child = 0;
    WindowOpenChild(child, co);
    WDialogLoad(532);
    WDialogShow(Modeless);
    pump(0.2);
    EXPECT_NE(window_titled("gdensmap Program: garnet"), nullptr);
    EXPECT_NE(window_titled("Padded dialog"), nullptr);
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
        const std::string label = w->label() ? w->label() : "";
        EXPECT_TRUE(label.empty() || label.back() != ' ') << "\"" << label << "\"";
    }
    WDialogUnload();
    WindowClose();
}

// A tree on a tab page shows the items put into it.
TEST(ShownFltkSession, ATreeOnATabPageShowsItsItems) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    ASSERT_TRUE(load_resources(R"res(
dialog 540 "Constraints"
  tab 5401 pages 541 542
end
dialog 541 "Atoms"
  tree 5411 visible 6
end
dialog 542 "Cells"
  tree 5421 visible 6
end
)res"));
    WDialogLoad(540);
    WDialogShow(Modeless);
    WDialogSelect(541);
    WDialogTreeAdd(5411, 1, 0, "Phase 1");
    WDialogTreeAdd(5411, 2, 1, "La");
    WDialogTreeAdd(5411, 3, 1, "Mn");
    WDialogTreeExpand(5411, 1, true);
    WDialogSelect(542);
    WDialogTreeAdd(5421, 1, 0, "Cell");
    Fl::check();
    Fl_Window* w = window_titled("Constraints");
    ASSERT_NE(w, nullptr);
    // The trees of the two pages, in the order of the pages.
    std::vector<Fl_Tree*> trees;
    for (int i = 0; i < w->children(); ++i)
        if (auto* tabs = dynamic_cast<Fl_Tabs*>(w->child(i)))
            for (int k = 0; k < tabs->children(); ++k)
                if (Fl_Group* page = tabs->child(k)->as_group())
                    for (int j = 0; j < page->children(); ++j)
                        if (auto* t = dynamic_cast<Fl_Tree*>(page->child(j))) trees.push_back(t);
    ASSERT_EQ(trees.size(), 2u);
    auto items = [&](int page, int) {
        std::vector<std::string> out;
        Fl_Tree* tree = trees[static_cast<std::size_t>(page - 541)];
        for (Fl_Tree_Item* i = tree->first(); i; i = tree->next(i))
            if (i != tree->root() && i->label()) out.push_back(i->label());
        return out;
    };
    EXPECT_EQ(items(541, 5411), (std::vector<std::string>{"Phase 1", "La", "Mn"}));
    EXPECT_EQ(items(542, 5421), (std::vector<std::string>{"Cell"}));
    WDialogSelect(540);
    WDialogUnload();
}

// One drag with xdotool over a picture field: the press, the moves and the release come
// as over a drawing surface, in pixels of the picture, from the dialog.
TEST(ShownFltkSession, ADragOverAPictureFieldComesAsMouseMessages) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    if (!odx_test::tool_exists("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    ASSERT_TRUE(load_resources(R"res(
dialog 550 "Viewer"
  picture 5501 width 200 height 150
end
)res"));
    WDialogLoad(550);
    WDialogPlace(DialogAt, 120, 90);
    WDialogShow(Modeless);
    Fl_Window* w = window_titled("Viewer");
    ASSERT_NE(w, nullptr);
    w->wait_for_expose();
    pump(0.3);
    const Field_State* f = model().dialogs[550].field(5501);
    const int x0 = w->x_root() + f->t.x + 30, y0 = w->y_root() + f->t.y + 40;
    model().queue.clear();
    ASSERT_TRUE(xdotool("mousemove --sync " + std::to_string(x0) + " " + std::to_string(y0)));
    pump(0.2);
    model().queue.clear();  // the pointer's arrival
    ASSERT_TRUE(xdotool("mousedown 1"));
    pump(0.2);
    ASSERT_TRUE(xdotool("mousemove --sync " + std::to_string(x0 + 50) + " " + std::to_string(y0 + 20)));
    pump(0.2);
    ASSERT_TRUE(xdotool("mouseup 1"));
    pump(0.2);
    ASSERT_TRUE(xdotool("click 4"));  // the wheel up
    pump(0.3);
    std::vector<Queued_Message> got(model().queue.begin(), model().queue.end());
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got.front().type, MouseButDown);
    EXPECT_EQ(got.front().message.win, 550);
    EXPECT_EQ(got.front().message.value1, 1);
    EXPECT_EQ(got.front().message.x, 30);
    EXPECT_EQ(got.front().message.y, 40);
    const auto moved = std::find_if(got.begin(), got.end(), [](const Queued_Message& q) { return q.type == MouseMove; });
    ASSERT_NE(moved, got.end());
    EXPECT_TRUE(moved->message.value2 & LeftButtonHeld);
    const auto up = std::find_if(got.begin(), got.end(), [](const Queued_Message& q) { return q.type == MouseButUp; });
    ASSERT_NE(up, got.end());
    EXPECT_EQ(up->message.x, 80);
    EXPECT_EQ(up->message.y, 60);
    EXPECT_EQ(got.back().type, MouseButDown);
    EXPECT_EQ(got.back().message.value1, WheelUp);
    WDialogUnload();
}

// A main window whose toolbars are wider than the screen shows every button inside the
// window and the screen, in rows below the menu bar: a real click on the last one (and on
// the first of the last row) sends its command.
TEST(ShownFltkSession, EveryButtonOfToolbarsWiderThanTheScreenTakesARealClick) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    if (!odx_test::tool_exists("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    std::string res = "menu 30001\n  item 41000 \"Plot\"\nend\ntoolbar 30130\n";
    for (int k = 0; k < 20; ++k) res += "  button " + std::to_string(50500 + k) + " \"Button " + std::to_string(k) + "\"\n";
    res += "end\ntoolbar 30131\n";
    for (int k = 0; k < 11; ++k) res += "  button " + std::to_string(50600 + k) + " \"Nav" + std::to_string(k) + "\"\n";
    ASSERT_TRUE(load_resources(res + "end\n"));
    MainWindowOptions o;
    o.title = "Many buttons";
    o.width = 800;
    o.height = 500;
    o.menu = 30001;
    o.toolbar = 30130;
    o.more_toolbars = {30131};
    o.status_parts = 2;
    WindowOpen(o);
    Fl_Window* w = window_titled("Many buttons");
    ASSERT_NE(w, nullptr);
    w->wait_for_expose();
    pump(0.3);
    std::vector<Fl_Button*> buttons;
    for (int i = 0; i < w->children(); ++i)
        if (Fl_Group* g = w->child(i)->as_group())
            for (int k = 0; k < g->children(); ++k)
                if (Fl_Button* b = dynamic_cast<Fl_Button*>(g->child(k))) buttons.push_back(b);
    ASSERT_EQ(buttons.size(), 31u);
    for (Fl_Button* b : buttons) {
        SCOPED_TRACE(b->label());
        EXPECT_GE(b->x(), 0);
        EXPECT_LE(b->x() + b->w(), w->w()) << "beyond the window's edge";
        EXPECT_LE(w->x_root() + b->x() + b->w(), Fl::w()) << "beyond the screen's edge";
        EXPECT_GE(b->y(), menu_bar_height);
    }
    EXPECT_LE(w->w(), Fl::w());
    EXPECT_GT(buttons.back()->y(), buttons.front()->y()) << "one row of buttons";
    // The client area keeps the height asked for under the rows.
    EXPECT_EQ(WInfoWindow(root_window, WindowHeight), 500 - menu_bar_height - toolbar_height - status_bar_height);
    const Fl_Button* first_of_last_row = nullptr;
    for (const Fl_Button* b : buttons)
        if (b->y() == buttons.back()->y()) {
            first_of_last_row = b;
            break;
        }
    for (const Fl_Button* b : {static_cast<const Fl_Button*>(buttons.back()), first_of_last_row}) {
        SCOPED_TRACE(b->label());
        model().queue.clear();
        const int x = w->x_root() + b->x() + b->w() / 2, y = w->y_root() + b->y() + b->h() / 2;
        ASSERT_TRUE(xdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y)));
        pump(0.2);
        ASSERT_TRUE(xdotool("click 1"));
        pump(0.3);
        bool sent = false;
        for (const Queued_Message& q : model().queue)
            if (q.type == MenuSelect && q.message.value1 == static_cast<int>(reinterpret_cast<std::intptr_t>(b->user_data())))
                sent = true;
        EXPECT_TRUE(sent) << "no command from a click on it";
    }
    WindowClose();
}

// A quick drag (one xdotool call: the press, the moves and the release read by FLTK in
// one go, while the program was busy after the press) reaches the release's place with
// the button held, however many steps it took; a slow one comes as before.
TEST(ShownFltkSession, AQuickDragOverAPictureFieldReachesTheReleaseWithTheButtonHeld) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    if (!odx_test::tool_exists("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    ASSERT_TRUE(load_resources(R"res(
dialog 551 "Quick viewer"
  picture 5511 width 260 height 180
end
)res"));
    WDialogLoad(551);
    WDialogPlace(DialogAt, 140, 110);
    WDialogShow(Modeless);
    Fl_Window* w = window_titled("Quick viewer");
    ASSERT_NE(w, nullptr);
    w->wait_for_expose();
    pump(0.3);
    const Field_State* f = model().dialogs[551].field(5511);
    const int x0 = w->x_root() + f->t.x + 20, y0 = w->y_root() + f->t.y + 30;
    auto at = [&](int dx, int dy) { return std::to_string(x0 + dx) + " " + std::to_string(y0 + dy); };
    const std::string steps[] = {"mousemove " + at(150, 40),
                                 "mousemove " + at(30, 10) + " mousemove " + at(60, 20) + " mousemove " + at(150, 40)};
    for (const std::string& moves : steps) {
        ASSERT_TRUE(xdotool("mousemove --sync " + at(0, 0)));
        pump(0.2);
        model().queue.clear();
        // FLTK reads the rest of the drag at once, as after a long redraw of the program.
        ASSERT_TRUE(xdotool("mousedown 1"));
        for (int i = 0; i < 20 && model().queue.empty(); ++i) Fl::wait(0.05);
        ASSERT_TRUE(xdotool(moves + " mouseup 1"));
        pump(0.3);
        std::vector<Queued_Message> got(model().queue.begin(), model().queue.end());
        ASSERT_FALSE(got.empty()) << moves;
        EXPECT_EQ(got.front().type, MouseButDown) << moves;
        const auto up = std::find_if(got.begin(), got.end(), [](const Queued_Message& q) { return q.type == MouseButUp; });
        ASSERT_NE(up, got.end()) << moves;
        EXPECT_EQ(up->message.x, 170) << moves;
        EXPECT_EQ(up->message.y, 70) << moves;
        // The last move before the release is at the release's place, the button held.
        const auto last_move = std::find_if(std::make_reverse_iterator(up), got.rend(),
                                            [](const Queued_Message& q) { return q.type == MouseMove; });
        ASSERT_NE(last_move, got.rend()) << moves << ": no move before the release";
        EXPECT_EQ(last_move->message.x, 170) << moves;
        EXPECT_EQ(last_move->message.y, 70) << moves;
        EXPECT_TRUE(last_move->message.value2 & LeftButtonHeld) << moves;
    }
    WDialogUnload();
}

// A message box: lines joined by carriage returns are lines; Enter presses the default.
struct Box_Look {
    std::string text;
    bool pressed = false;
};

// A box that Enter left open is closed from the frame (no answer), so that the test ends.
void close_box_left_open(void*) {
    if (Fl_Window* w = window_titled("Replace")) w->hide();
}

void look_and_press_enter(void* data) {
    auto* look = static_cast<Box_Look*>(data);
    Fl_Window* w = window_titled("Replace");
    if (!w) {
        Fl::repeat_timeout(0.1, look_and_press_enter, data);
        return;
    }
    for (int i = 0; i < w->children(); ++i)
        if (auto* b = dynamic_cast<Fl_Box*>(w->child(i)); b && b->label() && std::string(b->label()).size() > 2)
            look->text = b->label();
    look->pressed = xdotool("mousemove --sync " + std::to_string(w->x_root() + 30) + " " + std::to_string(w->y_root() + 30)) &&
                    xdotool("key Return");
    Fl::add_timeout(3.0, close_box_left_open, nullptr);
}

TEST(ShownFltkSession, AMessageBoxBreaksItsLinesAndEnterPressesTheDefault) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    if (!odx_test::tool_exists("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    for (int default_button : {CommonNo, CommonYes}) {
        Box_Look look;
        Fl::add_timeout(0.3, look_and_press_enter, &look);
        WMessageBox(YesNo, QuestionIcon, default_button, "File new1.pcr exists.\rReplace it?\r\nThe old one is lost.", "Replace");
        Fl::remove_timeout(look_and_press_enter, &look);
        Fl::remove_timeout(close_box_left_open, nullptr);
        EXPECT_TRUE(look.pressed);
        EXPECT_EQ(look.text, "File new1.pcr exists.\nReplace it?\nThe old one is lost.");
        EXPECT_EQ(WInfoDialog(ExitButtonCommon), default_button);
    }
}

// A dialog's default push button is drawn as FLTK draws one (the return arrow); Enter
// typed by the user presses it, the input focus in a multi-line text of the dialog too,
// where Ctrl+Enter starts a new line.
TEST(ShownFltkSession, EnterPressesTheDefaultPushButtonFromAMultiLineText) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    if (!odx_test::tool_exists("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    ASSERT_TRUE(load_resources(R"res(
dialog 556 "Clip board"
  multitext 5561 lines 6 chars 40
  buttons
    push 5562 "Clear"
    push 5563 "Close" default
  end
end
)res"));
    WDialogLoad(556);
    WDialogPlace(DialogAt, 140, 110);
    WDialogShow(Modeless);
    Fl_Window* w = window_titled("Clip board");
    ASSERT_NE(w, nullptr);
    w->wait_for_expose();
    pump(0.3);
    auto widget = [&](int id) {
        const Field_State* f = model().dialogs[556].field(id);
        return f ? widget_at(w, f->t.x, f->t.y, f->t.width, f->t.height) : nullptr;
    };
    EXPECT_NE(dynamic_cast<Fl_Return_Button*>(widget(5563)), nullptr);
    EXPECT_EQ(dynamic_cast<Fl_Return_Button*>(widget(5562)), nullptr);
    Fl_Widget* text = widget(5561);
    ASSERT_NE(text, nullptr);
    // The buttons pressed, as the program's message loop gets them.
    auto pressed = [] {
        std::vector<int> out;
        for (int i = 0; i < 100; ++i) {
            int type = 0;
            Win_Message m;
            WMessagePeek(type, m);
            if (!type) break;
            if (type == PushButton && m.win == 556) out.push_back(m.value1);
        }
        return out;
    };
    ASSERT_TRUE(xdotool("mousemove --sync " + std::to_string(w->x_root() + text->x() + 20) + " " +
                        std::to_string(w->y_root() + text->y() + 10)));
    pump(0.2);
    ASSERT_TRUE(xdotool("click 1"));
    pump(0.2);
    model().queue.clear();
    ASSERT_TRUE(xdotool("type ab"));
    ASSERT_TRUE(xdotool("key ctrl+Return"));
    ASSERT_TRUE(xdotool("type c"));
    pump(0.3);
    EXPECT_EQ(model().dialogs[556].field(5561)->text, "ab\nc");
    EXPECT_TRUE(pressed().empty());
    ASSERT_TRUE(xdotool("key Return"));
    pump(0.3);
    EXPECT_EQ(pressed(), std::vector<int>{5563});
    EXPECT_EQ(model().dialogs[556].field(5561)->text, "ab\nc");
    WDialogUnload();
}

// Enter typed after a click on a check box or into a spinner presses the dialog's default
// push button, as it does from any other field (and as the headless backend has it).
TEST(ShownFltkSession, EnterPressesTheDefaultPushButtonAfterACheckBoxOrASpinner) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    if (!odx_test::tool_exists("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    ASSERT_TRUE(load_resources(R"res(
dialog 557 "Level options"
  check 5571 "Show the key"
  spinner 5572 range 1 20
  real 5573 chars 8
  buttons
    push 5574 "Apply"
    push 5575 "Draw" default
  end
end
)res"));
    WDialogLoad(557);
    WDialogPutInteger(5572, 4);
    WDialogPlace(DialogAt, 140, 110);
    WDialogShow(Modeless);
    Fl_Window* w = window_titled("Level options");
    ASSERT_NE(w, nullptr);
    w->wait_for_expose();
    pump(0.3);
    auto widget = [&](int id) {
        const Field_State* f = model().dialogs[557].field(id);
        return f ? widget_at(w, f->t.x, f->t.y, f->t.width, f->t.height) : nullptr;
    };
    auto pressed = [] {
        std::vector<int> out;
        for (int i = 0; i < 100; ++i) {
            int type = 0;
            Win_Message m;
            WMessagePeek(type, m);
            if (!type) break;
            if (type == PushButton && m.win == 557) out.push_back(m.value1);
        }
        return out;
    };
    for (int id : {5573, 5571, 5572}) {
        Fl_Widget* f = widget(id);
        ASSERT_NE(f, nullptr) << id;
        ASSERT_TRUE(xdotool("mousemove --sync " + std::to_string(w->x_root() + f->x() + 6) + " " +
                            std::to_string(w->y_root() + f->y() + f->h() / 2)));
        pump(0.5);
        ASSERT_TRUE(xdotool("click 1"));
        pump(0.3);
        model().queue.clear();
        ASSERT_TRUE(xdotool("key Return"));
        pump(0.3);
        EXPECT_EQ(pressed(), std::vector<int>{5575}) << "Enter after a click on field " << id;
    }
    // A value typed into the spinner is the field's when Enter presses the button.
    ASSERT_TRUE(xdotool("key ctrl+a BackSpace"));
    ASSERT_TRUE(xdotool("type 17"));
    pump(0.3);
    model().queue.clear();
    ASSERT_TRUE(xdotool("key Return"));
    pump(0.3);
    EXPECT_EQ(pressed(), std::vector<int>{5575});
    int typed = 0;
    WDialogSelect(557);
    WDialogGetInteger(5572, typed);
    EXPECT_EQ(typed, 17);
    WDialogUnload();
}

// Menus: a command has no check box, an item that the program checks has one.
TEST(ShownFltkSession, OnlyCheckedItemsHaveACheckBox) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    ASSERT_TRUE(load_resources(R"res(
menu 560
  popup "&File"
    item 5601 "&Open..."
    item 5602 "&Grid" checked
    item 5603 "&Axes"
  end
  item 5604 "&Run"
end
)res"));
    MainWindowOptions o;
    o.title = "Menus";
    o.width = 400;
    o.height = 200;
    o.menu = 560;
    WindowOpen(o);
    WMenuSetState(5603, ItemChecked, 0);
    Fl_Window* w = window_titled("Menus");
    ASSERT_NE(w, nullptr);
    Fl_Menu_Bar* bar = nullptr;
    for (int i = 0; i < w->children() && !bar; ++i) bar = dynamic_cast<Fl_Menu_Bar*>(w->child(i));
    ASSERT_NE(bar, nullptr);
    auto toggle = [&](const char* path) {
        const Fl_Menu_Item* it = bar->find_item(path);
        return it ? (it->flags & FL_MENU_TOGGLE) != 0 : false;
    };
    EXPECT_NE(bar->find_item("&File/&Open..."), nullptr);
    EXPECT_FALSE(toggle("&File/&Open..."));
    EXPECT_TRUE(toggle("&File/&Grid"));
    EXPECT_TRUE(toggle("&File/&Axes"));
    EXPECT_FALSE(toggle("&Run"));
    WindowClose();
}

// Toolbars that go and come back at run time stay below the menu bar, side by side.
TEST(ShownFltkSession, AToolbarChangedAtRunTimeStaysBelowTheMenuBar) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    ASSERT_TRUE(load_resources(R"res(
menu 570
  popup "&File"
    item 5701 "&Reset"
  end
end
toolbar 571
  button 5711 "Single"
  button 5712 "Multi"
end
toolbar 572
  button 5721 "Next"
end
toolbar 573
  button 5731 "Fit"
  button 5732 "Peaks"
end
)res"));
    MainWindowOptions o;
    o.title = "Bars";
    o.width = 500;
    o.height = 300;
    o.menu = 570;
    o.toolbar = 571;
    o.more_toolbars = {572};
    WindowOpen(o);
    Fl_Window* w = window_titled("Bars");
    ASSERT_NE(w, nullptr);
    // Each change after the user has made the window larger (FLTK stretches a window's
    // children in proportion unless told otherwise).
    const std::vector<std::pair<int, int>> swaps = {{1, 573}, {2, 0}, {1, 0}, {1, 571}, {2, 572}, {1, 573}};
    for (const auto& [position, toolbar] : swaps) {
        w->resize(w->x(), w->y(), w->w() + 60, w->h() + 90);
        Fl::check();
        WToolbarSwap(position, toolbar);
        w->resize(w->x(), w->y(), w->w() + 40, w->h() + 70);
        Fl::check();
        std::vector<std::string> labels;
        int menu_bottom = 0;
        for (int i = 0; i < w->children(); ++i)
            if (auto* bar = dynamic_cast<Fl_Menu_Bar*>(w->child(i))) menu_bottom = bar->y() + bar->h();
        EXPECT_EQ(menu_bottom, menu_bar_height);
        std::vector<Fl_Widget*> controls;
        shown_controls(w, controls);
        for (Fl_Widget* c : controls)
            if (dynamic_cast<Fl_Button*>(c) && c->label()) {
                labels.push_back(c->label());
                EXPECT_GE(c->y(), menu_bottom) << c->label() << " after " << position << " " << toolbar;
                EXPECT_LE(c->y() + c->h(), model().main.client_top()) << c->label();
            }
        std::vector<std::string> expected;
        for (const Toolbar_Button& b : model().main.toolbar) expected.push_back(b.text);
        EXPECT_EQ(labels, expected) << "after " << position << " " << toolbar;
    }
    WindowClose();
}

// A name typed into the file dialog of a save, through X, comes back as typed.
struct Typing {
    std::string folder, name;
    bool typed = false;
};

void type_a_name(void* data) {
    auto* t = static_cast<Typing*>(data);
    Fl_Window* w = window_titled("Save as");
    if (!w || !w->shown()) {
        Fl::repeat_timeout(0.1, type_a_name, data);
        return;
    }
    t->typed = xdotool("mousemove --sync " + std::to_string(w->x_root() + w->w() / 2) + " " +
                       std::to_string(w->y_root() + 10)) &&
               xdotool("type --delay 60 '" + t->name + "'") && xdotool("key Return");
}

TEST(ShownFltkSession, ANameTypedIntoTheSaveDialogComesBackAsTyped) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    if (!odx_test::tool_exists("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    const fs::path folder = fs::current_path() / "typed_names";
    fs::create_directories(folder);
    std::ofstream(folder / "old.pcr") << "x\n";
    // Names in the folder, paths into folders that do not exist (so that the program can
    // say which is missing), a full path typed from its first "/".
    const std::string absent = (folder / "absent" / "deeper" / "x.pcr").string();
    const struct {
        std::string typed, chosen;
    } cases[] = {{"new1.pcr", (folder / "new1.pcr").string()},
                 {"b_2.pcr", (folder / "b_2.pcr").string()},
                 {"missing/new1.pcr", (folder / "missing" / "new1.pcr").string()},
                 {absent, absent}};
    for (const auto& c : cases) {
        Typing t{folder.string(), c.typed};
        Fl::add_timeout(0.4, type_a_name, &t);
        std::string chosen = folder.string() + "/";
        WSelectFile("PCR files (*.pcr)|*.pcr|", SaveDialog, chosen, "Save as");
        Fl::remove_timeout(type_a_name, &t);
        EXPECT_TRUE(t.typed);
        EXPECT_EQ(chosen, c.chosen) << c.typed;
    }
}

// What an open file dialog shows: the name field and the listed items.
struct Chooser_Look {
    std::string title, name;
    std::vector<std::string> items;
    bool seen = false;
};

template <class T>
T* first_of(Fl_Group* g) {
    for (int i = 0; i < g->children(); ++i) {
        if (auto* f = dynamic_cast<T*>(g->child(i))) return f;
        if (Fl_Group* in = g->child(i)->as_group())
            if (T* f = first_of<T>(in)) return f;
    }
    return nullptr;
}

void look_at_chooser(void* data) {
    auto* look = static_cast<Chooser_Look*>(data);
    Fl_Window* w = window_titled(look->title);
    if (!w || !w->shown()) {
        Fl::repeat_timeout(0.1, look_at_chooser, data);
        return;
    }
    pump(0.2);
    if (auto* in = first_of<Fl_File_Input>(w)) look->name = in->value() ? in->value() : "";
    if (auto* b = first_of<Fl_File_Browser>(w))
        for (int i = 1; i <= b->size(); ++i) look->items.push_back(b->text(i) ? b->text(i) : "");
    look->seen = true;
    w->hide();  // no choice: the dialog is cancelled
}

// An open dialog given "<folder>/*.pcr", "*.pcr" or nothing opens in that folder (or the
// current one) with no name, and lists the files of its filter there; one given a file
// opens at that file.
TEST(ShownFltkSession, AnOpenDialogStartsInItsFolderWithNoNameAndTheFilterApplied) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    const fs::path folder = fs::current_path() / "open_start";
    fs::create_directories(folder / "inner");
    std::ofstream(folder / "garnet.pcr") << "x\n";
    std::ofstream(folder / "garnet.raw") << "x\n";
    // The session's folder comes back however the test ends.
    struct Back_Home {
        fs::path was = fs::current_path();
        ~Back_Home() { fs::current_path(was); }
    } back_home;
    fs::current_path(folder);
    const std::string f = folder.string();
    const struct {
        std::string given, name;
    } cases[] = {{f + "/*.pcr", f + "/"}, {"*.pcr", f + "/"}, {"", f + "/"}, {f + "/garnet.pcr", f + "/garnet.pcr"}};
    for (const auto& c : cases) {
        Chooser_Look look;
        look.title = "Korvane Files (PCR)";
        Fl::add_timeout(0.3, look_at_chooser, &look);
        std::string name = c.given;
        WSelectFile("Korvane Input File|*.pcr|", LoadDialog | MustExist, name, "Korvane Files (PCR)");
        Fl::remove_timeout(look_at_chooser, &look);
        ASSERT_TRUE(look.seen) << c.given;
        EXPECT_EQ(look.name, c.name) << c.given;
        EXPECT_NE(std::find(look.items.begin(), look.items.end(), "garnet.pcr"), look.items.end()) << c.given;
        EXPECT_NE(std::find(look.items.begin(), look.items.end(), "inner/"), look.items.end()) << c.given;
        EXPECT_EQ(std::find(look.items.begin(), look.items.end(), "garnet.raw"), look.items.end()) << c.given;
        EXPECT_EQ(std::find(look.items.begin(), look.items.end(), "/proc/"), look.items.end()) << c.given;
    }
}

// Pardit's Output dialog holds a row of seven long tab captions on one of its pages: on a
// 1280-pixel screen it fits without scrolling, OK and Cancel in view, every caption legible.
TEST(ShownFltkSession, ParditsOutputDialogFitsTheScreenWithItsButtonsInView) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    ASSERT_LE(Fl::w(), 1280) << "the session's screen";
    reset_model();
    const std::vector<Program_Resources> all = program_resources();
    const auto pardit = std::find_if(all.begin(), all.end(), [](const Program_Resources& r) { return r.program == "pardit"; });
    ASSERT_NE(pardit, all.end());
    ASSERT_TRUE(load_resources(pardit->text));
    WDialogLoad(326);
    WDialogShow(SemiModeless);
    Fl_Window* w = window_titled("Output Information");
    ASSERT_NE(w, nullptr);
    WDialogSetTab(1550, 327);
    pump(0.3);
    EXPECT_LE(model().dialogs[326].width, Fl::w() - screen_frame_margin);
    EXPECT_EQ(illegible(w), std::vector<std::string>{});
    std::vector<Fl_Widget*> controls;
    shown_controls(w, controls);
    int buttons = 0;
    for (Fl_Widget* c : controls) {
        EXPECT_EQ(dynamic_cast<Fl_Scroll*>(c), nullptr) << "a scrolled dialog";
        if (dynamic_cast<Fl_Button*>(c) && c->label() && (std::string(c->label()) == "OK" || std::string(c->label()) == "Cancel")) {
            ++buttons;
            EXPECT_LE(c->x() + c->w(), w->w()) << c->label();
            EXPECT_LE(w->x() + c->x() + c->w(), Fl::w()) << c->label();
        }
    }
    EXPECT_EQ(buttons, 2);
    // The pattern tabs: each caption as wide as FLTK draws it, all in the row.
    for (Fl_Widget* c : controls)
        if (auto* tabs = dynamic_cast<Fl_Tabs*>(c); tabs && tabs->children() == 7) {
            fl_font(tabs->labelfont(), tabs->labelsize());
            int row = 0;
            for (int i = 0; i < tabs->children(); ++i) row += static_cast<int>(fl_width(tabs->child(i)->label())) + 10;
            EXPECT_LE(row, tabs->w());
        }
    if (const char* gallery = std::getenv("GUI_GALLERY_DIR")) keep_picture(w, fs::path(gallery) / "shown_pardit_output.png");
    WDialogUnload();
}

// latticor's Laue-class and point-group fields hold the longest symbols a group can have,
// each whole and clear of the field's edges, on the screen's own font.
TEST(ShownFltkSession, LatticorsLaueAndPointGroupFieldsShowTheLongestSymbolsWhole) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    const std::vector<Program_Resources> all = program_resources();
    const auto latticor = std::find_if(all.begin(), all.end(), [](const Program_Resources& r) { return r.program == "latticor"; });
    ASSERT_NE(latticor, all.end());
    ASSERT_TRUE(load_resources(latticor->text));
    WDialogLoad(102);
    WDialogTitle("Shown latticor");
    WDialogShow(Modeless);
    Fl_Window* w = window_titled("Shown latticor");
    ASSERT_NE(w, nullptr);
    for (const char* symbol : {"4/mmm", "6/mmm", "-3m R", "m-3m", "-3m1", "-62m", "-43m"}) {
        for (int id : {1029, 1030}) WDialogPutString(id, symbol);
        Fl::check();
        for (int id : {1029, 1030}) {
            auto* in = dynamic_cast<Fl_Input*>(widget_of(w, *model().dialogs[102].field(id)));
            ASSERT_NE(in, nullptr) << id;
            ASSERT_STREQ(in->value(), symbol);
            fl_font(in->textfont(), in->textsize());
            // A blank's width of margin on each side, inside the box.
            const int room = in->w() - Fl::box_dw(in->box()) - 2 * static_cast<int>(fl_width(' '));
            EXPECT_LE(fl_width(symbol), room) << symbol << " in " << id;
        }
    }
    WDialogUnload();
}

// latticor's general multiplicity, up to 192 (F m -3 m), shows whole beside the arrows of its
// integer field (it showed ".92").
TEST(ShownFltkSession, LatticorsGeneralMultiplicityShowsItsThreeDigitsWhole) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    const std::vector<Program_Resources> all = program_resources();
    const auto latticor = std::find_if(all.begin(), all.end(), [](const Program_Resources& r) { return r.program == "latticor"; });
    ASSERT_NE(latticor, all.end());
    ASSERT_TRUE(load_resources(latticor->text));
    WDialogLoad(102);
    WDialogTitle("Shown multiplicity");
    WDialogShow(Modeless);
    Fl_Window* w = window_titled("Shown multiplicity");
    ASSERT_NE(w, nullptr);
    WDialogPutInteger(1025, 192);
    Fl::check();
    Fl_Widget* field = widget_of(w, *model().dialogs[102].field(1025));
    ASSERT_NE(field, nullptr);
    auto* in = dynamic_cast<Fl_Input*>(field);
    if (auto* group = dynamic_cast<Fl_Group*>(field); !in && group)
        for (int i = 0; i < group->children() && !in; ++i) in = dynamic_cast<Fl_Input*>(group->child(i));
    ASSERT_NE(in, nullptr);
    ASSERT_STREQ(in->value(), "192");
    fl_font(in->textfont(), in->textsize());
    const int room = in->w() - Fl::box_dw(in->box()) - 2 * static_cast<int>(fl_width(' '));
    EXPECT_LE(fl_width("192"), room);
    WDialogUnload();
}

// A check box whose caption is drawn smaller to fit keeps the square of the dialog's text
// size, ticked or not (FLTK's own shrank it to a round-cornered dot like a radio button's).
TEST(ShownFltkSession, ACheckBoxWithAShrunkCaptionKeepsItsSquare) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    ASSERT_TRUE(load_resources("dialog 120 \"Shown squares\" size 200 60 font 8\n"
                               "  check 1 \"Wide\" at 5 5 80 12\n"
                               "  check 2 \"List of Symmetry Operators\" at 5 25 96 14\n"
                               // A control beside it leaves the caption no gap to run on into.
                               "  check 3 \"X\" at 103 25 40 14\nend\n"));
    WDialogLoad(120);
    WDialogShow(Modeless);
    Fl_Window* w = window_titled("Shown squares");
    ASSERT_NE(w, nullptr);
    Fl_Widget* wide = widget_labelled(w, "Wide");
    Fl_Widget* shrunk = widget_labelled(w, "List of Symmetry Operators");
    ASSERT_TRUE(wide && shrunk);
    ASSERT_LT(shrunk->labelsize(), wide->labelsize()) << "the long caption is drawn smaller";
    for (bool ticked : {false, true}) {
        WDialogPutCheckBox(1, ticked ? 1 : 0);
        WDialogPutCheckBox(2, ticked ? 1 : 0);
        Fl::check();
        w->wait_for_expose();
        w->redraw();
        Fl::flush();
        Fl::check();
        w->make_current();
        unsigned char* rgb = fl_read_image(nullptr, 0, 0, w->w(), w->h());
        ASSERT_NE(rgb, nullptr);
        // The square's rows: those of its white face within the left 24 pixels of the box.
        auto square_rows = [&](Fl_Widget* b) {
            int rows = 0;
            for (int y = b->y(); y < b->y() + b->h(); ++y) {
                bool white = false;
                for (int x = b->x(); x < b->x() + 24 && x < w->w(); ++x) {
                    const unsigned char* p = rgb + 3 * (static_cast<std::size_t>(y) * w->w() + x);
                    white = white || (p[0] == 255 && p[1] == 255 && p[2] == 255);
                }
                rows += white;
            }
            return rows;
        };
        const int wide_rows = square_rows(wide), shrunk_rows = square_rows(shrunk);
        delete[] rgb;
        EXPECT_GT(wide_rows, 6) << "ticked " << ticked;
        EXPECT_EQ(shrunk_rows, wide_rows) << "ticked " << ticked;
    }
    WDialogUnload();
}

// A value put into any field of a shown dialog draws its controls again: a check box's
// caption (which has no box of its own) is drawn over what lies under it, not over its own
// antialiased pixels, which would thicken it a little more each time.
TEST(ShownFltkSession, ACheckBoxCaptionKeepsItsWeightWhenTheDialogIsDrawnAgain) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    ASSERT_TRUE(load_resources("dialog 121 \"Shown weights\" size 220 60\n"
                               "  check 1 \"Save HKL files of each phase\" at 5 5 200 14\n"
                               "  text 2 \"\" at 5 30 100 14\nend\n"));
    WDialogLoad(121);
    WDialogShow(Modeless);
    Fl_Window* w = window_titled("Shown weights");
    ASSERT_NE(w, nullptr);
    Fl_Widget* box = widget_of(w, *model().dialogs[121].field(1));
    ASSERT_NE(box, nullptr);
    // The ink of the caption: how dark its pixels are, summed.
    auto ink = [&]() {
        Fl::check();
        Fl::flush();
        w->make_current();
        unsigned char* rgb = fl_read_image(nullptr, 0, 0, w->w(), w->h());
        long sum = 0;
        for (int y = box->y(); rgb && y < box->y() + box->h(); ++y)
            for (int x = box->x() + 24; x < box->x() + box->w() && x < w->w(); ++x)
                sum += 255 - rgb[3 * (static_cast<std::size_t>(y) * w->w() + x) + 1];
        delete[] rgb;
        return sum;
    };
    w->wait_for_expose();
    w->redraw();
    const long first = ink();
    ASSERT_GT(first, 0) << "the caption is drawn";
    for (int n = 0; n < 4; ++n) {
        WDialogPutString(2, ("text " + std::to_string(n)).c_str());
        EXPECT_EQ(ink(), first) << "after " << n + 1 << " values put";
    }
    WDialogUnload();
}

// What the "Show:" choice of a file dialog holds and the room it gives its text.
struct Filter_Look {
    std::string title;
    std::vector<std::string> cut;  // entries that the choice cannot show whole
    int entries = 0;
    bool on_screen = false, seen = false;
};

void look_at_filters(void* data) {
    auto* look = static_cast<Filter_Look*>(data);
    Fl_Window* w = window_titled(look->title);
    if (!w || !w->shown()) {
        Fl::repeat_timeout(0.1, look_at_filters, data);
        return;
    }
    pump(0.2);
    look->on_screen = w->x() >= 0 && w->x() + w->w() <= Fl::w();
    std::vector<Fl_Widget*> controls;
    shown_controls(w, controls);
    for (Fl_Widget* c : controls)
        if (auto* show = dynamic_cast<Fl_Choice*>(c); show && show->label() && std::string(show->label()) == "Show:") {
            fl_font(show->textfont(), show->textsize());
            // Inside the box and left of the drop-down arrow.
            const int room = show->w() - Fl::box_dw(show->box()) - std::min(20, show->h() - 4);
            for (int i = 0; i < show->size(); ++i)
                if (const char* t = show->menu()[i].label()) {
                    ++look->entries;
                    if (fl_width(t) > room) look->cut.push_back(t);
                }
        }
    look->seen = true;
    w->hide();
}

// The filter of a file dialog names the formats it lists: the choice shows each entry whole,
// the longest that a program gives (Zentrel's data files) as well, and the dialog stays on
// the screen.
TEST(ShownFltkSession, AFileDialogsFilterChoiceShowsItsEntriesWhole) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    const char* filters[] = {
        "Korvane Input File|*.pcr|",
        "Input Data File |*.dat;*.xy;*.xys;*.xye;*.gr;*.uxd;*.sub;*.udf;*.csv;*.xrdml;*.bac;*.gsa;*.gss;*.sim|",
        "Input DAT INT Files|*.dat; *.xy; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|Instrumental Resolution Files|*.irf|",
    };
    for (const char* filter : filters) {
        Filter_Look look;
        look.title = "Select data files to open";
        Fl::add_timeout(0.3, look_at_filters, &look);
        std::string name;
        WSelectFile(filter, LoadDialog | MultiFile, name, look.title);
        Fl::remove_timeout(look_at_filters, &look);
        ASSERT_TRUE(look.seen) << filter;
        EXPECT_GE(look.entries, 2) << filter;
        EXPECT_EQ(look.cut, std::vector<std::string>{}) << filter;
        EXPECT_TRUE(look.on_screen) << filter;
    }
}

// A viewer of a file (an editor child opened without a place) is a window of its own: the
// main window keeps its bars and client area, and the viewer's close box asks the program
// to close that child.
TEST(ShownFltkSession, AViewerIsAWindowOfItsOwnThatClosesByItsFrame) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    ASSERT_TRUE(load_resources(R"res(
menu 580
  popup "&File"
    item 5801 "&Open"
  end
end
)res"));
    MainWindowOptions o;
    o.title = "Editor main";
    o.width = 500;
    o.height = 300;
    o.menu = 580;
    WindowOpen(o);
    std::ofstream("viewed.pcr") << "COMM LaMnO3\n! Files => DAT-file: lamno3\n";
    int viewer = 0;
    ChildWindowOptions c;
    c.title = "PCR viewer";
    WindowOpenChild(viewer, c);
    WEditFile("viewed.pcr");
    Fl::check();
    Fl_Window* main = window_titled("Editor main");
    Fl_Window* own = window_titled("PCR viewer");
    ASSERT_NE(main, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, main);
    EXPECT_TRUE(own->shown());
    // Nothing of the viewer in the main window.
    std::vector<Fl_Widget*> controls;
    shown_controls(main, controls);
    for (Fl_Widget* w : controls) EXPECT_EQ(dynamic_cast<Fl_Text_Display*>(w), nullptr);
    std::vector<Fl_Widget*> inside;
    shown_controls(own, inside);
    ASSERT_EQ(inside.size(), 1u);
    auto* text = dynamic_cast<Fl_Text_Display*>(inside[0]);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->buffer()->length(), static_cast<int>(std::string("COMM LaMnO3\n! Files => DAT-file: lamno3\n").size()));
    // Its close box (the frame's callback).
    model().queue.clear();
    own->do_callback();
    ASSERT_EQ(model().queue.size(), 1u);
    EXPECT_EQ(model().queue.front().type, CloseRequest);
    EXPECT_EQ(model().queue.front().message.win, viewer);
    model().queue.clear();
    WindowCloseChild(viewer);
    Fl::check();
    EXPECT_EQ(window_titled("PCR viewer"), nullptr);
    WindowClose();
}

#endif  // ODX_GUI_FLTK

}  // namespace
}  // namespace gui
