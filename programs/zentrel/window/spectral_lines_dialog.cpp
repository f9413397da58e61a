// The wavelengths of the spectral-line cursor (dialog 191): K-alpha1, K-alpha2 and
// K-beta of pattern 1, typed or taken from the table of X-ray anodes; the L-alpha1 line
// of tungsten shown beside them, fixed.
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "gui/kit.h"
#include "gui/dialogs/kit_fields.h"
#include "zentrel/graphics/message_kinds.h"
#include "zentrel/graphics/plot_draw.h"
#include "zentrel/window/dialogs.h"
#include "zentrel/window/zentrel_window.h"
#include "zentrel/zentrel_state.h"

namespace zentrel {

namespace {

struct Anode {
    const char* symbol;
    float k_alpha1, k_alpha2, k_beta;
};
// Entry m of the list (m >= 2) is anode m - 1.
constexpr std::array<Anode, 7> Xray_Anode_Table{{{"CR", 2.28988f, 2.29428f, 2.0848f},
                                                  {"FE", 1.93631f, 1.94043f, 1.7565f},
                                                  {"CU", 1.54059f, 1.54431f, 1.3922f},
                                                  {"MO", 0.70932f, 0.7136f, 0.63225f},
                                                  {"AG", 0.55942f, 0.5638f, 0.49708f},
                                                  {"CO", 1.78919f, 1.79321f, 1.62083f},
                                                  {"NI", 1.65805f, 1.66199f, 1.50017f}}};
constexpr int Dialog = 191, List = 1712, Grid = 1713;
constexpr float Tungsten_L_Alpha1 = 1.4763f;

// List entry 1 clears the three rows; entry m puts anode m - 1; row 4 stays fixed.
void show_entry(int entry) {
    if (entry >= 2 && entry <= int(Xray_Anode_Table.size()) + 1) {  // an entry outside the anodes would read past Xray_Anode_Table
        const Anode& a = Xray_Anode_Table[std::size_t(entry - 2)];
        gui::WGridPutCellReal(Grid, 1, 1, a.k_alpha1, "(F8.5)");
        gui::WGridPutCellReal(Grid, 2, 1, a.k_alpha2, "(F8.5)");
        gui::WGridPutCellReal(Grid, 3, 1, a.k_beta, "(F8.5)");
    } else {
        for (int r = 1; r <= 3; ++r) gui::WGridPutCellString(Grid, r, 1, "");
    }
    gui::WGridPutCellReal(Grid, 4, 1, Tungsten_L_Alpha1, "(F8.5)");
    gui::WGridStateCell(Grid, 4, 1, gui::FieldReadOnly);
}

}  // namespace

void Wavelength_Dialog() {
    odx::Diffraction_Pattern& p = Store_Pattern[1];
    gui::WDialogLoad(Dialog);
    const float lambda = p.wavelengths[0];
    int entry = 1;
    if (lambda > 0.05f)
        for (std::size_t i = 0; i < Xray_Anode_Table.size() && entry == 1; ++i)
            if (std::fabs(Xray_Anode_Table[i].k_alpha1 - lambda) <= 0.01f) entry = int(i) + 2;
    gui::WDialogPutOption(List, entry);
    show_entry(entry);
    // Centred and semi-modeless: the root window waits while the wavelengths are set.
    gui::WDialogPlace(gui::DialogCentred);
    gui::WDialogShow(gui::SemiModeless);
    const Messages_While_Open field_changes(gui::FieldChanged);
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        // Only Cancel or usable values leave; close requests are dropped (the end of all
        // input, in a session that runs out of it, stands for Cancel).
        if (type == gui::CloseRequest && gui::WMessageInputEnded()) break;
        if (type == gui::Expose && m.win != Dialog) Plot_Repaint();
        if (m.win != Dialog) continue;
        gui::WDialogSelect(Dialog);
        if (type == gui::FieldChanged && m.value1 == List) {
            gui::WDialogGetOption(List, entry);
            show_entry(entry);
            continue;
        }
        if (type != gui::PushButton) continue;
        if (m.value1 == 2) break;
        if (m.value1 != 1) continue;
        // The values are stored before they are judged.
        float* const fields[3] = {&p.wavelengths[0], &p.wavelengths[1], &p.kbeta_wavelength};
        bool undefined = false;
        for (int r = 1; r <= 3; ++r) {
            gui::WInfoError(gui::ErrorLast);
            double v = *fields[r - 1];
            gui::WGridGetCellReal(Grid, r, 1, v);
            if (gui::WInfoError(gui::ErrorLast) != 0) undefined = true;
            else *fields[r - 1] = static_cast<float>(v);
        }
        if (undefined) {
            Show_Error_Box("Some values were undefined");
        } else if (p.wavelengths[0] <= std::numeric_limits<float>::min() || p.wavelengths[1] <= std::numeric_limits<float>::min() ||
                   p.kbeta_wavelength <= std::numeric_limits<float>::min()) {
            Show_Error_Box("One or more values were zeros!");
        } else {
            break;
        }
        gui::WDialogSelect(Dialog);
    }
    gui::WDialogSelect(Dialog);
    gui::WDialogUnload();
}

}  // namespace zentrel
