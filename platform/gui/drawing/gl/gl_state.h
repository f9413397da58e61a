#pragma once
// State shared by the kit's OpenGL files: the selected target and the read-back.
#include "gui/core/kit_model.h"
#include "gui/drawing/kit_graphics.h"
#include "gui/drawing/kit_draw.h"
#include "gui/drawing/kit_colour.h"
#include "gui/core/kit_base.h"
#include "gui/core/kit_accelerators.h"
#include "gui/dialogs/kit_dialogs.h"
#include "gui/dialogs/kit_fields.h"
#include "gui/dialogs/kit_file_dialog.h"
#include "gui/dialogs/kit_spinner.h"
#include "gui/dialogs/kit_tabs.h"
#include "gui/dialogs/kit_common.h"
#include "gui/dialogs/kit_page_messages.h"
#include "gui/os/kit_os.h"
#include "gui/windows/kit_main_window.h"
#include "gui/windows/kit_windows.h"
#include "gui/windows/kit_bars.h"
#include "gui/windows/kit_menu_items.h"
#include "gui/windows/kit_main_surface.h"

namespace gui::detail {

struct Gl_Target {
    int kind = 0;  // GlRelease: nothing selected
    int handle = 0;
    int dialog = 0;  // of a field target
    int options = 0;
};
Gl_Target& gl_target();
// Size of the selected target's frame buffer; false when nothing is selected.
bool gl_current_size(int& width, int& height);
// The selected frame buffer as a raster (rows from the top); false when nothing is selected.
bool gl_read_back(Raster& out);

}  // namespace gui::detail
