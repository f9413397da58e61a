// The main window's own drawing surface: a child window that fills the client area and
// stands for the main window in drawing calls and messages.
#include "gui/windows/kit_main_surface.h"

#include <algorithm>

#include "gui/core/kit_calls.h"
#include "gui/core/kit_model.h"
#include "gui/windows/kit_main_window.h"
#include "gui/core/kit_base.h"

namespace gui {

using detail::Call;

// Safe to call repeatedly: the child is made on first use, and made again once its handle no
// longer finds a window. Until then each call gives back the same handle.
int WindowMainSurface() {
    Kit_Model& m = model();
    if (!m.main.open) {
        Call("WindowMainSurface").refuse(ErrNoWindow, "no main window").done();
        return 0;
    }
    if (!find_window(m.main.surface)) {
        // WindowOpenChild makes the new child current, so the selection is noted here and put back
        // afterwards. Without that, asking for the surface would redirect later calls that work on
        // the current window.
        const int current = m.current_window;
        ChildWindowOptions o;
        o.x = 0;
        o.y = 0;
        o.width = m.main.options.width;
        o.height = m.main.client_height();
        int handle = 0;
        WindowOpenChild(handle, o);
        m.main.surface = handle;
        m.current_window = current;
    }
    Call("WindowMainSurface").i("handle", m.main.surface).done();
    return m.main.surface;
}

namespace detail {

Window_State* drawing_window(int handle) {
    const Kit_Model& m = model();
    // Before a surface exists, root_window falls through to the plain lookup below.
    if (handle == root_window && m.main.open && m.main.surface) return find_window(m.main.surface);
    return find_window(handle);
}

void fit_main_surface() {
    Kit_Model& m = model();
    Window_State* w = m.main.surface ? find_window(m.main.surface) : nullptr;
    if (!w) return;
    const int width = std::max(1, m.main.options.width), height = m.main.client_height();
    // Leaving early when nothing differs keeps the picture, since the raster is resized only past
    // this point.
    if (w->width == width && w->height == height && w->y == 0) return;
    w->x = 0;
    w->y = 0;
    w->width = width;
    w->height = height;
    w->surface.raster.resize(width, height);
    ++w->surface.revision;
    if (surface_resized_hook) surface_resized_hook(w->handle);
}

bool main_surface_message(int type, Win_Message& message) {
    const Kit_Model& m = model();
    if (!m.main.surface || message.win != m.main.surface) return true;
    if (type != MouseButDown && type != MouseButUp && type != MouseMove && type != Expose && type != Resize &&
        type != KeyDown)
        return true;
    // The main window's own resize carries the surface's new size.
    if (type == Resize) return false;
    // The handle is renamed last: a Resize has already left with false, still carrying the
    // surface's own handle.
    message.win = root_window;
    return true;
}

}  // namespace detail
}  // namespace gui
