/*
 * Reads tavrex.ini into the program's shared settings, echoes what was taken into the debug file,
 * and writes the current settings back to a file or the screen. The reader looks in the current
 * folder, then in the folders named by TAVREX and ZENTREL, loads the file as trimmed lines and
 * goes over them once per kind of section. In these passes scan_sections finds the headers and
 * hands each entry to a take_ function, whose false return ends the section. The order of the
 * passes counts: apply_device puts "?" in the program names that the [PROGRAMS] pass then fills,
 * and [ARCHIVE_AND_REPORT] follows [OPTIONS], with which it shares keys. When no file can be read,
 * the start values stay in force. Saving and screen listing share write_settings_body, so both
 * show the same lines.
 */
#include "tavrex/settings_help/tavrex_settings.h"
#include "tavrex/reflections/tavrex_hkl_tools.h"

#include <cctype>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "text/string_utilities.h"
#include "tavrex/cif_archive/tavrex_cif_archive.h"
#include "tavrex/cif_archive/tavrex_cif_author.h"
#include "tavrex/cif_output/tavrex_cif_experiment.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/cif_archive/tavrex_cif_tools.h"
#include "tavrex/cif_archive/tavrex_report_launch.h"
#include "tavrex/atomic_geometry/tavrex_connectivity.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/powder/tavrex_powder.h"
#include "tavrex/settings_help/tavrex_program_control.h"
#include "tavrex/structure/tavrex_readers.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/cif_archive/tavrex_report_driver.h"
#include "tavrex/structure/tavrex_transformations.h"
#include "tavrex/core/tavrex_text_tools.h"
#include "tavrex/core/tavrex_utilities.h"
#include "tavrex/core/tavrex_writers_state.h"

namespace tavrex {

namespace {

// A text shorter than head compares as unequal, so an empty or short text gives false with no
// length check by the caller. The comparison tells upper from lower case; callers that must not do
// so change the case first.
bool begins(const std::string& s, std::string_view head) { return s.compare(0, head.size(), head) == 0; }

// The first "!" on the line ends it, wherever it stands, so a value read through here cannot
// itself hold a "!". Blanks before the comment are kept: "abc   ! note" leaves "abc   ".
std::string without_comment(const std::string& line) {
    auto p = line.find('!');
    return p == std::string::npos ? line : line.substr(0, p);
}

// Cuts at the first "=", so a later one stays in the value: "page = x?id=4" gives "x?id=4". An
// entry without "=" gives an empty text. Blanks left at the end by a cut comment are not removed
// here, which is why several callers trim the result again.
std::string value_of(const std::string& entry) {
    auto eq = entry.find('=');
    return eq == std::string::npos ? std::string() : adjust_left(entry.substr(eq + 1));
}

// The key of a section's table that the left-adjusted entry begins with (any case).
bool key_is(const std::string& entry, std::string_view key) {
    // This is a test on the beginning, not on the whole key: "wave" accepts "wave_A = 0.71073" as
    // well. In a chain of tests a short key therefore has to come after any longer key that begins
    // with it, or it would catch that key's entries.
    return begins(odx::Lower_Case(adjust_left(entry)), odx::Lower_Case(std::string(key)));
}

// Free-format real of a value; false when it cannot be read.
bool real_value(const std::string& v, float& x) {
    // The number goes into a local first, so x keeps its old value when the read fails. Callers
    // that ignore the result rely on this to keep the previous setting.
    float r = 0.0f;
    if (!rt::read_list_from(v, r).ok()) return false;
    x = r;
    return true;
}

// A value longer than the width is cut without notice, and an empty value empties the field: the
// earlier text is not kept.
void set_text(std::string& field, const std::string& v, std::size_t width = 256) { field = v.substr(0, width); }

// Archive and report keys ([ARCHIVE_AND_REPORT], and in [OPTIONS] all but CIF_author).
// False when a guarded real cannot be read (the section ends there).
bool take_archive_key(const std::string& entry, bool with_author, bool& taken) {
    // Apart from the torsion limit and the logos, a key acts for one answer only, the one that
    // moves the switch away from its usual state: "no" for CIF_format80 and the header, "yes" for
    // the others. The opposite answer falls through the chain and changes nothing, so it cannot
    // undo a switch set earlier in the run.
    const std::string v = value_of(entry);
    auto& a = archive_settings;
    auto& r = report_options;
    taken = true;
    if (key_is(entry, "CIF_format80") && is_no_value(v)) a.CIF_format80 = false;
    else if (with_author && key_is(entry, "CIF_author") && is_yes_value(v)) a.CIF_author = true;
    else if (key_is(entry, "CIF_torsion_limit")) {
        // Only limits strictly between -180 and 180 are taken: 170.5 replaces the current limit,
        // while 180 is readable but leaves it as it was and the section goes on. A value that
        // cannot be read returns false and ends the section.
        float x = 0.0f;
        if (!real_value(v, x)) return false;
        if (std::fabs(x) < 180.0f) r.CIF_torsion_limit = x;
    } else if (key_is(entry, "include_RES_file") && is_yes_value(v)) a.Include_RES_file = true;
    else if (key_is(entry, "include_HKL_file") && is_yes_value(v)) {
        // A choice about the HKL file made on the command line wins over the settings file, so the
        // key is recognised but has no effect in that case.
        if (!r.HKL_choice_on_command_line) a.Include_HKL_file = true;
    } else if (key_is(entry, "include_experimenter") && is_yes_value(v)) a.include_experimenter = true;
    else if ((key_is(entry, "report_header") || key_is(entry, "html_report_header")) && is_no_value(v))
        r.report_header = false;
    else if (key_is(entry, "report_logo_1")) set_text(r.report_logo_1, v);
    else if (key_is(entry, "report_logo_2")) set_text(r.report_logo_2, v);
    else taken = false;
    // An unknown key also returns true, so a misspelt or foreign line is passed over and the
    // entries after it are still read.
    return true;
}

// The [ARCHIVE_AND_REPORT] form of the shared reader: CIF_author counts here, whereas the
// [OPTIONS] pass calls the same function with that key switched off.
bool take_archive(const std::string& entry) {
    bool taken = false;
    return take_archive_key(entry, true, taken);
}

// Handles one entry of [OPTIONS]. The section's own keys are tried first, and what remains goes to
// the archive keys. A false return ends the whole section, so an unreadable pdp_wave, search
// tolerance or torsion limit also drops the options written below it.
bool take_option(const std::string& entry) {
    const std::string key = odx::Lower_Case(adjust_left(entry));
    const std::string v = value_of(entry);
    // Unlike the other reals of this section, an unreadable value does not end it: the result of
    // real_value is ignored and true is returned.
    if (key_is(entry, "LOCK_wave_value")) {
        real_value(v, LOCK_wave_value);  // unreadable: the previous tolerance stays
        return true;
    }
    if (key_is(entry, "update_parameters") && is_no_value(v)) {
        structure_requests.update_parameters = false;
        return true;
    }
    if (key_is(entry, "expert_mode") && is_yes_value(v)) {
        expert_mode = true;
        return true;
    }
    // Depends on the order of the lines: the key is accepted only if expert_mode is already on, so
    // "expert_mode = 1" has to stand above it in the section. write_settings_body writes the two
    // lines in that order.
    if (key_is(entry, "valsum.out") && is_yes_value(v) && expert_mode) {
        keep_valsum_out = true;
        return true;
    }
    // The short beginning "debug" accepts any of the debug keys with a yes value. The level is
    // looked at only after the debug file is open.
    if (begins(key, "debug") && is_yes_value(v)) {
        if (!debug.debug_on) open_debug_file();
        // Opening the file can fail. The levels then stay unset, so nothing later takes debugging
        // to be active without a file to write to, and the section is still read on.
        if (!debug.debug_on) return true;
        // Level 3 includes level 2, so both flags go up together; code that tests only
        // debug_level_2, such as the trace at the start of read_settings_file, then works for
        // level 3 as well.
        if (begins(key, "debug_level_3")) debug.debug_level_2 = debug.debug_level_3 = true;
        else if (begins(key, "debug_level_2")) debug.debug_level_2 = true;
        return true;
    }
    if (key_is(entry, "skip_start_menu") && is_no_value(v)) {
        skip_start_menu = false;
        return true;
    }
    if (key_is(entry, "pdp_cu") && is_no_value(v)) {
        pdp_cu = false;
        return true;
    }
    // Only the first letter counts: "N", "n" and "neutrons" all choose neutrons. Any other letter
    // leaves the beam as it is, and the test for an empty value has to come before v[0] is looked
    // at.
    if (key_is(entry, "pdp_beam") && !v.empty() && (v[0] == 'n' || v[0] == 'N')) {
        pattern_settings.pdp_beam = "neutrons";
        return true;
    }
    if (key_is(entry, "pdp_wave")) {
        float x = 0.0f;
        if (!real_value(v, x)) return false;
        // The wavelength is held in two places, one for the pattern settings and one for the file
        // writers. They are set together so that both use the same value.
        pattern_settings.pdp_wave = writer_settings.pdp_wave = x;
        return true;
    }
    if (key_is(entry, "hkl_statistics") && is_no_value(v)) {
        hkl_statistics = false;
        return true;
    }
    if (key_is(entry, "hkl_format")) {
        // The value may be written in quotes or brackets. Trailing blanks go first, so that a
        // closing quote or bracket really is the last character, and the result is cut to 32
        // characters, the width write_settings_body gives this field.
        hkl_file_state.HKL_format = remove_quotes_and_brackets(trim_right(v)).substr(0, 32);
        return true;
    }
    if (key_is(entry, "cartesian_frame%type") && !v.empty() && (v[0] == 'c' || v[0] == 'C')) {
        set_cartesian_frame('C', false);
        return true;
    }
    // The two tolerances of the cell searches: an unreadable value ends the section, one
    // out of its range is not taken.
    for (auto [name, limit, field] : {std::tuple<const char*, float, float*>{"ref_overlap_criteria", 0.25f,
                                                                             &hkl_tools.ref_overlap_criteria},
                                      {"search_mono_criteria", 2.5f, &hkl_tools.mono_delta_max}}) {
        // The limits themselves are excluded: 0.20 is taken for ref_overlap_criteria, while 0.25
        // or 0.30 leaves the current value. Only the size is tested, so a negative value within
        // the limit is taken as well.
        if (!key_is(entry, name)) continue;
        float x = 0.0f;
        if (!real_value(v, x)) return false;
        if (std::fabs(x) < limit) *field = x;
        return true;
    }
    // Any value but a no value (an empty one too) asks for the monoclinic groups only.
    if (key_is(entry, "search_mono_sg") || key_is(entry, "search_SG_only_mono")) {
        if (!is_no_value(v)) hkl_tools.spgr_mono_axis_setting = true;
        return true;
    }
    bool taken = false;
    // Whatever is left may be an archive or report key. With with_author false, a CIF_author line
    // in [OPTIONS] matches nothing and is passed over.
    return take_archive_key(entry, false, taken);
}

// Experimenter: name, first name (with the initials), address, e-mail, web page, team.
bool take_experimenter(const std::string& entry) {
    const std::string v = value_of(entry);
    auto& u = experimenter_state;
    if (key_is(entry, "name")) set_text(u.USER_name, v);
    else if (key_is(entry, "first_name")) {
        // The initials are built while this line is read, from the name held at that moment. The
        // name line therefore has to come before the first_name line; otherwise the initials use
        // the name held before the file gave its own.
        set_text(u.USER_first_name, v);
        // The first letter of a blank field is a blank.
        auto initial = [](const std::string& t) {
            // toupper is undefined for a negative char, which an accented letter can be where char
            // is signed; the cast to unsigned char keeps the argument in range. The test for an
            // empty text guards t[0] in the same way.
            return std::string(1, t.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(t[0]))));
        };
        // A "?" stands for a text not given, so no initials are made from it. With a first name
        // starting with m and a name starting with d the result is "M.D.".
        if (!begins(u.USER_first_name, "?") && !begins(u.USER_name, "?"))
            u.USER_initials = initial(u.USER_first_name) + "." + initial(u.USER_name) + ".";
    } else if (key_is(entry, "address")) set_text(u.USER_address, v);
    else if (key_is(entry, "email")) set_text(u.USER_email, v);
    else if (key_is(entry, "web")) set_text(u.USER_web, v);
    else if (key_is(entry, "team")) set_text(u.USER_team, v);
    // No entry can end this section through its content: unknown keys are ignored and texts cannot
    // fail to be read.
    return true;
}

bool take_device(const std::string& entry) {
    const std::string v = value_of(entry);
    auto& d = device_state;
    if (key_is(entry, "diffracto")) set_text(d.DEVICE_diffractometer, v);
    else if (key_is(entry, "lab")) set_text(d.DEVICE_lab, v);
    else if (key_is(entry, "radiation")) set_text(d.DEVICE_radiation, v);
    else if (key_is(entry, "wave")) {
        // The text is kept as written even when it is no number, because apply_device later
        // compares it with "?" to decide whether the anode gives the wavelength.
        set_text(d.DEVICE_wave, v);
        float x = 0.0f;
        // "?" (as a written file may hold) keeps the wavelength: the anode then gives it.
        if (real_value(v, x)) {
            // A readable wavelength goes to the beam, to the flag that marks a wavelength as given
            // and to the CIF cell measurement item, so that calculations and CIF output agree.
            // Setting one without the others would let them drift apart.
            beam_state.wavelength = x;
            beam_state.keyword_WAVE = true;
            CIF_item.cell_measurement_wavelength = x;
        }
    } else if (key_is(entry, "temperature")) {
        // Only the first item is kept, up to a blank or a comma: "100 K" gives "100", and "293(2)"
        // stays whole. With neither present, first is npos and substr returns the full value.
        auto first = v.find_first_of(" ,");
        std::string item = v.substr(0, first);
        if (!item.empty()) set_text(d.DEVICE_temperature, item, 64);
    }
    return true;
}

// The data-collection texts of a known diffractometer (entry of the CIF device catalogue:
// APEX, KCCD, SUPERNOVA, X2S, XCALIBUR, D8V_CU, D8V_MO) become the current device texts.
// A preset names no solution or refinement program; all but the KappaCCD one carry the
// graphics and publication texts of the start values. (The radiation type and wavelength
// of the reports stay those of the [DEVICE] section: a preset holds no text for them, and
// copying it would leave the reports without the radiation that was set.)
void copy_device_preset(int entry) {
    // The family of each catalogue entry: APEX, KCCD, SUPERNOVA, X2S, XCALIBUR, D8V_CU, D8V_MO.
    static const family_computing family[7] = {family_APEX, family_DENZO,             family_SUPERNOVA, family_X2S,
                                               family_SAPPHIRE_XCALIBUR, family_D8V_CU, family_D8V_MO};
    // The programs are looked up by family and the instrument texts by catalogue entry: two
    // numberings, joined by the table above. entry must be from 0 to 6, as neither lookup is
    // checked.
    const auto& computing = CIF_item.family_computing_texts[family[entry]];
    const CIF_device_texts& p = CIF_item.device_catalogue[entry];
    CIF_device_texts& r = CIF_item;
    r.diffrn_source = p.diffrn_source;
    r.diffrn_radiation_wavelength = p.diffrn_radiation_wavelength;
    r.diffrn_radiation_type = p.diffrn_radiation_type;
    r.diffrn_radiation_source = p.diffrn_radiation_source;
    r.diffrn_radiation_monochromator = p.diffrn_radiation_monochromator;
    r.diffrn_radiation_probe = p.diffrn_radiation_probe;
    r.diffrn_measurement_device = p.diffrn_measurement_device;
    r.diffrn_measurement_device_type = p.diffrn_measurement_device_type;
    r.diffrn_measurement_method = p.diffrn_measurement_method;
    r.diffrn_detector = p.diffrn_detector;
    r.diffrn_detector_area_resol_mean = p.diffrn_detector_area_resol_mean;
    // The three texts of a family are held in a fixed order: data collection, cell refinement,
    // data reduction. apply_device writes a family's texts back in the same order.
    r.computing_data_collection = computing[0];
    r.computing_cell_refinement = computing[1];
    r.computing_data_reduction = computing[2];
    // In a CIF "?" marks an unknown value. These two items are overwritten by the [PROGRAMS] pass
    // when the file names the programs, so that pass has to run after this function.
    r.computing_structure_solution = r.computing_structure_refinement = "?";
    // Entry 1 is the KCCD one. It gets "?" for graphics and publication as well, while the other
    // entries take the start texts.
    if (entry == 1) {
        r.computing_molecular_graphics = "?";
        r.computing_publication_material = {"?", "?"};
    } else {
        r.computing_molecular_graphics = start_molecular_graphics;
        r.computing_publication_material = start_publication_material;
    }
}

// Radiation and diffractometer family, after the device sections.
void apply_device() {
    auto& d = device_state;
    auto& b = beam_state;
    // Cleared before any call of set_Xray_anode below, so that an anode chosen earlier in the run
    // does not look as if it came from these settings.
    b.anode_selected = false;
    const std::string radiation = odx::Upper_Case(trim_right(d.DEVICE_radiation));
    // Any radiation beginning with X counts as X-rays, with or without an anode in its name. The
    // two beam flags are always set as a pair, since each excludes the other. A text that is
    // neither X-rays nor NEUT leaves the beam untouched.
    if (begins(radiation, "X")) {
        b.X_rays = true;
        b.neutrons = false;
        // The anode gives the wavelength only when the settings hold "?" for it; a number read by
        // take_device would otherwise be replaced by the anode's tabulated value.
        if (trim_right(d.DEVICE_wave) == "?") set_Xray_anode(radiation);
        b.keyword_BEAM = true;
    } else if (radiation == "NEUT") {
        // Neutrons need the whole word NEUT after upper-casing and trimming, whereas X-rays are
        // known by their first letter alone.
        b.neutrons = true;
        b.X_rays = false;
        b.keyword_BEAM = true;
    }
    // The doubled backslash is one character in the text, giving MoK\a; in CIF notation \a prints
    // as the Greek alpha. A radiation without a known anode keeps the report text it had.
    if (begins(radiation, "X_MO")) d.report_radiation_type = "MoK\\a";
    else if (begins(radiation, "X_CU")) d.report_radiation_type = "CuK\\a";
    d.report_wavelength = d.DEVICE_wave;
    // The diffractometer name is compared in upper case, so its spelling in the file may vary. The
    // family flags below are raised but never lowered here; reset_settings_state clears them by
    // replacing the whole of device_state.
    const std::string device = odx::Upper_Case(trim_right(d.DEVICE_diffractometer));
    auto any = [&](std::initializer_list<const char*> heads) {
        for (const char* h : heads)
            if (begins(device, h)) return true;
        return false;
    };
    // For instruments whose name holds the anode. As with the radiation above, a wavelength given
    // in the file is kept and only a "?" lets the anode decide.
    auto anode = [&](const char* code) {
        if (trim_right(d.DEVICE_wave) == "?") set_Xray_anode(code);
    };
    if (begins(device, "APEX")) d.APEX = true;
    else if (any({"D8_VENTURE_CU", "D8 VENTURE CU", "D8V_CU", "D8V CU"})) {
        // Both the general flag and the anode flag go up: code that asks only for a D8 VENTURE
        // sees the first, and the choice of preset below needs the second. "D8 Venture Cu" comes
        // here and ends with catalogue entry 5; "D8V" alone raises the general flag only and
        // copies no preset.
        d.D8_VENTURE = d.D8_VENTURE_Cu = true;
        d.DEVICE_radiation = "X_Cu";
        anode("X_CU");
    } else if (any({"D8_VENTURE_MO", "D8 VENTURE MO", "D8V_MO", "D8V MO"})) {
        d.D8_VENTURE = d.D8_VENTURE_Mo = true;
        d.DEVICE_radiation = "X_Mo";
        anode("X_MO");
    } else if (device == "D8_VENTURE" || device == "D8 VENTURE" || device == "D8V") d.D8_VENTURE = true;
    else if (begins(device, "KCCD")) d.KCCD = true;
    else if (any({"SAPPHIRE", "XCALIBUR"})) d.SAPPHIRE_XCALIBUR = true;
    else if (begins(device, "SUPERNOVA")) d.SUPERNOVA = true;
    else if (begins(device, "X2S")) d.X2S = true;
    // Each family takes the texts of its own instrument: an X2S or a SuperNova described
    // by the APEX or the Xcalibur entry would put another diffractometer in the CIF, and a
    // plain D8 VENTURE (no anode named) has no entry, so its texts stay "?" rather than empty
    // (a CIF item written with no value is a syntax error that stops every CIF reader).
    if (d.APEX) copy_device_preset(0);
    else if (d.D8_VENTURE_Cu) copy_device_preset(5);
    else if (d.D8_VENTURE_Mo) copy_device_preset(6);
    else if (d.KCCD) copy_device_preset(1);
    else if (d.SAPPHIRE_XCALIBUR) copy_device_preset(4);
    else if (d.SUPERNOVA) copy_device_preset(2);
    // The two CrysAlis families keep the programs of the device read (80 characters each).
    if (d.SAPPHIRE_XCALIBUR || d.SUPERNOVA) {
        // copy_device_preset has just put the family's programs into the current CIF texts. They
        // are written back to the same family, cut to 80 characters, while the current CIF texts
        // keep their full length.
        const CIF_device_texts& c = CIF_item;
        CIF_item.family_computing_texts[d.SAPPHIRE_XCALIBUR ? family_SAPPHIRE_XCALIBUR : family_SUPERNOVA] = {
            c.computing_data_collection.substr(0, 80), c.computing_cell_refinement.substr(0, 80),
            c.computing_data_reduction.substr(0, 80)};
    }
    else if (d.X2S) copy_device_preset(3);
    // The CIF experiment lines read the lab, the experimenter and the family from here.
    auto& e = experiment_settings;
    e.DEVICE_lab = d.DEVICE_lab;
    // The flags are joined by "or", so a family already set in experiment_settings stays set even
    // if this device is another one. Only the reset of experiment_settings takes it away.
    e.device_APEX = e.device_APEX || d.APEX;
    e.device_D8_VENTURE = e.device_D8_VENTURE || d.D8_VENTURE;
    e.device_KCCD = e.device_KCCD || d.KCCD;
    e.device_X2S = e.device_X2S || d.X2S;
}

// The experimenter as the CIF writers hold it; a name not given keeps the program's own.
void apply_experimenter() {
    const auto& u = experimenter_state;
    experiment_settings.USER_name = u.USER_name;
    experiment_settings.USER_first_name = u.USER_first_name;
    // A text counts as given when it is neither empty nor begins with "?". Without this test a
    // placeholder in the file would replace the name and address the CIF writers already hold.
    auto given = [](const std::string& t) { return !t.empty() && !begins(t, "?"); };
    if (given(u.USER_name)) CIF_user.USER_name = u.USER_name;
    if (given(u.USER_first_name)) CIF_user.USER_first_name = u.USER_first_name;
    if (given(u.USER_address)) CIF_user.USER_address = u.USER_address;
    if (given(u.USER_email)) CIF_user.USER_mail = u.USER_email;
    if (given(u.USER_web)) CIF_user.USER_web = u.USER_web;
}

bool take_parameter(const std::string& entry) {
    const std::string v = value_of(entry);
    // One loop serves both limits: the pair ties the key to the variable it fills. d_min_a and
    // d_max_a are matched in any case, so the written form d_max_A is found.
    for (auto [key, limit] : {std::pair<const char*, float*>{"d_min_a", &connectivity_d_min},
                              std::pair<const char*, float*>{"d_max_a", &connectivity_d_max}}) {
        if (!key_is(entry, key)) continue;
        float x = 0.0f;
        if (!real_value(v, x)) return false;
        *limit = x;
        // The limit is held twice, as the general setting and in the request of the connectivity
        // calculation. The address tells which of the two requests goes with the limit just read.
        if (limit == &connectivity_d_min) conn_request.d_min = x;
        else conn_request.d_max = x;
        return true;
    }
    // The two limits of the space-group search.
    for (auto [key, field] : {std::pair<const char*, float*>{"i_sig", &hkl_tools.I_sig_criterion},
                              std::pair<const char*, float*>{"threshold", &hkl_tools.spgr_threshold}}) {
        if (!key_is(entry, key)) continue;
        float x = 0.0f;
        if (!real_value(v, x)) return false;
        *field = x;
        return true;
    }
    // Unknown keys of [PARAMETERS] are passed over. Only a known key with an unreadable number
    // ends the section.
    return true;
}

// The reflection capacity: lowered by the file, never raised; truncated to a whole number.
bool take_array_dimension(const std::string& entry) {
    if (!key_is(entry, "hkl_reflections")) return true;
    float x = 0.0f;
    if (!real_value(value_of(entry), x)) return false;
    // A value of 500000 or more is ignored without a message and the present capacity stays. A
    // smaller one is taken with its fraction dropped: 200000.7 gives 200000.
    if (x < 500000.0f) HKL_arrays.Max_ref = static_cast<int>(x);
    return true;
}

// One key of the pattern-simulation section: x_ keys for X-rays, n_ keys for neutrons.
// The values are unguarded: one that cannot be read keeps the previous value.
bool take_pattern_key(const std::string& entry) {
    // Ties a key to a member of pattern_set rather than to an address, so the one table serves the
    // X-ray set and the neutron set alike.
    struct key_field {
        const char* key;
        float pattern_set::*field;
    };
    static const key_field keys[] = {
        {"profile_u", &pattern_set::U},       {"profile_v", &pattern_set::V},
        {"profile_w", &pattern_set::W},       {"profile_eta0", &pattern_set::eta0},
        {"profile_eta1", &pattern_set::eta1}, {"pattern_step", &pattern_set::step},
        {"pattern_xmin", &pattern_set::xmin}, {"pattern_xmax", &pattern_set::xmax},
        {"pattern_background", &pattern_set::background}, {"pattern_scale", &pattern_set::scale}};
    for (char beam : {'x', 'n'})
        for (const auto& k : keys)
            if (key_is(entry, std::string(1, beam) + "_" + k.key)) {
                // The first letter of the key chooses the set and the rest chooses the member:
                // "x_profile_w" fills x_pattern.W and "n_profile_w" fills n_pattern.W. A new
                // parameter needs one more table line and is then read for both beams.
                pattern_set& p = beam == 'x' ? x_pattern : n_pattern;
                real_value(value_of(entry), p.*(k.field));
                return true;
            }
    return true;
}

// mat_n = nine numbers row by row ! description
bool take_user_matrix(const std::string& line) {
    // This section keeps its comments, so only the part before "=" is taken as the key; a
    // description that happens to contain "mat_" cannot be mistaken for one.
    std::string key = odx::Lower_Case(adjust_left(line.substr(0, line.find('='))));
    if (key.rfind("mat_", 0) != 0) return true;
    int n = 0;
    // The single character after "mat_" is the matrix number and has to be 1 to 5. A line with any
    // other character there is passed over and does not count as a matrix line.
    if (!rt::read_list_from(key.substr(4, 1), n).ok() || n < 1 || n > 5) return true;
    auto& t = transformation_state;
    // A sixth mat_ line would file its description under entry 40, past the end of the table.
    if (t.nb_user_mat >= 5) return true;
    std::string values = value_of(line);
    auto bang = values.find('!');
    std::array<float, 9> m{};
    // All nine numbers have to be readable, else the table keeps the matrix it had. The line is
    // still counted and its description still filed below.
    if (rt::read_list_from(values.substr(0, bang), m).ok()) {
        Real33 r{};
        // The numbers run along the rows: the sixth one (i = 5) goes to row 1, column 2, both
        // counted from 0. mat_1 to mat_5 fill table entries 34 to 38.
        for (int i = 0; i < 9; ++i) r[i / 3][i % 3] = m[i];
        transf_matrix_table[33 + n].matrix = r;
    }
    ++t.nb_user_mat;
    // The description is filed by the count of matrix lines read, not by n: a lone mat_3
    // line names entry 35.
    const int c = t.nb_user_mat;
    // Without a "!" the whole line serves as the description, so the entry still has a text to
    // show. A "!" with nothing after it leaves the table text as it was.
    auto first = line.find('!');
    std::string text = trim_right(line);
    if (first == std::string::npos)
        transf_matrix_table[33 + c].text = text;
    else if (first + 1 < text.size())
        transf_matrix_table[33 + c].text = adjust_left(text.substr(first + 1));
    // A second copy of the description, counted from 0. The limit of five lines checked above
    // keeps c - 1 between 0 and 4.
    user_matrix_text[c - 1] = transf_matrix_table[33 + c].text;
    return true;
}

bool take_shortcut(const std::string& entry) {
    // The table holds ten shortcuts. The eleventh entry returns false, which ends the section and
    // keeps the index below from passing the end of the table.
    if (user_shortcut_table.count >= 10) return false;
    auto eq = entry.find('=');
    std::string name = trim_right(entry.substr(0, eq));  // as written, leading blanks kept
    // scan_sections calls this only for a line holding "=", so eq is a real position. For "ab =
    // cell ! note" it is 3 and the "!" is at 10, so the cut below keeps 10 - 3 - 1 = 6 characters,
    // " cell ".
    std::string expansion = entry.substr(eq + 1);
    // Only a "!" that first appears after the "=" starts a comment; a name may hold one.
    if (auto bang = entry.find('!'); bang != std::string::npos && bang > eq) expansion.resize(bang - eq - 1);
    expansion = adjust_left(expansion);
    int n = user_shortcut_table.count;
    user_shortcut_table.name[n] = name.substr(0, 32);
    user_shortcut_table.replacement[n] = expansion.substr(0, 32);
    user_shortcut_table.count = n + 1;
    return true;
}

// [CREATE INS]: the sample identifier, the temperature (a final K gives kelvin) and the
// Uiso limit of the INS file made from a structure solution.
bool take_create_INS(const std::string& entry) {
    // Trailing blanks have to go first: the unit is recognised by the last character, and a
    // comment cut from the line usually leaves blanks behind it.
    const std::string v = trim_right(value_of(entry));
    if (key_is(entry, "get_sample_ID")) {
        if (is_yes_value(v)) get_sample_ID() = true;
    } else if (key_is(entry, "temperature")) {
        float x = 0.0f;
        // back() of an empty value is undefined: a crash
        if (!v.empty() && (v.back() == 'K' || v.back() == 'k')) {
            // The K is taken off before reading, so that only the number is left. An unreadable
            // number ends the section here just as it does without a unit.
            if (!real_value(v.substr(0, v.size() - 1), x)) return false;
            // The temperature is held in degrees Celsius, with a whole 273 as the offset: "100K"
            // gives -173 and "295K" gives 22. A value without K is taken as Celsius already.
            INS_temperature() = x - 273.0f;
        } else {
            if (!real_value(v, x)) return false;
            INS_temperature() = x;
        }
    } else if (key_is(entry, "u_threshold")) {
        float x = 0.0f;
        if (!real_value(v, x)) return false;
        U_threshold() = x;
    }
    return true;
}

// [COMMAND LINE ARGUMENTS]: a yes value sets the working switch and the settings copy.
bool take_command_line_file(const std::string& entry) {
    const std::string v = value_of(entry);
    // Any other value is passed over, so the file can switch a file type on but not off; one
    // already asked for stays on.
    if (!is_yes_value(v)) return true;
    auto& f = file_creation_settings;
    auto& run = CIF_run_state;
    if (key_is(entry, "create_ACE")) f.create_ACE = run.keyword_CREATE_ACE = true;
    else if (key_is(entry, "create_CEL")) f.create_CEL = run.keyword_CREATE_CEL = true;
    else if (key_is(entry, "create_CFL")) f.create_CFL = writer_settings.create_CFL = true;
    else if (key_is(entry, "create_KVS")) f.create_KVS = writer_switches.keyword_CREATE_KVS = true;
    else if (key_is(entry, "create_CIF_PYMOL")) f.create_CIF_PYMOL = f.create_CIF_PYMOL_switch = true;
    else if (key_is(entry, "create_INS")) f.create_INS = writer_settings.create_INS = true;
    else if (key_is(entry, "create_PCR")) f.create_PCR = writer_settings.create_PCR = true;
    else if (key_is(entry, "create_PAT_PRF")) {
        f.create_PAT_PRF = run.create_PAT_PRF_switch = true;
        // "create_pat_prf" has 14 characters, so rest is what follows it in the key. key_is has
        // already matched these characters, so the text is long enough for substr.
        // "create_PAT_PRF_1 = 1" leaves "_1 = 1" and asks for the extra output too.
        const std::string rest = odx::Lower_Case(adjust_left(entry)).substr(14);
        if (begins(rest, "_1") || begins(rest, "_out")) create_PAT_PRF_out() = true;
    }
    return true;
}

// [STRUCTURE PROGRAMS] or [PROGRAMS]: the programs cited in the CIF files.
bool take_structure_program(const std::string& entry) {
    const std::string v = trim_right(value_of(entry));
    auto& p = structure_programs;
    // Longer keys first: "structure_solution_name" is no beginning of another key, but
    // the checks read more plainly this way.
    if (key_is(entry, "structure_solution_name")) {
        set_text(p.structure_solution_name, v);
        // The solution method follows from the program name, which has to match as a whole in any
        // case: "SHELXT" gives "dual". Any other name keeps the method set before.
        const std::string name = odx::Lower_Case(v);
        if (name == "sir") p.solution_method = "direct";
        else if (name == "shelxt") p.solution_method = "dual";
        else if (name == "superflip") p.solution_method = "iterative";
    } else if (key_is(entry, "structure_solution_reference")) set_text(p.structure_solution_reference, v);
    else if (key_is(entry, "structure_solution_cif_ref")) {
        set_text(p.structure_solution_cif_ref, v);
        // The citation goes straight into the CIF item as well as into the settings. It replaces
        // the "?" that copy_device_preset put there, which holds only as long as the device pass
        // comes first.
        CIF_item.computing_structure_solution = p.structure_solution_cif_ref;
    } else if (key_is(entry, "structure_refinement_name")) set_text(p.structure_refinement_name, v);
    else if (key_is(entry, "structure_refinement_reference")) set_text(p.structure_refinement_reference, v);
    else if (key_is(entry, "structure_refinement_cif_ref")) {
        set_text(p.structure_refinement_cif_ref, v);
        CIF_item.computing_structure_refinement = p.structure_refinement_cif_ref;
    } else if (key_is(entry, "absorption_correction_name")) set_text(p.absorption_correction_name, v);
    else if (key_is(entry, "absorption_correction_reference")) set_text(p.absorption_correction_reference, v);
    else if (key_is(entry, "absorption_correction_cif_ref")) set_text(p.absorption_correction_cif_ref, v);
    return true;
}

// The report names its programs from the settings.
void apply_structure_programs() {
    report_programs.structure_solution_name = structure_programs.structure_solution_name;
    report_programs.structure_solution_reference = structure_programs.structure_solution_reference;
    report_programs.structure_refinement_name = structure_programs.structure_refinement_name;
    report_programs.structure_refinement_reference = structure_programs.structure_refinement_reference;
}

// [WEB ADDRESS]: name = address, at most ten; a line without "=" is passed over; the body
// ends at a blank line, at a line beginning with "[" or at an eleventh entry.
void scan_web_addresses(const std::vector<std::string>& lines) {
    auto& w = web_addresses;
    // The list is started anew at each read, so addresses from an earlier file do not stay.
    // web_count is also the next free place and the number of valid entries for web_address_of.
    w.web_count = 0;
    bool in_body = false;
    for (const auto& line : lines) {
        if (in_body) {
            // The line that ends the body is used up here and is not tested as a header. A section
            // that follows needs the blank line or the other header to be over before its own
            // header can be seen.
            if (line.empty() || line[0] == '[') {
                in_body = false;
                continue;
            }
            if (line[0] == '!') continue;
            // The comment is cut before the "=" is looked for, so an address ends at its first
            // "!".
            std::string entry = without_comment(line);
            auto eq = entry.find('=');
            if (eq == std::string::npos) continue;
            if (w.web_count >= 10) {
                in_body = false;
                continue;
            }
            // Names are stored in upper case and cut to 16 characters. web_address_of compares
            // without changing the case, so a name looked up has to be in upper case as well.
            w.WEB_name[w.web_count] = odx::Upper_Case(trim_right(entry.substr(0, eq))).substr(0, 16);
            w.WEB_address[w.web_count] = trim_right(adjust_left(entry.substr(eq + 1)));
            write_debug_line("WEB_name", trim_right(w.WEB_name[w.web_count]));
            write_debug_line("WEB_address", w.WEB_address[w.web_count]);
            ++w.web_count;
            continue;
        }
        if (line.empty() || line[0] == '!') continue;
        if (begins(odx::Upper_Case(adjust_left(without_comment(line))), "[WEB")) in_body = true;
    }
}

// A line of text of its own in the debug file.
void debug_text(const std::string& text) {
    if (debug.debug_on) rt::write_record(debug.debug_unit, text);
}

// One pair of double quotes around the folder and one final separator are removed, in that order:
// "/opt/tavrex/" in quotes gives /opt/tavrex, to which the caller adds its own separator. The
// length is measured from the first non-blank, so a lone quote is not taken for a pair.
std::string settings_folder(const std::string& variable) {
    std::string folder = trim_right(rt::get_env(variable));
    const auto first = folder.find_first_not_of(' ');
    if (first != std::string::npos && folder.size() - first >= 2 && folder[first] == '"' && folder.back() == '"')
        folder = folder.substr(first + 1, folder.size() - first - 2);
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();  // one separator
    return folder;
}

// The plotting program's folder is taken as set, quotes included: only a final separator goes.
std::string zentrel_folder_of_environment() {
    std::string folder = trim_right(rt::get_env("ZENTREL"));
    // back() of an empty folder name is undefined: a crash
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
}

// Outside programs are found on any line holding their key and an "=". The key is
// matched in upper case; the command keeps its spelling, since paths here tell case apart.
void take_outside_program(const std::string& line) {
    // Every line of the file comes here, whatever its section, and those without an "=" drop out.
    // The comment is cut first, so a program named only in a comment is not taken.
    std::string text = without_comment(line);
    auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return;
    text = trim_right(text.substr(first));
    // Upper-casing keeps the length of the text, but the value is still cut from the original
    // spelling. The four tests below are separate, so one line can fill more than one command.
    std::string upper = odx::Upper_Case(text);
    auto eq = text.find('=');
    if (eq == std::string::npos) return;
    std::string value = adjust_left(text.substr(eq + 1));
    auto& a = external_applications;
    if (upper.find("BROWSER") != std::string::npos) a.BROWSER = value;
    if (upper.find("EDITOR") != std::string::npos) a.EDITOR = value;
    if (upper.find("WORD") != std::string::npos) a.WORD = value;
    if (upper.find("PDFLATEX") != std::string::npos) a.PDFLATEX = value;
}


// The single way out for write_settings_body. For the file the line is written plain; on the
// screen, headers and blank lines stay bare and the other lines get a " >  " in front. With
// to_file true the caller must already have opened settings_unit.
void write_settings_line(bool to_file, const std::string& text) {
    std::string t = trim_right(text);
    if (to_file) {
        rt::write_record(settings_unit, t);
        return;
    }
    if (t.empty() || t[0] == '[' || t.back() == ']')  // back() of an empty line is undefined: a crash
        write_screen_and_log(t);
    else
        write_screen_and_log(" >  " + t);
}

// One pass over the file for one kind of section. A body ends at a blank line, at a line
// without "=" (a following header included: it is not seen again as a header) or where the
// entry's reader says so; comment lines are skipped and comments cut unless the section
// keeps them (the user matrices and shortcuts read their "!" themselves).
template <class Header, class Take, class Start = void (*)()>
void scan_sections(const std::vector<std::string>& lines, Header is_header, bool keeps_comments, Take take,
                   Start on_header = [] {}) {
    bool in_body = false;
    for (const auto& line : lines) {
        if (in_body) {
            // The lines were trimmed when they were loaded, so a line holding only blanks is empty
            // here and ends the body too.
            if (line.empty()) {
                in_body = false;
                continue;
            }
            // In a section that keeps its comments this skip does not apply: a line starting with
            // "!" is handled as an entry, and it ends the body if it holds no "=".
            if (!keeps_comments && line[0] == '!') continue;
            std::string entry = keeps_comments ? line : without_comment(line);
            // The "=" is tested first, so a take function is called only with an entry that has
            // one. take_shortcut depends on this when it cuts the line at eq.
            if (entry.find('=') == std::string::npos || !take(entry)) in_body = false;
            continue;
        }
        if (line.empty() || line[0] == '!') continue;
        // The test gets both the raw line and the left-adjusted line without its comment. A
        // section can thus insist on a header in the first column or allow blanks before it.
        if (is_header(line, adjust_left(without_comment(line)))) {
            in_body = true;
            // Runs at each header found, before its first entry, so that a section with a table
            // can start its count again. Most passes use the default, which does nothing.
            on_header();
        }
    }
}

// Field of a given width: the text cut to it or padded with blanks.
std::string field(const std::string& text, std::size_t width) {
    std::string f = text.substr(0, width);
    f.resize(width, ' ');
    return f;
}

// Echo of the settings passes into the debug file (only while debugging is on).
namespace echo {

void text(const char* label, const std::string& value) { write_debug_line(label, trim_right(value)); }
// Writes 1 or 0 in the first column with the comment behind it, so the debug listing looks like
// the settings lines themselves.
void flag(const char* label, bool on, const char* comment = "") {
    write_debug_line(label, std::string(on ? "1     ! " : "0     ! ") + comment);
}
void number(const char* label, const char* fmt, float x, const char* comment) {
    write_debug_line(label, rt::format(fmt, x) + comment);
}

void outside_programs() {
    const auto& a = external_applications;
    text("BROWSER", a.BROWSER);
    text("EDITOR", a.EDITOR);
    text("WORD", a.WORD);
    text("PDFLATEX", a.PDFLATEX);
}

void experimenter() {
    const auto& u = experimenter_state;
    text("USER_name", u.USER_name);
    text("USER_first_name", u.USER_first_name);
    text("USER_address", u.USER_address);
    text("USER_web", u.USER_web);
    text("USER_team", u.USER_team);
}

// The measurement texts listed depend on the family flags, so this echo has to follow
// apply_device, which sets the flags and copies the texts. A device of no known family lists only
// its four settings and the three computing texts.
void device() {
    const auto& d = device_state;
    text("DEVICE_diffractometer", d.DEVICE_diffractometer);
    text("DEVICE_lab", d.DEVICE_lab);
    text("DEVICE_radiation", d.DEVICE_radiation);
    text("DEVICE_wave", d.DEVICE_wave);
    const auto& c = CIF_item;
    auto radiation = [&] {
        text("RADIATION_wavelength", c.diffrn_radiation_wavelength);
        text("RADIATION_type", c.diffrn_radiation_type);
        text("RADIATION_source", c.diffrn_radiation_source);
        text("RADIATION_monochromator", c.diffrn_radiation_monochromator);
        text("RADIATION_probe", c.diffrn_radiation_probe);
    };
    if (d.APEX || d.D8_VENTURE || d.X2S) {
        text("MEASUREMENT_device_type", c.diffrn_measurement_device_type);
        text("MEASUREMENT_method", c.diffrn_measurement_method);
        text("MEASUREMENT_detector", c.diffrn_detector);
        radiation();
    } else if (d.KCCD) {
        text("MEASUREMENT_device_type", c.diffrn_measurement_device_type);
        text("MEASUREMENT_method", c.diffrn_measurement_method);
        text("MEASUREMENT_device", c.diffrn_measurement_device);
        text("DIFFRACTION_source", c.diffrn_source);
        text("DIFFRACTION_detector", c.diffrn_detector);
        text("DIFFRACTION_detector_area", c.diffrn_detector_area_resol_mean);
        radiation();
    } else if (d.SAPPHIRE_XCALIBUR || d.SUPERNOVA) {
        text("MEASUREMENT_device_type", c.diffrn_measurement_device_type);
        text("MEASUREMENT_method", c.diffrn_measurement_method);
        text("DIFFRACTION_detector", c.diffrn_detector);
        text("DIFFRACTION_detector_area", c.diffrn_detector_area_resol_mean);
        radiation();
    }
    text("COMPUTING_data_collection", c.computing_data_collection);
    text("COMPUTING_cell_refinement", c.computing_cell_refinement);
    text("COMPUTING_data_reduction", c.computing_data_reduction);
}

void parameters() {
    const auto p = search_parameters();
    number("SEARCH_I_sig", "(F5.2)", p.SEARCH_I_sig, "    ! sigma_I (used in the SEARCH_GROUP routine)");
    number("SEARCH_threshold", "(F6.3)", p.SEARCH_threshold,
           "   ! I > threshold * I_max (used in the SEARCH_GROUP routine)");
    number("CONNECTIVITY_dmax", "(F6.2)", p.CONNECTIVITY_dmax, "    ! (in A) for connectivity calculations ");
}

void array_dimensions() {
    write_debug_line("Max_ref", rt::format("(I10)", HKL_arrays.Max_ref) + "    ! Max. number of hkl reflections in a file");
}

void create_INS() {
    const auto o = create_INS_options();
    write_debug_line("get sample_ID", o.get_sample_ID ? "             1     ! get sample_ID"
                                                      : "             0     ! sample_ID = job");
    number("temperature", "(F8.2)", o.INS_temperature, "  ! experimental temperature");
    number("U_threshold", "(F8.2)", o.U_threshold, "    ! atoms with Uiso > u_threshold are excluded");
}

// Lists the working switches the writers look at, not the copies in file_creation_settings. A file
// type asked for in another way therefore shows here too.
void command_line_files() {
    const auto& run = CIF_run_state;
    const auto& w = writer_settings;
    flag("create_ACE", run.keyword_CREATE_ACE, ".ACE file for Carine");
    flag("create_CEL", run.keyword_CREATE_CEL, ".CEL file for PowderCELL");
    flag("create_CFL", w.create_CFL, ".CFL file for TAVREX");
    flag("create_KVS", writer_switches.keyword_CREATE_KVS, ".KVS file for Kaleidon");
    flag("create_CIF_PYMOL", file_creation_settings.create_CIF_PYMOL_switch, ".CIF file for PYMOL");
    flag("create_INS", w.create_INS, ".INS file for SHELXL");
    flag("create_PAT_PRF", run.create_PAT_PRF_switch, ".PRF file for Korvane");
    flag("create_PCR", w.create_PCR, ".PCR file for Korvane");
}

// Shared by the echoes of [OPTIONS] and [ARCHIVE_AND_REPORT], as the keys themselves are.
// with_author adds the lines that belong to the second section.
void archive_flags(bool with_author) {
    const auto& a = archive_settings;
    const auto& r = report_options;
    flag("CIF_format80", a.CIF_format80);
    number("CIF_torsion_limit", "(F6.2)", r.CIF_torsion_limit, "   ! ");
    if (with_author) {
        flag("CIF_author", a.CIF_author);
        number("CIF_torsion_limit", "(F6.2)", r.CIF_torsion_limit, "   ! ");
    }
    flag("Include_RES_file", a.Include_RES_file);
    flag("Include_HKL_file", a.Include_HKL_file);
    if (with_author) flag("Include_experimenter", a.include_experimenter);
}

void options() {
    const auto& r = report_options;
    number("LOCK_wave_value", "(F6.3)", LOCK_wave_value, "   ! ");
    archive_flags(false);
    flag("Update_parameters", structure_requests.update_parameters);
    flag("Report_header", r.report_header);
    write_debug_line("Report_logo_1", trim_right(r.report_logo_1) + "   ! ");
    write_debug_line("Report_logo_2", trim_right(r.report_logo_2) + "   ! ");
    // The valsum.out line is listed only in expert mode, because take_option accepts the key only
    // then.
    if (expert_mode) {
        flag("Expert_mode", true);
        flag("Keep valsum.out", keep_valsum_out);
    } else {
        flag("Expert_mode", false);
    }
    if (debug.debug_level_3) flag("Debug_mod_level_3", true);
    else if (debug.debug_level_2) flag("Debug_mod_level_2", true);
    write_debug_line("Skip_start_menu", skip_start_menu ? "1     !" : "0     !");
    flag("hkl_statistics", hkl_statistics);
    write_debug_line("hkl_format", trim_right(hkl_file_state.HKL_format) + "  !");
    write_debug_line("cartesian_frame_type", std::string(1, cartesian_frame_type()) + " " + trim_right(cartesian_frame_text()));
    if (expert_mode) {
        flag("Ka1 Cu for pdp simulation", pdp_cu);
        write_debug_line("Pattern simulation",
                         trim_right(pattern_settings.pdp_beam) == "neutrons" ? "N  ! Neutrons" : "X  ! X-rays");
        number("Pattern simulation", "(F10.5)", pattern_settings.pdp_wave, "   ! wavelength");
    }
    number("ref_overlap_criteria", "(F6.3)", hkl_tools.ref_overlap_criteria, "   ! ");
    number("search_mono_criteria", "(F6.3)", hkl_tools.mono_delta_max, "   ! ");
    flag("search_SG_only_mono", hkl_tools.spgr_mono_axis_setting);
}

void archive_and_report() {
    const auto& r = report_options;
    archive_flags(true);
    flag("Report_header", r.report_header);
    write_debug_line("Report_logo_1", trim_right(r.report_logo_1) + "   ! ");
    write_debug_line("Report_logo_2", trim_right(r.report_logo_2) + "   ! ");
}

// Goes through both beams with one list of values; x chooses the label and q the set, so a label
// and its number always come from the same beam.
void pattern_simulation() {
    for (char beam : {'X', 'N'}) {
        const bool x = beam == 'X';
        const pattern_set& q = x ? x_pattern : n_pattern;
        const std::pair<const char*, float> values[] = {
            {x ? "X_profile_U" : "N_profile_U", q.U},
            {x ? "X_profile_V" : "N_profile_V", q.V},
            {x ? "X_profile_W" : "N_profile_W", q.W},
            {x ? "X_profile_eta0" : "N_profile_eta0", q.eta0},
            {x ? "X_profile_eta1" : "N_profile_eta1", q.eta1},
            {"Pattern step", q.step},
            {"Pattern Xmin", q.xmin},
            {"Pattern Xmax", q.xmax},
            {x ? "X_pattern background" : "Neutron pattern background", q.background},
            {x ? "X_pattern scale" : "Neutron pattern scale", q.scale}};
        for (const auto& [label, value] : values) number(label, "(F10.5)", value, "   ! ");
    }
}

// Table entries 34 to 38 belong to the user, so matrix i + 1 is at 34 + i. The extra limit of 5
// keeps the loop inside these entries whatever the count says.
void user_matrices() {
    for (int i = 0; i < transformation_state.nb_user_mat && i < 5; ++i) {
        const auto& m = transf_matrix_table[34 + i];
        std::string value;
        for (int row = 0; row < 3; ++row)
            value += "  " + rt::format("(3F4.0)", m.matrix[row][0], m.matrix[row][1], m.matrix[row][2]);
        write_debug_line("User matrix #" + rt::format("(I2)", i + 1), value + "   ! " + trim_right(m.text));
    }
}

void user_shortcuts() {
    const auto& t = user_shortcut_table;
    for (int i = 0; i < t.count; ++i)
        write_debug_line("User shortcut #" + rt::format("(I2)", i + 1),
                         field(t.name[i], 20) + " = " + trim_right(t.replacement[i]));
}

void structure_programs_pass() {
    const auto& p = structure_programs;
    text("Structure_solution_name", p.structure_solution_name);
    text("Structure_solution_reference", p.structure_solution_reference);
    text("Structure_solution_cif_ref", p.structure_solution_cif_ref);
    text("Structure_refinement_name", p.structure_refinement_name);
    text("Structure_refinement_reference", p.structure_refinement_reference);
    text("Structure_refinement_cif_ref", p.structure_refinement_cif_ref);
    text("Absorption_correction_name", p.absorption_correction_name);
    text("Absorption_correction_reference", p.absorption_correction_reference);
    text("Absorption_correction_cif_ref", p.absorption_correction_cif_ref);
    write_debug_line("", "");
    write_debug_line("", "");
}

}  // namespace echo

}  // namespace

// Replaces whole groups of settings by freshly made ones, so that a member added to one of these
// types is reset without a change here. The three plain switches need their own lines: the reader
// only ever turns hkl_statistics and pdp_cu off and keep_valsum_out on, so a value from an earlier
// read would otherwise last.
void reset_settings_state() {
    experimenter_state = experimenter_state_type{};
    device_state = device_state_type{};
    report_options = report_options_type{};
    experiment_settings = experiment_settings_type{};
    web_addresses = web_addresses_type{};
    file_creation_settings = file_creation_settings_type{};
    structure_programs = structure_programs_type{};
    hkl_statistics = true;
    writer_settings = writer_settings_type{};
    pattern_settings = pattern_settings_type{};
    pdp_cu = true;
    keep_valsum_out = false;
}

// Entry 0 of the catalogue is the APEX one. The call changes the current CIF texts only and raises
// no family flag.
void use_first_device_preset() { copy_device_preset(0); }

void read_settings_file() {
    if (debug.debug_level_2) write_debug_trace(2, "read_settings_file");
    TAVREX_ini.clear();
    std::string tavrex_folder = settings_folder("TAVREX");
    std::string zentrel_folder = zentrel_folder_of_environment();
    // A settings file in the current folder wins over the folders of the environment variables, so
    // a project can carry its own settings.
    if (rt::file_exists("tavrex.ini"))
        TAVREX_ini = "tavrex.ini";
    auto& paths = settings_paths;
    paths = settings_paths_type{};
    // The style sheets come from the TAVREX folder even when the settings file is the one in the
    // current folder.
    if (!tavrex_folder.empty()) {
        paths.TAVREX_css = tavrex_folder + "/tavrex.css";
        paths.TAVREX_report_css = tavrex_folder + "/tavrex_report.css";
    }
    if (TAVREX_ini.empty() && !tavrex_folder.empty()) {
        // A folder still in quotes keeps them around the whole file name.
        const char q = tavrex_folder.front();
        // Quotes can outlast settings_folder when a separator follows them: for "/opt/tavrex"/ the
        // last character is the separator, so the pair is not seen, and removing the separator
        // leaves the quoted folder. in_folder then puts the file name inside the closing quote.
        const bool quoted = tavrex_folder.size() >= 2 && (q == '"' || q == '\'') && tavrex_folder.back() == q;
        auto in_folder = [&](const char* name) {
            return quoted ? tavrex_folder.substr(0, tavrex_folder.size() - 1) + "/" + name + q
                          : tavrex_folder + "/" + name;
        };
        TAVREX_ini = in_folder("tavrex.ini");
        paths.TAVREX_css = in_folder("tavrex.css");
        paths.TAVREX_report_css = in_folder("tavrex_report.css");
    } else if (TAVREX_ini.empty() && !zentrel_folder.empty()) {
        TAVREX_ini = zentrel_folder + "/tavrex.ini";
    }
    // The plotting program's paths are set whenever its folder is known, whichever place the
    // settings file came from.
    if (!zentrel_folder.empty()) {
        paths.Zentrel_path = zentrel_folder;
        // Programs here carry no ".exe": "zentrel.exe" would name no program, and the plots of
        // every keyword would fail to open.
        paths.Zentrel_exe = zentrel_folder + "/zentrel";
    }
    if (TAVREX_ini.empty()) {
        // No settings file anywhere: the start values stand.
        write_debug_line("", "");
        debug_text("No environment variable defined for TAVREX.");
        write_debug_line("", "");
        return;
    }
    // Only a note for the debug file; reading goes on. With the settings in the current folder
    // nothing is said, since ZENTREL was not needed to find them.
    if (TAVREX_ini != "tavrex.ini" && paths.Zentrel_exe.empty()) {
        write_debug_line("", "");
        debug_text("Zentrel not installed or wrong Zentrel environment variable.");
        write_debug_line("", "");
    }
    write_debug_line("", "");
    write_debug_line("TAVREX_ini", TAVREX_ini);
    write_debug_line("TAVREX_css", paths.TAVREX_css);
    write_debug_line("TAVREX_report_css", paths.TAVREX_report_css);
    write_debug_line("", "");
    write_debug_line("Zentrel_path", paths.Zentrel_path);
    write_debug_line("Zentrel_exe", paths.Zentrel_exe);
    write_debug_line("", "");
    // The quotes are taken off only here, after the name was listed as built, because a file
    // cannot be looked up under a name in quotes.
    if (TAVREX_ini.size() >= 2 && TAVREX_ini.front() == '"' && TAVREX_ini.back() == '"')
        TAVREX_ini = TAVREX_ini.substr(1, TAVREX_ini.size() - 2);
    if (!rt::file_exists(TAVREX_ini)) {
        const std::string message = "!! " + TAVREX_ini + " does not exist. Default values will be used.";
        // At start-up the log is not open yet: the message then goes to the screen alone.
        for (const std::string& l : {std::string(), message, std::string()}) {
            if (rt::is_open(log_unit))
                write_screen_and_log(l);
            else
                rt::write_record(rt::screen_unit, "  " + (l.empty() ? std::string(" ") : l));
        }
        // The device and experimenter texts are set before the listing below, which would
        // otherwise show what was there before.
        reset_device_settings();
        write_debug_line("", "");
        debug_text(message);
        write_debug_line("", "");
        write_default_settings_to_debug_file();
        // An empty name means that no settings file is in use: write_settings then says so instead
        // of listing values. The same is done when the file exists but cannot be opened.
        TAVREX_ini.clear();
        return;
    }
    if (!rt::open_read(settings_unit, TAVREX_ini).ok()) {
        TAVREX_ini.clear();
        return;
    }
    // The whole file is held in memory because every kind of section is looked for in its own
    // pass, so the sections may stand in any order in the file.
    std::vector<std::string> lines;
    for (std::string record; rt::read_record(settings_unit, record).ok();) {
        // Only the first 256 characters of a line count. Trimming afterwards turns a line of
        // blanks into an empty one, which is what the scanners take as the end of a section.
        if (record.size() > 256) record.resize(256);
        lines.push_back(trim_right(record));
    }
    for (const auto& line : lines) take_outside_program(line);
    echo::outside_programs();

    // Each section kind is its own pass over the whole file, in this order.
    auto exact = [](const char* head) {
        // Despite its name this compares only the beginning, so text after the closing bracket
        // does no harm. Blanks before the header are allowed, but the upper case of the header has
        // to be kept.
        return [head](const std::string&, const std::string& header) { return begins(header, head); };
    };
    auto raw = [](const char* head) {
        // Compares the line as it stands in the file, so these headers have to begin in the first
        // column.
        return [head](const std::string& line, const std::string&) { return begins(line, head); };
    };
    scan_web_addresses(lines);
    scan_sections(lines, [](const std::string&, const std::string& h) {
        return begins(h, "[AUTHOR") || begins(h, "[USER]") || begins(h, "[EXPERIMENTER]");
    }, false, take_experimenter);
    apply_experimenter();
    echo::experimenter();
    scan_sections(lines, [](const std::string&, const std::string& h) { return begins(odx::Upper_Case(h), "[DEVICE"); },
                  false, take_device);
    // Has to follow the pass, since the family and the anode depend on the finished radiation,
    // wavelength and diffractometer texts, whatever the order of their lines. It also has to come
    // before the [PROGRAMS] pass, whose citations it would otherwise replace by "?".
    apply_device();
    echo::device();
    scan_sections(lines, exact("[PARAMETERS]"), false, take_parameter);
    echo::parameters();
    scan_sections(lines, raw("[ARRAYS DIMENSIONS]"), false, take_array_dimension);
    echo::array_dimensions();
    scan_sections(lines, raw("[CREATE INS]"), false, take_create_INS);
    echo::create_INS();
    scan_sections(lines, exact("[COMMAND LINE ARGUMENTS]"), false, take_command_line_file);
    echo::command_line_files();
    scan_sections(lines, exact("[OPTIONS]"), false, take_option);
    echo::options();
    // As this pass is later than [OPTIONS], a torsion limit or logo given in both sections is
    // taken from [ARCHIVE_AND_REPORT], whichever stands first in the file.
    scan_sections(lines, exact("[ARCHIVE_AND_REPORT]"), false, take_archive);
    echo::archive_and_report();
    // The head is left without its closing bracket, because the header written by
    // write_settings_body goes on with "(Pseudo-Voigt function)]".
    scan_sections(lines, exact("[PATTERN SIMULATION"), false, take_pattern_key);
    echo::pattern_simulation();
    scan_sections(lines, exact("[USER TRANSFORMATION MATRICES]"), true, take_user_matrix,
                  [] { user_matrix_count() = 0; });
    echo::user_matrices();
    // Cleared here as well as at the header: a file without the section then leaves no shortcuts
    // from an earlier read, and when the section appears twice the last one counts.
    user_shortcut_table.count = 0;
    scan_sections(lines, exact("[USER SHORTCUTS]"), true, take_shortcut, [] { user_shortcut_table.count = 0; });
    echo::user_shortcuts();
    scan_sections(lines, [](const std::string&, const std::string& h) {
        return begins(h, "[STRUCTURE PROGRAMS]") || begins(h, "[PROGRAMS]");
    }, false, take_structure_program);
    // Copies the finished names and references to the report, so it has to wait until the pass is
    // over.
    apply_structure_programs();
    echo::structure_programs_pass();
    rt::close(settings_unit);
    // The commands were filled by the first pass over the lines. Each one that is not blank is now
    // checked, so that the rest of the program can ask the flag instead of looking for the program
    // again.
    auto& a = external_applications;
    // A blank command leaves its flag as it was.
    for (auto [command, exists] : {std::pair{&a.BROWSER, &a.BROWSER_exists}, std::pair{&a.EDITOR, &a.EDITOR_exists},
                                   std::pair{&a.WORD, &a.WORD_exists}, std::pair{&a.PDFLATEX, &a.PDFLATEX_exists}})
        if (!trim_right(*command).empty()) *exists = setting_program_exists(*command);
}

namespace {

// A flag line as written with "= 1"; "= 0" in its place when the setting is false.
std::string flag_line(std::string text, bool on) {
    // Only the first "= 1" is changed, so a digit in the comment is left alone: "create_ACE
    // = 1    ! ..." becomes "create_ACE       = 0    ! ...". A text without "= 1" comes back
    // unchanged, so a new line has to be written with exactly one blank there.
    if (!on) {
        auto p = text.find("= 1");
        if (p != std::string::npos) text[p + 2] = '0';
    }
    return text;
}

std::string fixed(const char* fmt, float x) { return rt::format(fmt, x); }


// Writes the settings section by section to the file or the screen; only the line function knows
// which. Headers and keys written here are what the take_ functions look for, so a change of
// spelling has to be made on both sides.
void write_settings_body(bool to_file) {
    auto line = [to_file](const std::string& text) { write_settings_line(to_file, text); };
    // The blank line before a header is needed by the reader: it ends the previous body. A header
    // placed directly after the last entry would itself end that body and would not be seen as a
    // header.
    auto section = [&](const char* header) {
        line("");
        line(header);
    };
    const auto& a = external_applications;
    section("[EXTERNAL APPLICATIONS]");
    line("browser     = " + trim_right(a.BROWSER));
    line("editor      = " + trim_right(a.EDITOR));
    line("pdflatex    = " + trim_right(a.PDFLATEX));

    section("[WEB ADDRESS]");
    for (int i = 0; i < web_addresses.web_count; ++i)
        line(field(web_addresses.WEB_name[i], 10) + " = " + trim_right(web_addresses.WEB_address[i]));

    const auto& d = device_state;
    section("[DEVICE]");
    line("diffractometer = " + trim_right(d.DEVICE_diffractometer));
    line("lab            = " + trim_right(d.DEVICE_lab));
    line("radiation      = " + trim_right(d.DEVICE_radiation));
    line("wave_A         = " + trim_right(d.DEVICE_wave));
    line("temperature    = " + trim_right(d.DEVICE_temperature));

    const auto& u = experimenter_state;
    section("[USER]");
    line("name           = " + trim_right(u.USER_name));
    line("first_name     = " + trim_right(u.USER_first_name));
    line("address        = " + trim_right(u.USER_address));
    line("mail           = " + trim_right(u.USER_email));
    line("web            = " + trim_right(u.USER_web));
    line("team           = " + trim_right(u.USER_team));

    section("[ARRAYS DIMENSIONS]");
    line("hkl_reflections = " + rt::format("(I8)", HKL_arrays.Max_ref));

    section("[PARAMETERS]");
    line("I_sig          = " + fixed("(F5.2)", hkl_tools.I_sig_criterion) + "     ! used in the SEARCH_GROUP procedure");
    line("threshold      = " + fixed("(F5.2)", hkl_tools.spgr_threshold) +
         "     ! used in the SEARCH_GROUP procedure");
    line("d_max_A        = " + fixed("(F5.2)", connectivity_d_max) +
         "     ! used with the CONN keyword (connectivity calculation)");

    const auto& w = writer_settings;
    section("[CREATE INS]");
    line(flag_line("get_sample_ID     = 1          ! 0: sample_ID =job / 1: get sample ID from folder name",
                   w.get_sample_id));
    line("temperature       = " + fixed("(F8.2)", w.temperature));
    line("u_threshold       = " + fixed("(F4.1)", w.u_threshold));

    // These are the copies kept for the settings, not the working switches. A file type switched
    // on for this run in another way is thus not written as a lasting setting.
    const auto& f = file_creation_settings;
    section("[COMMAND LINE ARGUMENT]");
    line(flag_line("create_ACE       = 1    ! .ACE file for Carine", f.create_ACE));
    line(flag_line("create_CEL       = 1    ! .CEL file for PowderCELL", f.create_CEL));
    line(flag_line("create_CFL       = 1    ! .CFL file for TAVREX", f.create_CFL));
    line(flag_line("create_KVS       = 1    ! .KVS file for Kaleidon", f.create_KVS));
    line(flag_line("create_INS       = 1    ! .INS file for SHELXL", f.create_INS));
    line(flag_line("create_CIF_PYMOL = 1    ! .CIF file for Pymol", f.create_CIF_PYMOL));
    line(flag_line("create_PCR       = 1    ! .PCR file for KORVANE", f.create_PCR));
    line(flag_line("create_PAT_PRF   = 1    ! .PRF file for Korvane ", f.create_PAT_PRF));

    const auto& p = structure_programs;
    section("[PROGRAMS]");
    line("structure_solution_name         = " + trim_right(p.structure_solution_name));
    line("structure_solution_reference    = " + trim_right(p.structure_solution_reference));
    line("structure_solution_cif_ref      = " + trim_right(p.structure_solution_cif_ref));
    line("structure_refinement_name       = " + trim_right(p.structure_refinement_name));
    line("structure_refinement_reference  = " + trim_right(p.structure_refinement_reference));
    line("structure_refinement_cif_ref    = " + trim_right(p.structure_refinement_cif_ref));
    line("absorption_correction_name      = " + trim_right(p.absorption_correction_name));
    line("absorption_correction_reference = " + trim_right(p.absorption_correction_reference));
    line("absorption_correction_cif_ref   = " + trim_right(p.absorption_correction_cif_ref));

    const auto& t = hkl_tools;
    section("[OPTIONS]");
    line("LOCK_wave_value            = " + fixed("(F5.2)", LOCK_wave_value) + "       ! lock wavelength to anticathode value");
    line(flag_line("update_parameters          = 1           ! update parameters after transformation",
                   structure_requests.update_parameters));
    line(flag_line("skip_start_menu            = 1           ! Skip TAVREX start menu", skip_start_menu));
    line("ref_overlap_criteria       = " + fixed("(F5.2)", t.ref_overlap_criteria) +
         "       ! criteria on hkl index for overlapped reflections");
    line("search_mono_criteria       = " + fixed("(F5.2)", t.mono_delta_max) +
         "       ! max. diff. between monoclinic angle and 90. ");
    // The wording of the comment changes with the value, so two full lines are needed; flag_line
    // would change the digit alone. The valsum.out and pdp_cu lines below are written out twice
    // for the same reason.
    line(t.spgr_mono_axis_setting
             ? "search_SG_only_mono        = 1           ! output only monoclinic space groups compatible with "
               "unit cell metrics "
             : "search_SG_only_mono        = 0           ! output not only monoclinic space groups compatible with "
               "unit cell metrics ");
    line(flag_line("hkl_statistics             = 1           ! Output statistics on hkl reflections", hkl_statistics));
    // The format in its whole 32-character field: this line's layout names the field, not its
    // trimmed text, so the comment stands in the same column whatever the format.
    line("hkl_format                 = " + field(hkl_file_state.HKL_format, 32) + "   ! format for .hkl file (h,k,l,F2,sig)");
    line(std::string("Cartesian frame type       = ") + cell_state.cartesian_frame + "   ! A: x//A ; C:x//c");
    // The expert_mode line has to come before valsum.out, because take_option accepts valsum.out
    // only once expert mode is on.
    if (expert_mode) {
        line("expert_mode                = 1           ! Expert mode activated");
        line(keep_valsum_out ? "valsum.out               = 1           ! keep valsum.out"
                             : "valsum.out               = 0           ! remove valsum.out");
    } else {
        line("expert_mode                = 0           ! Expert mode OFF");
    }
    if (debug.debug_level_2)
        line("debug_mode level 2         = 1           ! Debug mode (level 2) activated");
    else if (debug.debug_level_3)
        line("debug_mode level 3         = 1           ! Debug mode (level 3) activated");
    line(pdp_cu ? "pdp_cu                     = 1           ! Ka Cu for powder diffraction pattern simulation"
                : "pdp_cu                     = 0           ! Current wavelength for powder diffraction pattern simulation");
    line(std::string("pdp_beam                   = ") + (trim_right(pattern_settings.pdp_beam) == "neutrons" ? "N" : "X") +
         "           ! Simulation of powder diffraction pattern : N for neutrons / X for X-rays");
    line("pdp_wave                   = " + fixed("(F10.5)", pattern_settings.pdp_wave) +
         "  ! Wavelength used for powder diffraction pattern simulation");

    const auto& ar = archive_settings;
    const auto& r = report_options;
    section("[ARCHIVE_AND_REPORT]");
    line(flag_line("CIF_format80               = 1           ! formatted line, when creating a CIF file if more than 80 "
                   "characters",
                   ar.CIF_format80));
    line("CIF_torsion_limit          = " + fixed("(F6.2)", r.CIF_torsion_limit) + "      ! exclude torsion angle if greater");
    line(flag_line("CIF_author                 = 1           ! include author name and address in CIF file", ar.CIF_author));
    line(flag_line("include_RES_file           = 1           ! include .RES file in the archive_tavrex.cif file",
                   ar.Include_RES_file));
    line(flag_line("include_HKL_file           = 1           ! include .HKL file in the archive_tavrex.cif file",
                   ar.Include_HKL_file));
    line(flag_line("include_experimenter       = 1           ! include experimenter name in the archive_tavrex.cif file",
                   ar.include_experimenter));
    line(flag_line("report_header              = 1           ! Write header in structural report", r.report_header));
    line("report_logo_1              = " + trim_right(r.report_logo_1) + " !");
    line("report_logo_2              = " + trim_right(r.report_logo_2) + " !");

    section("[PATTERN SIMULATION (Pseudo-Voigt function)]");
    for (char beam : {'X', 'N'}) {
        const pattern_set& q = beam == 'X' ? x_pattern : n_pattern;
        const std::pair<const char*, float> values[] = {
            {"U            = ", q.U},    {"V            = ", q.V},    {"W            = ", q.W},
            {"eta0         = ", q.eta0}, {"eta1         = ", q.eta1}, {"step         = ", q.step},
            {"xmin         = ", q.xmin}, {"xmax         = ", q.xmax}, {"background   = ", q.background},
            {"scale        = ", q.scale}};
        for (const auto& [key, value] : values)
            line(std::string(1, beam) + "_profile_" + key + fixed("(F10.5)", value));
    }

    // Without user matrices the header is left out too, so the saved file has no empty section.
    // The shortcuts below are treated in the same way.
    if (transformation_state.nb_user_mat > 0) {
        section("[USER TRANSFORMATION MATRICES]");
        for (int i = 0; i < transformation_state.nb_user_mat; ++i) {
            const auto& m = transf_matrix_table[34 + i];
            // The reader takes the character after "MAT_" as the matrix number, so it has to
            // follow directly; the 18 blanks only line up the "=".
            std::string text = "MAT_" + std::to_string(i + 1) + std::string(18, ' ') + "=";
            // Each number set off by a blank: in three bare columns a 0 next to a -1 gives
            // "0.-1.", which the settings reader takes as one word, so the saved matrix would
            // come back wrong at the next start.
            for (int row = 0; row < 3; ++row)
                text += "  " + rt::format("(3(1X,F3.0))", m.matrix[row][0], m.matrix[row][1], m.matrix[row][2]);
            // The "!" is more than a comment mark here: take_user_matrix ends the numbers at it
            // and takes what follows as the description.
            line(text + "   !  " + trim_right(m.text));
        }
    }
    if (user_shortcut_table.count > 0) {
        // The remark after the header does not disturb the reader, which cuts the line at "!"
        // before it compares the header.
        section("[USER SHORTCUTS]       ! Only in expert mode");
        for (int i = 0; i < user_shortcut_table.count; ++i)
            line(field(user_shortcut_table.name[i], 20) + "   = " + field(user_shortcut_table.replacement[i], 32));
    }
}

}  // namespace

void write_settings(std::string_view target) {
    // Only the exact lower-case name, trailing blanks aside, means saving to the current folder.
    // Any other target gives the listing on the screen and in the log.
    bool to_file = trim_right(target) == "tavrex.ini";
    if (to_file) {
        // Written aside and renamed over the old file at its close: rewritten in place, a
        // write that fails part way (a full disc) would leave a cut settings file, the
        // settings after the cut lost.
        // A file that cannot be opened is reported: the lines would go nowhere and the
        // saved message below would report a save that did not happen.
        if (!rt::open_write(settings_unit, "tavrex.ini", rt::Replace::at_close).ok()) {
            write_screen_and_log("");
            write_screen_and_log(" ! Unable to write the tavrex.ini file in the current folder.");
            write_screen_and_log("");
            return;
        }
        // The title lines hold no "=" and do not begin with "[", so on reading they are neither
        // entries nor headers. The empty text at the end sets them off from the first section.
        for (const char* l : {"***********************************************",
                              "*                                             *",
                              "*      T A V R E X   s e t t i n g s      *",
                              "*                                             *",
                              "***********************************************", ""})
            rt::write_record(settings_unit, l);
    } else if (TAVREX_ini.empty()) {
        write_screen_and_log("");
        write_screen_and_log("  No TAVREX.ini setting file has been defined.");
        write_screen_and_log("");
        return;
    }
    write_settings_body(to_file);
    if (to_file) {
        // The new file takes the place of the old one at this close, so the message about the save
        // has to come after it.
        rt::close(settings_unit);
        write_screen_and_log("");
        write_screen_and_log(" > TAVREX settings has been saved in tavrex.ini file in the current folder.");
        write_screen_and_log("");
    }
}

// The first entry with the name wins, and an unknown name gives an empty text, which the caller
// has to test for. The stored names are in upper case with at most 16 characters, so a name in
// lower case or a longer one finds nothing.
std::string web_address_of(const std::string& name) {
    const std::string wanted = trim_right(name);
    for (int i = 0; i < web_addresses.web_count; ++i)
        if (trim_right(web_addresses.WEB_name[i]) == wanted) return trim_right(web_addresses.WEB_address[i]);
    return {};
}

}  // namespace tavrex
