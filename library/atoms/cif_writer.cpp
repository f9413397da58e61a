/*
 * Writes CIF text files: a structure file or submission form built from a cell, a space group and
 * an atom list, and a skeleton block for a powder profile. Both public writers get a unit from
 * Open_Output_File, wrap it in a Cif_Out and send each record through it in file order, so the
 * sequence of calls is the layout of the file. The section functions mostly print data names with
 * "?" for the user to fill in, while section_6_head_and_9 prints the real crystal data. An integer
 * kind steers the content: 0 is the single-crystal form, 1 the powder form, 2 or more the
 * structural data alone, and a negative value the items common to both forms. Each writer must
 * close its unit at the end.
 */
#include "atoms/cif_writer.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "cell/cell_conversions.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "text/value_sigma.h"

namespace odx {

namespace writer_detail {

// Returns a unit opened for writing on file_name. If the file is already open on some unit, that
// unit is closed and its number used again, so one file is not held by two units. Otherwise unit
// 61 is taken. The caller owns the unit and has to close it.
int Open_Output_File(std::string_view file_name) {
    const std::string name(ftext::trim_right(file_name));
    // Fallback when no open unit holds the file.
    int unit = 61;
    for (int u = rt::min_unit; u <= rt::max_unit; ++u) {
        // The keyboard and screen units are passed over so that the search can never close the
        // console.
        if (u == rt::keyboard_unit || u == rt::screen_unit || !rt::is_open(u)) continue;
        // Both names lose their trailing blanks before the comparison, so blank padding does not
        // hide a match. Letter case and path spelling do count.
        if (ftext::trim_right(rt::unit_file_name(u)) == name) {
            rt::close(u);
            unit = u;
            break;
        }
    }
    // Matters mainly when no name matched and 61 is still busy with another file: that file is
    // closed here to free the unit.
    if (rt::is_open(unit)) rt::close(unit);
    rt::open_write(unit, name, rt::Replace::at_close);
    return unit;
}

}  // namespace writer_detail

namespace {

// 8 pi squared, the factor in B = 8 pi^2 U. Dividing an isotropic B by it gives U.
constexpr double eight_pi2_dp = 78.95683520871486;

// Thin layer over one open unit that fixes the column layout of the CIF records. It holds only the
// unit number and does not close it, so copies are cheap and the writer that opened the unit stays
// responsible for it.
struct Cif_Out {
    int unit;
    void line(std::string_view s) const { rt::write_record(unit, s); }
    // A record of one blank, used as the spacer between groups of items.
    void sep() const { line(" "); }
    void rule() const { line("#" + std::string(77, '=')); }
    // Fills with blanks up to w characters and never cuts: a longer text comes back whole. Text
    // appended after it starts at column w + 1 only if s is no longer than w.
    static std::string pad(std::string_view s, std::size_t w) {
        std::string t(s);
        if (t.size() < w) t.resize(w, ' ');
        return t;
    }
    // Data name with unknown value: "?" in column 38 (35 for _chemical_ and _pd_ names).
    void item(std::string_view name, std::string_view note = {}) const {
        // rfind with start position 0 can match only at the beginning, so this is a prefix test. A
        // name has to stay shorter than the pad width (34 or 37), or no blank would separate it
        // from the "?". For instance, the 36 characters of _diffrn_measured_fraction_theta_full
        // leave exactly one.
        const bool short_col = name.rfind("_chemical_", 0) == 0 || name.rfind("_pd_", 0) == 0;
        line(pad(name, short_col ? 34 : 37) + "?" + std::string(note));
    }
    void item_new(std::string_view name) const {
        // The remark begins with "#" after blanks, so a CIF reader takes it as a comment and the
        // value stays a plain "?".
        item(name, name.rfind("_reflns_", 0) == 0 ? "  # Not in version 2.0.1" : "   # Not in version 2.0.1");
    }
    void items(std::initializer_list<std::string_view> names) const {
        for (auto n : names) item(n);
    }
    // A CIF text field is delimited by semicolons in the first column, so open and close must
    // start with ";" and are written without indentation. The default holds a "?" as its text;
    // passing ";" for both gives an empty field.
    void text_item(std::string_view name, std::string_view open = "; ?", std::string_view close = ";") const {
        line(name);
        line(open);
        line(close);
    }
    // The title is written as it comes, so the caller has to supply the leading "#" that makes it
    // a comment.
    void section(std::string_view title) const {
        sep();
        rule();
        sep();
        line(title);
        sep();
    }
    void comment(std::string_view text) const { line("# " + std::string(text)); }
};

std::string vs(float value, float sigma) { return Value_Sigma_String(value, sigma, 30); }

// Front matter of a submission form, ahead of the structure's own data block. Write_CIF_Template
// calls it for kinds up to 1, after any data_global line, so these items belong to that global
// block.
void processing_and_sections_1_to_4(const Cif_Out& o) {
    o.line("# PROCESSING SUMMARY (IUCr Office Use Only)");
    o.sep();
    o.item("_journal_data_validation_number");
    o.sep();
    o.items({"_journal_date_recd_electronic", "_journal_date_to_coeditor", "_journal_date_from_coeditor",
             "_journal_date_accepted", "_journal_date_printers_first", "_journal_date_printers_final",
             "_journal_date_proofs_out", "_journal_date_proofs_in", "_journal_coeditor_name",
             "_journal_coeditor_code"});
    o.text_item("_journal_coeditor_notes");
    o.item("_journal_techeditor_code");
    o.text_item("_journal_techeditor_notes");
    o.items({"_journal_coden_ASTM", "_journal_name_full", "_journal_year", "_journal_volume", "_journal_issue",
             "_journal_page_first", "_journal_page_last", "_journal_paper_category", "_journal_suppl_publ_number",
             "_journal_suppl_publ_pages"});

    o.section("# 1. SUBMISSION DETAILS");
    o.comment("Name of the author for correspondence");
    o.item("_publ_contact_author_name");
    // Written record by record because text_item has no room for a remark behind the name. The
    // three records still form one item with a text field.
    o.line("_publ_contact_author_address   # Address of the author for correspondence");
    o.line("; ?");
    o.line(";");
    o.items({"_publ_contact_author_email", "_publ_contact_author_fax", "_publ_contact_author_phone"});
    o.text_item("_publ_contact_letter");
    o.items({"_publ_requested_journal", "_publ_requested_coeditor_name"});
    o.item("_publ_requested_category", "   # Acta C: one of CI/CM/CO/FI/FM/FO");

    o.section("# 3. TITLE AND AUTHOR LIST");
    o.text_item("_publ_section_title");
    o.text_item("_publ_section_title_footnote", ";", ";");
    o.comment("The loop structure below should contain the names and addresses of all");
    o.comment("authors, in the required order of publication. Repeat as necessary.");
    // The loop has three names, so one row needs three values: the bare "?" for the name, then two
    // semicolon fields for footnote and address. Another author means repeating all five records.
    o.line("loop_");
    o.line("    _publ_author_name");
    o.line("    _publ_author_footnote");
    o.line("    _publ_author_address");
    o.line("?   #<--'Last name, first name' ");
    o.line("; ?");
    o.line(";");
    o.line("; ?");
    o.line(";");

    o.section("# 4. TEXT");
    o.text_item("_publ_section_synopsis", ";  ?");
    o.text_item("_publ_section_abstract", "; ?", ";" + std::string(10, ' '));
    o.text_item("_publ_section_comment");
    o.comment("Details of the preparation of the samples");
    o.comment("should be given here.");
    o.text_item("_publ_section_exptl_prep");
    o.text_item("_publ_section_exptl_refinement");
    o.text_item("_publ_section_references");
    o.text_item("_publ_section_figure_captions");
    o.text_item("_publ_section_acknowledgements");

    o.sep();
    o.rule();
    o.sep();
    o.rule();
    // These remarks refer to the data_ line that Write_CIF_Template writes directly after this
    // function returns.
    o.comment("If more than one structure is reported, the remaining sections should be");
    o.comment("completed per structure. For each data set, replace the '?' in the");
    o.comment("data_? line below by a unique identifier.");
}

void section_5(const Cif_Out& o) {
    o.section("# 5. CHEMICAL DATA");
    o.text_item("_chemical_name_systematic");
    o.items({"_chemical_name_common", "_chemical_formula_moiety", "_chemical_formula_structural",
             "_chemical_formula_analytical", "_chemical_formula_iupac", "_chemical_formula_sum",
             "_chemical_formula_weight", "_chemical_melting_point"});
    o.item("_chemical_compound_source", "   # for minerals and");
    o.line(std::string(37, ' ') + "# natural products");
    o.sep();
    // Six names and six "?" in the row below. A name added or removed here needs the same change
    // in the row, since a CIF loop must hold a whole number of rows.
    o.line("loop_");
    o.line("    _atom_type_symbol");
    o.line("    _atom_type_description");
    o.line("    _atom_type_scat_dispersion_real");
    o.line("    _atom_type_scat_dispersion_imag");
    o.line("    _atom_type_scat_source");
    o.line("    _atom_type_scat_length_neutron       # include if applicable");
    o.line("    ?    ?    ?    ?    ?      ?");
}

// Continues section 6 after the cell volume, which is why it writes no heading of its own. Kind 0
// adds the single-crystal items and kind 1 the powder specimen items; a negative kind gets only
// the parts outside the branch.
void section_6_rest(const Cif_Out& o, int kind) {
    o.items({"_cell_formula_units_Z", "_cell_measurement_temperature"});
    o.text_item("_cell_special_details");
    if (kind == 0) {
        o.items({"_cell_measurement_reflns_used", "_cell_measurement_theta_min", "_cell_measurement_theta_max"});
        o.sep();
        o.items({"_exptl_crystal_description", "_exptl_crystal_colour", "_exptl_crystal_size_max",
                 "_exptl_crystal_size_mid", "_exptl_crystal_size_min", "_exptl_crystal_size_rad",
                 "_exptl_crystal_density_diffrn", "_exptl_crystal_density_meas", "_exptl_crystal_density_method",
                 "_exptl_crystal_F_000"});
    } else if (kind == 1) {
        o.comment("The next three fields give the specimen dimensions in mm.  The equatorial");
        o.comment("plane contains the incident and diffracted beam.");
        o.item("_pd_spec_size_axial", "               # perpendicular to equatorial plane");
        o.item("_pd_spec_size_equat", "               # parallel to scattering vector in transmission");
        o.item("_pd_spec_size_thick", "               # parallel to scattering vector in reflection");
        o.comment("The next five fields are character fields that describe the specimen.");
        // The remark sits behind the data name and the value follows as a text field, so this item
        // cannot go through item(), which would put a "?" on the same record.
        o.line("_pd_spec_mounting                # This field should be used to give details of the container.");
        o.line("; ?");
        o.line(";");
        o.item("_pd_spec_mount_mode", "               # options are 'reflection'  or 'transmission'");
        o.item("_pd_spec_shape", "                    # options are 'cylinder' 'flat_sheet' or 'irregular'");
        o.item("_pd_char_particle_morphology");
        o.item("_pd_char_colour", "                   # use ICDD colour descriptions");
        o.comment("The following three fields describe the preparation of the specimen.");
        o.comment("The cooling rate is in K/min.  The pressure at which the sample was");
        o.comment("prepared is in kPa.  The temperature of preparation is in K.");
        o.items({"_pd_prep_cool_rate", "_pd_prep_pressure", "_pd_prep_temperature"});
    }
    o.comment("The next four fields are normally only needed for transmission experiments.");
    o.items({"_exptl_absorpt_coefficient_mu", "_exptl_absorpt_correction_type", "_exptl_absorpt_process_details",
             "_exptl_absorpt_correction_T_min", "_exptl_absorpt_correction_T_max"});
}

// Kind 1 inserts powder items in two places, before and after the common radiation and detector
// items, while kind 0 adds reflection counts, index limits and standards at the end.
void section_7(const Cif_Out& o, int kind) {
    o.section("# 7. EXPERIMENTAL DATA");
    o.text_item("_exptl_special_details");
    if (kind == 1) {
        o.comment("The following item is used to identify the equipment used to record");
        o.comment("the powder pattern when the diffractogram was measured at a laboratory");
        o.comment("other than the authors' home institution, e.g. when neutron or synchrotron");
        o.comment("radiation is used.");
        o.text_item("_pd_instr_location");
        o.line("_pd_calibration_special_details           # description of the method used");
        o.line("                                          # to calibrate the instrument");
        o.line("; ?");
        o.line(";");
    }
    o.items({"_diffrn_ambient_temperature", "_diffrn_radiation_type", "_diffrn_radiation_wavelength",
             "_diffrn_radiation_source", "_diffrn_source", "_diffrn_source_target", "_diffrn_source_type"});
    o.sep();
    o.items({"_diffrn_radiation_monochromator", "_diffrn_measurement_device_type", "_diffrn_measurement_method"});
    o.item_new("_diffrn_detector_area_resol_mean");
    o.item("_diffrn_detector");
    o.item("_diffrn_detector_type", "   # make or model of detector");
    if (kind == 1) {
        o.item("_pd_meas_scan_method", "                # options are 'step', 'cont',");
        // Continuation records of the remark above. They hold nothing but blanks and a "#"
        // comment, so they do not add a second value to the item.
        o.line(std::string(56, ' ') + "# 'tof', 'fixed' or");
        o.line(std::string(56, ' ') + "# 'disp' (= dispersive)");
        o.text_item("_pd_meas_special_details", ";  ?");
        o.comment("The following four items give details of the measured (not processed)");
        o.comment("powder pattern.  Angles are in degrees.");
        o.items({"_pd_meas_number_of_points", "_pd_meas_2theta_range_min", "_pd_meas_2theta_range_max",
                 "_pd_meas_2theta_range_inc"});
        o.comment("The following three items are used for time-of-flight measurements only.");
        o.items({"_pd_instr_dist_src/spec", "_pd_instr_dist_spec/detc", "_pd_meas_2theta_fixed"});
    } else if (kind == 0) {
        o.items({"_diffrn_reflns_number", "_diffrn_reflns_av_R_equivalents", "_diffrn_reflns_av_sigmaI/netI",
                 "_diffrn_reflns_theta_min", "_diffrn_reflns_theta_max"});
        o.item_new("_diffrn_reflns_theta_full");
        o.item_new("_diffrn_measured_fraction_theta_max");
        o.item_new("_diffrn_measured_fraction_theta_full");
        o.items({"_diffrn_reflns_limit_h_min", "_diffrn_reflns_limit_h_max", "_diffrn_reflns_limit_k_min",
                 "_diffrn_reflns_limit_k_max", "_diffrn_reflns_limit_l_min", "_diffrn_reflns_limit_l_max",
                 "_diffrn_reflns_reduction_process"});
        o.sep();
        o.items({"_diffrn_standards_number", "_diffrn_standards_interval_count", "_diffrn_standards_interval_time",
                 "_diffrn_standards_decay_%"});
        // Three index names, three "?" in the row.
        o.line("loop_");
        o.line("    _diffrn_standard_refln_index_h");
        o.line("    _diffrn_standard_refln_index_k");
        o.line("    _diffrn_standard_refln_index_l");
        o.line("?   ?   ?");
    }
}

// The R factors, computing items and difference density are common to both forms. The branch puts
// the profile fit and 2theta range (kind 1) or the reflection totals (kind 0) ahead of them.
void section_8(const Cif_Out& o, int kind) {
    o.section("# 8. REFINEMENT DATA");
    o.text_item("_refine_special_details");
    if (kind == 1) {
        o.comment("Use the next field to give any special details about the fitting of the");
        o.comment("powder pattern.");
        o.text_item("_pd_proc_ls_special_details");
        o.line("# The next three items are given as text.");
        o.items({"_pd_proc_ls_profile_function", "_pd_proc_ls_background_function"});
        o.text_item("_pd_proc_ls_pref_orient_corr");
        o.items({"_pd_proc_ls_prof_R_factor", "_pd_proc_ls_prof_wR_factor", "_pd_proc_ls_prof_wR_expected"});
        o.comment("The following four items apply to angular dispersive measurements.");
        o.comment("2theta minimum, maximum and increment (in degrees) are for the");
        o.comment("intensities used in the refinement.");
        o.items({"_pd_proc_2theta_range_min", "_pd_proc_2theta_range_max", "_pd_proc_2theta_range_inc",
                 "_pd_proc_wavelength"});
        o.item("_pd_block_diffractogram_id", "  # The id used for the block containing");
        // Carries on the remark of the previous record as a comment of its own.
        o.line(std::string(37, ' ') + "# the powder pattern profile (section 11)");
        o.comment("Give appropriate details in the next two text fields.");
        o.items({"_pd_proc_info_excluded_regions", "_pd_proc_info_data_reduction"});
    } else if (kind == 0) {
        o.item("_reflns_number_total");
        o.item_new("_reflns_number_gt");
        o.item_new("_reflns_threshold_expression");
    }
    o.items({"_refine_ls_structure_factor_coef", "_refine_ls_matrix_type", "_refine_ls_R_I_factor",
             "_refine_ls_R_Fsqd_factor", "_refine_ls_R_factor_all"});
    o.item_new("_refine_ls_R_factor_gt");
    o.item("_refine_ls_wR_factor_all");
    o.item_new("_refine_ls_wR_factor_ref");
    o.item("_refine_ls_goodness_of_fit_all");
    o.item_new("_refine_ls_goodness_of_fit_ref");
    o.items({"_refine_ls_restrained_S_all", "_refine_ls_restrained_S_obs", "_refine_ls_number_reflns",
             "_refine_ls_number_parameters", "_refine_ls_number_restraints", "_refine_ls_number_constraints",
             "_refine_ls_hydrogen_treatment", "_refine_ls_weighting_scheme", "_refine_ls_weighting_details"});
    o.item_new("_refine_ls_shift/su_max");
    o.item_new("_refine_ls_shift/su_mean");
    o.items({"_refine_diff_density_max", "_refine_diff_density_min", "_refine_ls_extinction_method",
             "_refine_ls_extinction_coef", "_refine_ls_abs_structure_details", "_refine_ls_abs_structure_Flack",
             "_refine_ls_abs_structure_Rogers"});
    o.comment("The values actually used during refinement should be given; the programs");
    o.comment("used should be named below.");
    o.items({"_computing_data_collection", "_computing_cell_refinement", "_computing_data_reduction",
             "_computing_structure_solution", "_computing_structure_refinement", "_computing_molecular_graphics",
             "_computing_publication_material"});
}

// Writes a loop header with one row of unknowns. The row is built from the number of names, so the
// two cannot drift apart when a list is edited: six names give six "?" separated by three blanks.
// The indent flag changes only the look of the header.
void geometry_loop(const Cif_Out& o, std::initializer_list<std::string_view> names, bool indent) {
    o.sep();
    o.line("loop_");
    for (auto n : names) o.line((indent ? "    " : "") + std::string(n));
    std::string row;
    for (std::size_t k = 0; k < names.size(); ++k) row += k == 0 ? "?" : "   ?";
    o.line(row);
}

// Closes the per-structure part of a submission form. It opens with a remark on the displacement
// parameters because section 9 has just been written before it.
void section_10(const Cif_Out& o) {
    o.sep();
    o.comment("If the displacement parameters were refined anisotropically the U matrices");
    o.comment("should be given as for single-crystal studies.");
    o.section("# 10. MOLECULAR GEOMETRY");
    o.item("_geom_special_details");
    geometry_loop(o, {"_geom_bond_atom_site_label_1", "_geom_bond_atom_site_label_2", "_geom_bond_site_symmetry_1",
                      "_geom_bond_site_symmetry_2", "_geom_bond_distance", "_geom_bond_publ_flag"},
                  true);
    geometry_loop(o, {"_geom_contact_atom_site_label_1", "_geom_contact_atom_site_label_2",
                      "_geom_contact_distance", "_geom_contact_site_symmetry_1", "_geom_contact_site_symmetry_2",
                      "_geom_contact_publ_flag"},
                  true);
    geometry_loop(o, {"_geom_angle_atom_site_label_1", "_geom_angle_atom_site_label_2",
                      "_geom_angle_atom_site_label_3", "_geom_angle_site_symmetry_1", "_geom_angle_site_symmetry_2",
                      "_geom_angle_site_symmetry_3", "_geom_angle", "_geom_angle_publ_flag"},
                  false);
    geometry_loop(o, {"_geom_torsion_atom_site_label_1", "_geom_torsion_atom_site_label_2",
                      "_geom_torsion_atom_site_label_3", "_geom_torsion_atom_site_label_4",
                      "_geom_torsion_site_symmetry_1", "_geom_torsion_site_symmetry_2",
                      "_geom_torsion_site_symmetry_3", "_geom_torsion_site_symmetry_4", "_geom_torsion",
                      "_geom_torsion_publ_flag"},
                  false);
    geometry_loop(o, {"_geom_hbond_atom_site_label_D", "_geom_hbond_atom_site_label_H", "_geom_hbond_atom_site_label_A",
                      "_geom_hbond_site_symmetry_D", "_geom_hbond_site_symmetry_H", "_geom_hbond_site_symmetry_A",
                      "_geom_hbond_distance_DH", "_geom_hbond_distance_HA", "_geom_hbond_distance_DA",
                      "_geom_hbond_angle_DHA", "_geom_hbond_publ_flag"},
                  false);
    o.sep();
    o.rule();
    o.sep();
    o.rule();
    o.comment("Additional structures (last six sections and associated data_? identifiers)");
    o.comment("may be added at this point.");
    o.rule();
    o.sep();
}

// Every record starts with "#", so a CIF reader skips the whole test pattern. It ends both the
// submission forms and the profile file.
void character_set_lines(const Cif_Out& o) {
    o.line(Cif_Out::pad("# The following lines are used to test the character set of files sent by", 78));
    o.line(Cif_Out::pad("# network email or other means. They are not part of the CIF data set.", 78));
    o.line(Cif_Out::pad("# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 78));
    std::string s = "# ";
    // The characters are given by their codes and appended one at a time. The "# " already in s
    // keeps quotes and semicolons among them from being read as CIF syntax.
    for (int c : {33, 64, 35, 36, 37, 94, 38, 42, 40, 41, 95, 43, 123, 125, 58, 34, 126, 60, 62, 63, 124, 92, 45, 61,
                  91, 93, 59, 39, 96, 44, 46, 47})
        s += static_cast<char>(c);
    s += ' ';
    o.line(s);
}

// The six U terms and their deviations of an anisotropic atom.
void u_terms(const Atom_Type& a, const Cell_Type& cell, Six& u, Six& s) {
    // Terms and deviations pass through the same conversion, so both end up as U. Only the beta
    // form needs the cell, because its terms are scaled by the reciprocal cell lengths.
    if (a.Aniso_Kind == "beta") {
        u = Betas_To_U(a.U, cell);
        s = Betas_To_U(a.U_Sigma, cell);
    } else if (a.Aniso_Kind == "b_ij") {
        u = B_To_U(a.U);
        s = B_To_U(a.U_Sigma);
    } else {
        // Any other kind, an empty one included, is taken to hold U terms already.
        u = a.U;
        s = a.U_Sigma;
    }
}

// Scatterer symbol in exactly four characters: "Fe" becomes "Fe" plus two blanks, and a longer
// symbol keeps its first four. The symbol closes the atom rows, so the fixed width gives them an
// even end.
std::string scatt4(const Atom_Type& a) {
    std::string s = a.Scatt_Symbol.substr(0, std::min<std::size_t>(4, a.Scatt_Symbol.size()));
    s.resize(4, ' ');
    return s;
}

// Writes section 6 up to the cell volume, then for kinds up to 1 the rest of section 6 and
// sections 7 and 8, and finally the atom loops. The nested calls keep the sections in numerical
// order. It returns early when there are no atoms or no anisotropic ones, which leaves the unit
// open for the caller to go on with.
void section_6_head_and_9(const Cif_Out& o, int kind, const Cell_Type& cell, const Space_Group_Type& spg,
                          const Atom_List_Type& atoms) {
    if (kind == 0 || kind == 2) o.line("# 6. CRYSTAL DATA");
    if (kind == 1) o.line("# 6. POWDER SPECIMEN AND CRYSTAL DATA");
    o.sep();
    o.item("_symmetry_cell_setting");
    // The quotes are needed because a symbol such as F d -3 m contains blanks and would otherwise
    // be read as several values. They put the opening quote in column 38, the column of the "?"
    // elsewhere.
    o.line(Cif_Out::pad("_symmetry_space_group_name_H-M", 37) + "'" + std::string(ftext::trim_right(spg.SPG_Symb)) + "'");
    o.line(Cif_Out::pad("_symmetry_space_group_name_Hall", 37) + "'" + std::string(ftext::trim_right(spg.Hall)) + "'");
    o.sep();
    o.line("loop_");
    o.line("    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
    // Multip beyond the operator texts held would read past their list.
    for (int k = 0; k < spg.Multip && k < static_cast<int>(spg.SymopSymb.size()); ++k)
        o.line(ftext::cat({"'", ftext::trim_right(spg.SymopSymb[static_cast<std::size_t>(k)]), "'"}));
    o.sep();
    static constexpr std::string_view cell_names[6] = {"_cell_length_a",   "_cell_length_b",  "_cell_length_c",
                                                       "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
    for (std::size_t k = 0; k < 6; ++k) {
        // The six names run through lengths and then angles: k = 1 reads lengths[1] for b, and k =
        // 4 reads angles[1] for beta. The order of cell_names has to match.
        const float v = k < 3 ? cell.lengths[k] : cell.angles[k - 3];
        const float s = k < 3 ? cell.lengths_sigma[k] : cell.angles_sigma[k - 3];
        o.line(Cif_Out::pad(cell_names[k], 37) + ftext::adjustl(vs(v, s)));
    }
    // The number is right-aligned in 14 columns after column 31, so 160.5000 begins in column 38
    // like the other cell values, and a longer one begins further left. It is written without a
    // deviation.
    o.line(Cif_Out::pad("_cell_volume", 31) + rt::format("(f14.4)", cell.volume));
    // A negative kind writes the items common to both submission forms.
    if (kind <= 1) {
        section_6_rest(o, kind);
        section_7(o, kind);
        section_8(o, kind);
    }

    o.section("# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS");
    // The smaller of the stated count and the atoms really held, so the loops below cannot index
    // past the list.
    const int n = std::min<int>(atoms.N_Atoms, static_cast<int>(atoms.Atoms.size()));
    // A loop without rows is no CIF: an empty atom list gets no atom-site loop.
    if (n < 1) return;
    // The order of these names is the order in which each row is put together below: label, x, y,
    // z, U, occupancy, displacement type, scatterer. Changing one side means changing the other.
    o.line("loop_");
    // Within this loop n is a data name and hides the atom count of the same name.
    for (auto n : {"_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
                   "_atom_site_U_iso_or_equiv", "_atom_site_occupancy"})
        o.line("    " + std::string(n));
    o.line(Cif_Out::pad("    _atom_site_adp_type", 37) + "# Not in version 2.0.1");
    o.line("    _atom_site_type_symbol");

    // Occupancies per site relative to the first site (shared by the first two atoms
    // when they coincide).
    std::vector<float> occ(static_cast<std::size_t>(std::max(n, 0))), occ_s(occ.size());
    // Multiplicity of the general position. An atom's occupancy factor times M / Mult gives the
    // occupancy of its own site: with M = 192 and Mult = 8 the factor is 24, so a stored 1/24
    // becomes 1.
    const float M = static_cast<float>(spg.Multip);
    bool any_aniso = false;
    if (n > 0) {
        for (int i = 0; i < n; ++i) {
            const Atom_Type& a = atoms.Atoms[static_cast<std::size_t>(i)];
            // An atom without its site multiplicity is written with its occupancy as it stands.
            const float f = a.Mult > 0 && M > 0.0f ? M / static_cast<float>(a.Mult) : 1.0f;
            occ[static_cast<std::size_t>(i)] = a.Occ * f;
            occ_s[static_cast<std::size_t>(i)] = a.Occ_Sigma * f;
        }
        // The first site serves as the full one. If the first two atoms share it with 0.6 and 0.2,
        // norm is 0.8, they are written as 0.75 and 0.25, and an atom elsewhere with 0.8 is
        // written as 1.
        float norm = occ[0];
        if (n >= 2) {
            const Vec3& x1 = atoms.Atoms[0].Coords;
            const Vec3& x2 = atoms.Atoms[1].Coords;
            // Sum of the three coordinate differences in fractions of the cell; the small
            // tolerance absorbs rounding in the coordinates.
            if (std::abs(x1[0] - x2[0]) + std::abs(x1[1] - x2[1]) + std::abs(x1[2] - x2[2]) < 0.001f)
                norm = occ[0] + occ[1];
        }
        // a zero or non-finite total would write NaN or Inf occupancies to the CIF
        if (!(norm > 0.0f) || !std::isfinite(norm)) norm = 1.0f;
        for (int i = 0; i < n; ++i) {
            // Dividing the deviation by the same number keeps its ratio to the occupancy. The
            // total itself is treated as exact.
            occ[static_cast<std::size_t>(i)] /= norm;
            occ_s[static_cast<std::size_t>(i)] /= norm;
        }
    }
    for (int i = 0; i < n; ++i) {
        const Atom_Type& a = atoms.Atoms[static_cast<std::size_t>(i)];
        std::string row = ftext::cat({" ", ftext::trim_right(a.Label)});
        for (std::size_t k = 0; k < 3; ++k) {
            row += ' ';
            row += vs(a.Coords[k], a.Coords_Sigma[k]);
        }
        // "." is CIF's mark for a value that does not apply; it stays when the atom is neither
        // isotropic nor anisotropic.
        std::string adp = ".";
        if (a.Thermal_Kind == "isotr") {
            // U = B / (8 pi^2), worked out in double and then narrowed: a Biso of 0.5 gives about
            // 0.00633. The deviation scales by the same factor.
            const float u = static_cast<float>(static_cast<double>(a.Biso) / eight_pi2_dp);
            const float su = static_cast<float>(static_cast<double>(a.Biso_Sigma) / eight_pi2_dp);
            row += " " + vs(u, su);
            adp = "Uiso";
        } else if (a.Thermal_Kind == "aniso") {
            Six u{}, s{};
            u_terms(a, cell, u, s);
            // Mean of the three diagonal terms, so 0.006, 0.006 and 0.009 give 0.007.
            const float ueq = (u[0] + u[1] + u[2]) / 3.0f;
            // Error of that mean with the three deviations taken as independent: 0.0003, 0.0004
            // and 0 give 0.0005 / 3, about 0.00017.
            const float sueq = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]) / 3.0f;
            row += " " + vs(ueq, sueq);
            adp = "Uani";
            // Remembered for the end of the loop, where it decides whether the anisotropic loop is
            // written at all.
            any_aniso = true;
        } else {
            // No displacement parameter: the column holds CIF's unknown value.
            row += " ?";
        }
        row += ' ';
        // The deviation goes in by its size alone, so a negative stored sigma does not reach the
        // formatter.
        row += vs(occ[static_cast<std::size_t>(i)], std::abs(occ_s[static_cast<std::size_t>(i)]));
        // Brings the numeric part to a width of 132 so that the displacement type and the
        // scatterer line up from row to row, whatever the length of the values.
        row = ftext::fit(row, 132);
        o.line(row + " " + adp + " " + scatt4(a));
    }
    // As with the atom loop, a header without rows would not be valid CIF, so nothing follows when
    // no atom is anisotropic.
    if (!any_aniso) return;
    o.sep();
    o.line("loop_");
    for (auto nm : {"_atom_site_aniso_label", "_atom_site_aniso_U_11", "_atom_site_aniso_U_22", "_atom_site_aniso_U_33",
                    "_atom_site_aniso_U_12", "_atom_site_aniso_U_13", "_atom_site_aniso_U_23",
                    "_atom_site_aniso_type_symbol"})
        o.line("    " + std::string(nm));
    for (int i = 0; i < n; ++i) {
        const Atom_Type& a = atoms.Atoms[static_cast<std::size_t>(i)];
        // Same test as the one that set any_aniso, so at least one row is written once the header
        // is out.
        if (a.Thermal_Kind != "aniso") continue;
        Six u{}, s{};
        // Converted a second time because the first pass kept only the equivalent value.
        u_terms(a, cell, u, s);
        std::string row = ftext::cat({" ", ftext::trim_right(a.Label)});
        // u holds 11, 22, 33, 12, 13, 23 in that order, matching the header names above.
        for (std::size_t k = 0; k < 6; ++k) {
            row += ' ';
            row += vs(u[k], std::abs(s[k]));
        }
        o.line(ftext::fit(row, 132) + "  " + scatt4(a));
    }
}

}  // namespace

// Writes a complete file and replaces one of the same name. Kinds up to 1 get the full form around
// the crystal data; kinds from 2 on get a short banner, the data block, the cell, the symmetry and
// the atoms. A negative kind starts without banner or data_global line.
void Write_CIF_Template(std::string_view file_name, int kind, std::string_view code, const Cell_Type& cell,
                        const Space_Group_Type& spg, const Atom_List_Type& atoms) {
    const int unit = writer_detail::Open_Output_File(file_name);
    const Cif_Out o{unit};
    if (kind == 0) {
        o.line(std::string(78, '#'));
        o.line("###    CIF submission form for molecular structure report (Acta Cryst. C)  ###");
        o.line(std::string(78, '#'));
        o.sep();
        o.rule();
        o.line("data_global");
        o.rule();
        o.sep();
    } else if (kind >= 2) {
        o.line(std::string(66, '#'));
        o.line("###    CIF file from Ordanex, contains only structural data    ###");
        o.line(std::string(66, '#'));
    }
    if (kind == 1) {
        // A powder form opens its global block before the processing summary.
        o.line(std::string(78, '#'));
        o.line("###    CIF submission form for a powder diffraction study              ###");
        o.line(std::string(78, '#'));
        o.sep();
        o.rule();
        o.line("data_global");
        o.rule();
        o.sep();
    }
    if (kind <= 1) processing_and_sections_1_to_4(o);
    o.sep();
    // A block name holds no blanks: the code's inner blanks become "_".
    std::string name = ftext::adjustl(code);
    std::replace(name.begin(), name.end(), ' ', '_');
    // The code "Si O2" gives data_Si_O2. An empty code leaves "data_?", the placeholder that the
    // remarks at the end of section 4 ask the user to replace.
    o.line(name.empty() ? std::string("data_?") : "data_" + name);
    o.sep();
    if (kind <= 1) section_5(o);
    o.sep();
    o.rule();
    o.sep();
    // The rule and spacers just above belong to the section 6 heading, which this function writes
    // as a bare line instead of through section().
    section_6_head_and_9(o, kind, cell, spg, atoms);
    if (kind <= 1) {
        section_10(o);
        character_set_lines(o);
    }
    // Reached on every normal path, since the early returns for missing atoms end only the section
    // function. The unit was opened with Replace::at_close, so the output is not finished before
    // this call.
    rt::close(unit);
}

// Writes a separate block for the powder pattern, with names and a single row of unknowns but no
// measured points. It opens its file the same way as the template writer, so giving both the same
// file name replaces the first output.
void Write_CIF_Powder_Profile(std::string_view file_name, int block_number) {
    const int unit = writer_detail::Open_Output_File(file_name);
    const Cif_Out o{unit};
    o.line("data_profile");
    o.sep();
    // Number 0 stands for an id not yet known and gives "?". Any other number is set after seven
    // blanks, right-aligned in three columns: 5 lands in column 22.
    if (block_number == 0)
        o.line("_pd_block_id      ?");
    else
        o.line(rt::format("(a,7x,i3)", "_pd_block_id", block_number));
    o.sep();
    o.line("loop_");
    o.line("_pd_proc_point_id");
    // The three remarks read on from record to record as "one of these three": the user keeps one
    // of these abscissa names and removes the others along with their "?" in the row.
    o.line(Cif_Out::pad("_pd_proc_2theta_corrected", 38) + "# one of ");
    o.line(Cif_Out::pad("_pd_proc_energy_incident", 38) + "# these ");
    o.line(Cif_Out::pad("_pd_proc_d_spacing", 38) + "# three");
    o.line("_pd_proc_intensity_net");
    o.line("_pd_calc_intensity_net");
    o.line("_pd_proc_ls_weight");
    // Seven values for the seven names above.
    o.line("?     ?     ?     ?     ?     ?     ?");
    o.sep();
    character_set_lines(o);
    rt::close(unit);
}

}  // namespace odx
