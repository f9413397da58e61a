// The window's body of the job files' save dialog: the kit's file dialog.
#include "diffrasim/diffrasim_job.h"
#include "diffrasim/window/diffrasim_window.h"
#include "gui/kit.h"

namespace diffrasim {

bool Ask_Job_File_Name(const std::string& filter, const std::string& suggested, const std::string& title,
                       std::string& name) {
    name = suggested;
    gui::WSelectFile(filter, gui::SaveDialog | gui::DirChange, name, title);
    gui::WDialogSelect(Main_Dialog);
    return gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonOK;
}

}  // namespace diffrasim
