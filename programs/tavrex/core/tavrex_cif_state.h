#pragma once
// The calculator's memory of CIF items: experimental, data-collection and refinement
// values taken from the files of one structure determination, the current device and
// program texts, the fixed reference texts and the working data of the CIF writers.
// One instance for the whole run; unknown texts hold "?", unknown numbers -1.
#include <array>
#include <string>
#include <vector>

namespace tavrex {

// The data-collection and computing texts of one diffractometer, in the order of the
// current-device fields of CIF_item_record.
struct CIF_device_texts {
    std::string diffrn_source = "?";
    std::string diffrn_radiation_wavelength = "?";
    std::string diffrn_radiation_type = "?";
    std::string diffrn_radiation_source = "?";
    std::string diffrn_radiation_monochromator = "?";
    std::string diffrn_radiation_probe = "?";
    std::string diffrn_measurement_device = "?";
    std::string diffrn_measurement_device_type = "?";
    std::string diffrn_measurement_method = "?";
    std::string diffrn_detector = "?";
    std::string diffrn_detector_area_resol_mean = "?";
    std::string spare_1 = "?";
    std::string spare_2 = "?";
    std::string computing_data_collection = "?";
    std::string computing_cell_refinement = "?";
    std::string computing_data_reduction = "?";
    std::string computing_structure_solution = "?";
    std::string computing_structure_refinement = "?";
    std::string computing_molecular_graphics = "?";
    std::array<std::string, 2> computing_publication_material{"?", "?"};
};

constexpr int max_scans = 50;
constexpr int max_staff = 50;
constexpr int max_squeeze_lines = 500;
constexpr int max_archive_inputs = 10;

struct CIF_item_record : CIF_device_texts {
    // Identity, formula and operators.
    std::string sample_ID = "?";
    std::string chemical_formula_moiety = "?";
    std::string chemical_formula_sum = "?";
    std::string chemical_formula_weight = "?";
    std::string chemical_name_common = "?";  // 64
    std::vector<std::string> space_group_symop_operation_xyz{std::string("?")};

    // Cell and cell measurement (texts as written, standard deviations included).
    std::string cell_length_a = "?", cell_length_b = "?", cell_length_c = "?";
    std::string cell_angle_alpha = "?", cell_angle_beta = "?", cell_angle_gamma = "?";
    std::string cell_volume = "?";
    std::string cell_formula_units_Z = "?";
    float cell_measurement_theta_min = -1.0f;
    float cell_measurement_theta_max = -1.0f;
    int cell_measurement_reflns_used = -1;
    float cell_measurement_wavelength = -1.0f;
    std::string diffrn_ambient_temperature = "?";  // 64
    std::string symmetry_cell_setting = "?";       // 64
    std::array<float, 9> diffrn_orient_matrix_UB{};  // by columns: UB11, UB21, UB31, UB12 ...

    // Data collection and reflections.
    std::string diffrn_reflns_number = "?";
    std::string diffrn_reflns_av_R_equivalents = "?";
    std::string diffrn_reflns_av_unetI_netI = "?";
    std::string diffrn_reflns_limit_h_min = "?", diffrn_reflns_limit_h_max = "?";
    std::string diffrn_reflns_limit_k_min = "?", diffrn_reflns_limit_k_max = "?";
    std::string diffrn_reflns_limit_l_min = "?", diffrn_reflns_limit_l_max = "?";
    std::string diffrn_reflns_theta_min = "?", diffrn_reflns_theta_max = "?", diffrn_reflns_theta_full = "?";
    std::string diffrn_measured_fraction_theta_full = "?", diffrn_measured_fraction_theta_max = "?";
    std::string reflns_number_total = "?", reflns_number_gt = "?";
    std::string reflns_Friedel_coverage = "?", reflns_Friedel_fraction_max = "?", reflns_Friedel_fraction_full = "?";
    float diffrn_reflns_theta_min_value = -1.0f;
    float diffrn_reflns_theta_max_value = -1.0f;

    // Refinement.
    std::string refine_ls_R_factor_all = "?", refine_ls_R_factor_gt = "?";
    std::string refine_ls_wR_factor_ref = "?", refine_ls_wR_factor_gt = "?";
    std::string refine_ls_goodness_of_fit_ref = "?", refine_ls_restrained_S_all = "?";
    std::string refine_ls_shift_su_max = "?", refine_ls_shift_su_mean = "?";
    std::string refine_diff_density_max = "?", refine_diff_density_min = "?", refine_diff_density_rms = "?";
    std::string refine_ls_weighting_details = "?";
    std::string atom_sites_solution_primary = "?", atom_sites_solution_secondary = "?";
    std::string atom_sites_solution_hydrogens = "?";
    std::string refine_ls_hydrogen_treatment = "?";
    std::string refine_ls_extinction_method = "?", refine_ls_extinction_coef = "?";
    std::string refine_ls_number_reflns = "?", refine_ls_number_parameters = "?";
    std::string refine_ls_number_restraints = "?";
    std::string refine_ls_abs_structure_Flack = "?";
    std::string shelx_res_checksum = "?", shelx_hkl_checksum = "?", shelx_fab_checksum = "?";
    std::array<std::string, 5> refine_ls_abs_structure_details{"?", "?", "?", "?", "?"};
    int refine_ls_abs_structure_details_count = 0;
    std::string hydrogen_treatment = "constr";

    // Fixed reference data (filled at start-up).
    std::array<CIF_device_texts, 7> device_catalogue{};  // APEX, KCCD, SUPERNOVA, X2S, XCALIBUR, D8V_CU, D8V_MO
    std::array<std::string, 3> DENZO_computing_references{};
    std::array<std::string, 3> EVAL_computing_references{};
    // Data collection, cell refinement and data reduction programs of each device family; the
    // settings replace those of the two CrysAlis families by the texts of the device read.
    std::array<std::array<std::string, 3>, 8> family_computing_texts{};
    std::array<std::string, 11> SADABS_absorption_lines{};
    std::array<std::string, 7> CrysAlis_absorption_lines{};
    // 22 texts each, "?" where no line is given; 16-character texts beside the SIR and SUPERFLIP ones.
    std::array<std::string, 22> SHELX_reference_lines{};
    std::array<std::string, 22> SIR_reference_lines{};
    std::array<std::string, 22> SUPERFLIP_reference_lines{};
    std::string SIR_reference_name = "?", SUPERFLIP_reference_name = "?";

    // Crystal.
    std::string exptl_crystal_description = "?", exptl_crystal_colour = "?";
    std::string exptl_crystal_density_meas = "?", exptl_crystal_density_diffrn = "?";
    std::string exptl_crystal_density_method = "?", exptl_crystal_F_000 = "?";
    std::array<float, 3> crystal_size{};
    float exptl_crystal_size_max = 0.0f, exptl_crystal_size_mid = 0.0f, exptl_crystal_size_min = 0.0f;
    bool crystal_size_given = false;
    std::array<float, 2> sample_mosaic{};
    std::vector<std::string> crystal_face_lines;
    int crystal_face_count = 0;
    float calculated_F000 = 0.0f;

    // Absorption.
    std::string exptl_absorpt_coefficient_mu = "?";
    float calculated_mu = 0.0f;  // cm-1
    float expected_T_min = 0.0f, expected_T_max = 0.0f;
    std::string absorption_program = "SADABS";
    std::string absorption_program_version;
    bool TWINABS_mode = false, TWINABS_HKLF4 = false;
    std::string SADABS_estimated_transmission_line = "?";
    std::string SADABS_apparent_transmission_line = "?";
    float SADABS_transmission_ratio = -999.0f;
    float SADABS_estimated_Tmin = -999.0f;
    float SADABS_estimated_Tmax = -999.0f;
    std::string merging_point_group = "?";
    int corrected_reflections = 0, Rint_all_count = 0, Rint_3sigma_count = 0;
    float Rint_all = 0.0f, Rint_3sigma = 0.0f;

    // Data collection from the frame and collection files.
    std::string SAINT_version = "?", data_reduction_date = "?", source_anode = "?";
    std::string experiment_date = "?", experiment_temperature = "?";
    std::string xray_target = "?", xray_voltage = "?", xray_current = "?";
    std::string detector_name = "?", detector_temperature = "?";
    std::string collection_software = "?";  // 48
    int scan_count = 0;
    std::array<float, max_scans> scan_time{}, scan_width{}, scan_distance{}, scan_theta{}, scan_omega{},
        scan_phi{}, scan_chi{};
    std::array<int, max_scans> scan_frames{};
    std::array<std::string, max_scans> scan_axis{};
    std::array<bool, max_scans> scan_found{};
    bool shutterless_mode = false;
    bool hkl_is_raw = false;

    // Proposer and staff.
    std::string proposer_name = "?", proposer_team = "?";
    bool proposer_team_known = false;
    std::array<std::string, max_staff> staff_names{}, staff_teams{};
    std::string staff_file_name;
    int staff_count = 0;

    // Atom-site loop of the current CIF (0 when the item is absent).
    int atom_site_item_count = 0, atom_site_loop_line = 0, atom_site_aniso_item_count = 0;
    int atom_site_type_symbol_column = 0, atom_site_fract_x_column = 0, atom_site_fract_y_column = 0;
    int atom_site_fract_z_column = 0, atom_site_U_iso_or_equiv_column = 0, atom_site_adp_type_column = 0;
    int atom_site_calc_flag_column = 0, atom_site_refinement_flags_column = 0;
    int atom_site_refinement_flags_posn_column = 0, atom_site_refinement_flags_adp_column = 0;
    int atom_site_refinement_flags_occupancy_column = 0, atom_site_occupancy_column = 0;
    int atom_site_symmetry_multiplicity_column = 0, atom_site_disorder_assembly_column = 0;
    int atom_site_disorder_group_column = 0;

    // Solvent masking.
    bool SQUEEZE_read = false;
    std::string SQUEEZE_file_name = "platon.sqf";
    int SQUEEZE_file_unit = 61;
    std::vector<std::string> SQUEEZE_lines;
    int SQUEEZE_line_count = 0;

    // File names.
    std::string input_file_name, current_file_name;
    std::array<std::string, max_archive_inputs> archive_input_files{};
    std::array<bool, max_archive_inputs> archive_input_found{};
    int archive_input_count = 0;
    std::string archive_CIF_name, P4P_file_name, HKL_file_name, RAW_file_name, ABS_file_name;
    std::string CEL_file_name, ACE_file_name;
};
inline CIF_item_record CIF_item;
// The current device texts and the presets of the known diffractometers (1 APEX, 2 KappaCCD,
// 3 SuperNova, 4 SMART X2S, 5 Sapphire/Xcalibur, 6 D8 VENTURE Cu, 7 D8 VENTURE Mo).
inline CIF_device_texts& device_CIF_record() { return CIF_item; }
inline CIF_device_texts& device_preset(int number) { return CIF_item.device_catalogue.at(static_cast<std::size_t>(number - 1)); }

// Run switches and input records of the CIF side of the calculator.
struct CIF_run_state_type {
    bool create_archive_switch = false;       // the command line asked CREATE_ARCHIVE
    bool archive_input_switch = false;        // the command line gave ARCHIVE.CIF
    bool CIF_extraction_notes_switch = false; // notes of the items taken while the archive is built
    bool CIF_input_switch = false, INS_input_switch = false, PCR_input_switch = false;
    bool CFL_input_switch = false;  // a keyword file (.cfl) was read
    bool RES_in_keyword_file_switch = false;
    bool plot_STL_switch = false;
    bool create_PAT_PRF_switch = false, create_PAT_PRF_out_switch = false;
    std::string CIF_file_name, INS_file_name, PCR_file_name;
    bool keyword_READ_CIF = false;  // READ_CIF accepted a file
    bool PYMOL_after_read = false;  // a viewer CIF follows the reading
    bool keyword_CREATE_CEL = false, keyword_CREATE_ACE = false;
    std::string geometry_mode;      // loop asked by the last WRITE_ geometry keyword
    // Volume of the cell with its standard deviation, as a CIF gave it.
    float volume_esd = 0.0f;
    bool wavelength_given = false;
    std::string Bravais_lattice = "?";  // its first character is the lattice letter
};
inline CIF_run_state_type CIF_run_state;
// An orientation matrix was read from a CIF (cleared by CELL).
inline bool CIF_UB_matrix_read = false;
// The reflection output kept while the pattern file of the command line is written.
inline bool& create_PAT_PRF_out() { return CIF_run_state.create_PAT_PRF_out_switch; }

// The CIF output channel and the first lines of every CIF the calculator writes.
constexpr int CIF_output_unit = 41;
// Records of `family_computing_texts`.
enum family_computing : int {
    family_EVAL, family_DENZO, family_APEX, family_X2S, family_SUPERNOVA, family_SAPPHIRE_XCALIBUR,
    family_D8V_CU, family_D8V_MO
};
constexpr int CIF_read_unit = 55;
inline const std::string box_separator_line = "#" + std::string(76, '-') + "#";
inline const std::string box_empty_line = "#" + std::string(76, ' ') + "#";

// Start values of the record, its fixed reference texts and the run switches.
void init_CIF_item_record();
// The graphics and publication texts of the start values (G, P1 and P2 of the presets).
inline const std::string start_molecular_graphics = "'SXGRAPH (Farrugia, 1999); Mercury (CSD, 2016)'";
inline const std::array<std::string, 2> start_publication_material{
    "WinGX publication routines (Farrugia, 2012),", "TAVREX (Tavrex development team, local program, 2016)"};

// Settings of the archive (the settings file and the command line set them).
struct archive_settings_type {
    bool Include_HKL_file = false;
    bool Include_RES_file = false;
    bool CIF_format80 = true;
    bool include_experimenter = false;
    bool CIF_author = false;
    bool include_squeeze = true;
    bool archive_details_switch = false;
};
inline archive_settings_type archive_settings;

}  // namespace tavrex
