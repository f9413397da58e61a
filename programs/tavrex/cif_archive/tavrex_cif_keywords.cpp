#include "tavrex/cif_archive/tavrex_cif_keywords.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "runtime/channels.h"
#include "text/string_utilities.h"
#include "tavrex/chemistry/tavrex_chemistry.h"
#include "tavrex/cif_archive/tavrex_cif_reader.h"
#include "tavrex/cif_archive/tavrex_cif_references.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_settings_state.h"
#include "tavrex/cif_archive/tavrex_cif_tools.h"
#include "tavrex/cif_output/tavrex_cif_writer.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/structure/tavrex_readers.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/structure/tavrex_symmetry.h"
#include "tavrex/structure/tavrex_transformations.h"

namespace tavrex {

namespace {

bool is_one_of(const std::string& word, std::initializer_list<const char*> forms) {
    return std::any_of(forms.begin(), forms.end(), [&](const char* f) { return word == f; });
}


void identify_read_CIF(int argument_count) {
    auto& r = CIF_run_state;
    r.keyword_READ_CIF = false;
    if (argument_count == 0) {
        write_argument_warning("0", "READ_CIF");
        return;
    }
    std::string name = typed_file_name(keyword_input.argument[0]);
    if (name.find('.') == std::string::npos) name = with_default_extension(name, ".CIF");
    if (!rt::file_exists(name)) {
        write_spaced_message(" >>> " + name + " does not exist !");
        note_input_error(name);
        r.CIF_file_name.clear();
        return;
    }
    r.CIF_file_name = name;
    r.keyword_READ_CIF = true;
    r.PYMOL_after_read = false;
    for (int i = 1; i < argument_count && i < 20; ++i)
        if (keyword_input.argument[i].rfind("PYMOL", 0) == 0) r.PYMOL_after_read = true;
    // Only the request is kept. No viewer name is built here: write_CIF_PYMOL_file names the
    // file it writes (X.CIF gives X_cif_pml.CIF), and a name kept from here (X_pml.CIF)
    // would not be that file.
    file_creation_settings.create_CIF_PYMOL_switch = r.PYMOL_after_read;
    cell_state.keyword_CELL = true;
}

void run_read_CIF() {
    auto& r = CIF_run_state;
    if (!r.keyword_READ_CIF) return;
    const std::string name = trim_right(r.CIF_file_name);
    r.CIF_input_switch = true;
    READ_CIF_INPUT_FILE(name, "?");
    READ_CIF_INPUT_FILE_VK(CIF_read_unit, name);
    rt::close(CIF_read_unit);
    // The formula of the file gives the weight and, with Z and the cell, the density.
    const std::string formula = trim_right(adjust_left(chemical_content.molecular_formula));
    if (!formula.empty() && formula[0] != '?') {
        atomic_identification();
        build_content_string();
        molecular_weight();
        density_calculation();
    }
    const auto& s = space_group_state;
    if (s.keyword_SPGR && s.space_group.NumSpg != 0) SPACE_GROUP_INFO();
    if (s.keyword_SYMM && s.space_group.NumSpg != 0) decode_sym_op();
    if (r.PYMOL_after_read) write_CIF_PYMOL_file(name, "cif");
}

}  // namespace

void open_CIF_result_file() {
    keyword_ACTA = true;
    // The space-group listing writes its CIF sections on this flag.
    structure_requests.keyword_create_CIF = true;
    if (rt::is_open(CIF_output_unit)) return;  // a second ACTA keeps what was written
    if (!rt::open_write(CIF_output_unit, "tavrex.cif", rt::Replace::at_close).ok()) {
        write_spaced_message(" ! Unable to create the tavrex.cif file !");
        keyword_ACTA = structure_requests.keyword_create_CIF = false;
        return;
    }
    new_CIF_output_file();
    set_CIF_header_text();
    for (const auto& l : CIF_header_lines) write_line_to_unit(CIF_output_unit, l);
    write_line_to_unit(CIF_output_unit, "");
    write_line_to_unit(CIF_output_unit, "data_tavrex");
    write_line_to_unit(CIF_output_unit, "");
}

void new_CIF_output_file() {
    cell_in_CIF_output = space_group_in_CIF_output = false;
    atom_sites_in_CIF_output = atom_aniso_in_CIF_output = theta_range_in_CIF_output = false;
}

bool identify_cif_tool(const std::string& k, int argument_count) {
    auto& r = CIF_run_state;
    if (std::string code = reference_code(k); !code.empty()) {
        // A REF_ keyword without arguments keeps the CIF choice of the last one with some;
        // the SIR and SUPERFLIP references take no arguments and keep it too.
        if (argument_count > 0 && code != "SIR" && code != "SPF") test_CIF_argument(argument_count);
        request_reference(code);
    } else if (is_one_of(k, {"ACTA", "CIF", "CREATE_CIF"})) {
        // The ACTA of a SHELX file reaches only this identification: without its file every
        // CIF section of the run would go to a closed channel and be lost.
        open_CIF_result_file();
    } else if (is_one_of(k, {"ACTA_OFF", "CIF_OFF"})) {
        keyword_ACTA = structure_requests.keyword_create_CIF = false;
    } else if (is_one_of(k, {"READ_CIF", "READ_CIF_FILE", "CIF_FILE"})) {
        identify_read_CIF(argument_count);
    } else if (k == "CREATE_CEL") {
        r.keyword_CREATE_CEL = true;
    } else if (k == "CREATE_ACE") {
        r.keyword_CREATE_ACE = true;
    } else if (is_one_of(k, {"WRITE_BONDS", "WRITE_ANGLES", "WRITE_TORSION", "WRITE_TORSION_ANGLES", "WRITE_HTAB"})) {
        if (expert_mode && !r.CIF_input_switch) write_spaced_message("  No input CIF file !!");
    } else {
        return false;
    }
    return true;
}

bool run_cif_tool(const std::string& k) {
    auto& r = CIF_run_state;
    if (std::string code = reference_code(k); !code.empty()) {
        write_ref(code);
    } else if (is_one_of(k, {"ACTA", "CIF", "CREATE_CIF", "ACTA_OFF", "CIF_OFF"})) {
    } else if (is_one_of(k, {"READ_CIF", "READ_CIF_FILE", "CIF_FILE"})) {
        run_read_CIF();
    } else if (k == "CREATE_CEL") {
        CREATE_CEL_FROM_CIF();
    } else if (k == "CREATE_ACE") {
        CREATE_ACE_FROM_CIF();
    } else if (is_one_of(k, {"WRITE_BONDS", "WRITE_ANGLES", "WRITE_TORSION", "WRITE_TORSION_ANGLES", "WRITE_HTAB"})) {
        if (!expert_mode || !r.CIF_input_switch) return true;
        const char* mode = k == "WRITE_BONDS" ? "BONDS" : k == "WRITE_ANGLES" ? "ANGLES" : k == "WRITE_HTAB" ? "HTAB" : "TORSION";
        read_CIF_geometry(mode);
    } else {
        return false;
    }
    return true;
}

}  // namespace tavrex
