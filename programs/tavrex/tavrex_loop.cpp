#include "tavrex/tavrex_loop.h"

#include "runtime/channels.h"
#include "runtime/system.h"
#include "text/string_utilities.h"
#include <cmath>

#include "tavrex/chemistry/tavrex_absorption.h"
#include "tavrex/cif_archive/tavrex_cif_archive.h"
#include "tavrex/cif_archive/tavrex_cif_author.h"
#include "tavrex/cif_archive/tavrex_report_accents.h"
#include "tavrex/cif_archive/tavrex_cif_keywords.h"
#include "tavrex/cif_archive/tavrex_cif_reader.h"
#include "tavrex/cif_archive/tavrex_cif_references.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/cif_archive/tavrex_cif_tools.h"
#include "tavrex/cif_output/tavrex_cif_writer.h"
#include "tavrex/structure/tavrex_readers.h"
#include "tavrex/settings_help/tavrex_settings.h"
#include "tavrex/structure/tavrex_shelx.h"
#include "tavrex/cif_archive/tavrex_writers_shelx.h"
#include "tavrex/core/tavrex_writers_state.h"
#include "tavrex/cif_archive/tavrex_writers_structure.h"
#include "tavrex/atomic_geometry/tavrex_atomic_data.h"
#include "tavrex/chemistry/tavrex_chemistry.h"
#include "tavrex/atomic_geometry/tavrex_distances.h"
#include "tavrex/atomic_geometry/tavrex_geometry.h"
#include "tavrex/reflections/tavrex_hkl_tools.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/atomic_geometry/tavrex_listings.h"
#include "tavrex/settings_help/tavrex_manual.h"
#include "tavrex/settings_help/tavrex_program_control.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/atomic_geometry/tavrex_planes.h"
#include "tavrex/atomic_geometry/tavrex_plot_files.h"
#include "tavrex/settings_help/tavrex_settings.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/tavrex_structure_keywords.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/settings_help/tavrex_users_guide.h"
#include "tavrex/atomic_geometry/tavrex_adp.h"
#include "tavrex/atomic_geometry/tavrex_atom_listing.h"
#include "tavrex/atomic_geometry/tavrex_cell_tools.h"
#include "tavrex/atomic_geometry/tavrex_connectivity.h"
#include "tavrex/cif_output/tavrex_p4p.h"
#include "tavrex/powder/tavrex_powder.h"
#include "tavrex/structure/tavrex_symmetry.h"
#include "tavrex/structure/tavrex_transformations.h"

namespace tavrex {

void reset_program() {
    bool kept = keyboard_mode;
    deallocate_HKL_arrays();
    deallocate_ZGF_data();
    init_transf_matrices();
    reset_space_group();
    init_program_defaults();
    read_settings_file();
    keyboard_mode = kept;
}

void interactive_mode(std::string_view mode) {
    if (debug.debug_level_2) write_debug_trace(2, "interactive_mode (" + std::string(mode) + ")");
    bool from_file = mode == "file";
    // The typed keywords are recorded in tavrex.cfl (by the identification), written anew
    // each time the loop is entered from the keyboard.
    if (!from_file) {
        rt::close(recording_unit);
        rt::open_write(recording_unit, "tavrex.cfl", rt::Replace::at_close);
        keyword_source_file.clear();
    }
    for (;;) {
        std::string line;
        if (from_file) {
            if (!rt::read_record(keyword_file_unit, line).ok()) break;
        } else {
            write_screen_and_log("");
            write_screen_and_log(" > Enter keyword: ");
            read_input_line(line);
        }
        if (line.size() > 256) line.resize(256);
        line_as_typed = adjust_left(line);
        line = odx::Upper_Case(line_as_typed);
        if (line.empty() || line[0] == '!' || line[0] == '#' || line.rfind("REM", 0) == 0) continue;
        if (auto bang = line.find('!'); bang != std::string::npos) line = trim_right(line.substr(0, bang));
        std::size_t n = line.size();
        if ((n >= 4 && (line.rfind("QUIT", 0) == 0 || line.rfind("EXIT", 0) == 0 || line.rfind("STOP", 0) == 0)) ||
            (n == 3 && line == "END") || (n == 1 && (line == "X" || line == "Q" || line == "0"))) {
            skip_start_menu = false;
            break;
        }
        if (n == 2 && (line == "XX" || line == "QQ" || line == "00")) write_output_files_info();
        if (user_shortcut_table.count > 0) {
            std::string word = odx::Upper_Case(first_item(line, 32));
            for (int i = 0; i < user_shortcut_table.count; ++i)
                if (odx::Upper_Case(trim_right(user_shortcut_table.name[i])) == word) {
                    line = odx::Upper_Case(user_shortcut_table.replacement[i]);
                    break;
                }
        }
        std::string keyword = odx::Upper_Case(first_item(line, 32));
        unknown_keyword = false;
        not_CFL_keyword = false;
        write_screen_and_log("");
        write_screen_and_log("    >> Input command: " + trim_right(line));
        write_screen_and_log("");
        IDENTIFICATION_CFL_KEYWORDS(line);
        if (not_CFL_keyword) identification_keywords(line);
        if (not_CFL_keyword && unknown_keyword) {
            write_screen_and_log("");
            write_screen_and_log("  > Unknown " + keyword + " keyword !");
            write_screen_and_log("");
        } else {
            run_keyword_interactive(keyword);
        }
    }
    rt::close(cif_input_unit);
}

namespace {

// The matrix of a keyword file run whole: cell, indices, the reflection file, then the
// atoms; an instruction file read at the start gets its transformed copy before the group
// is carried into the new axes.
void run_batch_matrix_steps() {
    const auto& r = structure_requests;
    auto& sg = space_group_state;
    write_matrice();
    if (cell_state.keyword_CELL) transf_cell_parameters();
    if (!r.hkl_list.empty()) transf_hkl();
    run_hkl_keyword_file_matrix_step();
    transf_coord();
    // A change of setting only: a matrix that changes the lattice has no group to carry.
    const bool setting = std::fabs(std::fabs(transformation_state.Mat_det) - 1.0f) < 0.001f;
    const bool group_known = sg.space_group.NumSpg != 0;
    // The new instruction file makes the group of its transformed cards current; the group
    // carried over below is the one of the old axes, so it is not transformed twice.
    const auto old_group = sg.space_group;
    const auto old_symbol = sg.space_group_symbol;
    if (CIF_run_state.INS_input_switch && setting) create_NEW_ins();
    if (group_known && setting) {
        sg.space_group = old_group;
        sg.space_group_symbol = old_symbol;
        find_new_group();
    }
}

}  // namespace

void run_keywords() {
    if (debug.debug_level_2) write_debug_trace(2, "run_keywords");
    if (screen_output) {
        write_screen_and_log("");
        write_screen_and_log(std::string(68, '%'));
    }
    // An instruction file chosen as keyword file is read again, now with its SHELX lines.
    auto& run = CIF_run_state;
    if (run.INS_input_switch && !trim_right(run.INS_file_name).empty()) {
        // Kept in lower case: opened by its spelling on disk.
        const std::string name = spelling_on_disk(trim_right(run.INS_file_name));
        rt::close(57);
        if (rt::open_read(57, name).ok()) {
            read_INS_input_file(name, "ALL");
            if (!rt::is_open(57)) rt::open_read(57, name);
            read_INS_SHELX_lines();
            rt::close(57);
            // Species, Z and free variables of the file, as READ_INS takes them: the
            // chemistry steps and the new instruction file need them.
            take_INS_content();
            if (space_group_state.keyword_SPGR && !space_group_state.space_group_symbol.empty()) SPACE_GROUP_INFO();
            if (space_group_state.keyword_SYMM) decode_sym_op();
        }
    }
    // The instruction file of a READ_INS line is read at the same step, though it is none
    // of the fixed steps: READ_INS takes the cell as given when the line is identified, so
    // without this reading the file the line names goes unread, the cell step reports bad
    // cell parameters and no atom, group or distance of that file is listed.
    run_structure_file_input();
    // A CIF chosen as keyword file is read again for its contents. Its result files were
    // prepared and written by the first reading: tavrex.cif is neither opened again, which
    // would empty it, nor given the same items a second time (the formula, weight and
    // density of this step and of the chemistry step below would each appear twice, and a
    // CIF block with a repeated item is refused by CIF readers).
    if (run.CIF_input_switch && !trim_right(run.CIF_file_name).empty()) {
        // Kept in lower case: opened by its spelling on disk.
        const std::string name = spelling_on_disk(trim_right(run.CIF_file_name));
        const bool acta = keyword_ACTA;
        keyword_ACTA = false;
        READ_CIF_INPUT_FILE(name, "?");
        READ_CIF_INPUT_FILE_VK(cif_input_unit, name);
        rt::close(cif_input_unit);
        atomic_identification();
        build_content_string();
        molecular_weight();
        density_calculation();
        keyword_ACTA = acta;
        const auto& g = space_group_state;
        if (g.keyword_SPGR && g.space_group.NumSpg != 0) SPACE_GROUP_INFO();
        if (g.keyword_SYMM) decode_sym_op();
    }
    if (keyword_SETTINGS) write_settings("screen");
    if (keyword_HELP) write_keywords_list();
    if (keyword_HEADER) write_program_description();
    if (keyword_KEYS) keys_on_line();
    if (guide_request) create_TAVREX_HTML();

    const auto& r = structure_requests;
    const auto& sg = space_group_state;
    const auto& q = listing_requests;
    const bool has_atoms = !atom_list_state.atoms.empty();
    // Cell and the listings of the current data.
    if (cell_state.keyword_CELL) volume_calculation("out");
    if (r.keyword_NIGGLI) Niggli_cell_ODX();
    run_write_cell_step();
    if (q.keyword_WRITE_QVEC) write_QVEC();
    if (q.keyword_WRITE_WAVE && beam_state.keyword_WAVE) write_wave_features();
    if (q.keyword_WRITE_BEAM && beam_state.keyword_BEAM) write_beam_features();
    if (q.keyword_WRITE_DEVICE) write_device_features();
    if (q.keyword_WRITE_SG && sg.keyword_SPGR) SPACE_GROUP_INFO();
    if (q.keyword_WRITE_Z && chemical_content.keyword_ZUNIT) write_Zunit_features();
    run_absorption_tool("SIZE");
    // Chemical content.
    run_content_steps();
    // Space group and reflections given by their indices.
    if (space_group_selection.keyword_LST_SG) list_space_groups();
    if (!r.hkl_list.empty() && cell_state.keyword_CELL) calcul_dhkl();
    // The calculation reports missing atoms or group itself and passes over a missing cell.
    if (!sfac_hkl_list.empty() && keyword_SFAC_HKL) calcul_SFAC_hkl();
    if (sg.keyword_SPGR) SPACE_GROUP_INFO();
    // The library's star alone, for the k of QVEC or k = 0; without a space group it would
    // list a star with no operator and call k = 0 not equivalent to -k.
    if (star_k_request.keyword_STAR_K && sg.space_group.NumSpg != 0) star_K_ODX();
    // Transformation of cell, reflections and atoms.
    if (r.keyword_MATR) run_batch_matrix_steps();
    if (r.keyword_LIST_MATR) write_list_matrice();
    if (r.keyword_TRANSLATION && has_atoms) transl_coord();
    if (r.keyword_INSIDE && has_atoms) inside_unit_cell();
    const auto& listing = atom_listing_options;
    if ((listing.keyword_LST_ATOMS || listing.keyword_WRITE_ADP) && has_atoms) write_atoms_list();
    if (sg.keyword_SYMM) decode_sym_op();
    if (therm_inputs.keyword_THERM) run_structure_tool("THERM");
    if (powder_requests.keyword_GEN_HKL) generate_HKL();
    // Geometry of the atoms.
    if (cell_state.keyword_CELL && !label_requests.dist.empty()) calcul_distances();
    if (label_requests.keyword_DIFF && !label_requests.diff.empty()) calcul_difference_vector();
    if (cell_state.keyword_CELL && !label_requests.ang.empty()) calcul_angles();
    if (!group_requests.centroids.empty()) barycentre();
    if (supercell_request.keyword_SUPERCELL) run_structure_tool("SUPERCELL");
    if (conn_request.keyword_CONN && cell_state.keyword_CELL && sg.keyword_SPGR) calcul_connectivity_atom();
    const auto& x = x_space_requests;
    if (!x.stl.empty()) X_space_calculation("STL");
    if (!x.dhkl.empty()) X_space_calculation("DHKL");
    if (!x.dstar.empty()) X_space_calculation("DSTAR");
    if (!x.qhkl.empty()) X_space_calculation("QHKL");
    if (!x.theta.empty()) X_space_calculation("THETA");
    if (!x.two_theta.empty()) X_space_calculation("2THETA");
    if (!vector_angle_requests.direct.empty()) calcul_vector_angle("direct");
    if (!vector_angle_requests.reciprocal.empty()) calcul_vector_angle("reciprocal");
    // The reflection file.
    run_hkl_keyword_file_steps();
    // Cell settings and twins.
    if (r.keyword_TRICLINIC) transf_triclinic();
    if (r.keyword_MONOCLINIC) transf_monoclinic();
    if (r.keyword_RHOMB_HEX) trasnf_rhomb_to_hex();
    if (r.keyword_HEX_RHOMB) transf_hex_to_rhomb();
    if (r.keyword_PERMUT) permutation_abc();
    if (r.keyword_TWIN_HEXA) twin_hexa();
    if (r.keyword_TWIN_PSEUDO_HEXA) twin_pseudo_hexa();
    // Outside command, element data and wavelengths.
    if (program_control.keyword_SYST) run_program_control("SYST");
    if (!mendel_symbols.symbols.empty()) write_atomic_features();
    run_data_file_steps();
    if (q.keyword_X_WAVE) write_xrays_wavelength();
    if (run.archive_input_switch) READ_SQUEEZE_FILE("");
    if (keyword_ACTA) write_requested_references();
    if (keyword_PAUSE) wait_for_enter();
}

namespace {

constexpr int shelx_unit = 57;

// True when the settings file (or PAT on the command line) asked for files that make a
// run from a structure file a plain conversion.
bool conversion_only() {
    const auto& f = file_creation_settings;
    return f.create_ACE || f.create_CEL || f.create_CFL || f.create_KVS || f.create_CIF_PYMOL || f.create_PCR ||
           f.create_PAT_PRF;
}

void stop_after_conversion() {
    // An archive being completed is read as a keyword file: its completion still follows.
    if (CIF_run_state.archive_input_switch) return;
    if (conversion_only()) stop_run(0);
}

// The files asked of a structure file named on the command line, in the order of its kind.
void create_files_from_structure(const std::string& name, const std::string& kind) {
    auto& run = CIF_run_state;
    auto mark_input = [&] {
        if (kind == "cif") {
            run.CIF_input_switch = true;
            run.CIF_file_name = name;
        } else if (kind == "pcr") {
            run.PCR_input_switch = true;
            run.PCR_file_name = name;
        } else {
            run.INS_input_switch = true;
            run.INS_file_name = name;
        }
    };
    auto cel_and_ace = [&] {
        if (run.keyword_CREATE_CEL) mark_input(), CREATE_CEL_FROM_CIF();
        if (run.keyword_CREATE_ACE) mark_input(), CREATE_ACE_FROM_CIF();
    };
    const bool pymol = file_creation_settings.create_CIF_PYMOL_switch;
    if (kind == "cif") {
        if (keyword_CREATE_CFL()) create_CFL_file(name, kind);
        if (keyword_CREATE_INS()) create_INS_file(name, kind);
        if (keyword_CREATE_PCR()) create_PCR_file(name, kind);
        if (writer_switches.keyword_CREATE_KVS) create_kvs_file(name, kind);
        if (pymol) write_CIF_PYMOL_file(name, kind);
        if (run.keyword_CREATE_ACE) mark_input(), CREATE_ACE_FROM_CIF();
        if (run.keyword_CREATE_CEL) mark_input(), CREATE_CEL_FROM_CIF();
        if (run.create_PAT_PRF_switch) mark_input(), gen_HKL_with_CIF_radiation();
    } else if (kind == "pcr") {
        if (keyword_CREATE_CFL()) create_CFL_file(name, kind);
        if (writer_switches.keyword_CREATE_KVS) create_kvs_file(name, kind);
        cel_and_ace();
    } else {
        if (keyword_CREATE_CFL()) create_CFL_file(name, kind);
        if (writer_switches.keyword_CREATE_KVS) create_kvs_file(name, kind);
        if (pymol) write_CIF_PYMOL_file(name, kind);
        cel_and_ace();
        if (keyword_CREATE_PCR()) mark_input(), create_PCR_file(name, kind);
        if (run.create_PAT_PRF_switch) mark_input(), gen_HKL_with_CIF_radiation();
    }
}

}  // namespace

void read_input_file_KEYWORDS(int unit) {
    if (debug.debug_level_2) write_debug_trace(2, "read_input_file_KEYWORDS");
    rt::rewind(unit);
    for (;;) {
        std::string line;
        auto r = rt::read_record(unit, line);
        if (!r.ok()) {
            if (r.end_of_file()) break;
            write_spaced_message("Error reading file");
            return;
        }
        if (line.size() > 256) line.resize(256);
        line_as_typed = trim_right(adjust_left(line));  // file names keep their spelling
        line = odx::Upper_Case(line_as_typed);
        if (line.empty() || line[0] == '!' || line[0] == '#') continue;
        identification_keywords(line);
    }
    const auto& c = chemical_content;
    if (!beam_state.keyword_BEAM && (c.keyword_SFAC_UNIT || c.keyword_CONT || c.keyword_CHEM)) INCIDENT_BEAM();
    if (c.keyword_CHEM && !c.keyword_ZUNIT) {
        write_spaced_message("  >> ZUNIT keyword is missing ! ");
        stop_run(1);
    }
}

void check_CIF_input_file(const std::string& name) {
    if (debug.debug_level_2) write_debug_trace(2, "check_CIF_input_file");
    // An archive CIF by its exact name, or by a full name with a drive (a ":") whose last
    // part is archive.cif. Folders are separated by "/" on this system and by a backslash
    // where such names come from: with the backslash alone the drive rule would never find
    // the last part of a name written here.
    const std::string full = trim_right(name);
    std::string last = full;
    if (auto slash = last.find_last_of("/\\"); slash != std::string::npos) last = last.substr(slash + 1);
    if (full == "archive.cif" || (full.find(':') != std::string::npos && last == "archive.cif")) keyword_ACTA = true;
    if (!keyword_ACTA) return;
    file_creation_settings.create_CIF_PYMOL_switch = false;
    // The diffractometer of the settings chooses the device references written at the end.
    const auto& d = device_state;
    if (d.APEX) reference_requests.APEX = true;
    else if (d.X2S) reference_requests.X2S = true;
    else if (d.D8_VENTURE_Cu) reference_requests.D8V_CU = true;
    else if (d.D8_VENTURE_Mo) reference_requests.D8V_MO = true;
    else if (d.KCCD) reference_requests.KCCD = true;
    // The archive file of the run is created now and written by the archive routines.
    const std::string archive = archive_settings.Include_HKL_file ? "archive_tavrex_hkl.cif" : "archive_tavrex.cif";
    if (!rt::open_write(CIF_output_unit, archive, rt::Replace::at_close).ok()) {
        write_screen_and_log(" Error opening archive_tavrex.cif file. Program will be stopped.");
        stop_run(1);
    }
    rt::close(CIF_output_unit);
    if (!rt::open_write(CIF_output_unit, "tavrex.cif", rt::Replace::at_close).ok()) {
        write_screen_and_log(" Error opening tavrex.cif file. Program will be stopped.");
        stop_run(1);
    }
    new_CIF_output_file();
    structure_requests.keyword_create_CIF = true;
    // The author and address texts of the settings in CIF characters.
    if (debug.debug_level_2) write_debug_trace(2, "verif_CIF_character");
    convert_accents_to_HTML();
    auto& u = CIF_user;
    for (std::string* t : {&u.USER_name, &u.USER_first_name, &u.USER_address, &u.USER_mail, &u.USER_web})
        verif_CIF_character(*t);
    set_CIF_header_text();
    for (const auto& l : CIF_header_lines) write_line_to_unit(CIF_output_unit, l);
    write_CIF_author(CIF_output_unit);
}

bool keyword_file_readable(const std::string& name) {
    std::string problem;
    // A folder or a file that cannot be read would end the run as a finished one with no
    // keyword read: both are refused as a missing file is. An empty file is a run of no keyword.
    if (rt::directory_exists(name)) {
        problem = " is a folder, not a keyword file !";
    } else if (!rt::file_exists(name)) {
        problem = " does not exist !";
    } else {
        rt::close(keyword_file_unit);
        if (rt::open_read(keyword_file_unit, name).ok())
            rt::close(keyword_file_unit);
        else
            problem = " can not be read !";
    }
    if (problem.empty()) return true;
    write_screen_and_log("");
    write_screen_and_log(" >>> " + name + problem);
    write_screen_and_log("");
    failed_input_file = name;
    return false;
}

// Reads the keywords of a file: named on the command line, it runs line by line;
// chosen at the prompt, every line is identified first and run by run_keywords.
// The lines of the keyword file open on `channel`, each identified as it comes: comments and
// blank lines skipped, a trailing comment cut; once a line was no structure keyword every
// later line also reaches the general identification.
void READ_CFL_INPUT_FILE(int channel, bool general_keywords) {
    if (debug.debug_level_2) write_debug_trace(2, "READ_CFL_INPUT_FILE");
    std::string line;
    while (rt::read_record(channel, line).ok()) {
        if (line.size() > 256) line.resize(256);
        line_as_typed = adjust_left(line);
        line = odx::Upper_Case(line_as_typed);
        if (line.empty() || line[0] == '!' || line[0] == '#') continue;
        if (auto bang = line.find('!'); bang != std::string::npos) line = trim_right(line.substr(0, bang));
        IDENTIFICATION_CFL_KEYWORDS(line);
        if (not_CFL_keyword && general_keywords) identification_keywords(line);
    }
}

void read_keywords_from_file(std::string name) {
    if (debug.debug_level_2) write_debug_trace(2, "read_keywords_from_file");
    bool from_caller = !trim_right(name).empty();
    while (!from_caller) {
        write_screen_and_log(" ");
        write_screen_and_log(" >> Enter input file (.CFL): ");
        std::string answer;
        read_input_line(answer);
        std::string typed = adjust_left(answer);
        name = odx::Upper_Case(typed);
        if (name.rfind("HELP", 0) == 0 || name.rfind("MAN", 0) == 0) {
            std::string words = name.size() > 4 ? name.substr(4) : std::string();
            int n = get_number_of_fields(words);
            if (n > 0) {
                std::string work = adjust_left(words);
                for (int i = 0; i < n && i < keyword_count; ++i) {
                    auto p = work.find(' ');
                    help_keyword_list.names[i] = work.substr(0, std::min<std::size_t>(p, 19));
                    work = p == std::string::npos ? std::string() : adjust_left(work.substr(p));
                }
                // names holds keyword_count: a larger count would read past it
                help_keyword_list.count = std::min(n, keyword_count);
            }
            if (help_keyword_list.count == keyword_count) write_program_description();
            write_keywords_list();
            return;
        }
        if (name.rfind("KEY", 0) == 0) create_keys_file();
        if (name.rfind("QUIT", 0) == 0 || name.rfind("EXIT", 0) == 0) stop_run(0);
        if (name.empty()) return;
        // File names keep the spelling typed: folders here tell the letter case apart.
        name = typed;
        if (name.find('.') == std::string::npos) name += ".cfl";
        if (!rt::directory_exists(name)) name = name_on_disk(name);
        if (keyword_file_readable(name)) {
            failed_input_file.clear();  // a file chosen at the prompt runs in place of the one that failed
            break;
        }
    }
    // The input name is kept in lower case and names the files made from it (MyCell.INS
    // gives mycell_ins.CFL); folders here tell the letter case apart, so each open of the
    // input file takes its spelling on disk.
    const std::string disk = spelling_on_disk(trim_right(name));
    name = odx::Lower_Case(disk);
    std::string kind;
    if (auto dot = name.find('.'); dot != std::string::npos) kind = name.substr(dot + 1, 3);
    write_screen_and_log(" ");
    write_screen_and_log("  Input TAVREX file: " + name);
    write_screen_and_log(" ");
    auto& run = CIF_run_state;
    if (kind == "ins" || kind == "res") {
        run.INS_input_switch = true;
        run.INS_file_name = name;
        shelx_state.INS_file_name = name;
        rt::close(shelx_unit);
        if (!rt::open_read(shelx_unit, disk).ok()) {
            write_spaced_message(" >>> " + name + " does not exist !");
            return;
        }
        read_INS_input_file(disk, "ALL");
        // The species of SFAC and UNIT and the Z of ZERR, for the files written from it.
        take_INS_content();
        if (!rt::is_open(shelx_unit)) rt::open_read(shelx_unit, disk);
        read_input_file_KEYWORDS(shelx_unit);
        rt::close(shelx_unit);
        create_files_from_structure(name, kind);
        stop_after_conversion();
        return;
    }
    if (kind == "pcr") {
        run.PCR_input_switch = true;
        run.PCR_file_name = name;
        rt::close(pcr_unit);
        if (!rt::open_read(pcr_unit, disk).ok()) {
            write_spaced_message(" >>> " + name + " does not exist !");
            return;
        }
        read_PCR_input_file();
        rt::close(pcr_unit);
        create_files_from_structure(name, kind);
        return;
    }
    if (kind == "cif") {
        run.CIF_input_switch = true;
        run.CIF_file_name = name;
        check_CIF_input_file(name);
        READ_CIF_INPUT_FILE(disk, "?");
        READ_CIF_INPUT_FILE_VK(cif_input_unit, disk);
        rt::close(cif_input_unit);
        create_files_from_structure(name, kind);
        stop_after_conversion();
        return;
    }
    if (kind == "cfl") run.CFL_input_switch = true;
    rt::close(keyword_file_unit);
    if (!rt::open_read(keyword_file_unit, disk).ok()) {
        write_screen_and_log("");
        write_screen_and_log(" >>> " + name + " does not exist !");
        write_screen_and_log("");
        return;
    }
    if (from_caller && kind == "cfl") {
        keyword_source_file = disk;
        interactive_mode("file");
    } else {
        keyword_source_file = disk;
        // Structure keywords first, then every line once more for the general keywords,
        // with a trailing comment kept as further arguments. The general keywords are
        // identified in that second pass only: taken in both, each DIST, BARY or DIFF line
        // would add its entry twice (distances and centroids listed twice) and each refused
        // line would warn twice.
        READ_CFL_INPUT_FILE(keyword_file_unit, false);
        read_input_file_KEYWORDS(keyword_file_unit);
    }
    rt::close(keyword_file_unit);
}

}  // namespace tavrex
