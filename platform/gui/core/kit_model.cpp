/*
 * Keeps the one Kit_Model that the kit's calls share, and works out the main window's layout from
 * it. The first call of model() also reads the answers, screen size and events from the
 * environment; later calls return the same object. The toolbar layout depends on the screen width
 * and gives the number of rows, from which the strip height, the client area's top and then its
 * height follow. None of these is stored, so a change of menu, toolbar, status bar or screen size
 * shows at the next call.
 */
#include "gui/core/kit_model.h"
#include "gui/core/kit_base.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>

#include "runtime/system.h"

namespace gui {

Kit_Model& model() {
    static Kit_Model m;
    static bool loaded = false;
    if (!loaded) {
        // Set before the loading, so that a call of model() made while the scripts are read gets
        // the object instead of loading again.
        loaded = true;
        const std::string answers = rt::get_env(answers_variable);
        for (int b : parse_answers(answers)) m.answers.push_back(b);
        if (!answers.empty()) m.scripted = true;
        int w = 0, h = 0;
        char end = 0;
        // The trailing %c catches leftover text: "800x600" converts two items and is taken,
        // "800x600px" converts three and is ignored, leaving the default size.
        if (std::sscanf(rt::get_env(screen_variable).c_str(), "%dx%d%c", &w, &h, &end) == 2 && w > 0 && h > 0) {
            m.screen_width = w;
            m.screen_height = h;
        }
        const std::string events = rt::get_env(events_variable);
        if (!events.empty()) {
            std::ifstream in(events);
            std::stringstream text;
            text << in.rdbuf();
            int bad = 0;
            if (!set_event_script(text.str(), &bad))
                std::fprintf(stderr, "%s: item not understood at line %d of %s\n", events_variable, bad,
                             events.c_str());
        }
    }
    return m;
}

void reset_model() {
    // Swapped rather than assigned from a temporary: g++ 12 reports a false
    // maybe-uninitialized on the move assignment of the nested strings.
    Kit_Model fresh;
    // The old contents go with fresh at the end of the function. References to the model itself
    // stay good, but pointers to its windows, dialogs or fields do not. The environment is not
    // read again, since loaded stays true.
    std::swap(model(), fresh);
}

void set_screen_size(int width, int height) {
    model().screen_width = width;
    model().screen_height = height;
}

void post_message(int type, const Win_Message& message) { model().queue.push_back({type, message}); }

Window_State* find_window(int handle) {
    auto& w = model().windows;
    auto it = w.find(handle);
    return it == w.end() ? nullptr : &it->second;
}

// The pointer leads into the fields vector, so it is lost when fields are added or removed. With
// duplicate ids the first field is returned.
Field_State* Dialog_State::field(int id) {
    for (Field_State& f : fields)
        if (f.t.id == id) return &f;
    return nullptr;
}

int Main_Window_State::client_top() const { return (menu.empty() ? 0 : menu_bar_height) + toolbar_strip_height(); }

int Main_Window_State::client_height() const {
    const int h = options.height - client_top() - (status.empty() ? 0 : status_bar_height);
    return h < 1 ? 1 : h;
}

int Main_Window_State::toolbar_strip_height() const {
    return toolbar.empty() ? 0 : toolbar_layout().rows * toolbar_height;
}

Main_Window_State::Toolbar_Layout Main_Window_State::toolbar_layout() const {
    // The widest row the screen shows whole (room left for the window manager's frame).
    return toolbar_layout(std::max(200, model().screen_width - screen_frame_margin));
}

Main_Window_State::Toolbar_Layout Main_Window_State::toolbar_layout(int limit) const {
    Toolbar_Layout t;
    if (toolbar.empty()) return t;
    t.x.reserve(toolbar.size());
    t.row.reserve(toolbar.size());
    int x = toolbar_margin, row = 0;
    // The finished row's right edge is recorded before x goes back to the margin.
    auto new_row = [&] {
        t.width = std::max(t.width, x);
        x = toolbar_margin;
        ++row;
    };
    // Toolbars by their button counts; buttons beyond the counts form one more.
    std::vector<std::size_t> counts;
    std::size_t counted = 0;
    for (int n : toolbar_counts) {
        // Clamped to the buttons still left, so the counts add up to the toolbar's size and the
        // index i below stays in range: 5 buttons with counts 3 and 4 make toolbars of 3 and 2.
        const std::size_t k = std::min(static_cast<std::size_t>(std::max(n, 0)), toolbar.size() - counted);
        counts.push_back(k);
        counted += k;
    }
    if (counted < toolbar.size()) counts.push_back(toolbar.size() - counted);
    std::size_t i = 0;
    int gaps = 0;
    for (std::size_t s = 0; s < counts.size(); ++s) {
        std::size_t k = counts[s];
        // Gaps add up over empty toolbars: counts 2, 0, 3 put two gaps before the last toolbar.
        if (s > 0) ++gaps;
        if (k == 0) continue;
        int whole = 0;
        for (std::size_t j = i; j < i + k; ++j)
            whole += toolbar_button_width(toolbar[j]) + toolbar_margin + (j > i && toolbar[j].group_start ? toolbar_gap : 0);
        if (gaps > 0) {
            // A toolbar moves to a new row, without its gaps, only if it fits there whole. One too
            // wide for any row starts here and breaks between buttons below.
            if (x > toolbar_margin && x + gaps * toolbar_gap + whole > limit && toolbar_margin + whole <= limit) new_row();
            else x += gaps * toolbar_gap;
        }
        gaps = 0;
        for (std::size_t first = i; k > 0; --k, ++i) {
            const int w = toolbar_button_width(toolbar[i]);
            // A group within the toolbar stands apart from the one before it, on its row.
            const int g = i > first && toolbar[i].group_start ? toolbar_gap : 0;
            // The test on x lets a row's first button stand even when it is wider than the limit,
            // so no row stays empty. A button that starts a new row drops its group gap.
            if (x > toolbar_margin && x + g + w + toolbar_margin > limit) new_row();
            else x += g;
            t.x.push_back(x);
            t.row.push_back(row);
            x += w + toolbar_margin;
        }
    }
    // The last row has not passed through new_row, so its edge is counted here.
    t.width = std::max(t.width, x);
    t.rows = row + 1;
    return t;
}

// With a limit that is out of reach in practice, no row breaks and the width is that of a single
// row.
int Main_Window_State::toolbar_width() const { return toolbar_layout(std::numeric_limits<int>::max() / 2).width; }

// ---- Rasters ---------------------------------------------------------------------------

void Raster::resize(int w, int h) {
    width = w < 1 ? 1 : w;
    height = h < 1 ? 1 : h;
    // The whole raster turns white even when the size is unchanged, so earlier drawing is lost.
    // The cast makes the product a size_t rather than an int.
    pixels.assign(static_cast<std::size_t>(width) * height, 0xFFFFFFu);
}

}  // namespace gui
