// Structure files for the 3-D viewer, the keyword language, SHELXL, the refinement
// engine and TIDY, written from the calculator's current structure.
#include "tavrex/cif_archive/tavrex_writers_structure.h"

#include <algorithm>
#include <cmath>

#include "runtime/format.h"
#include "runtime/system.h"
#include "text/string_utilities.h"
#include "tavrex/chemistry/tavrex_absorption.h"
#include "tavrex/chemistry/tavrex_chemistry.h"
#include "tavrex/atomic_geometry/tavrex_connectivity.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/powder/tavrex_powder.h"
#include "tavrex/structure/tavrex_shelx.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/structure/tavrex_transformations.h"
#include "tavrex/cif_archive/tavrex_writers_common.h"
#include "tavrex/core/tavrex_writers_state.h"

namespace tavrex {

namespace {

// Writes the calculator's current structure to five text formats, one function per format, each
// with its own output unit. All of them draw on the same shared atom list, cell and space group,
// and the SHELXL and keyword files also on the chemical content. Each function picks a file name,
// opens it, writes header cards, then one entry per atom and the closing lines, and reports the
// name. Line order and column widths matter, because the reading programs take many fields by
// position. The SHELXL writer can also change the atom list, so it is not a pure reader of shared
// state.
constexpr int kvs_unit = 71;
constexpr int cfl_unit = 72;
constexpr int ins_unit = 73;
constexpr int pcr_out_unit = 74;
constexpr int tidy_unit = 75;

// Eight pi squared, the factor between the two displacement parameters: B = 8 pi^2 U. The SHELXL
// writer divides by it.
constexpr float eight_pi2 = 78.95684f;

// Gives exactly the asked width, cutting longer text and filling shorter text with blanks; the
// fixed columns of the atom lines depend on it.
std::string padded(std::string_view text, std::size_t width) {
    std::string s(text.substr(0, std::min(text.size(), width)));
    s.resize(width, ' ');
    return s;
}

std::string cell_fields() {
    // Each number is preceded by a blank, so callers can put the result straight after another
    // field, as the SHELXL CELL card does after its wavelength.
    const auto& p = cell_state.cell_parameters;
    return rt::format("(3(1X,F8.4),3(1X,F8.3))", p[0], p[1], p[2], p[3], p[4], p[5]);
}

// Bond rules of the viewer file: first element, then pairs of second element and the
// longest bond, in file order.
struct bond_rule_group {
    // An upper-case symbol. The viewer writer compares it with upper-cased atom elements, so an
    // entry in mixed case would never match.
    const char* first;
    // The distance is kept as text and copied into the CONN line as it stands, so "2." stays "2.";
    // it must fit in four characters or it is cut.
    std::vector<std::pair<const char*, const char*>> rules;
};
const std::vector<bond_rule_group>& bond_rules() {
    using P = std::pair<const char*, const char*>;
    // C, CL, O, P, S and SE, all at the distance passed in; nitrogen is not among them.
    auto six = [](const char* d) {
        return std::vector<P>{{"C", d}, {"CL", d}, {"O", d}, {"P", d}, {"S", d}, {"SE", d}};
    };
    // The two flags add F and S to the common list of C, CL, N, O, P and SE. CO passes true and
    // false and gets seven partners, NI passes true twice and gets eight, CR passes false twice
    // and gets six.
    auto metal7 = [](bool with_f, bool with_s) {
        std::vector<P> r{{"C", "2.6"}, {"CL", "2.6"}};
        if (with_f) r.push_back({"F", "2.6"});
        r.insert(r.end(), {{"N", "2.6"}, {"O", "2.6"}, {"P", "2.6"}});
        if (with_s) r.push_back({"S", "2.6"});
        r.push_back({"SE", "2.6"});
        return r;
    };
    // Two limits in one list: 2.9 for CL, N and O, and 2.6 for P, S and SE.
    auto large = [] {
        return std::vector<P>{{"CL", "2.9"}, {"N", "2.9"}, {"O", "2.9"}, {"P", "2.6"}, {"S", "2.6"}, {"SE", "2.6"}};
    };
    auto no_o = [] {  // C CL N P S SE at 2.6
        return std::vector<P>{{"C", "2.6"}, {"CL", "2.6"}, {"N", "2.6"}, {"P", "2.6"}, {"S", "2.6"}, {"SE", "2.6"}};
    };
    auto with_n = [] {  // C CL N O P S SE at 2.6
        return std::vector<P>{{"C", "2.6"}, {"CL", "2.6"}, {"N", "2.6"}, {"O", "2.6"},
                              {"P", "2.6"}, {"S", "2.6"}, {"SE", "2.6"}};
    };
    // Built once, on the first call, and handed out by reference afterwards. Group order and rule
    // order are the order of the CONN lines in the file. Each element named here, first or second,
    // must also stand in rule_elements: the writer records presence through that list, so a rule
    // for an unlisted element would never be written.
    static const std::vector<bond_rule_group> table = {
        {"C", {{"C", "1.7"}, {"B", "1.7"}, {"BR", "2."}, {"F", "2."}, {"N", "1.7"}, {"O", "1.7"}, {"P", "2."},
               {"S", "2."}, {"SE", "2."}, {"H", "1.4"}}},
        {"B", {{"B", "2."}, {"F", "2."}, {"N", "2."}, {"O", "2."}}},
        {"N", {{"N", "1.7"}, {"O", "1.7"}, {"H", "1.4"}}},
        {"AL", six("2.6")},
        {"AU", {{"C", "2.6"}, {"CL", "2.6"}, {"I", "2.6"}, {"O", "2.6"}, {"S", "2.6"}, {"SE", "2.6"}}},
        {"BA", {{"N", "2.9"}, {"O", "2.9"}}},
        {"CA", {{"N", "2.9"}, {"O", "2.9"}}},
        {"CE", {{"N", "2.9"}, {"O", "2.9"}}},
        {"CL", {{"O", "2.0"}}},
        {"CO", metal7(true, false)},
        {"CR", metal7(false, false)},
        {"CU", metal7(true, false)},
        {"CS", {{"N", "2.9"}, {"O", "2.9"}}},
        {"FE", metal7(false, false)},
        {"HF", large()},
        {"HG", {{"HG", "3.0"}, {"SB", "3.0"}, {"I", "3.5"}}},
        {"I", {{"I", "2.6"}, {"C", "2.6"}, {"HG", "3.4"}, {"SB", "3.4"}}},
        {"IN", six("2.6")},
        {"IR", six("2.6")},
        {"K", {{"C", "2.9"}, {"N", "2.9"}, {"O", "2.9"}}},
        {"LI", {{"N", "2.5"}, {"O", "2.5"}}},
        {"MG", six("2.6")},
        {"MN", six("2.6")},
        {"MO", metal7(true, false)},
        {"NA", six("2.6")},
        {"ND", large()},
        {"NI", metal7(true, true)},
        {"O", {{"H", "1.4"}}},
        {"P", {{"F", "2.0"}, {"O", "2.0"}}},
        {"PD", no_o()},
        {"PT", with_n()},
        {"RE", with_n()},
        {"RU", with_n()},
        {"S", {{"F", "2.0"}, {"O", "2.0"}}},
        {"SB", {{"SB", "3.0"}}},
        {"SE", {{"O", "2.0"}}},
        {"SI", {{"SI", "2.4"}, {"C", "2."}, {"H", "2."}, {"N", "2.4"}, {"O", "2.4"}}},
        {"SN", {{"C", "2."}, {"CL", "2."}, {"F", "2."}, {"N", "2."}, {"O", "2."}, {"S", "2."}, {"SE", "2."}}},
        {"SR", {{"N", "2.9"}, {"O", "2.9"}, {"CL", "2.9"}}},
        {"TI", {{"N", "2.6"}, {"O", "2.6"}, {"CL", "2.6"}}},
        {"U", {{"O", "2.9"}}},
        {"V", {{"O", "2.9"}}},
        {"Y", large()},
        {"YB", large()},
        {"ZN", {{"CL", "2.6"}, {"N", "2.6"}, {"O", "2.6"}, {"P", "2.6"}, {"S", "2.6"}, {"SE", "2.6"}}},
        {"ZR", large()},
    };
    return table;
}

// The 49 elements of the bond rules.
constexpr const char* rule_elements[] = {"AL", "AU", "B",  "BA", "BR", "C",  "CA", "CE", "CL", "CO", "CR", "CS", "CU",
                                         "F",  "FE", "H",  "HF", "HG", "I",  "IN", "IR", "K",  "LI", "MG", "MN", "MO",
                                         "N",  "NA", "ND", "NI", "O",  "P",  "PD", "PT", "RE", "RU", "S",  "SB", "SE",
                                         "SI", "SN", "SR", "TI", "U",  "V",  "Y",  "YB", "ZN", "ZR"};

// TIDY gets each coordinate moved by one lattice translation at most: below 0 it gains 1,
// above 1 it loses 1 (0 and 1 stay).
void shift_once_into_unit_cell(Real3& x) {
    // One step only, with no loop: -0.25 becomes 0.75 and 1.25 becomes 0.25, but 2.30 becomes 1.30
    // and stays outside the cell. The argument is changed in place, so a caller that must keep the
    // original passes a copy.
    for (float& v : x) {
        if (v < 0.0f)
            v += 1.0f;
        else if (v > 1.0f)
            v -= 1.0f;
    }
}

}  // namespace

// ---------------------------------------------------------------- viewer file

void create_kvs_file(std::string_view input_name, std::string_view source_tag) {
    writer_trace("create_kvs_file");
    const auto& sw = writer_switches;
    std::string bond_radius = "RADIUS 1.", H_bond_radius = "RADIUS 0.5", atom_radius = "RADIUS 1.";
    const std::string H_radius = "RADIUS 0.3", C_radius = "RADIUS 0.8", N_radius = "RADIUS 0.8",
                      O_radius = "RADIUS 0.8";
    // With polyhedra drawn, bonds and the atoms without a radius of their own shrink to zero. H,
    // C, N and O keep their radii, and bonds to hydrogen keep 0.5.
    if (sw.kvs_option_POLY) bond_radius = atom_radius = "RADIUS 0.";
    // This test and the one for an empty atom list come before the file is opened, so a refusal
    // creates nothing. The box calculation below also relies on there being a first atom.
    if (!space_group_state.keyword_SPGR) {
        framed_message(" Space group has be known. Please enter SPGR instruction !");
        return;
    }
    const auto& atoms = atom_list_state.atoms;
    if (atoms.empty()) {
        framed_message(" No atoms. Please enter ATOM instruction !");
        return;
    }
    output_file f{kvs_unit, writer_file_name(input_name, source_tag, ".KVS", "tavrex.KVS")};
    open_output_file(f);
    auto write_line = [&f](std::string_view line) { put_line(f, line); };
    write_line("!  File for Kaleidon (created by TAVREX)");
    write_line("TITLE   " + trim_right(beam_state.main_title));
    std::string symbol = trim_right(space_group_state.space_group_symbol);
    // For a single molecule the space group is written as a comment, so the viewer does not
    // generate symmetry copies; the box is then fitted to the listed atoms instead of the whole
    // cell.
    if (sw.kvs_option_MOLE) {
        write_line("! next line is commented : only the asymetric unit cell is drawn");
        write_line("!SPACEG  " + symbol);
    } else {
        write_line("SPACEG  " + symbol);
    }
    write_line("CELL  " + cell_fields() + "   DISPLAY MULTIPLE");
    if (sw.kvs_option_MOLE) {
        // Both corners start from the first atom and widen over the whole list. Atoms that are
        // skipped further down, such as Q peaks and left-out hydrogens, still count for the box.
        Real3 lo = atoms[0].coord, hi = atoms[0].coord;
        for (const auto& a : atoms)
            for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], a.coord[i]), hi[i] = std::max(hi[i], a.coord[i]);
        write_line("BOX" + rt::format("(6(2X,F6.2))", 0.99f * lo[0], 1.01f * hi[0], 0.99f * lo[1], 1.01f * hi[1],
                                       0.99f * lo[2], 1.01f * hi[2]));
    } else {
        write_line("BOX  -0.15  1.15  -0.15 1.15  -0.15 1.15");
    }
    // The elements of the bond rules that occur in the structure, Q peaks and left-out H atoms included.
    std::vector<std::string> element_present;
    auto is_present = [&](const char* e) {
        return std::find(element_present.begin(), element_present.end(), e) != element_present.end();
    };
    for (const auto& a : atoms) {
        // The atom type may be an ion, so its first four characters go through
        // get_element_from_ion; upper case then makes the result comparable with the rule tables.
        std::string element = odx::Upper_Case(get_element_from_ion(a.typ.substr(0, std::min<std::size_t>(4, a.typ.size()))));
        for (const char* e : rule_elements)
            if (element == e && !is_present(e)) element_present.push_back(e);
        std::string label = odx::Upper_Case(a.label);
        // Labels starting with Q are the unassigned density peaks of SHELXL and get no ATOM line.
        // The test uses the upper-cased label, so q1 is skipped as well.
        if (!label.empty() && label[0] == 'Q') continue;
        if (element == "H" && sw.kvs_option_NO_H) continue;
        // Four light elements have fixed radii; everything else takes atom_radius, which the
        // polyhedra option may have set to zero.
        const std::string& radius = element == "H"   ? H_radius
                                    : element == "C" ? C_radius
                                    : element == "N" ? N_radius
                                    : element == "O" ? O_radius
                                                     : atom_radius;
        write_line("ATOM " + padded(label, 6) + padded(element, 4) + rt::format("(3(1X,F8.5))", a.coord) + "  " +
                        radius);
    }
    for (const auto& group : bond_rules()) {
        for (const auto& [second, distance] : group.rules) {
            // A rule is written only if both of its elements occur, which keeps the file free of
            // bonds for absent elements. A structure of C and H gets the C-C and C-H rules and no
            // others.
            if (!is_present(group.first) || !is_present(second)) continue;
            bool hydrogen = std::string_view(second) == "H";
            // Needed although the H atoms were left out above: H is still marked as present, so
            // its rules would otherwise be written.
            if (hydrogen && sw.kvs_option_NO_H) continue;
            // After SN the second symbol takes three columns instead of four, so the rest of that
            // line starts one column earlier than in the other groups.
            std::size_t second_width = std::string_view(group.first) == "SN" ? 3 : 4;
            // The C-H rule comes out as "CONN C   H   0.   1.4 RADIUS 0.5": two symbols, the
            // shortest and longest bond, then the radius.
            write_line("CONN " + padded(group.first, 4) + padded(second, second_width) + "0.   " + padded(distance, 4) +
                            (hydrogen ? H_bond_radius : bond_radius));
        }
    }
    if (!sw.kvs_option_POLY)
        write_line("!POLY Ni1 COLOR 1 1 0 0.5 EDGES RADIUS 1. EDGECOL 1 1 0");
    else if (conn_request.central_element.empty() || conn_request.central_element[0] == '?')
        write_line("POLY ??? COLOR 1 1 0 0.5 EDGES RADIUS 2. EDGECOL 1 1 0");
    else
        write_line("POLY " + trim_right(odx::Upper_Case(conn_request.label.substr(0, 8))) +
                        " COLOR 1 1 0 0.5 EDGES RADIUS 2. EDGECOL 1 1 0");
    close_output_file(f);
    framed_message("   >> " + f.name + " (for Kaleidon) file has been created.");
    // The viewer gets the file name as one argument; its outcome is not examined.
    if (sw.kvs_option_RUN) run_outside_program({"Kaleidon", f.name});
}

// ---------------------------------------------------------------- keyword structure file

void create_CFL_file(std::string_view input_name, std::string_view source_tag) {
    writer_trace("create_CFL_file");
    output_file f{cfl_unit, writer_file_name(input_name, source_tag, ".CFL", "tavrex_.CFL")};
    open_output_file(f);
    auto write_line = [&f](std::string_view line) { put_line(f, line); };
    const auto& c = chemical_content;
    write_line("TITL  " + trim_right(beam_state.main_title));
    write_line("CELL  " + cell_fields());
    // The optional cards appear only if their keyword was given. Reading the file back then does
    // not set a wavelength, Z or size that the user never entered.
    if (beam_state.keyword_WAVE) write_line("WAVE  " + rt::format("(F8.5)", beam_state.wavelength));
    if (c.keyword_ZUNIT) write_line("ZUNIT " + rt::format("(F4.1)", c.Z_unit));
    if (crystal_dimensions.keyword_SIZE) write_line("SIZE  " + rt::format("(3(1X,F6.3))", crystal_dimensions.d));
    std::string sfac, unit;
    // Content that was given in another way, by CONT or CHEM, writes no SFAC and UNIT cards here.
    if (c.keyword_SFAC_UNIT) {
        content_lines(sfac, unit);
        write_line(sfac);
        write_line(unit);
    }
    if (space_group_state.keyword_SPGR) write_line("SPGR " + trim_right(space_group_state.space_group_symbol));
    // Every atom is written with its stored coordinates, Q peaks and hydrogens included; this
    // format has no option to leave any out.
    for (const auto& a : atom_list_state.atoms) {
        // Biso and the occupancy follow z, as the ATOM keyword reads them back.
        write_line("ATOM " + rt::format("(2A6,3(1X,F8.5),2(1X,F8.5))", trim_right(a.label), trim_right(a.typ), a.coord,
                                           a.Biso, a.occ));
    }
    close_output_file(f);
    framed_message("   >> " + f.name + " file has been created.");
}

// ---------------------------------------------------------------- SHELX instruction file

int get_SFAC_number(std::string_view symbol) {
    // Compared in any case: the instruction-file reader gives its atoms the symbol Fe for the
    // SFAC card's FE, so an exact comparison would write "?" for every atom of such a file.
    std::string s = odx::Upper_Case(trim_right(symbol));
    const auto& c = chemical_content;
    // An empty list that outlives the call, so the reference below can bind to it without copying
    // when the content did not come from an SFAC card.
    static const std::vector<std::string> none;
    const auto& sfac = writer_switches.content_from_SFAC_card ? shelx_state.sfac : none;  // element symbols of the SFAC card
    // a species count above species_symbol would read past the list
    int n = std::min<int>(c.species_count, static_cast<int>(c.species_symbol.size()));
    for (int k = 0; k < n; ++k) {
        // Only the first two characters of a card entry are compared. Where the card is shorter
        // than the species list the entry is blank and the species symbol alone decides.
        std::string element = k < static_cast<int>(sfac.size()) ? sfac[k].substr(0, 2) : std::string();
        if (odx::Upper_Case(trim_right(element)) == s || odx::Upper_Case(trim_right(c.species_symbol[k])) == s)
            return k + 1;
    }
    // Zero can never be a valid position, so callers use it as the sign for an unknown element.
    return 0;
}

void create_INS_file(std::string_view input_name, std::string_view source_tag) {
    // An input name beginning with tavrex.ins keeps that exact output name; any other name goes
    // through writer_file_name with the .INS ending.
    writer_trace("create_INS_file");
    std::string name = input_name.rfind("tavrex.ins", 0) == 0
                           ? std::string("tavrex.ins")
                           : writer_file_name(input_name, source_tag, ".INS", "_" + trim_right(source_tag) + ".INS");
    output_file f{ins_unit, name};
    open_output_file(f);
    const auto& c = cell_state;
    const auto& content = chemical_content;
    const auto& g = space_group_state.space_group;
    // A wavelength under 0.01 is taken as missing and 0.71073, Mo K-alpha in angstroms, is written
    // instead; the shared beam state is not changed.
    float wave = beam_state.wavelength < 0.01f ? 0.71073f : beam_state.wavelength;
    put_line(f, "TITL " + trim_right(beam_state.main_title));
    put_line(f, "CELL " + rt::format("(F8.5)", wave) + cell_fields());
    // ZERR starts with the number of formula units, so the card is written only when ZUNIT
    // supplied one; the cell uncertainties are left out along with it.
    if (content.keyword_ZUNIT) {
        const auto& e = c.cell_esd;
        put_line(f, "ZERR " + rt::format("(F8.2,3(1X,F8.4),3(1X,F8.3))", content.Z_unit, e[0], e[1], e[2], e[3], e[4], e[5]));
    }
    if (space_group_state.keyword_SPGR) put_line(f, "LATT " + rt::format("(I6)", get_SHELX_nlatt()));
    // Entry 0 is passed over because SHELXL takes the identity as given. The second bound protects
    // against an operator count larger than the list of symbols.
    for (int i = 1; i < g.NumOps && i < static_cast<int>(g.SymopSymb.size()); ++i)
        put_line(f, "SYMM " + padded(g.SymopSymb[i], 50));
    std::string sfac, unit;
    // Placeholders keep both cards in the file when no content lines can be made, to be filled in
    // by hand before a refinement.
    if (!content_lines(sfac, unit)) {
        sfac = "SFAC ?";
        unit = "UNIT ?";
    }
    put_line(f, sfac);
    put_line(f, unit);
    // These cards must stand after SFAC and UNIT and before the first atom: FVAR holds the overall
    // scale that SHELXL needs before it reads atoms.
    for (const char* l : {"ACTA", "BOND $H", "WPDB -2", "L.S. 4", "WGHT 0.2", "FVAR 0.1"}) put_line(f, l);
    // A non-const reference on purpose, because the default B below is stored back into the shared
    // atom list.
    for (auto& a : atom_list_state.atoms) {
        int k = get_SFAC_number(a.typ);
        // The test is on the atom type and not on the label, and it comes before the B default, so
        // hydrogens that are left out keep their stored value.
        if (writer_switches.ins_option_NO_H && trim_right(a.typ) == "H") continue;
        // A B that is zero, negative or nearly zero becomes 2.36871, which is U = 0.03 after the
        // division by 78.95684. Later readers of cif_B see this value too.
        if (a.cif_B < 1.0e-5f) a.cif_B = 2.36871f;
        // An unknown element gives a question mark in the same four columns, so the line keeps its
        // layout and the gap is easy to find.
        std::string number = k == 0 ? std::string("   ?") : rt::format("(I4)", k);
        put_line(f, padded(a.label, 16) + " " + number +
                        rt::format("(5F10.5)", a.coord[0], a.coord[1], a.coord[2], 10.0f + a.occ, a.cif_B / eight_pi2));
    }
    put_line(f, "HKLF  4");
    put_line(f, "END");
    close_output_file(f);
    framed_message("   >> " + f.name +
                   (writer_switches.ins_option_NO_H ? " file has been created (H atoms have been excluded)."
                                                            : " file has been created."));
}

// ---------------------------------------------------------------- control file

void create_PCR_file(std::string_view input_name, std::string_view source_tag) {
    writer_trace("create_PCR_file");
    // Same naming rule as for the instruction file: a name beginning with tavrex.pcr is kept as
    // tavrex.pcr, any other gets its name from writer_file_name.
    std::string name = input_name.rfind("tavrex.pcr", 0) == 0
                           ? std::string("tavrex.pcr")
                           : writer_file_name(input_name, source_tag, ".PCR", "_" + trim_right(source_tag) + ".PCR");
    output_file f{pcr_out_unit, name};
    open_output_file(f);
    bool x_rays = beam_state.X_rays;
    // One flag picks both the profile values used throughout the file and the Job number written
    // below, so the two cannot disagree.
    const pattern_set& p = x_rays ? x_pattern : n_pattern;
    const std::string dashes = "!" + std::string(79, '-');
    auto w = [&](const std::string& l) { put_line(f, l); };
    w("COMM PCR file created by TAVREX");
    w("!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut");
    // Job is 2 for X-rays and 3 otherwise. The remaining numbers follow the order of the names in
    // the comment line above them, so a column added to one line must be added to the other.
    w(rt::format("(I4)", x_rays ? 2 : 3) + "   5   1   0   0   0   0   1   0   0   0   0   0   0   0   0   0   1   1");
    w("!");
    w("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana");
    w("   0   0   1   0   1   0   4   0   0   1   6   1   1   0   0   1   1");
    w("!");
    w("! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1");
    // The powder pattern has its own wavelength setting, separate from beam_state. It is written
    // as both Lambda1 and Lambda2, which makes the radiation monochromatic.
    float lambda = writer_settings.pdp_wave;
    w(rt::format("(2F9.6)", lambda, lambda) + "  1.00000   70.000  6.0000  0.7899  0.0000  160.00    0.0000  0.0000");
    w("!");
    w("!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0");
    w("  1  0.10  1.00  1.00  1.00  1.00" + rt::format("(3F10.4)", p.xmin, p.step, p.xmax) + "   0.000   0.000");
    w("!");
    w("!");
    // No parameter is refined: this count is zero, and so are the code lines that follow the value
    // lines further down.
    w("   0    !Number of refined parameters");
    w("!");
    w("!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1");
    w(" 0.00000   00.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0");
    w("!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)");
    // Only the constant term of the polynomial is set, which gives a flat background at that
    // level.
    w(rt::format("(F12.3)", p.background) + "    0.000       0.000       0.000       0.000       0.000");
    w("       00.00       00.00       00.00       00.00       00.00       00.00");
    w(dashes);
    w("!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00");
    w(dashes);
    std::string title = trim_right(beam_state.main_title);
    // The phase name line must not be empty, so a blank title is replaced by a fixed one.
    w(title.empty() ? std::string("Phase #1:") : title);
    w("!");
    w("!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More");
    const auto& atoms = atom_list_state.atoms;
    // The atom count is taken from the same list as the loop below. Any filter added to that loop
    // must change this number too, or the reader will take the wrong lines as atoms.
    w(rt::format("(I4)", static_cast<int>(atoms.size())) +
      "   0   0 0.0 0.0 1.0   0   0   0   0   0          0.000   0   5   0");
    w(trim_right(space_group_state.space_group_symbol) + "             <--Space group symbol");
    w("!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes");
    for (const auto& a : atoms) {
        // An atom takes two lines, its values and then its refinement codes. The label is widened
        // to 16 and the type to 4 characters so that the numbers line up.
        w(padded(a.label, 16) + padded(a.typ, 4) + rt::format("(5(1X,F8.5))", a.coord, a.Biso, a.occ) +
          "   0   0   0    0");
        w("                 0.00     0.00     0.00     0.00     0.00");
    }
    w("!-------> Profile Parameters for Pattern #  1");
    w("!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model");
    // The mixing parameter of the profile is split over two places: eta0 goes here as Shape1, and
    // eta1 goes under X on the line with U, V and W.
    w(rt::format("(F10.6,F10.5)", p.scale, p.eta0) + "   0.00000   0.00000   0.00000   0.00000       0");
    w("     0.000     0.000     0.000     0.000     0.000     0.000");
    w("!       U         V          W           X          Y        GauSiz   LorSiz Size-Model");
    w(rt::format("(4(1X,F10.6))", p.U, p.V, p.W, p.eta1) + "   0.000000   0.000000   0.000000    0");
    w("      0.000      0.000      0.000      0.000      0.000      0.000      0.000");
    w("!     a          b         c        alpha      beta       gamma");
    // The full cell is written with six decimals; the zero codes in the next line keep all six
    // parameters fixed.
    w(rt::format("(6(1X,F10.6))", cell_state.cell_parameters));
    w("    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000");
    w("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L");
    w("0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000");
    w("   0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00");
    close_output_file(f);
    framed_message("   >> " + f.name + " file has been created.");
}

// ---------------------------------------------------------------- TIDY input

void create_TIDY_file(std::string_view input_name, std::string_view source_tag) {
    writer_trace("create_TIDY_file");
    output_file f{tidy_unit, writer_file_name(input_name, source_tag, "_tidy.dat", "tavrex_tidy.dat")};
    open_output_file(f);
    // The start placeholder of the symbol stands for no space group: the line is then blank.
    const std::string symbol = trim_right(space_group_state.space_group_symbol);
    // A known symbol is written in upper case after one leading blank. When there is none the line
    // still has to be there, since the cell is expected on the second line.
    put_line(f, " " + (symbol == "ZZZ" ? std::string() : odx::Upper_Case(symbol)));
    put_line(f, rt::format("(6F10.4)", cell_state.cell_parameters));
    put_line(f, "");
    for (const auto& a : atom_list_state.atoms) {
        // The atom list is shared with the other writers, so the shifted coordinates must not go
        // back into it.
        Real3 x = a.coord;  // moved into the cell on a copy
        shift_once_into_unit_cell(x);
        // Labels are cut to four characters, so Fe12A is written as Fe12, and the coordinates and
        // occupancy follow in equal columns of ten.
        put_line(f, padded(a.label, 4) + rt::format("(4F10.5)", x, a.occ));
    }
    put_line(f, "END");
    close_output_file(f);
    framed_message("   >> " + f.name + " file has been created.");
}

}  // namespace tavrex
