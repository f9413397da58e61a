/*
 * Turns the atom-listing keywords into shared option switches and prints the stored atoms in one
 * of three layouts: coordinates with occupancies, displacement tensors with r.m.s. values, or
 * Cartesian coordinates that also go to an .xyz file. The work has two stages: the identify
 * function only sets switches, and the run function reads them to choose a writer, so it has to
 * come second. The coordinate listing does more than print: when a space group is set, it stores
 * site multiplicities and rescaled occupancies back into the atom list. With CIF output on, it
 * also writes the matching atom loop, and a flag keeps that loop from being written twice.
 */
#include "tavrex/atomic_geometry/tavrex_atom_listing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

#include "cell/cell_conversions.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/string_utilities.h"
#include "tavrex/atomic_geometry/tavrex_adp.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/cif_output/tavrex_cif_writer.h"
#include "tavrex/atomic_geometry/tavrex_connectivity.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/structure/tavrex_symmetry.h"
#include "tavrex/structure/tavrex_transformations.h"

namespace tavrex {

namespace {

// Both units can be open at once during the Cartesian listing, so the two numbers must differ.
constexpr int shape_unit = 22, coordinates_unit = 23;

// The comparison is exact and case-sensitive, so a lower-case keyword or one with an extra suffix
// does not match.
bool is_one_of(const std::string& word, std::initializer_list<const char*> forms) {
    return std::any_of(forms.begin(), forms.end(), [&](const char* f) { return word == f; });
}

void empty_line() { write_screen_and_log(""); }

// A text in a field of n characters: its first n characters, blank-padded.
std::string field(const std::string& text, std::size_t n) {
    // The cut and the padding together give exactly n characters: with n = 4, Fe1 gains one blank
    // and Fe12A loses its final A. The fixed columns of the listings and of the coordinate files
    // rely on this.
    std::string t = text.substr(0, std::min(n, text.size()));
    t.resize(n, ' ');
    return t;
}

// The result is 15 characters wide (4 + 5 + 4 + 2). The headings are spaced by hand to fit, so a
// change of width here needs the same change there.
std::string name_columns(const atom_record& a) { return field(a.label, 4) + "     " + field(a.typ, 4) + "  "; }

// Each fraction is multiplied by its own axis length, which gives distances along the cell axes
// and not Cartesian coordinates: x = 0.25 with a = 10 lists 2.5 whatever the cell angles are.
std::string angstrom_columns(const atom_record& a) {
    const auto& p = cell_state.cell_parameters;
    return "   " + rt::format("(3F10.5)", a.coord[0] * p[0], a.coord[1] * p[1], a.coord[2] * p[2]);
}

std::string frame_text() { return trim_right(cartesian_frame_text()); }

// Stored U11 U22 U33 U12 U13 U23, listed U11 U22 U33 U23 U13 U12.
std::array<float, 6> listed_U(const atom_record& a) {
    // Indices 3, 4 and 5 hold U12, U13 and U23, so taking them as 5, 4, 3 gives the order of the
    // headings. Only the listing uses this order; the conversion receives the stored one.
    const auto& u = a.adp;
    return {u[0], u[1], u[2], u[5], u[4], u[3]};
}

// R.m.s. displacements along the principal axes of U; the remark of a tensor that is
// not positive definite.
void rms_displacements(const atom_record& a, bool details, std::array<float, 3>& rms, std::string& remark) {
    // The conversion takes the kind of its input terms from the global THERM switches, not from an
    // argument. They are therefore set to Uij for this one call and restored from the copy
    // afterwards; without the restore, a listing would change how a later THERM calculation reads
    // its values.
    auto& t = therm_inputs;
    const therm_inputs_type kept = t;
    t.therm_Uij = true;
    t.therm_Bij = t.therm_beta = t.therm_SHELX = false;
    std::array<float, 3> eigen{};
    convert_aniso_ADP(a.adp, eigen, remark, details);
    t = kept;
    for (int i = 0; i < 3; ++i) {
        // Printed details already turned the mean squares into r.m.s. values.
        if (details) {
            rms[i] = eigen[i];
        } else {
            // A mean square of 0.04 becomes 0.2. A negative one, from a tensor that is not
            // positive definite, has no real root and is passed on unchanged, so it shows as a
            // negative number beside the remark instead of as NaN.
            rms[i] = eigen[i] >= 0.0f ? std::sqrt(eigen[i]) : eigen[i];
        }
    }
}

// With details on, the conversion prints its own report in the middle of this function. The tensor
// is therefore shown between rules before the call, and the headings are repeated after it so that
// the final row can still be read.
void adp_line(const atom_record& a) {
    const auto& o = atom_listing_options;
    const std::string dashes = "  " + std::string(80, '-');
    if (o.write_adp_details) {
        write_screen_and_log(dashes);
        write_screen_and_log("   " + name_columns(a) + rt::format("(6F10.5)", listed_U(a)));
        write_screen_and_log(dashes);
        empty_line();
    }
    std::array<float, 3> rms{};
    std::string remark;
    rms_displacements(a, o.write_adp_details, rms, remark);
    if (o.write_adp_details) {
        write_screen_and_log(
            "   NAME     LABEL    U_11      U_22      U_33      U_23      U_13      U_12     rms_U1   rms_U2   rms_U3");
        empty_line();
    }
    write_screen_and_log("   " + name_columns(a) + rt::format("(6F10.5)", listed_U(a)) +
                         rt::format("(3(1X,F8.5))", rms[0], rms[1], rms[2]) + "   " + field(remark, 48));
    if (o.write_adp_details) {
        empty_line();
        empty_line();
    }
}

}  // namespace

namespace {
// The comma expression stores write_atoms_list in atom_list_writer during static initialisation;
// the constant itself exists only to carry that side effect.
[[maybe_unused]] const bool atom_list_writer_set = (atom_list_writer = write_atoms_list, true);
}  // namespace

void write_atoms_list() {
    if (debug.debug_level_2) write_debug_trace(2, "write_atoms_list");
    const auto& o = atom_listing_options;
    auto& atoms = atom_list_state.atoms;
    const auto& g = space_group_state.space_group;
    const bool spgr = space_group_state.keyword_SPGR;
    const bool control_file = CIF_run_state.PCR_input_switch;
    const bool angstrom = o.atom_list_in_angstrom;
    empty_line();
    write_screen_and_log("  > ATOMS LIST:");
    empty_line();
    if (o.keyword_WRITE_ADP) {
        write_screen_and_log(o.write_adp_details
                                 ? "   NAME     LABEL    U_11      U_22      U_33      U_23      U_13      U_12"
                                 : "   NAME     LABEL    U_11      U_22      U_33      U_23      U_13      U_12"
                                   "     rms_U1   rms_U2   rms_U3");
    } else if (spgr && control_file) {
        write_screen_and_log(std::string("         NAME     LABEL          x         y         z      Biso       Occ    "
                                         "Occ(%)   Mult") +
                             (angstrom ? "         x(A)      y(A)      z(A)" : ""));
    } else if (spgr) {
        write_screen_and_log(angstrom ? "         NAME     LABEL          x         y         z       Beq       Occ    "
                                        "Occ(%)   Mult         x(A)      y(A)      z(A)"
                                      : "         NAME     LABEL          x         y         z       Beq      Occ     "
                                        "Occ(%)   Mult");
    } else {
        write_screen_and_log(angstrom ? "   NAME     LABEL          x         y         z       Beq       Occ         "
                                        "x(A)      y(A)      z(A)"
                                      : "   NAME     LABEL          x         y         z       Beq       Occ");
    }
    empty_line();
    // M is used as a divisor below, so a multiplicity of zero is raised to 1.
    const int M = std::max(1, g.Multip);
    // Control files give occupancies in the multiplicity convention: the first atom sets the
    // scale, and its site multiplicity is stored whichever listing follows.
    float f = 0.0f;
    if (spgr && control_file && !atoms.empty()) {
        atoms[0].mult = GET_SITE_MULTIPLICITY(atoms[0].coord);
        // This is the chemical occupancy of the first atom before scaling, M * occ / m, and f is
        // its inverse, so the first atom is taken as fully occupied. With M = 8, occ = 0.5 and m =
        // 4 it gives 1, hence f = 1. A zero occupancy gives f = 0, which avoids the division and
        // lists 0 for the percentages.
        const float first = static_cast<float>(M) * atoms[0].occ / static_cast<float>(std::max(1, atoms[0].mult));
        f = first != 0.0f ? 1.0f / first : 0.0f;
    }
    const bool with_A = angstrom && cell_state.keyword_CELL;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        auto& a = atoms[i];
        if (o.keyword_WRITE_ADP) {
            // Isotropic atoms are skipped without a row, and the continue keeps the tensor listing
            // from touching the occupancies further down.
            if (a.aniso) adp_line(a);
            continue;
        }
        if (spgr) {
            const int m = GET_SITE_MULTIPLICITY(a.coord);
            a.mult = m;
            if (control_file) {
                // M / m is an integer division, which is exact because a site multiplicity divides
                // the general one. With f = 1, M = 8 and m = 4, a stored occupancy of 0.25 gives
                // 0.25 * 2 = 0.5, a half-filled site.
                a.occ_perc = f * a.occ * static_cast<float>(M / std::max(1, m));
            } else {
                // Chemical occupancy times m / M: m / M alone would turn a half-filled site
                // into a full one in the SHELX and control files written from the list.
                a.occ = a.occ_perc * static_cast<float>(m) / static_cast<float>(M);
            }
            std::string line = "   " + rt::format("(I3)", static_cast<int>(i + 1)) + "   " + name_columns(a) +
                               rt::format("(6F10.5)", a.coord[0], a.coord[1], a.coord[2], a.Biso, a.occ, a.occ_perc) +
                               "   " + rt::format("(I4)", m);
            if (with_A) line += angstrom_columns(a);
            write_screen_and_log(line);
        } else {
            std::string line = "   " + name_columns(a) +
                               rt::format("(5F10.5)", a.coord[0], a.coord[1], a.coord[2], a.Biso, a.occ_perc);
            if (with_A) line += angstrom_columns(a);
            write_screen_and_log(line);
        }
    }
    // One loop of each kind per CIF file, as a data block holds each item once.
    if (!keyword_ACTA) return;
    if (o.keyword_WRITE_ADP) {
        // The flag is set only after the loop has been written, and the tensor loop and the
        // coordinate loop have separate flags, so one listing of each kind can reach the same CIF
        // file.
        if (atom_aniso_in_CIF_output) return;
        write_CIF_file("ATOMS_ANISO_HEADER");
        write_CIF_file("ATOMS_ANISO");
        atom_aniso_in_CIF_output = true;
    } else {
        if (atom_sites_in_CIF_output) return;
        write_CIF_file("ATOMS_HEADER");
        write_CIF_file("ATOMS_HEADER_LOOP");
        write_CIF_file("ATOM");
        atom_sites_in_CIF_output = true;
    }
}

void write_atoms_list_cart() {
    if (debug.debug_level_2) write_debug_trace(2, "write_atoms_list_cart");
    // This has to come before the loop, which converts the coordinates with crystal_cell.
    create_cell_type();
    const auto& cell = cell_state.crystal_cell;
    const auto& atoms = atom_list_state.atoms;
    const std::string title = trim_right(beam_state.main_title);
    empty_line();
    write_screen_and_log(" Cartesian frame type : " + frame_text());
    empty_line();
    const bool shape = conn_request.shape;
    if (shape && rt::open_write(shape_unit, "tavrex_shape.dat", rt::Replace::at_close).ok()) {
        rt::write_record(shape_unit, "! Input file for SHAPE, created by TAVREX (VK/ZELVA-PWNQ Quellin)");
        rt::write_record(shape_unit, "$ " + title);
        rt::write_record(shape_unit, "! Ligands    central atom (line 1 in the atoms list)");
        // The record holds the number of ligands and the position of the central atom. The first
        // atom in the list is taken as the centre, so seven atoms give 6 and 1.
        rt::write_record(shape_unit,
                         trim_right(adjust_left(rt::format("(2(1X,I3))", static_cast<int>(atoms.size()) - 1, 1))));
        rt::write_record(shape_unit, "! Polyedron will be compared to any kind of polyedra");
        rt::write_record(shape_unit, "1 2 3 4 5 6 7 8 9 10 11 12 13");
        rt::write_record(shape_unit, "! Label for the structure");
        // The structure label is held to 15 characters; a shorter title is written whole.
        rt::write_record(shape_unit, title.size() >= 16 ? title.substr(0, 15) : title);
        rt::write_record(shape_unit, "! List of cartesian atomic coordinates");
    }
    // Any frame other than A writes to the C file name.
    const std::string name = cell_state.cartesian_frame == 'A' ? "tavrex_cart_A.xyz" : "tavrex_cart_C.xyz";
    const bool xyz = rt::open_write(coordinates_unit, name, rt::Replace::at_close).ok();
    if (!xyz) write_spaced_message(" ! Unable to create the " + name + " file !");
    if (xyz) {
        // An .xyz file starts with the atom count and one comment line, so both records must come
        // before the coordinates.
        rt::write_record(coordinates_unit, rt::format("(I6)", static_cast<int>(atoms.size())));
        rt::write_record(coordinates_unit, field(beam_state.main_title, 80));
    }
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        const auto& a = atoms[i];
        const odx::Vec3 X = odx::Vector_To_Cartesian("D", {a.coord[0], a.coord[1], a.coord[2]}, cell);
        const std::string xyz_text = rt::format("(3F12.6)", X[0], X[1], X[2]);
        if (details_on_screen)
            write_screen_and_log("   " + rt::format("(I3)", static_cast<int>(i + 1)) + "   " + name_columns(a) + xyz_text);
        if (xyz) rt::write_record(coordinates_unit, field(a.typ, 4) + xyz_text);
        // Testing the unit instead of the request also covers a file that could not be opened: the
        // atoms are still listed, and no record goes to a closed unit.
        if (rt::is_open(shape_unit)) rt::write_record(shape_unit, field(a.label, 4) + "  " + xyz_text);
    }
    // This must be read before the units are closed, since the message below depends on it.
    const bool shape_written = rt::is_open(shape_unit);
    rt::close(coordinates_unit);
    rt::close(shape_unit);
    if (xyz) {
        empty_line();
        write_screen_and_log("   > " + name + " file has been created.");
        empty_line();
    }
    if (shape_written) {
        empty_line();
        write_screen_and_log("   > tavrex_shape.dat file for SHAPE has been created.");
        empty_line();
    }
}

bool identify_atom_listing_keyword(const std::string& k, int argument_count) {
    auto& o = atom_listing_options;
    if (is_one_of(k, {"LST_ATOMS", "ATOM_LST", "ATOM_LIST", "LIST_ATOM_LIST", "LIST_ATOMS", "WRITE_ATOMS", "WRITE_ATMS"})) {
        o.keyword_LST_ATOMS = true;
        // The two listing keywords switch each other off, so the last one read decides between
        // coordinates and tensors.
        o.keyword_WRITE_ADP = false;
        o.atom_list_cartesian = false;
        for (int i = 0; i < argument_count; ++i) {
            const std::string w = trim_right(keyword_input.argument[i]);
            const std::string head = w.substr(0, 4);
            if (head == "CART") {
                o.atom_list_cartesian = true;
                // CART_A and CART_C also select the frame, while plain CART or another letter
                // leaves the current frame as it is. The length test comes first because the sixth
                // character is read next.
                if (w.size() > 5 && w[4] == '_') {
                    if (w[5] == 'A' || w[5] == 'C') set_cartesian_frame(w[5], false);
                }
            } else if (head == "IN_A") {
                o.atom_list_in_angstrom = true;
            }
        }
        return true;
    }
    if (is_one_of(k, {"WRITE_ADP", "WRITE_UIJ"})) {
        o.keyword_WRITE_ADP = true;
        o.keyword_LST_ATOMS = false;
        // Only the start of the first argument is compared. A plain WRITE_ADP clears the details
        // left on by an earlier line.
        o.write_adp_details = argument_count > 0 && keyword_input.argument[0].rfind("DETAILS", 0) == 0;
        return true;
    }
    return false;
}

// The result says whether the keyword belongs to this listing, not whether atoms were printed: an
// empty atom list gives a message and still returns true. The names must match those accepted by
// identify_atom_listing_keyword, or a keyword would set switches and then never run.
bool run_atom_listing_keyword(const std::string& k) {
    if (!is_one_of(k, {"LST_ATOMS", "ATOM_LST", "ATOM_LIST", "LIST_ATOM_LIST", "LIST_ATOMS", "WRITE_ATOMS",
                       "WRITE_ATMS", "WRITE_ADP", "WRITE_UIJ"}))
        return false;
    if (atom_list_state.atoms.empty()) {
        write_spaced_message(" > No input atoms !");
    } else if (atom_listing_options.atom_list_cartesian) {
        write_atoms_list_cart();
    } else {
        write_atoms_list();
    }
    return true;
}

}  // namespace tavrex
