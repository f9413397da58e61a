#include "tavrex/cif_archive/tavrex_writers_p4p_import.h"

#include <algorithm>
#include <string>

#include "runtime/channels.h"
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

namespace {

bool unset(const std::string& s) { return trim_right(s).empty() || s[0] == '?'; }

// What the .P4P file told of the crystal and of the cell measurement goes into the CIF
// items that the sections print; an item already given by an earlier file is kept. Without
// this the import CIF would show "?" for the crystal's description, colour, sizes and faces,
// the cell-measurement reflections and the crystal system that the file gives: lost data.
void take_P4P_collection() {
    const auto& e = experiment_state;
    auto& r = CIF_item;
    if (unset(r.exptl_crystal_description) && !unset(e.morphology)) r.exptl_crystal_description = e.morphology.substr(0, 32);
    if (unset(r.exptl_crystal_colour) && !unset(e.colour)) r.exptl_crystal_colour = e.colour.substr(0, 32);
    if (!r.crystal_size_given && e.crystal_size_known) {
        // The reader keeps the sizes in increasing order.
        r.exptl_crystal_size_max = e.crystal_size[2];
        r.exptl_crystal_size_mid = e.crystal_size[1];
        r.exptl_crystal_size_min = e.crystal_size[0];
        r.crystal_size = {e.crystal_size[2], e.crystal_size[1], e.crystal_size[0]};
        r.crystal_size_given = true;
    }
    if (r.crystal_face_count == 0 && e.nb_face > 0) {
        r.crystal_face_lines.assign(e.face_text.begin(), e.face_text.begin() + e.nb_face);
        r.crystal_face_count = e.nb_face;
    }
    if (r.cell_measurement_reflns_used < 0 && e.cell_reflections > 0) {
        r.cell_measurement_reflns_used = e.cell_reflections;
        r.cell_measurement_theta_min = e.cell_theta_min;
        r.cell_measurement_theta_max = e.cell_theta_max;
    }
    if (e.UB_known && std::all_of(r.diffrn_orient_matrix_UB.begin(), r.diffrn_orient_matrix_UB.end(),
                                  [](float x) { return x == 0.0f; }))
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) r.diffrn_orient_matrix_UB[3 * col + row] = e.UB[row][col];
    if (unset(r.symmetry_cell_setting) && !unset(e.crystal_system)) r.symmetry_cell_setting = e.crystal_system.substr(0, 64);
    if (unset(CIF_run_state.Bravais_lattice) && !unset(e.P4P_symbol)) CIF_run_state.Bravais_lattice = e.P4P_symbol;
    if (r.cell_measurement_wavelength < 0.0f && beam_state.keyword_WAVE) r.cell_measurement_wavelength = beam_state.wavelength;
}

}  // namespace

void create_CIF_P4P_import(std::string_view kind_in) {
    std::string kind = trim_right(kind_in);
    if (debug.debug_level_2) write_debug_trace(2, "create_CIF_P4P_import (" + kind + ")");
    take_P4P_collection();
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
    rt::close(CIF_output_unit);
    if (kind == "P4P") framed_message(" > P4P.cif file has been created.");
}

}  // namespace tavrex
