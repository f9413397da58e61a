#pragma once
// The dialogs of the root window: the spectral-line wavelengths, the preferences, the
// reflection-position generator, the quick view of profile files, and the hooks through
// which the window-free modules ask for values (the conversion constants).

#include <array>
#include <optional>
#include <string>

namespace zentrel {

void Install_Dialog_Hooks();
void Wavelength_Dialog();
// The preferences (dialog 115), loaded as a child of parent when one is given.
void Preferences_Dialog(std::optional<int> parent = std::nullopt);
// The reflection-position generator (dialog 156) and its set-up (dialog 157): space
// group, crystal system and trial cell; the generation fills HKLGen_List (plot_state.h)
// with the reflections inside the plotted x window, ierr 0 on success.
void Open_HKLGen();
void Ihand_HKLGen();
void HKLGen_Setup_Dialog(int& ierr, std::string& message);
void HKLGen_Generate(int& ierr, std::string& message);
void HKLGen_Idle_State();
// Field changes on again for the sliders while a generation is live (after a dialog that
// switched them off as it closed).
void HKLGen_Hear_Sliders();
void HKLGen_Put_Cell();
void HKLGen_Reset_Sliders();
extern std::string HKLGen_SpG_Symbol;
extern std::string HKLGen_Crystal_System;
extern std::array<float, 6> HKLGen_Cell_Params;
// The quick view: its child window, the handler of its messages, the drawing of the file
// shown and of the empty window, and the redraw after the preferences changed.
void Open_QuickView_Window();
void ihand_winqvprf();
void Plot_QuickView_Profile(float xmin, float xmax, float ymin, float ymax);
void Show_QuickView_Blank();
void Redraw_QuickView();

}  // namespace zentrel
