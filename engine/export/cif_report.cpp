/*
 * Writes a complete CIF report for one pattern: a global block with forms for journal, authors and
 * text, then one data block per phase with its species, symmetry, cell, experiment, refinement and
 * atom sites. Write_CIF_Report opens the file, resets the shared state and calls phase_block for
 * each phase, which calls the item writers in a fixed order. Items the engine knows are filled in
 * and the others get "?". The writers share the output unit, the powder switch, the species
 * already listed and the block names already used, so the blocks must be written one after the
 * other in the same report. Without phases a single block is written as an empty form.
 */
#include "export/cif_report.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "cell/cell_conversions.h"
#include "cycles/cycle_state.h"
#include "cycles/profile_update.h"
#include "data/reflection_lists.h"
#include "report/end_of_run.h"
#include "report/final_state.h"
#include "report/reliability_factors.h"
#include "report/setup_cell_content.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "state/setup_state.h"
#include "structure_factors/species_table.h"
#include "text/fixed_text.h"
#include "text/value_sigma.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

// Eight pi squared, the factor between B and U displacement parameters: U = B / 78.957, so B =
// 0.79 gives U = 0.010.
constexpr double Eight_Pi2 = 78.95683520871486;

// Set at the start of each report, either to the default unit or to the one that already held the
// file.
int out = CIF_Unit;
// One mark per entry of the species table, kept across the phase blocks of a report and cleared
// when a new one starts.
std::array<bool, N_SPE> species_listed{};
// 1 selects the powder items and 0 the single-crystal and reflection items. It is set before the
// first phase block and must not change until the last, or sections of one block would not match.
int powder = 0;
std::vector<std::string> block_names;  // data-block names written in this file

void L(std::string_view s) { rt::write_record(out, s); }
template <class... A>
void F(std::string_view fmt, const A&... a) {
    rt::write(out, fmt, a...);
}

const std::string hashes(78, '#');
const std::string separator = "#" + std::string(77, '=');

// "_name" left-justified in w columns, then "?".
void Q(std::string_view name, std::size_t w = 37) { L(ftext::pad(name, w) + "?"); }
// Puts the "?" in column 35, in line with the powder items that are written out as literal text.
void Q34(std::string_view name) { Q(name, 34); }
// Semicolon text field holding "?".
void T(std::string_view name) {
    L(name);
    L("; ?");
    L(";");
}

// Parameter numbers count from 1 and zero means that the value is not refined. Zero, negative and
// too large numbers all give 0, so callers must test for p != 0 themselves if they want the stored
// value instead.
float valx(int p) { return p > 0 && static_cast<std::size_t>(p) < VALX.size() ? VALX[static_cast<std::size_t>(p)] : 0.0f; }
// The same lookup for the su. The sign of the stored entry is dropped, as an su cannot be
// negative.
float svalx(int p) {
    return p > 0 && static_cast<std::size_t>(p) < SVALX.size() ? std::fabs(SVALX[static_cast<std::size_t>(p)]) : 0.0f;
}
// Gives the value with its su as one trimmed word; the callers add the blanks between columns.
std::string vs(float v, float s) { return ftext::trimmed(odx::Value_Sigma_String(v, std::fabs(s))); }

// Takes a pattern number from 1 without checking it. Write_CIF_Report clamps n before the first
// use.
const Pattern_Record& pat(int n) { return Pattern_Records[static_cast<std::size_t>(n - 1)]; }

// Number of atoms in the phases before iph. With 4 and 6 atoms in the first two phases, phase 3
// has offset 10 and its first atom is number 11 of the common list.
int atom_offset(int iph) {
    int s = 0;
    for (int k = 1; k < iph; ++k) s += Phase_Records[static_cast<std::size_t>(k - 1)].Nat;
    return s;
}

// Finds the unit that already holds the named file, leaving out keyboard and screen. The argument
// unit is changed only when the function returns true.
bool connected_unit(const std::string& name, int& unit) {
    for (int u = rt::min_unit; u <= rt::max_unit; ++u)
        if (u != rt::keyboard_unit && u != rt::screen_unit && rt::is_open(u) && rt::unit_file_name(u) == name) {
            unit = u;
            return true;
        }
    return false;
}

// Opens the file with the data_global block. The journal, author and text items written next
// belong to it, up to the data line of the first phase.
void header() {
    L(hashes);
    L("###      Korvane-generated CIF output file  (version: December 2016)      ###");
    L("###      Template of CIF submission form for structure report              ###");
    L(hashes);
    L(" ");
    L("# This file has been generated using Korvane taking one example of ");
    L("# structure report provided by Acta Cryst. It is given as a 'template' with ");
    L("# filled structural items. Many other items are left unfilled and it is the  ");
    L("# responsibility of the user to properly fill or suppress them. In principle ");
    L("# all question marks '?' should be replaced by the appropriate text or ");
    L("# numerical value depending on the kind of CIF item. ");
    L("# See the document: cif_core.dic (URL: https://www.iucr.org) for details. ");
    L(" ");
    L("# Please notify any error or suggestion to: ");
    L("#           Korvane developers (korvane-support@korvane.org)");
    L("# Improvements will be progressively added as needed.");
    L(" ");
    L(separator);
    L(" data_global");
    L(separator);
    L(" ");
}

// An empty form for the journal: each item has "?" as its value, so the file stays readable as CIF
// while unfilled.
void processing_summary() {
    L("# PROCESSING SUMMARY (IUCr Office Use Only)");
    L(" ");
    Q("_journal_data_validation_number");
    L(" ");
    for (const char* n : {"_journal_date_recd_electronic", "_journal_date_to_coeditor", "_journal_date_from_coeditor",
                          "_journal_date_accepted", "_journal_date_printers_first", "_journal_date_printers_final",
                          "_journal_date_proofs_out", "_journal_date_proofs_in", "_journal_coeditor_name",
                          "_journal_coeditor_code"})
        Q(n);
    T("_journal_coeditor_notes");
    Q("_journal_techeditor_code");
    T("_journal_techeditor_notes");
    for (const char* n : {"_journal_coden_ASTM", "_journal_name_full", "_journal_year", "_journal_volume",
                          "_journal_issue", "_journal_page_first", "_journal_page_last", "_journal_paper_category",
                          "_journal_suppl_publ_number", "_journal_suppl_publ_pages"})
        Q(n);
    L(" ");
    L(separator);
    L(" ");
}

void submission_details() {
    L("# 1. SUBMISSION DETAILS");
    L(" ");
    L("_publ_contact_author_name            ?  # Name of author for correspondence");
    L("_publ_contact_author_address            # Address of author for correspondence");
    L("; ?");
    L(";");
    for (const char* n : {"_publ_contact_author_email", "_publ_contact_author_fax", "_publ_contact_author_phone"}) Q(n);
    L(" ");
    T("_publ_contact_letter");
    L(" ");
    Q("_publ_requested_journal");
    Q("_publ_requested_coeditor_name");
    L("_publ_requested_category             ?   # Acta C: one of CI/CM/CO/FI/FM/FO");
    L(" ");
    L(" ");
}

// Explains the agreement factors that are outside the CIF standard. The names quoted here must
// stay the same as those written in refinement_items and in the powder section, which refer to
// them as defined above.
void non_standard_items() {
    L("# Definition of non standard CIF items (Reliability indices used in KORVANE) ");
    L(" ");
    L("loop_ ");
    L("_publ_manuscript_incl_extra_item");
    L("_publ_manuscript_incl_extra_info");
    L("_publ_manuscript_incl_extra_defn");
    L("#      Name                               Explanation                 Standard?");
    L("#     ------                              -----------                 ---------");
    L(" '_pd_proc_ls_prof_cR_factor'    'Prof. R-factor CORRECTED for background'   no");
    L(" '_pd_proc_ls_prof_cwR_factor'   'wProf.R-factor CORRECTED for background'   no");
    L(" '_pd_proc_ls_prof_cwR_expected' 'wProf.Expected CORRECTED for background'   no");
    L(" '_pd_proc_ls_prof_chi2'         'Chi-square for all considered points'      no");
    L(" '_pd_proc_ls_prof_echi2'        'Chi-2 for points with Bragg contribution'  no");
    L(separator);
    L(" ");
}

void title_and_authors() {
    L("# 3. TITLE AND AUTHOR LIST");
    L(" ");
    L("_publ_section_title");
    std::string title = ftext::fit(Run_Flags.Title, Title_Length);
    // The first four characters are dropped when there are several patterns, or when the title
    // starts with the keyword COMM. A title of four characters or fewer then becomes empty.
    if (Run_Flags.NPATT > 1 || title.compare(0, 4, "COMM") == 0) title = title.size() > 4 ? title.substr(4) : "";
    L("; '" + ftext::trimmed(title) + "'");
    L(";");
    L("_publ_section_title_footnote");
    L(";");
    L(";");
    L(" ");
    L("# The loop structure below should contain the names and addresses of all ");
    L("# authors, in the required order of publication. Repeat as necessary.");
    L(" ");
    L("loop_");
    L("    _publ_author_name");
    L("    _publ_author_footnote");
    L("    _publ_author_address");
    L("?                                   #<--'Last name, first name' ");
    L("; ?");
    L(";");
    L("; ?");
    L(";");
    L(" ");
    L(separator);
    L(" ");
}

// Empty text fields for the body of the paper. The closing remarks introduce the data blocks of
// the phases, which follow directly.
void text_section() {
    L("# 4. TEXT");
    L(" ");
    L("_publ_section_synopsis");
    L(";  ?");
    L(";");
    L("_publ_section_abstract");
    L("; ?");
    L(";          ");
    T("_publ_section_comment");
    L("_publ_section_exptl_prep      # Details of the preparation of the sample(s)");
    L("                              # should be given here. ");
    L("; ?");
    L(";");
    for (const char* n : {"_publ_section_exptl_refinement", "_publ_section_references", "_publ_section_figure_captions",
                          "_publ_section_acknowledgements"})
        T(n);
    L(" ");
    L(separator);
    L(" ");
    L(separator);
    L("# If more than one structure is reported, the remaining sections should be ");
    L("# completed per structure. For each data set, replace the '?' in the");
    L("# data_? line below by a unique identifier.");
}

// ---- Structural items

bool same_name(const std::string& a, const std::string& b) {
    // Block names in a CIF are compared without regard to case, so "Fe2O3" and "FE2O3" would
    // clash. The cast to unsigned char is needed because tolower is undefined for negative values,
    // which accented letters can give.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// "data_" and the first word of the phase name, with the blank after it. A block name
// must be there and must differ from every other block of the file (in any case): a
// blank phase name gives phase<n>, a name already used gets "_" and the phase number.
void data_block_line(int iph) {
    // Without a phase the name is all blanks, the word comes out empty and the block is called
    // phase0.
    std::string name = iph >= 1 ? ftext::fit(Phase_Records[static_cast<std::size_t>(iph - 1)].Phase_Name, 164) : "";
    name.resize(164, ' ');
    std::string_view t = ftext::skip_blanks(name);
    std::string word(t.substr(0, t.find(' ')));
    if (word.empty()) word = "phase" + std::to_string(std::max(iph, 0));
    auto used = [&](const std::string& w) {
        return std::any_of(block_names.begin(), block_names.end(), [&](const std::string& b) { return same_name(b, w); });
    };
    if (used(word)) {
        const std::string stem = word;
        word = stem + "_" + std::to_string(std::max(iph, 0));
        // A numbered name may itself be taken already, so a counter is added until a free one is
        // found: for phase 3 "Fe" becomes "Fe_3", then "Fe_3_2", "Fe_3_3" and so on. The loop ends
        // because the list of used names is finite.
        for (int k = 2; used(word); ++k) word = stem + "_" + std::to_string(std::max(iph, 0)) + "_" + std::to_string(k);
    }
    // Must be recorded here, or a later phase of the same name would open a second block under it.
    block_names.push_back(word);
    L("data_" + word + " ");
}

std::string species_row_source_neutron() { return " Sears_V.F._Neutron_News_3_26_(1992)"; }

// A species is listed once in the file, in the block of the first phase holding it. A
// loop without rows is no CIF at all: a phase with no species of its own gets no loop.
void atom_type_loop(int iph, int n) {
    if (iph < 1) return;
    const Species_Table& tab = Chemical_Species_Tables[static_cast<std::size_t>(n - 1)];
    const int s = atom_offset(iph);
    const int nat = Phase_Records[static_cast<std::size_t>(iph - 1)].Nat;
    std::vector<int> rows;
    for (int k = 1; k <= nat; ++k) {
        // Species number of the atom for this pattern, counted from 1 in the species table. The
        // second index runs over the atoms of all phases, hence the offset s.
        const int u = Atom_Species_Index[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(s + k - 1)][0];
        // A number outside the table is passed over, and so is a species that an earlier atom or
        // an earlier phase has already listed.
        if (u < 1 || u > N_SPE || species_listed[static_cast<std::size_t>(u - 1)]) continue;
        species_listed[static_cast<std::size_t>(u - 1)] = true;
        rows.push_back(u);
    }
    // The rows are collected before anything is written, so that the loop header can be left out
    // when there are none.
    if (rows.empty()) return;
    L("loop_");
    L("    _atom_type_symbol               ");
    const int jtyp = Phase_Records[static_cast<std::size_t>(iph - 1)].Pattern[static_cast<std::size_t>(n - 1)].Jtyp;
    // Jtyp 0, 2 and 4 get the form-factor columns; 4 is the value that experimental_items
    // describes as electrons. The remaining values get a single scattering length.
    const bool xray = jtyp == 0 || jtyp == 2 || jtyp == 4;
    if (xray) {
        for (const char* c : {"a1", "b1", "a2", "b2", "a3", "b3", "a4", "b4"})
            L(ftext::pad(ftext::cat({"    _atom_type_scat_Cromer_Mann_", c}), 35));
        L("    _atom_type_scat_Cromer_Mann_c ");
        L("    _atom_type_scat_dispersion_real ");
        L("    _atom_type_scat_dispersion_imag ");
    } else {
        L("    _atom_type_scat_length_neutron      ");
    }
    L("    _atom_type_scat_source          ");
    for (const int u : rows) {
        const Chemical_Species& sp = tab.Species[static_cast<std::size_t>(u - 1)];
        if (xray) {
            const auto& f = sp.Form;
            // One loop row spread over three records, which CIF allows as line ends only separate
            // values: symbol, 6 + 5 numbers and the source make 13 values for the 13 names above.
            // Form has to hold its coefficients in the order a1, b1, a2, b2 and so on, with c
            // last.
            F("(A4,6F10.5)", ftext::pad(sp.Symbol, 4), f[0], f[1], f[2], f[3], f[4], f[5]);
            F("(A4,5F10.5)", "    ", f[6], f[7], f[8], sp.Dfp, sp.Dfpp);
            L(" International_Tables_for_Crystallography_Vol.C(1991)_Tables_6.1.1.4_and_6.1.1.5");
        } else {
            // In this case Dfp holds the scattering length, and the row has three values for the
            // three names.
            F("(A4,F10.5,A)", ftext::pad(sp.Symbol, 4), sp.Dfp, species_row_source_neutron());
        }
    }
}

void symmetry_items(int iph) {
    // Without a phase the section is written as an empty form, with one "?" as the row of the
    // operator loop.
    if (iph < 1) {
        L(ftext::trimmed(ftext::pad("_symmetry_cell_setting", 38) + "?"));
        L("_symmetry_space_group_name_H-M       '?'");
        L("_symmetry_space_group_name_Hall      '?'");
        L(" ");
        L("loop_");
        L("    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
        L(" ?");
        L(" ");
        return;
    }
    const odx::Space_Group_Type& g = Phase_Records[static_cast<std::size_t>(iph - 1)].Space_Group;
    // A crystal system the group does not hold (a phase given by its magnetic group) is
    // unknown: "?", as a data name needs a value.
    auto quoted = [](const std::string& t) { return "'" + ftext::trimmed(t) + "'"; };
    const std::string system = ftext::trimmed(g.CrystalSys);
    L(ftext::pad("_symmetry_cell_setting", 38) + (system.empty() ? std::string("?") : system));
    L("_symmetry_space_group_name_H-M       " + quoted(g.SPG_Symb));
    L("_symmetry_space_group_name_Hall      " + quoted(g.Hall));
    L(" ");
    L("loop_");
    L("    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
    // Multip may be larger than the number of operator texts held, so the smaller of the two
    // limits the loop.
    const int m = std::min<int>(g.Multip, static_cast<int>(g.SymopSymb.size()));
    for (int k = 0; k < m; ++k) L("'" + ftext::trimmed(g.SymopSymb[static_cast<std::size_t>(k)]) + "'");
    L(" ");
}

// Writes the cell, with su where the constants are refined. An empty form is given when there is
// no phase, and the last two items are left open in both cases.
void cell_items(int iph, int n) {
    auto item = [](std::string_view name, const std::string& value) { L(ftext::pad(name, 37) + ftext::adjustl(value)); };
    if (iph < 1) {
        for (const char* nm : {"_cell_length_a", "_cell_length_b", "_cell_length_c", "_cell_angle_alpha",
                               "_cell_angle_beta", "_cell_angle_gamma", "_cell_volume"})
            Q(nm);
    } else {
        const std::size_t t = static_cast<std::size_t>(iph - 1), p = static_cast<std::size_t>(n - 1);
        const Phase_Record& r = Phase_Records[t];
        const auto& cell = r.Pattern[p].Phase_Pattern_Cell;
        const auto& num = Phase_Pattern_Numbers[t][p];
        // For a Job beyond -1 to 1 the refined parameters are not used for the cell, and the
        // constants are printed from the stored cell without su.
        const bool job_ok = std::abs(pat(n).Job) <= 1;
        std::array<std::string, 6> text;
        for (int k = 0; k < 6; ++k) {
            // The six cell constants have their parameter numbers in places 5 to 10 of the phase
            // and pattern list: k = 0 is a in place 5 and k = 3 is alpha in place 8.
            const int pk = num[static_cast<std::size_t>(5 + k)];
            text[static_cast<std::size_t>(k)] = pk != 0 && job_ok ? vs(valx(pk), svalx(pk))
                                                                  : vs(cell[static_cast<std::size_t>(k)], 0.0f);
        }
        // In these Laue classes b is given the text of a, su included, so the two agree to the
        // last digit, and the three angles are printed without su. The text of c is left as it
        // was.
        if (r.Laue >= 8 && r.Laue <= 12) {
            text[1] = text[0];
            for (int k = 3; k < 6; ++k) text[static_cast<std::size_t>(k)] = vs(cell[static_cast<std::size_t>(k)], 0.0f);
        }
        const char* labels[6] = {"_cell_length_a",   "_cell_length_b",   "_cell_length_c",
                                 "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
        for (int k = 0; k < 6; ++k) item(labels[k], text[static_cast<std::size_t>(k)]);
        // The second entry is the variance of the volume, so its root gives the su; the absolute
        // value keeps a negative entry from giving a NaN.
        const auto& vol = CELL_VOLUME[t][p];
        item("_cell_volume", ftext::trimmed(odx::Value_Sigma_String(vol[0], std::sqrt(std::fabs(vol[1])), 132)));
    }
    Q("_cell_formula_units_Z");
    Q("_cell_measurement_temperature");
}

// Builds the element symbol of an atom, six characters wide with the first letter in upper case
// and the second in lower case. It normally comes from the species name, with two exceptions
// handled in turn below; where both apply the second one decides.
std::string type_symbol(const Atom_Record& a, int jbt) {
    static constexpr std::array<std::string_view, 7> objects{"DIPO", "QUAD", "HXAP", "OCTU", "DISP", "MULT", "MPOL"};
    std::string typ = ftext::pad(a.Typ, 4);
    std::string sym;
    // These species names stand for objects and not for elements, so the symbol is taken from the
    // first two characters of the atom label. A digit in second place is blanked: the label "O1"
    // gives "O".
    if (std::find(objects.begin(), objects.end(), std::string_view(typ)) != objects.end()) {
        sym = ftext::pad(a.Atom, 2);
        if (ftext::is_digit(sym[1])) sym[1] = ' ';
    } else {
        sym = ftext::trimmed(a.Typ);
    }
    // Here the species name carries a leading character before the element, so characters 2 and 3
    // are used: "MFE3" gives "FE" and then "Fe", and "JO2" gives "O2" and then "O".
    if ((std::abs(jbt) == 10 || jbt == -6) && (a.N_t == 1 || a.N_t == 3)) {
        sym = typ.substr(1, 2);
        if (ftext::is_digit(sym[1])) sym[1] = ' ';
    }
    // Padding comes before the changes of case, so that both characters exist even for a
    // one-letter symbol or an empty name.
    sym = ftext::pad(sym, 6);
    sym[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sym[0])));
    sym[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(sym[1])));
    return sym;
}

// U terms and their su of an anisotropic atom.
void aniso_u(const Atom_Record& a, int j, const odx::Cell_Type& cell, odx::Six& u, odx::Six& su) {
    // The argument j is the number of the atom in the common list, counted from 1, and must belong
    // to the same atom as a: the values come from a, the su through j.
    odx::Six b{}, sb{};
    for (int k = 0; k < 6; ++k) {
        // beta11 ... beta23 are columns 13-18 of the atom.
        b[static_cast<std::size_t>(k)] = a.Atom_Parameter_Table[static_cast<std::size_t>(12 + k)];
        sb[static_cast<std::size_t>(k)] = svalx(Atom_Numbers[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(12 + k)]);
    }
    u = odx::Betas_To_U(b, cell);
    // The su go through the same conversion as the values. The terms stay in the order 11, 22, 33,
    // 12, 13, 23, which is the order of the columns in the anisotropic loop.
    su = odx::Betas_To_U(sb, cell);
}

// Coordinate c of an atom of a phase given by symmetry modes: it moves with the refined
// amplitudes of the modes whose polarisation vectors name the atom, so its su is the root
// sum of squares of Coeff V_c su(amplitude) over those vectors.
float mode_coordinate_su(int iph, const Atom_Record& a, int c) {
    const std::size_t ph = static_cast<std::size_t>(iph - 1);
    if (ph >= Polarisation_Vectors.size()) return 0.0f;  // a phase past Polarisation_Vectors would read past it
    const auto& vectors = Polarisation_Vectors[ph];
    // The smaller of the declared count and the vectors really held, so that a count that is too
    // large does not read past the list.
    const int n = std::min<int>(Phase_Records[ph].N_vector_modes, static_cast<int>(vectors.size()));
    double sum = 0.0;
    for (int v = 0; v < n; ++v) {
        const Mode_Vector& mv = vectors[static_cast<std::size_t>(v)];
        // Both labels are brought to six characters, so that trailing blanks do not make equal
        // labels differ.
        if (ftext::pad(mv.Atm, 6) != ftext::pad(a.Atom, 6)) continue;
        const std::size_t slot = static_cast<std::size_t>(Last_Fixed_Slot + mv.Nm - 1);
        // Nm counts the amplitudes from 1. It is tested before slot is used, because a value below
        // 1 could wrap around in the unsigned index. The number is taken from the first pattern,
        // and an amplitude that is not refined adds nothing.
        const int code = mv.Nm >= 1 && slot < N_Phase_Slots ? Phase_Pattern_Numbers[ph][0][slot] : 0;
        if (code == 0) continue;
        const double t = static_cast<double>(mv.Coeff) * mv.Components[static_cast<std::size_t>(c)] * svalx(code);
        sum += t * t;
    }
    // Contributions of 0.003 and 0.004 give 0.005. The amplitudes are treated as independent, as
    // no correlation between them enters the sum.
    return static_cast<float>(std::sqrt(sum));
}

// A phase without atoms (profile matching) gets no atom-site loop: a loop needs rows.
void atom_site_loops(int iph) {
    if (iph < 1) return;
    const Phase_Record& r = Phase_Records[static_cast<std::size_t>(iph - 1)];
    if (r.Nat < 1) return;
    L("loop_");
    for (const char* n : {"    _atom_site_label", "    _atom_site_fract_x", "    _atom_site_fract_y",
                          "    _atom_site_fract_z", "    _atom_site_U_iso_or_equiv", "    _atom_site_occupancy",
                          "    _atom_site_adp_type", "    _atom_site_type_symbol"})
        L(n);
    // Added to the atom number within the phase to reach the common lists of atoms, parameter
    // numbers and site multiplicities.
    const int s = atom_offset(iph);
    // A group without operators (Multip 0) would make m/M infinite and every occupancy 0.
    const float multip = static_cast<float>(std::max(r.Space_Group.Multip, 1));
    // The stored occupancies also contain this factor of the phase, which is divided out below
    // along with m/M.
    const float f = Setup_Phases[static_cast<std::size_t>(iph - 1)].Occupancy_Scale;
    bool anisotropic = false;  // an atom with an anisotropic row (N_t 2 or 3)
    for (int k = 1; k <= r.Nat; ++k) {
        const int j = s + k;
        const Atom_Record& a = Atom_Records[static_cast<std::size_t>(j - 1)];
        const auto& num = Atom_Numbers[static_cast<std::size_t>(j - 1)];
        std::string row = " " + ftext::trimmed(a.Atom);
        for (int c = 0; c < 3; ++c) {
            const float x = a.Atom_Parameter_Table[static_cast<std::size_t>(c)];
            // For Jbt 6 or -6 the coordinates follow from the mode amplitudes, so the su is worked
            // out from those and not from parameters of the atom.
            const float sx = std::abs(r.Jbt) == 6 ? mode_coordinate_su(iph, a, c) : svalx(num[static_cast<std::size_t>(c)]);
            row += " " + vs(x, sx);
        }
        std::string adp = ".";
        // N_t decides how the displacement is given: 0, 1 and 4 are isotropic, 2, 3 and 5
        // anisotropic. Other values get "." both for the displacement and for its type.
        if (a.N_t == 0 || a.N_t == 1 || a.N_t == 4) {
            adp = "Uiso";
            const int p = num[3];
            // The stored parameter is a B value and CIF wants U, so value and su are both divided
            // by 8 pi squared. A refined B is read from the parameter list, an unrefined one from
            // the atom and without su.
            const float uval = p != 0 ? static_cast<float>(valx(p) / Eight_Pi2)
                                      : static_cast<float>(a.Atom_Parameter_Table[3] / Eight_Pi2);
            const float usig = p != 0 ? static_cast<float>(svalx(p) / Eight_Pi2) : 0.0f;
            row += " " + vs(uval, usig);
        } else if (a.N_t == 2 || a.N_t == 3 || a.N_t == 5) {
            adp = "Uani";
            // N_t 5 is marked Uani but gets no row in the anisotropic loop, so it must not set
            // this flag, or the loop could be opened with nothing to put in it.
            anisotropic = anisotropic || a.N_t != 5;
            odx::Six u{}, su{};
            aniso_u(a, j, r.Cell, u, su);
            // The equivalent value is the mean of the three diagonal terms: 0.010, 0.012 and 0.014
            // give 0.012. The su is the plain mean of the three su, not a root sum of squares.
            row += " " + vs((u[0] + u[1] + u[2]) / 3.0f, (std::fabs(su[0]) + std::fabs(su[1]) + std::fabs(su[2])) / 3.0f);
        } else {
            row += " .";  // no displacement value: the column keeps its place
        }
        const int m = Site_Mult[static_cast<std::size_t>(j - 1)];
        const float ratio = static_cast<float>(m) / multip;
        const int po = num[4];
        // The stored occupancy contains m/M, the site multiplicity over that of the general
        // position. With m = 4, M = 8 and f = 1 a stored 0.25 becomes 0.5. The su is divided by
        // the same factors, so the relative error stays the same.
        const float occ = a.Atom_Parameter_Table[4] / ratio / f;
        const float socc = po != 0 ? svalx(po) / ratio / f : 0.0f;
        row += " " + vs(occ, socc);
        // The type of displacement comes before the symbol, as in the names above; the row must
        // have eight values for the eight names.
        row += " " + adp + " " + type_symbol(a, r.Jbt);
        L(row);
    }
    // The loop of the anisotropic indicator, written when it has rows: a loop_ without a
    // row of values is no CIF, and readers refuse the whole file.
    if (Atom_Line_Level[static_cast<std::size_t>(iph - 1)] == 0 || !anisotropic) return;
    L(" ");
    L("loop_");
    for (const char* n : {"    _atom_site_aniso_label ", "    _atom_site_aniso_U_11  ", "    _atom_site_aniso_U_22  ",
                          "    _atom_site_aniso_U_33  ", "    _atom_site_aniso_U_12  ", "    _atom_site_aniso_U_13  ",
                          "    _atom_site_aniso_U_23  ", "    _atom_site_aniso_type_symbol"})
        L(n);
    for (int k = 1; k <= r.Nat; ++k) {
        const int j = s + k;
        const Atom_Record& a = Atom_Records[static_cast<std::size_t>(j - 1)];
        // The same choice of atoms as for the flag anisotropic above. If one test changes the
        // other has to follow, or a loop without rows could be written.
        if (a.N_t != 2 && a.N_t != 3) continue;
        odx::Six u{}, su{};
        // Worked out again from the same atom, so these terms agree with the equivalent U printed
        // in the first loop.
        aniso_u(a, j, r.Cell, u, su);
        std::string row = " " + ftext::trimmed(a.Atom);
        for (int c = 0; c < 6; ++c) row += " " + vs(u[static_cast<std::size_t>(c)], su[static_cast<std::size_t>(c)]);
        L(row + "  " + type_symbol(a, r.Jbt));
    }
}

// ---- Experiment and refinement items

void chemical_items() {
    T("_chemical_name_systematic");
    for (const char* n : {"_chemical_name_common", "_chemical_formula_moiety", "_chemical_formula_structural",
                          "_chemical_formula_analytical", "_chemical_formula_iupac", "_chemical_formula_sum",
                          "_chemical_formula_weight", "_chemical_melting_point"})
        Q34(n);
    L("_chemical_compound_source         ?       # for minerals and ");
    L("                                          # natural products");
    L(" ");
}

// The powder form asks for the specimen's size, mounting and preparation, the other one for the
// crystal's size, density and the reflections used for the cell. The absorption items at the end
// belong to both.
void crystal_items() {
    T("_cell_special_details");
    if (powder == 0) {
        for (const char* n : {"_cell_measurement_reflns_used", "_cell_measurement_theta_min", "_cell_measurement_theta_max"})
            Q(n);
        L(" ");
        for (const char* n : {"_exptl_crystal_description", "_exptl_crystal_colour", "_exptl_crystal_size_max",
                              "_exptl_crystal_size_mid", "_exptl_crystal_size_min", "_exptl_crystal_size_rad",
                              "_exptl_crystal_density_diffrn", "_exptl_crystal_density_meas",
                              "_exptl_crystal_density_method", "_exptl_crystal_F_000"})
            Q(n);
    } else {
        // The texts are written as they stand, with the remarks already in their columns, so a
        // changed item name needs its blanks adjusted by hand.
        for (const char* s :
             {"# The next three fields give the specimen dimensions in mm.  The equatorial",
              "# plane contains the incident and diffracted beam.", " ",
              "_pd_spec_size_axial               ?       # perpendicular to ",
              "                                          # equatorial plane",
              "_pd_spec_size_equat               ?       # parallel to ",
              "                                          # scattering vector",
              "                                          # in transmission",
              "_pd_spec_size_thick               ?       # parallel to ",
              "                                          # scattering vector",
              "                                          # in reflection", " ",
              "# The next five fields are character fields that describe the specimen.", " ",
              "_pd_spec_mounting                         # This field should be",
              "                                          # used to give details of the ",
              "                                          # container.", "; ?", ";",
              "_pd_spec_mount_mode               ?       # options are 'reflection'",
              "                                          # or 'transmission'",
              "_pd_spec_shape                    ?       # options are 'cylinder' ",
              "                                          # 'flat_sheet' or 'irregular'"})
            L(s);
        Q34("_pd_char_particle_morphology");
        L("_pd_char_colour                   ?       # use ICDD colour descriptions");
        L(" ");
        L("# The following three fields describe the preparation of the specimen.");
        L("# The cooling rate is in K/min.  The pressure at which the sample was ");
        L("# prepared is in kPa.  The temperature of preparation is in K.        ");
        L(" ");
        for (const char* n : {"_pd_prep_cool_rate", "_pd_prep_pressure", "_pd_prep_temperature"}) Q34(n);
    }
    L(" ");
    L("# The next four fields are normally only needed for transmission experiments.");
    L(" ");
    for (const char* n : {"_exptl_absorpt_coefficient_mu", "_exptl_absorpt_correction_type",
                          "_exptl_absorpt_process_details", "_exptl_absorpt_correction_T_min",
                          "_exptl_absorpt_correction_T_max"})
        Q(n);
    L(" ");
}

// Describes source and radiation from the data type of the phase and, for neutrons, from the
// abscissa of the pattern. What the engine cannot know, such as the instrument or the target, is
// left as "?" with a hint to the user.
void experimental_items(int iph, int n) {
    const Pattern_Record& pr = pat(n);
    T("_exptl_special_details");
    if (powder == 1) {
        L(" ");
        L("# The following item is used to identify the equipment used to record ");
        L("# the powder pattern when the diffractogram was measured at a laboratory ");
        L("# other than the authors' home institution, e.g. when neutron or synchrotron");
        L("# radiation is used.");
        L(" ");
        T("_pd_instr_location");
        L("_pd_calibration_special_details           # description of the method used");
        L("                                          # to calibrate the instrument");
        L("; ?");
        L(";");
    }
    L(" ");
    Q("_diffrn_ambient_temperature");
    // Without a phase the type is taken as 0, so the form is written for X-rays.
    const int jtyp =
        iph >= 1 ? Phase_Records[static_cast<std::size_t>(iph - 1)].Pattern[static_cast<std::size_t>(n - 1)].Jtyp : 0;
    // Made once for the three branches that print a wavelength: synchrotron, electrons and reactor
    // neutrons. The X-ray tube and time-of-flight branches leave it out.
    const std::string wave = rt::format("(A,F12.5)", "_diffrn_radiation_wavelength      ", pr.Lambda1);
    // The order of these tests matters: X-rays and electrons are settled by Jtyp first, and what
    // remains is neutrons, where Uni 1 means time of flight. For X-rays, Ilo 3 marks a
    // synchrotron.
    if ((jtyp == 0 || jtyp == 2) && pr.Ilo != 3) {
        L("_diffrn_source              ? # Put here: 'rotating-anode X-ray tube' or similar ");
        L("_diffrn_radiation_type     'X-ray' ");
        L("_diffrn_source_target       ? # Put here the chemical symbol of the anode");
    } else if (jtyp == 0 || jtyp == 2) {
        L("_diffrn_source          'Synchrotron' ");
        // A well-formed placeholder: the beam line and site go in by hand.
        L("_diffrn_radiation_type   ?  # Put here the beam line and site");
        L(wave);
    } else if (jtyp == 4) {
        L("_diffrn_source                   'Electron Microscope' ");
        L("_diffrn_radiation_type           'Electrons' ");
        L(wave);
        L("_diffrn_source_type  ?  # Put here the type of electron microscope and site");
    } else if (pr.Uni == 1) {
        L("_diffrn_source           'spallation source'");
        L("_diffrn_source_target     ?  # Put here the type of target ");
        L("_diffrn_radiation_type   'TOF Neutron Diffraction' ");
        L("_diffrn_source_type       ?  # Put here the diffractometer and site ");
    } else {
        L("_diffrn_source           'nuclear reactor' ");
        L("_diffrn_radiation_type   'Constant Wavelength Neutron Diffraction' ");
        L(wave);
        L("_diffrn_source_type      ?  # Put here the diffractometer and site");
    }
    L(" ");
    for (const char* nm : {"_diffrn_radiation_monochromator", "_diffrn_measurement_device_type",
                           "_diffrn_measurement_method"})
        Q(nm);
    L("_diffrn_detector_area_resol_mean     ? ");
    Q("_diffrn_detector");
    L("_diffrn_detector_type                ? # make or model of detector");
    if (powder == 1) {
        L("_pd_meas_scan_method      ?   # options are 'step', 'cont',");
        L("                              # 'tof', 'fixed' or");
        L("                              # 'disp' (= dispersive)");
        L("_pd_meas_special_details");
        L(";  ?");
        L(";");
    } else {
        L(" ");
        for (const char* nm :
             {"_diffrn_reflns_number", "_diffrn_reflns_av_R_equivalents", "_diffrn_reflns_av_sigmaI/netI",
              "_diffrn_reflns_theta_min", "_diffrn_reflns_theta_max", "_diffrn_reflns_theta_full",
              "_diffrn_measured_fraction_theta_max", "_diffrn_measured_fraction_theta_full",
              "_diffrn_reflns_limit_h_min", "_diffrn_reflns_limit_h_max", "_diffrn_reflns_limit_k_min",
              "_diffrn_reflns_limit_k_max", "_diffrn_reflns_limit_l_min", "_diffrn_reflns_limit_l_max",
              "_diffrn_reflns_reduction_process"})
            Q(nm);
        L(" ");
        for (const char* nm : {"_diffrn_standards_number", "_diffrn_standards_interval_count",
                               "_diffrn_standards_interval_time", "_diffrn_standards_decay_%"})
            Q(nm);
        // The loop has one row of three "?", one for each index, since a loop needs at least one
        // full row.
        L("loop_");
        L("    _diffrn_standard_refln_index_h");
        L("    _diffrn_standard_refln_index_k");
        L("    _diffrn_standard_refln_index_l");
        L("?   ?   ?");
    }
    if (powder == 1) {
        L(" ");
        L("#  The following four items give details of the measured (not processed)");
        L("#  powder pattern.  Angles are in degrees.");
        L(" ");
        auto item = [](std::string_view label, const std::string& v) { L(ftext::pad(label, 34) + ftext::adjustl(v)); };
        // All points of the pattern, those in excluded regions included. The powder section counts
        // just the rows it writes, so its number can be smaller.
        item("_pd_meas_number_of_points", rt::format("(I6)", Pattern_Points(n)));
        item("_pd_meas_2theta_range_min", rt::format("(F12.5)", pr.Thmin));
        item("_pd_meas_2theta_range_max", rt::format("(F12.5)", pr.Thmax));
        item("_pd_meas_2theta_range_inc", rt::format("(F12.6)", pr.Step));
        if (pr.Uni == 1) {
            L(" ");
            L("# The following three items are used for time-of-flight measurements only.");
            L(" ");
            L("_pd_instr_dist_src/spec           ?");
            L("_pd_instr_dist_spec/detc          ?");
            item("_pd_meas_2theta_fixed", rt::format("(F10.4)", pr.Bank_Angle));
        }
    }
}

// Gives the stored results of a pattern, or null if there are none, so the caller has to test the
// pointer. It points into the shared list and must not be kept once that list may change. Set 0
// holds the profile factors and set 1 those from which echi2 is taken.
const Reliability_Results* agreement(int n, int set) {
    if (n < 1 || static_cast<std::size_t>(n) > Pattern_Reliabilities.size()) return nullptr;  // a pattern past Pattern_Reliabilities would read past it
    return &Pattern_Reliabilities[static_cast<std::size_t>(n - 1)].Set[static_cast<std::size_t>(set)];
}

// The single-crystal form is a plain list of open items. The powder form is filled with the
// agreement factors, the counts of the refinement and, for 2theta patterns, the corrected range.
void refinement_items(int iph, int n) {
    const Pattern_Record& pr = pat(n);
    T("_refine_special_details");
    if (powder == 1) {
        L(" ");
        L("# Use the next field to give any special details about the fitting of the");
        L("# powder pattern.");
        L(" ");
        T("_pd_proc_ls_special_details");
        L(" ");
        L("# The next three items are given as text.");
        L(" ");
        Q34("_pd_proc_ls_profile_function");
        Q34("_pd_proc_ls_background_function");
        T("_pd_proc_ls_pref_orient_corr");
    } else {
        L(" ");
        for (const char* nm : {"_reflns_number_total", "_reflns_number_gt", "_reflns_threshold_expression"}) Q(nm);
        L(" ");
        for (const char* nm :
             {"_refine_ls_structure_factor_coef", "_refine_ls_matrix_type", "_refine_ls_R_I_factor",
              "_refine_ls_R_Fsqd_factor", "_refine_ls_R_factor_all", "_refine_ls_R_factor_gt",
              "_refine_ls_wR_factor_all", "_refine_ls_wR_factor_ref", "_refine_ls_goodness_of_fit_all",
              "_refine_ls_goodness_of_fit_ref", "_refine_ls_restrained_S_all", "_refine_ls_restrained_S_obs",
              "_refine_ls_number_reflns", "_refine_ls_number_parameters", "_refine_ls_number_restraints",
              "_refine_ls_number_constraints", "_refine_ls_hydrogen_treatment", "_refine_ls_weighting_scheme",
              "_refine_ls_weighting_details", "_refine_ls_shift/su_max", "_refine_ls_shift/su_mean",
              "_refine_diff_density_max", "_refine_diff_density_min", "_refine_ls_extinction_method",
              "_refine_ls_extinction_coef", "_refine_ls_abs_structure_details", "_refine_ls_abs_structure_Flack",
              "_refine_ls_abs_structure_Rogers"})
            Q(nm);
    }
    if (powder == 1) {
        // Stands in when the pattern has no stored results, so that the items are still written
        // with default values. It must be declared before a and b, which may refer to it until the
        // end of this block.
        const Reliability_Results none{};
        const Reliability_Results& a = agreement(n, 0) ? *agreement(n, 0) : none;
        const Reliability_Results& b = agreement(n, 1) ? *agreement(n, 1) : none;
        // The labels carry their own trailing blanks here, so they set the column of the value.
        auto real = [](std::string_view label, double v) { F("(A,F12.4)", label, static_cast<float>(v)); };
        auto count = [](std::string_view label, int v) { F("(A,I12)", label, v); };
        L(" ");
        L("#  The following profile R-factors are NOT CORRECTED for background");
        L("#  The sum is extended to all non-excluded points.");
        L("#  These are the current CIF standard");
        L(" ");
        real("_pd_proc_ls_prof_R_factor          ", a.Rp);
        real("_pd_proc_ls_prof_wR_factor         ", a.Rwp);
        real("_pd_proc_ls_prof_wR_expected       ", a.Rexp);
        L(" ");
        L("#  The following profile R-factors are CORRECTED for background");
        L("#  The sum is extended to all non-excluded points.");
        L("#  These items are not in the current CIF standard, but are defined above");
        L(" ");
        real("_pd_proc_ls_prof_cR_factor          ", a.Rp_Net);
        real("_pd_proc_ls_prof_cwR_factor         ", a.Rwp_Net);
        real("_pd_proc_ls_prof_cwR_expected       ", a.Rexp_Net);
        L(" ");
        L("#  The following items are not in the CIF standard, but are defined above");
        L(" ");
        real("_pd_proc_ls_prof_chi2           ", a.Chi2);
        real("_pd_proc_ls_prof_echi2          ", b.Chi2);
        L(" ");
        L("#  Items related to LS refinement");
        L(" ");
        // Without a phase, t falls back to 0 so that the record below can still be referred to.
        // Its contents are not used then, as the items that depend on the phase test iph and print
        // zero.
        const std::size_t t = static_cast<std::size_t>(std::max(iph, 1) - 1), p = static_cast<std::size_t>(n - 1);
        // The index order differs between the tables: RBRAGG is indexed by pattern and then phase,
        // NREFL by phase and then pattern. Exchanging them would compile and give the figures of
        // another phase or pattern.
        real("_refine_ls_R_I_factor           ", iph >= 1 ? RBRAGG[p][t] : 0.0f);
        count("_refine_ls_number_reflns          ", iph >= 1 ? NREFL[t][p] : 0);
        count("_refine_ls_number_parameters      ", NREFPAR);
        const Phase_Record& r = Phase_Records[t];
        // Distance and angle restraints are counted together: 5 distances and 3 angles give 8.
        count("_refine_ls_number_restraints      ",
              iph >= 1 ? static_cast<int>(r.Distance_Restraints.size() + r.Angle_Restraints.size()) : 0);
        // Limits in 2theta have a meaning for this kind of pattern alone. They are the stored
        // limits less the zero shift, so Thmin = 10.0 with zero = 0.05 is written as 9.9500; the
        // step is not affected.
        if (pr.Uni == 0) {
            const float zero = pr.Global_Parameters[Global_Zero - 1];
            L(" ");
            L("# The following four items apply to angular dispersive measurements.");
            L("# 2theta minimum, maximum and increment (in degrees) are for the ");
            L("# intensities used in the refinement.");
            L(" ");
            F("(A,F12.4)", "_pd_proc_2theta_range_min          ", pr.Thmin - zero);
            F("(A,F12.4)", "_pd_proc_2theta_range_max          ", pr.Thmax - zero);
            F("(A,F12.6)", "_pd_proc_2theta_range_inc          ", pr.Step);
            F("(A,F12.6)", "_pd_proc_wavelength                ", pr.Lambda1);
        }
        L(" ");
        L("_pd_block_diffractogram_id        ?  # The id used for the block containing");
        L("                                     # the powder pattern profile (section 11)");
        L(" ");
        L("# Give appropriate details in the next two text fields.");
        L(" ");
        Q34("_pd_proc_info_excluded_regions");
        Q34("_pd_proc_info_data_reduction");
    }
    L(" ");
    L("# The following items are used to identify the programs used.");
    L(" ");
    Q("_computing_data_collection");
    if (powder == 0) {
        Q("_computing_cell_refinement");
        L("_computing_data_reduction            'SUMBREL (ODX-v.1)'");
    }
    Q("_computing_structure_solution");
    L("_computing_structure_refinement      KORVANE");
    Q("_computing_molecular_graphics");
    Q("_computing_publication_material");
}

// Writes five empty loops for bonds, contacts, angles, torsions and hydrogen bonds. No distance or
// angle is worked out here; each loop gets one row of "?" to be replaced by hand.
void geometry_items() {
    Q("_geom_special_details");
    L(" ");
    // One loop of the form. The row must hold as many "?" as there are names, because a CIF loop
    // is read in complete rows: 6 for bonds and 10 for torsions, for instance.
    struct Geometry_Loop {
        std::vector<std::string> names;
        std::string prefix;
        std::size_t width;
        std::string row;
    };
    // Numbers a stem from the first to the last value, both included: 1 to 4 gives four names
    // ending in _1 to _4 when the stem ends in an underscore.
    auto seq = [](const char* stem, int from, int to) {
        std::vector<std::string> v;
        for (int i = from; i <= to; ++i) v.push_back(stem + std::to_string(i));
        return v;
    };
    // Four labels, four symmetry codes, the angle and the publication flag make the ten names that
    // match the ten marks in the torsion row.
    std::vector<std::string> torsion = seq("_geom_torsion_atom_site_label_", 1, 4);
    for (auto& s : seq("_geom_torsion_site_symmetry_", 1, 4)) torsion.push_back(s);
    torsion.push_back("_geom_torsion");
    torsion.push_back("_geom_torsion_publ_flag");
    const std::vector<Geometry_Loop> loops{
        {{"_geom_bond_atom_site_label_1", "_geom_bond_atom_site_label_2", "_geom_bond_site_symmetry_1",
          "_geom_bond_site_symmetry_2", "_geom_bond_distance", "_geom_bond_publ_flag"},
         "    ", 34, "    ?   ?   ?   ?   ?   ?"},
        {{"_geom_contact_atom_site_label_1", "_geom_contact_atom_site_label_2", "_geom_contact_distance",
          "_geom_contact_site_symmetry_1", "_geom_contact_site_symmetry_2", "_geom_contact_publ_flag"},
         "    ", 36, "    ?   ?   ?   ?   ?   ?"},
        {{"_geom_angle_atom_site_label_1", "_geom_angle_atom_site_label_2", "_geom_angle_atom_site_label_3",
          "_geom_angle_site_symmetry_1", "_geom_angle_site_symmetry_2", "_geom_angle_site_symmetry_3", "_geom_angle",
          "_geom_angle_publ_flag"},
         "", 30, "?   ?   ?   ?   ?   ?   ?   ?"},
        {torsion, "", 32, "?   ?   ?   ?   ?   ?   ?   ?   ?   ?"},
        {{"_geom_hbond_atom_site_label_D", "_geom_hbond_atom_site_label_H", "_geom_hbond_atom_site_label_A",
          "_geom_hbond_site_symmetry_D", "_geom_hbond_site_symmetry_H", "_geom_hbond_site_symmetry_A",
          "_geom_hbond_distance_DH", "_geom_hbond_distance_HA", "_geom_hbond_distance_DA", "_geom_hbond_angle_DHA",
          "_geom_hbond_publ_flag"},
         "", 30, "?   ?   ?   ?   ?   ?   ?   ?   ?   ?   ?"},
    };
    for (std::size_t k = 0; k < loops.size(); ++k) {
        L("loop_");
        for (const auto& nm : loops[k].names) L(ftext::pad(loops[k].prefix + nm, loops[k].width));
        L(loops[k].row);
        // A blank line separates the loops; after the last one the caller writes its own.
        if (k + 1 < loops.size()) L(" ");
    }
}

// Writes the whole data block of one phase, or an empty form for iph = 0. The data line has to
// come first, since the items after it belong to the block it opens. The phases should be passed
// in rising order, because a species is listed in the first block that has it.
void phase_block(int iph, int n) {
    L(" ");
    data_block_line(iph);
    L(" ");
    L(separator);
    L(" ");
    L("# 5. CHEMICAL DATA");
    L(" ");
    chemical_items();
    atom_type_loop(iph, n);
    L(" ");
    L(separator);
    L(" ");
    // The heading follows the same switch as the contents of crystal_items, so that the title fits
    // the items below it.
    L(powder == 0 ? "# 6. CRYSTAL DATA" : "# 6. POWDER SPECIMEN AND CRYSTAL DATA");
    L(" ");
    symmetry_items(iph);
    cell_items(iph, n);
    crystal_items();
    L(separator);
    L(" ");
    L("# 7. EXPERIMENTAL DATA");
    L(" ");
    experimental_items(iph, n);
    L(" ");
    L(separator);
    L(" ");
    L("# 8. REFINEMENT DATA");
    L(" ");
    refinement_items(iph, n);
    L(" ");
    L(separator);
    L(" ");
    L("# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS");
    L(" ");
    atom_site_loops(iph);
    L(" ");
    L("# Note: if the displacement parameters were refined anisotropically");
    L("# the U matrices should be given as for single-crystal studies.");
    L(" ");
    L(separator);
    L(" ");
    L("# 10. DISTANCES AND ANGLES / MOLECULAR GEOMETRY ");
    L(" ");
    geometry_items();
    L(" ");
    L(separator);
    L(" ");
    L(separator);
    L("# Additional structures (last six sections and associated data_? identifiers) ");
    L(ftext::pad("# may be added at this point.", 78));
    L(separator);
}

}  // namespace

// The character-set test lines that close every CIF the engine writes.
void Write_CIF_Character_Set_Lines(int unit) {
    // Each line starts with "#" and so is a comment to a CIF reader; the lines add nothing to the
    // data. The unit is an argument because the powder section calls this as well, with its own
    // unit.
    rt::write_record(unit, ftext::pad("# The following lines are used to test the character set of files sent by", 78));
    rt::write_record(unit, ftext::pad("# network email or other means. They are not part of the CIF data set.", 78));
    rt::write_record(unit, ftext::pad("# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 78));
    rt::write_record(unit, "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
}

// Writes the report for the first nph phases and pattern n, replacing a file of the same name. If
// the file cannot be opened it returns without a message and without writing anything.
void Write_CIF_Report(const std::string& file, int nph, int n) {
    const std::string name = ftext::trimmed(file);
    out = CIF_Unit;
    int connected = 0;
    // If the file is already connected, its unit is closed and used again, so that the same file
    // is not held by two units. Otherwise the default unit is released from whatever file it
    // holds.
    if (connected_unit(name, connected)) {
        rt::close(connected);
        out = connected;
    } else if (rt::is_open(out)) {
        rt::close(out);
    }
    if (!rt::open_write(out, name, rt::Replace::at_close).ok()) return;
    // The marks of an earlier report must go, or species listed there would be missing from this
    // one.
    species_listed.fill(false);
    // The header writes data_global, so that name counts as used from the start: a first phase
    // called "Global" gets the block Global_1.
    block_names.assign(1, "global");
    n = std::clamp(n, 1, Max_Patterns);  // a pattern outside 1..Max_Patterns would read past Pattern_Records
    // Read after n has been clamped. The powder items are chosen when Cry and Int are both zero
    // and the pattern does not hold integrated intensities; one of these being different is enough
    // for the other form.
    powder = Run_Flags.Cry == 0 && pat(n).Int == 0 && !pat(n).Integrated_Intensities ? 1 : 0;

    header();
    processing_summary();
    submission_details();
    non_standard_items();
    title_and_authors();
    text_section();
    // A negative nph counts as zero, which leads to the single empty form below.
    const int last = std::min(std::max(nph, 0), NPHT);  // nph past NPHT would read past Phase_Records
    if (last == 0) {
        phase_block(0, n);
    } else {
        for (int iph = 1; iph <= last; ++iph) phase_block(iph, n);
    }
    L(" ");
    Write_CIF_Character_Set_Lines(out);
    // The new file takes the place of the old one at this close, so a run that stops earlier
    // leaves the previous report as it was.
    rt::close(out);
}

}  // namespace korvane
