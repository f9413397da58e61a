#pragma once
// The windowed kit of the suite's programs: the main window with its menu, toolbar and
// status bar, child windows (editors and drawing surfaces), message and question boxes,
// file and folder selection, dialogs with their fields, the message loop, cursor shapes,
// 2-D graphics with off-screen bitmaps and the presentation-graphics x-y plot. Every call
// goes to one core model (kit_model.h) and is presented by the backend chosen at start-up
// (backend.h); the headless backend journals each call and answers boxes, dialogs and the
// message loop from a script, so that nothing ever waits for a user.
//
// A call on a window, bitmap, dialog or field that does not exist changes nothing; it is
// journalled with error="..." and leaves its code for WInfoError(ErrorLast).
#include "gui/core/kit_base.h"
// The calls, group by group.
#include "gui/windows/kit_main_window.h"
#include "gui/dialogs/kit_dialogs.h"
#include "gui/drawing/kit_graphics.h"
// ---- Drawing, presentation graphics and hard copy beyond the calls above ---------------
#include "gui/drawing/kit_draw.h"
#include "gui/presentation/kit_presentation.h"
#include "gui/hardcopy/kit_hardcopy.h"
// Further families, each in a header of its own.
#include "gui/dialogs/kit_fields.h"
#include "gui/os/kit_os.h"
#include "gui/windows/kit_windows.h"
#include "gui/messages/kit_messages.h"
#include "gui/dialogs/kit_common.h"
#include "gui/windows/kit_menu_items.h"
#include "gui/drawing/kit_colour.h"
#include "gui/dialogs/kit_spinner.h"
#include "gui/dialogs/kit_tabs.h"
#include "gui/windows/kit_main_surface.h"
#include "gui/windows/kit_bars.h"
#include "gui/core/kit_accelerators.h"
#include "gui/dialogs/kit_page_messages.h"
#include "gui/dialogs/kit_file_dialog.h"
