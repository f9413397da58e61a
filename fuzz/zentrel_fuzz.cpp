// Zentrel's own files, read by their readers without the windows. Input: the first byte
// picks the reader, the rest is the file: the profile file (.prf), the peak-fit input
// (.pik), the resolution file (.irf), a generic graph file, a sequential results file,
// the preferences file, a .w3d object file, or a pattern data file through the library
// reader with the format keyword of each entry of a buffer file. The vendor keyword picks
// its reader by the file's extension: it is tried as .xrdml, .csv, .jcp and .udf.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "gui/drawing/gl/object3d.h"
#include "gui/core/kit_model.h"
#include "patterns/diffraction_pattern.h"
#include "patterns/pattern_loading.h"
#include "runtime/channels.h"
#include "zentrel/analysis/irf_file.h"
#include "zentrel/analysis/pik_file.h"
#include "zentrel/generic/generic_graph.h"
#include "zentrel/preferences.h"
#include "zentrel/profile_file_reader.h"
#include "zentrel/prf_profile.h"
#include "zentrel/window/data_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = (fuzz::install_stop_handler(), true);
    (void)once;
    if (size < 1) return 0;
    const int pick = data[0] % 24;
    constexpr int vendor = 18;  // PANALYTICAL among the format keywords, as .xrdml
    static const char* const vendor_files[] = {"case.xrdml", "case.csv", "case.jcp", "case.udf"};
    const char* name = pick == vendor ? vendor_files[0] : pick > 20 ? vendor_files[pick - 20] : "case.file";
    const std::string path = fuzz::write_scratch(name, fuzz::text_of(data + 1, size - 1));
    try {
        switch (pick) {
            case 0: {
                odx::Diffraction_Pattern pattern;
                zentrel::Prf_Profile profile;
                int ierr = 0;
                std::string message;
                zentrel::Prf_Current_Code_Phase = 1;
                zentrel::Read_Prf_File(path, pattern, profile, ierr, message);
                break;
            }
            case 1: {
                bool error = false;
                zentrel::Read_Pik_File(path, error);
                break;
            }
            case 2: {
                int status = 0;
                zentrel::Irf_Resolution = zentrel::Irf_Resolution_Type{};
                zentrel::Read_Irf_File(path, status);
                break;
            }
            case 3: {
                int status = 0;
                zentrel::Reset_Generic_Graph();
                zentrel::Read_Generic_File(path, status);
                break;
            }
            case 4: {
                int status = 0;
                zentrel::Reset_Generic_Graph();
                zentrel::Seq_Import = zentrel::Seq_Import_State{};
                zentrel::Read_Seq_File(path, true, status);
                break;
            }
            case 5: {
                bool error = false;
                std::string message;
                zentrel::Default_Plot_Preferences();
                zentrel::Read_Preferences(path, error, message);
                break;
            }
            case 6: {
                gui::W3d_Model model;
                int line = 0;
                gui::read_w3d(path, model, &line);
                break;
            }
            default: {
                odx::Diffraction_Pattern pattern;
                const int keyword = pick > 20 ? vendor : pick;
                odx::Load_Diffraction_Pattern(
                    path, pattern, zentrel::Data_Format_Keywords[static_cast<std::size_t>(keyword - 7)]);
                break;
            }
        }
    } catch (const fuzz::Stopped&) {
    }
    rt::close_all();
    // The kit keeps a journal of its calls (the error boxes of the readers): an input leaves none
    // for the next.
    gui::clear_journal();
    return 0;
}
