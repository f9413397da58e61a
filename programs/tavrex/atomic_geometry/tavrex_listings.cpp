/*
 * Handles the keywords that ask for listings of data already held in the program's shared state.
 * Work is split in two: identify_listing_keyword recognises a word, checks that the data it needs
 * is known and records the request in listing_requests, then run_listing_keyword prints for one
 * word, or run_listing_steps_of_keyword_file for a whole keyword file. Identification therefore
 * has to come before running. Two keywords do more than print: the 2theta shift is stored and
 * echoed during identification, and the space group listing resets the shared group from its
 * symbol and may replace its CIF items.
 */
#include "tavrex/atomic_geometry/tavrex_listings.h"

#include <algorithm>
#include <initializer_list>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/set_spacegroup.h"
#include "text/string_utilities.h"
#include "tavrex/atomic_geometry/tavrex_atom_listing.h"
#include "tavrex/atomic_geometry/tavrex_cell_tools.h"
#include "tavrex/chemistry/tavrex_chemistry.h"
#include "tavrex/cif_output/tavrex_cif_writer.h"
#include "tavrex/atomic_geometry/tavrex_geometry.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_settings_state.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/structure/tavrex_symmetry.h"

namespace tavrex {

namespace {

// The comparison is exact and case-sensitive, so "write_sg" would not match "WRITE_SG"; callers
// must pass the word in capitals.
bool is_one_of(const std::string& word, std::initializer_list<const char*> forms) {
    return std::any_of(forms.begin(), forms.end(), [&](const char* f) { return word == f; });
}

void trace(const char* name) {
    if (debug.debug_level_2) write_debug_trace(2, name);
}

void empty_line() { write_screen_and_log(""); }

// A text in a field of n characters: its first n characters, blank-padded.
std::string field(const std::string& text, std::size_t n) {
    // Taking the smaller length is enough to cut a long text, and the resize then pads a short
    // one: "P 21" in a field of 6 becomes "P 21" plus two blanks.
    std::string f = text.substr(0, std::min(n, text.size()));
    f.resize(n, ' ');
    return f;
}

struct anode_line {
    const char* symbol;
    float ka1, ka2, kb;
};
// The order Ag Mo Cu Ni Co Fe Cr must stay that of listing_requests.anode_listed, because the same
// index selects the flag and the line. Wavelengths are in angstroms.
constexpr anode_line anode_lines[7] = {{"Ag", 0.55942f, 0.5638f, 0.4971f},    {"Mo", 0.70932f, 0.71361f, 0.6323f},
                                       {"Cu", 1.5406f, 1.5444f, 1.3922f},     {"Ni", 1.65794f, 1.66178f, 1.50016f},
                                       {"Co", 1.789f, 1.79289f, 1.62082f},    {"Fe", 1.93608f, 1.94002f, 1.75664f},
                                       {"Cr", 2.28975f, 2.29365f, 2.08491f}};


// SHIFT_2TH zero [cos [sin]]: the 2theta correction of the reflection listings.
void identify_two_theta_shift(int n) {
    if (n == 0) {
        write_argument_warning("0", "SHIFT_2TH");
        return;
    }
    listing_requests.keyword_SHIFT_2TH = true;
    // Starts at zero so that terms left out count as no correction: "SHIFT_2TH 0.02" gives zero
    // 0.02, cosine 0 and sine 0.
    std::array<float, 3> terms{};
    for (int i = 0; i < std::min(n, 3); ++i)  // terms holds 3: a fourth argument would write past it
        if (!read_real_word(keyword_input.argument[i], terms[i])) {
            write_read_error_line("SHIFT_2TH");
            return;
        }
    // Assigned only after every word has been read, so an unreadable argument leaves the previous
    // correction whole instead of half replaced.
    two_theta_shift = {terms[0], terms[1], terms[2]};
    empty_line();
    write_screen_and_log("  > Shift 2theta (deg):" + rt::format("(F10.5)", terms[0]));
    write_screen_and_log("     . cosTheta shift :" + rt::format("(F10.5)", terms[1]));
    write_screen_and_log("     . sinTheta shift :" + rt::format("(F10.5)", terms[2]));
}

}  // namespace

void write_device_features() {
    trace("write_device_features");
    // With screen output off the whole listing is skipped, log lines included, since both are
    // written by the same calls.
    if (!screen_output) return;
    const auto& d = device_state;
    // An empty text or one starting with '?' counts as not known, and its line is left out. The
    // empty test must come first, as it guards the access to character 0.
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
    // rfind with position 0 tests the start of the text, so anything after the word "neutrons" is
    // ignored. A beam type that matches neither prefix, an empty one included, is reported as
    // X-rays.
    if (t.rfind("neutrons", 0) == 0) write_screen_and_log(" > Incident radiation beam : neutrons");
    else if (t.rfind("electrons", 0) == 0) write_screen_and_log(" > Incident radiation beam : electrons");
    else write_screen_and_log(" > Incident radiation beam : X-rays");
    write_wave_features();
}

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
        // The mean Ka wavelength weights Ka1 twice as much as Ka2. For Cu: (2 * 1.5406 + 1.5444) /
        // 3 = 1.54187.
        write_screen_and_log("  " + std::string(a.symbol) +
                             rt::format("(4(2X,F10.5))", a.ka1, a.ka2, (2.0f * a.ka1 + a.ka2) / 3.0f, a.kb));
    }
}

void write_QVEC() {
    trace("write_QVEC");
    empty_line();
    write_screen_and_log("  > Modulation wave vector Qvec = " + rt::format("(3F6.2)", star_k_request.qvec));
}

void write_Zunit_features() {
    trace("write_Zunit_features");
    if (!screen_output) return;
    empty_line();
    write_screen_and_log("  > Z unit number of molecular unit) = " + rt::format("(I3)", chemical_content.Z_unit_int));
    empty_line();
}

// Lists the group named by symbol, provided a group is already set in the shared state; the symbol
// alone is not enough, since a zero group number ends the listing before the symbol is looked at.
void write_current_space_group(const std::string& symbol) {
    trace("write_current_space_group");
    auto& g = space_group_state.space_group;
    if (g.NumSpg == 0) {
        write_screen_and_log("  !! Unknown space group !!");
        empty_line();
        return;
    }
    // g is a reference to the shared space group, so this call works on the program's current
    // group and not on a local copy. The lines below read their values from it and must stay after
    // it.
    odx::Set_SpaceGroup(trim_right(symbol), g);
    empty_line();
    write_screen_and_log("  > Space group:");
    empty_line();
    write_screen_and_log("   .  Number of space group: " + rt::format("(I3)", g.NumSpg));
    // field limits the text to its column width and trim_right then removes the padding, so long
    // descriptions are cut and short ones carry no trailing blanks.
    write_screen_and_log("   . Hermann-Mauguin symbol: " + trim_right(field(g.SPG_Symb, 20)));
    write_screen_and_log("   .       Crystal symmetry: " + trim_right(field(g.CrystalSys, 12)));
    write_screen_and_log("   .             Laue class: " + trim_right(field(g.Laue, 5)));
    write_screen_and_log("   .           Lattice type: " + trim_right(field(g.Bravais, 51)));
    write_screen_and_log("   .   General multiplicity: " + rt::format("(I3)", g.Multip));
    write_screen_and_log("   .         Centrosymmetry: " + trim_right(field(g.Centre, 80)));
    // The data block names each item once: a new group's items replace those written before.
    if (keyword_ACTA) {
        // The flag tells that a group's items were written earlier. Dropping has to come before
        // writing, or the new items would be removed with the old ones.
        if (space_group_in_CIF_output) drop_CIF_section_items("SPACE_GROUP");
        write_CIF_file("SPACE_GROUP");
        space_group_in_CIF_output = true;
    }
}

void write_molecular_features() {
    trace("write_molecular_features");
    const auto& c = chemical_content;
    empty_line();
    write_screen_and_log("  >> Molecular features:");
    empty_line();
    write_screen_and_log("    . formula                                     : " + trim_right(c.molecular_formula));
    // Zero stands for a value not yet known here and for the electron count below, and a density
    // up to 0.01 is treated the same way; those lines are left out rather than printed as zeros.
    // Formula and weight are printed in every case.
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

// Returns true for any word of this family, even when the request is refused because its data is
// missing; false means that the word belongs to another family. A refused request also clears its
// flag, so an earlier accepted one does not survive it.
bool identify_listing_keyword(const std::string& k, int argument_count) {
    auto& q = listing_requests;
    const auto& a = keyword_input.argument;
    const int n = std::min(argument_count, 20);  // the argument array holds 20 words: more would read past it
    if (is_one_of(k, {"WRITE_CHEM", "WRITE_CHEMICAL_FORMULA", "WRITE_MOLECULE", "OUTPUT_CHEM",
                             "OUTPUT_CHEMICAL_FORMULA", "OUTPUT_MOLECULE"})) {
        // The formula is trimmed first, so one made only of blanks counts as not known.
        q.keyword_WRITE_CHEM = !trim_right(chemical_content.molecular_formula).empty();
        if (!q.keyword_WRITE_CHEM) write_spaced_message("  Chemical formula not known !");
    } else if (is_one_of(k, {"WRITE_QVEC", "OUTPUT_QVEC"})) {
        q.keyword_WRITE_QVEC = star_k_request.keyword_QVEC;
        if (!q.keyword_WRITE_QVEC) write_spaced_message("  QVEC has to be known for WRITE_QVEC keyword");
    } else if (is_one_of(k, {"WRITE_SG", "WRITE_SPACE_GROUP"})) {
        q.keyword_WRITE_SG = space_group_state.keyword_SPGR;
        // An accepted request also sets every entry of space_group_selection.system, replacing
        // whatever selection was there.
        if (q.keyword_WRITE_SG)
            space_group_selection.system.fill(true);
        else
            write_spaced_message("  SPGR keyword is mandatory for WRITE_SG keyword");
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
            // Naming anodes replaces the earlier selection, which is why all flags are cleared
            // before the words are matched.
            q.anode_listed.fill(false);
            // Two characters are compared without regard to case, so "cu" and "CU_KA" both select
            // Cu. A word that matches no anode is passed over without a message, and if none
            // matches the listing has its heading and no lines.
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

// Uses the same word lists as identify_listing_keyword, and a spelling added to one must be added
// to the other. The SHIFT_2TH forms have an empty branch: their work was done at identification,
// and they still have to return true to count as recognised.
bool run_listing_keyword(const std::string& k) {
    const auto& q = listing_requests;
    if (is_one_of(k, {"WRITE_CHEM", "WRITE_CHEMICAL_FORMULA", "WRITE_MOLECULE", "OUTPUT_CHEM",
                             "OUTPUT_CHEMICAL_FORMULA", "OUTPUT_MOLECULE"})) {
        write_molecular_features();
    } else if (is_one_of(k, {"WRITE_QVEC", "OUTPUT_QVEC"})) {
        if (q.keyword_WRITE_QVEC) write_QVEC();
    } else if (is_one_of(k, {"WRITE_SG", "WRITE_SPACE_GROUP"})) {
        if (q.keyword_WRITE_SG && space_group_state.keyword_SPGR)
            write_current_space_group(field(space_group_state.space_group_symbol, 20));
    } else if (is_one_of(k, {"WRITE_WAVE", "OUTPUT_WAVE"})) {
        // Tests the current state and not the flag stored at identification, as the Z branch does.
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

// Prints in the fixed order below, whatever the order of the keywords in the file. The wave and Z
// steps test their data again as well as the request flag, so a request accepted earlier prints
// nothing if the data is no longer marked as known.
void run_listing_steps_of_keyword_file() {
    const auto& q = listing_requests;
    if (q.keyword_WRITE_QVEC) write_QVEC();
    if (q.keyword_WRITE_WAVE && beam_state.keyword_WAVE) write_wave_features();
    if (q.keyword_WRITE_BEAM) write_beam_features();
    if (q.keyword_WRITE_DEVICE) write_device_features();
    if (q.keyword_WRITE_Z && chemical_content.keyword_ZUNIT) write_Zunit_features();
    const auto& o = atom_listing_options;
    // Either option asks for the same list, so giving both still prints it once; with no atoms it
    // is skipped.
    if ((o.keyword_LST_ATOMS || o.keyword_WRITE_ADP) && !atom_list_state.atoms.empty()) write_atoms_list();
    if (q.keyword_X_WAVE) write_xrays_wavelength();
}

}  // namespace tavrex
