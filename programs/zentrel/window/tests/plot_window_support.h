#pragma once
// The windows of the in-process plot tests on the headless kit: a root window with Zentrel's
// menu and toolbars and the plot child, an empty store, no plot mode.
#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "zentrel/graphics/plot_modes.h"
#include "zentrel/plot_state.h"
#include "zentrel/window/zentrel_window.h"
#include "zentrel/zentrel_state.h"
#include "zentrel_resources.h"

namespace zentrel::test {

inline void open_root_and_plot_windows() {
    gui::reset_model();
    gui::load_resources(gui::resources::zentrel());
    Register_Root_Items(gui::resources::zentrel());
    gui::MainWindowOptions o;
    o.width = 800;
    o.height = 500;
    o.menu = Root_Menu;
    o.toolbar = Toolbar_Start;
    o.more_toolbars = {Toolbar_Navigation};
    o.status_parts = 5;
    gui::WindowOpen(o);
    gui::ChildWindowOptions c;
    c.x = 0;
    c.y = 0;
    c.width = 800;
    c.height = 400;
    gui::WindowOpenChild(Plot_Window_Handle, c);
    PlotBitmap = 0;
    Init_Multi_Plot_Styles();
    Delete_All_Profiles();
    Plot_Mode = "none";
    Set_PlotMode_None();
}

}  // namespace zentrel::test
