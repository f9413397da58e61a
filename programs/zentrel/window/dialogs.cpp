#include "zentrel/window/dialogs.h"

#include <string>
#include <vector>

#include "gui/kit.h"
#include "messages/messages.h"
#include "zentrel/graphics/modal_dialog.h"
#include "zentrel/graphics/plot_modes.h"
#include "zentrel/numors/multidetector_file.h"
#include "zentrel/window/profile_dialogs.h"
#include "zentrel/xspace.h"
#include "zentrel/zentrel_state.h"
#ifdef ZENTREL_DETECTOR
#include "detector/detector_state.h"
#endif

namespace zentrel {

namespace {

// Dialogs 124 (lambda into v1) and 134 (dtt1, dtt2 into v1, v2) for one pattern.
bool constants_dialog(int dialog, std::string_view file_name, float& v1, float& v2) {
    gui::WDialogLoad(dialog);
    gui::WDialogPutString(1315, file_name);
    const int f1 = dialog == 124 ? 1314 : 1316;
    gui::WDialogPutReal(f1, v1);
    if (dialog == 134) gui::WDialogPutReal(1317, v2);
    const bool ok = Run_Modal_Dialog(dialog) == 1;
    gui::WDialogSelect(dialog);
    double a = v1, b = v2;
    gui::WDialogGetReal(f1, a);
    if (dialog == 134) gui::WDialogGetReal(1317, b);
    gui::WDialogUnload();
    // The fields are read back when the dialog closes.
    v1 = static_cast<float>(a);
    v2 = static_cast<float>(b);
    return ok;
}

// Dialogs 129 (lambda1, lambda2) and 135 (dtt1, dtt2): a grid of every loaded pattern.
bool grid_dialog(int dialog, std::vector<Constants_Row>& rows) {
    const int grid = dialog == 129 ? 1305 : 1318;
    gui::WDialogLoad(dialog);
    gui::WGridRows(grid, static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int row = static_cast<int>(r) + 1;
        gui::WGridPutCellString(grid, row, 1, rows[r].file_name);
        gui::WGridPutCellReal(grid, row, 2, rows[r].v1);
        gui::WGridPutCellReal(grid, row, 3, rows[r].v2);
    }
    gui::WDialogShow(gui::Modal);
    bool ok = false;
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        // Only OK and Cancel leave the grid; every other message is dropped (the end of all
        // input, in a session that runs out of it, stands for Cancel).
        if (type == gui::CloseRequest && gui::WMessageInputEnded()) break;
        if (type != gui::PushButton || m.win != dialog) continue;
        gui::WDialogSelect(dialog);
        if (m.value1 == 1328) {
            double a = 0, b = 0;
            gui::WDialogGetReal(dialog == 129 ? 1327 : 1306, a);
            if (dialog == 135) gui::WDialogGetReal(1307, b);
            for (std::size_t r = 0; r < rows.size(); ++r) {
                gui::WGridPutCellReal(grid, static_cast<int>(r) + 1, 2, a);
                if (dialog == 135) gui::WGridPutCellReal(grid, static_cast<int>(r) + 1, 3, b);
            }
        } else if (m.value1 == 1 || m.value1 == 2) {
            ok = m.value1 == 1;
            break;
        }
    }
    gui::WDialogSelect(dialog);
    if (ok)
        for (std::size_t r = 0; r < rows.size(); ++r) {
            double a = rows[r].v1, b = rows[r].v2;
            gui::WGridGetCellReal(grid, static_cast<int>(r) + 1, 2, a);
            gui::WGridGetCellReal(grid, static_cast<int>(r) + 1, 3, b);
            rows[r].v1 = static_cast<float>(a);
            rows[r].v2 = static_cast<float>(b);
        }
    gui::WDialogUnload();
    return ok;
}

}  // namespace

void Install_Dialog_Hooks() {
    Conversion_Constants_Dialog = constants_dialog;
    Constants_Grid_Dialog = grid_dialog;
    // With the profiles go the settings made for them: a cascade starts again from no
    // offset, the raw reader asks afresh, the detector viewer holds no numors.
    Reset_Profile_Settings = [] {
        Cascade_Step = {0.0f, 0.0f};
        Correct_Efficiency = false;
#ifdef ZENTREL_DETECTOR
        Viewer_Numor_List.Numors_Loaded = false;
#endif
        odx::Close_Info_Window();
    };
}

}  // namespace zentrel
