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
#include "gui/kit_base.h"
// The calls, group by group.
#include "gui/kit_main_window.h"
#include "gui/kit_dialogs.h"
#include "gui/kit_graphics.h"
// ---- Drawing, presentation graphics and hard copy beyond the calls above ---------------
#include "gui/kit_draw.h"
#include "gui/kit_presentation.h"
#include "gui/kit_hardcopy.h"
// Further families, each in a header of its own.
#include "gui/kit_fields.h"
#include "gui/kit_os.h"
#include "gui/kit_windows.h"
#include "gui/kit_messages.h"
#include "gui/kit_common.h"
#include "gui/kit_menu_items.h"
#include "gui/kit_colour.h"
#include "gui/kit_spinner.h"
#include "gui/kit_tabs.h"
#include "gui/kit_main_surface.h"
#include "gui/kit_bars.h"
#include "gui/kit_accelerators.h"
#include "gui/kit_page_messages.h"
#include "gui/kit_file_dialog.h"
