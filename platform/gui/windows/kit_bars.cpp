// Toolbars that come and go, and dialogs resized at run time.
#include "gui/windows/kit_bars.h"

#include <algorithm>

#include "gui/core/kit_calls.h"
#include "gui/core/kit_model.h"
#include "gui/core/kit_base.h"

namespace gui {

using detail::Call;

namespace detail {

bool toolbar_comes_or_goes(Call& c, int position, int toolbar_id) {
    Main_Window_State& mw = model().main;
    const int count = static_cast<int>(mw.toolbar_ids.size());
    if (toolbar_id == 0) {
        if (position < 1 || position > count) {
            c.refuse(ErrBadValue, "no toolbar at position " + std::to_string(position));
            return true;
        }
        const std::size_t k = static_cast<std::size_t>(position - 1);
        int from = 0;
        for (std::size_t i = 0; i < k; ++i) from += mw.toolbar_counts[i];
        mw.toolbar.erase(mw.toolbar.begin() + from, mw.toolbar.begin() + from + mw.toolbar_counts[k]);
        mw.toolbar_ids.erase(mw.toolbar_ids.begin() + static_cast<std::ptrdiff_t>(k));
        mw.toolbar_counts.erase(mw.toolbar_counts.begin() + static_cast<std::ptrdiff_t>(k));
        return true;
    }
    if (position != count + 1) return false;
    auto it = model().toolbars.find(toolbar_id);
    if (it == model().toolbars.end()) {
        c.refuse(ErrNoMenuItem, "no toolbar " + std::to_string(toolbar_id));
        return true;
    }
    mw.toolbar.insert(mw.toolbar.end(), it->second.begin(), it->second.end());
    mw.toolbar_ids.push_back(toolbar_id);
    mw.toolbar_counts.push_back(static_cast<int>(it->second.size()));
    return true;
}

}  // namespace detail

void WDialogResize(int width, int height) {
    Kit_Model& m = model();
    Call c("WDialogResize");
    c.i("dialog", m.current_dialog).i("width", width).i("height", height);
    auto d = m.dialogs.find(m.current_dialog);
    if (d == m.dialogs.end()) {
        c.refuse(ErrNoDialog, "no current dialog");
    } else if (width == 0 || height == 0 || width < -1 || height < -1 || width > max_window_extent ||
               height > max_window_extent) {
        c.refuse(ErrBadValue, "no dialog size " + std::to_string(width) + " x " + std::to_string(height));
    } else {
        if (width > 0) d->second.width = width;
        if (height > 0) d->second.height = height;
    }
    c.done();
}

}  // namespace gui
