#include "tavrex/cif_archive/tavrex_writers_p4p_import.h"

#include <string>

#include "runtime/channels.h"
#include "runtime/system.h"
#include "tavrex/cif_output/tavrex_cif_experiment.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/cif_output/tavrex_cif_writer.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/cif_output/tavrex_p4p.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/cif_archive/tavrex_writers_common.h"

namespace tavrex {

void create_CIF_P4P_import(std::string_view kind_in) {
    std::string kind = trim_right(kind_in);
    if (debug.debug_level_2) write_debug_trace(2, "create_CIF_P4P_import (" + kind + ")");
    if (kind == "P4P") {
        write_CIF_file("P4P");
    } else if (kind == "IMPORT") {
        for (const char* s : {"IMPORT", "MATRIX_SAINT", "CHEMICAL_INFORMATION", "CHEMICAL_2"}) write_CIF_file(s);
    }
    // Deviations given (by a file or by CELL_ESD), zeros included, give the cell with them.
    const bool esd_known = cell_state.cell_esd_given;
    write_CIF_file("UNIT_CELL_INFO");
    write_CIF_file("CRYSTAL_SYSTEM");
    write_CIF_file(esd_known ? "CELL_PARAM_ESD" : "CELL_PARAM");
    write_CIF_file("CIF_THMIN,THMAX");
    if (beam_state.keyword_WAVE) write_CIF_file("CELL_WAVE");
    for (const char* s : {"CRYSTAL_INFORMATION", "ABSORPTION", "SADABS", "TMIN", "TMAX"}) write_CIF_file(s);
    // The diffractometer of the [DEVICE] settings or of an archive CIF.
    const auto& d = experiment_settings;
    if (d.device_APEX || d.device_X2S)
        write_CIF_file("APEX");
    else if (d.device_D8_VENTURE)
        write_CIF_file("D8V");
    // A failed write (returned by the close) ends the run before the file is named as created.
    if (auto r = rt::close(CIF_output_unit); !r.ok()) rt::stop_program(1, r.message);
    if (kind == "P4P") framed_message(" > P4P.cif file has been created.");
}

}  // namespace tavrex
