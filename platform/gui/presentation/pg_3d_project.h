#pragma once
// The projection of the 3-D plots shared by their files.
#include "gui/core/kit_model.h"
#include "gui/presentation/kit_presentation.h"
#include "gui/presentation/kit_pg3d_axes.h"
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

namespace gui::pg {

// Pixel of a world point (x, y in the plot units, z in the z units) in the present view,
// and its depth (larger is farther from the eye).
void project_3d(const Surface& s, double x, double y, double z, double& px, double& py, double& depth);

}  // namespace gui::pg
