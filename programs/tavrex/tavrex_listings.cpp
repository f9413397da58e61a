/*
 * Recognises the keywords that ask for listings and writes those listings to the screen and the
 * log. The work has two stages that share the request flags: identification reads the arguments
 * and records what is wanted, often only if the data it needs are already known, and running looks
 * at the flags and calls the matching writer. Running is possible for a single keyword or for all
 * requests of a keyword file in one fixed order. Some writers do more than print: the atom list
 * updates occupancies and multiplicities in the shared atoms, the Cartesian list creates
 * coordinate files, and the ACTA option sends results to the CIF writer.
 */
#include "tavrex/tavrex_listings.h"

#include <algorithm>
#include <initializer_list>

#include "cell/cell_conversions.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "text/string_utilities.h"
#include "tavrex/tavrex_adp.h"
#include "tavrex/tavrex_cell_tools.h"
#include "tavrex/tavrex_chemistry.h"
#include "tavrex/tavrex_cif_state.h"
#include "tavrex/tavrex_cif_writer.h"
#include "tavrex/tavrex_connectivity.h"
#include "tavrex/tavrex_geometry.h"
#include "tavrex/tavrex_keywords.h"
#include "tavrex/tavrex_messages.h"
#include "tavrex/tavrex_settings.h"
#include "tavrex/tavrex_state.h"
#include "tavrex/tavrex_structure_state.h"
#include "tavrex/tavrex_symmetry.h"
#include "tavrex/tavrex_transformations.h"

namespace tavrex {

namespace {

// The comparison is exact and case-sensitive, so a keyword has to arrive in upper case to match
// the forms used here.
bool is_one_of(const std::string& word, std::initializer_list<const char*> forms) {
    return std::any_of(forms.begin(), forms.end(), [&](const char* f) { return word == f; });
}

void trace(const char* name) {
    if (debug.debug_level_2) write_debug_trace(2, name);
}

void empty_line() { write_screen_and_log(""); }

// A text in a field of n characters: its first n characters, blank-padded.
std::string field(const std::string& text, std::size_t n) {
    // Cutting and padding keep the columns of a listing aligned: "Fe" in a field of 4 becomes "Fe"
    // and two blanks, and a label of six characters loses its last two.
    std::string f = text.substr(0, std::min(n, text.size()));
    f.resize(n, ' ');
    return f;
}

// Wavelengths in angstroms of the two K-alpha lines and the K-beta line of one anode.
struct anode_line {
    const char* symbol;
    float ka1, ka2, kb;
};
// The row order is shared with listing_requests.anode_listed, where flag j stands for row j. The
// loops over anodes use the literal 7, so a new row means changing them and the flag array as
// well.
constexpr anode_line anode_lines[7] = {{"Ag", 0.55942f, 0.5638f, 0.4971f},    {"Mo", 0.70932f, 0.71361f, 0.6323f},
                                       {"Cu", 1.5406f, 1.5444f, 1.3922f},     {"Ni", 1.65794f, 1.66178f, 1.50016f},
                                       {"Co", 1.789f, 1.79289f, 1.62082f},    {"Fe", 1.93608f, 1.94002f, 1.75664f},
                                       {"Cr", 2.28975f, 2.29365f, 2.08491f}};

// Identification and running both test a keyword against this one list, so a spelling added here
// is accepted by both stages at once.
const char* const atom_lists[] = {"LST_ATOMS", "ATOM_LST", "ATOM_LIST", "LIST_ATOM_LIST", "LIST_ATOMS", "WRITE_ATOMS",
                                  "WRITE_ATMS"};
bool is_atom_list(const std::string& k) {
    return std::any_of(std::begin(atom_lists), std::end(atom_lists), [&](const char* f) { return k == f; });
}

// The letter is only stored here. The Cartesian listing reads it later and takes anything other
// than 'C' as 'A'.
void set_frame(char frame) {
    cell_state.cartesian_frame = frame;
}

// SHIFT_2TH zero [cos [sin]]: the 2theta correction of the reflection listings.
void identify_two_theta_shift(int n) {
    if (n == 0) {
        write_argument_warning("0", "SHIFT_2TH");
        return;
    }
    listing_requests.keyword_SHIFT_2TH = true;
    // Terms that are not given stay at zero, so a single argument of 0.05 yields the correction
    // 0.05, 0, 0. Arguments after the third are ignored.
    std::array<float, 3> terms{};
    for (int i = 0; i < std::min(n, 3); ++i)
        if (!read_real_word(keyword_input.argument[i], terms[i])) {
            write_spaced_message("   >> Error reading file at line: SHIFT_2TH !");
            return;
        }
    // The shared correction is assigned only once every word has been read, so an unreadable
    // number leaves the previous correction whole instead of half replaced.
    two_theta_shift = {terms[0], terms[1], terms[2]};
    empty_line();
    write_screen_and_log("  > Shift 2theta (deg):" + rt::format("(F10.5)", terms[0]));
    write_screen_and_log("     . cosTheta shift :" + rt::format("(F10.5)", terms[1]));
    write_screen_and_log("     . sinTheta shift :" + rt::format("(F10.5)", terms[2]));
}

}  // namespace

// Device and laboratory are optional: an empty text or one that begins with '?' counts as unknown
// and its line is left out. The emptiness test has to come first because the next one reads the
// first character. The wavelength is printed in either case.
void write_device_features() {
    trace("write_device_features");
    if (!screen_output) return;
    const auto& d = device_state;
    if (!d.DEVICE_diffractometer.empty() && d.DEVICE_diffractometer[0] != '?') {
        empty_line();
        write_screen_and_log("  > DIFFRACTOMETER: " + trim_right(d.DEVICE_diffractometer));
    }
    if (!d.DEVICE_lab.empty() && d.DEVICE_lab[0] != '?') {
        empty_line();
        write_screen_and_log("  > Laboratory    : " + trim_right(d.DEVICE_lab));
    }
    empty_line();
    write_screen_and_log("  > WAVELENGTH (A):" + rt::format("(F10.5)", beam_state.wavelength));
    empty_line();
}

void write_beam_features() {
    trace("write_beam_features");
    if (!screen_output) return;
    const std::string& t = beam_state.beam_type;
    empty_line();
    // rfind with position 0 matches only at the start of the text, so it is a prefix test and
    // trailing characters in beam_type do no harm. Whatever is neither neutrons nor electrons, an
    // empty text included, is reported as X-rays.
    if (t.rfind("neutrons", 0) == 0) write_screen_and_log(" > Incident radiation beam : neutrons");
    else if (t.rfind("electrons", 0) == 0) write_screen_and_log(" > Incident radiation beam : electrons");
    else write_screen_and_log(" > Incident radiation beam : X-rays");
    write_wave_features();
}

// Prints the rows whose flags were set when the keyword was identified. With no flag set, only the
// headings appear.
void write_xrays_wavelength() {
    trace("write_xrays_wavelength");
    empty_line();
    write_screen_and_log("  >> Main Xrays wavelength (A):");
    empty_line();
    write_screen_and_log("             Ka1         Ka2        <Ka>       <Kb1>");
    empty_line();
    for (int i = 0; i < 7; ++i) {
        if (!listing_requests.anode_listed[i]) continue;
        const auto& a = anode_lines[i];
        // The mean wavelength weights K-alpha 1 twice as much as K-alpha 2. For Cu this is (2 x
        // 1.5406 + 1.5444) / 3 = 1.54187.
        write_screen_and_log("  " + std::string(a.symbol) +
                             rt::format("(4(2X,F10.5))", a.ka1, a.ka2, (2.0f * a.ka1 + a.ka2) / 3.0f, a.kb));
    }
}

void write_QVEC() {
    trace("write_QVEC");
    empty_line();
    // Two decimals are kept for each component, so 0.3333 is shown as 0.33.
    write_screen_and_log("  > Modulation wave vector Qvec = " + rt::format("(3F6.2)", star_k_request.qvec));
}

void write_Zunit_features() {
    trace("write_Zunit_features");
    if (!screen_output) return;
    empty_line();
    write_screen_and_log("  > Z unit number of molecular unit) = " + rt::format("(I3)", chemical_content.Z_unit_int));
    empty_line();
}

// Works on the shared space group through a reference, so the lookup by symbol refreshes the group
// that other functions use and not a private copy.
void write_current_space_group(const std::string& symbol) {
    trace("write_current_space_group");
    auto& g = space_group_state.space_group;
    // A number of zero means that no group has been established. The test comes before the lookup,
    // so in that case the symbol passed in is not tried.
    if (g.NumSpg == 0) {
        write_screen_and_log("  !! Unknown space group !!");
        empty_line();
        return;
    }
    // Callers may pass a symbol padded with blanks, as run_listing_keyword does with a field of
    // 20, so the padding is removed first.
    odx::Set_SpaceGroup(trim_right(symbol), g);
    empty_line();
    write_screen_and_log("  > Space group:");
    empty_line();
    write_screen_and_log("   .  Number of space group: " + rt::format("(I3)", g.NumSpg));
    write_screen_and_log("   . Hermann-Mauguin symbol: " + trim_right(field(g.SPG_Symb, 20)));
    write_screen_and_log("   .       Crystal symmetry: " + trim_right(field(g.CrystalSys, 12)));
    write_screen_and_log("   .             Laue class: " + trim_right(field(g.Laue, 5)));
    write_screen_and_log("   .           Lattice type: " + trim_right(field(g.Bravais, 51)));
    write_screen_and_log("   .   General multiplicity: " + rt::format("(I3)", g.Multip));
    write_screen_and_log("   .         Centrosymmetry: " + trim_right(field(g.Centre, 80)));
    if (keyword_ACTA) write_CIF_file("SPACE_GROUP");
}

// Writes either the displacement parameters or the positions of all atoms, in a layout chosen from
// three conditions: the ADP request, a known space group and input from a control file. With a
// space group the loop also stores the multiplicity and one of the two occupancies in the shared
// atom records, so calling it changes state. An empty atom list is harmless here and gives
// headings only.
void write_atoms_list() {
    trace("write_atoms_list");
    const auto& q = listing_requests;
    auto& atoms = atom_list_state.atoms;
    const bool spgr = space_group_state.keyword_SPGR;
    const bool control_file = CIF_run_state.PCR_input_switch;
    const bool angstrom = q.atom_list_in_angstrom;
    empty_line();
    write_screen_and_log("  > ATOMS LIST:");
    empty_line();
    const std::string adp_header = "   NAME     LABEL    U_11      U_22      U_33      U_23      U_13      U_12";
    const std::string in_A = "         x(A)      y(A)      z(A)";
    // The tests here must mirror those of the loop below, since each heading belongs to one row
    // layout. In the detailed ADP form the rms columns are missing from this first heading because
    // a full heading is repeated for each atom.
    if (q.keyword_WRITE_ADP)
        write_screen_and_log(q.write_adp_details ? adp_header : adp_header + "     rms_U1   rms_U2   rms_U3");
    else if (spgr && control_file)
        write_screen_and_log(
            std::string("         NAME     LABEL          x         y         z      Biso       Occ    Occ(%)   Mult") +
            (angstrom ? in_A : ""));
    else if (spgr)
        write_screen_and_log(angstrom ? "         NAME     LABEL          x         y         z       Beq       Occ    "
                                        "Occ(%)   Mult" + in_A
                                      : "         NAME     LABEL          x         y         z       Beq      Occ     "
                                        "Occ(%)   Mult");
    else
        write_screen_and_log(std::string("   NAME     LABEL          x         y         z       Beq       Occ") +
                             (angstrom ? in_A : ""));
    empty_line();
    const auto& g = space_group_state.space_group;
    // The floor of 1 keeps the later divisions by M defined when the group carries no
    // multiplicity.
    const int M = std::max(g.Multip, 1);
    float f = 0.0f;
    // The first atom serves as the reference for chemical occupancy: f is chosen so that its own
    // value becomes 1. With M = 8, multiplicity 4 and occ 0.25 the denominator is 8 x 0.25 / 4 =
    // 0.5 and f = 2. Reordering the atoms can therefore change every percentage. If the first occ
    // is zero, f stays 0 and so do all the results.
    if (spgr && control_file && !atoms.empty()) {
        auto& a = atoms[0];
        a.mult = std::max(odx::Site_Multiplicity({a.coord[0], a.coord[1], a.coord[2]}, g), 1);
        float denominator = static_cast<float>(M) * a.occ / static_cast<float>(a.mult);
        f = denominator != 0.0f ? 1.0f / denominator : 0.0f;
    }
    const auto& c = cell_state.cell_parameters;
    // Multiplies each fractional coordinate by its own cell edge, so x = 0.25 on an edge of 10
    // gives 2.5. These are lengths along the cell axes and not Cartesian coordinates;
    // write_atoms_list_cart produces those. Without a known cell the text is empty.
    auto in_angstrom = [&](const atom_record& a) {
        return angstrom && cell_state.keyword_CELL
                   ? "   " + rt::format("(3F10.5)", a.coord[0] * c[0], a.coord[1] * c[1], a.coord[2] * c[2])
                   : std::string();
    };
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        auto& a = atoms[i];
        const std::string names = field(a.label, 4) + "     " + field(a.typ, 4) + "  ";
        if (q.keyword_WRITE_ADP) {
            // Atoms without anisotropic parameters are skipped, so this listing can be shorter
            // than the atom list.
            if (!a.aniso) continue;
            // Stored U11 U22 U33 U12 U13 U23; shown U11 U22 U33 U23 U13 U12.
            const auto& u = a.adp;
            const std::string terms = rt::format("(6F10.5)", u[0], u[1], u[2], u[5], u[4], u[3]);
            const std::string dashes = "  " + std::string(80, '-');
            if (q.write_adp_details) {
                write_screen_and_log(dashes);
                write_screen_and_log("   " + names + terms);
                write_screen_and_log(dashes);
                empty_line();
            }
            std::array<float, 3> rms{};
            std::string remark;
            // Fills rms and remark, which the row below prints, so it has to run before that row
            // is composed.
            convert_aniso_ADP(u, rms, remark, q.write_adp_details);
            if (q.write_adp_details) {
                write_screen_and_log(adp_header + "     rms_U1   rms_U2   rms_U3");
                empty_line();
            }
            write_screen_and_log("   " + names + terms + rt::format("(3(1X,F8.5))", rms) + "   " + trim_right(remark));
            if (q.write_adp_details) {
                empty_line();
                empty_line();
            }
            // Ends the ADP case here, so the occupancies in the atom records are not recalculated
            // by this kind of listing.
            continue;
        }
        if (spgr) {
            // Recomputed for each atom from its position, with 1 as the lowest value because it is
            // used as a divisor below.
            const int m = std::max(odx::Site_Multiplicity({a.coord[0], a.coord[1], a.coord[2]}, g), 1);
            a.mult = m;
            // occ: the crystallographic occupancy (m / M for a full site); occ_perc: the chemical one.
            if (control_file)
                a.occ_perc = f * a.occ * static_cast<float>(M / m);
            else
                a.occ = static_cast<float>(m) / static_cast<float>(M);
            // With a control file occ is kept as read and occ_perc is derived: continuing with f =
            // 2 and M = 8, an atom with m = 8 and occ 0.5 gets 2 x 0.5 x 1 = 1. Otherwise occ
            // itself is replaced by m / M, for example 4 / 8 = 0.5, and occ_perc is printed as
            // stored.
            write_screen_and_log("   " + rt::format("(I3)", static_cast<int>(i + 1)) + "   " + names +
                                 rt::format("(6F10.5)", a.coord[0], a.coord[1], a.coord[2], a.Biso, a.occ, a.occ_perc) +
                                 "   " + rt::format("(I4)", m) + in_angstrom(a));
        } else {
            // No multiplicity can be worked out without a space group, so the chemical occupancy
            // is shown in the single Occ column.
            write_screen_and_log("   " + names + rt::format("(5F10.5)", a.coord[0], a.coord[1], a.coord[2], a.Biso, a.occ_perc) +
                                 in_angstrom(a));
        }
    }
    // Comes after the loop, when the atom records hold their new occupancies. The headings go out
    // before the atoms because a CIF loop names its items ahead of their values.
    if (keyword_ACTA) {
        if (q.keyword_WRITE_ADP) {
            write_CIF_file("ATOMS_ANISO_HEADER");
            write_CIF_file("ATOMS_ANISO");
        } else {
            write_CIF_file("ATOMS_HEADER");
            write_CIF_file("ATOMS_HEADER_LOOP");
            write_CIF_file("ATOM");
        }
    }
}

// Converts the fractional positions to Cartesian ones and sends them to up to three places: the
// screen and log, an xyz file, and a SHAPE input file when conn_request asks for one. The two
// files are independent, so failure to open one does not stop the other.
void write_atoms_list_cart() {
    trace("write_atoms_list_cart");
    create_cell_type();
    // Reduces the stored letter to the two supported frames, so an unset value ends up as 'A',
    // with x along a.
    const char frame = cell_state.cartesian_frame == 'C' ? 'C' : 'A';
    empty_line();
    write_screen_and_log(std::string(" Cartesian frame type : ") + (frame == 'C' ? "x // c" : "x // a"));
    empty_line();
    const auto& atoms = atom_list_state.atoms;
    const std::string title = trim_right(beam_state.main_title);
    constexpr int shape_unit = 22, xyz_unit = 23;
    // The test of the request comes first, so an existing tavrex_shape.dat is not opened for
    // writing unless it was asked for. If opening fails the SHAPE output is simply left out.
    const bool shape = conn_request.shape && rt::open_write(shape_unit, "tavrex_shape.dat").ok();
    if (shape) {
        // SHAPE expects the number of ligands and the place of the central atom. The centre is
        // taken to be the first atom, so 7 atoms give the line "6 1", and the atom list must be
        // ordered accordingly.
        for (const std::string& l :
             {std::string("! Input file for SHAPE, created by TAVREX (VK/ZELVA-PWNQ Quellin)"), "$ " + title,
              std::string("! Ligands    central atom (line 1 in the atoms list)"),
              trim_right(adjust_left(rt::format("(1X,I3)", static_cast<int>(atoms.size()) - 1))) + " " +
                  trim_right(adjust_left(rt::format("(1X,I3)", 1))),
              std::string("! Polyedron will be compared to any kind of polyedra"),
              std::string("1 2 3 4 5 6 7 8 9 10 11 12 13"), std::string("! Label for the structure"),
              title.size() >= 16 ? title.substr(0, 15) : title, std::string("! List of cartesian atomic coordinates")})
            rt::write_record(shape_unit, l);
    }
    const std::string xyz = frame == 'A' ? "tavrex_cart_A.xyz" : "tavrex_cart_C.xyz";
    const bool written = rt::open_write(xyz_unit, xyz).ok();
    if (written) {
        // An xyz file begins with the number of atoms and a title line, so both are written before
        // the coordinates, and the count has to equal the number of records that follow.
        rt::write_record(xyz_unit, rt::format("(I6)", static_cast<int>(atoms.size())));
        rt::write_record(xyz_unit, trim_right(field(beam_state.main_title, 80)));
    }
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        const auto& a = atoms[i];
        const auto X = odx::Vector_To_Cartesian("D", {a.coord[0], a.coord[1], a.coord[2]}, cell_state.crystal_cell);
        const std::string xyz_text = rt::format("(3F12.6)", X[0], X[1], X[2]);
        // Turning the details off silences only this table; the files still receive every atom.
        if (details_on_screen)
            write_screen_and_log("   " + rt::format("(I3)", static_cast<int>(i + 1)) + "   " + field(a.label, 4) + "     " +
                                 field(a.typ, 4) + "  " + xyz_text);
        // The xyz file identifies atoms by type, whereas the SHAPE file uses their labels.
        if (written) rt::write_record(xyz_unit, field(a.typ, 4) + xyz_text);
        if (shape) rt::write_record(shape_unit, field(a.label, 4) + "  " + xyz_text);
    }
    if (written) {
        rt::close(xyz_unit);
        empty_line();
        write_screen_and_log("   > " + xyz + " file has been created.");
        empty_line();
    } else {
        write_spaced_message("   ! Unable to create the " + xyz + " file !");
    }
    if (shape) {
        rt::close(shape_unit);
        empty_line();
        write_screen_and_log("   > tavrex_shape.dat file for SHAPE has been created.");
        empty_line();
    }
}

// Formula and weight are printed in any case. The other lines appear only when their value is
// known: a zero count, a density up to 0.01 or a content text starting with '?' is treated as
// missing.
void write_molecular_features() {
    trace("write_molecular_features");
    const auto& c = chemical_content;
    empty_line();
    write_screen_and_log("  >> Molecular features:");
    empty_line();
    write_screen_and_log("    . formula                                     : " + trim_right(c.molecular_formula));
    if (c.Z_unit_int != 0)
        write_screen_and_log("    . number of formula units                     : " + rt::format("(I3)", c.Z_unit_int));
    if (!c.content_text.empty() && c.content_text[0] != '?')
        write_screen_and_log("    . content                                     : " + trim_right(c.content_text));
    write_screen_and_log("    . weight                                      : " + rt::format("(F8.2)", c.formula_weight));
    if (c.crystal_density > 0.01f)
        write_screen_and_log("    . density                                     : " + rt::format("(F9.3)", c.crystal_density));
    if (c.electron_count != 0)
        write_screen_and_log("    . total number of electrons in the molecule   : " + rt::format("(I6)", c.electron_count));
    empty_line();
}

// Records a request without carrying it out, apart from messages. Where a listing depends on data,
// its flag is set to whether those data are known at this moment, so the keyword that supplies
// them has to come earlier. Returns false if the word is not a listing keyword.
bool identify_listing_keyword(const std::string& k, int argument_count) {
    auto& q = listing_requests;
    const auto& a = keyword_input.argument;
    // No more than 20 arguments are looked at, whatever count is passed in.
    const int n = std::min(argument_count, 20);
    if (is_atom_list(k)) {
        // The plain list and the ADP list exclude each other: each keyword clears the flag of the
        // other, so the last one given decides what write_atoms_list prints.
        q.keyword_LST_ATOMS = true;
        q.keyword_WRITE_ADP = false;
        q.atom_list_cartesian = false;
        for (int i = 0; i < n; ++i) {
            const std::string w = trim_right(a[i]);
            if (w.compare(0, 4, "CART") == 0) {
                q.atom_list_cartesian = true;
                // The size test protects the reading of w[5]. CART_C selects frame C and CART_A
                // frame A, while CART alone keeps the frame already stored.
                if (w.size() > 5 && w[4] == '_') {
                    if (w[5] == 'A') set_frame('A');
                    else if (w[5] == 'C') set_frame('C');
                }
            } else if (w.compare(0, 4, "IN_A") == 0) {
                q.atom_list_in_angstrom = true;
            }
        }
    } else if (is_one_of(k, {"WRITE_ADP", "WRITE_UIJ"})) {
        q.keyword_WRITE_ADP = true;
        q.keyword_LST_ATOMS = false;
        // DETAILS counts only as the first argument, and any ending after those seven letters is
        // accepted.
        q.write_adp_details = n > 0 && a[0].compare(0, 7, "DETAILS") == 0;
    } else if (is_one_of(k, {"WRITE_CHEM", "WRITE_CHEMICAL_FORMULA", "WRITE_MOLECULE", "OUTPUT_CHEM",
                             "OUTPUT_CHEMICAL_FORMULA", "OUTPUT_MOLECULE"})) {
        // A formula made only of blanks is treated as unknown. The flag is then false and running
        // the keyword prints nothing.
        q.keyword_WRITE_CHEM = !trim_right(chemical_content.molecular_formula).empty();
        if (!q.keyword_WRITE_CHEM) write_spaced_message("  Chemical formula not known !");
    } else if (is_one_of(k, {"WRITE_QVEC", "OUTPUT_QVEC"})) {
        q.keyword_WRITE_QVEC = star_k_request.keyword_QVEC;
        if (!q.keyword_WRITE_QVEC) write_spaced_message("  QVEC has to be known for WRITE_QVEC keyword");
    } else if (is_one_of(k, {"WRITE_SG", "WRITE_SPACE_GROUP"})) {
        q.keyword_WRITE_SG = space_group_state.keyword_SPGR;
        if (!q.keyword_WRITE_SG) write_spaced_message("  SPGR keyword is mandatory for WRITE_SG keyword");
    } else if (is_one_of(k, {"WRITE_WAVE", "OUTPUT_WAVE"})) {
        q.keyword_WRITE_WAVE = beam_state.keyword_WAVE;
        if (!q.keyword_WRITE_WAVE) write_spaced_message("  Wave has to be known for WRITE_WAVE keyword");
    } else if (is_one_of(k, {"WRITE_Z", "WRITE_ZUNIT"})) {
        q.keyword_WRITE_Z = chemical_content.keyword_ZUNIT;
        if (!q.keyword_WRITE_Z) write_spaced_message("  ZUNIT has to be known for WRITE_ZUNIT keyword");
    } else if (is_one_of(k, {"WRITE_DEVICE", "OUTPUT_DEVICE", "DEVICE", "WRITE_DIFFRACTO", "OUTPUT_DIFFRACTO", "DIFFRACTO",
                             "WRITE_DIFFRACTOMETER", "OUTPUT_DIFFRACTOMETER", "DIFFRACTOMETER"})) {
        q.keyword_WRITE_DEVICE = true;
    } else if (is_one_of(k, {"WRITE_BEAM", "WRITE_INCIDENT_BEAM", "OUTPUT_BEAM", "OUTPUT_INCIDENT_BEAM"})) {
        q.keyword_WRITE_BEAM = true;
    } else if (is_one_of(k, {"WRITE_SUPERCELL", "OUTPUT_SUPERCELL"})) {
        q.keyword_WRITE_SUPERCELL = supercell_request.keyword_SUPERCELL;
        if (!q.keyword_WRITE_SUPERCELL) write_spaced_message("  SUPERCELL has to be known for WRITE_SUPERCELL keyword");
    } else if (is_one_of(k, {"SHIFT_2TH", "SHIFT_2THETA", "2TH_SHIFT", "2THETA_SHIFT"})) {
        identify_two_theta_shift(n);
    } else if (is_one_of(k, {"XRAYS_WAVELENGTH", "X_WAVE"})) {
        q.keyword_X_WAVE = true;
        if (n == 0) {
            q.anode_listed.fill(true);
        } else {
            // Cleared first so that anodes from an earlier request do not remain. Only the first
            // two letters are compared, without regard to case, so "cu_ka" selects Cu. A word that
            // matches no anode selects nothing and gives no message.
            q.anode_listed.fill(false);
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < 7; ++j)
                    if (odx::Upper_Case(a[i].substr(0, 2)) == odx::Upper_Case(anode_lines[j].symbol))
                        q.anode_listed[j] = true;
        }
    } else {
        return false;
    }
    return true;
}

// Carries out one keyword that has been identified before, and relies on the flags set there. The
// groups of spellings must stay equal to those of identify_listing_keyword, or a word would be
// accepted by one stage and refused by the other. SHIFT_2TH has an empty branch because its work
// is finished at identification; it still returns true as a known keyword.
bool run_listing_keyword(const std::string& k) {
    const auto& q = listing_requests;
    if (is_atom_list(k) || is_one_of(k, {"WRITE_ADP", "WRITE_UIJ"})) {
        // The empty list is caught here with a message, before either writer starts.
        if (atom_list_state.atoms.empty())
            write_spaced_message(" > No input atoms !");
        else if (q.atom_list_cartesian && !q.keyword_WRITE_ADP)
            write_atoms_list_cart();
        else
            write_atoms_list();
    } else if (is_one_of(k, {"WRITE_CHEM", "WRITE_CHEMICAL_FORMULA", "WRITE_MOLECULE", "OUTPUT_CHEM",
                             "OUTPUT_CHEMICAL_FORMULA", "OUTPUT_MOLECULE"})) {
        if (q.keyword_WRITE_CHEM) write_molecular_features();
    } else if (is_one_of(k, {"WRITE_QVEC", "OUTPUT_QVEC"})) {
        if (q.keyword_WRITE_QVEC) write_QVEC();
    } else if (is_one_of(k, {"WRITE_SG", "WRITE_SPACE_GROUP"})) {
        // The space group is tested again beside the request flag, since it may have been cleared
        // after the keyword was identified.
        if (q.keyword_WRITE_SG && space_group_state.keyword_SPGR)
            write_current_space_group(field(space_group_state.space_group_symbol, 20));
    } else if (is_one_of(k, {"WRITE_WAVE", "OUTPUT_WAVE"})) {
        if (beam_state.keyword_WAVE) write_wave_features();
    } else if (is_one_of(k, {"WRITE_Z", "WRITE_ZUNIT"})) {
        if (chemical_content.keyword_ZUNIT) write_Zunit_features();
    } else if (is_one_of(k, {"WRITE_DEVICE", "OUTPUT_DEVICE", "DEVICE", "WRITE_DIFFRACTO", "OUTPUT_DIFFRACTO", "DIFFRACTO",
                             "WRITE_DIFFRACTOMETER", "OUTPUT_DIFFRACTOMETER", "DIFFRACTOMETER"})) {
        write_device_features();
    } else if (is_one_of(k, {"WRITE_BEAM", "WRITE_INCIDENT_BEAM", "OUTPUT_BEAM", "OUTPUT_INCIDENT_BEAM"})) {
        write_beam_features();
    } else if (is_one_of(k, {"WRITE_SUPERCELL", "OUTPUT_SUPERCELL"})) {
        if (q.keyword_WRITE_SUPERCELL) write_SUPERCELL();
    } else if (is_one_of(k, {"SHIFT_2TH", "SHIFT_2THETA", "2TH_SHIFT", "2THETA_SHIFT"})) {
    } else if (is_one_of(k, {"XRAYS_WAVELENGTH", "X_WAVE"})) {
        if (q.keyword_X_WAVE) write_xrays_wavelength();
    } else {
        return false;
    }
    return true;
}

// Runs the recorded requests in the order written here, whatever order the keywords had in the
// file.
void run_listing_steps_of_keyword_file() {
    const auto& q = listing_requests;
    if (q.keyword_WRITE_QVEC) write_QVEC();
    if (q.keyword_WRITE_WAVE && beam_state.keyword_WAVE) write_wave_features();
    if (q.keyword_WRITE_BEAM) write_beam_features();
    if (q.keyword_WRITE_DEVICE) write_device_features();
    if (q.keyword_WRITE_Z && chemical_content.keyword_ZUNIT) write_Zunit_features();
    // One call covers both kinds of atom listing, because write_atoms_list chooses the layout from
    // the ADP flag. An empty atom list is passed over silently, unlike in run_listing_keyword.
    if ((q.keyword_LST_ATOMS || q.keyword_WRITE_ADP) && !atom_list_state.atoms.empty()) write_atoms_list();
    if (q.keyword_X_WAVE) write_xrays_wavelength();
}

}  // namespace tavrex
