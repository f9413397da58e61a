/*
 * Writes the CIF of a data collection as a fixed sequence of write_CIF_file sections. The kind
 * selects only the opening sections and the final message; the cell, crystal, absorption and
 * device sections follow for either kind, and the CIF unit is closed last.
 */
#include "tavrex/tavrex_writers_p4p_import.h"

#include <algorithm>
#include <string>

#include "runtime/channels.h"
#include "tavrex/tavrex_cif_state.h"
#include "tavrex/tavrex_cif_writer.h"
#include "tavrex/tavrex_keywords.h"
#include "tavrex/tavrex_messages.h"
#include "tavrex/tavrex_p4p.h"
#include "tavrex/tavrex_state.h"
#include "tavrex/tavrex_structure_state.h"
#include "tavrex/tavrex_writers_common.h"

namespace tavrex {

void create_CIF_P4P_import(std::string_view kind_in) {
    std::string kind = trim_right(kind_in);
    if (debug.debug_level_2) write_debug_trace(2, "create_CIF_P4P_import (" + kind + ")");
    if (kind == "P4P") {
        write_CIF_file("P4P");
    } else if (kind == "IMPORT") {
        for (const char* s : {"IMPORT", "MATRIX_SAINT", "CHEMICAL_INFORMATION", "CHEMICAL_2"}) write_CIF_file(s);
    }
    const auto& e = cell_state.cell_esd;
    // One positive esd is enough even when the flag was not set; with no flag and all esds zero
    // the plain CELL_PARAM section is written.
    bool esd_known = experiment_state.cell_esd_known || std::any_of(e.begin(), e.end(), [](float s) { return s > 0.0f; });
    write_CIF_file("UNIT_CELL_INFO");
    write_CIF_file("CRYSTAL_SYSTEM");
    write_CIF_file(esd_known ? "CELL_PARAM_ESD" : "CELL_PARAM");
    write_CIF_file("CIF_THMIN,THMAX");
    if (beam_state.keyword_WAVE) write_CIF_file("CELL_WAVE");
    for (const char* s : {"CRYSTAL_INFORMATION", "ABSORPTION", "SADABS", "TMIN", "TMAX"}) write_CIF_file(s);
    // At most one device section is written: APEX and X2S share theirs and take precedence over
    // D8_VENTURE.
    if (device_flags.APEX || device_flags.X2S)
        write_CIF_file("APEX");
    else if (device_flags.D8_VENTURE)
        write_CIF_file("D8V");
    rt::close(CIF_output_unit);
    if (kind == "P4P") framed_message(" > P4P.cif file has been created.");
}

}  // namespace tavrex
