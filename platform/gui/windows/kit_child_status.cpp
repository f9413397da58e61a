#include "gui/windows/kit_child_status.h"

#include <algorithm>
#include <string>

#include "gui/core/kit_calls.h"
#include "gui/core/kit_model.h"
#include "gui/core/kit_base.h"

namespace gui {

using detail::Call;

std::vector<std::pair<int, int>> child_status_geometry(const Window_State& w) {
    std::vector<std::pair<int, int>> out;
    const int n = static_cast<int>(w.status.size());
    if (n == 0) return out;
    const auto width_of = [&](int i) {
        return i < static_cast<int>(w.status_widths.size()) ? w.status_widths[static_cast<std::size_t>(i)] : -1;
    };
    if (w.status_widths.empty()) {  // parts of equal width
        const int part = w.width / n;
        for (int i = 0; i < n; ++i) out.emplace_back(i * part, part);
        return out;
    }
    int fixed = 0, free_parts = 0;
    for (int i = 0; i < n; ++i) {
        if (width_of(i) >= 0) fixed += width_of(i);
        else ++free_parts;
    }
    const int rest = std::max(0, w.width - fixed);
    int x = 0, free_seen = 0;
    for (int i = 0; i < n; ++i) {
        int pw = width_of(i);
        if (pw < 0) pw = ++free_seen == free_parts ? std::max(0, w.width - x) : rest / free_parts;
        pw = std::min(pw, std::max(0, w.width - x));
        out.emplace_back(x, pw);
        x += pw;
    }
    return out;
}

void ChildStatusBarWidths(int handle, const std::vector<int>& widths) {
    Call c("ChildStatusBarWidths");
    std::string all;
    for (int w : widths) all += (all.empty() ? "" : ",") + std::to_string(w);
    c.i("handle", handle).s("widths", all);
    Window_State* w = find_window(handle);
    if (!w) c.refuse(ErrBadValue, "no child window " + std::to_string(handle));
    else if (w->status.empty()) c.refuse(ErrBadValue, "no status bar");
    else if (widths.size() > w->status.size()) c.refuse(ErrBadValue, "more widths than parts");
    else w->status_widths = widths;
    c.done();
}

}  // namespace gui
