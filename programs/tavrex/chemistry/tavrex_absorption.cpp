/*
 * Computes the crystal volume, the linear absorption coefficient mu, F(000) and the expected
 * transmissions, and passes them to the screen and the CIF items. A keyword is first identified,
 * which stores its arguments in shared state, and later run, which does the work. MU leads through
 * absorption_routine to absorption_calculation, which takes the neutron or the X-ray path, puts
 * cross sections into the element table, sums them over the species and ends in write_mu. write_mu
 * also reads the crystal size and the TRANSMISSION list, so SIZE and TRANSMISSION must have been
 * handled before MU runs.
 */
#include "tavrex/chemistry/tavrex_absorption.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "runtime/format.h"
#include "runtime/system.h"
#include "text/string_utilities.h"
#include "tavrex/chemistry/tavrex_chemistry.h"
#include "tavrex/core/tavrex_text_tools.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/cif_output/tavrex_cif_writer.h"
#include "tavrex/chemistry/tavrex_element_table.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_settings_state.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"

namespace tavrex {

namespace {

// Compares whole words and is case-sensitive, so a keyword has to arrive in upper case and without
// padding to match.
bool is_one_of(const std::string& word, std::initializer_list<const char*> forms) {
    return std::any_of(forms.begin(), forms.end(), [&](const char* f) { return word == f; });
}

// Shared by the identification and the run step, so that a synonym added here is known to both.
bool is_mu_keyword(const std::string& k) {
    return is_one_of(k, {"MU", "CALC_MU", "MU_CALC", "ABSORPTION", "ABSORPTION_CALC", "CALC_ABSORPTION"});
}

constexpr int import_unit = 12;  // import.cif, read as the CIF tools read it

void trace(const char* name) {
    if (debug.debug_level_2) write_debug_trace(2, name);
}

// The anode records of the beam are in the order of the attenuation slots: Ag Mo Cu Ni Co Fe Cr.
constexpr int molybdenum = 1;

// Cuts or pads a symbol to exactly six characters, which keeps the number columns of the cross
// section tables aligned: "Fe" becomes "Fe" and four blanks.
std::string species_field(const std::string& symbol) {
    std::string t = symbol.substr(0, std::min<std::size_t>(6, symbol.size()));
    t.resize(6, ' ');
    return t;
}

}  // namespace

// Forgets the input of SIZE, TRANSMISSION and MU. The values in absorption_results are not touched
// and stay until the next calculation overwrites them.
void reset_absorption_state() {
    crystal_dimensions = crystal_dimensions_type{};
    transmission_request = transmission_request_type{};
    keyword_MU = false;
}

// The first three letters of mode, in either case, decide about the listing: "out" prints, another
// word computes silently. The volume, the radius and the CIF items are set in both cases.
void crystal_volume_calculation(std::string_view mode) {
    trace("crystal_volume_calculation");
    auto& c = crystal_dimensions;
    const bool out = odx::Lower_Case(std::string(mode.substr(0, 3))) == "out";
    if (out)
        for (const char* l : {" ", "          Crystal dimensions", "          ------------------", " "})
            write_screen_and_log(l);
    // The crystal is taken as a rectangular block, its volume being the product of the three edges
    // in mm.
    c.crystal_volume = c.d[0] * c.d[1] * c.d[2];
    // Radius of the sphere with the same volume, from V = 4/3 pi R^3, where 12.566371 is 4 pi.
    // Edges of 0.1, 0.2 and 0.3 mm give V = 0.006 mm3 and R of about 0.1127 mm.
    c.crystal_equivalent_radius = std::cbrt(3.0f * c.crystal_volume / 12.566371f);
    // The maximum, medium and minimum edges are read here, not derived, so they must be set before
    // the call; run_absorption_tool calls get_crystal_size_min_max first for this.
    if (keyword_ACTA) {
        auto& item = CIF_item;
        item.crystal_size_given = true;
        item.exptl_crystal_size_max = c.maximum;
        item.exptl_crystal_size_mid = c.medium;
        item.exptl_crystal_size_min = c.minimum;
    }
    if (out) {
    write_screen_and_log("");
    write_screen_and_log(std::string(10, ' ') + "  > Crystal size (mm)   : " + rt::format("(3(1X,F6.3))", c.d));
    write_screen_and_log("");
    write_screen_and_log("      . Crystal volume (mm3)             : " + rt::format("(F8.5)", c.crystal_volume));
    write_screen_and_log("      . Crystal equiv. radius <Req> (mm) : " + rt::format("(F8.5)", c.crystal_equivalent_radius));
    write_screen_and_log("");
    }
    // Comes last because the items of the section are filled above. It does not depend on the
    // mode: a silent call writes it too.
    if (keyword_ACTA) write_CIF_file("CRYSTAL_INFORMATION");
}

// Checks the two inputs that mu cannot do without: the cell, whose volume turns atom counts into
// densities, and the wavelength, on which the cross sections depend. If one is missing, a message
// is written and the earlier results stay as they were.
void absorption_routine() {
    trace("absorption_routine");
    if (!cell_state.keyword_CELL) {
        write_screen_and_log(" Cell parameters are mandatory for a absorption coefficient calculation."
                             " Please enter CELL keyword to input cell parameters.");
        write_screen_and_log("");
        return;
    }
    if (!beam_state.keyword_WAVE) {
        write_screen_and_log(" Wavelength value of incident beam is mandatory for a absorption coefficient"
                             " calculation. Please enter WAVE keyword to input incident wavelength.");
        write_screen_and_log("");
        return;
    }
    // The order matters: absorption_calculation reads the element number and the atomic density of
    // the species, so the identification and the density steps have to come before it.
    atomic_identification();
    atomic_density_calculation();
    absorption_calculation();
}

namespace {

// Stores the three neutron cross sections of the recognised species in the work fields of the
// element table, from which absorption_calculation forms mu. The wavelength must be positive,
// because the velocity is a quotient by it; the caller has already turned back other values.
void neutron_cross_section() {
    trace("neutron_cross_section");
    auto& c = chemical_content;
    const float lambda = beam_state.wavelength;
    // De Broglie relation v = h / (m lambda), with lambda in Angstrom and v in m/s: 1.8 A gives
    // about 2195.6 m/s.
    const float v = 3952.0f / lambda;
    if (screen_output) {
        write_screen_and_log(" " + std::string("    neutron velocity (m/s): ") + rt::format("(F7.2)", v));
        write_screen_and_log(" ");
        write_screen_and_log(" Atom   num. at.   nb of atoms     coh_scat.     inc_scat.      abs. (2200m/s)"
                             "              abs. ");
        write_screen_and_log(" ");
    }
    for (int i = 0; i < c.species_count; ++i) {
        int k = c.species_element[i];
        // A species without a recognised element has no entry in the table, so it is skipped
        // before element(k) is used. The sum in absorption_calculation skips the same species.
        if (k <= 0) continue;
        auto& e = element(k);
        // Coherent cross section 4 pi b^2, which comes out in barns when b is in 1E-12 cm: b = 0.5
        // gives 3.14159.
        e.sigma_coh_work = 12.56636f * e.b_coh * e.b_coh;
        e.sigma_inc_work = e.sigma_inc;
        // The tabulated absorption holds for neutrons of 2200 m/s and grows as 1/v for slower
        // ones: at 1100 m/s it doubles, at 1.8 A the factor is about 1.002.
        e.sigma_abs_work = e.sigma_abs * 2200.0f / v;
        if (screen_output)
            write_screen_and_log("  " + species_field(c.species_symbol[i]) + rt::format("(I8)", k) +
                                 rt::format("(F8.2)", c.species_in_cell[i]) +
                                 rt::format("(4(10X,F8.3))", e.sigma_coh_work, e.sigma_inc_work, e.sigma_abs,
                                            e.sigma_abs_work));
    }
}

}  // namespace

// Chooses the path by the beam. Neutrons give one mu from three cross sections; X-rays give F(000)
// first and then mu for one anode, or for the whole anode table when no anode is known. The
// species list and its densities must be ready before the call.
void absorption_calculation() {
    trace("absorption_calculation");
    auto& c = chemical_content;
    auto& b = beam_state;
    if (screen_output)
        for (const char* l : {"", "         Absorption coefficient calculation  (mu)",
                              "         ----------------------------------------",
                              "              mu = Si Ni.siT", "         with:   Ni: number of atoms i/cm3",
                              "                siT: Total interaction cross section", ""})
            write_screen_and_log(l);
    // Without a BEAM keyword the beam counts as X-rays, so the X-ray path below is taken for it as
    // well.
    const bool implicit = !b.keyword_BEAM;
    if (b.keyword_BEAM && b.neutrons) {
        if (screen_output) {
            write_screen_and_log("");
            write_screen_and_log("  > Incident beam radiation: neutrons");
            write_screen_and_log(" " + std::string("            Wavelength (A): ") + rt::format("(F10.6)", b.wavelength));
        }
        if (b.wavelength <= 0.0f) {
            // No velocity without a wavelength: nothing to compute.
            write_screen_and_log("");
            write_screen_and_log("  ! Wavelength unknown: no neutron absorption coefficient.");
            write_screen_and_log("");
            return;
        }
        // The tables have to be filled before neutron_cross_section, which reads the scattering
        // length and the tabulated cross sections from them.
        fill_element_tables();
        neutron_cross_section();
        float mu = 0.0f;
        for (int i = 0; i < c.species_count; ++i) {
            int k = c.species_element[i];
            if (k <= 0) continue;
            const auto& e = element(k);
            // The factor 1.0E-24 turns barns into cm2, so atoms per cm3 times cm2 gives cm-1. For
            // example, 5E22 atoms/cm3 with 10 barns in total add 0.5 cm-1.
            mu += c.species_atomic_density[i] * 1.0E-24f * (e.sigma_coh_work + e.sigma_inc_work + e.sigma_abs_work);
        }
        absorption_results.mu = mu;
        write_mu("yes");
        return;
    }
    // A beam that was given but is neither neutrons nor X-rays has no cross sections here; the
    // call ends and the earlier mu remains.
    if (!implicit && !b.X_rays) return;
    fill_element_tables();
    float f000 = 0.0f;
    // F(000) is the number of electrons in the cell, the sum of Z times the atoms per cell. A cell
    // with 4 Na and 4 Cl gives 4*11 + 4*17 = 112.
    for (int i = 0; i < c.species_count; ++i)
        if (c.species_element[i] > 0) f000 += element(c.species_element[i]).Z * c.species_in_cell[i];
    absorption_results.F_000 = f000;
    CIF_item.calculated_F000 = f000;
    if (keyword_ACTA) write_CIF_file("F000");
    if (screen_output) {
        write_screen_and_log("");
        write_screen_and_log("   >> F000 = " + rt::format("(F8.1)", f000));
        write_screen_and_log("");
        write_screen_and_log("");
        write_screen_and_log("  > Incident beam radiation: X_rays");
    }
    // Applies only when a beam was named but its wavelength matches no tabulated anode. Without a
    // BEAM keyword this replacement is passed over, and the loop at the end goes through the anode
    // table instead.
    if (!implicit && !b.anode_selected) {
        write_screen_and_log(std::string(8, ' ') + "!! Xrays cross section are not tabulated for the current wavelength (" +
                             rt::format("(F10.5)", b.wavelength) + " A)");
        write_screen_and_log(std::string(8, ' ') + "   Molybdenum wavelength values will be used !!");
        write_screen_and_log("");
        // From now on the wavelength counts as recognised, with the Mo data.
        b.anode_selected = true;
        b.anode_table[molybdenum].selected = true;
    }
    // One anode is enough here: the break stops at the first selected record, so a second selected
    // one would not overwrite its results.
    if (b.anode_selected) {
        for (const auto& a : b.anode_table)
            if (a.selected) {
                calcul_X_mu(a.symbol);
                break;
            }
        return;
    }
    // No anode is known, so mu is worked out for one after another. Each pass overwrites the
    // shared results, and absorption_results ends with the values of the last anode computed.
    for (const auto& a : b.anode_table) {
        calcul_X_mu(a.symbol);
        write_screen_and_log("");
    }
}

// Copies one anode column of the table into sigma_tot_work, the field calcul_X_mu sums. The slot
// is not checked here, so the caller must pass 0 to 6, and the element tables must be filled
// before.
void xray_cross_section(int slot) {
    const auto& c = chemical_content;
    for (int i = 0; i < c.species_count; ++i)
        if (c.species_element[i] > 0) {
            auto& e = element(c.species_element[i]);
            e.sigma_tot_work = e.sigma_tot[slot];
        }
}

// Computes mu for one anode. The position of the symbol in the anode records doubles as the column
// index of sigma_tot, so both must keep the same order. An unknown symbol returns at once and
// leaves the earlier results in place.
void calcul_X_mu(std::string_view anode) {
    trace("calcul_X_mu");
    const auto& records = beam_state.anode_table;
    int slot = -1;
    for (int k = 0; k < 7; ++k)
        if (anode == records[k].symbol) slot = k;
    if (slot < 0) return;
    auto& c = chemical_content;
    if (screen_output)
        write_screen_and_log("      ----  Wavelength Ka_" + std::string(anode) + " = " +
                             rt::format("(F10.5)", records[slot].K_alpha1) + " A ");
    // Must precede xray_cross_section, which copies from these tables.
    fill_element_tables();
    std::vector<std::string> untabulated;
    // The work field is shared by the anodes, so it has to be refilled for this slot before the
    // sum; otherwise the values of the previous anode would be used.
    xray_cross_section(slot);
    if (screen_output) {
        write_screen_and_log("");
        write_screen_and_log(" Atom      Z       nb of at.   Total cross section (barns)");
        write_screen_and_log(" ");
    }
    float mu = 0.0f;
    for (int i = 0; i < c.species_count; ++i) {
        int k = c.species_element[i];
        if (k <= 0) continue;
        const auto& e = element(k);
        if (screen_output)
            write_screen_and_log("  " + species_field(c.species_symbol[i]) + rt::format("(I8)", e.Z) +
                                 rt::format("(F8.2)", c.species_in_cell[i]) + std::string(10, ' ') +
                                 rt::format("(F12.3)", e.sigma_tot_work));
        // The marker -1 of an element without data must not enter the sum.
        if (e.sigma_tot_work < 0.0f) {
            untabulated.push_back(trim_right(c.species_symbol[i]));
            continue;
        }
        // Same conversion from barns and atoms per cm3 to cm-1 as for neutrons, but with a single
        // total cross section per element.
        mu += c.species_atomic_density[i] * 1.0E-24f * e.sigma_tot_work;
    }
    // The names were collected in the loop so that the warnings follow the table instead of
    // splitting it. They appear even when screen_output is off, since mu then covers the tabulated
    // species alone.
    for (const auto& s : untabulated) {
        write_screen_and_log("");
        write_screen_and_log("  ! No X-ray cross section tabulated for " + s + ": left out of mu !");
    }
    absorption_results.mu = mu;
    write_mu("yes");
}

// Reports absorption_results.mu, which the caller must have set, and derives from it what depends
// on path lengths: the two expected transmissions if a size is known, and the TRANSMISSION table
// if one was asked for. A text of "yes" adds the source of the cross sections.
void write_mu(std::string_view text) {
    trace("write_mu");
    auto& r = absorption_results;
    // Crystal edges and path lengths are in mm, so mu is converted to match: 10 cm-1 is 1 mm-1,
    // and the product of mu and x has no unit.
    const float mu_mm = 0.1f * r.mu;
    // The archive job computes the transmissions of its CIF without a word on the screen.
    const bool archive_job = CIF_run_state.create_archive_switch;
    const bool show = screen_output && !archive_job;
    if (show) {
        write_screen_and_log("");
        write_screen_and_log("   > mu:   " + rt::format("(F10.5)", r.mu) + " cm-1");
        write_screen_and_log("           " + rt::format("(F10.5)", mu_mm) + " mm-1");
    }
    CIF_item.calculated_mu = r.mu;
    if (keyword_ACTA) write_CIF_file("ABSORPTION");
    const auto& c = crystal_dimensions;
    if (c.keyword_SIZE) {
        // The radius comes from crystal_volume_calculation, so the size step has to run first. A
        // radius of 0.001 mm or less drops these lines from the listing, but the transmissions
        // below are still computed.
        if (show && c.crystal_equivalent_radius > 0.001f) {
            write_screen_and_log("");
            write_screen_and_log("   > <R>   : " + rt::format("(F10.5)", c.crystal_equivalent_radius) + " mm");
            write_screen_and_log("   > mu*<R>: " + rt::format("(F10.5)", mu_mm * c.crystal_equivalent_radius));
            write_screen_and_log("");
        }
        // Starting from opposite infinities lets the first edge replace both values, whatever its
        // size.
        float x_min = std::numeric_limits<float>::infinity(), x_max = -std::numeric_limits<float>::infinity();
        for (float x : c.d) {
            x_min = std::min(x_min, x);
            x_max = std::max(x_max, x);
        }
        // Transmission falls as the path grows, so the longest edge gives the minimum and the
        // shortest edge the maximum.
        r.T_min = calcul_transmission(mu_mm, x_max);
        r.T_max = calcul_transmission(mu_mm, x_min);
        if (show) {
            write_screen_and_log("");
            write_screen_and_log("    . Min of transmission (for x =  " + rt::format("(F7.4)", x_max) + " mm) = " +
                                 rt::format("(F10.4)", r.T_min));
            write_screen_and_log("    . Max of transmission (for x =  " + rt::format("(F7.4)", x_min) + " mm) = " +
                                 rt::format("(F10.4)", r.T_max));
        }
        CIF_item.expected_T_min = r.T_min;
        CIF_item.expected_T_max = r.T_max;
        if (archive_job || keyword_ACTA) {
            // The multi-scan correction of the Bruker diffractometers. The archive job writes
            // this section itself right after: written here too, its items would repeat.
            const auto& d = device_state;
            if (!archive_job)
                for (bool device : {d.APEX, d.X2S, d.D8_VENTURE_Cu, d.D8_VENTURE_Mo})
                    if (device) write_CIF_file("SADABS");
            GET_SADABS_RATIO();
            // GET_SADABS_RATIO returns nothing itself but leaves its result in this item, so the
            // item is read after the call. A value that is not positive, such as the marker -999,
            // means that there is no ratio to apply.
            const float ratio = CIF_item.SADABS_transmission_ratio;
            if (archive_job) {
                // In the archive job the measured ratio replaces the minimum found from the
                // longest edge: a maximum of 0.90 and a ratio of 0.8 give 0.72. Otherwise the
                // minimum from the size is kept, and the product is only shown as advice.
                if (ratio > 0.0f) {
                    r.T_min = r.T_max * ratio;
                    CIF_item.expected_T_min = r.T_min;
                }
            } else {
                write_CIF_file("TMIN");
                write_CIF_file("TMAX");
            }
            if (show) {
                write_screen_and_log("");
                write_screen_and_log("   Tmax and Tmin values correspond to EXPECTED values calculated from crystal size.");
                if (ratio > 0.0f) {
                    write_screen_and_log("   If SADABS program has been used for absorption correction, it provided one ");
                    write_screen_and_log("   'relative-correction-factor'. In such a case, Tmax should be given as");
                    write_screen_and_log("   Tmax_expected and Tmin = Tmax * 'relative-correction-factor'");
                    write_screen_and_log("   " + std::string(" Tmin = Tmax * ") + rt::format("(F8.4)", ratio) + " = " +
                                         rt::format("(F8.4)", r.T_max * ratio));
                }
                write_screen_and_log("");
            }
        }
    }
    const auto& t = transmission_request;
    // The table and the citation are printed in the archive job as well.
    if (t.keyword_TRANSMISSION && !t.x.empty() && screen_output) {
        write_screen_and_log("");
        write_screen_and_log("      dimension (mm)             transmission coefficient");
        for (float x : t.x)
            write_screen_and_log(std::string(10, ' ') + rt::format("(F7.4)", x) + std::string(20, ' ') +
                                 rt::format("(F10.4)", calcul_transmission(mu_mm, x)));
        write_screen_and_log("");
    }
    if (trim_right(text) == "yes" && screen_output) {
        if (beam_state.X_rays) {
            write_screen_and_log("");
            write_screen_and_log("  Xrays total interaction cross sections values (in barns) are extracted from: ");
            write_screen_and_log("    Crystallographic Internationales Tables vol.C  1995, p.193-199 ");
            write_screen_and_log("");
        } else if (beam_state.neutrons) {
            write_screen_and_log("");
            write_screen_and_log("  Neutron cross-sections values (in barns) are extracted from:");
            write_screen_and_log("    V.F. Sears, Neutron News, vol. 3, no. 3 (1992), p. 26-37");
            write_screen_and_log("");
        }
    }
}

// Returns true as soon as the keyword belongs to this family, even when its arguments are refused,
// so true does not mean that a size was stored. MU only sets its flag here; the calculation waits
// for the run step.
bool identify_absorption_keyword(const std::string& line) {
    std::string keyword = first_item(line, 32);
    // back() of an empty keyword is undefined: a crash
    if (!keyword.empty() && keyword.back() == '=') keyword.pop_back();
    keyword = trim_right(keyword);
    if (is_mu_keyword(keyword)) {
        keyword_MU = true;
        return true;
    }
    if (!is_one_of(keyword, {"SIZE", "CRYSTAL_SIZE"})) return false;
    // The offset counts from the start of the line, so the line must begin with the keyword. An
    // equals sign may touch the keyword or stand apart: "SIZE= 0.1 0.2 0.3" leaves "= 0.1 0.2
    // 0.3", from which the sign is then removed.
    std::string rest = line.size() > keyword.size() ? adjust_left(line.substr(keyword.size())) : std::string();
    if (!rest.empty() && rest[0] == '=') rest = adjust_left(rest.substr(1));
    auto args = words_of(rest);
    if (args.size() < 3) {  // args[0] to args[2] of a shorter line would read past the list
        write_argument_warning("3", "SIZE");
        return true;
    }
    // The numbers are read into a local array and stored after the third one succeeded, so a bad
    // word cannot leave a half-changed size. Words after the third are ignored.
    std::array<float, 3> d{};
    for (int i = 0; i < 3; ++i)
        if (!read_real_word(args[i], d[i])) {
            write_read_error_line("SIZE");
            return true;
        }
    crystal_size() = d;
    crystal_dimensions.keyword_SIZE = true;
    return true;
}

// Takes the path lengths of TRANSMISSION. As with the line form, true means that the keyword was
// recognised; with no argument or an unreadable one, the earlier request stays valid.
bool identify_absorption_tool(const std::string& keyword, int argument_count) {
    if (keyword != "TRANSMISSION") return false;
    auto& t = transmission_request;
    if (argument_count == 0) {
        write_argument_warning("0", "TRANSMISSION");
        return true;
    }
    std::vector<float> x;
    // the argument array holds 20 words: more would read past it
    for (int i = 0; i < std::min(argument_count, 20); ++i) {
        float v = 0.0f;
        if (!read_real_word(keyword_input.argument[i], v)) {
            write_screen_and_log("");
            write_screen_and_log("   >> Error reading file at line: TRANSMISSION !");
            write_screen_and_log("");
            return true;
        }
        x.push_back(v);
    }
    // The new list replaces the former one instead of extending it, and it is stored only once the
    // loop has read its words without an error.
    t.x = x;
    t.keyword_TRANSMISSION = true;
    return true;
}

// Carries out a keyword that was identified before and returns whether it belongs to this family.
// Keywords whose arguments were never accepted are still claimed, but nothing is computed for
// them.
bool run_absorption_tool(const std::string& keyword) {
    if (is_one_of(keyword, {"SIZE", "CRYSTAL_SIZE"})) {
        if (crystal_dimensions.keyword_SIZE) {
            // Comes first because crystal_volume_calculation copies the sorted edges to the CIF
            // items.
            get_crystal_size_min_max();
            crystal_volume_calculation("out");
        }
        return true;
    }
    if (is_mu_keyword(keyword)) {
        if (keyword_MU) absorption_routine();
        return true;
    }
    if (is_one_of(keyword, {"SFAC", "CONT", "CHEM", "CHEM_FORM", "CHEMICAL_FORMULA"})) {
        run_content_steps();
        return true;
    }
    // TRANSMISSION has no step of its own: write_mu prints its table when mu is computed.
    return keyword == "TRANSMISSION";
}

// Looks first for the apparent ratio and, failing that, forms one from the estimated minimum and
// maximum. The result goes to CIF_item; when the file is absent or no line can be used, the value
// already there remains.
void GET_SADABS_RATIO() {
    trace("GET_SADABS_RATIO");
    // The channel is shared with the CIF tools, so it is released before it is opened here.
    rt::close(import_unit);
    const std::string file = "import.cif";
    bool exists = false;
    test_file_exist(file, exists, "out");
    if (!exists) return;
    // Opens the file afresh for each key, so the second search starts at the top again. The
    // function take runs for each matching line, which means that the last readable one decides.
    auto scan = [&](const std::string& key, auto take) {
        // An import.cif that is there but cannot be read ends the run with the system's reason.
        if (auto open = rt::open_read(import_unit, file); !open.ok()) rt::stop_program(1, open.message);
        std::string line;
        while (rt::read_record(import_unit, line).ok()) {
            if (line.size() > 256) line.resize(256);  // lines of 256 characters
            std::string l = adjust_left(line);
            if (l.find(key) == std::string::npos) continue;
            // Both keys end in a colon, so a matching line has one, and the numbers start right
            // after it.
            auto colon = l.find(':');
            take(l.substr(colon + 1));
        }
        rt::close(import_unit);
    };
    auto& r = CIF_item;
    scan("# Ratio of minimum to maximum apparent transmission:", [&](const std::string& rest) {
        float v = 0.0f;
        if (!rt::read_list_from(rest, v).ok()) return;  // an unreadable ratio is no ratio
        // A ratio of minimum to maximum lies between 0 and 1. Another value, such as 1.2, becomes
        // the marker -999, which sends the search on to the estimated transmissions.
        r.SADABS_transmission_ratio = v < 0.0f || v > 1.0f ? -999.0f : v;
    });
    if (r.SADABS_transmission_ratio >= 0.0f) return;
    // Second choice, used when the item is still negative: estimated values of 0.60 and 0.75 give
    // a ratio of 0.8.
    scan("# Estimated minimum and maximum transmission:", [&](const std::string& rest) {
        float tmin = 0.0f, tmax = 0.0f;
        if (!rt::read_list_from(rest, tmin, tmax).ok()) return;
        r.SADABS_estimated_Tmin = tmin;
        r.SADABS_estimated_Tmax = tmax;
        // A maximum of 0 gives no quotient.
        if (tmax != 0.0f) r.SADABS_transmission_ratio = tmin / tmax;
    });
}

}  // namespace tavrex
