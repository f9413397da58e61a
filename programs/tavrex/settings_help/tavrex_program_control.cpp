/*
 * Handles the keywords that reach outside the program (helper programs, web pages, shell commands,
 * the download page) and lists the settings in the debug file. A keyword takes two steps that
 * share program_control: identification checks the arguments and stores them with a flag, and the
 * run step acts on what was stored. SET differs, since its paths go straight into
 * external_applications during identification. The three debug writers produce output only when
 * debugging is on: one lists the current settings, one the device values after the first preset
 * has been applied, and one the default settings.
 */
#include "tavrex/settings_help/tavrex_program_control.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "text/string_utilities.h"
#include "tavrex/cif_archive/tavrex_cif_archive.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/cif_archive/tavrex_cif_tools.h"
#include "tavrex/atomic_geometry/tavrex_connectivity.h"
#include "tavrex/core/tavrex_hkl_state.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/powder/tavrex_powder.h"
#include "tavrex/structure/tavrex_readers.h"
#include "tavrex/cif_archive/tavrex_report_launch.h"
#include "tavrex/settings_help/tavrex_settings.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/core/tavrex_writers_state.h"

namespace tavrex {

namespace {

bool is_one_of(const std::string& word, std::initializer_list<const char*> forms) {
    return std::any_of(forms.begin(), forms.end(), [&](const char* f) { return word == f; });
}

// The compared length is clamped to the length of s, so a word shorter than head gives false and
// no exception: "EDIT" does not begin with "EDITOR", while "EDITOR=" does.
bool begins(const std::string& s, std::string_view head) { return s.compare(0, head.size(), head) == 0; }


// The home page of the makers' centre (WEB ZELVA).
const char* const centre_home_page = "https://crystallography.example";

// Takes exactly two arguments, the program kind and its path. A wrong count or an unknown kind
// gives a warning and leaves the stored paths and keyword_SET as they were.
void identify_set(int argument_count) {
    const auto& a = keyword_input.argument;
    auto& p = program_control;
    if (argument_count != 2) {
        write_argument_warning("2", "SET");
        return;
    }
    auto& apps = external_applications;
    // The path keeps the spelling typed: file systems here tell the letter case apart.
    const std::string path = typed_file_name(a[1], 1).substr(0, 64);
    // Each branch stores the path and the result of its existence check together, so the two stay
    // in step. A path that fails the check is still stored; only its exists mark tells the
    // difference.
    if (begins(a[0], "BROWSER")) {
        apps.BROWSER = path;
        apps.BROWSER_exists = setting_program_exists(path);
    } else if (begins(a[0], "EDITOR")) {
        apps.EDITOR = path;
        apps.EDITOR_exists = setting_program_exists(path);
    } else if (begins(a[0], "PDFLATEX")) {
        apps.PDFLATEX = path;
        apps.PDFLATEX_exists = setting_program_exists(path);
    } else {
        write_argument_warning("unknown", "SET");
        return;
    }
    // A path made of blanks counts as not given. The test covers all three programs, so the flag
    // also reflects paths that were set before this keyword.
    auto given = [](const std::string& t) { return !trim_right(t).empty(); };
    p.keyword_SET = given(apps.BROWSER) || given(apps.EDITOR) || given(apps.PDFLATEX);
}

// The address is cleared before anything else. If WEB then comes without an argument, keyword_WEB
// may still be on from an earlier WEB, but the run step also asks for a non-empty address and so
// does not reopen the old page.
void identify_web(int argument_count) {
    auto& p = program_control;
    p.web_address.clear();
    if (argument_count == 0) {
        write_argument_warning("0", "WEB");
        return;
    }
    const std::string& word = keyword_input.argument[0];
    if (begins(word, "ZELVA")) {
        p.web_address = centre_home_page;
    } else if (begins(word, "TAVREX")) {
        const std::string url = trim_right(program.url);
        // The program's url already holds its scheme ("https://..."): "http://" put before it
        // would give "http://https://...", an address no browser opens. A url without a
        // scheme gets "http://".
        p.web_address = begins(url, "http") ? url : "http://" + url;
    } else {
        // An empty result is not an error here: it passes the word on to the next test, where the
        // word itself is taken as the address.
        p.web_address = web_address_of(word);
    }
    // An address typed in full keeps its spelling.
    if (p.web_address.empty()) p.web_address = typed_file_name(word);
    p.keyword_WEB = true;
}

}  // namespace

// True means that the keyword belongs to this family, not that there is something to run: a SET or
// WEB with rejected arguments also returns true after its warning. False is kept for keywords that
// are not handled here.
bool identify_program_control(const std::string& k, int argument_count) {
    auto& p = program_control;
    if (k == "SET") {
        identify_set(argument_count);
    } else if (is_one_of(k, {"WEB", "INTERNET"})) {
        identify_web(argument_count);
    } else if (is_one_of(k, {"UPDATE", "DOWNLOAD"})) {
        p.keyword_UPDATE = true;
    } else if (is_one_of(k, {"SYST", "CMD", "COMMAND", "DOS", "DOS_COMMAND"})) {
        // The flag goes off first and comes back on only when a command is found, so a bare SYST
        // cannot run the command of an earlier one.
        p.keyword_SYST = false;
        if (argument_count == 0) {
            write_argument_warning("0", "SYST");
            p.system_command.clear();
            return true;
        }
        // The command as typed, after the keyword.
        std::string typed = adjust_left(line_as_typed);
        // The keyword ends at the first blank or "=", whichever comes first. "SYST ls -l" leaves
        // "ls -l"; without either character there is no command and the flag stays off.
        auto blank = typed.find_first_of(" =");
        p.system_command = blank == std::string::npos ? std::string() : trim_right(adjust_left(typed.substr(blank)));
        // The separator is still at the front when "=" was used: "SYST=ls" and "SYST = ls" leave
        // "=ls" and "= ls" at this point, and both become "ls". Only one "=" is removed, so later
        // ones stay part of the command.
        if (!p.system_command.empty() && p.system_command[0] == '=')
            p.system_command = trim_right(adjust_left(p.system_command.substr(1)));
        p.keyword_SYST = !p.system_command.empty();
    } else if (k == "DIR") {
        // DIR is turned into a system command and shares system_command and keyword_SYST with
        // SYST, so the run step treats both alike. "DIR *.cif" gives "dir *.cif", and DIR alone is
        // valid and gives "dir". Unlike SYST, only a blank ends the keyword here.
        std::string typed = adjust_left(line_as_typed);
        auto blank = typed.find(' ');
        std::string rest = blank == std::string::npos ? std::string() : trim_right(adjust_left(typed.substr(blank)));
        p.system_command = rest.empty() ? "dir" : "dir " + rest;
        p.keyword_SYST = true;
    } else {
        return false;
    }
    return true;
}

// Acts on what identification left in program_control. A keyword of this family returns true even
// when its flag is off and nothing is done; the flags are read here but not cleared.
bool run_program_control(const std::string& k) {
    auto& p = program_control;
    // SET has no work left, because its paths were stored during identification. The empty branch
    // is needed all the same: without it SET would reach the last else and be reported as unknown.
    if (k == "SET") {
    } else if (is_one_of(k, {"WEB", "INTERNET"})) {
        if (p.keyword_WEB && !p.web_address.empty()) launch_browser(p.web_address);
    } else if (is_one_of(k, {"UPDATE", "DOWNLOAD"})) {
        if (!p.keyword_UPDATE) return true;
        launch_browser(trim_right(program.download));
        // The program ends here with status 0 once the browser has been asked for the download
        // page, so no keyword after UPDATE is run.
        rt::stop_program(0);
    } else if (is_one_of(k, {"SYST", "CMD", "COMMAND", "DOS", "DOS_COMMAND", "DIR"})) {
        // Running the user's own command is the keyword's purpose: it goes to the command
        // interpreter as one argument.
        if (!p.keyword_SYST || p.system_command.empty()) return true;
        // Output still held in buffers is written before the command starts; otherwise the
        // command's own output could appear ahead of messages the program wrote earlier.
        rt::flush_all();
        // The shell itself reports a command it cannot run.
        run_outside_program({"/bin/sh", "-c", p.system_command});
    } else {
        return false;
    }
    return true;
}

// Lists the values held at the moment of the call, read straight from the shared state objects, so
// the place of the call decides whether later changes by keywords are seen. Nothing is modified.
void write_settings_to_debug_file() {
    if (!debug.debug_on) return;
    auto line = [](const char* name, const std::string& value) { write_debug_line(name, trim_right(value)); };
    // The value comes first as 1 or 0, and the "!" separates it from the comment. An empty comment
    // still leaves the "!" in place.
    auto flag = [](const char* name, bool on, const std::string& comment) {
        write_debug_line(name, std::string(on ? "1     ! " : "0     ! ") + comment);
    };
    // The format is a Fortran-style descriptor that fixes width and decimals: "(F5.2)" writes 3 as
    // " 3.00", which keeps the comments behind the numbers aligned.
    auto number = [](const char* name, const char* fmt, float x, const std::string& comment) {
        write_debug_line(name, rt::format(fmt, x) + comment);
    };
    write_debug_line("", "");
    line("TAVREX_ini        :", TAVREX_ini);
    line("TAVREX_css        :", settings_paths.TAVREX_css);
    line("TAVREX_report_css :", settings_paths.TAVREX_report_css);
    const auto& apps = external_applications;
    line("BROWSER", apps.BROWSER);
    line("EDITOR", apps.EDITOR);
    line("WORD", apps.WORD);
    line("PDFLATEX", apps.PDFLATEX);
    const auto& w = web_addresses;
    // With no stored web names a pair of "?" lines is written, so the list shows that the entry is
    // empty instead of leaving it out. The loop below then has nothing to do.
    if (w.web_count == 0) {
        line("WEB_name", "?");
        line("WEB_address", "?");
    }
    for (int i = 0; i < w.web_count; ++i) {
        line("WEB_name", w.WEB_name[i]);
        line("WEB_address", w.WEB_address[i]);
    }
    const auto& u = experimenter_state;
    line("USER_name", u.USER_name);
    line("USER_first_name", u.USER_first_name);
    line("USER_address", u.USER_address);
    line("USER_web", u.USER_web);
    line("USER_team", u.USER_team);
    const auto& d = device_state;
    line("DEVICE_diffractometer", d.DEVICE_diffractometer);
    line("DEVICE_lab", d.DEVICE_lab);
    line("DEVICE_radiation", d.DEVICE_radiation);
    line("DEVICE_wave", d.DEVICE_wave);
    const auto& c = CIF_item;
    // Shared by the first two device branches, so that their radiation lines stay identical. It
    // reads CIF_item through the reference c when it is called.
    auto radiation = [&] {
        line("RADIATION_wavelength", c.diffrn_radiation_wavelength);
        line("RADIATION_type", c.diffrn_radiation_type);
        line("RADIATION_source", c.diffrn_radiation_source);
        line("RADIATION_monochromator", c.diffrn_radiation_monochromator);
        line("RADIATION_probe", c.diffrn_radiation_probe);
    };
    // The order of the tests settles which layout is used when several marks are on. APEX or
    // D8_VENTURE wins over everything; X2S counts only when neither KCCD nor SAPPHIRE_XCALIBUR is
    // on, so KCCD with X2S goes to the KCCD branch. With no mark on, no measurement lines are
    // written.
    if (d.APEX || d.D8_VENTURE || (!d.KCCD && !d.SAPPHIRE_XCALIBUR && d.X2S)) {
        line("MEASUREMENT_device_type", c.diffrn_measurement_device_type);
        line("MEASUREMENT_method", c.diffrn_measurement_method);
        line("MEASUREMENT_detector", c.diffrn_detector);
        radiation();
    } else if (d.KCCD) {
        line("MEASUREMENT_device_type", c.diffrn_measurement_device_type);
        line("MEASUREMENT_method", c.diffrn_measurement_method);
        line("MEASUREMENT_device", c.diffrn_measurement_device);
        line("DIFFRACTION_source", c.diffrn_source);
        line("DIFFRACTION_detector", c.diffrn_detector);
        line("DIFFRACTION_detector_area", c.diffrn_detector_area_resol_mean);
        radiation();
    } else if (d.SAPPHIRE_XCALIBUR) {
        // This layout has no radiation lines, unlike the two before it, and it writes the detector
        // under the DIFFRACTION label.
        line("MEASUREMENT_device_type", c.diffrn_measurement_device_type);
        line("MEASUREMENT_method", c.diffrn_measurement_method);
        line("DIFFRACTION_detector", c.diffrn_detector);
        line("DIFFRACTION_detector_area", c.diffrn_detector_area_resol_mean);
    }
    line("COMPUTING_data_collection", c.computing_data_collection);
    line("COMPUTING_cell_refinement", c.computing_cell_refinement);
    line("COMPUTING_data_reduction", c.computing_data_reduction);

    const auto& t = hkl_tools;
    number("SEARCH_I_sig", "(F5.2)", t.I_sig_criterion, "    ! sigma_I (used in the SEARCH_GROUP routine)");
    number("SEARCH_threshold", "(F6.3)", t.spgr_threshold,
           "   ! I > threshold * I_max (used in the SEARCH_GROUP routine)");
    number("CONNECTIVITY_dmax", "(F6.2)", connectivity_d_max, "    ! (in A) for connectivity calculations ");
    write_debug_line("Max_ref", rt::format("(I10)", HKL_arrays.Max_ref) + "    ! Max. number of hkl reflections in a file");
    const auto& ws = writer_settings;
    number("temperature", "(F8.2)", ws.temperature, "  ! experimental temperature");
    number("U_threshold", "(F8.2)", ws.u_threshold, "    ! atoms with Uiso > u_threshold are excluded");

    // The file-creation switches are spread over four state objects (run, ws, writer_switches and
    // file_creation_settings), so each line has to name the object that holds its switch.
    const auto& run = CIF_run_state;
    flag("create_ACE", run.keyword_CREATE_ACE, ".ACE file for Carine");
    flag("create_CEL", run.keyword_CREATE_CEL, ".CEL file for PowderCELL");
    flag("create_CFL", ws.create_CFL, ".CFL file for TAVREX");
    flag("create_KVS", writer_switches.keyword_CREATE_KVS, ".KVS file for Kaleidon");
    flag("create_CIF_PYMOL", file_creation_settings.create_CIF_PYMOL_switch, ".CIF file for PYMOL");
    flag("create_INS", ws.create_INS, ".INS file for SHELXL");
    flag("create_PAT_PRF", run.create_PAT_PRF_switch, ".PRF file for Korvane");
    flag("create_PCR", ws.create_PCR, ".PCR file for Korvane");

    const auto& ar = archive_settings;
    const auto& r = report_options;
    number("LOCK_wave_value", "(F6.3)", LOCK_wave_value, "   ! ");
    flag("CIF_format80", ar.CIF_format80, "");
    number("CIF_torsion_limit", "(F6.2)", r.CIF_torsion_limit, "   ! ");
    flag("Include_RES_file", ar.Include_RES_file, "");
    flag("Include_HKL_file", ar.Include_HKL_file, "");
    flag("Update_parameters", structure_requests.update_parameters, "");
    flag("Report_header", r.report_header, "");
    write_debug_line("Report_logo_1", trim_right(r.report_logo_1) + " !");
    write_debug_line("Report_logo_2", trim_right(r.report_logo_2) + " !");
    flag("Expert_mode", expert_mode, "");
    write_debug_line("Skip_start_menu", skip_start_menu ? "1     !" : "0     !");
    flag("hkl_statistics", hkl_statistics, "");
    write_debug_line("hkl_format", trim_right(hkl_file_state.HKL_format) + "  !");
    // cartesian_frame is a single character, which std::string(1, ...) turns into text. The list
    // of defaults writes the longer text of cartesian_frame_text() under the same label.
    write_debug_line("cartesian_frame_type", std::string(1, cell_state.cartesian_frame) + "  !");
    // Written in expert mode only, so its absence from the debug file does not mean that the
    // switch is off.
    if (expert_mode) flag("Ka1 Cu for pdp simulation", pdp_cu, "");

    // One pass for X-rays and one for neutrons, in that order. q is a reference to the matching
    // pattern set, and x picks the labels that go with it, so both have to follow the same beam.
    for (char beam : {'X', 'N'}) {
        const pattern_set& q = beam == 'X' ? x_pattern : n_pattern;
        const bool x = beam == 'X';
        number(x ? "X_profile_U" : "N_profile_U", "(F8.5)", q.U, "   ! ");
        number(x ? "X_profile_V" : "N_profile_V", "(F8.5)", q.V, "   ! ");
        number(x ? "X_profile_W" : "N_profile_W", "(F8.5)", q.W, "   ! ");
        number(x ? "X_profile_eta0" : "N_profile_eta0", "(F8.5)", q.eta0, "   ! ");
        number(x ? "X_profile_eta1" : "N_profile_eta1", "(F8.5)", q.eta1, "   ! ");
        number("Pattern step", "(F8.5)", q.step, "   ! ");
        number(x ? "X_pattern background" : "Neutron pattern background", "(F10.5)", q.background, "   ! ");
        number(x ? "X_pattern scale" : "Neutron pattern scale", "(F10.5)", q.scale, "   ! ");
    }

    const auto& p = structure_programs;
    line("Structure_solution_name", p.structure_solution_name);
    line("Structure_solution_reference", p.structure_solution_reference);
    line("Structure_solution_cif_ref", p.structure_solution_cif_ref);
    line("Structure_refinement_name", p.structure_refinement_name);
    line("Structure_refinement_reference", p.structure_refinement_reference);
    line("Structure_refinement_cif_ref", p.structure_refinement_cif_ref);
    line("Absorption_correction_name", p.absorption_correction_name);
    line("Absorption_correction_reference", p.absorption_correction_reference);
    line("Absorption_correction_cif_ref", p.absorption_correction_cif_ref);

    // User matrices follow the first 34 entries of the table, at indices 0 to 33, so user matrix 1
    // is at index 34 and user matrix 2 at index 35. The label counts from 1 while the index counts
    // from 0.
    for (int i = 0; i < transformation_state.nb_user_mat; ++i) {
        const auto& m = transf_matrix_table[34 + i];
        std::string value;
        // The three rows are joined into one line, each led by two blanks. The elements are
        // written without decimals, so an identity matrix starts with "1.  0.  0." for its first
        // row.
        for (int row = 0; row < 3; ++row)
            value += "  " + rt::format("(3F4.0)", m.matrix[row][0], m.matrix[row][1], m.matrix[row][2]);
        write_debug_line("User matrix #" + rt::format("(I2)", i + 1), value + "   ! " + trim_right(m.text));
    }
}

// The first device preset is applied on every call; only the listing below depends on debugging.
// The preset has to come first, because the listing is meant to show the values that result from
// it.
void reset_device_settings() {
    use_first_device_preset();
    if (!debug.debug_on) return;
    const auto& apps = external_applications;
    const auto& u = experimenter_state;
    const auto& d = device_state;
    const auto& c = CIF_item;
    write_debug_line("-", "");
    // The table holds pointers to the strings and not copies, so each value is read when its line
    // is written. The publication material has two elements and therefore two entries under one
    // label.
    const std::pair<const char*, const std::string*> lines[] = {
        {"BROWSER", &apps.BROWSER},
        {"EDITOR", &apps.EDITOR},
        {"WORD", &apps.WORD},
        {"PDFLATEX", &apps.PDFLATEX},
        {"USER_name", &u.USER_name},
        {"USER_first_name", &u.USER_first_name},
        {"USER_first_address", &u.USER_address},
        {"USER_first_web", &u.USER_web},
        {"DEVICE_diffractometer", &d.DEVICE_diffractometer},
        {"DEVICE_lab", &d.DEVICE_lab},
        {"DEVICE_radiation", &d.DEVICE_radiation},
        {"DEVICE_wave", &d.DEVICE_wave},
        {"MEASUREMENT_device_type", &c.diffrn_measurement_device_type},
        {"MEASUREMENT_method", &c.diffrn_measurement_method},
        {"MEASUREMENT_detector", &c.diffrn_detector},
        {"RADIATION_wavelength", &c.diffrn_radiation_wavelength},
        {"RADIATION_type", &c.diffrn_radiation_type},
        {"RADIATION_source", &c.diffrn_radiation_source},
        {"RADIATION_monochromator", &c.diffrn_radiation_monochromator},
        {"RADIATION_probe", &c.diffrn_radiation_probe},
        {"COMPUTING_data_collection", &c.computing_data_collection},
        {"COMPUTING_cell_refinement", &c.computing_cell_refinement},
        {"COMPUTING_data_reduction", &c.computing_data_reduction},
        {"COMPUTING_structure_solution", &c.computing_structure_solution},
        {"COMPUTING_structure_refinement", &c.computing_structure_refinement},
        {"COMPUTING_molecular_graphics", &c.computing_molecular_graphics},
        {"COMPUTING_publication_material", &c.computing_publication_material[0]},
        {"COMPUTING_publication_material", &c.computing_publication_material[1]}};
    for (const auto& [label, value] : lines) write_debug_line(label, trim_right(*value));
}

// Two kinds of lines are mixed here. Switches are written as fixed text, while numbers, logos and
// the reflection format come from the live variables. Those show defaults only as long as nothing
// has changed the variables, so the call belongs before any settings are read or altered.
void write_default_settings_to_debug_file() {
    if (!debug.debug_on) return;
    auto number = [](const char* name, const char* fmt, float x, const std::string& comment) {
        write_debug_line(name, rt::format(fmt, x) + comment);
    };
    const auto& t = hkl_tools;
    number("SEARCH_I_sig", "(F5.2)", t.I_sig_criterion, "    ! sigma_I (used in the SEARCH_GROUP routine)");
    number("SEARCH_threshold", "(F6.3)", t.spgr_threshold,
           "   ! I > threshold * I_max (used in the SEARCH_GROUP routine)");
    number("CONNECTIVITY_dmax", "(F6.2)", connectivity_d_max, "    ! (in A) for connectivity calculations ");
    write_debug_line("Max_ref", rt::format("(I10)", HKL_arrays.Max_ref) + "    ! Max. number of hkl reflections in a file");
    number("temperature", "(F8.2)", writer_settings.temperature, "  ! experimental temperature");
    number("U_threshold", "(F8.2)", writer_settings.u_threshold, "  ! atoms with Uiso > u_threshold are excluded");
    // These values are literals and do not follow the switches themselves. If the starting value
    // of one of these switches changes, its text here has to be changed by hand.
    for (const auto& [name, text] : std::initializer_list<std::pair<const char*, const char*>>{
             {"create_ACE", "0     ! .ACE file for Carine"},
             {"create_CEL", "0     ! .CEL file for PowderCELL"},
             {"create_CFL", "0     ! .CFL file for TAVREX"},
             {"create_KVS", "0     ! .KVS file for Kaleidon"},
             {"create_CIF_PYMOL", "0     ! .CIF file for PYMOL"},
             {"create_INS", "0     ! .INS file for SHELXL"},
             {"create_PAT_PRF", "0     ! .PRF file for Korvane"}})
        write_debug_line(name, text);
    number("LOCK_wave_value", "(F6.3)", LOCK_wave_value, "   ! ");
    // This fixed text and the other literals down to the expert mode and menu lines are also
    // independent of the variables they name, unlike the torsion limit and the logos between them.
    write_debug_line("CIF_format80", "1     ! ");
    number("CIF_torsion_limit", "(F6.2)", report_options.CIF_torsion_limit, "   ! ");
    write_debug_line("Include_RES_file", "0     ! ");
    write_debug_line("Include_HKL_file", "0     ! ");
    write_debug_line("Include_experimenter", "1     ! ");
    write_debug_line("Update_parameters", "1     ! ");
    write_debug_line("Report_header", "1     ! ");
    write_debug_line("Report_logo(1)", trim_right(report_options.report_logo_1) + " !");
    write_debug_line("Report_logo(2)", trim_right(report_options.report_logo_2) + " !");
    write_debug_line("Expert_mode", "0     ! ");
    write_debug_line("Skip_start_menu", "0     !");
    write_debug_line("hkl_statistics", "1     ! ");
    write_debug_line("hkl_format", trim_right(hkl_file_state.HKL_format) + "  !");
    std::string frame = cartesian_frame_text();
    // Padded with blanks or cut to twelve characters, so that the "!" stands in the same column
    // whatever the length of the frame text.
    frame.resize(12, ' ');
    write_debug_line("cartesian_frame_type", frame + "  !");
    write_debug_line("Ka1 Cu for pdp simulation", "0     ! ");
    // This criterion, the monoclinic one after it and the search_SG_only_mono line appear in this
    // list but not in the listing of current settings.
    number("ref_overlap_criteria", "(F6.3)", hkl_tools.ref_overlap_criteria, "   ! ");
    number("search_mono_criteria", "(F6.3)", hkl_tools.mono_delta_max, "   ! ");
    write_debug_line("search_SG_only_mono", "0     ! ");
    // The X-ray set comes first and the neutron set second. Both are read from the live pattern
    // sets, so these profile values too are defaults only while they are untouched.
    for (char beam : {'X', 'N'}) {
        const bool x = beam == 'X';
        const pattern_set& q = x ? x_pattern : n_pattern;
        number(x ? "X_profile_U" : "N_profile_U", "(F8.5)", q.U, "   ! ");
        number(x ? "X_profile_V" : "N_profile_V", "(F8.5)", q.V, "   ! ");
        number(x ? "X_profile_W" : "N_profile_W", "(F8.5)", q.W, "   ! ");
        number(x ? "X_profile_eta0" : "N_profile_eta0", "(F8.5)", q.eta0, "   ! ");
        number(x ? "X_profile_eta1" : "N_profile_eta1", "(F8.5)", q.eta1, "   ! ");
        number("X_Pattern step", "(F8.5)", q.step, "   ! ");
        number(x ? "X_pattern background" : "N_pattern background", "(F10.5)", q.background, "   ! ");
        number(x ? "X_pattern scale" : "N_pattern scale", "(F10.5)", q.scale, "   ! ");
    }
}

}  // namespace tavrex
