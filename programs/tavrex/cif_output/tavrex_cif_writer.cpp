// Sections of CIF items written on the CIF output channel.
#include "tavrex/core/tavrex_chemistry_state.h"
#include "tavrex/cif_output/tavrex_cif_writer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "text/string_utilities.h"
#include "tavrex/cif_output/tavrex_cif_experiment.h"
#include "tavrex/cif_output/tavrex_p4p.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_hkl_state.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"

namespace tavrex {

namespace {

constexpr int out_unit = CIF_output_unit;

void out(std::string_view text) { rt::write_record(out_unit, text); }
void empty_line() { out(""); }
// A record of one blank, as distinct from the zero-length record of empty_line.
void blank_line() { out(" "); }

// Never cuts: a name as long as the width would touch its value, so each width below has to exceed
// its longest name.
std::string pad(std::string_view name, std::size_t width) {
    std::string s(name);
    if (s.size() < width) s.resize(width, ' ');
    return s;
}
// An item line: the name padded to the label width and the value without trailing blanks.
void item(std::string_view name, std::size_t width, std::string_view value) { out(pad(name, width) + trim_right(value)); }

// Only the first character counts, so "? (not measured)" is unknown as well. A text of blanks
// counts as known, which is why several callers trim before they ask.
bool unknown(std::string_view text) { return text.empty() || text[0] == '?'; }

std::string lower(std::string_view s) { return odx::Lower_Case(trim_right(s)); }

// ---- Absorption, device and program sections ----

bool replace_CIF_item_line(const std::string& tag, const std::string& line);

// A later calculation of mu (CHEM, then MU) takes the line of the first section.
void absorption() {
    const auto& r = CIF_item;
    const std::string tag = "_exptl_absorpt_coefficient_mu";
    std::string line;
    if (unknown(r.exptl_absorpt_coefficient_mu)) {
        // The CIF item is in mm^-1; the factor 0.1 turns a calculated 12.5 into 1.250. A text
        // already held in the record wins over the calculated number.
        if (r.calculated_mu > 0.0f)
            line = pad(tag, 54) + rt::format("(F7.3)", 0.1f * r.calculated_mu);
        else
            line = "_exptl_absorpt_coefficient_mu                        ?";
    } else {
        line = pad(tag, 54) + trim_right(r.exptl_absorpt_coefficient_mu);
    }
    // When the current data block has the item, its line is exchanged and neither header nor line
    // is added. A repeated calculation therefore gives no second section.
    if (replace_CIF_item_line(tag, line)) return;
    write_CIF_section_header("ABSORPTION CORRECTION");
    out(line);
}

void tmin() {
    const auto& r = CIF_item;
    if (r.expected_T_min > 0.0f) {
        float t = r.expected_T_min;
        // With archive input the value is not the expected minimum itself: a T_max of 0.900 and a
        // SADABS ratio of 0.8 give 0.720. Without a positive T_max and ratio, 0.985 of the
        // expected T_min is used. All of this needs an expected_T_min above 0, even though the
        // first formula does not use it.
        if (CIF_run_state.archive_input_switch)
            t = r.expected_T_max > 0.0f && r.SADABS_transmission_ratio > 0.0f
                    ? r.expected_T_max * r.SADABS_transmission_ratio
                    : 0.985f * r.expected_T_min;
        out(pad("_exptl_absorpt_correction_T_min", 54) + rt::format("(F7.3)", t));
    } else {
        out("_exptl_absorpt_correction_T_min                      ?");
    }
}

void tmax() {
    const auto& r = CIF_item;
    if (r.expected_T_max > 0.0f)
        out(pad("_exptl_absorpt_correction_T_max", 54) + rt::format("(F7.3)", r.expected_T_max));
    else
        out("_exptl_absorpt_correction_T_max                      ?");
    // An archive gets the value without a remark. Otherwise at most one of the two boxes follows,
    // and the estimated transmission line goes before the apparent one.
    if (CIF_run_state.create_archive_switch) return;
    if (!unknown(r.SADABS_estimated_transmission_line)) {
        empty_line();
        for (const char* l : {"#----------------------------- Remark ---------------------------------#",
                              "# Tmax and Tmin values correspond to EXPECTED values calculated        #",
                              "# from crystal size. In the case of absorption correction performed    #",
                              "# with SADABS program, Tmax should be given as Tmax_expected and       #",
                              "# and Tmin = Tmax * 'relative-correction-factor'.                      #",
                              "# SADABS output:                                                       #"})
            out(l);
        write_CIF_box_line(r.SADABS_estimated_transmission_line);
        out("#----------------------------------------------------------------------#");
    } else if (!trim_right(r.SADABS_apparent_transmission_line).empty() &&
               !unknown(r.SADABS_apparent_transmission_line)) {
        empty_line();
        out("#------------------------------- Remark -------------------------------------#");
        out(r.TWINABS_mode ? "# TWINABS output:                                                            #"
                           : "# SADABS output:                                                             #");
        write_CIF_box_line(r.SADABS_apparent_transmission_line);
        out("# The ratio of these values is more reliable than their absolute values!     #");
        out("#----------------------------------------------------------------------------#");
    }
}

void sadabs() {
    const auto& s = CIF_item.SADABS_absorption_lines;
    out(trim_right(s[0]));
    int first = CIF_item.TWINABS_mode ? 7 : 1;
    for (int i = first; i < first + 4; ++i) out(trim_right(s[i]));
}

void shelx_references() {
    for (int i = 0; i < 6; ++i) out(trim_right(CIF_item.SHELX_reference_lines[i]));
}

void crysalis_absorption() {
    for (const auto& l : CIF_item.CrysAlis_absorption_lines) out(trim_right(l));
}

void squeeze() {
    write_CIF_section_header("SQUEEZE RESULTS");
    const auto& r = CIF_item;
    // The count is 1-based and starts at 2, so the first stored line is left out. The second bound
    // keeps a count larger than the array from reading past it.
    for (int i = 2; i <= r.SQUEEZE_line_count && i <= static_cast<int>(r.SQUEEZE_lines.size()); ++i)
        out(trim_right(r.SQUEEZE_lines[i - 1]));
}

using field_ref = std::pair<const char*, const std::string CIF_device_texts::*>;

// Each entry pairs an item name with a pointer to member, so a section is just a table. The text
// is fetched from CIF_item at the moment of writing, so whatever sets it must have run before.
void items(std::initializer_list<field_ref> list, std::size_t width) {
    for (auto [name, field] : list) item(name, width, CIF_item.*field);
}

void datacol() {
    write_CIF_section_header("DATA COLLECTION");
    items({{"_diffrn_measurement_device_type", &CIF_device_texts::diffrn_measurement_device_type},
           {"_diffrn_measurement_method", &CIF_device_texts::diffrn_measurement_method},
           {"_diffrn_detector", &CIF_device_texts::diffrn_detector}},
          39);
}

void computer_programs() {
    const auto& r = CIF_item;
    write_CIF_section_header("COMPUTER PROGRAMS USED");
    // Outside an archive these three items are left to the device sections, which write the same
    // tags through collection_programs; a CIF block may hold each tag only once.
    if (CIF_run_state.create_archive_switch)
        items({{"_computing_data_collection", &CIF_device_texts::computing_data_collection},
               {"_computing_cell_refinement", &CIF_device_texts::computing_cell_refinement},
               {"_computing_data_reduction", &CIF_device_texts::computing_data_reduction}},
              33);
    // A text of the settings comes bare, the start value in its quotes already.
    const std::string solution = trim_right(r.computing_structure_solution);
    // The size test keeps a lone quote character from counting as both the opening and the closing
    // one. A text that is already quoted is written as it is, since a second pair of quotes would
    // become part of the value.
    const bool quoted = solution.size() >= 2 && solution.front() == '\'' && solution.back() == '\'';
    out("_computing_structure_solution    " + (quoted ? solution : "'" + solution + "'"));
    item("_computing_structure_refinement", 33, r.computing_structure_refinement);
    item("_computing_molecular_graphics", 33, r.computing_molecular_graphics);
    out("_computing_publication_material  '" + trim_right(r.computing_publication_material[1]) + "'");
}

void x2s() {
    write_CIF_section_header("DATA COLLECTION");
    items({{"_diffrn_measurement_device_type", &CIF_device_texts::diffrn_measurement_device_type},
           {"_diffrn_measurement_method", &CIF_device_texts::diffrn_measurement_method},
           {"_diffrn_detector", &CIF_device_texts::diffrn_detector},
           {"_diffrn_detector_area_resol_mean", &CIF_device_texts::diffrn_detector_area_resol_mean}},
          35);
}

// The width is a parameter because apex aligns its values at column 33 and the EVAL, DENZO and
// CRYSALIS sections at 31.
void collection_programs(std::size_t width) {
    write_CIF_section_header("COMPUTER PROGRAMS USED");
    items({{"_computing_data_collection", &CIF_device_texts::computing_data_collection},
           {"_computing_cell_refinement", &CIF_device_texts::computing_cell_refinement},
           {"_computing_data_reduction", &CIF_device_texts::computing_data_reduction}},
          width);
}

void apex() {
    write_CIF_section_header("DATA COLLECTION");
    items({{"_diffrn_measurement_device_type", &CIF_device_texts::diffrn_measurement_device_type},
           {"_diffrn_measurement_method", &CIF_device_texts::diffrn_measurement_method},
           {"_diffrn_detector", &CIF_device_texts::diffrn_detector},
           {"_diffrn_radiation_wavelength", &CIF_device_texts::diffrn_radiation_wavelength},
           {"_diffrn_radiation_type", &CIF_device_texts::diffrn_radiation_type},
           {"_diffrn_radiation_probe", &CIF_device_texts::diffrn_radiation_probe},
           {"_diffrn_radiation_source", &CIF_device_texts::diffrn_radiation_source},
           {"_diffrn_radiation_monochromator", &CIF_device_texts::diffrn_radiation_monochromator}},
          35);
    collection_programs(33);
}

void kccd() {
    write_CIF_section_header("DATA COLLECTION");
    items({{"_diffrn_source", &CIF_device_texts::diffrn_source},
           {"_diffrn_radiation_wavelength", &CIF_device_texts::diffrn_radiation_wavelength},
           {"_diffrn_radiation_type", &CIF_device_texts::diffrn_radiation_type},
           {"_diffrn_radiation_probe", &CIF_device_texts::diffrn_radiation_probe},
           {"_diffrn_radiation_source", &CIF_device_texts::diffrn_radiation_source},
           {"_diffrn_radiation_monochromator", &CIF_device_texts::diffrn_radiation_monochromator},
           {"_diffrn_detector", &CIF_device_texts::diffrn_detector},
           {"_diffrn_detector_area_resol_mean", &CIF_device_texts::diffrn_detector_area_resol_mean},
           {"_diffrn_measurement_device", &CIF_device_texts::diffrn_measurement_device},
           {"_diffrn_measurement_device_type", &CIF_device_texts::diffrn_measurement_device_type},
           {"_diffrn_measurement_method", &CIF_device_texts::diffrn_measurement_method}},
          39);
}

void oxford_devices() {
    write_CIF_section_header("DATA COLLECTION");
    for (auto [name, field] : {field_ref{"_diffrn_measurement_device_type", &CIF_device_texts::diffrn_measurement_device_type},
                               field_ref{"_diffrn_measurement_method", &CIF_device_texts::diffrn_measurement_method},
                               field_ref{"_diffrn_detector", &CIF_device_texts::diffrn_detector},
                               field_ref{"_diffrn_detector_area_resol_mean",
                                         &CIF_device_texts::diffrn_detector_area_resol_mean}}) {
        // Name and value go on separate records. CIF takes any white space, a line end included,
        // as the gap between them, so a long device text has a line of its own.
        out(pad(name, 35));
        out(trim_right(CIF_item.*field));
    }
    write_CIF_section_header("COMPUTER PROGRAMS USED");
    for (auto [name, field] : {field_ref{"_computing_data_collection", &CIF_device_texts::computing_data_collection},
                               field_ref{"_computing_cell_refinement", &CIF_device_texts::computing_cell_refinement},
                               field_ref{"_computing_data_reduction", &CIF_device_texts::computing_data_reduction}}) {
        out(pad(name, 32));
        out(std::string(10, ' ') + trim_right(CIF_item.*field));
    }
}

void p4p_head() {
    // The channel may still hold another file; it is closed before P4P.cif takes its place.
    rt::close(out_unit);
    // A P4P.cif that cannot be created ends the run with the system's message.
    if (auto r = rt::open_write(out_unit, "P4P.cif", rt::Replace::at_close); !r.ok()) rt::stop_program(1, r.message);
    // Must come before the loop: it fills CIF_header_lines, which may hold nothing until then.
    set_CIF_header_text();
    for (const auto& l : CIF_header_lines) out(trim_right(l));
    empty_line();
    out("data_P4P");
    empty_line();
}

void matrix_saint() {
    write_CIF_section_header("ORIENTATION MATRIX");
    out("_diffrn_orient_matrix_type   'by SAINT Bruker-AXS'");
    // The names run down the columns of the matrix, the order of diffrn_orient_matrix_UB: element
    // 1 is UB_21 and element 3 is UB_12. Changing either order alone would transpose the matrix
    // without any error.
    const char* names[9] = {"_diffrn_orient_matrix_UB_11", "_diffrn_orient_matrix_UB_21", "_diffrn_orient_matrix_UB_31",
                            "_diffrn_orient_matrix_UB_12", "_diffrn_orient_matrix_UB_22", "_diffrn_orient_matrix_UB_32",
                            "_diffrn_orient_matrix_UB_13", "_diffrn_orient_matrix_UB_23", "_diffrn_orient_matrix_UB_33"};
    for (int i = 0; i < 9; ++i) out(pad(names[i], 29) + rt::format("(F10.7)", CIF_item.diffrn_orient_matrix_UB[i]));
    empty_line();
}

// ---- Crystal, chemistry, cell and space-group sections ----

// The crystal and cell-measurement sections print what a .P4P file told of the experiment
// (morphology, colour, sizes, FACE records, SAINGL counts, BRAVAIS system) where no CIF or
// keyword gave the item: the .P4P reader keeps these in the experiment record, and without
// this the import.cif of a .P4P job would lose them.
const std::string& or_experiment(const std::string& item_text, const std::string& experiment_text) {
    // The experiment text is used only when the item is unknown and the experiment text is not; if
    // both are unknown, the item text comes back. The result is a reference to one of the
    // arguments, so callers must pass strings that outlive its use, not temporaries.
    return unknown(trim_right(item_text)) && !unknown(trim_right(experiment_text)) ? experiment_text : item_text;
}

void crystal_information() {
    const auto& r = CIF_item;
    const auto& e = experiment_state;
    write_CIF_section_header("CRYSTAL INFORMATION");
    item("_exptl_crystal_description", 39, or_experiment(r.exptl_crystal_description, e.morphology));
    item("_exptl_crystal_colour", 39, or_experiment(r.exptl_crystal_colour, e.colour));
    if (r.crystal_size_given) {
        out(pad("_exptl_crystal_size_max", 39) + rt::format("(F6.3)", r.exptl_crystal_size_max));
        out(pad("_exptl_crystal_size_mid", 39) + rt::format("(F6.3)", r.exptl_crystal_size_mid));
        out(pad("_exptl_crystal_size_min", 39) + rt::format("(F6.3)", r.exptl_crystal_size_min));
    } else if (e.crystal_size_known) {
        // The reader keeps the sizes in increasing order.
        out(pad("_exptl_crystal_size_max", 39) + rt::format("(F6.3)", e.crystal_size[2]));
        out(pad("_exptl_crystal_size_mid", 39) + rt::format("(F6.3)", e.crystal_size[1]));
        out(pad("_exptl_crystal_size_min", 39) + rt::format("(F6.3)", e.crystal_size[0]));
    } else {
        out("_exptl_crystal_size_max                ?");
        out("_exptl_crystal_size_mid                ?");
        out("_exptl_crystal_size_min                ?");
    }
    // The FACE records of a .P4P file (a faces file leaves the texts unknown).
    std::vector<std::string> P4P_faces;
    // face_text holds max_faces: a larger nb_face would read past it
    for (int i = 0; i < std::min(e.nb_face, max_faces); ++i)
        if (!unknown(trim_right(e.face_text[i]))) P4P_faces.push_back(e.face_text[i]);
    // The P4P faces are a fallback for the whole list: as soon as the record has one face of its
    // own, none of them is written, so the two sources never mix in one loop.
    const bool P4P_face_loop = r.crystal_face_count == 0 && !P4P_faces.empty();
    if (r.crystal_face_count != 0 || P4P_face_loop) {
        empty_line();
        for (const char* l : {"loop_", "_exptl_crystal_face_index_h", "_exptl_crystal_face_index_k",
                              "_exptl_crystal_face_index_l", "_exptl_crystal_face_perp_dist"})
            out(l);
        if (P4P_face_loop)
            for (const auto& f : P4P_faces) out(trim_right(f));
        for (int i = 0; i < r.crystal_face_count && i < static_cast<int>(r.crystal_face_lines.size()); ++i)
            out(trim_right(r.crystal_face_lines[i]));
    }
    if (!CIF_run_state.create_archive_switch) empty_line();
}

// An item the last data block of the file on the CIF output channel holds already takes the
// new line in its place (a CIF names each tag once); false when the block does not hold it.
bool replace_CIF_item_line(const std::string& tag, const std::string& line) {
    return rewrite_CIF_output_file([&](std::vector<std::string>& lines) {
        // Runs upwards from the end, so the last match is replaced and the "data_" line of the
        // last block ends the search. Items of the same name in earlier blocks stay as they are.
        for (std::size_t i = lines.size(); i-- > 0;) {
            const std::string t = adjust_left(lines[i]);
            if (t.rfind("data_", 0) == 0) return false;
            // The tag has to be followed by a blank or by the end of the line; otherwise a longer
            // item name that starts with the same letters would be overwritten.
            if (t.rfind(tag, 0) == 0 && (t.size() == tag.size() || t[tag.size()] == ' ')) {
                lines[i] = line;
                return true;
            }
        }
        return false;
    });
}

// F(000) of the absorption calculation; the density block may have given the item as
// unknown before it was calculated.
void f000() {
    const std::string line = pad("_exptl_crystal_F_000", 46) + rt::format("(F8.1)", CIF_item.calculated_F000);
    if (!replace_CIF_item_line("_exptl_crystal_F_000", line)) out(line);
}

void chemical_2() {
    const auto& c = chemical_content;
    if (!unknown(CIF_item.chemical_name_common)) {
        empty_line();
        out("_chemical_name_common                  '" + trim_right(CIF_item.chemical_name_common) + "'");
    }
    // The formula of one formula unit, as the molecular weight rebuilt it: the content text
    // holds the cell content (a CONT line keyword included, or the SFAC/CHEM counts per cell),
    // which is no formula sum and would not match Z and the formula weight next to it.
    const std::string formula = trim_right(adjust_left(c.molecular_formula));
    out("_chemical_formula_sum                  '" + formula + "'");
    if (unknown(formula))
        out("_chemical_formula_weight                ?");
    else
        out(pad("_chemical_formula_weight", 40) + rt::format("(F8.2)", c.formula_weight));
    blank_line();
}

// Exactly 32 columns, cut or filled: a longer density text loses its end. Unlike item(), the lines
// built with it keep their trailing blanks.
std::string field32(const std::string& s) { return pad(s.substr(0, std::min<std::size_t>(32, s.size())), 32); }

void crystal_density() {
    const auto& r = CIF_item;
    out(pad("_exptl_crystal_density_meas", 38) + field32(r.exptl_crystal_density_meas));
    out(pad("_exptl_crystal_density_diffrn", 38) + field32(r.exptl_crystal_density_diffrn));
    out(pad("_exptl_crystal_density_method", 38) + field32(r.exptl_crystal_density_method));
    out(pad("_exptl_crystal_F_000", 38) + field32(r.exptl_crystal_F_000));
    // A CIF text field opens and closes with a semicolon in the first column, so these two lines
    // must not be indented.
    for (const char* l : {"_exptl_special_details", ";", " ?", ";"}) out(l);
}

void wave() { out(pad("_diffrn_radiation_wavelength", 40) + rt::format("(F10.5)", beam_state.wavelength)); }
void cell_wave() {
    out(pad("_cell_measurement_wavelength", 40) + rt::format("(F10.5)", CIF_item.cell_measurement_wavelength));
}
void zunit() { out(pad("_cell_formula_units_Z", 41) + rt::format("(F4.1)", chemical_content.Z_unit)); }

// Joins the three coordinate texts of one operator, for example "-x", "y+1/2" and "-z", into "-x,
// y+1/2, -z". The index is 0-based.
std::string operator_parts(int i) {
    const auto& s = space_group_state;
    // an operator number beyond symm_op_string would read past it
    if (i >= static_cast<int>(s.symm_op_string.size())) return std::string();
    const auto& p = s.symm_op_string[i];
    return trim_right(p[0]) + ", " + trim_right(p[1]) + ", " + trim_right(p[2]);
}

void space_group() {
    const auto& g = space_group_state.space_group;
    empty_line();
    // Number 0 stands for a group that was not identified. The names are then "?", but the
    // operators can still be listed from space_group_state.
    if (g.NumSpg != 0) {
        out(pad("_space_group_crystal_system", 41) + lower(g.CrystalSys));
        out("_space_group_name_H-M_alt                '" + trim_right(g.SPG_Symb) + "'");
        out("_space_group_name_Hall                   '" + trim_right(adjust_left(g.Hall)) + "'");
        out(pad("_space_group_IT_number", 41) + rt::format("(I3)", g.NumSpg));
    } else {
        out("_space_group_crystal_system              '?'");
        out("_space_group_name_H-M_alt                '?'");
        out("_space_group_name_Hall                   '?'");
        out("_space_group_IT_number                   '?'");
    }
    out("loop_");
    out("  _space_group_symop_operation_xyz");
    const auto& ops = g.SymopSymb;
    // Multip, not the length of the list, sets the number of rows, so a list that is too short
    // gives an empty text in place of a read past its end.
    auto op = [&](int i) { return i < static_cast<int>(ops.size()) ? trim_right(ops[i]) : std::string(); };
    // An archive repeats the operators as they were read, without adding quotes. One that is
    // missing or unknown is taken from the group's own list at the same index, so a partly read
    // list fits only if both lists have the same order.
    if (CIF_run_state.create_archive_switch) {
        const auto& read = CIF_item.space_group_symop_operation_xyz;
        for (int i = 0; i < g.Multip; ++i) {
            // more operators than were read would index past read
            if (i < static_cast<int>(read.size()) && !unknown(read[i]))
                out(trim_right(read[i]));
            else
                out("'" + op(i) + "'");
        }
    } else if (g.NumSpg != 0) {
        for (int i = 0; i < g.Multip; ++i) out("'" + op(i) + "'");
    } else {
        // Without an identified group the rows come from the operator texts of space_group_state,
        // nb_symm_op of them.
        for (int i = 0; i < space_group_state.nb_symm_op; ++i) out("'" + operator_parts(i) + "'");
    }
    empty_line();
}

void space_group_pymol() {
    auto& s = space_group_state;
    const auto& g = s.space_group;
    if (g.NumSpg != 0) {
        out(pad("_symmetry_cell_setting", 41) + trim_right(g.CrystalSys));
        out("_symmetry_space_group_name_H-M          '" + trim_right(g.SPG_Symb) + "'");
        out("_symmetry_space_group_name_Hall         '" + trim_right(g.Hall) + "'");
        out(pad("_symmetry_Int_Tables_number", 41) + rt::format("(I3)", g.NumSpg));
    } else {
        out("_symmetry_cell_setting                   '?'");
        out("_symmetry_space_group_name_H-M           '?'");
        out("_symmetry_space_group_name_Hall          '?'");
        out("_symmetry_Int_Tables_number              '?'");
    }
    out("loop_");
    out("_symmetry_equiv_pos_site_id");
    out("_symmetry_equiv_pos_as_xyz");
    // This sets the shared state, not a local copy: sections written later see the new count too.
    if (s.nb_symm_op == 0) s.nb_symm_op = g.Multip;
    // Without operators read from a file (the count set to the multiplicity just above) the
    // rows take the group's own operators: rows built from empty operator texts would read
    // "1 , , ", a symmetry loop of no operator, and the viewer would show the asymmetric unit
    // alone as the structure.
    const bool own = static_cast<int>(s.symm_op_string.size()) < s.nb_symm_op;
    for (int i = 0; i < s.nb_symm_op; ++i) {
        std::string text;
        if (own) {
            text = i < static_cast<int>(g.SymopSymb.size()) ? trim_right(g.SymopSymb[i]) : std::string();
        } else {
            text = operator_parts(i);
        }
        // Quoted: the blanks after the commas would split a bare value into three.
        out(std::to_string(i + 1) + " '" + text + "'");
    }
}

void crystal_system() {
    const auto& e = experiment_state;
    // The cell setting and the lattice symbol fall back on the P4P values independently of each
    // other, so one may come from the record and the other from the P4P file. Unknown ones are
    // left out, not written as "?".
    const std::string& setting = or_experiment(CIF_item.symmetry_cell_setting, e.crystal_system);
    const std::string& lattice = or_experiment(CIF_run_state.Bravais_lattice, e.P4P_symbol);
    if (!unknown(setting)) {
        empty_line();
        out("_symmetry_cell_setting                  '" + trim_right(setting) + "'");
    }
    if (!unknown(lattice)) out("_symmetry_space_group_name_H-M          '" + trim_right(lattice) + "'");
    empty_line();
}

// The order is shared: entries 0 to 5 match cell_parameters and entry 6 is the volume.
// write_CIF_cell_parameter indexes it with i - 1 and drop_CIF_section_items uses the whole list as
// tags, so moving an entry would label values wrongly.
const char* const cell_names[7] = {"_cell_length_a",   "_cell_length_b",   "_cell_length_c", "_cell_angle_alpha",
                                   "_cell_angle_beta", "_cell_angle_gamma", "_cell_volume"};

void write_cell_param() {
    empty_line();
    for (int i = 0; i < 6; ++i) out(pad(cell_names[i], 36) + rt::format("(F10.5)", cell_state.cell_parameters[i]));
    out(pad("_cell_volume", 36) + rt::format("(F14.5)", cell_state.cell_volume));
    // The temperature is the text stored by the frame-file reader or another source; it is printed
    // as it stands, without a unit.
    item("_cell_measurement_temperature", 40, CIF_item.diffrn_ambient_temperature);
}

void write_cell_param_esd() {
    const auto& r = CIF_item;
    const std::string* texts[7] = {&r.cell_length_a,    &r.cell_length_b,   &r.cell_length_c, &r.cell_angle_alpha,
                                   &r.cell_angle_beta, &r.cell_angle_gamma, &r.cell_volume};
    for (int i = 0; i < 7; ++i) {
        // A known text is copied as it stands, with whatever esd it carries. Only an unknown one
        // is built from the numbers in cell_state. That function counts from 1 to 7, hence i + 1;
        // the texts array must keep the order of cell_names.
        if (unknown(*texts[i]))
            write_CIF_cell_parameter(i + 1);
        else
            item(cell_names[i], 39, *texts[i]);
    }
    item("_cell_formula_units_Z", 38, r.cell_formula_units_Z);
    item("_cell_measurement_temperature", 38, r.diffrn_ambient_temperature);
}

void cell_theta_range() {
    const auto& r = CIF_item;
    const auto& e = experiment_state;
    // A negative count means that no CIF gave the item. The P4P values then replace the count and
    // both theta limits together, so that the three lines describe the same set of reflections.
    const bool P4P = r.cell_measurement_reflns_used < 0 && e.cell_reflections > 0;
    out(pad("_cell_measurement_reflns_used", 39) +
        rt::format("(I6)", P4P ? e.cell_reflections : r.cell_measurement_reflns_used));
    out(pad("_cell_measurement_theta_min", 39) + rt::format("(F6.2)", P4P ? e.cell_theta_min : r.cell_measurement_theta_min));
    out(pad("_cell_measurement_theta_max", 39) + rt::format("(F6.2)", P4P ? e.cell_theta_max : r.cell_measurement_theta_max));
}

// ---- Reflection, atom and geometry sections ----

// Reflections 1 to n_ref of the reflection list.
int reflection_count() {
    const auto& h = HKL_arrays;
    // an index list shorter than n_ref would be read past its end
    std::size_t n = std::min({h.h.size(), h.k.size(), h.l.size()});
    // max() comes before the cast: a negative n_ref turned into an unsigned number would be huge,
    // and the whole list would count as reflections.
    return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(std::max(h.n_ref, 0)), n));
}

void data_limits() {
    const auto& h = HKL_arrays;
    const int n = reflection_count();
    empty_line();
    out(pad("_diffrn_reflns_number", 40) + rt::format("(I6)", n));
    const std::vector<int>* index[3] = {&h.h, &h.k, &h.l};
    const char* names[3][2] = {{"_diffrn_reflns_limit_h_min", "_diffrn_reflns_limit_h_max"},
                               {"_diffrn_reflns_limit_k_min", "_diffrn_reflns_limit_k_max"},
                               {"_diffrn_reflns_limit_l_min", "_diffrn_reflns_limit_l_max"}};
    for (int a = 0; a < 3; ++a) {
        // lo and hi start at the opposite ends of the int range, so the first reflection replaces
        // both. The limits need at least one reflection to mean anything.
        int lo = std::numeric_limits<int>::max(), hi = std::numeric_limits<int>::min();
        for (int i = 0; i < n; ++i) lo = std::min(lo, (*index[a])[i]), hi = std::max(hi, (*index[a])[i]);
        out(pad(names[a][0], 40) + rt::format("(I6)", lo));
        out(pad(names[a][1], 40) + rt::format("(I6)", hi));
    }
    // Theta follows from the cell and the wavelength, so its limits are written only when both
    // keywords were given.
    if (cell_state.keyword_CELL && beam_state.keyword_WAVE) {
        float lo = std::numeric_limits<float>::max(), hi = -std::numeric_limits<float>::max();
        // Theta_hkl has its own length and is not covered by reflection_count, hence the second
        // bound.
        for (int i = 0; i < n && i < static_cast<int>(h.Theta_hkl.size()); ++i)
            lo = std::min(lo, h.Theta_hkl[i]), hi = std::max(hi, h.Theta_hkl[i]);
        out(pad("_diffrn_reflns_theta_min", 40) + rt::format("(F6.2)", lo));
        out(pad("_diffrn_reflns_theta_max", 40) + rt::format("(F6.2)", hi));
    }
}

void hkl_data() {
    write_CIF_section_header("HKL DATA");
    for (const char* l : {"loop_", "_refln_index_h", "_refln_index_k", "_refln_index_l", "_refln_F_squared_meas",
                          "_refln_F_squared_sigma", "_refln_scale_group_code"})
        out(l);
    const auto& h = HKL_arrays;
    const int n = reflection_count();
    // The intensity, sigma and code lists may be shorter than the index lists. A missing value
    // becomes zero, so each row still has six columns and the loop stays in step. Adding 0 in the
    // decltype turns the element reference into a plain value type.
    auto at = [](const auto& v, int i) { return i < static_cast<int>(v.size()) ? v[i] : decltype(v[0] + 0){}; };
    for (int i = 0; i < n; ++i)
        out(rt::format("(I4,2I5,2F9.2,I5)", h.h[i], h.k[i], h.l[i], at(h.F2, i), at(h.sig_F2, i), at(h.code, i)));
}

// Labels take at least four columns; a longer label is written whole so that the rows
// of two atoms never share a label.
std::string label4(const std::string& label) { return pad(trim_right(label), 4); }
// Unlike label4 this also cuts, so the symbol takes exactly four columns.
std::string species4(const std::string& species) { return pad(trim_right(species).substr(0, 4), 4); }

void atoms_header_loop() {
    out("loop_");
    for (const char* l : {"_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
                          "_atom_site_fract_z", "_atom_site_U_iso_or_equiv", "_atom_site_adp_type",
                          "_atom_site_occupancy"})
        out(std::string("   ") + l);
}

// B = 8 pi^2 U, and 8 pi^2 is 78.95684: a Biso of 1.58 gives a U of about 0.020.
float U_iso(const atom_record& a) { return a.Biso / 78.95684f; }

void atom_rows() {
    // A CIF loop assigns values by position only. These rows must keep the order of the names in
    // atoms_header_loop, which is a section of its own and has to be written just before this one.
    for (const auto& a : atom_list_state.atoms)
        out(label4(a.label) + " " + species4(a.typ) + " " +
            rt::format("(4F9.5)", a.coord[0], a.coord[1], a.coord[2], U_iso(a)) + (a.aniso ? " Uani " : " Uiso ") +
            rt::format("(F8.5)", a.occ_perc));
}

void atoms_aniso_header() {
    blank_line();
    out("loop_");
    for (const char* l : {"_atom_site_aniso_label", "_atom_site_aniso_U_11", "_atom_site_aniso_U_22",
                          "_atom_site_aniso_U_33", "_atom_site_aniso_U_23", "_atom_site_aniso_U_13",
                          "_atom_site_aniso_U_12"})
        out(std::string("     ") + l);
}

void atoms_aniso() {
    for (const auto& a : atom_list_state.atoms) {
        const auto& u = a.adp;
        // adp is stored as 11, 22, 33, 12, 13, 23, while atoms_aniso_header names 23, 13, 12 at
        // the end. The last three are therefore taken backwards, as u[5], u[4], u[3].
        out(label4(a.label) + rt::format("(6F10.5)", u[0], u[1], u[2], u[5], u[4], u[3]));
    }
}

void atoms_pymol() {
    for (const char* l : {"loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x",
                          "_atom_site_fract_y", "_atom_site_fract_z"})
        out(l);
    for (const auto& a : atom_list_state.atoms)
        out(label4(a.label) + " " + species4(a.typ) + " " + rt::format("(3F9.5)", a.coord[0], a.coord[1], a.coord[2]));
}

void dist_header() {
    empty_line();
    for (const char* l : {"loop_", "_geom_bond_atom_site_label_1", "_geom_bond_atom_site_label_2",
                          "_geom_bond_distance", "_geom_bond_site_symmetry_2", "_geom_bond_publ_flag"})
        out(l);
}

void dist_values() {
    // The rows arrive complete in bond_CIF_lines and are not checked here: each must hold the five
    // columns that dist_header names, and that header has to come first.
    for (const auto& l : bond_CIF_lines) out(trim_right(l));
}

void angle_header() {
    empty_line();
    for (const char* l : {"loop_", "_geom_angle_atom_site_label_1", "_geom_angle_atom_site_label_2",
                          "_geom_angle_atom_site_label_3", "_geom_angle", "_geom_angle_site_symmetry_1",
                          "_geom_angle_site_symmetry_3", "_geom_angle_publ_flag"})
        out(l);
}

// ---- Sections that carry no computed value ----

void author() {
    const auto& c = CIF_contact;
    // The surname is in capitals for this item only; _publ_contact_author_name below takes it as
    // it was entered.
    std::string upper_name = odx::Upper_Case(c.surname) + ", " + c.first_name;
    write_CIF_section_header("AUTHORS DETAILS");
    std::string line = pad("_publ_contact_author", 35) + "'" + upper_name + "'";
    // Filled to 74 columns so that the "#" stands in column 75. After a blank it starts a CIF
    // comment and does not become part of the value.
    out(pad(line, 74) + "#");
    line = pad("_publ_contact_author_email", 36) + c.mail;
    out(pad(line, 74) + "#");
    write_CIF_section_header("SUBMISSION DETAILS");
    out("# Name and address of author for correspondence");
    empty_line();
    out(pad("_publ_contact_author_name", 31) + "'" + c.surname + ", " + c.first_name + "'");
    out("_publ_contact_author_address");
    // The address is a text field between two lines that start with a semicolon, so it may have
    // any number of lines and needs no quotes.
    out(";");
    for (const auto& l : c.address) out(l);
    out(";");
    out(pad("_publ_contact_author_email", 33) + c.mail);
    out(pad("_publ_contact_author_phone", 35) + "'" + c.phone + "'");
    out(pad("_publ_contact_author_fax", 35) + "'" + c.fax + "'");
    empty_line();
}

void refinement_info() {
    write_CIF_section_header("REFINEMENT INFORMATION");
    for (const char* l : {"_refine_special_details", ";",
                          "Refinement of F^2^ against ALL reflections.  The weighted R-factor wR and",
                          "goodness of fit S are based on F^2^, conventional R-factors R are based",
                          "on F, with F set to zero for negative F^2^. The threshold expression of",
                          "F^2^ > 2sigma(F^2^) is used only for calculating R-factors(gt) etc. and is",
                          "not relevant to the choice of reflections for refinement.  R-factors based",
                          "on F^2^ are statistically about twice as large as those based on F, and R-",
                          "factors based on ALL data will be even larger.", ";"})
        out(l);
    out(pad("_refine_ls_structure_factor_coef", 40) + "Fsqd");
    out(pad("_refine_ls_matrix_type", 40) + "full");
    out(pad("_refine_ls_weighting_scheme", 40) + "calc");
}

void molecular_geometry() {
    write_CIF_section_header("MOLECULAR GEOMETRY");
    for (const char* l : {"_geom_special_details", ";",
                          " All esds (except the esd in the dihedral angle between two l.s. planes)",
                          " are estimated using the full covariance matrix.  The cell esds are taken",
                          " into account individually in the estimation of esds in distances, angles",
                          " and torsion angles; correlations between esds in cell parameters are only",
                          " used when they are defined by crystal symmetry.  An approximate (isotropic)",
                          " treatment of cell esds is used for estimating esds involving l.s. planes.", ";"})
        out(l);
}


// One writer can answer to several keywords. Writers take no arguments, so what a section prints
// depends entirely on the shared state at the moment of the call.
struct section_entry {
    std::initializer_list<const char*> keywords;
    void (*write)();
};

// write_CIF_file searches this table from the top and compares exactly, letter case included:
// "DIST_values" is found only in that spelling, and "CIF_THMIN,THMAX" is a single keyword with a
// comma in it. Many headers and their rows are separate entries, so the caller decides their
// order. The lambdas capture nothing, which lets them convert to plain function pointers.
const section_entry sections[] = {
    {{"ABSORPTION"}, absorption},
    {{"TMIN"}, tmin},
    {{"TMAX"}, tmax},
    {{"SADABS"}, sadabs},
    {{"SHELX"}, shelx_references},
    {{"ABS_CRYSALIS"}, crysalis_absorption},
    {{"SQUEEZE"}, squeeze},
    {{"DATACOL"}, datacol},
    {{"COMPUTER_PROGRAMS"}, computer_programs},
    {{"X2S"}, x2s},
    {{"APEX", "D8V", "D8V_MO", "D8V_CU"}, apex},
    {{"KCCD"}, kccd},
    {{"SAPHIRE", "XCALIBUR", "SUPERNOVA"}, oxford_devices},
    {{"DATA_LIMITS"}, data_limits},
    {{"HKL_DATA"}, hkl_data},
    {{"EVAL_PROGRAMS", "DENZO_PROGRAMS", "CRYSALIS_PROGRAMS"}, [] { collection_programs(31); }},
    {{"CRYSTAL_INFORMATION"}, crystal_information},
    {{"F000"}, f000},
    {{"CHEMICAL_INFORMATION"}, [] { write_CIF_section_header("CHEMICAL INFORMATION"); }},
    {{"CHEMICAL_2"}, chemical_2},
    {{"CRYSTAL_DENSITY"}, crystal_density},
    {{"WAVE"}, wave},
    {{"CELL_WAVE"}, cell_wave},
    {{"ZUNIT"}, zunit},
    {{"UNIT_CELL_INFO"}, [] { write_CIF_section_header("UNIT CELL INFORMATION"); }},
    {{"SPACE_GROUP"}, space_group},
    {{"SPACE_GROUP_PYMOL"}, space_group_pymol},
    {{"CRYSTAL_SYSTEM"}, crystal_system},
    {{"CELL_PARAM"}, write_cell_param},
    {{"CELL_PARAM_ESD"}, write_cell_param_esd},
    {{"CIF_THMIN,THMAX"}, cell_theta_range},
    {{"AUTHOR"}, author},
    {{"ATOMS_HEADER"}, [] { write_CIF_section_header("ATOMIC TYPES, COORDINATES AND THERMAL PARAMETERS"); }},
    {{"ATOMS_HEADER_LOOP"}, atoms_header_loop},
    {{"ATOM"}, atom_rows},
    {{"ATOMS_ANISO_HEADER"}, atoms_aniso_header},
    {{"ATOMS_ANISO"}, atoms_aniso},
    {{"ATOMS_PYMOL"}, atoms_pymol},
    {{"P4P"}, p4p_head},
    {{"IMPORT"}, write_CIF_import_header},
    {{"MATRIX_SAINT"}, matrix_saint},
    {{"DIST"}, dist_header},
    {{"DIST_values"}, dist_values},
    {{"ANG"}, angle_header},
    {{"REFINEMENT_INFO"}, refinement_info},
    {{"MOLECULAR_GEOMETRY"}, molecular_geometry},
};

}  // namespace

void set_CIF_header_text() {
    if (debug.debug_level_2) write_debug_trace(2, "set_CIF_header_text");
    auto& lines = CIF_header_lines;
    // Clears all lines first, so entries beyond the five set below are empty and not left over
    // from earlier.
    lines.fill(std::string());
    const std::string hashes(59, '#');
    // "#", the text filled up to 58 columns and a closing "#" make 59, the length of the rows of
    // hashes. A longer text is not cut and moves the closing "#" to the right.
    auto framed = [](std::string text) {
        text = "#" + text;
        if (text.size() < 58) text.resize(58, ' ');
        return text + "#";
    };
    lines[0] = hashes;
    lines[1] = framed(std::string(19, ' ') + "CIF file created by TAVREX");
    lines[2] = framed("   Tavrex development team, crystallography centre 2017");
    // Built without framed(), so its length follows the address: 1 + 16 + 7 + 1 columns plus the
    // text make 59 when the text has 34 characters.
    lines[3] = "#" + std::string(16, ' ') + trim_right(program.url) + std::string(7, ' ') + "#";
    lines[4] = hashes;
}

void write_CIF_file(std::string_view section_in) {
    std::string section = trim_right(section_in);
    if (debug.debug_level_2) write_debug_trace(2, "write_CIF_file (" + section + ")");
    for (const auto& e : sections)
        for (const char* k : e.keywords)
            if (section == k) {
                e.write();
                return;
            }
    // A keyword that matches no entry leaves one empty record and gives no message.
    empty_line();
}

void write_CIF_section_header(std::string_view title, int unit) {
    if (debug.debug_level_2) write_debug_trace(2, "write_CIF_section_header");
    rt::write_record(unit, "");
    rt::write_record(unit, trim_right(box_separator_line));
    write_CIF_centred_box_line(title, unit);
    rt::write_record(unit, trim_right(box_separator_line));
    rt::write_record(unit, " ");
}

void write_CIF_centred_box_line(std::string_view text_in, int unit) {
    if (debug.debug_level_2) write_debug_trace(2, "write_CIF_centred_box_line");
    std::string text = trim_right(text_in);
    int n = static_cast<int>(text.size());
    // Traced for "HKL DATA" with n = 8: (78 - 8) / 2 - 1 = 34 blanks in front make 42 characters,
    // and 76 - 42 = 34 blanks follow. With the two "#" the line has 78 columns. max() keeps the
    // number of blanks at 0 for a text too long to centre.
    int k = std::max(0, (78 - n) / 2 - 1);
    std::string work = n == 0 ? std::string() : std::string(k, ' ') + text;
    int m = static_cast<int>(work.size());
    // An empty text gives 76 blanks between the two "#". A text over 76 characters is written
    // whole and pushes the closing "#" outwards.
    rt::write_record(unit, "#" + work + std::string(std::max(0, 76 - m), ' ') + "#");
}

void write_CIF_box_line(std::string_view text_in, int unit) {
    if (debug.debug_level_2) write_debug_trace(2, "write_CIF_box_line");
    std::string text = trim_right(text_in);
    int n = static_cast<int>(text.size());
    // Left-aligned to the same 78 columns: 2 for "# ", 75 for the text and 1 for the closing "#".
    rt::write_record(unit, "# " + text + std::string(std::max(0, 75 - n), ' ') + "#");
}

void write_line_to_unit(int unit, std::string_view text) {
    if (debug.debug_level_2) write_debug_trace(2, "write_line_to_unit");
    rt::write_record(unit, trim_right(text));
}

bool rewrite_CIF_output_file(const std::function<bool(std::vector<std::string>&)>& edit) {
    if (!rt::is_open(out_unit)) return false;
    // The name has to be fetched while the channel is open, because the file is opened again by
    // that name after the close.
    const std::string name = trim_right(rt::unit_file_name(out_unit));
    if (name.empty()) return false;
    rt::close(out_unit);
    std::vector<std::string> lines;
    // The same channel now reads the file back. If that fails, edit gets an empty list; both edits
    // in this file then find nothing and return false, so nothing is written over.
    if (rt::open_read(out_unit, name).ok()) {
        std::string l;
        while (rt::read_record(out_unit, l).ok()) lines.push_back(l);
        rt::close(out_unit);
    }
    // edit works on the lines in place and returns whether it changed them. It runs while the
    // channel is closed, so it must not write a section or a box line itself.
    const bool changed = edit(lines);
    // The file is written again only after a change; otherwise its contents stay untouched.
    if (changed && rt::open_write(out_unit, name, rt::Replace::at_close).ok()) {
        for (const auto& l : lines) rt::write_record(out_unit, l);
        rt::close(out_unit);
    }
    // Done in every case, changed or not: the sections that follow expect the channel open and
    // standing at the end of the file.
    rt::open_append(out_unit, name);
    return changed;
}

void drop_CIF_section_items(std::string_view section) {
    std::vector<std::string> tags;
    std::string loop_tag;
    // The tag lists mirror what the section writers put out. A tag added to write_cell_param,
    // write_cell_param_esd or space_group must be added here too, or writing the section again
    // would leave it twice in the block.
    if (section == "CELL_PARAM" || section == "CELL_PARAM_ESD") {
        tags.assign(std::begin(cell_names), std::end(cell_names));
        tags.emplace_back("_cell_measurement_temperature");
        // Only write_cell_param_esd writes Z, so a plain CELL_PARAM must not remove it.
        if (section == "CELL_PARAM_ESD") tags.emplace_back("_cell_formula_units_Z");
    } else if (section == "SPACE_GROUP") {
        tags = {"_space_group_crystal_system", "_space_group_name_H-M_alt", "_space_group_name_Hall",
                "_space_group_IT_number"};
        loop_tag = "_space_group_symop_operation_xyz";
    } else {
        // Other sections have no list, and the file is not even closed and read for them.
        return;
    }
    // The first word of the line without its indent. When there is no blank, find gives npos and
    // substr returns the whole line.
    auto tag_of = [](const std::string& line) {
        const std::string t = adjust_left(line);
        return t.substr(0, t.find(' '));
    };
    rewrite_CIF_output_file([&](std::vector<std::string>& lines) {
        // Becomes the index after the last "data_" line, so only the current block is searched.
        // Without such a line it stays 0 and the whole file is searched.
        std::size_t start = 0;
        for (std::size_t i = lines.size(); i-- > 0;)
            if (adjust_left(lines[i]).rfind("data_", 0) == 0) {
                start = i + 1;
                break;
            }
        // Everything up to and including the "data_" line is copied unchanged.
        std::vector<std::string> kept(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(start));
        bool changed = false;
        for (std::size_t i = start; i < lines.size(); ++i) {
            const std::string t = tag_of(lines[i]);
            if (std::find(tags.begin(), tags.end(), t) != tags.end()) {
                changed = true;
                continue;
            }
            // The operator loop: "loop_", its one name and its rows up to the next blank line,
            // item, loop or block.
            if (!loop_tag.empty() && t == "loop_" && i + 1 < lines.size() && tag_of(lines[i + 1]) == loop_tag) {
                // Starts behind "loop_" and its name. With "loop_" at index 10, operators at 12 to
                // 15 and a blank line at 16, j stops at 16.
                std::size_t j = i + 2;
                while (j < lines.size()) {
                    const std::string n = adjust_left(lines[j]);
                    if (n.empty() || n[0] == '_' || n[0] == '#' || n.rfind("loop_", 0) == 0 || n.rfind("data_", 0) == 0)
                        break;
                    ++j;
                }
                // The for loop adds one, so the line that ended the operators is the next one
                // looked at. It may itself be an item to drop.
                i = j - 1;
                changed = true;
                continue;
            }
            kept.push_back(lines[i]);
        }
        // lines is replaced only after a change, so a false result always means the list is as it
        // was.
        if (changed) lines = std::move(kept);
        return changed;
    });
}

void format_cell_esd(int i, std::string& esd_text, std::string& format_with_esd, std::string& format_without_esd) {
    if (debug.debug_level_2) write_debug_trace(2, "format_cell_esd");
    const bool volume = i == 7;
    const float v = volume ? cell_state.cell_volume : cell_state.cell_parameters[i - 1];
    (void)v;
    const float s = volume ? CIF_run_state.volume_esd : cell_state.cell_esd[i - 1];
    // Decimals of the value and of its esd: 4 for lengths and angles, 3 for the volume, and 3 for
    // the angles (4 to 6) when the data came from an INS or RES file.
    int n = 4;
    if (volume)
        n = 3;
    else if (i >= 4 && (CIF_run_state.INS_input_switch || CIF_run_state.RES_in_keyword_file_switch))
        n = 3;
    format_with_esd = "(a,F10." + std::to_string(n) + ",3a)";
    format_without_esd = "(a,F10." + std::to_string(n) + ",a)";
    std::string esd_format;
    if (s < 10.0f)
        esd_format = "(F" + std::to_string(n + 2) + "." + std::to_string(n) + ")";
    else if (s < 100.0f)
        esd_format = "(F" + std::to_string(n + 3) + "." + std::to_string(n) + ")";
    // The esd in units of the last printed decimal, rounded: 0.0012 with 4 decimals gives 12, as
    // in 5.4321(12).
    const long units = static_cast<long>(s * std::pow(10.0f, static_cast<float>(n)) + 0.5f);
    // An esd that rounds to zero leaves esd_text as the caller set it, so the caller has to give
    // it a start value that means "no esd".
    if (units == 0) return;
    // From 1 on the esd is written with its decimal point: 1.25 with 3 decimals gives "1.250" and
    // 12.5 gives "12.500". From 100 on no text is set, which again counts as no esd.
    if (s < 1.0f)
        esd_text = std::to_string(units);
    else if (s < 100.0f)
        esd_text = adjust_left(rt::format(esd_format, s));
}

void write_CIF_cell_parameter(int i) {
    if (debug.debug_level_2) write_debug_trace(2, "write_CIF_cell_parameter");
    // "?" is the start value that format_cell_esd leaves in place when there is no esd to show.
    std::string text = "?", with, without;
    format_cell_esd(i, text, with, without);
    const float v = i == 7 ? cell_state.cell_volume : cell_state.cell_parameters[i - 1];
    std::string name = pad(cell_names[i - 1], 36);
    // The two formats take different argument lists: the one without an esd ends in a single text
    // field, the one with it in three for "(", the esd and ")". Format and arguments must be
    // changed together.
    if (text == "?")
        out(rt::format(without, name, v));
    else
        out(rt::format(with, name, v, "(", trim_right(text), ")"));
}

}  // namespace tavrex
