// The FLTK backend of the kit: presents the core model in windows under X (or Xvfb) and
// turns the user's input into messages. It draws nothing itself: drawing surfaces show
// the model's rasters; editors, menus, boxes, dialogs and file choosers are FLTK widgets.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "gui/core/backend.h"
#include "gui/core/kit_calls.h"
#include "gui/windows/kit_child_status.h"
#include "gui/dialogs/kit_grid_columns.h"
#include "gui/dialogs/kit_tabs.h"
#include "gui/core/kit_model.h"
#include "gui/core/kit_base.h"
#include "gui/dialogs/kit_dialogs.h"
#include "gui/dialogs/kit_fields.h"
#include "gui/dialogs/kit_file_dialog.h"
#include "gui/dialogs/kit_spinner.h"
#include "gui/dialogs/kit_common.h"
#include "gui/windows/kit_main_window.h"
#include "gui/windows/kit_windows.h"
#include "gui/windows/kit_bars.h"
#include "gui/windows/kit_menu_items.h"

// FLTK and X after the kit: X defines macros (Expose, LineSolid, FillSolid) that are
// also names of the kit.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Float_Input.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Radio_Button.H>
#include <FL/Fl_Radio_Round_Button.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Scroll.H>
#include <FL/Fl_Spinner.H>
#include <FL/Fl_Table.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/Fl_Color_Chooser.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Multiline_Input.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Slider.H>
#include <FL/Fl_Toggle_Button.H>
#include <FL/Fl_Tree.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xlib.h>


namespace gui {

namespace {

// The printf form of a real spinner's Fortran format ("(F7.2)": "%.2f"), so that the
// spinner shows its value as the core draws it; none for other formats.
const char* spinner_printf_format(const std::string& fortran) {
    static const char* const forms[] = {"%.0f", "%.1f", "%.2f", "%.3f", "%.4f", "%.5f", "%.6f", "%.7f", "%.8f", "%.9f"};
    const std::size_t f = fortran.find_first_of("Ff");
    if (f == std::string::npos) return nullptr;
    const std::size_t dot = fortran.find('.', f);
    if (dot == std::string::npos || dot + 1 >= fortran.size()) return nullptr;
    const char d = fortran[dot + 1];
    if (d < '0' || d > '9' || (dot + 2 < fortran.size() && fortran[dot + 2] >= '0' && fortran[dot + 2] <= '9'))
        return nullptr;
    return forms[d - '0'];
}

double now_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Draws as much of a raster as fits in w x h at (x, y); rgb is the caller's buffer.
void show_raster(const Raster& r, int x, int y, int w, int h, std::vector<unsigned char>& rgb) {
    const int cw = std::min(r.width, w), ch = std::min(r.height, h);
    if (cw <= 0 || ch <= 0) return;
    rgb.resize(static_cast<std::size_t>(cw) * ch * 3);
    for (int yy = 0; yy < ch; ++yy)
        for (int xx = 0; xx < cw; ++xx) {
            const std::uint32_t p = r.at(xx, yy);
            unsigned char* q = &rgb[(static_cast<std::size_t>(yy) * cw + xx) * 3];
            q[0] = static_cast<unsigned char>(p >> 16);
            q[1] = static_cast<unsigned char>(p >> 8);
            q[2] = static_cast<unsigned char>(p);
        }
    fl_draw_image(rgb.data(), x, y, cw, ch, 3);
}

// Where the last press or drag over a widget was reported.
struct Pointer_Seen {
    const Fl_Widget* on = nullptr;
    int x = 0, y = 0;
};
Pointer_Seen pointer_seen;

// The pointer over a drawing surface or a picture field as messages of the window win,
// in pixels of the widget: true when the event was one.
bool pointer_event(int win, Fl_Widget* on, int event) {
    // A scripted session takes its pointer input from the script alone (under Xvfb the
    // pointer rests wherever the windows appear).
    if (model().scripted && (event == FL_PUSH || event == FL_RELEASE || event == FL_DRAG || event == FL_MOVE))
        return true;
    Win_Message m;
    m.win = win;
    m.x = Fl::event_x() - on->x();
    m.y = Fl::event_y() - on->y();
    const int s = Fl::event_state();
    m.value2 = ((s & FL_SHIFT) ? ShiftKey : 0) | ((s & FL_CTRL) ? CtrlKey : 0) | ((s & FL_ALT) ? AltKey : 0) |
               ((s & FL_BUTTON1) ? LeftButtonHeld : 0) | ((s & FL_BUTTON2) ? MiddleButtonHeld : 0) |
               ((s & FL_BUTTON3) ? RightButtonHeld : 0);
    switch (event) {
        case FL_PUSH:
            m.value1 = Fl::event_button();
            post_message(MouseButDown, m);
            pointer_seen = {on, m.x, m.y};
            return true;
        case FL_RELEASE:
            m.value1 = Fl::event_button();
            // FLTK folds the motions that it reads in one go with the release into one move
            // sent after it: a quick drag came as a press and a release only. The way to the
            // release is a move with the button still held, as a slower drag gives it.
            if (pointer_seen.on == on && (pointer_seen.x != m.x || pointer_seen.y != m.y)) {
                Win_Message moved = m;
                moved.value1 = 0;
                const int b = Fl::event_button();
                moved.value2 |= b == FL_LEFT_MOUSE ? LeftButtonHeld : b == FL_MIDDLE_MOUSE ? MiddleButtonHeld
                                                                     : b == FL_RIGHT_MOUSE ? RightButtonHeld : 0;
                post_message(MouseMove, moved);
            }
            pointer_seen = {};
            post_message(MouseButUp, m);
            return true;
        case FL_MOUSEWHEEL:
            if (Fl::event_dy() == 0) return false;
            m.value1 = Fl::event_dy() < 0 ? WheelUp : WheelDown;
            post_message(MouseButDown, m);
            return true;
        case FL_DRAG:
        case FL_MOVE:
            post_message(MouseMove, m);
            if (event == FL_DRAG && pointer_seen.on == on) pointer_seen = {on, m.x, m.y};
            return true;
        case FL_ENTER:
        case FL_LEAVE: return true;
        default: return false;
    }
}

// A drawing surface: shows the raster of a child window.
class Raster_View : public Fl_Widget {
public:
    Raster_View(int handle, int x, int y, int w, int h) : Fl_Widget(x, y, w, h), handle_(handle) {}
    int drawn_revision = -1;

    void draw() override {
        const Window_State* ws = find_window(handle_);
        fl_color(FL_WHITE);
        fl_rectf(x(), y(), w(), h());
        if (!ws) return;
        show_raster(ws->surface.raster, x(), y(), w(), h(), rgb_);
        drawn_revision = ws->surface.revision;
    }

    int handle(int event) override { return pointer_event(handle_, this, event) ? 1 : Fl_Widget::handle(event); }

private:
    int handle_;
    std::vector<unsigned char> rgb_;
};

struct Child {
    Raster_View* view = nullptr;
    Fl_Text_Display* editor = nullptr;
    // An editor opened without a place (a viewer of a file) is a window of its own over the
    // main window, which stays as it was; its close box asks the program to close it.
    Fl_Double_Window* own = nullptr;
    std::unique_ptr<Fl_Text_Buffer> buffer;
    bool watching = false;  // the buffer's modify callback is added (an editable editor)
    int width = 0, height = 0;
    // Its own menu, toolbar and status bar (kit_windows.h).
    Fl_Menu_Bar* menu_bar = nullptr;
    std::vector<Fl_Button*> toolbar;
    std::vector<std::unique_ptr<Fl_Image>> toolbar_images;  // the buttons' pictures
    std::vector<Fl_Box*> status;
    std::vector<Fl_Box*> grounds;  // under its bars
    std::vector<std::string> status_texts, tooltips;
    // The main window's size before the child made it grow, and after: an editor that turns
    // out to be a window of its own gives the main window its size back.
    int main_before_x = 0, main_before_y = 0, main_before_w = 0, main_before_h = 0, main_grown_w = 0, main_grown_h = 0;
};

// A key of FLTK as a KeyDown message (false for keys the kit has no code for).
bool post_key(int win) {
    const int k = Fl::event_key();
    int code = 0;
    if (k == FL_Enter || k == FL_KP_Enter) code = KeyEnter;
    else if (k == FL_Escape) code = KeyEscape;
    else if (k >= FL_F + 1 && k <= FL_F + 12) code = KeyF1 + (k - FL_F - 1);
    else if (k > 32 && k < 127) code = std::tolower(k);
    if (!code) return false;
    Win_Message m;
    m.win = win;
    m.value1 = code;
    const int s = Fl::event_state();
    m.value2 = ((s & FL_CTRL) ? CtrlKey : 0) | ((s & FL_SHIFT) ? ShiftKey : 0);
    post_message(KeyDown, m);
    return true;
}

// A user's click or key that moved the input focus from one field of a dialog to another
// of the same window: FieldChanged with the field left and the field entered.
void focus_moved(Fl_Widget* before, Fl_Widget* after);
bool user_focus_event(int event) { return event == FL_PUSH || event == FL_KEYBOARD || event == FL_SHORTCUT; }

// A spinner's text leaves Enter to its dialog (which presses the default push button); the
// value typed is taken when the key comes, as when the text is left.
void leave_enter_to_dialog(Fl_Spinner* spinner) {
    for (int i = 0; i < spinner->children(); ++i)
        if (auto* in = dynamic_cast<Fl_Input*>(spinner->child(i))) in->when(FL_WHEN_RELEASE);
}
void take_spinner_text() {
    Fl_Widget* f = Fl::focus();
    if (f && dynamic_cast<Fl_Input*>(f) && dynamic_cast<Fl_Spinner*>(f->parent())) f->do_callback();
}

class Main_Window : public Fl_Double_Window {
public:
    Main_Window(int w, int h, const char* t) : Fl_Double_Window(w, h, t) {}
    void resize(int x, int y, int w, int h) override;
    int handle(int event) override {
        Fl_Widget* const before = Fl::focus();
        const int used = Fl_Double_Window::handle(event);
        if (user_focus_event(event)) focus_moved(before, Fl::focus());
        // Keys that no widget took (accelerators, Enter and Escape of a client dialog).
        if (!used && (event == FL_KEYBOARD || event == FL_SHORTCUT) && !model().scripted) {
            if (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter) take_spinner_text();
            if (post_key(root_window)) return 1;
        }
        return used;
    }
};

// A dialog's window: Enter and F1 become keys (the kit turns them into buttons 1 and 9);
// Escape closes the frame (button 2).
void keep_dialog_on_screen(void* data);
// When each dialog left to the window manager's placement was shown (now_seconds).
std::map<int, double> dialogs_placed_by_manager;

class Dialog_Window : public Fl_Double_Window {
public:
    Dialog_Window(int w, int h, int id) : Fl_Double_Window(w, h), id_(id) {}
    // The manager's placement comes as moves soon after the window is shown: each is
    // looked at, a dialog partly beyond the screen brought back (later moves are the user's).
    void resize(int x, int y, int w, int h) override {
        Fl_Double_Window::resize(x, y, w, h);
        const auto placed = dialogs_placed_by_manager.find(id_);
        if (placed != dialogs_placed_by_manager.end() && now_seconds() - placed->second < 2.0 && shown())
            Fl::add_timeout(0.0, keep_dialog_on_screen, reinterpret_cast<void*>(static_cast<std::intptr_t>(id_)));
    }
    int handle(int event) override {
        if (event == FL_SHORTCUT && !model().scripted &&
            (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter || Fl::event_key() == FL_F + 1)) {
            take_spinner_text();
            if (post_key(id_)) return 1;
        }
        Fl_Widget* const before = Fl::focus();
        const int used = Fl_Double_Window::handle(event);
        if (user_focus_event(event)) focus_moved(before, Fl::focus());
        return used;
    }

private:
    int id_;
};

bool is_enter_key() { return Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter; }

// The default push button of a dialog, drawn as FLTK draws one (with the return arrow).
// Enter reaches it through the kit, as every key of a dialog does, never as its own
// shortcut.
class Default_Button : public Fl_Return_Button {
public:
    Default_Button(int x, int y, int w, int h) : Fl_Return_Button(x, y, w, h) {}
    int handle(int event) override {
        if (event == FL_SHORTCUT && is_enter_key()) return 0;
        return Fl_Return_Button::handle(event);
    }
};

// A check box whose caption is drawn smaller than the dialog's text keeps its square at the
// dialog's text size (FLTK sizes the square by the caption, and its rounded corners make a
// small one look like a radio button).
class Check_Box : public Fl_Check_Button {
public:
    Check_Box(int x, int y, int w, int h) : Fl_Check_Button(x, y, w, h) {}
    int mark = 0;  // pixels of the square; 0: the caption's size
    void draw() override {
        if (box()) draw_box(this == Fl::pushed() ? fl_down(box()) : box(), color());
        const int side = std::min(std::max(mark, static_cast<int>(labelsize())), h());
        const int bx = Fl::box_dx(box());
        const int dx = bx + 2, dy = (h() - side) / 2;
        draw_box(down_box(), x() + dx, y() + dy, side, side, FL_BACKGROUND2_COLOR);
        if (value()) {
            fl_color(Fl::is_scheme("gtk+") ? FL_SELECTION_COLOR
                                           : active_r() ? selection_color() : fl_inactive(selection_color()));
            const int tx = x() + dx + 3, tw = side - 6, d1 = tw / 3, d2 = tw - d1;
            int ty = y() + dy + (side + d2) / 2 - d1 - 2;
            for (int n = 0; n < 3; ++n, ++ty) {
                fl_line(tx, ty, tx + d1, ty + d1);
                fl_line(tx + d1, ty + d1, tx + tw - 1, ty + d1 - d2 + 1);
            }
        }
        const int lx = dx + side + 2;
        draw_label(x() + lx, y(), w() - lx - bx, h());
        if (Fl::focus() == this) draw_focus();
    }
};

// A multi-line text of a dialog that has a default push button leaves Enter to the dialog,
// which presses that button; Ctrl+Enter starts a new line.
class Dialog_Multiline_Input : public Fl_Multiline_Input {
public:
    Dialog_Multiline_Input(int x, int y, int w, int h, bool enter_to_dialog)
        : Fl_Multiline_Input(x, y, w, h), enter_to_dialog_(enter_to_dialog) {}
    int handle(int event) override {
        if (event == FL_KEYBOARD && enter_to_dialog_ && is_enter_key()) {
            if (!(Fl::event_state() & FL_CTRL)) return 0;
            return readonly() ? 1 : replace(position(), mark(), "\n", 1);
        }
        return Fl_Multiline_Input::handle(event);
    }

private:
    bool enter_to_dialog_;
};

// A trackbar, with the texts of its two ends in a row below the slider when it has them
// (the first from the left end, the second up to the right end, in the caption's font).
class Trackbar_Slider : public Fl_Slider {
public:
    Trackbar_Slider(int x, int y, int w, int h, const std::array<std::string, 2>& ends)
        : Fl_Slider(x, y, w, h), ends_(ends), has_ends_(!ends[0].empty() || !ends[1].empty()) {
        type(FL_HOR_NICE_SLIDER);
    }
    // The height of the row of end texts (0 without them).
    int end_row() const {
        if (!has_ends_) return 0;
        return std::min(h() / 2, static_cast<int>(std::lround(end_text_row * labelsize() / static_cast<double>(FL_NORMAL_SIZE))));
    }
    int handle(int event) override {
        if (!has_ends_) return Fl_Slider::handle(event);
        if (event == FL_PUSH && Fl::visible_focus()) {
            Fl_Widget_Tracker alive(this);
            Fl::focus(this);
            redraw();
            if (alive.deleted()) return 1;
        }
        const int bar = h() - end_row();
        return Fl_Slider::handle(event, x() + Fl::box_dx(box()), y() + Fl::box_dy(box()), w() - Fl::box_dw(box()),
                                 bar - Fl::box_dh(box()));
    }

protected:
    void draw() override {
        if (!has_ends_) return Fl_Slider::draw();
        const int row = end_row(), bar = h() - row;
        if (damage() & FL_DAMAGE_ALL) {
            fl_rectf(x(), y() + bar, w(), row, parent() ? parent()->color() : FL_BACKGROUND_COLOR);
            draw_box(box(), x(), y(), w(), bar, color());
        }
        Fl_Slider::draw(x() + Fl::box_dx(box()), y() + Fl::box_dy(box()), w() - Fl::box_dw(box()), bar - Fl::box_dh(box()));
        fl_font(labelfont(), labelsize());
        fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
        const int half = w() / 2;
        fl_push_clip(x(), y() + bar, w(), row);
        fl_draw(ends_[0].c_str(), x() + 2, y() + bar, half - 2, row, FL_ALIGN_LEFT | FL_ALIGN_INSIDE, nullptr, 0);
        fl_draw(ends_[1].c_str(), x() + half, y() + bar, w() - half - 2, row, FL_ALIGN_RIGHT | FL_ALIGN_INSIDE, nullptr, 0);
        fl_pop_clip();
    }

private:
    std::array<std::string, 2> ends_;
    bool has_ends_;
};

// A picture field: what the program drew into it (2-D graphics or OpenGL), else its image.
class Field_Picture : public Fl_Box {
public:
    Field_Picture(int dialog, int field, int x, int y, int w, int h)
        : Fl_Box(FL_DOWN_BOX, x, y, w, h, nullptr), dialog_(dialog), field_(field) {}
    int drawn_revision = -1;

    const Surface* surface() const {
        const auto& f = model().field_surfaces;
        auto it = f.find({dialog_, field_});
        return it == f.end() ? nullptr : &it->second;
    }

    void draw() override {
        const Surface* s = surface();
        if (!s) {
            Fl_Box::draw();
            return;
        }
        draw_box();
        show_raster(s->raster, x(), y(), w(), h(), rgb_);
        drawn_revision = s->revision;
    }

    // The pointer and wheel over the picture come as over a drawing surface, from the
    // dialog (a picture is the drawing surface of a dialog).
    int handle(int event) override { return pointer_event(dialog_, this, event) ? 1 : Fl_Box::handle(event); }

private:
    int dialog_, field_;
    std::vector<unsigned char> rgb_;
};

struct Dialog_View {
    Fl_Double_Window* window = nullptr;  // null for the page of a tab
    std::map<int, Fl_Widget*> widgets;
    int parent = 0;                      // a page: the dialog that holds it
    std::vector<std::unique_ptr<Fl_Image>> images;
    std::vector<Fl_Widget*> top;         // a client dialog: its widgets in the main window
};

struct Fltk_State {
    Main_Window* main = nullptr;
    Fl_Menu_Bar* menu_bar = nullptr;
    std::vector<Fl_Button*> toolbar;
    std::vector<std::unique_ptr<Fl_Image>> toolbar_images;  // the buttons' pictures
    Fl_Group* toolbar_group = nullptr;
    int toolbar_rows_added = 0;  // what the window's height holds for toolbar rows after the first
    std::vector<std::string> tooltips;  // FLTK keeps the pointers
    int client_dialog = 0;
    Fl_Box* client_area = nullptr;  // the main window's resizable part (below the bars)
    std::vector<Fl_Box*> status;
    std::vector<std::string> status_texts;
    std::map<int, Child> children;
    std::map<int, Dialog_View> dialogs;
    std::string title;
    double last_check = 0.0;
    bool resizing = false;
    int viewers_placed = 0;  // viewers opened so far: each one is put below and right of the last
};

// Pixels of the screen that a dialog leaves to the window manager's frame.
constexpr int dialog_screen_margin = screen_frame_margin;

Fltk_State& st() {
    static Fltk_State s;
    return s;
}

void build_fields(Dialog_View& v, int id, int dx, int dy);
void fit_caption(Fl_Widget* w, Field_Kind k);
void sync_dialog(int id);
void sync_child_bars(int handle);

// Widgets of the main window that follow its size: its bars, its status bar and its own
// drawing surface. The others (child windows, their bars, panes, a client dialog's fields)
// keep their places and sizes.
bool follows_main_size(Fl_Widget* w) {
    Fltk_State& s = st();
    if (w == s.menu_bar || w == s.toolbar_group || w == s.client_area) return true;
    if (std::find(s.status.begin(), s.status.end(), w) != s.status.end()) return true;
    auto c = s.children.find(model().main.surface);
    return model().main.surface && c != s.children.end() && c->second.view == w;
}

void Main_Window::resize(int x, int y, int w, int h) {
    const bool changed = w != this->w() || h != this->h();
    std::vector<std::pair<Fl_Widget*, std::array<int, 4>>> kept;
    if (changed)
        for (int i = 0; i < children(); ++i)
            if (Fl_Widget* c = child(i); !follows_main_size(c)) kept.push_back({c, {c->x(), c->y(), c->w(), c->h()}});
    Fl_Double_Window::resize(x, y, w, h);
    for (auto& [c, b] : kept) c->resize(b[0], b[1], b[2], b[3]);
    if (!kept.empty()) init_sizes();
    if (!changed || st().resizing) return;
    Win_Message m;
    m.win = root_window;
    m.width = w;
    m.height = h;
    post_message(Resize, m);
    for (auto& [handle, c] : st().children) {
        if (c.own) continue;  // a viewer of its own is not in the main window
        Fl_Widget* wd = c.view ? static_cast<Fl_Widget*>(c.view) : c.editor;
        if (wd && (wd->w() != c.width || wd->h() != c.height)) {
            c.width = wd->w();
            c.height = wd->h();
            Win_Message r;
            r.win = handle;
            r.width = c.width;
            r.height = c.height;
            post_message(Resize, r);
        }
    }
}

// ---- Main window, menu, toolbar, status bar --------------------------------------------

void menu_pick(Fl_Widget*, void* data) {
    Win_Message m;
    m.value1 = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
    post_message(MenuSelect, m);
}

// A command of a child's own menu: the child's handle in the high half of the data.
void child_menu_pick(Fl_Widget*, void* data) {
    const auto v = reinterpret_cast<std::intptr_t>(data);
    Win_Message m;
    m.win = static_cast<int>(v >> 32);
    m.value1 = static_cast<int>(v & 0xFFFFFFFF);
    post_message(MenuSelect, m);
}

// Items of the main window's menu with a hint (popups too: their titles) draw their labels
// through a label type of their own: an item drawn in the selection's colours is the
// highlighted one, and its hint
// goes to the status bar (WMenuHighlight, outside the drawing); when the menu closes the
// status bar is cleared.
constexpr Fl_Labeltype hint_label = FL_FREE_LABELTYPE;
std::map<const char*, int> hinted_items;  // label text -> command
int highlighted_item = 0, shown_hint = 0;

void show_highlight(void*) {
    if (highlighted_item == shown_hint) return;
    shown_hint = highlighted_item;
    WMenuHighlight(shown_hint);
}

void hint_label_draw(const Fl_Label* l, int x, int y, int w, int h, Fl_Align align) {
    const auto it = hinted_items.find(l->value);
    const Fltk_State& s = st();
    const Fl_Color c = static_cast<Fl_Color>(l->color);
    if (it != hinted_items.end() && s.menu_bar && c != s.menu_bar->textcolor() && c != fl_inactive(s.menu_bar->textcolor()) &&
        highlighted_item != it->second) {
        highlighted_item = it->second;
        Fl::add_timeout(0.0, show_highlight);
    }
    fl_font(l->font, l->size);
    fl_color(static_cast<Fl_Color>(l->color));
    fl_draw(l->value, x, y, w, h, align);
}

void hint_label_measure(const Fl_Label* l, int& w, int& h) {
    fl_font(l->font, l->size);
    w = h = 0;
    fl_measure(l->value, w, h);
}

// Once the menu has closed (no window holds the pointer's grab), the hint goes.
void hint_check(void*) {
    if (shown_hint == 0 && highlighted_item == 0) return;
    if (Fl::grab()) return;
    highlighted_item = 0;
    show_highlight(nullptr);
}

// The item at an index of the menu bar shows the hint of a command or numbered popup.
void show_hint_of(int at, int id) {
    static const bool registered = [] {
        Fl::set_labeltype(hint_label, hint_label_draw, hint_label_measure);
        Fl::add_check(hint_check);
        return true;
    }();
    (void)registered;
    Fl_Menu_Item* mi = const_cast<Fl_Menu_Item*>(&st().menu_bar->menu()[at]);
    mi->labeltype(hint_label);
    hinted_items[mi->label()] = id;
}

// Returns the index in the bar of the first item added (of a popup: its title), -1 for none.
int add_menu_items(const std::vector<Menu_Item>& items, const std::string& prefix, int window = root_window,
                   bool inactive = false) {
    int first = -1;
    for (const Menu_Item& it : items) {
        const std::string label = it.text.substr(0, it.text.find('\t'));  // the kit takes the accelerators
        // '/' is menu syntax in FLTK: escaped, an item shows it (a file's path in a list of
        // recent files); so is the escape character itself.
        std::string text;
        for (char c : label) {
            if (c == '/' || c == '\\') text += '\\';
            text += c;
        }
        const std::string path = prefix + text;
        if (!it.popup.empty()) {
            // The title comes into the bar with the popup's first item, just before it.
            const int child = add_menu_items(it.popup, path + "/", window, inactive || !it.enabled);
            const int title = child > 0 ? child - 1 : -1;
            // A disabled popup shows its title greyed and does not open.
            if (title >= 0 && (!it.enabled || inactive))
                const_cast<Fl_Menu_Item*>(&st().menu_bar->menu()[title])->deactivate();
            if (first < 0) first = title;
            if (window == root_window && title >= 0 && !it.hint.empty()) show_hint_of(title, it.id);
            continue;
        }
        // Items that the program checks show a check box; the others are commands.
        int flags = it.checkable || it.checked ? FL_MENU_TOGGLE : 0;
        if (it.checked) flags |= FL_MENU_VALUE;
        if (!it.enabled || inactive) flags |= FL_MENU_INACTIVE;
        if (it.divider_after) flags |= FL_MENU_DIVIDER;
        const int at = st().menu_bar->add(path.c_str(), 0, menu_pick, reinterpret_cast<void*>(static_cast<std::intptr_t>(it.id)), flags);
        if (first < 0) first = at;
        if (window == root_window && at >= 0 && !it.hint.empty()) show_hint_of(at, it.id);
        // A child's own menu: the command names the child.
        if (window != root_window && at >= 0) {
            Fl_Menu_Item* mi = const_cast<Fl_Menu_Item*>(&st().menu_bar->menu()[at]);
            mi->callback(child_menu_pick);
            mi->user_data(reinterpret_cast<void*>(static_cast<std::intptr_t>(window) << 32 | it.id));
        }
    }
    return first;
}

void sync_menu() {
    Fltk_State& s = st();
    if (!s.menu_bar) return;
    hinted_items.clear();
    s.menu_bar->clear();
    add_menu_items(model().main.menu, "");
    s.menu_bar->redraw();
}

void sync_toolbar() {
    const auto& buttons = model().main.toolbar;
    for (std::size_t i = 0; i < buttons.size() && i < st().toolbar.size(); ++i) {
        Fl_Button* b = st().toolbar[i];
        b->value(buttons[i].checked);
        if (buttons[i].enabled) b->activate();
        else b->deactivate();
    }
}

void sync_status() {
    Fltk_State& s = st();
    const auto& texts = model().main.status;
    s.status_texts = texts;
    for (std::size_t i = 0; i < texts.size() && i < s.status.size(); ++i) {
        s.status[i]->label(s.status_texts[i].c_str());
        s.status[i]->redraw();
    }
}

void toolbar_press(Fl_Widget*, void* data) { menu_pick(nullptr, data); }

std::unique_ptr<Fl_Image> raster_image(const Raster& r);

// A toolbar button's face: the picture of the resources that it names, else its text.
// The window manager's close button asks the program to end; Escape, which FLTK hands
// to the window's callback as well, does not.
void main_close(Fl_Widget*, void*) {
    const int e = Fl::event();
    if ((e == FL_SHORTCUT || e == FL_KEYBOARD) && Fl::event_key() == FL_Escape) return;
    post_message(CloseRequest, Win_Message{});
}

// The width that shows every row of the main window's toolbars.
int toolbar_width() { return model().main.toolbar_width(); }

// A toolbar button with a hint shows it in the status bar while the pointer rests on it.
class Hinted_Button : public Fl_Button {
  public:
    Hinted_Button(int x, int y, int w, int h, int command) : Fl_Button(x, y, w, h), command_(command) {}
    int handle(int event) override {
        if (event == FL_ENTER) WMenuHighlight(command_);
        if (event == FL_LEAVE) WMenuHighlight(0);
        const int r = Fl_Button::handle(event);
        return event == FL_ENTER ? 1 : r;
    }

  private:
    int command_;
};

std::unique_ptr<Fl_Image> raster_image(const Raster& r);

// A toolbar button's picture, when it has one, in place of its text; faded when disabled.
void put_toolbar_picture(Fl_Button* fb, const Toolbar_Button& b, std::vector<std::unique_ptr<Fl_Image>>& images) {
    Raster picture;
    if (!detail::toolbar_picture(b, picture)) {
        fb->copy_label(b.text.c_str());
        return;
    }
    images.push_back(raster_image(picture));
    fb->image(images.back().get());
    for (std::uint32_t& p : picture.pixels) p = detail::faded_pixel(p);
    images.push_back(raster_image(picture));
    fb->deimage(images.back().get());
    fb->label(nullptr);
}

// The buttons of every toolbar, one toolbar after the other with a gap between them.
void build_toolbar() {
    Fltk_State& s = st();
    if (!s.toolbar_group) return;
    for (Fl_Button* b : s.toolbar) {
        s.toolbar_group->remove(b);
        Fl::delete_widget(b);
    }
    s.toolbar.clear();
    s.tooltips.clear();
    s.toolbar_images.clear();
    const Main_Window_State& mw = model().main;
    s.tooltips.reserve(mw.toolbar.size());
    const Main_Window_State::Toolbar_Layout places = mw.toolbar_layout();
    for (std::size_t i = 0; i < mw.toolbar.size(); ++i) {
        const Toolbar_Button& b = mw.toolbar[i];
        const int y = s.toolbar_group->y() + places.row[i] * toolbar_height + 3;
        Fl_Button* fb = b.hint.empty() ? new Fl_Button(places.x[i], y, toolbar_button_width(b), toolbar_height - 6)
                                       : new Hinted_Button(places.x[i], y, toolbar_button_width(b), toolbar_height - 6, b.id);
        put_toolbar_picture(fb, b, s.toolbar_images);
        s.tooltips.push_back(b.tooltip);
        if (!b.tooltip.empty()) fb->tooltip(s.tooltips.back().c_str());
        fb->callback(toolbar_press, reinterpret_cast<void*>(static_cast<std::intptr_t>(b.id)));
        s.toolbar_group->add(fb);
        s.toolbar.push_back(fb);
    }
    sync_toolbar();
    s.toolbar_group->redraw();
}

int status_height() { return model().main.status.empty() ? 0 : status_bar_height; }

// The resizable part of the main window: from below its bars to above its status bar.
void fit_client_area() {
    Fltk_State& s = st();
    if (!s.main || !s.client_area) return;
    const int top = model().main.client_top();
    s.client_area->resize(0, top, s.main->w(), std::max(1, s.main->h() - top - status_height()));
    // FLTK resizes from the places it noted when the children last changed: the moved
    // bars are noted again, or the next resize puts them back where they were.
    s.main->init_sizes();
}

void grow_main(int want_w, int want_h);
void main_to_size(int width, int height);

// The bars of the main window after a menu bar or toolbar came or went: the strips made
// or dropped, and what stands below them moved with them.
void place_bars() {
    Fltk_State& s = st();
    if (!s.main) return;
    const Main_Window_State& mw = model().main;
    const int old_strip = s.toolbar_group ? s.toolbar_group->h() : 0;
    const int old_top = (s.menu_bar ? menu_bar_height : 0) + old_strip;
    const int top = mw.client_top();
    for (int i = 0; top != old_top && i < s.main->children(); ++i) {
        Fl_Widget* w = s.main->child(i);
        const bool status = std::find(s.status.begin(), s.status.end(), w) != s.status.end();
        if (w != s.menu_bar && w != s.toolbar_group && w != s.client_area && !status)
            w->position(w->x(), w->y() + top - old_top);
    }
    Fl_Group::current(nullptr);
    if (mw.menu.empty() && s.menu_bar) {
        s.main->remove(s.menu_bar);
        Fl::delete_widget(s.menu_bar);
        s.menu_bar = nullptr;
    } else if (!mw.menu.empty() && !s.menu_bar) {
        s.menu_bar = new Fl_Menu_Bar(0, 0, s.main->w(), menu_bar_height);
        s.main->insert(*s.menu_bar, 0);
    }
    sync_menu();
    if (mw.toolbar.empty() && s.toolbar_group) {
        s.main->remove(s.toolbar_group);
        Fl::delete_widget(s.toolbar_group);
        s.toolbar_group = nullptr;
        s.toolbar.clear();
    } else if (!mw.toolbar.empty() && !s.toolbar_group) {
        s.toolbar_group = new Fl_Group(0, 0, s.main->w(), mw.toolbar_strip_height());
        s.toolbar_group->end();
        s.toolbar_group->resizable(nullptr);
        s.main->insert(*s.toolbar_group, s.menu_bar ? 1 : 0);
    }
    if (s.toolbar_group) {
        s.toolbar_group->resize(0, s.menu_bar ? menu_bar_height : 0, s.main->w(), mw.toolbar_strip_height());
        // Rows that came or went changed the window's height by what they take.
        if (const int rows_height = mw.toolbar_rows_added; rows_height != s.toolbar_rows_added) {
            main_to_size(s.main->w(), std::max(1, s.main->h() + rows_height - s.toolbar_rows_added));
            s.toolbar_rows_added = rows_height;
        }
    }
    build_toolbar();
    fit_client_area();
    // The main window's own surface takes the new height of the client area.
    auto c = s.children.find(mw.surface);
    const Window_State* w = find_window(mw.surface);
    if (w && c != s.children.end() && c->second.view) {
        c->second.view->resize(w->x, top + w->y, w->width, w->height);
        c->second.width = w->width;
        c->second.height = w->height;
    }
    // A toolbar that came or grew is shown whole, as at the window's first width.
    grow_main(toolbar_width(), 0);
    s.main->redraw();
}

// Status-bar parts at the widths of the model.
void place_status() {
    Fltk_State& s = st();
    if (!s.main) return;
    const auto parts = model().main.status_geometry();
    for (std::size_t i = 0; i < parts.size() && i < s.status.size(); ++i) {
        // The last part reaches the window's right edge (a window grown by the backend).
        // A hint (the first part) covers the whole bar.
        const bool last = model().main.status_under_hint ? i == 0 : i + 1 == std::min(parts.size(), s.status.size());
        const int width = last ? std::max(parts[i].second, s.main->w() - parts[i].first) : parts[i].second;
        s.status[i]->resize(parts[i].first, s.main->h() - status_bar_height, width, status_bar_height);
        // Parts with styles: a label is plain, a value framed.
        const bool plain = model().main.status_relative && model().main.status_style(static_cast<int>(i)) == StatusPlain;
        s.status[i]->box(plain ? FL_FLAT_BOX : FL_THIN_DOWN_BOX);
        // Parts that a hint covers are not drawn.
        if (width > 0) s.status[i]->show();
        else s.status[i]->hide();
    }
    s.main->init_sizes();
    s.main->redraw();
}

// The main window's own surface over the whole client area of a window the backend grew
// (its picture keeps the program's size, white beyond).
void fit_main_surface() {
    Fltk_State& s = st();
    auto surface = s.children.find(model().main.surface);
    if (!s.client_area || !model().main.surface || surface == s.children.end() || !surface->second.view) return;
    Fl_Widget* v = surface->second.view;
    const Window_State* w = find_window(model().main.surface);
    const int mw = w ? w->width : v->w(), mh = w ? w->height : v->h();
    v->resize(v->x(), v->y(), std::max(mw, s.client_area->w()), std::max(mh, s.client_area->y() + s.client_area->h() - v->y()));
    surface->second.width = v->w();
    surface->second.height = v->h();
}

// FLTK fixes the size range of a window that the program resizes while it has no
// resizable part: the user can resize the main window again.
void user_resizable() {
    Fltk_State& s = st();
    // A window the kit made lower than that (a toolbar's strip) may stay as low.
    if (s.main && s.main->resizable())
        s.main->size_range(160, std::min(model().main.client_top() + status_height() + 40, s.main->h()));
}

// A window manager answers a resize of a mapped window later: until it has, the server
// still holds the old size, and FLTK takes each configure that comes meanwhile (the
// frame placed or moved) as the user's resize back to it. Wait, for a bounded time, until
// the server holds the size asked for; what the window ends at is then the manager's.
// Handles the events that come, for at most `limit`, until the server's attributes of the
// shown main window satisfy `done`.
template <class Done>
void await_main(std::chrono::milliseconds limit, Done done) {
    Fltk_State& s = st();
    if (!s.main || !s.main->shown() || !fl_xid(s.main)) return;
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(fl_display, fl_xid(s.main), &a)) return;
        if (done(a) || std::chrono::steady_clock::now() >= until) break;
        Fl::wait(0.01);
    }
    Fl::check();
}

void await_main_size() {
    Fltk_State& s = st();
    if (!s.main) return;
    const int want_w = s.main->w(), want_h = s.main->h();
    await_main(std::chrono::milliseconds(500), [&](const XWindowAttributes& a) { return a.width == want_w && a.height == want_h; });
}

// The main window at the given size, kept inside the screen; its bars keep their heights
// (a resizable window would stretch them in proportion) and take the new width. The
// program is sent no Resize.
void main_to_size(int width, int height) {
    Fltk_State& s = st();
    if (!s.main) return;
    s.resizing = true;
    Fl_Widget* const stretching = s.main->resizable();
    s.main->resizable(nullptr);
    s.main->size(width, height);
    s.main->resizable(stretching);
    user_resizable();
    s.main->position(std::clamp(s.main->x(), 0, std::max(0, Fl::w() - s.main->w())),
                     std::clamp(s.main->y(), 0, std::max(0, Fl::h() - s.main->h())));
    await_main_size();
    if (s.menu_bar) s.menu_bar->size(s.main->w(), s.menu_bar->h());
    if (s.toolbar_group) s.toolbar_group->size(s.main->w(), s.toolbar_group->h());
    fit_client_area();
    fit_main_surface();
    s.resizing = false;
    place_status();
}

// The main window grown (never shrunk) to at least the given size, as far as the screen
// allows: its bars take the new width, its status bar the new bottom, what it holds stays.
// It is the backend's own: the program is sent no Resize (its sizes are those it asked for).
void grow_main(int want_w, int want_h) {
    Fltk_State& s = st();
    if (!s.main) return;
    const int room_w = std::max(200, Fl::w() - dialog_screen_margin), room_h = std::max(150, Fl::h() - dialog_screen_margin);
    const int w = std::max(s.main->w(), std::min(want_w, room_w)), h = std::max(s.main->h(), std::min(want_h, room_h));
    if (w == s.main->w() && h == s.main->h()) return;
    main_to_size(w, h);
}

// The views of a dialog's pages, and of their own pages in turn, whose widgets went with
// the dialog's.
void erase_page_views(int id) {
    std::vector<int> gone{id};
    for (std::size_t k = 0; k < gone.size(); ++k)
        for (auto it = st().dialogs.begin(); it != st().dialogs.end();) {
            if (it->second.parent == gone[k] && it->first != gone[k]) {
                gone.push_back(it->first);
                it = st().dialogs.erase(it);
            } else {
                ++it;
            }
        }
}

// The widgets of a dialog built into the main window (a client or pane dialog) go.
void drop_embedded(int id) {
    Fltk_State& s = st();
    auto v = s.dialogs.find(id);
    if (v == s.dialogs.end() || v->second.window || v->second.top.empty() || !s.main) return;
    for (Fl_Widget* w : v->second.top) {
        s.main->remove(w);
        Fl::delete_widget(w);
    }
    s.dialogs.erase(v);
    erase_page_views(id);
    s.main->redraw();
}

// A pane dialog: its fields at the left of a child window, whose view moves right.
void show_pane(int handle) {
    Fltk_State& s = st();
    const Window_State* w = find_window(handle);
    auto c = s.children.find(handle);
    if (!s.main || !w || !w->pane_dialog || c == s.children.end() || !c->second.view) return;
    const int top = model().main.client_top();
    c->second.view->resize(w->x, top + w->y, w->width, w->height);
    c->second.width = w->width;
    Dialog_View v;
    s.main->begin();
    const int first = s.main->children();
    // The pane's own ground under its fields: what lies under the child does not show through.
    Fl_Box* ground = new Fl_Box(FL_FLAT_BOX, w->x - w->pane_width, top + w->y, w->pane_width, w->height, nullptr);
    ground->color(FL_BACKGROUND_COLOR);
    build_fields(v, w->pane_dialog, w->x - w->pane_width, top + w->y);
    for (int i = first; i < s.main->children(); ++i) v.top.push_back(s.main->child(i));
    s.main->end();
    s.dialogs[w->pane_dialog] = std::move(v);
    sync_dialog(w->pane_dialog);
    s.main->redraw();
}


void main_to_model_size() { main_to_size(model().main.options.width, model().main.options.height); }

// A client dialog: its fields in the main window, below the menu and toolbars.
void show_client_dialog() {
    Fltk_State& s = st();
    if (!s.main) return;
    if (s.client_dialog) {
        auto v = s.dialogs.find(s.client_dialog);
        if (v != s.dialogs.end()) {
            for (Fl_Widget* w : v->second.top) {
                s.main->remove(w);
                Fl::delete_widget(w);
            }
            s.dialogs.erase(v);
        }
        erase_page_views(s.client_dialog);
        s.client_dialog = 0;
    }
    const int id = model().main.client_dialog;
    if (!id) return;
    // The model's size holds: it is wide enough for the toolbars, or the user made it
    // narrower. A dialog larger than the screen is shown in a window that fits it (room
    // left for the window manager's frame), its fields in a scrolled area, so that none
    // lies beyond the screen's edge.
    const int want_w = model().main.options.width, want_h = model().main.options.height;
    const int room_w = std::max(200, Fl::w() - dialog_screen_margin), room_h = std::max(150, Fl::h() - dialog_screen_margin);
    main_to_size(std::min(room_w, want_w + (want_h > room_h ? Fl::scrollbar_size() : 0)),
                 std::min(room_h, want_h + (want_w > room_w ? Fl::scrollbar_size() : 0)));
    // Scrolled whenever the dialog is larger than the window it is shown in, also after a
    // resize has given the model the window's cut size.
    const auto laid = model().dialogs.find(id);
    const bool scrolled = laid != model().dialogs.end() &&
                          (laid->second.width > s.main->w() ||
                           model().main.client_top() + laid->second.height + status_height() > s.main->h());
    Dialog_View v;
    s.main->begin();
    const int first = s.main->children();
    const int top = model().main.client_top();
    Fl_Scroll* scroll = nullptr;
    if (scrolled) {
        scroll = new Fl_Scroll(0, top, s.main->w(), std::max(1, s.main->h() - top - status_height()));
        scroll->box(FL_NO_BOX);
        // FLTK scrolls over what its children cover: the dialog's whole area, also where
        // no field lies (its left and top edges once the window is drawn).
        new Fl_Box(FL_NO_BOX, 0, top, laid->second.width, laid->second.height, nullptr);
    }
    build_fields(v, id, 0, top);
    if (scroll) scroll->end();
    for (int i = first; i < s.main->children(); ++i) v.top.push_back(s.main->child(i));
    s.main->end();
    s.dialogs[id] = std::move(v);
    s.client_dialog = id;
    sync_dialog(id);
    s.main->redraw();
}


void destroy_all() {
    Fltk_State& s = st();
    for (auto& [id, d] : s.dialogs) {
        if (!d.window) continue;  // pages and the client dialog go with their windows
        d.window->hide();
        delete d.window;
    }
    s.dialogs.clear();
    s.toolbar_group = nullptr;
    s.client_area = nullptr;
    s.client_dialog = 0;
    for (auto& [h, c] : s.children) {
        if (c.editor) c.editor->buffer(nullptr);
        if (c.own) {
            c.own->hide();
            delete c.own;
        }
    }
    if (s.main) {
        s.main->hide();
        delete s.main;  // deletes its widgets
    }
    s.children.clear();
    s.main = nullptr;
    s.menu_bar = nullptr;
    s.toolbar.clear();
    s.status.clear();
}

// Asks the window manager to keep the window above the others (_NET_WM_STATE_ABOVE).
void keep_above(Fl_Window* w) {
    Fl::flush();
    if (!fl_display || !w->shown() || !fl_xid(w)) return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = fl_xid(w);
    e.xclient.message_type = XInternAtom(fl_display, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1;  // add
    e.xclient.data.l[1] = static_cast<long>(XInternAtom(fl_display, "_NET_WM_STATE_ABOVE", False));
    e.xclient.data.l[3] = 1;  // a normal program
    XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(fl_display);
}

void open_main() {
    destroy_all();
    Fltk_State& s = st();
    const Main_Window_State& mw = model().main;
    s.title = mw.title;
    s.main = new Main_Window(mw.options.width, mw.options.height, s.title.c_str());
    if (mw.options.x && mw.options.y) s.main->position(*mw.options.x, *mw.options.y);
    s.main->callback(main_close);
    int top = 0;
    if (!mw.menu.empty()) {
        s.menu_bar = new Fl_Menu_Bar(0, 0, mw.options.width, menu_bar_height);
        sync_menu();
        top += menu_bar_height;
    }
    if (!mw.toolbar.empty()) {
        s.toolbar_group = new Fl_Group(0, top, mw.options.width, mw.toolbar_strip_height());
        s.toolbar_group->end();
        s.toolbar_group->resizable(nullptr);
        build_toolbar();
        top += mw.toolbar_strip_height();
    }
    s.toolbar_rows_added = mw.toolbar_rows_added;
    if (!mw.status.empty()) {
        const int n = static_cast<int>(mw.status.size());
        const int part = mw.options.width / n;
        for (int i = 0; i < n; ++i) {
            Fl_Box* b = new Fl_Box(FL_THIN_DOWN_BOX, i * part, mw.options.height - status_bar_height, part,
                                   status_bar_height, nullptr);
            b->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
            s.status.push_back(b);
        }
        sync_status();
        place_status();
    }
    // The window stretches its client area only: the bars keep their heights when the user
    // resizes it (stretched in proportion, the menu bar grew over the toolbar that a later
    // change put back at its own height).
    s.client_area = new Fl_Box(0, top, mw.options.width, std::max(1, mw.options.height - top - status_height()));
    s.client_area->box(FL_NO_BOX);
    s.main->end();
    s.main->resizable(s.client_area);
    // The first width shows the whole toolbar.
    grow_main(toolbar_width(), 0);
    s.main->show();
    if (mw.options.flags && (*mw.options.flags & StayOnTop)) keep_above(s.main);
    // The window manager places and frames a new window in configures of its own, which
    // carry the first size: a resize asked for before them would be undone by them.
    await_main(std::chrono::seconds(2), [](const XWindowAttributes& a) { return a.map_state == IsViewable; });
}

Fl_Cursor cursor_of(int shape) {
    switch (shape) {
        case CursorBusy: return FL_CURSOR_WAIT;
        case CursorCross: return FL_CURSOR_CROSS;
        case CursorText: return FL_CURSOR_INSERT;
        case CursorHand: return FL_CURSOR_HAND;
        default: return FL_CURSOR_DEFAULT;
    }
}

// ---- Child windows and editors ---------------------------------------------------------

std::string without_cr(std::string_view t) {
    std::string s;
    s.reserve(t.size());
    for (char c : t)
        if (c != '\r') s += c;
    return s;
}

// The buttons of a child's own toolbar in the strip whose top is at y.
void add_child_toolbar(int handle, Child& c, const Window_State& w, int y) {
    Fltk_State& s = st();
    int x = w.x + 4;
    c.tooltips.reserve(w.toolbar.size());
    for (const Toolbar_Button& b : w.toolbar) {
        const int bw = b.bitmap ? toolbar_button_width(b) : static_cast<int>(b.text.size() + 2) * 8;
        // A separator leaves a gap before its button, as in the main window's bar.
        if (b.gap_before && &b != &w.toolbar.front()) x += toolbar_gap;
        Fl_Button* fb = new Fl_Button(x, y + 3, bw, toolbar_height - 6);
        put_toolbar_picture(fb, b, c.toolbar_images);
        c.tooltips.push_back(b.tooltip);
        if (!b.tooltip.empty()) fb->tooltip(c.tooltips.back().c_str());
        fb->callback(child_menu_pick, reinterpret_cast<void*>(static_cast<std::intptr_t>(handle) << 32 | b.id));
        s.main->add(fb);
        c.toolbar.push_back(fb);
        x += bw + 4;
    }
}

void open_child(int handle) {
    Fltk_State& s = st();
    const Window_State* w = find_window(handle);
    if (!s.main || !w) return;
    const int top = model().main.client_top();
    Raster_View* v = new Raster_View(handle, w->x, top + w->y, w->width, w->height);
    s.main->add(v);
    Child& c = s.children[handle];
    c = Child{};
    c.view = v;
    c.width = w->width;
    c.height = w->height;
    int y = top + w->y - w->bars_top;
    // The ground of its bars: what lies under the child does not show between the buttons.
    if (w->bars_top > 0 || w->bars_bottom > 0) {
        Fl_Box* ground = new Fl_Box(FL_FLAT_BOX, w->x, y, w->width, w->bars_top, nullptr);
        ground->color(FL_BACKGROUND_COLOR);
        s.main->add(ground);
        c.grounds.push_back(ground);
        if (w->bars_bottom > 0) {
            ground = new Fl_Box(FL_FLAT_BOX, w->x, top + w->y + w->height, w->width, w->bars_bottom, nullptr);
            ground->color(FL_BACKGROUND_COLOR);
            s.main->add(ground);
            c.grounds.push_back(ground);
        }
    }
    if (!w->menu.empty()) {
        c.menu_bar = new Fl_Menu_Bar(w->x, y, w->width, menu_bar_height);
        s.main->add(c.menu_bar);
        y += menu_bar_height;
    }
    add_child_toolbar(handle, c, *w, y);
    if (!w->status.empty()) {
        const std::vector<std::pair<int, int>> parts = child_status_geometry(*w);
        for (std::size_t i = 0; i < w->status.size(); ++i) {
            Fl_Box* b = new Fl_Box(FL_THIN_DOWN_BOX, w->x + parts[i].first, top + w->y + w->height, parts[i].second,
                                   w->bars_bottom, nullptr);
            b->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
            s.main->add(b);
            c.status.push_back(b);
        }
    }
    sync_child_bars(handle);
    // Children live in the main window: it grows to hold one larger than itself.
    c.main_before_x = s.main->x();
    c.main_before_y = s.main->y();
    c.main_before_w = s.main->w();
    c.main_before_h = s.main->h();
    grow_main(w->x + w->width, top + w->y + w->height + w->bars_bottom + status_height());
    c.main_grown_w = s.main->w();
    c.main_grown_h = s.main->h();
    fit_main_surface();
    v->redraw();
    // Widgets added to a shown window are not drawn until they are damaged: the child's own
    // bars would stay hidden under the surface drawn before them.
    for (Fl_Box* g : c.grounds) g->redraw();
    if (c.menu_bar) c.menu_bar->redraw();
    for (Fl_Button* b : c.toolbar) b->redraw();
    for (Fl_Box* b : c.status) b->redraw();
}

// A toolbar given to an open child: its strip over the top of the old picture, which
// shrinks; a pane beside the picture is built again at its new place.
void show_child_toolbar(int handle) {
    Fltk_State& s = st();
    auto it = s.children.find(handle);
    const Window_State* w = find_window(handle);
    if (!s.main || !w || w->toolbar.empty() || it == s.children.end() || !it->second.view || !it->second.toolbar.empty()) return;
    Child& c = it->second;
    const int top = model().main.client_top();
    const int y = top + w->y - toolbar_height;
    // The strip's ground reaches over a pane too, as the child's own bars do.
    Fl_Box* ground = new Fl_Box(FL_FLAT_BOX, w->x - w->pane_width, y, w->pane_width + w->width, toolbar_height, nullptr);
    ground->color(FL_BACKGROUND_COLOR);
    s.main->add(ground);
    c.grounds.push_back(ground);
    add_child_toolbar(handle, c, *w, y);
    c.view->resize(w->x, top + w->y, w->width, w->height);
    c.width = w->width;
    c.height = w->height;
    if (w->pane_dialog && s.dialogs.count(w->pane_dialog)) {
        drop_embedded(w->pane_dialog);
        show_pane(handle);
    }
    sync_child_bars(handle);
    // The whole main window is drawn again: the strip, its buttons and the picture with it.
    s.main->redraw();
}

// The parts of a child's status bar at the widths of the model (kit_child_status.h).
void place_child_status(int handle) {
    auto it = st().children.find(handle);
    const Window_State* w = find_window(handle);
    if (it == st().children.end() || !w) return;
    const std::vector<std::pair<int, int>> parts = child_status_geometry(*w);
    for (std::size_t i = 0; i < it->second.status.size() && i < parts.size(); ++i) {
        Fl_Box* b = it->second.status[i];
        b->resize((it->second.own ? 0 : w->x) + parts[i].first, b->y(), parts[i].second, b->h());
    }
    if (it->second.own) it->second.own->redraw();
    if (st().main) st().main->redraw();
}

// A child's own bars from the model: items, button states and status texts.
void sync_child_bars(int handle) {
    auto it = st().children.find(handle);
    const Window_State* w = find_window(handle);
    if (it == st().children.end() || !w) return;
    Child& c = it->second;
    if (c.menu_bar) {
        Fl_Menu_Bar* main_bar = st().menu_bar;
        c.menu_bar->clear();
        st().menu_bar = c.menu_bar;  // add_menu_items fills the bar of the state
        add_menu_items(w->menu, "", handle);
        st().menu_bar = main_bar;
        c.menu_bar->redraw();
    }
    for (std::size_t i = 0; i < c.toolbar.size() && i < w->toolbar.size(); ++i) {
        c.toolbar[i]->value(w->toolbar[i].checked);
        if (w->toolbar[i].enabled) c.toolbar[i]->activate();
        else c.toolbar[i]->deactivate();
    }
    c.status_texts = w->status;
    for (std::size_t i = 0; i < c.status.size() && i < c.status_texts.size(); ++i) {
        c.status[i]->label(c.status_texts[i].c_str());
        c.status[i]->redraw();
    }
}

void close_child(int handle) {
    Fltk_State& s = st();
    auto it = s.children.find(handle);
    if (it == s.children.end()) return;
    if (s.main) {
        std::vector<Fl_Widget*> bars(it->second.toolbar.begin(), it->second.toolbar.end());
        // The status bar of a window of its own goes with that window.
        if (!it->second.own) bars.insert(bars.end(), it->second.status.begin(), it->second.status.end());
        bars.insert(bars.end(), it->second.grounds.begin(), it->second.grounds.end());
        if (it->second.menu_bar) bars.push_back(it->second.menu_bar);
        for (Fl_Widget* b : bars) {
            s.main->remove(b);
            Fl::delete_widget(b);
        }
    }
    Fl_Widget* wd = it->second.view ? static_cast<Fl_Widget*>(it->second.view) : it->second.editor;
    if (it->second.editor) it->second.editor->buffer(nullptr);
    if (it->second.own) {
        it->second.own->hide();
        Fl::delete_widget(it->second.own);  // with its editor
    } else if (s.main && wd) {
        s.main->remove(wd);
        Fl::delete_widget(wd);
        s.main->redraw();
    }
    s.children.erase(it);
}

constexpr int editor_save_bar_height = 30;

// An editor whose text the user changes: every change reaches the model; Ctrl+S saves.
class Text_Editor : public Fl_Text_Editor {
public:
    Text_Editor(int handle, int x, int y, int w, int h) : Fl_Text_Editor(x, y, w, h), handle_(handle) {}
    int handle(int event) override {
        if (event == FL_KEYBOARD && (Fl::event_state() & FL_CTRL) && Fl::event_key() == 's') {
            WEditSave(handle_);
            return 1;
        }
        return Fl_Text_Editor::handle(event);
    }
    static void changed(int, int, int, int, const char*, void* data) {
        const int h = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
        auto it = st().children.find(h);
        Window_State* w = find_window(h);
        if (it != st().children.end() && w && it->second.buffer) {
            char* text = it->second.buffer->text();
            w->text = text;
            std::free(text);
        }
    }

private:
    int handle_;
};

// The close box of a viewer's own window: a close request of that child (Escape, which
// FLTK hands to the callback as well, leaves it open).
void viewer_close(Fl_Widget*, void* data) {
    const int e = Fl::event();
    if ((e == FL_SHORTCUT || e == FL_KEYBOARD) && Fl::event_key() == FL_Escape) return;
    Win_Message m;
    m.win = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
    post_message(CloseRequest, m);
}

void make_editor(int handle) {
    Fltk_State& s = st();
    auto it = s.children.find(handle);
    const Window_State* w = find_window(handle);
    if (it == s.children.end() || !w || !s.main) return;
    Child& c = it->second;
    if (!c.editor) {
        const int top = model().main.client_top();
        if (c.view) {
            // The main window draws again what the picture covered.
            s.main->remove(c.view);
            s.main->redraw();
            Fl::delete_widget(c.view);
            c.view = nullptr;
        }
        c.buffer = std::make_unique<Fl_Text_Buffer>();
        // A placed child, or one with a menu or toolbar of its own, is drawn in the main
        // window; an editor otherwise gets a window of its own, its status bar with it.
        const bool own = !w->options.x && !w->options.y && !w->options.menu && !w->options.toolbar;
        const int x = own ? 0 : w->x, y = own ? 0 : top + w->y;
        Fl_Group::current(nullptr);
        const bool modify = w->edit.mode.value_or(0) == EditModify;
        // An editable window of its own shows its Save above the text (Ctrl+S saves too).
        const int save_bar = own && modify ? editor_save_bar_height : 0;
        if (own) {
            // The main window grew for the child's picture: it gets its size back.
            if (c.main_grown_w && s.main->w() == c.main_grown_w && s.main->h() == c.main_grown_h &&
                (c.main_grown_w != c.main_before_w || c.main_grown_h != c.main_before_h)) {
                main_to_size(c.main_before_w, c.main_before_h);
                s.main->position(c.main_before_x, c.main_before_y);
                fit_main_surface();
            }
            // The status bar made for the child in the main window moves to its own.
            for (Fl_Widget* b : c.status) s.main->remove(b), Fl::delete_widget(b);
            for (Fl_Widget* g : c.grounds) s.main->remove(g), Fl::delete_widget(g);
            c.status.clear();
            c.grounds.clear();
            c.own = new Fl_Double_Window(w->width, w->height + save_bar + w->bars_bottom);
            c.own->copy_label(w->title.empty() ? " " : w->title.c_str());
            c.own->callback(viewer_close, reinterpret_cast<void*>(static_cast<std::intptr_t>(handle)));
            if (save_bar) {
                Fl_Button* save = new Fl_Button(4, 3, 70, save_bar - 6, "Save");
                save->tooltip("Save the text to its file (Ctrl+S)");
                save->callback([](Fl_Widget*, void* data) { WEditSave(static_cast<int>(reinterpret_cast<std::intptr_t>(data))); },
                               reinterpret_cast<void*>(static_cast<std::intptr_t>(handle)));
            }
            const std::vector<std::pair<int, int>> parts = child_status_geometry(*w);
            for (std::size_t i = 0; i < w->status.size() && i < parts.size(); ++i) {
                Fl_Box* b = new Fl_Box(FL_THIN_DOWN_BOX, parts[i].first, save_bar + w->height, parts[i].second,
                                       w->bars_bottom, nullptr);
                b->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
                c.status.push_back(b);
            }
        }
        if (modify)
            c.editor = new Text_Editor(handle, x, y + save_bar, w->width, w->height);
        else
            c.editor = new Fl_Text_Display(x, y, w->width, w->height);
        c.editor->buffer(c.buffer.get());
        c.editor->textfont(FL_COURIER);
        c.editor->textsize(12);
        if (own) {
            c.own->end();
            c.own->resizable(c.editor);
            sync_child_bars(handle);
            // Cascaded from the main window's corner; a step that would leave the screen
            // starts the cascade again.
            constexpr int step = 28;
            auto place = [&](int k) {
                return std::pair{s.main->x() + 20 + step * k, s.main->y() + top + 20 + step * k};
            };
            auto [vx, vy] = place(s.viewers_placed);
            if (s.viewers_placed > 0 && (vx + w->width > Fl::w() || vy + w->height > Fl::h())) {
                s.viewers_placed = 0;
                std::tie(vx, vy) = place(0);
            }
            ++s.viewers_placed;
            c.own->position(std::clamp(vx, 0, std::max(0, Fl::w() - w->width)),
                            std::clamp(vy, 0, std::max(0, Fl::h() - c.own->h() - dialog_screen_margin)));
            c.own->show();
        } else {
            s.main->add(c.editor);
        }
    }
    // The text is replaced unwatched: the program set it, the user did not edit it.
    void* const data = reinterpret_cast<void*>(static_cast<std::intptr_t>(handle));
    if (c.watching) c.buffer->remove_modify_callback(Text_Editor::changed, data);
    c.buffer->text(without_cr(w->text).c_str());
    c.watching = w->edit.mode.value_or(0) == EditModify;
    if (c.watching) c.buffer->add_modify_callback(Text_Editor::changed, data);
    c.editor->redraw();
}

void editor_insert(int handle, const Journal_Entry& e) {
    auto it = st().children.find(handle);
    if (it == st().children.end() || !it->second.editor) return;
    Child& c = it->second;
    const std::string t = without_cr(e.arg("text"));
    const Window_State* w = find_window(handle);
    // Text appended at the end (the run log) goes to the end; other insertions resynchronise.
    const int at = e.int_arg("position", 1) - 1;
    if (w && at + static_cast<int>(e.arg("text").size()) == static_cast<int>(w->text.size()))
        c.buffer->append(t.c_str());
    else if (w)
        c.buffer->text(without_cr(w->text).c_str());
    c.editor->insert_position(c.buffer->length());
    c.editor->show_insert_position();
}

// Whether a widget of a window has a sibling drawn after it over part of it (the main
// window's own surface under a child window or a pane).
bool covered(const Fl_Widget* w) {
    const Fl_Group* g = w->parent();
    if (!g) return false;
    bool after = false;
    for (int i = 0; i < g->children(); ++i) {
        const Fl_Widget* o = g->child(i);
        if (o == w) {
            after = true;
            continue;
        }
        if (after && o->visible() && o->x() < w->x() + w->w() && w->x() < o->x() + o->w() && o->y() < w->y() + w->h() &&
            w->y() < o->y() + o->h())
            return true;
    }
    return false;
}

void redraw_changed() {
    for (auto& [h, c] : st().children) {
        const Window_State* w = find_window(h);
        if (!c.view || !w || c.view->drawn_revision == w->surface.revision) continue;
        // A surface redrawn alone would paint over what lies on it: the window is drawn again.
        if (covered(c.view) && c.view->window()) c.view->window()->redraw();
        else c.view->redraw();
    }
    for (auto& [id, v] : st().dialogs)
        for (auto& [field, w] : v.widgets)
            if (auto* p = dynamic_cast<Field_Picture*>(w); p && p->surface() && p->drawn_revision != p->surface()->revision)
                p->redraw();
}

// ---- Dialogs ---------------------------------------------------------------------------

struct Field_Ref {
    int dialog, field;
};
std::vector<std::unique_ptr<Field_Ref>> field_refs;

void field_changed(Fl_Widget* w, void* data) {
    const Field_Ref* r = static_cast<const Field_Ref*>(data);
    auto d = model().dialogs.find(r->dialog);
    if (d == model().dialogs.end()) return;
    Field_State* f = d->second.field(r->field);
    if (!f) return;
    Win_Message m;
    m.win = r->dialog;
    m.value1 = r->field;
    switch (f->t.kind) {
        case Field_Kind::PushButton:
        case Field_Kind::ImageButton:
        case Field_Kind::Swatch: post_message(PushButton, m); return;
        case Field_Kind::Text: {
            Fl_Input* in = static_cast<Fl_Input*>(w);
            f->text = detail::typed_text(f->t, in->value());
            // An upper-case field shows the capitals it takes, the cursor where it was.
            if (f->text != in->value()) {
                const int at = in->position();
                in->value(f->text.c_str());
                in->position(std::min(at, static_cast<int>(f->text.size())));
            }
            break;
        }
        case Field_Kind::MultiText: f->text = detail::normalised_lines(static_cast<Fl_Input*>(w)->value()); break;
        case Field_Kind::Integer: {
            // The spinner's input holds what was typed, kept within the 32-bit integers;
            // the core keeps it in the field's range.
            Fl_Spinner* sp = static_cast<Fl_Spinner*>(w);
            detail::take_typed_integer(*f, std::to_string(static_cast<long long>(sp->value())));
            if (sp->value() != f->integer) sp->value(f->integer);
            break;
        }
        case Field_Kind::Spinner:
            if (f->t.real_values) detail::put_spinner_real(*f, static_cast<Fl_Spinner*>(w)->value());
            else f->integer = static_cast<int>(static_cast<Fl_Spinner*>(w)->value());
            break;
        case Field_Kind::Trackbar: f->integer = static_cast<int>(static_cast<Fl_Slider*>(w)->value()); break;
        case Field_Kind::Real:
            f->text = static_cast<Fl_Input*>(w)->value();
            f->bad_read = !detail::read_real(f->text, f->real);
            detail::bound_typed_real(*f);
            if (f->text != static_cast<Fl_Input*>(w)->value()) static_cast<Fl_Input*>(w)->value(f->text.c_str());
            break;
        case Field_Kind::Toggle: f->checked = static_cast<Fl_Button*>(w)->value() != 0; break;
        case Field_Kind::ListBox: f->option = static_cast<Fl_Hold_Browser*>(w)->value(); break;
        case Field_Kind::Combo: {
            Fl_Input_Choice* ic = static_cast<Fl_Input_Choice*>(w);
            f->text = ic->value();
            f->option = 0;
            for (std::size_t i = 0; i < f->t.options.size(); ++i)
                if (f->t.options[i] == f->text) f->option = static_cast<int>(i) + 1;
            break;
        }
        case Field_Kind::Tree: {
            Fl_Tree* tree = static_cast<Fl_Tree*>(w);
            Fl_Tree_Item* item = tree->callback_item();
            const int id = item ? static_cast<int>(reinterpret_cast<std::intptr_t>(item->user_data())) : 0;
            const Fl_Tree_Reason why = tree->callback_reason();
            for (Field_State::Tree_Node& n : f->nodes)
                if (n.id == id && (why == FL_TREE_REASON_OPENED || why == FL_TREE_REASON_CLOSED))
                    n.expanded = why == FL_TREE_REASON_OPENED;
            if (why != FL_TREE_REASON_SELECTED) return;
            f->selected = id;
            break;
        }
        case Field_Kind::CheckBox: f->checked = static_cast<Fl_Check_Button*>(w)->value() != 0; break;
        case Field_Kind::Radio:
            for (Field_State& o : d->second.fields)
                if (o.t.kind == Field_Kind::Radio && o.t.radio_group == f->t.radio_group) o.checked = &o == f;
            break;
        case Field_Kind::DropDown: f->option = static_cast<Fl_Choice*>(w)->value() + 1; break;
        default: break;
    }
    // A typed field that takes its text as the focus leaves it: the focus move reports it,
    // with the field left and the field entered (only the focused field reports a change).
    const bool typed = f->t.kind == Field_Kind::Real || f->t.kind == Field_Kind::Integer;
    if (typed && Fl::focus() != w && !(w->as_group() && w->as_group()->contains(Fl::focus()))) return;
    m.value2 = r->field;  // a change inside one field: left and entered
    post_message(FieldChanged, m);
}

// A grid field: column headers and cells drawn from the model; a click on a cell opens an
// input over it, and Enter, or leaving the input, writes the text back to the model with a
// field-changed message (only when the text changed). Escape drops the edit.
class Grid_View : public Fl_Table {
public:
    Grid_View(int dialog, int field, int x, int y, int w, int h) : Fl_Table(x, y, w, h), dialog_(dialog), field_(field) {
        input_ = new Cell_Input(this);
        input_->hide();
        input_->callback(input_done, this);
        input_->when(FL_WHEN_ENTER_KEY_ALWAYS);
        end();
        callback(table_event, this);
        when(FL_WHEN_NOT_CHANGED | when());
        row_height_all(22);
        col_header_height(22);
        sync();
    }

    // Rows, columns and headers from the model; cells are drawn from it as they are.
    void sync() {
        const Field_State* f = state();
        if (!f) return;
        const int columns = static_cast<int>(std::max<std::size_t>(1, f->t.options.size()));
        // Column titles that are all blank take no header row.
        col_header(std::any_of(f->t.options.begin(), f->t.options.end(),
                               [](const std::string& o) { return o.find_first_not_of(' ') != std::string::npos; }));
        const bool labels = std::any_of(f->row_labels.begin(), f->row_labels.end(), [](const std::string& l) { return !l.empty(); });
        row_header(labels);
        if (labels) {
            // Wide enough for the longest label, in the font the headers are drawn in; a
            // width the resource gives is the least one (a label is never cut).
            fl_font(FL_HELVETICA, 12);
            int widest = 0;
            for (const std::string& l : f->row_labels) widest = std::max(widest, static_cast<int>(fl_width(l.c_str())));
            const int fit = std::clamp(widest + 10, 40, std::max(40, w() / 2));
            row_header_width(f->t.label_width > 0 ? std::max(f->t.label_width, fit) : fit);
        }
        // Hidden columns are 0 wide; each of the others is at least as wide as its title
        // (and its texts, fitted), and the room left is shared among them (the grid
        // scrolls beyond).
        std::vector<char> hidden(static_cast<std::size_t>(columns), 0);
        for (int c = 0; c < columns; ++c) hidden[static_cast<std::size_t>(c)] = Grid_Column_Hidden(*f, c);
        // The widest text of each column (titles bold, cells plain).
        std::vector<int> widest(static_cast<std::size_t>(columns), 0);
        fl_font(FL_HELVETICA_BOLD, 12);
        for (int c = 0; c < columns && c < static_cast<int>(f->t.options.size()); ++c)
            widest[static_cast<std::size_t>(c)] = static_cast<int>(fl_width(f->t.options[static_cast<std::size_t>(c)].c_str()));
        // A least width in characters for the columns of numbers and texts: the title
        // filled out with blanks to that many characters, in the title font.
        if (f->t.column_chars > 0)
            for (int c = 0; c < columns && c < static_cast<int>(f->t.options.size()); ++c)
                if (cell_kind(c) != Cell_Kind::CheckBox) {
                    std::string title = f->t.options[static_cast<std::size_t>(c)];
                    if (title.size() < static_cast<std::size_t>(f->t.column_chars)) title.resize(static_cast<std::size_t>(f->t.column_chars), ' ');
                    widest[static_cast<std::size_t>(c)] = std::max(widest[static_cast<std::size_t>(c)], static_cast<int>(fl_width(title.c_str())));
                }
        fl_font(FL_HELVETICA, 12);
        // The first rows judge the widths: a grid that is filled cell by cell stays fast.
        for (int r = 0; r < (f->columns_fit ? std::min(f->t.rows, Grid_Rows_Measured) : 0); ++r)
            for (int c = 0; c < columns; ++c) {
                const Cell_Kind kind = cell_kind(c);
                if (kind == Cell_Kind::CheckBox) continue;
                const std::string* text = cell(r, c);
                if (!text) continue;
                const char* shown = text->c_str();
                if (kind == Cell_Kind::List) {
                    const std::vector<std::string>* items = column_items(c);
                    const int item = std::atoi(text->c_str());
                    shown = items && item >= 1 && item <= static_cast<int>(items->size()) ? (*items)[static_cast<std::size_t>(item - 1)].c_str() : "";
                }
                widest[static_cast<std::size_t>(c)] = std::max(widest[static_cast<std::size_t>(c)], static_cast<int>(fl_width(shown)));
            }
        // Row labels or rows given after the columns were sized take room from them
        // (the labels' width, a vertical scroll bar): size them again, or the last
        // column goes behind the horizontal scroll bar.
        // A grid too low for a row of the kit's height draws its rows as high as it is.
        const int head = col_header() ? 22 : 0, room_h = h() - Fl::box_dh(box());
        row_h_ = head + 22 > room_h ? std::max(14, room_h - head) : 22;
        const int tall = f->t.rows * row_h_ + head > room_h;
        const int inner = w() - Fl::box_dw(box()) - (tall ? Fl::scrollbar_size() : 0) - (row_header() ? row_header_width() : 0);
        if (cols() != columns || hidden != hidden_ || widest != widest_ || inner != inner_) {
            cols(columns);
            hidden_ = hidden;
            widest_ = widest;
            inner_ = inner;
            std::vector<int> least(static_cast<std::size_t>(columns), 0);
            int sum = 0, shown = 0;
            for (int c = 0; c < columns; ++c) {
                if (hidden[static_cast<std::size_t>(c)]) continue;
                least[static_cast<std::size_t>(c)] = std::max(30, widest[static_cast<std::size_t>(c)] + 10);
                sum += least[static_cast<std::size_t>(c)];
                ++shown;
            }
            // Columns that all fit in an even share take it.
            const int share = std::max(30, inner / std::max(1, shown));
            const bool even = std::all_of(least.begin(), least.end(), [&](int m) { return m <= share; });
            const int extra = shown ? std::max(0, inner - sum) / shown : 0;
            for (int c = 0; c < columns; ++c)
                col_width(c, hidden[static_cast<std::size_t>(c)] ? 0 : even ? share : least[static_cast<std::size_t>(c)] + extra);
        }
        if (rows() != std::max(0, f->t.rows)) rows(std::max(0, f->t.rows));
        if (rows() > 0 && row_height(0) != row_h_) row_height_all(row_h_);
        if (editing() && (edit_row_ >= rows() || edit_col_ >= cols())) cancel_edit();
        redraw();
    }

protected:
    void draw_cell(TableContext context, int r, int c, int x, int y, int w, int h) override {
        const Field_State* f = state();
        switch (context) {
            case CONTEXT_STARTPAGE: fl_font(FL_HELVETICA, 12); return;
            case CONTEXT_COL_HEADER:
                fl_push_clip(x, y, w, h);
                fl_draw_box(FL_THIN_UP_BOX, x, y, w, h, col_header_color());
                fl_color(active_r() ? FL_BLACK : FL_INACTIVE_COLOR);
                fl_font(FL_HELVETICA_BOLD, 12);
                if (f && c < static_cast<int>(f->t.options.size()))
                    fl_draw(f->t.options[static_cast<std::size_t>(c)].c_str(), x, y, w, h, FL_ALIGN_CENTER);
                fl_font(FL_HELVETICA, 12);
                fl_pop_clip();
                return;
            case CONTEXT_ROW_HEADER:
                fl_push_clip(x, y, w, h);
                fl_draw_box(FL_THIN_UP_BOX, x, y, w, h, row_header_color());
                fl_color(active_r() ? FL_BLACK : FL_INACTIVE_COLOR);
                if (f && r < static_cast<int>(f->row_labels.size()))
                    fl_draw(f->row_labels[static_cast<std::size_t>(r)].c_str(), x + 3, y, w - 6, h, FL_ALIGN_LEFT);
                fl_pop_clip();
                return;
            case CONTEXT_CELL: {
                if (editing() && r == edit_row_ && c == edit_col_) return;  // the input covers it
                fl_push_clip(x, y, w, h);
                const int state = cell_state(r, c);
                fl_color(state == FieldEnabled ? FL_WHITE : FL_BACKGROUND_COLOR);
                fl_rectf(x, y, w, h);
                if (const std::string* text = cell(r, c)) {
                    Fl_Color ink = active_r() && state != FieldDisabled ? FL_BLACK : FL_INACTIVE_COLOR;
                    const std::size_t at = index(r, c);
                    const bool coloured = at < f->cell_colour.size() && f->cell_colour[at] >= 0;
                    if (coloured) {
                        const int rgb = f->cell_colour[at];
                        ink = fl_rgb_color(static_cast<uchar>(rgb >> 16), static_cast<uchar>(rgb >> 8), static_cast<uchar>(rgb));
                    }
                    fl_color(ink);
                    const Cell_Kind kind = cell_kind(c);
                    if (kind == Cell_Kind::CheckBox) {
                        fl_rect(x + 4, y + (h - 13) / 2, 13, 13);
                        if (*text == "1") fl_rectf(x + 7, y + (h - 13) / 2 + 3, 7, 7);
                    } else if (kind == Cell_Kind::List) {
                        const std::vector<std::string>* items = column_items(c);
                        const int item = std::atoi(text->c_str());
                        if (items && item >= 1 && item <= static_cast<int>(items->size()))
                            fl_draw((*items)[static_cast<std::size_t>(item - 1)].c_str(), x + 3, y, w - 6, h, FL_ALIGN_LEFT);
                    } else if (text->empty() && coloured) {
                        fl_rectf(x + 2, y + 3, w - 3, h - 5);  // a coloured cell without text: a swatch
                    } else {
                        fl_draw(text->c_str(), x + 3, y, w - 6, h, FL_ALIGN_LEFT);
                    }
                    // Spin buttons: an arrow up over an arrow down at the cell's right.
                    if (f && spin_column(f->t, c + 1) && w > 2 * spin_buttons_width) {
                        const int bx = x + w - spin_buttons_width, mid = y + h / 2;
                        fl_draw_box(FL_THIN_UP_BOX, bx, y, spin_buttons_width, h / 2, FL_BACKGROUND_COLOR);
                        fl_draw_box(FL_THIN_UP_BOX, bx, mid, spin_buttons_width, h - h / 2, FL_BACKGROUND_COLOR);
                        fl_color(state == FieldEnabled && active_r() ? FL_BLACK : FL_INACTIVE_COLOR);
                        const int cx = bx + spin_buttons_width / 2;
                        fl_polygon(cx - 3, mid - 3, cx + 3, mid - 3, cx, mid - 6);
                        fl_polygon(cx - 3, mid + 3, cx + 3, mid + 3, cx, mid + 6);
                    }
                }
                fl_color(FL_LIGHT2);
                fl_rect(x, y, w, h);
                fl_pop_clip();
                return;
            }
            case CONTEXT_RC_RESIZE:
                if (editing()) place_input();
                return;
            default: return;
        }
    }

private:
    // The input over the cell being edited: Escape drops the edit; leaving it commits.
    struct Cell_Input : Fl_Input {
        explicit Cell_Input(Grid_View* g) : Fl_Input(0, 0, 0, 0), grid(g) {}
        int handle(int event) override {
            if (event == FL_KEYBOARD && Fl::event_key() == FL_Escape) {
                grid->cancel_edit();
                return 1;
            }
            // Tab (Shift+Tab back) takes the typed text and edits the next cell of the grid;
            // from its last cell the focus leaves the grid.
            if (event == FL_KEYBOARD && Fl::event_key() == FL_Tab && grid->tab_to((Fl::event_state() & FL_SHIFT) == 0))
                return 1;
            const int used = Fl_Input::handle(event);
            if (event == FL_UNFOCUS) grid->commit();
            return used;
        }
        Grid_View* grid;
    };

    Field_State* state() const {
        auto d = model().dialogs.find(dialog_);
        return d == model().dialogs.end() ? nullptr : d->second.field(field_);
    }
    std::string* cell(int r, int c) const {
        Field_State* f = state();
        if (!f || r < 0 || c < 0) return nullptr;
        const std::size_t columns = std::max<std::size_t>(1, f->t.options.size());
        if (static_cast<std::size_t>(c) >= columns) return nullptr;
        const std::size_t i = static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(c);
        return i < f->cells.size() ? &f->cells[i] : nullptr;
    }
    bool editing() const { return edit_row_ >= 0; }
    std::size_t index(int r, int c) const {
        const Field_State* f = state();
        return f ? static_cast<std::size_t>(r) * std::max<std::size_t>(1, f->t.options.size()) + static_cast<std::size_t>(c) : 0;
    }
    int cell_state(int r, int c) const {
        const Field_State* f = state();
        if (!f) return FieldEnabled;
        const std::size_t at = index(r, c);
        if (at < f->cell_state.size() && f->cell_state[at] >= 0) return f->cell_state[at];
        return static_cast<std::size_t>(c) < f->column_state.size() ? f->column_state[static_cast<std::size_t>(c)] : FieldEnabled;
    }
    Cell_Kind cell_kind(int c) const {
        const Field_State* f = state();
        return f && static_cast<std::size_t>(c) < f->t.column_kinds.size() ? f->t.column_kinds[static_cast<std::size_t>(c)]
                                                                             : Cell_Kind::Text;
    }
    const std::vector<std::string>* column_items(int c) const {
        const Field_State* f = state();
        return f && static_cast<std::size_t>(c) < f->t.column_items.size() ? &f->t.column_items[static_cast<std::size_t>(c)]
                                                                             : nullptr;
    }
    void changed(int r, int c) {
        Win_Message m;
        m.win = dialog_;
        m.value1 = field_;
        m.row = r + 1;
        m.column = c + 1;
        m.value2 = field_;
        post_message(FieldChanged, m);
        redraw();
    }

    void place_input() {
        int x = 0, y = 0, w = 0, h = 0;
        find_cell(CONTEXT_TABLE, edit_row_, edit_col_, x, y, w, h);
        input_->resize(x, y, w, h);
        init_sizes();
    }

    void start_edit(int r, int c) {
        std::string* text = cell(r, c);
        if (!text || cell_state(r, c) != FieldEnabled) return;
        // Check cells toggle; list cells offer the column's items.
        if (cell_kind(c) == Cell_Kind::CheckBox) {
            *text = *text == "1" ? "0" : "1";
            changed(r, c);
            return;
        }
        if (cell_kind(c) == Cell_Kind::List) {
            const std::vector<std::string>* items = column_items(c);
            if (!items || items->empty()) return;
            std::vector<Fl_Menu_Item> menu(items->size() + 1);
            for (std::size_t i = 0; i < items->size(); ++i) menu[i] = Fl_Menu_Item{(*items)[i].c_str(), 0, nullptr, nullptr, 0, 0, 0, 0, 0};
            menu.back() = Fl_Menu_Item{nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0};
            const Fl_Menu_Item* picked = menu[0].popup(Fl::event_x(), Fl::event_y());
            if (!picked) return;
            *text = std::to_string(picked - menu.data() + 1);
            changed(r, c);
            return;
        }
        edit_row_ = r;
        edit_col_ = c;
        place_input();
        // Typing stops at the cell's length limit (FLTK's default: no practical limit).
        const Field_State* f = state();
        const int limit = f ? grid_cell_limit(f->t, c) : 0;
        input_->maximum_size(limit > 0 && cell_kind(c) == Cell_Kind::Text ? limit : 32767);
        input_->value(text->c_str());
        input_->position(0, input_->size());
        input_->show();
        input_->take_focus();
        redraw();
    }

    void commit() {
        if (!editing()) return;
        const int r = edit_row_, c = edit_col_;
        edit_row_ = edit_col_ = -1;
        const std::string typed = input_->value();
        input_->hide();
        redraw();
        std::string* text = cell(r, c);
        if (!text || *text == typed) return;
        *text = typed;
        Win_Message m;
        m.win = dialog_;
        m.value1 = field_;
        m.row = r + 1;
        m.column = c + 1;
        m.value2 = field_;
        post_message(FieldChanged, m);
    }

    // The typed cell taken and the next (or previous) editable text cell opened, row by row;
    // false, with the text taken, when there is none.
    bool tab_to(bool forward) {
        if (!editing()) return false;
        const Field_State* f = state();
        if (!f) return false;
        const int columns = static_cast<int>(std::max<std::size_t>(1, f->t.options.size()));
        const int count = static_cast<int>(f->cells.size());
        const int from = edit_row_ * columns + edit_col_;
        commit();
        for (int i = from + (forward ? 1 : -1); i >= 0 && i < count; i += forward ? 1 : -1) {
            const int r = i / columns, c = i % columns;
            if (r >= rows()) break;
            if (cell_kind(c) == Cell_Kind::CheckBox || cell_kind(c) == Cell_Kind::List || cell_state(r, c) != FieldEnabled)
                continue;
            start_edit(r, c);
            return true;
        }
        return false;
    }

    void cancel_edit() {
        if (!editing()) return;
        edit_row_ = edit_col_ = -1;
        input_->hide();
        redraw();
    }

    static void input_done(Fl_Widget*, void* data) { static_cast<Grid_View*>(data)->commit(); }

    static void table_event(Fl_Widget*, void* data) {
        Grid_View* g = static_cast<Grid_View*>(data);
        if (Fl::event() != FL_PUSH) return;
        g->commit();
        if (g->callback_context() != CONTEXT_CELL) return;
        const int r = g->callback_row(), c = g->callback_col();
        if (g->spin_press(r, c)) return;
        g->start_edit(r, c);
    }

    // A press on the spin buttons of a number cell steps its number; false elsewhere.
    bool spin_press(int r, int c) {
        Field_State* f = state();
        if (!f || !spin_column(f->t, c + 1)) return false;
        int x = 0, y = 0, w = 0, h = 0;
        find_cell(CONTEXT_TABLE, r, c, x, y, w, h);
        if (w <= 2 * spin_buttons_width || Fl::event_x() < x + w - spin_buttons_width) return false;
        if (detail::spin_grid_cell(*f, r + 1, c + 1, Fl::event_y() < y + h / 2 ? 1 : -1)) changed(r, c);
        return true;
    }

    int dialog_, field_;
    Cell_Input* input_ = nullptr;
    int edit_row_ = -1, edit_col_ = -1;
    std::vector<char> hidden_;  // the hidden marks and widest texts the widths were set for
    std::vector<int> widest_;
    int inner_ = -1;  // the room inside labels and scroll bar that they were set for
    int row_h_ = 22;  // the height of its rows
};

void dialog_close(Fl_Widget*, void* data) {
    Win_Message m;
    m.win = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
    m.value1 = 2;  // closing the frame cancels
    post_message(PushButton, m);
}

Fl_Color rgb(int c) {
    return fl_rgb_color(static_cast<uchar>(c >> 16), static_cast<uchar>(c >> 8), static_cast<uchar>(c));
}

// An FLTK image of a raster (null when it is empty).
std::unique_ptr<Fl_Image> raster_image(const Raster& r) {
    if (r.width <= 0 || r.height <= 0) return nullptr;
    std::vector<uchar> rgb_bytes(static_cast<std::size_t>(r.width) * r.height * 3);
    for (std::size_t i = 0; i < r.pixels.size(); ++i) {
        rgb_bytes[i * 3] = static_cast<uchar>(r.pixels[i] >> 16);
        rgb_bytes[i * 3 + 1] = static_cast<uchar>(r.pixels[i] >> 8);
        rgb_bytes[i * 3 + 2] = static_cast<uchar>(r.pixels[i]);
    }
    Fl_RGB_Image view(rgb_bytes.data(), r.width, r.height, 3);
    return std::unique_ptr<Fl_Image>(view.copy());
}

void sync_tree(Fl_Tree* tree, const Field_State& f) {
    // clear() would delete the (hidden) root as well, and every item after it would find
    // no parent: only the root's children go.
    if (tree->root()) tree->clear_children(tree->root());
    std::map<int, Fl_Tree_Item*> items;
    for (const Field_State::Tree_Node& n : f.nodes) {
        Fl_Tree_Item* parent = n.parent ? items[n.parent] : tree->root();
        if (!parent) continue;
        Fl_Tree_Item* it = tree->add(parent, n.text.c_str());
        if (!it) continue;
        it->user_data(reinterpret_cast<void*>(static_cast<std::intptr_t>(n.id)));
        items[n.id] = it;
    }
    for (const Field_State::Tree_Node& n : f.nodes)
        if (Fl_Tree_Item* it = items[n.id]) {
            if (n.expanded) it->open();
            else it->close();
        }
    tree->deselect_all(nullptr, 0);
    if (f.selected && items[f.selected]) tree->select(items[f.selected], 0);
    tree->redraw();
}

// The size of the text of the dialog being brought up to date.
int dialog_text_size = FL_NORMAL_SIZE;
void fit_wrapped_label(Fl_Widget* w);

// A control's font of its own: its size in pixels at 96 an inch, and FLTK's face of its family.
int control_text_size(const Field_Template& t) { return static_cast<int>(std::lround(t.font_points * 96.0 / 72.0)); }
Fl_Font control_font(const Field_Template& t) {
    std::string family;
    for (char ch : t.font_family) family += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    Fl_Font face = FL_HELVETICA;
    if (family.rfind("times", 0) == 0 || family.find("serif") == 0) face = FL_TIMES;
    else if (family.rfind("courier", 0) == 0 || family.find("mono") != std::string::npos) face = FL_COURIER;
    else if (family == "symbol") return FL_SYMBOL;
    return t.font_bold ? face + FL_BOLD : face;
}

// A push or radio button's picture in place of its caption, put on it once; faded when
// the button is disabled.
void put_button_picture(Dialog_View& v, Fl_Widget* wd, const Field_State& f) {
    if (wd->image()) return;
    Raster r;
    if (!detail::field_image(f, r)) return;
    v.images.push_back(raster_image(r));
    wd->image(v.images.back().get());
    for (std::uint32_t& p : r.pixels) p = detail::faded_pixel(p);
    v.images.push_back(raster_image(r));
    wd->deimage(v.images.back().get());
    wd->label(nullptr);
}

void sync_one(Dialog_View& v, Field_State& f) {
    auto w = v.widgets.find(f.t.id);
    if (f.t.id <= 0 || w == v.widgets.end()) return;
    Fl_Widget* wd = w->second;
    switch (f.t.kind) {
        case Field_Kind::Text:
        case Field_Kind::MultiText: static_cast<Fl_Input*>(wd)->value(f.text.c_str()); break;
        case Field_Kind::Integer:
        case Field_Kind::Spinner: {
            Fl_Spinner* sp = static_cast<Fl_Spinner*>(wd);
            if (f.t.real_values) {
                sp->type(FL_FLOAT_INPUT);
                if (const char* form = spinner_printf_format(f.t.format)) sp->format(form);
                sp->range(f.t.real_minimum, f.t.real_maximum);
                sp->step(f.t.real_step);
                sp->value(f.real);
                break;
            }
            // Whole numbers as digits: FLTK's own "%g" writes a million as 1e+06 and reads
            // back only six digits of larger numbers.
            sp->format("%.0f");
            if (f.t.kind == Field_Kind::Spinner) sp->range(f.t.minimum, f.t.maximum);
            else if (f.t.range_given) sp->range(f.t.minimum, f.t.maximum);
            else sp->range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
            sp->step(f.t.step);
            sp->value(f.integer);
            break;
        }
        case Field_Kind::Trackbar: {
            Fl_Slider* sl = static_cast<Fl_Slider*>(wd);
            sl->bounds(f.t.minimum, f.t.maximum);
            sl->step(f.t.step);
            sl->value(f.integer);
            break;
        }
        case Field_Kind::Progress: {
            Fl_Progress* pr = static_cast<Fl_Progress*>(wd);
            pr->minimum(static_cast<float>(f.t.minimum));
            pr->maximum(static_cast<float>(std::max(f.t.minimum + 1, f.t.maximum)));
            pr->value(static_cast<float>(f.integer));
            break;
        }
        case Field_Kind::Real: static_cast<Fl_Input*>(wd)->value(real_field_text(f).c_str()); break;
        case Field_Kind::CheckBox:
        case Field_Kind::Radio:
        case Field_Kind::Toggle:
            static_cast<Fl_Button*>(wd)->value(f.checked);
            if (f.t.bitmap && f.t.kind == Field_Kind::Radio) put_button_picture(v, wd, f);
            break;
        case Field_Kind::PushButton:
            if (f.t.bitmap) put_button_picture(v, wd, f);
            break;
        case Field_Kind::DropDown: {
            Fl_Choice* ch = static_cast<Fl_Choice*>(wd);
            ch->clear();
            // A "/" in an item would start a submenu: it is escaped.
            for (const std::string& o : f.t.options) {
                std::string item;
                for (char c : o) {
                    if (c == '/' || c == '\\') item += '\\';
                    item += c;
                }
                ch->add(item.c_str());
            }
            ch->value(f.option - 1);
            break;
        }
        case Field_Kind::ListBox: {
            Fl_Hold_Browser* b = static_cast<Fl_Hold_Browser*>(wd);
            b->clear();
            for (const std::string& o : f.t.options) b->add(o.c_str());
            b->value(f.option);
            break;
        }
        case Field_Kind::Combo: {
            Fl_Input_Choice* ic = static_cast<Fl_Input_Choice*>(wd);
            ic->clear();
            for (const std::string& o : f.t.options) ic->add(o.c_str());
            ic->value(f.text.c_str());
            break;
        }
        case Field_Kind::Tree: sync_tree(static_cast<Fl_Tree*>(wd), f); break;
        case Field_Kind::Swatch: wd->color(rgb(static_cast<int>(f.colour))); break;
        case Field_Kind::Picture:
        case Field_Kind::ImageButton:
        {
            // The program's image, else the resource's bitmap.
            Raster r;
            if (detail::field_image(f, r)) {
                v.images.push_back(raster_image(r));
                wd->image(v.images.back().get());
                if (f.t.kind == Field_Kind::ImageButton) {
                    // A disabled button shows its picture faded, as the headless one does.
                    Raster faded = r;
                    for (std::uint32_t& p : faded.pixels) p = detail::faded_pixel(p);
                    v.images.push_back(raster_image(faded));
                    wd->deimage(v.images.back().get());
                }
                if (f.t.kind == Field_Kind::ImageButton && f.t.caption && !f.t.label.empty()) {
                    // The caption under the picture.
                    wd->copy_label(f.t.label.c_str());
                    wd->align(FL_ALIGN_INSIDE | FL_ALIGN_BOTTOM | FL_ALIGN_IMAGE_OVER_TEXT);
                    wd->labelsize(11);
                } else {
                    wd->label(nullptr);
                }
            } else {
                wd->image(nullptr);
                wd->deimage(nullptr);
            }
            break;
        }
        case Field_Kind::Grid: static_cast<Grid_View*>(wd)->sync(); break;
        case Field_Kind::Tab: {
            Fl_Tabs* t = static_cast<Fl_Tabs*>(wd);
            if (f.option >= 1 && f.option <= t->children()) t->value(t->child(f.option - 1));
            for (int i = 0; i < t->children() && i < static_cast<int>(f.t.pages.size()); ++i) {
                if (detail::tab_page_off(f, f.t.pages[static_cast<std::size_t>(i)])) t->child(i)->deactivate();
                else t->child(i)->activate();
                // A page retitled by the program (WDialogTitle on the page).
                if (i >= static_cast<int>(f.t.options.size())) continue;
                const std::string& header = f.t.options[static_cast<std::size_t>(i)];
                const char* now = t->child(i)->label();
                if (header != (now ? now : "")) {
                    t->child(i)->copy_label(header.c_str());
                    t->redraw();
                }
            }
            break;
        }
        default:
            wd->copy_label(f.t.label.c_str());
            wd->labelsize(f.t.font_points > 0 ? control_text_size(f.t) : dialog_text_size);
            if (f.t.font_points > 0) wd->labelfont(control_font(f.t));
            if (wd->align() & FL_ALIGN_WRAP) fit_wrapped_label(wd);
            else fit_caption(wd, f.t.kind);
            break;
    }
    // Typed text in a font of the control's own.
    if (f.t.font_points > 0) {
        const int size = control_text_size(f.t);
        const Fl_Font face = control_font(f.t);
        if (f.t.kind == Field_Kind::Text || f.t.kind == Field_Kind::Real || f.t.kind == Field_Kind::MultiText)
            static_cast<Fl_Input*>(wd)->textsize(size), static_cast<Fl_Input*>(wd)->textfont(face);
        // Captions of buttons and boxes (a picture in place of the caption keeps its own).
        const bool button = f.t.kind == Field_Kind::CheckBox || f.t.kind == Field_Kind::Radio ||
                            f.t.kind == Field_Kind::Toggle || f.t.kind == Field_Kind::PushButton;
        if (button && !f.t.bitmap) {
            wd->labelsize(size), wd->labelfont(face);
            fit_caption(wd, f.t.kind);  // a caption too wide for its box is drawn smaller
        }
        if (f.t.kind == Field_Kind::DropDown) static_cast<Fl_Choice*>(wd)->textsize(size), static_cast<Fl_Choice*>(wd)->textfont(face);
        if (f.t.kind == Field_Kind::Integer || f.t.kind == Field_Kind::Spinner)
            static_cast<Fl_Spinner*>(wd)->textsize(size), static_cast<Fl_Spinner*>(wd)->textfont(face);
    }
    // Typed text in a dialog of a font size of its own (unless the control has its own font).
    if (dialog_text_size != FL_NORMAL_SIZE && f.t.font_points <= 0) {
        if (f.t.kind == Field_Kind::Text || f.t.kind == Field_Kind::Real) static_cast<Fl_Input*>(wd)->textsize(dialog_text_size);
        if (f.t.kind == Field_Kind::Integer || f.t.kind == Field_Kind::Spinner) static_cast<Fl_Spinner*>(wd)->textsize(dialog_text_size);
        if (f.t.kind == Field_Kind::DropDown) static_cast<Fl_Choice*>(wd)->textsize(dialog_text_size);
    }
    // States: read-only inputs keep their text selectable but take no typing.
    const bool input = f.t.kind == Field_Kind::Text || f.t.kind == Field_Kind::MultiText || f.t.kind == Field_Kind::Real;
    if (input) static_cast<Fl_Input*>(wd)->readonly(f.state == FieldReadOnly);
    if (f.state == FieldDisabled || (!input && f.state == FieldReadOnly && f.t.kind != Field_Kind::Grid &&
                                     f.t.kind != Field_Kind::Label && f.t.kind != Field_Kind::Group))
        wd->deactivate();
    else
        wd->activate();
    // A spinner's colours are those of its input field (Fl_Spinner's own, not the group's).
    const bool spinner = f.t.kind == Field_Kind::Integer || f.t.kind == Field_Kind::Spinner;
    if (f.t.kind != Field_Kind::Swatch) {
        if (f.back >= 0) {
            if (spinner) static_cast<Fl_Spinner*>(wd)->color(rgb(f.back));
            else wd->color(rgb(f.back));
        } else if (input) {
            wd->color(f.state == FieldReadOnly ? FL_BACKGROUND_COLOR : FL_BACKGROUND2_COLOR);
        }
    }
    if (f.fore >= 0) {
        wd->labelcolor(rgb(f.fore));
        if (input) static_cast<Fl_Input*>(wd)->textcolor(rgb(f.fore));
        if (spinner) static_cast<Fl_Spinner*>(wd)->textcolor(rgb(f.fore));
    }
    // A boxless control drawn again over itself would thicken its antialiased caption: the
    // window draws what lies under it first.
    if (wd->box() == FL_NO_BOX && wd->window()) wd->window()->damage(FL_DAMAGE_ALL, wd->x(), wd->y(), wd->w(), wd->h());
    else wd->redraw();
}

void sync_dialog(int id) {
    auto v = st().dialogs.find(id);
    auto d = model().dialogs.find(id);
    if (v == st().dialogs.end() || d == model().dialogs.end()) return;
    // The dialog's text in its font size (the kit laid it out for that size).
    dialog_text_size = static_cast<int>(std::lround(dialog_font_pixels * dialog_text_scale(d->second.font_size)));
    if (!d->second.font_size) dialog_text_size = FL_NORMAL_SIZE;
    for (Field_State& f : d->second.fields) sync_one(v->second, f);
    dialog_text_size = FL_NORMAL_SIZE;
    for (auto& [page, pv] : st().dialogs)
        if (pv.parent == id && page != id) sync_dialog(page);
}

// The dialog and field whose widget holds a widget (0, 0 for none).
std::pair<int, int> field_of(Fl_Widget* w) {
    if (!w) return {0, 0};
    for (const auto& [id, v] : st().dialogs) {
        auto d = model().dialogs.find(id);
        if (d == model().dialogs.end()) continue;
        for (const auto& [field, wd] : v.widgets) {
            const Field_State* f = d->second.field(field);
            // Buttons take no part, and a grid reports its cells itself.
            const Field_Kind k = f ? f->t.kind : Field_Kind::Label;
            if (k == Field_Kind::Tab || k == Field_Kind::Group || k == Field_Kind::Label || k == Field_Kind::PushButton ||
                k == Field_Kind::ImageButton || k == Field_Kind::Grid)
                continue;
            if (wd == w || (wd->as_group() && wd->as_group()->contains(w))) return {id, field};
        }
    }
    return {0, 0};
}

void focus_moved(Fl_Widget* before, Fl_Widget* after) {
    if (before == after || !before || !after || before->window() != after->window()) return;
    const auto [left_dialog, left] = field_of(before);
    const auto [entered_dialog, entered] = field_of(after);
    if (!left || !entered || left == entered) return;
    Win_Message m;
    m.win = left_dialog;
    m.value1 = left;
    m.value2 = entered;
    (void)entered_dialog;
    post_message(FieldChanged, m);
}

void tab_changed(Fl_Widget* w, void* data) {
    const Field_Ref* r = static_cast<const Field_Ref*>(data);
    auto d = model().dialogs.find(r->dialog);
    if (d == model().dialogs.end()) return;
    Field_State* f = d->second.field(r->field);
    Fl_Tabs* tabs = static_cast<Fl_Tabs*>(w);
    if (!f || !tabs->value()) return;
    const int index = tabs->find(tabs->value());
    if (index < 0 || index >= static_cast<int>(f->t.options.size())) return;
    // A disabled page is not shown: the page that was shown stays.
    if (index < static_cast<int>(f->t.pages.size()) && detail::tab_page_off(*f, f->t.pages[static_cast<std::size_t>(index)])) {
        if (f->option >= 1 && f->option <= tabs->children()) tabs->value(tabs->child(f->option - 1));
        return;
    }
    f->option = index + 1;
    Win_Message m;
    m.win = r->dialog;
    m.value1 = r->field;
    if (index < static_cast<int>(f->t.pages.size())) {
        f->page = f->t.pages[static_cast<std::size_t>(index)];
        m.value2 = f->page;
    }
    post_message(TabChanged, m);
}

void build_fields(Dialog_View& v, int id, int dx, int dy);

bool has_default_button(int dialog) {
    auto d = model().dialogs.find(dialog);
    if (d == model().dialogs.end()) return false;
    for (const Field_State& f : d->second.fields)
        if (f.t.kind == Field_Kind::PushButton && f.t.default_button) return true;
    return false;
}

Fl_Widget* make_widget(Dialog_View& v, int id, Field_State& f, int dx, int dy) {
    const Field_Template& t = f.t;
    const int x = t.x + dx, y = t.y + dy;
    switch (t.kind) {
        case Field_Kind::Label: return new Fl_Box(x, y, t.width, t.height);
        case Field_Kind::Group: return new Fl_Box(FL_ENGRAVED_FRAME, x, y, t.width, t.height, nullptr);
        case Field_Kind::Text: {
            Fl_Input* in = new Fl_Input(x, y, t.width, t.height);
            if (t.cell_limit > 0) in->maximum_size(t.cell_limit);
            return in;
        }
        case Field_Kind::MultiText: {
            // Listings in multi-line fields are laid out in columns, as the core draws them.
            Fl_Multiline_Input* in = new Dialog_Multiline_Input(x, y, t.width, t.height, has_default_button(id));
            in->textfont(FL_COURIER);
            in->textsize(12);
            if (t.cell_limit > 0) in->maximum_size(t.cell_limit);
            return in;
        }
        case Field_Kind::Integer: {
            Fl_Spinner* sp = new Fl_Spinner(x, y, t.width, t.height);
            // Every 32-bit integer, or the field's range (sync_one).
            sp->range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
            sp->step(1);
            leave_enter_to_dialog(sp);
            return sp;
        }
        case Field_Kind::Spinner: {
            Fl_Spinner* sp = new Fl_Spinner(x, y, t.width, t.height);
            leave_enter_to_dialog(sp);
            return sp;
        }
        case Field_Kind::Trackbar: return new Trackbar_Slider(x, y, t.width, t.height, t.end_texts);
        case Field_Kind::Progress: {
            Fl_Progress* pr = new Fl_Progress(x, y, t.width, t.height);
            pr->selection_color(fl_rgb_color(0x30, 0x70, 0xC0));
            return pr;
        }
        case Field_Kind::Real: return new Fl_Float_Input(x, y, t.width, t.height);
        case Field_Kind::CheckBox: return new Check_Box(x, y, t.width, t.height);
        case Field_Kind::Radio:
            // A radio button that shows a picture stands pressed in while it is chosen.
            if (t.bitmap) return new Fl_Radio_Button(x, y, t.width, t.height);
            return new Fl_Radio_Round_Button(x, y, t.width, t.height);
        case Field_Kind::Toggle: return new Fl_Toggle_Button(x, y, t.width, t.height);
        case Field_Kind::DropDown: return new Fl_Choice(x, y, t.width, t.height);
        case Field_Kind::ListBox: return new Fl_Hold_Browser(x, y, t.width, t.height);
        case Field_Kind::Combo: return new Fl_Input_Choice(x, y, t.width, t.height);
        case Field_Kind::Tree: {
            Fl_Tree* tree = new Fl_Tree(x, y, t.width, t.height);
            tree->showroot(0);
            tree->end();
            return tree;
        }
        case Field_Kind::Swatch: {
            Fl_Button* b = new Fl_Button(x, y, t.width, t.height);
            b->box(FL_DOWN_BOX);
            return b;
        }
        case Field_Kind::ImageButton: return new Fl_Button(x, y, t.width, t.height);
        case Field_Kind::Picture: return new Field_Picture(id, t.id, x, y, t.width, t.height);
        case Field_Kind::Grid: return new Grid_View(id, t.id, x, y, t.width, t.height);
        case Field_Kind::Tab: {
            Fl_Tabs* tabs = new Fl_Tabs(x, y, t.width, t.height);
            for (std::size_t i = 0; i < t.options.size(); ++i) {
                Fl_Group* g = new Fl_Group(x, y + 25, t.width, t.height - 25);
                g->copy_label(t.options[i].c_str());
                // A page dialog's fields, inside the page.
                if (i < t.pages.size() && model().dialogs.count(t.pages[i])) {
                    Dialog_View& pv = st().dialogs[t.pages[i]];
                    pv = Dialog_View{};
                    pv.parent = id;
                    build_fields(pv, t.pages[i], x + 2, y + 28);
                }
                g->end();
            }
            tabs->end();
            tabs->when(FL_WHEN_CHANGED);
            return tabs;
        }
        case Field_Kind::PushButton:
            if (t.default_button) return new Default_Button(x, y, t.width, t.height);
            return new Fl_Button(x, y, t.width, t.height);
    }
    (void)v;
    return nullptr;
}

// The room across a control for its caption: a check or round button's box takes the left.
int caption_room(Fl_Widget* w, Field_Kind k) {
    const bool boxed = k == Field_Kind::CheckBox || k == Field_Kind::Radio;
    const bool framed = k == Field_Kind::PushButton || k == Field_Kind::Toggle || k == Field_Kind::Group;
    // A default button draws its caption left of the return arrow (as wide as the button is
    // high, at most a third of its width).
    const int arrow = dynamic_cast<Default_Button*>(w) ? std::min(w->h(), w->w() / 3) - 4 : 0;
    return w->w() - arrow - (boxed ? 20 : framed ? 8 : 2);
}

// The kit lays captions out for its own font; one that FLTK's font draws wider than its
// control is drawn smaller, so that it neither runs over the controls beside it nor is cut.
void fit_caption(Fl_Widget* w, Field_Kind k) {
    if (!w->label() || !*w->label() || k == Field_Kind::Picture || k == Field_Kind::ImageButton) return;
    if (Check_Box* c = dynamic_cast<Check_Box*>(w)) c->mark = w->labelsize();
    const int room = caption_room(w, k);
    if (k == Field_Kind::Label && (w->align() & FL_ALIGN_WRAP)) {
        // A label of several lines: its words wrap within the box, drawn smaller when they
        // take more lines than it holds.
        // FLTK keeps 3 pixels clear on each side of a text aligned left or right.
        const int across = w->w() - ((w->align() & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT)) && w->w() > 11 ? 6 : 0);
        // A check or round button's caption, beside its box, may go one size smaller.
    const int least = k == Field_Kind::CheckBox || k == Field_Kind::Radio ? 7 : 8;
    for (int size = w->labelsize(); size >= least; --size) {
            w->labelsize(size);
            fl_font(w->labelfont(), size);
            int lw = across, lh = 0;
            fl_measure(w->label(), lw, lh, 0);
            if (lw <= across && lh <= w->h()) return;
        }
        return;
    }
    // A check or round button's caption, beside its box, may go one size smaller.
    const int least = k == Field_Kind::CheckBox || k == Field_Kind::Radio ? 7 : 8;
    for (int size = w->labelsize(); size >= least; --size) {
        w->labelsize(size);
        int lw = 0, lh = 0;
        w->measure_label(lw, lh);
        if (lw <= room) return;
    }
}

// A label broken into lines at its box's width: drawn smaller until its lines fit its height.
void fit_wrapped_label(Fl_Widget* w) { fit_caption(w, Field_Kind::Label); }

// The room a label may take across: the kit lays it out for its own font, and one that
// FLTK's font draws wider runs on into the gap before the next control of its row (or to
// the dialog's margin, within its group box) before it is drawn smaller.
int label_room(const std::vector<Field_State>& fields, const Field_Template& t, int dialog_width) {
    int right = dialog_width - 4;
    for (const Field_State& o : fields) {
        const Field_Template& u = o.t;
        if (&u == &t) continue;
        const bool row = u.y < t.y + t.height && t.y < u.y + u.height;
        const bool inside = u.x <= t.x && t.x + t.width <= u.x + u.width && u.y <= t.y && t.y + t.height <= u.y + u.height;
        if (u.kind == Field_Kind::Group || u.kind == Field_Kind::Tab) {
            if (inside) right = std::min(right, u.x + u.width - 4);
        } else if (row && u.x >= t.x + t.width) {
            right = std::min(right, u.x - 2);
        }
    }
    return std::max(t.width, right - t.x);
}

bool shows_caption(Field_Kind k) {
    switch (k) {
        case Field_Kind::Label: case Field_Kind::Group: case Field_Kind::CheckBox: case Field_Kind::Radio:
        case Field_Kind::Toggle: case Field_Kind::PushButton: case Field_Kind::ImageButton: case Field_Kind::Picture:
            return true;
        default: return false;
    }
}

void build_fields(Dialog_View& v, int id, int dx, int dy) {
    auto d = model().dialogs.find(id);
    if (d == model().dialogs.end()) return;
    for (Field_State& f : d->second.fields) {
        const Field_Template& t = f.t;
        field_refs.push_back(std::make_unique<Field_Ref>(Field_Ref{id, t.id}));
        void* ref = field_refs.back().get();
        Fl_Widget* w = make_widget(v, id, f, dx, dy);
        if (!w) continue;
        // Only the controls whose text is their caption show it (as the core draws them): a
        // field's text is its value, and the label before it is a control of its own.
        const bool pictured = t.bitmap && (t.kind == Field_Kind::Radio || t.kind == Field_Kind::PushButton);
        if (shows_caption(t.kind) && !t.label.empty() && !pictured) w->copy_label(t.label.c_str());
        if (!t.tooltip.empty()) w->copy_tooltip(t.tooltip.c_str());
        if (t.kind == Field_Kind::Label) {
            w->align((t.align == Text_Align::right    ? FL_ALIGN_RIGHT
                      : t.align == Text_Align::centre ? FL_ALIGN_CENTER
                                                      : FL_ALIGN_LEFT) |
                     FL_ALIGN_INSIDE);
            int lw = 0, lh = 0;
            w->measure_label(lw, lh);
            if (lw + 2 > t.width) {
                const int room = label_room(d->second.fields, t, d->second.width);
                // A text that the gap beside it cannot take, in a box made for two lines of its
                // text (as the kit measures them), wraps its words in the box from its top.
                const double scale = dialog_text_scale(t.font_points > 0 ? t.font_points : d->second.font_size);
                if (lw + 2 > room && t.height >= 2 * static_cast<int>(std::lround(font_cell_height * scale)))
                    w->align(w->align() | FL_ALIGN_WRAP | FL_ALIGN_TOP);
                else w->size(std::min(lw + 2, room), w->h());
            }
        } else if ((t.kind == Field_Kind::CheckBox || t.kind == Field_Kind::Radio) && !pictured && !t.label.empty()) {
            // A caption that FLTK draws wider than the box runs on into the gap before the
            // next control of its row, as a label does, before it is drawn smaller.
            int lw = 0, lh = 0;
            w->measure_label(lw, lh);
            if (lw + 22 > t.width) w->size(std::min(lw + 22, label_room(d->second.fields, t, d->second.width)), w->h());
        }
        fit_caption(w, t.kind);
        if (t.kind == Field_Kind::Progress) w->align(FL_ALIGN_INSIDE);
        if (t.kind == Field_Kind::Group) w->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
        if (t.kind == Field_Kind::Text || t.kind == Field_Kind::MultiText) w->when(FL_WHEN_CHANGED);
        if (t.kind == Field_Kind::Tab) w->callback(tab_changed, ref);
        else if (t.kind != Field_Kind::Label && t.kind != Field_Kind::Group && t.kind != Field_Kind::Grid &&
                 t.kind != Field_Kind::Progress && t.kind != Field_Kind::Picture)
            w->callback(field_changed, ref);
        if (t.id > 0) v.widgets[t.id] = w;
    }
}

// A dialog that the window manager placed (the kit asked for no place) partly beyond the
// screen's edge, once it is mapped, is moved on to the screen with its frame.
void keep_dialog_on_screen(void* data) {
    const int id = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
    auto v = st().dialogs.find(id);
    if (v == st().dialogs.end() || !v->second.window || !v->second.window->shown()) return;
    Fl_Window* w = v->second.window;
    const int title = std::max(0, w->decorated_h() - w->h());
    const int border = std::max(0, (w->decorated_w() - w->w()) / 2);
    const int x = std::clamp(w->x(), border, std::max(border, Fl::w() - w->w() - border));
    const int y = std::clamp(w->y(), title, std::max(title, Fl::h() - w->h() - border));
    if (x != w->x() || y != w->y()) w->position(x, y);
}

// The field a program gave the input focus (WDialogSetField) takes it once its dialog shows.
void focus_dialog_field(int id) {
    auto d = model().dialogs.find(id);
    auto v = st().dialogs.find(id);
    if (d == model().dialogs.end() || v == st().dialogs.end() || !v->second.window || !v->second.window->shown()) return;
    auto w = v->second.widgets.find(d->second.focus);
    if (w != v->second.widgets.end() && w->second) w->second->take_focus();
}

// Where a child window stands on the screen: its own window, or its part of the main
// window. False while it is not shown.
bool child_on_screen(int handle, int& x, int& y, int& w, int& h) {
    const auto it = st().children.find(handle);
    if (it == st().children.end()) return false;
    const Child& c = it->second;
    if (c.own) {
        if (!c.own->shown()) return false;
        x = c.own->x(), y = c.own->y(), w = c.own->w(), h = c.own->h();
        return true;
    }
    const Fl_Widget* v = c.view ? static_cast<const Fl_Widget*>(c.view) : c.editor;
    if (!v) return false;
    int dx = 0, dy = 0;
    Fl_Window* top = v->top_window_offset(dx, dy);
    if (!top || !top->shown()) return false;
    x = top->x() + dx, y = top->y() + dy, w = v->w(), h = v->h();
    return true;
}

void show_dialog(int id) {
    Fltk_State& s = st();
    auto d = model().dialogs.find(id);
    if (d == model().dialogs.end()) return;
    if (s.dialogs.count(id) && s.dialogs[id].window) {
        sync_dialog(id);
        s.dialogs[id].window->show();
        focus_dialog_field(id);
        return;
    }
    Dialog_View v;
    // A dialog larger than the screen is shown in a window that fits it (room left for the
    // window manager's frame), its fields in a scrolled area.
    const int width = d->second.width, height = d->second.height;
    const int room_w = std::max(200, Fl::w() - dialog_screen_margin), room_h = std::max(150, Fl::h() - 2 * dialog_screen_margin);
    const bool scrolled = width > room_w || height > room_h;
    const int shown_w = scrolled ? std::min(room_w, width + (height > room_h ? Fl::scrollbar_size() : 0)) : width;
    const int shown_h = scrolled ? std::min(room_h, height + (width > room_w ? Fl::scrollbar_size() : 0)) : height;
    v.window = new Dialog_Window(shown_w, shown_h, id);
    v.window->copy_label(d->second.caption.c_str());
    // Without a caption, no title bar: the window manager would name it for itself.
    if (!d->second.captioned) v.window->border(0);
    v.window->callback(dialog_close, reinterpret_cast<void*>(static_cast<std::intptr_t>(id)));
    Fl_Scroll* scroll = scrolled ? new Fl_Scroll(0, 0, shown_w, shown_h) : nullptr;
    build_fields(v, id, 0, 0);
    if (scroll) scroll->end();
    v.window->end();
    if (d->second.type == Modal) v.window->set_modal();
    // A semi-modeless dialog takes the input of the other windows: it stays above them, so
    // that a click on the main window never hides it.
    else if (d->second.type == SemiModeless) v.window->set_non_modal();
    int x = v.window->x(), y = v.window->y();
    if (d->second.placement == DialogCentred) x = (Fl::w() - shown_w) / 2, y = (Fl::h() - shown_h) / 2;
    else if (d->second.placement == DialogAt) x = d->second.place_x, y = d->second.place_y;
    // A dialog loaded as a child of a window, where the program does not place it, stands
    // centred over that window.
    int ox = 0, oy = 0, ow = 0, oh = 0;
    const bool over_owner = d->second.placement == DialogDefault && d->second.owner != root_window &&
                            child_on_screen(d->second.owner, ox, oy, ow, oh);
    if (over_owner) x = ox + (ow - shown_w) / 2, y = oy + (oh - shown_h) / 2;
    // Wherever it is asked for, it stays on the screen.
    if (d->second.placement != DialogDefault || scrolled || over_owner)
        v.window->position(std::clamp(x, 0, std::max(0, Fl::w() - shown_w)), std::clamp(y, 0, std::max(0, Fl::h() - shown_h)));
    s.dialogs[id] = std::move(v);
    sync_dialog(id);
    s.dialogs[id].window->show();
    focus_dialog_field(id);
    if (d->second.placement == DialogDefault && !scrolled && !over_owner) {
        dialogs_placed_by_manager[id] = now_seconds();
        Fl::add_timeout(0.3, keep_dialog_on_screen, reinterpret_cast<void*>(static_cast<std::intptr_t>(id)));
    }
}

void drop_dialog(int id, bool unload) {
    auto v = st().dialogs.find(id);
    if (v == st().dialogs.end() || !v->second.window) return;
    v->second.window->hide();
    if (unload) {
        Fl::delete_widget(v->second.window);
        st().dialogs.erase(v);
        // The widgets of its pages, and of theirs, went with the window.
        erase_page_views(id);
    }
}

// ---- Table functions -------------------------------------------------------------------

bool fltk_start() {
    static int started = -1;
    if (started < 0) {
        Display* d = XOpenDisplay(nullptr);
        started = d != nullptr;
        if (d) {
            fl_open_display(d);
            Fl::visual(FL_RGB);
            Fl::scheme("gtk+");
            // The kit lays dialogs out for 7-pixel characters; FLTK's 14-point default runs
            // labels into the fields beside them.
            FL_NORMAL_SIZE = 12;
        }
    }
    if (started) set_screen_size(Fl::w(), Fl::h());
    return started == 1;
}

void pump(bool force) {
    const double t = now_seconds();
    if (force || t - st().last_check > 0.03) {
        st().last_check = t;
        Fl::check();
    }
}

void fltk_present(const Journal_Entry& e) {
    journal_to_file(e);
    Fltk_State& s = st();
    const std::string& c = e.call;
    bool force = false;
    if (c == "WindowOpen") {
        open_main();
        force = true;
    } else if (c == "WindowClose") {
        destroy_all();
    } else if (c == "WindowTitle") {
        if (e.int_arg("handle") == root_window && s.main) {
            s.title = model().main.title;
            s.main->label(s.title.c_str());
        }
    } else if (c == "WMenuSetState" || c == "WMenuSetString" || c == "WMenuSwap" ||
               c == "WMenuItemInsert" || c == "WMenuPopupNumber" || c == "WToolbarSetState" ||
               (c == "WindowStatusBarString" && e.has("window"))) {
        if (c == "WMenuSwap") place_bars();
        sync_menu();
        sync_toolbar();
        for (const auto& [h, child] : s.children) sync_child_bars(h);
        if (c == "WindowStatusBarString") sync_status();
    } else if (c == "WToolbarSwap") {
        place_bars();
    } else if (c == "WDialogResize") {
        auto v = s.dialogs.find(e.int_arg("dialog"));
        auto d = model().dialogs.find(e.int_arg("dialog"));
        if (v != s.dialogs.end() && v->second.window && d != model().dialogs.end())
            v->second.window->size(d->second.width, d->second.height);
        force = true;
    } else if (c == "WindowStatusBarWidths" || c == "WindowStatusBarParts") {
        place_status();
    } else if (c == "ChildStatusBarWidths") {
        place_child_status(e.int_arg("handle"));
    } else if (c == "WindowPaneDialog") {
        show_pane(e.int_arg("handle"));
        force = true;
    } else if (c == "WDialogTitle") {
        auto v = s.dialogs.find(e.int_arg("dialog"));
        if (v != s.dialogs.end() && v->second.window)
            v->second.window->copy_label(model().dialogs[e.int_arg("dialog")].caption.c_str());
    } else if (c == "WindowClientDialog") {
        show_client_dialog();
        force = true;
    } else if (c == "WindowStatusBarString") {
        sync_status();
        // Parts in proportions make room for their texts.
        if (model().main.status_relative) place_status();
    } else if (c == "WMenuHighlight") {
        sync_status();
        place_status();
    } else if (c == "WCursorShape") {
        if (s.main) s.main->cursor(cursor_of(model().main.cursor));
        force = true;
    } else if (c == "WindowOpenChild") {
        open_child(e.int_arg("handle"));
    } else if (c == "ChildToolbarShow") {
        show_child_toolbar(e.int_arg("handle"));
        force = true;
    } else if (c == "WindowCloseChild") {
        close_child(e.int_arg("handle"));
    } else if (c == "WEditFile") {
        make_editor(e.int_arg("window"));
    } else if (c == "WEditPutTextPart") {
        editor_insert(e.int_arg("window"), e);
    } else if (c == "WDialogShow") {
        show_dialog(e.int_arg("dialog"));
        force = true;
    } else if (c == "WDialogSetField") {
        focus_dialog_field(model().current_dialog);
    } else if (c == "WDialogHide") {
        drop_dialog(e.int_arg("dialog"), false);
    } else if (c == "WDialogUnload") {
        if (e.int_arg("dialog") == s.client_dialog) show_client_dialog();
        drop_embedded(e.int_arg("dialog"));
        drop_dialog(e.int_arg("dialog"), true);
    } else if (c.rfind("WDialogPut", 0) == 0 || c == "WDialogFieldState" || c.rfind("WGrid", 0) == 0 ||
               c.rfind("WDialogRange", 0) == 0 || c == "WDialogSpinnerStep" || c == "WDialogTabState" || c == "WDialogColour" ||
               c == "WDialogClearField" || c.rfind("WDialogTree", 0) == 0 || c == "WDialogSetTab") {
        // A page's fields belong to the window of the dialog that holds the page.
        sync_dialog(model().current_dialog);
    } else if (c == "WMessage") {
        if (e.int_arg("type") == Resize && e.int_arg("win") == root_window && s.main) {
            // The window at the size the program took (a scripted resize gives it), the
            // client dialog's fields where the model laid them out for it.
            const Main_Window_State& mw = model().main;
            if (s.client_dialog) show_client_dialog();  // sizes the window too
            else if (s.main->w() != mw.options.width || s.main->h() != mw.options.height) main_to_model_size();
            pump(true);
        }
        if (e.int_arg("type") == Resize) redraw_changed();
        if (e.int_arg("type") == FieldChanged) sync_dialog(e.int_arg("win"));
        return;
    } else if (c == "WBitmapPut") {
        redraw_changed();
        force = true;
    } else if (c.rfind("IGr", 0) == 0 || c.rfind("IPg", 0) == 0 || c == "WglSwapBuffers") {
        redraw_changed();
    }
    pump(force);
}

// A small modal box of our own: message, buttons; a scripted answer closes it by itself.
struct Box_Result {
    int answer = 0;
    Fl_Window* window = nullptr;
};

struct Box_Button : Fl_Button {
    Box_Button(int x, int y, int w, int h, const char* l, int answer, Box_Result* r) : Fl_Button(x, y, w, h, l) {
        data2 = reinterpret_cast<void*>(static_cast<std::intptr_t>(answer));
        callback([](Fl_Widget* wd, void* d) {
            Box_Result* res = static_cast<Box_Result*>(d);
            res->answer = static_cast<int>(reinterpret_cast<std::intptr_t>(static_cast<Box_Button*>(wd)->data2));
            res->window->hide();
        }, r);
    }
    void* data2;
};

void scripted_close(void* data) { static_cast<Box_Result*>(data)->window->hide(); }

int fltk_close_box(int button_type, int icon, int default_button, std::string_view message, std::string_view title,
                   const int* scripted) {
    struct B {
        const char* label;
        int answer;
    };
    std::vector<B> buttons;
    switch (button_type) {
        case OKCancel: buttons = {{"OK", CommonOK}, {"Cancel", CommonCancel}}; break;
        case YesNo: buttons = {{"Yes", CommonYes}, {"No", CommonNo}}; break;
        case YesNoCancel: buttons = {{"Yes", CommonYes}, {"No", CommonNo}, {"Cancel", CommonCancel}}; break;
        case RetryCancel: buttons = {{"Retry", 1}, {"Cancel", CommonCancel}}; break;
        case AbortRetryIgnore: buttons = {{"Abort", 1}, {"Retry", 2}, {"Ignore", 3}}; break;
        default: buttons = {{"OK", CommonOK}}; break;
    }
    // Lines joined by a carriage return (with or without a line feed) are lines of the box;
    // "@" would start an FLTK symbol.
    std::string text;
    for (std::size_t i = 0; i < message.size(); ++i) {
        const char ch = message[i];
        if (ch == '\r') {
            text += '\n';
            if (i + 1 < message.size() && message[i + 1] == '\n') ++i;
        } else {
            text += ch;
            if (ch == '@') text += '@';
        }
    }
    const std::string caption(title);
    const char* mark = icon == StopIcon ? "X" : icon == QuestionIcon ? "?" : icon == ExclamationIcon ? "!" : "i";
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    int text_w = 0, text_h = 0;
    fl_measure(text.c_str(), text_w, text_h, 0);
    const int width = std::clamp(text_w + 90, 320, std::max(320, std::min(900, Fl::w() - 40)));
    // Lines too long for the box wrap: measure them at its width.
    text_w = width - 75;
    text_h = 0;
    fl_measure(text.c_str(), text_w, text_h, 0);
    const int text_box_h = std::clamp(text_h + 10, 60, std::max(60, Fl::h() - 120));
    const int height = text_box_h + 70;
    Box_Result r;
    Fl_Window win(width, height);
    win.copy_label(caption.c_str());
    r.window = &win;
    Fl_Box icon_box(FL_OVAL_BOX, 15, 20, 40, 40, mark);
    icon_box.labelsize(22);
    icon_box.color(icon == StopIcon ? FL_RED : FL_BACKGROUND2_COLOR);
    Fl_Box text_box(65, 10, width - 75, text_box_h);
    text_box.copy_label(text.c_str());
    text_box.align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    std::vector<std::unique_ptr<Box_Button>> made;
    int x = width - static_cast<int>(buttons.size()) * 90 - 10;
    // Enter presses the default button (the first one when none is named).
    Box_Button* default_press = nullptr;
    for (const B& b : buttons) {
        made.push_back(std::make_unique<Box_Button>(x, height - 40, 80, 28, b.label, b.answer, &r));
        if (b.answer == default_button || button_type == OKOnly) default_press = made.back().get();
        x += 90;
    }
    if (!default_press) default_press = made.front().get();
    default_press->shortcut(FL_Enter);
    win.end();
    win.set_modal();
    win.show();
    default_press->take_focus();
    const bool automatic = scripted || model().scripted;
    const int answer = button_type == OKOnly ? CommonOK : scripted ? *scripted : default_button;
    if (automatic) Fl::add_timeout(0.15, scripted_close, &r);
    while (win.shown()) Fl::wait();
    Fl::remove_timeout(scripted_close, &r);
    if (automatic) return answer;
    return r.answer ? r.answer : (button_type == OKOnly ? CommonOK : CommonCancel);
}

// "Description|*.a;*.b|..." as an FLTK chooser pattern "Description ({*.a,*.b})\t...":
// one filter item per description, its patterns as alternatives in braces ("|" would
// cut the item in two in FLTK's filter menu).
std::string chooser_pattern(const std::string& filter) {
    std::string out;
    for (const File_Filter& f : file_filters(filter)) {
        std::string joined;
        for (const std::string& one : f.patterns) joined += (joined.empty() ? "" : ",") + one;
        if (f.patterns.size() > 1) joined = "{" + joined + "}";
        if (!out.empty()) out += "\t";
        // FLTK takes the text from the item's first parenthesis to its last as the
        // patterns, and a tab ends the item: the description shows its own in brackets.
        std::string description = f.description;
        for (char& c : description) c = c == '(' ? '[' : c == ')' ? ']' : c == '\t' ? ' ' : c;
        out += description + " (" + joined + ")";
    }
    return out.empty() ? "*" : out;
}

struct Chooser_Script {
    Fl_File_Chooser* chooser;
    std::string answer;
    bool cancel;
};

void scripted_choice(void* data) {
    Chooser_Script* s = static_cast<Chooser_Script*>(data);
    if (!s->cancel) s->chooser->value(s->answer.c_str());
    s->chooser->hide();
}

// FLTK's chooser turns a name typed into its name field into a full path at every key
// and leaves the caret at the start, so that the next letters land before the folder
// ("new1.pcr" comes back as "/d/r/d/c/d/p..."): the field's own callback is given the
// full path with the caret where the user typed.
struct Typed_Name {
    Fl_Callback* callback = nullptr;
    void* data = nullptr;
    Fl_File_Chooser* chooser = nullptr;
};

void typed_name(Fl_Widget* w, void* data) {
    const Typed_Name* t = static_cast<const Typed_Name*>(data);
    Fl_Input* in = static_cast<Fl_Input*>(w);
    const std::string typed = in->value() ? in->value() : "";
    if (!typed.empty() && typed[0] != '/' && typed[0] != '~' && typed[0] != '$' && t->chooser->directory()) {
        std::string folder = t->chooser->directory();
        if (!folder.empty() && folder.back() != '/') folder += '/';
        const int caret = in->position();
        in->value((folder + typed).c_str());
        in->position(caret + static_cast<int>(folder.size()));
    }
    // A full path typed from its first "/": FLTK makes the folder of "/tmp" the empty one
    // and clears the field, so that the rest lands after the working folder; the root
    // folder is chosen instead and the field keeps what was typed.
    const std::string now = in->value() ? in->value() : "";
    if (now.rfind('/') == 0 && t->chooser->directory() && std::string_view(t->chooser->directory()) != "/") {
        const int caret = in->position();
        t->chooser->directory("/");
        in->value(now.c_str());
        in->position(caret);
    }
    if (t->callback) t->callback(w, t->data);
}

Fl_File_Input* name_field(Fl_Group* g) {
    for (int i = 0; i < g->children(); ++i) {
        if (auto* f = dynamic_cast<Fl_File_Input*>(g->child(i))) return f;
        if (Fl_Group* c = g->child(i)->as_group())
            if (Fl_File_Input* f = name_field(c)) return f;
    }
    return nullptr;
}

Fl_Choice* show_choice(Fl_Group* g) {
    for (int i = 0; i < g->children(); ++i) {
        if (auto* c = dynamic_cast<Fl_Choice*>(g->child(i)); c && c->label() && std::string_view(c->label()) == "Show:")
            return c;
        if (Fl_Group* in = g->child(i)->as_group())
            if (Fl_Choice* c = show_choice(in)) return c;
    }
    return nullptr;
}

// FLTK's chooser gives its "Show:" choice a fixed width that cuts a filter naming several
// formats: the window is widened (within the screen) until the longest entry shows whole.
void widen_for_filters(Fl_Window* chooser) {
    Fl_Choice* show = chooser ? show_choice(chooser) : nullptr;
    if (!show || !show->menu()) return;
    fl_font(show->textfont(), show->textsize());
    int widest = 0;
    for (int i = 0; i < show->size(); ++i)
        if (const char* t = show->menu()[i].label()) widest = std::max(widest, static_cast<int>(fl_width(t)));
    // The box, the text's inset and the drop-down arrow.
    const int need = widest + Fl::box_dw(show->box()) + 6 + std::min(20, show->h() - 4);
    const int room = std::max(chooser->w(), Fl::w() - dialog_screen_margin);
    const int grow = std::min(need - show->w(), room - chooser->w());
    if (grow <= 0) return;
    chooser->size(chooser->w() + grow, chooser->h());
    chooser->position(std::clamp(chooser->x(), 0, std::max(0, Fl::w() - chooser->w())), chooser->y());
}

bool fltk_select_file(const File_Request& q, std::string& chosen) {
    int type = q.directory ? Fl_File_Chooser::DIRECTORY | ((q.flags & DirCreate) ? Fl_File_Chooser::CREATE : 0)
               : (q.flags & (SaveDialog | PromptOn)) ? Fl_File_Chooser::CREATE
               : (q.flags & MultiFile)  ? Fl_File_Chooser::MULTI
                                        : Fl_File_Chooser::SINGLE;
    const std::string pattern = q.directory ? std::string("*") : chooser_pattern(q.filter);
    // A file dialog opens in a folder with the name (none for a pattern such as "*.pcr",
    // which the filter shows); FLTK's name field holds the folder before it.
    std::string start = q.start.find_first_not_of(' ') == std::string::npos ? std::string(".") : q.start;
    std::string start_name;
    if (!q.directory) {
        const File_Dialog_Start at = file_dialog_start(q.start);
        start = at.folder + (at.folder.ends_with('/') ? "" : "/");
        start_name = at.name;
    }
    // A folder chooser names what it asks for (FLTK's texts are static: set for this dialog).
    struct Labels {
        const char* name = Fl_File_Chooser::filename_label;
        const char* existing = Fl_File_Chooser::existing_file_label;
        ~Labels() {
            Fl_File_Chooser::filename_label = name;
            Fl_File_Chooser::existing_file_label = existing;
        }
    } labels;
    if (q.directory) {
        Fl_File_Chooser::filename_label = "Folder:";
        Fl_File_Chooser::existing_file_label = "Please choose an existing folder!";
    }
    Fl_File_Chooser chooser(start.c_str(), pattern.c_str(), type, q.title.c_str());
    chooser.preview(0);
    if (q.filter_index > 0) chooser.filter_value(q.filter_index);
    widen_for_filters(chooser.newButton->window());
    if (!start_name.empty()) chooser.value((start + start_name).c_str());
    Typed_Name typed;
    if (Fl_File_Input* name = chooser.newButton->window() ? name_field(chooser.newButton->window()) : nullptr) {
        typed = Typed_Name{name->callback(), name->user_data(), &chooser};
        name->callback(typed_name, &typed);
    }
    chooser.show();
    const bool automatic = q.scripted || model().scripted;
    Chooser_Script script{&chooser, q.scripted && !q.scripted->words.empty() ? q.scripted->words[0] : "",
                          !q.scripted || q.scripted->words.empty() || q.scripted->words[0] == "cancel"};
    if (automatic) Fl::add_timeout(0.3, scripted_choice, &script);
    while (chooser.shown()) Fl::wait();
    Fl::remove_timeout(scripted_choice, &script);
    if (automatic) {
        if (script.cancel) return false;
        chosen = script.answer;
        return true;
    }
    if (chooser.count() < 1 || !chooser.value()) return false;
    chosen = chooser.value();
    if (!chosen.empty() && chosen[0] != '/' && chooser.directory())
        chosen = std::string(chooser.directory()) + (std::string(chooser.directory()).ends_with('/') ? "" : "/") + chosen;
    if (q.chosen_filter) *q.chosen_filter = chooser.filter_value();
    if (chooser.count() > 1) {
        // The folder, then the names, each ended by a NUL.
        const std::string first = chooser.value(1);
        const std::size_t slash = first.rfind('/');
        chosen = first.substr(0, slash == std::string::npos ? 0 : slash) + '\0';
        for (int i = 1; i <= chooser.count(); ++i) {
            const std::string p = chooser.value(i);
            chosen += p.substr(p.rfind('/') + 1) + '\0';
        }
    }
    return true;
}

bool fltk_select_colour(std::string_view title, int& rgb, const Script_Item* scripted) {
    if (scripted || model().scripted) {
        if (!scripted || scripted->words.size() != 3) return false;
        rgb = std::clamp(std::atoi(scripted->words[0].c_str()), 0, 255) << 16 |
              std::clamp(std::atoi(scripted->words[1].c_str()), 0, 255) << 8 |
              std::clamp(std::atoi(scripted->words[2].c_str()), 0, 255);
        return true;
    }
    uchar r = static_cast<uchar>(rgb >> 16), g = static_cast<uchar>(rgb >> 8), b = static_cast<uchar>(rgb);
    const std::string t(title);
    if (!fl_color_chooser(t.c_str(), r, g, b, 1)) return false;
    rgb = r << 16 | g << 8 | b;
    return true;
}

bool fltk_wait_input(double seconds) {
    if (seconds <= 0.0) Fl::check();
    else Fl::wait(seconds);
    return st().main != nullptr && st().main->shown();
}

bool fltk_save_window(int handle, const std::string& filename) {
    Fltk_State& s = st();
    if (!s.main || !s.main->shown()) return false;
    Fl_Widget* area = s.main;
    Fl_Window* window = s.main;
    int x = 0, y = 0, w = s.main->w(), h = s.main->h();
    if (handle != root_window) {
        auto it = s.children.find(handle);
        if (it == s.children.end()) return false;
        area = it->second.view ? static_cast<Fl_Widget*>(it->second.view) : it->second.editor;
        if (it->second.own) window = it->second.own;
        x = area->x(), y = area->y(), w = area->w(), h = area->h();
    }
    // A window shown a moment ago may not be mapped yet (a loaded X server): what is drawn
    // before it is mapped is lost, so wait for it, then draw and read back.
    window->wait_for_expose();
    redraw_changed();
    window->redraw();
    Fl::flush();
    Fl::check();
    XSync(fl_display, False);
    window->make_current();
    unsigned char* rgb = fl_read_image(nullptr, x, y, w, h);
    if (!rgb) return false;
    Raster r;
    r.resize(w, h);
    for (int i = 0; i < w * h; ++i)
        r.pixels[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(rgb[3 * i]) << 16 |
                                                static_cast<std::uint32_t>(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    delete[] rgb;
    return write_png(r, filename);
}

const Backend fltk{"fltk",           fltk_start,      fltk_present,       fltk_close_box,
                   fltk_select_file, fltk_wait_input, fltk_save_window, fltk_select_colour,
                   true};

}  // namespace

const Backend& fltk_backend() { return fltk; }

}  // namespace gui
