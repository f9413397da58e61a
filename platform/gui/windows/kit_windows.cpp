/*
 * Lays out the main window's bars and client area, gives child windows their own bars and panes,
 * and changes settings of the current dialog. Main window changes go into model().main first; then
 * widen_to_toolbars adjusts the window's size where toolbars are involved, and fit_main_surface
 * and fit_client_dialog bring the content into line with it. That order matters, because the
 * fitting steps read the size the earlier step leaves. Status bar settings are only stored, and
 * status_geometry works out the pixels from them on request. The current_ functions choose between
 * a child's bar and the main window's for the menu, toolbar and status calls.
 */
#include "gui/windows/kit_windows.h"

#include <algorithm>
#include <cmath>

#include "gui/core/kit_calls.h"
#include "gui/core/kit_model.h"
#include "gui/core/kit_text.h"
#include "gui/dialogs/kit_resources.h"
#include "gui/core/kit_base.h"

namespace gui {

using detail::Call;

namespace {

// Pixels a status-bar part needs to show its text whole (the text starts 4 pixels in).
int status_text_room(const std::string& text) {
    // An empty text needs no room at all, not even the margin, so the whole width of a blank part
    // counts as spare.
    return text.empty() ? 0 : static_cast<int>(text.size()) * font_cell_width + 8;
}

// Parts given in ten-thousandths of the bar: a part too narrow for its text takes the
// pixels it lacks from the parts wider than theirs, in proportion to what they have spare,
// as far as they have; the parts keep their order and fill the bar.
std::vector<int> relative_part_widths(const std::vector<int>& given, const std::vector<std::string>& texts, int bar) {
    const int n = static_cast<int>(texts.size());
    std::vector<int> w(static_cast<std::size_t>(n), -1);
    long fixed = 0;
    int free_parts = 0;
    for (int i = 0; i < n; ++i) {
        // Parts beyond the given list count as -1, that is, as free parts sharing what the fixed
        // ones leave.
        const int g = i < static_cast<int>(given.size()) ? given[static_cast<std::size_t>(i)] : -1;
        if (g >= 0) {
            // On a bar of 800 pixels, 2500 ten-thousandths come to 200 pixels.
            w[static_cast<std::size_t>(i)] = static_cast<int>(std::lround(static_cast<double>(g) * bar / 10000.0));
            fixed += w[static_cast<std::size_t>(i)];
        } else {
            ++free_parts;
        }
    }
    const long rest = std::max(0L, bar - fixed);
    int seen = 0;
    for (int i = 0; i < n; ++i)
        if (w[static_cast<std::size_t>(i)] < 0) {
            ++seen;
            // The last free part also takes the remainder of the division: 100 pixels over three
            // free parts give 33, 33 and 34.
            w[static_cast<std::size_t>(i)] = static_cast<int>(seen == free_parts ? rest - (rest / free_parts) * (free_parts - 1) : rest / free_parts);
        }
    long lack = 0, spare = 0;
    for (int i = 0; i < n; ++i) {
        const int need = status_text_room(texts[static_cast<std::size_t>(i)]);
        lack += std::max(0, need - w[static_cast<std::size_t>(i)]);
        spare += std::max(0, w[static_cast<std::size_t>(i)] - need);
    }
    // No more moves than the wide parts can spare. If the lack is greater, they shrink exactly to
    // their need and the narrow parts share what that yields.
    const long moved = std::min(lack, spare);
    if (moved <= 0) return w;
    long given_so_far = 0, taken_so_far = 0, lack_seen = 0, spare_seen = 0;
    for (int i = 0; i < n; ++i) {
        const int need = status_text_room(texts[static_cast<std::size_t>(i)]);
        int& x = w[static_cast<std::size_t>(i)];
        if (x < need) {
            // Widths of 100, 100 and 100 with needs of 140, 80 and 60 lack 40 and have 60 spare,
            // so 40 pixels move. The first part grows to 140. The second gives 40 * 20 / 60 = 13
            // and keeps 87; the running total then reaches 40, so the third gives 27 and keeps 73.
            // The sum is still 300.
            lack_seen += need - x;
            const long to = moved * lack_seen / lack;  // running shares: the pixels add up exactly
            x += static_cast<int>(to - given_so_far);
            given_so_far = to;
        } else if (x > need) {
            spare_seen += x - need;
            const long to = moved * spare_seen / spare;
            x -= static_cast<int>(to - taken_so_far);
            taken_so_far = to;
        }
    }
    return w;
}

}  // namespace

// Gives one pair of left edge and width for each part, in order, so that the result can be indexed
// like status.
std::vector<std::pair<int, int>> Main_Window_State::status_geometry() const {
    std::vector<std::pair<int, int>> out;
    const int n = static_cast<int>(status.size());
    if (n == 0) return out;
    // A menu item's hint takes the whole bar, as long as it shows.
    if (status_under_hint) {
        out.emplace_back(0, options.width);
        // The other parts stay in the list with no width at the right edge, which keeps the number
        // of entries equal to the number of parts.
        out.resize(static_cast<std::size_t>(n), {options.width, 0});
        return out;
    }
    // Relative widths arrive here already turned into pixels with no negative entry left, so the
    // sharing of free parts below concerns pixel widths only.
    const std::vector<int> widths = status_relative ? relative_part_widths(status_widths, status, options.width) : status_widths;
    int fixed = 0, free_parts = 0;
    for (int i = 0; i < n; ++i) {
        const int w = i < static_cast<int>(widths.size()) ? widths[static_cast<std::size_t>(i)] : -1;
        if (w >= 0) fixed += w;
        else ++free_parts;
    }
    const int rest = std::max(0, options.width - fixed);
    int x = 0;
    for (int i = 0; i < n; ++i) {
        int w = i < static_cast<int>(widths.size()) ? widths[static_cast<std::size_t>(i)] : -1;
        if (w < 0) w = free_parts ? rest / free_parts : 0;
        // This applies to the last part of the bar even if its own width is fixed, provided some
        // part is free. With a width of 501 and widths {-1, -1, 100}, the free parts get 200 each
        // and the last one 101.
        if (i == n - 1 && free_parts) w = std::max(0, options.width - x);  // the last free part takes the odd pixels
        // Fixed widths that add up to more than the bar are cut at its right edge: 300 and 300 on
        // a bar of 500 give 300 and 200, and a part after them would get 0.
        w = std::min(w, std::max(0, options.width - x));
        out.emplace_back(x, w);
        x += w;
    }
    return out;
}

// The part counts from 0 here, unlike in WindowStatusBarString. Parts without a style of their own
// are sunken.
int Main_Window_State::status_style(int part) const {
    return part >= 0 && part < static_cast<int>(status_styles.size()) ? status_styles[static_cast<std::size_t>(part)] : StatusSunken;
}

namespace detail {

void widen_to_toolbars() {
    Kit_Model& m = model();
    Main_Window_State& mw = m.main;
    // As far as the screen allows, leaving room for the window manager's frame.
    const int room = std::max(200, m.screen_width - screen_frame_margin);
    const Main_Window_State::Toolbar_Layout t = mw.toolbar_layout();
    // The width only grows towards the toolbars' need, and no further than the room on the screen.
    // A window already wide enough keeps its width.
    mw.options.width = std::clamp(std::max(mw.options.width, std::min(mw.toolbar_width(), room)), 1, max_window_extent);
    // Rows after the first add to the window's height (as far as the screen allows), so that
    // the client area keeps its height; rows that go take back what they added.
    const int want = std::max(0, t.rows - 1) * toolbar_height;
    // Only the difference from what earlier calls added is applied, so calling this again with the
    // same rows changes nothing. Going from two rows to three adds one toolbar_height; going from
    // three back to one takes two away.
    int add = want - mw.toolbar_rows_added;
    // Growth stops at the screen's room, and a window already taller than that gets nothing.
    // Shrinking leaves at least one pixel.
    if (add > 0) add = std::min(add, std::max(0, std::max(150, m.screen_height - screen_frame_margin) - mw.options.height));
    else add = std::max(add, 1 - mw.options.height);
    mw.options.height = std::clamp(mw.options.height + add, 1, max_window_extent);
    // The amount recorded is the one granted, not the one wanted, so when rows go later the window
    // loses no more than it gained.
    mw.toolbar_rows_added += add;
}

// Places the fields of the client dialog for the present client area and tells whether any of them
// moved or changed size. It works from the placement noted by WindowClientDialog, not from the
// last result, so repeated resizing does not add up errors.
bool fit_client_dialog() {
    Kit_Model& m = model();
    auto d = m.dialogs.find(m.main.client_dialog);
    // base and fields are read with the same index below, so a dialog whose number of fields has
    // changed since its placement was noted is left alone.
    if (!m.main.open || d == m.dialogs.end() || d->second.fields.size() != m.main.client_base.size()) return false;
    Dialog_State& dialog = d->second;
    const auto& base = m.main.client_base;
    // The picture that stretches: the largest one marked so.
    int stretch = -1;
    long area = 0;
    for (std::size_t i = 0; i < base.size(); ++i)
        if (dialog.fields[i].t.kind == Field_Kind::Picture && dialog.fields[i].t.stretch && long(base[i][2]) * base[i][3] > area) {
            stretch = static_cast<int>(i);
            area = long(base[i][2]) * base[i][3];
        }
    if (stretch < 0) return false;
    const auto& p = base[static_cast<std::size_t>(stretch)];
    // A picture of at least 16 pixels each way, whatever the window.
    const int dw = std::max(m.main.options.width - m.main.client_base_width, 16 - p[2]);
    const int dh = std::max(m.main.client_height() - m.main.client_base_height, 16 - p[3]);
    bool changed = false;
    for (std::size_t i = 0; i < base.size(); ++i) {
        const auto& b = base[i];
        std::array<int, 4> r = b;
        if (static_cast<int>(i) == stretch) {
            r[2] += dw;
            r[3] += dh;
        } else {
            // A field that starts at or under the picture's lower edge moves down only, even if it
            // also lies to the right. One to the right that reaches below the picture's top moves
            // sideways. Fields above or to the left stay where they are.
            if (b[1] >= p[1] + p[3]) r[1] += dh;                                          // below it
            else if (b[0] >= p[0] + p[2] && b[1] + b[3] > p[1]) r[0] += dw;               // beside it
        }
        Field_Template& t = dialog.fields[i].t;
        // The comparison has to come before the assignments, which overwrite the old placement.
        if (t.x != r[0] || t.y != r[1] || t.width != r[2] || t.height != r[3]) changed = true;
        t.x = r[0];
        t.y = r[1];
        t.width = r[2];
        t.height = r[3];
    }
    dialog.width = std::max(1, m.main.client_base_width + dw);
    dialog.height = std::max(1, m.main.client_base_height + dh);
    return changed;
}

// Expects w to hold its outer place and size and turns them into those of the drawing surface.
// Call it once for that size, since a second call would take the bars off again.
void child_bars(Window_State& w) {
    Kit_Model& m = model();
    const ChildWindowOptions& o = w.options;
    if (o.menu) {
        auto it = m.menus.find(*o.menu);
        // The window gets its own copy, so checks and texts changed later affect this window and
        // not the stored menu. An unknown number simply leaves the window without that bar.
        if (it != m.menus.end()) w.menu = it->second;
    }
    if (o.toolbar) {
        auto it = m.toolbars.find(*o.toolbar);
        if (it != m.toolbars.end()) w.toolbar = it->second;
    }
    if (o.status_parts && *o.status_parts > 0) w.status.assign(static_cast<std::size_t>(std::min(*o.status_parts, 64)), "");
    w.bars_top = (w.menu.empty() ? 0 : menu_bar_height) + (w.toolbar.empty() ? 0 : toolbar_height);
    w.bars_bottom = w.status.empty() ? 0 : status_bar_height;
    // The surface is what the strips leave (at least one pixel).
    const int bars = std::min(w.bars_top + w.bars_bottom, w.height - 1);
    w.bars_top = std::min(w.bars_top, bars);
    w.bars_bottom = bars - w.bars_top;
    w.y += w.bars_top;
    w.height -= bars;
}

namespace {
// Gives null for the root window and also when the current handle no longer finds a window, so the
// functions below then fall back to the main window's bars.
Window_State* current_child() {
    Kit_Model& m = model();
    return m.current_window == root_window ? nullptr : find_window(m.current_window);
}
}  // namespace

// A child without a menu, such as the main surface, leaves the main window's menu in effect. The
// reference leads into the window's state, so fetch it for each use instead of keeping it.
std::vector<Menu_Item>& current_menu() {
    Window_State* w = current_child();
    return w && !w->menu.empty() ? w->menu : model().main.menu;
}

std::vector<Toolbar_Button>& current_toolbar() {
    Window_State* w = current_child();
    return w && !w->toolbar.empty() ? w->toolbar : model().main.toolbar;
}

std::vector<std::string>& current_status() {
    Window_State* w = current_child();
    return w && !w->status.empty() ? w->status : model().main.status;
}

}  // namespace detail

void WindowClientDialog(int dialog_id) {
    Kit_Model& m = model();
    Call c("WindowClientDialog");
    c.i("dialog", dialog_id);
    if (!m.main.open) {
        c.refuse(ErrNoWindow, "no main window");
    } else if (dialog_id == 0) {
        // Number 0 only ends the link: the window keeps its size, and the dialog's fields stay
        // where they were last placed.
        m.main.client_dialog = 0;
    } else if (auto d = m.dialogs.find(dialog_id); d == m.dialogs.end()) {
        c.refuse(ErrNoDialog, "no dialog " + std::to_string(dialog_id));
    } else {
        m.main.client_dialog = dialog_id;
        d->second.shown = true;
        d->second.type = Modeless;
        // The placement is noted before anything is fitted, because fit_client_dialog measures
        // every later change against it.
        m.main.client_base.clear();
        for (const Field_State& f : d->second.fields) m.main.client_base.push_back({f.t.x, f.t.y, f.t.width, f.t.height});
        m.main.client_base_width = d->second.width;
        m.main.client_base_height = d->second.height;
        // The window fits the dialog, and is wide enough for its toolbars: the dialog then
        // fills the client area. A dialog whose picture stretches takes a larger window as
        // it stands, the picture filling the room.
        const bool stretches = std::any_of(d->second.fields.begin(), d->second.fields.end(), [](const Field_State& f) {
            return f.t.kind == Field_Kind::Picture && f.t.stretch;
        });
        const int fit_height = m.main.client_top() + d->second.height + (m.main.status.empty() ? 0 : status_bar_height);
        // Without a stretching picture the window takes the dialog's width even if it was wider: a
        // dialog of 400 in a window of 640 makes it 400. With one, the window stays at 640 and the
        // picture takes the other 240.
        m.main.options.width = std::clamp(stretches ? std::max(d->second.width, m.main.options.width) : d->second.width, 1,
                                          max_window_extent);
        m.main.options.height = std::clamp(stretches ? std::max(fit_height, m.main.options.height) : fit_height, 1,
                                           max_window_extent);
        // That height holds every toolbar row.
        m.main.toolbar_rows_added = std::max(0, m.main.toolbar_layout().rows - 1) * toolbar_height;
        detail::widen_to_toolbars();
        // Runs after the widening because it reads the final window size.
        detail::fit_client_dialog();
        c.i("width", m.main.options.width).i("height", m.main.options.height);
    }
    c.done();
}

// Sets widths in pixels, where a negative one marks a free part. Parts beyond the list are free as
// well, so fewer widths than parts are accepted. A refused call leaves the former widths in force.
void WindowStatusBarWidths(const std::vector<int>& widths) {
    Kit_Model& m = model();
    Call c("WindowStatusBarWidths");
    std::string all;
    for (int w : widths) all += (all.empty() ? "" : ",") + std::to_string(w);
    c.s("widths", all);
    if (m.main.status.empty()) c.refuse(ErrBadValue, "no status bar");
    else if (widths.size() > m.main.status.size()) c.refuse(ErrBadValue, "more widths than parts");
    else {
        m.main.status_widths = widths;
        m.main.status_relative = false;
    }
    c.done();
}

void WindowStatusBarParts(const std::vector<int>& widths, const std::vector<int>& styles) {
    Kit_Model& m = model();
    Call c("WindowStatusBarParts");
    auto joined = [](const std::vector<int>& v) {
        std::string all;
        for (int x : v) all += (all.empty() ? "" : ",") + std::to_string(x);
        return all;
    };
    c.s("widths", joined(widths)).s("styles", joined(styles));
    long sum = 0;
    // Only widths above 0 count towards the sum, so a -1 cannot hide an excess: 6000, 5000 and -1
    // add up to 11000 and are refused.
    for (int w : widths) sum += std::max(0, w);
    if (m.main.status.empty()) c.refuse(ErrBadValue, "no status bar");
    else if (widths.size() > m.main.status.size() || styles.size() > m.main.status.size())
        c.refuse(ErrBadValue, "more widths or styles than parts");
    else if (std::any_of(widths.begin(), widths.end(), [](int w) { return w < -1; }) || sum > 10000)
        c.refuse(ErrBadValue, "widths are ten-thousandths of the bar (-1: the rest)");
    else if (std::any_of(styles.begin(), styles.end(), [](int s) { return s != StatusPlain && s != StatusSunken; }))
        c.refuse(ErrBadValue, "no such part style");
    else {
        // Reached only after all checks have passed, so widths, unit and styles change together or
        // not at all. The flag must go with the widths, as it decides whether they are read as
        // pixels or as shares of the bar.
        m.main.status_widths = widths;
        m.main.status_relative = true;
        m.main.status_styles = styles;
    }
    c.done();
}

void WMenuSwap(int menu_id) {
    Kit_Model& m = model();
    Call c("WMenuSwap");
    c.i("menu", menu_id);
    auto it = m.menus.find(menu_id);
    // Tested before the lookup result, so 0 removes the bar and is not refused as an unknown menu.
    if (menu_id == 0) m.main.menu.clear();  // the menu bar goes
    else if (it == m.menus.end()) c.refuse(ErrNoMenuItem, "no menu " + std::to_string(menu_id));
    else m.main.menu = it->second;
    // The window keeps its outer size, so a menu bar that comes or goes changes the client area,
    // and both the surface and the client dialog have to follow.
    detail::fit_main_surface();
    detail::fit_client_dialog();
    c.done();
}

void WToolbarSwap(int position, int toolbar_id) {
    Kit_Model& m = model();
    Call c("WToolbarSwap");
    c.i("position", position).i("toolbar", toolbar_id);
    auto it = m.toolbars.find(toolbar_id);
    // Asked before the other checks, since a change it handles needs neither a stored toolbar nor
    // an existing position to be tested here. Only the layout is then left to refresh.
    if (detail::toolbar_comes_or_goes(c, position, toolbar_id)) {
        detail::widen_to_toolbars();
        detail::fit_main_surface();
        detail::fit_client_dialog();
    } else if (it == m.toolbars.end()) {
        c.refuse(ErrNoMenuItem, "no toolbar " + std::to_string(toolbar_id));
    } else if (position < 1 || position > static_cast<int>(m.main.toolbar_ids.size())) {
        c.refuse(ErrBadValue, "no toolbar at position " + std::to_string(position));
    } else {
        const std::size_t k = static_cast<std::size_t>(position - 1);
        int from = 0;
        // The range begins after the buttons of the earlier toolbars: with counts {3, 4, 2},
        // position 2 gives from = 3 and replaces the buttons at index 3 to 6.
        for (std::size_t i = 0; i < k; ++i) from += m.main.toolbar_counts[i];
        auto first = m.main.toolbar.begin() + from;
        m.main.toolbar.erase(first, first + m.main.toolbar_counts[k]);
        // begin() is taken anew because erase has made the iterator first invalid.
        m.main.toolbar.insert(m.main.toolbar.begin() + from, it->second.begin(), it->second.end());
        m.main.toolbar_ids[k] = toolbar_id;
        // Both lists follow the new buttons at once; a stale count would shift the range of every
        // later toolbar in the next swap.
        m.main.toolbar_counts[k] = static_cast<int>(it->second.size());
        // The toolbars may change the window's size, so this comes before the two steps that fit
        // content to it.
        detail::widen_to_toolbars();
        detail::fit_main_surface();
        detail::fit_client_dialog();
    }
    c.done();
}

void WindowPaneDialog(int handle, int dialog_id, int pane_width) {
    Kit_Model& m = model();
    Call c("WindowPaneDialog");
    c.i("handle", handle).i("dialog", dialog_id).i("width", pane_width);
    Window_State* w = find_window(handle);
    auto d = m.dialogs.find(dialog_id);
    if (!w || w->editor) {
        c.refuse(ErrNoWindow, "no drawing window " + std::to_string(handle));
    } else if (w->pane_dialog) {
        c.refuse(ErrBadValue, "window " + std::to_string(handle) + " has a pane already");
    } else if (d == m.dialogs.end()) {
        c.refuse(ErrNoDialog, "no dialog " + std::to_string(dialog_id));
    } else if (pane_width < 1 || pane_width >= w->width) {
        c.refuse(ErrBadValue, "no room for a pane of " + std::to_string(pane_width));
    } else {
        w->pane_dialog = dialog_id;
        w->pane_width = pane_width;
        // The pane is taken from the left: a surface 640 wide at x = 0 with a pane of 200 moves to
        // x = 200 and keeps 440, so its right edge stays in place.
        w->x += pane_width;
        w->width -= pane_width;
        w->surface.raster.resize(w->width, w->height);
        ++w->surface.revision;
        d->second.shown = true;
        d->second.type = Modeless;
        // The message goes out after the window has its new size, so a program that handles it and
        // asks for the size gets matching values.
        Win_Message r;
        r.win = handle;
        r.width = w->width;
        r.height = w->height;
        post_message(Resize, r);
    }
    c.done();
}

void WDialogTitle(std::string_view caption) {
    Kit_Model& m = model();
    Call c("WDialogTitle");
    c.i("dialog", m.current_dialog).s("caption", caption);
    auto d = m.dialogs.find(m.current_dialog);
    if (d == m.dialogs.end()) {
        c.refuse(ErrNoDialog, "no dialog loaded");
    } else {
        d->second.caption = ktext::trim(caption);
        // A page of a tab: its header in the tab shows the new title.
        auto parent = m.dialogs.find(d->second.parent);
        // A dialog without a known parent has no tab to update, and only its caption changes.
        Field_State* tab = parent == m.dialogs.end() ? nullptr : parent->second.field(d->second.parent_tab);
        // pages and options run in parallel, a page's dialog number beside its header text. The
        // loop stops at the shorter list.
        if (tab)
            for (std::size_t i = 0; i < tab->t.pages.size() && i < tab->t.options.size(); ++i)
                if (tab->t.pages[i] == d->second.id) tab->t.options[i] = d->second.caption;
    }
    c.done();
}

void WDialogPassCommand(int command) {
    Kit_Model& m = model();
    Call c("WDialogPassCommand");
    c.i("dialog", m.current_dialog).i("command", command);
    auto d = m.dialogs.find(m.current_dialog);
    if (d == m.dialogs.end()) {
        // Passing a command that is already listed is not an error; it is kept once and the call
        // changes nothing.
        c.refuse(ErrNoDialog, "no dialog loaded");
    } else if (std::find(d->second.passed_commands.begin(), d->second.passed_commands.end(), command) ==
               d->second.passed_commands.end()) {
        d->second.passed_commands.push_back(command);
    }
    c.done();
}

void WDialogPlace(int placement, int x, int y) {
    Kit_Model& m = model();
    Call c("WDialogPlace");
    c.i("dialog", m.current_dialog).i("placement", placement).i("x", x).i("y", y);
    auto d = m.dialogs.find(m.current_dialog);
    if (d == m.dialogs.end()) {
        c.refuse(ErrNoDialog, "no dialog loaded");
    } else if (placement < DialogDefault || placement > DialogAt) {
        c.refuse(ErrBadValue, "no placement " + std::to_string(placement));
    } else {
        // The coordinates are stored whatever the placement is, without a range check.
        d->second.placement = placement;
        d->second.place_x = x;
        d->second.place_y = y;
    }
    c.done();
}

void WDialogSavePNG(int dialog_id, std::string_view filename) {
    Call c("WDialogSavePNG");
    c.i("dialog", dialog_id).s("filename", filename);
    // The dialog is looked up first, so draw_dialog runs only for a known number. A failed write
    // is refused with ErrFile, which tells it apart from a missing dialog.
    if (!model().dialogs.count(dialog_id)) c.refuse(ErrNoDialog, "no dialog " + std::to_string(dialog_id));
    else if (!write_png(draw_dialog(dialog_id), std::string(filename))) c.refuse(ErrFile, "cannot write " + std::string(filename));
    c.done();
}

}  // namespace gui
