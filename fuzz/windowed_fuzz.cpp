// The own files of the windowed programs, read by their readers without the windows.
// Input: the first byte picks the reader, the rest is the file: Kaleidon's viewer file
// (.kvs) or keyword file (.cfl), Halvorn's input file or electron-diffraction planes
// file, gdensmap's input file, map file or settings (with its colour sets), the
// settings of korvbar and of Pardit.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "gdensmap/gdensmap_input.h"
#include "gdensmap/gdensmap_map.h"
#include "gdensmap/window/gdensmap_window.h"
#include "gui/core/kit_model.h"
#include "halvorn/halvorn_core.h"
#include "halvorn/halvorn_state.h"
#include "kaleidon/scene.h"
#include "korvbar/korvbar_settings.h"
#include "pardit/shell/shell.h"
#include "runtime/channels.h"

namespace {

// The settings files live in $HOME/.qvt: HOME is the scratch folder.
std::string settings_file(std::string_view name, std::string_view text) {
    std::filesystem::create_directories(fuzz::scratch_dir() + "/.qvt");
    return fuzz::write_scratch(".qvt/" + std::string(name), text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = [] {
        fuzz::install_stop_handler();
        setenv("HOME", fuzz::scratch_dir().c_str(), 1);
        unsetenv("KORVANE");
        return true;
    }();
    (void)once;
    if (size < 1) return 0;
    const int pick = data[0] % 9;
    const std::string_view text = fuzz::text_of(data + 1, size - 1);
    // korvbar's last directory changes the working folder: restored after each input.
    static const std::filesystem::path start = std::filesystem::current_path();
    try {
        switch (pick) {
            case 0:
                kaleidon::Read_Scene_File(fuzz::write_scratch("case.kvs", text));
                break;
            case 1:
                kaleidon::Read_Scene_File(fuzz::write_scratch("case.cfl", text));
                break;
            case 2:
                halvorn::Visualiser_Input = halvorn::Visualiser_Input_Type{};
                halvorn::Input_File_Name = fuzz::write_scratch("case.cfl", text);
                halvorn::Read_Input_Cfl();
                break;
            case 3: {
                std::istringstream in{std::string(text)};
                halvorn::Read_ED_Planes_File(in);
                break;
            }
            case 4: {
                const std::string path = fuzz::write_scratch("case.inp", text);
                if (rt::open_read(gdensmap::Input_Unit, path).ok()) gdensmap::Read_Input_File();
                break;
            }
            case 5:
                gdensmap::Read_Map_File(fuzz::write_scratch("case.map", text));
                break;
            case 6:
                settings_file("gdensmap.set", text);
                gdensmap::Read_Settings("KORVANE");
                break;
            case 7:
                korvbar::Toolbar_Settings = korvbar::Toolbar_Settings_Type{};
                for (const std::string& line : fuzz::lines_of(text)) korvbar::Read_Settings_Line(line);
                break;
            case 8:
                settings_file("pardit.set", text);
                pardit::Read_Settings();
                break;
        }
    } catch (const fuzz::Stopped&) {
    }
    rt::close_all();
    // The kit keeps a journal of its calls (the error boxes of the readers): an input leaves none
    // for the next.
    gui::clear_journal();
    std::error_code ec;
    std::filesystem::current_path(start, ec);
    return 0;
}
