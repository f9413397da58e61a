#include "tavrex/chemistry/tavrex_chemistry.h"
#include "tavrex/cif_archive/tavrex_cif_reader.h"
#include "tavrex/chemistry/tavrex_absorption.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <span>
#include <vector>

#include "atoms/atom_records.h"
#include "atoms/cif_items.h"
#include "atoms/cif_structure.h"
#include "cell/cell_conversions.h"
#include "cif/cif_document.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "text/string_utilities.h"
#include "tavrex/cif_output/tavrex_cif_lookup.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/structure/tavrex_readers.h"
#include "tavrex/structure/tavrex_symmetry.h"
#include "tavrex/structure/tavrex_transformations.h"

namespace tavrex {

namespace {

bool unknown(std::string_view s) { return s.empty() || s[0] == '?'; }

// A number read in free format from the start of a value: "27.50" and "27.50(3)" give
// 27.5; "." and "?" or any text that is no number give false.
bool leading_number(const std::string& text, float& value) {
    std::string t = adjust_left(text);
    auto p = t.find('(');
    if (p != std::string::npos) t = t.substr(0, p);
    auto tokens = free_format_tokens(t);
    if (tokens.empty()) return false;  // tokens[0] of an empty value would read past the token list
    double v = 0.0;
    if (!rt::read_list_from(tokens[0], v).ok()) return false;
    if (!std::isfinite(v)) return false;  // a NaN or Inf read from the CIF would be stored as a value
    value = static_cast<float>(v);
    return true;
}

std::string cut(const std::string& text, std::size_t width) {
    return text.size() > width ? text.substr(0, width) : text;
}

// The fill loop of the line-by-line reader: one item looked up, taken, noted.
struct item_reader {
    int unit;
    std::string file;

    bool get(const char* name, std::string& value) const {
        bool found = false;
        GET_CHAMP_VALUE(unit, name, value, found);
        return found;
    }
    void note(const char* name, const std::string& value) const {
        if (!CIF_run_state.CIF_extraction_notes_switch) return;
        std::string n(name);
        n.resize(48, ' ');
        write_CIF_extraction_note(n, file, value);
    }
    // Unset text: taken while the field begins with "?".
    void unset_text(const char* name, std::string& field, std::size_t width = 256) const {
        std::string v;
        if (!get(name, v) || !unknown(field)) return;
        field = cut(v, width);
        note(name, v);
    }
    // Unset exact: taken while the field is "?" itself.
    void unset_exact(const char* name, std::string& field, bool first_token = false) const {
        std::string v;
        if (!get(name, v) || trim_right(field) != "?") return;
        if (first_token) {
            // List-directed: an unquoted token also ends at a slash, and a slash first
            // reads nothing.
            auto t = free_format_tokens(v);
            std::string token = t.empty() ? v : t[0];
            const char open = adjust_left(v).empty() ? ' ' : adjust_left(v)[0];
            if (open != '\'' && open != '"') {
                token = token.substr(0, token.find('/'));
                if (token.empty()) return;
            }
            field = token;
        } else {
            field = v;
        }
        note(name, v);
    }
    void always_text(const char* name, std::string& field) const {
        std::string v;
        if (!get(name, v)) return;
        field = v;
        note(name, v);
    }
    template <typename T>
    void unset_number(const char* name, T& field) const {
        std::string v;
        if (!get(name, v) || field >= 0) return;
        float x = 0.0f;
        if (!leading_number(v, x)) return;
        field = static_cast<T>(x);
        note(name, v);
    }
};

void split_operator(const std::string& text, Op_Parts& p) {
    std::string t;
    for (char c : text)
        if (c != ' ' && c != '\'' && c != '"') t += (c == ',' ? ' ' : c);
    auto first = t.find(' '), last = t.rfind(' ');
    p[0] = t.substr(0, std::min<std::size_t>(first, 12));
    p[2] = last == std::string::npos ? std::string() : t.substr(last + 1, 12);
    p[1] = first == std::string::npos || last <= first ? std::string()
                                                       : t.substr(first + 1, std::min<std::size_t>(last - first - 1, 12));
}

// The archive items read after the cell volume when the archive CIF is being built.
void read_archive_items(const item_reader& in) {
    auto& r = CIF_item;
    in.unset_text("_exptl_crystal_density_meas", r.exptl_crystal_density_meas, 32);
    in.unset_text("_exptl_crystal_density_diffrn", r.exptl_crystal_density_diffrn, 32);
    in.unset_text("_exptl_crystal_density_method", r.exptl_crystal_density_method, 32);
    in.unset_text("_exptl_crystal_F_000", r.exptl_crystal_F_000, 32);
    in.unset_number("_cell_measurement_reflns_used", r.cell_measurement_reflns_used);
    in.unset_number("_cell_measurement_theta_min", r.cell_measurement_theta_min);
    in.unset_number("_cell_measurement_theta_max", r.cell_measurement_theta_max);
    in.unset_number("_diffrn_reflns_theta_min", r.diffrn_reflns_theta_min_value);
    in.unset_number("_diffrn_reflns_theta_max", r.diffrn_reflns_theta_max_value);
    in.unset_text("_cell_measurement_temperature", r.diffrn_ambient_temperature, 64);
    in.unset_text("_exptl_absorpt_coefficient_mu", r.exptl_absorpt_coefficient_mu);
    in.unset_exact("_diffrn_reflns_av_R_equivalents", r.diffrn_reflns_av_R_equivalents);
    in.unset_exact("_diffrn_reflns_av_sigmai/neti", r.diffrn_reflns_av_unetI_netI);
    in.unset_exact("_diffrn_reflns_av_uneti/neti", r.diffrn_reflns_av_unetI_netI);
    in.unset_exact("_diffrn_reflns_number", r.diffrn_reflns_number);
    in.unset_exact("_diffrn_reflns_limit_h_min", r.diffrn_reflns_limit_h_min, true);
    in.unset_exact("_diffrn_reflns_limit_h_max", r.diffrn_reflns_limit_h_max, true);
    in.unset_exact("_diffrn_reflns_limit_k_min", r.diffrn_reflns_limit_k_min, true);
    in.unset_exact("_diffrn_reflns_limit_k_max", r.diffrn_reflns_limit_k_max, true);
    in.unset_exact("_diffrn_reflns_limit_l_min", r.diffrn_reflns_limit_l_min, true);
    in.unset_exact("_diffrn_reflns_limit_l_max", r.diffrn_reflns_limit_l_max, true);
    in.unset_exact("_diffrn_reflns_theta_min", r.diffrn_reflns_theta_min, true);
    in.unset_exact("_diffrn_reflns_theta_max", r.diffrn_reflns_theta_max, true);
    in.unset_exact("_diffrn_reflns_theta_full", r.diffrn_reflns_theta_full, true);
    in.always_text("_diffrn_measured_fraction_theta_full", r.diffrn_measured_fraction_theta_full);
    in.always_text("_diffrn_measured_fraction_theta_max", r.diffrn_measured_fraction_theta_max);
    in.unset_exact("_reflns_number_total", r.reflns_number_total);
    in.unset_exact("_reflns_number_gt", r.reflns_number_gt);
    in.unset_exact("_refine_ls_weighting_details", r.refine_ls_weighting_details);
    in.unset_exact("_reflns_Friedel_coverage", r.reflns_Friedel_coverage);
    in.unset_exact("_reflns_Friedel_fraction_full", r.reflns_Friedel_fraction_full);
    in.unset_exact("_reflns_Friedel_fraction_max", r.reflns_Friedel_fraction_max);
    in.always_text("_computing_structure_refinement", r.computing_structure_refinement);
    in.unset_exact("_atom_sites_solution_primary", r.atom_sites_solution_primary);
    in.unset_exact("_atom_sites_solution_secondary", r.atom_sites_solution_secondary);
    in.unset_exact("_atom_sites_solution_hydrogens", r.atom_sites_solution_hydrogens);
    get_hydrogen_treatment(in.unit, r.refine_ls_hydrogen_treatment);
    in.unset_exact("_refine_ls_extinction_method", r.refine_ls_extinction_method);
    in.unset_exact("_refine_ls_extinction_coef", r.refine_ls_extinction_coef);
    in.unset_exact("_refine_ls_number_reflns", r.refine_ls_number_reflns);
    in.unset_exact("_refine_ls_number_parameters", r.refine_ls_number_parameters);
    in.unset_exact("_refine_ls_number_restraints", r.refine_ls_number_restraints);
    in.unset_exact("_refine_ls_R_factor_all", r.refine_ls_R_factor_all);
    in.unset_exact("_refine_ls_R_factor_gt", r.refine_ls_R_factor_gt);
    in.unset_exact("_refine_ls_wR_factor_ref", r.refine_ls_wR_factor_ref);
    in.unset_exact("_refine_ls_wR_factor_gt", r.refine_ls_wR_factor_gt);
    in.unset_exact("_refine_ls_goodness_of_fit_ref", r.refine_ls_goodness_of_fit_ref);
    in.unset_exact("_refine_ls_restrained_S_all", r.refine_ls_restrained_S_all);
    in.unset_exact("_refine_ls_shift/su_max", r.refine_ls_shift_su_max);
    in.unset_exact("_refine_ls_shift/su_mean", r.refine_ls_shift_su_mean);
    in.unset_exact("_refine_ls_abs_structure_flack", r.refine_ls_abs_structure_Flack);
    // The absolute-structure text, line by line with its ";" lines; five lines at most
    // are kept, the closing ";" always among them.
    std::string v;
    if (in.get("_refine_ls_abs_structure_details", v) && trim_right(r.refine_ls_abs_structure_details[0]) == "?") {
        auto& d = r.refine_ls_abs_structure_details;
        int& count = r.refine_ls_abs_structure_details_count;
        count = 1;
        if (v[0] != ';') {
            d[0] = v;
        } else {
            d[0] = ";";
            auto lines = read_all_lines(in.unit);
            std::size_t at = lines.size();
            const std::string name = "_refine_ls_abs_structure_details";
            for (std::size_t i = 0; i < lines.size(); ++i) {
                std::string l = adjust_left(lines[i]);
                if (odx::Lower_Case(l.substr(0, name.size())) == name) {
                    at = trim_right(l).size() == name.size() ? i + 2 : i + 1;
                    break;
                }
            }
            bool closed = false;
            for (std::size_t i = at; i < lines.size() && !closed; ++i) {
                std::string l = trim_right(adjust_left(lines[i]));
                closed = !l.empty() && l[0] == ';';
                if (closed || count < 4) d[count++] = l;
            }
            if (!closed) {
                // A text block not closed before the end of the file gets its closing line.
                if (count >= 5) count = 4;
                d[count++] = ";";
            }
        }
        in.note("_refine_ls_abs_structure_details", v);
    }
    in.unset_exact("_refine_diff_density_max", r.refine_diff_density_max);
    in.unset_exact("_refine_diff_density_min", r.refine_diff_density_min);
    in.unset_exact("_refine_diff_density_rms", r.refine_diff_density_rms);
    in.unset_exact("_shelx_res_checksum", r.shelx_res_checksum);
    in.unset_exact("_shelx_hkl_checksum", r.shelx_hkl_checksum);
    in.unset_exact("_shelx_fab_checksum", r.shelx_fab_checksum);
}

}  // namespace

void get_sample_ID(int unit) {
    if (debug.debug_level_2) write_debug_trace(2, "get_sample_ID");
    // Records of 256 characters from the start; the file is left after the data_ line.
    if (!rt::rewind(unit).ok()) return;
    std::string line;
    while (rt::read_record(unit, line).ok()) {
        if (line.size() > 256) line.resize(256);
        if (line.find("data_") == std::string::npos) continue;
        CIF_item.sample_ID = trim_right(line.size() > 5 ? line.substr(5) : std::string());
        return;
    }
}

namespace {

// The space group of a CIF: from the Hermann-Mauguin symbol, else the Hall symbol, else the
// operators; listed through list.
void read_CIF_space_group(std::span<const std::string> all, int n, const std::function<void(const std::string&)>& list) {
    int first = 1;
    auto& s = space_group_state;
    auto& g = s.space_group;
    std::string symbol;
    odx::Read_CIF_HM_Symbol(all, first, n, symbol);
    // The hexagonal axes (:H) are the symbol's own setting; an origin choice (:1, :2) or the
    // rhombohedral axes (:R) name another one, and the symbol keeps them while the library
    // knows the setting they name: the bare symbol gives the origin-2 or hexagonal-axes group,
    // whose operators would expand the file's atoms into a wrong structure.
    for (auto p = symbol.find("::R"); p != std::string::npos; p = symbol.find("::R")) symbol.replace(p, 3, ":R");
    if (auto p = symbol.find(":H"); p != std::string::npos) symbol = symbol.substr(0, p);
    symbol = trim_right(adjust_left(symbol));
    bool built = false;
    if (!symbol.empty()) {
        // The library reads spaced and compact symbols ("P 21/c", "P21/c", "Pbca", "P4_2/mnm");
        // a blank after the lattice letter is tried only when the symbol as written is not
        // known: put in first, it turns a compact symbol such as Pbca into "P bca", which is
        // neither a tabulated nor a compact symbol, and the group would be lost.
        auto set = [&](std::string text) {
            odx::Set_SpaceGroup(text, g);
            if (g.NumSpg == 0 && text.size() > 1 && text[1] != ' ') odx::Set_SpaceGroup(text.insert(1, " "), g);
        };
        set(symbol);
        const auto colon = symbol.find(':');
        if (g.NumSpg == 0 && colon != std::string::npos) {
            symbol = trim_right(symbol.substr(0, colon));
            if (!symbol.empty()) set(symbol);
        }
    }
    // A symbol that is written but not known leaves the group unknown: the Hall symbol and
    // the operators are only read when the file gives no symbol.
    if (!symbol.empty()) {
        list("");
        list("     >> SPACE GROUP extracted from \"_symmetry_space_group_name_H-M\" ");
        list("                               or  \"_space_group_name_H-M_alt\" CIF field");
        built = true;
    } else if (first != 1) {
        list("");
        list("     >> Space group can not be extracted from \"_symmetry_space_group_name_H-M CIF\" field.");
        list("     >> Probable causes: . \"_symmetry_space_group_name_H-M CIF\" field is missing.");
        list("                         . quotes are missing for the space group symbol.");
        list("");
    }
    if (!built) {
        std::string hall;
        first = 1;
        odx::Read_CIF_Hall_Symbol(all, first, n, hall);
        hall = trim_right(adjust_left(hall));
        if (!hall.empty()) {
            odx::Set_SpaceGroup(hall, g);
            list("");
            list("     >> SPACE GROUP extracted from \"_symmetry_space_group_name_Hall\" CIF field");
            built = true;
        }
    }
    if (!built) {
        int count = 0;
        std::vector<std::string> ops;
        first = 1;
        odx::Read_CIF_Symmetry_Operators(all, first, n, count, ops);
        // a count above the operators read would copy past ops
        count = std::min<int>({count, 48, static_cast<int>(ops.size())});
        ops.resize(std::max(count, 0));
        // The operator count goes with its operators: texts, parts and matrices of an earlier
        // list beside this count would expand the atoms by operators of another structure.
        s.nb_symm_op = count;
        s.symm_op_text = ops;
        s.symm_op_string.assign(ops.size(), Op_Parts{});
        for (std::size_t e = 0; e < ops.size(); ++e) split_operator(ops[e], s.symm_op_string[e]);
        if (count > 0) {
            s.symm_op_xyz = true;
            s.symm_op_mat = false;
            get_op_mat();
        }
        // Without any operator the group stays unknown; species and atoms are still read.
        odx::Init_SpaceGroup(g);
        if (count > 0) odx::Set_SpaceGroup("", g, ops, count, "GEN");
        list("");
        list(g.NumSpg != 0 ? "     >> Space group deduced from symmetry operators list !!"
                           : "     >> Space group can not be deduced from symmetry operators list !!");
    }
    s.space_group_symbol = trim_right(g.SPG_Symb).substr(0, std::min<std::size_t>(20, trim_right(g.SPG_Symb).size()));
    list("");
    s.keyword_SPGR = s.space_group_info_switch = g.NumSpg != 0;
    list(g.NumSpg != 0 ? "  . SPACE GROUP: " + trim_right(s.space_group_symbol) : "     >> Unknown space group !!");

}

}  // namespace

void READ_CIF_INPUT_FILE(const std::string& file_name, std::string_view mode_in) {
    const std::string mode = trim_right(mode_in);
    if (debug.debug_level_2) write_debug_trace(2, "READ_CIF_INPUT_FILE (" + mode + ")");
    auto& run = CIF_run_state;
    const bool quiet = run.create_PAT_PRF_switch && !run.create_PAT_PRF_out_switch;
    const bool saved_screen = screen_output;
    if (quiet) screen_output = false;
    struct restore_screen {
        bool quiet, saved;
        ~restore_screen() {
            if (quiet) screen_output = saved;
        }
    } restore{quiet, saved_screen};

    rt::close(CIF_read_unit);
    std::vector<std::string> lines;
    if (rt::open_read(CIF_read_unit + 1, file_name).ok()) {
        std::string line;
        while (rt::read_record(CIF_read_unit + 1, line).ok()) {
            if (line.size() > 256) line.resize(256);
            lines.push_back(line);
        }
        rt::close(CIF_read_unit + 1);
    }
    if (lines.empty()) {
        write_screen_and_log(" > No lines can be read. Program will be stopped");
        rt::stop_program(1);  // nothing was read: the run has failed
    }
    const std::span<const std::string> all(lines);
    const int n = static_cast<int>(lines.size());
    const bool no_out = mode == "NO_OUT";
    const bool cell_only = mode == "CELL" || (run.plot_STL_switch && !no_out);
    auto list = [&](const std::string& text) {
        if (!no_out && screen_output && details_on_screen) write_screen_and_log(text);
    };

    // Title and cell.
    int first = 1;
    std::string title;
    odx::Read_CIF_Title(all, first, n, title);
    beam_state.main_title = title.substr(0, std::min<std::size_t>(80, title.size()));
    list("");
    list("  . TITL: " + trim_right(beam_state.main_title));
    auto& c = cell_state;
    std::array<float, 6> cell{}, esd{};
    first = 1;
    // A damaged cell value stops the run: no calculation goes on with a cell of 1 or of 0.
    odx::Reset_File_Input_Error();
    if (!odx::Read_CIF_Cell(all, first, n, cell, &esd)) {
        write_screen_and_log(" >>> " + trim_right(file_name) + ":" + trim_right(odx::File_Input_Error_Message));
        write_screen_and_log(" > The cell cannot be read. Program will be stopped");
        stop_run(1);
    }
    c.cell_parameters = cell;
    c.cell_esd = esd;
    if (std::any_of(esd.begin(), esd.end(), [](float s) { return s > 0.0f; })) c.cell_esd_given = true;
    c.keyword_CELL = true;
    create_cell_type();
    if (no_out) return;
    {
        // The volume of the cell just read: a volume left by an earlier structure of the
        // run is not this one's. ACTA is off for the call: with it on, the volume step would
        // write the cell items to the CIF output here, as computed numbers without the file's
        // standard deviations, and the item reader writes them again with the file's texts:
        // a data block naming the cell items twice, a CIF that readers refuse.
        const bool acta = keyword_ACTA;
        keyword_ACTA = false;
        volume_calculation("no_out");
        keyword_ACTA = acta;
    }
    list("");
    list("  . CELL: " + rt::format("(6F10.4)", cell));
    list(rt::format("(10X,6F10.4)", esd));
    if (cell_only) return;

    // Space group: the Hermann-Mauguin symbol, the Hall symbol, then the operators.
    read_CIF_space_group(all, n, list);
    const auto& g = space_group_state.space_group;

    // Species and atoms.
    int n_species = 0;
    std::vector<std::string> species;
    first = 1;
    odx::Read_CIF_Formula(all, first, n, n_species, species);
    odx::Atom_List_Type library_atoms;
    int n_atoms = 0;
    first = 1;
    odx::Read_CIF_Atoms(all, first, n, n_atoms, library_atoms);
    auto& atoms = atom_list_state.atoms;
    atoms.clear();
    atom_list_state.generated.clear();
    if (n_atoms <= 0) {
        list("");
        list("  > No atoms founded in the CIF file !");
        list("");
        // A CIF cut before its atom loop, or a file that is no CIF, would otherwise end the
        // run with status 0: a failed reading reported as success. An archive being
        // completed may hold no atoms yet.
        if (!no_out && !cell_only && !run.archive_input_switch)
            note_input_error(file_name);
    } else {
        list("");
        list("  . ATOM LIST: ");
        list("");
        if (n_atoms > max_atoms) {
            list("  > Only the first " + std::to_string(max_atoms) + " atoms of the CIF file are kept !");
            n_atoms = max_atoms;
        }
        for (int i = 0; i < n_atoms && i < static_cast<int>(library_atoms.Atoms.size()); ++i) {
            const auto& a = library_atoms.Atoms[i];
            atom_record r;
            r.label = a.Label.substr(0, std::min<std::size_t>(16, a.Label.size()));
            r.typ = a.Chem_Symbol.substr(0, std::min<std::size_t>(2, a.Chem_Symbol.size()));
            r.coord = {a.Coords[0], a.Coords[1], a.Coords[2]};
            r.mult = GET_SITE_MULTIPLICITY(r.coord);
            // An unknown group has no general multiplicity (Multip 0): the occupancy is kept
            // as read, where m / Multip would divide by zero.
            const int m = g.NumSpg != 0 || g.Multip > 0 ? odx::Site_Multiplicity(a.Coords, g) : 1;
            // a group of no operator would store an infinite occupancy
            r.occ = g.Multip > 0 ? static_cast<float>(m) * a.Occ / static_cast<float>(g.Multip) : a.Occ;
            r.occ_perc = a.Occ;
            float ueq = a.U_Equiv;
            r.aniso = trim_right(a.Thermal_Kind) == "aniso";
            if (r.aniso) {
                // A beta loop reaches the atom as betas: listed and written as U terms, and
                // taken for Ueq and B, they would be wrong by the metric (a plainly wrong
                // result), so they are converted to U first.
                r.adp = trim_right(a.Aniso_Kind) == "beta" ? odx::Betas_To_U(a.U, c.crystal_cell) : a.U;
                ueq = odx::Isotropic_U_Equivalent(c.crystal_cell, r.adp);
            }
            r.Biso = 78.95684f * ueq;
            r.cif_B = r.Biso;  // the copy the instruction-file writer takes the U of the atom from
            atoms.push_back(r);
            std::string label = r.label;
            label.resize(16, ' ');
            std::string row = rt::format("(2X,1X,A6,1X,A6,2X,4F10.5,I4)", label, trim_right(r.typ), r.coord, a.Occ,
                                         r.mult);
            row += r.aniso ? rt::format("(6F10.5)", r.adp) : rt::format("(F10.5)", ueq);
            list(row);
        }
    }
    // The species of the formula, in 6-character fields; their numbers come with the formula item.
    auto& chem = chemical_content;
    // a count above the species read would copy past the species list
    chem.species_count = std::clamp<int>(n_species, 0, static_cast<int>(species.size()));
    chem.species_symbol.assign(species.begin(), species.begin() + chem.species_count);
    for (auto* v : {&chem.species_in_cell, &chem.species_in_formula, &chem.species_atomic_density})
        v->resize(chem.species_count, 0.0f);
    chem.species_element.resize(chem.species_count, 0);
}

void READ_CIF_INPUT_FILE_VK(int unit, const std::string& file_name) {
    if (debug.debug_level_2) write_debug_trace(2, "READ_CIF_INPUT_FILE_VK");
    rt::close(unit);
    if (!rt::open_read(unit, file_name).ok()) return;
    get_sample_ID(unit);
    const item_reader in{unit, trim_right(file_name)};
    auto& r = CIF_item;
    auto& run = CIF_run_state;
    std::string v;
    float x = 0.0f;

    if (in.get("_diffrn_radiation_wavelength", v) && leading_number(v, x)) {
        run.wavelength_given = true;
        beam_state.keyword_WAVE = true;
        beam_state.wavelength = x;
        r.cell_measurement_wavelength = x;
        INCIDENT_BEAM();
        in.note("_diffrn_radiation_wavelength", v);
    }
    in.unset_text("_exptl_crystal_description", r.exptl_crystal_description, 32);
    in.unset_text("_exptl_crystal_colour", r.exptl_crystal_colour, 32);
    const char* size_items[3] = {"_exptl_crystal_size_max", "_exptl_crystal_size_mid", "_exptl_crystal_size_min"};
    float* size_fields[3] = {&r.exptl_crystal_size_max, &r.exptl_crystal_size_mid, &r.exptl_crystal_size_min};
    bool max_found = false;
    for (int i = 0; i < 3; ++i) {
        if (!in.get(size_items[i], v) || !leading_number(v, x)) break;
        if (i == 0) max_found = true;
        r.crystal_size[i] = x;
        *size_fields[i] = x;
        if (i == 2) r.crystal_size_given = true;
        in.note(size_items[i], v);
    }
    if (max_found) {
        // The crystal volume and mean radius follow the sizes in the absorption tools.
        if (r.crystal_size_given) {
            crystal_dimensions.d = r.crystal_size;
            crystal_dimensions.keyword_SIZE = true;
            // ACTA off for the call: the crystal section of the CIF output is written once by
            // its own writer, and a second CRYSTAL_INFORMATION section here would repeat its
            // data names in the block, which CIF readers refuse.
            const bool acta = keyword_ACTA;
            keyword_ACTA = false;
            crystal_volume_calculation("no_out");
            keyword_ACTA = acta;
        }
        if (std::all_of(r.crystal_size.begin(), r.crystal_size.end(), [](float s) { return s < 0.000001f; }))
            r.crystal_size_given = false;
    }
    // Z: a value beginning with the digit 1 is passed over only when it is 1 itself.
    auto& chem = chemical_content;
    if (in.get("_cell_formula_units_Z", v) && leading_number(v, x) && trim_right(v) != "1") {
        chem.keyword_ZUNIT = true;
        chem.Z_unit = x;
        r.cell_formula_units_Z = v;
        in.note("_cell_formula_units_Z", v);
    }
    chem.Z_unit_int = static_cast<int>(chem.Z_unit);
    bool found = false;
    GET_CHAMP_VALUE(unit, "_chemical_formula_sum", v, found);
    if (found) {
        v.erase(std::remove(v.begin(), v.end(), '\''), v.end());
        v = trim_right(adjust_left(v));
        if (!unknown(v)) {
            // The decoder reports a formula it cannot read; the text is the content all the same.
            std::string formula = v;
            int count = get_number_of_fields(formula);
            DECODE_CHEM_STRING(formula, count);
            chem.content_text = cut(v, 64);
            // Kept as the formula too. Without it a CIF converted from the command line, whose
            // files are written with no weighing between, gives its viewer CIF and input files
            // the formula "?" (the formula of the file lost), and READ_CIF, which weighs the
            // content only for a known formula, would leave the weight and density unset.
            chem.molecular_formula = cut(v, 64);
        }
        in.note("_chemical_formula_sum", v);
    }
    in.unset_text("_chemical_formula_weight", r.chemical_formula_weight);
    if (in.get("_cell_measurement_wavelength", v) && leading_number(v, x)) {
        r.cell_measurement_wavelength = x;
        in.note("_cell_measurement_wavelength", v);
    }
    in.unset_text("_cell_length_a", r.cell_length_a);
    in.unset_text("_cell_length_b", r.cell_length_b);
    in.unset_text("_cell_length_c", r.cell_length_c);
    in.unset_text("_cell_angle_alpha", r.cell_angle_alpha);
    in.unset_text("_cell_angle_beta", r.cell_angle_beta);
    in.unset_text("_cell_angle_gamma", r.cell_angle_gamma);
    in.unset_text("_cell_volume", r.cell_volume);
    if (!unknown(r.cell_volume)) {
        const std::string& t = r.cell_volume;
        auto open = t.find('('), close = t.find(')');
        float value = 0.0f, sigma = 0.0f;
        if (open != std::string::npos && close != std::string::npos && close > open &&
            odx::Cif_Number(t.substr(0, close + 1), value, sigma)) {
            cell_state.cell_volume = value;
            run.volume_esd = sigma;
        }
    }
    if (run.create_archive_switch) read_archive_items(in);
}

}  // namespace tavrex
