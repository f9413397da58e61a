#pragma once
// The dialogs of the root window: the spectral-line wavelengths, the preferences, the
// reflection-position generator, the quick view of profile files, and the hooks through
// which the window-free modules ask for values (the conversion constants).

namespace zentrel {

void Install_Dialog_Hooks();
void Wavelength_Dialog();
void Preferences_Dialog();
void Open_HKLGen();
void Ihand_HKLGen();
void Open_QuickView_Window();
void QuickView_Handler();

}  // namespace zentrel
