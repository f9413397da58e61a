#pragma once
// The projection of the 3-D plots shared by their files.
#include "gui/kit_model.h"
#include "gui/kit_presentation.h"
#include "gui/kit_pg3d_axes.h"
#include "gui/kit_graphics.h"
#include "gui/kit_draw.h"
#include "gui/kit_colour.h"
#include "gui/kit_base.h"
#include "gui/kit_accelerators.h"
#include "gui/kit_dialogs.h"
#include "gui/kit_fields.h"
#include "gui/kit_file_dialog.h"
#include "gui/kit_spinner.h"
#include "gui/kit_tabs.h"
#include "gui/kit_common.h"
#include "gui/kit_page_messages.h"
#include "gui/kit_os.h"
#include "gui/kit_main_window.h"
#include "gui/kit_windows.h"
#include "gui/kit_bars.h"
#include "gui/kit_menu_items.h"
#include "gui/kit_main_surface.h"

namespace gui::pg {

// Pixel of a world point (x, y in the plot units, z in the z units) in the present view,
// and its depth (larger is farther from the eye).
void project_3d(const Surface& s, double x, double y, double z, double& px, double& py, double& depth);

}  // namespace gui::pg
