#include "tavrex/chemistry/tavrex_chemistry.h"
#include "tavrex/cif_archive/tavrex_cif_tools.h"
#include "tavrex/cif_archive/tavrex_writers_common.h"

#include <cmath>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "scattering/chemical_table.h"
#include "text/string_utilities.h"
#include "tavrex/cif_output/tavrex_cif_lookup.h"
#include "tavrex/core/tavrex_text_tools.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/cif_output/tavrex_cif_writer.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/powder/tavrex_powder.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/structure/tavrex_readers.h"

namespace tavrex {

namespace {

constexpr int cell_file_unit = 43;
constexpr int geometry_unit = 56;
constexpr int import_unit = 12;
constexpr int extract_in_unit = 57;
constexpr int extract_out_unit = 22;

void empty_line() { write_screen_and_log(""); }

std::string pad(std::string s, std::size_t width) {
    if (s.size() < width) s.resize(width, ' ');
    return s;
}

// Name of the structure file the current structure came from and its kind, first of CIF,
// INS and PCR; empty when none was read.
bool source_file(std::string& name, std::string& kind) {
    const auto& r = CIF_run_state;
    if (r.CIF_input_switch) name = r.CIF_file_name, kind = "cif";
    else if (r.INS_input_switch) name = r.INS_file_name, kind = "ins";
    else if (r.PCR_input_switch) name = r.PCR_file_name, kind = "pcr";
    else return false;
    name = trim_right(name);
    return true;
}

std::string cut_before_last_dot(const std::string& name) {
    auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string left_number(std::string_view format, float value) { return trim_right(adjust_left(rt::format(format, value))); }

void created(const std::string& name) {
    empty_line();
    write_screen_and_log("   >> " + trim_right(name) + " file has been created.");
    empty_line();
}

}  // namespace

void CREATE_CEL_FROM_CIF() {
    // This writer's trace line goes to the debug file as it stands.
    if (debug.debug_level_2 && debug.debug_on) rt::write_record(debug.debug_unit, " . routine : CREATE_CEL_FROM_CIF");
    odx::Fill_Chemical_Table();
    std::string source, kind;
    if (!source_file(source, kind)) {
        write_spaced_message(" ! A CIF file has to be read first !");
        return;
    }
    std::string name = cut_before_last_dot(source) + "_" + kind + ".CEL";
    CIF_item.CEL_file_name = name;
    if (!rt::open_write(cell_file_unit, name, rt::Replace::at_close).ok()) {
        write_spaced_message(" ! Unable to create the " + name + " file !");
        return;
    }
    const auto& c = cell_state.cell_parameters;
    const auto& atoms = atom_list_state.atoms;
    auto line = [](const std::string& s) { rt::write_record(cell_file_unit, trim_right(adjust_left(s))); };
    line("CELL " + rt::format("(6F10.4)", c));
    if (atoms.size() >= 2) line("natom " + rt::format("(I4)", static_cast<int>(atoms.size())));
    for (const auto& a : atoms) {
        std::string species = odx::Upper_Case(trim_right(a.typ));
        int Z = 0;  // a species outside the table gets no atomic number
        for (const auto& e : odx::Chemical_Table)
            if (odx::Upper_Case(trim_right(e.Symbol)) == species) {
                Z = e.Z;
                break;
            }
        std::string two = pad(adjust_left(a.typ).substr(0, 2), 2);
        line(two + "  " + rt::format("(I3,4F10.5)", Z, a.coord[0], a.coord[1], a.coord[2], a.occ_perc));
    }
    line("rgnr " + rt::format("(I3)", space_group_state.space_group.NumSpg));
    close_output_file({cell_file_unit, name});
    created(name);
}

void CREATE_ACE_FROM_CIF() {
    if (debug.debug_level_2) write_debug_trace(2, "CREATE_ACE_FROM_CIF");
    odx::Fill_Chemical_Table();
    std::string source, kind;
    if (!source_file(source, kind)) {
        write_spaced_message(" ! A CIF file has to be read first !");
        return;
    }
    std::string name = cut_before_last_dot(source) + "_" + kind + ".ACE";
    CIF_item.ACE_file_name = name;
    if (!rt::open_write(cell_file_unit, name, rt::Replace::at_close).ok()) {
        write_spaced_message(" ! Unable to create the " + name + " file !");
        return;
    }
    // Windows-1252 bytes of the accented letters and signs of the format.
    const std::string A_ring = "\xC5", degree = "\xB0", i_umlaut = "\xEF", tab = "\t";
    const auto& c = cell_state.cell_parameters;
    const auto& g = space_group_state.space_group;
    const auto& atoms = atom_list_state.atoms;
    auto line = [](const std::string& s) { rt::write_record(cell_file_unit, s); };
    auto cell = [&](int i) { return left_number("(F15.5)", c[i]); };
    line("CaRIne Crystallography 3.0");
    line("Cell Standard ASCII File=" + name);
    line("File Version Number=1");
    line("");
    line("Colors Refered to: Mendele" + i_umlaut + "ev Table");
    line("");
    line("----------------------");
    line("Cell Definition");
    line("----------------------");
    line("");
    line("Cell Parameters(" + A_ring + " and " + degree + ")");
    line("a=" + cell(0) + tab + "b=" + cell(1) + tab + "c=" + cell(2));
    line("alpha=" + cell(3) + tab + "beta=" + cell(4) + tab + "gamma=" + cell(5));
    line("");
    line("System=CEL");
    line("Space Group Number=" + std::to_string(g.NumSpg));
    const int n = g.NumSpg;
    if (n == 146 || n == 148 || n == 155 || n == 160 || n == 161 || n == 166 || n == 167) {
        bool hexagonal = std::fabs(c[3] - 90.0f) < 1.0e-5f && std::fabs(c[5] - 120.0f) < 1.0e-5f;
        line(hexagonal ? "Hexagonal description" : "Trigonal description");
    }
    line("Only Non Equivalent Positions are listed");
    line("Number of positions in Cell=" + std::to_string(atoms.size()));
    line("");
    line("Atom" + tab + "Oxi." + tab + "X" + tab + "Y" + tab + "Z" + tab + "R(" + A_ring + ")" + tab + "Occ.");
    for (const auto& a : atoms)
        line(trim_right(adjust_left(a.typ)) + tab + "0+" + tab + left_number("(F8.5)", a.coord[0]) + tab +
             left_number("(F8.5)", a.coord[1]) + tab + left_number("(F8.5)", a.coord[2]) + tab + "1" + tab +
             left_number("(F5.2)", a.occ_perc));
    close_output_file({cell_file_unit, name});
    created(name);
}

void write_CIF_PYMOL_file(const std::string& input_name, std::string_view kind) {
    if (debug.debug_level_2) write_debug_trace(2, "write_CIF_PYMOL_file");
    std::string name = trim_right(input_name);
    auto dot = name.find('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    // The viewer CIF is named by this routine, for every caller (READ_CIF, READ_CEL,
    // READ_INS, READ_PCR and the keyword-file runner): the input name before its first "." +
    // "_" + the kind read + "_pml.CIF", so job.ins gives job_ins_pml.CIF and X.CIF read as a
    // CIF gives X_cif_pml.CIF. The file keywords build no name of their own beforehand.
    CIF_item.current_file_name = name + "_" + trim_right(kind) + "_pml.CIF";
    if (!create_CIF_file_for_PYMOL()) return;
    empty_line();
    write_screen_and_log("   >> " + CIF_item.current_file_name + " CIF file for Pymol has been created.");
    empty_line();
}

bool create_CIF_file_for_PYMOL() {
    if (debug.debug_level_2) write_debug_trace(2, "create_CIF_file_for_PYMOL");
    // The CIF results file that the channel holds goes on after the viewer CIF: left closed,
    // the sections the run writes after this file would be lost from it.
    const std::string results = trim_right(rt::unit_file_name(CIF_output_unit));
    auto resume = [&] {
        if (!results.empty()) rt::open_append(CIF_output_unit, results);
    };
    rt::close(CIF_output_unit);
    if (!rt::open_write(CIF_output_unit, CIF_item.current_file_name, rt::Replace::at_close).ok()) {
        write_spaced_message(" ! Unable to create the " + CIF_item.current_file_name + " file !");
        resume();
        return false;
    }
    const std::string hashes(55, '#');
    rt::write_record(CIF_output_unit, hashes);
    rt::write_record(CIF_output_unit, "data_" + trim_right(CIF_item.sample_ID));
    write_CIF_file("SPACE_GROUP_PYMOL");
    write_CIF_file("CELL_PARAM_ESD");
    write_CIF_file("ATOMS_PYMOL");
    rt::write_record(CIF_output_unit, "");
    rt::write_record(CIF_output_unit, "#END");
    rt::write_record(CIF_output_unit, hashes);
    const bool written = rt::close(CIF_output_unit).ok();
    if (!written) write_spaced_message(" ! Unable to write the " + CIF_item.current_file_name + " file !");
    resume();
    return written;
}

std::string build_column_format(const std::vector<std::string>& values, int mode) {
    std::string format;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string& t = adjust_left(values[i]);
        std::string number = t.substr(0, t.find('('));
        double x = 0.0;
        if (!rt::read_list_from(number, x).ok()) x = 0.0;
        const bool negative = !t.empty() && t[0] == '-';
        std::string element;
        int width = 0;
        auto positive = [&] { element = i == 0 ? "1x,a" : ",1x,a", width = 12; };
        if (mode == 0) {
            if (negative) element = ",a", width = 13;
            else positive();
        } else if (mode == 100) {
            // Angles: only a value above 99.99 takes the first of the 13 characters.
            if (x > 99.99) element = ",a", width = 13;
            else positive();
        } else if (mode == -100) {
            if (x < -99.99) element = ",a", width = 13;
            else if (x < -9.99) element = ",1x,a", width = 12;
            else if (negative) element = ",2x,a", width = 11;
            else if (x < 9.99) element = ",3x,a", width = 10;
            else if (x >= 99.99) element = ",1x,a", width = 12;
            else element = ",2x,a", width = 11;
        } else {
            continue;
        }
        format += element + rt::format("(I2)", width);
    }
    if (!format.empty() && format[0] == ',') format.erase(0, 1);
    return format;
}

void read_CIF_geometry(std::string_view mode_in) {
    if (debug.debug_level_2) write_debug_trace(2, "read_CIF_geometry");
    const std::string mode = trim_right(mode_in);
    struct table {
        const char* mode;
        const char* header;
        std::size_t texts;
        const char* missing;
    };
    static const table tables[] = {
        {"BONDS", "_geom_bond_publ_flag", 3, "  No bonds founded in the CIF file !!"},
        {"ANGLES", "_geom_angle_publ_flag", 4, nullptr},
        {"TORSION", "_geom_torsion_publ_flag", 5, "  No torsion angles founded in the CIF file !!"},
        {"HTAB", "_geom_hbond_site_symmetry_A", 8, "  No hydrogen bonds founded in the CIF file !!"},
    };
    const table* t = nullptr;
    for (const auto& e : tables)
        if (mode == e.mode) t = &e;
    // A CIF read as keyword file is kept in lower case: opened by its spelling on disk.
    // A CIF that cannot be opened ends the run with the system's reason.
    if (auto open = rt::open_read(geometry_unit, spelling_on_disk(trim_right(CIF_run_state.CIF_file_name)));
        !open.ok())
        rt::stop_program(1, open.message);
    auto lines = read_all_lines(geometry_unit);
    rt::close(geometry_unit);
    if (!t) return;
    bool found = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (adjust_left(lines[i]).find(t->header) == std::string::npos) continue;
        found = true;
        for (++i; i < lines.size(); ++i) {
            std::string row = trim_right(adjust_left(lines[i]));
            if (row.empty()) break;
            auto tokens = free_format_tokens(row);
            // A row short of texts is the next item of a table not closed by an empty line.
            if (tokens.size() < t->texts) break;
            for (auto& w : tokens) w = pad(w.substr(0, std::min<std::size_t>(16, w.size())), 16);
            std::string out;
            if (mode == "BONDS") {
                out = rt::format("(2a5,a12)", tokens[0], tokens[1], tokens[2]);
            } else if (mode == "HTAB") {
                out = rt::format("(3a5,4a12,a6)", tokens[0], tokens[1], tokens[2], tokens[3], tokens[4], tokens[5],
                                 tokens[6], tokens[7]);
            } else if (mode == "ANGLES") {
                std::string part = trim_right(build_column_format({tokens[3]}, 100));
                out = rt::format("(3a5," + part + ")", tokens[0], tokens[1], tokens[2], tokens[3]);
            } else {
                std::string part = trim_right(build_column_format({tokens[4]}, -100));
                out = rt::format("(4a5," + part + ")", tokens[0], tokens[1], tokens[2], tokens[3], tokens[4]);
            }
            write_screen_and_log(trim_right(out));
        }
    }
    if (!found && t->missing) write_spaced_message(t->missing);
}

void create_struct_CIF() {
    if (debug.debug_level_2) write_debug_trace(2, "create_struct_CIF");
    const int u = CIF_output_unit;
    // The CIF results file that the channel holds goes on after struct.cif: left closed, the
    // sections the run writes after this keyword would be lost from it.
    const std::string results = trim_right(rt::unit_file_name(u));
    rt::close(u);
    // A struct.cif that cannot be created is said so: writing on the unconnected channel
    // would lose every line and still report the file as created.
    if (!rt::open_write(u, "struct.cif", rt::Replace::at_close).ok()) {
        write_spaced_message(" ! Unable to create the struct.cif file !");
        if (!results.empty()) rt::open_append(u, results);
        return;
    }
    const auto& r = CIF_item;
    const auto& g = space_group_state.space_group;
    auto line = [&](const std::string& s) { rt::write_record(u, trim_right(s)); };
    auto item = [&](const char* name, const std::string& value) { line(pad(name, 39) + trim_right(value)); };
    const std::string input = trim_right(r.input_file_name);
    const auto dot = input.find('.');
    line("data_" + (dot == std::string::npos ? std::string() : input.substr(0, dot)));
    line("_audit_creation_method                 'TAVREX routine'");
    const auto t = rt::now();
    line("_audit_creation_date  '" + rt::format("(I2.2,'-',I2.2,'-',I4,'  at ',I2.2,':',I2.2,':',I2.2)", t.day, t.month,
                                               t.year, t.hour, t.minute, t.second) + "'");
    line("");
    line("loop_");
    line("  _atom_type_symbol");
    line("  _atom_type_number_in_cell");
    const auto& c = chemical_content;
    for (int i = 0; i < c.species_count; ++i)
        line(pad(c.species_symbol[i], 6) + " " + rt::format("(I5)", static_cast<int>(c.species_in_cell[i])));
    item("_cell_length_a", r.cell_length_a);
    item("_cell_length_b", r.cell_length_b);
    item("_cell_length_c", r.cell_length_c);
    item("_cell_angle_alpha", r.cell_angle_alpha);
    item("_cell_angle_beta", r.cell_angle_beta);
    item("_cell_angle_gamma", r.cell_angle_gamma);
    item("_cell_formula_units_Z", rt::format("(I4)", static_cast<int>(c.Z_unit)));
    item("_cell_measurement_temperature", r.diffrn_ambient_temperature);
    item("_cell_measurement_wavelength", r.diffrn_radiation_wavelength);
    item("_cell_measurement_reflns_used", rt::format("(I6)", r.cell_measurement_reflns_used));
    item("_cell_measurement_theta_min", rt::format("(F6.2)", r.cell_measurement_theta_min));
    item("_cell_measurement_theta_max", rt::format("(F6.2)", r.cell_measurement_theta_max));
    item("_diffrn_ambient_temperature", r.diffrn_ambient_temperature);
    item("_diffrn_radiation_probe", r.diffrn_radiation_probe);
    item("_diffrn_radiation_source", r.diffrn_radiation_source);
    item("_diffrn_radiation_monochromator", r.diffrn_radiation_monochromator);
    item("_exptl_crystal_description", r.exptl_crystal_description);
    item("_exptl_crystal_colour", r.exptl_crystal_colour);
    if (r.crystal_size_given) {
        item("_exptl_crystal_size_max", rt::format("(F6.3)", r.exptl_crystal_size_max));
        item("_exptl_crystal_size_mid", rt::format("(F6.3)", r.exptl_crystal_size_mid));
        item("_exptl_crystal_size_min", rt::format("(F6.3)", r.exptl_crystal_size_min));
    } else {
        line("_exptl_crystal_size_max                ?");
        line("_exptl_crystal_size_mid                ?");
        line("_exptl_crystal_size_min                ?");
    }
    line("_exptl_crystal_density_method          'not measured'");
    // The formula items carry the formula of one unit: the content text holds the cell
    // content (Z times the formula after UNIT, or a ZUNIT before CHEM) or the CONT line.
    const std::string formula = trim_right(adjust_left(c.molecular_formula));
    line("_chemical_formula_moiety               '" + formula + "'");
    line("_chemical_formula_sum                  '" + formula + "'");
    line("_chemical_compound_source              'synthesis as described'");
    item("_symmetry_cell_setting", g.CrystalSys);
    line("_symmetry_space_group_name_H-M        '" + trim_right(g.SPG_Symb) + "'");
    line("_symmetry_space_group_name_Hall       '" + trim_right(g.Hall) + "'");
    item("_symmetry_Int_Tables_number", rt::format("(I3)", g.NumSpg));
    item("_computing_data_collection", r.computing_data_collection);
    item("_computing_cell_refinement", r.computing_cell_refinement);
    item("_computing_data_reduction", r.computing_data_reduction);
    item("_computing_structure_solution", r.computing_structure_solution);
    item("_computing_structure_refinement", r.computing_structure_refinement);
    item("_computing_molecular_graphics", r.computing_molecular_graphics);
    line("_computing_publication_material        '" + trim_right(r.computing_publication_material[1]) + "'");
    close_output_file({u, "struct.cif"});
    if (!results.empty()) rt::open_append(u, results);
    empty_line();
    write_screen_and_log("   >> struct.cif file has been created");
    empty_line();
}

void gen_HKL_with_CIF_radiation() {
    if (debug.debug_level_2) write_debug_trace(2, "gen_HKL_with_CIF_radiation");
    auto& p = powder_requests;
    // The pattern runs over a 2theta range: a d, STL, Q or theta kind left by an earlier GEN_HKL
    // would win in the generator and read the 2theta limits as values of that kind.
    p.kind_STL = p.kind_Q = p.kind_D = p.kind_TH = false;
    p.kind_2TH = p.pattern = p.out = p.keyword_GEN_HKL = true;
    const auto& s = pattern_settings;
    beam_state.wavelength = s.pdp_wave;
    // The wavelength is given, as by PDP: without it the generator refuses the 2theta range
    // ("WAVE parameter ... mandatory") and the pattern asked for is not computed.
    beam_state.keyword_WAVE = true;
    beam_state.beam_type = s.pdp_beam.substr(0, std::min<std::size_t>(16, s.pdp_beam.size()));
    const bool neutrons = s.pdp_beam.compare(0, 8, "neutrons") == 0;
    p.range_min = neutrons ? n_pattern.xmin : x_pattern.xmin;
    p.range_max = neutrons ? n_pattern.xmax : x_pattern.xmax;
    generate_HKL();
}

void extract_SHELX_files_from_CIF() {
    if (debug.debug_level_2) write_debug_trace(2, "extract_SHELX_files_from_CIF");
    std::string name = trim_right(CIF_item.archive_CIF_name);
    if (name.empty()) name = "archive.cif";
    if (name.find('.') == std::string::npos) name += ".cif";
    bool exists = false;
    test_file_exist(name, exists, "out");
    if (!exists) {
        note_input_error(name);  // the run fails; the existence message says why
        write_output_files_info();
    }
    const std::string stem = name.substr(0, name.find('.'));
    // A CIF that is there but cannot be read ends the run with the system's reason, not as a
    // run that found nothing to extract.
    if (auto open = rt::open_read(extract_in_unit, name); !open.ok()) rt::stop_program(1, open.message);
    std::string line;
    // Lines are texts of 256 characters: a longer line keeps its first 256 (SHELX reads far fewer).
    auto next_line = [&] {
        if (!rt::read_record(extract_in_unit, line).ok()) return false;
        if (line.size() > 256) line.resize(256);
        return true;
    };
    auto copy_until = [&](const char* report, const std::string& out_name, auto ends) {
        // An output that cannot be created ends the run with the system's reason: its lines
        // would go to no file under a report line saying it was extracted.
        if (auto open = rt::open_write(extract_out_unit, out_name, rt::Replace::at_close); !open.ok())
            rt::stop_program(1, open.message);
        write_screen_and_log(std::string(report) + out_name);
        int semicolons = 0;
        while (next_line()) {
            if (ends(line, semicolons)) break;
            if (trim_right(line) == ";") continue;
            rt::write_record(extract_out_unit, trim_right(line));
        }
        close_output_file({extract_out_unit, out_name});
    };
    while (next_line()) {
        std::string t = trim_right(line);
        if (t.empty() || t[0] == '#' || t.size() != 15) continue;
        if (t == "_shelx_res_file" || t == "_shelx_hkl_file") {
            const bool res = t == "_shelx_res_file";
            const std::string checksum = res ? "_shelx_res_checksum" : "_shelx_hkl_checksum";
            copy_until(res ? "    >> Extract .RES file : " : "    >> Extract .HKL file : ",
                       stem + (res ? "_.res" : "_.hkl"),
                       [&](const std::string& l, int&) { return l.substr(0, 19) == checksum; });
        } else if (t == "_shelx_fab_file") {
            copy_until("    >> Extract .FAB file : ", stem + "_.fab", [](const std::string& l, int& count) {
                if (trim_right(l) != ";") return false;
                return ++count == 2;
            });
        }
    }
    rt::close(extract_in_unit);
}

}  // namespace tavrex
