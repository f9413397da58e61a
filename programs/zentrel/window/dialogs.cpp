#include "zentrel/window/dialogs.h"

#include "gui/kit.h"

namespace zentrel {

void Install_Dialog_Hooks() {}
void Wavelength_Dialog() {}



void Open_QuickView_Window() {}
void QuickView_Handler() {}

}  // namespace zentrel
