// The header viewer of raw numors: the headers of the picked numors written by the
// library into a temporary text file, shown in a viewer window, the file deleted after.
#include <filesystem>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "gui/os/kit_os.h"
#include "messages/messages.h"
#include "numors/numor_directories.h"
#include "numors/numor_listings.h"
#include "numors/numor_records.h"
#include "numors/powder_numor_readers.h"
#include "numors/sxtal_numor_readers.h"
#include "runtime/channels.h"
#include "text/fixed_text.h"
#include "zentrel/graphics/plot_draw.h"
#include "zentrel/numors/numor_loading.h"
#include "zentrel/zentrel_state.h"

namespace zentrel {

namespace ftext = odx::ftext;

namespace {

constexpr int Header_Unit = 11;
constexpr int Viewer_Window = 42;

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The viewer: a child window with the kit's text viewer, until the user closes it.
void show_viewer(const std::string& file) {
    int handle = Viewer_Window;
    gui::ChildWindowOptions o;
    o.width = 640;
    o.height = 480;
    o.title = "Internal Viewer Window";
    gui::WindowOpenChild(handle, o);
    gui::WindowSelect(handle);
    gui::WEditFile(file);
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        if (type == gui::CloseRequest) break;
        if (type == gui::Expose && m.win != handle) Plot_Repaint();
    }
    gui::WindowCloseChild(handle);
}

}  // namespace

std::string Numor_Header_File() { return Numor_Work_Directory + "headerinfo.tmp"; }

void Show_Numor_Headers() {
    std::string answer;
    odx::Init_Data_Directories();
    gui::WSelectFile("Numor Data File |*.*;*.Z|", gui::LoadDialog | gui::MultiFile, answer, "Select Numors to open");
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return;
    if (!answer.empty() && answer.back() == '\0') answer.pop_back();  // back() of an empty answer is undefined
    std::string directory;
    std::vector<std::string> names;
    Split_Selection(answer, directory, names);
    // The rule reads the whole path of a single picked file, the directory of several.
    const bool single = answer.find('\0') == std::string::npos;
    std::string instrument = Instrument_From_Path(single ? ftext::trimmed(answer) : directory);
    if (instrument.empty()) instrument = Select_Instrument_Dialog();
    instrument = upper(ftext::trimmed(instrument));
    if (instrument.empty() || names.empty()) return;

    const std::string file = Numor_Header_File();
    if (Write_Numor_Headers(directory, names, instrument, file) != 0) return;
    show_viewer(file);
    gui::IOsDeleteFile(file);
}

int Write_Numor_Headers(const std::string& directory, const std::vector<std::string>& names, const std::string& instrument_in,
                        const std::string& file) {
    const std::string instrument = upper(ftext::trimmed(instrument_in));
    if (!rt::open_write(Header_Unit, file).ok()) {
        Show_Zentrel_Error("Unable to create the header file " + file);
        return -1;
    }
    const bool powder = instrument == "PWB" || instrument == "PWD" || instrument == "LQA" || instrument == "PWA" ||
                        instrument == "PWC";
    const bool sxtal = instrument == "SCK" || instrument == "SCD";
    odx::Powder_Numor_Type pnumor;
    odx::SXTAL_Numor_Type snumor;
    for (std::string name : names) {
        std::string full = directory.empty() ? name : directory + Path_Sep + name;
        // Only the file's own name tells a compressed numor: a ".Z" in a folder name (a
        // hidden ".Z..." folder, a sample folder "Fe.Zn") would send an uncompressed numor
        // through the expansion, and without a temporary directory skip it unread.
        const bool compressed = name.find(".Z") != std::string::npos;
        if (compressed && !Expand_Numor(full, name)) continue;
        if (!powder && !sxtal) {
            odx::Show_Info("Impossible to read Numor of Instrument " + instrument);
            if (compressed) Remove_Expanded_Numor(full);
            break;
        }
        if (powder) {
            odx::Read_Powder_Numor(full, instrument, pnumor, true);
            if (!odx::Numor_Error_Flag) odx::Write_Powder_Numor_Header(pnumor, Header_Unit);
        } else {
            odx::Read_SXTAL_Numor(full, instrument, snumor, true);
            if (!odx::Numor_Error_Flag) odx::Write_SXTAL_Numor_Info(snumor, Header_Unit);
        }
        if (compressed) Remove_Expanded_Numor(full);
        if (odx::Numor_Error_Flag) {
            rt::close(Header_Unit);
            Show_Zentrel_Error(odx::Numor_Error_Message);
            return 1;
        }
    }
    rt::close(Header_Unit);
    return 0;
}

}  // namespace zentrel
