#include "tavrex/tavrex_structure_keywords.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <utility>

#include "reflections/reflection_records.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/string_utilities.h"
#include "tavrex/atomic_geometry/tavrex_adp.h"
#include "tavrex/atomic_geometry/tavrex_atom_listing.h"
#include "tavrex/atomic_geometry/tavrex_cell_tools.h"
#include "tavrex/cif_archive/tavrex_cif_keywords.h"
#include "tavrex/cif_archive/tavrex_cif_reader.h"
#include "tavrex/cif_archive/tavrex_cif_tools.h"
#include "tavrex/core/tavrex_settings_state.h"
#include "tavrex/cif_output/tavrex_cif_writer.h"
#include "tavrex/atomic_geometry/tavrex_atomic_data.h"
#include "tavrex/atomic_geometry/tavrex_distances.h"
#include "tavrex/atomic_geometry/tavrex_geometry.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_fractions.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/powder/tavrex_powder.h"
#include "tavrex/cif_output/tavrex_p4p.h"
#include "tavrex/structure/tavrex_readers.h"
#include "tavrex/structure/tavrex_shelx.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/core/tavrex_writers_state.h"
#include "tavrex/structure/tavrex_symmetry.h"
#include "tavrex/structure/tavrex_transformations.h"
#include "tavrex/core/tavrex_utilities.h"

#include "tavrex/reflections/tavrex_hkl_tools.h"
#include "tavrex/cif_archive/tavrex_writers_keywords.h"

namespace tavrex {

void reset_structure_state() {
    cell_state = cell_state_type{};
    space_group_state = space_group_state_type{};
    atom_list_state = atom_list_state_type{};
    // anode_selected goes back to false with the anodes' selected flags: kept true while no
    // anode is flagged, the absorption would list no X-ray mu at all (neither an anode's nor
    // the molybdenum values it falls back on).
    beam_state = beam_state_type{};
    LOCK_wave_value = 0.02f;
    // The settings file, read after this reset, brings back the user matrices and pattern settings.
    transformation_state = transformation_state_type{};
    x_pattern = pattern_set{0.0055f, -0.0015f, 0.0036f, 0.3f, 0.0f, 0.01f, 0.0f, 120.0f, 50.0f, 0.01f};
    n_pattern = pattern_set{0.0146f, -0.0375f, 0.0475f, 0.01f, 0.0f, 0.025f, 0.0f, 140.0f, 50.0f, 100.0f};
    structure_requests = structure_requests_type{};
    powder_requests = powder_requests_type{};
    therm_inputs = therm_inputs_type{};
    sfac_hkl_list.clear();
    keyword_SFAC_HKL = false;
    operator_output = operator_output_type{};
    // The modulation vector and the supercell multipliers stay; only the flags that guard
    // them go back.
    supercell_request.keyword_SUPERCELL = false;
    supercell_request.PCR = false;
    star_k_request.keyword_QVEC = star_k_request.keyword_STAR_K = star_k_request.own_rules = false;
    shelx_state = shelx_state_type{};
    experiment_state = experiment_state_type{};
    euler_kappa_angles = {0.0f, 0.0f, 0.0f};
    x_space_requests = x_space_requests_type{};
    mag_ion_tables_ready = false;
    mendel_symbols = mendel_symbols_type{};
    label_requests = label_requests_type{};
    d_min = 0.5f, d_max = 3.0f;
    new_atom_request = new_atom_request_type{};
    vector_angle_requests = vector_angle_requests_type{};
    two_theta_shift = two_theta_shift_type{};
    gen_sat_requested = false;
    init_transf_matrices();
}

namespace {

bool is_one_of(const std::string& word, std::initializer_list<const char*> forms) {
    return std::any_of(forms.begin(), forms.end(), [&](const char* f) { return word == f; });
}

void empty_line() { write_screen_and_log(""); }


bool read_real(std::string_view word, float& value) { return read_whole_real(word, value); }

// The items of a text read in free format: a blank run or a comma (with blanks around it)
// ends an item, an item in apostrophes or double quotes may hold blanks. A slash is kept in
// its item: ending the read there would leave CELL data/job.cif with the word "data", no
// file name, and the cell of the file would be lost (a read error instead).
std::vector<std::string> free_format_items(const std::string& text) {
    std::vector<std::string> items;
    std::size_t i = 0, n = text.size();
    auto skip_blanks = [&] {
        while (i < n && text[i] == ' ') ++i;
    };
    skip_blanks();
    while (i < n) {
        std::string item;
        if (text[i] == '\'' || text[i] == '"') {
            const char quote = text[i];
            auto close = text.find(quote, i + 1);
            item = text.substr(i + 1, (close == std::string::npos ? n : close) - i - 1);
            i = close == std::string::npos ? n : close + 1;
        }
        while (i < n && text[i] != ' ' && text[i] != ',') item += text[i++];
        items.push_back(item);
        skip_blanks();
        if (i < n && text[i] == ',') {
            ++i;
            skip_blanks();
        }
    }
    return items;
}

// Words of a text split at blanks (at most 20).
std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> words;
    std::string w;
    for (char c : text + " ") {
        if (c == ' ') {
            if (!w.empty() && words.size() < 20) words.push_back(w.substr(0, 64));
            w.clear();
        } else {
            w += c;
        }
    }
    return words;
}

}  // namespace

void write_wave_features() {
    if (debug.debug_level_2) write_debug_trace(2, "write_wave_features");
    if (!screen_output || !details_on_screen) return;
    const auto& b = beam_state;
    float L = b.wavelength;
    empty_line();
    write_screen_and_log("  > WAVELENGTH (A):" + rt::format("(F10.5)", L));
    auto line = [](const char* label, float v, const char* unit) {
        write_screen_and_log(rt::format("(10X,A44,F10.5,A)", label, v, unit));
    };
    float k = 2.0f * 3.14159265f / L, vel = 3.956f / L, e = (9.045f / L) * (9.045f / L),
          temp = (30.81f / L) * (30.81f / L), ex = 12.398f / L;
    if (!b.keyword_BEAM) {
        line(". wave vector         [2pi/lambda]        : ", k, " A-1");
        line(". neutron velocity    [3.956/lambda]      : ", vel, " Km/s");
        line(". neutron energy      [(9.045/lambda)**2] : ", e, " meV");
        line(". neutron temperature [(30.81/lambda)**2] : ", temp, " K");
        line(". X-rays energy       [12.398/lambda]     : ", ex, " KeV");
    } else if (b.neutrons) {
        line(". neutron velocity    [3.956/lambda]      : ", vel, " Km/s");
        line(". neutron energy      [(9.045/lambda)**2] : ", e, " meV");
        line(". neutron temperature [(30.81/lambda)**2] : ", temp, " K");
        line(". neutron wave vector [2pi/lambda]        : ", k, " A-1");
    } else {
        line(". X-rays energy      [12.398/lambda]      : ", ex, " KeV");
        line(". X-rays wave vector [2pi/lambda]         : ", k, " A-1");
    }
    empty_line();
}

namespace {

// ---------------------------------------------------------------- CFL keywords

bool cell_metrics_requested = false;
bool write_cell_requested = false;
bool keyword_P4P = false;
std::string p4p_file_name;

struct cfl_line {
    std::string keyword;
    std::string argument_line;
    std::vector<std::string> args;
};

// A reflection list read while the cell or the wavelength was not yet known gets its
// d, sin(theta)/lambda and theta once a cell or a wavelength is given.
void theta_of_list_read() {
    if (HKL_arrays.HKL_already_read && !HKL_arrays.theta_computed) calcul_theta();
}

bool identify_cell(const cfl_line& in) {
    auto& c = cell_state;
    const auto& a = in.args;
    int n = static_cast<int>(a.size());
    c.cell_file_kind.fill(false);
    CIF_UB_matrix_read = false;
    c.cell_esd_in_brackets = false;
    if (n > 0 && a[0].find('.') != std::string::npos) {
        std::string ext = a[0].substr(a[0].find('.'));
        std::string name = typed_file_name(a[0]);
        // The kind of the cell file, and its name.
        const struct {
            const char* extension;
            const char* other;
            cell_file_index kind;
        } kinds[] = {{".P4P", nullptr, cell_file_P4P}, {".M50", nullptr, cell_file_M50}, {".CIF", ".CIF_OD", cell_file_CIF},
                     {".INS", ".RES", cell_file_INS},  {".X", nullptr, cell_file_X},     {".RMAT", nullptr, cell_file_RMAT},
                     {".RED", nullptr, cell_file_RED}};
        for (const auto& k : kinds)
            if (ext == k.extension || (k.other && ext == k.other)) {
                c.cell_file_kind[k.kind] = c.cell_file_kind[cell_file_taken] = true;
                c.cell_file_name[k.kind] = name;
            }
        if (ext == ".INS" || ext == ".RES") {
            if (!rt::file_exists(name)) {
                write_spaced_message(" >>> " + name + " does not exist !");
                note_input_error(name);
                return true;
            }
            read_INS_input_file(name, "CELL");
            if (details_on_screen) {
                empty_line();
                write_screen_and_log("  > CELL PARAMETERS: " + rt::format("(6F12.5)", c.cell_parameters));
                write_screen_and_log(std::string(21, ' ') + rt::format("(6F12.5)", c.cell_esd));
            }
            theta_of_list_read();
            return true;
        }
        if (ext == ".M50" || ext == ".X" || ext == ".RMAT" || ext == ".RED") {
            c.cell_file_read_ok = read_cell_file(name, ext);
            const bool read = c.cell_file_read_ok;
            if (!read) {
                const char* what = ext == ".M50"   ? "   >>> Problem reading M50 file <<<"
                                   : ext == ".X"   ? "   >>> Problem reading DENZO .x file"
                                   : ext == ".RED" ? "   >>> Problem reading SUMBREL .red file"
                                                   : "   >>> Problem reading DIRAX .rmat file";
                write_spaced_message(what);
                if (ext == ".M50") return true;
            }
            if (details_on_screen) {
                empty_line();
                write_screen_and_log("  > CELL PARAMETERS: " + rt::format("(6F12.5)", c.cell_parameters));
                write_screen_and_log(std::string(21, ' ') + rt::format("(6F12.5)", c.cell_esd));
            }
            // A file without a cell record does not make a cell known.
            if (read) {
                c.keyword_CELL = true;
                create_cell_type();
            }
            theta_of_list_read();
            return true;
        }
        if (ext == ".P4P") {
            c.cell_file_read_ok = READ_P4P_FILE(name);
            if (!rt::file_exists(name)) note_input_error(name);  // a cell file that is not there fails the run
            if (!c.cell_file_read_ok) {
                write_spaced_message("   >>> Problem reading P4P file <<<");
                return true;
            }
            if (details_on_screen) {
                empty_line();
                write_screen_and_log("  > CELL PARAMETERS: " + rt::format("(6F12.5)", c.cell_parameters));
                write_screen_and_log(std::string(21, ' ') + rt::format("(6F12.5)", c.cell_esd));
            }
            c.keyword_CELL = true;
            c.cell_volume = 0.0f;
            create_cell_type();
            theta_of_list_read();
            return true;
        }
        if (ext == ".CIF" || ext == ".CIF_OD") {
            if (!rt::file_exists(name)) {
                write_spaced_message(" >>> " + name + " does not exist !");
                note_input_error(name);
                return true;
            }
            READ_CIF_INPUT_FILE(name, "CELL");
            if (details_on_screen) {
                empty_line();
                write_screen_and_log("  > CELL PARAMETERS: " + rt::format("(6F12.5)", c.cell_parameters));
                write_screen_and_log(std::string(21, ' ') + rt::format("(6F12.5)", c.cell_esd));
            }
            theta_of_list_read();
            return true;
        }
    }
    if (n == 0 || n == 5) {
        write_argument_warning("6", "CELL");
        return true;
    }
    // Seven values are a wavelength and a cell, read from the seven whole words (no esd taken
    // there). Otherwise the first values, six at most, are the cell and may carry an esd in
    // brackets, which is dropped.
    std::vector<float> v(7, 0.0f);
    for (int i = 0; i < (n == 7 ? 7 : std::min(n, 6)); ++i) {
        std::string w = a[i];
        auto open = w.find('('), close = w.find(')');
        if (n != 7 && open != std::string::npos && close != std::string::npos) {
            w = w.substr(0, open);
            c.cell_esd_in_brackets = true;
        }
        if (!read_real(w, v[i])) {
            write_read_error_line("CELL");
            return true;
        }
    }
    std::array<float, 6> p{};
    switch (n) {
        case 1: p = {v[0], v[0], v[0], 90, 90, 90}; break;
        case 2: p = {v[0], v[0], v[1], 90, 90, 90}; break;
        case 3: p = {v[0], v[1], v[2], 90, 90, 90}; break;
        case 4: p = {v[0], v[1], v[2], 90, v[3], 90}; break;
        case 7:
            beam_state.wavelength = v[0];
            if (details_on_screen) {
                empty_line();
                write_screen_and_log("  > WAVELENGTH (A):" + rt::format("(F10.5)", v[0]));
            }
            if (keyword_ACTA) write_CIF_file("WAVE");
            beam_state.keyword_WAVE = true;
            p = {v[1], v[2], v[3], v[4], v[5], v[6]};
            break;
        default: p = {v[0], v[1], v[2], v[3], v[4], v[5]}; break;
    }
    cell_param() = p;
    c.cell_volume = 0.0f;
    CIF_run_state.volume_esd = 0.0f;
    if (details_on_screen) {
        empty_line();
        write_screen_and_log("  > CELL PARAMETERS: " + rt::format("(6F12.5)", c.cell_parameters));
        write_screen_and_log(std::string(21, ' ') + rt::format("(6F12.5)", c.cell_esd));
    }
    c.keyword_CELL = true;
    // The volume and reciprocal cell; a cell that does not close is not a known cell.
    volume_calculation("no_out");
    theta_of_list_read();
    return true;
}

bool identify_atom(const cfl_line& in) {
    const auto& a = in.args;
    if (a.size() < 5) {  // a[0] to a[4] of a shorter line would read past args
        write_argument_warning("5", "ATOM");
        return true;
    }
    auto& atoms = atom_list_state.atoms;
    if (static_cast<int>(atoms.size()) >= max_atoms) {
        write_spaced_message("  ! Too many atoms: the list holds " + std::to_string(max_atoms) + " atoms !");
        return true;
    }
    atoms.push_back(atom_record{});
    auto& atom = atoms.back();
    atom.label = a[0].substr(0, 16);
    atom.typ = a[1].substr(0, 4);
    atom.Biso = 0.0f;
    atom.occ = 1.0f;
    atom.occ_perc = 1.0f;
    std::vector<std::string> values(a.begin() + 2, a.end());
    for (auto& w : values) {
        auto open = w.find('('), close = w.find(')');
        if (open != std::string::npos && close != std::string::npos) w = w.substr(0, open);
    }
    int m = static_cast<int>(values.size());
    // Coordinates written as fractions: the echo then shows B and the occupancy as well.
    std::string coordinates;
    for (const auto& w : values) coordinates += w + " ";
    const bool fractions = coordinates.find('/') != std::string::npos;
    if (fractions) {
        if (!GET_ATOM_COORD(coordinates)) {
            note_input_error({});  // the message alone; an atom left half read fails the run
            return true;
        }
    } else {
        const char* axis[3] = {"x", "y", "z"};
        for (int k = 0; k < 3; ++k)
            if (!read_real(values[k], atom.coord[k])) {
                write_screen_and_log(std::string("... Wrong ") + axis[k] + " atomic coordinate ...");
                note_input_error({});  // the message alone; an atom left half read fails the run
                return true;
            }
        if (m > 3 && !read_real(values[3], atom.Biso)) {
            write_screen_and_log("... Wrong atomic Biso ...");
            note_input_error({});  // the message alone; the run goes on with B = 0 but is not a good one
        }
        if (m > 4 && !read_real(values[4], atom.occ_perc))
            write_screen_and_log("... Wrong atomic site occupancy ...");
    }
    // The typed occupancy (atom_occ) also goes to the control-file field: the SHELX, control
    // and PowderCELL files written read `occ`, and without it would lose the occupancy.
    atom.occ = atom.occ_perc;
    if (details_on_screen) {
        empty_line();
        std::string line = "  > ATOM: " + rt::format("(2A6)", trim_right(atom.label), trim_right(atom.typ)) +
                           rt::format("(3(1X,F9.6))", atom.coord);
        if (m >= 4 || fractions) line += rt::format("(1X,F9.6)", atom.Biso);
        if (m >= 5 || fractions) line += rt::format("(1X,F9.6)", atom.occ_perc);
        if (space_group_state.space_group.NumSpg != 0)
            line += "      m = " + rt::format("(I3)", GET_SITE_MULTIPLICITY(atom.coord));
        write_screen_and_log(line);
    }
    return true;
}

bool identify_wave(const cfl_line& in) {
    if (in.args.empty()) {
        write_argument_warning("0", "WAVE");
        return true;
    }
    auto& b = beam_state;
    float typed = b.wavelength;
    if (b.beam_type.rfind("x-rays", 0) == 0) {
        set_Xray_anode(in.args[0]);
        if (!b.anode_selected && !read_real(in.args[0], b.wavelength)) {
            write_read_error_line("WAVE");
            return true;
        }
    } else if (!read_real(in.args[0], b.wavelength)) {
        write_read_error_line("WAVE");
        return true;
    }
    typed = b.wavelength;
    write_wave_features();
    b.keyword_WAVE = true;
    // The CIF line shows the wavelength as typed, before an anode line may replace it.
    if (keyword_ACTA) write_CIF_file("WAVE");
    if (!b.neutrons && !b.anode_selected) INCIDENT_BEAM();
    (void)typed;
    theta_of_list_read();
    return true;
}

bool identify_beam(const cfl_line& in) {
    if (in.args.empty()) {
        write_argument_warning("0", "BEAM");
        return true;
    }
    auto& b = beam_state;
    std::string word = odx::Upper_Case(in.args[0].substr(0, 32));
    if (word[0] == 'X') {
        b.X_rays = true;
        b.neutrons = b.electrons = false;
        b.beam_type = "x-rays";
        set_Xray_anode(word);
        b.keyword_WAVE = true;
    } else if (word.rfind("NEUT", 0) == 0 || word.rfind("ELEC", 0) == 0) {
        bool neutrons = word[0] == 'N';
        b.neutrons = neutrons;
        b.electrons = !neutrons;
        b.X_rays = false;
        b.beam_type = neutrons ? "neutrons" : "electrons";
        float v = 0.0f;
        if (in.args.size() == 2 && read_real(in.args[1], v)) {
            b.wavelength = v;
            b.keyword_WAVE = true;
        }
    }
    b.keyword_BEAM = true;
    if (details_on_screen) write_screen_and_log("    . beam type: " + trim_right(b.beam_type));
    return true;
}

bool identify_hkl(const cfl_line& in) {
    if (in.args.size() < 3) {  // args[0] to args[2] of a shorter line would read past the list
        write_argument_warning("3", "HKL");
        return true;
    }
    // Typed at the keyboard, each HKL line restarts the list. A line whose numbers do not
    // read adds no entry: it would hold the numbers read before the failure, a reflection
    // never asked for (1 0 0 from "HKL 1 X 0") that would then be calculated.
    auto& list = structure_requests.hkl_list;
    if (keyboard_mode) list.clear();
    Real3 h{};
    for (int i = 0; i < 3; ++i)
        if (!read_real(in.args[i], h[i])) {
            write_read_error_line("HKL");
            return true;
        }
    std::string line = "  > HKL: " + rt::format("(3F6.2)", h);
    const auto& g = space_group_state.space_group;
    if (g.NumSpg != 0) {
        odx::Vec3 hv{h[0], h[1], h[2]};
        if (odx::Is_Absent_Real_Reflection(hv, g)) {
            write_screen_and_log("   Warning: Requested reflection IS a SYSTEMATIC absence in the current space group !");
            return true;
        }
        line += "      mult = " + rt::format("(I3)", odx::Real_Reflection_Multiplicity(hv, g, true));
    }
    if (static_cast<int>(list.size()) < max_hkl_request) list.push_back(h);
    write_screen_and_log(line);
    return true;
}

bool identify_supercell(const cfl_line& in) {
    if (in.args.size() < 3) {  // args[0] to args[2] of a shorter line would read past the list
        write_argument_warning("3", "SUPERCELL");
        return true;
    }
    std::array<int, 3> m{};
    for (int i = 0; i < 3; ++i) {
        float v = 0.0f;
        if (!read_real(in.args[i], v) || v < 0.0f || v > 100.0f) {
            write_read_error_line("SUPERCELL");
            return true;
        }
        m[i] = std::max(1, static_cast<int>(v));
    }
    // Multipliers below 0 or above 100 are refused with the read error: a negative one gives a
    // cell of negative edges, a huge one more atoms than the memory holds.
    supercell_mult() = m;
    supercell_request.keyword_SUPERCELL = true;
    write_SUPERCELL();
    if (in.args.size() >= 4 && in.args[3] == "PCR") supercell_PCR() = true;
    return true;
}

bool identify_sfac_hkl(const cfl_line& in) {
    if (in.args.size() < 3) {  // args[0] to args[2] of a shorter line would read past the list
        write_argument_warning("3", "SFAC_HKL");
        return true;
    }
    // As for HKL: the keyboard restarts the list, a line that does not read adds no entry.
    if (keyboard_mode) sfac_hkl_list.clear();
    std::array<float, 3> h{};
    for (int i = 0; i < 3; ++i)
        if (!read_real(in.args[i], h[i])) {
            write_read_error_line("SFAC_HKL");
            return true;
        }
    // A list of its own, not entries shared with HKL: in one table each SFAC_HKL line would
    // overwrite the HKL reflection at its count (HKL 1 0 0, SFAC_HKL 2 0 0 would list the
    // d-spacing of 2 0 0 in place of 1 0 0). A 501st reflection is refused: the list holds 500.
    if (static_cast<int>(sfac_hkl_list.size()) >= max_hkl_request) {
        write_spaced_message("  ! The list of requested reflections is full (" + std::to_string(max_hkl_request) + " reflections) !");
        return true;
    }
    sfac_hkl_list.push_back(h);
    write_screen_and_log("  > Structure factor calculation for : " + rt::format("(3F6.2)", h));
    if (!cell_state.keyword_CELL)
        write_spaced_message("   CELL parameters have to be known for structure factor calculation ...");
    keyword_SFAC_HKL = true;
    return true;
}

bool identify_symm(const cfl_line& in) {
    if (in.args.empty()) {
        write_argument_warning("0", "SYMM");
        return true;
    }
    auto& s = space_group_state;
    if (s.nb_symm_op >= max_symm_ops) {
        write_spaced_message("  ! Too many symmetry operators: the list holds " + std::to_string(max_symm_ops) + " operators !");
        return true;
    }
    std::string text = adjust_left(odx::Lower_Case(in.argument_line));
    s.symm_op_string.resize(s.nb_symm_op);
    s.symm_op_rot.resize(s.nb_symm_op);
    s.symm_op_trans.resize(s.nb_symm_op);
    Op_Parts parts;
    Real33 rot{};
    Real3 trans{};
    if (text.find('x') != std::string::npos) {
        std::string t;
        for (char c : text)
            if (c != ' ') t += (c == ',' ? ' ' : c);
        auto first = t.find(' '), last = t.rfind(' ');
        parts[0] = t.substr(0, std::min<std::size_t>(first, 12));
        parts[2] = last == std::string::npos ? std::string() : t.substr(last + 1, 12);
        parts[1] = (first == std::string::npos || last <= first) ? std::string()
                                                                 : t.substr(first + 1, std::min<std::size_t>(last - first - 1, 12));
        s.symm_op_xyz = true;
        s.symm_op_mat = false;
    } else {
        std::array<float, 12> v{};
        // An operator that does not read is not counted: a zero matrix in the list would be
        // applied to the atoms by APPLY_OP and listed as an operator.
        if (!rt::read_list_from(text, v).ok()) {
            write_read_error_line("SYMM");
            return true;
        }
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) rot[i][j] = v[4 * i + j];
            trans[i] = v[4 * i + 3];
        }
        s.symm_op_xyz = false;
        s.symm_op_mat = true;
    }
    s.symm_op_string.push_back(parts);
    s.symm_op_rot.push_back(rot);
    s.symm_op_trans.push_back(trans);
    ++s.nb_symm_op;
    s.keyword_SYMM = true;
    return true;
}

}  // namespace

namespace {

cfl_line parse_cfl_line(const std::string& line) {
    cfl_line in;
    in.keyword = first_item(line, 32);
    // back() of an empty keyword is undefined: a crash
    if (!in.keyword.empty() && in.keyword.back() == '=') in.keyword.pop_back();
    in.keyword = trim_right(in.keyword);
    std::string rest = line.size() > in.keyword.size() ? line.substr(in.keyword.size()) : std::string();
    rest = adjust_left(rest);
    if (!rest.empty() && rest[0] == '=') rest = adjust_left(rest.substr(1));
    in.argument_line = rest;
    for (const char* word : {"NO_DETAILS", "NO_DET", "NO_OUT"}) {
        auto p = in.argument_line.find(word);
        if (p == std::string::npos) continue;
        std::string w = word;
        for (p = in.argument_line.find(w); p != std::string::npos; p = in.argument_line.find(w))
            in.argument_line.erase(p, w.size());
        in.argument_line = adjust_left(in.argument_line);
        details_on_screen = false;
        break;
    }
    // The argument words in free format, as many as the line has blank-separated fields; fewer
    // items than fields do not read (cfl_arguments_read). Values joined by commas with no blank
    // ("5,6,7") stay one word, which no number read takes: cut to the field count they would
    // silently lose values (a cubic cell of 5 from "CELL 5,6,7").
    const auto fields = split_words(in.argument_line);
    const auto items = free_format_items(in.argument_line);
    if (items.size() > fields.size()) {
        in.args = fields;
    } else {
        for (std::size_t i = 0; i < fields.size(); ++i)
            in.args.push_back(i < items.size() ? items[i].substr(0, 64) : cfl_keyword_input.argument[i]);
    }
    return in;
}

}  // namespace

bool cfl_arguments_read(const std::string& line) {
    std::string keyword = first_item(line, 32);
    if (!keyword.empty() && keyword.back() == '=') keyword.pop_back();
    keyword = trim_right(keyword);
    std::string rest = adjust_left(line.size() > keyword.size() ? line.substr(keyword.size()) : std::string());
    if (!rest.empty() && rest[0] == '=') rest = adjust_left(rest.substr(1));
    // As many words are read as the text has blank-separated fields: a free-format read that
    // finds fewer items (a comma standing alone) fails. A quoted word counts as one field:
    // counting the blanks inside it would refuse every quoted name with a blank (FCF_FILE
    // "a b.fcf" would never read its file).
    std::string unquoted = rest;
    for (std::size_t i = 0; i < unquoted.size(); ++i) {
        if (unquoted[i] != '\'' && unquoted[i] != '"') continue;
        const auto close = unquoted.find(unquoted[i], i + 1);
        const auto end = close == std::string::npos ? unquoted.size() : close;
        std::replace(unquoted.begin() + static_cast<std::ptrdiff_t>(i), unquoted.begin() + static_cast<std::ptrdiff_t>(end), ' ', '_');
        i = end;
    }
    if (split_words(unquoted).size() <= free_format_items(rest).size()) return true;
    write_screen_and_log("");
    write_screen_and_log(" ... Error reading " + keyword + " arguments ...");
    return false;
}

void fill_cfl_keyword_input(const std::string& line) {
    const cfl_line in = parse_cfl_line(line);
    auto& c = cfl_keyword_input;
    c.keyword = in.keyword;
    c.argument_line = in.argument_line;
    for (std::size_t i = 0; i < in.args.size() && i < c.argument.size(); ++i) c.argument[i] = in.args[i];
}

bool GET_QVEC_COORD(std::string& text) {
    if (debug.debug_level_2) write_debug_trace(2, "GET_QVEC_COORD");
    set_fraction_tables();
    Real3 q{};
    for (int i = 0; i < 3; ++i)
        if (!read_fraction_word(text, qvec_fraction_table, true, q[i])) return false;
    qvec() = q;
    return true;
}

bool identify_structure_description(const std::string& line) {
    // The details of the line were set by the caller, which took NO_DETAILS off the line.
    const cfl_line in = parse_cfl_line(line);
    const std::string& k = in.keyword;
    if (is_one_of(k, {"TITL", "TITLE"})) {
        structure_title() = in.argument_line.substr(0, std::min<std::size_t>(80, in.argument_line.size()));
        if (details_on_screen) {
            empty_line();
            write_screen_and_log("  . TITL: " + trim_right(structure_title()));
        }
    } else if (is_one_of(k, {"WAVE", "WAVELENGTH", "WL", "LAMBDA"})) {
        identify_wave(in);
    } else if (is_one_of(k, {"BEAM", "JOBTYPE", "JOBTYP"})) {
        identify_beam(in);
    } else if (is_one_of(k, {"SPGR", "SG", "SPACE_GROUP"})) {
        if (in.args.empty()) {
            write_argument_warning("0", "SPGR");
            return true;
        }
        auto& s = space_group_state;
        s.space_group_symbol = in.argument_line.substr(0, std::min<std::size_t>(20, in.argument_line.size()));
        s.keyword_SPGR = true;
        auto& r = structure_requests;
        r.SG_info = r.SG_info_all = r.SG_exti = r.SG_sub = false;
        if (details_on_screen) {
            empty_line();
            write_screen_and_log("  > SPACE GROUP : " + trim_right(s.space_group_symbol));
        }
    } else if (is_one_of(k, {"ATOM", "ATM"})) {
        identify_atom(in);
    } else if (is_one_of(k, {"QVEC", "Q_VEC", "Q_VECTOR", "KVEC", "K_VEC", "K_VECTOR", "MOD_VEC", "MODULATION_VECTOR"})) {
        if (in.args.size() < 3) {
            write_argument_warning("3", "QVEC");
            return true;
        }
        if (in.argument_line.find('/') != std::string::npos) {
            std::string text = in.argument_line;
            const Real3 before = qvec();
            if (!GET_QVEC_COORD(text)) {
                qvec() = before;
                write_read_error_line("QVEC");
                return true;
            }
        } else {
            Real3 q{};
            for (int i = 0; i < 3; ++i)
                if (!read_real(in.args[i], q[i])) {
                    write_read_error_line("QVEC");
                    return true;
                }
            qvec() = q;
        }
        star_k_request.keyword_QVEC = true;
        write_screen_and_log("  > QVEC: " + rt::format("(3F10.6)", qvec()));
    } else if (k == "STAR_K") {
        star_k_request.keyword_STAR_K = true;
        star_k_TR() = !in.args.empty() && in.args[0] == "TR";
        write_screen_and_log("  > STAR_K");
    } else if (k == "SUPERCELL") {
        identify_supercell(in);
    } else if (k == "HKL") {
        identify_hkl(in);
    } else if (is_one_of(k, {"SF_HKL", "SFAC_HKL"})) {
        identify_sfac_hkl(in);
    } else if (is_one_of(k, {"SYMM", "SYM", "SYMMETRY_OPERATOR"})) {
        identify_symm(in);
    } else if (is_one_of(k, {"CELL", "CELL_PARAMETERS"})) {
        identify_cell(in);
    } else if (is_one_of(k, {"ACTA", "CIF", "CREATE_CIF"})) {
        open_CIF_result_file();
    } else if (k == "CREATE_ACE") {
        CIF_run_state.keyword_CREATE_ACE = true;
    } else if (k == "CREATE_CEL") {
        CIF_run_state.keyword_CREATE_CEL = true;
    } else if (k == "CREATE_CFL") {
        keyword_CREATE_CFL() = true;
    } else if (k == "CREATE_KVS") {
        writer_switches.keyword_CREATE_KVS = true;
    } else if (k == "CREATE_INS") {
        keyword_CREATE_INS() = true;
    } else {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- tool keywords

namespace {

bool identify_matrix(const std::vector<std::string>& a) {
    auto& r = structure_requests;
    auto& t = transformation_state;
    current_matrix_given() = false;
    int n = static_cast<int>(a.size());
    int number = 0;
    if (n == 1) {
        const std::string& w = a[0];
        if (w[0] == 'I' || w.rfind("+I", 0) == 0) {
            number = 1;
        } else if (w.rfind("-I", 0) == 0) {
            number = 2;
        } else if (w[0] == '#') {
            if (!read_whole_integer(w.substr(1), number)) {
                write_spaced_message(" ... Incorrect way to input the matric. Please enter \"MAN MAT\" keyword for more details.");
                return true;
            }
            if (number == 0) number = -1;
        } else {
            write_argument_warning("9", "MAT");
            return true;
        }
    } else if (n == 2) {
        char f = a[0][0], s = a[1][0];
        static const struct {
            char from, to;
            int entry;
        } pairs[] = {{'P', 'A', 12}, {'A', 'P', 13}, {'P', 'B', 14}, {'B', 'P', 15}, {'P', 'C', 16},
                     {'C', 'P', 17}, {'P', 'F', 18}, {'F', 'P', 19}, {'P', 'I', 20}, {'I', 'P', 21}};
        if (f == 'P' && s == 'R')
            number = 8;
        else if (f == 'R' && s == 'P')
            number = 9;
        else if (a[0].substr(0, 5) == "R_REV" && a[1].substr(0, 5) == "R_OBV")
            number = 10;
        else if (a[0].substr(0, 5) == "R_OBV" && a[1].substr(0, 5) == "R_REV")
            number = 11;
        else
            for (const auto& p : pairs)
                if (f == p.from && s == p.to) number = p.entry;
        if (number == 0) {
            write_screen_and_log("  > Unknown matrix !! ");
            t.Mat_number = 0;
            return true;
        }
    } else if (n == 3) {
        // Each word is one row, a combination of the old axes (-C B A, A-B A+B C).
        Real33 m{};
        for (int i = 0; i < 3; ++i)
            for (char letter : {'A', 'B', 'C'})
                decode_abc_term(a[i], i + 1, letter, m, static_cast<int>(a[i].size()));
        current_matrix() = m;
        current_matrix_number() = 0;
    } else if (n < 9) {
        write_argument_warning("9", "MAT");
        return true;
    } else {
        current_matrix_number() = 0;
        Real33 m{};
        if (!read_nine_matrix_elements(odx::Upper_Case(keyword_input.argument_line), m)) {
            write_read_error_line("MAT");
            return true;
        }
        current_matrix() = m;
    }
    if (number != 0) {
        if (number < 1 || number > 39) {
            write_spaced_message(" ... Numor of matrix has to be in the 1-" + rt::format("(I2)", 39) + " range...");
            return true;
        }
        current_matrix_number() = number;
        current_matrix() = transf_matrix_table[number - 1].matrix;
    }
    current_matrix_given() = true;
    CHECK_MATRICE(transformation_state.Mat);
    for (const auto& w : a) {
        if (w.size() >= 6 && w.substr(0, 6) == "UPDATE") {
            r.update_parameters = true;
            break;
        }
        if (w.substr(0, 9) == "NO_UPDATE") {
            r.update_parameters = false;
            break;
        }
    }
    return true;
}

bool identify_site_info(const std::vector<std::string>& a) {
    auto& r = structure_requests;
    r.keyword_SITE_INFO = true;
    bool pcr = false, mag = false;
    for (const auto& w : a) {
        if (w == "PCR") pcr = true;
        if (w == "MAG" || w == "PCR_MAG") mag = true;
        if (w.rfind("ALL", 0) == 0) r.site_info_all = true;
    }
    r.site_info_atom.clear();
    if (!a.empty() && a[0].rfind("ALL", 0) != 0) {
        if (a.size() == 1 && a[0] == "PCR") {
            pcr = true, mag = false, r.site_info_all = true;
        } else if (a.size() == 1 && (a[0] == "PCR_MAG" || a[0] == "MAG")) {
            mag = true, pcr = false, r.site_info_all = true;
        } else {
            r.site_info_all = false;
            for (const auto& w : a) r.site_info_atom.push_back(w.substr(0, 6));
        }
    } else {
        r.site_info_all = true;
    }
    r.site_info_mode = pcr ? "pcr" : mag ? "pcr_mag" : "";
    return true;
}

using tool_handler = std::function<void(const std::vector<std::string>&)>;
struct tool_entry {
    std::vector<const char*> names;
    tool_handler identify;  // stores the arguments
    tool_handler run;       // the calculation
};

bool has_atoms() { return !atom_list_state.atoms.empty(); }

// The steps of a typed matrix: cell, indices and coordinates; the reflection file read
// again in the new axes; for a change of setting the new group and instruction file; the faces.
void run_matrix_steps() {
    auto& r = structure_requests;
    if (!r.keyword_MATR) return;
    write_matrice();
    if (cell_state.keyword_CELL) transf_cell_parameters();
    if (!r.hkl_list.empty()) transf_hkl();
    transf_coord();
    run_hkl_after_structure_tool("MATR");
    if (std::fabs(std::fabs(transformation_state.Mat_det) - 1.0f) < 0.001f && space_group_state.space_group.NumSpg != 0)
        find_new_group();
    run_writer_after_structure_tool("MATR");
    // Faces are known for the transformation once a faces file gave their indices: the faces
    // of a P4P file alone are texts, counted without indices, and transformed they would give
    // a new faces file of FACE 0 0 0 lines (or of the faces of an earlier file), announced as
    // made: a faces file of faces the crystal does not have.
    if (experiment_state.nb_face > 0 && !structure_requests.faces_file_name.empty()) transf_faces();
}

// The space-group listing asked for, all of it with ALL.
void identify_sg_info(const std::vector<std::string>& a) {
    auto& r = structure_requests;
    r.SG_info = true;
    r.SG_sub = r.SG_info_all = r.SG_exti = false;
    for (const auto& w : a)
        if (w.size() >= 3 && w.rfind("ALL", 0) == 0) r.SG_info_all = r.SG_exti = true;
}

// The form of the operator listing: SHELX, ONE_LINE, CONDENSED or matrices.
void identify_write_sym_op(const std::vector<std::string>& a) {
    auto& o = operator_output;
    o.keyword_WRITE_SYM_OP = true;
    o.SHELX = o.ONE_LINE = o.CONDENSED = false;
    for (const auto& w : a) {
        if (w.rfind("SHELX", 0) == 0) {
            o.SHELX = true;
            break;
        }
        if (w.rfind("ONE_LINE", 0) == 0) {
            o.ONE_LINE = true;
            break;
        }
        if (w.rfind("CONDENSED", 0) == 0) {
            o.CONDENSED = true;
            break;
        }
    }
}

void run_write_sym_op(const std::vector<std::string>&) {
    const auto& o = operator_output;
    if (o.SHELX) {
        write_SHELX_symm_card();
    } else if (o.ONE_LINE) {
        write_symm_on_one_line();
    } else if (o.keyword_WRITE_SYM_OP) {
        write_symm_op_mat();
    }
}

void run_site_info(const std::vector<std::string>&) {
    if (space_group_state.space_group.NumSpg == 0)
        write_spaced_message("  ! No input space group !");
    else if (!has_atoms())
        write_spaced_message("  ! No input atoms !");
    else
        GET_SITE_INFO(structure_requests.site_info_mode);
}

// A matrix of the setting file, by number or by "$" and its description.
void identify_user_matrix(const std::vector<std::string>& a) {
    auto& t = transformation_state;
    // The flag cleared below is the one the run step reads, and an earlier MAT may
    // have raised it; left standing when there is no user matrix, the earlier matrix would
    // be applied to the cell, reflections and atoms a second time.
    current_matrix_given() = false;
    if (t.nb_user_mat == 0) {
        write_spaced_message(" ... No matrix provided by user in the setting.ini file !");
        return;
    }
    current_matrix_number() = 0;
    t.user_matrix_name = "?";
    int n = 0;
    if (!a.empty() && a[0][0] == '$') {
        // A user matrix by the name of its description.
        std::string wanted = odx::Lower_Case(trim_right(adjust_left(typed_file_name(a[0]).substr(1))));
        for (int i = 1; i <= t.nb_user_mat && n == 0; ++i)
            if (odx::Lower_Case(trim_right(transf_matrix_table[33 + i].text)) == wanted) n = i;
        if (n == 0) {
            write_spaced_message(" ... Matrix not defined in the setting file !");
            return;
        }
        t.Mat_number = n + 34;
        t.Mat = transf_matrix_table[n + 33].matrix;
    } else if (!a.empty()) {
        std::string w = a[0][0] == '#' ? a[0].substr(1) : a[0];
        if (!read_whole_integer(w, n)) return;
        if (n != 0 && (n < 1 || n > t.nb_user_mat)) {
            write_spaced_message(" ... Numor of user matrix has to be in the 1-" + rt::format("(I2)", t.nb_user_mat) +
                    " range...");
            return;
        }
        // 0 keeps the current matrix, as no argument does.
        if (n > 0) {
            t.Mat_number = n + 34;
            t.Mat = transf_matrix_table[n + 33].matrix;
        }
    }
    current_matrix_given() = true;
    CHECK_MATRICE(transformation_state.Mat);
    write_screen_and_log("  > Matrix determinant: " + rt::format("(F8.3)", t.Mat_det));
    empty_line();
}

// Cell esds: 1, 2, 3 or 6 values.
void identify_esd_cell(const std::vector<std::string>& a) {
    if (a.empty()) {
        write_argument_warning("0", "CELL_ESD");
        return;
    }
    // The deviations are listed with the cell, also after values that could not be read.
    cell_state.keyword_CELL_ESD = cell_state.cell_esd_in_brackets = cell_state.cell_esd_given = true;
    std::string text;
    for (const auto& w : a) text += w + " ";
    int n = get_number_of_fields(text);
    std::vector<float> v;
    for (const auto& w : a) {
        float x = 0.0f;
        if (!read_real(w, x)) break;
        v.push_back(x);
    }
    auto& e = cell_state.cell_esd;
    if (static_cast<int>(v.size()) != n || (n != 1 && n != 2 && n != 3 && n != 6)) {
        write_screen_and_log("  !! Wrong input ESD cell parameters !!");
        empty_line();
        return;
    }
    if (n == 1) e = {v[0], v[0], v[0], 0, 0, 0};
    if (n == 2) e = {v[0], v[0], v[1], 0, 0, 0};
    if (n == 3) e = {v[0], v[1], v[2], 0, 0, 0};
    if (n == 6) e = {v[0], v[1], v[2], v[3], v[4], v[5]};
    // The deviation of the volume is worked out again from the new ones.
    CIF_run_state.volume_esd = 0.0f;
}

// A translation of the atoms, with a sign as fourth value.
void identify_translation(const std::vector<std::string>& a) {
    auto& r = structure_requests;
    r.keyword_TRANSLATION = false;
    if (a.size() < 3) {  // a[0] to a[2] of a shorter line would read past the list
        write_argument_warning("3", "TRANSLATION");
        return;
    }
    Real3 t{};
    for (int i = 0; i < 3; ++i)
        if (!read_real_or_fraction(a[i], t[i])) {
            write_read_error_line("TRANSLATION");
            return;
        }
    float sign = 1.0f;
    if (a.size() >= 4) {  // a[3] of a three-word line would read past the list
        float v = 0.0f;
        if (!read_real(a[3], v)) {
            write_read_error_line("TRANSLATION");
            return;
        }
        sign = v > 0.0f ? 1.0f : -1.0f;
    }
    r.atom_translation = t;
    r.atom_translation_sign = sign;
    r.keyword_TRANSLATION = true;
}

// WRITE_CELL, OUTPUT_CELL and &WC take the frame from the sixth character of a CART word;
// the expert's WC only from a word CART_A or CART_C (fifth character "_").
void identify_write_cell(const std::vector<std::string>& a, bool short_form) {
    const std::string& keyword = keyword_input.keyword;
    if (short_form && keyword[0] != '&' && !expert_mode) {
        write_spaced_message(" > Unknown " + keyword + " keyword !");
        return;
    }
    write_cell_requested = true;
    // Without arguments the Cartesian listing stays as the last WRITE_CELL left it.
    if (!a.empty()) cell_metrics_requested = false;
    for (const auto& w : a)
        if (w.rfind("CART", 0) == 0) {
            cell_metrics_requested = true;
            const bool frame_word = w.size() >= 6 && (!short_form || keyword[0] == '&' || w[4] == '_');
            if (frame_word && (w[5] == 'A' || w[5] == 'C')) set_cartesian_frame(w[5], true);
        }
}

void run_write_cell(const std::vector<std::string>&) {
    if (!cell_state.keyword_CELL) {
        write_spaced_message("  Cell parameters has to be known for WRITE_CELL keyword");
    } else if (cell_metrics_requested) {
        write_cell_metrics();
    } else {
        volume_calculation("out");
    }
}

bool is_euler_keyword() { return keyword_input.keyword.rfind("EULER", 0) == 0; }

void identify_euler(const std::vector<std::string>& a) {
    euler_kappa_angles = {0.0f, 0.0f, 0.0f};
    if (a.size() == 3)
        for (int i = 0; i < 3; ++i) {
            float v = 0.0f;
            if (read_real(a[i], v)) euler_kappa_angles[i] = v;
        }
    (is_euler_keyword() ? keyword_EULER() : keyword_KAPPA()) = true;
}

void run_euler(const std::vector<std::string>&) {
    if (is_euler_keyword() ? keyword_EULER() : keyword_KAPPA())
        convert_Euler_Kappa(is_euler_keyword() ? "EULER" : "KAPPA", euler_kappa_angles);
}

// The supercell of the generated atoms, else of the atoms read.
void run_supercell(const std::vector<std::string>&) {
    if (!supercell_request.keyword_SUPERCELL || !has_atoms()) return;
    const auto& gen = atom_list_state.generated;
    if (!gen.empty()) {
        Generate_atoms_in_SUPERCELL(gen);
        return;
    }
    std::vector<generated_atom_record> source;
    for (const auto& a : atom_list_state.atoms) source.push_back({a.label, a.coord, a.typ, a.Biso, a.occ_perc});
    Generate_atoms_in_SUPERCELL(source);
}

void run_p4p(const std::vector<std::string>&) {
    if (!keyword_P4P) return;
    read_P4P(p4p_file_name);
    // The volume and its deviation stay as the file gives them: the import CIF written next
    // prints them.
    create_cell_type();
}

void run_therm(const std::vector<std::string>&) {
    if (!therm_inputs.keyword_THERM) return;
    if (therm_inputs.therm_aniso)
        calc_therm_aniso();
    else
        calc_therm_iso();
}

// A structure file read, then its CIF for the molecular viewer when PYMOL asked for it.
void run_reader_and_viewer_CIF(const std::string& kind) {
    const auto& r = structure_requests;
    const bool requested = kind == "INS" ? shelx_state.keyword_read_INS
                           : kind == "PCR" ? r.keyword_READ_PCR
                                           : r.keyword_READ_CEL;
    run_reader(kind);
    if (!requested || !file_creation_settings.create_CIF_PYMOL_switch) return;
    const std::string name = kind == "INS" ? shelx_state.INS_file_name : kind == "PCR" ? r.PCR_file_name : r.CEL_file_name;
    write_CIF_PYMOL_file(trim_right(name), odx::Lower_Case(kind));
}

const std::vector<tool_entry>& tool_table() {
    static const std::vector<tool_entry> table = {
        {{"SPGR", "SG", "SPACE_GROUP"}, nullptr, [](const auto&) { SPACE_GROUP_INFO(); }},
        {{"SG_INFO", "SP_INFO", "SPACE_GROUP_INFO", "LIST_SPACE_GROUP_INFO"}, identify_sg_info,
         [](const auto&) { SPACE_GROUP_INFO(); }},
        {{"SG_EXTI", "SP_EXTI", "SG_EXTINCTIONS", "SPACE_GROUP_EXTI", "SPACE_GROUP_EXTINCTIONS", "LIST_EXTINCTIONS",
          "LIST_SPACE_GROUP_EXINCTIONS"},
         [](const auto&) {
             structure_requests.SG_exti = true;
             structure_requests.SG_info = false;
         },
         [](const auto&) { SPACE_GROUP_INFO(); }},
        {{"SG_SUB", "SG_SUBGROUP"},
         [](const auto&) {
             auto& r = structure_requests;
             r.SG_sub = true;
             r.SG_info = r.SG_info_all = false;
         },
         [](const auto&) { SPACE_GROUP_INFO(); }},
        {{"SG_ALL", "SP_ALL", "SG_INFO_EXTI", "SP_INFO_EXTI", "SG_EXTI_INFO", "SP_EXTI_INFO"},
         [](const auto&) {
             auto& r = structure_requests;
             r.SG_info = r.SG_info_all = r.SG_exti = r.SG_sub = true;
         },
         [](const auto&) { SPACE_GROUP_INFO(); }},
        {{"SYMM", "SYM", "SYMMETRY_OPERATOR"}, nullptr, [](const auto&) { decode_sym_op(); }},
        {{"STAR_K"}, nullptr,
         [](const auto&) {
             const auto& q = star_k_request;
             if (!q.keyword_STAR_K || !q.keyword_QVEC || space_group_state.space_group.NumSpg == 0) return;
             if (expert_mode && q.own_rules) star_K();
             star_K_ODX();
         }},
        {{"LST_SG", "LIST_SG", "LSPGR", "LIST_SPACE_GROUPS"}, [](const auto& a) { identify_space_group_list(a); },
         [](const auto&) { list_space_groups(); }},
        {{"LST_LAUE", "LIST_LAUE", "LST_LAUE_CLASS", "LIST_LAUE_CLASS"},
         [](const auto&) { space_group_selection.keyword_LST_LAUE = true; }, [](const auto&) { list_laue_class(); }},
        {{"WRITE_SYM_OP", "WRITE_SYMM_OP", "WRITE_SYM", "WRITE_SYMM", "WRITE_SYMMETRY_OPERATORS", "WRITE_SYMOP"},
         identify_write_sym_op, run_write_sym_op},
        {{"APPLY_OP", "APPLY_SYMMETRY_OPERATOR", "APPLY_SYM_OP", "APPLY_SYMOP"},
         [](const auto&) { operator_output.keyword_APPLY_OP = true; },
         [](const auto&) {
             if (has_atoms()) apply_symm();
         }},
        {{"SITE_INFO", "LIST_SITE_INFO", "GEN_EQUIV_ATOMS", "WYCKOFF"}, [](const auto& a) { identify_site_info(a); },
         run_site_info},
        {{"MAT", "MATR", "MATRIX", "TRANS", "TRANSF"}, [](const auto& a) { identify_matrix(a); },
         [](const auto&) { run_matrix_steps(); }},
        {{"USER_MAT", "USER_MATR", "USER_MATRIX"}, identify_user_matrix,
         [](const auto&) { run_matrix_steps(); }},
        {{"ESD_CELL", "CELL_ESD"}, identify_esd_cell,
         [](const auto&) {
             if (!cell_state.keyword_CELL_ESD) return;
             if (cell_state.keyword_CELL)
                 volume_calculation(details_on_screen ? "out" : "no_out");
             else
                 write_spaced_message(" ! Please first enter cell parameters !");
         }},
        {{"LST_MAT", "LST_MATR", "LST_MATRIX", "LIST_MAT", "LIST_MATR", "LIST_MATRIX", "LIST_TRANSFORMATION_MATRIX",
          "MAT_LST", "MAT_LIST", "MATR_LST", "MATR_LIST"},
         [](const auto&) { keyword_LST_MAT() = true; }, [](const auto&) { write_list_matrice(); }},
        {{"TRICLINIC", "TRICL"}, [](const auto&) { structure_requests.keyword_TRICLINIC = true; },
         [](const auto&) { transf_triclinic(); }},
        {{"MONOCLINIC", "MONOC", "MONOCL"}, [](const auto&) { structure_requests.keyword_MONOCLINIC = true; },
         [](const auto&) { transf_monoclinic(); }},
        {{"PERMUT", "PERMUTATION", "PERMUT_ABC", "PERMUTATION_ABC"},
         [](const auto&) { structure_requests.keyword_PERMUT = true; }, [](const auto&) { permutation_abc(); }},
        {{"HEXA_TWIN", "HEXA_TWINNING", "HEXAGONAL_TWIN", "HEXAGONAL_TWINNING", "TWIN_HEXA", "TWIN_HEXAGONAL",
          "TWINNING_HEXA", "TWINNING_HEXAGONAL"},
         [](const auto&) { keyword_HEXA_TWIN() = true; }, [](const auto&) { twin_hexa(); }},
        {{"TWIN_PSEUDO_HEXA"}, [](const auto&) { structure_requests.keyword_TWIN_PSEUDO_HEXA = true; },
         [](const auto&) { twin_pseudo_hexa(); }},
        {{"RHOMB_HEX", "RHOMB_HEXA", "RHOMB_TO_HEX", "RHOMB_TO_HEXA"},
         [](const auto&) { structure_requests.keyword_RHOMB_HEX = true; }, [](const auto&) { trasnf_rhomb_to_hex(); }},
        {{"HEX_RHOMB", "HEXA_RHOMB", "HEX_TO_RHOMB", "HEXA_TO_RHOMB"},
         [](const auto&) { structure_requests.keyword_HEX_RHOMB = true; }, [](const auto&) { transf_hex_to_rhomb(); }},
        {{"TRANSLATION", "TRANSLATE", "MOVE"}, identify_translation,
         [](const auto&) {
             if (structure_requests.keyword_TRANSLATION && has_atoms()) transl_coord();
         }},
        {{"INSIDE"}, [](const auto&) { structure_requests.keyword_INSIDE = true; },
         [](const auto&) {
             if (has_atoms()) inside_unit_cell();
         }},
        {{"REDUCE", "REDUCE_CELL", "REDUCED", "REDUCED_CELL"},
         [](const auto& a) {
             structure_requests.keyword_REDUCE = true;
             char c = a.empty() ? 'P' : a[0][0];
             cell_state.lattice_letter = std::string("PABCIRF").find(c) != std::string::npos ? c : 'P';
         },
         [](const auto&) {
             if (structure_requests.keyword_REDUCE) calcul_reduced_cell();
         }},
        {{"GET_TRANSF_MAT", "GET_TRANS_MAT", "GTM"},
         [](const auto& a) {
             structure_requests.keyword_GET_TRANSF_MAT = true;
             if (!a.empty() && std::string("PABCIRF").find(a[0][0]) != std::string::npos)
                 cell_state.lattice_letter = a[0][0];
         },
         [](const auto&) {
             if (structure_requests.keyword_GET_TRANSF_MAT) get_transf_mat();
         }},
        {{"NIGGLI", "NIGGLI_CELL"},
         [](const auto&) {
             structure_requests.keyword_NIGGLI = false;
             if (!cell_state.keyword_CELL)
                 write_spaced_message(" CELL paramters has to be known");
             else
                 structure_requests.keyword_NIGGLI = true;
         },
         [](const auto&) {
             if (structure_requests.keyword_NIGGLI) Niggli_cell_ODX();
         }},
        {{"WRITE_CELL", "OUTPUT_CELL", "&WC"}, [](const auto& a) { identify_write_cell(a, false); }, run_write_cell},
        {{"WC"}, [](const auto& a) { identify_write_cell(a, true); },
         [](const auto& a) {
             if (expert_mode) run_write_cell(a);
         }},
        {{"EULER", "EULER_TO_KAPPA", "KAPPA", "KAPPA_TO_EULER"}, identify_euler, run_euler},
        {{"SUPERCELL"}, nullptr, run_supercell},
        {{"READ_PCR", "READ_PCR_FILE", "PCR_FILE"},
         [](const auto& a) { identify_reader_file(a, "PCR"); }, [](const auto&) { run_reader_and_viewer_CIF("PCR"); }},
        {{"READ_INS", "READ_INS_FILE", "INS_FILE"}, [](const auto& a) { identify_reader_file(a, "INS"); },
         [](const auto&) { run_reader_and_viewer_CIF("INS"); }},
        {{"P4P", "READ_P4P"},
         [](const auto& a) {
             keyword_P4P = true;
             if (a.empty()) {
                 p4p_file_name.clear();
                 return;
             }
             std::string name = typed_file_name(a[0]);
             // Without an extension the data-collection file: .P4P, or .p4p where only that one is
             // found. Folders here tell the letter case apart: ".P4P" alone would name no file
             // beside a Job.p4p, which a case-blind folder would open.
             if (name.find('.') == std::string::npos)
                 name += !rt::file_exists(name + ".P4P") && rt::file_exists(name + ".p4p") ? ".p4p" : ".P4P";
             p4p_file_name = name_on_disk(name);
         }, run_p4p},
        {{"READ_TIDY_OUT"}, [](const auto& a) { identify_reader_file(a, "TIDY"); },
         [](const auto&) { run_reader("TIDY"); }},
        {{"READ_FACES", "FACES"}, [](const auto& a) { identify_reader_file(a, "FACES"); },
         [](const auto&) { run_reader("FACES"); }},
        {{"READ_CEL", "READ_CEL_FILE", "READ_POWDERCELL"},
         [](const auto& a) { identify_reader_file(a, "CEL"); }, [](const auto&) { run_reader_and_viewer_CIF("CEL"); }},
        {{"SF_HKL", "SFAC_HKL"}, nullptr,
         [](const auto&) {
             if (!sfac_hkl_list.empty() && cell_state.keyword_CELL && space_group_state.keyword_SPGR) calcul_SFAC_hkl();
         }},
        {{"THERM", "THERMAL", "ADP", "THERM_SHELX", "THERMAL_SHELX", "ADP_SHELX", "THERM_SHELXL", "THERMAL_SHELXL",
          "ADP_SHELXL"},
         [](const auto& a) { identify_therm(keyword_input.keyword, a); }, run_therm},
        {{"DIAG", "DIAG_MAT", "DIAG_MATR", "DIAG_MATRIX"}, [](const auto& a) { identify_diag(a); },
         [](const auto&) {
             if (!therm_inputs.keyword_DIAG) return;
             write_matrice();
             diag_matrice();
         }},
        {{"GEN_HKL", "GENERATE_HKL", "GENERATE_HKL_LIST"}, [](const auto& a) { identify_gen_hkl(a, false); },
         [](const auto&) { run_gen_hkl(false); }},
        {{"PDP", "PATTERN", "PAT", "&PDP", "&PATTERN", "&PAT", "PDP_CU", "PATTERN_CU", "&PDP_CU", "&PATTERN_CU"},
         [](const auto& a) { identify_gen_hkl(a, true); }, [](const auto&) { run_gen_hkl(true); }},
    };
    return table;
}

const tool_entry* find_tool(const std::string& keyword) {
    for (const auto& e : tool_table())
        for (const char* n : e.names)
            if (keyword == n) return &e;
    return nullptr;
}

std::vector<std::string> current_arguments(int count) {
    std::vector<std::string> a;
    for (int i = 0; i < std::min(count, 20); ++i) a.push_back(odx::Upper_Case(keyword_input.argument[i]));
    return a;
}

}  // namespace

void run_structure_file_input() {
    if (shelx_state.keyword_read_INS) run_reader_and_viewer_CIF("INS");
}

void run_write_cell_step() {
    if (write_cell_requested) volume_calculation("out");
}

bool identify_structure_tool(const std::string& keyword, int argument_count) {
    const tool_entry* e = find_tool(keyword);
    if (!e) return false;
    if (e->identify) e->identify(current_arguments(argument_count));
    return true;
}

bool run_structure_tool(const std::string& keyword) {
    const tool_entry* e = find_tool(keyword);
    if (!e) return false;
    if (e->run) e->run({});
    return true;
}

bool is_matrix_keyword(const std::string& keyword) {
    for (const char* w : {"MAT", "MATR", "MATRIX", "TRANS", "TRANSF", "USER_MAT", "USER_MATR", "USER_MATRIX"})
        if (keyword == w) return true;
    return false;
}

}  // namespace tavrex
