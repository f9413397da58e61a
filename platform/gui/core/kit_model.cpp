#include "gui/core/kit_model.h"
#include "gui/core/kit_base.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "runtime/system.h"

namespace gui {

Kit_Model& model() {
    static Kit_Model m;
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        const std::string answers = rt::get_env(answers_variable);
        for (int b : parse_answers(answers)) m.answers.push_back(b);
        if (!answers.empty()) m.scripted = true;
        int w = 0, h = 0;
        char end = 0;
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

Field_State* Dialog_State::field(int id) {
    for (Field_State& f : fields)
        if (f.t.id == id) return &f;
    return nullptr;
}

int Main_Window_State::client_top() const {
    return (menu.empty() ? 0 : menu_bar_height) + (toolbar.empty() ? 0 : toolbar_height);
}

int Main_Window_State::client_height() const {
    const int h = options.height - client_top() - (status.empty() ? 0 : status_bar_height);
    return h < 1 ? 1 : h;
}

std::vector<int> Main_Window_State::toolbar_places() const {
    std::vector<int> places;
    places.reserve(toolbar.size() + 1);
    int x = toolbar_margin;
    std::size_t segment = 0, in_segment = 0;
    for (const Toolbar_Button& b : toolbar) {
        while (segment < toolbar_counts.size() && in_segment >= static_cast<std::size_t>(toolbar_counts[segment])) {
            ++segment;
            in_segment = 0;
            x += toolbar_gap;
        }
        ++in_segment;
        places.push_back(x);
        x += toolbar_button_width(b) + toolbar_margin;
    }
    places.push_back(x);
    return places;
}

int Main_Window_State::toolbar_width() const { return toolbar.empty() ? 0 : toolbar_places().back(); }

// ---- Rasters ---------------------------------------------------------------------------

void Raster::resize(int w, int h) {
    width = w < 1 ? 1 : w;
    height = h < 1 ? 1 : h;
    pixels.assign(static_cast<std::size_t>(width) * height, 0xFFFFFFu);
}

}  // namespace gui
