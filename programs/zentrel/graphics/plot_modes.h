#pragma once
// The plot modes of Zentrel's root window. Each setter fixes the plot-mode text, ends any
// mouse mode, shows the mode in status part 5, chooses the toolbars and puts every
// data-dependent menu entry into the state of the mode. None of them draws.
#include <functional>
#include <optional>
#include <string_view>

namespace zentrel {

// Menu, toolbars and the ids of the root window.
inline constexpr int Root_Menu = 30001;
inline constexpr int Toolbar_Start = 30101, Toolbar_Single = 30102, Toolbar_Multi = 30103,
                     Toolbar_Navigation = 30104, Toolbar_None = 30109;

void Set_PlotMode_None();
// Without keep the peak-fit set-up is emptied as well.
void Set_PlotMode_Single(std::optional<std::string_view> keep = std::nullopt);
// With "log" the mode is "multi_log".
void Set_PlotMode_Multi(std::optional<std::string_view> log = std::nullopt);
void Set_PlotMode_Graph3D();
void Set_PlotMode_Graph3DSurf();
void Set_PlotMode_Graph2DContour();
void Set_PlotMode_Graph2DContourLog();
void Set_PlotMode_Calculation(int submode);

void Reset_Peak_Fit_Setup();
// Removes every loaded profile and the state that refers to them.
void Delete_All_Profiles();
// The settings of the window's dialogs and readers that refer to the removed profiles
// (cascade steps, efficiency answer, numors of the detector viewer, Info Window), reset
// at the end of Delete_All_Profiles when the window has set it.
inline std::function<void()> Reset_Profile_Settings;
// The five recent-file entries of the File menu.
// True in the plot modes in which a file may be opened (none, single, multi): the plot is
// then remade for it.
bool Opening_Allowed();
void Update_Recent_Files_Menu_Entries();

// A state (gui::ItemEnabled or gui::ItemChecked) of a menu item or toolbar button of the
// root window, wherever the id stands (the popups carry numbers of their own in the
// resources); ids the window does not carry are passed over.
void Set_Item_State(int id, int kind, bool value);
bool Get_Item_State(int id, int kind);
// The ids of the root window's menu items and toolbar buttons, from the resources.
void Register_Root_Items(std::string_view resource_text);

}  // namespace zentrel
