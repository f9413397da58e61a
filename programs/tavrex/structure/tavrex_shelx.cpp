// The SHELX instruction-file reader (.INS, .RES) of the calculator.
#include "tavrex/structure/tavrex_shelx.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "atoms/shelx_reader.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "text/string_utilities.h"
#include "tavrex/chemistry/tavrex_absorption.h"
#include "tavrex/chemistry/tavrex_chemistry.h"
#include "tavrex/core/tavrex_chemistry_state.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/structure/tavrex_symmetry.h"
#include "tavrex/structure/tavrex_transformations.h"

namespace tavrex {

namespace {

void trace(std::string_view name) {
    if (debug.debug_level_2) write_debug_trace(2, name);
}
void empty_line() { write_screen_and_log(""); }

std::string upper_left(const std::string& s) { return odx::Upper_Case(adjust_left(s)); }

// LATT and SYMM: the operators with the inversion and centring ones, their parts and
// matrices, and the space group they generate.
void read_latt_and_symm(const std::vector<std::string>& lines, int& counter, int last, bool show) {
    int L = 1;
    odx::Read_SHELX_Latt(lines, counter, last, L);
    int n_symm = 0;
    std::vector<std::string> texts;
    odx::Read_SHELX_Symm(lines, counter, last, n_symm, texts);
    texts.resize(std::max(0, n_symm));
    auto& sh = shelx_state;
    sh.LATT = L;
    if (L > 0) {
        texts.push_back("-X,-Y,-Z");
        sh.centrosymmetry = "centric";
    } else {
        sh.centrosymmetry = "acentric";
    }
    switch (std::abs(L)) {
        case 2: texts.push_back("x+1/2,y+1/2,z+1/2"), sh.centring = "I centred)"; break;
        case 3:
            texts.push_back("x+2/3,y+1/3,z+1/3"), texts.push_back("x+1/3,y+2/3,z+2/3"), sh.centring = "Rhomb. Hex)";
            break;
        case 4:
            texts.push_back("x,y+1/2,z+1/2"), texts.push_back("x+1/2,y,z+1/2"), texts.push_back("x+1/2,y+1/2,z");
            sh.centring = "F centred)";
            break;
        case 5: texts.push_back("x,y+1/2,z+1/2"), sh.centring = "A centred)"; break;
        case 6: texts.push_back("x+1/2,y,z+1/2"), sh.centring = "B centred)"; break;
        case 7: texts.push_back("x+1/2,y+1/2,z"), sh.centring = "C centred)"; break;
        default: break;
    }
    if (texts.size() > 48) texts.resize(48);
    sh.operator_texts = texts;
    auto& s = space_group_state;
    s.keyword_SYMM = true;
    s.nb_symm_op = static_cast<int>(texts.size());
    if (show) {
        write_screen_and_log(" ");
        if (std::abs(L) == 1)
            write_screen_and_log("  . LATT: " + rt::format("(I2)", L) + " (" + sh.centrosymmetry + " )");
        else
            write_screen_and_log("  . LATT: " + rt::format("(I2)", L) + " (" + sh.centrosymmetry + " / " + sh.centring);
    }
    s.symm_op_string.assign(texts.size(), Op_Parts{});
    s.symm_op_text = texts;
    for (std::size_t e = 0; e < texts.size(); ++e) {
        std::string t;
        for (char c : texts[e])
            if (c != ' ') t += (c == ',' ? ' ' : c);
        auto first = t.find(' '), lastb = t.rfind(' ');
        Op_Parts& p = s.symm_op_string[e];
        p[0] = t.substr(0, std::min<std::size_t>(first, 12));
        p[2] = lastb == std::string::npos ? std::string() : t.substr(lastb + 1, 12);
        p[1] = first == std::string::npos || lastb <= first ? std::string() : t.substr(first + 1, std::min<std::size_t>(lastb - first - 1, 12));
    }
    s.symm_op_xyz = true;
    s.symm_op_mat = false;
    get_op_mat();
    if (show && !texts.empty()) {
        write_screen_and_log(" ");
        write_screen_and_log(" . Number of symmetry operations: " + rt::format_list(static_cast<int>(texts.size())));
        for (std::size_t e = 0; e < texts.size(); ++e) {
            std::string parts;
            for (const auto& c : s.symm_op_string[e]) {
                std::string f = c;
                f.resize(12, ' ');
                parts += f;
            }
            write_screen_and_log("     #" + rt::format("(I3)", static_cast<int>(e + 1)) + ": " + parts);
        }
    }
    odx::Set_SpaceGroup("", s.space_group, texts, static_cast<int>(texts.size()), "GEN");
    s.space_group_symbol = trim_right(s.space_group.SPG_Symb).substr(0, 20);
    // Operators of no tabulated group leave the group unknown, with no symbol. Kept as "unknown"
    // with the group flag set, the listing of a known group would rebuild the record from that
    // word, and the operators of the file would be lost: a derived instruction file without its
    // SYMM cards, connectivity without symmetry.
    if (s.space_group.NumSpg == 0 || trim_right(s.space_group_symbol) == "unknown") s.space_group_symbol.clear();
    if (show) {
        write_screen_and_log(" ");
        if (!s.space_group_symbol.empty()) {
            s.keyword_SPGR = true;
            write_screen_and_log("     >> SPACE GROUP : " + trim_right(s.space_group_symbol));
        } else {
            s.keyword_SPGR = false;
            write_screen_and_log("     >> Unknown space group !!");
        }
    }
}

// Crystal dimensions of a SIZE card.
void read_crystal_size(const std::string& name, int unit) {
    auto& sh = shelx_state;
    if (rt::open_read(unit, name).ok()) {
        std::string line;
        while (rt::read_record(unit, line).ok()) {
            std::string l = upper_left(line);
            if (l.empty() || l[0] == '!' || l[0] == '#') continue;
            if (l.rfind("SIZE", 0) == 0) {
                std::array<float, 3> d{};
                if (!rt::read_list_from(l.substr(4), d[0], d[1], d[2]).ok()) {
                    write_read_error_line("SIZE");
                    break;
                }
                sh.crystal_size = d;
                sh.keyword_SIZE = true;
                crystal_dimensions.d = d;
                get_crystal_size_min_max();
                crystal_volume_calculation("out");
                crystal_dimensions.keyword_SIZE = true;
            }
        }
        rt::close(unit);
    }
}

// The isotropic U written on the atom line of label, searched from line at on; the
// derived files keep it as written, so a riding code stays a riding code.
float U_as_written(const std::vector<std::string>& lines, std::size_t& at, const std::string& label) {
    const std::string want = odx::Upper_Case(trim_right(label));
    for (std::size_t i = at; i < lines.size(); ++i) {
        const std::vector<std::string> w = words_of(lines[i]);
        // w[0] of an empty line would read past the word list
        if (w.size() < 5 || odx::Upper_Case(w[0].substr(0, 4)) != want) continue;
        at = i + 1;
        float u = 0.0f;
        // w[6] of a shorter line would read past the word list
        if ((w.size() == 7 || w.size() == 8) && read_real_word(w[6], u)) return u;
        break;
    }
    return std::numeric_limits<float>::quiet_NaN();
}

}  // namespace

void read_INS_input_file(const std::string& file_name, std::string_view mode_in) {
    trace("read_INS_input_file");
    std::string mode = trim_right(mode_in);
    bool listing = mode != "NO_OUT";
    bool cell_only = mode == "CELL";
    bool show = listing && screen_output;
    std::string name = trim_right(file_name);
    if (name.size() >= 4 && odx::Upper_Case(name.substr(name.size() - 4)) == ".HKL") {
        write_spaced_message("  !! .hkl file is not comptabible with READ_INS keyword !! ");
        return;
    }
    // The lines before END (all of them with Q_PEAKS), cut to 80 characters.
    std::vector<std::string> lines;
    constexpr int unit = 22;
    if (rt::open_read(unit, name).ok()) {
        std::string line;
        while (rt::read_record(unit, line).ok()) {
            if (!shelx_state.Q_peaks && upper_left(line).rfind("END", 0) == 0) break;
            lines.push_back(line.substr(0, std::min<std::size_t>(80, line.size())));
        }
        rt::close(unit);
    }
    if (lines.empty()) {
        write_screen_and_log(" > No lines can be read. Program will be stopped");
        rt::stop_program(1);
    }
    const int last = static_cast<int>(lines.size());
    int counter = 1;
    auto& beam = beam_state;
    auto& cell = cell_state;
    odx::Read_SHELX_Title(lines, counter, last, beam.main_title);
    if (show) {
        write_screen_and_log(" ");
        write_screen_and_log("  . TITL: " + trim_right(beam.main_title));
    }
    std::array<float, 6> values{}, sigmas{};
    float wave = beam.wavelength;
    int z = 0;
    odx::Read_SHELX_Cell(lines, counter, last, values, &sigmas, &wave, &z);
    if (z == 0) z = 1;
    cell.cell_parameters = values;
    cell.cell_esd = sigmas;
    if (std::any_of(sigmas.begin(), sigmas.end(), [](float s) { return s > 0.0f; })) cell.cell_esd_given = true;
    beam.wavelength = wave;
    beam.keyword_WAVE = true;
    shelx_state.Z_unit = z;
    // Z of the CELL card is known, also to a read of the cell alone.
    chemical_content.Z_unit = static_cast<float>(z);
    chemical_content.Z_unit_int = z;
    chemical_content.keyword_ZUNIT = true;
    create_cell_type();
    if (cell.cell_volume < 0.1f) volume_calculation("no_out");
    cell.keyword_CELL = true;
    if (cell_only) return;
    if (show) {
        write_screen_and_log(" ");
        write_screen_and_log("  . CELL: " + rt::format("(6F10.4)", values));
        write_screen_and_log(std::string(10, ' ') + rt::format("(6F10.4)", sigmas));
        write_screen_and_log("  . WAVE: " + rt::format("(F10.5)", wave));
        write_screen_and_log("  . Z:    " + rt::format("(I3)", z));
    }
    read_latt_and_symm(lines, counter, last, show);
    auto& sh = shelx_state;
    auto& s = space_group_state;
    int n_species = 0;
    std::vector<std::string> sfac;
    std::vector<float> unit_numbers;
    odx::Read_SHELX_Contents(lines, counter, last, n_species, sfac, &unit_numbers);
    int n_fvar = 1;
    std::vector<float> fvar;
    odx::Read_SHELX_FVAR(lines, counter, last, n_fvar, fvar);
    sh.sfac = sfac;
    sh.unit = unit_numbers;
    sh.fvar = fvar;
    // The species flag is set with the species themselves (take_species_content). A file
    // without SFAC card has none, and the flag alone would pass a content of "?" to the input
    // files of the structure-solution programs in place of their refusal.
    if (n_species == 0) {
        write_spaced_message("  SFAC/UNIT is missing in the .INS file !");
        return;
    }
    if (show) {
        empty_line();
        std::string sl = "  . SFAC: ", ul = "  . UNIT: ";
        for (int i = 0; i < n_species; ++i) {
            std::string symbol = i < static_cast<int>(sfac.size()) ? sfac[i] : std::string();
            symbol.resize(2, ' ');  // the two columns of an SFAC symbol
            sl += "  " + symbol;
            ul += rt::format("(F6.1)", i < static_cast<int>(unit_numbers.size()) ? unit_numbers[i] : 0.0f);
        }
        write_screen_and_log(sl);
        write_screen_and_log(ul);
        empty_line();
        std::string fl = " . FVAR: ";
        // n_fvar above the values held would read past fvar
        for (int i = 0; i < std::max(1, n_fvar) && i < static_cast<int>(fvar.size()); ++i) fl += rt::format_list(fvar[i]);
        write_screen_and_log(fl);
    }
    if (n_fvar > 1) ++counter;
    odx::Atom_List_Type atoms;
    odx::Read_SHELX_Atoms(lines, counter, last, n_fvar, fvar, sfac, cell.crystal_cell, atoms);
    // The kept list is the one of this read: a read that lists frees it, a file without atoms
    // leaves it empty, so a solution file gives none of an earlier file's atoms.
    sh.atoms = listing ? odx::Atom_List_Type{} : atoms;
    if (atoms.N_Atoms == 0) {
        write_spaced_message("  No atomic coordinates in the .INS file !");
        return;
    }
    auto& list = atom_list_state.atoms;
    list.clear();
    std::size_t line_at = static_cast<std::size_t>(std::max(counter - 1, 0));
    empty_line();
    const auto& g = s.space_group;
    for (int i = 0; i < std::min(atoms.N_Atoms, max_atoms); ++i) {
        const auto& a = atoms.Atoms[i];
        atom_record r;
        r.label = a.Label.substr(0, 16);
        r.typ = a.Chem_Symbol;
        r.coord = {a.Coords[0], a.Coords[1], a.Coords[2]};
        r.mult = a.Mult;
        r.occ = a.Occ;
        r.occ_perc = a.Occ;
        if (g.NumSpg != 0) {
            r.mult = odx::Site_Multiplicity(a.Coords, g);
            // The chemical occupancy: the site fraction times (group order / site multiplicity),
            // as the atom listing recomputes this field; divided, an atom of a special position
            // would get its occupancy off by the square of that ratio (in the supercell atoms too).
            // an atom of multiplicity 0 would divide by zero: a crash
            int ratio = r.mult > 0 ? g.Multip / r.mult : 1;
            r.occ_perc = a.Occ * static_cast<float>(std::max(ratio, 1));
        }
        r.U_iso = a.U_Equiv;
        const float u = r.U_iso;
        r.Biso = 78.95684f * u < 0.0f ? 1.0f : 78.95684f * u;
        // The displacement kind: the reader gives "isotr" or "aniso", both kept by this flag
        // and shown as such by atom_ADP_type.
        r.aniso = a.Thermal_Kind == "aniso";
        r.adp = a.U;
        // The label's first four columns and the species in its four columns.
        std::string label4 = r.label.substr(0, 4), species4 = r.typ;
        label4.resize(4, ' ');
        species4.resize(4, ' ');
        if (show)
            write_screen_and_log(rt::format("(2X,I3,2(1X,A4),5F10.5,I4,F10.5,6F10.5)", i + 1, label4, species4,
                                            r.coord, r.occ, u, r.mult, r.occ_perc, a.U));
        r.U_read = U_as_written(lines, line_at, r.label);
        list.push_back(r);
    }
    if (!listing) {
        // Unique labels: repeated labels get a one-digit count, the first of them 0.
        // A renamed atom no longer matches the label it had: later atoms are compared with the new one.
        auto& A = atoms.Atoms;
        std::vector<std::string> labels;
        for (const auto& a : A) labels.push_back(a.Label);
        for (std::size_t j = 0; j < A.size(); ++j) {
            int count = 0;
            for (std::size_t k = j + 1; k < A.size(); ++k) {
                if (trim_right(A[k].Label) != trim_right(A[j].Label)) continue;
                ++count;
                A[k].Label = (trim_right(A[k].Label) + rt::format("(I1)", count)).substr(0, 10);
                labels[k] = A[k].Label;
                labels[j] = trim_right(A[j].Label) + "0";
            }
        }
        for (std::size_t j = 0; j < A.size(); ++j) A[j].Label = labels[j].substr(0, 8);
        sh.atoms = atoms;
    }
    // The cell content of SFAC and UNIT.
    take_species_content(sfac, unit_numbers);
    atomic_identification();
    build_content_string();
    molecular_weight();
    density_calculation();
    read_crystal_size(name, unit);
}

void read_INS_SHELX_lines() {
    trace("read_INS_SHELX_lines");
    auto& kept = shelx_state.kept_lines;
    kept.clear();
    constexpr int unit = 57;
    rt::rewind(unit);
    std::string line;
    while (rt::read_record(unit, line).ok()) {
        std::string u = odx::Upper_Case(line.substr(0, std::min<std::size_t>(256, line.size())));
        std::string four = u.substr(0, 4);
        if (four == "TITL" || four == "CELL" || four == "LATT" || four == "SYMM" || four == "SFAC" || four == "UNIT")
            continue;
        if (four == "FVAR") return;
        if (kept.size() >= 1000) {
            empty_line();
            write_screen_and_log(" >> Number of lines in .INS/.RES file larger than array dimension !");
            write_screen_and_log("    TAVREX will be stopped.");
            empty_line();
            rt::stop_program(1);
        }
        kept.push_back(u.substr(0, std::min<std::size_t>(80, u.size())));
    }
}

}  // namespace tavrex
