// The backends a program can choose from: compiled into every executable that links the
// kit, so that the core model, below the backends, reaches them through backend.h.
#include <array>
#include <span>

#include "gui/core/backend.h"

namespace gui::detail {

std::span<const Backend* const> kit_backends() {
#ifdef ODX_GUI_FLTK
    static const std::array<const Backend*, 2> backends{&headless_backend(), &fltk_backend()};
#else
    static const std::array<const Backend*, 1> backends{&headless_backend()};
#endif
    return backends;
}

}  // namespace gui::detail
