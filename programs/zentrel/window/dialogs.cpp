#include "zentrel/window/dialogs.h"

#include "gui/kit.h"
#include "zentrel/graphics/modal_dialog.h"
#include "zentrel/zentrel_state.h"

namespace zentrel {

void Install_Dialog_Hooks() {}

// The three wavelengths of the spectral-line cursor, kept in pattern 1.
void Wavelength_Dialog() {
    if (nperfiles < 1) return;
    odx::Diffraction_Pattern& p = Store_Pattern[1];
    gui::WDialogLoad(191);
    gui::WDialogPutReal(1001, p.wavelengths[0]);
    gui::WDialogPutReal(1002, p.wavelengths[1]);
    gui::WDialogPutReal(1003, p.kbeta_wavelength);
    if (Run_Modal_Dialog(191) == 1) {
        gui::WDialogSelect(191);
        double v[3] = {p.wavelengths[0], p.wavelengths[1], p.kbeta_wavelength};
        gui::WDialogGetReal(1001, v[0]);
        gui::WDialogGetReal(1002, v[1]);
        gui::WDialogGetReal(1003, v[2]);
        p.wavelengths[0] = static_cast<float>(v[0]);
        p.wavelengths[1] = static_cast<float>(v[1]);
        p.kbeta_wavelength = static_cast<float>(v[2]);
    }
    gui::WDialogSelect(191);
    gui::WDialogUnload();
}

}  // namespace zentrel
